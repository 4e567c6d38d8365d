// Fuzz target: XMIDI songs and song collections loaded and played.
// Links with: pellmar_sound
#include "midi_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::unique_ptr<MidiParser> parser(MidiParser::createXmidiParser());
	FuzzSupport::playSong(*parser, data, size);
	return 0;
}
