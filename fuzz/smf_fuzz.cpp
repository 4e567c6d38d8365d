// Fuzz target: Standard MIDI Files (plain, RIFF-wrapped, GMF) loaded and played.
// Links with: pellmar_sound
#include "midi_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::unique_ptr<MidiParser> parser(MidiParser::createSmfParser());
	FuzzSupport::playSong(*parser, data, size);
	return 0;
}
