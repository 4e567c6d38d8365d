// Broken Sword 2 control panel and save games on a built game: one pass of the save
// dialog's modal loop against its 20 ms, and a save and a restore of the game.
#include "support/sword2/panel.h"
#include "sword2/controls.h"
#include "sword2/logic.h"

#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

namespace {

Sword2Bench::BenchEngine *g_game = nullptr;

Sword2::Sword2Engine *engine(benchmark::State &state) {
	if (!g_game) {
		g_game = new Sword2Bench::BenchEngine();
		if (!g_game->start(Sword2Data::savableGame())) {
			state.SkipWithError("cannot write the game");
			return nullptr;
		}
		for (int i = 0; i < 3; i++)
			g_game->engine->runMainLoopPass();
	}
	return g_game->engine.get();
}

void BM_Sword2ModalLoopPass(benchmark::State &state) {
	Sword2::Sword2Engine *vm = engine(state);
	if (!vm)
		return;
	Sword2::SaveDialog dialog(vm);
	dialog.paint();
	const long updates = Bench::benchSystem().screenUpdates();
	for (auto _ : state)
		dialog.runPass();
	// Each pass updates the display once.
	Bench::check(state, Bench::benchSystem().screenUpdates() - updates == (long)state.iterations(), "the passes did not run");
	state.counters["pass_pct"] =
	    benchmark::Counter(0.020 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword2ModalLoopPass)->Unit(benchmark::kMicrosecond);

void BM_Sword2Save(benchmark::State &state) {
	Sword2::Sword2Engine *vm = engine(state);
	if (!vm)
		return;
	for (auto _ : state)
		if (vm->saveGame(1, "bench") != 0)
			state.SkipWithError("the save failed");
}
BENCHMARK(BM_Sword2Save)->Unit(benchmark::kMillisecond);

void BM_Sword2Restore(benchmark::State &state) {
	Sword2::Sword2Engine *vm = engine(state);
	if (!vm)
		return;
	if (vm->saveGame(2, "bench") != 0) {
		state.SkipWithError("the save failed");
		return;
	}
	for (auto _ : state)
		if (vm->restoreGame(2) != 0)
			state.SkipWithError("the restore failed");
}
BENCHMARK(BM_Sword2Restore)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
