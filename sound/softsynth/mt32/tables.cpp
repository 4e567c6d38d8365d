// Precomputed tables of the MT-32 emulator and the wave cache that saves the slow ones.
#include "sound/softsynth/mt32/tables.h"

#include "sound/softsynth/mt32/synth.h"
#include "sound/softsynth/mt32/wavecache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace MT32Emu {

static const double kPi = 3.14159265358979323846;

static const char *const kNoteNames[12] = {
	"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "
};

// Saturating conversion of a finite or infinite value to int32.
static int32 toInt32(double v) {
	// NaN is the only value that is unequal to itself; it becomes 0 because casting it to an
	// integer is undefined.
	if (!(v == v))
		return 0;
	// Both limits are tested before the cast, since converting an out-of-range double to int32 is
	// undefined in C++.
	if (v >= 2147483647.0)
		return 2147483647;
	if (v <= -2147483648.0)
		return (int32)-2147483647 - 1;
	return (int32)v;
}

static uint32 toUint32(double v) {
	// Zero, negative values and NaN all fail this comparison and give 0.
	if (!(v > 0.0))
		return 0;
	if (v >= 4294967295.0)
		return 0xFFFFFFFF;
	return (uint32)v;
}

// Null pointers let freeNotes() run before anything is built. A rate of 0 marks the rate tables as
// unbuilt, because build() refuses rates of 0 or less.
LookupTables::LookupTables() : initialisedSampleRate(0.0f), initialisedTuning(0.0f), constantsBuilt(false) {
	for (int i = 0; i < kNoteCount; i++) {
		notes[i].pcmSteps = nullptr;
		for (int w = 0; w < 3; w++) {
			notes[i].waveforms[w] = nullptr;
			notes[i].waveformLen[w] = 0;
		}
		notes[i].waveLen = 1;
	}
}

LookupTables::~LookupTables() {
	freeNotes();
}

// Clearing the pointers allows repeated calls, and clearing initialisedTuning makes the next
// build() create the notes again.
void LookupTables::freeNotes() {
	for (int i = 0; i < kNoteCount; i++) {
		delete[] notes[i].pcmSteps;
		notes[i].pcmSteps = nullptr;
		for (int w = 0; w < 3; w++) {
			delete[] notes[i].waveforms[w];
			notes[i].waveforms[w] = nullptr;
			notes[i].waveformLen[w] = 0;
		}
	}
	initialisedTuning = 0.0f;
}

// Fills the tables that depend on neither sample rate nor tuning, so build() needs to run this
// once per object. Most factors are fixed point with 256 as one; the pitch factors use 4096.
void LookupTables::buildConstants() {
	// The index is offset by 108 to allow negative k. The factor doubles every 24 steps: k = 0
	// gives 256, k = 24 gives 512 and k = -24 gives 128.
	for (int k = -108; k <= 108; k++)
		keyfollow[k + 108] = (int32)(256.0 * pow(2.0, k / 24.0));

	for (int r = 0; r < kFilterResonances; r++)
		resonanceGain[r] = (float)(pow(r / 30.0, 5.0) + 1.0);

	for (int i = 0; i < kLfoWaveSize; i++) {
		// A triangle: the first 32768 entries climb from 0 to 99, and the entries from 32768 on
		// start at 100 and fall. Entry 16384 is the midpoint, 50.
		double t = (i % 32768) / 32768.0 - 0.5;
		double u = i < 32768 ? 2.0 * t : -2.0 * t;
		lfoWave[i] = (int16)(50 + (int)(u * 50.0));
	}

	for (int v = 0; v < 128; v++) {
		for (int s = 0; s <= 100; s++) {
			double f;
			// Velocity 64 is neutral and gives 256 at every sensitivity. Above it the factor grows
			// exponentially; below it the factor shrinks, down to 85 for v = 0 and s = 100.
			if (v > 64)
				f = 256.0 * pow(10.0, s * 0.000347013 * (v - 64) / 7.26);
			else
				f = 256.0 * (1.0 - pow(s / 100.0, 0.25) * (64 - v) / 96.0);
			tvfVelocity[v][s] = toInt32(f);

			// Sensitivity 50 gives 256 for every velocity. Below 50 high velocities are
			// attenuated, above 50 low ones are: v = 127 with s = 0 and v = 0 with s = 100 both
			// give 3.
			double t = (s - 50) / 50.0;
			if (s < 50)
				f = 256.0 / pow(2.0, -t * v / 20.0);
			else
				f = 256.0 / pow(2.0, (127 - v) * t / 20.0);
			tvaVelocity[v][s] = toUint32(f);
		}
	}

	for (int i = 0; i <= 100; i++) {
		// A power curve from 0 to 128, so the middle setting lies far below half: 50 gives 25.
		volume[i] = toUint32(pow(i / 100.0, 2.3025851) * 128.0);
		double p = i / 100.0 - 0.5;
		// Settings up to 50 all give 128; above that the value rises to 217 at 100 (89 + 128).
		pwFactor[i] = (int32)((p > 0.0 ? p : 0.0) * 179.0) + 128;
	}

	// A fixed sequence keeps every emulator's output repeatable.
	uint32 seed = 0x2545F491;
	for (int i = 0; i < kNoiseSamples; i++) {
		// Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
		// The 31-bit result is centred on zero and scaled to about -1792 to 1792.
		seed = seed * 1103515245u + 12345u;
		uint32 r = ((seed >> 1) ^ (seed << 15)) & 0x7FFFFFFF;
		noise[i] = (int16)(((double)r - 0x3FFFFFFF) * pow(2.0, -31) * 3584.0);
	}

	// Indexed by the distance of a level from 50, falling from 7 at the centre to 0 at distance
	// 50. The pieces meet at 3, 2 and 1, so there are no jumps between them.
	double curve[51];
	curve[0] = 7.0;
	curve[1] = 6.0;
	curve[2] = 5.0;
	curve[3] = 4.0;
	curve[4] = 3.6666667;
	curve[5] = 3.3333333;
	curve[6] = 3.0;
	for (int n = 7; n <= 12; n++)
		curve[n] = 3.0 - (n - 6) / 6.0;
	for (int n = 13; n <= 25; n++)
		curve[n] = 2.0 - (n - 12) / 13.0;
	for (int n = 26; n <= 50; n++)
		curve[n] = 1.0 - (n - 25) / 25.0;
	for (int depth = 0; depth <= 10; depth++) {
		for (int level = 0; level <= 100; level++) {
			if (depth == 0) {
				pitchEnvelope[depth][level] = 4096;
				continue;
			}
			int dist = level - 50;
			if (dist < 0)
				dist = -dist;
			// The curve value is subtracted from the depth, so levels near the centre react only
			// at large depths. The exponent e is in octaves: depth 10 at level 100 gives about
			// 3.08, or a factor near 8.5, and levels below 50 use the reciprocal.
			double x = depth - curve[dist];
			if (x < 0.0)
				x = 0.0;
			double e = exp(0.71362 * x) / 407.4945;
			pitchEnvelope[depth][level] = (int32)(pow(2.0, level < 50 ? -e : e) * 4096.0);
		}
	}

	for (int depth = 0; depth <= 100; depth++)
		for (int value = 0; value <= 100; value++)
			lfo[depth][value] = (int32)(4096.0 + depth * 0.1904 / 310.55 * 4096.0 * (value - 50) / 50.0);

	for (int level = 0; level <= 12; level++) {
		for (int dist = 0; dist < 128; dist++) {
			if (level == 0) {
				tvaBias[level][dist] = 256;
				continue;
			}
			// The factor falls linearly from 256 and reaches 0 at distance w. Level 12 gives w =
			// 24, so distance 12 yields 128; levels 1 and 2 have w beyond 127 and never reach 0.
			double w = 288.0 / level;
			tvaBias[level][dist] = dist > w ? 0 : (int32)(256.0 * (w - dist) / w);
		}
	}

	for (int k = 0; k <= 14; k++) {
		for (int dist = 0; dist < 128; dist++) {
			if (k == 7) {
				tvfBias[k][dist] = 256;
				continue;
			}
			double e = fabs(12.0 * (k - 7) / 7.0);
			double b = exp(pow(1.5318, e) / kPi);
			// This equals b to the power -dist / 128: 1 at distance 0 and falling with distance,
			// more steeply the further k is from 7.
			double v = pow(b, (128 - dist) / 128.0) / b;
			if (k < 7) {
				tvfBias[k][dist] = (int32)(v * 256.0);
			} else {
				double c = pow(v, 1.0 / 3.0);
				// Above 7 the bias boosts instead, by the reciprocal of the cube root. The floor
				// of 0.01 caps the result at 25600; without it, k = 14 at large distances would
				// overflow int32.
				tvfBias[k][dist] = (int32)(256.0 / (c > 0.01 ? c : 0.01));
			}
		}
	}

	static const double kTimeVeloA[5] = { 0.0, 0.002791309, 0.005942882, 0.012652792, 0.026938637 };
	static const double kTimeVeloB[5] = { 1.0, 1.072662811, 1.169129367, 1.288579123, 1.229630539 };
	for (int f = 0; f <= 4; f++)
		for (int v = 0; v < 128; v++)
			tvaTimeVelocity[f][v] = f == 0 ? 256 : toInt32(exp((59 - v) * 3.5 * kTimeVeloA[f]) * kTimeVeloB[f] * 256.0);

	for (int s = 0; s <= 14; s++) {
		int d = s - 7;
		double sign = d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
		// The magnitude grows with the 2.5th power of the distance from 7, and the sign follows
		// the side. At v = 127, s = 14 gives 99, s = 7 gives 0 and s = 0 gives -99.
		double mag = pow(fabs((double)d) / 7.0, 2.5);
		for (int v = 0; v < 128; v++)
			pwVelocity[s][v] = (int32)(v * sign * mag * 100.0 / 128.0);
	}

	// Zero is handled apart because log(0) is minus infinity. An index of 1 gives 64, and the cap
	// of 100 applies from 27 upwards.
	for (int i = 0; i <= 100; i++)
		maxTime[i] = i == 0 ? 63 : (int32)fmin(100.0, log((double)i) * 11.0 + 64.0);
}

// Fills the tables measured in output samples, plus the key tables. Times double every 8 steps:
// envTime[64] is one second of samples, and zeroTargetTime is half of envTime at the same index.
void LookupTables::buildRateTables(int32 sampleRate) {
	double rate = sampleRate;
	for (int i = 0; i <= 100; i++) {
		envTime[i] = toInt32(rate * pow(2.0, i / 8.0 - 8.0));
		zeroTargetTime[i] = toInt32(rate * pow(2.0, i / 8.0 - 9.0));
		uint32 p = toUint32(rate / (0.02123604 * pow(1.0888834, i)));
		// Keeps the period at 1 or more when a low rate would truncate it to 0.
		lfoPeriod[i] = p ? p : 1;
	}

	double fs = rate;
	for (int i = 0; i < kFilterCutoffSteps; i++) {
		// Cutoffs are spaced in 512ths of half the sample rate. Starting from i + 1 keeps fc, and
		// so the divisor wp, above zero.
		double fc = (i + 1) / 512.0 * rate / 2.0;
		double wp = 2.0 * fs * tan(kPi * fc / fs);
		for (int r = 0; r < kFilterResonances; r++) {
			double q = resonanceGain[r];
			double k = 1.5;
			float *set = filterCoefficients[i][r];
			// Two second-order low-pass sections in series, converted by the bilinear transform
			// with wp as the prewarped cutoff. Resonance divides the damping d. The set holds the
			// overall gain k first, then four coefficients per section: two for feedback, two for
			// feedforward.
			for (int section = 0; section < 2; section++) {
				double d = (section == 0 ? 0.765367 : 1.847759) / q;
				double a0 = 1.0, a1 = 0.0, a2 = 0.0;
				double b0 = 1.0, b1 = d, b2 = 1.0;
				a1 /= wp;
				b1 /= wp;
				a2 /= wp * wp;
				b2 /= wp * wp;
				double ad = 4.0 * a2 * fs * fs + 2.0 * a1 * fs + a0;
				double bd = 4.0 * b2 * fs * fs + 2.0 * b1 * fs + b0;
				k *= ad / bd;
				float *c = set + 1 + section * 4;
				c[0] = (float)((2.0 * b0 - 8.0 * b2 * fs * fs) / bd);
				c[1] = (float)((4.0 * b2 * fs * fs - 2.0 * b1 * fs + b0) / bd);
				c[2] = (float)((2.0 * a0 - 8.0 * a2 * fs * fs) / ad);
				c[3] = (float)((4.0 * a2 * fs * fs - 2.0 * a1 * fs + a0) / ad);
			}
			set[0] = (float)k;
		}
	}

	static const double kTimeG[5] = { 0.0, 0.005853144, 0.011148054, 0.019086143, 0.043333215 };
	static const double kTimeH[5] = { 0.0, 1.058245688, 1.048488989, 1.016049301, 1.097538067 };
	static const double kDepthD[5] = { 0.0, 950.0, 485.0, 255.0, 138.0 };
	// Key 60 is the pivot, where the depth factor is 256 in every row; row 0 ignores the key.
	for (int key = kLowestKey; key <= kHighestKey; key++) {
		KeyLookup &k = keys[key - kLowestKey];
		k.envTimeKeyfollow[0] = 256;
		k.envDepthKeyfollow[0] = 256;
		for (int i = 1; i <= 4; i++) {
			k.envTimeKeyfollow[i] = (int32)(exp((60 - key) * kTimeG[i]) * kTimeH[i] * 256.0);
			k.envDepthKeyfollow[i] = (int32)(pow(2.0, (key - 60) / kDepthD[i]) * 256.0);
		}
	}
}

static double noteFrequency(float tuning, int note) {
	return tuning * pow(2.0, (note - 69) / 12.0);
}

uint32 LookupTables::notePeriod(int32 sampleRate, float tuning, int note) {
	// Half a cycle of the saw table in entries: 32000 Hz, tuning 440 and note 69 give 145. It is
	// never 0, as it serves as a table length.
	uint32 len = toUint32(2.0 * sampleRate / noteFrequency(tuning, note));
	return len ? len : 1;
}

void LookupTables::waveCacheName(char *out, size_t outSize, int32 sampleRate, float tuning) {
	snprintf(out, outSize, "waveformcache-%d-%.2f.raw", (int)sampleRate, (double)tuning);
}

uint32 LookupTables::waveCacheLength(int32 sampleRate, float tuning) {
	uint32 total = kWaveCacheHeaderSize;
	for (int note = kLowestNote; note <= kHighestNote; note++)
		total += notePeriod(sampleRate, tuning, note) * 8 * 2;
	return total;
}

// All numbers are stored high byte first. Only tenths of the tuning fit here; the file name
// carries two decimals.
static void makeWaveCacheHeader(uint8 *header, int32 sampleRate, float tuning) {
	memcpy(header, "MT32WAVE", 8);
	uint32 version = kWaveCacheVersion;
	uint32 rate = (uint32)sampleRate;
	int whole = (int)tuning;
	int decimal = (int)((tuning - whole) * 10.0f);
	for (int i = 0; i < 4; i++) {
		header[8 + i] = (uint8)(version >> (24 - 8 * i));
		header[12 + i] = (uint8)(rate >> (24 - 8 * i));
	}
	header[16] = (uint8)(whole >> 8);
	header[17] = (uint8)whole;
	header[18] = 0;
	header[19] = (uint8)decimal;
	header[20] = 0;
	header[21] = 1;
}

void LookupTables::buildNoteTables(NoteLookup &note, int noteNum, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning) {
	double rate = sampleRate;
	double f = noteFrequency(tuning, noteNum);
	uint32 len = notePeriod(sampleRate, tuning, noteNum);
	note.waveLen = len;

	note.pcmSteps = new uint32[waveCount ? waveCount : 1];
	// A 16.16 fixed-point step: a note at the wave's own tune advances 65536 at 32000 Hz and 43690
	// at 48000 Hz.
	for (uint32 w = 0; w < waveCount; w++)
		note.pcmSteps[w] = toUint32((f * 65536.0 / waves[w].tune) * (32000.0 / rate));

	for (int p = 0; p <= 100; p++) {
		double pw = ((p > 50 ? p : 50) - 50) / 50.0;
		// Pulse widths up to 50 put the boundary at half of len; 100 puts it at 16/132. For len =
		// 145 these are 72 and 17.
		note.sawBoundary[p] = (int32)(len * (66.0 - 50.0 * pow(pw, 0.63)) / 132.0);
	}

	for (int c = 0; c <= 100; c++) {
		for (int l = 0; l <= 100; l++) {
			// Uses the same 512ths of half the rate as the filter table. The limit must come
			// before the cast, which would not fit larger values in 16 bits.
			double v = 512.0 * f * pow(2.0, (c + l - 40) / 16.0) / (rate / 2.0);
			note.cutoff[c][l] = (uint16)(v > (double)kMaxCutoffIndex ? (double)kMaxCutoffIndex : v);
		}
	}

	// These lengths add up to 8 * len, which waveCacheLength() relies on for its total.
	note.waveformLen[0] = 2 * len;
	note.waveformLen[1] = 2 * len;
	note.waveformLen[2] = 4 * len;
	for (int w = 0; w < 3; w++)
		note.waveforms[w] = new int16[note.waveformLen[w]];
}

// Truncates and limits a waveform value to -A - 1 .. A.
static int16 limitWave(Synthesizer *synth, double v, const char *name, uint32 index) {
	int32 x = toInt32(v);
	if (x < -kWaveAmplitude - 1) {
		synth->printDebug("%s==%d<-WGAMP-1!", name, (int)index);
		x = -kWaveAmplitude - 1;
	} else if (x > kWaveAmplitude) {
		synth->printDebug("%s==%d>WGAMP!", name, (int)index);
		x = kWaveAmplitude;
	}
	return (int16)x;
}

// Work for the saw grows with the square of len, which is why buildNotes() prefers the cache.
void LookupTables::computeWaveforms(Synthesizer *synth, NoteLookup &note, int noteNum, int32 sampleRate, float tuning) {
	const double amp = kWaveAmplitude;
	double f = noteFrequency(tuning, noteNum);
	double period = 2.0 * sampleRate / f;
	uint32 len = note.waveLen;
	uint32 harmonics = len / 2;
	for (uint32 i = 0; i < 2 * len; i++) {
		double x = i * kPi / period;
		// sin(kx) by the Chebyshev recurrence: one multiply per harmonic.
		double twoCos = 2.0 * cos(x);
		double sPrev = 0.0, s = sin(x), sum = 0.0;
		for (uint32 k = 1; k <= harmonics; k++) {
			sum += s / k;
			double sNext = twoCos * s - sPrev;
			sPrev = s;
			s = sNext;
		}
		// The harmonic sum forms a ramp that overshoots by about 18% at its jump; 0.84 brings that
		// peak to about 0.99 of the amplitude.
		note.waveforms[0][i] = limitWave(synth, amp * 0.84 * sum / (-kPi / 2.0), "saw", i);
		note.waveforms[1][i] = limitWave(synth, -amp * cos(x / 2.0), "cos", i);
		note.waveforms[2][2 * i] = limitWave(synth, -amp * cos(x - kPi), "cosoff_0", i);
		// Odd entries lie half a step after the even ones, so this table has twice the resolution
		// of the others.
		note.waveforms[2][2 * i + 1] = limitWave(synth, -amp * cos(x + kPi / (2.0 * period) - kPi), "cosoff_1", i);
	}
}

// Fills every note from the cache file if it matches, otherwise by calculation, and then tries to
// save the result. Cache trouble is only logged; false means that the report callback asked to
// stop.
bool LookupTables::buildNotes(Synthesizer *synth, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning) {
	char name[64];
	waveCacheName(name, sizeof(name), sampleRate, tuning);
	char folder[kWaveCachePathSize];
	char path[kWaveCachePathSize];
	bool haveFolder = waveCacheFolder(folder, sizeof(folder)) && waveCachePath(path, sizeof(path), folder, name);

	// The cache is read in one piece once its header and exact length check out.
	uint8 *cache = nullptr;
	uint32 cacheLen = waveCacheLength(sampleRate, tuning);
	FILE *in = haveFolder ? fopen(path, "rb") : nullptr;
	if (!in) {
		synth->printDebug("Unable to open %s for reading", name);
	} else {
		uint8 expected[kWaveCacheHeaderSize];
		uint8 header[kWaveCacheHeaderSize];
		makeWaveCacheHeader(expected, sampleRate, tuning);
		if (fread(header, 1, 20, in) != 20) {
			synth->printDebug("Error reading 16 bytes of %s", name);
		} else if (memcmp(header, expected, 20) != 0) {
			synth->printDebug("Header of %s does not match expected", name);
		} else if (fread(header + 20, 1, 2, in) != 2) {
			synth->printDebug("Unable to read endian check in %s", name);
		} else if (header[20] != 0 || header[21] != 1) {
			synth->printDebug("Endian check in %s does not match expected", name);
		} else {
			// A failed seek leaves -1, which cannot match. The exact length matters because the
			// copy loop below reads without checking for the end of the data.
			long fileLen = -1;
			if (fseek(in, 0, SEEK_END) == 0)
				fileLen = ftell(in);
			if (fileLen != (long)cacheLen || fseek(in, kWaveCacheHeaderSize, SEEK_SET) != 0) {
				synth->printDebug("Length of %s does not match expected (%ld, expected %u)", name, fileLen, cacheLen);
			} else {
				cache = (uint8 *)malloc(cacheLen - kWaveCacheHeaderSize);
				if (cache && fread(cache, 1, cacheLen - kWaveCacheHeaderSize, in) != cacheLen - kWaveCacheHeaderSize) {
					synth->printDebug("Error reading wave file cache!");
					free(cache);
					cache = nullptr;
				}
			}
		}
		fclose(in);
	}

	float progress = 0.0f;
	bool stopped = synth->report(kReportProgressInit, &progress) != 0;
	bool allFromCache = cache != nullptr;
	const uint8 *src = cache;
	for (int noteNum = kLowestNote; noteNum <= kHighestNote && !stopped; noteNum++) {
		synth->printDebug("Initialising note %s%d", kNoteNames[noteNum % 12], noteNum / 12 - 2);
		NoteLookup &note = notes[noteNum - kLowestNote];
		buildNoteTables(note, noteNum, waves, waveCount, sampleRate, tuning);
		if (src) {
			for (int w = 0; w < 3; w++) {
				// src runs on from note to note, so this order and the high-byte-first format must
				// match the saving loop.
				for (uint32 i = 0; i < note.waveformLen[w]; i++, src += 2) {
					int32 v = (int16)((src[0] << 8) | src[1]);
					if (v < -kWaveAmplitude - 1)
						v = -kWaveAmplitude - 1;
					else if (v > kWaveAmplitude)
						v = kWaveAmplitude;
					note.waveforms[w][i] = (int16)v;
				}
			}
		} else {
			computeWaveforms(synth, note, noteNum, sampleRate, tuning);
		}
		progress = (float)(noteNum - 11) / 116.0f;
		if (synth->report(kReportProgressInit, &progress) != 0)
			stopped = true;
	}
	// Freed before the stop check so that both outcomes release it.
	free(cache);
	if (stopped)
		return false;

	if (!allFromCache) {
		WaveCacheWriter writer;
		if (!haveFolder || !prepareWaveCacheFolder(folder) || !writer.begin(path)) {
			synth->printDebug("Unable to open %s for writing - won't be created", name);
		} else {
			uint8 header[kWaveCacheHeaderSize];
			makeWaveCacheHeader(header, sampleRate, tuning);
			if (!writer.write(header, sizeof(header))) {
				synth->printDebug("Error writing 16-byte header to %s - won't continue saving", name);
				writer.abort();
			} else {
				bool ok = true;
				uint8 buf[4096];
				for (int n = 0; n < kNoteCount && ok; n++) {
					for (int w = 0; w < 3 && ok; w++) {
						const int16 *wave = notes[n].waveforms[w];
						uint32 count = notes[n].waveformLen[w];
						for (uint32 i = 0; i < count && ok; ) {
							uint32 chunk = 0;
							for (; chunk < sizeof(buf) / 2 && i < count; chunk++, i++) {
								buf[chunk * 2] = (uint8)((uint16)wave[i] >> 8);
								buf[chunk * 2 + 1] = (uint8)wave[i];
							}
							ok = writer.write(buf, chunk * 2);
						}
					}
				}
				if (!ok || !writer.commit())
					synth->printDebug("Error writing waveform cache file");
			}
		}
	}
	return true;
}

// Rebuilds only what changed: constants once, rate tables on a new rate, notes on a new rate or
// tuning.
bool LookupTables::build(Synthesizer *synth, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning) {
	if (sampleRate <= 0) {
		synth->printDebug("Bad sampleRate (%d <= 0.0f)", (int)sampleRate);
		return false;
	}
	if (!constantsBuilt) {
		synth->printDebug("Initialising Pitch Tables");
		buildConstants();
		constantsBuilt = true;
	}
	if ((float)sampleRate != initialisedSampleRate) {
		buildRateTables(sampleRate);
		initialisedSampleRate = (float)sampleRate;
		// Notes depend on the rate too.
		initialisedTuning = 0.0f;
	}
	if (tuning != initialisedTuning) {
		freeNotes();
		if (!buildNotes(synth, waves, waveCount, sampleRate, tuning)) {
			// Discards the notes finished before a stop and leaves the tuning at 0, so the next
			// call starts them afresh.
			freeNotes();
			return false;
		}
		initialisedTuning = tuning;
	}
	return true;
}

} // End of namespace MT32Emu
