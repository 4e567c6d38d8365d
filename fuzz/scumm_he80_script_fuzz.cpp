// Fuzz target: the HE 8.0 interpreter running the input as the boot script of a built HE 8.0
// game for a bounded number of frames: lines, pixels, Wiz cursors and polygons, strings.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he80_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/wiz.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// Script 2 loops yielding; room 1 holds object 40; image 1 is a small picture; the index
// lists a string array.
Game makeGame() {
	Game game(6, 80);
	addHERoom(game, 1, 320, 200);
	addHERoom(game, 2, 320, 200);
	HE80Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	WizState s;
	s.picture = wizPicture(4, 3, [](int x, int y) { return 20 + x + y; });
	s.spot = true;
	game.addResource(kImageResource, 1, 1, awizImage(s));
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	game.arrays = heArrayRecords({{110, 0, 15, 1}});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, "pajama", std::string((const char *)data, size));
	ScummFuzz::runBootFrames("pajama", kFrames);
	return 0;
}
