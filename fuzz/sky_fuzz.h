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
#include "sound/mixer.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"

#include "../bench/bench_system.h"
#include "../test/support/game_data.h"

#include <cstdlib>
#include <cstring>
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
	// Every compact's words at the start: a save block holds only the listed ones, and the
	// others (the room's fans and machines) go on from where the input before left them.
	std::vector<uint16> compacts;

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
		eachCompact([&](uint16 *words, uint16 elems) { compacts.insert(compacts.end(), words, words + elems); });
		if (firstRoom.empty())
			return false;
		// The first input starts where every later one does: from the block, not from the
		// opening's own frames (whose effects still play).
		backToFirstRoom();
		return true;
	}

	// f(words, count) for every compact the game has, in one fixed order.
	template<class F>
	void eachCompact(F f) {
		Sky::SkyCompact *cpt = engine->compact();
		for (uint16 list = 0; list < cpt->numDataLists(); list++)
			for (uint16 i = 0; i < cpt->dataListLength(list); i++) {
				uint16 elems = 0;
				uint16 *words = (uint16 *)cpt->fetchCptInfo((uint16)(list << 12 | i), &elems);
				if (words)
					f(words, elems);
			}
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

	// Before each input: the last message's text keeps its buffer, and whether the next one
	// fits there would depend on the input before.
	void startInput() {
		const_cast<Common::String &>(engine->control()->lastMessage()) = Common::String();
	}

	// Back to the first room, whatever the input left; false when its block is refused
	// (only on a damaged data file). Fatal errors go to the caller's guard.
	bool enterFirstRoom() {
		putBackUnsaved();
		if (engine->control()->parseSaveData(firstRoom.data(), (uint32)firstRoom.size()) != Sky::Control::kGameRestored)
			return false;
		// As after a player's restore: the whole screen drawn anew, not the blocks the
		// input's cycles left marked.
		engine->screen()->forceRefresh();
		return true;
	}

	// What the block does not hold. The effects an input started would still play into
	// the next one: a restore stops them only when its room's scripts load their section's
	// sounds.
	void putBackUnsaved() {
		engine->_mixer->stopAll();
		size_t at = 0;
		eachCompact([&](uint16 *words, uint16 elems) {
			memcpy(words, compacts.data() + at, elems * sizeof(uint16));
			at += elems;
		});
	}

	void backToFirstRoom() {
		FuzzSupport::guarded([&] { enterFirstRoom(); });
	}
};

} // End of namespace SkyFuzz

#endif
