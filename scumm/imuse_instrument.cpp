// iMUSE instruments: programs, AdLib definitions and Roland MT-32 timbres, each able to
// send itself to a MIDI channel of whichever output the game plays on.
#include "scumm/imuse_internal.h"

#include "common/debug.h"

#include <cstring>

namespace Scumm {

namespace {

// Builds, copies and transmits the three kinds of instrument. A setter on Instrument clears the
// old record before it allocates a new one, and sending then goes through the virtual
// InstrumentInternal interface. The flag below is shared by all instruments and decides what goes
// out: a program number is mapped when it was written for the other kind of output, and a Roland
// timbre goes out as SysEx or as a GM program found by its name. The Roland constructor already
// reads the flag, so it has to be set before instruments are built.
bool g_nativeMT32 = false;

const uint32 kTypeADL = 0x41444C20; // 'ADL '

struct RolandEquivalent {
	const char name[11];
	byte program;
};

const RolandEquivalent kRolandToGM[] = {
	{ "badspit   ", 62 }, { "Big Drum  ", 116 }, { "burp      ", 58 }, { "foghorn   ", 60 },
	{ "glop      ", 39 }, { "LeshBass  ", 33 }, { "ML explosn", 127 }, { "ReggaeBass", 32 },
	{ "rumble    ", 89 }, { "SdTrk Bend", 97 }, { "spitting  ", 62 }, { "Swell 1   ", 95 },
	{ "Swell 2   ", 95 }, { "thnderclap", 127 }
};

// The GM program of a timbre name, 255 when it has none. Shorter names count as padded.
byte gmEquivalent(const char *name) {
	// There is no terminator because exactly 10 bytes are compared: "glop" gets six spaces and
	// gives 39, while an empty name becomes ten spaces and gives 255.
	char padded[10];
	size_t len = strnlen(name, 10);
	memset(padded, ' ', sizeof(padded));
	memcpy(padded, name, len);
	for (const RolandEquivalent &e : kRolandToGM) {
		if (!memcmp(e.name, padded, 10))
			return e.program;
	}
	return 255;
}

} // End of anonymous namespace

void Instrument::nativeMT32(bool native) {
	g_nativeMT32 = native;
}

bool Instrument::isNativeMT32() {
	return g_nativeMT32;
}

void Instrument::clear() {
	delete _instrument;
	_instrument = nullptr;
	_type = itNone;
}

void Instrument::setProgram(byte program, bool mt32) {
	clear();
	if (program >= 128)
		return;
	_type = itProgram;
	_instrument = new Instrument_Program(program, mt32);
}

void Instrument::setAdlib(const byte *data) {
	clear();
	if (!data)
		return;
	_type = itAdlib;
	_instrument = new Instrument_Adlib(data);
}

void Instrument::setRoland(const byte *data, uint32 available, bool loaded) {
	clear();
	if (!data)
		return;
	_type = itRoland;
	_instrument = new Instrument_Roland(data, available, loaded);
}

void Instrument::copyTo(Instrument *dest) const {
	if (_instrument)
		_instrument->copyTo(dest);
	else
		dest->clear();
}

Instrument_Program::Instrument_Program(byte program, bool mt32) : _program(program), _mt32(mt32) {
	if (program >= 128)
		_program = 255;
}

void Instrument_Program::send(MidiChannel *mc) {
	if (_program >= 128)
		return;
	byte program = _program;
	if (_mt32 != g_nativeMT32)
		program = g_nativeMT32 ? MidiDriver::generalMidiToMt32[program] : MidiDriver::mt32ToGeneralMidi[program];
	// A mapped value of 128 or more sends nothing, so the channel keeps the program it had.
	if (program < 128)
		mc->programChange(program);
}

bool Instrument_Program::isValid() {
	if (_program >= 128)
		return false;
	if (g_nativeMT32 || _mt32 == g_nativeMT32)
		return MidiDriver::generalMidiToMt32[_program] < 128;
	return MidiDriver::mt32ToGeneralMidi[_program] < 128;
}

Instrument_Adlib::Instrument_Adlib(const byte *data) {
	memcpy(_data, data, sizeof(_data));
}

void Instrument_Adlib::send(MidiChannel *mc) {
	mc->sendCustomInstrument(kTypeADL, _data);
}

Instrument_Roland::Instrument_Roland(const byte *data, uint32 available, bool loaded) {
	// Zeroing first keeps the bytes past a short message defined, the name included.
	memset(_data, 0, sizeof(_data));
	memcpy(_data, data, available < sizeof(_data) ? available : sizeof(_data));
	// The timbre's first 10 bytes, after the 7-byte header, are its name.
	memcpy(_name, _data + 7, 10);
	_name[10] = 0;
	if (!g_nativeMT32 && gmEquivalent(_name) >= 128) {
		if (loaded)
			debug(2, "MT-32 custom instrument \"%s\" not supported", _name);
		else
			warning("MT-32 instrument \"%s\" not supported yet", _name);
		// An empty name marks the timbre as unplayable on this output; isValid() and send() test
		// its first byte.
		_name[0] = 0;
	}
}

bool Instrument_Roland::isValid() {
	return g_nativeMT32 ? true : _name[0] != 0;
}

void Instrument_Roland::send(MidiChannel *mc) {
	if (g_nativeMT32) {
		if (mc->getNumber() > 8)
			return;
		_data[1] = mc->getNumber();
		// The timbre temporary area of that part.
		_data[4] = 0x02;
		_data[5] = 0x00;
		_data[6] = 0x00;
		// The address has just been rewritten, so the checksum over bytes 4 to 252 is made anew.
		// Sum and checksum together must end in seven zero bits: a sum of 0x85 gives 0x7B, in all
		// 0x100.
		byte sum = 0;
		for (int i = 4; i < 253; i++)
			sum += _data[i];
		_data[253] = (byte)((0 - sum) & 0x7F);
		mc->device()->sendSysEx(_data, 254);
	} else {
		byte program = gmEquivalent(_name);
		if (_name[0] && program < 128)
			mc->programChange(program);
	}
}

} // End of namespace Scumm
