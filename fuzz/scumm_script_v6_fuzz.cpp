// Fuzz target: the version 6 and 7 script interpreter running the input as the boot script
// of a built game, for a bounded number of frames; the first byte picks the game.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "scumm/debugger.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v6.h"

#include <memory>
#include <string>

namespace {

using namespace ScummTestData;

const int kFrames = 8;

// The game around script 1: script 2 loops yielding, room 1 is the room the game starts in
// with object 40, and the index lists two arrays.
Game makeGame(int version) {
	Game game(version);
	game.addRoom(1, 1, ScummFuzz::flatRoom(version, 640, 200));
	game.addRoom(2, 1, ScummFuzz::flatRoom(version, 320, 200));
	V6Script idle;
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
	static const char *const kGames[] = {"tentacle", "samnmax", "ft", "dig"};
	const char *gameid = kGames[data[0] % 4];
	static const Game bases[2] = {makeGame(6), makeGame(7)};
	auto run = [&](const char *id, const std::string &code) {
		ScummFuzz::writeGame(bases[Scumm::findGameEntry(id)->version - 6], id, code);
		ScummFuzz::runBootFrames(id, kFrames);
	};
	// Each game booted once first: what the engines build once a process (the codec tables
	// of the version 7 games, the drawing's constant rows) is then built by no input, so an
	// input runs the same code whichever game the one before it played.
	static const bool warm = [&] {
		for (const char *id : kGames)
			run(id, V6Script().ins("o6_stopObjectCode").code());
		return true;
	}();
	(void)warm;
	run(gameid, std::string((const char *)data + 1, size - 1));
	return 0;
}
