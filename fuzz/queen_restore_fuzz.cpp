// Fuzz target: Flight of the Amazon Queen save games loaded into the running game on the
// real data (PELLMAR_GAMES or ~/.cache/pellmar-games/queen), then a few frames played; the
// game goes back to its first room's save after each input. Without the data every input
// is skipped. An input whose first byte is even patches the save of the first room (3 bytes
// a patch: the position, scaled over the data block behind the header, in two bytes, then
// the byte put there), so damaged but plausible saves are reached without seeds; an odd
// first byte makes the rest of the input the whole save file.
// Links with: pellmar_queen
#include "fuzz_support.h"
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "../bench/bench_system.h"
#include "../test/support/game_data.h"
#include "../test/support/memory_saves.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const uint16 kSlot = 1;
const size_t kSaveHeaderSize = 48;

// The bench platform with its save files in memory, and a pointer that moves once a
// second of its clock, so the idle screen saver (which waits for input) never starts.
class RestoreSystem : public Bench::BenchSystem {
public:
	bool pollEvent(Event &event) override {
		if (getMillis() - _lastMove < 1000)
			return false;
		_lastMove = getMillis();
		memset(&event, 0, sizeof(event));
		event.type = kEventMouseMove;
		event.mouse.x = (int16)(100 + (_lastMove / 1000) % 2);
		event.mouse.y = 100;
		return true;
	}
	Common::SaveFileManager *getSavefileManager() override {
		saves = new TestSupport::MemorySaves();
		return saves;
	}
	TestSupport::MemorySaves *saves = nullptr; // owned by the engine

private:
	uint32 _lastMove = 0;
};

OSystem *createRestoreSystem() {
	return new RestoreSystem();
}

struct QueenGame {
	GameDetector detector;
	RestoreSystem *system = nullptr;
	Queen::QueenEngine *engine = nullptr;
	std::string name;      // the slot's file name
	std::string firstRoom; // the save file of the game's first room

	bool open() {
		const std::string dir = TestSupport::gameDataDir("queen", {"queen.1c"});
		if (dir.empty())
			return false;
		OSystem::setCreateFunc(createRestoreSystem);
		system = (RestoreSystem *)OSystem::instance();
		// Effects and speech are waited for: the platform plays them out.
		system->setDrainAudio(true);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = new Queen::QueenEngine(&detector, system);
		// A fatal error would open the debugger console: it goes out as it is.
		Common::setErrorFormatter(nullptr);
		engine->init(detector);
		// A refused save's message box would wait for a player.
		engine->messageHook = [](const char *) {};
		engine->logic()->start();
		for (int i = 0; i < 4; i++)
			engine->mainLoopStep();
		char file[20];
		engine->makeGameStateName(kSlot, file);
		name = file;
		engine->saveGameState(kSlot, "fuzz");
		const auto it = system->saves->files.find(name);
		if (it == system->saves->files.end() || it->second.size() <= kSaveHeaderSize)
			return false;
		firstRoom = it->second;
		return true;
	}
};

QueenGame *game() {
	static QueenGame *g = nullptr;
	static bool tried = false;
	if (!tried) {
		tried = true;
		g = new QueenGame();
		if (!g->open())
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
	QueenGame *g = game();
	if (!g || size == 0 || size > 1 << 16)
		return 0;
	std::string file;
	if (data[0] & 1) {
		file.assign((const char *)data + 1, size - 1);
	} else {
		file = g->firstRoom;
		const size_t block = file.size() - kSaveHeaderSize;
		for (size_t i = 1; i + 3 <= size; i += 3) {
			const size_t at = ((size_t)data[i] << 8 | data[i + 1]) * block >> 16;
			file[kSaveHeaderSize + at] = (char)data[i + 2];
		}
	}
	TestSupport::MemorySaves *saves = g->system->saves;
	Queen::QueenEngine *engine = g->engine;
	saves->files[g->name] = file;
	FuzzSupport::guarded([&] {
		if (!engine->loadGameState(kSlot))
			return;
		for (int i = 0; i < 4; i++)
			engine->mainLoopStep();
	});
	// Back to the first room, whatever the input left.
	saves->files[g->name] = g->firstRoom;
	FuzzSupport::guarded([&] { engine->loadGameState(kSlot); });
	return 0;
}
