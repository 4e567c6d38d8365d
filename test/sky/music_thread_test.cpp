// The music and the sound effects of the released game, played by an audio thread while
// the game's thread loads, starts, changes and stops them (the thread-race build runs it).
#include "sky/adlibmusic.h"
#include "sky/disk.h"
#include "sky/gmmusic.h"
#include "sky/sky.h"
#include "sky/sound.h"

#include "common/file.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"
#include "support/audio_thread.h"
#include "support/recording_system.h"

#include "sky_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The released data on the recording platform, whose audio callback a thread plays.
class SkyThreadTest : public testing::Test {
protected:
	void SetUp() override {
		_audio = &TestSupport::recordingSystem();
		_audio->soundAvailable = true;
		_audio->outputRate = 22050;
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	bool open(const std::string &data) {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(data.c_str());
		_disk.reset(new Sky::Disk(data.c_str()));
		memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
		Sky::SkyEngine::_systemVars.gameVersion = _disk->findGameVersion();
		_mixer.reset(new Audio::Mixer());
		return _mixer->isReady();
	}

	// Runs f for rounds 0 to n - 1, a moment apart, so the audio thread runs in between.
	template<class F>
	static void rounds(int n, F f) {
		for (int i = 0; i < n; i++) {
			f(i);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
	}

	// Waits (at most ms) until the thread has heard that many loud values more.
	static bool hears(const TestSupport::AudioThread &thread, uint64_t more, int ms = 3000) {
		const uint64_t start = thread.loudValues();
		for (int i = 0; i < ms && thread.loudValues() < start + more; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		return thread.loudValues() >= start + more;
	}

	TestSupport::RecordingSystem *_audio;
	std::unique_ptr<Sky::Disk> _disk;
	std::unique_ptr<Audio::Mixer> _mixer;
};

TEST_F(SkyThreadTest, MusicPlaysOnWhileTheGameChangesIt) {
	SKIP_WITHOUT_SKY_DATA(data);
	enum Device { kAdlib, kGeneralMidi };
	for (Device device : {kAdlib, kGeneralMidi}) {
		ASSERT_TRUE(open(data));
		std::unique_ptr<Sky::MusicBase> music;
		std::unique_ptr<Sky::AdlibMusic> adlib;
		if (device == kAdlib) {
			adlib.reset(new Sky::AdlibMusic(_mixer.get(), _disk.get()));
		} else {
			// General MIDI on the AdLib driver: its timer runs the music on the audio thread.
			music.reset(new Sky::GmMusic(createAdlibMidiDriver(_mixer.get()), _disk.get()));
		}
		Sky::MusicBase &m = adlib ? (Sky::MusicBase &)*adlib : *music;
		{
			TestSupport::AudioThread thread(*_audio);
			rounds(90, [&](int i) {
				// Every other round only asks for a piece, as the game's scripts do.
				m.startMusic((uint16)(1 + i % 3));
				if (i % 2)
					return;
				if (i % 10 == 0)
					m.loadMusicSection((uint8)(1 + (i / 10) % 3));
				m.setMusicVolume((uint16)(i * 7 % 128));
				m.isMusicPlaying();
				if (i % 7 == 0)
					m.dropChannels();
			});
			m.loadMusicSection(1);
			m.setMusicVolume(127);
			m.startMusic(1);
			EXPECT_TRUE(hears(thread, 20000)) << (device == kAdlib ? "adlib" : "gm") << " music is silent";
			EXPECT_TRUE(m.isMusicPlaying());
			thread.stop();
		}
		music.reset();
		adlib.reset();
		_mixer.reset();
	}
}

TEST_F(SkyThreadTest, EffectsAndSpeechPlayWhileTheGameStartsAndStopsThem) {
	SKIP_WITHOUT_SKY_DATA(data);
	ASSERT_TRUE(open(data));
	Sky::Sound sound(_mixer.get(), _disk.get(), 127);
	sound.loadSoundSection(1);
	TestSupport::AudioThread thread(*_audio);
	rounds(100, [&](int i) {
		sound.playSound((uint16)(i % 20), 127, (uint8)(i % 2));
		if (i % 3 == 0)
			sound.fnStopFx();
		if (i % 11 == 0)
			sound.fnPauseFx();
		if (i % 11 == 5)
			sound.fnUnPauseFx();
		if (i % 13 == 0)
			sound.playSpeech((uint16)(i % 5));
		sound.isSpeechPlaying();
		if (i % 17 == 0)
			sound.stopSpeech();
	});
	sound.fnUnPauseFx();
	bool heard = false;
	for (uint16 sample = 0; sample < 40 && !heard; sample++) {
		sound.playSound(sample, 127, 0);
		heard = hears(thread, 200, 100);
	}
	EXPECT_TRUE(heard) << "the effects are silent";
	thread.stop();
	sound.fnStopFx();
	sound.stopSpeech();
}

} // End of anonymous namespace
