// Version 1 Maniac Mansion's chunk sound format on the PC speaker and the PCjr.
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

// Control words one parse may run through; a repeat point that jumps to itself would
// otherwise hold the audio thread for good.
const int kMaxControlWords = 256;

} // End of anonymous namespace

// Passes false so that the base leaves the stream unregistered. The chunk fields below need their
// starting values before the audio thread can call into this class, so registration comes last
// here.
Player_V1::Player_V1(ScummEngine *scumm, bool pcjr) : Player_V2(scumm, pcjr, false) {
	for (int i = 0; i < 4; i++)
		Player_V1::resetChannel(i);
	// Output samples per clock of the 1193000 Hz timer, in 16.16. At 22050 Hz this is 1211, so a
	// divisor of 3000 gives a tick of 3633000, about 55.4 samples.
	_mplexStep = ((uint)_sampleRate << 16) / 1193000;
	_mplex = 3000;
	_nextChunk = _repeatChunk = kNoChunk;
	_chunkType = 0;
	_repeatCtr = 0;
	_forcedLevel = 0;
	_randomReg = 0;
	_sweepTarget = _sweepTarget2 = &_chunk[0].freq;
	_timeLeft = _timeLeft2 = 0;
	_start = _end = _start2 = 0;
	_delta = _delta2 = 0;
	_bad = false;
	_mixer->setPremixStream(this);
}

// The stream is withdrawn here rather than left to the base destructor: by the time that one runs,
// this class's overrides no longer apply.
Player_V1::~Player_V1() {
	_mixer->setPremixStream(nullptr);
}

// Volume is an attenuation: 15 selects the zero entry of _volumeTable, so a reset channel is
// silent, and kNoChunk marks it as having no notes to fetch.
void Player_V1::resetChannel(int i) {
	ChunkChannel &c = _chunk[i];
	memset(&c, 0, sizeof(c));
	c.volume = 15;
	c.cmd = kNoChunk;
}

void Player_V1::clearChunks() {
	_nextChunk = _repeatChunk = kNoChunk;
}

// Copies the data of the current device out of the resource, so chunk offsets count from that
// copy's first byte. That byte holds the priority in its low 7 bits and the restartable flag in
// bit 7: 0x85 is priority 5, restartable.
void Player_V1::startSound(int nr) {
	byte *res = _vm->getResourceAddress(rtSound, nr);
	assert(res);
	const uint32 size = ResourceManager::blockSize(res);
	const uint32 at = _pcjr ? 4 : 6;
	// A resource too short to hold the offset word yields its own size, which the range test below
	// rejects.
	const uint32 offset = size >= at + 2 ? (uint32)(res[at] | (res[at + 1] << 8)) : size;
	// The header's own 8 bytes hold no device's data.
	if (offset < 8 || offset >= size) {
		warning("player_v1 - sound %d: no data for this device", nr);
		return;
	}

	Common::StackLock lock(_lock);
	const int prio = res[offset] & 0x7F;
	const int cprio = _current.playing() && !_current.data.empty() ? (_current.data[0] & 0x7F) : 0;
	debug(4, "startSound %d: prio %d%s, cprio %d", nr, prio, (res[offset] & 0x80) ? " restartable" : "", cprio);
	// Equal priority replaces the playing sound; a lower one is dropped, not queued. A restartable
	// sound that is displaced takes the queue slot, whatever was there before.
	if (!_current.playing() || cprio <= prio) {
		if (_current.playing() && !_current.data.empty() && (_current.data[0] & 0x80))
			_queued = std::move(_current);
		_current = Sound();
		chainNewSound(nr, std::vector<byte>(res + offset, res + size));
	}
}

void Player_V1::resetChannels() {
	for (int i = 0; i < 4; i++)
		resetChannel(i);
	clearChunks();
}

// Parses the first chunk at once, at offset 2 on the PCjr and 4 on the speaker. The repeat point
// starts there too, so a repeat without a marked point goes back to the beginning. Needs _lock
// held.
void Player_V1::chainNewSound(int nr, std::vector<byte> data) {
	for (int i = 0; i < 4; i++)
		resetChannel(i);
	_current.nr = nr;
	_current.data = std::move(data);
	_nextChunk = _repeatChunk = _pcjr ? 2 : 4;
	debug(4, "Chaining new sound %d", nr);
	if (_pcjr)
		parsePCjrChunk();
	else
		parseSpeakerChunk();
	checkBad();
}

// Leaves the player idle, then starts the queued sound if there is one. On return the chunk state
// may therefore belong to another sound, and callers must leave without touching it.
void Player_V1::endSound() {
	_bad = false;
	if (_pcjr) {
		resetChannels();
	} else {
		_chunk[0].freq = 0;
		_nextChunk = kNoChunk;
	}
	_current = Sound();
	chainQueuedSound();
}

// Reads a little-endian word and moves pos past it. A failed read sets _bad, leaves pos alone and
// returns 0xFFFF, which is also the end marker, so _bad has to be tested before the value is
// interpreted. With 10 bytes of data, pos 8 is the last that works.
uint16 Player_V1::rd(int32 &pos) {
	if (pos < 0 || (uint32)pos + 2 > _current.data.size()) {
		_bad = true;
		return 0xFFFF;
	}
	const uint16 v = (uint16)(_current.data[pos] | (_current.data[pos + 1] << 8));
	pos += 2;
	return v;
}

// _bad stays set until endSound, so a handler can read several words in a row and leave a single
// check to its caller.
bool Player_V1::checkBad() {
	if (!_bad)
		return false;
	warning("player_v1 - sound %d: chunk data runs past its end", _current.nr);
	endSound();
	return true;
}

// Zero stands for 65536, as on the PC's timer chip. It also keeps the tick length above zero,
// without which renderFrames would never advance.
void Player_V1::setMplex(uint m) {
	if (m == 0 || m > 65536)
		m = 65536;
	_mplex = m;
	_tickLen = _mplexStep * m;
}

// Moves _nextChunk over control words until it rests on a chunk type. False means the sound has
// ended, and a queued one may already be running.
bool Player_V1::skipControlWords() {
	for (int n = 0; n < kMaxControlWords; n++) {
		int32 pos = _nextChunk;
		const uint16 type = rd(pos);
		if (_bad) {
			warning("player_v1 - sound %d: chunk data runs past its end", _current.nr);
			endSound();
			return false;
		}
		switch (type) {
		case 0xFFFF:
			endSound();
			return false;
		case 0xFFFE:
			// The repeat point is the word after the marker. With the marker at offset 4, a later
			// 0xFFFD sends the stream back to 6.
			_repeatChunk = _nextChunk = pos;
			break;
		case 0xFFFD:
			_nextChunk = _repeatChunk;
			break;
		case 0xFFFC:
			_nextChunk = pos;
			break;
		default:
			return true;
		}
	}
	warning("player_v1 - sound %d: chunk stream repeats without a chunk", _current.nr);
	endSound();
	return false;
}

bool Player_V1::beginChunk(int32 &pos, const char *parser) {
	// Set before the control words run, so a sound that ends there leaves no forced level behind.
	setMplex(3000);
	_forcedLevel = 0;
	if (!skipControlWords())
		return false;
	pos = _nextChunk;
	_chunkType = rd(pos);
	debug(6, "%s: sound %d, offset %4x, chunk %x", parser, _current.nr, _nextChunk, _chunkType);
	return true;
}

// Loads the parameters of the next chunk, which nextSpeakerCmd then steps once per tick. It must
// not store pos when beginChunk fails, as _nextChunk may then belong to the next sound.
void Player_V1::parseSpeakerChunk() {
	int32 pos;
	if (!beginChunk(pos, "parseSpeakerChunk"))
		return;
	switch (_chunkType) {
	case 0:
		setMplex(rd(pos));
		// One tick left makes the next tick fetch the first note.
		_timeLeft = 1;
		break;
	case 1:
		setMplex(rd(pos));
		_start = rd(pos);
		_end = rd(pos);
		_delta = (int16)rd(pos);
		_repeatCtr = rd(pos);
		_chunk[0].freq = (int32)_start;
		debug(6, "chunk 1: mplex %d, freq %d -> %d step %d  x %d", _mplex, _start, _end, _delta, _repeatCtr);
		break;
	case 2:
	case 3:
		_start = rd(pos);
		_end = rd(pos);
		_delta = (int16)rd(pos);
		_chunk[0].freq = 0;
		// A nonzero level with a zero frequency makes renderSpeaker output a constant. Flipping
		// its sign each tick gives a square wave whose half period is the tick itself.
		_forcedLevel = -1;
		debug(6, "chunk %d: %d -> %d step %d", _chunkType, _start, _end, _delta);
		break;
	default:
		// Unknown: the sound stays silent until it is stopped or replaced.
		break;
	}
	_nextChunk = pos;
}

void Player_V1::nextSpeakerCmd() {
	switch (_chunkType) {
	case 0:
		if (_timeLeft == 0 || --_timeLeft == 0) {
			uint16 t = rd(_nextChunk);
			if (t == 0xFFFB)
				t = rd(_nextChunk);
			debug(7, "nextSpeakerCmd: chunk %d, offset %4x: notelen %d", _chunkType, _nextChunk, t);
			// A failed read would look like a note of 65535 ticks; processTick ends the sound
			// instead.
			if (_bad)
				return;
			if (t == 0) {
				parseSpeakerChunk();
				return;
			}
			_timeLeft = t;
			_chunk[0].freq = rd(_nextChunk);
			debug(7, "freq_current: %d", _chunk[0].freq);
		}
		break;
	case 1:
		// The sweep ends only when it hits _end exactly, wrapping at 16 bits. From 1000 to 1300 in
		// steps of 100 it takes 1100 and 1200, and 1300 restarts it at 1000 without sounding. A
		// count of 2 plays it twice, 0 once.
		_chunk[0].freq = (_chunk[0].freq + _delta) & 0xFFFF;
		if ((uint)_chunk[0].freq == _end) {
			if (_repeatCtr == 0 || --_repeatCtr == 0) {
				parseSpeakerChunk();
				return;
			}
			_chunk[0].freq = (int32)_start;
		}
		break;
	case 2:
	case 3:
		_start = (_start + _delta) & 0xFFFF;
		if (_start == _end) {
			parseSpeakerChunk();
			return;
		}
		if (_chunkType == 2) {
			setMplex(_start);
		} else {
			// Adds a constant and rotates right by 3, so the sequence is fixed. From 0 the
			// register becomes 0x1249; with _start 0x0FFF the divisor is 0x0249 | 0x180 = 969. The
			// OR keeps it at 384 or more.
			const uint16 r = (uint16)(_randomReg + 0x9248);
			_randomReg = (uint16)((r >> 3) | (r << 13));
			setMplex((_start & _randomReg) | 0x180);
		}
		debug(7, "chunk 2: mplex %d  curve %d", _mplex, _start);
		_forcedLevel = -_forcedLevel;
		break;
	default:
		break;
	}
}

void Player_V1::parsePCjrChunk() {
	int32 pos;
	if (!beginChunk(pos, "parsePCjrChunk"))
		return;
	switch (_chunkType) {
	case 0:
		setMplex(rd(pos));
		for (int i = 0; i < 4; i++) {
			// Each channel has an offset to its own block: five envelope words, then its notes.
			// 0xFFFF leaves the channel out.
			const uint16 off = rd(pos);
			ChunkChannel &c = _chunk[i];
			if (off == 0xFFFF) {
				c.cmd = kNoChunk;
				continue;
			}
			int32 p = off;
			c.attack = rd(p);
			c.decay = rd(p);
			c.level = rd(p);
			c.sustainStep = (int16)rd(p);
			c.sustainPeriod = rd(p);
			c.notelen = 1;
			c.volume = 15;
			c.cmd = p;
		}
		break;
	case 1: {
		setMplex(rd(pos));
		const uint16 cmdOff = rd(pos);
		const uint16 r = rd(pos);
		_start = rd(pos);
		_delta = (int16)rd(pos);
		_timeLeft = rd(pos);
		// From 0xE0 up the sweep drives the noise channel's attenuation. Below that it drives a
		// tone period, with the channel in bits 5 and 6: 0xA0 is channel 1.
		if (r >= 0xE0) {
			_chunk[3].freq = r & 15;
			_sweepTarget = &_chunk[3].volume;
		} else {
			if (r & 0x10) {
				warning("player_v1 - sound %d: sweep register %04x names no tone channel", _current.nr, r);
				endSound();
				return;
			}
			const int ch = (r & 0x60) >> 5;
			_sweepTarget = &_chunk[ch].freq;
			_chunk[ch].volume = 0;
		}
		*_sweepTarget = (int32)_start;
		if (cmdOff != 0xFFFF) {
			int32 p = cmdOff;
			const uint16 r2 = rd(p);
			_start2 = rd(p);
			_delta2 = (int16)rd(p);
			_timeLeft2 = rd(p);
			if (_sweepTarget == &_chunk[3].volume) {
				// Beside a noise sweep the second one may drive either value of a channel: 0xC0
				// gives x = 4, channel 2's frequency, and 0xD0 gives x = 5, its attenuation.
				const int x = (r2 & 0x70) >> 4;
				ChunkChannel &c = _chunk[x >> 1];
				_sweepTarget2 = (x & 1) ? &c.volume : &c.freq;
			} else {
				if (r2 & 0x10) {
					warning("player_v1 - sound %d: sweep register %04x names no tone channel", _current.nr, r2);
					endSound();
					return;
				}
				const int ch = (r2 & 0x60) >> 5;
				_sweepTarget2 = &_chunk[ch].freq;
				_chunk[ch].volume = 0;
			}
			// In this chunk type channel 0's cmd holds the read position of the second sweep, and
			// kNoChunk means there is none.
			_chunk[0].cmd = p;
		} else {
			_chunk[0].cmd = kNoChunk;
		}
		debug(6, "chunk 1: %d: %d step %d for %d, %d: %d step %d for %d", (int)(_sweepTarget - &_chunk[0].freq), _start,
		      _delta, _timeLeft, (int)(_sweepTarget2 - &_chunk[0].freq), _start2, _delta2, _timeLeft2);
		break;
	}
	case 2:
		_start = rd(pos);
		_end = rd(pos);
		_delta = (int16)rd(pos);
		_chunk[0].freq = 0;
		_forcedLevel = -1;
		debug(6, "chunk 2: %d -> %d step %d", _start, _end, _delta);
		break;
	case 3: {
		setMplex(rd(pos));
		const uint16 r = rd(pos);
		if ((r & 0xF0) != 0xE0) {
			warning("player_v1 - sound %d: noise register %04x is not the noise channel's", _current.nr, r);
			endSound();
			return;
		}
		_chunk[3].freq = r & 15;
		// Noise rate 3 is derived from channel 2's period, so only then does the stream carry that
		// period.
		if ((r & 3) == 3)
			_chunk[2].freq = rd(pos);
		_chunk[3].volume = rd(pos);
		_repeatCtr = rd(pos);
		_delta = (int16)rd(pos);
		debug(6, "chunk 3: %d -> %d step %d", _chunk[3].volume, _repeatCtr, _delta);
		break;
	}
	default:
		break;
	}
	_nextChunk = pos;
}

void Player_V1::nextPCjrCmd() {
	switch (_chunkType) {
	case 0:
		for (int i = 0; i < 4; i++) {
			ChunkChannel &c = _chunk[i];
			if (c.cmd == kNoChunk)
				continue;
			if (--c.notelen <= 0) {
				int32 p = c.cmd;
				const uint16 d = rd(p);
				if (_bad)
					return;
				// Either marker on one channel ends the chunk for all four: 0xFFFE goes back to
				// the first chunk, 0xFFFF continues right after the marker. Parsing reloads the
				// channels, hence the immediate return.
				if (d == 0xFFFE) {
					_nextChunk = 2;
					parsePCjrChunk();
					return;
				}
				if (d == 0xFFFF) {
					_nextChunk = p;
					parsePCjrChunk();
					return;
				}
				c.notelen = 4 * d;
				const uint16 f = rd(p);
				// Frequency 0 releases the previous note at its old pitch instead of cutting it
				// off.
				if (f == 0) {
					c.hullPhase = 4;
					c.sustainCounter = c.sustainPeriod;
				} else {
					c.freq = f;
					c.hullPhase = 1;
				}
				c.cmd = p;
				debug(7, "chunk 0: channel %d play %d for %d", i, f, d);
			}
			// Attenuation falls to 0, rises to level and holds there until a release. From 15 with
			// attack 5, decay 2 and level 6 it runs 10, 5, 0, 2, 4, 6.
			switch (c.hullPhase) {
			case 1:
				c.volume -= c.attack;
				if (c.volume <= 0) {
					c.volume = 0;
					c.hullPhase = 2;
				}
				break;
			case 2:
				c.volume += c.decay;
				if (c.volume >= c.level) {
					c.volume = c.level;
					c.hullPhase = 3;
				}
				break;
			case 4:
				// The counter has to pass below zero, so a period of 3 steps the release on every
				// fourth tick.
				if (--c.sustainCounter < 0) {
					c.sustainCounter = c.sustainPeriod;
					c.volume += c.sustainStep;
					if (c.volume > 14) {
						c.volume = 15;
						c.hullPhase = 5;
					}
				}
				break;
			default:
				break;
			}
		}
		break;
	case 1:
		_start += _delta;
		*_sweepTarget = (int32)_start;
		if (_timeLeft == 0 || --_timeLeft == 0) {
			int32 p = _nextChunk;
			const uint16 s = rd(p);
			if (_bad)
				return;
			if (s == 0xFFFF) {
				_nextChunk = p;
				parsePCjrChunk();
				return;
			}
			_start = s;
			_delta = (int16)rd(p);
			_timeLeft = rd(p);
			_nextChunk = p;
			*_sweepTarget = (int32)_start;
		}
		if (_chunk[0].cmd != kNoChunk) {
			_start2 += _delta2;
			*_sweepTarget2 = (int32)_start2;
			if (_timeLeft2 == 0 || --_timeLeft2 == 0) {
				int32 p = _chunk[0].cmd;
				const uint16 s = rd(p);
				if (_bad)
					return;
				if (s == 0xFFFF) {
					_nextChunk = p;
					parsePCjrChunk();
					return;
				}
				_start2 = s;
				_delta2 = (int16)rd(p);
				_timeLeft2 = rd(p);
				_chunk[0].cmd = p;
			}
		}
		break;
	case 2:
		_start += _delta;
		if (_start == _end) {
			parsePCjrChunk();
			return;
		}
		setMplex(_start);
		_forcedLevel = -_forcedLevel;
		break;
	case 3: {
		const int32 v = _chunk[3].volume + _delta;
		// The attenuation ramps within 1 to 14. From 12 in steps of 2 it reaches 14, then 16 is
		// pinned to 15 and uses up one repeat.
		if (v > 14 || v < 1) {
			_chunk[3].volume = v > 14 ? 15 : 0;
			if (_repeatCtr == 0 || --_repeatCtr == 0) {
				parsePCjrChunk();
				return;
			}
			_delta = rd(_nextChunk);
		} else {
			_chunk[3].volume = v;
		}
		break;
	}
	default:
		break;
	}
}

// Runs between two rendered slices with _lock already held by readBuffer, so it must not take long
// or render anything itself.
void Player_V1::processTick() {
	if (_nextChunk == kNoChunk)
		return;
	if (_pcjr)
		nextPCjrCmd();
	else
		nextSpeakerCmd();
	checkBad();
}

void Player_V1::renderSpeaker(int16 *frames, uint count) {
	memset(frames, 0, count * 2 * sizeof(int16));
	if (_chunk[0].freq) {
		debug(9, "speaker: %8x: freq %d %.1f", _nextChunk, _chunk[0].freq, 1193000.0 / _chunk[0].freq);
		addSquareWave(0, (uint)_chunk[0].freq & 0xFFFF, 0, 0, frames, count);
	} else if (_forcedLevel) {
		debug(9, "speaker: %8x: forced one", _nextChunk);
		const int16 v = (int16)CLIP<int32>(_volumeTable[0] * _forcedLevel, -32768, 32767);
		for (uint i = 0; i < 2 * count; i++)
			frames[i] = v;
	} else if (_level == 0) {
		return;
	}
	applyLowPass(frames, count);
}

void Player_V1::renderPcjr(int16 *frames, uint count) {
	memset(frames, 0, count * 2 * sizeof(int16));
	bool generated = false;
	if (_forcedLevel) {
		debug(9, "channel[4]: %8x: forced one", _nextChunk);
		const int16 v = (int16)CLIP<int32>(_volumeTable[0] * _forcedLevel, -32768, 32767);
		for (uint i = 0; i < 2 * count; i++)
			frames[i] = v;
		generated = true;
	}
	for (int i = 1; i < 3; i++) {
		for (int j = 0; j < i; j++) {
			// Tones of equal period share phase and output state, so they add up rather than
			// partly cancel.
			if (_chunk[i].freq && _chunk[i].freq == _chunk[j].freq) {
				_phase[i] = _phase[j];
				_outputBits = (_outputBits & ~(1u << i)) | (((_outputBits >> j) & 1) << i);
			}
		}
	}
	for (int i = 0; i < 4; i++) {
		// Sweeps and envelopes from the data may leave the attenuation range.
		const int v = CLIP<int32>(_chunk[i].volume, 0, 15);
		const uint f = (uint)_chunk[i].freq & 0xFFFF;
		// A silent channel's phase still runs down with time, stopping at 0, so it toggles at once
		// when it sounds again.
		if (_volumeTable[v] == 0) {
			int64 p = (int64)_phase[i] - ((int64)count << 16);
			_phase[i] = p < 0 ? 0 : (int32)p;
		} else if (i < 3) {
			debug(9, "channel[%d]: %8x: freq %d %.1f ; volume %d", i, _nextChunk, f, f ? 111860.0 / f : 0.0, v);
			addSquareWave(i, f, v, 0, frames, count);
			generated = true;
		} else {
			// Bit 2 selects the feedback taps, the low two bits the period: 5 uses 0x12000 with
			// period 64.
			const uint32 feedback = (f & 4) ? 0x12000 : 0x8000;
			const uint n = f & 3;
			const uint period = n == 3 ? 2 * ((uint)_chunk[2].freq & 0xFFFF) : 1u << (5 + n);
			debug(9, "channel[%d]: %x: noise freq %d %.1f ; volume %d", i, _nextChunk, period,
			      period ? 111860.0 / period : 0.0, v);
			addSquareWave(3, period, v, feedback, frames, count);
			generated = true;
		}
	}
	if (_level || generated)
		applyLowPass(frames, count);
}

} // End of namespace Scumm
