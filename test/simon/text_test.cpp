// Text windows: the cursor and its rows, the fonts of the languages, formatted messages
// with word wrap, subtitles laid out in lines and rendered into the charset image.
#include "simon_fixture.h"

#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

class TextTest : public EngineFixture {
protected:
	Simon::SimonEngine *engine(int row = kRowDosCd, const char *language = "en") {
		set("language", language);
		return miniEngine(row);
	}
	// The pixel x of a window's cursor (left to right).
	static int cursorX(const Simon::TextWindowRecord *w) { return (w->x + (int16)w->textColumn) * 8 + w->textColumnOffset; }
	static void print(Simon::SimonEngine *vm, Simon::TextWindowRecord *w, const char *text) {
		for (const char *p = text; *p; p++)
			vm->putWindowChar(w, (byte)*p);
	}
	static int inkedPixels(Simon::SimonEngine *vm, int x0, int y0, int x1, int y1) {
		int n = 0;
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++)
				n += vm->_backBuf[y * vm->_screenWidth + x] != 0;
		return n;
	}
};

TEST_F(TextTest, TheCursorMovesByLetterWidths) {
	Simon::SimonEngine *vm = engine();
	Simon::TextWindowRecord *w = vm->openWindow(2, 16, 24, 3, 0, 0, 15);
	ASSERT_NE(nullptr, w);
	EXPECT_EQ(32, w->textMaxLength);
	struct Case {
		const char *text;
		int advance; // pixels from the window's left edge
	} cases[] = {
	    {"il", 8},
	    {"ab", 12},
	    {"ai", 10},
	    {"a\x08", 0},
	    {"ai\x01", 6},
	    {"abc\x08\x08", 6},
	    {"\x08", 0}, // nothing to remove
	};
	for (const Case &c : cases) {
		vm->clearWindow(w);
		print(vm, w, c.text);
		EXPECT_EQ(16 + c.advance, cursorX(w)) << c.text;
	}
}

TEST_F(TextTest, RowsWrapAndTheLastRowIsReused) {
	Simon::SimonEngine *vm = engine();
	Simon::TextWindowRecord *w = vm->openWindow(0, 0, 4, 2, 0, 0, 15); // 5 letters a row
	ASSERT_EQ(5, w->textMaxLength);
	print(vm, w, "aaaaab");
	EXPECT_EQ(1, w->textRow);
	EXPECT_EQ(1, w->textLength);
	print(vm, w, "bbbbcc");
	// Past the last row the text stays on it.
	EXPECT_EQ(1, w->textRow);
	EXPECT_EQ(2, w->textLength);
	print(vm, w, "\n\n\n");
	EXPECT_EQ(2, w->textRow);
	print(vm, w, "d");
	EXPECT_EQ(1, w->textRow);
	// A form feed clears the window to its fill colour.
	vm->putWindowChar(w, 12);
	EXPECT_EQ(0, inkedPixels(vm, 0, 0, 32, 16));
	EXPECT_EQ(0, w->textRow);
}

TEST_F(TextTest, EachLanguageHasItsOwnLetters) {
	// The code the verb texts use for a letter of the language.
	struct Case {
		const char *language;
		byte code;
	} cases[] = {{"de", ';'}, {"de", '+'}, {"fr", '/'}, {"es", '^'}, {"ru", 'n'}, {"hb", 'D'}};
	std::vector<byte> english[256];
	Simon::SimonEngine *vm = engine(kRowDosCd, "en");
	Simon::TextWindowRecord *w = vm->openWindow(0, 0, 4, 1, 0, 0, 15);
	auto glyph = [&](Simon::SimonEngine *e, Simon::TextWindowRecord *win, byte code) {
		e->clearWindow(win);
		e->putWindowChar(win, code);
		std::vector<byte> pixels;
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 32; x++)
				pixels.push_back(e->_backBuf[y * e->_screenWidth + x]);
		return pixels;
	};
	for (const Case &c : cases)
		english[c.code] = glyph(vm, w, c.code);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.language);
		_engine.reset();
		Simon::SimonEngine *other = engine(kRowDosCd, c.language);
		Simon::TextWindowRecord *ow = other->openWindow(0, 0, 4, 1, 0, 0, 15);
		const std::vector<byte> pixels = glyph(other, ow, c.code);
		EXPECT_NE(english[c.code], pixels);
		EXPECT_NE(std::vector<byte>(pixels.size(), 0), pixels);
	}
}

TEST_F(TextTest, HebrewRunsFromTheRightEdge) {
	Simon::SimonEngine *vm = engine(kRowDosCd, "hb");
	Simon::TextWindowRecord *w = vm->openWindow(1, 0, 10, 1, 0, 0, 15); // pixels 8 to 88
	auto x = [&]() { return (w->x + w->width - (int16)w->textColumn) * 8 + w->textColumnOffset; };
	// Codes 69 and 70 are 3 and 4 pixels wide.
	vm->putWindowChar(w, 'E');
	EXPECT_EQ(88 - 3, x());
	EXPECT_GT(inkedPixels(vm, 85, 0, 92, 8), 0);
	vm->putWindowChar(w, 'F');
	EXPECT_EQ(88 - 7, x());
	EXPECT_EQ(0, inkedPixels(vm, 8, 0, 80, 8));
	vm->putWindowChar(w, 8, 'F');
	EXPECT_EQ(88 - 3, x());
}

TEST_F(TextTest, ALanguageWithoutAFontEndsTheGame) {
	Simon::SimonEngine *vm = engine(kRowDosCd, "jp");
	Simon::TextWindowRecord *w = vm->openWindow(0, 0, 4, 1, 0, 0, 15);
	EXPECT_DEATH(vm->putWindowChar(w, 'a'), "video_putchar_drawchar: Unknown language 6");
}

TEST_F(TextTest, AtMostSixteenWindowsAreOpen) {
	Simon::SimonEngine *vm = engine();
	for (int i = 0; i < 16; i++)
		ASSERT_NE(nullptr, vm->openWindow(0, 0, 1, 1, 0, 0, 0)) << i;
	EXPECT_EQ(nullptr, vm->openWindow(0, 0, 1, 1, 0, 0, 0));
	// A slot asked for then has no window, and printing into it does nothing.
	vm->openWindowSlot(3, 0, 0, 1, 1, 0, 0, 0);
	EXPECT_EQ(nullptr, vm->_windowArray[3]);
	vm->changeWindow(3);
	vm->printFormatted("still fine");
}

TEST_F(TextTest, MessagesWrapWholeWords) {
	Simon::SimonEngine *vm = engine();
	vm->printFormatted("%s", ""); // the default window goes to slot 0
	vm->openWindowSlot(3, 0, 100, 8, 4, 0, 0, 15); // 10 letters a row
	vm->changeWindow(3);
	Simon::TextWindowRecord *w = vm->_windowArray[3];
	vm->printFormatted("one two three ");
	// "three" does not fit behind "one two " and opens the next row.
	EXPECT_EQ(1, w->textRow);
	EXPECT_EQ(6, w->textLength);
	// A word ends only at a blank, a line feed or a flush: it waits meanwhile.
	vm->printFormatted("four");
	EXPECT_EQ(6, w->textLength);
	vm->flushPendingText();
	EXPECT_EQ(10, w->textLength);
	// The flush makes slot 0 current again, whose window prints nothing.
	EXPECT_EQ(0u, vm->_curWindow);
	const int before = w->textLength;
	vm->printFormatted("more ");
	EXPECT_EQ(before, w->textLength);

	// A word longer than the word buffer is printed in pieces.
	vm->changeWindow(3);
	vm->putWindowChar(w, 12);
	vm->_lineCharCount = 0;
	vm->printFormatted("%s ", std::string(100, 'x').c_str());
	EXPECT_EQ(vm->_windowArray[3], w);
	EXPECT_GE(w->textRow, 2);
}

TEST_F(TextTest, ChangingTheWindowFlushesTheWordToTheOldOne) {
	Simon::SimonEngine *vm = engine();
	vm->printFormatted("%s", "");
	vm->openWindowSlot(3, 0, 100, 8, 2, 0, 0, 15);
	vm->openWindowSlot(4, 20, 100, 8, 2, 0, 0, 15);
	vm->changeWindow(3);
	vm->printFormatted("word");
	vm->changeWindow(4);
	EXPECT_EQ(4, vm->_windowArray[3]->textLength);
	EXPECT_EQ(0, vm->_windowArray[4]->textLength);
}

// Subtitles: a zone 2 whose image file holds the charset.
class SubtitleTest : public TextTest {
protected:
	Simon::SimonEngine *subtitleWorld(int row, const CharsetFile &charset) {
		ZoneDef z;
		z.script.sprites = {{200, VgaScript(zoneGameOfRow(row)).op("DELAY", {100}).end().bytes()},
		                    {1, VgaScript(zoneGameOfRow(row)).op("DELAY", {100}).end().bytes()}};
		z.imageBytes = charset.bytes;
		writeGame(zonedGameFiles(row, {{2, z}}));
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		vm->loadZoneLocked(2);
		return vm;
	}
	static GlyphDef glyph(int w, int h, uint8_t v) {
		GlyphDef g;
		g.width = w;
		g.height = h;
		g.pixels.assign(w * h, v);
		return g;
	}
	const byte *textImage(Simon::SimonEngine *vm, uint32 offset) { return vm->_vgaBufferPointers[2].imageFile + offset; }
};

TEST_F(SubtitleTest, LinesAreBalancedAndCentred) {
	// Every letter 7 pixels wide, so each moves the pen by 6 as a blank does.
	std::map<int, GlyphDef> glyphs;
	for (int c = 'a'; c <= 'z'; c++)
		glyphs[c] = glyph(7, 1, 1);
	const CharsetFile charset = charsetImageFile(kZoneSimon1, glyphs);
	Simon::SimonEngine *vm = subtitleWorld(kRowDosFloppy, charset);
	// 40 letters, 20 a line: the balanced length is 40 / 3 + 1 = 14, so the first line
	// breaks at the first blank from 14 on.
	const char *text = "aaaa bbbb cccc dddd eeee ffff gggg hhhhh";
	ASSERT_EQ(40u, strlen(text));
	vm->printText(1, 2, text, 100, 50, 120);
	const byte *img = textImage(vm, charset.image1);
	auto firstInk = [&](int row) {
		for (int x = 0; x < 120; x++)
			if (img[row * 10 * 120 + x])
				return x;
		return -1;
	};
	// Lines of 14, 14 and 10 letters, centred by ceil((20 - l) / 2) blanks of 6 pixels.
	EXPECT_EQ(18, firstInk(0));
	EXPECT_EQ(18, firstInk(1));
	EXPECT_EQ(30, firstInk(2));
	EXPECT_EQ(-1, firstInk(3));
	EXPECT_EQ(2 * 3 + 192 + 1, img[18]);
	// Each line past the first raises the sprite by 10 rows; x is in 8-pixel columns.
	ASSERT_TRUE(vm->isSpriteRunning(200, 2));
	for (const Simon::VgaSpriteSlot &s : vm->_spriteList)
		if (s.id == 200) {
			EXPECT_EQ(30, s.y);
			EXPECT_EQ(100 / 8, s.x);
			EXPECT_EQ(12, s.palette);
			EXPECT_EQ(3, s.windowNum);
		}
	// The size written into the image's entry: height 30, width 120.
	const byte *entry = vm->_vgaBufferPointers[2].imageFile + 8;
	EXPECT_EQ(30, entry[5]);
	EXPECT_EQ(120, (entry[6] << 8) | entry[7]);
}

TEST_F(SubtitleTest, TalkTime) {
	const CharsetFile charset = charsetImageFile(kZoneSimon1, {{'a', glyph(3, 3, 1)}});
	struct Case {
		int row;
		int speed; // variable 86
		int textLength;
		int talk; // variable 85
	} cases[] = {
	    {kRowDosFloppy, 2, 9, 40}, {kRowDosFloppy, 0, 9, 10}, {kRowDosFloppy, 1, 9, 20},
	    // Simon 1 with speech: variable 141 per third of the letters, 9 when it is 0.
	    {kRowDosCd, 1, 9, 36},
	};
	for (const Case &c : cases) {
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		Simon::SimonEngine *vm = subtitleWorld(c.row, charset);
		vm->_variableArray[86] = (int16)c.speed;
		vm->printText(1, 0, std::string(c.textLength, 'a').c_str(), 0, 50, 120);
		EXPECT_EQ(c.talk, vm->_variableArray[85]) << c.row << " " << c.speed;
	}
}

TEST_F(SubtitleTest, GlyphColoursAndTheImageBounds) {
	GlyphDef two = glyph(2, 2, 3);
	two.pixels[3] = 15;
	two.pixels[0] = 0;
	const CharsetFile charset = charsetImageFile(kZoneSimon1, {{'a', two}, {'x', glyph(5, 9, 1)}});
	Simon::SimonEngine *vm = subtitleWorld(kRowDosFloppy, charset);
	byte *img = vm->_vgaBufferPointers[2].imageFile + charset.image1;
	vm->render_string(1, 100, 16, 10, "aa");
	// Transparent 0, colour 15 becomes 207, others the colour added; letters overlap by one.
	EXPECT_EQ(0, img[0]);
	EXPECT_EQ(103, img[1]);
	EXPECT_EQ(103, img[2]);
	EXPECT_EQ(103, img[16]);
	EXPECT_EQ(103, img[17]);
	EXPECT_EQ(207, img[18]);

	// Text that would run past image 1's 8000 bytes leaves image 2 alone.
	byte *second = vm->_vgaBufferPointers[2].imageFile + charset.image2;
	second[0] = 0x5A;
	std::string lines;
	for (int i = 0; i < 30; i++)
		lines += "xxxx\n";
	vm->render_string(1, 0, 40, 300, lines.c_str());
	EXPECT_EQ(0x5A, second[0]);
	EXPECT_EQ(1, img[19 * 10 * 40]);

	// An empty text shows nothing, a missing image file warns.
	vm->printText(1, 0, "", 0, 0, 120);
	EXPECT_FALSE(vm->isSpriteRunning(200, 2));
	vm->dropZone(2);
	vm->render_string(1, 0, 16, 10, "a");
}

TEST_F(SubtitleTest, TheAmigaFontIsDrawnFromItsRecords) {
	const CharsetFile charset = amigaCharsetImageFile({{'A', glyph(3, 9, 1)}});
	ZoneDef z;
	z.script.sprites = {{200, VgaScript(kZoneSimon1).op("DELAY", {100}).end().bytes()}};
	z.imageBytes = charset.bytes;
	// The Amiga edition's zones are packed.
	std::map<std::string, std::string> files = miniGame(kSimon1Amiga);
	z.script.game = kZoneSimon1;
	files["0021.pkd"] = pack(z.script.build());
	files["0022.pkd"] = pack(z.imageBytes);
	writeGame(files);
	Simon::SimonEngine *vm = loadEngine(kRowAmigaFloppy);
	vm->openGameArchive();
	vm->loadZoneLocked(2);
	vm->printText(1, 1, "AA", 0, 50, 60);
	const byte *img = vm->_vgaBufferPointers[2].imageFile + charset.image1;
	// Centred by (10 - 2 + 1) / 2 = 4 blanks of 6 pixels; a record moves the pen by its width.
	const byte colour = 1 * 3 + 192;
	EXPECT_EQ(0, img[23]);
	EXPECT_EQ(colour, img[24]);
	EXPECT_EQ(colour, img[26]);
	EXPECT_EQ(colour, img[27]);
	EXPECT_EQ(colour, img[8 * 60 + 29]);
	EXPECT_EQ(0, img[9 * 60 + 24]);
}

} // End of anonymous namespace
