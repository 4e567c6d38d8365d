// One music channel played on the emulated OPL2 chip, with the instrument, frequency and
// level tables the AdLib music file carries.
#include "sky/adlibchannel.h"

#include "common/debug.h"
#include "sky/sky.h"
#include "sound/fmopl.h"

namespace Sky {

namespace {

struct AdlibTables {
	uint32 version;
	uint16 instrumentTableAt; // holds the offset of the note-to-instrument table
	uint16 frequencyTable;
	uint16 operatorTable;
	uint16 levelTable;
	uint16 registerCache;
};

const AdlibTables kTables[] = {
    {109, 4612, 2152, 3688, 3706, 3965},
    {267, 4603, 2036, 3572, 3590, 3925},
    {0, 4613, 2046, 3582, 3600, 3935} // every other version
};

} // End of anonymous namespace

AdlibChannel::AdlibChannel(FmOplChip *opl, const MusicData &data, uint16 startOfData)
    : ChannelBase("AdlibChannel", data, startOfData), _opl(opl), _channelVolume(256), _oplChannel(0), _lastNote(0),
      _keyReg(0), _opOffset1(0), _opOffset2(0), _instrument(kNoInstrument),
      _instrumentNumber(255), _volume(127), _instrumentByNote(0), _pitchScale(2), _pitchOffset(0), _frequency(0) {
	const AdlibTables *t = &kTables[ARRAYSIZE(kTables) - 1];
	for (const AdlibTables &candidate : kTables)
		if (candidate.version == SkyEngine::_systemVars.gameVersion) {
			t = &candidate;
			break;
		}
	_instrumentTable = _data.u16le(t->instrumentTableAt);
	_frequencyTable = t->frequencyTable;
	_operatorTable = t->operatorTable;
	_levelTable = t->levelTable;
	_registerCache = t->registerCache;
}

byte AdlibChannel::instrumentByte(uint32 index) const {
	return _instrument == kNoInstrument ? 0 : _data.u8(_instrument + index);
}

void AdlibChannel::setRegister(uint8 reg, uint8 value) {
	const uint32 cached = _registerCache + reg;
	if (_data.holds(cached) && _data.u8(cached) == value)
		return;
	_data.write8(cached, value);
	oplWriteRegister(_opl, reg, value);
}

void AdlibChannel::noteOff() {
	if (!(_keyReg & 0x20))
		return;
	_keyReg &= ~0x20;
	setRegister((uint8)(0xB0 | _oplChannel), _keyReg);
}

void AdlibChannel::runEvent(byte event, uint8 &tempo) {
	if (_overrun)
		return;
	if (event < 0x80) {
		_lastNote = event;
		noteOff();
		if (_instrument != kNoInstrument || _instrumentByNote)
			playNote(event);
		else
			nextByte();
		return;
	}
	if (event < 0x90) {
		_oplChannel = event & 15;
		_opOffset1 = _data.u8(_operatorTable + 2 * _oplChannel);
		_opOffset2 = _data.u8(_operatorTable + 2 * _oplChannel + 1);
		return;
	}
	if (event == 0xFF)
		return;
	if (event >= 0xA0)
		event = (byte)(0x90 + (event & 15));

	switch (event) {
	case 0x90:
		if (nextByte() == _lastNote)
			noteOff();
		break;
	case 0x91:
		noteOff();
		_running = 0;
		break;
	case 0x92:
		_volume = 127;
		_pitchOffset = 64;
		_instrumentNumber = nextByte();
		_instrument = _instrumentTable + 128 + 16 * (uint32)_instrumentNumber;
		setupInstrument();
		break;
	case 0x93:
		tempo = nextByte();
		break;
	case 0x95:
		_pitchOffset = nextByte();
		if (_keyReg & 0x20) {
			_frequency = noteFrequency((uint8)(_lastNote + instrumentByte(8) - 24));
			setRegister((uint8)(0xA0 | _oplChannel), (uint8)(_frequency & 0xFF));
			_keyReg = (uint8)((_frequency >> 8) | 0x20);
			setRegister((uint8)(0xB0 | _oplChannel), _keyReg);
		}
		break;
	case 0x96:
		_volume = nextByte();
		break;
	case 0x97:
		_instrumentByNote = nextByte();
		break;
	case 0x98:
		_position = _loopStart;
		break;
	case 0x99:
		noteOff();
		break;
	case 0x9C:
		_loopStart = _position;
		break;
	case 0x94:
	case 0x9A:
	case 0x9B:
	case 0x9D:
		error("Channel: dummy music routine 0x%02X was called", event);
	default:
		error("Channel: Not existent routine 0x%02X was called", event);
	}
}

void AdlibChannel::setupInstrument() {
	static const uint8 kGroups[4][3] = {{0x60, 0, 1}, {0x80, 2, 3}, {0xE0, 6, 7}, {0x20, 4, 5}};
	for (const uint8 *g : kGroups) {
		setRegister((uint8)(g[0] + _opOffset1), instrumentByte(g[1]));
		setRegister((uint8)(g[0] + _opOffset2), instrumentByte(g[2]));
	}
	setRegister((uint8)(0xC0 | _oplChannel), instrumentByte(9));
}

uint16 AdlibChannel::noteFrequency(uint8 note) const {
	int32 offset = (int32)_pitchOffset - 64;
	if (offset > 62)
		offset++;
	const int16 position = (int16)(note * 64 + offset * _pitchScale);
	const int32 octave = position / 768;
	const int32 step = position % 768;
	const uint16 entry = _data.u16le((uint32)((int32)_frequencyTable + 2 * step));
	if (step >= 448 || octave > 0)
		return (uint16)((octave - 1) * 1024 + (entry & 2047));
	return (uint16)((int16)entry >> 1);
}

void AdlibChannel::playNote(uint8 note) {
	if (_instrumentByNote) {
		const uint8 number = _data.u8(_instrumentTable + note);
		if (number != _instrumentNumber) {
			_instrumentNumber = number;
			_instrument = _instrumentTable + 128 + 16 * (uint32)number;
			setupInstrument();
		}
		note = instrumentByte(8);
	} else {
		note = (uint8)(note + instrumentByte(8) - 24);
	}
	_frequency = noteFrequency(note);
	setRegister((uint8)(0xA0 | _oplChannel), (uint8)(_frequency & 0xFF));
	_keyReg = (uint8)((_frequency >> 8) | 0x20);
	setRegister((uint8)(0xB0 | _oplChannel), _keyReg);
	setupChannelVolume(nextByte());
}

void AdlibChannel::setupChannelVolume(uint8 volume) {
	const uint32 scale = (uint32)(_volume + 1) * 2;
	const uint32 level2 =
	    (((((uint32)instrumentByte(11) + 1) * (volume + 1) * 2) & 0xFFFF) * scale >> 8) * _channelVolume >> 16;
	setRegister((uint8)(0x40 + _opOffset2), (uint8)(levelOf(level2) | (instrumentByte(12) << 6)));
	uint32 level1;
	if (instrumentByte(9) & 1)
		level1 = (((((uint32)instrumentByte(10) + 1) * (volume + 1) * 2) & 0xFFFF) * scale >> 8) *
		             (_channelVolume & 0xFF) >>
		         16;
	else
		level1 = instrumentByte(10);
	setRegister((uint8)(0x40 + _opOffset1), (uint8)(levelOf(level1) | ((instrumentByte(12) << 2) & 0xC0)));
}

} // End of namespace Sky
