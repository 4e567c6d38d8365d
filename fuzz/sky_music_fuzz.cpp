// Fuzz target: Beneath a Steel Sky music files, loaded and played by the sequencer on the AdLib,
// General MIDI and MT-32 devices.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/adlibmusic.h"
#include "sky/disk.h"
#include "sky/gmmusic.h"
#include "sky/mt32music.h"
#include "sky/sky.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include "../bench/bench_system.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The layouts of the game versions whose music tables lie apart.
const uint32 kVersions[4] = {372, 109, 267, 368};
const int kPolls = 300; // six seconds of music per piece
const int kMaxPieces = 4;

class SinkMidiDriver : public MidiDriver {
public:
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override {}
	void sendSysEx(const byte *, uint16) override {}
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
};

// The input as both music files of section 0, stored without a header.
void writeDisk(const uint8_t *data, size_t size) {
	std::vector<uint8_t> dnr = {2, 0, 0, 0};
	const uint32 flagged = (uint32)size | 0x800000;
	for (uint16 nr : {60200, 60202}) {
		const uint8_t entry[8] = {(uint8_t)nr,      (uint8_t)(nr >> 8),      0, 0, 0,
		                          (uint8_t)flagged, (uint8_t)(flagged >> 8), (uint8_t)(flagged >> 16)};
		dnr.insert(dnr.end(), entry, entry + 8);
	}
	FuzzSupport::writeScratchFile("sky.dnr", dnr.data(), dnr.size());
	FuzzSupport::writeScratchFile("sky.dsk", data, size);
}

void play(Sky::MusicBase &music, bool adlib, uint8 pieces) {
	music.loadMusicSection(0);
	std::vector<int16> buffer(2 * 64);
	for (uint8 piece = 1; piece <= pieces; piece++) {
		music.startMusic(piece);
		for (int i = 0; i < kPolls; i++) {
			if (adlib && i % 50 == 0)
				((Sky::AdlibMusic &)music).readBuffer(buffer.data(), (int)buffer.size());
			else
				music.musicTick();
		}
		music.setMusicVolume((uint16)(piece * 40 & 127));
		music.isMusicPlaying();
	}
	music.startMusic(0);
	music.musicTick();
}

} // End of anonymous namespace

// data[0]: bits 0-1 the device (0 AdLib, 1 General MIDI, 2 MT-32, 3 all three), bits 2-3 the
// game version; data[1]: how many pieces to ask for. The music file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 0x7FFFF)
		return 0;
	Bench::benchSystem();
	const int device = data[0] & 3;
	const uint8 pieces = (uint8)(data[1] % (kMaxPieces + 1));
	writeDisk(data + 2, size - 2);
	memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
	Sky::SkyEngine::_systemVars.gameVersion = kVersions[(data[0] >> 2) & 3];

	Sky::Disk disk(FuzzSupport::scratchDir().c_str());
	if (device == 0 || device == 3) {
		Audio::Mixer mixer;
		std::unique_ptr<Sky::AdlibMusic> music(new Sky::AdlibMusic(&mixer, &disk));
		FuzzSupport::guarded([&] { play(*music, true, pieces); });
	}
	if (device == 1 || device == 3) {
		std::unique_ptr<Sky::GmMusic> music(new Sky::GmMusic(new SinkMidiDriver(), &disk));
		FuzzSupport::guarded([&] { play(*music, false, pieces); });
	}
	if (device == 2 || device == 3) {
		std::unique_ptr<Sky::MT32Music> music(new Sky::MT32Music(new SinkMidiDriver(), &disk));
		FuzzSupport::guarded([&] { play(*music, false, pieces); });
	}
	return 0;
}
