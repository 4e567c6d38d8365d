// Broken Sword 2 on the small adventure: one pass of the main loop in the cellar while George
// walks to and fro across it (his scripts, the key's and the door's, the walk, the mouse, the
// effects queue, the music and the frame), against the 83 ms game cycle.
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include "support/sword2/adventure.h"
#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Sword2Data;

Sword2Bench::BenchEngine *g_adventure = nullptr;

void BM_Sword2AdventureFrame(benchmark::State &state) {
	if (!g_adventure) {
		g_adventure = new Sword2Bench::BenchEngine();
		if (!g_adventure->start(adventureGame())) {
			state.SkipWithError("cannot write the game");
			return;
		}
	}
	Sword2::Sword2Engine *vm = g_adventure->engine.get();
	Bench::BenchSystem &system = Bench::benchSystem();
	system.setDrainAudio(true);
	const long copies = system.screenCopies();
	// The floor clicked at one end of the cellar, then at the other, whenever he stands.
	const int ends[2] = {120, 520};
	int end = 0, walks = 0, moved = 0;
	for (auto _ : state) {
		byte *george = vm->_resman->openResource(8) + 44 + 44 + 4;
		const bool walking = Sword2::MegaRecord(george + 20).getIsWalking() != 0;
		vm->_resman->closeResource(8);
		OSystem::Event e;
		e.mouse.x = (int16)ends[end];
		e.mouse.y = (int16)(40 + 340);
		if (!walking && moved == 0) {
			e.type = OSystem::kEventMouseMove;
			system.queueEvent(e);
			moved = 1;
		} else if (!walking && moved == 1) {
			e.type = OSystem::kEventLButtonDown;
			system.queueEvent(e);
			moved = 2;
		} else if (walking && moved == 2) {
			walks++;
			end ^= 1;
			moved = 0;
		}
		vm->runMainLoopPass();
	}
	system.setDrainAudio(false);
	Bench::check(state, system.screenCopies() > copies, "no frame reached the screen");
	Bench::check(state, state.iterations() < 200 || walks > 0, "George did not walk");
	// share of the 83 ms game cycle, in percent
	state.counters["cycle_pct"] =
	    benchmark::Counter(0.083 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["resident_MiB"] = Sword2Bench::residentKiB() / 1024.0;
}
BENCHMARK(BM_Sword2AdventureFrame)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
