// AdLib music driver: parts and voices on the OPL2 emulator, voice allocation, durations and effects.
#include "sound/softsynth/adlib.h"

#include "common/debug.h"
#include "common/util.h"
#include "sound/fmopl.h"
#include "sound/mixer.h"
#include "sound/softsynth/adlib_tables.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// Turns MIDI messages into writes to the nine channels of an OPL2 emulator. A message goes from
// send() to a part, which holds instrument, volume and bend. A note takes a voice from the
// driver's pool, links it into the part's list and loads the chip channel of the same index.
// onTimer() then ages the sounding voices and steps up to two effects on each, writing changes
// through the same register cache as the notes. open() must come first: until the cache exists,
// register writes are dropped.
const uint32 kTypeADL = 0x41444C20;   // 'ADL '

// Register offsets of each chip channel's modulator; its carrier sits 3 higher.
const byte kModulatorOffset[9] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
const byte kCarrierOffset[9] = { 3, 4, 5, 11, 12, 13, 19, 20, 21 };

// How a voice parameter maps onto a register field.
struct ParamField {
	byte registerBase;
	byte shift;
	// Bits cleared before the new value goes in. A zero mask clears nothing, so the value is ORed
	// onto what the register holds.
	byte mask;
	// When nonzero, the register stores this number minus the value, because the field runs the
	// other way: on the chip a larger output level is quieter.
	byte inversion;
};

const ParamField kParamFields[15] = {
	{ 0x40, 0, 0x3F, 63 },   // loudness
	{ 0xE0, 2, 0x00, 0 },    // upper bits of the waveform register, ORed in
	{ 0x40, 6, 0xC0, 0 },    // key-scale level
	{ 0x20, 0, 0x0F, 0 },    // multiple
	{ 0x60, 4, 0xF0, 15 },   // attack
	{ 0x60, 0, 0x0F, 15 },   // decay
	{ 0x80, 4, 0xF0, 15 },   // sustain
	{ 0x80, 0, 0x0F, 15 },   // release
	{ 0xE0, 0, 0x03, 0 },    // waveform
	{ 0x20, 7, 0x80, 0 },    // AM
	{ 0x20, 6, 0x40, 0 },    // vibrato
	{ 0x20, 5, 0x20, 0 },    // sustain hold
	{ 0x20, 4, 0x10, 0 },    // key-scale rate
	{ 0xC0, 0, 0x01, 0 },    // connection (param 26)
	{ 0xC0, 1, 0x0E, 0 }     // feedback (param 27)
};

// What an effect drives, by flag bits 0-3: the voice parameter and its maximum.
struct EffectTargetInfo {
	// A number as adlib_set_param() takes it, except 30 and 31, which steer the voice's other
	// effect: its depth scale and its time scale.
	byte param;
	uint16 maximum;
};

const EffectTargetInfo kEffectTargets[16] = {
	{ 29, 767 }, { 28, 31 }, { 27, 7 }, { 0, 63 },
	{ 3, 15 }, { 4, 15 }, { 7, 15 }, { 8, 3 },
	{ 13, 63 }, { 16, 15 }, { 17, 15 }, { 20, 15 },
	{ 21, 3 }, { 30, 62 }, { 31, 31 }, { 0, 0 }
};

// Applied after volume scaling to lift the middle of the range: a scaled loudness of 32 goes out
// as 48, while 0 and 63 stay put.
const byte kLoudnessCurve[64] = {
	0, 4, 7, 11, 13, 16, 18, 20, 22, 24, 26, 27, 29, 30, 31, 33,
	34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 44, 45, 46, 47, 47,
	48, 49, 49, 50, 51, 51, 52, 53, 53, 54, 54, 55, 55, 56, 56, 57,
	57, 58, 58, 59, 59, 60, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63
};

// Low eight bits of the F-number, by semitone row and eighth-of-a-semitone column. Rows 3 to 14
// form one octave; the three rows on either side let a held note slide past the octave's edge
// without changing block. Every entry fits a byte, so the two high F-number bits stay zero.
const byte kFnumTable[18][8] = {
	{ 90, 91, 92, 92, 93, 94, 94, 95 },
	{ 96, 96, 97, 98, 98, 99, 100, 101 },
	{ 101, 102, 103, 104, 104, 105, 106, 107 },
	{ 107, 108, 109, 110, 111, 111, 112, 113 },
	{ 114, 115, 115, 116, 117, 118, 119, 120 },
	{ 121, 121, 122, 123, 124, 125, 126, 127 },
	{ 128, 129, 130, 131, 132, 132, 133, 134 },
	{ 135, 136, 137, 138, 139, 140, 141, 142 },
	{ 143, 145, 146, 147, 148, 149, 150, 151 },
	{ 152, 153, 154, 155, 157, 158, 159, 160 },
	{ 161, 162, 163, 165, 166, 167, 168, 169 },
	{ 171, 172, 173, 174, 176, 177, 178, 180 },
	{ 181, 182, 184, 185, 186, 188, 189, 190 },
	{ 192, 193, 194, 196, 197, 199, 200, 202 },
	{ 203, 205, 206, 208, 209, 211, 212, 214 },
	{ 215, 217, 218, 220, 222, 223, 225, 226 },
	{ 228, 230, 231, 233, 235, 236, 238, 240 },
	{ 242, 243, 245, 247, 249, 251, 252, 254 }
};

// Length of an effect stage in effect ticks, indexed by a time value of 0..31.
const uint16 kEffectStepCounts[32] = {
	1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 21, 24, 30,
	36, 50, 64, 82, 100, 136, 160, 192, 240, 276, 340, 460, 600, 860, 1200, 1600
};

// scale[i][j] = i x (j + 1) / 32: i scaled by j out of 31.
byte g_scaleTable[64][32];

void buildScaleTable() {
	for (int i = 0; i < 64; i++) {
		// The formula would give 1 here for i of 32 and more, so a scale of zero is forced to
		// yield zero.
		g_scaleTable[i][0] = 0;
		for (int j = 1; j < 32; j++)
			g_scaleTable[i][j] = (byte)((i * (j + 1)) >> 5);
	}
}

// The table entry for small values; columns past 31 (full) count as 31.
inline byte scale_by_lookup(int a, int b) {
	return g_scaleTable[CLIP<int>(a, 0, 63)][CLIP<int>(b, 0, 31)];
}

// a scaled by b out of 31, keeping the sign of a x b.
int scaleByLookup(int a, int b) {
	// Limits b to the table's columns. A scale of 31 then returns a unchanged, with no rounding
	// loss.
	b = CLIP<int>(b, -31, 31);
	if (b == 0)
		return 0;
	if (b == 31)
		return a;
	// Values too large for the table, such as the pitch range of 767, use the formula directly:
	// 767 scaled by 15 gives (15 * 768) >> 5 = 360.
	if (a < -63 || a > 63)
		return (b * (a + 1)) >> 5;
	// The table holds magnitudes, so the sign is put back afterwards: 40 by -15 looks up 20 and
	// returns -20.
	int r = g_scaleTable[a < 0 ? -a : a][b < 0 ? -b : b];
	return ((a < 0) != (b < 0)) ? -r : r;
}

// A table row has 12 bytes: the first 11 go to the start of the struct in order, the last is the
// duration. The rest stays zero, so the field order of AdlibInstrument must match the rows.
void expandInstrument(const byte *row, AdlibInstrument &out) {
	memset(&out, 0, sizeof(out));
	memcpy(&out, row, 11);
	out.duration = row[11];
}

} // End of anonymous namespace

// Parts.

AdlibPart::AdlibPart()
	: _voice(nullptr), _pitchBend(0), _pitchBendFactor(2), _transpose(0), _volume(0), _detune(0),
	  _modWheel(0), _pedal(0), _program(0), _priority(127), _owner(nullptr), _allocated(false), _channel(0) {
	// Until an instrument arrives the part holds zeros. Its volume also starts at 0, which scales
	// notes to silence outside small-header mode until controller 7 is received.
	memset(&_instrument, 0, sizeof(_instrument));
}

// Must run before the note and control methods, since they lock through the owner without testing
// it.
void AdlibPart::init(MidiDriver_ADLIB *owner, byte channel) {
	_owner = owner;
	_channel = channel;
}

bool AdlibPart::allocate() {
	if (_allocated)
		return false;
	_allocated = true;
	return true;
}

MidiDriver *AdlibPart::device() {
	return _owner;
}

void AdlibPart::send(uint32 b) {
	if (_owner)
		_owner->sendToPart(this, b);
}

void AdlibPart::noteOff(byte note) {
	Common::StackLock lock(_owner->synthMutex());

	_owner->partKeyOff(this, note);
}

void AdlibPart::noteOn(byte note, byte velocity) {
	Common::StackLock lock(_owner->synthMutex());

	// The part's instrument is loaded into the chip at key-on, so a later program change affects
	// new notes and leaves sounding ones as they are.
	_owner->part_key_on(this, _instrument, note, velocity);
}

void AdlibPart::programChange(byte program) {
	Common::StackLock lock(_owner->synthMutex());

	if (program > 127)
		return;
	AdlibInstrument instr;
	MidiDriver_ADLIB::gmInstrument(program, instr);
	static const byte kZero[sizeof(AdlibInstrument)] = { 0 };
	// An empty table entry draws a warning but is still installed.
	if (!memcmp(&instr, kZero, sizeof(instr)))
		warning("No Adlib instrument defined for GM program %d", (int)program);
	_program = program;
	_instrument = instr;
}

// Pitch is counted in 1/128 semitone. A full bend of 8192 with factor 2 gives 16384 >> 6 = 256, or
// two semitones, so the factor is the bend range in semitones. adlib_note_on() is used because it
// keeps the offset a running pitch effect has set.
void AdlibPart::retune() {
	for (AdlibVoice *voice = _voice; voice; voice = voice->next)
		_owner->adlib_note_on(voice->channel, voice->note + _transpose, _detune + ((_pitchBend * _pitchBendFactor) >> 6));
}

void AdlibPart::pitchBend(int16 bend) {
	Common::StackLock lock(_owner->synthMutex());

	_pitchBend = bend;
	retune();
}

void AdlibPart::pitchBendFactor(byte value) {
	Common::StackLock lock(_owner->synthMutex());

	_pitchBendFactor = value;
	retune();
}

void AdlibPart::detune(byte value) {
	Common::StackLock lock(_owner->synthMutex());

	_detune = (int8)value;
	retune();
}

void AdlibPart::modulationWheel(byte value) {
	Common::StackLock lock(_owner->synthMutex());

	_modWheel = value;
	for (AdlibVoice *voice = _voice; voice; voice = voice->next) {
		// Touches running effects that take their depth from the wheel. 0..127 becomes 0..31, and
		// effectTick() notices the new scale on its next tick even if the effect's own value
		// stands still.
		if (voice->effectA.stage && voice->targetA.depthFromWheel)
			voice->effectA.depthScale = value >> 2;
		if (voice->effectB.stage && voice->targetB.depthFromWheel)
			voice->effectB.depthScale = value >> 2;
	}
}

void AdlibPart::volume(byte value) {
	Common::StackLock lock(_owner->synthMutex());

	_volume = value;
	for (AdlibVoice *voice = _voice; voice; voice = voice->next) {
		// Scales from the voice's unscaled loudness, so repeated volume changes do not compound.
		// The modulator follows only when both operators are heard; otherwise its level shapes the
		// timbre.
		_owner->adlib_set_param(voice->channel, 0, _owner->partScaledLoudness(this, voice->loudness2));
		if (voice->twoOperators)
			_owner->adlib_set_param(voice->channel, 13, _owner->partScaledLoudness(this, voice->loudness1));
	}
}

void AdlibPart::priority(byte value) {
	Common::StackLock lock(_owner->synthMutex());
	_priority = value;
}

void AdlibPart::sustain(bool value) {
	Common::StackLock lock(_owner->synthMutex());

	_pedal = value;
	if (value)
		return;
	AdlibVoice *voice = _voice;
	while (voice) {
		// voiceOff() clears the links, so the next voice is fetched beforehand.
		AdlibVoice *next = voice->next;
		if (voice->waitingForPedal)
			_owner->voiceOff(voice);
		voice = next;
	}
}

void AdlibPart::allNotesOff() {
	Common::StackLock lock(_owner->synthMutex());

	// voiceOff() moves the list head on, which ends the loop. The pedal is ignored.
	while (_voice)
		_owner->voiceOff(_voice);
}

void AdlibPart::sendCustomInstrument(uint32 type, const byte *instr) {
	Common::StackLock lock(_owner->synthMutex());

	// The caller must supply a full AdlibInstrument's worth of bytes; other types are ignored.
	if (type == kTypeADL && instr)
		memcpy(&_instrument, instr, sizeof(AdlibInstrument));
}

void AdlibPart::controlChange(byte control, byte value) {
	// The methods called below take this mutex again, so it has to be re-entrant.
	Common::StackLock lock(_owner->synthMutex());

	switch (control) {
	case 1:
		modulationWheel(value);
		break;
	case 7:
		volume(value);
		break;
	case 16:
		pitchBendFactor(value);
		break;
	case 17:
		detune(value);
		break;
	case 18:
		priority(value);
		break;
	case 64:
		sustain(value != 0);
		break;
	case 121:
		// Volume and priority survive a controller reset. The bend factor becomes 0, so bends have
		// no effect until controller 16 sets it again.
		modulationWheel(0);
		pitchBendFactor(0);
		detune(0);
		sustain(false);
		break;
	case 123:
		allNotesOff();
		break;
	case 0:
	case 10:
	case 91:
	case 93:
	case 119:
		break;
	default:
		warning("Adlib: Unknown control change message %d (%d)", (int)control, (int)value);
		break;
	}
}

void AdlibPercussionChannel::init(MidiDriver_ADLIB *owner) {
	AdlibPart::init(owner, 9);
	// Full volume makes drums audible without controller 7. Priority 0 means a drum can take a
	// sounding voice only from a part whose priority is also 0.
	_volume = 127;
	_priority = 0;
}

void AdlibPercussionChannel::noteOn(byte note, byte velocity) {
	Common::StackLock lock(_owner->synthMutex());

	AdlibInstrument instr;
	if (!MidiDriver_ADLIB::percussionInstrument(note, instr)) {
		debug(2, "No FM map for GM percussion key %d", (int)note);
		return;
	}
	// The key picks the instrument and also serves as the pitch and as the number noteOff()
	// matches.
	_owner->part_key_on(this, instr, note, velocity);
}

// The driver.

void MidiDriver_ADLIB::gmInstrument(int program, AdlibInstrument &out) {
	expandInstrument(kAdlibGmInstruments[program & 127], out);
}

// Packs the supported key ranges into consecutive table rows: key 62 gives 62 - 60 + 23 = 25.
// Returns false for a key without a sound and leaves out untouched.
bool MidiDriver_ADLIB::percussionInstrument(int key, AdlibInstrument &out) {
	int index;
	if (key >= 35 && key <= 57)
		index = key - 35;
	else if (key >= 60 && key <= 69)
		index = key - 60 + 23;
	else if (key >= 75 && key <= 77)
		index = key - 75 + 33;
	else if (key == 80 || key == 81)
		index = key - 80 + 36;
	else if (key == 85)
		index = 38;
	else
		return false;
	expandInstrument(kAdlibPercussionInstruments[index], out);
	return true;
}

MidiDriver_ADLIB::MidiDriver_ADLIB(Audio::Mixer *mixer)
	: MidiDriver_Emulated(mixer), _smallHeaderMode(false), _opl(nullptr), _regCache(nullptr), _effectCounter(0),
	  _voiceIndex(0), _effectStep(3433), _effectPeriod(16667), _randomByte(1) {
	_baseFreq = 250;
	memset(_pitchOffset, 0, sizeof(_pitchOffset));
	memset(_curNote, 0, sizeof(_curNote));
	memset(_voices, 0, sizeof(_voices));
	for (int i = 0; i < kNumParts; i++)
		_parts[i].init(this, (byte)(i < 9 ? i : i + 1));
	_percussion.init(this);
}

MidiDriver_ADLIB::~MidiDriver_ADLIB() {
	close();
}

int MidiDriver_ADLIB::open() {
	int result = MidiDriver_Emulated::open();
	if (result != kMidiErrorNone)
		return result;

	for (int i = 0; i < kNumVoices; i++) {
		AdlibVoice &voice = _voices[i];
		voice.channel = (byte)i;
		// Each effect's target points at the voice's other effect, which targets 30 and 31 modify.
		voice.targetA.other = &voice.effectB;
		voice.targetB.other = &voice.effectA;
	}

	_regCache = (byte *)calloc(256, 1);
	_opl = createFmOplChip(getRate());
	if (!_regCache || !_opl) {
		warning("MidiDriver_ADLIB: out of memory for the FM chip");
		free(_regCache);
		_regCache = nullptr;
		oplDestroy(_opl);
		_opl = nullptr;
		// With the flag cleared, close() returns at once and does not release these again.
		_isOpen = false;
		return kMidiErrorDeviceUnavailable;
	}

	// Bit 5 of register 1 makes an OPL2 honour the waveform registers; without it every operator
	// plays a sine. The cache must exist by now or the write would be lost.
	adlib_write_reg(1, 0x20);
	adlib_write_reg(8, 0x40);
	adlib_write_reg(0xBD, 0x00);
	buildScaleTable();

	_mixer->setPremixStream(this);
	return kMidiErrorNone;
}

void MidiDriver_ADLIB::close() {
	if (!_isOpen)
		return;
	_isOpen = false;
	// The stream is detached before the chip is destroyed, and voices are keyed off while the
	// register cache is still there.
	_mixer->setPremixStream(nullptr);
	for (int i = 0; i < kNumVoices; i++) {
		if (_voices[i].part)
			voiceOff(&_voices[i]);
	}
	free(_regCache);
	_regCache = nullptr;
	oplDestroy(_opl);
	_opl = nullptr;
}

AdlibPart *MidiDriver_ADLIB::partForChannel(byte channel) {
	channel &= 0x0F;
	if (channel == 9)
		return &_percussion;
	return &_parts[channel];
}

void MidiDriver_ADLIB::send(uint32 b) {
	Common::StackLock lock(_synthMutex);

	sendToPart(partForChannel(b & 0x0F), b);
}

void MidiDriver_ADLIB::sendToPart(AdlibPart *part, uint32 b) {
	byte param1 = (b >> 8) & 0xFF;
	byte param2 = (b >> 16) & 0xFF;
	switch (b & 0xF0) {
	case 0x80:
		part->noteOff(param1);
		break;
	case 0x90:
		part->noteOn(param1, param2);
		break;
	case 0xA0:
	case 0xD0:
		break;
	case 0xB0:
		part->controlChange(param1, param2);
		break;
	case 0xC0:
		part->programChange(param1);
		break;
	case 0xE0:
		// Two 7-bit halves, low half first, centred on zero: 0 and 64 give 8192 - 8192 = 0.
		part->pitchBend((int16)((param1 | (param2 << 7)) - 8192));
		break;
	case 0xF0:
		warning("MidiDriver_ADLIB: Receiving SysEx command on a send() call");
		break;
	default:
		warning("MidiDriver_ADLIB: Unknown send() command 0x%02X", (unsigned int)(b & 0xFF));
		break;
	}
}

uint32 MidiDriver_ADLIB::property(int prop, uint32 param) {
	Common::StackLock lock(_synthMutex);

	if (prop != kPropOldAdlib)
		return 0;
	_smallHeaderMode = (param != 0);
	// The pair sets the effect tick rate as a fraction of timer calls: 473/1000 ticks about every
	// 2.1 calls, 3433/16667 about every 4.9.
	if (_smallHeaderMode) {
		_effectStep = 473;
		_effectPeriod = 1000;
	} else {
		_effectStep = 3433;
		_effectPeriod = 16667;
	}
	return 1;
}

void MidiDriver_ADLIB::setPitchBendRange(byte channel, uint range) {
	Common::StackLock lock(_synthMutex);

	partForChannel(channel)->pitchBendFactor((byte)range);
}

void MidiDriver_ADLIB::sendCustomInstrument(byte channel, uint32 type, const byte *instr) {
	Common::StackLock lock(_synthMutex);

	partForChannel(channel)->sendCustomInstrument(type, instr);
}

// Hands out melodic parts, each once; percussion is not among them. Returns null when none is
// left.
MidiChannel *MidiDriver_ADLIB::allocateChannel() {
	Common::StackLock lock(_synthMutex);

	for (int i = 0; i < kNumParts; i++) {
		if (_parts[i].allocate())
			return &_parts[i];
	}
	return nullptr;
}

void MidiDriver_ADLIB::generateSamples(int16 *buffer, int length) {
	if (length <= 0)
		return;
	if (_opl)
		oplGenerateSamples(_opl, buffer, length);
	else
		memset(buffer, 0, sizeof(int16) * length);
}

void MidiDriver_ADLIB::onTimer() {
	// Accumulates a fraction and keeps the remainder, so the average tick rate is exact although
	// the two rates do not divide evenly.
	_effectCounter += _effectStep;
	while (_effectCounter >= _effectPeriod) {
		_effectCounter -= _effectPeriod;
		for (int i = 0; i < kNumVoices; i++) {
			AdlibVoice *voice = &_voices[i];
			if (!voice->part)
				continue;
			// Zero means no time limit. Otherwise the count starts at 63 per duration unit and
			// loses 17 per tick.
			if (voice->duration) {
				voice->duration -= 17;
				if (voice->duration <= 0) {
					voiceOff(voice);
					return;
				}
			}
			// Effect A runs first, so when it steers effect B the change counts in the same tick;
			// B steering A counts from the next.
			if (voice->effectA.stage) {
				int result = effectTick(voice->effectA, voice->targetA);
				if (result)
					applyEffect(voice, voice->targetA, voice->effectA, result);
			}
			if (voice->effectB.stage) {
				int result = effectTick(voice->effectB, voice->targetB);
				if (result)
					applyEffect(voice, voice->targetB, voice->effectB, result);
			}
		}
	}
}

// Registers.

void MidiDriver_ADLIB::adlib_write_reg(byte reg, byte value) {
	// The cache is what the driver reads registers back from, so chip writes have to pass through
	// here. A repeated value is skipped.
	if (!_regCache || _regCache[reg] == value)
		return;
	_regCache[reg] = value;
	oplWriteRegister(_opl, reg, value);
}

void MidiDriver_ADLIB::adlib_key_off(int channel) {
	assert(channel >= 0 && channel < 9);
	if (!_regCache)
		return;
	byte reg = 0xB0 + channel;
	// Clears the key-on bit alone; block and pitch stay, so the release fades at the note's own
	// pitch.
	adlib_write_reg(reg, _regCache[reg] & ~0x20);
}

void MidiDriver_ADLIB::adlib_key_onoff(int channel) {
	assert(channel >= 0 && channel < 9);
	if (!_regCache)
		return;
	byte reg = 0xB0 + channel;
	byte value = _regCache[reg] & ~0x20;
	// The bit must go off and on again to restart the envelope. Writing the set value alone would
	// match the cache and be dropped.
	adlib_write_reg(reg, value);
	adlib_write_reg(reg, value | 0x20);
}

void MidiDriver_ADLIB::adlib_set_param(int channel, byte param, int value) {
	assert(channel >= 0 && channel < 9);
	// Pitch parameters are centred, 28 on 15 and 29 on 383, and move in sixteenths of
	// 1/128-semitone units. The offset is stored apart from the note, so each call replaces the
	// last instead of adding to it.
	if (param == 28 || param == 29) {
		value = (param == 28) ? (value - 15) * 16 : (value - 383) * 16;
		_pitchOffset[channel] = (int16)value;
		adlib_play_note(channel, _curNote[channel] + value);
		return;
	}
	byte reg;
	if (param <= 12) {
		reg = kParamFields[param].registerBase + kCarrierOffset[channel];
	} else if (param <= 25) {
		// 13 to 25 repeat the carrier's parameters for the modulator, so 16 uses row 3. The same
		// subtraction brings 26 and 27 to the per-channel rows 13 and 14.
		param -= 13;
		reg = kParamFields[param].registerBase + kModulatorOffset[channel];
	} else if (param <= 27) {
		param -= 13;
		reg = kParamFields[param].registerBase + channel;
	} else {
		return;
	}
	if (!_regCache)
		return;
	const ParamField &field = kParamFields[param];
	if (field.inversion)
		value = field.inversion - value;
	// Loudness 48 is stored as 63 - 48 = 15 while the key-scale bits stay. The value is not
	// masked, so it must already fit its field.
	adlib_write_reg(reg, (byte)((_regCache[reg] & ~field.mask) | ((uint32)value << field.shift)));
}

int MidiDriver_ADLIB::adlib_read_param(int channel, byte param) {
	assert(channel >= 0 && channel < 9);
	// The centre values adlib_set_param() subtracts, not the current pitch: an effect starting
	// from them begins with no offset.
	if (param == 28)
		return 15;
	if (param == 29)
		return 383;
	byte reg;
	if (param <= 12) {
		reg = kParamFields[param].registerBase + kCarrierOffset[channel];
	} else if (param <= 25) {
		param -= 13;
		reg = kParamFields[param].registerBase + kModulatorOffset[channel];
	} else if (param <= 27) {
		param -= 13;
		reg = kParamFields[param].registerBase + channel;
	} else {
		return 0;
	}
	if (!_regCache)
		return 0;
	const ParamField &field = kParamFields[param];
	int value = (_regCache[reg] & field.mask) >> field.shift;
	if (field.inversion)
		value = field.inversion - value;
	return value;
}

void MidiDriver_ADLIB::adlib_setup_channel(int channel, const AdlibInstrument &instr, byte loudness1, byte loudness2) {
	assert(channel >= 0 && channel < 9);
	byte mod = kModulatorOffset[channel];
	adlib_write_reg(0x20 + mod, instr.modCharacteristic);
	// Filling the low six bits first makes the subtraction give 63 - loudness without borrowing
	// from the key-scale bits. Loudness must be 0..63.
	adlib_write_reg(0x40 + mod, (instr.modScalingOutputLevel | 0x3F) - loudness1);
	// Instruments store envelope values complemented, matching the inversion of 15 in the
	// parameter table.
	adlib_write_reg(0x60 + mod, ~instr.modAttackDecay);
	adlib_write_reg(0x80 + mod, ~instr.modSustainRelease);
	adlib_write_reg(0xE0 + mod, instr.modWaveformSelect);

	byte car = kCarrierOffset[channel];
	adlib_write_reg(0x20 + car, instr.carCharacteristic);
	adlib_write_reg(0x40 + car, (instr.carScalingOutputLevel | 0x3F) - loudness2);
	adlib_write_reg(0x60 + car, ~instr.carAttackDecay);
	adlib_write_reg(0x80 + car, ~instr.carSustainRelease);
	adlib_write_reg(0xE0 + car, instr.carWaveformSelect);

	adlib_write_reg(0xC0 + channel, instr.feedback);
}

void MidiDriver_ADLIB::adlib_note_on(int channel, int note, int mod) {
	assert(channel >= 0 && channel < 9);
	int code = note * 128 + mod;
	_curNote[channel] = code;
	adlib_play_note(channel, code + _pitchOffset[channel]);
}

void MidiDriver_ADLIB::adlib_note_on_ex(int channel, int note, int mod) {
	assert(channel >= 0 && channel < 9);
	int code = note * 128 + mod;
	_curNote[channel] = code;
	// Drops the offset a pitch effect left on this channel during an earlier note.
	_pitchOffset[channel] = 0;
	adlib_play_note(channel, code);
}

void MidiDriver_ADLIB::adlib_play_note(int channel, int code) {
	assert(channel >= 0 && channel < 9);
	if (!_regCache)
		return;
	int i = (code >> 7) - 4;
	if (i > 127)
		i = 0;
	// Below MIDI note 4 the table has no entries: play such notes as note 4.
	if (i < 0) {
		i = 0;
		code = 4 << 7;
	}
	int block = i / 12;
	if (block > 7)
		block = 7;
	int step = i % 12 + 3;

	byte oldValue = _regCache[0xB0 + channel];
	// While a key is held, a small slide over an octave edge keeps the old block and uses the
	// table's outer rows. From block 4, a move to block 5 step 3 becomes block 4 step 15, the same
	// pitch without a block jump.
	if (oldValue & 0x20) {
		int oldBlock = (oldValue >> 2) & 7;
		if (block > oldBlock && step < 6) {
			step += 12;
			block--;
		} else if (block < oldBlock && step > 11) {
			step -= 12;
			block++;
		}
	}

	adlib_write_reg(0xA0 + channel, kFnumTable[step][(code >> 4) & 7]);
	adlib_write_reg(0xB0 + channel, (byte)((block << 2) | 0x20));
}

// Voices.

AdlibVoice *MidiDriver_ADLIB::allocate_voice(byte priority) {
	AdlibVoice *best = nullptr;
	for (int i = 0; i < kNumVoices; i++) {
		if (++_voiceIndex >= kNumVoices)
			_voiceIndex = 0;
		AdlibVoice *voice = &_voices[_voiceIndex];
		if (!voice->part)
			return voice;
		// New voices go to the head of a part's list, so one without a successor is that part's
		// oldest note.
		if (!voice->next && voice->part->_priority <= priority) {
			priority = voice->part->_priority;
			best = voice;
		}
	}
	if (_smallHeaderMode)
		return nullptr;
	if (best)
		voiceOff(best);
	return best;
}

void MidiDriver_ADLIB::linkVoice(AdlibPart *part, AdlibVoice *voice) {
	voice->part = part;
	voice->prev = nullptr;
	voice->next = part->_voice;
	if (part->_voice)
		part->_voice->prev = voice;
	part->_voice = voice;
}

// Frees the voice at once, though the chip may still sound its release. A null part marks a voice
// as free, and onTimer() skips it, effects included.
void MidiDriver_ADLIB::voiceOff(AdlibVoice *voice) {
	adlib_key_off(voice->channel);
	AdlibPart *part = voice->part;
	if (voice->next)
		voice->next->prev = voice->prev;
	if (voice->prev)
		voice->prev->next = voice->next;
	else if (part)
		part->_voice = voice->next;
	voice->next = voice->prev = nullptr;
	voice->part = nullptr;
}

byte MidiDriver_ADLIB::partScaledLoudness(const AdlibPart *part, int loudness) const {
	// Loudness 63 at volume 64 uses column 16: (63 * 17) >> 5 = 33, which the curve turns into 49.
	return kLoudnessCurve[scale_by_lookup(loudness, part->_volume >> 2)];
}

void MidiDriver_ADLIB::part_key_on(AdlibPart *part, const AdlibInstrument &instr, byte note, byte velocity) {
	AdlibVoice *voice = allocate_voice(part->_priority);
	if (!voice)
		return;
	// Linking comes first because voiceKeyOn() reads the part through the voice. When no voice was
	// found, the note is dropped silently.
	linkVoice(part, voice);
	voiceKeyOn(voice, instr, note, velocity);
}

void MidiDriver_ADLIB::partKeyOff(AdlibPart *part, byte note) {
	AdlibVoice *voice = part->_voice;
	while (voice) {
		AdlibVoice *next = voice->next;
		// Ends every voice playing this note, so a key struck twice does not leave one hanging.
		// With the pedal down they are only marked, and sustain(false) ends them.
		if (voice->note == note) {
			if (part->_pedal)
				voice->waitingForPedal = 1;
			else
				voiceOff(voice);
		}
		voice = next;
	}
}

void MidiDriver_ADLIB::voiceKeyOn(AdlibVoice *voice, const AdlibInstrument &instr, byte note, byte velocity) {
	AdlibPart *part = voice->part;
	// With this connection bit set, both operators are heard directly; otherwise the modulator
	// only shapes the carrier.
	voice->twoOperators = instr.feedback & 1;
	voice->note = note;
	voice->waitingForPedal = 0;
	voice->duration = (int16)(instr.duration * 63);

	int velocityIndex = velocity >> 1;
	// The upper six bits of the waveform byte are velocity sensitivity. Velocity 100 gives index
	// 50; with sensitivity 15 that adds (50 * 16) >> 5 = 25 to the base level. The sum can pass 63
	// and is capped below.
	int loudness1 = (instr.modScalingOutputLevel & 0x3F) + scale_by_lookup(velocityIndex, instr.modWaveformSelect >> 2);
	int loudness2 = (instr.carScalingOutputLevel & 0x3F) + scale_by_lookup(velocityIndex, instr.carWaveformSelect >> 2);
	voice->loudness1 = (byte)(loudness1 > 63 ? 63 : loudness1);
	voice->loudness2 = (byte)(loudness2 > 63 ? 63 : loudness2);
	if (_smallHeaderMode) {
		// Here the level is an attenuation and velocity is ignored. adlib_setup_channel() inverts
		// it again, so the instrument's level byte reaches the chip unchanged.
		voice->loudness1 = 63 - (instr.modScalingOutputLevel & 0x3F);
		voice->loudness2 = 63 - (instr.carScalingOutputLevel & 0x3F);
	}

	byte chipLoudness1 = voice->loudness1;
	byte chipLoudness2 = voice->loudness2;
	if (!_smallHeaderMode) {
		chipLoudness2 = partScaledLoudness(part, voice->loudness2);
		if (voice->twoOperators)
			chipLoudness1 = partScaledLoudness(part, voice->loudness1);
	}
	// Operators are loaded before the key goes on, so the attack uses the new envelope. Effects
	// start last because they read their starting values from these registers.
	adlib_setup_channel(voice->channel, instr, chipLoudness1, chipLoudness2);
	adlib_note_on_ex(voice->channel, part->_transpose + note, part->_detune + ((part->_pitchBend * part->_pitchBendFactor) >> 6));

	if (instr.flagsA & 0x80)
		startEffect(voice, voice->effectA, voice->targetA, instr.flagsA, instr.extraA);
	else
		voice->effectA.stage = 0;
	if (instr.flagsB & 0x80)
		startEffect(voice, voice->effectB, voice->targetB, instr.flagsB, instr.extraB);
	else
		voice->effectB.stage = 0;
}

// Effects.

byte MidiDriver_ADLIB::randomByte() {
	byte b = _randomByte;
	// A shift register with feedback. From a nonzero seed it never reaches zero, where it would
	// stick.
	_randomByte = b >> 1;
	if (b & 1)
		_randomByte ^= 0xB8;
	return _randomByte;
}

int MidiDriver_ADLIB::random_scale(int x) {
	return (x * randomByte()) >> 8;
}

void MidiDriver_ADLIB::startEffect(AdlibVoice *voice, AdlibEffect &effect, AdlibEffectTarget &target, byte flags, const byte *params) {
	AdlibPart *part = voice->part;
	target.value = 0;
	target.depthFromWheel = flags & 0x40;
	effect.loop = flags & 0x20;
	target.retrigger = flags & 0x10;
	target.param = kEffectTargets[flags & 0x0F].param;
	effect.maximum = kEffectTargets[flags & 0x0F].maximum;
	effect.timeScale = 31;
	effect.depthScale = target.depthFromWheel ? (part->_modWheel >> 2) : 31;

	// The start value is the point the effect moves around. Loudness comes from the voice, since
	// the register may hold a volume-scaled value that would then be scaled twice.
	switch (target.param) {
	case 0:
		effect.startValue = voice->loudness2;
		break;
	case 13:
		effect.startValue = voice->loudness1;
		break;
	case 30:
		effect.startValue = 31;
		target.other->depthScale = 0;
		break;
	case 31:
		effect.startValue = 0;
		target.other->timeScale = 0;
		break;
	default:
		effect.startValue = (int16)adlib_read_param(voice->channel, target.param);
		break;
	}

	effect.stage = 1;
	// In small-header mode the effect runs on absolute values, starting from the present one;
	// otherwise it runs on offsets from the start value.
	if (_smallHeaderMode) {
		effect.current = effect.startValue;
		effect.startValue = 0;
	} else {
		effect.current = 0;
	}
	effect.lastDepthScale = 31;
	// Zero lets the effect run without a time limit. At 17 per tick, a parameter of 10 gives 630
	// and ends on the 38th tick.
	effect.length = (int16)(params[0] * 63);
	effect.stageTimes[0] = params[1];
	effect.stageLevels[0] = params[2];
	effect.stageTimes[1] = params[3];
	effect.stageLevels[1] = params[4];
	effect.stageTimes[2] = params[5];
	// The third stage is a hold, so the parameters carry a time for it but no level.
	effect.stageLevels[2] = 0;
	effect.stageTimes[3] = params[6];
	effect.stageLevels[3] = params[7];
	setupStage(effect);
}

void MidiDriver_ADLIB::setupStage(AdlibEffect &effect) {
	int s = effect.stage - 1;
	byte timeIndex = effect.stageTimes[s];
	// Time indexes past the step-count table take its slowest entry.
	int t = kEffectStepCounts[CLIP<int>(scale_by_lookup(timeIndex & 0x7F, effect.timeScale), 0, 31)];
	// Bit 7 asks for a random share of the time; the result is held to at least 1 because it
	// divides the change below.
	if (timeIndex & 0x80)
		t = random_scale(t);
	if (t < 1)
		t = 1;
	effect.stepTotal = effect.stepsLeft = (uint16)t;

	int change = 0;
	if (effect.stage != 3) {
		byte level = effect.stageLevels[s];
		// A level of 31 means no offset, higher rises and lower falls: 46 with a maximum of 63
		// gives (63 * 16) >> 5 = 31. The limits below keep start plus offset within 0..maximum.
		int v = scaleByLookup(effect.maximum, (level & 0x7F) - 31);
		if (level & 0x80)
			v = random_scale(v);
		if (v + effect.startValue > effect.maximum)
			v = effect.maximum - effect.startValue;
		else if (v + effect.startValue < 0)
			v = -effect.startValue;
		change = v - effect.current;
	}
	// Splits the change into whole steps and a remainder spread over the stage, so it lands
	// exactly on its goal. A change of 10 in 4 ticks has whole 2 and fraction 2, and moves 2, 3,
	// 2, 3.
	effect.stepWhole = (int16)(change / t);
	effect.stepSign = change < 0 ? -1 : 1;
	effect.stepFraction = (uint16)((change < 0 ? -change : change) % t);
	effect.fractionCounter = 0;
}

// Advances one tick and returns bit 0 when the scaled value changed and bit 1 when the effect
// looped. Running out of length stops it and leaves the parameter where it was.
int MidiDriver_ADLIB::effectTick(AdlibEffect &effect, AdlibEffectTarget &target) {
	int result = 0;
	if (effect.length) {
		effect.length -= 17;
		if (effect.length <= 0) {
			effect.stage = 0;
			return 0;
		}
	}

	int next = effect.current + effect.stepWhole;
	effect.fractionCounter += effect.stepFraction;
	if (effect.fractionCounter >= effect.stepTotal) {
		effect.fractionCounter -= effect.stepTotal;
		next += effect.stepSign;
	}

	if (next != effect.current || effect.depthScale != effect.lastDepthScale) {
		effect.current = (int16)next;
		effect.lastDepthScale = effect.depthScale;
		int value = scaleByLookup(effect.current, effect.lastDepthScale);
		if (value != target.value) {
			target.value = (int16)value;
			result |= 1;
		}
	}

	// A new stage starts from the current value, also after a loop, so there is no jump. An effect
	// that ends still returns its last change.
	if (!--effect.stepsLeft) {
		effect.stage++;
		if (effect.stage > 4) {
			if (!effect.loop) {
				effect.stage = 0;
				return result;
			}
			effect.stage = 1;
			result |= 2;
		}
		setupStage(effect);
	}
	return result;
}

void MidiDriver_ADLIB::applyEffect(AdlibVoice *voice, AdlibEffectTarget &target, AdlibEffect &effect, int result) {
	if (result & 1) {
		int value = effect.startValue + target.value;
		switch (target.param) {
		case 0:
			// Stored back unscaled, so a volume change during the effect scales the loudness it
			// has reached.
			voice->loudness2 = (byte)CLIP<int>(value, 0, 63);
			adlib_set_param(voice->channel, 0, _smallHeaderMode ? voice->loudness2 : partScaledLoudness(voice->part, voice->loudness2));
			break;
		case 13:
			voice->loudness1 = (byte)CLIP<int>(value, 0, 63);
			adlib_set_param(voice->channel, 13, (voice->twoOperators && !_smallHeaderMode) ? partScaledLoudness(voice->part, voice->loudness1) : voice->loudness1);
			break;
		case 30:
			target.other->depthScale = (byte)target.value;
			break;
		case 31:
			target.other->timeScale = (byte)target.value;
			break;
		default:
			adlib_set_param(voice->channel, target.param, value);
			break;
		}
	}
	// Retriggering happens on a loop, after the new value is in place, so the restarted envelope
	// begins with it.
	if ((result & 2) && target.retrigger)
		adlib_key_onoff(voice->channel);
}

// The caller owns the driver and must open() it before it can sound.
MidiDriver *createAdlibMidiDriver(Audio::Mixer *mixer) {
	return new MidiDriver_ADLIB(mixer);
}
