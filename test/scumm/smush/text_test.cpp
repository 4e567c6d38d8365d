// SMUSH texts: ".trs" text resources plain and encoded, the subtitle font's colour modes,
// lines, wrapping, clipping and two-byte characters, and TEXT and TRES sub-chunks drawn
// by the player with their escape codes, the subtitles setting and the Korean overlay.
#include "backends/gp2x/korean-overlay.h"
#include "scumm/smush/smush_font.h"
#include "scumm/smush/smush_player.h"
#include "support/scumm/blocks.h"

#include "smush_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace ScummTest {
namespace text_test {

using namespace ScummTestData;

// The definitions parsed from the text, as (id, text) pairs through get().
std::string parsed(const std::string &file, int id) {
	// The parser is handed a writable pointer, so it gets a local copy. The text becomes a
	// std::string on return, before sr and copy go out of scope.
	std::string copy = file;
	Scumm::StringResource sr;
	sr.init(&copy[0], (int32)copy.size());
	return sr.get(id);
}

TEST(SmushStringResource, DefinitionsAndTheirTexts) {
	// A line starting with // continues the text above it after a space, so definition 12 reads
	// HELLO WORLD.
	const std::string example = "#12\r\nHELLO\r\n//WORLD\r\n\r\n#13\r\nX\r\n";
	struct Case {
		const char *name;
		std::string file;
		int id;
		std::string text;
	} cases[] = {
	    {"joined line", example, 12, "HELLO WORLD"},
	    {"last text", example, 13, "X"},
	    {"digits at the line end", "#  7 abc\r\nSEVEN\r\n", 7, "SEVEN"},
	    {"next definition", "#1\r\nONE\r\n#2\r\nTWO\r\n", 1, "ONE"},
	    {"line feed join", "#3\r\nA\n//B\r\n", 3, "A B"},
	    {"empty text", "#4\r\n\r\n\r\n#5\r\nFIVE\r\n", 4, ""},
	    {"after an empty text", "#4\r\n\r\n\r\n#5\r\nFIVE\r\n", 5, "FIVE"},
	    {"unknown id", example, 99, "unknown string"},
	    {"no id", "#\r\nX\r\n#6\r\nSIX\r\n", 6, "SIX"},
	    {"no line end", "#8", 8, "unknown string"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(parsed(c.file, c.id), c.text) << c.name;

	// Ids 1000 to 1249 carry T0 to T249, so reading back 1000 and 1249 checks both ends of a long
	// table.
	std::vector<std::pair<int, std::string>> many;
	for (int i = 0; i < 250; i++)
		many.push_back({1000 + i, "T" + std::to_string(i)});
	std::string file = trsFile(many);
	Scumm::StringResource sr;
	sr.init(&file[0], (int32)file.size());
	EXPECT_EQ(sr.count(), 250);
	EXPECT_STREQ(sr.get(1249), "T249");
	EXPECT_STREQ(sr.get(1000), "T0");
}

class SmushText : public SmushFixture {
protected:
	Scumm::ScummEngine *start(const char *gameid = "dig") {
		writeFonts(gameid);
		return startGame(gameid);
	}
	Scumm::SmushFont *font(Scumm::ScummEngine *e, bool glyphColors = false, bool newColors = false,
	                       const std::string &file = "font0.nut") {
		// Replacing the font destroys the one before, so a pointer from an earlier call must not
		// be used after this.
		_font.reset(new Scumm::SmushFont(e, glyphColors, newColors));
		_font->loadFont(file.c_str());
		return _font.get();
	}
	// Columns of row y of the buffer that hold a non-zero pixel.
	static std::string row(const Pixels &buffer, int width, int y) {
		std::string out;
		for (int x = 0; x < width; x++)
			out += buffer[(size_t)y * width + x] ? '#' : '.';
		return out;
	}
	std::unique_ptr<Scumm::SmushFont> _font;
	void TearDown() override {
		// The font was built with the engine pointer, so it goes before the base teardown runs.
		_font.reset();
		SmushFixture::TearDown();
	}
};

TEST_F(SmushText, ResourcesBesideTheVideoPlainOrEncoded) {
	Scumm::ScummEngine *e = start();
	// intro.san finds intro.trs by its name; other.san has no text file of its own and falls back
	// to the encoded digtxt.trs.
	writeFile("intro.trs", trsFile({{1, "PLAIN"}}));
	writeFile("digtxt.trs", encodedTrs(trsFile({{1, "ENCODED"}}), Scumm::kEncodedTextKey));
	writeFile("plain.trs", trsFile({{1, "NOT ENCODED"}}));
	Scumm::SmushPlayer p(e, 12);
	EXPECT_TRUE(p.readString("intro.san"));
	EXPECT_STREQ(p.getString(1), "PLAIN");
	// Freed by hand, because the next readString puts a new table in _strings.
	delete p._strings;
	EXPECT_TRUE(p.readString("other.san"));
	EXPECT_STREQ(p.getString(1), "ENCODED");
	delete p._strings;
	// The file is plain although the flag is true, and its text must come back unchanged.
	p._strings = Scumm::getStrings(e, "plain.trs", true);
	ASSERT_NE(p._strings, nullptr);
	EXPECT_STREQ(p.getString(1), "NOT ENCODED");
	EXPECT_EQ(Scumm::getStrings(e, "none.trs", false), nullptr);
	EXPECT_DEATH(p.readString("nodot"), "invalid filename : nodot");
}

TEST_F(SmushText, ColourModes) {
	Scumm::ScummEngine *e = start();
	std::vector<NutGlyph> glyphs(1, nutGlyph(21, 4, 1, 0));
	glyphs[0].pixels = {1, 0xE1, 5, 0xF1};
	writeFile("colours.nut", nutFont(glyphs));
	// With glyph colours the pixels stay as stored. With new colours 0xE1 turns to 0 and 0xF1 to
	// 0xFF. With neither, pixel 1 takes the font colour, or stays 1 when that is -1, and the other
	// three turn to 0.
	struct Case {
		bool glyphColors, newColors;
		int16 color;
		Pixels out;
	} cases[] = {
	    {true, false, 15, {1, 0xE1, 5, 0xF1}},
	    {false, true, 15, {1, 0, 5, 0xFF}},
	    {false, false, 15, {15, 0, 0, 0}},
	    {false, false, -1, {1, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		Scumm::SmushFont *f = font(e, c.glyphColors, c.newColors, "colours.nut");
		f->_color = c.color;
		Pixels buffer(8 * 2, 0x33);
		buffer[1] = 0x33;
		// Column 2 of row 1 is byte 1 x 8 + 2 = 10, so the four glyph pixels land in bytes 10 to
		// 13. The return value is the glyph's width.
		EXPECT_EQ(f->drawChar(buffer.data(), 8, 2, 2, 1, 0), 4);
		EXPECT_EQ(Pixels(buffer.begin() + 10, buffer.begin() + 14), c.out) << c.glyphColors << c.newColors;
		EXPECT_EQ(buffer[0], 0x33);
	}
}

TEST_F(SmushText, LinesAndTheirBreaks) {
	Scumm::ScummEngine *e = start();
	Scumm::SmushFont *f = font(e);
	EXPECT_EQ(f->getStringWidth("AiB"), 10);
	EXPECT_EQ(f->getStringHeight("AB"), 6);
	Pixels buffer(32 * 16, 0);
	f->drawString("AB\r\nCD", buffer.data(), 32, 16, 1, 0, false);
	EXPECT_EQ(row(buffer, 32, 0), ".########.......................");
	EXPECT_EQ(row(buffer, 32, 6), ".########.......................");
	buffer.assign(buffer.size(), 0);
	// The character in front of a line feed is dropped, normally the carriage return. With a lone
	// line feed that is the B, so the first line is just A, four columns centred on 20: 18 to 21.
	f->drawString("AB\nCD", buffer.data(), 32, 16, 20, 0, true);
	EXPECT_EQ(row(buffer, 32, 0), "..................####..........");
	EXPECT_EQ(row(buffer, 32, 6), "................########........");
}

TEST_F(SmushText, WrappedTextIsCentredInsideItsArea) {
	Scumm::ScummEngine *e = start();
	Scumm::SmushFont *f = font(e);
	Pixels buffer(160 * 40, 0);
	// The words are 40 and 60 columns wide, too much for one line between 10 and 110. Each is
	// centred on column 60, so they start at 40 and 30, six rows apart.
	f->drawStringWrap("AAAAAAAAAA BBBBBBBBBBBBBBB", buffer.data(), 160, 40, 0, 5, 10, 110, true);
	EXPECT_EQ(row(buffer, 160, 5).find('#'), 40u);
	EXPECT_EQ(row(buffer, 160, 11).find('#'), 30u);
	// Left-aligned: kept inside the right edge, and the block above the bottom.
	buffer.assign(buffer.size(), 0);
	// With its space the text is 36 columns wide, so the start moves from 150 back to 160 - 36 =
	// 124. Its six rows end at the bottom row 39, which leaves row 33 empty.
	f->drawStringWrap("AAAA AAAA", buffer.data(), 160, 40, 150, 39, 0, 100, false);
	EXPECT_EQ(row(buffer, 160, 39 - 5).find('#'), 124u);
	EXPECT_EQ(row(buffer, 160, 39).find('#'), 124u);
	EXPECT_EQ(row(buffer, 160, 33).find('#'), std::string::npos);
	// More than 60 words wrap all the same, the block raised above the bottom edge.
	std::string words;
	// A word and its space take 8 columns, so 20 words fit a line and 200 need ten lines, 60 rows
	// in a 40-row frame. The bottom row must still hold text.
	for (int i = 0; i < 200; i++)
		words += "A ";
	buffer.assign(buffer.size(), 0);
	f->drawStringWrap(words.c_str(), buffer.data(), 160, 40, 0, 0, 0, 160, false);
	EXPECT_NE(row(buffer, 160, 39).find('#'), std::string::npos);
}

// Glyphs past the frame's edges are cut, on a 384x242 picture too.
TEST_F(SmushText, GlyphsAreClipped) {
	Scumm::ScummEngine *e = start();
	Scumm::SmushFont *f = font(e, true);
	Pixels buffer(384 * 242, 0);
	// The text covers columns 378 to 389, cut after 383, and rows 239 to 244, cut after 241. The
	// second call leaves rows 0 to 2 visible, so row 3 stays empty.
	f->drawString("ABC", buffer.data(), 384, 242, 378, 239, false);
	f->drawString("ABC", buffer.data(), 384, 242, -5, -3, false);
	EXPECT_EQ(buffer[(size_t)241 * 384 + 383], 1);
	EXPECT_EQ(buffer[0], 1);
	EXPECT_EQ(buffer[(size_t)3 * 384], 0);
}

TEST_F(SmushText, TwoByteCharacters) {
	Scumm::ScummEngine *e = start();
	Scumm::SmushFont *f = font(e);
	// One byte per row, one bit per pixel from the top bit: just the top left pixel of the 8x2
	// glyph is set.
	byte glyph[2] = {0x80, 0x00};
	e->_gameLanguage = Common::kLanguageKorean;
	e->_cjkMode = true;
	e->_cjkWidth = 8;
	e->_cjkHeight = 2;
	e->_cjkFontData = glyph;
	e->_cjkFontSize = sizeof(glyph);
	// The literal is split so that A is not read as another hex digit. The width is 8 + 1 for the
	// two-byte character and 4 for A.
	EXPECT_EQ(f->getStringWidth("\xB0\xA1" "A"), 13);
	Pixels buffer(16 * 16, 0x44);
	f->_color = 7;
	EXPECT_EQ(f->draw2byte(buffer.data(), 16, 16, 3, 4, 0xB0 | (0xA1 << 8)), 9);
	// The Dig draws two-byte glyphs two rows down, with a shadow right and below.
	EXPECT_EQ(buffer[6 * 16 + 3], 7);
	EXPECT_EQ(buffer[6 * 16 + 4], 0);
	EXPECT_EQ(buffer[7 * 16 + 3], 0);
	EXPECT_EQ(buffer[7 * 16 + 4], 0);
	EXPECT_EQ(buffer[6 * 16 + 2], 0x44);
	// Two rows down from row 15 lies outside the buffer, yet the advance is still 9.
	EXPECT_EQ(f->draw2byte(buffer.data(), 16, 16, 15, 15, 0xB0 | (0xA1 << 8)), 9);
	// glyph is a local array, so the engine must not keep its address after the test.
	e->_cjkFontData = nullptr;
	e->_cjkFontSize = 0;
	e->_cjkMode = false;
}

class SmushTextChunks : public SmushText {
protected:
	// A video whose one frame is a blank picture and then the text sub-chunks.
	Scumm::SmushPlayer *playText(Scumm::ScummEngine *e, const std::vector<std::string> &texts) {
		std::vector<std::string> subs = {smushFrameObject(1, 0, 0, 320, 200, codec1Encode(Pixels(320 * 200, 0), 320, 200))};
		subs.insert(subs.end(), texts.begin(), texts.end());
		writeFile("text.san", smushFile(smushAnimHeader(2, 1), {smushFrame(subs)}));
		Scumm::SmushPlayer *p = openVideo(e, "text.san");
		// One call for the header and one for the frame that holds the picture and texts.
		p->parseNextFrame();
		p->parseNextFrame();
		return p;
	}
	std::string line(int y) const { return row(picture(), 320, y).substr(0, 40); }
};

TEST_F(SmushTextChunks, EscapeCodesPickColourAndFont) {
	Scumm::ScummEngine *e = start();
	// The first digit of ^c115 does not count, so it gives 15. Leading slashes are skipped, and a
	// code between letters is neither drawn nor applied to the first letter.
	struct Case {
		const char *text;
		byte pixel;
	} cases[] = {{"AB", 15}, {"^c015AB", 15}, {"^c115AB", 15}, {"^c042AB", 42}, {"^f01AB", 1}, {"//^c007AB", 7},
	             {"^f09AB", 15}, {"A^c033B", 15}};
	for (const Case &c : cases) {
		Scumm::SmushPlayer *p = playText(e, {smushText(0, 0, 0, 0, 0, 0, c.text)});
		EXPECT_EQ(picture()[0], c.pixel) << c.text;
		EXPECT_EQ(line(0), "########................................") << c.text;
		(void)p;
	}
	EXPECT_DEATH(playText(e, {smushText(0, 0, 0, 0, 0, 0, "^xAB")}), "invalid escape code in text string");
}

TEST_F(SmushTextChunks, SubtitlesSettingAndTextIds) {
	Scumm::ScummEngine *e = start();
	writeFile("text.trs", trsFile({{5, "AB"}}));
	set("subtitles", "false");
	// Flag 8 ties a text to the subtitles setting; the one with flags 0 is drawn even with
	// subtitles off.
	playText(e, {smushTextId(0, 0, 8, 0, 0, 320, 5), smushTextId(0, 20, 0, 0, 0, 0, 5)});
	EXPECT_EQ(line(0), "........................................");
	EXPECT_EQ(line(20), "########................................");
	set("subtitles", "true");
	playText(e, {smushTextId(0, 0, 8, 0, 0, 320, 5), smushTextId(0, 20, 0, 0, 0, 0, 6)});
	EXPECT_EQ(line(0), "########................................");
	EXPECT_EQ(row(picture(), 320, 20).find('#'), 0u) << "unknown string";
	// A text without its zero ends at the chunk's end.
	playText(e, {smushChunk("TEXT", std::string(16, '\0') + "ABAB")});
	EXPECT_EQ(line(0), "################........................");
}

TEST_F(SmushTextChunks, CentredAndWrappedPlacement) {
	Scumm::ScummEngine *e = start();
	set("subtitles", "true");
	// The first text asks for row 2 but is held at its top of 10. The second wraps and centres 20
	// columns between 0 and 40, so it starts at 10. The third ends at 308, inside 320, and keeps
	// its place.
	playText(e, {smushText(20, 2, 1, 0, 10, 0, "AB"), smushText(0, 30, 9, 0, 0, 40, "AB AB"),
	             smushText(300, 50, 8, 0, 0, 320, "AB")});
	EXPECT_EQ(line(10), "................########................");
	EXPECT_EQ(line(30), "..........####################..........");
	EXPECT_EQ(row(picture(), 320, 50).find('#'), 300u);
}

TEST_F(SmushTextChunks, KoreanOverlayLines) {
	Scumm::ScummEngine *e = start();
	// The queue and both switches are global, so they are cleared around the test to keep other
	// tests unaffected.
	memset(koreanTextQueue, 0, sizeof(koreanTextQueue));
	v1KoreanMode = true;
	v1KoreanOnly = true;
	playText(e, {smushText(0, 40, 0, 0, 0, 0, "AB")});
	v1KoreanMode = v1KoreanOnly = false;
	EXPECT_EQ(line(40), "........................................") << "only the overlay draws";
	EXPECT_EQ(koreanTextQueue[0].used, 1);
	// Text placed at 0,40 is queued five columns to the right and two rows up.
	EXPECT_EQ(koreanTextQueue[0].x, 5);
	EXPECT_EQ(koreanTextQueue[0].y, 38);
	EXPECT_EQ(koreanTextQueue[0].colour, 15);
	memset(koreanTextQueue, 0, sizeof(koreanTextQueue));
}

} // End of namespace text_test
} // End of namespace ScummTest
