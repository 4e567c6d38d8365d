// Tests of the OPL2 emulator: register semantics, envelopes, rhythm mode and output range.
#include "sound/fmopl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// At this rate one second is 22050 samples, so a count of cycles over kChipRate samples reads
// directly as hertz.
const int kChipRate = 22050;

// Chips are owned by unique_ptr and go back through oplDestroy, so a failed ASSERT that leaves a
// test early still frees them.
struct ChipDeleter {
	void operator()(FmOplChip *chip) const { oplDestroy(chip); }
};
typedef std::unique_ptr<FmOplChip, ChipDeleter> ChipPtr;

ChipPtr makeChip(int rate = kChipRate) {
	return ChipPtr(createFmOplChip(rate));
}

// Register offsets of the modulator and carrier of channels 0-8.
const int kModulator[9] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
// Each carrier lies three above its modulator; the offsets 6, 7, 14 and 15 belong to no operator.
// Channel 3 for example has its levels at 0x48 and 0x4B.
const int kCarrier[9] = { 3, 4, 5, 11, 12, 13, 19, 20, 21 };

// A plain sine voice: carrier only (additive; the modulator never rises), instant
// attack, held at full level.
void setupSine(FmOplChip *chip, int c, int multiple = 1) {
	// The voice has to be complete before playNote, since nothing here keys the channel on.
	oplWriteRegister(chip, 0x20 + kModulator[c], multiple);
	oplWriteRegister(chip, 0x20 + kCarrier[c], 0x20 | multiple);  // sustain hold
	// The low six bits are attenuation, so 0x3F is the quietest setting and 0x00 the loudest.
	oplWriteRegister(chip, 0x40 + kModulator[c], 0x3F);
	oplWriteRegister(chip, 0x40 + kCarrier[c], 0x00);
	// The high nibble is the attack rate and the low one the decay rate: 0 keeps the modulator's
	// envelope shut, while 0xF0 opens the carrier at once and then does not decay.
	oplWriteRegister(chip, 0x60 + kModulator[c], 0x00);
	oplWriteRegister(chip, 0x60 + kCarrier[c], 0xF0);
	// Sustain level 0 (no drop) with release rate 15, so a note ends quickly after key off.
	oplWriteRegister(chip, 0x80 + kModulator[c], 0x0F);
	oplWriteRegister(chip, 0x80 + kCarrier[c], 0x0F);
	oplWriteRegister(chip, 0xC0 + c, 0x01);
}

// Spreads the 10-bit F-number over two registers and keys the note on. 0x244 at block 4 gives 0x44
// and 0x20 | 0x10 | 0x02 = 0x32, which is why tests write 0x12 to release a note at the same
// pitch. The low byte goes first so that the key-on sees the whole F-number. An fnum above 0x3FF
// would spill into the block bits.
void playNote(FmOplChip *chip, int c, int fnum, int block) {
	oplWriteRegister(chip, 0xA0 + c, fnum & 0xFF);
	oplWriteRegister(chip, 0xB0 + c, 0x20 | (block << 2) | (fnum >> 8));
}

// Advances the chip, so successive calls return consecutive stretches of one signal; tests also
// call it just to let time pass.
std::vector<int16> render(FmOplChip *chip, int count) {
	std::vector<int16> out(count);
	oplGenerateSamples(chip, out.data(), count);
	return out;
}

// Works in int because the magnitude of -32768 does not fit an int16. An empty vector gives 0.
int peak(const std::vector<int16> &v) {
	int p = 0;
	for (int16 s : v)
		p = std::max(p, std::abs((int)s));
	return p;
}

TEST(FmOplTest, SilentAfterCreation) {
	ChipPtr chip = makeChip();
	ASSERT_TRUE(chip);
	EXPECT_EQ(0, peak(render(chip.get(), 1000)));
}

// A rate of 0 must not lead to a division by it: the rate-dependent tables come out as zero and
// the chip can still be keyed and rendered.
TEST(FmOplTest, RateZeroChipHasNoIncrementsAndStaysSilent) {
	ChipPtr chip = makeChip(0);
	ASSERT_TRUE(chip);
	EXPECT_EQ(0u, chip->amIncrement);
	EXPECT_EQ(0u, chip->vibIncrement);
	for (int i = 0; i < 1024; i++)
		ASSERT_EQ(0u, chip->fnumIncrements[i]);
	// A table index is four times the rate plus a key-scale offset of up to 15, so the highest is
	// 4 x 15 + 15 = 75. Entries from 60 up belong to attack rate 15, which is immediate and so
	// keeps its value even without a sample rate.
	for (int i = 0; i < 76; i++) {
		ASSERT_EQ(0, chip->decayRates[i]);
		ASSERT_EQ(i < 60 ? 0 : (4096 << 16) - 1, chip->attackRates[i]);
	}
	setupSine(chip.get(), 0);
	playNote(chip.get(), 0, 0x244, 4);
	// op[0] is the modulator and op[1] the carrier. The carrier's envelope can still open here, so
	// the silence comes from a phase that stays at the sine's zero start.
	EXPECT_EQ(0u, chip->channels[0].op[1].phaseIncrement);
	EXPECT_EQ(0, peak(render(chip.get(), 500)));
}

TEST(FmOplTest, SineHasTheDataSheetFrequency) {
	// F = fnum x clock / 72 x 2^(block - 20) x multiple: 0x244 at block 4 is 440 Hz.
	ChipPtr chip = makeChip();
	// 0x244 is 580, and 580 x 49716 / 65536 is about 440, where 49716 is the clock divided by 72.
	setupSine(chip.get(), 0);
	playNote(chip.get(), 0, 0x244, 4);
	std::vector<int16> out = render(chip.get(), kChipRate);
	// Counts rising zero crossings only, one per cycle, over exactly one second. The tolerance of
	// 2 allows for the cycles cut off at either end.
	int crossings = 0;
	for (int i = 1; i < kChipRate; i++)
		if (out[i - 1] < 0 && out[i] >= 0)
			crossings++;
	EXPECT_NEAR(440, crossings, 2);
	// A lone full-level carrier peaks at a quarter of full scale.
	EXPECT_NEAR(8191, peak(out), 8);
}

TEST(FmOplTest, MultiplierDoublesThePitch) {
	ChipPtr chip = makeChip();
	// The multiple reaches both operators, but only the carrier is heard: 2 x 440 = 880 Hz.
	setupSine(chip.get(), 0, 2);
	playNote(chip.get(), 0, 0x244, 4);
	std::vector<int16> out = render(chip.get(), kChipRate);
	int crossings = 0;
	for (int i = 1; i < kChipRate; i++)
		if (out[i - 1] < 0 && out[i] >= 0)
			crossings++;
	EXPECT_NEAR(880, crossings, 2);
}

TEST(FmOplTest, ChannelNineRegistersChangeNothing) {
	ChipPtr chip = makeChip();
	// Compares the whole structure byte for byte, so a write that lands in a neighbouring field
	// shows up as well as one in the expected place.
	std::vector<byte> before((byte *)chip.get(), (byte *)chip.get() + sizeof(FmOplChip));
	// Channels end at 8, so the low nibble 9 in the 0xA0, 0xB0 and 0xC0 groups addresses nothing.
	oplWriteRegister(chip.get(), 0xA9, 0x55);
	oplWriteRegister(chip.get(), 0xB9, 0x3F);
	oplWriteRegister(chip.get(), 0xC9, 0x0F);
	oplWriteRegister(chip.get(), 0x36, 0xFF);   // operator offset 22
	oplWriteRegister(chip.get(), 0x26, 0xFF);   // operator offset 6
	oplWriteRegister(chip.get(), 0x08, 0x40);
	EXPECT_EQ(0, memcmp(before.data(), chip.get(), sizeof(FmOplChip)));
}

TEST(FmOplTest, WaveformSelectNeedsRegisterOneBitFive) {
	ChipPtr chip = makeChip();
	// The default table serves as the reference: the operators share it, so comparing pointers
	// tells whether a waveform was changed.
	const int16 *sine = chip->channels[0].op[0].waveform;
	oplWriteRegister(chip.get(), 0xE0, 2);
	EXPECT_EQ(sine, chip->channels[0].op[0].waveform);

	// The enable bit does not bring back the selection ignored above, so 0xE0 is written again.
	oplWriteRegister(chip.get(), 0x01, 0x20);
	oplWriteRegister(chip.get(), 0xE0, 2);
	oplWriteRegister(chip.get(), 0xF5, 3);   // carrier of channel 8
	EXPECT_NE(sine, chip->channels[0].op[0].waveform);
	EXPECT_NE(sine, chip->channels[8].op[1].waveform);
	// The absolute sine never goes negative.
	setupSine(chip.get(), 0);
	// Selects the waveform on the carrier, the one operator that is audible in this voice.
	oplWriteRegister(chip.get(), 0xE3, 2);
	playNote(chip.get(), 0, 0x244, 4);
	std::vector<int16> out = render(chip.get(), 2000);
	EXPECT_GE(*std::min_element(out.begin(), out.end()), 0);

	// Clearing the enable bit has to put all 18 operators back on the sine, not just the two
	// changed above.
	oplWriteRegister(chip.get(), 0x01, 0x00);
	for (int c = 0; c < 9; c++) {
		EXPECT_EQ(sine, chip->channels[c].op[0].waveform);
		EXPECT_EQ(sine, chip->channels[c].op[1].waveform);
	}
}

// One register step is 32 units, so 0x3F gives 63 x 32 = 2016. With no key scaling the attenuation
// equals the total level.
TEST(FmOplTest, TotalLevelSteps) {
	ChipPtr chip = makeChip();
	oplWriteRegister(chip.get(), 0x40, 0x3F);
	EXPECT_EQ(2016, chip->channels[0].op[0].totalLevel);
	EXPECT_EQ(2016, chip->channels[0].op[0].attenuation);
	oplWriteRegister(chip.get(), 0x43, 0x01);
	EXPECT_EQ(32, chip->channels[0].op[1].totalLevel);
}

// The pitch comes first because the base depends on block and F-number; 0x3FF >> 6 gives the
// nibble 15.
TEST(FmOplTest, KeyScaleLevelScalesTheBase) {
	ChipPtr chip = makeChip();
	playNote(chip.get(), 0, 0x3FF, 7);
	// Block 7, top F-number nibble 15: 21 dB in half steps of 0.01171875 dB.
	EXPECT_EQ(1792u, chip->channels[0].kslBase);
	// Expected values are 0, 448, 896 and 1792. The total-level bits are written as 0, so the
	// attenuation is the key-scale part alone.
	const int shifts[4] = { 0, 1792 >> 2, 1792 >> 1, 1792 };
	for (int ksl = 0; ksl < 4; ksl++) {
		oplWriteRegister(chip.get(), 0x40, ksl << 6);
		EXPECT_EQ(shifts[ksl], chip->channels[0].op[0].attenuation) << ksl;
	}
}

TEST(FmOplTest, FastestAttackReachesFullLevelWithinTwoSamples) {
	for (int ksr = 0; ksr < 2; ksr++) {
		ChipPtr chip = makeChip();
		setupSine(chip.get(), 0);
		// Bit 0x10 turns on rate scaling. The key number 15 then adds 15 to the index, and only 15
		// >> 2 = 3 without it, so the two passes try entries 75 and 63 of the attack table.
		oplWriteRegister(chip.get(), 0x23, ksr ? 0x30 : 0x20);
		playNote(chip.get(), 0, 0x3FF, 7);   // highest rate key
		render(chip.get(), 2);
		const FmOplOperator &car = chip->channels[0].op[1];
		// Phase 2 is the attack. Once it is over the counter must sit exactly at 4096 << 16, the
		// full level, with no overshoot.
		EXPECT_NE(2, car.envPhase) << ksr;
		EXPECT_EQ(4096 << 16, car.envCounter) << ksr;
	}
}

TEST(FmOplTest, AttackRateZeroNeverRises) {
	ChipPtr chip = makeChip();
	setupSine(chip.get(), 0);
	// Replaces the carrier's attack rate 15 with 0; the key-on still happens, but the envelope has
	// no way up.
	oplWriteRegister(chip.get(), 0x63, 0x00);
	playNote(chip.get(), 0, 0x244, 4);
	EXPECT_LE(peak(render(chip.get(), 4000)), 1);
}

TEST(FmOplTest, HeldSustainLastsUntilKeyOffThenReleases) {
	ChipPtr chip = makeChip();
	setupSine(chip.get(), 0);
	oplWriteRegister(chip.get(), 0x63, 0xF4);   // decay to the sustain level
	oplWriteRegister(chip.get(), 0x83, 0x3F);   // sustain level 3 (9 dB), fastest release
	playNote(chip.get(), 0, 0x244, 4);
	// A second is enough for the slow decay to reach the sustain level before it is measured.
	render(chip.get(), kChipRate);
	int held = peak(render(chip.get(), kChipRate / 2));
	EXPECT_NEAR(8191 / 2.8, held, 200);   // 9 dB below full
	// Equal peaks in two successive half seconds show that the level is frozen, not just falling
	// slowly.
	EXPECT_EQ(held, peak(render(chip.get(), kChipRate / 2)));

	oplWriteRegister(chip.get(), 0xB0, 0x12);   // key off, same pitch
	render(chip.get(), kChipRate / 10);
	EXPECT_EQ(0, peak(render(chip.get(), 1000)));
}

TEST(FmOplTest, WithoutSustainHoldTheNoteDecaysAway) {
	ChipPtr chip = makeChip();
	setupSine(chip.get(), 0);
	oplWriteRegister(chip.get(), 0x23, 0x01);   // no sustain hold
	oplWriteRegister(chip.get(), 0x63, 0xFF);
	// Sustain level 0 ends the decay at once; without hold the envelope then goes on falling at
	// the release rate though the key is still down.
	oplWriteRegister(chip.get(), 0x83, 0x0F);
	playNote(chip.get(), 0, 0x244, 4);
	// 100 samples cover about two cycles of 440 Hz, enough to catch a crest before the note fades.
	EXPECT_GT(peak(render(chip.get(), 100)), 1000);
	render(chip.get(), kChipRate);
	EXPECT_EQ(0, peak(render(chip.get(), 1000)));
	// The counter runs from 4096 << 16 at full level to 4096 << 17 at silence and must stop there.
	EXPECT_EQ(4096 << 17, chip->channels[0].op[1].envCounter);
}

TEST(FmOplTest, OutputClipsAtBothEnds) {
	ChipPtr chip = makeChip();
	for (int c = 0; c < 9; c++) {
		setupSine(chip.get(), c);
		oplWriteRegister(chip.get(), 0x40 + kModulator[c], 0x00);   // both operators audible
	}
	// All notes start on the same sample and so stay in phase: nine carriers of 8191 would add up
	// to 73719, far beyond an int16. The sum must be clamped, as wrapping would miss the exact
	// limits.
	for (int c = 0; c < 9; c++)
		playNote(chip.get(), c, 0x244, 4);
	std::vector<int16> out = render(chip.get(), 2000);
	EXPECT_EQ(32767, *std::max_element(out.begin(), out.end()));
	EXPECT_EQ(-32768, *std::min_element(out.begin(), out.end()));
}

TEST(FmOplTest, FeedbackAndFmChangeTheTimbreButStayDeterministic) {
	ChipPtr a = makeChip();
	ChipPtr b = makeChip();
	for (FmOplChip *chip : { a.get(), b.get() }) {
		setupSine(chip, 0);
		// Undoes the muting from setupSine: a moderate level and attack rate 15 let the modulator
		// act on the carrier.
		oplWriteRegister(chip, 0x40, 0x10);
		oplWriteRegister(chip, 0x60, 0xF0);
		oplWriteRegister(chip, 0xC0, 0x0E);   // FM with feedback 7
		playNote(chip, 0, 0x244, 4);
	}
	std::vector<int16> outA = render(a.get(), 3000);
	std::vector<int16> outB = render(b.get(), 3000);
	// Both chips got identical writes, so a difference could only come from state that is not set
	// up per chip.
	EXPECT_EQ(outA, outB);

	ChipPtr plain = makeChip();
	setupSine(plain.get(), 0);
	playNote(plain.get(), 0, 0x244, 4);
	EXPECT_NE(outA, render(plain.get(), 3000));
}

TEST(FmOplTest, VibratoAndTremoloMoveTheSignal) {
	ChipPtr plain = makeChip();
	ChipPtr lfo = makeChip();
	setupSine(plain.get(), 0);
	setupSine(lfo.get(), 0);
	oplWriteRegister(lfo.get(), 0x23, 0xE1);   // AM + vibrato + sustain hold, multiple 1
	// Bits 0x80 and 0x40 select the deep variants; 0x20 stays clear, so rhythm mode is off.
	oplWriteRegister(lfo.get(), 0xBD, 0xC0);   // deep AM and vibrato
	playNote(plain.get(), 0, 0x244, 4);
	playNote(lfo.get(), 0, 0x244, 4);
	std::vector<int16> p = render(plain.get(), kChipRate);
	std::vector<int16> l = render(lfo.get(), kChipRate);
	EXPECT_NE(p, l);
	// Tremolo of 4.8 dB: the quietest 10 ms window peaks well below the loudest.
	int lo = 1 << 20, hi = 0;
	// 220 samples hold more than four cycles of 440 Hz, so each window contains a crest and its
	// peak follows the envelope rather than the wave.
	for (int w = 0; w + 220 <= kChipRate; w += 220) {
		int m = 0;
		for (int i = w; i < w + 220; i++)
			m = std::max(m, std::abs((int)l[i]));
		lo = std::min(lo, m);
		hi = std::max(hi, m);
	}
	// 4.8 dB is a factor of about 0.58, so requiring less than 0.7 leaves a margin for windows
	// that straddle the minimum.
	EXPECT_LT(lo * 10, hi * 7);
}

TEST(FmOplTest, RhythmModeReplacesChannelsSixToEight) {
	ChipPtr melodic = makeChip();
	ChipPtr rhythm = makeChip();
	for (FmOplChip *chip : { melodic.get(), rhythm.get() }) {
		for (int c = 6; c < 9; c++) {
			setupSine(chip, c);
			playNote(chip, c, 0x244, 4);
		}
	}
	// Turns on rhythm mode with no drum bit set. Both chips hold the same voices, so the mode
	// alone explains the difference.
	oplWriteRegister(rhythm.get(), 0xBD, 0x20);
	EXPECT_NE(render(melodic.get(), 2000), render(rhythm.get(), 2000));

	// Once 6-8 are released they stay silent; channels 0-5 still play as before.
	for (int c = 6; c < 9; c++)
		oplWriteRegister(rhythm.get(), 0xB0 + c, 0x12);
	// Gives the releases time to finish before the silence is measured.
	render(rhythm.get(), 4000);
	EXPECT_EQ(0, peak(render(rhythm.get(), 500)));
	setupSine(rhythm.get(), 0);
	playNote(rhythm.get(), 0, 0x244, 4);
	EXPECT_NEAR(8191, peak(render(rhythm.get(), 500)), 8);
}

TEST(FmOplTest, PercussionKeysActOnlyOnChangedBits) {
	ChipPtr chip = makeChip();
	setupSine(chip.get(), 6);
	// The pitch is set without the key bit, so the drum bit in 0xBD is the only thing that starts
	// the operators.
	oplWriteRegister(chip.get(), 0xA6, 0x44);
	oplWriteRegister(chip.get(), 0xB6, 0x12);   // pitch without key
	oplWriteRegister(chip.get(), 0xBD, 0x30);   // rhythm + bass drum
	// A reference into the chip, so it follows the later register writes.
	const FmOplOperator &car = chip->channels[6].op[1];
	EXPECT_EQ(2, car.envPhase);
	render(chip.get(), 100);
	// A retrigger would restart the phase at 0; the value has to be nonzero for the comparison
	// below to notice one.
	uint32 phase = car.phase;
	EXPECT_NE(0u, phase);
	oplWriteRegister(chip.get(), 0xBD, 0x30);   // unchanged: no retrigger
	EXPECT_EQ(phase, car.phase);
	EXPECT_GT(peak(render(chip.get(), 500)), 1000);

	oplWriteRegister(chip.get(), 0xBD, 0x38);   // snare added: bass drum untouched
	EXPECT_EQ(2, chip->channels[7].op[1].envPhase);
	EXPECT_NE(0, car.envPhase);
	oplWriteRegister(chip.get(), 0xBD, 0x28);   // bass drum off
	// Phase 0 is the release, entered when the drum bit goes from 1 to 0.
	EXPECT_EQ(0, car.envPhase);
	// Clearing rhythm mode keys nothing off.
	oplWriteRegister(chip.get(), 0xBD, 0x08);
	// Nothing has been rendered since the snare was keyed, so its envelope must still be in the
	// attack phase.
	EXPECT_EQ(2, chip->channels[7].op[1].envPhase);
}

TEST(FmOplTest, DrumsSound) {
	// A drum bit of 0xBD with the operator it keys. The bass drum uses both operators of channel
	// 6, of which the carrier is checked.
	struct Drum { int bit; int channel; int op; };
	const Drum drums[] = { { 0x10, 6, 1 }, { 0x08, 7, 1 }, { 0x04, 8, 0 }, { 0x02, 8, 1 }, { 0x01, 7, 0 } };
	for (const Drum &d : drums) {
		// A new chip for each drum, so the peak cannot come from an earlier one.
		ChipPtr chip = makeChip();
		for (int c = 6; c < 9; c++) {
			setupSine(chip.get(), c);
			// Two of the drums sound through a modulator, which setupSine leaves muted and without
			// attack.
			oplWriteRegister(chip.get(), 0x40 + kModulator[c], 0x00);
			oplWriteRegister(chip.get(), 0x60 + kModulator[c], 0xF0);
			oplWriteRegister(chip.get(), 0xA0 + c, 0x44);
			oplWriteRegister(chip.get(), 0xB0 + c, 0x12);
		}
		oplWriteRegister(chip.get(), 0xBD, 0x20 | d.bit);
		EXPECT_EQ(2, chip->channels[d.channel].op[d.op].envPhase) << d.bit;
		EXPECT_GT(peak(render(chip.get(), 2000)), 500) << d.bit;
	}
}

TEST(FmOplTest, ResetSilencesAPlayingChip) {
	ChipPtr chip = makeChip();
	setupSine(chip.get(), 0);
	playNote(chip.get(), 0, 0x244, 4);
	EXPECT_GT(peak(render(chip.get(), 500)), 1000);
	// The note is still held, so the reset itself has to stop it.
	oplResetChip(chip.get());
	EXPECT_EQ(0, peak(render(chip.get(), 500)));
}

TEST(FmOplTest, ReadOfUnmappedPortsWarns) {
	ChipPtr chip = makeChip();
	// Port 0 latches a register number and port 1 then reads that register.
	oplWrite(chip.get(), 0, 0x05);
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, oplRead(chip.get(), 1));
	EXPECT_EQ("WARNING: OPL:read unmapped KEYBOARD port\n!\n", testing::internal::GetCapturedStderr());
	oplWrite(chip.get(), 0, 0x19);
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, oplRead(chip.get(), 1));
	EXPECT_EQ("WARNING: OPL:read unmapped I/O port\n!\n", testing::internal::GetCapturedStderr());
}

// Timer and IRQ callbacks record into these.
std::vector<std::pair<int, double>> g_timerCalls;
// The handlers are plain functions with an int parameter, so they record into globals, which the
// test clears first.
std::vector<std::pair<int, int>> g_irqCalls;
std::vector<int> g_updateCalls;

void recordTimer(int param, double interval) { g_timerCalls.push_back(std::make_pair(param, interval)); }
void recordIrq(int param, int irq) { g_irqCalls.push_back(std::make_pair(param, irq)); }
void recordUpdate(int param, int) { g_updateCalls.push_back(param); }

TEST(FmOplTest, TimersStatusAndIrq) {
	g_timerCalls.clear();
	g_irqCalls.clear();
	g_updateCalls.clear();
	ChipPtr chip = makeChip();
	oplSetTimerHandler(chip.get(), recordTimer, 10);
	oplSetIrqHandler(chip.get(), recordIrq, 20);
	oplSetUpdateHandler(chip.get(), recordUpdate, 30);

	oplWrite(chip.get(), 0, 0x02);
	oplWrite(chip.get(), 1, 0xFF);          // timer 1: (256 - 255) x 4 counts
	EXPECT_EQ(4, chip->timerPeriods[0]);
	oplWriteRegister(chip.get(), 0x03, 0x00);
	EXPECT_EQ(256 * 16, chip->timerPeriods[1]);
	// Two port writes and one direct register write have been made, yet just one update call is
	// expected.
	ASSERT_EQ(1u, g_updateCalls.size());
	EXPECT_EQ(30, g_updateCalls[0]);

	oplWriteRegister(chip.get(), 0x04, 0x03);   // start both: timer 2 first
	// The handler receives its parameter plus the timer's index, here 10 + 1 and then 10 + 0, and
	// the interval in seconds.
	ASSERT_EQ(2u, g_timerCalls.size());
	EXPECT_EQ(11, g_timerCalls[0].first);
	EXPECT_DOUBLE_EQ(4096 * 72.0 / kOplClock, g_timerCalls[0].second);
	EXPECT_EQ(10, g_timerCalls[1].first);
	EXPECT_DOUBLE_EQ(4 * 72.0 / kOplClock, g_timerCalls[1].second);

	EXPECT_EQ(1, oplTimerOver(chip.get(), 0));
	// 0x80 is the IRQ flag and 0x40 the flag of timer 1.
	EXPECT_EQ(0xC0, oplRead(chip.get(), 0));
	ASSERT_EQ(1u, g_irqCalls.size());
	EXPECT_EQ(std::make_pair(20, 1), g_irqCalls[0]);
	EXPECT_EQ(3u, g_timerCalls.size());   // re-armed

	oplWriteRegister(chip.get(), 0x04, 0x80);   // clear the flags
	EXPECT_EQ(0, oplRead(chip.get(), 0));
	ASSERT_EQ(2u, g_irqCalls.size());
	EXPECT_EQ(std::make_pair(20, 0), g_irqCalls[1]);

	// A masked timer sets its bit but raises no IRQ.
	oplWriteRegister(chip.get(), 0x04, 0x40 | 0x03);
	EXPECT_EQ(0, oplTimerOver(chip.get(), 0));
	EXPECT_EQ(2u, g_irqCalls.size());
	oplWriteRegister(chip.get(), 0x04, 0x00);   // stop both
	// An interval of 0 tells the handler to stop the timer.
	EXPECT_EQ(0.0, g_timerCalls.back().second);
}

TEST(FmOplTest, ChipsShareTablesSafely) {
	ChipPtr a = makeChip();
	{
		// b is destroyed at the end of the block while a is alive; the tables a uses must survive
		// that.
		ChipPtr b = makeChip(44100);
		setupSine(b.get(), 0);
		playNote(b.get(), 0, 0x244, 4);
		render(b.get(), 100);
	}
	setupSine(a.get(), 0);
	playNote(a.get(), 0, 0x244, 4);
	EXPECT_GT(peak(render(a.get(), 500)), 1000);
	// Now no chip is left, so the next one must get usable tables from scratch.
	a.reset();
	ChipPtr c = makeChip();
	setupSine(c.get(), 0);
	playNote(c.get(), 0, 0x244, 4);
	EXPECT_GT(peak(render(c.get(), 500)), 1000);
}

} // End of anonymous namespace
