// MIDI driver defaults, the driver table and selection, program maps, and the emulated-driver timer.
#include "sound/mididrv.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/str.h"
#include "sound/mixer.h"

#include <strings.h>

namespace {

// Picks a music driver from the configuration and the caller's flags, supplies default behaviour
// for MIDI drivers, and times drivers that synthesize their own sound. For the latter, readBuffer
// renders up to the next tick, runs the timer callback and the driver's own tick, and repeats
// until the buffer is full, so music time follows the samples produced. open computes the tick
// length and must come before the first readBuffer, whose loop would otherwise never move on. The
// table below ends at its null name.
const MidiDriverDescription kMidiDrivers[] = {
	{ "auto", "Default", kMidiDriverAuto },
	{ "null", "No music", kMidiDriverNull },
	{ "seq", "SEQ", kMidiDriverSeq },
	{ "adlib", "Adlib", kMidiDriverAdlib },
	{ "towns", "FM Towns", kMidiDriverTowns },
	{ "pcspk", "PC Speaker", kMidiDriverPCSpeaker },
	{ "pcjr", "IBM PCjr", kMidiDriverPCjr },
	{ "mt32", "MT-32", kMidiDriverMT32 },
	{ nullptr, nullptr, 0 }
};

} // End of anonymous namespace

// An MT-32 program to the General MIDI program that stands in for it.
const byte MidiDriver::mt32ToGeneralMidi[128] = {
	  0,   1,   0,   2,   4,   4,   5,   3,  16,  17,  18,  16,  16,  19,  20,  21,
	  6,   6,   6,   7,   7,   7,   8, 112,  62,  62,  63,  63,  38,  38,  39,  39,
	 88,  95,  52,  98,  97,  99,  14,  54, 102,  96,  53, 102,  81, 100,  14,  80,
	 48,  48,  49,  45,  41,  40,  42,  42,  43,  46,  45,  24,  25,  28,  27, 104,
	 32,  32,  34,  33,  36,  37,  35,  35,  79,  73,  72,  72,  74,  75,  64,  65,
	 66,  67,  71,  71,  68,  69,  70,  22,  56,  59,  57,  57,  60,  60,  58,  61,
	 61,  11,  11,  98,  14,   9,  14,  13,  12, 107, 107,  77,  78,  78,  76,  76,
	 47, 117, 127, 118, 118, 116, 115, 119, 115, 112,  55, 124, 123,   0,  14, 117
};

// A General MIDI program to the closest MT-32 preset; 128 where the MT-32 has none
// (reverse cymbal, fret noise, breath noise, seashore, helicopter, applause, gunshot).
const byte MidiDriver::generalMidiToMt32[128] = {
	// Pianos, chromatic percussion
	  0,   1,   2,   7,   4,   5,  16,  19,  22, 101,  23,  97, 104, 103, 102, 105,
	// Organs, guitars
	  8,   9,  10,  12,  14,  15,  87,  15,  59,  60,  61,  62,  61,  62,  62,  60,
	// Basses, strings
	 64,  66,  67,  70,  68,  69,  28,  29,  53,  52,  54,  56,  49,  51,  57, 112,
	// Ensembles, brass
	 48,  50,  50,  36,  34,  42,  39, 122,  88,  90,  94,  89,  92,  95,  24,  26,
	// Reeds, pipes
	 78,  79,  80,  81,  84,  85,  86,  82,  74,  73,  76,  77, 110, 107, 108,  72,
	// Synth leads and pads
	 47,  44, 111,  47,  62,  39,  47,  28,  32,  37,  26,  34,  49,  46,  34,  33,
	// Synth effects, ethnic
	 41,  36,  35,  37,  45,  39,  43,  40,  63,  60, 105, 105, 104, 106,  52,  84,
	// Percussive, sound effects
	 23, 116,  99, 118, 117, 113, 115, 128, 128, 128, 128, 124, 123, 128, 128, 128
};

// Both names are bound to the same table without a copy and keep the array type, so sizeof still
// covers all 128 entries.
const byte (&mt32ToGmProgramMap)[128] = MidiDriver::mt32ToGeneralMidi;
const byte (&mt32ToGm)[128] = MidiDriver::mt32ToGeneralMidi;

uint32 MidiDriver::property(int, uint32) {
	return 0;
}

// Controllers 101 and 100 select registered parameter 0, the bend range; 6 sets semitones and 38
// cents. Selecting 127/127 at the end keeps later data entry messages from altering the range.
// Messages are packed status first: channel 2 with range 12 sends 0x0C06B2.
void MidiDriver::setPitchBendRange(byte channel, uint range) {
	uint32 status = 0xB0 | (channel & 0x0F);
	send(status | (101 << 8) | (0 << 16));
	send(status | (100 << 8) | (0 << 16));
	send(status | (6 << 8) | ((range & 0xFF) << 16));
	send(status | (38 << 8) | (0 << 16));
	send(status | (101 << 8) | (127 << 16));
	send(status | (100 << 8) | (127 << 16));
}

void MidiDriver::sendSysEx(const byte *, uint16) {
}

void MidiDriver::sendCustomInstrument(byte, uint32, const byte *) {
}

void MidiDriver::metaEvent(byte, byte *, uint16) {
}

const MidiDriverDescription *MidiDriver::getAvailableMidiDrivers() {
	return kMidiDrivers;
}

// Matches the short name without regard to case. An empty or unknown name gives -1, which leaves
// the choice to the caller.
int MidiDriver::parseMusicDriver(const Common::String &name) {
	if (name.isEmpty())
		return -1;
	for (const MidiDriverDescription *md = kMidiDrivers; md->name; md++) {
		if (!strcasecmp(md->name, name.c_str()))
			return md->id;
	}
	return -1;
}

// The checks form a chain in which each works on the result of the one before, so their order
// matters. With "mt32" configured and only kMidiFlagPCSpeaker given, the id goes to Towns, then
// Adlib, then PCjr, where it stays.
int MidiDriver::detectMusicDriver(int flags) {
	int id = parseMusicDriver(Common::ConfigManager::instance().get("music_driver"));

	if (id <= kMidiDriverAuto)
		id = (flags & kMidiFlagPreferAdlib) ? kMidiDriverAdlib : kMidiDriverTowns;
	if (id != kMidiDriverNull && id != kMidiDriverAdlib && id != kMidiDriverPCSpeaker &&
	    id != kMidiDriverPCjr && id != kMidiDriverTowns && !(flags & kMidiFlagNative))
		id = kMidiDriverTowns;
	if (id == kMidiDriverTowns && !(flags & kMidiFlagTowns))
		id = kMidiDriverAdlib;
	if (id == kMidiDriverAdlib && !(flags & kMidiFlagAdlib))
		id = kMidiDriverPCjr;
	if ((id == kMidiDriverPCSpeaker || id == kMidiDriverPCjr) && !(flags & kMidiFlagPCSpeaker))
		id = kMidiDriverNull;
	return id;
}

// The code is used as the index, so the order of the strings must follow the numeric values of the
// error codes.
const char *MidiDriver::getErrorName(int errorCode) {
	static const char *const kErrorNames[] = {
		"No error",
		"Cannot connect",
		"Streaming not available",
		"Device not available",
		"Driver already open"
	};
	if (errorCode < 0 || errorCode >= ARRAYSIZE(kErrorNames))
		return "Unknown Error";
	return kErrorNames[errorCode];
}

// The emulated-driver base.

MidiDriver_Emulated::MidiDriver_Emulated(Audio::Mixer *mixer)
	: _isOpen(false), _mixer(mixer), _timerProc(nullptr), _timerParam(nullptr),
	  _nextTick(0), _samplesPerTick(0), _baseFreq(250) {
}

int MidiDriver_Emulated::getRate() const {
	return (int)_mixer->getOutputRate();
}

int MidiDriver_Emulated::open() {
	if (_isOpen)
		return kMidiErrorAlreadyOpen;
	_isOpen = true;
	int32 rate = getRate();
	int32 baseFreq = _baseFreq > 0 ? _baseFreq : 1;
	// The tick length in frames, as 16.16 fixed point. Whole part and remainder are shifted
	// separately because 44100 << 16 would overflow an int32. At 44100 Hz and 250 ticks this is
	// (176 << 16) + 26214, or 176.4 frames.
	_samplesPerTick = ((rate / baseFreq) << 16) + ((rate % baseFreq) << 16) / baseFreq;
	// A tick shorter than 1/65536 frame would never let rendering move on.
	if (_samplesPerTick <= 0)
		_samplesPerTick = 1;
	return kMidiErrorNone;
}

void MidiDriver_Emulated::setTimerCallback(void *timerParam, void (*timerProc)(void *)) {
	// Procedure and parameter change together under the lock, so readBuffer cannot pair a new
	// procedure with an old parameter.
	Common::StackLock lock(_synthMutex);
	_timerProc = timerProc;
	_timerParam = timerParam;
}

uint32 MidiDriver_Emulated::getBaseTempo() {
	// Microseconds per tick: 4000 at the default 250 Hz.
	return 1000000 / (_baseFreq > 0 ? _baseFreq : 1);
}

int MidiDriver_Emulated::readBuffer(int16 *buffer, int numSamples) {
	const int step = isStereo() ? 2 : 1;
	int frames = numSamples / step;
	while (frames > 0) {
		// Whole frames left before the next tick. It is 0 on the first call after construction, so
		// a tick runs before any sound is rendered.
		int ticksLeft = (int16)(_nextTick >> 16);
		int n = frames < ticksLeft ? frames : ticksLeft;
		if (n < 0)
			n = 0;
		void (*proc)(void *) = nullptr;
		void *param = nullptr;
		{
			Common::StackLock lock(_synthMutex);
			generateSamples(buffer, n);
			_nextTick -= n << 16;
			if ((_nextTick >> 16) <= 0) {
				// The pair is copied under the lock but called after it is released, so the
				// callback does not run with the synth mutex held.
				proc = _timerProc;
				param = _timerParam;
			}
		}
		if ((_nextTick >> 16) <= 0) {
			if (proc)
				(*proc)(param);
			Common::StackLock lock(_synthMutex);
			onTimer();
			// Adding to the remainder instead of overwriting it carries the fraction over: 176.4
			// frames per tick come out as 176, 176, 177, 176, 177.
			_nextTick += _samplesPerTick;
		}
		buffer += n * step;
		frames -= n;
	}
	// The full count is reported each time, so the stream never appears to run dry while the music
	// is silent.
	return numSamples;
}
