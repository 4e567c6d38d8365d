// Shared by the Beneath a Steel Sky targets that run the game on the real data
// (PELLMAR_GAMES or ~/.cache/pellmar-games/sky): the game started in its first room, and
// that room's save block to go back to after each input.
#ifndef FUZZ_SKY_FUZZ_H
#define FUZZ_SKY_FUZZ_H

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
#include "../test/support/game_data.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace SkyFuzz {

// The folder of the real data, with a trailing slash; "" when it is not there.
inline std::string realDataDir() {
	return TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk", "sky.cpt"});
}

struct SkyGame {
	GameDetector detector;
	Common::Timer *timer = nullptr;
	Sky::SkyEngine *engine = nullptr;
	std::vector<byte> firstRoom; // the save block of the game's start

	// Starts the game on the data in dir.
	bool open(const std::string &dir) {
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

	// Some cycles of the logic, each drawn. The numbers they draw start again each time: a
	// save block does not hold them, and the cycles of the inputs before would move them on.
	void play(int cycles) {
		engine->logic()->random().setSeed(1);
		for (int i = 0; i < cycles; i++) {
			engine->logic()->runCycle();
			engine->screen()->recreate();
			engine->screen()->drawSprites();
			engine->screen()->flushToScreen(true);
		}
	}

	// Back to the first room, whatever the input left.
	void backToFirstRoom() {
		FuzzSupport::guarded([&] { engine->control()->parseSaveData(firstRoom.data(), (uint32)firstRoom.size()); });
	}
};

} // End of namespace SkyFuzz

#endif
