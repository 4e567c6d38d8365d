// Events into keys, verbs, pointer and buttons; the frame pacing and the idle time.
#include "queen/input.h"

#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Queen;

namespace {

class QueenInput : public ::testing::Test {
protected:
	QueenInput() : sys(TestSupport::recordingSystem()), input('E', &sys) {}
	void key(int code, byte flags = 0) { sys.pushKey(code, (uint16)code, flags); }
	TestSupport::RecordingSystem &sys;
	Input input;
};

// Lists the clock at each read of the events; a pointer motion is handed over at its time.
class ReadsSystem : public TestSupport::RecordingSystem {
public:
	bool pollEvent(Event &event) override {
		if (reads.empty() || reads.back() != millis)
			reads.push_back(millis);
		if (moveAt < 0 || (uint32)moveAt > millis)
			return false;
		moveAt = -1;
		event.type = kEventMouseMove;
		event.mouse = Common::Point(10, 20);
		return true;
	}
	std::vector<uint32> reads;
	long moveAt = -1;
};

} // End of anonymous namespace

// A wait reads the events at its start, at most 50 ms apart, and last on the last 20 ms step
// before its end, where a wait that read on every step read last: what it hands to the frame
// after it is the same. While the pointer has moved in the last 100 ms every step is read, as
// a joystick pointer steps once a read. What may differ from reading every step: an event is
// read up to 20 ms later within its wait (never in a later frame), and a joystick held while
// the pointer stood still makes its first step up to 40 ms later, the next ones on the reads
// of every step after it.
TEST(QueenInputWait, ReadsOnTheStepsBeforeItsEnd) {
	const struct {
		uint amount;
		long moveAt; // ms after the start, or -1
		std::vector<uint32> reads;
	} cases[] = {
		{ 0, -1, { 0 } },
		{ 10, -1, { 0 } },
		{ 20, -1, { 0 } },
		{ 21, -1, { 0, 20 } },
		{ 100, -1, { 0, 40, 80 } },
		{ 250, -1, { 0, 40, 80, 120, 160, 200, 240 } },
		{ 100, 0, { 0, 20, 40, 60, 80 } },
		{ 250, 30, { 0, 40, 60, 80, 100, 120, 140, 180, 220, 240 } },
	};
	for (const auto &c : cases) {
		ReadsSystem sys;
		sys.millis = 1000;
		Input input('E', &sys);
		sys.moveAt = c.moveAt < 0 ? -1 : 1000 + c.moveAt;
		input.delay(c.amount);
		EXPECT_EQ(1000 + c.amount, sys.millis) << c.amount;
		std::vector<uint32> reads;
		for (uint32 r : sys.reads)
			reads.push_back(r - 1000);
		EXPECT_EQ(c.reads, reads) << c.amount << " ms, pointer moved at " << c.moveAt;
		if (c.moveAt >= 0) {
			EXPECT_EQ(10, input.mousePosX());
		}
	}
}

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
