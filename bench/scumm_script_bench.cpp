// The SCUMM script interpreter's hot paths on a built version 5 game: opcode dispatch in a
// counting loop of arithmetic, comparisons and jumps, one frame pass over 79 slots that each
// yield at once, and the script and actor work of a busy room's frame; with the resident
// memory of the headless game.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/actor.h"
#include "scumm/detection.h"
#include "scumm/scumm_v5.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v5.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

const int kLoopCount = 30000;
const int kOpcodesPerRound = 3; // add, subtract, the comparison with its jump

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

// Script 2 counts global 100 up to kLoopCount; script 3 yields every frame; script 4 walks an
// actor (its argument) back and forth and asks where it is, every frame.
struct ScriptGame : ScummBench::BenchGame {
	Scumm::ScummEngine_v5 *v5 = nullptr;

	ScriptGame() {

		V5Script count, idle;
		count.ins("o5_move", {result(100), wordOp(lit(0))})
		    .label("loop")
		    .ins("o5_add", {result(100), wordOp(lit(1))})
		    .ins("o5_subtract", {result(101), wordOp(lit(1))})
		    .ins("o5_lessOrEqual", {varRead(100), wordOp(lit(kLoopCount)), jump("loop")})
		    .ins("o5_stopObjectCode", {});
		idle.label("loop").ins("o5_breakHere", {}).ins("o5_jumpRelative", {jump("loop")});
		V5Script walker;
		walker.label("loop")
		    .ins("o5_walkActorTo", {byteOp(var(0x4000)), wordOp(lit(40)), wordOp(lit(120))})
		    .ins("o5_getActorX", {result(0x4001), wordOp(var(0x4000))})
		    .ins("o5_add", {result(0x4002), wordOp(var(0x4001))})
		    .ins("o5_isLess", {varRead(0x4001), wordOp(lit(100)), jump("back")})
		    .ins("o5_breakHere", {})
		    .ins("o5_jumpRelative", {jump("loop")})
		    .label("back")
		    .ins("o5_walkActorTo", {byteOp(var(0x4000)), wordOp(lit(280)), wordOp(lit(120))})
		    .ins("o5_breakHere", {})
		    .ins("o5_jumpRelative", {jump("loop")});

		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(1, '\0')));
		game.addResource(kScriptResource, 2, 1, scriptBlock(count.code()));
		game.addResource(kScriptResource, 3, 1, scriptBlock(idle.code()));
		game.addResource(kScriptResource, 4, 1, scriptBlock(walker.code()));
		game.sizes.globalObjects = 100; // actors are objects too: their classes are looked up
		start(game.files("monkey2"), "monkey2");
		v5 = static_cast<Scumm::ScummEngine_v5 *>(engine);
	}
};

ScriptGame &scriptGame() {
	static ScriptGame game;
	return game;
}

void BM_ScummV5CountingLoop(benchmark::State &state) {
	Scumm::ScummEngine_v5 *e = scriptGame().v5;
	for (auto _ : state) {
		e->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(e->_globalVars[100]);
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)kLoopCount * kOpcodesPerRound);
	state.counters["max_rss_mb"] = maxRssMb();
	Bench::check(state, e->_globalVars[100] >= kLoopCount, "the loop did not count");
}
BENCHMARK(BM_ScummV5CountingLoop)->Unit(benchmark::kMillisecond);

// One runAllScripts over 79 live slots; tick_pct is the share of a 1/60 s tick.
void BM_ScummRunAllScripts79Slots(benchmark::State &state) {
	Scumm::ScummEngine_v5 *e = scriptGame().v5;
	for (int i = 0; i < 79; i++)
		e->runScript(3, false, true, nullptr);
	for (auto _ : state)
		e->runAllScripts();
	Bench::check(state, e->isScriptRunning(3), "the scripts were not running");
	e->stopScript(3);
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] =
	    benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummRunAllScripts79Slots);

// A busy room's frame without drawing: all 12 actors walked by 30 looping scripts, the verb
// check and the actors' walk; tick_pct is the share of a 1/60 s tick.
void BM_ScummBusyRoomFrame(benchmark::State &state) {
	Scumm::ScummEngine_v5 *e = scriptGame().v5;
	// Every actor a version 5 game has (actor 0 is no actor).
	for (int i = 0; i < e->_numActors - 1; i++)
		e->_actors[i + 1].putActor(20 + 20 * i, 120, 1);
	for (int i = 0; i < 30; i++) {
		int args[Scumm::NUM_SCRIPT_ARGS] = {1 + i % (e->_numActors - 1)};
		e->runScript(4, false, true, args);
	}
	for (auto _ : state) {
		e->decreaseScriptDelay(1);
		e->runAllScripts();
		e->checkExecVerbs();
		e->runPendingSentenceScript();
		e->walkActors();
	}
	// Each walker goes to and fro between x 40 and 280: the first stands elsewhere than at 20.
	Bench::check(state, e->_actors[1]._pos.x != 20, "the actors did not walk");
	e->stopScript(4);
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] =
	    benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummBusyRoomFrame);

} // End of anonymous namespace
