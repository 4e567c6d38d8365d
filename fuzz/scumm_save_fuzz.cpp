// Fuzz target: save files of a built version 5 game read by loadState, and by the readers of
// the names, thumbnails and information blocks; damage must be refused with the game left
// running, never read past the input or allocate what the input asks for.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "graphics/surface.h"
#include "scumm/saveload.h"
#include "scumm_fuzz_engine.h"
#include "support/scumm/saves.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// The game started and in room 1; made again after a fatal message left it half loaded.
Scumm::ScummEngine *startGame() {
	ScummFuzz::fuzzDetector();
	const std::string stop(1, '\0');
	for (const auto &f : ScummTestData::saveTestGame({{1, stop}, {2, stop}}).files("monkey2"))
		FuzzSupport::writeScratchFile(f.first.c_str(), (const uint8_t *)f.second.data(), f.second.size());
	Scumm::ScummEngine *e = ScummFuzz::makeEngine("monkey2");
	if (e->init(ScummFuzz::fuzzDetector()) != 0)
		return e;
	e->startScene(1);
	return e;
}

// The engine every input is loaded into.
Scumm::ScummEngine *e = nullptr;

} // End of anonymous namespace

// A whole save of the format version in the builder's layout of the game: a state is far larger
// than a fuzz input, so inputs patch these.
const std::string &builtSave(int version) {
	static std::map<int, std::string> files;
	std::string &f = files[version];
	if (f.empty()) {
		ScummTestData::SavedState state = ScummTestData::roomOneState();
		state.resources.push_back({8, 5, std::string("Look\0", 5)});
		state.locked.push_back({2, 2});
		f = ScummTestData::saveFile(version, "fuzz", savedState(state, ScummTestData::saveTestLayout(), version), 30);
	}
	return f;
}

// data[0] % 4: 0 loadState, 1 the thumbnail, 2 the name and the information block, over the rest
// of the input as the file; 3 loadState of the builder's save of format 7 + data[1] % 56 with the
// bytes from data[4] on written over it at 8 x (data[2] | data[3] << 8), or cut there when none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 17)
		return 0;
	if (!e) {
		e = startGame();
		atexit([] { delete e; });
	}
	std::string file((const char *)data + 1, size - 1);
	if (data[0] % 4 == 3) {
		if (size < 4)
			return 0;
		file = builtSave(7 + data[1] % 56);
		const size_t at = (size_t)(data[2] | (data[3] << 8)) * 8 % file.size();
		if (size == 4)
			file.resize(at);
		else
			file.replace(at, std::min(size - 4, file.size() - at), (const char *)data + 4, size - 4);
	}
	FuzzSupport::writeScratchFile("monkey2.s01", (const uint8_t *)file.data(), file.size());
	const bool survived = FuzzSupport::guarded([&] {
		switch (data[0] % 4) {
		case 0:
		case 3:
			e->loadState(1, false);
			break;
		case 1:
			if (Graphics::Surface *thumb = e->getSlotThumbnail(1)) {
				thumb->free();
				delete thumb;
			}
			break;
		case 2: {
			char name[32];
			e->getSavegameName(1, name);
			Scumm::SaveInfo info;
			e->getSlotInfo(1, &info);
			break;
		}
		}
	});
	if (!survived) {
		delete e;
		e = nullptr;
	}
	return 0;
}
