// The MT-32's eight melodic parts and its rhythm part.
#include "sound/softsynth/mt32/part.h"

#include "sound/softsynth/mt32/partial.h"
#include "sound/softsynth/mt32/partialmanager.h"
#include "sound/softsynth/mt32/synth.h"

#include <cstdio>
#include <cstring>

namespace MT32Emu {

// By structure byte 0-12: bit 1 = first partial of the pair is PCM, bit 0 = second.
static const uint8 kPCMFlags[13] = { 0, 0, 2, 2, 1, 3, 3, 0, 3, 0, 2, 1, 3 };
// Indexed by the same structure byte as kPCMFlags; cacheTimbre() limits it to 12 first.
static const uint8 kMixTypes[13] = { 0, 1, 0, 1, 1, 0, 1, 3, 3, 2, 2, 2, 2 };

// Indexed by the keyfollow byte 0-16: how far the pitch moves for each key step.
static const float kPitchKeyfollow[17] = {
	-1.0f, -0.5f, -0.25f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f,
	1.25f, 1.5f, 2.0f, 1.0009765625f, 1.0048828125f
};
// The same ratios times 4096, in the same order: 0.125 becomes 512 and 1.5 becomes 6144. The two
// tables have to change together.
static const int32 kKeyfollowInt[17] = {
	-4096, -2048, -1024, 0, 512, 1024, 1536, 2048, 2560, 3072, 3584, 4096, 5120, 6144, 8192, 4100, 4116
};

// The largest value each byte of a partial block may hold; larger bytes written
// through SysEx would index past the tables.
static const uint8 kPartialParamMax[kPartialParamSize] = {
	96, 100, 16, 1, 3, 127, 100, 14,                    // wave generator
	10, 100, 4, 100, 100, 100, 100, 100, 100, 100, 100, 100, // pitch envelope
	100, 100, 100,                                      // LFO
	100, 30, 16, 127, 14, 100, 100, 4, 4,               // TVF
	100, 100, 100, 100, 100, 100, 100, 100, 100,
	100, 100, 127, 12, 127, 12, 4, 4,                   // TVA
	100, 100, 100, 100, 100, 100, 100, 100, 100
};

static_assert(sizeof(kPartialParamMax) == kPartialParamSize, "one limit per partial byte");

// _patchTemp and _timbreTemp point into the synthesizer's memory, so writes there are seen here
// without copying. Part numbers from 8 up have no timbre area, and their _timbreTemp is null.
Part::Part(Synthesizer *synth, int partNum) : _synth(synth), _partNum(partNum), _holdpedal(false),
	_bend(0.0f), _expression(127), _volume(0) {
	if (partNum == kRhythmPart)
		strcpy(_name, "Rhythm");
	else
		snprintf(_name, sizeof(_name), "Part %d", partNum + 1);
	uint8 *mem = synth->memory();
	_patchTemp = mem + kMemPatchTemp + partNum * kPatchTempSize;
	_timbreTemp = partNum < 8 ? mem + kMemTimbreTemp + partNum * kTimbreSize : nullptr;
	_volumesetting[0] = _volumesetting[1] = 0x7FFF;
	memset(_patchCache, 0, sizeof(_patchCache));
	memset(_polyTable, 0, sizeof(_polyTable));
	// Marks the cache as stale so that the first note builds it from the timbre.
	for (int t = 0; t < 4; t++)
		_patchCache[t].dirty = true;
	_currentInstr[0] = 0;
}

Part::~Part() {
}

// Scales the output level by expression and looks the result up. Level 80 with expression 64 gives
// index 40; limiting the level to 100 keeps the index within 0-100.
void Part::recalcVolume() {
	unsigned int level = _patchTemp[kPatchOutputLevel];
	if (level > 100)
		level = 100;
	_volume = (int32)_synth->tables().volume[level * _expression / 127];
}

// Stores the volume in the patch's own 0-100 range, so MIDI 100 becomes 78. setProgram()
// overwrites this with the new patch's level.
void Part::setVolume(unsigned int midiVolume) {
	_patchTemp[kPatchOutputLevel] = (uint8)((midiVolume & 0x7F) * 100 / 127);
	recalcVolume();
	_synth->printDebug("%s (%s): Set volume to %d", _name, _currentInstr, (int)midiVolume);
}

void Part::setExpression(unsigned int midiExpression) {
	_expression = midiExpression & 0x7F;
	recalcVolume();
}

// One side stays at full 0x7FFF while the other falls towards 0 at the extremes: 63 gives 32256 on
// side 0, and 65 gives 32240 on side 1. The caches hold a pointer to _volumesetting, so they need
// no refresh.
void Part::setPan(unsigned int midiPan) {
	midiPan &= 0x7F;
	if (midiPan < 64) {
		_volumesetting[0] = (uint16)(midiPan << 9);
		_volumesetting[1] = 0x7FFF;
	} else if (midiPan == 64) {
		_volumesetting[0] = 0x7FFF;
		_volumesetting[1] = 0x7FFF;
	} else {
		_volumesetting[0] = 0x7FFF;
		_volumesetting[1] = (uint16)((127 - midiPan) * 520);
	}
	_patchTemp[kPatchPanpot] = (uint8)(midiPan * 14 / 127);
}

// The 14-bit range is uneven around 0x2000, with 8192 steps below and 8191 above. Separate
// divisors make 0 exactly -1 and 0x3FFF exactly 1. Sounding partials get the value at once;
// playPoly() hands it to new ones.
void Part::setBend(unsigned int midiBend) {
	midiBend &= 0x3FFF;
	if (midiBend <= 0x2000)
		_bend = ((int)midiBend - 0x2000) / 8192.0f;
	else
		_bend = ((int)midiBend - 0x2000) / 8191.0f;
	for (int i = 0; i < kPolyCount; i++) {
		for (int j = 0; j < 4; j++) {
			if (_polyTable[i].partials[j])
				_polyTable[i].partials[j]->setBend(_bend);
		}
	}
}

// Replaces the cached LFO depth with wheel times sensitivity over 128, so 127 with sensitivity 100
// gives 99. The timbre's own depth returns when cacheTimbre() next runs.
void Part::setModulation(unsigned int midiModulation) {
	midiModulation &= 0x7F;
	for (int t = 0; t < 4; t++) {
		if (_patchCache[t].playPartial)
			_patchCache[t].lfoDepth = (int32)(midiModulation * (unsigned int)_patchCache[t].modsense >> 7);
	}
}

// Four groups of 64 timbres: group 2, number 5 is timbre 133. The masks keep the result within
// 0-255.
unsigned int Part::getAbsTimbreNum() const {
	return (_patchTemp[kPatchTimbreGroup] & 3) * 64 + (_patchTemp[kPatchTimbreNum] & 63);
}

void Part::setTimbre(const uint8 *timbre) {
	memcpy(_timbreTemp, timbre, kTimbreSize);
}

// The patch has to be copied first, because getAbsTimbreNum() reads the timbre number from it.
// refresh() then picks up the new values, and stopAll() lets the old notes decay, even those held
// by the pedal.
void Part::setProgram(unsigned int patchNum) {
	patchNum &= 0x7F;
	memcpy(_patchTemp, _synth->memory() + kMemPatches + patchNum * kPatchSize, kPatchSize);
	setTimbre(_synth->timbre(getAbsTimbreNum()));
	refresh();
	stopAll();
}

// Has each partial that still reads from this cache call copyCache() before the entries change, so
// a sounding note is not altered midway. It does nothing while the synthesizer has no partial
// allocator.
void Part::backupCacheToPartials(PatchCache cache[4]) {
	PartialAllocator *pa = _synth->partialAllocator();
	if (!pa)
		return;
	for (int i = 0; i < kPartialCount; i++) {
		Partial *p = pa->partial(i);
		const PatchCache *c = p->cache();
		if (c >= cache && c < cache + 4)
			p->copyCache();
	}
}

// Updates the patch-derived fields at once and leaves the timbre-derived ones to the next noteOn()
// through the dirty flag. The backup must come before the loop writes to the cache.
void Part::refresh() {
	recalcVolume();
	backupCacheToPartials(_patchCache);
	for (int t = 0; t < 4; t++) {
		PatchCache &c = _patchCache[t];
		c.dirty = true;
		// In semitones, with 24 and 50 as the neutral values: key shift 36 and fine tune 75 give
		// 12.25.
		c.pitchShift = (_patchTemp[kPatchKeyShift] - 24) + (_patchTemp[kPatchFineTune] - 50) / 100.0f;
		c.benderRange = _patchTemp[kPatchBenderRange];
		c.pansetptr = _volumesetting;
		c.reverb = _patchTemp[kPatchReverbSwitch] > 0;
	}
	memcpy(_currentInstr, _timbreTemp, kTimbreNameSize);
	_currentInstr[kTimbreNameSize] = 0;
}

// Only a part whose current patch selects this timbre reacts; its cache is rebuilt at the next
// note.
void Part::refreshTimbre(unsigned int absTimbreNum) {
	if (getAbsTimbreNum() == absTimbreNum) {
		for (int t = 0; t < 4; t++)
			_patchCache[t].dirty = true;
		memcpy(_currentInstr, _timbreTemp, kTimbreNameSize);
		_currentInstr[kTimbreNameSize] = 0;
	}
}

// Decodes a timbre's raw bytes into four cache entries, one per partial. Each byte is first
// limited by kPartialParamMax, since several serve as table indexes. The pitch, bender and patch
// fields set by refresh() are left alone.
void Part::cacheTimbre(PatchCache cache[4], const uint8 *timbre) {
	const LookupTables &tables = _synth->tables();
	int partialCount = 0;
	uint8 mute = timbre[kTimbrePartialMute];
	for (int t = 0; t < 4; t++) {
		PatchCache &c = cache[t];
		// A set bit means that the partial plays, despite the field's name.
		c.playPartial = ((mute >> t) & 1) != 0;
		if (c.playPartial)
			partialCount++;

		unsigned int structure = timbre[t < 2 ? kTimbreStructure12 : kTimbreStructure34];
		if (structure > 12)
			structure = 12;
		// Partials 0 and 1 form one pair, 2 and 3 the other; t ^ 1 names the partner. Position 0
		// reads bit 1 of the PCM flags, so structure 2, with flags 2, makes the first partial PCM
		// and the second not.
		c.structurePosition = t & 1;
		c.structurePair = t ^ 1;
		c.structureMix = kMixTypes[structure];
		c.pcm = ((kPCMFlags[structure] >> (1 - c.structurePosition)) & 1) != 0;

		const uint8 *raw = timbre + kTimbreCommonSize + t * kPartialParamSize;
		uint8 p[kPartialParamSize];
		for (int i = 0; i < kPartialParamSize; i++)
			p[i] = raw[i] > kPartialParamMax[i] ? kPartialParamMax[i] : raw[i];

		c.waveform = p[4];
		c.pcmWave = p[5];
		c.pulsewidth = p[6];
		c.pwsens = p[7];
		// In semitones: coarse 36 with fine 50 gives 60, the fixed key number that drums are
		// played with.
		c.pitch = p[0] + (p[1] - 50) / 100.0f + 24.0f;
		// Tests the raw byte, because the limited one would turn a bad value into the last table
		// entry instead of 1.0.
		if (raw[2] > 16) {
			_synth->printDebug("Bad keyfollow value in timbre!");
			c.pitchKeyfollow = 1.0f;
		} else {
			c.pitchKeyfollow = kPitchKeyfollow[raw[2]];
		}
		// Also uses the raw byte: only exactly 1 enables the bender, while limiting would turn
		// larger values into 1.
		c.bender = raw[3] == 1;

		c.pitchEnvDepth = p[8];
		// The factor 1.27 stretches 0-100 to 0-127, so 50 becomes 63.
		c.pitchEnvVeloSens = (int32)(p[9] * 1.27f);
		c.pitchEnvTimeKeyfollow = p[10];
		for (int i = 0; i < 4; i++)
			c.pitchEnvTime[i] = p[11 + i];
		for (int i = 0; i < 5; i++)
			c.pitchEnvLevel[i] = p[15 + i];
		c.pitchsustain = p[18];

		c.lfoRate = p[20];
		c.lfoPeriod = tables.lfoPeriod[p[20]];
		c.lfoDepth = p[21];
		c.modsense = p[22];

		c.tvfCutoff = p[23];
		c.tvfResonance = p[24];
		c.tvfKeyfollowByte = p[25];
		c.filtkeyfollow = raw[2] > 16 ? 256 : kKeyfollowInt[raw[2]];
		// The low six bits give the key, counted from 33, and bit 6 the direction: 70 means key
		// 39, direction 1.
		c.tvfbias = (p[26] & 0x3F) + 33;
		c.tvfdir = p[26] < 64 ? 0 : 1;
		c.tvfblevel = p[27];
		c.tvfBiasLevel = p[27];
		c.tvfEnvDepth = (int32)(p[28] * 1.27f);
		c.tvfEnvVeloSens = p[29];
		c.tvfDepthKeyfollow = p[30];
		c.tvfTimeKeyfollow = p[31];
		for (int i = 0; i < 5; i++)
			c.tvfEnvTime[i] = p[32 + i];
		for (int i = 0; i < 4; i++)
			c.tvfEnvLevel[i] = p[37 + i];
		c.filtsustain = p[40];

		c.tvaLevel = (int32)(p[41] * 1.27f);
		c.tvaVeloSens = p[42];
		for (int i = 0; i < 2; i++) {
			uint8 point = p[43 + i * 2];
			c.tvaBiasPoint[i] = (point & 0x3F) + 33;
			c.tvaBiasDir[i] = point < 64 ? 0 : 1;
			c.tvaBiasLevel[i] = 12 - p[44 + i * 2];
		}
		c.tvaTimeKeyfollow = p[47];
		c.tvaTimeVeloFollow = p[48];
		for (int i = 0; i < 5; i++)
			c.tvaEnvTime[i] = p[49 + i];
		for (int i = 0; i < 4; i++)
			c.tvaEnvLevel[i] = p[54 + i];
		c.ampsustain = p[57];
		c.ampEnvCache = raw[7] * raw[7];
	}
	// The partial count is known only after the loop, so the fields shared by all four entries are
	// set here.
	bool sustain = timbre[kTimbreNoSustain] == 0;
	for (int t = 0; t < 4; t++) {
		cache[t].dirty = false;
		cache[t].partialCount = partialCount;
		cache[t].sustain = sustain;
	}
	_synth->printDebug("%s (%s): Recached timbre", _name, _currentInstr);
	for (int t = 0; t < 4; t++) {
		_synth->printDebug(" %d: play=%s, pcm=%s (%d), wave=%d", t, cache[t].playPartial ? "YES" : "NO",
			cache[t].pcm ? "YES" : "NO", (int)cache[t].pcmWave, (int)cache[t].waveform);
	}
}

// Shifts keys outside 12-108 by octaves for the pitch only: 5 sounds as 17 and 120 as 108. The
// poly keeps the original key, so the matching noteOff() still finds it.
void Part::noteOn(unsigned int key, int vel) {
	int freqNum = (int)key;
	if (freqNum < 12) {
		_synth->printDebug("%s (%s): Attempted to play invalid key %d < 12; moving up by octave", _name, _currentInstr, (int)key);
		freqNum += 12;
	} else if (freqNum > 108) {
		_synth->printDebug("%s (%s): Attempted to play invalid key %d > 108; moving down by octave", _name, _currentInstr, (int)key);
		while (freqNum > 108)
			freqNum -= 12;
	}
	for (int i = 0; i < kPolyCount; i++) {
		if (_polyTable[i].isActive() && _polyTable[i].key == key) {
			// One call is enough, since noteOff() goes through every poly with this key.
			noteOff(key);
			break;
		}
	}
	_synth->printDebug("%s (%s): starting poly - Vel %d Key %d", _name, _currentInstr, vel, (int)key);
	// Entry 0 stands for all four, because their dirty flags are set and cleared together.
	if (_patchCache[0].dirty)
		cacheTimbre(_patchCache, _timbreTemp);
	playPoly(_patchCache, key, freqNum, vel);
}

// Shared by melodic and rhythm parts. Partials are secured first and a free poly is sought
// afterwards, so a poly emptied by that step can be used. A note that gets neither is dropped with
// a debug message.
void Part::playPoly(PatchCache cache[4], unsigned int key, int freqNum, int vel) {
	PartialAllocator *pa = _synth->partialAllocator();
	uint32 needed = (uint32)cache[0].partialCount;
	uint32 freeCount = pa->getFreePartialCount();
	if (freeCount < needed && !pa->freePartials(needed - freeCount, _partNum)) {
		_synth->printDebug("%s (%s): Insufficient free partials to play key %d (vel=%d); needed=%d, free=%d",
			_name, _currentInstr, (int)key, vel, (int)needed, (int)freeCount);
		return;
	}

	Poly *poly = nullptr;
	for (int i = 0; i < kPolyCount; i++) {
		if (!_polyTable[i].isActive()) {
			poly = &_polyTable[i];
			break;
		}
	}
	if (!poly) {
		_synth->printDebug("%s (%s): No free poly to play key %d (vel %d)", _name, _currentInstr, (int)key, vel);
		return;
	}

	poly->isPlaying = true;
	poly->key = key;
	poly->freqnum = freqNum;
	poly->vel = (uint32)vel & 0x7F;
	poly->isDecay = false;
	poly->pedalhold = false;
	poly->sustain = cache[0].sustain;
	// A pointer, not a copy, so later volume and expression changes also reach this note.
	poly->volumeptr = &_volume;

	Partial *partials[4];
	bool any = false;
	for (int x = 0; x < 4; x++) {
		partials[x] = cache[x].playPartial ? pa->allocPartial(_partNum) : nullptr;
		any = any || partials[x] != nullptr;
	}
	// Reached when the timbre plays no partial or no allocation succeeded; the poly is given back,
	// as nothing would ever end it.
	if (!any) {
		poly->isPlaying = false;
		_synth->printDebug("%s (%s): No partials to play for this instrument", _name, _currentInstr);
		return;
	}
	for (int x = 0; x < 4; x++)
		poly->partials[x] = partials[x];
	// Starts only after all four allocations, because each partial is given its pair partner,
	// which may be null.
	for (int x = 0; x < 4; x++) {
		if (partials[x]) {
			partials[x]->startPartial(poly, &cache[x], partials[cache[x].structurePair]);
			partials[x]->setBend(_bend);
		}
	}
}

// The isDecay test makes repeated calls harmless. The poly stops counting as playing here,
// although its partials go on sounding through their decay.
void Part::startDecayPoly(Poly *poly) {
	if (poly->isDecay)
		return;
	poly->isDecay = true;
	for (int t = 0; t < 4; t++) {
		if (poly->partials[t])
			poly->partials[t]->startDecayAll();
	}
	poly->isPlaying = false;
}

void Part::noteOff(unsigned int key) {
	_synth->printDebug("%s (%s): stopping key %d", _name, _currentInstr, (int)key);
	// Key 255 is a request to release the oldest note, whatever its key, pedal or sustain state.
	if (key == 255) {
		Poly *oldest = nullptr;
		uint32 oldestAge = 0;
		for (int i = 0; i < kPolyCount; i++) {
			Poly &poly = _polyTable[i];
			if (!poly.isActive() || poly.isDecay)
				continue;
			// The first partial found stands for the poly's age. It is used unchecked, so an
			// active poly that is not decaying must own at least one; playPoly() withdraws those
			// that got none.
			const Partial *first = nullptr;
			for (int t = 0; t < 4 && !first; t++)
				first = poly.partials[t];
			if (!oldest || first->age > oldestAge) {
				oldest = &poly;
				oldestAge = first->age;
			}
		}
		if (oldest)
			startDecayPoly(oldest);
		return;
	}
	for (int i = 0; i < kPolyCount; i++) {
		Poly &poly = _polyTable[i];
		if (!poly.isActive() || poly.key != key)
			continue;
		// The pedal only marks the note, to be released by setHoldPedal(). A timbre without
		// sustain ignores note-off and runs to its own end.
		if (_holdpedal)
			poly.pedalhold = true;
		else if (poly.sustain)
			startDecayPoly(&poly);
	}
}

// Follows the same pedal and sustain rules as noteOff(), so some notes may go on sounding;
// stopAll() ignores both.
void Part::allNotesOff() {
	for (int i = 0; i < kPolyCount; i++) {
		Poly &poly = _polyTable[i];
		if (!poly.isPlaying)
			continue;
		if (_holdpedal)
			poly.pedalhold = true;
		else if (poly.sustain)
			startDecayPoly(&poly);
	}
}

void Part::stopAll() {
	for (int i = 0; i < kPolyCount; i++) {
		if (_polyTable[i].isPlaying)
			startDecayPoly(&_polyTable[i]);
	}
}

void Part::setHoldPedal(bool pressed) {
	if (_holdpedal && !pressed) {
		// Has to be cleared before the loop, or noteOff() would just mark the notes as held again.
		_holdpedal = false;
		for (int i = 0; i < kPolyCount; i++) {
			Poly &poly = _polyTable[i];
			if (poly.isActive() && poly.pedalhold) {
				poly.pedalhold = false;
				noteOff(poly.key);
			}
		}
	} else {
		_holdpedal = pressed;
	}
}

// The pans start at full on both sides, because refresh() skips keys without a timbre and leaves
// theirs as set here.
RhythmPart::RhythmPart(Synthesizer *synth) : Part(synth, kRhythmPart) {
	_rhythmTemp = synth->memory() + kMemRhythmTemp;
	memset(_drumCache, 0, sizeof(_drumCache));
	for (int d = 0; d < kRhythmKeyCount; d++)
		_drumPan[d][0] = _drumPan[d][1] = 0x7FFF;
	refresh();
}

// Timbre numbers above 126 mean an unmapped key. Pan runs 0-14 in steps of 4681: 0 silences side
// 0, 7 gives 32767 on both and 14 silences side 1. Pitch shift and bender range are zero, so drums
// keep a fixed pitch.
void RhythmPart::refresh() {
	recalcVolume();
	for (int drum = 0; drum < kRhythmKeyCount; drum++) {
		const uint8 *r = _rhythmTemp + drum * kRhythmTempSize;
		if (r[kRhythmTimbre] > 126)
			continue;
		unsigned int pan = r[kRhythmPanpot];
		if (pan > 14)
			pan = 14;
		if (pan <= 6) {
			_drumPan[drum][0] = (uint16)(pan * 4681);
			_drumPan[drum][1] = 0x7FFF;
		} else {
			_drumPan[drum][0] = 0x7FFF;
			_drumPan[drum][1] = (uint16)((14 - pan) * 4681);
		}
		backupCacheToPartials(_drumCache[drum]);
		for (int t = 0; t < 4; t++) {
			PatchCache &c = _drumCache[drum][t];
			c.dirty = true;
			c.pitchShift = 0.0f;
			c.benderRange = 0.0f;
			c.pansetptr = _drumPan[drum];
			c.reverb = r[kRhythmReverbSwitch] > 0;
		}
	}
}

// Drum timbres are numbered from 128, so timbre 130 matches each key whose timbre byte is 2.
void RhythmPart::refreshTimbre(unsigned int absTimbreNum) {
	for (int drum = 0; drum < kRhythmKeyCount; drum++) {
		if (_rhythmTemp[drum * kRhythmTempSize + kRhythmTimbre] + 128u == absTimbreNum) {
			for (int t = 0; t < 4; t++)
				_drumCache[drum][t].dirty = true;
		}
	}
}

// Keys 24-108 map to drums 0-84, so key 36 is drum 12. Each drum has its own cache, rebuilt only
// when stale.
void RhythmPart::noteOn(unsigned int key, int vel) {
	if (key < 24 || key > 108) {
		_synth->printDebug("%s: Attempted to play invalid key %d", _name, (int)key);
		return;
	}
	int drum = (int)key - 24;
	unsigned int t = _rhythmTemp[drum * kRhythmTempSize + kRhythmTimbre];
	if (t >= 127) {
		_synth->printDebug("%s: Attempted to play unmapped key %d", _name, (int)key);
		return;
	}
	unsigned int absTimbreNum = t + 128;
	const uint8 *timbre = _synth->timbre((int)absTimbreNum);
	memcpy(_currentInstr, timbre, kTimbreNameSize);
	_currentInstr[kTimbreNameSize] = 0;
	_synth->printDebug("%s (%s): starting poly (drum %d, timbre %d) - Vel %d Key %d", _name, _currentInstr,
		drum, (int)absTimbreNum, vel, (int)key);
	if (_drumCache[drum][0].dirty)
		cacheTimbre(_drumCache[drum], timbre);
	// The pitch is always that of key 60; the real key is stored just so that noteOff() can match
	// it.
	playPoly(_drumCache[drum], key, 60, vel);
}

// This and the overrides below only log, which keeps the melodic versions from changing patch and
// cache data that drums do not use.
void RhythmPart::setPan(unsigned int midiPan) {
	_synth->printDebug("%s: Setting pan (%d) not supported on rhythm", _name, (int)midiPan);
}

void RhythmPart::setBend(unsigned int midiBend) {
	_synth->printDebug("%s: Setting bend (%d) not supported on rhythm", _name, (int)midiBend);
}

void RhythmPart::setModulation(unsigned int midiModulation) {
	_synth->printDebug("%s: Setting modulation (%d) not supported on rhythm", _name, (int)midiModulation);
}

void RhythmPart::setProgram(unsigned int patchNum) {
	_synth->printDebug("%s: Attempt to set program (%d) on rhythm is invalid", _name, (int)patchNum);
}

// The melodic version would copy into _timbreTemp, which is null for this part.
void RhythmPart::setTimbre(const uint8 *) {
	_synth->printDebug("%s: Attempted to call setTimbre() - doesn't make sense for rhythm", _name);
}

unsigned int RhythmPart::getAbsTimbreNum() const {
	_synth->printDebug("%s: Attempted to call getAbsTimbreNum() - doesn't make sense for rhythm", _name);
	return 0;
}

} // End of namespace MT32Emu
