// Fuzz target: Beneath a Steel Sky save blocks restored into the running game on the real
// data (PELLMAR_GAMES or ~/.cache/pellmar-games/sky), then a few cycles run and drawn; the
// game goes back to its first room's state after each input. Without the data every input
// is skipped. An input whose first byte is even patches the save block of the first room
// (3 bytes a patch: the position, scaled over the block, in two bytes, then the byte put
// there), so damaged but plausible blocks are reached without seeds; an odd first byte
// makes the rest of the input the block itself.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/timer.h"
#include "sky/control.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"

#include "../bench/bench_system.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct SkyGame {
	GameDetector detector;
	Common::Timer *timer = nullptr;
	Sky::SkyEngine *engine = nullptr;
	std::vector<byte> firstRoom; // the save block of the game's start

	bool open() {
		std::string base;
		if (const char *games = getenv("PELLMAR_GAMES"))
			base = games;
		else if (const char *home = getenv("HOME"))
			base = std::string(home) + "/.cache/pellmar-games";
		const std::string dir = base + "/sky/";
		struct stat st;
		if (stat((dir + "sky.dsk").c_str(), &st) != 0)
			return false;
		OSystem *system = &Bench::benchSystem();
		timer = new Common::Timer(system);
		Common::ConfigManager::instance().set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		engine = new Sky::SkyEngine(&detector, system);
		engine->init(detector);
		// A fatal error would open the debugger console, and a refused block's message box
		// would wait for a click: both go out as they are.
		Common::setErrorFormatter(nullptr);
		engine->control()->messageHook = [](const char *) {};
		engine->logic()->random().setSeed(1);
		engine->logic()->startFirstScreen();
		engine->control()->restartFromBeginning();
		for (int i = 0; i < 20; i++)
			engine->runFrame();
		firstRoom.resize(Sky::Control::kMaxSaveBlock);
		firstRoom.resize(engine->control()->buildSaveBlock(firstRoom.data()));
		return !firstRoom.empty();
	}
};

SkyGame *game() {
	static SkyGame *g = nullptr;
	static bool tried = false;
	if (!tried) {
		tried = true;
		g = new SkyGame();
		if (!g->open())
			g = nullptr;
	}
	return g;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	SkyGame *g = game();
	if (!g || size > Sky::Control::kMaxSaveBlock)
		return 0;
	Sky::SkyEngine *engine = g->engine;
	if (size == 0)
		return 0;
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
	FuzzSupport::guarded([&] {
		if (engine->control()->parseSaveData(block.data(), (uint32)block.size()) != Sky::Control::kGameRestored)
			return;
		for (int i = 0; i < 8; i++) {
			engine->logic()->runCycle();
			engine->screen()->recreate();
			engine->screen()->drawSprites();
			engine->screen()->flushToScreen(true);
		}
	});
	// Back to the first room, whatever the input left.
	FuzzSupport::guarded([&] { engine->control()->parseSaveData(g->firstRoom.data(), (uint32)g->firstRoom.size()); });
	return 0;
}
