// MT-32 emulator: rendering, mixing and the reverb.
#include "mt32_fixture.h"

#include "sound/softsynth/mt32/reverb.h"

using namespace MT32Test;
using MT32Emu::ReverbModel;
using MT32Emu::Synthesizer;

// Takes a 32-bit value and narrows it only after bounding, so a result outside the 16-bit range
// lands on the nearest limit instead of wrapping: 8 * 5000 = 40000 gives 32767. The loudness tests
// below build their expected samples with it.
static int16 clamp16(int32 v) {
	return (int16)(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

TEST(MT32Render, SilentBeforeTheFirstChannelMessage) {
	Harness h;
	ASSERT_TRUE(h.open());
	// SysEx does not wake the output, even with the reverb running.
	h.write(0x10, 0x10, 0x00, 0x01, { 3, 7, 7 });
	// 5000 frames is more than the 4096 of one block, so silence is checked across a block
	// boundary as well.
	std::vector<int16> out = h.render(5000);
	for (int16 s : out)
		ASSERT_EQ(0, s);
	EXPECT_FALSE(h.synth->isEnabled());
	h.noteOn(1, 60, 100);
	EXPECT_TRUE(h.synth->isEnabled());
	out = h.render(2000);
	int nonZero = 0;
	for (int16 s : out)
		nonZero += s != 0;
	EXPECT_GT(nonZero, 1000);
}

TEST(MT32Render, OutputIsRepeatable) {
	// The same script is run on each harness it is given. It uses EXPECT_TRUE for the opening
	// because a fatal ASSERT needs a function that returns void, and this lambda returns the
	// samples.
	auto play = [](Harness &h) {
		EXPECT_TRUE(h.open());
		h.program(2, 1);
		h.program(3, 2);
		h.program(4, 4);
		h.noteOn(1, 60, 100);
		h.noteOn(2, 64, 90);
		h.noteOn(3, 67, 80);
		h.noteOn(4, 55, 127);
		h.noteOn(9, 36, 100);
		h.control(1, 1, 100);
		std::vector<int16> out = h.render(3000);
		// The status byte sits in the low eight bits and the data bytes follow at bits 8 and 16.
		// This is a pitch bend on channel 1 with value 0x50 * 128 + 0x10 = 10256, above the centre
		// of 8192, so the second render differs in pitch from the first.
		h.synth->playMessage(0xE1 | 0x10 << 8 | 0x50 << 16);
		h.noteOff(1, 60);
		std::vector<int16> more = h.render(9000);
		out.insert(out.end(), more.begin(), more.end());
		return out;
	};
	Harness a, b;
	std::vector<int16> outA = play(a);
	std::vector<int16> outB = play(b);
	ASSERT_EQ(outA.size(), outB.size());
	EXPECT_TRUE(outA == outB);
}

TEST(MT32Render, RendersInBlocksOfAtMost4096Frames) {
	Harness h;
	ASSERT_TRUE(h.open());
	h.noteOn(1, 60, 100);
	MT32Emu::Partial *p = h.synth->partialAllocator()->partial(0);
	ASSERT_TRUE(p->isActive());
	// The age serves as a block counter here: the checks below expect it to rise by one for each
	// block rendered.
	uint32 age = p->age;
	h.render(10000);
	// 10000 frames split into 4096 + 4096 + 1808, which makes three blocks.
	EXPECT_EQ(age + 3, p->age);
	h.render(4096);
	// Exactly 4096 frames must stay one block; a split at the limit itself would show up as one
	// more step of age.
	EXPECT_EQ(age + 4, p->age);
	EXPECT_FALSE(p->alreadyOutputed);
}

TEST(MT32Render, MixingSaturates) {
	int16 stream[6] = { 30000, -30000, 100, 32767, -32768, 0 };
	const int16 block[6] = { 10000, -10000, -200, 32767, -32768, 32767 };
	// 30000 + 10000 = 40000 must stop at 32767, while 100 - 200 = -100 passes through. The last
	// pair shows the volume scaling: 32767 added to 0 is expected as 32766, so volume 32767 is
	// just short of a gain of one.
	Synthesizer::mixBlock(stream, block, 6, 32767);
	const int16 expected[6] = { 32767, -32768, -100, 32767, -32768, 32766 };
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(expected[i], stream[i]) << i;
}

// Eight parts play the same four-partial note: every partial block is the same, so
// the mix must be the saturated eightfold of one part, never a wrapped sum.
TEST(MT32Render, LoudSumsSaturateInsteadOfWrapping) {
	Harness one, eight;
	// Reverb would add a signal of its own, and the exact comparison with eight times one part
	// would no longer hold.
	one.settings.useReverb = false;
	eight.settings.useReverb = false;
	ASSERT_TRUE(one.open());
	ASSERT_TRUE(eight.open());
	for (int ch = 1; ch <= 8; ch++) {
		one.program(ch, 1);
		eight.program(ch, 1);
		eight.noteOn(ch, 48, 127);
	}
	one.noteOn(1, 48, 127);
	std::vector<int16> r = one.render(8000);
	std::vector<int16> o = eight.render(8000);
	int saturated = 0;
	for (size_t i = 0; i < r.size(); i++) {
		// The product is computed as int, at most 8 * 32768 in size, so it can't overflow before
		// it is clamped. A sample of 5000 becomes 40000 and is expected as 32767.
		ASSERT_EQ(clamp16(8 * r[i]), o[i]) << "sample " << i;
		saturated += o[i] == 32767 || o[i] == -32768;
	}
	// Guards against an empty success: if hardly any samples reached the limits, the loop above
	// would pass without testing saturation.
	EXPECT_GT(saturated, 100);
}

// With reverb level 0 the reverb passes the dry signal doubled; a loud mix must
// clip there too.
TEST(MT32Render, ReverbOutputIsClampedToSixteenBits) {
	Harness dry, wet;
	dry.settings.useReverb = false;
	ASSERT_TRUE(dry.open());
	ASSERT_TRUE(wet.open());
	// This address is the third of the reverb bytes, the level; mode and time keep their values
	// and the reverb itself stays on.
	wet.write(0x10, 0x10, 0x00, 0x03, { 0 });
	for (int ch = 1; ch <= 8; ch++) {
		dry.program(ch, 1);
		wet.program(ch, 1);
		dry.noteOn(ch, 48, 127);
		wet.noteOn(ch, 48, 127);
	}
	std::vector<int16> r = dry.render(8000);
	std::vector<int16> o = wet.render(8000);
	int clipped = 0;
	for (size_t i = 0; i < r.size(); i++) {
		// The allowance of 1 covers rounding on the way through floating point. A dry sample of
		// 20000 doubles to 40000 and must come out at 32767.
		ASSERT_NEAR(clamp16(2 * r[i]), o[i], 1) << "sample " << i;
		clipped += o[i] == 32767 || o[i] == -32768;
	}
	EXPECT_GT(clipped, 100);
}

TEST(MT32Render, ReverbLevelZeroIsTheDryInputTwice) {
	ReverbModel model;
	model.setRoomSize(0.5f);
	model.setDamp(0.5f);
	model.setDry(1.0f);
	model.setWet(0.0f);
	model.setWidth(5 * 0.125f);
	float inL[256], inR[256], outL[256], outR[256];
	for (int i = 0; i < 256; i++) {
		// The peaks are 0.4 and 0.3, so the doubled signal stays below 1.0. Different waves on the
		// two sides would reveal swapped channels.
		inL[i] = (float)sin(i * 0.1) * 0.4f;
		inR[i] = (float)cos(i * 0.07) * 0.3f;
	}
	model.processReplace(inL, inR, outL, outR, 256);
	for (int i = 0; i < 256; i++) {
		EXPECT_FLOAT_EQ(2.0f * inL[i], outL[i]);
		EXPECT_FLOAT_EQ(2.0f * inR[i], outR[i]);
	}
}

TEST(MT32Render, ReverbRingsAfterAnImpulse) {
	ReverbModel model;
	model.setDry(0.0f);
	model.setWet(1.0f);
	// Static arrays start out zeroed, so after the next line the input is one impulse followed by
	// silence.
	static float inL[4096], inR[4096], outL[4096], outR[4096];
	// Both sides get the same impulse, so a difference between the outputs can only come from the
	// model.
	inL[0] = inR[0] = 1.0f;
	model.processReplace(inL, inR, outL, outR, 4096);
	// Nothing comes back before the shortest comb, then the tail.
	for (int i = 0; i < 1116; i++)
		ASSERT_EQ(0.0f, outL[i]) << i;
	float energy = 0.0f;
	for (int i = 1116; i < 4096; i++)
		energy += outL[i] * outL[i] + outR[i] * outR[i];
	EXPECT_GT(energy, 0.0f);
	// The right side's lines are longer.
	EXPECT_NE(outL[1116], outR[1116]);
	// This test sets neither room size nor width, so these are the values a new model starts with.
	EXPECT_NEAR(0.5f, model.roomSize(), 1e-6);
	EXPECT_FLOAT_EQ(1.0f, model.width());
}

TEST(MT32Render, SystemReverbSettingsReachTheModel) {
	Harness h;
	h.settings.useDefaultReverb = true;
	ASSERT_TRUE(h.open());
	h.write(0x10, 0x10, 0x00, 0x01, { 2, 4, 6 });
	MT32Emu::ReverbModel *m = h.synth->reverbModel();
	ASSERT_NE(nullptr, m);
	// Mode 2 is expected as room size 0.5, time 4 as width 4 / 8 = 0.5 and level 6 as wet 6 / 8 =
	// 0.75.
	EXPECT_NEAR(0.5f, m->roomSize(), 1e-6);
	EXPECT_NEAR(0.1f, m->damp(), 1e-6);
	EXPECT_NEAR(6 * 0.125f, m->wet(), 1e-6);
	EXPECT_FLOAT_EQ(4 * 0.125f, m->width());
	EXPECT_FLOAT_EQ(1.0f, m->dry());

	// Without the default reverb only the level follows the system area.
	Harness f;
	// Type and time are fixed here in the settings, so the later write of mode 0 and time 7 must
	// have no effect; its level of 1 must still arrive as wet 0.125.
	f.settings.reverbType = 3;
	f.settings.reverbTime = 2;
	ASSERT_TRUE(f.open());
	f.write(0x10, 0x10, 0x00, 0x01, { 0, 7, 1 });
	m = f.synth->reverbModel();
	EXPECT_NEAR(1.0f, m->roomSize(), 1e-6);
	EXPECT_NEAR(0.75f, m->damp(), 1e-6);
	EXPECT_NEAR(0.125f, m->wet(), 1e-6);
	EXPECT_FLOAT_EQ(2 * 0.125f, m->width());
}

TEST(MT32Render, NotesWithoutReverbSwitchStayDry) {
	Harness h;
	ASSERT_TRUE(h.open());
	// Part 1's patch reverb switch off.
	h.write(0x10, 0x03, 0x00, 0x06, { 0 });
	h.noteOn(1, 60, 100);
	EXPECT_FALSE(h.synth->partialAllocator()->shouldReverb(0));
	h.noteOn(2, 60, 100);
	// Partial 3 is expected to belong to the note on part 2, whose reverb switch was not touched,
	// so the switch works for each part separately.
	EXPECT_TRUE(h.synth->partialAllocator()->shouldReverb(3));
	h.render(1000);
}

// The period of the left channel by autocorrelation, in frames.
static int periodOf(const std::vector<int16> &stereo, int minLag, int maxLag) {
	size_t frames = stereo.size() / 2;
	int best = minLag;
	// Scores can be negative, so the search starts below any possible sum.
	double bestScore = -1e300;
	for (int lag = minLag; lag <= maxLag; lag++) {
		// One product can reach 2 to the power 30, so a sum over hundreds of frames needs more
		// than 32 bits.
		double score = 0;
		for (size_t i = 0; i + lag < frames; i++)
			score += (double)stereo[i * 2] * stereo[(i + lag) * 2];
		// Only a strictly better score wins, so ties go to the shortest lag. Silence therefore
		// returns minLag, which is outside the tolerance of each case below.
		if (score > bestScore) {
			bestScore = score;
			best = lag;
		}
	}
	return best;
}

TEST(MT32Render, PitchFollowsTheKey) {
	struct { int program; int key; int period; } cases[] = {
		{ 0, 69, 73 },   // synthesized, 440 Hz at 32 kHz: 72.7 frames
		{ 0, 57, 145 },  // an octave lower
		{ 1, 69, 73 },   // pulse
		{ 2, 69, 73 },   // PCM
		{ 2, 81, 36 },
	};
	for (auto &c : cases) {
		Harness h;
		h.settings.useReverb = false;
		ASSERT_TRUE(h.open());
		h.program(1, c.program);
		h.noteOn(1, c.key, 100);
		// The first 2000 frames are rendered and dropped, so that the measurement leaves out the
		// start of the note.
		h.render(2000);
		std::vector<int16> out = h.render(1600);
		// The search window keeps out neighbouring octaves, which autocorrelation could also
		// favour. For 73 it runs from 48 to 109, leaving out both 36 and 146.
		EXPECT_NEAR(c.period, periodOf(out, c.period * 2 / 3, c.period * 3 / 2), 1)
			<< "program " << c.program << " key " << c.key;
	}
}
