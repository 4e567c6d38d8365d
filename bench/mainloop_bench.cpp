// The main thread's share of each game second: the real program plays a game on the dummy
// video driver and the disk audio driver (written to /dev/null at the pace of a sound card),
// as the handheld plays it, and a probe in front of SDL reports the main thread's CPU time.
// Beneath a Steel Sky and Flight of the Amazon Queen play their real intros; the other
// families play games made by their test data builders. Simon's built game cannot pass the
// edition search (it knows the real files by their checksums): this program runs it itself,
// on the same SDL back end and with the same probe, as the program would.
// cpu_pct is the main thread's CPU per game second in percent, handheld_pct that times 50
// (the handheld is about 50 times slower; the target is 15%), x_sdl the CPU per game second
// over SDL's blit of a 320x200 frame, sleep_10ms_pct what a thread that only sleeps 10 ms at
// a time costs here, measured beside the play. On a loaded machine cpu_pct swings (each wake
// from sleep costs more): wakes_per_s counts the main thread's wakes (its voluntary context
// switches) per game second, cpu_per_wake_us its CPU per wake, sleep_wake_us the CPU of one
// wake of the sleeping thread, and work_pct the main thread's CPU less its wakes at that
// price, the part its own work takes. preempted_per_s counts the main thread's losses of the
// CPU to other programs, a measure of the load.
#include "backends/gp2x/sdl-create.h"
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "simon/simon.h"
#include "support/game_data.h"
#include "support/gob/gob_scenes.h"
#include "support/kyra/kyra_adventure.h"
#include "support/kyra/kyra_builder.h"
#include "support/saga/saga_builder.h"
#include "support/saga/small_game.h"
#include "support/simon/simon_data.h"
#include "support/sword1/sword1_data.h"
#include "support/sword2/adventure.h"

#include "bench_checks.h"
#include "program_spawn.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if !defined(PELLMAR_PROGRAM) || !defined(PELLMAR_MAINLOOP_PROBE)
#error "PELLMAR_PROGRAM and PELLMAR_MAINLOOP_PROBE name the program and its probe (set in bench/CMakeLists.txt)"
#endif

namespace {

double clockMs(clockid_t id) {
	timespec t;
	clock_gettime(id, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

const double kWarmUpMs = 1000;  // after the first picture: the start-up's loading left out
const double kPlayMs = 15000;    // the game seconds measured
const double kPictureWaitMs = 5000; // then a game that shows only black is measured from there

struct Tick {
	double at = 0, cpu = 0;
	long updates = 0, audio = 0, loud = 0, changes = 0, wakes = 0, preempted = 0;
	int shown = 0;
};

// A thread that does nothing but sleep 10 ms at a time beside the play, under the same load:
// what a main loop that sleeps so between frames pays at least, whatever it draws. pct is its
// CPU per second in percent, wakeMs its CPU per wake.
struct SleepFloor {
	double pct = 0, wakeMs = 0;
};

class Sleeper {
public:
	Sleeper() : _thread([this] { run(); }) {}
	// Stops the thread; what it paid while it ran.
	SleepFloor stop() {
		_stop = true;
		_thread.join();
		return _floor;
	}

private:
	void run() {
		rusage before, after;
		const timespec tenMs = {0, 10000000};
		getrusage(RUSAGE_THREAD, &before);
		const double cpu0 = clockMs(CLOCK_THREAD_CPUTIME_ID), at0 = clockMs(CLOCK_MONOTONIC);
		long sleeps = 0;
		while (!_stop) {
			nanosleep(&tenMs, nullptr);
			sleeps++;
		}
		const double cpuMs = clockMs(CLOCK_THREAD_CPUTIME_ID) - cpu0, wallMs = clockMs(CLOCK_MONOTONIC) - at0;
		getrusage(RUSAGE_THREAD, &after);
		const long wakes = after.ru_nvcsw - before.ru_nvcsw;
		_floor.pct = wallMs > 0 ? cpuMs / wallMs * 100.0 : 0;
		_floor.wakeMs = cpuMs / (double)(wakes > 0 ? wakes : sleeps > 0 ? sleeps : 1);
	}

	std::atomic<bool> _stop{false};
	SleepFloor _floor;
	std::thread _thread;
};

struct Play {
	bool ok = false;
	const char *why = "";
	Tick first, last;
	bool shown = false;
	long reports = 0;
	SleepFloor floor;
};

// Reads the probe's lines for as long as the play lasts; the program is ended after it.
// program is the real program, or this one for a game it runs itself (env tells which).
Play play(const std::string &folder, const std::vector<std::string> &args, const char *program = PELLMAR_PROGRAM,
          const std::vector<std::string> &extraEnv = {}) {
	Play p;
	Bench::Scratch scratch;
	int fds[2];
	if (pipe(fds) != 0) {
		p.why = "no pipe";
		return p;
	}
	std::vector<std::string> all = {"-p", folder};
	all.insert(all.end(), args.begin(), args.end());
	std::vector<std::string> env = {std::string("LD_PRELOAD=") + PELLMAR_MAINLOOP_PROBE,
	                                "PELLMAR_PROBE_FD=" + std::to_string(fds[1]), "SDL_AUDIODRIVER=disk",
	                                "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=20",
	                                "ASAN_OPTIONS=verify_asan_link_order=0"};
	env.insert(env.end(), extraEnv.begin(), extraEnv.end());
	const pid_t pid = Bench::spawnProgram(program, scratch, all, env);
	close(fds[1]);
	Sleeper sleeper;
	std::string pending;
	bool started = false, done = false;
	double pictureAt = -1, waitFrom = 0;
	while (!done) {
		pollfd pfd = {fds[0], POLLIN, 0};
		// A program that stops polling its events for five seconds is hung for this purpose.
		if (poll(&pfd, 1, 5000) <= 0) {
			p.why = "the program stopped reporting";
			break;
		}
		char buf[4096];
		const ssize_t n = read(fds[0], buf, sizeof(buf));
		if (n <= 0) {
			p.why = "the program ended";
			break;
		}
		pending.append(buf, (size_t)n);
		size_t nl;
		while ((nl = pending.find('\n')) != std::string::npos) {
			Tick t;
			const std::string line = pending.substr(0, nl);
			pending.erase(0, nl + 1);
			if (sscanf(line.c_str(), "tick %lf %lf %ld %d %ld %ld %ld %ld %ld", &t.at, &t.cpu, &t.updates, &t.shown,
			           &t.audio, &t.loud, &t.changes, &t.wakes, &t.preempted) != 9)
				continue;
			if (!waitFrom)
				waitFrom = t.at;
			if (pictureAt < 0 && (t.shown || t.at > waitFrom + kPictureWaitMs))
				pictureAt = t.at;
			if (pictureAt < 0 || t.at < pictureAt + kWarmUpMs)
				continue;
			if (!started) {
				p.first = t;
				started = true;
			}
			p.last = t;
			p.reports++;
			p.shown = p.shown || t.shown;
			if (t.at >= p.first.at + kPlayMs) {
				p.ok = true;
				done = true;
				break;
			}
		}
	}
	p.floor = sleeper.stop();
	close(fds[0]);
	if (pid > 0)
		Bench::terminate(pid);
	return p;
}

// What a game must show for its run to count: a picture on a display that is updated, music
// that is not silence, and a picture that moves (most reports see it changed); audio must be
// made in every run.
enum Needs { kPicture = 1, kMusic = 2, kMoving = 4 };

void mainLoop(benchmark::State &state, const std::string &folder, const std::vector<std::string> &args, int needs,
              const char *program = PELLMAR_PROGRAM, const std::vector<std::string> &extraEnv = {}) {
	if (folder.empty()) {
		state.SkipWithError("the game's data was not found (tools/fetch-games.sh)");
		return;
	}
	Play p;
	for (auto _ : state) {
		p = play(folder, args, program, extraEnv);
		if (!p.ok) {
			state.SkipWithError(p.why);
			return;
		}
		state.SetIterationTime((p.last.at - p.first.at) / 1e3);
	}
	const double gameSeconds = (p.last.at - p.first.at) / 1e3;
	const double cpuMsPerSecond = (p.last.cpu - p.first.cpu) / gameSeconds;
	if (!Bench::check(state, p.last.audio > p.first.audio, "no audio was made") ||
	    !Bench::check(state, p.last.updates > p.first.updates || !(needs & kPicture), "the display was never updated") ||
	    !Bench::check(state, p.shown || !(needs & kPicture), "the game showed no picture") ||
	    !Bench::check(state, p.last.loud > p.first.loud || !(needs & kMusic), "the music was silent") ||
	    !Bench::check(state, (p.last.changes - p.first.changes) * 2 > p.reports || !(needs & kMoving),
	                  "the picture stood still"))
		return;
	state.counters["cpu_pct"] = cpuMsPerSecond / 10.0;
	state.counters["handheld_pct"] = cpuMsPerSecond / 10.0 * 50;
	state.counters["updates_per_s"] = (double)(p.last.updates - p.first.updates) / gameSeconds;
	state.counters["loud_audio_pct"] =
	    100.0 * (double)(p.last.loud - p.first.loud) / (double)(p.last.audio - p.first.audio);
	const double sdl = Yardstick::sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = cpuMsPerSecond * 1e6 / sdl;
	const SleepFloor &floor = p.floor;
	const double cpuMs = p.last.cpu - p.first.cpu;
	const long wakes = p.last.wakes - p.first.wakes;
	state.counters["sleep_10ms_pct"] = floor.pct;
	state.counters["sleep_wake_us"] = floor.wakeMs * 1e3;
	state.counters["wakes_per_s"] = (double)wakes / gameSeconds;
	state.counters["preempted_per_s"] = (double)(p.last.preempted - p.first.preempted) / gameSeconds;
	if (wakes > 0)
		state.counters["cpu_per_wake_us"] = cpuMs * 1e3 / (double)wakes;
	state.counters["work_pct"] = (cpuMs - (double)wakes * floor.wakeMs) / gameSeconds / 10.0;
}

void BM_SkyIntroMainLoop(benchmark::State &state) {
	mainLoop(state, TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk"}), {"-e", "adlib", "--alt-intro", "sky"}, kPicture | kMusic);
}
BENCHMARK(BM_SkyIntroMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QueenIntroMainLoop(benchmark::State &state) {
	mainLoop(state, TestSupport::gameDataDir("queen", {"queen.1c"}), {"-e", "adlib", "queen"}, kPicture | kMusic);
}
BENCHMARK(BM_QueenIntroMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Broken Sword 1: the builders' busy room, its tune and ambience playing and two sprites
// moving.
void BM_Sword1MainLoop(benchmark::State &state) {
	Bench::Scratch data;
	Sword1Data::writeBusyRoom(data.path);
	mainLoop(state, data.path + "/", {"sword1"}, kPicture | kMusic | kMoving);
}
BENCHMARK(BM_Sword1MainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Broken Sword 2: the small adventure's cellar with its music, the floor clicked at one end
// and then the other every four seconds so that George walks to and fro.
void BM_Sword2MainLoop(benchmark::State &state) {
	Bench::Scratch data;
	Sword2Data::adventureGame().write(data.path);
	mainLoop(state, data.path + "/", {"sword2"}, kPicture | kMusic | kMoving, PELLMAR_PROGRAM,
	         {"PELLMAR_PROBE_CLICKS=60,190 260,190", "PELLMAR_PROBE_CLICK_MS=4000"});
}
BENCHMARK(BM_Sword2MainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Kyrandia: the builders' small adventure in its hall, with the hall's tune in a loop and
// Brandon walking to and fro as the probe clicks the floor (window pixels; the game's y 110).
void BM_KyraMainLoop(benchmark::State &state) {
	Bench::Scratch data;
	const KyraTest::AdventureLayout &l = KyraTest::adventureLayout();
	for (KyraTest::AdventureFile &f : KyraTest::adventureFiles()) {
		for (auto &m : f.members)
			if (m.first == "KYRA1A.XMI")
				m.second = KyraTest::xmiFile({std::vector<int>(400, l.hallNote)});
		if (!KyraTest::writeFile(data.path + "/" + f.name, f.bytes())) {
			state.SkipWithError("the game could not be written");
			return;
		}
	}
	mainLoop(state, data.path + "/", {"-e", "adlib", "kyra1"}, kPicture | kMusic, PELLMAR_PROGRAM,
	         {"PELLMAR_PROBE_CLICKS=40,132 200,132", "PELLMAR_PROBE_CLICK_MS=2500"});
}
BENCHMARK(BM_KyraMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Inherit the Earth: the builders' small game in its cellar with the cellar's song, the
// protagonist walking to and fro as the probe clicks the floor.
void BM_SagaMainLoop(benchmark::State &state) {
	const SagaData::SmallGameLayout &l = SagaData::smallGameLayout();
	SagaData::GameBuilder game = SagaData::smallGame();
	// The song: an instrument chosen, then its note struck every half beat for a minute
	// (the game's own chooses none and lasts half a second).
	std::string track("\x00\xC0\x00", 3);
	for (int k = 0; k < 240; k++)
		track += std::string("\x00\x90", 2) + (char)l.cellarNote + "\x64\x30\x80" + (char)l.cellarNote + '\0';
	track += std::string("\x00\xFF\x2F\x00", 4);
	std::string song("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
	for (int shift = 24; shift >= 0; shift -= 8)
		song += (char)(track.size() >> shift & 0xFF);
	song += track;
	game.put(SagaData::kResource, (uint32_t)l.cellarSong, song);
	Bench::Scratch data, work;
	game.writeTo(data.path);
	const std::string ini = work.path + "/pellmar.ini";
	FILE *f = fopen(ini.c_str(), "w");
	if (!f) {
		state.SkipWithError("the configuration file could not be written");
		return;
	}
	fprintf(f, "[ite]\ngameid=ite\npath=%s\nstart_scene=%d\n", data.path.c_str(), l.cellar);
	fclose(f);
	mainLoop(state, data.path, {"-c", ini, "-e", "adlib", "ite"}, kPicture | kMusic, PELLMAR_PROGRAM,
	         {"PELLMAR_PROBE_CLICKS=40,120 190,120", "PELLMAR_PROBE_CLICK_MS=2500"});
}
BENCHMARK(BM_SagaMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Gobliiins: a built intro that shows a full-screen picture of bands and moves a band
// across it every 50 ms, with a one-second sample started again every 16 frames.
void BM_GobMainLoop(benchmark::State &state) {
	Bench::Scratch data;
	const std::string bytes = GobTest::toString(GobTest::bandsGame().build());
	FILE *f = fopen((data.path + "/intro.stk").c_str(), "wb");
	if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
		if (f)
			fclose(f);
		state.SkipWithError("the game could not be written");
		return;
	}
	fclose(f);
	mainLoop(state, data.path + "/", {"gob1"}, kPicture | kMusic);
}
BENCHMARK(BM_GobMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Simon the Sorcerer 1 (DOS CD): the small adventure of the test data builder, in its hall
// with its tune, the player walking to and fro as the probe clicks the floor (window pixels;
// the game's y 110). Left alone the hall is never drawn again after its first second.
const char *const kSimonRunEnv = "PELLMAR_BENCH_SIMON_ROW";
const int kRowSimon1DosCd = 15;

// This program's own file, by name: started as /proc/self/exe under a profiler, the child
// would be the profiler.
std::string ownProgram() {
	char path[4096];
	const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	return n > 0 ? std::string(path, (size_t)n) : "/proc/self/exe";
}

void BM_SimonMainLoop(benchmark::State &state) {
	Bench::Scratch data;
	SimonData::writeFiles(data.path, SimonData::adventureGame(SimonData::kSimon1DosCd));
	const std::string self = ownProgram();
	mainLoop(state, data.path + "/", {}, kPicture | kMusic, self.c_str(),
	         {std::string(kSimonRunEnv) + "=" + std::to_string(kRowSimon1DosCd), "PELLMAR_PROBE_CLICKS=40,132 200,132",
	          "PELLMAR_PROBE_CLICK_MS=2500"});
}
BENCHMARK(BM_SimonMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The program's start-up, with the edition given in place of searched for: the SDL back
// end, the timer, the main defaults and the folder of "-p", then the engine's own loop.
int runSimon(int row, int argc, char **argv) {
	if (argc != 3 || strcmp(argv[1], "-p") || row < 0 || row >= Simon::gameTables().gameCount)
		return 2;
	OSystem::setCreateFunc(OSystem_SDL_create);
	GameDetector detector(GameDetector::registerMainDefaults);
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", argv[2], Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "adlib", Common::ConfigManager::kTransientDomain);
	cm.set("subtitles", "true", Common::ConfigManager::kTransientDomain);
	OSystem *system = OSystem::instance();
	system->initBackend();
	Common::Timer *timer = new Common::Timer(system);
	Simon::SimonEngine *vm = new Simon::SimonEngine(&detector, system);
	vm->setGame(&Simon::gameTables().games[row]);
	const int result = vm->init(detector) == 0 ? vm->run() : 1;
	delete vm;
	delete timer;
	_exit(result);
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	if (const char *row = getenv(kSimonRunEnv))
		return runSimon(atoi(row), argc, argv);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
