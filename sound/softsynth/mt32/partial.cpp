// One MT-32 partial: sample generation, envelopes, LFO, filter and pair mixing.
#include "sound/softsynth/mt32/partial.h"

#include "sound/sample.h"
#include "sound/softsynth/mt32/synth.h"

#include <cmath>
#include <cstring>

namespace MT32Emu {

// Renders one voice from cached timbre settings. startPartial binds poly, cache and lookup tables
// and resets the running state; produceOutput then works block by block, having the partner and
// this partial render mono samples through generateSamples before mixing and panning them. The
// sample loop advances envPos for the three envelopes, and the envelope functions use it to change
// stage. When the amplitude release ends, _play drops and generateSamples deactivates the partial.
// alreadyOutputed limits a partial to one rendering per block, so it has to be cleared before the
// next one.
enum {
	// Steps are bounded so that no sample reads more than 256 ROM samples.
	kMaxStep = 0x00FFFFFF,
	// envPos stops counting here instead of overflowing. It lies above the longest envSize,
	// 0x7FFFFFF1, so a stage of that length can still end.
	kMaxEnvPos = 0x7FFFFFFF
};

// Linear position between envBase and envBase + envDist. The 32-bit path holds while envDist stays
// within about 255 either way, because 255 * 2^23 still fits in int32; longer positions need the
// 64-bit product. envSize must not be 0, which the + 1 at every place that sets it ensures.
static inline int32 interpolate(const EnvelopeStatus &e) {
	if (e.envPos < (1 << 23))
		return e.envBase + e.envDist * e.envPos / e.envSize;
	return e.envBase + (int32)((int64)e.envDist * e.envPos / e.envSize);
}

// An envelope stage length, kept clear of the int32 limit.
static inline int32 clampSize(int64 size) {
	if (size < 0)
		return 0;
	// Callers add 1 to the result, so the ceiling has to stay below the int32 maximum.
	if (size > 0x7FFFFFF0)
		return 0x7FFFFFF0;
	return (int32)size;
}

static inline int32 absInt(int32 v) {
	return v < 0 ? -v : v;
}

Partial::Partial(Synthesizer *synth, int number) : age(0), alreadyOutputed(false), _synth(synth),
	_tables(&synth->tables()), _number(number), _ownerPart(-1), _mixType(0), _structurePosition(0),
	_useNoisePair(false), _isPCM(false), _noteVal(60), _fineShift(4096), _noteLookup(nullptr),
	_keyLookup(nullptr), _pcmNum(0), _pcmWave(nullptr), _pulsewidth(0), _lfoPos(0), _wavePos(0),
	_waveFrac(0), _amp(0), _pitchEnvVal(4096), _lfoActive(false), _poly(nullptr), _bendShift(4096),
	_patchCache(nullptr), _play(false), _filtMultKeyfollow(256), _filtDivKeyfollow(256), _filtCutoff(0), _filtDepth(0), _pair(nullptr) {
	memset(_myBuffer, 0, sizeof(_myBuffer));
	memset(_history, 0, sizeof(_history));
	memset(_envs, 0, sizeof(_envs));
	memset(&_cacheBackup, 0, sizeof(_cacheBackup));
}

void Partial::activate(int part) {
	_ownerPart = part;
}

// Clears the links in both directions, so neither the poly nor the partner keeps a pointer to a
// free partial. _patchCache and _mixType are left alone, because produceOutput still needs them to
// mix the block in which the note ended.
void Partial::deactivate() {
	_ownerPart = -1;
	_play = false;
	if (_poly) {
		for (int i = 0; i < 4; i++) {
			if (_poly->partials[i] == this)
				_poly->partials[i] = nullptr;
		}
		_poly = nullptr;
	}
	if (_pair) {
		_pair->_pair = nullptr;
		_pair = nullptr;
	}
}

void Partial::copyCache() {
	// A second call must not copy the backup onto itself, and a partial without a cache has
	// nothing to keep.
	if (!_patchCache || _patchCache == &_cacheBackup)
		return;
	_cacheBackup = *_patchCache;
	_patchCache = &_cacheBackup;
}

bool Partial::shouldReverb() const {
	return isActive() && _patchCache && _patchCache->reverb;
}

// Converts the key into a table note and a fine tuning factor. With newPitch 64.75 the note rounds
// up to 65 and fine becomes -0.25, so _fineShift is 4096 * 2^(-0.25/12), or 4037. _patchCache must
// already be set.
void Partial::initKeyFollow(int key) {
	if (key == -1)
		key = 60;
	const PatchCache &c = *_patchCache;
	float newPitch = (key - 60) * c.pitchKeyfollow + c.pitch + c.pitchShift;
	int noteVal = (int)newPitch;
	float fine = newPitch - noteVal;
	if (fine > 0.5f) {
		noteVal++;
		fine -= 1.0f;
	}
	// Notes outside the tables move by whole octaves, which keeps the pitch class: 130 becomes
	// 118.
	while (noteVal < kLowestNote)
		noteVal += 12;
	while (noteVal > kHighestNote)
		noteVal -= 12;
	_noteVal = noteVal;
	_fineShift = (int32)(powf(2.0f, fine / 12.0f) * 4096.0f);
	_synth->printDebug("key=%d, pitch=%f, pitchKeyfollow=%f, pitchShift=%f, newPitch=%f, noteVal=%d, fineShift=%d",
		key, (double)c.pitch, (double)c.pitchKeyfollow, (double)c.pitchShift, (double)newPitch, noteVal, (int)_fineShift);

	// A filtkeyfollow of 4096 moves one table step per key. The limit of 108 either way keeps q +
	// 108 inside 0 to 216, with entry 108 standing for no offset.
	int q = ((key - 60) * c.filtkeyfollow) / 4096;
	if (q > 108)
		q = 108;
	else if (q < -108)
		q = -108;
	_filtMultKeyfollow = _tables->keyfollow[q + 108];
	_filtDivKeyfollow = _tables->keyfollow[_noteVal - 60 + 108];
}

void Partial::startPartial(Poly *poly, const PatchCache *cache, Partial *pair) {
	if (poly == nullptr || cache == nullptr) {
		_synth->printDebug("*** Error: Starting partial for owner %d, usePoly=%s, useCache=%s",
			_ownerPart, poly == nullptr ? "*** NULL ***" : "OK", cache == nullptr ? "*** NULL ***" : "OK");
		return;
	}
	// The cache has to be stored before initKeyFollow, which reads it, and initKeyFollow has to
	// run before _noteLookup is chosen from _noteVal.
	_patchCache = cache;
	_poly = poly;
	_mixType = cache->structureMix;
	_structurePosition = cache->structurePosition;
	_isPCM = cache->pcm;
	_play = true;
	initKeyFollow(poly->freqnum);
	_noteLookup = &_tables->notes[_noteVal - kLowestNote];
	// The key tables are indexed by the played key and not by the transposed note, so this value
	// gets its own clamp.
	int freqKey = poly->freqnum;
	if (freqKey < kLowestKey)
		freqKey = kLowestKey;
	else if (freqKey > kHighestKey)
		freqKey = kHighestKey;
	_keyLookup = &_tables->keys[freqKey - kLowestKey];

	_pcmWave = nullptr;
	if (_isPCM) {
		_pcmNum = cache->pcmWave;
		if (_synth->pcmWaveLayoutCount() > 128 && cache->waveform > 1)
			_pcmNum += 128;
		if ((uint32)_pcmNum < _synth->pcmWaveCount()) {
			_pcmWave = &_synth->pcmWaves()[_pcmNum];
		} else {
			// The wave list ended early on a bad ROM entry: nothing to play.
			_synth->printDebug("PCM wave %d is not in the wave list", _pcmNum);
			// With _play off, the first getAmpEnvelope call returns 0 and generateSamples frees
			// the partial before it reads any ROM data.
			_play = false;
		}
	}

	// Velocity shifts the pulse width either way; the result is held to 0-100 because it indexes
	// pwFactor and sawBoundary.
	int pw = cache->pulsewidth + _tables->pwVelocity[cache->pwsens][poly->vel & 0x7F];
	_pulsewidth = pw < 0 ? 0 : (pw > 100 ? 100 : pw);

	for (int i = 0; i < 3; i++) {
		memset(&_envs[i], 0, sizeof(_envs[i]));
		// Stage -1 together with a zero counter makes the first call of each envelope function
		// enter stage 0.
		_envs[i].envStat = -1;
	}
	_lfoPos = 0;
	_wavePos = 0;
	_waveFrac = 0;
	_amp = 0;
	_pitchEnvVal = 0;
	_lfoActive = false;
	memset(_history, 0, sizeof(_history));
	_pair = pair;
	// Mix types 1 and 2 multiply two signals, so a partial without a partner takes the noise table
	// as its second input.
	_useNoisePair = pair == nullptr && (_mixType == 1 || _mixType == 2);
	age = 0;
	alreadyOutputed = false;
}

// Turns the bend into a pitch factor where 4096 is unity. A factor of 1.0 with a range of 12
// semitones gives 2.0, stored as 8192.
void Partial::setBend(float factor) {
	if (!_patchCache)
		return;
	if (!_patchCache->bender || factor == 0.0f) {
		_bendShift = 4096;
		return;
	}
	float semitones = factor * _patchCache->benderRange;
	float mult = powf(2.0f, semitones / 12.0f);
	_synth->printDebug("setBend(): factor=%f, benderRange=%f, semitones=%f, mult=%f\n",
		(double)factor, (double)_patchCache->benderRange, (double)semitones, (double)mult);
	float shift = mult * 4096.0f;
	// Limited while still a float, since converting a value beyond int32 is undefined.
	_bendShift = shift > 2.0e9f ? 2000000000 : (int32)shift;
}

// Restarts one envelope as a ramp from startLevel to its release target: zero for amplitude and
// filter, pitchEnvLevel[4] for pitch.
void Partial::startDecay(int envNum, int32 startLevel) {
	EnvelopeStatus &e = _envs[envNum];
	const PatchCache &c = *_patchCache;
	int time, keyfollow;
	int32 dist;
	switch (envNum) {
	case kEnvAmp:
		time = c.tvaEnvTime[4];
		keyfollow = c.tvaTimeKeyfollow;
		dist = -startLevel;
		break;
	case kEnvFilt:
		time = c.tvfEnvTime[4];
		keyfollow = c.tvfTimeKeyfollow;
		dist = -startLevel;
		break;
	default:
		time = c.pitchEnvTime[3];
		keyfollow = c.pitchEnvTimeKeyfollow;
		dist = c.pitchEnvLevel[4] - startLevel;
		break;
	}
	e.decaying = true;
	// generateSamples skips the amplitude envelope while sustaining is set, so the release would
	// not advance without this.
	e.sustaining = false;
	e.envPos = 0;
	e.envBase = startLevel;
	e.envDist = dist;
	// The key follow factor has 8 fraction bits, so 256 leaves the time unchanged. The product is
	// formed in 64 bits before the shift.
	e.envSize = clampSize((int64)_tables->zeroTargetTime[time] * _keyLookup->envTimeKeyfollow[keyfollow] >> 8) + 1;
	e.counter = 0;
}

void Partial::startDecayAll() {
	if (!_patchCache || !_keyLookup)
		return;
	// Each release starts from the last level its envelope reported, so a note let go in
	// mid-attack does not jump.
	startDecay(kEnvAmp, _envs[kEnvAmp].prevlevel);
	startDecay(kEnvFilt, _envs[kEnvFilt].prevlevel);
	startDecay(kEnvPitch, _envs[kEnvPitch].prevlevel);
	// While the LFO is active the pitch envelope is not evaluated, so the flag must drop for the
	// pitch release to run.
	_lfoActive = false;
}

// Scales the level by up to two key-dependent curves. Direction 0 acts on notes below the bias
// point, the other on notes above it, and the distance in notes picks the table entry. A bias
// level of 0 switches that curve off.
int32 Partial::ampBias(int32 level) const {
	const PatchCache &c = *_patchCache;
	for (int i = 0; i < 2; i++) {
		int32 blevel = c.tvaBiasLevel[i];
		if (blevel == 0)
			continue;
		int32 point = c.tvaBiasPoint[i];
		if (c.tvaBiasDir[i] == 0) {
			if (_noteVal < point)
				level = level * _tables->tvaBias[blevel][point - _noteVal] >> 8;
		} else if (_noteVal > point) {
			level = level * _tables->tvaBias[blevel][_noteVal - point] >> 8;
		}
	}
	if (level < 0) {
		_synth->printDebug("*** ERROR: tc < 0 (%d) at getAmpEnvelope()", (int)level);
		level = 0;
	}
	return level;
}

// Stage -1 is the start, 0 to 3 are timed ramps and 4 is sustain; decaying overrides the stage.
// The call that finds a ramp finished also sets up the next one and returns its starting level.
int32 Partial::getAmpEnvelope() {
	EnvelopeStatus &e = _envs[kEnvAmp];
	const PatchCache &c = *_patchCache;
	if (!_play)
		return 0;

	int32 tc;
	if (e.decaying) {
		tc = interpolate(e);
		if (tc < 0)
			tc = 0;
		if (tc == 0 || e.envPos >= e.envSize) {
			// This is how a released note ends: generateSamples sees _play cleared and deactivates
			// the partial.
			_play = false;
			return 0;
		}
		e.prevlevel = tc;
		return ampBias(tc);
	}

	if (e.envStat >= 0 && e.envStat <= 3 && e.envPos < e.envSize) {
		tc = interpolate(e);
		e.counter = e.count;
	} else if (e.envStat == 4) {
		tc = c.ampsustain;
	} else if (e.envStat >= -1 && e.envStat <= 3) {
		e.envBase = e.envStat == -1 ? 0 : c.tvaEnvLevel[e.envStat];
		e.envStat++;
		e.envPos = 0;
		if (e.envStat <= 3) {
			int32 target = c.tvaEnvLevel[e.envStat];
			e.envDist = target - e.envBase;
			int time = c.tvaEnvTime[e.envStat];
			int64 size;
			if (target == 0) {
				size = _tables->zeroTargetTime[time];
			} else {
				// The distance to cover caps the time index, so a small level change cannot take
				// the longest times. The index must be positive, hence absInt.
				int limit = _tables->maxTime[absInt(e.envDist)];
				size = _tables->envTime[time < limit ? time : limit];
			}
			size = size * _keyLookup->envTimeKeyfollow[c.tvaTimeKeyfollow] >> 8;
			if (e.envStat == 0)
				size = size * _tables->tvaTimeVelocity[c.tvaTimeVeloFollow][_poly->vel & 0x7F] >> 8;
			e.envSize = clampSize(size) + 1;
			// Samples per unit of level, used to avoid needless evaluations. With envSize 5001 and
			// a distance of 50 the count is 100, so generateSamples asks again after 100 samples.
			// A flat stage has no distance to divide by and is evaluated on every sample.
			e.count = e.envDist == 0 ? 0 : absInt(e.envSize / e.envDist);
			tc = e.envBase;
			e.counter = e.count;
		} else {
			tc = c.ampsustain;
			if (_poly->sustain)
				e.sustaining = true;
			else
				startDecay(kEnvAmp, c.ampsustain);
		}
	} else {
		_synth->printDebug("Invalid TVA envelope number %d hit!", (int)e.envStat);
		tc = 0;
	}

	tc = tc * c.tvaLevel / 100;
	// Stored before the key bias, because the release path applies ampBias itself and would
	// otherwise count it twice.
	e.prevlevel = tc;
	return ampBias(tc);
}

// Returns the cutoff index for the current sample. prepareFilter must have run for this block,
// since _filtDepth and _filtCutoff come from there. envPos also advances on samples where this is
// not called, so a stage may be long over by the next call.
int32 Partial::getFiltEnvelope() {
	EnvelopeStatus &e = _envs[kEnvFilt];
	const PatchCache &c = *_patchCache;
	const LookupTables &t = *_tables;

	int32 reshigh;
	if (e.decaying) {
		reshigh = e.envPos >= e.envSize ? 0 : interpolate(e);
		if (reshigh < 0)
			reshigh = 0;
	} else if (e.envStat == 4) {
		reshigh = c.filtsustain;
		// The hold state is checked on each call here, so the filter starts its release once the
		// poly stops sustaining.
		if (!_poly->sustain)
			startDecay(kEnvFilt, reshigh);
	} else if (e.envStat < 0 || e.envPos >= e.envSize) {
		e.envBase = e.envStat < 0 ? 0 : c.tvfEnvLevel[e.envStat];
		e.envStat++;
		e.envPos = 0;
		if (e.envStat >= 4) {
			e.envStat = 4;
			reshigh = c.filtsustain;
			if (!_poly->sustain)
				startDecay(kEnvFilt, reshigh);
		} else {
			e.envDist = c.tvfEnvLevel[e.envStat] - e.envBase;
			int64 size;
			if (e.envStat == 3) {
				size = t.envTime[c.tvfEnvTime[3]];
			} else {
				int time = c.tvfEnvTime[e.envStat];
				if (e.envStat == 2) {
					int limit = t.maxTime[absInt(c.tvfEnvLevel[2] - c.tvfEnvLevel[1])];
					if (time > limit)
						time = limit;
				}
				size = (int64)t.envTime[time] * _keyLookup->envTimeKeyfollow[c.tvfTimeKeyfollow] >> 8;
			}
			e.envSize = clampSize(size) + 1;
			reshigh = e.envBase;
		}
	} else {
		reshigh = interpolate(e);
	}
	e.prevlevel = reshigh;

	int32 level = reshigh * _filtDepth >> 7;
	// The multiplier follows the played key and the divisor the sounding note, which corrects for
	// the transposition already in the note's tables.
	level = level * _filtMultKeyfollow / _filtDivKeyfollow;
	// Waveform 1 gets 65 percent of the envelope: a level of 80 becomes 52.
	if (c.waveform == 1)
		level = level * 65 / 100;
	level = level < 0 ? 0 : (level > 100 ? 100 : level);
	return _noteLookup->cutoff[_filtCutoff][level];
}

// The parts of the cutoff that do not move with the envelope; the cache cannot
// change while a block is made.
void Partial::prepareFilter() {
	const PatchCache &c = *_patchCache;
	const LookupTables &t = *_tables;
	// Velocity and key follow factors carry 8 fraction bits, hence the shifts. The bias curve acts
	// on one side of tvfbias only, chosen by tvfdir.
	int32 depth = c.tvfEnvDepth * t.tvfVelocity[_poly->vel & 0x7F][c.tvfEnvVeloSens] >> 8;
	int32 cutoff = c.tvfCutoff;
	if (c.tvfdir == 0) {
		if (_noteVal < c.tvfbias)
			cutoff = cutoff * t.tvfBias[c.tvfblevel][c.tvfbias - _noteVal] >> 8;
	} else if (_noteVal > c.tvfbias) {
		cutoff = cutoff * t.tvfBias[c.tvfblevel][_noteVal - c.tvfbias] >> 8;
	}
	_filtDepth = depth * _keyLookup->envDepthKeyfollow[c.tvfDepthKeyfollow] >> 8;
	cutoff = cutoff * _filtMultKeyfollow / _filtDivKeyfollow;
	_filtCutoff = cutoff < 0 ? 0 : (cutoff > 100 ? 100 : cutoff);
}

// Stage n ramps from pitchEnvLevel[n] to pitchEnvLevel[n + 1] for n from 0 to 2. Stage 3 is
// sustain, the only state that turns the LFO on, and the release heads for level 4. The result is
// held to 0-100 for use as a table index.
int32 Partial::getPitchEnvelope() {
	EnvelopeStatus &e = _envs[kEnvPitch];
	const PatchCache &c = *_patchCache;
	_lfoActive = false;

	int32 tc;
	if (e.decaying) {
		tc = e.envPos >= e.envSize ? c.pitchEnvLevel[4] : interpolate(e);
	} else if (e.envStat == 3) {
		tc = c.pitchsustain;
		if (_poly->sustain)
			_lfoActive = true;
		else
			startDecay(kEnvPitch, tc);
	} else if (e.envStat < 0 || e.envPos >= e.envSize) {
		e.envStat++;
		e.envPos = 0;
		if (e.envStat >= 3) {
			e.envStat = 3;
			tc = c.pitchsustain;
			if (_poly->sustain)
				_lfoActive = true;
			else
				startDecay(kEnvPitch, tc);
		} else {
			e.envBase = c.pitchEnvLevel[e.envStat];
			e.envDist = c.pitchEnvLevel[e.envStat + 1] - e.envBase;
			int time = c.pitchEnvTime[e.envStat];
			int limit = _tables->maxTime[absInt(e.envDist)];
			int64 size = (int64)_tables->envTime[time < limit ? time : limit] * _keyLookup->envTimeKeyfollow[c.pitchEnvTimeKeyfollow] >> 8;
			e.envSize = clampSize(size) + 1;
			tc = e.envBase;
		}
	} else {
		tc = interpolate(e);
	}
	if (tc < 0)
		tc = 0;
	else if (tc > 100)
		tc = 100;
	e.prevlevel = tc;
	return tc;
}

int16 *Partial::generateSamples(uint32 length) {
	if (!isActive() || alreadyOutputed)
		return nullptr;
	if (_poly == nullptr) {
		_synth->printDebug("*** ERROR: poly is NULL at Partial::generateSamples()!");
		return nullptr;
	}
	// Set before rendering, so that a partner rendered through produceOutput does not produce the
	// same block again on its own turn.
	alreadyOutputed = true;
	if (length > kMaxSamplesPerBlock)
		length = kMaxSamplesPerBlock;
	if (!_noteLookup->waveforms[0] || !_noteLookup->pcmSteps) {
		// The note tables are gone after a failed rebuild: end the note.
		deactivate();
		memset(_myBuffer, 0, length * sizeof(int16));
		return _myBuffer;
	}

	const LookupTables &t = *_tables;
	const PatchCache &c = *_patchCache;
	const NoteLookup &note = *_noteLookup;
	const int32 *volumePtr = _poly->volumeptr;
	const uint32 velocity = _poly->vel & 0x7F;
	const int16 *rom = nullptr;
	uint32 waveLen = note.waveLen;
	bool loop = false;
	uint32 pcmStep = 0x10000;
	// rom stays null without a wave; in that case _play is already off and the loop ends before
	// the first read.
	if (_isPCM && _pcmWave) {
		rom = _synth->pcmROM() + _pcmWave->addr;
		waveLen = _pcmWave->len;
		loop = _pcmWave->loop;
		pcmStep = note.pcmSteps[_pcmNum];
	}
	const int16 *w0 = note.waveforms[0];
	const int16 *w1 = note.waveforms[1];
	const int16 *w2 = note.waveforms[2];
	const uint32 len0 = note.waveformLen[0];
	const uint32 len1 = note.waveformLen[1];
	const uint32 len2 = note.waveformLen[2];
	const int resonance = c.tvfResonance;
	const float resGain = t.resonanceGain[resonance];
	// The offset counts table entries, four per sample. With waveLen 100 and a factor of 256 it is
	// 200 entries, or 50 samples: half a period.
	const uint32 pwOffset = (note.waveLen * (uint32)t.pwFactor[_pulsewidth]) >> 7;
	const int32 sawBoundary = note.sawBoundary[_pulsewidth];
	if (!_isPCM)
		prepareFilter();

	uint32 i = 0;
	for (; i < length; i++) {
		EnvelopeStatus &ampEnv = _envs[kEnvAmp];
		if (!ampEnv.sustaining) {
			if (ampEnv.counter < 1) {
				// Evaluated only when the counter has run out; between evaluations _amp keeps its
				// value.
				int32 e = getAmpEnvelope();
				if (!_play) {
					deactivate();
					break;
				}
				if (e > 100)
					e = 100;
				_amp = (int32)(t.volume[e] * t.tvaVelocity[velocity][c.tvaVeloSens] >> 8);
			}
			if (ampEnv.counter > 0)
				ampEnv.counter--;
		}

		int32 lfoMod = 4096;
		if (_lfoActive) {
			if (c.lfoDepth > 0) {
				uint32 period = c.lfoPeriod ? c.lfoPeriod : 1;
				if (++_lfoPos >= period)
					_lfoPos = 0;
				// The position is scaled to the 65536-entry wave in 64 bits, as the product passes
				// 32 bits once _lfoPos reaches 65536. Position 250 of a period of 1000 reads entry
				// 16384.
				lfoMod = t.lfo[c.lfoDepth][t.lfoWave[(uint64)_lfoPos * 65536 / period]];
			}
		} else {
			_pitchEnvVal = t.pitchEnvelope[c.pitchEnvDepth][getPitchEnvelope()];
		}

		uint32 s;
		if (_isPCM) {
			if (_wavePos >= waveLen) {
				if (loop) {
					// A step can cover up to 255 samples and so pass the end of a short loop more
					// than once, which a single subtraction would miss.
					_wavePos %= waveLen;
				} else {
					_play = false;
					deactivate();
					break;
				}
			}
			s = pcmStep;
		} else {
			if (_wavePos >= waveLen)
				_wavePos %= waveLen;
			// The waveforms are chosen per note, so the base step is exactly one sample and only
			// the fine factors below change the pitch.
			s = 0x10000;
		}
		// The step is 16.16 fixed point and each factor has 12 fraction bits. A step of 0x10000
		// with _fineShift 4037 becomes 64592, slightly below one sample.
		uint64 st = ((uint64)s * (uint32)_fineShift) >> 12;
		st = (st * (uint32)_pitchEnvVal) >> 12;
		st = (st * (uint32)lfoMod) >> 12;
		st = (st * (uint32)_bendShift) >> 12;
		uint32 step = st > kMaxStep ? (uint32)kMaxStep : (uint32)st;

		int32 sample = 0;
		// Silent samples skip the wave and filter work, but the position below still advances, so
		// the wave stays in time.
		if (_amp != 0) {
			if (_isPCM) {
				if (step < 0x10000) {
					int32 a = rom[_wavePos];
					int32 b;
					if (_wavePos + 1 < waveLen)
						b = rom[_wavePos + 1];
					else
						b = loop ? rom[0] : 0;
					// Interpolates with 8 fraction bits, since a full 16-bit fraction could
					// overflow the product. From 100 to 300 at fraction 0x8000 this gives 200.
					sample = a + (((b - a) * (int32)(_waveFrac >> 8)) >> 8);
				} else {
					// At one sample per step or faster, the whole samples stepped over are
					// averaged. A step of 0x28000 averages two.
					uint32 count = step >> 16;
					int32 sum = 0;
					uint32 p = _wavePos;
					for (uint32 k = 0; k < count; k++) {
						if (p >= waveLen) {
							if (!loop)
								break;
							p = 0;
						}
						sum += rom[p++];
					}
					sample = sum / (int32)count;
				}
			} else {
				int32 cut = getFiltEnvelope();
				// Waveform tables hold four entries per sample, and the top two fraction bits
				// select among them: position 10 with fraction 0xC000 is entry 43.
				uint32 idx = _wavePos * 4 + (_waveFrac >> 14);
				if ((c.waveform & 1) == 0) {
					uint32 i1 = idx;
					while (i1 >= len0)
						i1 -= len0;
					uint32 i2 = idx + pwOffset;
					while (i2 >= len0)
						i2 -= len0;
					// The pulse is the wave minus a copy of itself shifted by pwOffset, so the
					// shift sets the pulse width.
					sample = w0[i1] - w0[i2];
				} else if ((int32)_wavePos < sawBoundary) {
					uint32 i1 = idx;
					while (i1 >= len1)
						i1 -= len1;
					sample = w1[i1];
				} else {
					uint32 i2 = idx;
					while (i2 >= len2)
						i2 -= len2;
					sample = w2[i2];
				}
				float y = applyFilter(t.filterCoefficients[cut][resonance], _history, (float)sample);
				float v = floorf(y) / resGain;
				if (v < -32768.0f) {
					_synth->printDebug("Overdriven amplitude for %d: %d:=%d < -32768", _number, v > -2.0e9f ? (int)v : -2000000000, -32768);
					sample = -32768;
				} else if (v > 32767.0f) {
					_synth->printDebug("Overdriven amplitude for %d: %d:=%d > 32767", _number, v < 2.0e9f ? (int)v : 2000000000, 32767);
					sample = 32767;
				} else if (v == v) {
					sample = (int32)v;
				} else {
					// A filter that blew up starts again from silence.
					memset(_history, 0, sizeof(_history));
					sample = 0;
				}
			}
		}

		// The fraction sum can carry into the position. Fraction 0xC000 plus step 0x18000 moves
		// two samples on and leaves 0x4000.
		uint32 frac = _waveFrac + (step & 0xFFFF);
		_wavePos += (step >> 16) + (frac >> 16);
		_waveFrac = frac & 0xFFFF;

		// An _amp of 512 and a volume of 128 pass the sample unchanged. The volume is read through
		// the pointer on every sample.
		int32 out = ((sample * _amp) >> 9) * *volumePtr >> 7;
		_myBuffer[i] = Audio::clampSample(out);
		// All three positions advance on each sample, whether or not their envelope was evaluated.
		for (int k = 0; k < 3; k++) {
			if (_envs[k].envPos < kMaxEnvPos)
				_envs[k].envPos++;
		}
	}
	// A note that ends inside the block leaves older samples behind it in the buffer, so the rest
	// is silenced.
	if (i < length)
		memset(_myBuffer + i, 0, (length - i) * sizeof(int16));
	return _myBuffer;
}

bool Partial::produceOutput(int16 *buffer, uint32 length) {
	if (!isActive() || alreadyOutputed)
		return false;
	if (_poly == nullptr) {
		_synth->printDebug("*** ERROR: poly is NULL at Partial::produceOutput()!");
		return false;
	}
	if (length > kMaxSamplesPerBlock)
		length = kMaxSamplesPerBlock;

	const int16 *pairBuf = nullptr;
	// Remembered now because rendering can deactivate either partial, which clears _pair on both
	// sides.
	bool hadPair = _pair != nullptr;
	if (_pair) {
		if (!_pair->alreadyOutputed)
			pairBuf = _pair->generateSamples(length);
	} else if (_useNoisePair) {
		pairBuf = _tables->noise;
	}
	const int16 *myBuf = generateSamples(length);
	// Nothing is written to the caller's buffer in this case.
	if (!myBuf && !pairBuf)
		return false;

	const int16 *first, *second;
	// The order matters for mix type 1, where only the first signal is heard directly, and for the
	// default case, where it picks the channel.
	if (hadPair && _structurePosition == 1) {
		first = pairBuf;
		second = myBuf;
	} else {
		first = myBuf;
		second = pairBuf;
	}

	const uint16 *pan = _patchCache->pansetptr;
	// A level of 0x7FFF with the shift by 16 gives about half the sample: 16384 comes out as 8191.
	const int32 leftLevel = pan ? pan[0] : 0x7FFF;
	const int32 rightLevel = pan ? pan[1] : 0x7FFF;
	int16 *out = buffer;
	switch (_mixType) {
	case 0:
		for (uint32 i = 0; i < length; i++) {
			int32 x = (first ? first[i] : 0) + (second ? second[i] : 0);
			x = Audio::clampSample(x);
			*out++ = (int16)((x * leftLevel) >> 16);
			*out++ = (int16)((x * rightLevel) >> 16);
		}
		break;
	case 1:
		if (!first)
			return false;
		for (uint32 i = 0; i < length; i++) {
			int32 a = first[i];
			a = a < -8192 ? -8192 : (a > 8192 ? 8192 : a);
			int32 x = a;
			if (second) {
				int32 b = second[i];
				b = b < -8192 ? -8192 : (b > 8192 ? 8192 : b);
				// The clamp to 8192 makes 13 fraction bits the unit, so two inputs of 4096 give
				// 4096 + 2048 = 6144. Without a second signal the first passes alone.
				x = a + ((a * b) >> 13);
			}
			*out++ = (int16)((x * leftLevel) >> 16);
			*out++ = (int16)((x * rightLevel) >> 16);
		}
		break;
	case 2:
		// A product needs both inputs, so the buffer stays untouched when either is absent.
		if (!first || !second)
			return false;
		for (uint32 i = 0; i < length; i++) {
			int32 a = first[i];
			a = a < -8192 ? -8192 : (a > 8192 ? 8192 : a);
			int32 b = second[i];
			b = b < -8192 ? -8192 : (b > 8192 ? 8192 : b);
			int32 x = (a * b) >> 13;
			*out++ = (int16)((x * leftLevel) >> 16);
			*out++ = (int16)((x * rightLevel) >> 16);
		}
		break;
	default:
		// Unmixed output: the first signal goes left and the second right, without the pan levels.
		for (uint32 i = 0; i < length; i++) {
			*out++ = first ? first[i] : 0;
			*out++ = second ? second[i] : 0;
		}
		break;
	}
	return true;
}

} // End of namespace MT32Emu
