// pellmar-zoth as the player starts it, on the dummy SDL drivers: how soon its launcher
// is up, and its peak resident size while it plays Beneath a Steel Sky (the handheld has
// 64 MB: the aims are 150 ms and 32 MB, on a build without sanitizers).
#include "support/game_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef PELLMAR_ZOTH_PROGRAM
#error "PELLMAR_ZOTH_PROGRAM names the program (set in bench/CMakeLists.txt)"
#endif

namespace {

typedef std::chrono::steady_clock Clock;

// A scratch folder for the program's home and work folder, removed afterwards.
struct Scratch {
	Scratch() {
		char pattern[] = "/tmp/pellmar-zoth-bench-XXXXXX";
		const char *made = mkdtemp(pattern);
		path = made ? made : "";
	}
	~Scratch() {
		if (!path.empty()) {
			const std::string command = "rm -rf '" + path + "'";
			if (system(command.c_str()) != 0)
				fprintf(stderr, "could not remove %s\n", path.c_str());
		}
	}
	std::string path;
};

pid_t spawn(const Scratch &scratch, const char *const *args) {
	const pid_t pid = fork();
	if (pid == 0) {
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		setenv("HOME", scratch.path.c_str(), 1);
		if (chdir(scratch.path.c_str()) != 0)
			_exit(126);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		dup2(null, 2);
		std::string argv0 = PELLMAR_ZOTH_PROGRAM;
		char *argv[8] = {&argv0[0]};
		int n = 1;
		for (; args[n - 1] && n < 7; n++)
			argv[n] = const_cast<char *>(args[n - 1]);
		argv[n] = nullptr;
		execv(argv[0], argv);
		_exit(127);
	}
	return pid;
}

// A number from /proc/<pid>/status, such as VmHWM in kB; -1 when it cannot be read.
long statusField(pid_t pid, const char *field, int base = 10) {
	char name[64];
	snprintf(name, sizeof(name), "/proc/%d/status", (int)pid);
	FILE *f = fopen(name, "r");
	if (!f)
		return -1;
	char line[256];
	long value = -1;
	const size_t len = strlen(field);
	while (fgets(line, sizeof(line), f))
		if (!strncmp(line, field, len) && line[len] == ':') {
			value = strtol(line + len + 1, nullptr, base);
			break;
		}
	fclose(f);
	return value;
}

bool catchesTerm(pid_t pid) {
	const long caught = statusField(pid, "SigCgt", 16);
	return caught > 0 && (caught & (1L << (SIGTERM - 1)));
}

// Ends the program as closing the window does, once SDL listens for it; false when it
// did not end by itself within ten seconds (it is killed then).
bool terminate(pid_t pid) {
	for (int i = 0; i < 10000 && !catchesTerm(pid); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	kill(pid, SIGTERM);
	int status = 0;
	for (int i = 0; i < 10000; i++) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	kill(pid, SIGKILL);
	waitpid(pid, &status, 0);
	return false;
}

// From start to the end that the quit event brings: the launcher is up and has read it.
void BM_ZothLauncherUpAndQuit(benchmark::State &state) {
	Scratch scratch;
	const char *const args[] = {nullptr};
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
	const char *const args[] = {"-p", data.c_str(), "sky", nullptr};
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
