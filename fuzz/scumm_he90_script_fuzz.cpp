// Fuzz target: the HE 9.0 and HE 10.0 interpreters running the input as the boot script of a
// built game for a bounded number of frames; the first byte picks the game (HE 9.0, 9.8 with
// its logic module, 9.9 and 10.0). The game's folder is the scratch folder.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he90_script.h"
#include "support/scumm/he_game.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

struct FuzzGame {
	const char *gameid;
	int he;
	HETable table;
};
const FuzzGame kGames[] = {
    {"baseball", 90, HETable::kHE90},
    {"puttrace", 98, HETable::kHE90},
    {"football", 99, HETable::kHE90},
    {"basketball", 100, HETable::kHE100},
};

// Script 2 loops yielding; room 1 holds objects of classes, room 2 one more; the index
// lists two arrays.
Game makeGame(const FuzzGame &g) {
	Game game(6, g.he);
	addHEObjectRoom(game, 1, 320, 200, {{80, 8, 8, 16, 16, 2, 1u << 4, 1}, {81, 40, 0, 8, 8, 1, 1u << 6, 0}});
	addHEObjectRoom(game, 2, 320, 200, {{90, 0, 0, 8, 8, 1, 0, 3}});
	HEScript idle(g.table);
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	game.arrays = heArrayRecords({{110, 2, 4, 5}, {111, 0, 9, 1}});
	game.sizes.globalObjects = 100;
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	const FuzzGame &g = kGames[data[0] % 4];
	static const Game bases[4] = {makeGame(kGames[0]), makeGame(kGames[1]), makeGame(kGames[2]), makeGame(kGames[3])};
	ScummFuzz::writeGame(bases[data[0] % 4], g.gameid, std::string((const char *)data + 1, size - 1));
	ScummFuzz::runBootFrames(g.gameid, kFrames);
	return 0;
}
