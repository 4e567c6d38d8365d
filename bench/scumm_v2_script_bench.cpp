// The version 1/2 and C64 script interpreters' dispatch: a counting loop of o2_add,
// o2_subtract and a comparison with its jump, in opcodes a second; with the resident size of
// the headless engine.
#include "base/gameDetector.h"
#include "scumm/actor.h"
#include "scumm/detection.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "support/scumm/assembler.h"
#include "support/scumm/blocks.h"
#include "support/scumm/old_script_engine.h"

#include "bench_checks.h"
#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using namespace ScummTestData;

const int kLoopCount = 30000;
const int kOpcodesPerRound = 3;

// An engine of the game with variables, actors and script 2 holding the code.
Scumm::ScummEngine_v2 *engineWithScript(const char *gameid, int platform, const std::string &code) {
	Bench::benchSystem();
	static GameDetector *detector = new GameDetector();
	detector->_targetName = gameid;
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.platform = platform;
	const byte md5[16] = {0};
	Scumm::ScummEngine_v2 *vm;
	if (platform == Common::kPlatformC64)
		vm = new Scumm::ScummEngine_c64(detector, OSystem::instance(), game, md5, 0);
	else
		vm = new Scumm::ScummEngine_v2(detector, OSystem::instance(), game, md5, 0);
	Scumm::g_currentScummEngine = vm;
	prepareOldScriptEngine(vm, platform == Common::kPlatformC64 ? 1 : 2, 30);
	putOldResource(vm, Scumm::rtScript, 2, oldBlock(0x4353, code));
	return vm;
}

void countingLoop(benchmark::State &state, const char *gameid, int platform, OldDialect dialect,
                  const char *comparison) {
	OldScript count(dialect);
	count.ins("o5_move", {oldResult(100), vw(0)})
	    .label("loop")
	    .ins("o2_add", {oldResult(100), vw(1)})
	    .ins("o2_subtract", {oldResult(101), vw(1)})
	    .ins(comparison, {oldVar(100), dialect == OldDialect::kC64 ? vbVar(102) : vw(kLoopCount), oldJump("loop")})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v2 *vm = engineWithScript(gameid, platform, count.code());
	vm->_globalVars[102] = kLoopCount;
	for (auto _ : state) {
		vm->runScript(2, false, false, nullptr);
		benchmark::DoNotOptimize(vm->_globalVars[100]);
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)kLoopCount * kOpcodesPerRound);
	state.counters["opcodes/s"] = benchmark::Counter((double)kLoopCount * kOpcodesPerRound,
	                                                 benchmark::Counter::kIsIterationInvariantRate);
	state.counters["resident_mb"] = Bench::residentMB();
	Bench::check(state, vm->_globalVars[100] >= kLoopCount, "the loop did not count");
	delete vm;
}

// Loops while the counter is at most the limit: the comparison fails and its jump is taken.
void BM_ScummV2CountingLoop(benchmark::State &state) {
	countingLoop(state, "zak", Common::kPlatformPC, OldDialect::kV2, "o2_isLess");
}
BENCHMARK(BM_ScummV2CountingLoop)->Unit(benchmark::kMillisecond);

void BM_ScummC64CountingLoop(benchmark::State &state) {
	countingLoop(state, "maniac", Common::kPlatformC64, OldDialect::kC64, "o_isLess");
}
BENCHMARK(BM_ScummC64CountingLoop)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
