// Sound samples decoded by description or header, voice lengths for speech timing, the
// effect tables, and the ten sound handles.
#include "saga_fixture.h"

#include "saga/actor.h"
#include "saga/game.h"
#include "saga/scene.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace SagaTest;
using Saga::GameSoundInfo;
using Saga::SndRes;
using Saga::SoundBuffer;

namespace sound_test {

// The first number picks the decoder, followed by the sample rate and the sample width; the last
// flag tells whether samples are signed. Types 0 and 1 are raw PCM and VOX.
const GameSoundInfo kPcm16 = { 0, 22050, 16, false, false, true };
const GameSoundInfo kVox = { 1, 22050, 16, false, false, true };
// Data of this type starts with a 36-byte header that is skipped, leaving unsigned 8-bit samples.
const GameSoundInfo kShorten8 = { 4, 22050, 8, false, false, false };

// Neighbouring samples differ by 97, starting at -3000, so lost, swapped or shifted bytes change
// the data. With two channels the vector holds n samples for each of them.
std::vector<int16_t> ramp(int n, int channels = 1) {
	std::vector<int16_t> v((size_t)n * channels);
	for (size_t i = 0; i < v.size(); i++)
		v[i] = (int16_t)(i * 97 - 3000);
	return v;
}

// The buffer belongs to whoever receives this structure and has to be released with free();
// nothing here does so by itself.
struct Decoded {
	bool ok;
	SoundBuffer buffer;
};

Decoded decode(const std::string &data, const GameSoundInfo &info, bool onlyHeader = false) {
	Decoded d;
	d.ok = SndRes::decode((const byte *)data.data(), data.size(), info, onlyHeader, d.buffer);
	return d;
}

TEST(SagaSoundSamples, EveryTypeByDescriptionOrMark) {
	// A RIFF or Creative mark in the data overrides the description, including its rate and width.
	// Sizes are in bytes after decoding: ten VOX bytes give 10 * 2 * 2 = 40, the stereo WAV 50 * 2
	// * 2 = 200, and 50 bytes behind a 36-byte header leave 14. Broken headers make decode return
	// false instead of ending the program.
	struct Case {
		const char *what;
		std::string data;
		GameSoundInfo info;
		bool ok;
		int frequency, bits, size;
		bool stereo, isSigned;
	} cases[] = {
		{ "raw PCM loses an odd last byte", std::string(7, '\x10'), kPcm16, true, 22050, 16, 6, false, true },
		{ "described as raw, marked RIFF", SagaData::makeWav(ramp(100), 11025, 1), kPcm16, true, 11025, 16, 200, false,
		  true },
		{ "a stereo WAV", SagaData::makeWav(ramp(50, 2), 22050, 2), kVox, true, 22050, 16, 200, true, true },
		{ "VOX: two 16-bit samples a byte", std::string(10, '\x17'), kVox, true, 22050, 16, 40, false, true },
		{ "described as raw, marked Creative", SagaData::makeVoc(std::vector<uint8_t>(50, 0x90), 8000), kPcm16, true,
		  8000, 8, 50, false, false },
		{ "after a 36-byte header", std::string(50, '\x80'), kShorten8, true, 22050, 8, 14, false, false },
		{ "shorter than that header", std::string(20, '\x80'), kShorten8, false, 0, 0, 0, false, false },
		{ "a RIFF mark without a WAVE", std::string("RIFF\x04\x00\x00\x00JUNKJUNK", 16), kPcm16, false, 0, 0, 0, false,
		  false },
		{ "a cut WAV header", SagaData::makeWav(ramp(10), 11025, 1).substr(0, 30), kPcm16, false, 0, 0, 0, false, false },
		{ "a Creative mark and nothing else", std::string("Creative"), kPcm16, false, 0, 0, 0, false, false },
	};
	for (const Case &c : cases) {
		Decoded d = decode(c.data, c.info);
		EXPECT_EQ(c.ok, d.ok) << c.what;
		if (d.ok) {
			EXPECT_EQ(c.frequency, d.buffer.frequency) << c.what;
			EXPECT_EQ(c.bits, d.buffer.sampleBits) << c.what;
			EXPECT_EQ((uint32)c.size, d.buffer.size) << c.what;
			EXPECT_EQ(c.stereo, d.buffer.stereo) << c.what;
			EXPECT_EQ(c.isSigned, d.buffer.isSigned) << c.what;
			EXPECT_NE(nullptr, d.buffer.buffer) << c.what;
		}
		free(d.buffer.buffer);
		// The header alone gives the same numbers and no samples.
		Decoded h = decode(c.data, c.info, true);
		EXPECT_EQ(c.ok, h.ok) << c.what;
		// The sizes must agree for rows that fail as well, and the header pass must never allocate
		// samples.
		EXPECT_EQ(d.buffer.size, h.buffer.size) << c.what;
		EXPECT_EQ(nullptr, h.buffer.buffer) << c.what;
	}
	// The samples themselves: a WAV's data as written, VOX silence decodes near zero.
	const std::vector<int16_t> source = ramp(20);
	Decoded wav = decode(SagaData::makeWav(source, 11025, 1), kPcm16);
	ASSERT_TRUE(wav.ok);
	EXPECT_EQ(SagaData::pcmBytes(source, false), std::string((const char *)wav.buffer.buffer, wav.buffer.size));
	free(wav.buffer.buffer);
	Decoded vox = decode(std::string(4, '\x08'), kVox);
	ASSERT_TRUE(vox.ok);
	// Samples are put together low byte first. The bound i + 1 keeps the second byte of each pair
	// inside the buffer.
	for (uint32 i = 0; i + 1 < vox.buffer.size; i += 2)
		EXPECT_LT(std::abs((int16_t)(vox.buffer.buffer[i] | (vox.buffer.buffer[i + 1] << 8))), 200) << i;
	free(vox.buffer.buffer);

	// A type that no decoder handles is fatal, unlike damaged data, which is merely reported as a
	// failure.
	const GameSoundInfo unknown = { 7, 22050, 8, false, false, false };
	EXPECT_EXIT(decode(std::string(10, 'x'), unknown), ::testing::ExitedWithCode(1), "SndRes::load Unknown sound type");
}

class SagaSoundTest : public EngineTest {
protected:
	Saga::SndRes *sndRes() { return vm()->_sndRes; }
	Saga::Sound *sound() { return vm()->_sound; }
	int handlesOf(int type) {
		int n = 0;
		for (int i = 0; i < Saga::kSoundHandles; i++)
			n += sound()->handleType(i) == type;
		return n;
	}
};

TEST_F(SagaSoundTest, VoiceLengthsTimeTheSpeech) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	// 22,050 Hz 16-bit mono: 44,100 bytes last a second.
	g.put(SagaData::kVoice, 5, std::string(44100, '\0'));
	// 11026 bytes at 44,100 a second last slightly over 250 ms, and the fraction is cut off.
	g.put(SagaData::kVoice, 6, std::string(11026, '\0'));
	start(g);
	EXPECT_EQ(1000, sndRes()->getVoiceLength(5));
	EXPECT_EQ(250, sndRes()->getVoiceLength(6));
	EXPECT_EQ(-1, sndRes()->getVoiceLength(-1));
	EXPECT_EQ(-1, sndRes()->getVoiceLength(100000)) << "past the file";
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	const char *text = "Hi";
	// The speech lasts as long as its sample, 1000 ms, although the text is just two letters. It
	// begins with the first stepSpeech, so the active speech is read after that call.
	vm()->_actor->speak(1, &text, 1, 5, 0);
	vm()->_actor->stepSpeech(0);
	EXPECT_EQ(1000, vm()->_actor->activeSpeech().playingTime);
	EXPECT_EQ(6, vm()->_actor->activeSpeech().sampleResourceId) << "the next string takes the next sample";
	EXPECT_EQ(1, handlesOf(Saga::kVoiceHandle));
}

TEST_F(SagaSoundTest, TenHandlesEffectsAndVoicesApart) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	g.put(SagaData::kSound, 3, std::string(2000, '\0'));
	g.put(SagaData::kVoice, 4, std::string(2000, '\0'));
	start(g);
	// Seven effects and three voices take all ten handles, so the next sound finds none free. It
	// is dropped with a warning and does not push out one that is playing.
	for (int i = 0; i < 7; i++)
		sndRes()->playSound(3, 64, true);
	for (int i = 0; i < 3; i++)
		sndRes()->playVoice(4);
	EXPECT_EQ(7, handlesOf(Saga::kEffectHandle));
	EXPECT_EQ(3, handlesOf(Saga::kVoiceHandle));
	testing::internal::CaptureStderr();
	sndRes()->playSound(3, 64, false);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Too many sound handles")) << "the eleventh is dropped";
	sound()->stopSound();
	EXPECT_EQ(0, handlesOf(Saga::kEffectHandle));
	EXPECT_EQ(3, handlesOf(Saga::kVoiceHandle)) << "voices play on";
	// The handles freed by stopSound can be used again. Now stopVoice has to clear the three
	// voices and leave this new effect alone.
	sndRes()->playSound(3, 64, false);
	sound()->stopVoice();
	EXPECT_EQ(1, handlesOf(Saga::kEffectHandle));
	EXPECT_EQ(0, handlesOf(Saga::kVoiceHandle));
	testing::internal::CaptureStderr();
	// A resource number far beyond the file gives a warning, and the call returns.
	sndRes()->playSound(500000, 64, false);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Failed to load sound"));
}

TEST_F(SagaSoundTest, EffectTables) {
	start(kRowIteDosCD);
	int resource = 0, volume = 0;
	ASSERT_TRUE(sndRes()->fxEntry(0, resource, volume));
	EXPECT_EQ(14, resource);
	EXPECT_EQ(127, volume);
	// Entry 62 is the last of the built-in table; 63 and -1 are refused.
	ASSERT_TRUE(sndRes()->fxEntry(62, resource, volume));
	EXPECT_EQ(73, resource);
	EXPECT_FALSE(sndRes()->fxEntry(63, resource, volume));
	EXPECT_FALSE(sndRes()->fxEntry(-1, resource, volume));
	// Each entry takes four bytes: the resource and then the volume, both words with the low byte
	// first. Eight bytes replace the built-in table with two entries, so entry 1 is resource 9 at
	// volume 255 and entry 2 no longer exists.
	sndRes()->setFxTable((const byte *)"\x05\x00\x20\x00\x09\x00\xFF\x00", 8);
	ASSERT_TRUE(sndRes()->fxEntry(1, resource, volume));
	EXPECT_EQ(9, resource);
	EXPECT_EQ(255, volume);
	EXPECT_FALSE(sndRes()->fxEntry(2, resource, volume));
}

TEST_F(SagaSoundTest, IhnmVoiceBanksByName) {
	// Row 18 is a release without "voices4.res": bank 5 is still "voices5.res", and
	// chapter 4 plays without speech instead of taking the next file.
	SagaData::GameBuilder g = basicGame(18);
	// At 8000 samples a second, 8000 samples last 1000 ms and 4000 last 500. The differing lengths
	// show which bank answered for the same resource number 7.
	g.putIn("voices5.res", 7, SagaData::makeVoc(std::vector<uint8_t>(8000, 0x80), 8000));
	g.putIn("voices6.res", 7, SagaData::makeVoc(std::vector<uint8_t>(4000, 0x80), 8000));
	start(g);
	EXPECT_EQ(9, sndRes()->fxTableIdsCount());
	sndRes()->setVoiceBank(5);
	EXPECT_EQ(1000, sndRes()->getVoiceLength(7));
	sndRes()->setVoiceBank(6);
	EXPECT_EQ(500, sndRes()->getVoiceLength(7));
	testing::internal::CaptureStderr();
	sndRes()->setVoiceBank(4);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("voices4.res"));
	EXPECT_EQ(-1, sndRes()->getVoiceLength(7));
	// With no bank open, playing a voice has to return quietly, just as its length reads as -1.
	sndRes()->playVoice(7);
}

} // End of namespace sound_test
