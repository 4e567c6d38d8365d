// Tests of the back end's life cycle, audio, timer, mutexes, CD audio and quit, run on
// SDL's dummy video and audio drivers.
#include "backends/gp2x/sdl-system.h"
#include "backends/gp2x/sdl-create.h"

#include "common/config-manager.h"
#include "common/debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// SDL's headless drivers for every test of this program, unless the caller chose others.
const bool s_headless = [] {
	// The last argument 0 leaves a variable that is already set alone. The initialiser runs before
	// main(), so the drivers are chosen before a test starts SDL.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	return true;
}();

Common::ConfigManager &conf() {
	return Common::ConfigManager::instance();
}

const Common::String &app() {
	return Common::ConfigManager::kApplicationDomain;
}

// Looks for the key first, so TearDown can call it whether or not the test set that key.
void removeIfPresent(const char *key, const Common::String &dom) {
	if (conf().hasKey(key, dom))
		conf().removeKey(key, dom);
}

// Waits (bounded) until done() holds.
template <typename F>
bool waitFor(F done, uint32 ms = 3000) {
	// The bound counts the requested delays, not real time: 3000 ms means up to 600 polls of 5 ms,
	// and slow sleeps stretch it. The check after the loop catches a condition that came true
	// during the last delay.
	for (uint32 t = 0; t < ms; t += 5) {
		if (done())
			return true;
		SDL_Delay(5);
	}
	return done();
}

// The configuration is one instance shared by the tests of this process, so an output rate or
// joystick number left behind by one test would reach the next. TearDown removes these keys even
// when an assertion ended the test early.
class SdlSystemTest : public testing::Test {
protected:
	void TearDown() override {
		removeIfPresent("output_rate", app());
		removeIfPresent("joystick_num", app());
		removeIfPresent("joystick_num", Common::ConfigManager::kTransientDomain);
	}
};

// The expected sizes are the largest power of two lasting at most 99 ms, but not below 64 frames.
// At 22050 Hz, 99 ms is 2182 frames, giving 2048; at 48000 Hz it is 4752, giving 4096. At 100 Hz
// the minimum of 64 applies although it lasts 640 ms. Zero and negative rates get the 2048 frames
// of 22050 Hz.
TEST(AudioBufferTest, AtMost99Milliseconds) {
	struct Case {
		int rate;
		int frames;
	} cases[] = {{22050, 2048}, {11025, 1024}, {44100, 4096}, {48000, 4096}, {8000, 512}, {0, 2048}, {-5, 2048}, {1000, 64}, {100, 64}, {1, 64}};
	for (const Case &c : cases)
		EXPECT_EQ(c.frames, OSystem_SDL::audioBufferFrames(c.rate)) << c.rate;
}

TEST_F(SdlSystemTest, StartsWithItsDefaults) {
	OSystem_SDL sys;
	EXPECT_FALSE(sys.inited());
	sys.initBackend();
	EXPECT_TRUE(sys.inited());
	EXPECT_NE(0u, SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER));
	EXPECT_TRUE(sys.getFeatureState(OSystem::kFeatureFullscreen));
	EXPECT_FALSE(sys.getFeatureState(OSystem::kFeatureAspectRatioCorrection));
	EXPECT_FALSE(sys.getFeatureState(OSystem::kFeatureAutoDirtyRects));
	sys.setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	EXPECT_TRUE(sys.getFeatureState(OSystem::kFeatureAutoDirtyRects));
	EXPECT_EQ(0, sys.getGraphicsMode());
	EXPECT_FALSE(sys.joystickOpen()); // no joystick on this machine
}

TEST_F(SdlSystemTest, FeatureTable) {
	OSystem_SDL sys;
	EXPECT_TRUE(sys.hasFeature(OSystem::kFeatureFullscreen));
	EXPECT_TRUE(sys.hasFeature(OSystem::kFeatureAspectRatioCorrection));
	EXPECT_TRUE(sys.hasFeature(OSystem::kFeatureAutoDirtyRects));
	EXPECT_TRUE(sys.hasFeature(OSystem::kFeatureCursorPalette));
	EXPECT_FALSE(sys.hasFeature(OSystem::kFeatureTextInput));
	EXPECT_FALSE(sys.hasFeature(OSystem::kFeatureAlphaOverlay));
}

TEST_F(SdlSystemTest, InitTwiceIsAnError) {
	// The block runs in a child process, so its abort does not end the test program. The pattern
	// is searched for in the child's stderr, where the text of the failed condition must appear.
	EXPECT_DEATH(
	    {
		    OSystem_SDL sys;
		    sys.initBackend();
		    sys.initBackend();
	    },
	    "!_inited");
}

TEST_F(SdlSystemTest, JoystickNumberOfTheUserIsKept) {
	conf().set("joystick_num", "3", app());
	OSystem_SDL sys;
	sys.initBackend();
	// A lookup without a domain gives 0 while the application domain still holds 3, so the value
	// for this run lies in a domain that takes precedence. That is why TearDown also clears the
	// transient domain.
	EXPECT_EQ(0, conf().getInt("joystick_num"));       // this run uses joystick 0
	EXPECT_EQ("3", conf().get("joystick_num", app())); // the user's setting stays
}

TEST_F(SdlSystemTest, ShutdownLeavesNothingBehind) {
	OSystem_SDL sys;
	// A screen, a cursor and a CD request come first, so that shutdown() is tested after real use
	// and not just after the start.
	sys.initBackend();
	sys.initSize(320, 200, 1);
	byte cursor[4] = {1, 2, 3, 4};
	sys.setMouseCursor(cursor, 2, 2, 0, 0, 255, 1);
	sys.openCD(0);
	ASSERT_NE(nullptr, sys.hwScreen());
	sys.shutdown();
	EXPECT_EQ(nullptr, sys.hwScreen());
	EXPECT_EQ(nullptr, sys.gameScreen());
	EXPECT_FALSE(sys.joystickOpen());
	EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_EVERYTHING));
	sys.shutdown(); // twice is harmless
}

TEST_F(SdlSystemTest, QuitWithoutMenuProgramEndsNormally) {
	// The threadsafe style runs the test binary afresh for the child instead of continuing from a
	// bare fork, which matters because SDL may have started threads. Google Test restores its
	// flags after each test, so each test that needs the style sets it again.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(
	    {
		    OSystem_SDL sys;
		    sys.initBackend();
		    sys.initSize(320, 200, 1);
		    sys.quit();
	    },
	    testing::ExitedWithCode(0), "");
}

TEST_F(SdlSystemTest, FatalErrorOnMainThreadExitsWithOne) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The pattern covers the formatted number and the exclamation mark that error() adds to the
	// message.
	EXPECT_EXIT(
	    {
		    OSystem_SDL sys;
		    sys.initBackend();
		    error("main thread %d", 7);
	    },
	    testing::ExitedWithCode(1), "main thread 7!");
}

TEST_F(SdlSystemTest, FatalErrorBeforeTheStartExitsWithOne) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// initBackend() is left out on purpose: error() must report and exit with 1 even when the back
	// end object exists but was never started.
	EXPECT_EXIT(
	    {
		    OSystem_SDL sys;
		    error("before the start");
	    },
	    testing::ExitedWithCode(1), "before the start!");
}

// error() before the platform exists creates it through the factory and quits through it;
// without a menu program that quit must still leave with status 1.
TEST_F(SdlSystemTest, FatalErrorBeforeThePlatformExistsExitsWithOne) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(
	    {
		    OSystem::setCreateFunc(OSystem_SDL_create);
		    error("config %s", "buggy");
	    },
	    testing::ExitedWithCode(1), "config buggy!");
}

// Runs on the thread from which SDL asks for sound, so error() is raised away from the main
// thread. The buffer is filled with silence first.
void failingSound(void *, byte *buf, int len) {
	memset(buf, 0, len);
	error("from the audio thread");
}

int failingTimer(int) {
	error("from the timer thread");
	return 0;
}

TEST_F(SdlSystemTest, FatalErrorOnAudioThreadEndsTheProcess) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The child's main thread just sleeps after installing the callback, so status 1 has to come
	// from error() on the audio thread. Status 42 after five seconds makes the test fail instead
	// of hanging.
	EXPECT_EXIT(
	    {
		    OSystem_SDL sys;
		    sys.initBackend();
		    sys.setSoundCallback(failingSound, nullptr);
		    SDL_Delay(5000);
		    exit(42); // the callback never ran
	    },
	    testing::ExitedWithCode(1), "from the audio thread!");
}

TEST_F(SdlSystemTest, FatalErrorOnTimerThreadEndsTheProcess) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// Works like the audio case: the first timer call is due after 10 ms, and reaching exit(42)
	// means that the error did not end the process.
	EXPECT_EXIT(
	    {
		    OSystem_SDL sys;
		    sys.initBackend();
		    sys.setTimerCallback(failingTimer, 10);
		    SDL_Delay(5000);
		    exit(42);
	    },
	    testing::ExitedWithCode(1), "from the timer thread!");
}

// Atomic because the timer procedure runs on another thread than the test that reads the count.
std::atomic<int> s_timerCalls(0);

// Returning the interval asks for another call after the same delay; the test needs at least three
// calls.
int countingTimer(int interval) {
	++s_timerCalls;
	return interval;
}

TEST_F(SdlSystemTest, TimerCallbackRunsUntilRemoved) {
	OSystem_SDL sys;
	sys.initBackend();
	s_timerCalls = 0;
	sys.setTimerCallback(countingTimer, 10);
	EXPECT_TRUE(waitFor([] { return s_timerCalls >= 3; }));
	sys.setTimerCallback(nullptr, 0);
	SDL_Delay(30);
	int calls = s_timerCalls;
	// Sixty milliseconds is six intervals of 10 ms, so a timer that was still running would change
	// the count.
	SDL_Delay(60);
	EXPECT_EQ(calls, s_timerCalls.load());
}

// A call of the timer procedure that is under way when the timer is removed ends before
// the removal returns, so that whatever the procedure uses may be freed right after.
std::atomic<int> s_slowTimerInside(0);
std::atomic<int> s_slowTimerCalls(0);

// Holds s_slowTimerInside above zero for about 60 ms, a window long enough for the test to remove
// the timer in the middle of a call.
int slowTimer(int interval) {
	++s_slowTimerInside;
	++s_slowTimerCalls;
	SDL_Delay(60);
	--s_slowTimerInside;
	return interval;
}

TEST_F(SdlSystemTest, TimerRemovalWaitsForTheCallUnderWay) {
	OSystem_SDL sys;
	sys.initBackend();
	for (int round = 0; round < 3; round++) {
		s_slowTimerCalls = 0;
		sys.setTimerCallback(slowTimer, 10);
		// Removal must start while a call is under way. If it returned without waiting, the
		// procedure would still be in its 60 ms delay and the check below would read 1 instead of
		// 0.
		ASSERT_TRUE(waitFor([] { return s_slowTimerInside.load() > 0; }));
		sys.setTimerCallback(nullptr, 0);
		EXPECT_EQ(0, s_slowTimerInside.load()) << "round " << round;
		const int calls = s_slowTimerCalls;
		SDL_Delay(40);
		EXPECT_EQ(calls, s_slowTimerCalls.load()) << "round " << round;
	}
}

// Written on the audio thread and read by the test, hence the atomic members.
struct SoundRecord {
	std::atomic<int> calls{0};
	std::atomic<int> len{0};
};

void recordingSound(void *param, byte *buf, int len) {
	SoundRecord *r = (SoundRecord *)param;
	memset(buf, 0, len);
	// The length is stored before the count goes up, so a test that has seen calls above zero also
	// reads a valid length.
	r->len = len;
	++r->calls;
}

TEST_F(SdlSystemTest, AudioCallbackRunsAtTheConfiguredRate) {
	struct Case {
		const char *rate;
		int expectedRate;
		int frames;
	} cases[] = {{nullptr, 22050, 2048}, {"0", 22050, 2048}, {"11025", 11025, 1024}, {"48000", 48000, 4096},
	             // Rates the mixer cannot play at, from a damaged configuration file.
	             {"2147483647", 22050, 2048}, {"65536", 22050, 2048}};
	for (const Case &c : cases) {
		if (c.rate)
			conf().set("output_rate", c.rate, app());
		else
			removeIfPresent("output_rate", app());
		OSystem_SDL sys;
		sys.initBackend();
		SoundRecord record;
		testing::internal::CaptureStderr();
		ASSERT_TRUE(sys.setSoundCallback(recordingSound, &record));
		const std::string err = testing::internal::GetCapturedStderr();
		// The warning is required for rates above 65535; 65536 is the first such value. A rate of
		// "0" also falls back to 22050 but is not checked for a message.
		if (c.rate && atoi(c.rate) > 65535) {
			EXPECT_NE(std::string::npos, err.find("Output rate " + std::string(c.rate) + " Hz is not supported")) << err;
		}
		EXPECT_EQ(c.expectedRate, sys.getOutputSampleRate());
		EXPECT_TRUE(waitFor([&] { return record.calls > 0; }));
		// Each frame is two channels of two bytes, so 2048 frames arrive as 8192 bytes.
		EXPECT_EQ(c.frames * 4, record.len.load()) << c.expectedRate; // 16-bit stereo
		// The callback holds the address of record, which is destroyed before sys at the end of
		// the round, so it must be removed first.
		sys.clearSoundCallback();
	}
}

TEST_F(SdlSystemTest, MissingAudioDeviceIsReported) {
	OSystem_SDL sys;
	sys.initBackend();
	// SDL picks its audio driver when the subsystem starts, so the running one is closed before
	// the variable names a driver that does not exist.
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	const char *old = getenv("SDL_AUDIODRIVER");
	// Copied because the setenv() below may invalidate the pointer that getenv() returned.
	std::string saved = old ? old : "";
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	SoundRecord record;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(sys.setSoundCallback(recordingSound, &record));
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Could not open audio device: ")) << err;
	EXPECT_EQ(22050, sys.getOutputSampleRate());
	// Later tests in this process need the former driver again, or no variable at all if there was
	// none.
	if (old)
		setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
	else
		unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlSystemTest, MutexesMayBeLockedAgainByTheirHolder) {
	OSystem_SDL sys;
	sys.initBackend();
	OSystem::MutexRef m = sys.createMutex();
	ASSERT_NE(nullptr, m);
	sys.lockMutex(m);
	sys.lockMutex(m);
	sys.unlockMutex(m);
	sys.unlockMutex(m);
	std::atomic<bool> locked(false);
	// Another thread can take the mutex only after both locks are undone. If one unlock were not
	// enough for its lock, join() would wait forever.
	std::thread other([&] {
		sys.lockMutex(m);
		locked = true;
		sys.unlockMutex(m);
	});
	other.join();
	EXPECT_TRUE(locked);
	sys.deleteMutex(m);
}

TEST_F(SdlSystemTest, WindowCaption) {
	OSystem_SDL sys;
	sys.initBackend();
	sys.setWindowCaption("Pellmar test");
	char *title = nullptr, *icon = nullptr;
	SDL_WM_GetCaption(&title, &icon);
	EXPECT_STREQ("Pellmar test", title);
	EXPECT_STREQ("Pellmar test", icon);
}

TEST_F(SdlSystemTest, NoCdDriveMeansNoCdCalls) {
	OSystem_SDL sys;
	sys.initBackend();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(sys.openCD(0));
	std::string err = testing::internal::GetCapturedStderr();
	// The message is expected just when the CD subsystem started; otherwise the failed return
	// value is all that is checked.
	if (SDL_WasInit(SDL_INIT_CDROM)) {
		EXPECT_NE(std::string::npos, err.find("Couldn't open drive: ")) << err;
	}
	sys.playCD(1, 1, 0, 0);
	EXPECT_FALSE(sys.pollCD());
	sys.updateCD();
	sys.stopCD();
}

// A drive that records what it is asked, with a clock of the test's own.
class FakeCdSystem : public OSystem_SDL {
public:
	FakeCdSystem() {
		memset(&disc, 0, sizeof(disc));
		disc.numtracks = 3;
		for (int i = 0; i < 3; ++i)
			disc.track[i].length = 75 * 10 * (i + 1); // 10, 20 and 30 seconds
		_cdDrive = &disc;
	}
	// The drive is a member of this object, not one opened through SDL, and it is gone by the time
	// the base destructor runs, so the pointer is cleared here.
	~FakeCdSystem() override { _cdDrive = nullptr; }

	uint32 getMillis() override { return now; }

	struct Play {
		int track, start, numTracks, frames;
	};
	std::vector<Play> plays;
	int stops = 0;
	int status = CD_PLAYING;
	uint32 now = 1000;
	SDL_CD disc;

protected:
	int cdStatus() override { return status; }
	// Records the request instead of passing it to SDL, so tests can compare the exact track,
	// start and length and count the repeats.
	void cdPlay(int track, int startFrame, int numTracks, int frames) override {
		plays.push_back({track, startFrame, numTracks, frames});
	}
	void cdStop() override { ++stops; }
};

TEST(CdAudioTest, NothingToPlayWithoutLoopsAndStart) {
	FakeCdSystem cd;
	cd.playCD(1, 0, 0, 100);
	EXPECT_TRUE(cd.plays.empty());
	EXPECT_FALSE(cd.pollCD());
}

TEST(CdAudioTest, WholeTrackOnce) {
	FakeCdSystem cd;
	cd.playCD(1, 1, 0, 0);
	ASSERT_EQ(1u, cd.plays.size());
	EXPECT_EQ(1, cd.plays[0].track);
	EXPECT_EQ(1, cd.plays[0].numTracks);
	EXPECT_TRUE(cd.pollCD());
	cd.now += 20000; // the track's length
	cd.status = CD_STOPPED;
	EXPECT_FALSE(cd.pollCD());
	cd.updateCD();
	EXPECT_EQ(1u, cd.plays.size());
	EXPECT_FALSE(cd.pollCD());
}

TEST(CdAudioTest, PartialPlayIsLengthenedByFiveFrames) {
	FakeCdSystem cd;
	cd.playCD(2, 1, 75, 150);
	ASSERT_EQ(1u, cd.plays.size());
	// Play starts 75 frames, one second, into the track. The 150 frames asked for become 155, and
	// the track count is 0 because the length is given in frames.
	EXPECT_EQ(75, cd.plays[0].start);
	EXPECT_EQ(0, cd.plays[0].numTracks);
	EXPECT_EQ(155, cd.plays[0].frames);
	// The whole track's length counts for the end time.
	cd.now += 29999;
	EXPECT_TRUE(cd.pollCD());
}

TEST(CdAudioTest, EndlessLoopRepeatsUntilStopped) {
	FakeCdSystem cd;
	cd.playCD(0, -1, 0, 0);
	for (int i = 0; i < 3; ++i) {
		// At 10 s the track should be over but the drive still reports playing, so nothing
		// restarts. At 11 s it reports stopped and the track is played again. Three rounds take
		// the count from 1 to 4.
		cd.now += 10000;
		cd.status = CD_PLAYING;
		cd.updateCD(); // still playing: checked again a second later
		EXPECT_EQ((size_t)i + 1, cd.plays.size());
		cd.now += 1000;
		cd.status = CD_STOPPED;
		cd.updateCD();
		EXPECT_EQ((size_t)i + 2, cd.plays.size());
	}
	cd.stopCD();
	EXPECT_FALSE(cd.pollCD()); // at once, although the drive still plays
	EXPECT_EQ(0, cd.stops);
	// stopCD() ends playback for pollCD() at once but leaves the drive to updateCD(): nothing is
	// sent after 99 ms, and the one stop goes out at 100 ms.
	cd.now += 99;
	cd.updateCD();
	EXPECT_EQ(0, cd.stops);
	cd.now += 1;
	cd.updateCD();
	EXPECT_EQ(1, cd.stops);
}

TEST(CdAudioTest, CountedLoops) {
	FakeCdSystem cd;
	cd.playCD(0, 2, 0, 0);
	cd.now += 10000;
	cd.status = CD_STOPPED;
	cd.updateCD();
	EXPECT_EQ(2u, cd.plays.size());
	// The status is still CD_STOPPED here, so when the second play's 10 s are over the loops are
	// used up and no third play follows.
	cd.now += 10000;
	cd.updateCD();
	EXPECT_EQ(2u, cd.plays.size());
	EXPECT_FALSE(cd.pollCD());
}

TEST(CdAudioTest, TracksNotOnTheDiscAreRefused) {
	FakeCdSystem cd;
	testing::internal::CaptureStderr();
	// The disc has tracks 0 to 2, so 3 is the first number past the end and -1 the last before the
	// start. Track 99 asks for endless looping, which must not leave pollCD() reporting playback.
	cd.playCD(3, 1, 0, 0);
	cd.playCD(-1, 1, 0, 0);
	cd.playCD(99, -1, 0, 0);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_TRUE(cd.plays.empty());
	EXPECT_FALSE(cd.pollCD());
	EXPECT_NE(std::string::npos, err.find("not on the disc"));
}

} // End of anonymous namespace
