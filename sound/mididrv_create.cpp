// The driver factory: builds the driver of a music driver id.
#include "sound/mididrv.h"

#include "common/debug.h"

namespace {

// Shared by all createDriver calls and never deleted here.
Audio::Mixer *g_engineMixer = nullptr;

} // End of anonymous namespace

MidiDriver *MidiDriver::createDriver(int id) {
	switch (id) {
	case kMidiDriverNull:
		return createNullMidiDriver();
	case kMidiDriverSeq:
		return createSeqMidiDriver();
	case kMidiDriverTowns:
	case kMidiDriverMT32:
		// Only these two synthesizers play through the mixer, so setEngineMixer has to come before
		// either is created; the null and sequencer drivers can be built without it.
		if (!g_engineMixer)
			error("MidiDriver::createDriver: no engine mixer for music driver %d", id);
		if (id == kMidiDriverTowns)
			return createYM2612MidiDriver(g_engineMixer);
		return createMT32MidiDriver(g_engineMixer);
	case kMidiDriverAdlib:
	case kMidiDriverPCSpeaker:
	case kMidiDriverPCjr:
		return nullptr;
	default:
		error("Invalid midi driver selected");
	}
}

void MidiDriver::setEngineMixer(Audio::Mixer *mixer) {
	g_engineMixer = mixer;
}

Audio::Mixer *MidiDriver::getEngineMixer() {
	return g_engineMixer;
}
