// Fuzz target: the version 5 script interpreter running the input as the boot script of a
// built game, for a bounded number of frames.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm/debugger.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v5.h"

#include <memory>
#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game's files with the input as script 1; script 2 is a second script to start and
// stop, room 1 the room the game starts in, with local script 200, entry code and object 40
// with code for two verbs.
void writeGame(const std::string &boot) {
	Game game(5);
	const std::string small = std::string(1, '\0'); // o5_stopObjectCode
	game.addRoom(1, 1, minimalRoom(5, 320, 200) + block("LSCR", u8(200) + small) + block("ENCD", small) +
	                       objectCodeV5(40, {{1, small}, {0xFF, std::string("\x80\x00", 2)}}));
	game.addRoom(2, 1, minimalRoom(5, 320, 200));
	game.addResource(kScriptResource, 1, 1, scriptBlock(boot));
	game.addResource(kScriptResource, 2, 1, scriptBlock(std::string("\x80\x18\xFD\xFF", 4)));
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	for (const auto &f : game.files("monkey2"))
		FuzzSupport::writeScratchFile(f.first.c_str(), (const uint8_t *)f.second.data(), f.second.size());
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	writeGame(std::string((const char *)data, size));
	ScummFuzz::runBootFrames("monkey2", kFrames);
	return 0;
}
