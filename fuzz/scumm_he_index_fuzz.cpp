// Fuzz target: the index readers of HE 7.2, 8.0, 9.0 and 9.9 (table sizes, room offsets,
// global objects, arrays), the first byte choosing the game; the rest is the index file.
// Links with: pellmar_scumm
#include "scumm_fuzz_engine.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"puttzoo", "pajama", "baseball", "football"};
	const char *gameid = kGames[data[0] % 4];
	FuzzSupport::writeScratchFile((std::string(gameid) + ".he0").c_str(), data + 1, size - 1);
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(ScummFuzz::makeEngine(gameid));
		engine->_numActors = 13;
		engine->readIndexFile();
		engine->readRoomOffsets();
	});
	return 0;
}
