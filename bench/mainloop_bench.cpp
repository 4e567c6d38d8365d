// The main thread's share of each game second: the real program plays a game on the dummy
// video driver and the disk audio driver (written to /dev/null at the pace of a sound card),
// as the handheld plays it, and a probe in front of SDL reports the main thread's CPU time.
// Beneath a Steel Sky and Flight of the Amazon Queen play their real intros; the other
// families play games made by their test data builders. cpu_pct is the main thread's CPU per
// game second in percent, handheld_pct that times 50 (the handheld is about 50 times slower;
// the target is 15%), x_sdl the CPU per game second over SDL's blit of a 320x200 frame.
#include "support/game_data.h"
#include "support/kyra/kyra_builder.h"
#include "support/saga/saga_builder.h"
#include "support/sword1/sword1_data.h"
#include "support/sword2/audio.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"

#include "bench_checks.h"
#include "program_spawn.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if !defined(PELLMAR_PROGRAM) || !defined(PELLMAR_MAINLOOP_PROBE)
#error "PELLMAR_PROGRAM and PELLMAR_MAINLOOP_PROBE name the program and its probe (set in bench/CMakeLists.txt)"
#endif

namespace {

const double kWarmUpMs = 1000;  // after the first picture: the start-up's loading left out
const double kPlayMs = 15000;    // the game seconds measured
const double kPictureWaitMs = 5000; // then a game that shows only black is measured from there

struct Tick {
	double at = 0, cpu = 0;
	long updates = 0, audio = 0, loud = 0;
	int shown = 0;
};

struct Play {
	bool ok = false;
	const char *why = "";
	Tick first, last;
	bool shown = false;
};

// Reads the probe's lines for as long as the play lasts; the program is ended after it.
Play play(const std::string &folder, const std::vector<std::string> &args) {
	Play p;
	Bench::Scratch scratch;
	int fds[2];
	if (pipe(fds) != 0) {
		p.why = "no pipe";
		return p;
	}
	std::vector<std::string> all = {"-p", folder};
	all.insert(all.end(), args.begin(), args.end());
	const pid_t pid = Bench::spawnProgram(PELLMAR_PROGRAM, scratch, all,
	                                      {std::string("LD_PRELOAD=") + PELLMAR_MAINLOOP_PROBE,
	                                       "PELLMAR_PROBE_FD=" + std::to_string(fds[1]), "SDL_AUDIODRIVER=disk",
	                                       "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=20",
	                                       "ASAN_OPTIONS=verify_asan_link_order=0"});
	close(fds[1]);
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
			if (sscanf(line.c_str(), "tick %lf %lf %ld %d %ld %ld", &t.at, &t.cpu, &t.updates, &t.shown, &t.audio,
			           &t.loud) != 6)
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
			p.shown = p.shown || t.shown;
			if (t.at >= p.first.at + kPlayMs) {
				p.ok = true;
				done = true;
				break;
			}
		}
	}
	close(fds[0]);
	if (pid > 0)
		Bench::terminate(pid);
	return p;
}

// What a game must show for its run to count: a picture on a display that is updated, and
// music that is not silence; audio must be made in every run.
enum Needs { kPicture = 1, kMusic = 2 };

void mainLoop(benchmark::State &state, const std::string &folder, const std::vector<std::string> &args, int needs) {
	if (folder.empty()) {
		state.SkipWithError("the game's data was not found (tools/fetch-games.sh)");
		return;
	}
	Play p;
	for (auto _ : state) {
		p = play(folder, args);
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
	    !Bench::check(state, p.last.loud > p.first.loud || !(needs & kMusic), "the music was silent"))
		return;
	state.counters["cpu_pct"] = cpuMsPerSecond / 10.0;
	state.counters["handheld_pct"] = cpuMsPerSecond / 10.0 * 50;
	state.counters["updates_per_s"] = (double)(p.last.updates - p.first.updates) / gameSeconds;
	state.counters["loud_audio_pct"] =
	    100.0 * (double)(p.last.loud - p.first.loud) / (double)(p.last.audio - p.first.audio);
	const double sdl = Yardstick::sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = cpuMsPerSecond * 1e6 / sdl;
}

void BM_SkyIntroMainLoop(benchmark::State &state) {
	mainLoop(state, TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk"}), {"-e", "adlib", "--alt-intro", "sky"}, kPicture | kMusic);
}
BENCHMARK(BM_SkyIntroMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_QueenIntroMainLoop(benchmark::State &state) {
	mainLoop(state, TestSupport::gameDataDir("queen", {"queen.1c"}), {"-e", "adlib", "queen"}, kPicture | kMusic);
}
BENCHMARK(BM_QueenIntroMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Broken Sword 1: the builders' standard game, with tune 1 for its music.
void BM_Sword1MainLoop(benchmark::State &state) {
	Bench::Scratch data;
	Sword1Data::standardGame().write(data.path, Sword1Data::kFullGame);
	std::vector<int16_t> tune(22050 * 8);
	for (size_t i = 0; i < tune.size(); i++)
		tune[i] = (int16_t)(i % 100 < 50 ? 6000 : -6000);
	Sword1Data::writeFile(data.path + "/1m2.wav", Sword1Data::wavFile(tune, 22050, 1));
	mainLoop(state, data.path + "/", {"sword1"}, kPicture);
}
BENCHMARK(BM_Sword1MainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Broken Sword 2: the small game, whose start screen plays music 1 in a loop over black.
void BM_Sword2MainLoop(benchmark::State &state) {
	using namespace Sword2Data;
	Game g = smallGame();
	ScriptObject sm;
	sm.beginScript();
	sm.code.pushInt(1).pushString("Start").call("fnRegisterStartPoint", 2).end();
	sm.beginScript();
	sm.code.pushInt(1).pushInt(1).call("fnPlayMusic", 2);
	sm.code.pushInt(949).popGlobal(kVarScreenManager).pushInt(kFirstRunList).call("fnSetSession", 1).end();
	for (Game::Entry &e : g.entries)
		if (e.number == 949)
			e.bytes = resource(kScreenManager, "sm_start", sm.payload());
	g.files["music1.clu"] = sampleCluster({{{}, 0}, {cluEncode(squareWave(22050 * 4, 7000, 100)), 0}}, true);
	Bench::Scratch data;
	g.write(data.path);
	mainLoop(state, data.path + "/", {"sword2"}, kMusic);
}
BENCHMARK(BM_Sword2MainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Kyrandia: a built floppy edition at its first scene.
void BM_KyraMainLoop(benchmark::State &state) {
	Bench::Scratch data;
	if (!KyraTest::writeEditionFolder(data.path, KyraTest::EditionFolder{0x10001, "GEMCUT.EMC"})) {
		state.SkipWithError("the edition folder could not be written");
		return;
	}
	mainLoop(state, data.path + "/", {"-e", "adlib", "kyra1"}, kPicture);
}
BENCHMARK(BM_KyraMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Inherit the Earth: a built CD release at a scene with a full-size picture.
void BM_SagaMainLoop(benchmark::State &state) {
	const int kRowIteDosCD = 11, kTypeBackground = 2;
	SagaData::GameBuilder game(kRowIteDosCD);
	SagaData::SceneSpec scene;
	scene.resources.push_back({kTypeBackground, SagaData::makeImage(320, 137, SagaData::patternPixels(320, 137, 4),
	                                                                SagaData::rampPalette(4), game.bigEndian(), false)});
	game.addScene(3, scene);
	Bench::Scratch data, work;
	game.writeTo(data.path);
	const std::string ini = work.path + "/pellmar.ini";
	FILE *f = fopen(ini.c_str(), "w");
	if (!f) {
		state.SkipWithError("the configuration file could not be written");
		return;
	}
	fprintf(f, "[ite]\ngameid=ite\npath=%s\nstart_scene=3\n", data.path.c_str());
	fclose(f);
	mainLoop(state, data.path, {"-c", ini, "-e", "adlib", "ite"}, kPicture);
}
BENCHMARK(BM_SagaMainLoop)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // End of anonymous namespace
