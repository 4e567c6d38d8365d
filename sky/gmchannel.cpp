// One music channel played as MIDI messages on a General MIDI or MT-32 device.
#include "sky/gmchannel.h"

#include "common/debug.h"
#include "sound/mididrv.h"

namespace Sky {

// Turns the byte code of one music channel into MIDI messages, with status and channel in the low
// byte and the data bytes above it. runEvent decodes one event, pulls its operands with nextByte
// and hands the result to send. The volume has two factors, one from the byte code and one from
// applyVolume, which sendVolume multiplies.
GmChannel::GmChannel(const MusicData &data, uint16 startOfData, MidiDriver *driver, const byte *programMap,
                     const byte *velocityMap)
    : ChannelBase("GmChannel", data, startOfData), _programMap(programMap), _velocityMap(velocityMap),
      _midiDrv(driver), _musicVolume(127), _midiChannel(0), _lastNote(0), _channelVolume(255) {
}

void GmChannel::send(uint32 message) {
	_midiDrv->send(message);
}

void GmChannel::sendVolume() {
	// Controller 7 is the channel volume: 100 at music volume 127 sends 100 * 127 >> 7 = 99.
	send(0xB0 | _midiChannel | (7 << 8) | ((((uint32)_channelVolume * _musicVolume) >> 7) & 0xFF) << 16);
}

void GmChannel::applyVolume(uint16 volume) {
	// Nonzero volumes are squeezed into the upper range, 1 giving 43 and 127 giving 127, while 0
	// stays silent.
	_musicVolume = volume == 0 ? 0 : (uint16)((2 * volume) / 3 + 43);
	if (_channelVolume != 255)
		sendVolume();
}

void GmChannel::noteOff() {
	send(0x79007BB0 | _midiChannel);
	send(0x4000E0 | _midiChannel);
}

void GmChannel::runEvent(byte event, uint8 &tempo) {
	if (_overrun)
		return;
	if (event < 0x80) {
		byte velocity = nextByte();
		if (_velocityMap)
			velocity = _velocityMap[velocity & 0x7F];
		send(0x90 | _midiChannel | ((uint32)event << 8) | ((uint32)velocity << 16));
		_lastNote = event;
		return;
	}
	if (event < 0x90) {
		_midiChannel = event & 15;
		return;
	}
	if (event == 0xFF)
		return;
	// Codes from 0xA0 up fold onto 0x90 to 0x9F, so 0xA1 acts as 0x91.
	if (event >= 0xA0)
		event = (byte)(0x90 + (event & 15));

	switch (event) {
	case 0x90:
		// A note on with velocity 0 is MIDI's other form of note off.
		send(0x90 | _midiChannel | ((uint32)nextByte() << 8));
		break;
	case 0x91:
		noteOff();
		_running = 0;
		break;
	case 0x92: {
		byte program = nextByte();
		if (_programMap)
			program = _programMap[program & 0x7F];
		send(0xC0 | _midiChannel | ((uint32)program << 8));
		break;
	}
	case 0x93:
		tempo = nextByte();
		break;
	case 0x95:
		send(0xE0 | _midiChannel | ((uint32)nextByte() << 16));
		break;
	case 0x96:
		_channelVolume = nextByte();
		sendVolume();
		break;
	case 0x98:
		_position = _loopStart;
		break;
	case 0x99:
		send(0x90 | _midiChannel | ((uint32)_lastNote << 8));
		break;
	case 0x9B:
		send(0xB0 | _midiChannel | (10 << 8) | ((uint32)nextByte() << 16));
		break;
	case 0x9C:
		_loopStart = _position;
		break;
	case 0x9D: {
		// Two locals fix the read order, which C++ leaves open within one expression.
		const byte controller = nextByte();
		const byte value = nextByte();
		send(0xB0 | _midiChannel | ((uint32)controller << 8) | ((uint32)value << 16));
		break;
	}
	case 0x94:
	case 0x97:
	case 0x9A:
		error("Channel: dummy music routine 0x%02X was called", event);
	default:
		error("Channel: Not existent routine 0x%02X was called", event);
	}
}

} // End of namespace Sky
