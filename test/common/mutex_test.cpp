// Platform mutexes through Common::Mutex and scoped locks.
#include "common/mutex.h"

#include "backends/gp2x/sdl-create.h"
#include "common/debug.h"
#include "common/system.h"
#include "support/recording_system.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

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

// On the real back end, in a process of its own (the platform object of a process is
// made once, and the other tests use the recording one): the holder locks the mutex
// twice, through Common::Mutex and a StackLock on its handle, and another thread waits
// until both are released.
TEST(MutexDeathTest, TheHolderMayLockAgain) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			alarm(10); // a mutex that cannot be locked again hangs here
			OSystem::setCreateFunc(OSystem_SDL_create);
			Common::Mutex mutex;
			std::atomic<bool> acquired(false);
			std::thread other;
			int status = 0;
			{
				Common::StackLock outer(mutex);
				{
					Common::StackLock inner(mutex.getRef());
					other = std::thread([&] {
						Common::StackLock theirs(mutex);
						acquired = true;
					});
					std::this_thread::sleep_for(std::chrono::milliseconds(30));
					if (acquired)
						status = 2; // taken while held twice
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(30));
				if (acquired && !status)
					status = 3; // taken while still held once
			}
			other.join();
			if (!acquired && !status)
				status = 4;
			exit(status);
		},
		testing::ExitedWithCode(0), "");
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
