// Fuzz target: the arrays an index lists (its AARY block), read at start-up of a built game;
// the first byte picks the game, the rest is the block's payload.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_fuzz_engine.h"
#include "scumm_fuzz_game.h"
#include "scumm/debugger.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	static const char *const kGames[] = {"tentacle", "ft", "comi"};
	const char *gameid = kGames[data[0] % 3];
	const int version = Scumm::findGameEntry(gameid)->version;
	// Each game built once; the input is its arrays' index block.
	auto make = [](int v) {
		ScummTestData::Game game(v);
		game.addRoom(1, 1, ScummFuzz::flatRoom(v, 320, 200));
		game.addResource(ScummTestData::kScriptResource, 1, 1, ScummTestData::scriptBlock(std::string(1, '\0')));
		return game;
	};
	static const ScummTestData::Game bases[3] = {make(6), make(7), make(8)};
	ScummTestData::Game game = bases[version - 6];
	game.arrays = std::string((const char *)data + 1, size - 1);
	if (game.arrays.empty())
		return 0;
	ScummFuzz::scratchFiles().sync(game.files(gameid));
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(ScummFuzz::makeEngine(gameid));
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
		engine->_numActors = 13;
		engine->readIndexFile();
	});
	return 0;
}
