// The CD audio manager: compressed tracks, loops, the drive fallback and the cache.
#include "sound/audiocd.h"

#include "common/file.h"
#include "sound/mixer.h"
#include "sound_fixtures.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Audio::Mixer;

const int kTrackRate = 22050;

class AudioCDTest : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(_dir.path().c_str());
		_sys = &TestSupport::recordingSystem();
		_mixer.reset(new Mixer());
		_cd.reset(new AudioCDManager());
		_cd->setMixer(_mixer.get());
	}
	void TearDown() override {
		_cd.reset();
		_mixer.reset();
		Common::File::resetDefaultDirectories();
	}

	// A track of the given length: mono Ogg Vorbis, or MP3 when mp3 is set.
	void makeTrack(int track, double seconds, bool mp3 = false) {
		const std::vector<int16> source = SoundTest::makeSignal(kTrackRate, 1, seconds);
		const std::string name = _dir.file("track" + std::to_string(track) + (mp3 ? ".mp3" : ".ogg"));
		if (mp3)
			ASSERT_TRUE(SoundTest::encodeMp3(name, source, kTrackRate, 1, 32));
		else
			ASSERT_TRUE(SoundTest::encodeOgg(name, source, kTrackRate, 1));
	}

	// Mixes one callback of frames and lets the manager update, as an engine frame does.
	// Returns the frames that carried sound.
	int frame(int frames = 2048) {
		std::vector<int16> buf(frames * 2);
		_sys->mix((byte *)buf.data(), frames * 4);
		_cd->updateCD();
		int sounding = 0;
		for (int i = 0; i < frames; ++i)
			if (buf[2 * i] != 0)
				++sounding;
		return sounding;
	}

	// Runs frames until the manager stops playing (at most maxFrames); the sounding
	// frames in all.
	int runToEnd(int maxFrames = 200) {
		int total = 0;
		for (int i = 0; i < maxFrames && _cd->isPlaying(); ++i)
			total += frame();
		return total;
	}

	TestSupport::TempDir _dir;
	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Mixer> _mixer;
	std::unique_ptr<AudioCDManager> _cd;
};

TEST_F(AudioCDTest, PlaysACompressedTrackOnceAsMusic) {
	makeTrack(5, 0.5);
	_cd->play(5, 1, 0, 0);
	EXPECT_TRUE(_cd->isPlaying());
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	AudioCDManager::Status st = _cd->getStatus();
	EXPECT_TRUE(st.playing);
	EXPECT_EQ(st.track, 5);
	EXPECT_EQ(st.numLoops, 1);
	const int sounding = runToEnd();
	EXPECT_NEAR(sounding, kTrackRate / 2, 200);
	EXPECT_FALSE(_cd->isPlaying());
	// The drive was never asked.
	for (const std::string &line : _sys->log)
		EXPECT_EQ(line.find("playCD"), std::string::npos) << line;
}

TEST_F(AudioCDTest, LoopCountsRestartTheTrack) {
	makeTrack(5, 0.25);
	_cd->play(5, 3, 0, 0);
	EXPECT_NEAR(runToEnd(), 3 * kTrackRate / 4, 600);

	_cd->play(5, -1, 0, 0);
	int total = 0;
	for (int i = 0; i < 40; ++i)
		total += frame();
	EXPECT_TRUE(_cd->isPlaying());
	// Each restart waits for the frame after the end.
	EXPECT_GT(total, 40 * 2048 / 2);
	_cd->stop();
	EXPECT_FALSE(_cd->isPlaying());
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	EXPECT_EQ(frame(), 0);
}

TEST_F(AudioCDTest, StartAndDurationPickAStretch) {
	makeTrack(5, 5.0);
	// Nothing at all without loops and start.
	_cd->play(5, 0, 0, 0);
	EXPECT_FALSE(_cd->isPlaying());
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	// One second from the four-second mark, once.
	_cd->play(5, 0, 300, 75);
	EXPECT_TRUE(_cd->isPlaying());
	EXPECT_NEAR(runToEnd(), kTrackRate, 2100);
}

TEST_F(AudioCDTest, OggVorbisIsPreferredOverMp3) {
	makeTrack(5, 0.25);
	makeTrack(5, 1.0, true);
	_cd->play(5, 1, 0, 0);
	EXPECT_NEAR(runToEnd(), kTrackRate / 4, 300);
}

TEST_F(AudioCDTest, Mp3TrackWhenThereIsNoOgg) {
	makeTrack(6, 0.5, true);
	_cd->play(6, 1, 0, 0);
	EXPECT_TRUE(_cd->isPlaying());
	EXPECT_NEAR(runToEnd(), kTrackRate / 2, 2000);
}

TEST_F(AudioCDTest, MissingTracksAndTrackZeroGoToTheDrive) {
	makeTrack(0, 0.25);
	_cd->play(0, 1, 0, 0);
	EXPECT_EQ(_sys->log.back(), "playCD 0 1 0 0");
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));

	_cd->play(9, 2, 10, 20);
	EXPECT_EQ(_sys->log.back(), "playCD 9 2 10 20");
	// The drive's state is the platform's.
	_sys->cdPlaying = true;
	AudioCDManager::Status st = _cd->getStatus();
	EXPECT_TRUE(st.playing);
	EXPECT_EQ(st.track, 9);
	EXPECT_EQ(st.start, 10);
	EXPECT_EQ(st.duration, 20);
	EXPECT_EQ(st.numLoops, 2);
	_sys->cdPlaying = false;
	EXPECT_FALSE(_cd->getStatus().playing);
	_cd->stop();
	EXPECT_EQ(_sys->log.back(), "stopCD");
}

TEST_F(AudioCDTest, WithoutAMixerEverythingGoesToTheDrive) {
	makeTrack(5, 0.25);
	_cd->setMixer(nullptr);
	_cd->play(5, 1, 0, 0);
	EXPECT_EQ(_sys->log.back(), "playCD 5 1 0 0");
}

TEST_F(AudioCDTest, TheCacheHoldsTenTracksAndReplacesInTurn) {
	for (int t = 1; t <= 11; ++t)
		makeTrack(t, 0.1);
	for (int t = 1; t <= 10; ++t) {
		_cd->play(t, 1, 0, 0);
		ASSERT_TRUE(_cd->isPlaying()) << t;
		_cd->stop();
	}
	// Track 1 is cached: it plays even once its file has gone.
	ASSERT_EQ(remove(_dir.file("track1.ogg").c_str()), 0);
	_cd->play(1, 1, 0, 0);
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	_cd->stop();
	// The eleventh track replaces the first entry: track 1 is looked for anew.
	_cd->play(11, 1, 0, 0);
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	_cd->stop();
	_cd->play(1, 1, 0, 0);
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	EXPECT_EQ(_sys->log.back(), "playCD 1 1 0 0");
}

TEST_F(AudioCDTest, EvictingThePlayingTrackStopsItFirst) {
	for (int t = 1; t <= 11; ++t)
		makeTrack(t, 0.5);
	for (int t = 1; t <= 10; ++t) {
		_cd->play(t, 1, 0, 0);
		_cd->stop();
	}
	// Track 1 plays from entry 0, the next one to be replaced; its stream reads
	// through the track info, which must not go while the sound plays.
	_cd->play(1, -1, 0, 0);
	frame();
	_cd->play(11, 1, 0, 0);
	EXPECT_TRUE(_cd->isPlaying());
	EXPECT_GT(frame(), 0);
}

TEST_F(AudioCDTest, FallingBackToTheDriveStopsTheTrackFromAFile) {
	makeTrack(1, 1.0);
	_cd->play(1, -1, 0, 0);
	frame();
	_cd->play(99, 1, 0, 0);
	EXPECT_EQ(_sys->log.back(), "playCD 99 1 0 0");
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	// Later requests may replace track 1's entry without harm.
	for (int t = 100; t < 112; ++t)
		_cd->play(t, 1, 0, 0);
	EXPECT_EQ(frame(), 0);
}

TEST_F(AudioCDTest, ANewMixerForgetsTheOldGamesTracks) {
	makeTrack(5, 0.5);
	_cd->play(5, -1, 0, 0);
	frame();
	// The next game has no track 5 of its own.
	_cd->setMixer(nullptr);
	EXPECT_FALSE(_cd->isPlaying());
	_mixer.reset(new Mixer());
	_cd->setMixer(_mixer.get());
	ASSERT_EQ(remove(_dir.file("track5.ogg").c_str()), 0);
	_cd->play(5, 1, 0, 0);
	EXPECT_EQ(_sys->log.back(), "playCD 5 1 0 0");
}

TEST_F(AudioCDTest, TheSingletonIsOneObject) {
	AudioCDManager &a = AudioCDManager::instance();
	AudioCDManager &b = AudioCDManager::instance();
	EXPECT_EQ(&a, &b);
	EXPECT_FALSE(a.getStatus().playing);
}

} // End of anonymous namespace
