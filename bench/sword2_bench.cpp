// Broken Sword 2 on a built game: the interpreter's opcode dispatch, one session over 30
// objects against the 83 ms game cycle, and the memory a running game holds.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/system.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace Sword2Data;

const uint32 kLoopRes = 600, kBusyList = 700;
const int32 kLoopCount = 100000;
const int kOpcodesPerTurn = 8;
const uint32 kBusyObjects = 30;

struct Sword2Game : Sword2Bench::BenchEngine {
	bool open() {
		Game g = smallGame();
		// A loop of eight opcodes per turn, kLoopCount turns.
		ScriptObject loop;
		loop.vars.resize(4);
		loop.beginScript();
		const int again = loop.code.label();
		loop.code.bind(again).pushLocal(0).pushInt(1).op("+").popLocal(0);
		loop.code.pushLocal(0).pushInt(kLoopCount).op("<").skipOnTrue(again).end();
		g.addObject(kLoopRes, "loop", loop);
		// Thirty objects of the kind a location has: a pause, a sum, a random number.
		std::vector<uint32> list;
		for (uint32 i = 0; i < kBusyObjects; i++) {
			const uint32 id = 800 + i;
			ScriptObject o;
			const int16 logic = o.addRecord(kLogicSize);
			o.runsOwnScript(id, 1);
			o.beginScript();
			o.code.pushInt(1).addGlobal(1200).end();
			o.beginScript();
			const int l = o.code.label();
			o.code.bind(l).pushInt(0).pushInt(9).call("fnRandom", 2).pushGlobal(1).addGlobal((int16)(1201 + i));
			o.code.saveMcodeStart().pushLocalAddr(logic).pushInt(3).call("fnPause", 2).skipAlways(l);
			g.addObject(id, "busy", o);
			list.push_back(id);
		}
		g.add(kBusyList, kRunList, "busy", runListPayload(list));
		return start(g);
	}
};

Sword2Game *g_game = nullptr;

Sword2Game *game(benchmark::State &state) {
	if (!g_game) {
		g_game = new Sword2Game();
		if (!g_game->open()) {
			state.SkipWithError("cannot write the game");
			return nullptr;
		}
	}
	return g_game;
}

void BM_Sword2InterpreterDispatch(benchmark::State &state) {
	Sword2Game *g = game(state);
	if (!g)
		return;
	Sword2::Sword2Engine *vm = g->engine.get();
	byte *data = vm->_resman->openResource(kLoopRes);
	for (auto _ : state) {
		WRITE_LE_UINT32(data + 44 + 44 + 4, 0);
		vm->_logic->runScript(data, data, 0);
	}
	Bench::check(state, (int32)READ_LE_UINT32(data + 44 + 44 + 4) == kLoopCount, "the loop did not count");
	vm->_resman->closeResource(kLoopRes);
	state.SetItemsProcessed(state.iterations() * kLoopCount * kOpcodesPerTurn);
}
BENCHMARK(BM_Sword2InterpreterDispatch)->Unit(benchmark::kMillisecond);

void BM_Sword2SessionOf30Objects(benchmark::State &state) {
	Sword2Game *g = game(state);
	if (!g)
		return;
	Sword2::Sword2Engine *vm = g->engine.get();
	vm->_logic->changeSession(kBusyList);
	const int32 sum = vm->_logic->readVar(1200);
	for (auto _ : state)
		vm->_logic->processSession();
	// The objects' first scripts add one to global 1200 each time they start.
	Bench::check(state, vm->_logic->readVar(1200) > sum, "the objects did not run");
	// share of the 83 ms game cycle, in percent
	state.counters["cycle_pct"] =
	    benchmark::Counter(0.083 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword2SessionOf30Objects)->Unit(benchmark::kMicrosecond);

void BM_Sword2ResidentMemory(benchmark::State &state) {
	Sword2Game *g = game(state);
	if (!g)
		return;
	for (auto _ : state)
		g->engine->runMainLoopPass();
	state.counters["resident_MiB"] = Sword2Bench::residentKiB() / 1024.0;
	Bench::check(state, Sword2Bench::residentKiB() > 0, "the resident size is not known");
}
BENCHMARK(BM_Sword2ResidentMemory)->Iterations(200)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
