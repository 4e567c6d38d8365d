// OPL2 FM emulator: shared tables, register writes and sample generation.
#include "sound/fmopl.h"

#include "common/debug.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Emulates the chip in integer arithmetic: loudness is held as attenuation in small dB steps, so
// scaling a wave is an addition followed by one table lookup. Creating a chip takes a counted hold
// on tables shared by all chips and computes rate tables for its own clock and output rate.
// Register writes turn chip bits into ready steps, shifts and table pointers, which sample
// generation then only adds up and looks up. Operators point into both the shared tables and their
// own chip, so a chip must not be copied bytewise. Nothing locks a chip, so register writes and
// rendering must not overlap.
const int kEnvBits = 16;
const int kEnvEntries = 4096;
const double kEnvStep = 96.0 / kEnvEntries;   // dB per envelope step

// The envelope counter is 16.16 fixed point and its integer part indexes envCurve: 0 to 4095 is
// the attack, 4096 to 8191 decay and release, 8192 off. kDecayStart is the single bit 0x10000000,
// which keyOff tests to see whether the attack is over.
const int kAttackEnd = kEnvEntries << kEnvBits;        // also the decay start
const int kDecayStart = kAttackEnd;
const int kDecayEnd = (2 * kEnvEntries) << kEnvBits;   // also "off"
const int kEnvOff = kDecayEnd;

const int kWaveLength = 2048;
const int kLfoLength = 512;

enum {
	kEnvRelease = 0,
	kEnvDecay = 1,
	kEnvAttack = 2,
	kEnvSustain = 3   // decay finished with sustain hold: the level stays until key off
};

// Entries of the level table from this index up to 8191 are zero, so rendering skips an operator
// once its attenuation gets this far.
const int kSilentLevel = kEnvEntries - 1;
// Output clipping bounds of the sum before the shift to 16 bits.
const int kSumMax = 0xFFFE000;
const int kSumMin = -0x10000000;

// Read-only once built. The level table has a positive and a negated half of 8192 entries each; a
// wave entry picks the half and the envelope is added on top. The largest index used is 8192 +
// 2144 + 4094 = 14430, within the 16384 entries.
struct SharedTables {
	uint32 ksl[128];
	int sustain[16];
	int level[4 * kEnvEntries];
	int16 wave[4][kWaveLength];
	int envCurve[2 * kEnvEntries + 1];
	int amDepth[2 * kLfoLength];
	int vibDepth[2 * kLfoLength];
	int zeroRow[16];
};

SharedTables *g_tables = nullptr;
int g_tableLocks = 0;
std::mutex g_tableMutex;

const double kPi = 3.14159265358979323846;

void buildTables(SharedTables &t) {
	memset(&t, 0, sizeof(t));

	// Key-scale attenuation of block 7 in dB; each lower block is 3 dB less.
	static const double kKslBlock7[16] = {
		0.0, 9.0, 12.0, 13.875, 15.0, 16.125, 16.875, 17.625,
		18.0, 18.75, 19.125, 19.5, 19.875, 20.25, 20.625, 21.0
	};
	for (int block = 0; block < 8; block++) {
		for (int i = 0; i < 16; i++) {
			double db = kKslBlock7[i] - 3.0 * (7 - block);
			if (db < 0.0 || block == 0)
				db = 0.0;
			// Stored at twice the dB value so that the selectable slopes become right shifts.
			// Block 7 with the highest F-number gives 21 / 0.01171875 = 1792, which shifts of 0, 1
			// and 2 turn into 42, 21 and 10.5 dB.
			t.ksl[block * 16 + i] = (uint32)(db / (kEnvStep / 2.0));
		}
	}

	for (int n = 0; n < 16; n++) {
		int unit = (n == 15) ? 31 : n;
		// Levels are 3 dB (128 steps) apart, except that the last jumps to 31 units, 93 dB. Adding
		// kDecayStart lets the result be compared directly with the envelope counter.
		t.sustain[n] = (int)(unit * (3.0 / kEnvStep)) * (1 << kEnvBits) + kDecayStart;
	}

	for (int i = 0; i < kEnvEntries - 1; i++)
		t.level[i] = (int)(((1 << 26) - 1) / pow(10.0, kEnvStep * i / 20.0));
	for (int i = kEnvEntries - 1; i < 2 * kEnvEntries; i++)
		t.level[i] = 0;
	for (int i = 0; i < 2 * kEnvEntries; i++)
		t.level[2 * kEnvEntries + i] = -t.level[i];

	// Wave 0: a sine as references into the level table (negative half in the negated copy).
	t.wave[0][0] = kSilentLevel;
	t.wave[0][kWaveLength / 2] = kSilentLevel;
	// One quarter of the sine fills all four by symmetry, as dB below the peak: s = 512 gives 0
	// steps and s = 1 about 50.3 dB, or 2144 steps. The two zero crossings are set separately
	// because their attenuation would be infinite.
	for (int s = 1; s <= kWaveLength / 4; s++) {
		double pom = 20.0 * log10(1.0 / sin(2.0 * kPi * s / kWaveLength));
		int j = (int)(pom / kEnvStep);
		t.wave[0][s] = (int16)j;
		t.wave[0][kWaveLength / 2 - s] = (int16)j;
		t.wave[0][kWaveLength / 2 + s] = (int16)(2 * kEnvEntries + j);
		t.wave[0][kWaveLength - s] = (int16)(2 * kEnvEntries + j);
	}
	for (int s = 0; s < kWaveLength; s++) {
		// Muted stretches hold 4096, so adding an audible envelope (at most 4094) still lands on a
		// zero entry of the level table.
		t.wave[1][s] = (s < kWaveLength / 2) ? t.wave[0][s] : (int16)kEnvEntries;
		t.wave[2][s] = t.wave[0][s % (kWaveLength / 2)];
		t.wave[3][s] = ((s / (kWaveLength / 4)) & 1) ? (int16)kEnvEntries : t.wave[2][s];
	}

	for (int i = 0; i < kEnvEntries; i++) {
		// The attack follows an eighth power: attenuation starts at 4088 steps and is down to 15,
		// about 0.35 dB, at the halfway point. Decay and release are linear in dB.
		double pom = pow((double)(kEnvEntries - 1 - i) / kEnvEntries, 8.0) * kEnvEntries;
		t.envCurve[i] = (int)pom;
		t.envCurve[kEnvEntries + i] = i;
	}
	// This extra entry is the one read while a counter rests at kEnvOff.
	t.envCurve[2 * kEnvEntries] = kEnvEntries - 1;

	for (int i = 0; i < kLfoLength; i++) {
		double p = (1.0 + sin(2.0 * kPi * i / kLfoLength)) / 2.0;
		// The tremolo adds up to 42 steps (1 dB) or 204 steps (4.8 dB). The vibrato entries are
		// factors in 1/256: 254 to 257 in the shallow half, 253 to 258 in the deep one.
		t.amDepth[i] = (int)(p * 1.0 / kEnvStep);
		t.amDepth[kLfoLength + i] = (int)(p * 4.8 / kEnvStep);
		double v = 15.36 * sin(2.0 * kPi * i / kLfoLength);
		t.vibDepth[i] = (int)(256 + 0.07 * v);
		t.vibDepth[kLfoLength + i] = (int)(256 + 0.14 * v);
	}
}

// The first user builds the tables while still holding the mutex, so a second thread creating a
// chip waits and never sees them half filled. A failed allocation gives its count back; only a
// true result is to be matched by unlockTables.
bool lockTables() {
	std::lock_guard<std::mutex> guard(g_tableMutex);
	g_tableLocks++;
	if (g_tableLocks > 1)
		return true;
	g_tables = new (std::nothrow) SharedTables;
	if (!g_tables) {
		g_tableLocks--;
		return false;
	}
	buildTables(*g_tables);
	return true;
}

void unlockTables() {
	std::lock_guard<std::mutex> guard(g_tableMutex);
	if (g_tableLocks <= 0)
		return;
	g_tableLocks--;
	if (g_tableLocks == 0) {
		delete g_tables;
		g_tables = nullptr;
	}
}

// Converting a double that does not fit the integer type is undefined behaviour, so the value is
// limited before the cast.
inline uint32 clampToUint32(double v) {
	if (v <= 0.0)
		return 0;
	if (v >= 4294967295.0)
		return 0xFFFFFFFF;
	return (uint32)v;
}

inline int clampToInt(double v, int maximum) {
	if (v <= 0.0)
		return 0;
	if (v >= maximum)
		return maximum;
	return (int)v;
}

void initChipTables(FmOplChip *chip) {
	double freqBase = chip->freqBase;
	// These are phase steps for block 7; lower blocks shift them right, and one wave cycle is 2^24
	// of phase. With kOplClock and 44100 Hz output, F-number 580 gives 669552, block 4 makes it
	// 83694, and the doubled multiple 2 makes it 167388 per sample, which is 440 Hz.
	for (int i = 0; i < 1024; i++)
		chip->fnumIncrements[i] = clampToUint32(freqBase * i * 1024);

	// Steps larger than a whole envelope section would only jump past its end.
	for (int i = 0; i < 4; i++) {
		chip->attackRates[i] = 0;
		chip->decayRates[i] = 0;
	}
	for (int i = 4; i <= 60; i++) {
		// Rates double every four indexes and the low two bits add quarters, so index 6 runs 1.5
		// times as fast as index 4. The highest index a row can reach is 15 * 4 + 15 = 75.
		double rate = freqBase * pow(2.0, (i >> 2) - 1) * ((double)kEnvEntries * (1 << kEnvBits));
		if (i < 60)
			rate *= 1.0 + (i & 3) * 0.25;
		chip->attackRates[i] = clampToInt(rate / 141280, kAttackEnd - 1);
		chip->decayRates[i] = clampToInt(rate / 1956000, kAttackEnd - 1);
	}
	// At these attack rates the first sample after key on moves the counter to 0x0FFFFFFF, where
	// the curve is already 0, and the second sample enters the decay.
	for (int i = 60; i < 76; i++) {
		chip->attackRates[i] = kAttackEnd - 1;
		chip->decayRates[i] = chip->decayRates[60];
	}

	if (chip->rate > 0) {
		// The 32-bit counters wrap once per LFO cycle and their top nine bits index the 512
		// entries. The speeds of 3.7 and 6.4 Hz apply at 3.6 MHz and scale with the clock.
		chip->amIncrement = clampToUint32(4294967296.0 / chip->rate * 3.7 * ((double)chip->clock / 3600000));
		chip->vibIncrement = clampToUint32(4294967296.0 / chip->rate * 6.4 * ((double)chip->clock / 3600000));
	} else {
		chip->amIncrement = 0;
		chip->vibIncrement = 0;
	}
	chip->timerBase = chip->clock > 0 ? 1.0 / ((double)chip->clock / 72.0) : 0.0;
}

// Status bits and the IRQ line.
void statusSet(FmOplChip *chip, int flag) {
	chip->status |= flag;
	// Bit 7 is the IRQ line itself. The handler runs only when the line changes, so a second flag
	// arriving while it is up causes no further call.
	if (!(chip->status & 0x80) && (chip->status & chip->statusMask)) {
		chip->status |= 0x80;
		if (chip->irqHandler)
			chip->irqHandler(chip->irqParam, 1);
	}
}

void statusReset(FmOplChip *chip, int flag) {
	chip->status &= ~flag;
	if ((chip->status & 0x80) && !(chip->status & chip->statusMask)) {
		chip->status &= 0x7F;
		if (chip->irqHandler)
			chip->irqHandler(chip->irqParam, 0);
	}
}

// The counter restarts at 0 whatever the operator was doing, so a retriggered note attacks from
// near silence rather than from its current level.
void keyOn(FmOplOperator &op) {
	op.phase = 0;
	op.envPhase = kEnvAttack;
	op.envStep = op.attackStep;
	op.envCounter = 0;
	op.envEnd = kAttackEnd;
}

void keyOff(FmOplOperator &op) {
	if (op.envPhase == kEnvRelease)
		return;
	op.envPhase = kEnvRelease;
	// A note released during its attack continues from the start of the decay range, at full
	// envelope level; one released later continues from where it is.
	if (!(op.envCounter & kDecayStart))
		op.envCounter = kDecayStart;
	op.envEnd = kDecayEnd;
	op.envStep = op.releaseStep;
}

void updateOperatorFreq(FmOplChannel &ch, FmOplOperator &op) {
	op.phaseIncrement = ch.fnumIncrement * op.multiplier;
	// The rate rows are read again only when the key-scaled index changes. A stage in progress
	// keeps its envStep; the new steps are picked up at the next stage change.
	byte rateKey = ch.keyCode >> op.ksrShift;
	if (rateKey != op.rateKey) {
		op.rateKey = rateKey;
		op.attackStep = op.attackRow[rateKey];
		op.decayStep = op.decayRow[rateKey];
		op.releaseStep = op.releaseRow[rateKey];
	}
	op.attenuation = op.totalLevel + (int)(ch.kslBase >> op.kslShift);
}

void updateChannelFreq(FmOplChip *chip, FmOplChannel &ch) {
	// The 13-bit value is cut three ways: block, top F-number bits for key scaling, and key code.
	// The channel fields must be set before the operator updates, which read them.
	int block = ch.blockFnum >> 10;
	ch.kslBase = g_tables->ksl[ch.blockFnum >> 6];
	ch.fnumIncrement = chip->fnumIncrements[ch.blockFnum & 0x3FF] >> (7 - block);
	ch.keyCode = (byte)(ch.blockFnum >> 9);
	updateOperatorFreq(ch, ch.op[0]);
	updateOperatorFreq(ch, ch.op[1]);
}

// Operator offsets 0-21 of the operator register groups to channel and operator.
const int8 kSlotChannel[32] = {
	0, 1, 2, 0, 1, 2, -1, -1,
	3, 4, 5, 3, 4, 5, -1, -1,
	6, 7, 8, 6, 7, 8, -1, -1,
	-1, -1, -1, -1, -1, -1, -1, -1
};
const int8 kSlotOperator[32] = {
	0, 0, 0, 1, 1, 1, 0, 0,
	0, 0, 0, 1, 1, 1, 0, 0,
	0, 0, 0, 1, 1, 1, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0
};

// Values are doubled so that multiple 0, which means one half, can be the integer 1.
const uint32 kMultipliers[16] = { 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30 };

void writeTimerControl(FmOplChip *chip, int v) {
	if (v & 0x80) {
		statusReset(chip, 0x7F);
		return;
	}
	statusReset(chip, v & 0x78);
	// A masked flag has just been cleared and now cannot raise the IRQ either. For v = 0x21 timer
	// 1 is masked and the mask becomes 0x59, which still lets through timer 0's flag, 0x40.
	chip->statusMask = (byte)((~v & 0x78) | 0x01);
	// The mask may now catch bits already set, or no longer catch the ones that are.
	statusSet(chip, 0);
	statusReset(chip, 0);
	for (int index = 1; index >= 0; index--) {
		byte start = (v >> index) & 1;
		// Only a change of the start bit reaches the handler; writing the same bit again leaves a
		// running timer undisturbed.
		if (start != chip->timerRunning[index]) {
			chip->timerRunning[index] = start;
			if (chip->timerHandler)
				chip->timerHandler(chip->timerParam + index, start ? chip->timerPeriods[index] * chip->timerBase : 0.0);
		}
	}
}

void writeRhythm(FmOplChip *chip, int v) {
	chip->amTable = &g_tables->amDepth[(v & 0x80) ? kLfoLength : 0];
	chip->vibTable = &g_tables->vibDepth[(v & 0x40) ? kLfoLength : 0];
	byte old = chip->rhythm;
	chip->rhythm = v & 0x3F;
	if (!(v & 0x20))
		return;
	// Drums react to changes of their bits, so a drum has to be switched off before it can be
	// struck again.
	byte changed = old ^ chip->rhythm;
	FmOplChannel &ch6 = chip->channels[6];
	FmOplChannel &ch7 = chip->channels[7];
	FmOplChannel &ch8 = chip->channels[8];
	if (changed & 0x10) {
		if (v & 0x10) {
			ch6.modulatorOut[0] = ch6.modulatorOut[1] = 0;
			keyOn(ch6.op[0]);
			keyOn(ch6.op[1]);
		} else {
			keyOff(ch6.op[0]);
			keyOff(ch6.op[1]);
		}
	}
	if (changed & 0x08)
		(v & 0x08) ? keyOn(ch7.op[1]) : keyOff(ch7.op[1]);
	if (changed & 0x04)
		(v & 0x04) ? keyOn(ch8.op[0]) : keyOff(ch8.op[0]);
	if (changed & 0x02)
		(v & 0x02) ? keyOn(ch8.op[1]) : keyOff(ch8.op[1]);
	if (changed & 0x01)
		(v & 0x01) ? keyOn(ch7.op[0]) : keyOff(ch7.op[0]);
}

} // End of anonymous namespace

FmOplChip *createFmOplChip(int rate) {
	return oplCreate(kOplTypeWaveSelect, kOplClock, rate);
}

FmOplChip *oplCreate(int type, int clock, int rate) {
	if (!lockTables())
		return nullptr;
	FmOplChip *chip = (FmOplChip *)calloc(1, sizeof(FmOplChip));
	if (!chip) {
		unlockTables();
		return nullptr;
	}
	chip->type = (byte)type;
	chip->clock = clock;
	chip->rate = rate;
	// This is the number of chip samples per output sample, one chip sample taking 72 clocks:
	// about 1.127 at 44100 Hz. A rate of 0 gives 0, which stops pitch and envelopes instead of
	// dividing by zero.
	chip->freqBase = (rate > 0) ? (double)clock / rate / 72.0 : 0.0;
	chip->channelCount = 9;
	initChipTables(chip);
	chip->amTable = &g_tables->amDepth[0];
	chip->vibTable = &g_tables->vibDepth[0];
	for (int c = 0; c < 9; c++) {
		for (int o = 0; o < 2; o++) {
			FmOplOperator &op = chip->channels[c].op[o];
			// updateOperatorFreq reads the rows without a null test, so they need a valid target
			// from the start.
			op.attackRow = op.decayRow = op.releaseRow = g_tables->zeroRow;
			op.waveform = g_tables->wave[0];
			op.kslShift = 31;
			op.ksrShift = 2;
			op.multiplier = 1;
		}
	}
	oplResetChip(chip);
	return chip;
}

void oplDestroy(FmOplChip *chip) {
	if (!chip)
		return;
	free(chip);
	unlockTables();
}

void oplResetChip(FmOplChip *chip) {
	statusReset(chip, 0x7F);
	oplWriteRegister(chip, 0x01, 0);
	oplWriteRegister(chip, 0x02, 0);
	oplWriteRegister(chip, 0x03, 0);
	oplWriteRegister(chip, 0x04, 0);
	// Going downwards, the key-off writes at 0xB0 to 0xB8 come before the 0x80 group sets release
	// rate 0. That rate would leave the released notes sounding forever, which is why the loop
	// below forces each operator off.
	for (int reg = 0xFF; reg >= 0x20; reg--)
		oplWriteRegister(chip, reg, 0);
	for (int c = 0; c < chip->channelCount; c++) {
		for (int o = 0; o < 2; o++) {
			FmOplOperator &op = chip->channels[c].op[o];
			op.waveform = g_tables->wave[0];
			op.envPhase = kEnvRelease;
			op.envCounter = kEnvOff;
			op.envEnd = kEnvOff + 1;
			op.envStep = 0;
		}
	}
	// The shift register must not be zero, because zero would only ever produce zero.
	chip->noise = 1;
}

void oplWriteRegister(FmOplChip *chip, int reg, int v) {
	reg &= 0xFF;
	v &= 0xFF;
	// The top three bits select the register group and the low five the operator slot: 0x63 is
	// slot 3, the carrier of channel 0. Slots marked -1 are ignored.
	switch (reg & 0xE0) {
	case 0x00:
		switch (reg) {
		case 0x01:
			if (chip->type & kOplTypeWaveSelect) {
				chip->waveSelect = v & 0x20;
				if (!chip->waveSelect) {
					for (int c = 0; c < chip->channelCount; c++) {
						chip->channels[c].op[0].waveform = g_tables->wave[0];
						chip->channels[c].op[1].waveform = g_tables->wave[0];
					}
				}
			}
			return;
		case 0x02:
			// One count is 72 clocks, about 20.1 microseconds at kOplClock, so a value of 0 gives
			// 1024 counts or 20.6 ms. The other timer counts four times as coarsely.
			chip->timerPeriods[0] = (256 - v) * 4;
			return;
		case 0x03:
			chip->timerPeriods[1] = (256 - v) * 16;
			return;
		case 0x04:
			writeTimerControl(chip, v);
			return;
		default:
			return;
		}
	case 0x20: {
		int slot = reg & 0x1F;
		if (reg > 0x35 || kSlotChannel[slot] < 0)
			return;
		FmOplChannel &ch = chip->channels[kSlotChannel[slot]];
		FmOplOperator &op = ch.op[kSlotOperator[slot]];
		op.multiplier = kMultipliers[v & 0x0F];
		op.ksrShift = (v & 0x10) ? 0 : 2;
		op.sustainHold = (v >> 5) & 1;
		op.vibratoOn = (v >> 6) & 1;
		op.amOn = (v >> 7) & 1;
		updateOperatorFreq(ch, op);
		return;
	}
	case 0x40: {
		int slot = reg & 0x1F;
		if (reg > 0x55 || kSlotChannel[slot] < 0)
			return;
		FmOplChannel &ch = chip->channels[kSlotChannel[slot]];
		FmOplOperator &op = ch.op[kSlotOperator[slot]];
		int ksl = v >> 6;
		op.kslShift = ksl ? (byte)(3 - ksl) : 31;
		// One unit is 32 steps, so the maximum of 63 gives 2016 steps, 47.25 dB.
		op.totalLevel = (int)((v & 0x3F) * (0.75 / kEnvStep));
		op.attenuation = op.totalLevel + (int)(ch.kslBase >> op.kslShift);
		return;
	}
	case 0x60: {
		int slot = reg & 0x1F;
		if (reg > 0x75 || kSlotChannel[slot] < 0)
			return;
		FmOplOperator &op = chip->channels[kSlotChannel[slot]].op[kSlotOperator[slot]];
		int attack = v >> 4;
		int decay = v & 0x0F;
		// Rate 0 selects a row of zeros, so that stage never advances. Otherwise the row starts at
		// four times the register value and rateKey indexes into it.
		op.attackRow = attack ? &chip->attackRates[attack * 4] : g_tables->zeroRow;
		op.decayRow = decay ? &chip->decayRates[decay * 4] : g_tables->zeroRow;
		op.attackStep = op.attackRow[op.rateKey];
		op.decayStep = op.decayRow[op.rateKey];
		if (op.envPhase == kEnvAttack)
			op.envStep = op.attackStep;
		else if (op.envPhase == kEnvDecay)
			op.envStep = op.decayStep;
		return;
	}
	case 0x80: {
		int slot = reg & 0x1F;
		if (reg > 0x95 || kSlotChannel[slot] < 0)
			return;
		FmOplOperator &op = chip->channels[kSlotChannel[slot]].op[kSlotOperator[slot]];
		op.sustainLevel = g_tables->sustain[v >> 4];
		// A decay under way heads for the new level; if it is already past it, the next sample
		// ends the decay and sets the counter to that level.
		if (op.envPhase == kEnvDecay)
			op.envEnd = op.sustainLevel;
		int release = v & 0x0F;
		op.releaseRow = release ? &chip->decayRates[release * 4] : g_tables->zeroRow;
		op.releaseStep = op.releaseRow[op.rateKey];
		// Only a releasing operator follows at once; an operator that is off stays off.
		if (op.envPhase == kEnvRelease && op.envEnd == kDecayEnd)
			op.envStep = op.releaseStep;
		return;
	}
	case 0xA0: {
		// This register has to be caught first, since its low digit 0x0D would fail the channel
		// check below.
		if (reg == 0xBD) {
			writeRhythm(chip, v);
			return;
		}
		int c = reg & 0x0F;
		if (c >= chip->channelCount)
			return;
		FmOplChannel &ch = chip->channels[c];
		uint32 blockFnum;
		// The first group holds the low eight F-number bits, the second the top two, the block and
		// the key bit. Writing 0x44 and then 0x32 gives 0x1244: key on, block 4, F-number 580.
		if (!(reg & 0x10)) {
			blockFnum = (ch.blockFnum & 0x1F00) | v;
		} else {
			blockFnum = ((uint32)(v & 0x1F) << 8) | (ch.blockFnum & 0xFF);
			byte key = (v >> 5) & 1;
			if (key != ch.keyOn) {
				ch.keyOn = key;
				if (key) {
					ch.modulatorOut[0] = ch.modulatorOut[1] = 0;
					keyOn(ch.op[0]);
					keyOn(ch.op[1]);
				} else {
					keyOff(ch.op[0]);
					keyOff(ch.op[1]);
				}
			}
		}
		if (blockFnum != ch.blockFnum) {
			ch.blockFnum = blockFnum;
			updateChannelFreq(chip, ch);
		}
		return;
	}
	case 0xC0: {
		int c = reg & 0x0F;
		if (reg > 0xC8 || c >= chip->channelCount)
			return;
		FmOplChannel &ch = chip->channels[c];
		int feedback = (v >> 1) & 7;
		// The two past outputs add up to at most 2^27. Feedback 7 shifts this by 2 to 2^25, two
		// whole wave cycles; feedback 1 shifts by 8 to 2^19, one thirty-second of a cycle.
		ch.feedbackShift = feedback ? (byte)(9 - feedback) : 0;
		ch.connection = v & 1;
		return;
	}
	case 0xE0: {
		int slot = reg & 0x1F;
		if (reg > 0xF5 || kSlotChannel[slot] < 0)
			return;
		if (chip->waveSelect)
			chip->channels[kSlotChannel[slot]].op[kSlotOperator[slot]].waveform = g_tables->wave[v & 3];
		return;
	}
	default:
		return;
	}
}

int oplWrite(FmOplChip *chip, int port, int value) {
	if (!(port & 1)) {
		chip->address = (byte)value;
	} else {
		// The handler runs before the register changes, so samples it renders still use the old
		// settings.
		if (chip->updateHandler)
			chip->updateHandler(chip->updateParam, 0);
		oplWriteRegister(chip, chip->address, value);
	}
	return chip->status >> 7;
}

byte oplRead(FmOplChip *chip, int port) {
	// Timer flags that are masked out read as 0.
	if (!(port & 1))
		return chip->status & (chip->statusMask | 0x80);
	if (chip->address == 0x05)
		warning("OPL:read unmapped KEYBOARD port\n");
	else if (chip->address == 0x19)
		warning("OPL:read unmapped I/O port\n");
	return 0;
}

int oplTimerOver(FmOplChip *chip, int timer) {
	timer = timer ? 1 : 0;
	statusSet(chip, timer ? 0x20 : 0x40);
	// The period is read afresh here, so a timer register written while the timer runs takes
	// effect from its next expiry.
	if (chip->timerHandler)
		chip->timerHandler(chip->timerParam + timer, chip->timerPeriods[timer] * chip->timerBase);
	return chip->status >> 7;
}

void oplSetTimerHandler(FmOplChip *chip, OplTimerHandler handler, int param) {
	chip->timerHandler = handler;
	chip->timerParam = param;
}

void oplSetIrqHandler(FmOplChip *chip, OplIrqHandler handler, int param) {
	chip->irqHandler = handler;
	chip->irqParam = param;
}

void oplSetUpdateHandler(FmOplChip *chip, OplUpdateHandler handler, int param) {
	chip->updateHandler = handler;
	chip->updateParam = param;
}

// Sample generation.

namespace {

// Advances the envelope by one sample and returns the operator's attenuation.
inline int envelope(FmOplOperator &op, const int *curve, int amValue) {
	// Must run exactly once per operator and sample. On reaching envEnd the counter is set to the
	// exact boundary, dropping any overshoot, which keeps the curve index within 0 to 8192.
	op.envCounter += op.envStep;
	if (op.envCounter >= op.envEnd) {
		switch (op.envPhase) {
		case kEnvAttack:
			op.envPhase = kEnvDecay;
			op.envCounter = kDecayStart;
			op.envEnd = op.sustainLevel;
			op.envStep = op.decayStep;
			break;
		case kEnvDecay:
			op.envCounter = op.sustainLevel;
			op.envEnd = kDecayEnd;
			if (op.sustainHold) {
				op.envPhase = kEnvSustain;
				op.envStep = 0;
			} else {
				op.envPhase = kEnvRelease;
				op.envStep = op.releaseStep;
			}
			break;
		case kEnvRelease:
			op.envCounter = kEnvOff;
			// With the end one past the counter and no step, this branch is not entered again. The
			// changed envEnd also tells the release register write that the operator is off.
			op.envEnd = kEnvOff + 1;
			op.envStep = 0;
			break;
		default:
			// A held sustain has no step and moves only through key off; stay in range regardless.
			op.envCounter = op.envEnd - 1;
			break;
		}
	}
	int env = op.attenuation + curve[op.envCounter >> kEnvBits];
	if (op.amOn)
		env += amValue;
	return env;
}

inline uint32 phaseStep(uint32 increment, bool vibrato, int vib) {
	// The 64-bit product keeps a large increment from overflowing before the division by 256.
	return vibrato ? (uint32)(((uint64)increment * (uint32)vib) >> 8) : increment;
}

inline int waveOut(const int *level, const int16 *wave, uint32 phase, int env) {
	// Adding attenuations in dB multiplies amplitudes. Phase bits 13 to 23 select one of the 2048
	// wave positions; higher bits only count cycles, so wrapping does no harm.
	return level[wave[(phase >> 13) & (kWaveLength - 1)] + env];
}

// Skipping such a channel changes nothing: its envelopes stand still, its phases are frozen while
// silent, and its feedback history has run out.
inline bool isIdle(const FmOplChannel &ch) {
	return ch.op[0].envStep == 0 && ch.op[0].envCounter == kEnvOff &&
		ch.op[1].envStep == 0 && ch.op[1].envCounter == kEnvOff &&
		ch.modulatorOut[0] == 0 && ch.modulatorOut[1] == 0;
}

// One melodic channel for one sample; returns its contribution to the sum.
inline int renderChannel(FmOplChannel &ch, const int *level, const int *curve, int amValue, int vib, bool forceFm) {
	FmOplOperator &mod = ch.op[0];
	FmOplOperator &car = ch.op[1];

	int modOut = 0;
	int env = envelope(mod, curve, amValue);
	if (env < kSilentLevel) {
		mod.phase += phaseStep(mod.phaseIncrement, mod.vibratoOn, vib);
		if (ch.feedbackShift) {
			// Feedback shifts the position read in the wave but is not stored in the phase, so the
			// pitch does not drift.
			int fb = (ch.modulatorOut[0] + ch.modulatorOut[1]) >> ch.feedbackShift;
			ch.modulatorOut[1] = ch.modulatorOut[0];
			modOut = waveOut(level, mod.waveform, mod.phase + (uint32)fb, env);
			ch.modulatorOut[0] = modOut;
		} else {
			modOut = waveOut(level, mod.waveform, mod.phase, env);
		}
	} else {
		// A silent modulator feeds zeros into its history, which empties after two samples and
		// lets isIdle succeed.
		ch.modulatorOut[1] = ch.modulatorOut[0];
		ch.modulatorOut[0] = 0;
	}

	int sum = 0;
	int input = modOut;
	// In additive mode the modulator is heard directly and the carrier runs unmodulated. The bass
	// drum passes forceFm and so ignores this setting.
	if (ch.connection && !forceFm) {
		sum = modOut;
		input = 0;
	}
	env = envelope(car, curve, amValue);
	if (env < kSilentLevel) {
		car.phase += phaseStep(car.phaseIncrement, car.vibratoOn, vib);
		sum += waveOut(level, car.waveform, car.phase + (uint32)input, env);
	}
	return sum;
}

} // End of anonymous namespace

void oplGenerateSamples(FmOplChip *chip, int16 *buffer, int count) {
	const SharedTables &t = *g_tables;
	const int *level = t.level;
	const int *curve = t.envCurve;
	const int *amTable = chip->amTable;
	const int *vibTable = chip->vibTable;
	uint32 amCounter = chip->amCounter;
	uint32 vibCounter = chip->vibCounter;
	const uint32 amIncrement = chip->amIncrement;
	const uint32 vibIncrement = chip->vibIncrement;
	FmOplChannel *channels = chip->channels;
	const bool rhythm = (chip->rhythm & 0x20) != 0;
	const int melodic = rhythm ? 6 : chip->channelCount;

	for (int i = 0; i < count; i++) {
		// The LFO counters advance once per sample for the whole chip, so all operators share the
		// same tremolo and vibrato position.
		amCounter += amIncrement;
		const int amValue = amTable[amCounter >> 23];
		vibCounter += vibIncrement;
		const int vib = vibTable[vibCounter >> 23];

		int sum = 0;
		for (int c = 0; c < melodic; c++) {
			FmOplChannel &ch = channels[c];
			if (isIdle(ch))
				continue;
			sum += renderChannel(ch, level, curve, amValue, vib, false);
		}

		if (rhythm) {
			chip->noise = (chip->noise >> 1) ^ ((0u - (chip->noise & 1)) & 0xD0000001u);
			// The noise bit switches 256 steps, 6 dB, of extra attenuation on and off for snare
			// and hi-hat.
			const int noise = (int)(chip->noise & 1) * 256;

			FmOplChannel &ch6 = channels[6];
			FmOplChannel &ch7 = channels[7];
			FmOplChannel &ch8 = channels[8];

			// Bass drum: channel 6 as an FM pair, twice as loud.
			sum += 2 * renderChannel(ch6, level, curve, amValue, vib, true);

			FmOplOperator &mod7 = ch7.op[0];
			FmOplOperator &car7 = ch7.op[1];
			FmOplOperator &mod8 = ch8.op[0];
			FmOplOperator &car8 = ch8.op[1];
			// The four drums borrow envelopes from one operator and waves from another. The
			// envelope operators match those keyed in writeRhythm, and each is advanced here once,
			// audible or not.
			int snareEnv = envelope(car7, curve, amValue) + noise;
			int tomEnv = envelope(mod8, curve, amValue);
			int cymbalEnv = envelope(car8, curve, amValue);
			int hihatEnv = envelope(mod7, curve, amValue) + noise;

			mod7.phase += phaseStep(mod7.phaseIncrement * 2, mod7.vibratoOn, vib);
			// Three of these phases use fixed multiples in place of the operator's own setting,
			// and they run on even while the drums are silent.
			car7.phase += phaseStep(ch7.fnumIncrement * 8, car7.vibratoOn, vib);
			mod8.phase += phaseStep(mod8.phaseIncrement, mod8.vibratoOn, vib);
			car8.phase += phaseStep(ch8.fnumIncrement * 48, car8.vibratoOn, vib);

			// This tone shifts the wave position of cymbal and hi-hat, which share one phase and
			// differ only in their envelopes.
			int tone = waveOut(level, car8.waveform, car8.phase, noise);

			if (snareEnv < kSilentLevel)
				sum += 8 * waveOut(level, mod7.waveform, mod7.phase, snareEnv);
			if (tomEnv < kSilentLevel)
				sum += 2 * waveOut(level, mod8.waveform, mod8.phase, tomEnv);
			if (cymbalEnv < kSilentLevel)
				sum += 2 * waveOut(level, car7.waveform, car7.phase + (uint32)tone, cymbalEnv);
			if (hihatEnv < kSilentLevel)
				sum += 2 * waveOut(level, car7.waveform, car7.phase + (uint32)tone, hihatEnv);
		}

		// One operator peaks just below 2^26, or 8191 after the shift, so four at full level reach
		// the limit. The loudest rhythm mix is 28 times 2^26, which still fits an int.
		if (sum > kSumMax)
			sum = kSumMax;
		else if (sum < kSumMin)
			sum = kSumMin;
		buffer[i] = (int16)(sum >> 13);
	}

	chip->amCounter = amCounter;
	chip->vibCounter = vibCounter;
}
