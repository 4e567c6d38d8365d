// The NES music player and its APU emulation.
#include "scumm/player_nes.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "sound/mixer.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

// Plays NES sound effects and music by interpreting their byte streams and feeding an emulated
// sound chip. readBuffer takes one sample at a time from getSample, which steps the chip cycle by
// cycle, and calls frameUpdate 60 times a second. That runs one effect slot and then the music,
// whose per-channel commands end up as register writes. startSound and the stop methods change the
// slots from the game thread, so they and readBuffer hold the same lock. Effects take the channels
// from the music, which keeps its place in silence and restarts its held notes afterwards.
const uint32 kCpuRate = 1789773;
// Cycles between two steps of the frame sequencer, about 240 steps a second.
const int kFrameCycles = 7457;
// Stream bytes one frame may read; a stream that loops (0xFE) without a delay would
// otherwise hold the audio thread for good.
const int kMaxBytesPerFrame = 4096;

// Timer periods by pitch. Twelve entries down is an octave: entry 0 is 2032 and entry 12 is 1016.
const uint16 kFreqTable[64] = {2032, 1918, 1810, 1710, 1614, 1523, 1438, 1357, 1281, 1209, 1141, 1077, 1016,
                               959,  905,  855,  807,  761,  719,  678,  640,  604,  570,  538,  508,  479,
                               452,  427,  403,  380,  359,  338,  319,  301,  284,  268,  253,  238,  225,
                               212,  200,  189,  178,  168,  159,  150,  141,  133,  126,  118,  112,  105,
                               99,   94,   88,   83,   79,   74,   70,   66,   62,   58,   55,   52};
const byte kChannelMask[4] = {1, 2, 4, 8};
// The next three tables are indexed by instrument, 0 to 15: the channel it plays on, the command
// that starts a note and the command that releases it.
const byte kInstChannel[16] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 1, 3, 3, 3};
const byte kStartCmd[16] = {5, 3, 6, 8, 11, 1, 1, 26, 22, 6, 4, 23, 2, 16, 14, 13};
const byte kReleaseCmd[16] = {15, 0, 0, 9, 0, 20, 21, 0, 0, 0, 27, 27, 15, 15, 15, 15};
// Follow-up of each command and, in kNextDelay, the frames until it runs. 255 ends the chain; a
// delay of 0 leaves the follow-up unrun. Instrument 2 starts with command 6, which leads to
// command 7 three frames later and stops there.
const byte kNextCmd[28] = {255, 255, 255, 255, 23, 255, 7, 255, 255, 10, 9, 12, 0, 0,
                           0,   0,   17,  18,  17, 3,  255, 255, 24, 0,  25, 0,  0, 0};
const byte kNextDelay[28] = {0, 0, 0, 0, 3, 0, 3, 0, 0, 5, 8, 3, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0, 3, 0, 3, 0, 0, 0};

// Length counter values, selected by the top five bits of a channel's fourth register.
const byte kLengthLoads[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                               12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
const int8 kDuty[4][8] = {{-4, 4, -4, -4, -4, -4, -4, -4},
                          {-4, 4, 4, -4, -4, -4, -4, -4},
                          {-4, 4, 4, 4, 4, -4, -4, -4},
                          {4, -4, -4, 4, 4, 4, 4, 4}};
const int8 kTriangle[32] = {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1,  2,  3,  4,  5,  6,  7,
                            7,  6,  5,  4,  3,  2,  1,  0,  -1, -2, -3, -4, -5, -6, -7, -8};
const uint16 kNoisePeriods[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};

uint16 freqAt(int pitch) {
	// Pitch offsets of the instrument commands may leave the table: the ends hold.
	return kFreqTable[CLIP(pitch, 0, 63)];
}

} // End of anonymous namespace

// ---- the APU ----

NesApu::NesApu(int sampleRate) : _sampleRate(sampleRate) {
	reset();
}

void NesApu::reset() {
	memset(_pulse, 0, sizeof(_pulse));
	memset(&_tri, 0, sizeof(_tri));
	memset(&_noise, 0, sizeof(_noise));
	// The countdowns are decremented before they are tested for zero, so they must start at 1 and
	// not at 0.
	_cycles = 1;
	_bufferPos = 0;
	_frameStep = 0;
	_frameCycles = 1;
	for (Pulse &p : _pulse) {
		p.cycles = 1;
		p.envDivider = 1;
		p.sweepDivider = 1;
	}
	_tri.cycles = 1;
	// With a register of all zeros the feedback would stay zero and the noise would never change.
	_noise.shiftRegister = 1;
	_noise.cycles = 1;
	_noise.envDivider = 1;
}

void NesApu::updatePulse(Pulse &p) {
	// A pulse is mute if its period is below 8 or if the upward sweep target passes 0x7FF, even
	// with the sweep disabled. Period 0x600 with shift 1 gives 0x900 and is mute. The negate bit
	// lifts the upper limit.
	p.freqValid = p.period > 7 && (p.sweepNegate || !((p.period + (p.period >> p.sweepShift)) & 0x800));
	p.active = p.lengthCounter && p.freqValid;
	p.output = p.active ? kDuty[p.duty][p.dutyPos] * p.outVolume : 0;
}

void NesApu::updateTriangle() {
	// When either counter is zero the step stops advancing, so the output rests at its present
	// level and does not jump to zero.
	_tri.active = _tri.lengthCounter && _tri.linearCounter;
	_tri.output = _tri.period < 4 ? 0 : kTriangle[_tri.step] * 8;
}

void NesApu::updateNoiseOutput() {
	if (_noise.lengthCounter)
		_noise.output = (_noise.shiftRegister & 0x4000) ? -2 * _noise.outVolume : 2 * _noise.outVolume;
}

// Registers 0 to 3 and 4 to 7 are the two pulses, 8 to 11 the triangle, 12 to 15 the noise and
// 0x15 the channel enables. Register 6, for example, is the low period byte of the second pulse.
// Other numbers are ignored.
void NesApu::writeRegister(int reg, byte v) {
	if (reg < 8) {
		Pulse &p = _pulse[reg >> 2];
		switch (reg & 3) {
		case 0:
			p.volume = v & 15;
			p.constVolume = v & 0x10;
			p.hold = v & 0x20;
			p.duty = v >> 6;
			p.outVolume = p.constVolume ? p.volume : p.envValue;
			break;
		case 1:
			p.sweepShift = v & 7;
			p.sweepNegate = v & 8;
			p.sweepPeriod = (v >> 4) & 7;
			p.sweepEnable = v & 0x80;
			p.sweepReload = true;
			break;
		case 2:
			p.period = (uint16)((p.period & 0x700) | v);
			break;
		case 3:
			p.period = (uint16)((p.period & 0xFF) | ((v & 7) << 8));
			// The length loads only while the channel is enabled, so the enable bit has to be
			// written before this register or the note stays silent.
			if (p.enabled)
				p.lengthCounter = kLengthLoads[v >> 3];
			p.dutyPos = 0;
			// The envelope restarts at the next quarter frame, not at once.
			p.envRestart = true;
			break;
		}
		updatePulse(p);
		return;
	}
	switch (reg) {
	case 8:
		_tri.linearReload = v & 0x7F;
		_tri.hold = v >> 7;
		updateTriangle();
		break;
	case 9:
		updateTriangle();
		break;
	case 10:
		_tri.period = (uint16)((_tri.period & 0x700) | v);
		updateTriangle();
		break;
	case 11:
		_tri.period = (uint16)((_tri.period & 0xFF) | ((v & 7) << 8));
		if (_tri.enabled)
			_tri.lengthCounter = kLengthLoads[v >> 3];
		_tri.linearReloadFlag = true;
		updateTriangle();
		break;
	case 12:
		_noise.volume = v & 15;
		_noise.constVolume = v & 0x10;
		_noise.hold = v & 0x20;
		_noise.outVolume = _noise.constVolume ? _noise.volume : _noise.envValue;
		updateNoiseOutput();
		break;
	case 14:
		_noise.periodIndex = v & 15;
		_noise.shortMode = v & 0x80;
		break;
	case 15:
		if (_noise.enabled)
			_noise.lengthCounter = kLengthLoads[v >> 3];
		_noise.envRestart = true;
		break;
	case 0x15:
		_pulse[0].enabled = v & 1;
		_pulse[1].enabled = (v & 2) != 0;
		_tri.enabled = (v & 4) != 0;
		_noise.enabled = (v & 8) != 0;
		for (Pulse &p : _pulse) {
			// Disabling silences by clearing the length counter. Enabling alone starts nothing, as
			// the counter still has to be loaded.
			if (!p.enabled)
				p.lengthCounter = 0;
			updatePulse(p);
		}
		if (!_tri.enabled)
			_tri.lengthCounter = 0;
		if (!_noise.enabled)
			_noise.lengthCounter = 0;
		updateTriangle();
		break;
	default:
		break;
	}
}

// Reports running length counters, not enable bits: an enabled channel whose note has run out
// reads as 0.
byte NesApu::readStatus() const {
	return (byte)((_pulse[0].lengthCounter ? 1 : 0) | (_pulse[1].lengthCounter ? 2 : 0) |
	              (_tri.lengthCounter ? 4 : 0) | (_noise.lengthCounter ? 8 : 0));
}

void NesApu::quarterFrame() {
	// The volume field doubles as the envelope's period. With volume 3 the level drops by one
	// every 4 quarter frames, from 15 to 0 in 60; with hold set it then starts again at 15.
	auto envelope = [](int &divider, int &value, bool &restart, byte volume, byte hold) {
		if (restart) {
			restart = false;
			value = 15;
			divider = volume + 1;
		} else if (!--divider) {
			divider = volume + 1;
			if (value)
				value--;
			else if (hold)
				value = 15;
		}
	};
	for (Pulse &p : _pulse) {
		envelope(p.envDivider, p.envValue, p.envRestart, p.volume, p.hold);
		p.outVolume = p.constVolume ? p.volume : p.envValue;
		updatePulse(p);
	}
	envelope(_noise.envDivider, _noise.envValue, _noise.envRestart, _noise.volume, _noise.hold);
	_noise.outVolume = _noise.constVolume ? _noise.volume : _noise.envValue;

	// While hold is set the reload flag stays up and the counter is refilled each time. Once hold
	// is cleared it is refilled one last time and then counts down.
	if (_tri.linearReloadFlag)
		_tri.linearCounter = _tri.linearReload;
	else if (_tri.linearCounter)
		_tri.linearCounter--;
	if (!_tri.hold)
		_tri.linearReloadFlag = false;
	updateTriangle();
	updateNoiseOutput();
}

void NesApu::halfFrame() {
	for (int i = 0; i < 2; i++) {
		Pulse &p = _pulse[i];
		if (!--p.sweepDivider) {
			p.sweepDivider = p.sweepPeriod + 1;
			if (p.sweepEnable && p.sweepShift && p.freqValid) {
				// With period 400 and shift 2 the change is 100: negated, the first pulse goes to
				// 299 and the second to 300.
				const uint16 change = (uint16)(p.period >> p.sweepShift);
				if (!p.sweepNegate)
					p.period = (uint16)(p.period + change);
				else if (i == 0)
					p.period = (uint16)(p.period + ~change); // one less than pulse 2
				else
					p.period = (uint16)(p.period - change);
				p.period &= 0x7FF;
			}
		}
		// Comes after the divider's own step, so that a write to the sweep register restarts the
		// full period whatever the divider just did.
		if (p.sweepReload) {
			p.sweepReload = false;
			p.sweepDivider = p.sweepPeriod + 1;
		}
		if (p.lengthCounter && !p.hold)
			p.lengthCounter--;
	}
	if (_tri.lengthCounter && !_tri.hold)
		_tri.lengthCounter--;
	if (_noise.lengthCounter && !_noise.hold)
		_noise.lengthCounter--;
	// Period and length may both have changed, and either can mute a pulse.
	for (Pulse &p : _pulse)
		updatePulse(p);
	updateTriangle();
}

// Runs the chip until the output position moves on and returns the average level of those cycles.
// At 44100 Hz a sample covers 40 or 41 cycles.
int16 NesApu::getSample() {
	int32 sum = 0;
	int count = 0;
	for (;;) {
		_cycles++;
		// The product passes 32 bits within a second, hence the 64-bit step.
		uint32 pos = (uint32)((uint64)_sampleRate * _cycles / kCpuRate);
		// Cycles restart after exactly one second, so the position does not drift and the product
		// stays bounded. The position goes from its last value to 0, which still counts as a
		// change and ends the sample.
		if (_cycles == kCpuRate) {
			_cycles = 0;
			pos = 0;
		}

		if (!--_frameCycles) {
			_frameCycles = kFrameCycles;
			// The sequence has five steps: the first four clock the envelopes, steps 0 and 2 also
			// the sweeps and lengths, and the fifth is idle. The odd steps last one cycle longer,
			// so a round takes 37287 cycles, about 48 rounds a second.
			if (_frameStep < 4) {
				quarterFrame();
				if (_frameStep == 0 || _frameStep == 2)
					halfFrame();
			}
			if (_frameStep & 1)
				_frameCycles++;
			_frameStep = (_frameStep + 1) % 5;
		}

		for (Pulse &p : _pulse) {
			if (!--p.cycles) {
				// Eight duty steps make a wave of 16 * (period + 1) cycles. Period 253 gives
				// 1789773 / 4064, about 440 Hz.
				p.cycles = (p.period + 1) * 2;
				p.dutyPos = (p.dutyPos + 1) & 7;
				if (p.active)
					p.output = kDuty[p.duty][p.dutyPos] * p.outVolume;
			}
		}
		if (!--_tri.cycles) {
			// The triangle has 32 steps of one timer run each, so the same period sounds an octave
			// below a pulse.
			_tri.cycles = _tri.period + 1;
			if (_tri.active) {
				_tri.step = (_tri.step + 1) & 31;
				_tri.output = _tri.period < 4 ? 0 : kTriangle[_tri.step] * 8;
			}
		}
		if (!--_noise.cycles) {
			_noise.cycles = kNoisePeriods[_noise.periodIndex];
			const uint16 sr = _noise.shiftRegister;
			// Shifts a 15-bit register left and feeds back the top bit combined with bit 13, or
			// with bit 8 in short mode, which makes the pattern repeat sooner.
			_noise.shiftRegister =
			    (uint16)(((sr << 1) | (((sr >> (_noise.shortMode ? 8 : 13)) ^ (sr >> 14)) & 1)) & 0x7FFF);
			if (_noise.lengthCounter)
				_noise.output = (_noise.shiftRegister & 0x4000) ? -2 * _noise.outVolume : 2 * _noise.outVolume;
		}

		sum += _pulse[0].output + _pulse[1].output + _tri.output + _noise.output;
		count++;
		if (pos != _bufferPos) {
			_bufferPos = pos;
			break;
		}
	}
	// The four outputs together stay within -214 to 206, so the factor 64 keeps the result well
	// inside 16 bits.
	return (int16)CLIP<int32>(sum * 64 / count, -32768, 32767);
}

// ---- the player ----

Player_NES::Player_NES(ScummEngine *scumm) : _vm(scumm), _apu(scumm->_mixer->getOutputRate()) {
	_mixer = scumm->_mixer;
	_sampleRate = (int)_mixer->getOutputRate();
	// At 44100 Hz a music frame is 735 samples.
	_samplesPerFrame = _sampleRate / 60;
	if (_samplesPerFrame < 1)
		_samplesPerFrame = 1;
	_currentSample = 0;
	_volume = 255;
	memset(_mchan, 0, sizeof(_mchan));
	_effectPlaying = _effectWasPlaying = false;
	writeApuControl(0);
	_apu.reset();
	// Last: from here the audio thread may render.
	_mixer->setPremixStream(this);
}

Player_NES::~Player_NES() {
	// Not under the player's lock, which is always the inner one (the audio thread holds the
	// mixer's while it renders).
	_mixer->setPremixStream(nullptr);
}

void Player_NES::setMusicVolume(int vol) {
	Common::StackLock lock(_lock);
	_volume = CLIP(vol, 0, 255);
}

int Player_NES::readBuffer(int16 *buffer, int numSamples) {
	Common::StackLock lock(_lock);
	for (int i = 0; i < numSamples; i++) {
		buffer[i] = (int16)(_apu.getSample() * _volume / 255);
		// Frames are counted in rendered samples, so the tempo does not depend on the size of the
		// buffers requested.
		if (++_currentSample == _samplesPerFrame) {
			_currentSample = 0;
			frameUpdate();
		}
	}
	return numSamples > 0 ? numSamples : 0;
}

void Player_NES::startSound(int nr) {
	byte *res = _vm->getResourceAddress(rtSound, nr);
	assert(res);
	const uint32 size = ResourceManager::blockSize(res);
	// Guarantees that the type and priority bytes exist after the two skipped ones.
	if (size < 4) {
		warning("player_nes - sound %d too short (%u bytes)", nr, size);
		return;
	}
	const byte *data = res + 2;
	const uint32 len = size - 2;
	const int type = data[0], priority = data[1];

	Common::StackLock lock(_lock);
	int slot;
	switch (type) {
	case 0:
	case 1:
	case 2:
		slot = type;
		break;
	case 4:
		// This type plays as an effect in slot 0, but only while no music is running.
		if (_slot[kMusicSlot].framesLeft)
			return;
		slot = 0;
		break;
	default:
		warning("player_nes - sound %d has unknown slot type %d", nr, type);
		return;
	}
	uint32 base = 0, offset = 2;
	if (type == 2) {
		// Music carries a note count n, then n instruments and n pitches, and the stream after
		// them. With n = 5 the instruments are at 3 to 7, the pitches at 8 to 12 and the stream
		// starts at 13. The check comes before any slot is touched, so a refused sound leaves the
		// playing one alone.
		const uint32 n = len > 2 ? data[2] : 0;
		if (len < 3 + 2 * n) {
			warning("player_nes - sound %d: note tables past its end", nr);
			return;
		}
		base = 3 + 2 * n;
		offset = 0;
	}
	Slot &s = _slot[slot];
	// An equal priority replaces the playing sound. Ended slots have priority 0.
	if (s.priority > priority)
		return;
	s.priority = priority;
	s.id = nr;
	// The slot plays from its own copy, so the audio thread does not read resource memory.
	s.data.assign(data, data + len);
	s.base = base;
	s.offset = offset;
	// One frame left makes the next frameUpdate read the stream at once.
	s.framesLeft = 1;
	silenceIfIdle(slot);
	if (type == 2) {
		const uint32 n = data[2];
		_noteInstruments.assign(data + 3, data + 3 + n);
		_notePitches.assign(data + 3 + n, data + 3 + 2 * n);
		// Otherwise the held notes of the previous music could be restarted after an effect.
		for (MusicChannel &c : _mchan)
			c.lockedCommand = 0;
	}
}

void Player_NES::endSlot(Slot &s) {
	s.framesLeft = 0;
	s.priority = 0;
	s.id = -1;
}

void Player_NES::stopSound(int nr) {
	// Ended slots carry the id -1, so it must not be taken for a sound.
	if (nr == -1)
		return;
	Common::StackLock lock(_lock);
	for (int i = 0; i < kSlots; i++) {
		if (_slot[i].id == nr) {
			endSlot(_slot[i]);
			_effectPlaying = false;
			silenceIfIdle(i);
		}
	}
}

void Player_NES::stopAllSounds() {
	Common::StackLock lock(_lock);
	for (Slot &s : _slot)
		endSlot(s);
	_effectPlaying = false;
	writeApuControl(0);
}

int Player_NES::getSoundStatus(int nr) const {
	Common::StackLock lock(_lock);
	for (const Slot &s : _slot) {
		if (s.id == nr)
			return 1;
	}
	return 0;
}

// Lower slots come first: if one of them is active the registers belong to it and are left alone.
// For slot 0 there is nothing to ask, and the chip is always silenced.
void Player_NES::silenceIfIdle(int k) {
	for (int i = 0; i < k; i++) {
		if (_slot[i].framesLeft)
			return;
	}
	writeApuControl(0);
}

int Player_NES::nextByte(Slot &s) {
	const uint32 at = s.base + s.offset;
	// The end is reported as -1, which no data byte can equal, and the offset stays put.
	if (at >= s.data.size())
		return -1;
	s.offset++;
	return s.data[at];
}

void Player_NES::frameUpdate() {
	// Slot 1 does not count down while slot 0 plays, so it resumes where it stopped. The music
	// runs in any case to keep its time.
	if (_slot[0].framesLeft)
		playSfxFrame(0);
	else if (_slot[1].framesLeft)
		playSfxFrame(1);
	playMusicFrame();
}

void Player_NES::playSfxFrame(int k) {
	Slot &s = _slot[k];
	if (--s.framesLeft)
		return;
	for (int n = 0;; n++) {
		const int b = n < kMaxBytesPerFrame ? nextByte(s) : -1;
		// A byte from 0 to 15 selects channel b / 4, and four register values follow. Byte 4
		// therefore fills the second pulse. The channel is enabled first so that the last register
		// can load its length.
		if (b >= 0 && b <= 15) {
			const int c = b / 4;
			writeApuControl(readApuStatus() | kChannelMask[c]);
			_effectPlaying = true;
			for (int r = 0; r < 4; r++) {
				const int v = nextByte(s);
				writeApuChannel(c, r, (byte)(v < 0 ? 0 : v));
			}
			continue;
		}
		if (b == 0xFE) {
			// Back to the first byte after type and priority.
			s.offset = 2;
			continue;
		}
		// Any other byte is a delay, whose frame count follows.
		const int d = (b == 0xFF || b < 0) ? -1 : nextByte(s);
		if (d < 0) {
			if (b != 0xFF)
				warning("player_nes - sound %d: effect stream ends without its end or loops without a delay", s.id);
			endSlot(s);
			_effectPlaying = false;
			writeApuControl(0);
			// An interrupted effect in slot 1 takes over on the next frame. The flag stays set so
			// that the music does not restart its notes in between.
			if (k == 0 && _slot[1].framesLeft) {
				_slot[1].framesLeft = 1;
				_effectPlaying = true;
			}
			return;
		}
		s.framesLeft = d;
		return;
	}
}

void Player_NES::playMusicFrame() {
	Slot &m = _slot[kMusicSlot];
	if (!m.framesLeft)
		return;
	// On the frame after an effect ends, notes still held on the two pulses are started again.
	// Released notes have no locked command and stay quiet.
	if (_effectWasPlaying && !_effectPlaying) {
		for (int c = 1; c >= 0; c--) {
			if (_mchan[c].lockedCommand) {
				_mchan[c].command = _mchan[c].lockedCommand;
				_mchan[c].frameDelay = 1;
			}
		}
	}
	_effectWasPlaying = _effectPlaying;

	if (!--m.framesLeft) {
		const int notes = (int)_noteInstruments.size();
		for (int n = 0;; n++) {
			const int b = n < kMaxBytesPerFrame ? nextByte(m) : -1;
			if (b == 0xFF || b < 0) {
				if (b < 0)
					warning("player_nes - sound %d: music ends without its end or loops without a delay", m.id);
				endSlot(m);
				break;
			}
			if (b == 0xFE) {
				m.offset = 0;
				continue;
			}
			// Byte ranges depend on the number of notes. With 40 notes, byte 7 starts note 7, byte
			// 43 releases instrument 3 and byte 66 waits 66 - 40 - 16 = 10 frames.
			if (b < notes) {
				const int i = _noteInstruments[b];
				if (i >= 16)
					continue; // no such instrument: the note is skipped
				MusicChannel &c = _mchan[kInstChannel[i]];
				c.pitch = _notePitches[b];
				c.command = c.lockedCommand = kStartCmd[i];
				// A delay of 1 runs the command in the channel loop below, still in this frame.
				c.frameDelay = 1;
				continue;
			}
			if (b - notes <= 15) {
				const int i = b - notes;
				MusicChannel &c = _mchan[kInstChannel[i]];
				c.lockedCommand = 0;
				c.command = kReleaseCmd[i];
				c.frameDelay = 1;
				continue;
			}
			m.framesLeft = b - notes - 16;
			break;
		}
	}

	for (int c = 3; c >= 0; c--) {
		MusicChannel &ch = _mchan[c];
		// While an effect plays, the music writes no registers and drops its pending commands, but
		// its stream has already advanced above.
		if (_slot[0].framesLeft || _slot[1].framesLeft) {
			ch.volume = 0;
			ch.frameDelay = 0;
			continue;
		}
		if (ch.frameDelay && !--ch.frameDelay)
			runCommand(c);
		// Volume has three fraction bits so that fades can be slow; the chip gets the upper four.
		// Command 5 sets 111 with delta -15, so the first frame writes 96 >> 3 = 12 and the next
		// 81 >> 3 = 10.
		ch.volume = CLIP(ch.volume + ch.volumeDelta, 0, 127);
		writeApuChannel(c, 0, (byte)(ch.envFlags | (ch.volume >> 3)));
	}
}

void Player_NES::nextCommand(int c) {
	MusicChannel &ch = _mchan[c];
	const int old = ch.command;
	if (old < 0 || old > 27) {
		ch.frameDelay = 0;
		return;
	}
	ch.command = kNextCmd[old];
	ch.frameDelay = kNextDelay[old];
	// Stops the chain; only a new note, a release or the return from an effect runs a command
	// again.
	if (ch.command == 255)
		ch.frameDelay = 0;
}

void Player_NES::tone(int c) {
	const uint16 f = freqAt(_mchan[c].pitch);
	writeApuChannel(c, 2, (byte)(f & 0xFF));
	// The high byte goes last, since writing it also loads the length and restarts the envelope.
	writeApuChannel(c, 3, (byte)(f >> 8));
}

// The enable is written before the pitch, because a disabled channel ignores the length that comes
// with it. Value 0x7F for reg1 leaves the sweep off but sets its negate bit, without which the low
// notes would be mute: period 2032 would pass the sweep limit.
void Player_NES::startTone(int c, bool reg0, byte reg1) {
	if (reg0)
		writeApuChannel(c, 0, 0);
	writeApuChannel(c, 1, reg1);
	writeApuControl(readApuStatus() | kChannelMask[c]);
	tone(c);
}

void Player_NES::noiseTone(int c, int p) {
	// The mask keeps the period index in range and leaves the noise in long mode.
	writeApuChannel(c, 2, (byte)(p & 15));
	writeApuChannel(c, 3, 0xFF);
}

// Commands that break go on to nextCommand; those that return end the chain and leave just the
// volume fade running.
void Player_NES::runCommand(int c) {
	MusicChannel &ch = _mchan[c];
	auto envelope = [&](int flags, int volume, int delta) {
		ch.envFlags = flags;
		ch.volume = volume;
		ch.volumeDelta = delta;
	};
	switch (ch.command) {
	case 0:
	case 19:
		ch.volumeDelta = -10;
		return;
	case 1:
	case 3:
	case 8:
	case 22:
		envelope(0x30, 111, 0);
		startTone(c, true, 0x7F);
		break;
	case 2:
		envelope(0xB0, 111, 0);
		startTone(c, true, 0x84);
		break;
	case 6:
		// Starts two octaves up; command 7 drops the tone by one octave three frames later.
		ch.pitch += 24;
		envelope(0x80, 111, 0);
		startTone(c, true, 0x7F);
		break;
	case 23:
		ch.pitch += 12;
		envelope(0x80, 111, 0);
		startTone(c, true, 0x7F);
		break;
	case 4:
		envelope(0x80, 111, 0);
		startTone(c, true, 0x7F);
		break;
	case 5:
		envelope(0xF0, 111, -15);
		startTone(c, false, 0x7F);
		break;
	case 7: {
		const uint16 f = freqAt(ch.pitch - 12);
		writeApuChannel(c, 2, (byte)(f & 0xFF));
		writeApuChannel(c, 3, (byte)(f >> 8));
		break;
	}
	case 9:
		ch.volumeDelta = -2;
		writeApuChannel(c, 1, 0x7F);
		tone(c);
		break;
	case 10:
		// Alternates with command 9: this one sweeps the pitch downwards for 8 frames, then
		// command 9 switches the sweep off and restores the tone for 5.
		writeApuChannel(c, 1, 0x86);
		tone(c);
		break;
	case 11:
	case 26:
		envelope(0x70, 111, 0);
		startTone(c, true, 0x7F);
		break;
	case 12:
	case 25:
		ch.envFlags = 0xB0;
		break;
	case 13:
	case 14:
	case 16:
		// From 95, a delta of -22 reaches silence in 5 frames and -6 in 16.
		envelope(0x30, 95, ch.command == 13 ? -22 : -6);
		writeApuChannel(c, 0, 0);
		writeApuControl(readApuStatus() | kChannelMask[c]);
		noiseTone(c, ch.pitch);
		break;
	case 15:
		break;
	case 17:
		noiseTone(c, ch.pitch);
		break;
	case 18:
		// Commands 17 and 18 take turns every 2 frames, so the noise wavers between two periods
		// until it is released or replaced.
		noiseTone(c, ch.pitch + 3);
		break;
	case 20:
		ch.volumeDelta = -12;
		// Fades while sweeping: 0x8C has the negate bit and lets the pitch rise, 0x84 in the next
		// command lets it fall.
		writeApuChannel(c, 1, 0x8C);
		break;
	case 21:
		ch.volumeDelta = -12;
		writeApuChannel(c, 1, 0x84);
		break;
	case 24:
		ch.envFlags = 0x70;
		break;
	case 27:
		ch.envFlags = 0;
		ch.volumeDelta = -10;
		return;
	default:
		return;
	}
	nextCommand(c);
}

} // End of namespace Scumm
