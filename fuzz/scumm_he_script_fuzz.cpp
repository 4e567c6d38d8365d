// Fuzz target: the HE 6.0 interpreter running the input as the boot script of a built HE 6.1
// game for a bounded number of frames; the first byte picks the game. The game's folder, and
// with it every file a script opens or creates, is the scratch folder.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// Script 2 loops yielding; room 1 holds object 40; the index lists two arrays; a score file
// waits to be read.
Game makeGame() {
	Game game(6, 61);
	game.addRoom(1, 1, ScummFuzz::flatRoom(6, 320, 200));
	game.addRoom(2, 1, ScummFuzz::flatRoom(6, 320, 200));
	HE60Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	game.arrays = arrayRecordsV6({{110, 2, 4, 5}, {111, 0, 9, 1}});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"puttputt", "fbear"};
	const char *gameid = kGames[data[0] % 2];
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, gameid, std::string((const char *)data + 1, size - 1), {{"score.dat", "\x01\x02\x03\x04"}});
	ScummFuzz::runBootFrames(gameid, kFrames);
	return 0;
}
