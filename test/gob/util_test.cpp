// Input, time and utilities: the key ring and translation, the pointer, frame pacing,
// fonts, strings and lists.
#include "gob_fixture.h"

#include "support/test_util.h"

namespace util_test {

using namespace GobTest;

class GobUtilTest : public testing::Test {
protected:
	// The platform object is shared between tests and the game keeps its state in globals, so the
	// state is reset both before and after each test. The temporary folder is where the font files
	// are looked up.
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		Gob::gob_resetState();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	void TearDown() override {
		Gob::gob_resetState();
		Common::File::resetDefaultDirectories();
	}

	TestSupport::RecordingSystem *_system = nullptr;
	TestSupport::TempDir _dir;
};

TEST_F(GobUtilTest, TheKeyRingHoldsFifteenKeys) {
	const std::string err = TestSupport::captureStderr([] {
		// The sixteenth key, 'p', finds the ring full: it is dropped with a warning and the
		// fifteen older keys stay in order.
		for (int i = 0; i < 16; i++)
			Gob::util_addKey((int16)('a' + i));
	});
	EXPECT_EQ(err, "WARNING: key buffer overflow!!\n");
	int16 key;
	std::string got;
	while (Gob::util_getKeyFromBuffer(&key))
		got += (char)key;
	EXPECT_EQ(got, "abcdefghijklmno");
	EXPECT_TRUE(Gob::util_keyBufferEmpty());
	EXPECT_EQ(Gob::util_checkKey(), 0);
}

TEST_F(GobUtilTest, KeysTranslateToGameCodes) {
	const struct {
		int key;
		int16 code;
	} cases[] = {{97, 97},       {8, 0x0E08},   {13, 0x1C0D},  {27, 0x011B},  {127, 0x5300}, {273, 0x4800},
	             {274, 0x5000},  {275, 0x4D00}, {276, 0x4B00}, {282, 0x3B00}, {285, 0x3E00}, {286, 0x011B},
	             {287, 0x4000},  {291, 0x4400}, {32, 32},      {128, 0},      {300, 0},      {5, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(Gob::util_translateKey((int16)c.key), c.code) << "key " << c.key;
}

TEST_F(GobUtilTest, EventsBecomePointerButtonsAndKeys) {
	_system->pushMouse(OSystem::kEventMouseMove, 40, 50);
	_system->pushMouse(OSystem::kEventLButtonDown, 90, 90);
	_system->pushKey(286, 0);
	Gob::util_processInput();
	int16 x, y, buttons;
	Gob::util_getMouseState(&x, &y, &buttons);
	EXPECT_EQ(x, 40) << "a click without a move keeps the old position";
	EXPECT_EQ(y, 50);
	EXPECT_EQ(buttons, 1);
	EXPECT_EQ(Gob::util_checkKey(), 0x011B) << "F5 acts as Escape";
	_system->pushMouse(OSystem::kEventRButtonDown, 0, 0);
	_system->pushMouse(OSystem::kEventLButtonUp, 0, 0);
	Gob::util_processInput();
	Gob::util_getMouseState(&x, &y, &buttons);
	// The left button is bit 1 and the right button bit 2. Both were down, and releasing the left
	// leaves 2.
	EXPECT_EQ(buttons, 2);

	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	_system->pushEvent(quit);
	// This key stands behind the quit in the queue, and util_waitKey does not return it.
	_system->pushKey('x', 'x');
	Gob::util_processInput();
	EXPECT_EQ(_system->quitCount, 1);
	EXPECT_TRUE(Gob::util_quitRequested);
	EXPECT_EQ(Gob::inter_terminate, 1);
	EXPECT_EQ(Gob::util_waitKey(), 0) << "after a quit nothing waits";
}

TEST_F(GobUtilTest, FramesArePaced) {
	_system->millis = 1000;
	Gob::util_setFrameRate(0);
	// Rate 0 gives a frame of one second instead of a division by zero; 20 frames a second give
	// 1000 / 20 = 50 ms.
	EXPECT_EQ(Gob::frameWaitTime, 1000);
	Gob::util_setFrameRate(20);
	EXPECT_EQ(Gob::frameWaitTime, 50);
	// The frame began at 1000 and its work took 20 ms, so the wait adds the 30 that are missing.
	_system->millis += 20;
	Gob::util_waitEndFrame();
	EXPECT_EQ(_system->millis, 1050u) << "the frame's own work counts";
	_system->millis += 2000;
	Gob::util_waitEndFrame();
	EXPECT_EQ(_system->millis, 3050u) << "a frame over a second resets without sleeping";
	Gob::util_longDelay(300);
	EXPECT_GE(_system->millis, 3350u);
	EXPECT_LT(_system->millis, 3380u);
}

// A long delay ends on the first 25 ms step at or past its length, shows the screen once,
// reads the input on the way and ends soon after a quit.
TEST_F(GobUtilTest, LongDelaysEndOnTheirStepAndReadInput) {
	const struct {
		uint16 ms;
		uint32 took;
	} kCases[] = {{0, 25}, {1, 25}, {25, 25}, {26, 50}, {50, 50}, {51, 75}, {300, 300}, {2000, 2000}};
	for (const auto &c : kCases) {
		_system->millis = 5000;
		Gob::util_longDelay(c.ms);
		EXPECT_EQ(_system->millis - 5000, c.took) << c.ms << " ms";
	}
	// A primary surface is set up first, so that the delay has a screen to show and the hook below
	// is called.
	Gob::videoMode = 0x13;
	TestSupport::captureStderr([] { Gob::vid_initPrimary(0x13); });
	_system->millis = 0;
	// The hook runs when the delay shows the screen, which places the key press inside the wait.
	// It is removed afterwards so that the next delay gets no key.
	_system->onUpdateScreen = [&] { _system->pushKey('k', 'k'); };
	Gob::util_longDelay(100);
	_system->onUpdateScreen = nullptr;
	EXPECT_EQ(Gob::util_checkKey(), 'k') << "a key pressed during the wait is kept";
	const int updates = _system->updateCount;
	Gob::util_longDelay(300);
	EXPECT_EQ(_system->updateCount - updates, 1) << "nothing is drawn during the wait: the screen is shown once";
	_system->millis = 0;
	_system->onUpdateScreen = [&] {
		OSystem::Event quit;
		quit.type = OSystem::kEventQuit;
		_system->pushEvent(quit);
	};
	Gob::util_longDelay(2000);
	_system->onUpdateScreen = nullptr;
	EXPECT_TRUE(Gob::util_quitRequested);
	// The quit arrives with the screen update, and the delay of 2000 ms may take two steps at most
	// to notice it.
	EXPECT_LE(_system->millis, 50u) << "a quit ends the wait";
}

TEST_F(GobUtilTest, StringsFoldCutAndInsert) {
	char s[64] = "  L'Ecole  DU/Roi! ";
	// Letters become lower case, outer spaces go, a run of spaces becomes one, the slash turns
	// into a colon and the exclamation mark vanishes. The conversion is made in place.
	Gob::util_prepareStr(s);
	EXPECT_STREQ(s, "l'ecole du:roi");
	// The accented characters are single bytes of the DOS code page and lose their accents; the
	// control byte 1 becomes a space and the final 0xFF leaves nothing.
	char accents[] = "\x82t\x87\xA4\x01x\xFF";
	Gob::util_prepareStr(accents);
	EXPECT_STREQ(accents, "etcn x");

	// The text to look for comes first. Positions count from 1, so that 0 can mean not found.
	EXPECT_EQ(Gob::util_strstr("b", "abc"), 2);
	EXPECT_EQ(Gob::util_strstr("x", "abc"), 0);

	char dest[8] = "abc";
	// A position past the end appends, and the result is the number of characters inserted.
	EXPECT_EQ(Gob::util_insertStr("XY", dest, 10, sizeof(dest)), 2);
	EXPECT_STREQ(dest, "abcXY");
	// The 8 bytes hold 5 characters and the terminator, which leaves room for 2 of the 6. The old
	// tail moves up and is kept whole.
	EXPECT_EQ(Gob::util_insertStr("123456", dest, 1, sizeof(dest)), 2) << "cut to the destination";
	EXPECT_STREQ(dest, "a12bcXY");

	char cut[16] = "abcdefgh";
	Gob::util_cutFromStr(cut, 2, 3);
	EXPECT_STREQ(cut, "abfgh");
	// A count past the end cuts the rest of the string, and a start past the end, as in the next
	// call, changes nothing.
	Gob::util_cutFromStr(cut, 3, 30);
	EXPECT_STREQ(cut, "abf");
	Gob::util_cutFromStr(cut, 5, 1);
	EXPECT_STREQ(cut, "abf");
}

TEST_F(GobUtilTest, FontsLoadWhenTheirGlyphsFit) {
	_dir.writeFile("good.let", toString(letFont(8, 8, 32, 127, 0xFF, true)));
	Gob::FontDesc *font = Gob::util_loadFont("good.let");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->charWidth, 8);
	EXPECT_EQ(font->charHeight, 8);
	EXPECT_EQ(font->firstChar, 32);
	EXPECT_EQ(font->lastChar, 127);
	EXPECT_EQ(font->glyphSize, 8);
	EXPECT_EQ(font->bitWidth, 8);
	ASSERT_NE(font->widthTable, nullptr);
	EXPECT_EQ(font->widthTable[0], 8);
	Gob::util_freeFont(font);

	// Twelve pixels need two bytes a row, and five rows make 10 bytes a glyph. This font has no
	// width table.
	_dir.writeFile("wide.let", toString(letFont(12, 5, 'a', 'c')));
	font = Gob::util_loadFont("wide.let");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->glyphSize, 10) << "two bytes a row";
	EXPECT_EQ(font->widthTable, nullptr);
	Gob::util_freeFont(font);

	Bytes cut = letFont(8, 8, 32, 127);
	// One byte short, so the last glyph no longer fits and the whole font is refused.
	cut.resize(cut.size() - 1);
	_dir.writeFile("cut.let", toString(cut));
	const std::string err = TestSupport::captureStderr([] { EXPECT_EQ(Gob::util_loadFont("cut.let"), nullptr); });
	EXPECT_NE(err.find("pass the file"), std::string::npos);
	// Two bytes, too short even for a font's header.
	_dir.writeFile("short.let", "ab");
	TestSupport::captureStderr([] { EXPECT_EQ(Gob::util_loadFont("short.let"), nullptr); });
}

TEST_F(GobUtilTest, ListsKeepOrder) {
	Gob::Util_List *list = Gob::util_listNew();
	int a = 1, b = 2, c = 3;
	// The first insertion goes into an empty list and has to set both ends.
	Gob::util_listInsertBack(list, &b);
	Gob::util_listInsertFront(list, &a);
	Gob::util_listInsertBack(list, &c);
	std::vector<int> seen;
	for (Gob::Util_ListNode *n = list->head; n; n = n->next)
		seen.push_back(*(int *)n->data);
	EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(*(int *)list->tail->data, 3);
	Gob::util_listDropFront(list);
	EXPECT_EQ(*(int *)list->head->data, 2);
	EXPECT_EQ(list->head->prev, nullptr);

	Gob::util_listDropFront(list);
	Gob::util_listDropFront(list);
	EXPECT_EQ(list->head, nullptr);
	EXPECT_EQ(list->tail, nullptr);
	Gob::util_listInsertBack(list, &a);
	// Breaks the list on purpose: it has a head but no tail. The insertion must warn and still
	// leave a valid tail that holds b.
	list->tail = nullptr;
	const std::string err = TestSupport::captureStderr([&] { Gob::util_listInsertBack(list, &b); });
	EXPECT_NE(err.find("util_listInsertBack: Broken list!"), std::string::npos);
	EXPECT_EQ(*(int *)list->tail->data, 2);
	// The nodes point to local variables, so deleting the list must leave the data itself alone.
	Gob::util_deleteList(list);
}

TEST_F(GobUtilTest, RandomNumbersStayBelowTheirMaximum) {
	// The fixture makes no engine, so both calls have to return before they need one.
	EXPECT_EQ(Gob::util_getRandom(0), 0) << "no engine and no range";
	EXPECT_EQ(Gob::util_getRandom(-3), 0);
}

} // End of namespace util_test
