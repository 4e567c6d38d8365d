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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

// The VGA memory of each size, kept from engine to engine: a fresh block of megabytes is
// mapped, faulted in and poisoned for every input, and cleared costs far less.
// Never destroyed: the leak check at exit runs after static destructors.
inline std::map<int, byte *> &vgaMemoryPool() {
	static std::map<int, byte *> *pool = new std::map<int, byte *>();
	return *pool;
}

// Zeroes the block: its whole pages are handed back to the system, which gives zeroed ones
// when touched again, so only the few pages an input uses cost anything.
inline void clearMemory(byte *p, size_t size) {
	const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
	const uintptr_t begin = ((uintptr_t)p + page - 1) & ~(page - 1), end = ((uintptr_t)p + size) & ~(page - 1);
	if (end <= begin || madvise((void *)begin, end - begin, MADV_DONTNEED) != 0) {
		memset(p, 0, size);
		return;
	}
	memset(p, 0, begin - (uintptr_t)p);
	memset((void *)end, 0, (uintptr_t)p + size - end);
}

// Deletes the engine but keeps its VGA memory for the next one of that size.
struct EngineDeleter {
	void operator()(Simon::SimonEngine *vm) const {
		if (vm->_vgaBufferBase) {
			FuzzSupport::UncountedScope uncounted;
			byte *&kept = vgaMemoryPool()[vm->_vgaBufferSize];
			free(kept);
			kept = vm->_vgaBufferBase;
			vm->_vgaBufferBase = nullptr;
		}
		delete vm;
	}
};
typedef std::unique_ptr<Simon::SimonEngine, EngineDeleter> Engine;

// The engine on row, with its heaps and the parts asked for.
inline Engine engine(int row, int parts = kAllParts) {
	GameDetector &d = detector();
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	Engine vm(new Simon::SimonEngine(&d, OSystem::instance()));
	vm->setGame(&Simon::gameTables().games[row]);
	vm->init(d);
	vm->makeItemHeap();
	vm->makeTablesHeap();
	if (parts & kVgaMemory) {
		// As allocVgaMemory leaves it, over a block of the harness's, outside the coverage
		// count: whether the block is new or kept depends on the inputs before.
		FuzzSupport::UncountedScope uncounted;
		byte *&kept = vgaMemoryPool()[vm->_vgaBufferSize];
		if (kept)
			clearMemory(kept, (size_t)vm->_vgaBufferSize);
		else if (!(kept = (byte *)calloc((size_t)vm->_vgaBufferSize, 1)))
			abort();
		vm->_vgaBufferBase = vm->_vgaBufStart = vm->_vgaBufFree = kept;
		vm->_vgaMark1 = vm->_vgaMark2 = kept;
		vm->_vgaBufEnd = kept + vm->_vgaBufferSize;
		kept = nullptr;
	}
	if (parts & kSound)
		vm->_sound = new Simon::Sound(vm.get(), vm->fileNames(), vm->_mixer);
	return vm;
}

} // End of namespace SimonFuzz

#endif
