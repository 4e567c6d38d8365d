// Hit areas: the table, the area under the pointer and its highlight, the name line and
// the verb bar; icons of each form; the key commands of the waits.
#include "simon_fixture.h"

#include "simon/sound.h"

#include <cstring>

using namespace SimonTest;
using namespace SimonData;

namespace {

// Tests build their engine through engine(), which sets the language before miniEngine() starts
// the game. Tests of the name line or the verb bar must also call nameLine() first, because they
// read window slot 1.
class VerbTest : public EngineFixture {
protected:
	Simon::SimonEngine *engine(int row = kRowDosCd, const char *language = "en") {
		set("language", language);
		return miniEngine(row);
	}
	// Adds the area and then looks it up by id, so the result is null when the table had no room.
	// Note that addNewHitArea takes the verb before the item.
	static Simon::HitArea *area(Simon::SimonEngine *vm, uint id, int x, int y, int w, int h, uint flags, Simon::Item *item = nullptr, uint verb = 0) {
		vm->addNewHitArea(id, x, y, w, h, flags, verb, item);
		return vm->findHitArea(id);
	}
	// The pixel x of window 1's cursor.
	static int nameCursor(Simon::SimonEngine *vm) {
		const Simon::TextWindowRecord *w = vm->_windowArray[1];
		return (w->x + w->textColumn) * 8 + w->textColumnOffset;
	}
	// Opens slot 1 as a single row of 40 columns of 8 pixels, the full 320 across, at rows 136 to
	// 143.
	static void nameLine(Simon::SimonEngine *vm) {
		vm->openWindowSlot(1, 0, 136, 40, 1, 0, 0, 15);
	}
};

TEST_F(VerbTest, TheAreaUnderThePointer) {
	Simon::SimonEngine *vm = engine();
	Simon::Item *apple = vm->derefItem(3);
	Simon::HitArea *first = area(vm, 50, 10, 10, 20, 20, 0x80, apple);
	Simon::HitArea *later = area(vm, 30, 10, 10, 20, 20, 0x80, apple);
	// An area starts with its id as its priority, so 30 would lose to 50. Raising it makes a tie
	// that only table order can settle.
	later->priority = 50;
	// Equal priorities: the later entry wins.
	vm->trackPointerHitArea(15, 15, 1);
	EXPECT_EQ(later, vm->_lastHitArea);
	EXPECT_EQ(15, vm->_variableArray[1]);
	EXPECT_EQ(15, vm->_variableArray[2]);
	// A disabled area is never chosen and loses its highlight.
	later->flags |= 0x42;
	// The flags just set join 0x40, which disables the area, with 0x02, the highlight. The call
	// has to pass over this area, fall back to the first one and clear 0x02.
	vm->trackPointerHitArea(15, 15, 1);
	EXPECT_EQ(first, vm->_lastHitArea);
	EXPECT_FALSE(later->flags & 0x02);
	// A plain move sets no click.
	vm->_lastHitArea = nullptr;
	// The field was emptied beforehand because it still held the area of the last click, which
	// would hide whether a move sets it.
	vm->trackPointerHitArea(15, 15, 0);
	EXPECT_EQ(nullptr, vm->_lastHitArea);
	// Outside every area nothing is chosen.
	vm->trackPointerHitArea(100, 100, 1);
	EXPECT_EQ(nullptr, vm->_lastHitArea);
}

TEST_F(VerbTest, NamesOnTheNameLine) {
	Simon::SimonEngine *vm = engine();
	nameLine(vm);
	// Index 3 of this table now leads to string 1. The area with flag 0x01 below uses that index.
	vm->_nameStringIds[3] = 1; // "apple"
	Simon::Item *apple = vm->derefItem(3);
	// The object's own name, centred: 5 letters at 162 - 15.
	Simon::HitArea *object = area(vm, 60, 0, 0, 50, 50, 0x00, apple);
	vm->displayName(object);
	// The text starts at 162 - 5 * 3 = 147. Four letters of 6 pixels and the l of 4 then leave the
	// cursor at 175.
	EXPECT_EQ(147 + 4 * 6 + 4, nameCursor(vm)) << "an l is 4 pixels wide";
	EXPECT_EQ(object, vm->_namedHitArea);
	// Flag 0x01 shows the name of its index instead.
	Simon::HitArea *named = area(vm, 61, 0, 0, 50, 50, 0x01 | (3 << 8), vm->_dummyItem2);
	vm->displayName(named);
	EXPECT_EQ(147 + 4 * 6 + 4, nameCursor(vm));
	EXPECT_EQ(named, vm->_namedHitArea);
	// The dummies and items without an object record have no name.
	Simon::HitArea *dummy = area(vm, 62, 0, 0, 50, 50, 0x00, vm->_dummyItem2);
	// The previous call left its area in _namedHitArea, so the null below shows that a nameless
	// item clears it.
	vm->displayName(dummy);
	EXPECT_EQ(nullptr, vm->_namedHitArea);
	// Flag 0x04: a click chooses the area and shows no name.
	Simon::HitArea *quiet = area(vm, 63, 100, 100, 10, 10, 0x04, apple);
	vm->trackPointerHitArea(105, 105, 1);
	EXPECT_EQ(quiet, vm->_lastHitArea);
	EXPECT_EQ(nullptr, vm->_namedHitArea);
}

// Ten letters at 162 - 10 * 3 start at 132. The string is replaced in the script before the game
// files are written, since the engine reads its texts from them.
TEST_F(VerbTest, TenLettersArePrintedAt132) {
	GameScript script = miniScript(kSimon1DosCd);
	script.strings[1] = "watermelon";
	writeGame(miniGame(kSimon1DosCd, script));
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	vm->openGameArchive();
	nameLine(vm);
	Simon::HitArea *object = area(vm, 60, 0, 0, 50, 50, 0x00, vm->derefItem(3));
	vm->displayName(object);
	EXPECT_EQ(132 + 9 * 6 + 4, nameCursor(vm));
	// Nothing left of 132 on the line, the first letter from there.
	int first = -1;
	// The scan goes column by column. Once a column has ink the outer loop stops, and the rest of
	// the inner loop can only store the same x again, so the result is the leftmost inked pixel.
	for (int x = 0; x < 320 && first < 0; x++)
		for (int y = 136; y < 144; y++)
			if (vm->_backBuf[y * 320 + x])
				first = x;
	EXPECT_GE(first, 132);
	EXPECT_LT(first, 138);
}

TEST_F(VerbTest, TheVerbBarNamesItsVerbs) {
	struct Case {
		const char *language;
		uint id;
		bool preposition;
		size_t length;
	} cases[] = {
	    {"en", 101, false, strlen("Walk to")}, {"de", 103, false, strlen(";ffne")}, {"fr", 109, false, strlen("Parler ;")},
	    {"ru", 108, false, strlen("Isqom<^ocat<")}, {"hb", 102, false, strlen("DQZKL RL")},
	    {"en", 108, true, strlen("with what ?")}, {"de", 112, true, strlen("zu wem ?")}, {"en", 103, true, 0},
	    // A language without verb names takes the English ones.
	    {"pl", 101, false, strlen("Walk to")},
	};
	// The language is fixed when an engine is built, so each case needs its own.
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.id));
		_engine.reset();
		Simon::SimonEngine *vm = engine(kRowDosCd, c.language);
		nameLine(vm);
		// Must be set before focusVerb(), which then prints the verb's question instead of its
		// name. Verb 103 has no question in English and prints nothing, hence its length of 0.
		vm->_showPreposition = c.preposition;
		Simon::TextWindowRecord *w = vm->_windowArray[1];
		vm->focusVerb(c.id);
		EXPECT_EQ(c.length, w->textLength);
	}
	// Areas past the twelve verbs have none.
	_engine.reset();
	Simon::SimonEngine *vm = engine();
	nameLine(vm);
	// The verbs have the ids 101 to 112, so 113 is the first one past them.
	vm->focusVerb(113);
	EXPECT_EQ(0, vm->_windowArray[1]->textLength);
}

TEST_F(VerbTest, TheTableIsReplacedByIdAndRefusesAn91stArea) {
	Simon::SimonEngine *vm = engine();
	Simon::HitArea *a = area(vm, 77, 0, 0, 5, 5, 0x08);
	// Bit 0x20 is added to the flags given, 0x08 here. Even an area added with flags 0 therefore
	// has non-zero flags, and the count below relies on that to tell a used entry.
	EXPECT_EQ(0x28, a->flags);
	EXPECT_EQ(77, a->priority);
	area(vm, 77, 10, 10, 5, 5, 0x00);
	int count = 0;
	for (const Simon::HitArea &h : vm->_hitAreas)
		count += h.id == 77 && h.flags;
	EXPECT_EQ(1, count);
	// Starts at 1 because area 77 already holds one entry; the loop fills all the others.
	for (int i = 1; i < Simon::kHitAreaCount; i++)
		area(vm, 1000 + i, 0, 0, 1, 1, 0);
	EXPECT_EQ(nullptr, vm->findEmptyHitArea());
	area(vm, 5000, 0, 0, 1, 1, 0);
	EXPECT_EQ(nullptr, vm->findHitArea(5000));
	Simon::TextWindowRecord *w = vm->openWindow(0, 0, 10, 10, 0, 0, 0);
	EXPECT_EQ(-1, vm->addIconHitArea(w, 0, 0, vm->derefItem(3)));
	Simon::IconArray icons = {};
	// Both must keep -1, the value for no area, when the table has no entry left for an arrow.
	icons.upArrow = icons.downArrow = -1;
	vm->addScrollArrows(w, &icons);
	EXPECT_EQ(-1, icons.upArrow);
	EXPECT_EQ(-1, icons.downArrow);
}

TEST_F(VerbTest, ColourTogglesOfTheHighlights) {
	Simon::SimonEngine *vm = engine();
	Simon::HitArea *a = area(vm, 70, 0, 0, 16, 1, 0);
	// A pixel changes when it is above lo and at most hi. With mid equal to hi it goes up by step,
	// with mid equal to lo it goes down. The first two cases undo each other: 209 becomes 219, and
	// 219 becomes 209 again.
	struct Case {
		uint hi, lo, mid, step;
		int from, to, delta;
	} cases[] = {
	    {213, 208, 213, 10, 209, 213, +10},
	    {223, 218, 218, 10, 219, 223, -10},
	    {218, 213, 213, 5, 214, 218, -5},
	};
	for (const Case &c : cases) {
		// The 16 pixels of the area get a rising ramp: two values below the range, the five inside
		// it and nine above, so both limits are tested.
		for (int i = 0; i < 16; i++)
			vm->_backBuf[i] = (byte)(c.from - 2 + i);
		vm->video_toggle_colors(a, c.hi, c.lo, c.mid, c.step);
		for (int i = 0; i < 16; i++) {
			const int v = c.from - 2 + i;
			const int want = (v >= c.from && v <= c.to) ? v + c.delta : v;
			EXPECT_EQ(want, vm->_backBuf[i]) << v;
		}
	}
	// An area past the screen changes nothing.
	a->x = 310;
	// The area now spans x 310 to 325, past the 320 pixels of a row. Colour 210 is inside the
	// range and would become 220, yet even the visible part must stay.
	memset(vm->_backBuf, 210, 320);
	vm->video_toggle_colors(a, 213, 208, 213, 10);
	EXPECT_EQ(210, vm->_backBuf[315]);
}

// Icon files of each form, with icon 1 of a known pattern.
class IconTest : public EngineFixture {
protected:
	// Every third diagonal gets a colour from 1 to 15, the rest is the transparent 0. The second
	// layer has one pixel, 7 in the top left corner, and matters only for the Simon 2 form.
	static IconDef pattern(int size) {
		IconDef icon;
		icon.width = icon.height = size;
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
				icon.pixels.push_back((uint8_t)((x + y) % 3 == 0 ? (x % 15) + 1 : 0));
		icon.second.assign(size * size, 0);
		icon.second[0] = 7;
		return icon;
	}
	// The icon file must be in place before openGameArchive(), which reads it.
	Simon::SimonEngine *withIcons(int row, const std::string &name, const std::string &file) {
		std::map<std::string, std::string> files = miniGame(editionOf(row));
		files[name] = file;
		writeGame(files);
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		return vm;
	}
};

TEST_F(IconTest, EachFormDrawsItsPixels) {
	struct Case {
		int row;
		const char *name;
		int size;
		int ox, oy; // where icon (column 1, row 1) of a window at (2, 50) lands
		byte base;
	} cases[] = {
	    {kRowDosCd, "ICON.DAT", 24, (2 + 1) * 8, 50 + 25, 224},
	    {kRowAmigaFloppy, "icon.pkd", 24, (2 + 1) * 8, 50 + 25, 224},
	    {kRowSimon2Talkie, "ICON.DAT", 20, 1 + 110, 50 + 1, 224},
	};
	// In Simon 1 a column is 8 pixels and a row 25, so column 1, row 1 of the window lands at 24,
	// 75. In Simon 2 both count as single pixels, giving 111, 51.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		const IconDef icon = pattern(c.size);
		std::string file = c.row == kRowAmigaFloppy ? amigaIconFile({icon, icon})
		                                            : (c.size == 20 ? simon2IconFile({icon, icon}) : pcIconFile({icon, icon}));
		Simon::SimonEngine *vm = withIcons(c.row, c.name, file);
		Simon::TextWindowRecord *w = vm->openWindow(2, 50, 10, 10, 0, 0, 0);
		// The background is neither 0 nor a colour an icon can produce, so a transparent pixel is
		// told apart from a drawn one.
		memset(vm->_backBuf, 0x11, vm->_screenWidth * vm->_screenHeight);
		vm->drawIcon(w, 1, 1, 1);
		for (int y = 0; y < c.size; y++) {
			for (int x = 0; x < c.size; x++) {
				const uint8_t v = icon.pixels[y * c.size + x];
				// The base has its low four bits clear, so the icon's colour simply fills them: 3
				// becomes 227.
				int want = v ? (v | c.base) : 0x11;
				if (c.size == 20 && x == 0 && y == 0)
					want = 7 | 208; // Simon 2's second layer over the first
				ASSERT_EQ(want, vm->_backBuf[(c.oy + y) * vm->_screenWidth + c.ox + x]) << x << "," << y;
			}
		}
		// Icons past the file's table draw nothing.
		memset(vm->_backBuf, 0x11, vm->_screenWidth * vm->_screenHeight);
		vm->drawIcon(w, 4000, 0, 0);
		for (int i = 0; i < vm->_screenWidth * vm->_screenHeight; i++)
			ASSERT_EQ(0x11, vm->_backBuf[i]);
	}
}

TEST_F(IconTest, RunsOfTheIconCode) {
	// 0xFF repeats its byte twice, 0x00 copies one byte; a file cut short stops the icon.
	std::string data = std::string("\xFF\x55", 2) + std::string("\x00\x66", 2) + std::string("\x7F\x12", 2);
	std::string file;
	// The table holds two offsets, both 4, so icons 0 and 1 share the data right behind it.
	putLE16(file, 4);
	putLE16(file, 4);
	// The pieces were built with explicit lengths because one begins with a zero byte, which would
	// end a plain C string.
	file += data;
	Simon::SimonEngine *vm = withIcons(kRowDosCd, "ICON.DAT", file);
	Simon::TextWindowRecord *w = vm->openWindow(0, 0, 10, 10, 0, 0, 0);
	vm->drawIcon(w, 1, 0, 0);
	const int pitch = vm->_screenWidth;
	// Each byte holds two pixels, high half first: 0x55 twice gives four 5s, 0x66 two 6s, 0x12 a 1
	// and a 2. The code 0x7F asks for more bytes than the one left, so the icon ends there after
	// eight pixels.
	const byte expected[8] = {5 | 224, 5 | 224, 5 | 224, 5 | 224, 6 | 224, 6 | 224, 1 | 224, 2 | 224};
	// Icons are decoded down the columns, so the first eight pixels lie below each other at x 0.
	for (int y = 0; y < 8; y++)
		EXPECT_EQ(expected[y], vm->_backBuf[y * pitch]) << y;
	EXPECT_EQ(0, vm->_backBuf[8 * pitch]);
}

TEST_F(IconTest, AMissingIconFileEndsTheGame) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
	files.erase("ICON.DAT");
	writeGame(files);
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	// Loading the engine works without the file; opening the archive is what ends the game. The
	// call runs in a child process, whose error output is matched against the message.
	EXPECT_DEATH(vm->openGameArchive(), "Can't open icons file 'ICON.DAT'");
}

TEST_F(VerbTest, KeyCommands) {
	struct Case {
		int row;
		byte key;
		int speed;    // variable 5 afterwards, -1 unchanged
		int textRate; // variable 86 afterwards, -1 unchanged
	} cases[] = {
	    {kRowDosCd, ';', 40, 0},         {kRowDosCd, '<', 60, 1},         {kRowDosCd, '=', 100, 2},
	    {kRowSimon2Talkie, ';', 50, 0},  {kRowSimon2Talkie, '<', 75, 1},  {kRowSimon2Talkie, '=', 125, 2},
	    {kRowFeeble, '=', 125, 2},       {kRowDosCd, 'x', -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + " " + (char)c.key);
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		Simon::SimonEngine *vm = engine(c.row);
		// No key sets -1, so it shows that the unknown key 'x' leaves both variables alone. That
		// key is still consumed.
		vm->_variableArray[5] = -1;
		vm->_variableArray[86] = -1;
		vm->_keyPressed = c.key;
		vm->handleKeyCommand();
		EXPECT_EQ(c.speed, vm->_variableArray[5]);
		EXPECT_EQ(c.textRate, vm->_variableArray[86]);
		EXPECT_EQ(0, vm->_keyPressed);
	}
}

// The presses build on each other's state, so their order matters.
TEST_F(VerbTest, SwitchKeys) {
	Simon::SimonEngine *vm = engine(kRowSimon2Talkie);
	auto press = [&](byte k) {
		vm->_keyPressed = k;
		vm->handleKeyCommand();
	};
	press(27);
	EXPECT_EQ(1, vm->_skipSpeech);
	vm->_skipSpeech = 0;
	press('?');
	EXPECT_EQ(1, vm->_skipSpeech);
	vm->_subtitles = 1;
	press('t');
	EXPECT_EQ(0, vm->_subtitles);
	press('v'); // only while subtitles are on
	EXPECT_EQ(1, vm->_speech);
	// Subtitles come back on, and so the next 'v' can switch speech off.
	press('t');
	press('v');
	EXPECT_EQ(0, vm->_speech);
	press('m');
	EXPECT_EQ(1, vm->_musicPaused);
	EXPECT_TRUE(vm->midi().isPaused());
	press('b');
	EXPECT_EQ(1, vm->_ambientPaused);
	press('s');
	EXPECT_EQ(1, vm->_effectsPaused);
	// Read beforehand because only the step of 16 is tested, not the starting volume.
	const int volume = vm->midi().getMasterVolume();
	press('-');
	EXPECT_EQ(volume - 16, vm->midi().getMasterVolume());
	// The dump keys only in debug mode.
	vm->_debugMode = 0;
	press('d');
	EXPECT_EQ(0, vm->_dumpImages);
	vm->_debugMode = 1;
	for (byte k : {'r', 'o', 'a', 'g', 'i', 'd'})
		press(k);
	EXPECT_EQ(1, vm->_dumpScripts);
	EXPECT_EQ(1, vm->_traceOpcodes);
	EXPECT_EQ(1, vm->_dumpVgaScripts);
	EXPECT_EQ(1, vm->_traceVga);
	EXPECT_EQ(1, vm->_dumpSprites);
	EXPECT_EQ(1, vm->_dumpImages);

	// Simon 1 on floppy: "s" switches the stings.
	_engine.reset();
	Simon::SimonEngine *floppy = engine(kRowDosFloppy);
	const bool stings = floppy->midi()._sfxEnabled;
	floppy->_keyPressed = 's';
	floppy->handleKeyCommand();
	EXPECT_NE(stings, floppy->midi()._sfxEnabled);
	EXPECT_EQ(0, floppy->_effectsPaused);
}

TEST_F(VerbTest, ThePauseKeyWaitsForItself) {
	Simon::SimonEngine *vm = engine();
	vm->_keyPressed = 'p';
	_system.millis = 0;
	// handleKeyCommand() does not return until the second 'p', so the checks during the pause and
	// that key press have to come from this hook. The comparisons are exact: the clock must land
	// on 200 and 300, or the key is never sent and the wait goes on.
	_system.afterTick = [&]() {
		if (_system.millis == 300)
			_system.pushKey('p', 'p');
		if (_system.millis == 200) {
			EXPECT_TRUE(vm->midi().isPaused());
		}
	};
	vm->handleKeyCommand();
	// The hook refers to the local vm and must not outlive this test.
	_system.afterTick = nullptr;
	EXPECT_GE(_system.millis, 300u);
	EXPECT_EQ(0, vm->_pause);
	EXPECT_FALSE(vm->midi().isPaused());
}

} // End of anonymous namespace
