// Fuzz target: the HE 10.0 interpreter running the input as the boot script of a built
// Backyard Basketball for a bounded number of frames. The game's folder, and with it every
// file a script opens or creates, is the scratch folder.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/charset.h"
#include "support/scumm/game.h"
#include "support/scumm/he100_script.h"
#include "support/scumm/he_game.h"
#include "support/scumm/wiz.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// Script 2 loops yielding; a charset, a cursor image, a costume and a talkie line to load,
// size and print; a stats file waits to be read.
Game makeGame() {
	Game game(6, 100);
	addHERoom(game, 1, 320, 200);
	addHERoom(game, 2, 640, 480);
	HE100Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, {{'a', solidGlyph(4, 8, 1)}}));
	game.addResource(kCostumeResource, 7, 1, heBlock("AKOS", std::string(64, '\0')));
	game.addResource(kTalkieResource, 2, 1, heBlock("TLKE", heBlock("TEXT", std::string("Swish\0", 6))));
	WizState cursor;
	cursor.picture = wizPicture(6, 4, [](int x, int y) { return 40 + x + y; });
	game.addResource(kImageResource, 5, 1, awizImage(cursor));
	game.objects[40] = GlobalObject{0, 0, 1, 0, ""};
	game.sizes.globalObjects = 100;
	game.sizes.talkies = 3;
	game.sizes.images = 6;
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const Game base = makeGame();
	ScummFuzz::writeGame(base, "basketball", std::string((const char *)data, size),
	                     {{"stats.dat", std::string("\xFF\xFF\x01\x02\x03\x04", 6)}});
	ScummFuzz::runBootFrames("basketball", kFrames);
	return 0;
}
