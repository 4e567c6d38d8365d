// The mixer: slots and handles, ids, volumes and balance, pause, elapsed time, premix.
#include "sound/mixer.h"

#include "backends/gp2x/sdl-create.h"
#include "common/system.h"
#include "sound/audiostream.h"
#include "sound_fixtures.h"
#include "support/temp_dir.h"
#include "support/recording_system.h"
#include "test_streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Audio::Mixer;
using Audio::SoundHandle;
using SoundTest::QueueStream;
using TestSupport::RecordingSystem;

class MixerTest : public testing::Test {
protected:
	void SetUp() override {
		_sys = &TestSupport::recordingSystem();
		_mixer.reset(new Mixer());
	}
	void TearDown() override { _mixer.reset(); }

	// One callback of frames stereo frames.
	std::vector<int16> mix(int frames) {
		std::vector<int16> out(frames * 2, 0x5A5A);
		EXPECT_TRUE(_sys->mix((byte *)out.data(), frames * 4));
		return out;
	}

	// A stream at the output rate that stays drained until fed and finishes on request.
	QueueStream *queue(bool stereo = false) { return new QueueStream(22050, stereo); }

	// A looping 8-bit buffer of constant value, owned by the mixer.
	void playLoop(SoundHandle *handle, int id = -1, byte value = 0x90) {
		byte *data = (byte *)malloc(64);
		memset(data, value, 64);
		_mixer->playRaw(handle, data, 64, 22050, kRawUnsigned | kRawAutoFree | kRawLoop, id);
	}

	RecordingSystem *_sys;
	std::unique_ptr<Mixer> _mixer;
};

TEST_F(MixerTest, SetsUpWithThePlatform) {
	EXPECT_TRUE(_mixer->isReady());
	EXPECT_EQ(_mixer->getOutputRate(), 22050u);
	EXPECT_FALSE(_mixer->isPaused());
	for (int t = 0; t < 4; ++t)
		EXPECT_EQ(_mixer->getVolumeForSoundType((Mixer::SoundType)t), 256);
	_mixer.reset();
	EXPECT_EQ(_sys->log.back(), "clearSoundCallback");
	EXPECT_FALSE(_sys->mix(nullptr, 0));
}

TEST_F(MixerTest, NoAudioDeviceLeavesTheMixerNotReady) {
	_mixer.reset();
	_sys->soundAvailable = false;
	_mixer.reset(new Mixer());
	EXPECT_FALSE(_mixer->isReady());
}

TEST(MixerDeathTest, ZeroOutputRateIsFatal) {
	RecordingSystem &sys = TestSupport::recordingSystem();
	sys.outputRate = 0;
	EXPECT_DEATH({ Mixer m; }, "OSystem returned invalid sample rate");
	sys.outputRate = 22050;
}

TEST_F(MixerTest, HandlesNameSlotAndSequence) {
	SoundHandle a = -1, b = -1, c = -1;
	QueueStream *first = queue();
	first->push(100, 10);
	first->finish();
	_mixer->playInputStream(Mixer::kSoundTypePlain, &a, first);
	playLoop(&b);
	EXPECT_EQ(a, 0);
	EXPECT_EQ(b, 17);

	mix(64); // the first sound runs out
	EXPECT_TRUE(_mixer->isSoundHandleActive(a));
	mix(64); // and is deleted here
	EXPECT_FALSE(_mixer->isSoundHandleActive(a));

	playLoop(&c);
	EXPECT_EQ(c, 32);
	EXPECT_FALSE(_mixer->isSoundHandleActive(a));
	EXPECT_TRUE(_mixer->isSoundHandleActive(c));
	EXPECT_FALSE(_mixer->isSoundHandleActive(-1));
	// A stale handle does nothing.
	_mixer->stopHandle(a);
	EXPECT_TRUE(_mixer->isSoundHandleActive(c));
}

TEST_F(MixerTest, SeventeenthSoundIsDroppedAndItsHandleInvalid) {
	std::vector<SoundHandle> handles(16);
	for (int i = 0; i < 16; ++i)
		playLoop(&handles[i]);
	int deleted = 0;
	QueueStream *extra = queue();
	extra->countDeletionIn(&deleted);
	SoundHandle h = handles[3];
	testing::internal::CaptureStderr();
	_mixer->playInputStream(Mixer::kSoundTypeSpeech, &h, extra);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Mixer::out of mixer slots!\n");
	EXPECT_EQ(deleted, 1);
	// It must not go on naming the sound in slot 3.
	EXPECT_EQ(h, -1);
	EXPECT_TRUE(_mixer->isSoundHandleActive(handles[3]));
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeSpeech));

	// A raw buffer that does not fit is freed (the leak checker watches).
	byte *data = (byte *)malloc(16);
	memset(data, 0x80, 16);
	testing::internal::CaptureStderr();
	_mixer->playRaw(&h, data, 16, 22050, kRawUnsigned | kRawAutoFree);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(h, -1);
}

TEST_F(MixerTest, ASoundIdAlreadyPlayingDropsTheNewSound) {
	SoundHandle h1, h2 = 99;
	playLoop(&h1, 5);
	byte *data = (byte *)malloc(16);
	memset(data, 0x80, 16);
	_mixer->playRaw(&h2, data, 16, 22050, kRawUnsigned | kRawAutoFree, 5);
	EXPECT_EQ(h2, -1);

	int deleted = 0;
	QueueStream *s = queue();
	s->countDeletionIn(&deleted);
	_mixer->playInputStream(Mixer::kSoundTypeMusic, &h2, s, 5);
	EXPECT_EQ(deleted, 1);
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));

	// Without auto-free the caller keeps the stream.
	QueueStream kept(22050, false);
	_mixer->playInputStream(Mixer::kSoundTypeMusic, &h2, &kept, 5, 255, 0, false);
	EXPECT_TRUE(_mixer->isSoundIDActive(5));
	EXPECT_EQ(_mixer->getSoundID(h1), 5);
	EXPECT_EQ(_mixer->getSoundID(-1), 0);
}

TEST_F(MixerTest, NullStreamWarns) {
	SoundHandle h = 3;
	testing::internal::CaptureStderr();
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: input stream is 0!\n");
	EXPECT_EQ(h, -1);
}

TEST_F(MixerTest, UnplayableRatesAreRefusedNotFatal) {
	SoundHandle h;
	byte *data = (byte *)malloc(16);
	memset(data, 0x80, 16);
	testing::internal::CaptureStderr();
	_mixer->playRaw(&h, data, 16, 1000000, kRawUnsigned | kRawAutoFree);
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, new QueueStream(0, false));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("unsupported sample rate 1000000"), std::string::npos);
	EXPECT_NE(err.find("unsupported sample rate 0"), std::string::npos);
	EXPECT_EQ(h, -1);
}

struct VolumeCase {
	int typeVolume;
	byte volume;
	int8 balance;
	int left;
	int right;
};

TEST_F(MixerTest, VolumeAndBalance) {
	const VolumeCase cases[] = {
		{ 256, 255, 0, 10000, 10000 },
		{ 256, 255, -127, 10000, 0 },
		{ 256, 255, 127, 0, 10000 },
		// 65280 x 63 / 32385 = 126 on the left.
		{ 256, 255, 64, 10000 * 126 / 256, 10000 },
		{ 256, 255, -64, 10000, 10000 * 126 / 256 },
		// -128 counts as -127 instead of wrapping to a huge right volume.
		{ 256, 255, -128, 10000, 0 },
		{ 128, 255, 0, 5000, 5000 },
		{ 256, 128, 0, 10000 * 128 / 256, 10000 * 128 / 256 },
		{ 0, 255, 0, 0, 0 },
	};
	for (const VolumeCase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.typeVolume << " " << (int)c.volume << " " << (int)c.balance);
		_mixer->setVolumeForSoundType(Mixer::kSoundTypeSpeech, c.typeVolume);
		SoundHandle h;
		QueueStream *s = queue();
		s->push(10000, 8);
		s->finish();
		_mixer->playInputStream(Mixer::kSoundTypeSpeech, &h, s, -1, c.volume, c.balance);
		const std::vector<int16> out = mix(8);
		EXPECT_EQ(out[0], c.left);
		EXPECT_EQ(out[1], c.right);
		mix(8);
		EXPECT_FALSE(_mixer->isSoundHandleActive(h));
	}
}

TEST_F(MixerTest, ChannelVolumeAndBalanceChangeByHandle) {
	SoundHandle h;
	QueueStream *s = queue();
	s->push(10000, 100);
	_mixer->playInputStream(Mixer::kSoundTypeEffects, &h, s);
	_mixer->setChannelVolume(h, 0);
	EXPECT_EQ(mix(4)[0], 0);
	_mixer->setChannelVolume(h, 255);
	_mixer->setChannelBalance(h, -128);
	const std::vector<int16> out = mix(4);
	EXPECT_EQ(out[0], 10000);
	EXPECT_EQ(out[1], 0);
}

TEST_F(MixerTest, SoundTypeVolumesAreClamped) {
	_mixer->setVolumeForSoundType(Mixer::kSoundTypeMusic, 300);
	EXPECT_EQ(_mixer->getVolumeForSoundType(Mixer::kSoundTypeMusic), 256);
	_mixer->setVolumeForSoundType(Mixer::kSoundTypeMusic, -5);
	EXPECT_EQ(_mixer->getVolumeForSoundType(Mixer::kSoundTypeMusic), 0);
	_mixer->setVolumeForSoundType(Mixer::kSoundTypeMusic, 100);
	EXPECT_EQ(_mixer->getVolumeForSoundType(Mixer::kSoundTypeMusic), 100);
}

TEST_F(MixerTest, SoundsAddUpAndClip) {
	SoundHandle h;
	for (int i = 0; i < 4; ++i) {
		QueueStream *s = queue(true);
		for (int j = 0; j < 10; ++j)
			s->push({ 10000, -3000 });
		_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	}
	const std::vector<int16> out = mix(10);
	EXPECT_EQ(out[0], 32767);
	EXPECT_EQ(out[1], -12000);
}

// The sum is limited once, after every source: in whatever order loud sources come, the
// output is their true sum where it fits and the rail only where the sum does not.
TEST_F(MixerTest, TheSumOfTheSourcesIsLimitedOnceInAnyOrder) {
	struct Case {
		const char *name;
		std::vector<int16> channels; // one constant stereo value per channel, in slot order
		bool premix;                 // the first value plays as the premix stream
		int16 expected;
	} cases[] = {
		{"rail then back", {30000, 30000, -30000}, false, 30000},
		{"back then rail", {-30000, 30000, 30000}, false, 30000},
		{"premix music and loud speech", {25000, 20000, -20000}, true, 25000},
		{"too loud however summed", {20000, 20000, 20000}, false, 32767},
		{"too quiet however summed", {-20000, -20000, -20000}, true, -32768},
		{"one source alone", {-32768}, false, -32768},
		{"the top rail exactly", {16383, 16384}, false, 32767},
		{"one over the top rail", {16384, 16384}, false, 32767},
		{"the bottom rail exactly", {-16384, -16384}, false, -32768},
		{"one under the bottom rail", {-16384, -16385}, false, -32768},
		{"just inside both rails", {32767, -1}, false, 32766},
	};
	for (const Case &c : cases) {
		_mixer->stopAll(true);
		std::unique_ptr<QueueStream> premix;
		SoundHandle h;
		for (size_t i = 0; i < c.channels.size(); ++i) {
			QueueStream *s = queue(true);
			for (int j = 0; j < 20; ++j)
				s->push({ c.channels[i], c.channels[i] });
			if (i == 0 && c.premix) {
				premix.reset(s);
				_mixer->setPremixStream(s);
			} else {
				_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
			}
		}
		const std::vector<int16> out = mix(10);
		for (int16 v : out)
			ASSERT_EQ(c.expected, v) << c.name;
		_mixer->setPremixStream(nullptr);
	}
}

TEST_F(MixerTest, GlobalPauseGivesSilenceAndHoldsTheStreams) {
	SoundHandle h;
	QueueStream *s = queue();
	s->push(1000, 100);
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	_sys->millis = 1000;
	mix(10);
	EXPECT_EQ(s->left(), 90u);

	_mixer->pauseAll(true);
	EXPECT_TRUE(_mixer->isPaused());
	const std::vector<int16> out = mix(10);
	EXPECT_EQ(out, std::vector<int16>(20, 0));
	EXPECT_EQ(s->left(), 90u);
	// The elapsed time keeps growing with the wall clock since the last mixing.
	_sys->millis = 1500;
	EXPECT_EQ(_mixer->getSoundElapsedTime(h), 500u);

	_mixer->pauseAll(false);
	EXPECT_EQ(mix(10)[0], 1000);
}

TEST_F(MixerTest, PauseByIdAndHandle) {
	SoundHandle a, b;
	QueueStream *s1 = queue(), *s2 = queue();
	s1->push(100, 100);
	s2->push(100, 100);
	_mixer->playInputStream(Mixer::kSoundTypePlain, &a, s1, 7);
	_mixer->playInputStream(Mixer::kSoundTypePlain, &b, s2, 8);
	_mixer->pauseID(7, true);
	mix(10);
	EXPECT_EQ(s1->left(), 100u);
	EXPECT_EQ(s2->left(), 90u);
	_mixer->pauseID(7, false);
	_mixer->pauseHandle(b, true);
	mix(10);
	EXPECT_EQ(s1->left(), 90u);
	EXPECT_EQ(s2->left(), 90u);
}

TEST_F(MixerTest, PausedChannelIsDeletedWhenItsStreamFinished) {
	SoundHandle h;
	QueueStream *s = queue();
	s->finish();
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	_mixer->pauseHandle(h, true);
	mix(4);
	EXPECT_FALSE(_mixer->isSoundHandleActive(h));
}

TEST_F(MixerTest, ElapsedTime) {
	SoundHandle h;
	QueueStream *s = queue();
	s->push(1, 100000);
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s, 3);
	EXPECT_EQ(_mixer->getSoundElapsedTime(h), 0u);

	_sys->millis = 5000;
	mix(22050);
	_sys->millis = 5010;
	// Nothing mixed before the latest callback, 10 ms since it began.
	EXPECT_EQ(_mixer->getSoundElapsedTime(h), 10u);
	mix(11025);
	// 22050 frames before this callback began at 5010.
	_sys->millis = 5020;
	EXPECT_EQ(_mixer->getSoundElapsedTime(h), 1010u);
	EXPECT_EQ(_mixer->getElapsedTimeOfId(3), 1010u);
	EXPECT_EQ(_mixer->getElapsedTimeOfId(4), 0u);
	EXPECT_EQ(_mixer->getSoundElapsedTime(-1), 0u);
}

TEST_F(MixerTest, StopsByIdHandleAndAll) {
	SoundHandle a, b, c, p;
	playLoop(&a, 1);
	playLoop(&b, 2);
	playLoop(&c, 2);
	int deleted = 0;
	QueueStream *perm = queue();
	perm->countDeletionIn(&deleted);
	_mixer->playInputStream(Mixer::kSoundTypeMusic, &p, perm, -1, 255, 0, true, true);

	_mixer->stopID(2);
	EXPECT_FALSE(_mixer->isSoundHandleActive(b));
	EXPECT_FALSE(_mixer->isSoundHandleActive(c));
	EXPECT_TRUE(_mixer->isSoundHandleActive(a));
	_mixer->stopHandle(a);
	EXPECT_FALSE(_mixer->isSoundIDActive(1));

	playLoop(&a, 1);
	_mixer->stopAll(false);
	EXPECT_FALSE(_mixer->isSoundHandleActive(a));
	EXPECT_TRUE(_mixer->isSoundHandleActive(p));
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	_mixer.reset();
	EXPECT_EQ(deleted, 1);
}

TEST_F(MixerTest, DrainedStreamWaitsInItsSlot) {
	SoundHandle h;
	QueueStream *s = queue();
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	EXPECT_EQ(mix(8), std::vector<int16>(16, 0));
	EXPECT_TRUE(_mixer->isSoundHandleActive(h));
	EXPECT_EQ(s->reads(), 0);
	s->push(500, 4);
	const std::vector<int16> out = mix(8);
	EXPECT_EQ(out[6], 500);
	EXPECT_EQ(out[8], 0);
	s->finish();
	mix(8);
	EXPECT_FALSE(_mixer->isSoundHandleActive(h));
}

TEST_F(MixerTest, RawSoundsPlayLoopAndFreeTheirBuffers) {
	SoundHandle h;
	byte *data = (byte *)malloc(4);
	const byte bytes[4] = { 0x10, 0x00, 0x20, 0x00 };
	memcpy(data, bytes, 4);
	_mixer->playRaw(&h, data, 4, 22050, kRaw16Bits | kRawStereo | kRawReverseStereo | kRawAutoFree | kRawLoop);
	const std::vector<int16> out = mix(3);
	EXPECT_EQ(out, (std::vector<int16>{ 0x2000, 0x1000, 0x2000, 0x1000, 0x2000, 0x1000 }));

	// A loop region: the whole buffer once, then [2, 4) for ever.
	byte *looped = (byte *)malloc(4);
	const byte ramp[4] = { 0x80, 0x90, 0xA0, 0xB0 };
	memcpy(looped, ramp, 4);
	SoundHandle l;
	_mixer->playRaw(&l, looped, 4, 22050, kRawUnsigned | kRawAutoFree | kRawLoop, -1, 255, 0, 2, 4, Mixer::kSoundTypeSpeech);
	_mixer->setVolumeForSoundType(Mixer::kSoundTypeEffects, 0);
	const std::vector<int16> out2 = mix(7);
	const int16 expect[7] = { 0, 0x1000, 0x2000, 0x3000, 0x2000, 0x3000, 0x2000 };
	for (int i = 0; i < 7; ++i)
		EXPECT_EQ(out2[2 * i], expect[i]) << i;

	// Bad loop points are refused.
	byte *bad = (byte *)malloc(8);
	testing::internal::CaptureStderr();
	_mixer->playRaw(&h, bad, 8, 22050, kRawUnsigned | kRawAutoFree | kRawLoop, -1, 255, 0, 6, 12);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("bad loop points"), std::string::npos);
	EXPECT_EQ(h, -1);
}

TEST_F(MixerTest, ConvertsRatesOfTheChannels) {
	SoundHandle h;
	QueueStream *s = new QueueStream(11025, false);
	s->push({ 0, 100, 200, 300 });
	s->finish();
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	const std::vector<int16> out = mix(6);
	EXPECT_EQ(out, (std::vector<int16>{ 0, 0, 50, 50, 100, 100, 150, 150, 200, 200, 250, 250 }));
}

TEST_F(MixerTest, PremixStreamMixesFirstAndIsNeverDeleted) {
	QueueStream premix(22050, true);
	premix.push({ 100, 200, 100, 200 });
	premix.finish();
	_mixer->setPremixStream(&premix);
	EXPECT_FALSE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypePlain));
	SoundHandle h;
	QueueStream *s = queue(true);
	s->push({ 1, 2 });
	_mixer->playInputStream(Mixer::kSoundTypePlain, &h, s);
	const std::vector<int16> out = mix(2);
	EXPECT_EQ(out, (std::vector<int16>{ 101, 202, 100, 200 }));
	// Finished, but the mixer keeps it and its caller still owns it.
	mix(2);
	mix(2);
	_mixer->setPremixStream(nullptr);
	premix.push({ 5, 5 });
	EXPECT_EQ(mix(1), (std::vector<int16>{ 0, 0 }));
	EXPECT_EQ(premix.left(), 2u);
	// A premix stream is not stopped by stopAll.
	_mixer->setPremixStream(&premix, Mixer::kSoundTypeMusic);
	_mixer->stopAll(true);
	EXPECT_EQ(mix(1), (std::vector<int16>{ 5, 5 }));
	_mixer->setPremixStream(nullptr);
}

// The audio thread mixes while the main thread starts, changes and stops sounds; the
// thread-race build checks the sharing, and every stream ends deleted exactly once.
TEST_F(MixerTest, AudioThreadAndMainThreadMeet) {
	std::atomic<bool> stop(false);
	std::atomic<int> callbacks(0);
	std::atomic<int> deleted(0);
	std::atomic<bool> heard(false);
	std::thread audio([&]() {
		std::vector<int16> buf(512 * 2);
		while (!stop) {
			_sys->mix((byte *)buf.data(), (int)buf.size() * 2);
			for (int16 v : buf)
				heard = heard || v != 0;
			++callbacks;
		}
	});
	const int kSounds = 2000;
	for (int i = 0; i < kSounds; ++i) {
		SoundHandle h;
		QueueStream *s = new QueueStream(i % 2 ? 11025 : 22050, i % 3 == 0);
		s->countDeletionIn(&deleted);
		s->push(100, 200);
		s->finish();
		_mixer->playInputStream((Mixer::SoundType)(i % 4), &h, s, i % 20);
		_mixer->setVolumeForSoundType((Mixer::SoundType)(i % 4), i % 257);
		_mixer->pauseAll(i % 7 == 0);
		_mixer->setChannelBalance(h, (int8)(i % 256));
		if (i % 5 == 0)
			_mixer->stopHandle(h);
		if (i % 97 == 0)
			_mixer->stopAll();
		_mixer->isSoundIDActive(i % 20);
		_mixer->getSoundElapsedTime(h);
		if (i % 50 == 0)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	_mixer->pauseAll(false);
	// Let the audio thread play the rest out, then stop what is left.
	for (int wait = 0; wait < 2000 && deleted < kSounds; ++wait)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	_mixer->stopAll();
	stop = true;
	audio.join();
	EXPECT_EQ(kSounds, deleted.load());
	EXPECT_GT(callbacks.load(), 0);
	EXPECT_TRUE(heard.load());
	for (int id = 0; id < 20; ++id)
		EXPECT_FALSE(_mixer->isSoundIDActive(id)) << id;
}

// End to end: a sound plays through the SDL back end, whose disk audio driver writes the
// output to a file. Runs in a fresh process of its own: the platform object of a process
// is made once, and the other tests use the recording one.
TEST(MixerEndToEndDeathTest, PlaysThroughTheSdlBackEnd) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TestSupport::TempDir dir;
	const std::string rawFile = dir.file("out.raw");
	EXPECT_EXIT(
		{
			setenv("SDL_AUDIODRIVER", "disk", 1);
			setenv("SDL_DISKAUDIOFILE", rawFile.c_str(), 1);
			setenv("SDL_DISKAUDIODELAY", "1", 1);
			OSystem::setCreateFunc(OSystem_SDL_create);
			OSystem *sys = OSystem::instance();
			sys->initBackend();

			// A quarter second of 11025 Hz stereo, no value zero: at 22050 Hz every
			// second output frame is an input frame.
			const int frames = 11025 / 4;
			int16 *data = (int16 *)malloc(frames * 4);
			for (int i = 0; i < frames; ++i) {
				data[2 * i] = (int16)(1000 + (i * 37) % 20000);
				data[2 * i + 1] = (int16)(-1000 - (i * 53) % 20000);
			}
			std::vector<int16> source(data, data + frames * 2);
			byte flags = kRaw16Bits | kRawStereo | kRawAutoFree;
			if (*(const uint16 *)"\x01\x00" == 1)
				flags |= kRawLittleEndian;

			bool ok = true;
			{
				Mixer mixer;
				ok = mixer.isReady() && mixer.getOutputRate() == 22050;
				SoundHandle h;
				mixer.playRaw(&h, data, frames * 4, 11025, flags);
				for (int i = 0; i < 3000 && mixer.isSoundHandleActive(h); ++i)
					sys->delayMillis(2);
				ok = ok && !mixer.isSoundHandleActive(h);
			}

			// The file: signed 16-bit little-endian stereo frames.
			const std::string raw = SoundTest::readBytes(rawFile);
			std::vector<int16> out(raw.size() / 2);
			for (size_t i = 0; i < out.size(); ++i)
				out[i] = (int16)((byte)raw[2 * i] | ((byte)raw[2 * i + 1] << 8));
			size_t first = 0;
			while (first < out.size() && out[first] == 0)
				first += 2;
			if (first + 4 * (frames - 1) > out.size()) {
				fprintf(stderr, "only %u values written, sound from %u\n", (unsigned)out.size(), (unsigned)first);
				exit(2);
			}
			// The last input frame would need the one after it, so it is not played.
			for (int i = 0; i < frames - 1 && ok; ++i) {
				if (out[first + 4 * i] != source[2 * i] || out[first + 4 * i + 1] != source[2 * i + 1]) {
					fprintf(stderr, "frame %d differs\n", i);
					ok = false;
				}
			}
			// Then silence.
			for (size_t i = first + 4 * (frames - 1); i < out.size() && ok; ++i)
				ok = out[i] == 0;
			exit(ok ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
}

} // End of anonymous namespace

namespace mixer_golden_test {

// Raw sounds of every sample layout at three rates, with volumes and balances, looping,
// mixed for a few callbacks: the FNV-1a hash of the output as the mixer has always made it.
TEST_F(MixerTest, AMixOfEverySampleLayoutGivesTheSameSamples) {
	struct Sound {
		int rate;
		byte flags;
		byte volume;
		int8 balance;
	} sounds[] = {
	    {11025, kRaw16Bits | kRawLittleEndian, 255, 0},
	    {11025, kRaw16Bits, 200, -60},
	    {22050, kRaw16Bits | kRawLittleEndian | kRawStereo, 180, 30},
	    {22050, kRawUnsigned, 255, 127},
	    {8000, kRaw16Bits | kRawLittleEndian | kRawStereo | kRawReverseStereo, 150, -127},
	    {44100, kRaw16Bits | kRawUnsigned | kRawLittleEndian, 90, 5},
	};
	uint32 seed = 7;
	for (const Sound &s : sounds) {
		const uint32 bytes = 3000 * ((s.flags & kRaw16Bits) ? 2 : 1) * ((s.flags & kRawStereo) ? 2 : 1);
		byte *data = (byte *)malloc(bytes);
		for (uint32 i = 0; i < bytes; ++i) {
			seed = seed * 1103515245u + 12345u;
			data[i] = (byte)(seed >> 16);
		}
		SoundHandle handle;
		_mixer->playRaw(&handle, data, bytes, s.rate, (byte)(s.flags | kRawAutoFree | kRawLoop), -1, s.volume, s.balance);
	}
	uint32 hash = 2166136261u;
	for (int call = 0; call < 5; ++call) {
		for (int16 v : mix(1000 + call * 37)) {
			hash = (hash ^ (uint16)v) * 16777619u;
		}
	}
	EXPECT_EQ(1911366183u, hash);
}


// A few seconds of noise in the given layout, looping, owned by the mixer.
void playNoise(Mixer &mixer, int rate, byte flags, byte volume, int8 balance, uint32 seed) {
	const uint32 bytes = 3001 * ((flags & kRaw16Bits) ? 2 : 1) * ((flags & kRawStereo) ? 2 : 1);
	byte *data = (byte *)malloc(bytes);
	for (uint32 i = 0; i < bytes; ++i) {
		seed = seed * 1103515245u + 12345u;
		data[i] = (byte)(seed >> 16);
	}
	SoundHandle handle;
	mixer.playRaw(&handle, data, bytes, rate, (byte)(flags | kRawAutoFree | kRawLoop), -1, volume, balance);
}

// FNV-1a over callbacks of uneven sizes: a single frame, sizes around the converters'
// block lengths and one longer than the sound itself.
uint32 hashOfCallbacks(RecordingSystem &sys) {
	static const int sizes[] = {1, 255, 256, 257, 511, 1000, 2048, 4097, 3};
	uint32 hash = 2166136261u;
	for (int frames : sizes) {
		std::vector<int16> out(frames * 2, 0x5A5A);
		EXPECT_TRUE(sys.mix((byte *)out.data(), frames * 4));
		for (int16 v : out)
			hash = (hash ^ (uint16)v) * 16777619u;
	}
	return hash;
}

// Each layout and rate alone, so that no clipping of a sum hides a changed sample: the
// copy (22050 Hz), upsampling (11025, 8000) and downsampling (44100) converters, each of
// mono, stereo and reversed stereo, 8 and 16 bits, at several volumes and balances.
TEST_F(MixerTest, EachSampleLayoutAndRateAloneGivesTheSameSamples) {
	const byte le = kRaw16Bits | kRawLittleEndian;
	struct Case {
		int rate;
		byte flags;
		byte volume;
		int8 balance;
		uint32 hash;
	} cases[] = {
	    {22050, 0, 255, 0, 1793548197u},
	    {22050, kRawUnsigned, 77, -100, 971590294u},
	    {22050, le, 255, 0, 3901363361u},
	    {22050, kRaw16Bits, 201, 45, 4025078172u},
	    {22050, (byte)(le | kRawStereo), 255, 0, 1820009162u},
	    {22050, (byte)(le | kRawStereo | kRawReverseStereo), 130, -20, 1549846567u},
	    {22050, kRawStereo | kRawUnsigned, 255, 127, 1141857445u},
	    {11025, le, 255, 0, 2135993473u},
	    {11025, kRawUnsigned, 160, 90, 928128530u},
	    {11025, (byte)(le | kRawStereo), 200, -64, 2033123418u},
	    {11025, (byte)(le | kRawStereo | kRawReverseStereo), 255, 0, 3845778511u},
	    {8000, (byte)(kRaw16Bits | kRawStereo), 99, 10, 2181637616u},
	    {8000, 0, 255, -127, 252372623u},
	    {44100, (byte)(le | kRawUnsigned), 255, 0, 3659195839u},
	    {44100, (byte)(le | kRawStereo), 180, 64, 855768438u},
	    {44100, kRawStereo, 255, 0, 3934739109u},
	};
	uint32 seed = 11;
	for (const Case &c : cases) {
		_mixer->stopAll(true);
		playNoise(*_mixer, c.rate, c.flags, c.volume, c.balance, seed++);
		EXPECT_EQ(c.hash, hashOfCallbacks(*_sys)) << "rate " << c.rate << " flags 0x" << std::hex << (int)c.flags;
	}
}

// Several sources quiet enough never to clip, so every sample of every source counts in
// the sum: raw sounds of each converter kind and a premix stream.
TEST_F(MixerTest, AQuietSumOfManySourcesGivesTheSameSamples) {
	const byte le = kRaw16Bits | kRawLittleEndian;
	SoundTest::QueueStream premix(22050, true);
	std::vector<int16> music(8000 * 2);
	for (size_t i = 0; i < music.size(); ++i)
		music[i] = (int16)((int)(i * 2654435761u >> 20) % 4000 - 2000);
	premix.push(music);
	_mixer->setPremixStream(&premix, Mixer::kSoundTypeMusic);
	_mixer->setVolumeForSoundType(Mixer::kSoundTypeMusic, 200);
	playNoise(*_mixer, 11025, le, 12, 0, 1);
	playNoise(*_mixer, 11025, (byte)(le | kRawStereo), 12, -30, 2);
	playNoise(*_mixer, 22050, (byte)(le | kRawStereo | kRawReverseStereo), 12, 70, 3);
	playNoise(*_mixer, 22050, kRawUnsigned, 12, 0, 4);
	playNoise(*_mixer, 44100, kRaw16Bits, 12, -127, 5);
	playNoise(*_mixer, 8000, (byte)(le | kRawStereo), 12, 127, 6);
	EXPECT_EQ(2930807971u, hashOfCallbacks(*_sys));
	_mixer->setPremixStream(0, Mixer::kSoundTypeMusic);
}

} // namespace mixer_golden_test
