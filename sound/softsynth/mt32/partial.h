// One of the MT-32's 32 sound generators: wave, filter, three envelopes and an LFO.
#ifndef MT32EMU_PARTIAL_H
#define MT32EMU_PARTIAL_H

#include "common/types.h"
#include "sound/softsynth/mt32/structures.h"
#include "sound/softsynth/mt32/tables.h"

namespace MT32Emu {

class Synthesizer;

enum {
	kEnvAmp = 0,
	kEnvFilt = 1,
	kEnvPitch = 2
};

class Partial {
public:
	Partial(Synthesizer *synth, int number);

	// The owning part 0-8, or -1 when free.
	int ownerPart() const { return _ownerPart; }
	bool isActive() const { return _ownerPart > -1; }
	void activate(int part);
	// Frees the partial, takes it out of its poly and unlinks its pair.
	void deactivate();

	// Starts a note; pair is the partial in the partner's slot, or none.
	void startPartial(Poly *poly, const PatchCache *cache, Partial *pair);
	// Starts the release of all three envelopes.
	void startDecayAll();
	// factor -1.0 to 1.0 of the bender range.
	void setBend(float factor);

	// Fills the mono buffer for length samples (at most 4096); none when there is
	// nothing to play or the block was already made.
	int16 *generateSamples(uint32 length);
	// Writes length stereo frames into buffer; false when nothing was written.
	bool produceOutput(int16 *buffer, uint32 length);
	bool shouldReverb() const;

	// Keeps a private copy of the cache so that the part may rebuild its own.
	void copyCache();
	const PatchCache *cache() const { return _patchCache; }
	Poly *poly() const { return _poly; }
	Partial *pair() const { return _pair; }

	// Inspection.
	int noteIndex() const { return _noteVal; }
	int32 fineShift() const { return _fineShift; }
	int32 bendShift() const { return _bendShift; }
	bool usesNoisePair() const { return _useNoisePair; }
	int pcmNumber() const { return _pcmNum; }
	int pulseWidth() const { return _pulsewidth; }
	const EnvelopeStatus &envelope(int which) const { return _envs[which]; }

	uint32 age;
	bool alreadyOutputed;

private:
	void initKeyFollow(int key);
	int32 getAmpEnvelope();
	int32 getFiltEnvelope();
	void prepareFilter();
	int32 getPitchEnvelope();
	void startDecay(int envNum, int32 startLevel);
	int32 ampBias(int32 level) const;

	Synthesizer *_synth;
	const LookupTables *_tables;
	int _number;
	int _ownerPart;

	int _mixType;
	int _structurePosition;
	bool _useNoisePair;
	bool _isPCM;

	int16 _myBuffer[kMaxSamplesPerBlock];

	int _noteVal;                 // 12-127
	int32 _fineShift;             // 4096 = 1.0
	const NoteLookup *_noteLookup;
	const KeyLookup *_keyLookup;
	int _pcmNum;
	const PCMWave *_pcmWave;
	int _pulsewidth;              // 0-100

	uint32 _lfoPos;
	uint32 _wavePos;              // whole samples
	uint32 _waveFrac;             // 16-bit fraction
	int32 _amp;
	int32 _pitchEnvVal;
	float _history[32];           // the filter uses the first 4
	bool _lfoActive;

	Poly *_poly;
	int32 _bendShift;             // 4096 = 1.0
	PatchCache _cacheBackup;
	const PatchCache *_patchCache;
	EnvelopeStatus _envs[3];
	bool _play;
	int32 _filtMultKeyfollow;
	int32 _filtDivKeyfollow;
	int32 _filtCutoff;            // 0-100, for the current block
	int32 _filtDepth;
	Partial *_pair;
};

} // End of namespace MT32Emu

#endif
