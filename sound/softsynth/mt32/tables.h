// Precomputed tables of the MT-32 emulator: curves, per-rate, per-key and per-note tables.
#ifndef MT32EMU_TABLES_H
#define MT32EMU_TABLES_H

#include "common/types.h"

namespace MT32Emu {

class Synthesizer;

enum {
	kLowestNote = 12,
	kHighestNote = 127,
	kNoteCount = kHighestNote - kLowestNote + 1,
	kLowestKey = 12,
	kHighestKey = 108,
	kKeyCount = kHighestKey - kLowestKey + 1,
	kFilterCutoffSteps = 512,
	kFilterResonances = 31,
	kFilterSetSize = 9,
	kMaxCutoffIndex = 480,
	kWaveAmplitude = 12400,
	kNoiseSamples = 4096,
	kLfoWaveSize = 65536,
	kWaveCacheVersion = 5,
	kWaveCacheHeaderSize = 22 // 20 header bytes and the byte-order check
};

// One wave of the PCM ROM.
struct PCMWave {
	uint32 addr;             // first sample
	uint32 len;              // samples
	double tune;             // Hz
	bool loop;
};

// Tables of one note (12-127) at the current rate and tuning.
struct NoteLookup {
	uint32 waveLen;          // period length L in samples, at least 1
	uint32 *pcmSteps;        // 16.16 step through the 32 kHz ROM, one per wave
	int32 sawBoundary[101];  // by pulse width
	uint16 cutoff[101][101]; // [cutoff][envelope level] -> filter set 0-480
	int16 *waveforms[3];     // band-limited saw (2L), cosine (2L), offset cosine (4L)
	uint32 waveformLen[3];
};

// Tables of one key (12-108).
struct KeyLookup {
	int32 envTimeKeyfollow[5];  // 256 = 1.0
	int32 envDepthKeyfollow[5];
};

class LookupTables {
public:
	LookupTables();
	~LookupTables();

	// Builds whatever the rate or tuning makes stale; false on a bad rate or when the
	// progress report asked to stop.
	bool build(Synthesizer *synth, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning);
	// Frees every note's waveforms and steps; the next build rebuilds the notes.
	void freeNotes();

	// Name of the cache file for a rate and a tuning (Hz): "waveformcache-%d-%.2f.raw".
	static void waveCacheName(char *out, size_t outSize, int32 sampleRate, float tuning);
	// Length in bytes of a complete cache file for a rate and a tuning.
	static uint32 waveCacheLength(int32 sampleRate, float tuning);
	// Period length L of a note (12-127).
	static uint32 notePeriod(int32 sampleRate, float tuning, int note);

	float initialisedSampleRate;   // 0 = not built
	float initialisedTuning;       // 0 = notes not built
	bool constantsBuilt;

	int32 keyfollow[217];          // k = -108..108 at [k + 108]: 256 x 2^(k / 24)
	float resonanceGain[kFilterResonances];
	int16 lfoWave[kLfoWaveSize];   // triangle 0-100
	int32 tvfVelocity[128][101];   // [velocity][sensitivity], 256 = 1.0
	uint32 tvaVelocity[128][101];
	uint32 volume[101];            // 0-128
	int32 pwFactor[101];           // 128-217
	int16 noise[kNoiseSamples];
	int32 pitchEnvelope[11][101];  // [depth][level], 4096 = 1.0
	int32 lfo[101][101];           // [depth][value], 4096 = 1.0
	int32 tvaBias[13][128];        // [level][distance], 256 = 1.0
	int32 tvfBias[15][128];
	int32 tvaTimeVelocity[5][128]; // [follow][velocity], 256 = 1.0
	int32 pwVelocity[15][128];     // [sensitivity][velocity], pulse width offset
	int32 envTime[101];            // samples
	int32 zeroTargetTime[101];
	int32 maxTime[101];            // by level distance, an envelope time 0-100
	uint32 lfoPeriod[101];         // samples, at least 1
	float filterCoefficients[kFilterCutoffSteps][kFilterResonances][kFilterSetSize];
	KeyLookup keys[kKeyCount];     // [key - 12]
	NoteLookup notes[kNoteCount];  // [note - 12]

private:
	void buildConstants();
	void buildRateTables(int32 sampleRate);
	void buildNoteTables(NoteLookup &note, int noteNum, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning);
	void computeWaveforms(Synthesizer *synth, NoteLookup &note, int noteNum, int32 sampleRate, float tuning);
	bool buildNotes(Synthesizer *synth, const PCMWave *waves, uint32 waveCount, int32 sampleRate, float tuning);
};

// The 4-pole resonant low-pass: two second-order sections over a 9-float set.
// hist holds h0, h1, g0, g1.
inline float applyFilter(const float *coef, float *hist, float x) {
	float w = x * coef[0] - hist[0] * coef[1] - hist[1] * coef[2];
	float y = w + hist[0] * coef[3] + hist[1] * coef[4];
	hist[1] = hist[0];
	hist[0] = w;
	float w2 = y - hist[2] * coef[5] - hist[3] * coef[6];
	float out = w2 + hist[2] * coef[7] + hist[3] * coef[8];
	hist[3] = hist[2];
	hist[2] = w2;
	return out;
}

} // End of namespace MT32Emu

#endif
