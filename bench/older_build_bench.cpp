// pellmar-zoth as the player starts it, on the dummy SDL drivers: how soon its launcher
// is up, and its peak resident size while it plays Beneath a Steel Sky (the handheld has
// 64 MB: the aims are 150 ms and 32 MB, on a build without sanitizers).
#include "support/game_data.h"

#include "program_spawn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifndef PELLMAR_ZOTH_PROGRAM
#error "PELLMAR_ZOTH_PROGRAM names the program (set in bench/CMakeLists.txt)"
#endif

namespace {

typedef std::chrono::steady_clock Clock;
using Bench::Scratch;
using Bench::statusField;
using Bench::terminate;

pid_t spawn(const Scratch &scratch, const std::vector<std::string> &args) {
	return Bench::spawnProgram(PELLMAR_ZOTH_PROGRAM, scratch, args);
}

// From start to the end that the quit event brings: the launcher is up and has read it.
void BM_ZothLauncherUpAndQuit(benchmark::State &state) {
	Scratch scratch;
	const std::vector<std::string> args;
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		const pid_t pid = spawn(scratch, args);
		if (pid < 0 || !terminate(pid)) {
			state.SkipWithError("pellmar-zoth did not start and quit");
			return;
		}
		state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
	}
}
BENCHMARK(BM_ZothLauncherUpAndQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident size after some seconds of the game (the intro and the first room).
void BM_ZothSkyPeakResident(benchmark::State &state) {
	const std::string data = TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk"});
	if (data.empty()) {
		state.SkipWithError("Beneath a Steel Sky data not found (tools/fetch-games.sh)");
		return;
	}
	Scratch scratch;
	const std::vector<std::string> args = {"-p", data, "sky"};
	long peak = 0;
	for (auto _ : state) {
		const pid_t pid = spawn(scratch, args);
		if (pid < 0) {
			state.SkipWithError("pellmar-zoth did not start");
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
		peak = statusField(pid, "VmHWM");
		terminate(pid);
	}
	state.counters["peak_resident_MB"] = peak > 0 ? peak / 1024.0 : -1;
	if (peak <= 0)
		state.SkipWithError("the peak resident size could not be read");
}
BENCHMARK(BM_ZothSkyPeakResident)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

} // End of anonymous namespace
