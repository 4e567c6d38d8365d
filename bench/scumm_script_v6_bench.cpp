// The stack-machine interpreter of versions 6 and 7 on a built game: opcode dispatch in a
// counting loop of pushes, an add, a comparison and a conditional jump, with the resident
// memory of the headless game.
#include "scumm/scumm_v6.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v6.h"

#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

namespace {

using namespace ScummTestData;

const int kLoopCount = 30000;
// pushWordVar, pushByte, add, writeWordVar, pushWordVar, pushWord, lt, if
const int kOpcodesPerRound = 8;

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

// Script 2 counts global 100 up to kLoopCount.
struct StackGame : ScummBench::BenchGame {
	Scumm::ScummEngine_v6 *v6 = nullptr;

	StackGame() {
		V6Script count;
		count.push(0).setVar(100)
		    .label("loop")
		    .pushVar(100).push(1).ins("o6_add").setVar(100)
		    .pushVar(100).pushWord(kLoopCount).ins("o6_lt").jump("o6_if", "loop")
		    .ins("o6_stopObjectCode");
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(V6Script().ins("o6_stopObjectCode").code()));
		game.addResource(kScriptResource, 2, 1, scriptBlock(count.code()));
		start(game.files("tentacle"), "tentacle");
		v6 = static_cast<Scumm::ScummEngine_v6 *>(engine);
	}
};

StackGame &stackGame() {
	static StackGame game;
	return game;
}

void BM_ScummV6CountingLoop(benchmark::State &state) {
	Scumm::ScummEngine_v6 *e = stackGame().v6;
	for (auto _ : state) {
		e->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(e->_globalVars[100]);
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)kLoopCount * kOpcodesPerRound);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummV6CountingLoop)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
