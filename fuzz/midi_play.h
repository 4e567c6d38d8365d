// Plays a song through a MIDI parser the way a game's music player does, for the MIDI fuzz targets.
#ifndef FUZZ_MIDI_PLAY_H
#define FUZZ_MIDI_PLAY_H

#include "fuzz_support.h"
#include "sound/mididrv.h"
#include "sound/midiparser.h"

#include <memory>
#include <vector>

namespace FuzzSupport {

// data[0] holds the parser's switches (bit 0 auto loop, 1 smart jump, 2 malformed
// pitch bends, 3 centre the pitch wheel on unload); the song follows. Each track is
// selected, played for a few minutes of song time, then sought into and played again.
inline void playSong(MidiParser &parser, const uint8_t *data, size_t size) {
	if (size < 1)
		return;
	parser.property(MidiParser::kPropMalformedPitchBends, (data[0] >> 2) & 1);
	// The parser may rewrite tempo events in place: it gets a copy of its own.
	std::vector<byte> song(data + 1, data + size);
	std::unique_ptr<MidiDriver> driver(MidiDriver::createDriver(kMidiDriverNull));
	guarded([&] {
		if (!parser.loadMusic(song.data(), (uint32)song.size()))
			return;
		parser.property(MidiParser::kPropAutoLoop, data[0] & 1);
		parser.property(MidiParser::kPropSmartJump, (data[0] >> 1) & 1);
		parser.property(MidiParser::kPropCenterPitchWheelOnUnload, (data[0] >> 3) & 1);
		parser.setMidiDriver(driver.get());
		parser.setTimerRate(driver->getBaseTempo() * 100);
		for (int track = 0; track < MidiParser::kMaxTracks && parser.setTrack(track); ++track) {
			for (int i = 0; i < 100; ++i)
				parser.onTimer();
			parser.jumpToTick(parser.getTick() / 2, true);
			for (int i = 0; i < 20; ++i)
				parser.onTimer();
		}
	});
	guarded([&] { parser.unloadMusic(); });
	// The driver goes before the parser, whose destructor silences notes.
	parser.setMidiDriver(nullptr);
}

} // End of namespace FuzzSupport

#endif
