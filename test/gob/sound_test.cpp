// Sound and palette fades: samples with repeats and the looping list, samples freed while
// they play, timed sounds, the square wave, and palette fades.
#include "gob_fixture.h"

#include "gob/global.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/sound.h"
#include "support/test_util.h"

#include <atomic>
#include <thread>

namespace sound_test {

using namespace GobTest;

class GobSoundTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		// An empty archive is enough, because these tests call the sound functions directly and do
		// not run the game.
		writeIntro(StkWriter());
		_vm = makeEngine();
	}
	void TearDown() override {
		// The samples are released before the base fixture is torn down.
		for (Gob::Snd_SoundDesc *d : _descs)
			Gob::snd_freeSoundData(d);
		EngineFixture::TearDown();
	}
	// Builds a sample as the sound code expects it: calloc leaves the other fields at 0, handle -1
	// means not playing, and block and data point to the same malloc memory. The list _descs owns
	// it until TearDown, so a test that hands a sample to the game must take it out.
	Gob::Snd_SoundDesc *sample(size_t bytes, int16 frequency = 11025) {
		Gob::Snd_SoundDesc *d = (Gob::Snd_SoundDesc *)calloc(1, sizeof(Gob::Snd_SoundDesc));
		d->handle = -1;
		d->block = d->data = (byte *)malloc(bytes);
		memset(d->data, 0xC0, bytes);
		d->size = (int32)bytes;
		d->frequency = frequency;
		_descs.push_back(d);
		return d;
	}
	// A handle of -1 is not passed to the mixer.
	bool active(Gob::Snd_SoundDesc *d) { return d->handle != -1 && _vm->_mixer->isSoundHandleActive(d->handle); }
	// The mixer runs on the process's platform object, the recording one.
	void mix() {
		// A 40-byte sample at 11025 Hz lasts under 4 ms, so a single call plays it to its end.
		std::vector<byte> buf(8192);
		ASSERT_TRUE(static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix(buf.data(), (int)buf.size()));
	}
	// Mixes until the looping list lets the sample go; the number of times it sounded.
	int countPlays(Gob::Snd_SoundDesc *d) {
		int plays = active(d) ? 1 : 0;
		for (int turn = 0; turn < 20; turn++) {
			mix();
			if (!active(d)) {
				Gob::snd_loopSounds();
				if (active(d))
					plays++;
			}
		}
		return plays;
	}
	bool listed(Gob::Snd_SoundDesc *d) {
		for (Gob::Snd_SoundDesc *s : Gob::snd_loopingSounds)
			if (s == d)
				return true;
		return false;
	}

	Gob::GobEngine *_vm = nullptr;
	std::vector<Gob::Snd_SoundDesc *> _descs;
};

TEST_F(GobSoundTest, SamplesSoundAsOftenAsAsked) {
	Gob::Snd_SoundDesc *three = sample(40);
	// Frequency 0 keeps the sample's own rate; the 8000 given further down is stored in the sample
	// instead.
	Gob::snd_playSample(three, 3, 0);
	EXPECT_TRUE(listed(three));
	EXPECT_EQ(countPlays(three), 3);
	EXPECT_FALSE(listed(three));

	Gob::Snd_SoundDesc *once = sample(40);
	Gob::snd_playSample(once, 1, 8000);
	EXPECT_FALSE(listed(once)) << "one play needs no list";
	EXPECT_EQ(once->frequency, 8000);
	EXPECT_EQ(countPlays(once), 1);

	Gob::Snd_SoundDesc *loops[6];
	for (auto &l : loops)
		l = sample(40000);
	std::string err = TestSupport::captureStderr([&] {
		for (auto &l : loops)
			Gob::snd_playSample(l, 2, 0);
	});
	// Comparing the whole text proves there was one warning: five samples fit and the sixth did
	// not.
	EXPECT_EQ(err, "WARNING: Looping sounds list is full!\n");
	EXPECT_FALSE(listed(loops[5]));
	EXPECT_TRUE(active(loops[5])) << "the sixth plays once";
}

TEST_F(GobSoundTest, FreeingASlotStopsItsChannelFirst) {
	Gob::Snd_SoundDesc *d = sample(100000);
	Gob::game_soundSamples[0] = d;
	// The slot owns the sample from here on. Left in _descs, it would be freed a second time in
	// TearDown.
	_descs.clear();
	Gob::snd_playSample(d, 4, 0);
	// A copy, since d is gone once the slot is freed.
	const Audio::SoundHandle handle = d->handle;
	ASSERT_TRUE(_vm->_mixer->isSoundHandleActive(handle));
	Gob::game_soundFromExt[0] = 1;
	Gob::game_freeSoundSlot(0);
	EXPECT_FALSE(_vm->_mixer->isSoundHandleActive(handle));
	for (Gob::Snd_SoundDesc *s : Gob::snd_loopingSounds)
		EXPECT_EQ(s, nullptr);
	mix(); // nothing reads the freed data
}

TEST_F(GobSoundTest, TimedSoundsNoteTheirEnd) {
	TotFile tot;
	// Arguments for three calls, each slot, repeats and frequency: slot 0 at 1000 Hz, slot 0 at
	// its own rate, and the empty slot 1. Each call reads on from where the one before stopped.
	tot.script.v(num(0)).v(num(-2)).v(num(1000)).v(num(0)).v(num(-2)).v(num(0)).v(num(1)).v(num(1)).v(num(0));
	strcpy(Gob::game_curTotFile, "t.tot");
	const Bytes data = tot.build();
	// The script is read from the game's TOT buffer, so the built file is copied there and the
	// position set to 128, where the arguments start.
	Gob::game_totFileData = (byte *)malloc(data.size());
	memcpy(Gob::game_totFileData, data.data(), data.size());
	Gob::game_totSize = (uint32)data.size();
	Gob::inter_setPos(128);

	Gob::Snd_SoundDesc *d = sample(100, 0);
	Gob::game_soundSamples[0] = d;
	Gob::soundFlags = 2;
	_system.millis = 5000;
	Gob::inter_playSound();
	// Two plays of 100 samples less 50 are 150 samples, which last 150 ms at 1000 Hz: the end is
	// noted as 5150.
	EXPECT_EQ(Gob::snd_soundEndTimeKey, 5000u + (2 * 100 - 50) * 1000 / 1000);
	EXPECT_EQ(Gob::snd_soundStopVal, 0);
	EXPECT_TRUE(active(d));
	Gob::snd_stopSample(d);
	// The first call stored 1000 in the sample, so the rate has to be cleared again to reach the
	// case where neither side gives one.
	d->frequency = 0;
	std::string err = TestSupport::captureStderr([] { Gob::inter_playSound(); });
	EXPECT_NE(err.find("timed sound 0 has no frequency"), std::string::npos) << "frequency 0 and a sample without one";
	Gob::inter_playSound(); // slot 1 is empty
	// The sample still belongs to _descs, so the slot lets go of it before TearDown; the TOT
	// pointer is cleared after its free for the same reason.
	Gob::game_soundSamples[0] = nullptr;
	free(Gob::game_totFileData);
	Gob::game_totFileData = nullptr;
}

TEST_F(GobSoundTest, TheSquareWaveFollowsItsNote) {
	Gob::SquareWaveStream wave;
	wave.playNote(441, 100, 22050);
	// A half wave is 22050 / (2 * 441) = 25 samples, and 100 ms are 22050 / 10 = 2205. The read of
	// 3000 therefore comes back short, and the sign changes at samples 25 and 50.
	EXPECT_EQ(wave.halfWaveLength(), 25u);
	EXPECT_EQ(wave.remainingSamples(), 2205u);
	std::vector<int16> out(3000);
	EXPECT_EQ(wave.readBuffer(out.data(), 3000), 2205);
	EXPECT_EQ(out[0], 6000);
	EXPECT_EQ(out[24], 6000);
	EXPECT_EQ(out[25], -6000);
	EXPECT_EQ(out[50], 6000);
	EXPECT_TRUE(wave.isDrained());
	wave.playNote(441, -1, 22050);
	EXPECT_EQ(wave.readBuffer(out.data(), 3000), 3000) << "an endless note keeps sounding";
	EXPECT_FALSE(wave.isDrained());
	wave.stop();
	EXPECT_EQ(wave.readBuffer(out.data(), 10), 0);

	Gob::snd_speakerOn(440, -1);
	EXPECT_TRUE(_vm->_mixer->isSoundHandleActive(Gob::snd_speakerHandle));
	mix();
	EXPECT_TRUE(_vm->_mixer->isSoundHandleActive(Gob::snd_speakerHandle));
	Gob::snd_speakerOff();
	EXPECT_FALSE(_vm->_mixer->isSoundHandleActive(Gob::snd_speakerHandle));
	const std::string err = TestSupport::captureStderr([] { Gob::snd_speakerOn(0, 50); });
	EXPECT_NE(err.find("frequency 0 refused"), std::string::npos);
}

TEST(GobSquareWaveTest, NotesChangeWhileTheAudioThreadReads) {
	Gob::SquareWaveStream wave;
	wave.playNote(440, -1, 22050);
	std::atomic<bool> done(false);
	std::atomic<long> bad(0);
	std::thread audio([&] {
		// The thread counts bad values and leaves the check to the main thread after the join.
		// Whatever note is being changed, a sample must be exactly 6000 or -6000.
		std::vector<int16> buf(512);
		while (!done) {
			const int n = wave.readBuffer(buf.data(), 512);
			for (int i = 0; i < n; i++)
				if (buf[i] != 6000 && buf[i] != -6000)
					bad++;
		}
	});
	for (int i = 0; i < 2000; i++)
		wave.playNote(100 + i % 900, i % 3 ? -1 : 20, 22050);
	done = true;
	audio.join();
	EXPECT_EQ(bad, 0);
}

TEST_F(GobSoundTest, FadesStepTowardTheirTarget) {
	struct Case {
		int from, to, step, result;
	} cases[] = {{1, 0, 2, 0}, {10, 0, 2, 8}, {0, 63, 2, 2}, {0, 63, 4, 4}, {60, 63, 4, 63}, {255, 0, 2, 253}};
	for (const Case &c : cases) {
		Gob::pal_fadeStepSize = (int16)c.step;
		EXPECT_EQ(Gob::pal_fadeColor((byte)c.from, (byte)c.to), c.result) << c.from << " to " << c.to;
	}

	Gob::colorCount = 256;
	Gob::vid_setAllPalette = 1;
	Bytes target = testPalette6();
	Gob::PalDesc desc = {target.data(), nullptr, nullptr};
	memset(Gob::vid_curPalette, 0, sizeof(Gob::vid_curPalette));
	Gob::vid_primarySurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0x80);
	const int before = _system.updateCount;
	_system.millis = 0;
	// The size of the negative value is the step. From 0 to 63 in steps of 4 takes 16 steps, the
	// last one cut short, and one more finds nothing to change.
	Gob::pal_fade(&desc, -4, 0);
	EXPECT_EQ(memcmp(Gob::vid_curPalette, target.data(), 768), 0);
	EXPECT_EQ(_system.millis, 0u) << "a negative value fades without waiting";
	EXPECT_EQ(_system.updateCount - before, 17) << "63 in steps of 4, and the step that finds nothing left";
	// For colour 200 the expected component is (63 - 200) & 63 = 55 before it is expanded.
	EXPECT_EQ(_system.palette[200 * 4 + 1], Gob::vid_expandColor((63 - 200) & 63));

	// No palette means black. With a positive value the step is 2, so 63 takes 32 steps of 5 ms
	// each.
	Gob::pal_fade(nullptr, 5, 0);
	for (int i = 0; i < 256 * 4; i++)
		ASSERT_EQ(_system.palette[i], 0) << "fading to black ends black";
	EXPECT_GE(_system.millis, 5u * 32) << "a positive value waits between steps";

	// Without the whole-palette flag the check covers 48 bytes, the first 16 colours.
	Gob::vid_setAllPalette = 0;
	Gob::pal_fade(&desc, 0, 1);
	EXPECT_EQ(memcmp(Gob::vid_curPalette, target.data(), 48), 0) << "red, green, blue in turn";
	Gob::colorCount = 16;
	// The call ends the process, so it runs in a child process and the exit code and message are
	// checked from outside.
	EXPECT_EXIT(Gob::pal_fadeStep(0), testing::ExitedWithCode(1), "pal_fadeStep: Only 256 color mode is supported!");
}

} // End of namespace sound_test
