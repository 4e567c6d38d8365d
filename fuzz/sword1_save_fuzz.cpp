// Fuzz target: Broken Sword 1 save games: the input is the names file and a saved game, split at
// the first byte's count of 64-byte blocks; both are read and checked, and a game taken is
// restored into the built game.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "sword1_fuzz.h"
#include "support/memory_saves.h"
#include "sword1/control.h"
#include "sword1/logic.h"
#include "sword1/mouse.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "../bench/bench_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 16384)
		return 0;
	Bench::BenchSystem &system = Bench::benchSystem();
	sword1FuzzGame();
	const size_t split = std::min(size - 1, (size_t)data[0] * 64);
	TestSupport::MemorySaves saves;
	saves.files["SAVEGAME.INF"] = std::string((const char *)data + 1, split);
	saves.files["SAVEGAME.000"] = std::string((const char *)data + 1 + split, size - 1 - split);
	FuzzSupport::guarded([&] {
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		Sword1::ResMan resMan("swordres.rif");
		Sword1::ObjectMan objMan(&resMan);
		objMan.initialize();
		Sword1::Mouse mouse(&system, &resMan, &objMan);
		Sword1::Control control(&saves, &resMan, &objMan, &system, &mouse, nullptr, nullptr);
		control.readSlotNames();
		control.selectSlot(15, false);
		if (control.loadSelectedSlot()) {
			control.applyRestore();
			objMan.fetchObject(Sword1::kPlayerId);
		}
	});
	return 0;
}
