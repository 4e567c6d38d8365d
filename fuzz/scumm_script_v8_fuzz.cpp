// Fuzz target: the version 8 script interpreter running the input as the boot script of a
// built game, for a bounded number of frames.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v8.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game around script 1: script 2 loops yielding, room 1 holds object 40, and the index
// lists two arrays.
Game makeGame() {
	Game game(8);
	game.addRoom(1, 1, minimalRoom(8, 640, 480));
	game.addRoom(2, 1, minimalRoom(8, 640, 480));
	game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
	game.addResource(kRoomScriptResource, 2, 1, block("RMSC", ""));
	V8Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	game.objects[40] = GlobalObject{0, 0, 1, 0, "thing"};
	game.arrays = arrayRecordsV8({{110, 4, 2}, {111, 9, 0}});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, "comi", std::string((const char *)data, size));
	ScummFuzz::runBootFrames("comi", kFrames);
	return 0;
}
