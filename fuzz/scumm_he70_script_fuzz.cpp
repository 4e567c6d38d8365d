// Fuzz target: the HE 7.0 interpreter running the input as the boot script of a built HE 7.0
// or 7.1 game for a bounded number of frames; the first byte picks the game. Room 1 holds an
// object, the index two arrays and the game a charset, so that the string, pickup and
// measuring opcodes meet real data.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "support/scumm/charset.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game around script 1.
Game makeGame(int he) {
	Game game(6, he);
	ObjectSpec o;
	o.number = 30;
	o.x = 40;
	o.y = 24;
	o.width = 16;
	o.height = 16;
	game.addRoom(1, 1, roomHeader(6, 320, 200, 1) + objectCode(6, o));
	game.addResource(kRoomImageResource, 1, 1,
	                 block("RMIM", block("RMIH", le16(0)) +
	                                   block("IM00", imageBlock(kBigImage, encodePicture(Picture(320, 200), 1))) +
	                                   objectImage(6, o)));
	addHERoom(game, 2, 320, 200);
	HE60Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	game.addResource(kScriptResource, 2, 1, scriptBlock(idle.code()));
	game.addResource(kCharsetResource, 1, 1,
	                 charBlock(1, 8, 128, {{'a', solidGlyph(5, 8, 1)}, {'b', solidGlyph(3, 8, 1, -1)}}));
	game.objects[30] = GlobalObject{0, 0, 1, 0, ""};
	game.arrays = arrayRecordsV6({{110, 2, 4, 5}, {111, 0, 9, 1}});
	return game;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"activity", "freddi"};
	static const int kVersions[] = {70, 71};
	const int pick = data[0] % 2;
	static const Game bases[2] = {makeGame(kVersions[0]), makeGame(kVersions[1])};
	ScummFuzz::writeGame(bases[pick], kGames[pick], std::string((const char *)data + 1, size - 1));
	ScummFuzz::runBootFrames(kGames[pick], kFrames);
	return 0;
}
