// The polled game timers: the table start-up fills, when timers run and re-arm, the
// functions of timers 16, 19, 31 and 14, and timer numbers past the table.
#include "kyra/kyra.h"

#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

class TimerTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		writeGame(KyraTest::floppyEdition());
		_vm = makeEngine();
		_vm->setupTimers();
		_vm->_tickLength = 20;
	}
	Kyra::KyraEngine *_vm = nullptr;
};

TEST_F(TimerTest, TheTableStartUpFills) {
	struct Row {
		int timer;
		int32 countdown;
		bool hasFunc;
	};
	const Row rows[] = {{0, -1, false}, {4, -1, false}, {5, 5, false}, {9, 7, false}, {13, 420, false},
	                    {14, 600, true}, {15, 11, true}, {16, 7200, true}, {19, 600, true}, {21, 18000, false},
	                    {28, 21600, false}, {31, -1, true}, {33, 3, false}};
	for (const Row &r : rows) {
		EXPECT_EQ(_vm->_timers[r.timer].countdown, r.countdown) << r.timer;
		EXPECT_EQ(_vm->_timers[r.timer].func != nullptr, r.hasFunc) << r.timer;
		EXPECT_EQ(_vm->_timers[r.timer].active, 1);
	}
}

// The 10 ms steps a wait slept through set the timers' next runs and the table's next look
// as the calls at those steps would have, leaving the functions out: against a model of
// those calls, over tables of every kind of timer, due, overdue and idle.
TEST_F(TimerTest, StepsSleptThroughSetTheTimesAsTheCallsDid) {
	std::mt19937 rng(5);
	const int32 countdowns[] = {-1, 0, 1, 2, 5, 420};
	for (int trial = 0; trial < 300; ++trial) {
		SCOPED_TRACE(trial);
		const uint32 base = 100000 + rng() % 1000;
		Kyra::Timer want[Kyra::KyraEngine::kNumTimers];
		_vm->setupTimers();
		for (int i = 0; i < Kyra::KyraEngine::kNumTimers; ++i) {
			Kyra::Timer &t = _vm->_timers[i];
			t.active = rng() % 5 != 0;
			t.countdown = countdowns[rng() % 6];
			t.nextRun = base - 30 + rng() % 230;
			if (rng() % 3 == 0)
				t.func = nullptr;
			want[i] = t;
		}
		_vm->_timerNextRun = base - 50 + rng() % 150;
		uint32 wantNext = _vm->_timerNextRun;
		const uint32 to = base + rng() % 200;
		for (uint32 at = base + 10; at < to; at += 10) {
			if (at < wantNext)
				continue;
			wantNext += 99999;
			for (int i = 0; i < Kyra::KyraEngine::kNumTimers; ++i) {
				Kyra::Timer &t = want[i];
				if (t.active && t.countdown > -1 && at >= t.nextRun && !(i > 4 && t.func))
					t.nextRun = at + t.countdown * 20;
				wantNext = std::min(wantNext, t.nextRun);
			}
		}
		_vm->replayGameTimers(base, to);
		for (int i = 0; i < Kyra::KyraEngine::kNumTimers; ++i)
			ASSERT_EQ(_vm->_timers[i].nextRun, want[i].nextRun) << "timer " << i;
		ASSERT_EQ(_vm->_timerNextRun, wantNext);
	}
}

TEST_F(TimerTest, RunsAndRearms) {
	// Timer 31 fades the talk text; it runs once its countdown is 0 or more.
	_vm->_timerNextRun = 0;
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 0) << "countdown -1 never runs";
	EXPECT_EQ(_vm->_timers[5].nextRun, _system.millis + 5 * 20u);
	_vm->setTextFadeTimerCountdown(2);
	EXPECT_EQ(_vm->getTimerDelay(31), 120);
	EXPECT_LE(_vm->_timerNextRun, _system.millis + 120);
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 1) << "its nextRun was 0";
	_vm->_fadeText = 0;
	_system.advanceMillis(120 * 20 - 1);
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 0);
	_system.advanceMillis(1);
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 1);
	// Disabled timers do not run.
	_vm->_fadeText = 0;
	_vm->disableTimer(31);
	_system.advanceMillis(10000);
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 0);
	_vm->enableTimer(31);
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 1);
}

TEST_F(TimerTest, TimersBelowFiveRunNoFunction) {
	_vm->_timers[2].func = &Kyra::KyraEngine::timerFadeText;
	_vm->_timers[2].countdown = 1;
	_vm->_timerNextRun = 0;
	_vm->updateGameTimers();
	EXPECT_EQ(_vm->_fadeText, 0);
	EXPECT_EQ(_vm->_timers[2].nextRun, _system.millis + 20u);
}

TEST_F(TimerTest, RandomFlagsAndStops) {
	_vm->_currentCharacter = &_vm->_characterList[0];
	_vm->_currentCharacter->sceneId = 3;
	for (int i = 0; i < 4; ++i)
		_vm->timerSetFlags(16);
	for (int f = 17; f <= 20; ++f)
		EXPECT_EQ(_vm->queryGameFlag(f), 1) << f;
	_vm->timerSetFlags(16);
	_vm->_currentCharacter->sceneId = 28;
	_vm->resetGameFlag(17);
	_vm->timerSetFlags(16);
	EXPECT_EQ(_vm->queryGameFlag(17), 0) << "nothing in scene 28";

	// Timer 14 stops itself once the player's status bit 2 is set.
	_vm->_brandonStatusBit = 0x02;
	_vm->_timerNextRun = 0;
	_vm->_timers[14].nextRun = 0;
	testing::internal::CaptureStderr();
	_vm->updateGameTimers();
	EXPECT_NE(testing::internal::GetCapturedStderr().find("STUB: playSpecialAnim1"), std::string::npos);
	EXPECT_EQ(_vm->_timers[14].countdown, -1);
	EXPECT_EQ(_vm->_timers[19].countdown, 300);
}

TEST_F(TimerTest, NumbersPastTheTableAreRefused) {
	testing::internal::CaptureStderr();
	_vm->setTimerCountdown(34, 5);
	_vm->setTimerDelay(200, 5);
	_vm->enableTimer(255);
	EXPECT_EQ(_vm->getTimerDelay(40), 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("no timer 34"), std::string::npos);
	_vm->setTimerDelay(6, 12);
	EXPECT_EQ(_vm->getTimerDelay(6), 12);
}

} // End of anonymous namespace
