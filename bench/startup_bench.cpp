// Start-up of the real program to the first frame of a game, as the player starts it
// ("pellmar -p <folder> <game>") on the dummy SDL drivers: milliseconds from the start to
// the first display update and to the first one that shows a picture, and the CPU time the
// process had used by then. The aim is 150 ms to the first frame.
#include "support/game_data.h"

#include "program_spawn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if !defined(PELLMAR_PROGRAM) || !defined(PELLMAR_STARTUP_PROBE)
#error "PELLMAR_PROGRAM and PELLMAR_STARTUP_PROBE name the program and its probe (set in bench/CMakeLists.txt)"
#endif

namespace {

double monotonicMs() {
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
	std::sort(v.begin(), v.end());
	return v.empty() ? -1 : v[v.size() / 2];
}

struct Start {
	double update = -1, picture = -1, cpu = -1; // ms from the start; CPU ms
};

// One start of the program on the game's folder, read through the probe's pipe.
Start startOnce(const std::string &folder, const char *game) {
	Bench::Scratch scratch;
	int fds[2];
	Start s;
	if (pipe(fds) != 0)
		return s;
	const double begin = monotonicMs();
	const pid_t pid = Bench::spawnProgram(PELLMAR_PROGRAM, scratch, {"-p", folder, game},
	                                      {std::string("LD_PRELOAD=") + PELLMAR_STARTUP_PROBE,
	                                       "PELLMAR_PROBE_FD=" + std::to_string(fds[1]), "ASAN_OPTIONS=verify_asan_link_order=0"});
	close(fds[1]);
	FILE *in = fdopen(fds[0], "r");
	char kind[16];
	double at, cpu;
	while (in && fscanf(in, "%15s %lf %lf", kind, &at, &cpu) == 3) {
		if (!strcmp(kind, "update"))
			s.update = at - begin;
		else if (!strcmp(kind, "picture")) {
			s.picture = at - begin;
			s.cpu = cpu;
		}
	}
	if (in)
		fclose(in);
	// The probe ends the program at its first picture; one that shows none is stopped.
	if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
		Bench::terminate(pid);
	else if (pid > 0)
		waitpid(pid, nullptr, 0);
	return s;
}

void startUp(benchmark::State &state, const char *game, std::initializer_list<const char *> files) {
	const std::string folder = TestSupport::gameDataDir(game, files);
	if (folder.empty()) {
		state.SkipWithError("the game's data was not found (tools/fetch-games.sh)");
		return;
	}
	std::vector<double> updates, pictures, cpus;
	for (auto _ : state) {
		const Start s = startOnce(folder, game);
		if (s.picture < 0) {
			state.SkipWithError("the program showed no picture");
			return;
		}
		state.SetIterationTime(s.picture / 1e3);
		updates.push_back(s.update);
		pictures.push_back(s.picture);
		cpus.push_back(s.cpu);
	}
	state.counters["first_update_ms"] = median(updates);
	state.counters["first_picture_ms"] = median(pictures);
	state.counters["cpu_ms"] = median(cpus);
}

void BM_StartSkyToFirstFrame(benchmark::State &state) {
	startUp(state, "sky", {"sky.dnr", "sky.dsk"});
}
BENCHMARK(BM_StartSkyToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_StartQueenToFirstFrame(benchmark::State &state) {
	startUp(state, "queen", {"queen.1c"});
}
BENCHMARK(BM_StartQueenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // End of anonymous namespace
