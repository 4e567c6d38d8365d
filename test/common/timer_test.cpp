// The timer manager: slots, intervals, catching up and removal.
#include "common/timer.h"

#include "backends/gp2x/sdl-create.h"
#include "common/system.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using TestSupport::RecordingSystem;
using TestSupport::recordingSystem;

int s_countA = 0;
int s_countB = 0;

void procA(void *refCon) {
	s_countA++;
	if (refCon)
		(*static_cast<int *>(refCon))++;
}

void procB(void *) {
	s_countB++;
}

void removesItself(void *) {
	s_countA++;
	g_timer->removeTimerProc(removesItself);
}

void installsB(void *) {
	s_countA++;
	g_timer->installTimerProc(procB, 10000, nullptr);
	g_timer->removeTimerProc(installsB);
}

class TimerTest : public testing::Test {
protected:
	void SetUp() override {
		s_countA = s_countB = 0;
		_rec = &recordingSystem();
		_rec->millis = 1000;
		_timer = new Common::Timer(_rec);
	}
	void TearDown() override {
		delete _timer;
	}
	// One platform callback ms milliseconds after the previous one.
	void tick(uint32 ms) {
		_rec->advanceMillis(ms);
		_rec->fireTimer();
	}

	RecordingSystem *_rec;
	Common::Timer *_timer;
};

TEST_F(TimerTest, OwnsThePlatformCallback) {
	EXPECT_EQ(g_timer, _timer);
	ASSERT_NE(_rec->timerProc, nullptr);
	EXPECT_EQ(_rec->timerInterval, 10);
	tick(10);
	EXPECT_EQ(_rec->timerInterval, 10);
	delete _timer;
	_timer = nullptr;
	EXPECT_EQ(_rec->timerProc, nullptr);
	EXPECT_EQ(_rec->timerInterval, 0);
	EXPECT_EQ(_rec->log.back(), "setTimerCallback null 0");
	EXPECT_EQ(g_timer, nullptr);
}

TEST_F(TimerTest, IntervalsAgainstTenMillisecondCallbacks) {
	struct Case {
		int32 interval;
		int callbacks;
		int calls;
	} cases[] = {
		{10000, 1, 1}, {10000, 5, 5}, {20000, 1, 0}, {20000, 2, 1}, {20000, 7, 3}, {1000, 1, 10}, {1000, 3, 30},
	};
	for (const Case &c : cases) {
		s_countA = 0;
		ASSERT_TRUE(_timer->installTimerProc(procA, c.interval, nullptr));
		for (int i = 0; i < c.callbacks; i++)
			tick(10);
		EXPECT_EQ(s_countA, c.calls) << c.interval << " us, " << c.callbacks << " callbacks";
		_timer->removeTimerProc(procA);
	}
}

TEST_F(TimerTest, LateCallbackCatchesUpAndKeepsThePhase) {
	int calls = 0;
	ASSERT_TRUE(_timer->installTimerProc(procA, 10000, &calls));
	tick(35);
	EXPECT_EQ(calls, 3); // -25,000 -> -15,000, -5,000, +5,000
	tick(4);
	EXPECT_EQ(calls, 3); // 1,000 left
	tick(1);
	EXPECT_EQ(calls, 4);
}

TEST_F(TimerTest, EightSlotsAtMost) {
	for (int i = 0; i < 8; i++)
		EXPECT_TRUE(_timer->installTimerProc(procA, 10000, nullptr)) << "slot " << i;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(_timer->installTimerProc(procB, 10000, nullptr));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Couldn't find free timer slot!!\n");
	tick(10);
	EXPECT_EQ(s_countA, 8);
	EXPECT_EQ(s_countB, 0);
	// One removal frees all eight.
	_timer->removeTimerProc(procA);
	EXPECT_TRUE(_timer->installTimerProc(procB, 10000, nullptr));
}

TEST_F(TimerTest, RemovalOfTwinsAndOfUnknownProcedures) {
	ASSERT_TRUE(_timer->installTimerProc(procA, 10000, nullptr));
	ASSERT_TRUE(_timer->installTimerProc(procA, 10000, nullptr));
	ASSERT_TRUE(_timer->installTimerProc(procB, 10000, nullptr));
	tick(10);
	EXPECT_EQ(s_countA, 2);
	EXPECT_EQ(s_countB, 1);
	_timer->removeTimerProc(removesItself); // held by no slot
	tick(10);
	EXPECT_EQ(s_countA, 4);
	EXPECT_EQ(s_countB, 2);
	_timer->removeTimerProc(procA);
	tick(10);
	EXPECT_EQ(s_countA, 4);
	EXPECT_EQ(s_countB, 3);
}

TEST_F(TimerTest, ProcedureThatRemovesItselfStopsAtOnce) {
	ASSERT_TRUE(_timer->installTimerProc(removesItself, 10000, nullptr));
	tick(50); // five calls due, but the first removes it
	EXPECT_EQ(s_countA, 1);
	tick(10);
	EXPECT_EQ(s_countA, 1);
}

TEST_F(TimerTest, ProcedureMayInstallAnother) {
	ASSERT_TRUE(_timer->installTimerProc(installsB, 10000, nullptr));
	tick(10);
	EXPECT_EQ(s_countA, 1);
	// The new slot comes later in the same pass, so it already runs in this callback.
	EXPECT_EQ(s_countB, 1);
	tick(10);
	tick(10);
	EXPECT_EQ(s_countA, 1);
	EXPECT_EQ(s_countB, 3);
}

TEST_F(TimerTest, DestructionClearsEverySlot) {
	ASSERT_TRUE(_timer->installTimerProc(procA, 10000, nullptr));
	delete _timer;
	_timer = new Common::Timer(_rec);
	tick(10);
	EXPECT_EQ(s_countA, 0);
}

TEST_F(TimerTest, HandlerWithoutTimerEndsThePlatformTimer) {
	OSystem::TimerProc proc = _rec->timerProc;
	delete _timer;
	_timer = nullptr;
	EXPECT_EQ(proc(10), 0);
}

using TimerDeathTest = TimerTest;

TEST_F(TimerDeathTest, IntervalMustBePositive) {
	EXPECT_DEATH(_timer->installTimerProc(procA, 0, nullptr), "interval > 0");
	EXPECT_DEATH(_timer->installTimerProc(procA, -10, nullptr), "interval > 0");
}

// The real back end's timer thread runs the procedures while the main thread installs
// and removes others, and procedures install and remove procedures themselves.
std::atomic<int> s_threadTicks(0);
std::atomic<int> s_threadSelfRemovals(0);
std::atomic<int> s_threadChurn(0);

void countsTicks(void *) {
	++s_threadTicks;
}

void churns(void *) {
	++s_threadChurn;
}

void removesItselfOnTheTimerThread(void *) {
	++s_threadSelfRemovals;
	g_timer->removeTimerProc(removesItselfOnTheTimerThread);
	g_timer->installTimerProc(churns, 1000, nullptr);
}

TEST(TimerThreadTest, TimerAndMainThreadsShareTheSlots) {
	recordingSystem(); // the manager's mutex
	s_threadTicks = s_threadSelfRemovals = s_threadChurn = 0;
	std::unique_ptr<OSystem> sdl(OSystem_SDL_create());
	sdl->initBackend();
	{
		Common::Timer timer(sdl.get());
		ASSERT_TRUE(timer.installTimerProc(countsTicks, 10000, nullptr));
		// At least 400 ms and at least 20 rounds: on a loaded machine a round can take long.
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
		int rounds = 0;
		while (rounds <= 20 || std::chrono::steady_clock::now() < until) {
			timer.installTimerProc(removesItselfOnTheTimerThread, 2000, nullptr);
			timer.installTimerProc(churns, 1000, nullptr);
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
			timer.removeTimerProc(churns);
			rounds++;
		}
		timer.removeTimerProc(removesItselfOnTheTimerThread);
	}
	// The manager's destructor stopped the platform's callback: nothing runs any more.
	const int ticks = s_threadTicks;
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(ticks, s_threadTicks.load());
	EXPECT_GT(ticks, 10);
	EXPECT_GT(s_threadSelfRemovals.load(), 0);
	EXPECT_GT(s_threadChurn.load(), 0);
	EXPECT_EQ(nullptr, g_timer);
}

// Managers made and deleted one after another on the real back end, as the program does
// at every start and quit: none is used by the timer thread once it is deleted.
std::atomic<int> s_cycleTicks(0);

void countsCycleTicks(void *refCon) {
	++*static_cast<std::atomic<int> *>(refCon);
}

TEST(TimerThreadTest, ManagersMadeAndDeletedManyTimes) {
	recordingSystem(); // the managers' mutexes
	std::unique_ptr<OSystem> sdl(OSystem_SDL_create());
	sdl->initBackend();
	for (int cycle = 0; cycle < 150; cycle++) {
		Common::Timer *timer = new Common::Timer(sdl.get());
		ASSERT_EQ(g_timer, timer);
		timer->installTimerProc(countsCycleTicks, 1000, &s_cycleTicks);
		// Deleted at every point of the timer's 10 ms period.
		std::this_thread::sleep_for(std::chrono::microseconds(cycle % 13 * 900));
		delete timer;
		ASSERT_EQ(nullptr, g_timer);
	}
	const int ticks = s_cycleTicks;
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_EQ(ticks, s_cycleTicks.load());
	EXPECT_GT(ticks, 0);
}

} // End of anonymous namespace
