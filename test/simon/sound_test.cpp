// Speech and effects: the archives an edition has, each encoding, the speech index, the
// ambient loop and The Feeble Files' sounds in memory.
#include "simon_fixture.h"

#include "simon/sound.h"
#include "sound/mixer.h"
#include "support/recording_system.h"

#include <cstdlib>

using namespace SimonTest;
using namespace SimonData;

namespace {

// Plays speech and effects from archives built for each case and checks the mixer for what comes
// out. sound() writes the archives and makes a Sound, which picks from the files it finds, so a
// case with other files needs a new _data folder as well as a new engine. Speech is checked with
// isSpeechPlaying, effects and the ambient loop by handle with active(); mixFrames pulls output
// from the platform and energy measures it, so that a silent stream does not pass for a playing
// one. No game script is loaded.
class SoundTest : public EngineFixture {
protected:
	Simon::Sound *sound(int row, const std::map<std::string, std::string> &files) {
		writeGame(files);
		Simon::SimonEngine *vm = makeEngine(row);
		vm->_sound = new Simon::Sound(vm, vm->fileNames(), vm->_mixer);
		return vm->_sound;
	}
	Audio::Mixer *mixer() { return _engine->_mixer; }
	// -1 is the handle of a sound that has not been started; it is not handed to the mixer.
	bool active(Audio::SoundHandle h) { return h != -1 && mixer()->isSoundHandleActive(h); }
	// Mixed output frames, left channel.
	std::vector<int16_t> mixFrames(int frames) {
		// Output is interleaved stereo in 16 bits: a frame is two samples or four bytes, so 2048
		// frames take 8192 bytes, and the left channel is at the even indexes.
		std::vector<int16_t> out((size_t)frames * 2);
		_platform->mix((byte *)out.data(), frames * 4);
		std::vector<int16_t> left;
		for (int i = 0; i < frames; i++)
			left.push_back(out[(size_t)i * 2]);
		return left;
	}
	// Sum of absolute values, not of squares. Compared with frames * 500 it asks for a mean level
	// above 500.
	static long energy(const std::vector<int16_t> &s) {
		long e = 0;
		for (int16_t v : s)
			e += labs(v);
		return e;
	}
};

TEST_F(SoundTest, TheArchivesOfAnEdition) {
	const std::string wav = soundArchive({wav8(tone8(100), 22050)});
	const std::string voc = soundArchive({voc8(tone8(100), 22050)});
	const std::string mp3File = mp3(tone(2000), 22050), oggFile = ogg(tone(2000), 22050);
	if (mp3File.empty() || oggFile.empty())
		GTEST_SKIP() << "lame or oggenc missing";
	struct Case {
		int row;
		std::map<std::string, std::string> files;
		const char *voice, *effects; // class names; "index" for the speech index
	} cases[] = {
		{kRowDosCd, {{"SIMON.MP3", soundArchive({mp3File})}, {"SIMON.WAV", wav}, {"EFFECTS.VOC", voc}}, "mp3", "voc"},
		{kRowDosCd, {{"SIMON.OGG", soundArchive({oggFile})}, {"SIMON.VOC", voc}, {"EFFECTS.OGG", soundArchive({oggFile})}}, "ogg", "ogg"},
		{kRowDosCd, {{"SIMON.WAV", wav}, {"SIMON.VOC", voc}, {"EFFECTS.MP3", soundArchive({mp3File})}}, "wav", "mp3"},
		{kRowDosCd, {{"SIMON.VOC", voc}}, "voc", nullptr},
		{kRowSimon2Talkie, {{"voices.idx", voiceIndex({{1, wav8(tone8(50), 22050)}}).idx}, {"SIMON2.WAV", wav}, {"EFFECTS.VOC", voc}}, "index", nullptr},
		{kRowSimon2Talkie, {{"SIMON2.WAV", wav}}, "wav", nullptr},
		{kRowFeeble, {{"VOICES.WAV", wav}}, "wav", nullptr},
		{kRowAmigaCd32, {{"SIMON.MP3", soundArchive({mp3File})}}, nullptr, nullptr},
		{kRowDosFloppy, {{"SIMON.WAV", wav}, {"EFFECTS.VOC", voc}}, nullptr, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.row) + (c.voice ? c.voice : "-"));
		_engine.reset();
		// Files left from the last case could be chosen before those of this one: SIMON.MP3 wins
		// over SIMON.WAV, and OGG and WAV win over VOC.
		_data.reset(new TestSupport::TempDir());
		Simon::Sound *s = sound(c.row, c.files);
		auto kind = [](Simon::BaseSound *b) -> std::string {
			if (!b)
				return "";
			if (dynamic_cast<Simon::MP3Sound *>(b))
				return "mp3";
			if (dynamic_cast<Simon::VorbisSound *>(b))
				return "ogg";
			if (dynamic_cast<Simon::WavSound *>(b))
				return "wav";
			if (dynamic_cast<Simon::VocSound *>(b))
				return "voc";
			return "raw";
		};
		const std::string voice = c.voice ? c.voice : "";
		// With a speech index there is no single speech archive: voice() is null although
		// hasSpeechFile() is true.
		EXPECT_EQ(voice == "index" ? "" : voice, kind(s->voice()));
		EXPECT_EQ(c.voice != nullptr, s->hasSpeechFile());
		EXPECT_EQ(c.effects ? c.effects : "", kind(s->effects()));
		EXPECT_EQ(c.effects != nullptr, s->hasEffectsFile());
	}
}

TEST_F(SoundTest, EveryEncodingPlays) {
	const std::string mp3File = mp3(tone(4000), 22050), oggFile = ogg(tone(4000), 22050);
	int blockAlign = 0;
	struct Case {
		const char *what;
		std::string name, archive;
	} cases[] = {
		{"wav 8-bit", "SIMON.WAV", soundArchive({wav8(tone8(4000), 22050)})},
		{"wav 16-bit", "SIMON.WAV", soundArchive({wav16(tone(4000), 22050)})},
		{"wav IMA ADPCM", "SIMON.WAV", soundArchive({wavImaAdpcm(tone(4000), 22050, &blockAlign)})},
		{"voc", "SIMON.VOC", soundArchive({voc8(tone8(4000), 22050)})},
		{"mp3", "SIMON.MP3", mp3File.empty() ? "" : soundArchive({mp3File})},
		{"ogg", "SIMON.OGG", oggFile.empty() ? "" : soundArchive({oggFile})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.archive.empty())
			continue;
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		Simon::Sound *s = sound(kRowDosCd, {{c.name, c.archive}});
		// Numbers start at 1: the first word of an archive's table is not a sound's offset.
		s->playVoice(1);
		EXPECT_TRUE(s->isSpeechPlaying());
		EXPECT_GT(energy(mixFrames(2048)), 2048L * 500);
		s->stopSpeech();
		EXPECT_FALSE(s->isSpeechPlaying());
	}
}

TEST_F(SoundTest, AdpcmSpeechIsDecoded) {
	// The decoded samples come out as the same tone does from a PCM file.
	const std::vector<int16_t> source = tone(4000, 40, 6000);
	// One source in both encodings, PCM as sound 1 and ADPCM as sound 2, so the outputs can be
	// compared sample by sample.
	Simon::Sound *s = sound(kRowDosCd, {{"SIMON.WAV", soundArchive({wav16(source, 22050), wavImaAdpcm(source, 22050)})}});
	s->playVoice(1);
	const std::vector<int16_t> pcm = mixFrames(1000);
	s->stopSpeech();
	s->playVoice(2);
	const std::vector<int16_t> adpcm = mixFrames(1000);
	long diff = 0;
	// The step size of IMA ADPCM adapts as it goes, so the first 200 frames are not compared. The
	// rest may differ by less than a third of the PCM level.
	for (size_t i = 200; i < 1000; i++)
		diff += labs(pcm[i] - adpcm[i]);
	EXPECT_GT(energy(pcm), 0);
	EXPECT_LT(diff, energy(pcm) / 3);

	// Without a block size the codes cannot be decoded: nothing plays.
	std::string noBlocks = wavImaAdpcm(source, 22050);
	// Bytes 32 and 33 hold the block alignment in a WAV header whose fmt chunk comes first.
	noBlocks[32] = noBlocks[33] = 0;
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	s = sound(kRowDosCd, {{"SIMON.WAV", soundArchive({noBlocks})}});
	s->playVoice(1);
	EXPECT_FALSE(s->isSpeechPlaying());
}

TEST_F(SoundTest, RawSpeechOfTheRoomFiles) {
	// An entry starts with its size as a big-endian long. The second claims 99999 bytes and holds
	// 5.
	Simon::Sound *s = sound(kRowDosCd, {{"ROOM1.VOC", soundArchive({rawEntry(tone8(3000)), be32(99999) + "short"}, true)}});
	s->readVoiceFile("ROOM1.VOC");
	ASSERT_NE(nullptr, dynamic_cast<Simon::RawSound *>(s->voice()));
	s->playVoice(1);
	EXPECT_TRUE(s->isSpeechPlaying());
	EXPECT_GT(energy(mixFrames(1000)), 1000L * 500);
	// A size past the file plays nothing.
	s->stopSpeech();
	s->playVoice(2);
	EXPECT_FALSE(s->isSpeechPlaying());
	// A missing file keeps the archive.
	s->readVoiceFile("ROOM2.VOC");
	EXPECT_NE(nullptr, s->voice());
}

TEST_F(SoundTest, TableSizesAndBounds) {
	// A table-size word of 0 stands for 40000 bytes of table.
	std::string big(50000, '\x80');
	// The first word and sound 1's offset, which also gives the table size, are 0; the rest of the
	// table is filler.
	memcpy(&big[0], "\0\0\0\0\0\0\0\0", 8);
	const std::string sound1 = wav8(tone8(100), 22050);
	big.replace(40000, sound1.size(), sound1);
	const std::string offset = le32(40000);
	big.replace(4, 4, offset);
	big.replace(4, 4, std::string(4, '\0'));
	// A table word takes four bytes, so sound 2 has its offset at byte 8. It points to 40000,
	// right behind the table.
	big.replace(8, 4, offset);
	Simon::Sound *s = sound(kRowDosCd, {{"SIMON.WAV", big}});
	ASSERT_NE(nullptr, s->voice());
	// 40000 / 4 = 10000 words; as they are numbered from 0, 10000 is the first number past them.
	EXPECT_EQ(10000u, s->voice()->count());
	s->playVoice(2);
	EXPECT_TRUE(s->isSpeechPlaying());
	s->stopSpeech();
	// Numbers past the table play nothing.
	for (uint n : {10000u, 20000u, 0xFFFFFFFFu}) {
		s->playVoice(n);
		EXPECT_FALSE(s->isSpeechPlaying()) << n;
	}
	// An offset past the file: nothing.
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	std::string archive = soundArchive({wav8(tone8(100), 22050), wav8(tone8(100), 22050)});
	// Byte 8 is the offset of sound 2, now far past the end of the file.
	archive.replace(8, 4, le32(999999));
	s = sound(kRowDosCd, {{"SIMON.WAV", archive}});
	s->playVoice(2);
	EXPECT_FALSE(s->isSpeechPlaying());
	// A table larger than its file is refused.
	_engine.reset();
	_data.reset(new TestSupport::TempDir());
	// The first sound's offset says the table is 400 bytes long, but the file has 10. The table is
	// read while the Sound is made, so that is the call that dies.
	EXPECT_DEATH(sound(kRowDosCd, {{"SIMON.WAV", le32(0) + le32(400) + "xx"}}), "Can't read offsets");
}

TEST_F(SoundTest, CompressedEntriesRunToTheNextOffset) {
	const std::string a = mp3(tone(3000), 22050);
	if (a.empty())
		GTEST_SKIP() << "lame missing";
	// Empty entries share the next one's offset; the last entry runs to the file's end.
	Simon::Sound *s = sound(kRowDosCd, {{"SIMON.MP3", soundArchive({a, "", "", a})}});
	for (uint n : {1u, 4u}) {
		s->playVoice(n);
		EXPECT_TRUE(s->isSpeechPlaying()) << n;
		EXPECT_GT(energy(mixFrames(1500)), 1500L * 300) << n;
	}
	// Sounds 2 and 3 are empty and have the offset of sound 4, so number 2 finds the data of 4.
	s->playVoice(2);
	EXPECT_TRUE(s->isSpeechPlaying());
}

TEST_F(SoundTest, SpeechIndexSwitchesFiles) {
	// The number in each pair is the speech file: sounds 1 and 2 are in file 1, sound 3 in file 2,
	// and sound 4 in file 3, which is not written below.
	VoiceIndex vi = voiceIndex({{1, wav8(tone8(3000), 22050)}, {1, wav8(tone8(3000), 22050)}, {2, wav8(tone8(3000), 22050)},
	                            {3, wav8(tone8(3000), 22050)}});
	std::map<std::string, std::string> files = {{"voices.idx", vi.idx}, {"EFFECTS.DAT", soundArchive({wav8(tone8(8000), 11025)})}};
	files["voices1.dat"] = vi.files[1];
	files["voices/voices2.dat"] = vi.files[2];
	Simon::Sound *s = sound(kRowSimon2Talkie, files);
	EXPECT_TRUE(s->hasSpeechFile());
	s->readSfxFile("EFFECTS.DAT");
	s->playVoice(1);
	EXPECT_EQ(1u, s->lastVoiceFile());
	s->playEffect(1);
	const Audio::SoundHandle effect = s->effectsHandle();
	EXPECT_TRUE(active(effect));
	// The same file: the effect goes on.
	s->playVoice(2);
	EXPECT_TRUE(s->isSpeechPlaying());
	EXPECT_TRUE(active(effect));
	// Another file: every sound stops first.
	s->playVoice(3);
	EXPECT_EQ(2u, s->lastVoiceFile());
	EXPECT_FALSE(active(effect));
	EXPECT_TRUE(s->isSpeechPlaying());
	// A file that is missing is not taken as open.
	s->playVoice(4);
	EXPECT_EQ(2u, s->lastVoiceFile());
	// 5 is past the four sounds of the index and 0 is before the first; both calls just have to
	// return.
	s->playVoice(5);
	s->playVoice(0);
}

TEST_F(SoundTest, EffectsAndTheAmbientLoop) {
	Simon::Sound *s = sound(kRowDosCd, {{"EFFECTS.VOC", soundArchive({voc8(tone8(3000), 11025), voc8(tone8(3000), 11025)})}});
	s->playEffect(1);
	const Audio::SoundHandle first = s->effectsHandle();
	s->playEffect(2);
	// A new effect takes the handle; the old one plays on.
	EXPECT_NE(first, s->effectsHandle());
	EXPECT_TRUE(active(first));
	EXPECT_TRUE(active(s->effectsHandle()));

	s->playAmbientSound(1);
	const Audio::SoundHandle ambient = s->ambientHandle();
	EXPECT_TRUE(active(ambient));
	// The same number again is taken as already playing, so the loop is not started anew and keeps
	// its handle.
	s->playAmbientSound(1);
	EXPECT_EQ(ambient, s->ambientHandle());
	// Pausing stops the loop in the mixer but keeps its number as wanted. Resuming starts it from
	// that number, hence the new handle.
	s->pauseAmbient(true);
	EXPECT_FALSE(active(ambient));
	EXPECT_EQ(1u, s->ambientPlaying());
	s->playAmbientSound(1); // still wanted: nothing
	s->pauseAmbient(false);
	EXPECT_TRUE(active(s->ambientHandle()));
	EXPECT_NE(ambient, s->ambientHandle());

	// While effects are paused a new one is not started: the handle stays that of the last effect.
	s->pauseEffects(true);
	const Audio::SoundHandle last = s->effectsHandle();
	s->playEffect(1);
	EXPECT_EQ(last, s->effectsHandle());
	s->stopAllSounds();
	EXPECT_EQ(0u, s->ambientPlaying());
	EXPECT_FALSE(active(s->ambientHandle()));
}

TEST_F(SoundTest, EffectsFilesOfTheTables) {
	// Simon 1 on Windows reads one per tables file; numbers 1 and 30 may be missing quietly.
	Simon::Sound *s = sound(kRowWindowsCd, {{"SFXXXX02", soundArchive({wav8(tone8(100), 22050)})}});
	// A missing file is reported on stderr, so the captured text shows which numbers are let pass.
	testing::internal::CaptureStderr();
	s->readSfxFile("SFXXXX01");
	s->readSfxFile("SFXXXX30");
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	testing::internal::CaptureStderr();
	s->readSfxFile("SFXXXX05");
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("readSfxFile: Can't load sfx file SFXXXX05"));
	s->readSfxFile("SFXXXX02");
	EXPECT_NE(nullptr, dynamic_cast<Simon::WavSound *>(s->effects()));

	// Simon 2: a block of the game archive, WAV on Windows, VOC elsewhere.
	for (int row : {(int)kRowSimon2Talkie, (int)kRowSimon2Windows}) {
		_engine.reset();
		_data.reset(new TestSupport::TempDir());
		const std::string effect = row == kRowSimon2Windows ? wav8(tone8(100), 11025) : voc8(tone8(100), 11025);
		// Eight bytes before the table, since the block lies inside a larger file: its offsets
		// count from the block's start and not from the file's.
		writeGame({{"SIMON2.GME", std::string(8, 'x') + soundArchive({effect})}});
		Simon::SimonEngine *vm = makeEngine(row);
		vm->_sound = new Simon::Sound(vm, vm->fileNames(), vm->_mixer);
		Common::File *file = new Common::File();
		ASSERT_TRUE(file->open("SIMON2.GME"));
		vm->_gameFile = file;
		vm->_sound->loadEffectsTable(file, 8);
		if (row == kRowSimon2Windows)
			EXPECT_NE(nullptr, dynamic_cast<Simon::WavSound *>(vm->_sound->effects()));
		else
			EXPECT_NE(nullptr, dynamic_cast<Simon::VocSound *>(vm->_sound->effects()));
		vm->_sound->playEffect(1);
		EXPECT_TRUE(active(vm->_sound->effectsHandle()));
	}
}

TEST_F(SoundTest, FeebleSoundsInMemory) {
	Simon::Sound *s = sound(kRowFeeble, {});
	std::string block = soundBlock({wav16(tone(2000), 22050), wav8(tone8(2000), 22050)});
	const byte *data = (const byte *)block.data();
	// Numbers start at 0 in these blocks, unlike the archives above; the last argument sends the
	// sound to the ambient loop instead of the effects.
	s->playSoundData(data, block.size(), 1, 0, 0, false);
	EXPECT_TRUE(active(s->effectsHandle()));
	// Sound 0 is also "no ambient sound": wanted already, never started.
	s->playSoundData(data, block.size(), 0, 0, 0, true);
	EXPECT_FALSE(active(s->ambientHandle()));
	s->playSoundData(data, block.size(), 1, 0, 0, true);
	EXPECT_TRUE(active(s->ambientHandle()));
	EXPECT_EQ(1u, s->ambientPlaying());
	// Paused effects still let the ambient sound start.
	s->stopAllSounds();
	s->pauseEffects(true);
	s->playSoundData(data, block.size(), 1, 0, 0, false);
	EXPECT_FALSE(active(s->effectsHandle()));
	s->playSoundData(data, block.size(), 1, 0, 0, true);
	EXPECT_TRUE(active(s->ambientHandle()));
	EXPECT_EQ(1u, s->ambientPlaying());
	s->pauseEffects(false);

	// A number past the table, a RIFF size past the block, an offset to no WAV.
	const Audio::SoundHandle before = s->effectsHandle();
	s->playSoundData(data, block.size(), 2, 0, 0, false);
	s->playSoundData(data, block.size(), 1000000, 0, 0, false);
	EXPECT_EQ(before, s->effectsHandle());
	std::string grown = block;
	// The table has two 4-byte offsets, so the first WAV starts at 8, and its RIFF size follows
	// the 4-byte tag, at 12. The size reaches past the block, yet the sound still plays.
	grown.replace(8 + 4, 4, le32(0x7FFFFFF0));
	s->playSoundData((const byte *)grown.data(), grown.size(), 0, 0, 0, false);
	EXPECT_TRUE(active(s->effectsHandle()));
	std::string wild = block;
	// Offset 2 points into the table itself, where there is no RIFF tag.
	wild.replace(0, 4, le32(2));
	EXPECT_DEATH(s->playSoundData((const byte *)wild.data(), wild.size(), 0, 0, 0, false), "playSoundData: Not a valid WAV data");
}

} // End of anonymous namespace
