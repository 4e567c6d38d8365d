// Fuzz target: Beneath a Steel Sky save blocks restored into the running game on the real
// data (PELLMAR_GAMES or ~/.cache/pellmar-games/sky), then a few cycles run and drawn; the
// game goes back to its first room's state after each input. Without the data every input
// is skipped. An input whose first byte is even patches the save block of the first room
// (3 bytes a patch: the position, scaled over the block, in two bytes, then the byte put
// there), so damaged but plausible blocks are reached without seeds; an odd first byte
// makes the rest of the input the block itself.
// Links with: pellmar_sky
#include "sky_fuzz.h"

namespace {

SkyFuzz::SkyGame *game() {
	static SkyFuzz::SkyGame *g = nullptr;
	static bool tried = false;
	if (!tried) {
		tried = true;
		const std::string dir = SkyFuzz::realDataDir();
		g = new SkyFuzz::SkyGame();
		if (dir.empty() || !g->open(dir))
			g = nullptr;
	}
	return g;
}

} // End of anonymous namespace

// The game is opened and played to its first room before the fuzzer's clock starts: that
// takes seconds, and counted in the first input it passes the time limit on a busy machine.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	game();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	SkyFuzz::SkyGame *g = game();
	if (!g || size > Sky::Control::kMaxSaveBlock)
		return 0;
	Sky::SkyEngine *engine = g->engine;
	if (size == 0)
		return 0;
	g->startInput();
	std::vector<byte> block;
	if (data[0] & 1) {
		block.assign(data + 1, data + size);
	} else {
		block = g->firstRoom;
		for (size_t i = 1; i + 3 <= size; i += 3) {
			const size_t at = ((size_t)data[i] << 8 | data[i + 1]) * block.size() >> 16;
			block[at] = data[i + 2];
		}
	}
	// A refused block leaves the game as it was (the block is checked whole before anything
	// changes), so only a restored one costs the reload of the first room's files.
	bool refused = false;
	FuzzSupport::guarded([&] {
		if (engine->control()->parseSaveData(block.data(), (uint32)block.size()) != Sky::Control::kGameRestored) {
			refused = true;
			return;
		}
		g->play(8);
	});
	if (!refused)
		g->backToFirstRoom();
	return 0;
}
