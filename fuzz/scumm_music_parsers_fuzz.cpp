// Fuzz target: the Roland "RO" and FM Towns Euphony "SO" song parsers, loaded and played.
// Links with: pellmar_scumm
#include "midi_play.h"
#include "scumm/imuse_parsers.h"

#include <vector>

// data[0]: bit 7 chooses the Euphony parser; the other bits are the player's switches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool euphony = (data[0] & 0x80) != 0;
	std::vector<uint8_t> input;
	input.push_back(data[0] & 0x7F);
	input.push_back(euphony ? 'S' : 'R');
	input.push_back('O');
	input.insert(input.end(), data + 1, data + size);
	if (euphony) {
		Scumm::MidiParser_EUP parser;
		FuzzSupport::playSong(parser, input.data(), input.size());
	} else {
		Scumm::MidiParser_RO parser;
		FuzzSupport::playSong(parser, input.data(), input.size());
	}
	return 0;
}
