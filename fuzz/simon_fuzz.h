// The Simon engine set up for the fuzz targets: the bench platform, a built game folder in
// the scratch folder and an engine on a chosen row, loaded as far as a target needs.
#ifndef FUZZ_SIMON_FUZZ_H
#define FUZZ_SIMON_FUZZ_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "fuzz_support.h"
#include "simon/simon.h"
#include "simon/sound.h"

#include "../bench/bench_system.h"

#include <memory>

namespace SimonFuzz {

// Rows of the game table: Simon 1 DOS floppy and CD, Simon 2 talkie, The Feeble Files,
// Simon 1 Amiga.
const int kRowFloppy = 9, kRowCd = 15, kRowSimon2 = 27, kRowFeeble = 38, kRowAmiga = 2;

inline GameDetector &detector() {
	static GameDetector *d = nullptr;
	if (!d) {
		Bench::benchSystem();
		d = new GameDetector();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", (FuzzSupport::scratchDir() + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	}
	return *d;
}

// The engine on row, with its heaps, VGA memory and sound layer.
inline std::unique_ptr<Simon::SimonEngine> engine(int row) {
	GameDetector &d = detector();
	std::unique_ptr<Simon::SimonEngine> vm(new Simon::SimonEngine(&d, OSystem::instance()));
	vm->setGame(&Simon::gameTables().games[row]);
	vm->init(d);
	vm->makeItemHeap();
	vm->makeTablesHeap();
	vm->allocVgaMemory();
	vm->_sound = new Simon::Sound(vm.get(), vm->fileNames(), vm->_mixer);
	return vm;
}

} // End of namespace SimonFuzz

#endif
