// Layout of the MT-32 parameter memory and the records the parts and partials share.
#ifndef MT32EMU_STRUCTURES_H
#define MT32EMU_STRUCTURES_H

#include "common/types.h"

namespace MT32Emu {

class Partial;

enum {
	kPartCount = 9,          // parts 0-7 melodic, 8 the rhythm part
	kRhythmPart = 8,
	kPartialCount = 32,
	kPolyCount = 32,
	kRhythmKeyCount = 85,    // rhythm keys 24-108
	kTimbreCount = 256,
	kPatchCount = 128,
	kMaxSamplesPerBlock = 4096,
	kMaxRenderFrames = 4096
};

// Sizes of the memory entries.
enum {
	kPatchSize = 8,
	kPatchTempSize = 16,
	kRhythmTempSize = 4,
	kTimbreSize = 246,
	kTimbreMemSize = 256,    // a timbre and 10 spare bytes
	kTimbreCommonSize = 14,
	kPartialParamSize = 58,
	kSystemSize = 23,
	kTimbreNameSize = 10
};

// Byte offsets of the areas inside the parameter memory.
enum {
	kMemPatchTemp = 0,
	kMemRhythmTemp = kMemPatchTemp + kPartCount * kPatchTempSize,
	kMemTimbreTemp = kMemRhythmTemp + kRhythmKeyCount * kRhythmTempSize,
	kMemPatches = kMemTimbreTemp + 8 * kTimbreSize,
	kMemTimbres = kMemPatches + kPatchCount * kPatchSize,
	kMemSystem = kMemTimbres + kTimbreCount * kTimbreMemSize,
	kMemorySize = kMemSystem + kSystemSize + 1
};

// Patch (8 bytes, also the first 8 of a patch temporary entry).
enum {
	kPatchTimbreGroup = 0,   // 0 A, 1 B, 2 memory, 3 rhythm
	kPatchTimbreNum = 1,     // 0-63
	kPatchKeyShift = 2,      // 24 = none
	kPatchFineTune = 3,      // 50 = none
	kPatchBenderRange = 4,   // semitones
	kPatchAssignMode = 5,
	kPatchReverbSwitch = 6,
	kPatchOutputLevel = 8,   // patch temporary only
	kPatchPanpot = 9
};

// Rhythm temporary entry, one per key from 24.
enum {
	kRhythmTimbre = 0,       // 0-93; 94 and above = none
	kRhythmOutputLevel = 1,
	kRhythmPanpot = 2,       // 0-14
	kRhythmReverbSwitch = 3
};

// Timbre common bytes; the 4 partial blocks follow at kTimbreCommonSize.
enum {
	kTimbreName = 0,
	kTimbreStructure12 = 10,
	kTimbreStructure34 = 11,
	kTimbrePartialMute = 12, // bits 0-3 = partials 1-4 on
	kTimbreNoSustain = 13
};

// System area.
enum {
	kSysMasterTune = 0,
	kSysReverbMode = 1,
	kSysReverbTime = 2,
	kSysReverbLevel = 3,
	kSysReserve = 4,         // 9 bytes, parts 1-8 and rhythm
	kSysChanAssign = 13,     // 9 bytes, 16 = off
	kSysMasterVol = 22
};

// Envelope records of a partial's TVA, TVF and pitch.
struct EnvelopeStatus {
	int32 envPos;            // samples into the current stage
	int32 envStat;           // stage, -1 before the first
	int32 envBase;
	int32 envDist;
	int32 envSize;           // stage length in samples
	bool sustaining;
	bool decaying;
	int32 prevlevel;
	int32 counter;           // TVA only: samples until the next evaluation
	int32 count;             // TVA only: the update interval
};

// What a partial plays: the timbre's settings for one of its four partials.
struct PatchCache {
	bool playPartial;
	bool pcm;
	int32 pcmWave;           // byte 5
	int32 waveform;          // byte 4
	int32 pulsewidth;
	int32 pwsens;
	float pitch;
	float pitchKeyfollow;
	bool bender;

	// Pitch envelope.
	int32 pitchEnvDepth;
	int32 pitchEnvVeloSens;
	int32 pitchEnvTimeKeyfollow;
	int32 pitchEnvTime[4];
	int32 pitchEnvLevel[5];  // levels 0, 1, 2, sustain, end
	int32 pitchsustain;

	// LFO.
	int32 lfoRate;
	uint32 lfoPeriod;
	int32 lfoDepth;
	int32 modsense;

	// TVF.
	int32 tvfCutoff;
	int32 tvfResonance;
	int32 tvfKeyfollowByte;
	int32 tvfBiasLevel;
	int32 tvfEnvDepth;
	int32 tvfEnvVeloSens;
	int32 tvfDepthKeyfollow;
	int32 tvfTimeKeyfollow;
	int32 tvfEnvTime[5];
	int32 tvfEnvLevel[4];    // levels 1-3, sustain
	int32 filtkeyfollow;
	int32 tvfbias;           // bias point (value & 0x3F) + 33
	int32 tvfblevel;
	int32 tvfdir;            // 0 below the point, 1 above
	int32 filtsustain;

	// TVA.
	int32 tvaLevel;
	int32 tvaVeloSens;
	int32 tvaBiasPoint[2];
	int32 tvaBiasDir[2];
	int32 tvaBiasLevel[2];   // 12 - level byte
	int32 tvaTimeKeyfollow;
	int32 tvaTimeVeloFollow;
	int32 tvaEnvTime[5];
	int32 tvaEnvLevel[4];    // levels 1-3, sustain
	int32 ampsustain;
	int32 ampEnvCache;       // square of byte 7

	int32 structureMix;      // 0 added, 1 ring with the sum, 2 ring, 3 split stereo
	int32 structurePosition; // 0 first, 1 second of the pair
	int32 structurePair;     // partner's slot

	bool dirty;
	int32 partialCount;
	bool sustain;
	float pitchShift;
	float benderRange;
	bool reverb;
	const uint16 *pansetptr; // left and right pan levels
};

// One sounding note of a part.
struct Poly {
	bool isPlaying;
	uint32 key;
	int32 freqnum;           // the key whose pitch it sounds
	uint32 vel;
	bool isDecay;
	const int32 *volumeptr;
	Partial *partials[4];
	bool pedalhold;
	bool sustain;

	bool isActive() const {
		return partials[0] || partials[1] || partials[2] || partials[3];
	}
};

} // End of namespace MT32Emu

#endif
