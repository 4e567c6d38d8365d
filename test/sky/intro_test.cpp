// The intro player: its waits on one running deadline, Escape and quit, pictures, fades and
// sequences, the voice and background sounds, timed sequence commands, the scrolling
// animation; and the real release's intros before the game.
#include "sky/intro.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sound/mixer.h"
#include "support/temp_dir.h"

#include "audio_system.h"
#include "sky_data.h"
#include "world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sky::IntroPlayer;

// A sequence frame that paints n pixels of colour c at the top left and skips the rest.
std::vector<byte> frame(byte n, byte c) {
	std::vector<byte> f = {0, n};
	f.insert(f.end(), n, c);
	const uint32 rest = 61440 - n;
	f.insert(f.end(), rest / 255, 255);
	f.push_back((byte)(rest % 255));
	f.push_back(0);
	return f;
}

std::vector<byte> sequence(byte frames) {
	std::vector<byte> s = {frames};
	for (byte i = 0; i < frames; i++) {
		const std::vector<byte> f = frame(4, (byte)(10 + i));
		s.insert(s.end(), f.begin(), f.end());
	}
	return s;
}

// An unsigned 8-bit sound file: the 22-byte data header, then the samples.
std::vector<byte> soundFile(uint32 samples, byte value, byte headerValue = 0) {
	std::vector<byte> f(22, headerValue);
	f.insert(f.end(), samples, value);
	return f;
}

// The section-0 effects file: samples 1 and 2 loop.
std::vector<byte> effectsFile() {
	std::vector<byte> f(512, 0);
	const uint32 h = 126;
	f[h] = 60;
	f[h + 1] = 3;
	f[h + 39] = 141;
	f[h + 40] = 30;
	f[h + 47] = 141;
	f[h + 48] = 54;
	f[h + 49] = 0;
	f[h + 50] = 1; // table at 256
	for (uint32 s = 0; s < 3; s++) {
		byte *row = &f[256 + 8 * s];
		row[1] = 16;  // data at 256 + 256
		row[2] = 0x0F; // 4000 bytes
		row[3] = 0xA0;
		row[6] = 0x0F;
		row[7] = 0xA0;
	}
	f.insert(f.end(), 4000, 220);
	return f;
}

class IntroTest : public testing::Test {
protected:
	void SetUp() override {
		_audio = &TestSupport::recordingSystem();
		_world.disk.add(60112, std::vector<byte>(64000, 3));
		_world.disk.add(60113, std::vector<byte>(768, 20));
		_world.disk.add(60203, effectsFile());
		_world.disk.add(61000, sequence(5));
		_world.disk.add(61001, soundFile(11025, 250, 0)); // a voice of a second, its header bytes 0
		_world.disk.add(61002, soundFile(3000 - 22, 200)); // a background sound
	}
	void TearDown() override {
		_pump.reset();
		_intro.reset();
		_world.tearDown();
	}
	void build(bool addScroll = false) {
		if (addScroll) {
			// Two frames after the first, each moving the view one line up and painting
			// the new top line.
			std::vector<byte> frames = {3, 0};
			for (int i = 0; i < 2; i++) {
				const std::vector<byte> f = {1, 0, 255, 65};
				frames.insert(frames.end(), f.begin(), f.end());
				const uint32 rest = 61440 - 320;
				frames.insert(frames.end(), rest / 255, 255);
				frames.push_back((byte)(rest % 255));
				frames.push_back(0);
			}
			std::vector<byte> pixels(320, 9);
			pixels.insert(pixels.end(), 320, 10);
			_world.disk.add(60100, pixels, 0x400000 | 0x800000);
			_world.disk.add(60101, frames, 0x400000 | 0x800000);
		}
		_world.build();
		_pump.reset(new SkyTest::AudioPump(_world.system, *_audio));
		_intro.reset(new IntroPlayer(_world.skyDisk.get(), _world.screen.get(), _world.music.get(), _world.sound.get(),
		                             _world.text.get(), _world.mixer.get(), &_world.system));
		_world.sound->loadSoundSection(0);
	}
	bool run(const std::vector<uint16> &commands) {
		std::vector<uint16> list = commands;
		list.push_back(IntroPlayer::kEnd);
		return _intro->runCommands(list.data());
	}
	uint32 now() const { return _world.system.millis; }
	void pushKey(uint16 ascii) { _world.system.pushKey(ascii, ascii); }

	TestSupport::RecordingSystem *_audio;
	SkyTest::World _world;
	std::unique_ptr<SkyTest::AudioPump> _pump;
	std::unique_ptr<IntroPlayer> _intro;
};

TEST_F(IntroTest, EscapeInTheOpeningWaitShowsNothing) {
	build();
	pushKey(27);
	const int updates = _world.system.updateCount;
	EXPECT_FALSE(_intro->playIntro(false));
	EXPECT_FALSE(_intro->quitAsked());
	EXPECT_LT(now(), 3000u);
	EXPECT_EQ(_world.system.updateCount, updates) << "no picture was shown";
	EXPECT_TRUE(_world.music->hasMusicData() || !_world.skyDisk->hasFile(60202));
}

TEST_F(IntroTest, AQuitEventEndsTheIntro) {
	build();
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	_world.system.pushEvent(quit);
	EXPECT_FALSE(_intro->playIntro(false));
	EXPECT_TRUE(_intro->quitAsked());
}

TEST_F(IntroTest, OtherKeysDoNotCutItShort) {
	build();
	pushKey('x');
	pushKey(' ');
	const uint32 start = now();
	EXPECT_TRUE(run({IntroPlayer::kWait, 500}));
	EXPECT_EQ(now() - start, 500u);
}

TEST_F(IntroTest, WaitsRunFromOneDeadline) {
	build();
	const uint32 start = now();
	EXPECT_TRUE(run({IntroPlayer::kWait, 100}));
	const uint32 firstEnd = now();
	EXPECT_EQ(firstEnd - start, 100u);
	// The fade's 640 ms count into the schedule: the next wait ends 2640 ms on.
	EXPECT_TRUE(run({IntroPlayer::kFadeDown, IntroPlayer::kWait, 2000}));
	EXPECT_EQ(now() - firstEnd, 2640u);
	EXPECT_TRUE(run({IntroPlayer::kShow, 60112, IntroPlayer::kFadeUp, 60113, IntroPlayer::kWait, 1000}));
	EXPECT_EQ(now() - firstEnd, 2640u + 640 + 1000);
	EXPECT_EQ(_world.system.screen[0], 3) << "the picture is on the platform screen";

	// Escape ends a wait at once.
	pushKey(27);
	const uint32 before = now();
	EXPECT_FALSE(run({IntroPlayer::kWait, 5000}));
	EXPECT_LT(now() - before, 20u);
}

TEST_F(IntroTest, SequencesPlayStopAndAreWaitedFor) {
	build();
	uint32 start = now();
	EXPECT_TRUE(run({IntroPlayer::kPlaySeqWait, 61000}));
	EXPECT_FALSE(_world.screen->sequenceRunning());
	EXPECT_GE(now() - start, 5u * 60);
	EXPECT_EQ(_world.screen->giveCurrent()[0], 14) << "the last frame's pixels";

	start = now();
	EXPECT_TRUE(run({IntroPlayer::kStartSeq, 61000}));
	EXPECT_TRUE(_world.screen->sequenceRunning());
	EXPECT_TRUE(run({IntroPlayer::kWaitSeq}));
	EXPECT_FALSE(_world.screen->sequenceRunning());
	EXPECT_GE(now() - start, 5u * 60);

	EXPECT_TRUE(run({IntroPlayer::kStartSeq, 61000, IntroPlayer::kWait, 70, IntroPlayer::kStopSeq}));
	EXPECT_FALSE(_world.screen->sequenceRunning());
	EXPECT_EQ(_world.screen->seqFramesLeft(), 0u);
}

TEST_F(IntroTest, TheVoiceHeaderPlaysAsSilence) {
	build();
	_pump->record = true;
	const uint32 start = now();
	EXPECT_TRUE(run({IntroPlayer::kVoice, 61001}));
	EXPECT_GE(now() - start, 200u) << "a voice starts 200 ms on";
	EXPECT_TRUE(_world.mixer->isSoundIDActive(IntroPlayer::kVoiceId));
	EXPECT_TRUE(run({IntroPlayer::kWaitVoice}));
	EXPECT_FALSE(_world.mixer->isSoundIDActive(IntroPlayer::kVoiceId));
	// A second at 11,025 Hz (the mixer may cut the rate converter's read-ahead, 46 ms).
	EXPECT_GE(now() - start, 200u + 1000 - 50);

	// The header's 22 bytes, made 127, play as near silence (44 frames at 22,050 Hz); the
	// samples after it are loud.
	const std::vector<int16_t> &out = _pump->output;
	size_t first = 0;
	while (first < out.size() && out[first] == 0)
		first++;
	ASSERT_LT(first + 2 * 100, out.size());
	for (size_t i = first; i < first + 2 * 40; i++)
		EXPECT_LT(std::abs((int)out[i]), 600) << i - first;
	EXPECT_GT(std::abs((int)out[first + 2 * 60]), 5000);
}

TEST_F(IntroTest, BackgroundSoundsLoopOrPlayOnce) {
	build();
	EXPECT_TRUE(run({IntroPlayer::kLoadBg, 61002, IntroPlayer::kLoopBg, IntroPlayer::kWait, 2000}));
	EXPECT_TRUE(_world.mixer->isSoundIDActive(IntroPlayer::kBackgroundId)) << "2,232 bytes loop";
	EXPECT_TRUE(run({IntroPlayer::kStopBg}));
	EXPECT_FALSE(_world.mixer->isSoundIDActive(IntroPlayer::kBackgroundId));
	EXPECT_TRUE(run({IntroPlayer::kPlayBg, IntroPlayer::kWait, 100}));
	EXPECT_TRUE(_world.mixer->isSoundIDActive(IntroPlayer::kBackgroundId));
	EXPECT_TRUE(run({IntroPlayer::kWait, 300}));
	EXPECT_FALSE(_world.mixer->isSoundIDActive(IntroPlayer::kBackgroundId)) << "once: about 200 ms";
	// Loading another stops the one playing.
	EXPECT_TRUE(run({IntroPlayer::kLoopBg, IntroPlayer::kLoadBg, 61002}));
	EXPECT_FALSE(_world.mixer->isSoundIDActive(IntroPlayer::kBackgroundId));
}

TEST_F(IntroTest, TimedCommandsFollowTheFramesLeft) {
	build();
	// Frame value 1000 runs before the first frame: the effect plays through the whole
	// sequence. Frame value 1 runs once the last frame is drawn.
	// Loud output counts stereo values at 22,050 Hz.
	uint64 before = _pump->loudValues;
	EXPECT_TRUE(run({IntroPlayer::kTimedSeq, 61000, 1000, IntroPlayer::kPlaySample1, 100, 0}));
	EXPECT_GE(_pump->loudValues - before, 2u * 22050 * 290 / 1000);
	_world.mixer->stopAll();
	before = _pump->loudValues;
	EXPECT_TRUE(run({IntroPlayer::kTimedSeq, 61000, 1, IntroPlayer::kPlaySample, 2, 127, 0}));
	EXPECT_LT(_pump->loudValues - before, 2u * 22050 * 100 / 1000);
	EXPECT_TRUE(_world.mixer->isSoundIDActive(0));

	// Escape stops the sequence and the intro.
	pushKey(27);
	EXPECT_FALSE(run({IntroPlayer::kTimedSeq, 61000, 0}));
	EXPECT_FALSE(_world.screen->sequenceRunning());
}

TEST_F(IntroTest, SubtitlesComeAndGo) {
	build();
	_world.screen->showScreen(60112);
	EXPECT_TRUE(run({IntroPlayer::kTimedSeq, 61000, 1000, IntroPlayer::kTextRender, 77, 1000, IntroPlayer::kTextShow,
	                 20, 160, 2, IntroPlayer::kTextRemove, 0}));
	// Whatever the text drew is gone again: the picture under it is back.
	const byte *picture = _world.screen->giveCurrent();
	for (int y = 160; y < 192; y++)
		for (int x = 20; x < 148; x++)
			ASSERT_EQ(picture[y * 320 + x], 3) << x << "," << y;
}

TEST_F(IntroTest, TheScrollingAnimation) {
	build(true);
	_world.screen->showScreen(60112); // every pixel 3
	EXPECT_TRUE(run({IntroPlayer::kScroll}));
	const byte *picture = _world.screen->giveCurrent();
	// Two lines up: the second frame's line, the first frame's, then the old picture.
	EXPECT_EQ(picture[0], 10);
	EXPECT_EQ(picture[319], 10);
	EXPECT_EQ(picture[320], 9);
	EXPECT_EQ(picture[640], 3);
	EXPECT_EQ(picture[320 * 191 + 5], 3);
	EXPECT_EQ(memcmp(_world.system.screen.data(), picture, 320 * 192), 0);
}

TEST_F(IntroTest, UnknownCommandsAreFatal) {
	build();
	EXPECT_DEATH(run({18}), "Unknown intro command 12");
	EXPECT_DEATH(run({IntroPlayer::kTimedSeq, 61000, 1000, 19, 0}), "Unknown FLIRT command 13");
}

TEST(IntroLists, ShapeOfTheLists) {
	// The opening and the CD list start and end as the release's intro does.
	const uint16 *opening = IntroPlayer::openingList();
	EXPECT_EQ(opening[0], IntroPlayer::kWait);
	EXPECT_EQ(opening[1], 3000);
	const uint16 *cd = IntroPlayer::cdList();
	const std::vector<uint16> start = {IntroPlayer::kVoice, 59500, IntroPlayer::kLoadBg, 59499, IntroPlayer::kLoopBg,
	                                   IntroPlayer::kWaitVoice, IntroPlayer::kVoice, 59504, IntroPlayer::kShow, 59502,
	                                   IntroPlayer::kFadeUp, 59501, IntroPlayer::kStartSeq, 59503};
	EXPECT_EQ(std::vector<uint16>(cd, cd + start.size()), start);
	size_t n = 0;
	while (cd[n] != IntroPlayer::kEnd)
		n++;
	const std::vector<uint16> end = {IntroPlayer::kWaitVoice, IntroPlayer::kMusic, 2, IntroPlayer::kFadeDown,
	                                 IntroPlayer::kShow, 60096, IntroPlayer::kFadeUp, 60095, IntroPlayer::kPlaySeqWait,
	                                 60097, IntroPlayer::kPlaySeqWait, 60098};
	EXPECT_EQ(std::vector<uint16>(cd + n - end.size(), cd + n), end);
}

// ---- the real release ----

class RealIntroTest : public testing::Test {
protected:
	void SetUp() override {
		_data = SkyTest::skyDataDir();
		_audio = &TestSupport::recordingSystem();
		// No rate conversion: the intro's sounds are 11,025 Hz.
		_audio->outputRate = 11025;
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
	}
	void TearDown() override {
		_pump.reset();
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "alt_intro"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
		_audio->outputRate = 22050;
	}
	Sky::SkyEngine *start(bool floppyIntro = false) {
		_linked.reset(new TestSupport::TempDir());
		for (const char *name : {"sky.dnr", "sky.dsk", "sky.cpt"})
			EXPECT_EQ(symlink((_data + name).c_str(), _linked->file(name).c_str()), 0);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", (_linked->path() + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("alt_intro", floppyIntro ? "true" : "false", Common::ConfigManager::kTransientDomain);
		_engine.reset(new Sky::SkyEngine(_detector.get(), &_system));
		EXPECT_EQ(_engine->init(*_detector), 0);
		_pump.reset(new SkyTest::AudioPump(_system, *_audio));
		return _engine.get();
	}
	// Escape at the given time (a guard against an intro that would not end).
	void escapeAt(uint32 millis) {
		_system.afterTick = [this, millis, pump = _system.afterTick]() {
			pump();
			if (_system.millis == millis)
				_system.pushKey(27, 27);
		};
	}

	std::string _data;
	TestSupport::RecordingSystem *_audio;
	SkyTest::TickingSystem _system;
	std::unique_ptr<TestSupport::TempDir> _home, _linked;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Sky::SkyEngine> _engine;
	std::unique_ptr<SkyTest::AudioPump> _pump;
};

TEST_F(RealIntroTest, TheCdIntroRunsToItsEndAndTheGameStarts) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	Sky::SkyEngine *engine = start();
	escapeAt(15 * 60 * 1000);
	testing::internal::CaptureStderr();
	engine->startGame();
	EXPECT_LT(_system.millis, 15u * 60 * 1000);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
	// Run to its end: the game was not restarted, its own opening follows in section 0.
	EXPECT_EQ(Sky::SkyEngine::_systemVars.pastIntro, 0);
	EXPECT_EQ(engine->logic()->currentSection(), 0u);
	// Some minutes of voice-over over looping background sounds.
	EXPECT_GT(_system.millis, 4u * 60 * 1000);
	EXPECT_GT(_pump->loudValues, 11025u * 60);
	for (int frame = 0; frame < 50; frame++)
		engine->runFrame();
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
}

TEST_F(RealIntroTest, EscapeCutsTheIntroShortAndTheGameStartsFromItsResetImage) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	Sky::SkyEngine *engine = start();
	// A minute into the intro, in the middle of the voice-over.
	escapeAt(60000);
	engine->startGame();
	EXPECT_GE(_system.millis, 60000u);
	EXPECT_LT(_system.millis, 62000u);
	EXPECT_GT(_pump->loudValues, 0u) << "the voice-over had begun";
	EXPECT_EQ(Sky::SkyEngine::_systemVars.pastIntro, 1);
	EXPECT_EQ(Sky::Logic::_scriptVariables[Sky::kVarScreen], 0u);
	EXPECT_EQ(Sky::Logic::_scriptVariables[Sky::kVarLogicListNo], 4182u);
	EXPECT_FALSE(engine->screen()->sequenceRunning());
	for (int frame = 0; frame < 20; frame++)
		engine->runFrame();
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
}

TEST_F(RealIntroTest, TheFloppyIntroWithItsMusic) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	Sky::SkyEngine *engine = start(true);
	escapeAt(15 * 60 * 1000);
	testing::internal::CaptureStderr();
	engine->startGame();
	EXPECT_LT(_system.millis, 15u * 60 * 1000);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
	EXPECT_EQ(Sky::SkyEngine::_systemVars.pastIntro, 0);
	EXPECT_GT(_pump->loudValues, 11025u * 30) << "the intro music played";
}

// Each picture the intros show and when, and every sample they make, as they were when these
// digests were taken: work on the engine's speed keeps them. The floppy intro plays to its
// end; the CD intro's first 90 seconds hold fades, sequences and the voice-over.
TEST_F(RealIntroTest, TheIntrosShowAndSoundAsBefore) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	struct Case {
		bool floppy;
		uint32 escapeAt;
		uint64_t pictures, samples;
	};
	const Case cases[] = {
		{true, 15 * 60 * 1000, 0xe88848c20a9cae13ULL, 0xc67d8ea3942caa8dULL},
		{false, 90 * 1000, 0xc4b1fceb8e806619ULL, 0x396368e6e99b9243ULL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.floppy ? "floppy" : "CD");
		TestSupport::PlayDigest digest;
		Sky::SkyEngine *engine = start(c.floppy);
		_pump->digest = &digest;
		_system.onUpdateScreen = [&] { digest.shown(_system); };
		// Up to the Escape: how soon a wait sees it is not pinned.
		const uint32 escape = _system.millis + c.escapeAt;
		_system.afterTick = [&, pump = _system.afterTick]() {
			pump();
			if (_system.millis == escape) {
				_pump->digest = nullptr;
				_system.onUpdateScreen = nullptr;
				_system.pushKey(27, 27);
			}
		};
		engine->startGame();
		_system.onUpdateScreen = nullptr;
		EXPECT_EQ(c.pictures, digest.pictures) << std::hex << digest.pictures << std::dec << " until " << _system.millis;
		EXPECT_EQ(c.samples, digest.samples) << std::hex << digest.samples;
		_pump.reset();
		_engine.reset();
	}
}

} // End of anonymous namespace
