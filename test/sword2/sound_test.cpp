// The sound manager: the effect queue with its delays, loops, chances, volumes and pans;
// the sample clusters and their own delta encoding; music through the premix with its
// fades, loops and cross-fades; the speech channel.
#include "common/file.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/sound.h"

#include "support/audio_thread.h"
#include "support/sword2/audio.h"
#include "support/test_util.h"
#include "sword2_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Sword2Test {
namespace sound_test {

using namespace Sword2Data;
using Sword2::Sound;

const uint32 kFx = 600, kBadFx = 601, kNotWav = 602;

// Sound time moves on only as the mixer's output is pulled, so a test decides how far an effect or
// a piece has got between two checks. The audio thread test at the end is the exception, since
// there another thread does the mixing.
class Sword2SoundTest : public Sword2Fixture {
protected:
	Game game() {
		Game g = smallGame();
		g.add(kFx, kWav, "beep", wavFile(squareWave(2205, 8000)));
		Bytes bad = wavFile(squareWave(100, 8000));
		// Byte 8 follows the RIFF tag and its four-byte size, so the chunk structure stays intact
		// and just the form type is wrong.
		bad[8] = 'X'; // no WAVE
		g.add(kBadFx, kWav, "broken", bad);
		g.add(kNotWav, kText, "not a wav", textPayload({{0, "x"}}));
		return g;
	}
	Sound &sound() { return *_engine->_sound; }
	// frames stereo frames of the mixer's output.
	std::vector<int16_t> pull(int frames) {
		std::vector<int16_t> out(frames * 2);
		// The mixer is given a length in bytes: a frame is two 16-bit values, so four bytes.
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out.data(), frames * 4);
		return out;
	}
	// Counts single values, not frames, so a loud stereo frame adds two. A value exactly at the
	// threshold is not loud.
	static int loud(const std::vector<int16_t> &v, int threshold = 64) {
		int n = 0;
		for (int16_t s : v)
			n += s > threshold || s < -threshold;
		return n;
	}
	// Pulls up to ms milliseconds of sound, in 10 ms steps, until pred holds.
	template <class P> bool pullUntil(int ms, P pred) {
		// The condition is tested before each pull, so one that already holds consumes no sound.
		// At 22050 Hz, 220 frames are just under 10 ms.
		for (int t = 0; t < ms; t += 10) {
			if (pred())
				return true;
			pull(220);
		}
		// The last pull may have made the condition true, so it is tested once more after the time
		// is up.
		return pred();
	}
};

TEST_F(Sword2SoundTest, QueuedEffectsScaleTheScriptsVolumeAndPan) {
	start(game());
	// Scripts give volume as 0 to 16 and pan as -16 to 16; both are clamped, then scaled and
	// truncated towards zero. Volume 8 gives 8 * 255 / 16 = 127, pan -1 gives -127 / 16 = -7, and
	// 17 and 40 count as 16.
	const struct {
		int32 volume, pan;
		uint8 wantVolume;
		int8 wantPan;
	} cases[] = {{16, 16, 255, 127}, {8, -1, 127, -7}, {0, -16, 0, -127}, {17, 0, 255, 0}, {-3, 40, 0, 127}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.volume);
		sound().queueFx(kFx, Sword2::kFxSpot, 0, c.volume, c.pan);
		// queueFx reports the chosen slot through the script variable, not through a return value.
		const int32 slot = _engine->_logic->readVar(Sword2::kVarResult);
		EXPECT_EQ(sound().fxEntry(slot).volume, c.wantVolume);
		EXPECT_EQ(sound().fxEntry(slot).pan, c.wantPan);
		EXPECT_EQ(sound().stopFx(slot), Sword2::kSoundOk);
	}
}

TEST_F(Sword2SoundTest, TheQueueHoldsThirtyTwoAndIndexesAreChecked) {
	start(game());
	// The queue is not updated in this loop, so the entries pile up and the slots are handed out
	// in order from 0.
	for (int i = 0; i < Sound::kFxQueueSize; i++) {
		sound().queueFx(kFx, Sword2::kFxLoop, 0, 8, 0);
		EXPECT_EQ(_engine->_logic->readVar(Sword2::kVarResult), i);
	}
	// A marker value, to show that a refused effect leaves the script's result variable as it was.
	_engine->_logic->writeVar(Sword2::kVarResult, -5);
	const std::string err = TestSupport::captureStderr([&] { sound().queueFx(kFx, Sword2::kFxSpot, 0, 8, 0); });
	EXPECT_NE(err.find("No free slot in FX queue"), std::string::npos);
	EXPECT_EQ(_engine->_logic->readVar(Sword2::kVarResult), -5);

	// Just below and just above the valid range 0 to 31, then values far outside it.
	for (int32 index : {-1, 32, 1000, INT32_MIN}) {
		EXPECT_EQ(sound().stopFx(index), Sword2::kSoundErrFxNotOpen);
		EXPECT_EQ(sound().setFxVolumeAndPan(index, 8, 0), Sword2::kSoundErrFxNotOpen);
	}
	sound().stopAllFx();
	for (int i = 0; i < Sound::kFxQueueSize; i++)
		EXPECT_EQ(sound().fxEntry(i).resource, 0u);
	// An index within range whose entry is empty gives the same error as one out of range.
	EXPECT_EQ(sound().stopFx(3), Sword2::kSoundErrFxNotOpen);
}

TEST_F(Sword2SoundTest, ASpotEffectWaitsItsDelayPlaysAndFreesItsEntry) {
	start(game());
	sound().queueFx(kFx, Sword2::kFxSpot, 2, 16, 0);
	// With a delay of 2, two updates count down and leave the type alone; the third starts the
	// sound.
	for (int i = 0; i < 2; i++) {
		sound().updateFxQueue();
		EXPECT_EQ(sound().fxEntry(0).type, Sword2::kFxSpot);
	}
	EXPECT_EQ(loud(pull(512)), 0);
	sound().updateFxQueue();
	EXPECT_EQ(sound().fxEntry(0).type, Sword2::kFxSpotPlaying);
	EXPECT_GT(loud(pull(512)), 100);
	// 2205 samples: a tenth of a second; the mixer lets the channel go at its next pass.
	pull(4000);
	// By now 4512 frames have been pulled, well past the 2205 of the effect. This short extra pass
	// lets the mixer release the channel, without which the next update would still find the
	// effect playing.
	pull(16);
	sound().updateFxQueue();
	EXPECT_EQ(sound().fxEntry(0).resource, 0u);
}

TEST_F(Sword2SoundTest, VolumeAndPanChangesClampAndKeepThePanFor255) {
	start(game());
	sound().queueFx(kFx, Sword2::kFxLoop, 0, 4, 8);
	sound().updateFxQueue();
	// Volume 20 is clamped to 16, so 255. A pan of 255 is no position but a request to keep the
	// present one, here 8 * 127 / 16 = 63.
	EXPECT_EQ(sound().setFxVolumeAndPan(0, 20, 255), Sword2::kSoundOk);
	EXPECT_EQ(sound().fxEntry(0).volume, 255);
	EXPECT_EQ(sound().fxEntry(0).pan, 8 * 127 / 16);
	EXPECT_EQ(sound().setFxVolumeAndPan(0, 0, -16), Sword2::kSoundOk);
	EXPECT_EQ(sound().fxEntry(0).pan, -127);
	EXPECT_EQ(loud(pull(512)), 0);
}

TEST_F(Sword2SoundTest, ReverseStereoTurnsEveryPanOnce) {
	start(game());
	sound().queueFx(kFx, Sword2::kFxLoop, 0, 8, 8);
	sound().updateFxQueue();
	sound().setReverseStereo(true);
	EXPECT_EQ(sound().fxEntry(0).pan, -(8 * 127 / 16));
	// Setting the same state again must not turn the pan back: it stays at -63.
	sound().setReverseStereo(true);
	EXPECT_EQ(sound().fxEntry(0).pan, -(8 * 127 / 16));
	// A looped effect at full right, reversed, sounds on the left.
	sound().setFxVolumeAndPan(0, 16, 16);
	const std::vector<int16_t> out = pull(512);
	int left = 0, right = 0;
	// The output is interleaved, left value first, so even indexes are left and odd ones right.
	for (size_t i = 0; i < out.size(); i += 2) {
		left += out[i] != 0;
		right += out[i + 1] != 0;
	}
	EXPECT_GT(left, 100);
	EXPECT_EQ(right, 0);
}

TEST_F(Sword2SoundTest, ARandomEffectWithNoChanceParameterFiresWheneverItHasEnded) {
	start(game());
	sound().queueFx(kFx, Sword2::kFxRandom, 0, 16, 0);
	int plays = 0;
	for (int i = 0; i < 20; i++) {
		// A start shows as a handle that is idle before the update and active after it. The effect
		// lasts 2205 frames and a round pulls 1500, so it is still busy after one round and a new
		// start comes every few rounds. Five starts in twenty rounds is a loose lower bound.
		const bool before = _engine->_mixer->isSoundHandleActive(sound().fxEntry(0).handle);
		sound().updateFxQueue();
		const bool after = _engine->_mixer->isSoundHandleActive(sound().fxEntry(0).handle);
		plays += !before && after;
		pull(1500);
	}
	EXPECT_GE(plays, 5);
	EXPECT_EQ(sound().fxEntry(0).type, Sword2::kFxRandom);
}

TEST_F(Sword2SoundTest, BrokenOrMutedEffectsPlayNothingAndStillMoveOn) {
	start(game());
	std::string err = TestSupport::captureStderr([&] {
		sound().queueFx(kBadFx, Sword2::kFxSpot, 0, 16, 0);
		sound().updateFxQueue();
	});
	EXPECT_NE(err.find("playFX: Not a valid WAV file"), std::string::npos);
	// The entry counts as playing although nothing was started. The next update finds no active
	// channel and frees it, so a broken resource does not hold its slot for good.
	EXPECT_EQ(sound().fxEntry(0).type, Sword2::kFxSpotPlaying);
	sound().updateFxQueue();
	EXPECT_EQ(sound().fxEntry(0).resource, 0u);

	Audio::SoundHandle h = -1;
	byte garbage[60];
	memset(garbage, 0x52, sizeof(garbage));
	// The lengths run from nothing, through a bare tag, the 12-byte RIFF header and a plain
	// 44-byte WAV header, up to the whole buffer.
	for (uint32 len : {0u, 4u, 12u, 44u, 60u})
		EXPECT_EQ(sound().playFX(&h, garbage, len, 255, 0, false, Audio::Mixer::kSoundTypeEffects), Sword2::kSoundErrBadWav);

	sound().setSfxMuted(true);
	sound().queueFx(kFx, Sword2::kFxSpot, 0, 16, 0);
	sound().updateFxQueue();
	EXPECT_EQ(loud(pull(512)), 0);
	// Just 512 of the effect's 2205 frames have been pulled, yet the entry is freed: a muted
	// effect does not wait out its length.
	sound().updateFxQueue();
	EXPECT_EQ(sound().fxEntry(0).resource, 0u);
}

// ---- clusters ----

class Sword2ClusterTest : public Sword2SoundTest {
protected:
	// The file search is narrowed to the test's own directory, so the clusters written by put()
	// are the ones that get opened.
	void SetUp() override {
		Sword2SoundTest::SetUp();
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(dir().c_str());
	}
	void TearDown() override {
		// The cluster structs keep their files open between decodes, so they are closed here
		// before the base fixture tears down.
		for (Sword2::ClusterFile &cf : _clusters)
			Sword2::closeCluster(&cf);
		Common::File::resetDefaultDirectories();
		Sword2SoundTest::TearDown();
	}
	// A failed ASSERT leaves this function but not the calling test, which goes on and fails at
	// its next use of the file.
	void put(const std::string &name, const Bytes &b) { ASSERT_TRUE(writeFile(dir() + "/" + name, b)); }
	// All the samples of entry id of the speech cluster, or none.
	bool decode(uint32 id, Samples &out, uint32 *count = nullptr, int cd = 1) {
		out.clear();
		// The stream belongs to the caller and is deleted below, while the cluster stays open in
		// _clusters[0] for the next call.
		AudioStream *s = Sword2::openClusterSample(&_clusters[0], "speech", cd, id, count);
		if (!s)
			return false;
		int16 buf[1000];
		int n;
		while ((n = s->readBuffer(buf, 1000)) > 0)
			out.insert(out.end(), buf, buf + n);
		delete s;
		return true;
	}
	Sword2::ClusterFile _clusters[2];
};

// The first two bytes are a little-endian sample. Each later byte is a delta: the low three bits
// are its size, bit 3 its sign, the high nibble a left shift. 0x77 adds 7 << 7 = 896; 0x0F after
// 100 subtracts 7 and gives 93. The sample count is therefore the byte count less one.
TEST_F(Sword2ClusterTest, TheOwnEncodingAddsShiftedDeltas) {
	const struct {
		Bytes data;
		Samples want;
	} cases[] = {
		{{0x10, 0x00}, {16}},
		{{0x00, 0x00, 0x77}, {0, 896}},
		{{0x00, 0x00, 0x7F}, {0, -896}},  // bit 3 is the sign
		{{0x00, 0x00, 0xFF}, {0, -32768}}, // 7 << 15 is 0x8000 in 16 bits
		{{0x64, 0x00, 0x0F}, {100, 93}},
		{{0xFF, 0x7F, 0x01}, {32767, -32768}}, // wraps in 16 bits
		{{0x00, 0x80, 0x09}, {-32768, 32767}},
	};
	std::vector<ClusterSample> entries;
	for (const auto &c : cases)
		entries.push_back({c.data, 0});
	put("speech1.clu", sampleCluster(entries, true));
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		SCOPED_TRACE(i);
		Samples got;
		uint32 count = 0;
		ASSERT_TRUE(decode((uint32)i, got, &count));
		EXPECT_EQ(got, cases[i].want);
		EXPECT_EQ(count, cases[i].want.size());
	}
}

TEST_F(Sword2ClusterTest, LongSamplesDecodeAcrossBlocks) {
	const Samples wave = squareWave(20000, 12000, 300);
	Samples expected;
	// The result is compared with the values the encoder says it reached, not with the wave
	// itself. A delta is a number up to 7 shifted left, so a jump such as 24000 cannot be hit
	// exactly in one step.
	const Bytes data = cluEncode(wave, &expected);
	put("speech.clu", sampleCluster({{data, 0}}, true));
	Samples got;
	ASSERT_TRUE(decode(0, got));
	EXPECT_EQ(got, expected);
}

TEST_F(Sword2ClusterTest, MissingOrDamagedEntriesGiveNoStream) {
	// In order: an empty entry, one with half of its first sample, and the smallest that decodes,
	// a first sample with no deltas.
	std::vector<ClusterSample> entries = {{{}, 0}, {{0x05}, 0}, {{0x01, 0x00}, 0}};
	Bytes b = sampleCluster(entries, true);
	put("speech1.clu", b);
	Samples got;
	EXPECT_FALSE(decode(0, got)); // offset 0
	EXPECT_FALSE(decode(1, got)); // one byte holds no sample
	EXPECT_TRUE(decode(2, got));
	EXPECT_EQ(got, Samples({1}));
	// Numbers at or past the count are not in the cluster.
	uint32 count = 77;
	// The count starts at 77 to show that a failed open resets it to 0.
	EXPECT_FALSE(decode(3, got, &count));
	EXPECT_EQ(count, 0u);
	EXPECT_FALSE(decode(0xFFFFFFFF, got));

	const struct {
		const char *what;
		Bytes bytes;
	} bad[] = {
		{"empty", {}},
		{"short count", {1, 0}},
		{"count past the file", [] {
			 Bytes c = sampleCluster({{{1, 0, 2}, 0}}, true);
			 // Index entries take eight bytes, so this count times eight is 2 to the power 33,
			 // which is 0 in 32-bit arithmetic. A size check done in 32 bits would let it through.
			 set32(c, 0, 0x40000000);
			 return c;
		 }()},
		{"entry past the file", [] {
			 Bytes c = sampleCluster({{{1, 0, 2}, 0}}, true);
			 set32(c, 12, 0xFFFFFF00);
			 return c;
		 }()},
		{"offset past the file", [] {
			 Bytes c = sampleCluster({{{1, 0, 2}, 0}}, true);
			 // The patches rely on the layout: the count is at byte 0, entry 0 has its offset at
			 // byte 8 and its length at byte 12.
			 set32(c, 8, 1000);
			 return c;
		 }()},
	};
	for (const auto &c : bad) {
		SCOPED_TRACE(c.what);
		// The previous case may have left the cluster open; closing it makes the next decode open
		// the file just written.
		Sword2::closeCluster(&_clusters[0]);
		put("speech1.clu", c.bytes);
		TestSupport::captureStderr([&] { EXPECT_FALSE(decode(0, got)); });
	}
}

TEST_F(Sword2ClusterTest, TheExtensionsAreTriedInTurnEachWithBothNames) {
	// The compressed file has the plain name and the uncompressed one the numbered name, so
	// finding the first shows that both names of an extension are tried before the next extension.
	put("speech1.clu", sampleCluster({{{1, 0}, 0}}, true));
	put("speech.cl3", sampleCluster({{Bytes(100, 0), 10}}, false));
	Samples got;
	// The outcome of the decode is ignored, as the entry is just zero bytes. What matters is which
	// file was opened.
	TestSupport::captureStderr([&] { decode(0, got); });
	EXPECT_EQ(_clusters[0].mode, (uint32)Sword2::kClusterMp3);
	EXPECT_STREQ(_clusters[0].name, "speech.cl3");
	// A cluster of another CD is looked for by its own number.
	unlink((dir() + "/speech.cl3").c_str());
	put("speech2.clu", sampleCluster({{{1, 0, 3}, 0}}, true));
	AudioStream *s = Sword2::openClusterSample(&_clusters[1], "speech", 2, 0, nullptr);
	ASSERT_NE(s, nullptr);
	delete s;
	EXPECT_STREQ(_clusters[1].name, "speech2.clu");
	Sword2::ClusterFile none;
	EXPECT_EQ(Sword2::openClusterSample(&none, "music", 1, 0, nullptr), nullptr);
}

TEST_F(Sword2ClusterTest, Mp3SamplesDecode) {
	const Bytes mp3 = encodeMp3(squareWave(11025, 10000, 100));
	if (mp3.empty())
		GTEST_SKIP() << "lame is not installed";
	put("speech1.cl3", sampleCluster({{mp3, 11025}}, false));
	Samples got;
	ASSERT_TRUE(decode(0, got));
	// MP3 is lossy and its encoders add delay and padding, so length and loudness are checked
	// against bounds, not for equality with the 11025 samples put in.
	EXPECT_GT(got.size(), 10000u);
	int loudSamples = 0;
	for (int16_t v : got)
		loudSamples += v > 3000 || v < -3000;
	EXPECT_GT(loudSamples, 5000);
}

// ---- music and speech through the engine ----

class Sword2MusicTest : public Sword2SoundTest {
protected:
	// Music 1 and 2: square waves of the given seconds; 3: one byte short of its index.
	Game musicGame(double seconds1 = 6.0, double seconds2 = 6.0) {
		// Entry 0 of both clusters is left empty, so the real pieces and the spoken line start at
		// number 1.
		Game g = game();
		Samples d1, d2;
		const Bytes m1 = cluEncode(squareWave((size_t)(22050 * seconds1), 10000, 100), &d1);
		const Bytes m2 = cluEncode(squareWave((size_t)(22050 * seconds2), 6000, 60), &d2);
		g.files["music1.clu"] = sampleCluster({{{}, 0}, {m1, 0}, {m2, 0}}, true);
		const Bytes line = cluEncode(squareWave(22050, 9000, 80));
		g.files["speech1.clu"] = sampleCluster({{{}, 0}, {line, 0}}, true);
		return g;
	}
	// Null when the slot is empty. Mixing can release a stream, so the tests hold the sound mutex
	// while they look at a slot.
	Sword2::MusicInputStream *slot(int i) { return sound().musicSlot(i); }
};

TEST_F(Sword2MusicTest, APiecePlaysThroughThePremixAndFadesIn) {
	start(musicGame());
	EXPECT_TRUE(sound().isDrained());
	EXPECT_EQ(sound().streamCompMusic(1, false), Sword2::kSoundOk);
	EXPECT_FALSE(sound().isDrained());
	const std::vector<int16_t> first = pull(2205);
	// The first tenth of a second is quieter than the full wave.
	int16_t peak = 0;
	for (int16_t v : first)
		peak = std::max<int16_t>(peak, (int16_t)std::abs(v));
	EXPECT_GT(loud(first), 100);
	EXPECT_LT(peak, 3000);
	pull(22050 * 3);
	peak = 0;
	for (int16_t v : pull(2205))
		peak = std::max<int16_t>(peak, (int16_t)std::abs(v));
	EXPECT_GT(peak, 6000);
	EXPECT_EQ(sound().streamCompMusic(9, false), Sword2::kSoundErrMusicNotFound);
}

TEST_F(Sword2MusicTest, ASecondPieceCrossFadesAndTheTimeLeftIgnoresTheFadingOne) {
	start(musicGame(10.0, 8.0));
	sound().streamCompMusic(1, false);
	pull(22050 * 4);
	// Four of the ten seconds have been mixed, so six are left.
	EXPECT_EQ(sound().getMusicTimeLeft(), 6);
	sound().streamCompMusic(2, true);
	{
		Common::StackLock lock(sound().mutex());
		ASSERT_NE(slot(0), nullptr);
		ASSERT_NE(slot(1), nullptr);
		EXPECT_TRUE(slot(0)->isFadingOut());
		EXPECT_FALSE(slot(1)->isFadingOut());
	}
	// The full length of the new piece, not the six seconds still left of the one fading out.
	EXPECT_EQ(sound().getMusicTimeLeft(), 8);
	EXPECT_EQ(sound()._loopingMusicId, 2u);
	pull(22050 * 4);
	pull(16); // the premix lets the ended stream go at its next pass
	{
		Common::StackLock lock(sound().mutex());
		EXPECT_EQ(slot(0), nullptr);
		EXPECT_NE(slot(1), nullptr);
	}
	// Looped, the second piece goes on past its end.
	pull(22050 * 6);
	// Ten seconds have been mixed since the second piece began, and it is eight long, so this
	// sound comes from its second pass.
	EXPECT_GT(loud(pull(2205)), 1000);
	// A third start while one fades in drops the older one.
	sound().streamCompMusic(1, false);
	// Nothing is mixed between the two starts, so no fade can have finished by itself. Both slots
	// being taken means the oldest stream was dropped to make room.
	sound().streamCompMusic(2, false);
	Common::StackLock lock(sound().mutex());
	EXPECT_NE(slot(0), nullptr);
	EXPECT_NE(slot(1), nullptr);
}

TEST_F(Sword2MusicTest, AnUnloopedPieceFadesOutOverItsLastSecondsAndItsFileCloses) {
	auto peakOf = [](const std::vector<int16_t> &v) {
		int peak = 0;
		for (int16_t s : v)
			peak = std::max(peak, std::abs((int)s));
		return peak;
	};
	start(musicGame(10.0));
	sound().streamCompMusic(1, false);
	pull(22050 * 4);
	EXPECT_TRUE(sound().isMusicFileOpen(0));
	const int full = peakOf(pull(1000));
	EXPECT_GT(full, 6000);
	// The fade starts 3 s before the end: at 9 s a third of the level is left.
	pull(22050 * 5 - 1000);
	const int late = peakOf(pull(1000));
	// A linear fade from about 10000 leaves some 3300 here, and the bounds allow roughly 1700 to
	// 5000.
	EXPECT_LT(late, full / 2);
	EXPECT_GT(late, full / 6);
	pull(22050 * 2);
	pull(16);
	EXPECT_EQ(loud(pull(2205)), 0);
	// Eleven seconds of a ten-second piece have been mixed. The file is closed by the end of the
	// piece alone, without a call to stopMusic.
	EXPECT_FALSE(sound().isMusicFileOpen(0));
	EXPECT_EQ(sound().getMusicTimeLeft(), 0);
}

TEST_F(Sword2MusicTest, MutedPausedAndStoppedMusic) {
	start(musicGame());
	sound().setMusicMuted(true);
	// Started while muted, a piece succeeds and is remembered as the looping one, but takes no
	// slot.
	EXPECT_EQ(sound().streamCompMusic(1, true), Sword2::kSoundOk);
	EXPECT_EQ(sound()._loopingMusicId, 1u);
	EXPECT_EQ(loud(pull(2205)), 0);
	{
		Common::StackLock lock(sound().mutex());
		EXPECT_EQ(slot(0), nullptr);
	}
	sound().setMusicMuted(false);
	sound().streamCompMusic(1, true);
	pull(22050);
	// Muted, the stream yields silence and keeps going.
	sound().setMusicMuted(true);
	const int32 before = sound().getMusicTimeLeft();
	int16 buf[4096];
	EXPECT_EQ(sound().readBuffer(buf, 4096), 4096);
	EXPECT_EQ(loud(std::vector<int16_t>(buf, buf + 4096)), 0);
	pull(22050 * 2);
	EXPECT_LT(sound().getMusicTimeLeft(), before);
	sound().setMusicMuted(false);
	sound().pauseMusic();
	// Pausing differs from muting: a muted read returns the full count of zeros and time runs on,
	// a paused read returns no samples.
	EXPECT_EQ(sound().readBuffer(buf, 4096), 0);
	sound().resumeMusic();
	EXPECT_EQ(sound().readBuffer(buf, 4096), 4096);
	// Nothing is pulled after this, so the checks below show that the slots empty at once, without
	// a fade.
	sound().stopMusic(true);
	EXPECT_EQ(sound()._loopingMusicId, 0u);
	EXPECT_EQ(sound().getMusicTimeLeft(), 0);
	Common::StackLock lock(sound().mutex());
	EXPECT_EQ(slot(0), nullptr);
	EXPECT_EQ(slot(1), nullptr);
}

TEST_F(Sword2MusicTest, ALoopingPieceWhoseDataRunsShortEndsInsteadOfSpinning) {
	Game g = game();
	// The index promises ten seconds; the file holds two bytes (one sample).
	Bytes c = sampleCluster({{{}, 0}, {{0x10, 0x27}, 0}}, true);
	// This is the length of entry 1: eight bytes of header, eight for entry 0, four for its own
	// offset. Ten seconds are 220500 samples, and the encoding takes one byte more than that.
	set32(c, 8 + 8 + 4, 220501);
	g.files["music1.clu"] = c;
	TestSupport::captureStderr([&] { start(g); });
	std::string err = TestSupport::captureStderr([&] {
		// The entry reaches past the file: refused.
		EXPECT_EQ(sound().streamCompMusic(1, true), Sword2::kSoundErrMusicNotFound);
	});

	// A decoder that yields nothing at all from the top of a looping piece.
	Game g2 = game();
	// The index promises ten seconds, but 400 zero bytes hold no MP3 frame, so rewinding to the
	// top yields nothing either.
	Bytes mp3 = sampleCluster({{{}, 0}, {Bytes(400, 0), 22050 * 10}}, false);
	g2.files["music1.cl3"] = mp3;
	_engine.reset();
	TestSupport::captureStderr([&] { start(g2); });
	err = TestSupport::captureStderr([&] {
		sound().streamCompMusic(1, true);
		// Two seconds of mixing. A stream that kept rewinding in search of samples would hang in
		// here.
		for (int i = 0; i < 20; i++)
			pull(2205);
	});
	Common::StackLock lock(sound().mutex());
	EXPECT_EQ(slot(0), nullptr);
	EXPECT_EQ(slot(1), nullptr);
}

TEST_F(Sword2MusicTest, SpeechPlaysOnItsOwnChannel) {
	start(musicGame());
	EXPECT_EQ(sound().isSpeechPlaying(), 0);
	EXPECT_EQ(sound().isSpeechQuiet(), 1);
	EXPECT_EQ(sound().stopSpeech(), Sword2::kSoundErrSpeechNotPlaying);
	// The speech cluster holds entries 0 and 1, so number 5 is past its end.
	EXPECT_EQ(sound().PlayCompSpeech(5, 16, 0), Sword2::kSoundErrNoSample);
	EXPECT_EQ(sound().PlayCompSpeech(1, 16, 0), Sword2::kSoundOk);
	EXPECT_EQ(sound().isSpeechPlaying(), 1);
	EXPECT_EQ(sound().isSpeechQuiet(), 0);
	EXPECT_EQ(sound().PlayCompSpeech(1, 16, 0), Sword2::kSoundErrSpeechPlaying);
	EXPECT_GT(loud(pull(2205)), 1000);
	sound().pauseSpeech();
	EXPECT_EQ(sound().isSpeechQuiet(), 1);
	EXPECT_EQ(loud(pull(2205)), 0);
	sound().resumeSpeech();
	sound().setSpeechMuted(true);
	// The line lasts one second and these pulls take a tenth each, so enough of it is left to be
	// heard again once unmuted.
	EXPECT_EQ(loud(pull(2205)), 0);
	sound().setSpeechMuted(false);
	EXPECT_GT(loud(pull(2205)), 1000);
	EXPECT_TRUE(pullUntil(2000, [&] { return sound().isSpeechPlaying() == 0; }));

	// Muting before the start differs from muting midway: the call reports success but no line is
	// started, so speech does not count as playing.
	sound().setSpeechMuted(true);
	EXPECT_EQ(sound().PlayCompSpeech(1, 16, 0), Sword2::kSoundOk);
	EXPECT_EQ(sound().isSpeechPlaying(), 0);
}

TEST_F(Sword2MusicTest, ASpeechSampleLoadsWholeAndAHostileCountDoesNot) {
	start(musicGame());
	int16 *buf = nullptr;
	// The return value is a size in bytes: one second of 22050 samples, two bytes each. The buffer
	// passes to the caller, who releases it with free().
	EXPECT_EQ(sound().loadSpeechSample(1, &buf), 2 * 22050);
	ASSERT_NE(buf, nullptr);
	int loudSamples = 0;
	for (int i = 0; i < 22050; i++)
		loudSamples += buf[i] > 3000 || buf[i] < -3000;
	EXPECT_GT(loudSamples, 20000);
	free(buf);
	// The pointer still holds the freed address at this point, so the null check shows that a
	// failed load clears it.
	EXPECT_EQ(sound().loadSpeechSample(7, &buf), 0);
	EXPECT_EQ(buf, nullptr);

	// A compressed cluster claiming four thousand million samples of undecodable data.
	_engine.reset();
	Game g = game();
	// Two bytes for each claimed sample do not fit in 32 bits, so a buffer size worked out that
	// way would wrap. There is no empty entry in front here, so the sample is number 0.
	g.files["speech1.cl3"] = sampleCluster({{Bytes(64, 0x11), 0xFFFFFFF0u}}, false);
	TestSupport::captureStderr([&] { start(g); });
	TestSupport::captureStderr([&] { EXPECT_EQ(sound().loadSpeechSample(0, &buf), 0); });
	EXPECT_EQ(buf, nullptr);
}

TEST_F(Sword2MusicTest, MusicStartsAndStopsWhileTheAudioThreadMixesIt) {
	start(musicGame(2.0, 2.0));
	// From here on the mixer runs on a second thread, so the starts, stops and pauses below
	// compete with it for the music streams.
	TestSupport::AudioThread audio(*static_cast<TestSupport::RecordingSystem *>(OSystem::instance()), 256);
	for (int i = 0; i < 60; i++) {
		sound().streamCompMusic(1 + i % 2, i % 3 == 0);
		// Gives a start a chance to take effect, but for at most twenty turns, so the loop keeps
		// its pace.
		for (int j = 0; j < 20 && sound().getMusicTimeLeft() == 0; j++)
			std::this_thread::yield();
		if (i % 5 == 4)
			sound().stopMusic(i % 2 == 0);
		if (i % 7 == 0) {
			sound().pauseMusic();
			sound().resumeMusic();
		}
	}
	// The limit on callbacks makes a silent run fail at the checks below instead of waiting for
	// ever.
	while (audio.loudValues() == 0 && audio.callbacks() < 100000)
		std::this_thread::yield();
	// The thread is stopped before its counters are read for the final checks.
	audio.stop();
	EXPECT_GT(audio.callbacks(), 0);
	EXPECT_GT(audio.loudValues(), 0u);
}

} // namespace sound_test
} // End of namespace Sword2Test
