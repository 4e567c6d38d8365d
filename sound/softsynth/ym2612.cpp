// FM Towns music driver: operators, voices, channels and the mixer stream.
#include "sound/softsynth/ym2612.h"

#include "common/debug.h"
#include "common/util.h"
#include "sound/sample.h"
#include "sound/mixer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns channel messages and instrument SysEx into four-operator FM sound. Each instrument record
// adds a voice to a channel's list, and notes go to these voices in turn. A voice converts note,
// bend, volume and velocity into operator settings, then chains its operators through scratch
// buffers as its algorithm asks. Rendering runs from the driver through channels and voices to
// operators, each adding to a buffer cleared beforehand, and the mono sum is scaled, clamped and
// copied to both outputs. A channel has no voice, and so no sound, until an instrument arrives.
const uint32 kTypeEUP = 0x45555020;   // 'EUP '

// Which operators of an algorithm are carriers (their level follows the velocity).
const int kCarrierRows[8][4] = {
	{ 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 },
	{ 0, 1, 0, 1 }, { 0, 1, 1, 1 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 }
};

} // End of anonymous namespace

YM2612Tables::YM2612Tables() {
	const double kPi = 3.14159265358979323846;
	for (int i = 0; i < 2048; i++)
		sine[i] = (int32)(sin(2.0 * kPi * i / 2048) * 65535);
	for (int i = 0; i < 1025; i++)
		power[i] = (int32)(pow(2.0, (i - 512) / 512.0) * 65536);

	// F-numbers of C to B, scaled to Hz x 256 for blocks -1 to 8.
	static const int kFnum[12] = { 0x26A, 0x28F, 0x2B6, 0x2DF, 0x30B, 0x339, 0x36A, 0x39E, 0x3D5, 0x410, 0x44E, 0x48F };
	// Entry 69 is block 4, k = 9: 0x410 = 1040, and 1040 x 55466.67 / 2^17 x 256 = 112666, or
	// 440.1 Hz x 256.
	for (int block = -1; block < 9; block++) {
		for (int k = 0; k < 12; k++)
			noteFrequency[12 * (block + 1) + k] = (int32)(kFnum[k] * 55466.666666666664 * pow(2.0, block - 21) * 256);
	}

	// The logarithm of 0 is not finite, so entry 0 is set by hand. The others run from -1 at index
	// 1 to 30 at 8191.
	keyScale[0] = 0;
	for (int i = 1; i < 8192; i++)
		keyScale[i] = (int32)(log((double)i) / 9.03 * 32.0) - 1;
	// The curve falls from 32767 to 27; render shifts it left by 7, so an attack starts just
	// beyond kSilentLevel.
	for (int i = 0; i < 1024; i++)
		attackCurve[i] = (int32)(1011000.0 / (i + 30.0)) - 933;
}

// Operator.

Operator_YM2612::Operator_YM2612(Voice_YM2612 *owner)
	: _owner(owner), _state(kStateReady), _currentLevel(kSilentLevel), _phaseStep(0), _phase(0),
	  _lastOutput(0), _feedbackLevel(0), _detune(0), _multiple(1), _totalLevel(127 << 15), _keyScale(0),
	  _velocity(0), _instrumentTotalLevel(127), _instrumentAttackRate(0), _instrumentDecayRate(0),
	  _instrumentSustainLevel(0), _instrumentSustainRate(0), _instrumentReleaseRate(15), _tickCount(0),
	  _attackStep(0), _decayStep(0), _sustainTarget(0), _sustainStep(0), _releaseStep(0) {
}

// Each parameter group holds four consecutive bytes, one per slot, from byte 8 to byte 31. The
// values take effect in velocity() and frequency(), which must run afterwards.
void Operator_YM2612::setInstrument(const byte *instrument, int slot) {
	_detune = (instrument[8 + slot] >> 4) & 7;
	_multiple = instrument[8 + slot] & 0x0F;
	_instrumentTotalLevel = instrument[12 + slot] & 0x7F;
	_keyScale = (instrument[16 + slot] >> 6) & 3;
	_instrumentAttackRate = instrument[16 + slot] & 0x1F;
	_instrumentDecayRate = instrument[20 + slot] & 0x1F;
	_instrumentSustainRate = instrument[24 + slot] & 0x1F;
	_instrumentSustainLevel = (instrument[28 + slot] >> 4) & 0x0F;
	_instrumentReleaseRate = instrument[28 + slot] & 0x0F;
}

// One total-level step is 2^15, about 0.75 dB, and one velocity step is a quarter of that. The
// sustain target moves about 3 dB per step and is relative to _totalLevel. Negative velocities are
// allowed and only attenuate further.
void Operator_YM2612::velocity(int velocity) {
	_velocity = velocity;
	// Data bytes past 0x7F can ask for more than 127: that is no louder than full level, whose
	// attenuation cannot go below nothing.
	_totalLevel = (_instrumentTotalLevel << 15) + ((127 - MIN(velocity, 127)) << 13);
	_sustainTarget = _instrumentSustainLevel << 17;
}

void Operator_YM2612::keyOn() {
	_state = kStateAttacking;
	_tickCount = 0;
	_phase = 0;
	_currentLevel = kSilentLevel;
}

void Operator_YM2612::keyOff() {
	if (_state != kStateReady)
		_state = kStateReleasing;
}

void Operator_YM2612::frequency(int freq) {
	const YM2612Tables &t = *_owner->tables();
	const int rate = _owner->rate() ? _owner->rate() : 1;

	// The phase has 2^18 units per cycle, so Hz x 2^18 divided by the sample rate is the step per
	// sample: 440 Hz at 44100 gives 2615.
	_phaseStep = freq / rate;

	// The index is roughly the frequency in Hz. At 440 Hz the table gives 20, which the shift
	// reduces to 2 for key scale 0 and leaves at 20 for key scale 3.
	int index = freq / 262205;
	int ks = t.keyScale[CLIP<int>(index, 0, 8191)] >> (3 - _keyScale);

	int r = _instrumentAttackRate ? 2 * _instrumentAttackRate + ks : 0;
	// The attack formula yields a time, not a speed, so the rate is inverted: 63 becomes 0, the
	// shortest.
	r = 63 - CLIP<int>(r, 0, 63);
	double attack = 0.0;
	if (_instrumentTotalLevel <= 127)
		attack = t.power[(r & 3) * 128] * pow(2.0, r >> 2) * 41.0 / 1048576.0 * (127 - _instrumentTotalLevel) / 127.0;
	int64 attackTime = (int64)attack;
	// The curve has 1024 entries and the step is multiplied by the sample count, so attackTime
	// counts units of about 1/4096 second. With attackTime 1 at 44100 the step is 95 and the
	// attack ends on the 11th sample.
	_attackStep = attackTime > 0 ? (int32)(0x400000 / ((int64)rate * attackTime)) : 0;

	// The low two bits of r pick a quarter-octave factor from the power table and the rest double
	// it, so four more steps double the speed. For r = 20 at 44100, 32768 x 512 / 31 / 44100 gives
	// 12 level units per sample.
	r = _instrumentDecayRate ? CLIP<int>(2 * _instrumentDecayRate + ks, 0, 63) : 0;
	_decayStep = (int32)((int64)(t.power[(r & 3) * 128] * (double)(16 << (r >> 2)) / 31.0) / rate);
	r = _instrumentSustainRate ? CLIP<int>(2 * _instrumentSustainRate + ks, 0, 63) : 0;
	_sustainStep = (int32)((int64)(t.power[(r & 3) * 128] * (double)(16 << (r >> 2)) / 31.0) / rate);
	r = _instrumentReleaseRate ? CLIP<int>(2 * _instrumentReleaseRate + 1 + ks, 0, 63) : 0;
	_releaseStep = (int32)((int64)(t.power[(r & 3) * 128] * (double)(16 << (r >> 2)) / 31.0) / rate);
}

// Works on local copies of level and phase and stores them at the end, so envelope and waveform
// continue seamlessly in the next block. in[i] is read before out[i] is changed, which is what
// lets both be the same buffer.
void Operator_YM2612::render(const int32 *in, int32 *out, int n) {
	if (_state == kStateReady)
		return;
	// A zero step would never move along the attack curve, so the note starts at full level and
	// goes straight to decay.
	if (_state == kStateAttacking && _attackStep <= 0) {
		_state = kStateDecaying;
		_currentLevel = 0;
	}

	const YM2612Tables &t = *_owner->tables();
	const uint32 increment = _multiple ? (uint32)_phaseStep * _multiple : (uint32)_phaseStep / 2;
	int32 level = _currentLevel + _totalLevel;
	uint32 phase = _phase;
	int32 lastOutput = _lastOutput;

	for (int i = 0; i < n; i++) {
		switch (_state) {
		case kStateAttacking: {
			_tickCount++;
			int64 step = (int64)_tickCount * _attackStep;
			if (step >= 1024) {
				level = _totalLevel;
				_state = kStateDecaying;
			} else {
				level = _totalLevel + (t.attackCurve[step] << 7);
			}
			break;
		}
		case kStateDecaying: {
			int32 target = _sustainTarget + _totalLevel;
			level += _decayStep;
			if (level >= target) {
				level = target;
				_state = kStateSustaining;
			}
			break;
		}
		case kStateSustaining: {
			int32 target = _totalLevel + kSilentLevel;
			level += _sustainStep;
			if (level >= target) {
				level = target;
				// The target is at or beyond kSilentLevel, so the rest of the block stays silent,
				// and later calls return at once.
				_state = kStateReady;
			}
			break;
		}
		case kStateReleasing: {
			int32 target = _totalLevel + kSilentLevel;
			level += _releaseStep;
			if (level >= target) {
				level = target;
				_state = kStateReady;
			}
			break;
		}
		default:
			break;
		}

		int32 output = 0;
		if (level < kSilentLevel) {
			// The modulator shifts the sine index, where 2048 is one cycle: a full output of 32712
			// becomes 8178, almost four cycles.
			int32 s = in[i] >> 2;
			// Feedback level 7 adds lastOutput / 16, about one cycle at full output; each level
			// below halves it.
			if (_feedbackLevel)
				s += lastOutput * (1 << (_feedbackLevel - 1)) / 1024;
			int32 index = (s + (int32)(phase >> 7)) & 0x7FF;
			// The whole part of level / 2^18 halves the sine by shifting, and the remaining 18
			// bits select one of 512 finer factors. At level 0 the peak is 4095 x 8180 / 1024 =
			// 32712; at 2^18 it is about half. Levels from kSilentLevel up never get here, so the
			// shift is at most 15.
			int32 w = (t.sine[index] >> (level >> 18)) >> 4;
			int32 a = t.power[511 - ((level >> 9) & 511)] >> 3;
			output = w * a / 1024;
			phase = (phase + increment) & 0x3FFFF;
		}
		lastOutput = output;
		out[i] += output;
	}

	_phase = phase;
	_lastOutput = lastOutput;
	// Kept relative to _totalLevel, so a volume change during a note shifts its loudness without
	// disturbing the envelope.
	_currentLevel = level - _totalLevel;
}

// Voice.

Voice_YM2612::Voice_YM2612(const YM2612Tables *tables, uint16 rate)
	: next(nullptr), _tables(tables), _rate(rate), _velocity(0), _control7(127), _note(40), _bend(0),
	  _frequency(440), _algorithm(7), _buffer(nullptr), _bufferLength(0) {
	for (int i = 0; i < 4; i++)
		_opr[i] = new Operator_YM2612(this);
}

Voice_YM2612::~Voice_YM2612() {
	for (int i = 0; i < 4; i++)
		delete _opr[i];
	free(_buffer);
}

void Voice_YM2612::setInstrument(const byte *instrument) {
	if (!instrument)
		return;
	// Operator 1 reads slot 0, operator 2 slot 2, operator 3 slot 1, operator 4 slot 3.
	static const int kSlots[4] = { 0, 2, 1, 3 };
	for (int i = 0; i < 4; i++)
		_opr[i]->setInstrument(instrument, kSlots[i]);
	_algorithm = instrument[32] & 7;
	_opr[0]->feedbackLevel((instrument[32] >> 3) & 7);
	for (int i = 1; i < 4; i++)
		_opr[i]->feedbackLevel(0);
}

// One volume step weighs as much as four velocity steps: volume 127 adds 508 - 508 = 0, while
// volume 100 takes away 108. Modulators stay at 127, so loudness changes do not alter the timbre.
void Voice_YM2612::applyVelocity() {
	for (int i = 0; i < 4; i++) {
		if (kCarrierRows[_algorithm][i])
			_opr[i]->velocity(_velocity + 4 * _control7 - 508);
		else
			_opr[i]->velocity(127);
	}
}

// Expresses the note as p within its octave, 0x2000 at C and just under 0x4000 at its top, and
// adds the bend linearly. C with a bend of -4096 gives p = 4096, which becomes 12288 one octave
// lower: 1.5 x 0.5 = 0.75 of the frequency. The factor 0.125 turns Hz x 256 x 8192 into Hz x 2^18.
void Voice_YM2612::recalculateFrequency() {
	const int32 *freq = _tables->noteFrequency;
	int note = CLIP<int>(_note, 0, 119);
	int octave = note / 12;
	int p = (int)(freq[note] * 8192.0 / freq[12 * octave]);
	p += _bend;
	if (p < 0x2000) {
		p += 0x2000;
		octave--;
	}
	if (p >= 0x4000) {
		p -= 0x2000;
		octave++;
	}
	// The tables end at notes 0 and 119: bends past them stay in the outermost octave.
	octave = CLIP<int>(octave, 0, 9);
	_frequency = (int)(freq[12 * octave] * (double)p * 0.125);
	for (int i = 0; i < 4; i++)
		_opr[i]->frequency(_frequency);
}

void Voice_YM2612::noteOn(int note, int velocity) {
	_note = note;
	_velocity = velocity;
	applyVelocity();
	recalculateFrequency();
	for (int i = 0; i < 4; i++)
		_opr[i]->keyOn();
}

// _note is kept after the release, so a match does not prove that the voice is still sounding.
bool Voice_YM2612::noteOff(int note) {
	if (note != _note)
		return false;
	for (int i = 0; i < 4; i++)
		_opr[i]->keyOff();
	return true;
}

// This recomputes the envelope steps too, since they depend on the frequency. The bend stays in
// force for later notes.
void Voice_YM2612::pitchBend(int bend) {
	_bend = bend;
	recalculateFrequency();
}

void Voice_YM2612::volume(int value) {
	_control7 = value;
	applyVelocity();
}

void Voice_YM2612::render(int32 *out, int n) {
	// Holds before the first note and after a note with velocity 0; the operators do not advance
	// meanwhile.
	if (_velocity == 0 || n <= 0)
		return;
	if (_bufferLength < n) {
		// The old contents are not needed, so the buffer is replaced instead of resized. If that
		// fails, the voice skips this block and tries again at the next.
		free(_buffer);
		_buffer = (int32 *)malloc(sizeof(int32) * 2 * n);
		if (!_buffer) {
			_bufferLength = 0;
			return;
		}
		_bufferLength = n;
	}
	int32 *a = _buffer;
	int32 *b = _buffer + _bufferLength;
	// Operators add to their output, and a finished one writes nothing, so both arrays must start
	// at zero.
	memset(a, 0, sizeof(int32) * n);
	memset(b, 0, sizeof(int32) * n);

	Operator_YM2612 &op1 = *_opr[0];
	Operator_YM2612 &op2 = *_opr[1];
	Operator_YM2612 &op3 = *_opr[2];
	Operator_YM2612 &op4 = *_opr[3];
	switch (_algorithm) {
	case 0:
		// A chain, 1 to 2 to 3 to 4. At first a is the silent input for operator 1; b is cleared
		// before reuse, or operator 1 would leak into operator 4.
		op1.render(a, b, n);
		op2.render(b, a, n);
		memset(b, 0, sizeof(int32) * n);
		op3.render(a, b, n);
		op4.render(b, out, n);
		break;
	case 1:
		// Operators 1 and 2 together modulate 3, which modulates 4.
		op1.render(a, b, n);
		op2.render(a, b, n);
		op3.render(b, a, n);
		op4.render(a, out, n);
		break;
	case 2:
		// Operator 2 modulates 3; that result plus operator 1 modulates 4. Clearing b gives
		// operator 1 a silent input.
		op2.render(a, b, n);
		op3.render(b, a, n);
		memset(b, 0, sizeof(int32) * n);
		op1.render(b, a, n);
		op4.render(a, out, n);
		break;
	case 3:
		// Operator 1 modulates 2; that result plus operator 3 modulates 4.
		op1.render(a, b, n);
		op2.render(b, a, n);
		memset(b, 0, sizeof(int32) * n);
		op3.render(b, a, n);
		op4.render(a, out, n);
		break;
	case 4:
		// Two separate pairs, 1 into 2 and 3 into 4. Operator 3 renders in place because a is
		// still silent.
		op1.render(a, b, n);
		op2.render(b, out, n);
		op3.render(a, a, n);
		op4.render(a, out, n);
		break;
	case 5:
		// Operator 1 modulates the three others, which are all heard.
		op1.render(a, b, n);
		op2.render(b, out, n);
		op3.render(b, out, n);
		op4.render(b, out, n);
		break;
	case 6:
		// Only operator 2 is modulated; 3 and 4 read the silent buffer.
		op1.render(a, b, n);
		op2.render(b, out, n);
		op3.render(a, out, n);
		op4.render(a, out, n);
		break;
	default:
		op1.render(a, out, n);
		op2.render(a, out, n);
		op3.render(a, out, n);
		op4.render(a, out, n);
		break;
	}
}

// Channel.

MidiChannel_YM2612::MidiChannel_YM2612(const YM2612Tables *tables, uint16 rate)
	: _tables(tables), _rate(rate), _voices(nullptr), _nextVoice(nullptr) {
}

MidiChannel_YM2612::~MidiChannel_YM2612() {
	deleteVoices();
}

void MidiChannel_YM2612::deleteVoices() {
	while (_voices) {
		Voice_YM2612 *v = _voices;
		_voices = v->next;
		delete v;
	}
	// Must be cleared with the list, or it would point to a deleted voice.
	_nextVoice = nullptr;
}

void MidiChannel_YM2612::noteOn(byte note, byte velocity) {
	if (!_voices)
		return;
	// Voices take notes in rotation, even if the chosen one is still sounding; null after the last
	// voice wraps to the first.
	Voice_YM2612 *v = _nextVoice ? _nextVoice : _voices;
	v->noteOn(note, velocity);
	_nextVoice = v->next;
}

void MidiChannel_YM2612::noteOff(byte note) {
	if (!_voices)
		return;
	if (_nextVoice == _voices)
		_nextVoice = nullptr;
	// The search starts at the voice next in turn and wraps round once. The released voice becomes
	// next in turn: with notes 60 and 64 on the first two of three voices, releasing 60 checks the
	// third, wraps to the first and hands it the next note.
	Voice_YM2612 *start = _nextVoice ? _nextVoice : _voices;
	Voice_YM2612 *v = start;
	do {
		if (v->noteOff(note)) {
			_nextVoice = v;
			return;
		}
		v = v->next;
		if (!v) {
			if (!_nextVoice)
				return;
			v = _voices;
		}
	} while (v != start);
}

void MidiChannel_YM2612::pitchBend(int16 value) {
	for (Voice_YM2612 *v = _voices; v; v = v->next)
		v->pitchBend(value);
}

void MidiChannel_YM2612::controlChange(byte control, byte value) {
	if (control == 121) {
		// The instruments go with the voices, so the channel stays silent until a new record
		// arrives.
		deleteVoices();
		return;
	}
	for (Voice_YM2612 *v = _voices; v; v = v->next) {
		if (control == 7)
			v->volume(value);
		else if (control == 123)
			v->noteOff(v->note());
	}
}

void MidiChannel_YM2612::sendCustomInstrument(uint32 type, const byte *instr) {
	if (type != kTypeEUP)
		return;
	// Adds a voice rather than replacing one, so the number of records sent sets how many notes
	// can sound together. The new voice starts at volume 127 without bend, whatever the channel
	// received earlier.
	Voice_YM2612 *v = new Voice_YM2612(_tables, _rate);
	v->next = _voices;
	_voices = v;
	v->setInstrument(instr);
}

void MidiChannel_YM2612::render(int32 *out, int n) {
	for (Voice_YM2612 *v = _voices; v; v = v->next)
		v->render(out, n);
}

// Driver.

MidiDriver_YM2612::MidiDriver_YM2612(Audio::Mixer *mixer)
	: MidiDriver_Emulated(mixer), _outputGain(256), _mixBuffer(nullptr), _mixBufferLength(0) {
	_baseFreq = 250;
	uint16 rate = (uint16)getRate();
	for (int i = 0; i < 16; i++)
		_channel[i] = new MidiChannel_YM2612(&_tables, rate);
}

MidiDriver_YM2612::~MidiDriver_YM2612() {
	// The stream leaves the mixer before the channels it renders are deleted.
	close();
	for (int i = 0; i < 16; i++)
		delete _channel[i];
	free(_mixBuffer);
}

int MidiDriver_YM2612::open() {
	int result = MidiDriver_Emulated::open();
	if (result != kMidiErrorNone)
		return result;
	_mixer->setPremixStream(this);
	return kMidiErrorNone;
}

void MidiDriver_YM2612::close() {
	if (!_isOpen)
		return;
	_isOpen = false;
	_mixer->setPremixStream(nullptr);
}

void MidiDriver_YM2612::send(uint32 b) {
	Common::StackLock lock(_synthMutex);
	sendToChannel(b & 0x0F, b);
}

void MidiDriver_YM2612::sendToChannel(byte channel, uint32 b) {
	if (channel > 15)
		return;
	MidiChannel_YM2612 *chan = _channel[channel];
	byte param1 = (b >> 8) & 0xFF;
	byte param2 = (b >> 16) & 0xFF;
	switch (b & 0xF0) {
	case 0x80:
		chan->noteOff(param1);
		break;
	case 0x90:
		chan->noteOn(param1, param2);
		break;
	case 0xA0:
	case 0xD0:
		break;
	case 0xB0:
		chan->controlChange(param1, param2);
		break;
	case 0xC0:
		chan->programChange(param1);
		break;
	case 0xE0:
		// Two 7-bit halves form a value centred on 0x2000: bytes 0x00 and 0x40 give a bend of 0.
		chan->pitchBend((int16)((param1 | (param2 << 7)) - 0x2000));
		break;
	case 0xF0:
		warning("MidiDriver_YM2612: Receiving SysEx command on a send() call");
		break;
	default:
		warning("MidiDriver_YM2612: Unknown send() command 0x%02X", (unsigned int)(b & 0xF0));
		break;
	}
}

void MidiDriver_YM2612::sendSysEx(const byte *msg, uint16 length) {
	Common::StackLock lock(_synthMutex);
	if (length < 2 || msg[0] != 0x7C || msg[1] > 15)
		return;
	// The message needs 35 bytes: the identifier, the channel and the 33-byte record that
	// setInstrument reads unchecked.
	if (length < 2 + kInstrumentSize) {
		warning("MidiDriver_YM2612: instrument SysEx of %d bytes is too short", length);
		return;
	}
	_channel[msg[1]]->sendCustomInstrument(kTypeEUP, msg + 2);
}

void MidiDriver_YM2612::generateSamples(int16 *buffer, int frames) {
	if (frames <= 0)
		return;
	if (_mixBufferLength < frames) {
		free(_mixBuffer);
		_mixBuffer = (int32 *)malloc(sizeof(int32) * frames);
		if (!_mixBuffer) {
			_mixBufferLength = 0;
			memset(buffer, 0, sizeof(int16) * 2 * frames);
			return;
		}
		_mixBufferLength = frames;
	}
	memset(_mixBuffer, 0, sizeof(int32) * frames);
	for (int i = 0; i < 16; i++)
		_channel[i]->render(_mixBuffer, frames);
	for (int i = 0; i < frames; i++) {
		// The product is 64 bits wide so a loud sum cannot overflow before clamping. With gain 256
		// the shift leaves a quarter, so one full carrier of 32712 comes out as 8178.
		int64 s = ((int64)_outputGain * _mixBuffer[i]) >> 10;
		int16 v = Audio::clampSample(s);
		buffer[2 * i] = v;
		buffer[2 * i + 1] = v;
	}
}

MidiDriver *createYM2612MidiDriver(Audio::Mixer *mixer) {
	return new MidiDriver_YM2612(mixer);
}
