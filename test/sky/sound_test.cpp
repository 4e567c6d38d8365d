// Sound effects and speech: the section's sample file, the effect table and its queue, pausing,
// the speech files, and the real release's sounds and speech in the mixer.
#include "sky/sound.h"

#include "common/file.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include "disk_builder.h"
#include "sky_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const uint32 kTableAt = 256;

// A sound file: the driver signature at headerAt, the sample table at byte 256, the samples
// behind it on 16-byte boundaries. loops[i] is sample i's loop length.
std::vector<byte> soundFile(const std::vector<std::vector<byte>> &samples, const std::vector<uint16> &loops = {},
                            uint32 headerAt = 126) {
	std::vector<byte> f(kTableAt + 8 * samples.size(), 0);
	f[headerAt] = 60;
	f[headerAt + 1] = (byte)samples.size();
	f[headerAt + 39] = 141;
	f[headerAt + 40] = 30;
	f[headerAt + 47] = 141;
	f[headerAt + 48] = 54;
	f[headerAt + 49] = (byte)kTableAt;
	f[headerAt + 50] = (byte)(kTableAt >> 8);
	for (size_t i = 0; i < samples.size(); i++) {
		f.resize((f.size() + 15) & ~(size_t)15, 0);
		const uint32 offset = (uint32)(f.size() - kTableAt) / 16;
		byte *row = &f[kTableAt + 8 * i];
		row[0] = (byte)(offset >> 8);
		row[1] = (byte)offset;
		row[2] = (byte)(samples[i].size() >> 8);
		row[3] = (byte)samples[i].size();
		const uint16 loop = i < loops.size() ? loops[i] : 0;
		row[6] = (byte)(loop >> 8);
		row[7] = (byte)loop;
		f.insert(f.end(), samples[i].begin(), samples[i].end());
	}
	return f;
}

// Sample k: 3000 bytes of one value, different for every sample.
std::vector<byte> constantSample(uint32 k, uint32 length = 3000) {
	return std::vector<byte>(length, (byte)(128 + 3 * (k + 1)));
}

// A speech file: the data header (its bytes 12-13 the size with the header) and the samples.
std::vector<byte> speechFile(const std::vector<byte> &samples, int headerSize = -1) {
	std::vector<byte> f(22, 0);
	const uint32 total = headerSize < 0 ? (uint32)(22 + samples.size()) : (uint32)headerSize;
	f[12] = (byte)total;
	f[13] = (byte)(total >> 8);
	f.insert(f.end(), samples.begin(), samples.end());
	return f;
}

class SoundTest : public testing::Test {
protected:
	void SetUp() override {
		_audio = &TestSupport::recordingSystem();
		memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
		Sky::SkyEngine::_systemVars.gameVersion = 372;
		memset(Sky::Logic::_scriptVariables, 0, sizeof(Sky::Logic::_scriptVariables));
		for (uint32 k = 0; k < 30; k++)
			_samples.push_back(constantSample(k));
	}
	void TearDown() override {
		_sound.reset();
		_mixer.reset();
		_disk.reset();
		Common::File::resetDefaultDirectories();
		Sky::SkyEngine::freeAllItems();
	}
	void build() {
		_builder.write(_dir);
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
		_disk.reset(new Sky::Disk((_dir.path() + "/").c_str()));
		_mixer.reset(new Audio::Mixer());
		_sound.reset(new Sky::Sound(_mixer.get(), _disk.get(), 192));
	}
	// The usual disk: section 0's sound file with 30 samples.
	void buildWithSamples(const std::vector<uint16> &loops = {}) {
		_builder.add(60203, soundFile(_samples, loops));
		build();
		_sound->loadSoundSection(0);
	}
	std::vector<int16> mix(uint32 frames) {
		std::vector<int16> out(frames * 2);
		EXPECT_TRUE(_audio->mix((byte *)out.data(), (int)(frames * 4)));
		return out;
	}
	// What the mixer makes of sample k of the test file played at volume on its own.
	std::vector<int16> reference(uint32 k, uint32 volume, uint32 frames = 200) {
		_mixer->stopAll();
		_mixer->playRaw(nullptr, _samples[k].data(), (uint32)_samples[k].size(), 11025, kRawUnsigned, -1,
		                (byte)volume, 0, 0, 0, Audio::Mixer::kSoundTypeEffects);
		std::vector<int16> out = mix(frames);
		_mixer->stopAll();
		return out;
	}
	// The output of whatever the call started.
	template<class F>
	std::vector<int16> outputOf(F f, uint32 frames = 200) {
		_mixer->stopAll();
		f();
		return mix(frames);
	}
	static bool silent(const std::vector<int16> &v) {
		for (int16 x : v)
			if (x)
				return false;
		return true;
	}
	void setScreen(uint32 screen) { Sky::Logic::_scriptVariables[Sky::kVarScreen] = screen; }

	TestSupport::RecordingSystem *_audio;
	TestSupport::TempDir _dir;
	SkyTest::DiskBuilder _builder;
	std::vector<std::vector<byte>> _samples;
	std::unique_ptr<Sky::Disk> _disk;
	std::unique_ptr<Audio::Mixer> _mixer;
	std::unique_ptr<Sky::Sound> _sound;
};

TEST_F(SoundTest, PlaySoundTakesTheSampleAtTwiceTheVolume) {
	buildWithSamples();
	EXPECT_EQ(_sound->sfxCount(), 30);
	const std::vector<int16> expected = reference(3, 0x80);
	EXPECT_FALSE(silent(expected));
	EXPECT_EQ(outputOf([&] { _sound->playSound(3, 0x40, 0); }), expected);
	EXPECT_EQ(outputOf([&] { _sound->playSound(3, 0xC0, 1); }), expected) << "bit 7 of the volume is dropped";
	EXPECT_TRUE(_mixer->isSoundIDActive(1));
	EXPECT_FALSE(_mixer->isSoundIDActive(0));

	// A new sound on a channel replaces the one playing there.
	_mixer->stopAll();
	_sound->playSound(3, 0x40, 0);
	_sound->playSound(4, 0x40, 0);
	const std::vector<int16> got = mix(200);
	EXPECT_EQ(got, reference(4, 0x80));
}

TEST_F(SoundTest, SamplesPastTheCountAreIgnored) {
	buildWithSamples();
	_sound->playSound(29, 0x7F, 0);
	EXPECT_TRUE(_mixer->isSoundIDActive(0));
	for (uint16 sample : {30, 31, 255}) {
		_mixer->stopAll();
		_sound->playSound(sample, 0x7F, 0);
		EXPECT_FALSE(_mixer->isSoundIDActive(0)) << sample;
	}
}

TEST_F(SoundTest, LoopedSamples) {
	// Sample 0 loops whole (loop length = size), 1 loops its last 1000 bytes, 2 has a loop
	// longer than itself, 3 does not loop.
	buildWithSamples({3000, 1000, 5000, 0});
	for (uint16 sample = 0; sample < 4; sample++) {
		_mixer->stopAll();
		_sound->playSound(sample, 0x7F, 0);
		mix(3 * 6000); // three times the sample's length at the output rate
		mix(1);        // an ended channel goes at the next pass
		EXPECT_EQ(_mixer->isSoundIDActive(0), sample != 3) << sample;
	}
}

TEST_F(SoundTest, TheDriverSignatureIsChecked) {
	std::vector<byte> bad = soundFile(_samples);
	bad[126 + 40] = 31;
	_builder.add(60203, bad);
	_builder.add(60207, std::vector<byte>(150, 0)); // too short to hold the signature
	_builder.add(60211, soundFile(_samples, {}, 120)); // the layout of version 109's intro
	build();
	EXPECT_DEATH(_sound->loadSoundSection(0), "Unknown sounddriver version!");
	EXPECT_DEATH(_sound->loadSoundSection(1), "Unknown sounddriver version!");
	EXPECT_DEATH(_sound->loadSoundSection(2), "Unknown sounddriver version!") << "the header is at 126";
}

TEST_F(SoundTest, Version109HeaderPlaces) {
	Sky::SkyEngine::_systemVars.gameVersion = 109;
	_builder.add(60203, soundFile(_samples, {}, 120));
	_builder.add(60207, soundFile(_samples, {}, 124));
	build();
	_sound->loadSoundSection(0);
	EXPECT_EQ(_sound->sfxCount(), 30);
	_sound->loadSoundSection(1);
	EXPECT_EQ(_sound->sfxCount(), 30);
}

TEST_F(SoundTest, AMissingFileLeavesTheSectionSilent) {
	_builder.add(60203, soundFile(_samples));
	build();
	_sound->loadSoundSection(4);
	_sound->playSound(1, 0x7F, 0);
	EXPECT_FALSE(_mixer->isSoundIDActive(0));
}

TEST_F(SoundTest, BadSampleTablesStayInsideTheFile) {
	// The table offset past the file: no sample can be read.
	std::vector<byte> far = soundFile({constantSample(0), constantSample(1)});
	far[126 + 49] = 0xFF;
	far[126 + 50] = 0xFF;
	_builder.add(60203, far);
	// A sample that starts past the file, and one that runs past its end.
	std::vector<byte> rows = soundFile({constantSample(0), constantSample(1)});
	rows[kTableAt + 0] = 0x7F;
	rows[kTableAt + 8 + 2] = 0xFF;
	rows[kTableAt + 8 + 3] = 0xFF;
	_builder.add(60207, rows);
	build();
	_sound->loadSoundSection(0);
	EXPECT_EQ(_sound->sfxCount(), 0);
	_sound->playSound(0, 0x7F, 0);
	EXPECT_FALSE(_mixer->isSoundIDActive(0));

	_sound->loadSoundSection(1);
	_sound->playSound(0, 0x7F, 0);
	EXPECT_FALSE(_mixer->isSoundIDActive(0));
	_sound->playSound(1, 0x7F, 1);
	EXPECT_TRUE(_mixer->isSoundIDActive(1));
	mix(20000); // plays to the end of the file, not past it
	mix(1);
	EXPECT_FALSE(_mixer->isSoundIDActive(1));
}

TEST_F(SoundTest, TheEffectTableChoosesSampleVolumeAndRoom) {
	buildWithSamples();
	const uint32 fx = 192;
	struct Case {
		uint32 sound;
		uint32 screen;
		uint32 musicFlag;
		int sample; // -1: nothing plays
		uint32 tableVolume;
	} cases[] = {
		{278, 25, Sky::kFlagAdlibMusic, 15, 127}, // screen 25 plays sound 394 instead
		{278, 15, Sky::kFlagAdlibMusic, 4, 127},
		{278, 6, Sky::kFlagAdlibMusic, 4, 60},
		{278, 14, Sky::kFlagAdlibMusic, -1, 0}, // no row for this room
		{256, 0, Sky::kFlagAdlibMusic, 5, 50},
		{256, 0, Sky::kFlagMidiMusic, 5, 100},
		{256, 0, 0, 5, fx}, // no music device: the effects volume itself
		{261, 77, Sky::kFlagMidiMusic, 10, 127}, // every room
		{255, 0, Sky::kFlagAdlibMusic, -1, 0},
		{394, 25, Sky::kFlagAdlibMusic, -1, 0}, // only through the substitution
		{395, 0, Sky::kFlagAdlibMusic, -1, 0},
		{274, 0, Sky::kFlagAdlibMusic, -1, 0}, // room 200 never happens
	};
	for (const Case &c : cases) {
		Sky::SkyEngine::_systemVars.flags = c.musicFlag;
		setScreen(c.screen);
		const std::vector<int16> got = outputOf([&] { _sound->fnStartFx(c.sound, 1); });
		if (c.sample < 0) {
			EXPECT_TRUE(silent(got)) << c.sound << " in " << c.screen;
			continue;
		}
		const uint32 volume = (c.tableVolume * fx) >> 8;
		EXPECT_EQ(got, reference((uint32)c.sample, (volume & 0x7F) * 2)) << c.sound << " in " << c.screen;
	}
}

TEST_F(SoundTest, RememberedAndSwitchedOffEffects) {
	buildWithSamples();
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagAdlibMusic;
	setScreen(1);
	_sound->fnStartFx(258, 0); // sample 17, remembered, 127 in room 1
	EXPECT_EQ(_sound->_savedSounds[0], 17 + 256 * ((127 * 192) >> 8));
	EXPECT_EQ(_sound->_savedSounds[1], 0xFFFF);
	_sound->fnStartFx(259, 0); // not remembered: the channel forgets
	EXPECT_EQ(_sound->_savedSounds[0], 0xFFFF);

	_sound->fnStartFx(258, 1);
	Sky::SkyEngine::_systemVars.flags |= Sky::kFlagFxOff;
	_mixer->stopAll();
	_sound->fnStartFx(258, 1);
	EXPECT_EQ(_sound->_savedSounds[1], 0xFFFF) << "switched off, the request still clears the channel";
	EXPECT_FALSE(_mixer->isSoundIDActive(1));

	Sky::SkyEngine::_systemVars.flags &= ~Sky::kFlagFxOff;
	_sound->fnStartFx(258, 0);
	_sound->fnStopFx();
	EXPECT_EQ(_sound->_savedSounds[0], 0xFFFF);
	EXPECT_FALSE(_mixer->isSoundIDActive(0));
}

TEST_F(SoundTest, QueuedEffectsPlayAfterTheirDelay) {
	buildWithSamples();
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagAdlibMusic;
	_sound->fnStartFx(294, 0); // sample 25 after two frames
	EXPECT_FALSE(_mixer->isSoundIDActive(0));
	const Sky::Sound::QueueEntry &q = _sound->fxQueue()[0];
	EXPECT_EQ(q.framesLeft, 2);
	EXPECT_EQ(q.sample, 25);
	_sound->runFxQueue();
	EXPECT_FALSE(_mixer->isSoundIDActive(0));
	_sound->runFxQueue();
	EXPECT_TRUE(_mixer->isSoundIDActive(0));
	const std::vector<int16> got = mix(200);
	EXPECT_EQ(got, reference(25, (((127 * 192) >> 8) & 0x7F) * 2));
	EXPECT_EQ(q.framesLeft, 0);

	// Four entries: a fifth queued effect is dropped.
	for (int i = 0; i < 5; i++)
		_sound->fnStartFx(303, 1); // delay 34, remembered
	int used = 0;
	for (int i = 0; i < Sky::Sound::kNumQueueEntries; i++)
		used += _sound->fxQueue()[i].framesLeft ? 1 : 0;
	EXPECT_EQ(used, 4);
	EXPECT_EQ(_sound->_savedSounds[1], 0xFFFF) << "a queued effect is not remembered";
}

TEST_F(SoundTest, RestoredEffectsAreQueuedAgain) {
	buildWithSamples();
	_sound->_savedSounds[0] = 5 | (0x30 << 8);
	_sound->_savedSounds[1] = 7 | (0x40 << 8);
	_sound->requeueSavedSounds();
	const Sky::Sound::QueueEntry *q = _sound->fxQueue();
	EXPECT_EQ(q[0].framesLeft, 1);
	EXPECT_EQ(q[0].sample, 5);
	EXPECT_EQ(q[0].channel, 0);
	EXPECT_EQ(q[0].volume, 0x30);
	EXPECT_EQ(q[1].framesLeft, 1);
	EXPECT_EQ(q[1].sample, 7);
	EXPECT_EQ(q[1].channel, 1);
	EXPECT_EQ(q[1].volume, 0x40);

	// The section load of the restore keeps them; the next frame plays them.
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagGameRestored;
	_sound->loadSoundSection(0);
	EXPECT_EQ(q[0].framesLeft, 1);
	_sound->runFxQueue();
	EXPECT_TRUE(_mixer->isSoundIDActive(0));
	EXPECT_TRUE(_mixer->isSoundIDActive(1));

	// Only channel 1 remembered: it takes the first entry. (The section load has forgotten
	// both, as stopping the effects does.)
	EXPECT_EQ(_sound->_savedSounds[1], 0xFFFF);
	_sound->_savedSounds[1] = 7 | (0x40 << 8);
	_sound->requeueSavedSounds();
	EXPECT_EQ(q[0].channel, 1);
	EXPECT_EQ(q[1].framesLeft, 0);
	Sky::SkyEngine::_systemVars.flags = 0;
	_sound->loadSoundSection(0);
	EXPECT_EQ(q[0].framesLeft, 0) << "an ordinary section load clears the queue";
}

TEST_F(SoundTest, PausedEffectsAreSilent) {
	buildWithSamples({3000});
	_sound->playSound(0, 0x7F, 0);
	_sound->fnPauseFx();
	EXPECT_TRUE(silent(mix(500)));
	_sound->fnUnPauseFx();
	EXPECT_FALSE(silent(mix(500)));
}

TEST_F(SoundTest, SpeechFilesFromTextNumbers) {
	const uint16 bases[8] = {0, 600, 1100, 2430, 3380, 4530, 5080, 5230};
	for (uint16 section = 0; section < 8; section++)
		EXPECT_EQ(Sky::Sound::speechFileNumber((uint16)(section << 12 | 0x123)), 50000 + bases[section] + 0x123);
	EXPECT_EQ(Sky::Sound::speechFileNumber(8 << 12 | 5), 0) << "no speech for sections above 7";
}

TEST_F(SoundTest, SpeechPlaysAtItsRate) {
	const std::vector<byte> line(11025, 200); // a second at 11,025 Hz
	_builder.add(Sky::Sound::speechFileNumber(0x1007), speechFile(line));
	_builder.add(Sky::Sound::speechFileNumber(20905), speechFile(line));
	_builder.add(Sky::Sound::speechFileNumber(1), speechFile(line, 22 + 30000)); // more than the file
	_builder.add(Sky::Sound::speechFileNumber(2), speechFile(line, 10));         // less than its header
	build();

	EXPECT_FALSE(_sound->playSpeech(0x1007)) << "speech not allowed";
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagAllowSpeech;
	EXPECT_FALSE(_sound->playSpeech(0x1008)) << "no such file";
	EXPECT_FALSE(_sound->playSpeech(0x8005)) << "section 8";
	EXPECT_FALSE(_sound->playSpeech(2));

	// Frames at the output's 22,050 Hz. The mixer lets a sound go once its samples are all
	// read, so the rate converter's read-ahead (512 samples) may be cut from the end.
	struct Case {
		uint16 text;
		uint32 version;
		uint32 frames;
		uint32 slack;
	} cases[] = {{0x1007, 372, 22050, 1024}, {20905, 372, 22050, 1024}, {20905, 368, 11025, 0}, {1, 372, 22050, 1024}};
	for (const Case &c : cases) {
		Sky::SkyEngine::_systemVars.gameVersion = c.version;
		ASSERT_TRUE(_sound->playSpeech(c.text)) << c.text;
		EXPECT_TRUE(_sound->isSpeechPlaying());
		EXPECT_FALSE(silent(mix(100)));
		uint32 frames = 100;
		while (_sound->isSpeechPlaying() && frames < 40000) {
			mix(1);
			frames++;
		}
		EXPECT_LE(frames, c.frames + 1) << c.text << " in version " << c.version;
		EXPECT_GE(frames + c.slack, c.frames) << c.text << " in version " << c.version;
	}

	_sound->playSpeech(0x1007);
	_sound->stopSpeech();
	EXPECT_FALSE(_sound->isSpeechPlaying());
}

// ---- the real release ----

TEST_F(SoundTest, RealSectionSoundsLoadAndPlay) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(data.c_str());
	_disk.reset(new Sky::Disk(data.c_str()));
	_mixer.reset(new Audio::Mixer());
	_sound.reset(new Sky::Sound(_mixer.get(), _disk.get(), 192));
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagAdlibMusic;
	for (uint8 section = 0; section <= 6; section++) {
		_sound->loadSoundSection(section);
		EXPECT_GT(_sound->sfxCount(), 1) << (int)section;
		for (uint16 sample = 0; sample < _sound->sfxCount(); sample++)
			_sound->playSound(sample, 0x7F, sample & 1);
	}
	// Room 15's sound 278 (sample 4 of the first game section) is audible.
	_sound->loadSoundSection(1);
	setScreen(15);
	_sound->fnStartFx(278, 0);
	EXPECT_FALSE(silent(mix(2000)));
}

TEST_F(SoundTest, RealSpeechDecodesAndPlaysAtItsRate) {
	SKIP_WITHOUT_SKY_DATA(data);
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(data.c_str());
	_disk.reset(new Sky::Disk(data.c_str()));
	_mixer.reset(new Audio::Mixer());
	_sound.reset(new Sky::Sound(_mixer.get(), _disk.get(), 192));
	Sky::SkyEngine::_systemVars.gameVersion = _disk->findGameVersion();
	Sky::SkyEngine::_systemVars.flags = Sky::kFlagAllowSpeech;

	// A line of the second text section.
	const uint16 text = 0x1001;
	byte *file = _disk->loadFile(Sky::Sound::speechFileNumber(text));
	ASSERT_NE(file, nullptr);
	const uint32 samples = (uint32)(file[12] | file[13] << 8) - 22;
	free(file);
	ASSERT_GT(samples, 11025u / 4);

	ASSERT_TRUE(_sound->playSpeech(text));
	uint32 frames = 0, loud = 0;
	while (_sound->isSpeechPlaying() && frames < 10 * 22050) {
		for (int16 v : mix(441))
			loud += (v > 512 || v < -512) ? 1 : 0;
		frames += 441;
	}
	// 11,025 Hz samples on a 22,050 Hz output: two frames each (less the converter's
	// read-ahead that the mixer cuts, plus the last pass of 441 frames).
	EXPECT_NEAR((double)frames, 2.0 * samples, 1024.0);
	EXPECT_GT(loud, samples / 8) << "a spoken line, not silence";
}

} // End of anonymous namespace
