// Platform mutexes through Common::Mutex and scoped locks.
#include "common/mutex.h"

#include "common/debug.h"
#include "support/recording_system.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using TestSupport::DebugLevelGuard;

using TestSupport::recordingSystem;

TEST(Mutex, OwnsOnePlatformMutex) {
	TestSupport::RecordingSystem &rec = recordingSystem();
	int before = rec.liveMutexes();
	{
		Common::Mutex a, b;
		EXPECT_EQ(rec.liveMutexes(), before + 2);
		EXPECT_NE(a.getRef(), b.getRef());
	}
	EXPECT_EQ(rec.liveMutexes(), before);
}

TEST(Mutex, TheHolderMayLockAgain) {
	recordingSystem();
	Common::Mutex mutex;
	Common::StackLock outer(mutex);
	{
		Common::StackLock inner(mutex);
		Common::StackLock byRef(mutex.getRef());
	}
	mutex.lock();
	mutex.unlock();
}

TEST(Mutex, AnotherThreadWaitsUntilTheLockIsReleased) {
	recordingSystem();
	Common::Mutex mutex;
	std::atomic<bool> acquired(false);
	std::thread other;
	{
		Common::StackLock lock(mutex);
		other = std::thread([&] {
			Common::StackLock theirs(mutex);
			acquired = true;
		});
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_FALSE(acquired.load());
	}
	other.join();
	EXPECT_TRUE(acquired.load());
}

TEST(StackLock, NamedLocksLogAtLevelSix) {
	recordingSystem();
	DebugLevelGuard guard;
	Common::Mutex mutex;
	struct Case {
		int level;
		const char *name;
		const char *expected;
	} cases[] = {
		{6, "mixer", "Locking mutex mixer\nUnlocking mutex mixer\n"},
		{9, "timer", "Locking mutex timer\nUnlocking mutex timer\n"},
		{5, "mixer", ""},
		{9, nullptr, ""},
	};
	for (const Case &c : cases) {
		gDebugLevel = c.level;
		testing::internal::CaptureStdout();
		{ Common::StackLock lock(mutex, c.name); }
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << "level " << c.level;
	}
}

} // End of anonymous namespace
