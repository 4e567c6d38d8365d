// Fuzz target: the HE 7.2 interpreter running the input as the boot script of a built HE 72
// game for a bounded number of frames. Room 1 holds two objects, one with a polygon from the
// script, an image to draw and capture, a costume and a sound to size; the game's folder is
// the scratch folder.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/game.h"
#include "support/scumm/he72_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"
#include "support/scumm/speech.h"
#include "support/scumm/wiz.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game around script 1, built once.
Game makeGame() {
	Game game(6, 72);
	addHERoom(game, 1, 320, 200);
	addHERoom(game, 2, 320, 200);
	HE72Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	WizState st;
	st.compression = 1;
	st.picture = wizPicture(8, 6, [](int x, int y) { return (x + y) % 3 ? 20 + x : 5; });
	game.sizes.images = 10;
	game.addResource(kImageResource, 3, 1, awizImage(st));
	game.addResource(kCostumeResource, 2, 1, heBlock("AKOS", std::string(24, '\0')));
	game.addResource(kSoundResource, 1, 1, heDigital("DIGI", std::string(64, '\x80'), 11025));
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	game.objects[41] = GlobalObject{0, 0, 1, 0, ""};
	game.arrays = heArrayRecords({{110, 2, 4, 2}, {111, 0, 9, 1}});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, "puttzoo", std::string((const char *)data, size));
	ScummFuzz::runBootFrames("puttzoo", kFrames);
	return 0;
}
