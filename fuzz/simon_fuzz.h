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
#include "support/simon/simon_data.h"

#include "../bench/bench_system.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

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

// The mini game of the edition, built once.
inline const std::map<std::string, std::string> &miniGame(SimonData::Edition edition) {
	static std::map<int, std::map<std::string, std::string>> games;
	auto it = games.find(edition);
	if (it == games.end())
		it = games.emplace(edition, SimonData::miniGame(edition)).first;
	return it->second;
}

// The mini games of all the editions a target plays, built on its first call: the builder's
// code then runs before any input, not within the first input of each edition.
inline void buildGames(std::initializer_list<SimonData::Edition> editions) {
	static const bool built = [&] {
		for (SimonData::Edition e : editions)
			SimonFuzz::miniGame(e);
		return true;
	}();
	(void)built;
}

// The scratch folder's own files made exactly these: what an earlier input's engine wrote or
// changed there is gone, and a file is written only when it differs.
inline void writeFiles(const std::map<std::string, std::string> &files) {
	static FuzzSupport::ScratchFiles scratch;
	scratch.sync(FuzzSupport::ScratchFiles::Files(files.begin(), files.end()));
}

// What engine() makes beside the heaps. The VGA memory (1 to 7.5 MB) and the sound layer's
// search for its files cost most of an input: a target whose code reaches neither leaves
// them out.
enum Parts { kVgaMemory = 1, kSound = 2, kAllParts = kVgaMemory | kSound };

// The engine on row, with its heaps and the parts asked for.
inline std::unique_ptr<Simon::SimonEngine> engine(int row, int parts = kAllParts) {
	GameDetector &d = detector();
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	std::unique_ptr<Simon::SimonEngine> vm(new Simon::SimonEngine(&d, OSystem::instance()));
	vm->setGame(&Simon::gameTables().games[row]);
	vm->init(d);
	vm->makeItemHeap();
	vm->makeTablesHeap();
	if (parts & kVgaMemory)
		vm->allocVgaMemory();
	if (parts & kSound)
		vm->_sound = new Simon::Sound(vm.get(), vm->fileNames(), vm->_mixer);
	return vm;
}

} // End of namespace SimonFuzz

#endif
