// The stack-machine interpreters of versions 6 to 8 on built games: opcode dispatch in a
// counting loop of pushes, an add, a comparison and a conditional jump, with the resident
// memory of the headless game.
#include "scumm/scumm_v7.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/script_v8.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

namespace {

using namespace ScummTestData;

// Small enough for a signed 16-bit operand, whose limit is 32767.
const int kLoopCount = 30000;
// pushWordVar, pushByte, add, writeWordVar, pushWordVar, pushWord, lt, if
const int kOpcodesPerRound = 8;

// Linux reports this in kilobytes. It is the peak of the whole process and never falls, so a later
// benchmark's figure includes what earlier ones used.
double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

// Script 2 counts global 100 up to kLoopCount.
struct StackGame : ScummBench::BenchGame {
	Scumm::ScummEngine_v6 *v6 = nullptr;

	StackGame() {
		// The test follows the add, so the body runs exactly kLoopCount times: at 29999 the jump
		// is taken, at 30000 it falls through to the stop.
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
		// An unchecked cast, valid only while the game id given to start() yields an engine of
		// this class.
		v6 = static_cast<Scumm::ScummEngine_v6 *>(engine);
	}
};

// Built on the first call, which the benchmark makes ahead of its timed loop, so starting the game
// is not measured.
StackGame &stackGame() {
	static StackGame game;
	return game;
}

void BM_ScummV6CountingLoop(benchmark::State &state) {
	Scumm::ScummEngine_v6 *e = stackGame().v6;
	for (auto _ : state) {
		// The script has no yielding opcode, so it counts to the end within this call, and it
		// zeroes global 100 first, so every iteration does the full work.
		e->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(e->_globalVars[100]);
	}
	Bench::check(state, e->_globalVars[100] >= kLoopCount, "the loop did not count");
	// 240,000 opcodes an iteration; the few before and after the loop are left out.
	state.SetItemsProcessed(state.iterations() * (int64_t)kLoopCount * kOpcodesPerRound);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummV6CountingLoop)->Unit(benchmark::kMillisecond);

// The same loop in version 8's 32-bit code.
struct Stack8Game : ScummBench::BenchGame {
	Scumm::ScummEngine_v8 *v8 = nullptr;

	Stack8Game() {
		// Still eight opcodes a round, so kOpcodesPerRound holds here too; the limit just goes
		// through the ordinary push.
		V8Script count;
		count.push(0).setVar(100)
		    .label("loop")
		    .pushVar(100).push(1).ins("o6_add").setVar(100)
		    .pushVar(100).push(kLoopCount).ins("o6_lt").jump("o6_if", "loop")
		    .ins("o6_stopObjectCode");
		Game game(8);
		game.addRoom(1, 1, minimalRoom(8, 640, 480));
		game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		game.addResource(kScriptResource, 1, 1, scriptBlock(V8Script().ins("o6_stopObjectCode").code()));
		game.addResource(kScriptResource, 2, 1, scriptBlock(count.code()));
		start(game.files("comi"), "comi");
		v8 = static_cast<Scumm::ScummEngine_v8 *>(engine);
	}
};

Stack8Game &stack8Game() {
	static Stack8Game game;
	return game;
}

void BM_ScummV8CountingLoop(benchmark::State &state) {
	// A game from stackGame() stays alive until exit, so when both benchmarks run, the peak memory
	// below covers the two.
	Scumm::ScummEngine_v8 *e = stack8Game().v8;
	for (auto _ : state) {
		e->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(e->_globalVars[100]);
	}
	Bench::check(state, e->_globalVars[100] >= kLoopCount, "the loop did not count");
	state.SetItemsProcessed(state.iterations() * (int64_t)kLoopCount * kOpcodesPerRound);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummV8CountingLoop)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
