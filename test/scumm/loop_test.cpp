// SCUMM main loop: frame lengths on the virtual clock, the tick's timers, autosaves, quitting.
#include "common/savefile.h"
#include "scumm/korean.h"
#include "scumm/music.h"

#include "scumm_fixture.h"

#include <vector>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// The recording platform that notes the clock at every screen update and, after a number
// of them, sends the quit event.
class FrameClock : public TestSupport::RecordingSystem {
public:
	std::vector<uint32> frames;
	size_t quitAfter = 6;
	void updateScreen() override {
		RecordingSystem::updateScreen();
		frames.push_back(millis);
		if (frames.size() == quitAfter) {
			Event quit;
			quit.type = kEventQuit;
			pushEvent(quit);
		}
	}
};

class ScummLoop : public ScummFixture {
protected:
	std::vector<uint32> frameLengths(const FrameClock &clock) {
		std::vector<uint32> out;
		for (size_t i = 1; i < clock.frames.size(); i++)
			out.push_back(clock.frames[i] - clock.frames[i - 1]);
		return out;
	}
};

TEST_F(ScummLoop, FramesLastTheTicksTheScriptsAsk) {
	struct Case {
		int timerNext;
		byte speedMode;
		uint32 frame;
	};
	// The wait sleeps in whole steps of 10 ms: a tick of 15 ms lasts two of them.
	const Case cases[] = {
		{0, 0, 20}, {-3, 0, 20}, {1, 0, 20}, {2, 0, 30}, {3, 0, 50}, {6, 0, 90}, {6, 1, 10},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.timerNext);
		_game.reset(new TestSupport::TempDir());
		FrameClock clock;
		Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle", 0, &clock);
		ASSERT_NE(e, nullptr);
		e->_globalVars[e->VAR_TIMER_NEXT] = c.timerNext;
		e->_speedMode = c.speedMode;
		EXPECT_EQ(e->run(), 0);
		std::vector<uint32> lengths = frameLengths(clock);
		ASSERT_EQ(lengths.size(), 5u);
		// The first frame waits for nothing: delta starts at 0.
		EXPECT_EQ(lengths[0], c.speedMode ? 10u : 0u);
		for (size_t i = 1; i < lengths.size(); i++)
			EXPECT_EQ(lengths[i], c.frame) << "frame " << i;
	}
}

TEST_F(ScummLoop, TurboModeDropsTheWait) {
	FrameClock clock;
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle", 0, &clock);
	ASSERT_NE(e, nullptr);
	e->_globalVars[e->VAR_TIMER_NEXT] = 6;
	e->_speedMode = 2;
	e->run();
	for (uint32 length : frameLengths(clock))
		EXPECT_EQ(length, 0u);
}

TEST_F(ScummLoop, ALongTickOnlyPolls) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	uint32 start = _system->millis;
	e->waitForTimer(90 - 200); // the previous tick took 200 ms of its 90
	EXPECT_EQ(_system->millis, start);
	e->waitForTimer(25);
	EXPECT_EQ(_system->millis, start + 30); // three sleeps of 10 ms
}

TEST_F(ScummLoop, TimersGetTheWholeDeltaTheRestAtMost15) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	e->_talkDelay = 100;
	e->_musicTimerAccumulator = 0;
	e->_globalVars[e->VAR_TMR_1] = 5;
	e->scummLoop(40);
	EXPECT_EQ(e->_globalVars[e->VAR_TMR_1], 45);
	EXPECT_EQ(e->_globalVars[e->VAR_TMR_2], 40);
	EXPECT_EQ(e->_globalVars[e->VAR_TMR_4], 40);
	EXPECT_EQ(e->_talkDelay, 85);
	EXPECT_EQ(e->_globalVars[e->VAR_MOUSE_X], 104);
	EXPECT_EQ(e->_globalVars[e->VAR_MOUSE_Y], 56);
}

TEST_F(ScummLoop, KoreanLinesCountDown) {
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	koreanTalkLines[0].timer = 10;
	koreanTalkLines[1].timer = -1;
	koreanSubtitleLines[0].timer = 7;
	e->scummLoop(4);
	EXPECT_EQ(koreanTalkLines[0].timer, 6);
	EXPECT_EQ(koreanTalkLines[1].timer, -1);
	EXPECT_EQ(koreanSubtitleLines[0].timer, 2);
	e->scummLoop(4);
	EXPECT_EQ(koreanSubtitleLines[0].timer, 0);
	koreanTalkLines[0].timer = koreanTalkLines[1].timer = koreanSubtitleLines[0].timer = 0;
}

TEST_F(ScummLoop, TheMusicTimerWithoutAPlayer) {
	set("music_driver", "null");
	Scumm::ScummEngine *e = startBuilt(smallGame(5), "monkey2");
	ASSERT_NE(e, nullptr);
	delete e->_musicPlayer;
	e->_musicPlayer = nullptr;
	e->_imusePlayer = nullptr;
	for (int i = 0; i < 24; i++)
		e->scummLoop(1); // 360 ms
	EXPECT_EQ(e->_globalVars[e->VAR_MUSIC_TIMER], 1);
	EXPECT_EQ(e->_musicTimerAccumulator, 10);
}

TEST_F(ScummLoop, AnAutosaveComesAtThePeriod) {
	set("autosave_period", "2");
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle");
	ASSERT_NE(e, nullptr);
	e->scummLoop(1);
	EXPECT_STRNE(e->_pendingSaveName, "Autosave 0");
	_system->advanceMillis(2001);
	e->scummLoop(1);
	EXPECT_STREQ(e->_pendingSaveName, "Autosave 0");
	EXPECT_EQ(e->_pendingSlot, 0);
	EXPECT_EQ(e->_pendingSaveLoad, 0);
	EXPECT_EQ(e->_lastSaveMillis, _system->millis);
	// The autosave is in slot 0 and shows no message.
	EXPECT_TRUE(_system->events.empty());
	Common::InSaveFile *saved = e->getSaveFileManager()->openForLoading("tentacle.s00");
	EXPECT_NE(saved, nullptr);
	delete saved;
	// Not while another request waits.
	_system->advanceMillis(3000);
	e->_pendingSaveLoad = 2;
	e->_pendingSlot = 4;
	_system->pushKey(27, 27);
	e->scummLoop(1);
	EXPECT_EQ(e->_pendingSlot, 4);
}

TEST_F(ScummLoop, TheQuitEventEndsTheLoopOrAsksFirst) {
	{
		FrameClock clock;
		Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle", 0, &clock);
		ASSERT_NE(e, nullptr);
		clock.quitAfter = 1;
		EXPECT_EQ(e->run(), 0);
		EXPECT_EQ(clock.frames.size(), 1u);
	}
	_game.reset(new TestSupport::TempDir());
	set("confirm_exit", "true");
	FrameClock clock;
	Scumm::ScummEngine *e = startBuilt(smallGame(6), "tentacle", 0, &clock);
	ASSERT_NE(e, nullptr);
	EXPECT_TRUE(e->_askBeforeQuit);
	// The question comes up; Escape answers it, which counts as yes.
	clock.quitAfter = 1;
	_system->pushKey(27, 27);
	EXPECT_EQ(e->run(), 0);
	EXPECT_TRUE(e->_quitRequested);
}

} // End of anonymous namespace
} // End of namespace ScummTest
