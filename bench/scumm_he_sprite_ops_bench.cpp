// The HE 9.0 and 10.0 sprite opcodes on built games: a script loop that, per round, selects a
// range of 16 sprites, moves them, sets their priority and reads one sprite's position and
// its group's offset, the way games drive their sprites each frame.
#include "scumm/scumm_he.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/sprite_scripts.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

const int kRounds = 2000;

// Script 2 runs kRounds rounds; global 100 counts them.
struct SpriteGame : ScummBench::BenchGame {
	explicit SpriteGame(const char *gameid, int he) {
		const HETable table = he >= 100 ? HETable::kHE100 : HETable::kHE90;
		HESpriteScript loop(table);
		loop.push(0).setVar(100)
		    .label("round")
		    .push(1).push(16).ins("setSpriteInfo", SpriteSet::kRange)
		    .push(1).push(-1).ins("setSpriteInfo", SpriteSet::kMove)
		    .pushVar(100).ins("setSpriteInfo", SpriteSet::kPriority)
		    .push(5).ins("getSpriteInfo", SpriteGet::kX).setVar(101)
		    .push(5).ins("getSpriteInfo", SpriteGet::kDisplayY).setVar(102)
		    .push(3).ins("getSpriteGroupInfo", GroupGet::kX).setVar(103)
		    .pushVar(100).push(1).ins("o6_add").setVar(100)
		    .pushVar(100).push(kRounds).ins("o6_lt").jump("o6_if", "round")
		    .ins("o6_stopObjectCode");
		Game game(6, he);
		std::vector<uint8_t> greys(768, 0);
		Picture room(640, 480);
		game.addRoom(1, 1, roomHeader(6, 640, 480) + clutBlock(greys));
		game.addResource(kRoomImageResource, 1, 1, roomImageV5(bmapBlock(room, 150), 1));
		game.sizes.sprites = 128;
		game.sizes.images = 8;
		game.sizes.palettes = 4;
		game.addResource(kScriptResource, 1, 1, scriptBlock(HESpriteScript(table).ins("o6_stopObjectCode").code()));
		game.addResource(kScriptResource, 2, 1, scriptBlock(loop.code()));
		start(game.files(gameid), gameid);
	}
};

void runRounds(benchmark::State &state, SpriteGame &game) {
	Scumm::ScummEngine *e = game.engine;
	for (auto _ : state) {
		e->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(e->_globalVars[101]);
	}
	Bench::check(state, e->_globalVars[100] == kRounds, "the rounds did not run");
	// Per round: 16 moves and 16 priorities, three reads.
	state.SetItemsProcessed(state.iterations() * (int64_t)kRounds * 35);
}

void BM_HE90SpriteOpcodes(benchmark::State &state) {
	static SpriteGame game("football", 99);
	runRounds(state, game);
}
BENCHMARK(BM_HE90SpriteOpcodes)->Unit(benchmark::kMillisecond);

void BM_HE100SpriteOpcodes(benchmark::State &state) {
	static SpriteGame game("basketball", 100);
	runRounds(state, game);
}
BENCHMARK(BM_HE100SpriteOpcodes)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
