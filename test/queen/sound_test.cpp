// Sound effects and speech samples: the factory, names and the effect handle.
#include "queen/sound.h"

#include "common/file.h"
#include "queen/music.h"
#include "queen/resource.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/mixer.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

// Checks which driver the engine picks for sound and what its effect, speech and song calls leave
// behind. The fixture's tests build a game folder from entries held in memory, start an engine
// harness on its path and then work through sound(). The folder must outlive the harness, so the
// harness goes first whenever either is replaced. The folder's compression number and the
// harness's audio flag together decide the driver class. The test outside the fixture uses the
// real data, when there is some, and compares the decoded length of a speech entry with a count of
// its frame headers.
class QueenSound : public ::testing::Test {
protected:
	// May be called several times in one test. The old engine is destroyed first, since replacing
	// the folder destroys the one it was started on.
	void make(uint8_t compression, bool audio) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		// Filler where the header of a raw sample goes, then 2000 equal bytes as the sample
		// itself.
		std::string sb(110, 'h');
		sb += std::string(2000, (char)0x90);
		// The entry of effect 1: effect numbers start at 1, so playSfx(1) takes _sfxName[0],
		// "116Bssss".
		e["116BSSSS.SB"] = sb;
		// The entry that playSpeech("JOE  10 ") arrives at: its three spaces become zeros, which
		// gives JOE00100.
		e["JOE00100.SB"] = sb;
		e["AQ.RL"] = makeMusicFile(106);
		folder.reset(new GameFolder(e, "CEM10", compression));
		harness.reset(new EngineHarness(folder->dir.path(), audio));
	}
	void TearDown() override { harness.reset(); }
	// Asks the current engine each time, as make() replaces it. Valid only once a harness exists.
	Queen::Sound *sound() { return harness->engine->sound(); }

	// Declared before the harness, so that it is destroyed after it: members go in reverse order.
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

// Compression 0 gives SBSound when audio is on; without audio it gives the silent driver, whose
// effect handle stays at -1.
TEST_F(QueenSound, SilentWithoutAudio) {
	make(0, false);
	EXPECT_NE(nullptr, dynamic_cast<Queen::SilentSound *>(sound()));
	sound()->playSfx(1, false);
	EXPECT_EQ(-1, sound()->sfxHandle());
}

TEST_F(QueenSound, FactoryByCompression) {
	make(0, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::SBSound *>(sound()));
	make(1, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::MP3Sound *>(sound()));
	make(2, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::OGGSound *>(sound()));
	// The capture has to start before make(), because the message is written while the engine
	// starts up.
	testing::internal::CaptureStderr();
	make(3, true);
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find("Using FLAC compressed datafile, but FLAC support not compiled in"));
	// Audio is on here, yet a format without a decoder in the build ends in the silent driver.
	EXPECT_NE(nullptr, dynamic_cast<Queen::SilentSound *>(sound()));
	testing::internal::CaptureStderr();
	make(9, true);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Unknown compression type"));
}

TEST_F(QueenSound, EffectsAndSpeechFromRawSamples) {
	make(0, true);
	EXPECT_STREQ("116Bssss", Queen::Sound::_sfxName[0]);
	// Index 135 belongs to effect 136; ShortRawSamplesAreRefused shows that 137 is past the table.
	EXPECT_STREQ("1034ssss", Queen::Sound::_sfxName[135]);

	// a missing sample is no error
	sound()->playSpeech("NOSUCH", true);
	EXPECT_FALSE(sound()->speechSfxExists());

	sound()->playSfx(1, false);
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
	// The flag belongs to speech: an effect that was found and started leaves it as the failed
	// playSpeech() set it.
	EXPECT_FALSE(sound()->speechSfxExists());

	// spaces among the first 8 characters become '0'
	sound()->playSpeech("JOE  10 ", true);
	EXPECT_TRUE(sound()->speechSfxExists());
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->speechHandle()));

	// the next sample on a handle waits for the one playing there: let it play out
	byte buf[4096];
	// Mixing moves the playback on. The limit of 64 blocks, 262,144 bytes in all, keeps a sound
	// that never ends from hanging the test; the check after the loop tells the two ways out
	// apart.
	for (int i = 0; i < 64 && harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()); ++i)
		harness->system.mix(buf, sizeof(buf));
	EXPECT_FALSE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
	sound()->playSfx(1, false);
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
}

TEST_F(QueenSound, SwitchesSilence) {
	make(0, true);
	sound()->sfxToggle(false);
	sound()->playSpeech("JOE  10 ", true); // effects off silence speech too
	EXPECT_EQ(-1, sound()->speechHandle());
	sound()->sfxToggle(true);
	// Effects are on again, so this time the speech switch alone keeps the sample from playing.
	sound()->speechToggle(false);
	sound()->playSpeech("JOE  10 ", true);
	EXPECT_EQ(-1, sound()->speechHandle());
	// Effects are on here, so the -1 comes from the number 0 itself.
	sound()->playSfx(0, false);
	EXPECT_EQ(-1, sound()->sfxHandle());
}

TEST_F(QueenSound, SongsThroughTheTuneTables) {
	// No audio is needed: the checks read the player's queue and flags, not its output.
	make(1, false);
	Queen::MusicPlayer *player = harness->engine->music()->player();
	sound()->musicToggle(true);
	// song 1 queues tune list 0: song 32 (31 in the file's numbering), looping
	sound()->playSong(1);
	// This keeps the song number as it was asked for, not the tune list (0) or the queue entry
	// (31).
	EXPECT_EQ(1, sound()->lastOverride());
	EXPECT_EQ(31, player->queueEntry(0));
	EXPECT_TRUE(player->looping());
	// song 3 queues tune list 2, the built-in list in random order
	sound()->playSong(3);
	EXPECT_EQ(3, sound()->lastOverride());
	EXPECT_TRUE(player->randomLoop());
	EXPECT_EQ(12, player->queueSize());

	// numbers past the song table are refused; nothing changes
	testing::internal::CaptureStderr();
	sound()->playSong(2000);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("no song 2000"));
	EXPECT_EQ(3, sound()->lastOverride());

	// music off: no song starts
	sound()->musicToggle(false);
	sound()->playSong(5);
	EXPECT_EQ(3, sound()->lastOverride());

	// a song of 0 or below stops the music
	sound()->musicToggle(true);
	sound()->playSong(0);
	EXPECT_FALSE(player->isPlaying());
}

TEST_F(QueenSound, DemoSong17StopsTheMusic) {
	harness.reset();
	std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "PE100");
	std::string jas = makeJas(smallWorld(), "PE100", true);
	// Cuts or pads the data to a fixed length, so that the version text starts at offset 72104
	// whatever makeJas() returned.
	jas.resize(72104);
	jas += "PE100";
	// Added on its own, since appending the literal stops before its terminating zero.
	jas += '\0';
	e["QUEEN.JAS"] = jas;
	folder.reset(new GameFolder(e, "PE100", 1));
	harness.reset(new EngineHarness(folder->dir.path()));
	sound()->musicToggle(true);
	sound()->playSong(2);
	EXPECT_EQ(2, sound()->lastOverride());
	sound()->playSong(17);
	// Still 2: song 17 stops the music without being recorded as the last song.
	EXPECT_EQ(2, sound()->lastOverride());
	EXPECT_FALSE(harness->engine->music()->player()->isPlaying());
}

TEST_F(QueenSound, ShortRawSamplesAreRefused) {
	harness.reset();
	std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
	e["116BSSSS.SB"] = std::string(60, 'h'); // shorter than its header
	folder.reset(new GameFolder(e, "CEM10", 0));
	harness.reset(new EngineHarness(folder->dir.path(), true));
	testing::internal::CaptureStderr();
	sound()->playSfx(1, false);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("holds no samples"));
	EXPECT_EQ(-1, sound()->sfxHandle());
	// effect numbers past the table
	testing::internal::CaptureStderr();
	sound()->playSfx(137, false);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("no sound effect 137"));
}

// A speech entry of the real data: MPEG-2.5 Layer III, 11,025 Hz mono.
TEST(QueenSoundRealData, SpeechDecodesToItsLength) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "no Queen game data";
	EngineHarness h(dir, true);
	Queen::Resource *res = h.engine->resource();
	const char *name = "020001P2.SB";
	ASSERT_TRUE(res->fileExists(name));

	// the frame count, from the frame headers of the entry itself
	uint32 size = 0;
	Common::File *f = res->giveCompressedSound(name, &size);
	ASSERT_NE(nullptr, f);
	// Counting the frames moves the file position, so the start is kept for the decoder.
	const uint32 start = f->pos();
	std::string bytes(size, '\0');
	ASSERT_EQ(size, f->read(&bytes[0], size));
	// Bit rates in kbit/s by the four-bit index in the header. The zeros at both ends stand for
	// indexes that give no usable frame length, and the loop refuses them.
	static const int kBitrates[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
	uint32 frames = 0;
	for (size_t p = 0; p + 4 <= bytes.size();) {
		const uint8_t *b = (const uint8_t *)bytes.data() + p;
		// A header starts with eleven set bits: 0xFF and the top three bits of the next byte.
		// Anything else is passed over a byte at a time.
		if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
			++p;
			continue;
		}
		ASSERT_EQ(0x00, (b[1] >> 3) & 3) << "MPEG-2.5";
		ASSERT_EQ(0x01, (b[1] >> 1) & 3) << "Layer III";
		ASSERT_EQ(0, (b[2] >> 2) & 3) << "11,025 Hz";
		ASSERT_EQ(3, b[3] >> 6) << "mono";
		const int bitrate = kBitrates[b[2] >> 4];
		ASSERT_GT(bitrate, 0);
		// Steps over the whole frame, so that its audio bytes are not searched for headers. At 16
		// kbit/s that is 72 * 16000 / 11025 = 104 bytes, and one more if the padding bit is set.
		p += 72 * bitrate * 1000 / 11025 + ((b[2] >> 1) & 1);
		++frames;
	}
	// Guards the comparison below, which would also hold if no frame were found and nothing
	// decoded.
	ASSERT_GT(frames, 10u);

	f->seek(start, SEEK_SET);
	std::unique_ptr<AudioStream> stream(makeMP3Stream(f, size));
	ASSERT_TRUE(stream);
	EXPECT_EQ(11025, stream->getRate());
	EXPECT_FALSE(stream->isStereo());
	int16 buf[4096];
	uint32 samples = 0;
	int n;
	while ((n = stream->readBuffer(buf, 4096)) > 0)
		samples += n;
	// Each frame holds 576 samples; the decoder may differ by two frames, 1152 samples, at the
	// ends.
	EXPECT_NEAR((double)frames * 576, (double)samples, 576.0 * 2) << frames << " frames";

	// and through the game's speech call
	h.engine->sound()->speechToggle(true);
	h.engine->sound()->playSpeech("020001P2", true);
	EXPECT_TRUE(h.engine->sound()->speechSfxExists());
	EXPECT_TRUE(h.engine->_mixer->isSoundHandleActive(h.engine->sound()->speechHandle()));
}
