// The PC-speaker and PCjr player of the channel-script sound format.
#include "scumm/player_v2.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "sound/mixer.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

const int kTicksPerSecond = 236;
// Commands one channel script may run before it must yield; a script that jumps in a
// circle without a note would otherwise hold the audio thread for good.
const int kMaxCommandsPerRun = 4096;

// Indexed by the low five bits of a short note byte and multiplied by the channel's tempo.
const uint8 kNoteLengths[21] = {0, 0, 0, 2, 0, 3, 4, 5, 6, 8, 9, 12, 16, 18, 24, 32, 36, 48, 64, 72, 96};
// Start of each hull as an element index into kHulls. Entry 11 breaks the ascending order: 256 is
// 196 + 12 * 5, one of the PCjr noise hulls.
const uint16 kHullOffsets[15] = {0, 12, 24, 36, 48, 60, 72, 88, 104, 120, 136, 256, 152, 164, 180};
const uint16 kFreqmodOffsets[5] = {0, 256, 512, 770, 514};
// Curve lengths in sixteenths of a table entry, as stepChannel shifts the offset right by 4: 4096
// spans 256 entries, 32 just two, and 8192 the 512 noise entries from 770 to the table's end.
const uint16 kFreqmodLengths[5] = {4096, 4096, 32, 8192, 4096};

// Timer divisors of the lowest octave; each octave up is one shift to the right. 36484 is 1193000
// / 36484, about 32.7 Hz.
const uint16 kSpeakerNotes[12] = {36484, 34436, 32503, 30679, 28957, 27332, 25798, 24350, 22983, 21693, 20476, 19326};
// Periods held six bits up, which leaves modulation some fraction bits; renderPcjr shifts them
// off, so 65472 plays as 1023.
const uint16 kPcjrNotes[12] = {65472, 61760, 58304, 55040, 52032, 49024, 46272, 43648, 41216, 38912, 36736, 34624};

const int kHullSize = 340;
// Pairs of value and count. Count -1 sets the volume to the value at once, any other count adds
// the value on that many ticks, and count 0 holds. Volumes are unsigned 16-bit, so -5536 stands
// for 60000. The fifth pair, 16 bytes in, starts the release.
const int16 kHulls[kHullSize] = {
	3, -1, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0,
	3, -1, 0, 32, 0, -1, 0, 0, 0, -1, 0, 0,
	3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	3, -1, 0, 2, 0, -1, 0, 0, 0, -1, 0, 0,
	3, -1, 0, 6, 0, -1, 0, 0, 0, -1, 0, 0,
	3, -1, 0, 16, 0, -1, 0, 0, 0, -1, 0, 0,
	-5536, -1, -1000, 20, 0, 0, 0, 0, -25536, -1, -5000, 5, 0, -1, 0, 0,
	-15536, -1, 0, 8, 30000, -1, 0, 0, 28000, -1, -5000, 5, 0, -1, 0, 0,
	-5536, -1, -2000, 16, 0, 0, 0, 0, 28000, -1, -6000, 5, 0, -1, 0, 0,
	-10536, -1, 0, 8, -30536, -1, 0, 0, -25536, -1, -2000, 10, 0, -1, 0, 0,
	-5536, -1, 0, 4, -2000, 8, 0, 0, -25536, -1, -6000, 5, 0, -1, 0, 0,
	0, -1, 150, 340, -150, 340, 0, -1, 0, -1, 0, 0,
	20000, -1, 4000, 7, 1000, 15, 0, 0, -30536, -1, -2000, 15, 0, -1, 0, 0,
	-30536, -1, 500, 20, 0, 0, 0, 0, -20536, -1, -500, 60, 0, -1, 0, 0,
	// The PCjr noise notes, one hull per semitone.
	-21536, -1, -4400, 10, 0, -1, 0, 0, 0, -1, 0, 0,
	-12536, -1, -5300, 10, 0, -1, 0, 0, 0, -1, 0, 0,
	-2536, -1, -6300, 10, 0, -1, 0, 0, 0, -1, 0, 0,
	-21536, -1, -1375, 32, 0, -1, 0, 0, 0, -1, 0, 0,
	-12536, -1, -1656, 32, 0, -1, 0, 0, 0, -1, 0, 0,
	-2536, -1, -1968, 32, 0, -1, 0, 0, 0, -1, 0, 0,
	-21536, -1, -733, 60, 0, -1, 0, 0, 0, -1, 0, 0,
	-12536, -1, -883, 60, 0, -1, 0, 0, 0, -1, 0, 0,
	-2536, -1, -1050, 60, 0, -1, 0, 0, 0, -1, 0, 0,
	-21536, -1, -488, 90, 0, -1, 0, 0, 0, -1, 0, 0,
	-12536, -1, -588, 90, 0, -1, 0, 0, 0, -1, 0, 0,
	-2536, -1, -700, 90, 0, -1, 0, 0, 0, -1, 0, 0,
};
static_assert(sizeof(kHulls) / sizeof(kHulls[0]) == kHullSize, "hull table");

const int kFreqmodSize = 1282;
const int8 kSineQuarter[65] = {0,   3,   6,   9,   12,  15,  18,  21,  24,  27,  30,  33,  36,  39,  42,  45,  48,
                               51,  54,  57,  59,  62,  65,  67,  70,  73,  75,  78,  80,  82,  85,  87,  89,  91,
                               94,  96,  98,  100, 102, 103, 105, 107, 108, 110, 112, 113, 114, 116, 117, 118, 119,
                               120, 121, 122, 123, 123, 124, 125, 125, 126, 126, 126, 126, 126, 126};

// The modulation curves: a sine, a sawtooth, two square waves and a block of noise. The
// noise is any fixed set of signed bytes; these come from a small linear generator.
const int8 *freqmodTable() {
	static int8 table[kFreqmodSize];
	static bool made = false;
	if (!made) {
		for (int k = 0; k <= 64; k++)
			table[k] = kSineQuarter[k];
		// The quarter is mirrored, then the half negated. Having 65 entries puts the peak at 64
		// and the zero crossing at 128.
		for (int k = 65; k <= 128; k++)
			table[k] = table[128 - k];
		for (int k = 0; k < 128; k++)
			table[128 + k] = (int8)-table[k];
		for (int i = 0; i < 256; i++)
			table[256 + i] = (int8)(i < 128 ? i : i - 256);
		table[512] = -120;
		table[513] = 120;
		for (int i = 514; i < 642; i++)
			table[i] = -120;
		for (int i = 642; i < 770; i++)
			table[i] = 120;
		uint32 seed = 0x2545F491;
		for (int i = 770; i < kFreqmodSize; i++) {
			seed = seed * 1103515245u + 12345u;
			table[i] = (int8)(seed >> 16);
		}
		made = true;
	}
	return table;
}

// Read once before any player runs, so the audio thread only reads it.
const int8 *const kFreqmod = freqmodTable();

// Returns 0 when the word does not fit, which chainNewSound takes as a channel without a script.
uint16 le16(const std::vector<byte> &d, uint32 pos) {
	return pos + 1 < d.size() ? (uint16)(d[pos] | (d[pos + 1] << 8)) : 0;
}

} // End of anonymous namespace

Player_V2::Player_V2(ScummEngine *scumm, bool pcjr) : Player_V2(scumm, pcjr, true) {
}

// A derived class passes registerStream false and registers itself once its own fields are set.
Player_V2::Player_V2(ScummEngine *scumm, bool pcjr, bool registerStream) : _vm(scumm), _pcjr(pcjr) {
	_isV3 = scumm->_version >= 3;
	_mixer = scumm->_mixer;
	_sampleRate = (int)_mixer->getOutputRate();
	_headerLen = (scumm->_gameFeatures & GF_OLD_BUNDLE) ? 4 : 6;

	// Clears the whole array, including the fifth record that command 0xFD can select and that
	// resetChannel is not called for here.
	memset(_channels, 0, sizeof(_channels));
	for (int i = 0; i < 4; i++)
		Player_V2::resetChannel(i);
	_nextTick = 0;
	// Ticks are in 16.16 output frames: at 22050 Hz this is 6123172, about 93.4 frames.
	_tickLen = ((uint32)_sampleRate << 16) / kTicksPerSecond;
	_updateStep = 0;
	_decay = 0;
	_returnPos = 0;
	_musicTimer = 0;
	_musicTimerTicks = 0;
	_ticksPerMusicTimer = 65535;
	_level = 0;
	// Must not be zero: the noise output toggles only on a set low bit, and a zero register would
	// never produce one.
	_noiseRegister = 0x0F35;
	_outputBits = 0;
	memset(_phase, 0, sizeof(_phase));
	_noteTable = kSpeakerNotes;

	selectPcjrMode(pcjr);
	setMusicVolume(255);
	// Last: from here the audio thread may render.
	if (registerStream)
		_mixer->setPremixStream(this);
}

Player_V2::~Player_V2() {
	// Not under the player's lock: the audio thread takes the mixer's lock first and then
	// this one, so the player's lock is only ever the inner one. Once the call returns no
	// render runs or starts.
	_mixer->setPremixStream(nullptr);
}

// The step is the length in 16.16 samples of half a period per unit of frequency, hence the factor
// 2 in the divisors. At 22050 Hz it is 6459 on the PCjr and 605 on the speaker. Phases are
// measured with the old step, so they are cleared.
void Player_V2::selectPcjrMode(bool pcjr) {
	Common::StackLock lock(_lock);
	_pcjr = pcjr;
	_decay = 0xA000;
	if (pcjr) {
		_updateStep = ((uint32)_sampleRate << 16) / (2 * 111860);
		_noteTable = kPcjrNotes;
	} else {
		_updateStep = ((uint32)_sampleRate << 16) / (2 * 1193000);
		_noteTable = kSpeakerNotes;
	}
	// Squares the filter's decay once per doubling needed to reach 30000 Hz, because a sample at a
	// lower rate covers more time. 22050 Hz takes one squaring, 40960 to 25600; 44100 Hz takes
	// none.
	for (int i = 0; ((uint32)_sampleRate << i) < 30000; i++)
		_decay = _decay * _decay / 65536;
	memset(_phase, 0, sizeof(_phase));
	_outputBits = 0;
}

void Player_V2::setMusicVolume(int vol) {
	Common::StackLock lock(_lock);
	if (vol > 255)
		vol = 255;
	if (vol < 0)
		vol = 0;
	// 2 dB a step.
	double out = vol * 128 / 3;
	for (int i = 0; i < 15; i++) {
		_volumeTable[i] = out > 65535 ? 65535 : (int32)out;
		out /= 1.258925412;
	}
	// Attenuation 15 means off rather than one more step down. At volume 255 the table starts
	// 10880, 8642 and ends in this 0.
	_volumeTable[15] = 0;
}

int Player_V2::priorityOf(const Sound &s) const {
	return s.playing() && (int)s.data.size() > _headerLen ? s.data[_headerLen] : 0;
}

bool Player_V2::restartableOf(const Sound &s) const {
	return s.playing() && (int)s.data.size() > _headerLen + 1 && s.data[_headerLen + 1] != 0;
}

void Player_V2::startSound(int nr) {
	byte *res = _vm->getResourceAddress(rtSound, nr);
	assert(res);
	const uint32 size = ResourceManager::blockSize(res);
	// Priority, restartable flag and the four channel offsets of the mode.
	const uint32 needed = (uint32)_headerLen + (_pcjr ? 10 : 2) + 8;
	if (size < needed) {
		warning("player_v2 - sound %d too short (%u bytes)", nr, size);
		return;
	}

	Common::StackLock lock(_lock);
	Sound fresh;
	fresh.nr = nr;
	// The player keeps its own copy, so playback does not depend on the resource staying in
	// memory.
	fresh.data.assign(res, res + size);
	const int prio = priorityOf(fresh);

	Sound candidate;
	// The new sound wins ties. Whichever sound loses becomes the candidate for the queue, so a new
	// sound of lower priority may also wait its turn.
	if (!_current.playing() || priorityOf(_current) <= prio) {
		candidate = std::move(_current);
		_current = Sound();
		chainNewSound(nr, std::move(fresh.data));
	} else {
		candidate = std::move(fresh);
	}

	if (!_current.playing()) {
		_queued = Sound();
		return;
	}
	// Only a restartable sound may wait, and it replaces a queued one of equal or lower priority.
	// When its turn comes it plays from the start. The number test keeps a restarted sound from
	// queueing behind itself.
	if (candidate.playing() && candidate.nr != _current.nr && restartableOf(candidate) &&
	    (!_queued.playing() || priorityOf(_queued) <= priorityOf(candidate)))
		_queued = std::move(candidate);
}

void Player_V2::stopSound(int nr) {
	Common::StackLock lock(_lock);
	// The queue is cleared first; otherwise ending the current sound could chain the very number
	// being stopped.
	if (_queued.nr == nr)
		_queued = Sound();
	if (_current.nr == nr) {
		resetChannels();
		_current = Sound();
		chainQueuedSound();
	}
}

void Player_V2::stopAllSounds() {
	Common::StackLock lock(_lock);
	resetChannels();
	_current = Sound();
	_queued = Sound();
}

int Player_V2::getSoundStatus(int nr) const {
	Common::StackLock lock(_lock);
	return nr != 0 && (_current.nr == nr || _queued.nr == nr);
}

// The two engine generations read different clocks: the counter kept by processTick, or a word in
// channel 0's record that a script can set.
int Player_V2::getMusicTimer() const {
	Common::StackLock lock(_lock);
	return _isV3 ? _musicTimer : _channels[0].w[kMusicTimer];
}

void Player_V2::resetChannel(int i) {
	ChannelRecord &c = _channels[i];
	for (int w : {kNextCmd, kBaseFreq, kFreqDelta, kFreq, kVolume, kVolumeDelta, kInterNotePause, kTranspose,
	              kHullCurve, kHullOffset, kHullCounter, kFreqmodTable, kFreqmodOffset, kFreqmodIncr,
	              kFreqmodMultiplier, kFreqmodModulo})
		c.w[w] = 0;
	c.w[kTimeLeft] = 0;
	c.w[kTempo] = 0;
	c.w[kNoteLength] = 0;
	c.w[kScriptNr] = 0;
	c.w[kMusicTimer] = 0;
}

void Player_V2::resetChannels() {
	for (int i = 0; i < 4; i++)
		resetChannel(i);
}

// Loads the four script offsets, which count from the start of the resource including its header.
// With a 6-byte header the speaker's are at 8, 10, 12 and 14. Needs _lock held.
void Player_V2::chainNewSound(int nr, std::vector<byte> data) {
	_current.nr = nr;
	_current.data = std::move(data);
	const uint32 base = (uint32)_headerLen + (_pcjr ? 10 : 2);
	for (int i = 0; i < 4; i++) {
		resetChannel(i);
		ChannelRecord &c = _channels[i];
		c.w[kScriptNr] = (uint16)nr;
		c.w[kNextCmd] = le16(_current.data, base + 2 * i);
		if (c.w[kNextCmd])
			c.w[kTimeLeft] = 1;
	}
	_musicTimer = 0;
}

void Player_V2::chainQueuedSound() {
	if (_queued.playing()) {
		// Moved out and cleared first, so the queue is already empty when the sound starts.
		Sound q = std::move(_queued);
		_queued = Sound();
		chainNewSound(q.nr, std::move(q.data));
	}
}

int Player_V2::readBuffer(int16 *buffer, int numSamples) {
	// The buffer is interleaved stereo, so an odd count is rounded down to whole frames.
	const uint frames = numSamples > 0 ? (uint)numSamples / 2 : 0;
	Common::StackLock lock(_lock);
	renderFrames(buffer, frames);
	return (int)frames * 2;
}

// Renders in slices that end at tick boundaries, so channel state is constant within a slice.
// _nextTick is the 16.16 distance to the next tick.
void Player_V2::renderFrames(int16 *frames, uint count) {
	while (count > 0) {
		if (_nextTick < 0x10000) {
			_nextTick += _tickLen;
			processTick();
		}
		// Only whole frames are taken and the fraction carries over, so 93.4-frame ticks keep
		// their average length. A tick shorter than a frame gives step 0 and the loop adds further
		// ticks.
		uint step = _nextTick >> 16;
		if (step > count)
			step = count;
		if (_pcjr)
			renderPcjr(frames, step);
		else
			renderSpeaker(frames, step);
		frames += 2 * step;
		_nextTick -= step << 16;
		count -= step;
	}
}

void Player_V2::processTick() {
	for (int i = 0; i < 4; i++) {
		if (_channels[i].w[kTimeLeft])
			stepChannel(i);
	}
	// The old count is compared, so a limit of 125 advances the timer on every 126th tick.
	if (_musicTimerTicks++ >= _ticksPerMusicTimer) {
		_musicTimerTicks = 0;
		_musicTimer++;
	}
}

// Advances one channel by a tick; kTimeLeft must not be zero on entry or it would wrap. All words
// are unsigned 16-bit, so negative deltas work by wrapping.
void Player_V2::stepChannel(int chan) {
	uint16 *w = _channels[chan].w;
	w[kVolume] += w[kVolumeDelta];
	w[kBaseFreq] += w[kFreqDelta];

	w[kFreqmodOffset] += w[kFreqmodIncr];
	if (w[kFreqmodOffset] > w[kFreqmodModulo])
		w[kFreqmodOffset] -= w[kFreqmodModulo];
	// Set-parameter commands may aim the curve anywhere: outside the table it is flat.
	const uint32 idx = (uint32)w[kFreqmodTable] + (w[kFreqmodOffset] >> 4);
	const int32 mod = idx < (uint32)kFreqmodSize ? kFreqmod[idx] : 0;
	// The curve value scaled by the multiplier is added to the base frequency: 126 with multiplier
	// 100 adds 49.
	w[kFreq] = (uint16)(w[kBaseFreq] + (mod * (int32)w[kFreqmodMultiplier]) / 256);
	debug(9, "Freq: %d/%d, %d/%d/%d*%d %d", w[kBaseFreq], (int16)w[kFreqDelta], w[kFreqmodTable], w[kFreqmodOffset],
	      w[kFreqmodIncr], w[kFreqmodMultiplier], w[kFreq]);

	if (w[kNoteLength] && !--w[kNoteLength]) {
		// The sounding part of the note is over: jump to the release pairs and let the hull code
		// below take the first of them in this same tick.
		w[kHullOffset] = 16;
		w[kHullCounter] = 1;
	}

	if (!--w[kTimeLeft])
		runChannelScript(chan);

	// Comes after the script, so a new note's hull starts in the tick that fetched it. Hull 72
	// sets 60000, falls by 1000 for 20 ticks to 40000 and holds; its release sets 40000, falls to
	// 15000 in five steps, then goes to 0.
	if (w[kHullCounter] && !--w[kHullCounter]) {
		for (;;) {
			const uint32 at = (uint32)w[kHullCurve] + w[kHullOffset] / 2;
			if (at + 1 >= (uint32)kHullSize) {
				// Past the table: the hull is over.
				w[kVolumeDelta] = 0;
				w[kHullCounter] = 0;
				break;
			}
			const int16 value = kHulls[at], count = kHulls[at + 1];
			w[kHullOffset] += 4;
			if (count != -1) {
				w[kVolumeDelta] = (uint16)value;
				w[kHullCounter] = (uint16)count;
				break;
			}
			w[kVolume] = (uint16)value;
			if (value == 0)
				w[kVolumeDelta] = 0;
		}
	}
}

// Runs commands until a note, a pause or a write to word 0. Two records are in play: running owns
// the script position, while acting receives the parameters and can be switched by 0xFD.
void Player_V2::runChannelScript(int chan) {
	ChannelRecord *running = &_channels[chan];
	ChannelRecord *acting = running;
	uint32 pos = running->w[kNextCmd];
	const std::vector<byte> &d = _current.data;
	const uint32 size = (uint32)d.size();
	bool fault = false;

	auto u8 = [&]() -> uint16 {
		// A failed read returns 0 without moving pos, and fault stays set, so an operand can be
		// checked after it is complete.
		if (pos >= size) {
			fault = true;
			return 0;
		}
		return d[pos++];
	};
	auto u16 = [&]() -> uint16 {
		// Two statements, since the order of the two reads would be unspecified within one
		// expression.
		uint16 lo = u8();
		uint16 hi = u8();
		return (uint16)(lo | (hi << 8));
	};

	if (pos != 0) {
		int budget = kMaxCommandsPerRun;
		bool done = false;
		while (!done && !fault) {
			if (--budget < 0) {
				warning("player_v2 - sound %d: channel %d runs without end", _current.nr, chan);
				fault = true;
				break;
			}
			const uint32 opPos = pos;
			const byte op = (byte)u8();
			if (fault)
				break;
			if (op >= 0xF8) {
				switch (op) {
				case 0xF8: {
					const byte b = (byte)u8();
					// The operand is twice the hull number; one outside the table leaves the curve
					// as it was.
					if (b / 2 < 15)
						acting->w[kHullCurve] = kHullOffsets[b / 2];
					debug(7, "channels[%d]: hull curve %2d", (int)(acting - _channels), b);
					break;
				}
				case 0xF9: {
					const byte b = (byte)u8();
					if (b / 4 < 5) {
						acting->w[kFreqmodTable] = kFreqmodOffsets[b / 4];
						acting->w[kFreqmodModulo] = kFreqmodLengths[b / 4];
					}
					debug(7, "channels[%d]: freqmod curve %2d", (int)(acting - _channels), b);
					break;
				}
				case 0xFA: {
					ChannelRecord &c = *acting;
					// Unlike resetChannel this keeps time left, tempo, note length, script number
					// and music timer.
					for (int w : {kNextCmd, kBaseFreq, kFreqDelta, kFreq, kVolume, kVolumeDelta, kInterNotePause,
					              kTranspose, kHullCurve, kHullOffset, kHullCounter, kFreqmodTable, kFreqmodOffset,
					              kFreqmodIncr, kFreqmodMultiplier, kFreqmodModulo})
						c.w[w] = 0;
					debug(7, "clear channel %d", (int)(acting - _channels));
					break;
				}
				case 0xFB:
					pos = _returnPos;
					debug(7, "ret from sub");
					break;
				case 0xFC: {
					const uint16 target = u16();
					// There is one return position, so a second call before the return replaces
					// it. The target is an offset from the start of the resource.
					_returnPos = pos;
					pos = target;
					debug(7, "subroutine %d", target);
					break;
				}
				case 0xFD: {
					const uint16 v = u16();
					// The operand is a byte offset in units of 52-byte records: 104 selects record
					// 2. Larger values are held to the fifth record.
					int n = v / 52;
					if (n > 4)
						n = 4;
					acting = &_channels[n];
					for (int w : {kNextCmd, kBaseFreq, kFreqDelta, kFreq, kVolume, kVolumeDelta, kInterNotePause,
					              kTranspose, kHullCurve, kHullOffset, kHullCounter, kFreqmodTable, kFreqmodOffset,
					              kFreqmodIncr, kFreqmodMultiplier, kFreqmodModulo})
						acting->w[w] = 0;
					debug(7, "clear channel");
					break;
				}
				case 0xFE: {
					const byte b = (byte)u8();
					const int16 dist = (int16)u16();
					if (fault)
						break;
					// Parameters past the record name nothing: such a loop never jumps.
					if (b / 2 >= kChannelWords)
						break;
					uint16 &counter = acting->w[b / 2];
					// The distance counts from the byte after the operands. A counter of 3 jumps
					// twice, so the body runs three times; a counter already at 0 always jumps.
					if (!counter || --counter)
						pos = (uint32)((int32)pos + dist);
					debug(7, "loop if %d to %d", counter, (int)pos);
					break;
				}
				case 0xFF: {
					const byte b = (byte)u8();
					const uint16 v = u16();
					if (fault)
						break;
					if (b / 2 < kChannelWords)
						acting->w[b / 2] = v;
					if (b == 14)
						_ticksPerMusicTimer = 125;
					debug(7, "channels[%d]: set param %2d = %5d", (int)(acting - _channels), b, v);
					// Writing word 0 ends the run. If the running channel has no time left, it is
					// finished.
					if (b == 0)
						done = true;
					break;
				}
				}
				continue;
			}

			// A group of notes.
			byte n = op;
			uint32 notePos = opPos;
			// Each pass is one note, for the channel in bits 5 and 6, so one script can start a
			// chord. With tempo 10, 0x25 0xA4 is channel 1, length 3 * 10 = 30 ticks, note 36, and
			// last in its group.
			for (;;) {
				const int dest = (n >> 5) & 3;
				int note;
				bool last;
				if (!(n & 0x80)) {
					const uint16 tempo = acting->w[kTempo] ? acting->w[kTempo] : 1;
					const uint idx = n & 0x1F;
					acting->w[kTimeLeft] = (uint16)(tempo * (idx < 21 ? kNoteLengths[idx] : 0));
					const byte m = (byte)u8();
					if (fault)
						break;
					last = (m & 0x80) != 0;
					note = m & 0x7F;
					if (note == 0x7F) {
						debug(8, "channels[%d]: pause %d", dest, acting->w[kTimeLeft]);
						done = true;
						break;
					}
				} else {
					const byte lo = (byte)u8();
					if (fault)
						break;
					// The long form gives ticks directly in 11 bits, without tempo: 0x89 0x2C is
					// 300 ticks on channel 0. It always ends the group.
					acting->w[kTimeLeft] = (uint16)(((n & 7) << 8) | lo);
					if (n & 0x10) {
						debug(8, "channels[%d]: pause %d", dest, acting->w[kTimeLeft]);
						done = true;
						break;
					}
					note = u8() & 0x7F;
					if (fault)
						break;
					last = true;
				}

				uint16 *dw = _channels[dest].w;
				dw[kTimeLeft] = acting->w[kTimeLeft];
				// The release starts the pause length before the next note: 30 ticks with a pause
				// of 5 sound for 25.
				dw[kNoteLength] = (uint16)(dw[kTimeLeft] - dw[kInterNotePause]);
				int k = note + (int16)dw[kTranspose];
				// Lifts a negative note by whole octaves, which keeps its semitone: -3 becomes 9.
				while (k < 0)
					k += 12;
				const int octave = k / 12, semitone = k % 12;
				dw[kHullOffset] = 0;
				dw[kHullCounter] = 1;
				if (_pcjr && dest == 3) {
					// On the noise channel the semitone picks the hull and the octave the noise
					// rate: octaves 0, 1 and 2 give 6, 5 and 4 after the shift by 6, which are
					// periods 128, 64 and 32.
					dw[kHullCurve] = (uint16)(196 + 12 * semitone);
					dw[kFreq] = dw[kBaseFreq] = (uint16)(384 - 64 * octave);
				} else {
					// Note 36 is octave 3, semitone 0: 36484 >> 3 = 4560, about 262 Hz. The test
					// keeps the shift in range; 16 bits would be shifted out anyway.
					dw[kFreq] = dw[kBaseFreq] = octave < 16 ? (uint16)(_noteTable[semitone] >> octave) : 0;
				}
				debug(8, "channels[%d]: @%04x note: %3d+%d len: %2d hull: %d mod: %d/%d/%d %s", dest, notePos, note,
				      (int16)dw[kTranspose], dw[kTimeLeft], dw[kHullCurve], dw[kFreqmodTable], dw[kFreqmodIncr],
				      dw[kFreqmodMultiplier], last ? "last" : "");
				if (last) {
					done = true;
					break;
				}
				notePos = pos;
				n = (byte)u8();
				if (fault)
					break;
			}
		}
	}

	if (fault) {
		// Data that runs past its end or in circles: the channel falls silent.
		if (pos >= size)
			warning("player_v2 - sound %d: channel %d reads past its data", _current.nr, chan);
		running->w[kTimeLeft] = 0;
	}

	if (running->w[kTimeLeft]) {
		running->w[kNextCmd] = (uint16)pos;
		return;
	}
	running->w[kNextCmd] = 0;
	// The sound ends only when no channel has time left; the queued one is then loaded within the
	// same tick.
	for (int i = 0; i < 4; i++) {
		if (_channels[i].w[kTimeLeft])
			return;
	}
	_current = Sound();
	chainQueuedSound();
}

// The speaker has one voice, so the lowest-numbered sounding channel is heard and the others wait.
// It uses generator 0 whichever channel it is, which keeps the phase continuous.
void Player_V2::renderSpeaker(int16 *frames, uint count) {
	memset(frames, 0, count * 2 * sizeof(int16));
	int playing = -1;
	for (int i = 0; i < 4; i++) {
		if (_channels[i].w[kVolume] && _channels[i].w[kTimeLeft]) {
			playing = i;
			break;
		}
	}
	if (playing >= 0)
		addSquareWave(0, _channels[playing].w[kFreq], 0, 0, frames, count);
	else if (_level == 0)
		return;
	applyLowPass(frames, count);
}

void Player_V2::renderPcjr(int16 *frames, uint count) {
	memset(frames, 0, count * 2 * sizeof(int16));
	auto sounds = [&](int i) { return _channels[i].w[kVolume] && _channels[i].w[kTimeLeft]; };
	for (int i = 1; i < 3; i++) {
		for (int j = 0; j < i; j++) {
			if (sounds(i) && sounds(j) && (_channels[i].w[kFreq] >> 6) == (_channels[j].w[kFreq] >> 6)) {
				_phase[i] = _phase[j];
				_outputBits = (_outputBits & ~(1u << i)) | (((_outputBits >> j) & 1) << i);
			}
		}
	}
	bool generated = false;
	for (int i = 0; i < 4; i++) {
		const uint f = _channels[i].w[kFreq] >> 6;
		// Turns the 16-bit volume into an attenuation of 0 to 15: 65535 gives 0, 60000 gives 1,
		// and anything below 4096 gives 15.
		const int v = (65535 - _channels[i].w[kVolume]) >> 12;
		if (!sounds(i)) {
			int64 p = (int64)_phase[i] - ((int64)count << 16);
			_phase[i] = p < 0 ? 0 : (int32)p;
		} else if (i < 3) {
			addSquareWave(i, f, v, 0, frames, count);
			generated = true;
		} else {
			const uint32 feedback = (f & 4) ? 0x12000 : 0x8000;
			const uint n = f & 3;
			const uint period = n == 3 ? 2 * (uint)(_channels[2].w[kFreq] >> 6) : 1u << (5 + n);
			addSquareWave(3, period, v, feedback, frames, count);
			generated = true;
		}
	}
	if (_level || generated)
		applyLowPass(frames, count);
}

void Player_V2::addSquareWave(int c, uint freq, int v, uint32 feedback, int16 *frames, uint count) {
	int32 period = (int32)(_updateStep * freq);
	// A zero period would keep the toggle loop below from ever ending.
	if (period <= 0)
		period = (int32)_updateStep;
	if (period <= 0)
		period = 1;
	const int64 amp = _volumeTable[v & 15];
	const uint32 bit = 1u << c;
	for (uint i = 0; i < count; i++) {
		int32 duration = (_outputBits & bit) ? _phase[c] : 0;
		_phase[c] -= 0x10000;
		while (_phase[c] <= 0) {
			if (!feedback) {
				_outputBits ^= bit;
			} else {
				if (_noiseRegister & 1) {
					_noiseRegister ^= feedback;
					_outputBits ^= bit;
				}
			}
			if (feedback)
				_noiseRegister >>= 1;
			if (_outputBits & bit)
				duration += period;
			_phase[c] += period;
		}
		// Time past the sample's end is taken off again. Low with phase 0x4000 and period 0x20000:
		// the toggle adds 0x20000, the phase becomes 0x14000, and 0xC000 remains, three quarters
		// of the sample.
		if (_outputBits & bit)
			duration -= _phase[c];
		// Subtracting half a sample centres the wave, so it swings by half the table value either
		// way.
		const int32 s = frames[2 * i] + (int32)(((int64)(duration - 0x8000) * amp) >> 16);
		frames[2 * i] = (int16)CLIP<int32>(s, -32768, 32767);
	}
}

void Player_V2::applyLowPass(int16 *frames, uint count) {
	for (uint i = 0; i < count; i++) {
		// A one-pole filter whose _level carries over between slices. With decay 25600 the new
		// sample weighs about 0.61 and the old level 0.39.
		_level = (int32)(((int64)frames[2 * i] * (0x10000 - _decay) + (int64)_level * _decay) >> 16);
		frames[2 * i] = frames[2 * i + 1] = (int16)CLIP<int32>(_level, -32768, 32767);
	}
}

} // End of namespace Scumm
