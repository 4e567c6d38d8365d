// Events into keys, verbs, pointer and buttons; the frame pacing and the idle time.
#include "queen/input.h"

#include "support/recording_system.h"

#include <gtest/gtest.h>

using namespace Queen;

namespace {

class QueenInput : public ::testing::Test {
protected:
	QueenInput() : sys(TestSupport::recordingSystem()), input('E', &sys) {}
	void key(int code, byte flags = 0) { sys.pushKey(code, (uint16)code, flags); }
	TestSupport::RecordingSystem &sys;
	Input input;
};

} // End of anonymous namespace

TEST_F(QueenInput, FramePacing) {
	const uint32 start = sys.millis;
	input.delay();
	EXPECT_EQ(start + 100, sys.millis);
	key('f', OSystem::kKeyFlagCtrl);
	input.delay();
	EXPECT_TRUE(input.fastMode());
	const uint32 t = sys.millis;
	input.delay();
	EXPECT_EQ(t + 10, sys.millis);
	// at most 20 ms between polls: 100 ms take five sleeps
	sys.log.clear();
	const uint32 t2 = sys.millis;
	input.delay(100);
	EXPECT_EQ(t2 + 100, sys.millis);
	input.delay(0);
	EXPECT_EQ(t2 + 100, sys.millis);
}

TEST_F(QueenInput, KeysToVerbs) {
	struct {
		int key;
		Verb verb;
	} cases[] = {
		{ ' ', VERB_SKIP_TEXT }, { ',', VERB_SCROLL_UP }, { '.', VERB_SCROLL_DOWN }, { '1', VERB_DIGIT_1 },
		{ '4', VERB_DIGIT_4 },   { 'o', VERB_OPEN },      { 'c', VERB_CLOSE },       { 'm', VERB_MOVE },
		{ 'g', VERB_GIVE },      { 'l', VERB_LOOK_AT },   { 'p', VERB_PICK_UP },     { 't', VERB_TALK_TO },
		{ 'u', VERB_USE },       { 282, VERB_USE_JOURNAL }, { 286, VERB_USE_JOURNAL }, { 'z', VERB_NONE },
	};
	for (const auto &c : cases) {
		input.clearKeyVerb();
		key(c.key);
		input.delay(0);
		EXPECT_EQ(c.key, input.checkKeys());
		EXPECT_EQ(c.verb, input.keyVerb()) << c.key;
		EXPECT_EQ(0, input.checkKeys());
	}
}

TEST_F(QueenInput, LanguagesHaveTheirOwnKeys) {
	Input german('G', &sys);
	sys.pushKey('b', 'b');
	german.delay(0);
	german.checkKeys();
	EXPECT_EQ(VERB_MOVE, german.keyVerb());
	Input spanish('S', &sys);
	sys.pushKey('h', 'h');
	spanish.delay(0);
	spanish.checkKeys();
	EXPECT_EQ(VERB_TALK_TO, spanish.keyVerb());
	EXPECT_EXIT(Input('X', &sys), ::testing::ExitedWithCode(1), "Unknown language");
}

TEST_F(QueenInput, RequestsAndSkips) {
	key('d', OSystem::kKeyFlagCtrl);
	key('x', OSystem::kKeyFlagCtrl | OSystem::kKeyFlagShift); // not exactly Ctrl: an ordinary key
	input.delay(0);
	EXPECT_TRUE(input.debugger());
	EXPECT_EQ('x', input.inKey());
	input.checkKeys();

	key(287);
	input.delay(0);
	input.checkKeys();
	EXPECT_TRUE(input.quickLoad());
	key(292);
	input.delay(0);
	input.checkKeys();
	EXPECT_TRUE(input.quickSave());

	// Esc skips only what may be skipped
	input.cutawayRunning(true);
	key(27);
	input.delay(0);
	input.checkKeys();
	EXPECT_FALSE(input.cutawayQuit());
	input.canQuit(true);
	key(27);
	input.delay(0);
	input.checkKeys();
	EXPECT_TRUE(input.cutawayQuit());
	input.cutawayQuitReset();

	// F5 in a cut-scene without canQuit does nothing
	input.canQuit(false);
	input.clearKeyVerb();
	key(286);
	input.delay(0);
	input.checkKeys();
	EXPECT_EQ(VERB_NONE, input.keyVerb());
	input.canQuit(true);
	key(286);
	input.delay(0);
	input.checkKeys();
	EXPECT_EQ(VERB_USE_JOURNAL, input.keyVerb());
	EXPECT_TRUE(input.cutawayQuit());
	EXPECT_TRUE(input.talkQuit());

	// dialogue skip
	input.cutawayRunning(false);
	input.talkQuitReset();
	input.dialogueRunning(true);
	key(27);
	input.delay(0);
	input.checkKeys();
	EXPECT_TRUE(input.talkQuit());
}

TEST_F(QueenInput, PointerAndButtons) {
	sys.pushMouse(OSystem::kEventMouseMove, 10, 20);
	input.delay(0);
	EXPECT_EQ(10, input.mousePosX());
	EXPECT_EQ(20, input.mousePosY());
	sys.pushMouse(OSystem::kEventLButtonDown, 30, 40);
	sys.pushMouse(OSystem::kEventRButtonDown, 50, 60);
	input.delay(0);
	EXPECT_EQ(Input::MOUSE_LBUTTON | Input::MOUSE_RBUTTON, input.mouseButton());
	EXPECT_EQ(50, input.mousePosX());
	EXPECT_EQ(60, input.mousePosY());
	input.clearMouseButton();
	EXPECT_EQ(0, input.mouseButton());
}

TEST_F(QueenInput, IdleTimeStopsCountingAndResets) {
	for (int i = 0; i < 3100; ++i)
		input.delay(100);
	EXPECT_EQ(300000u, input.idleTime());
	sys.pushMouse(OSystem::kEventMouseMove, 1, 1);
	input.delay(0);
	EXPECT_EQ(0u, input.idleTime());
}

TEST_F(QueenInput, QuitEventEndsThroughThePlatform) {
	OSystem::Event ev;
	ev.type = OSystem::kEventQuit;
	sys.pushEvent(ev);
	input.delay(0);
	EXPECT_EQ(1, sys.quitCount);
}
