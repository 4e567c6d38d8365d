// The race module's per-frame work: each object on the track goes through the projection, and
// the camera turns with the car.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/detection.h"
#include "scumm/logic_he.h"
#include "scumm/scumm_he.h"

#include "bench_checks.h"
#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

struct RaceEngine {
	std::unique_ptr<GameDetector> detector;
	std::unique_ptr<Scumm::ScummEngine_v90he> engine;
	std::unique_ptr<Scumm::LogicHErace> race;

	RaceEngine() {
		// mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
		// array. HOME is redirected before the system and engine are made.
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		dir = mkdtemp(pattern);
		setenv("HOME", dir.c_str(), 1);
		Bench::benchSystem();
		detector.reset(new GameDetector());
		const byte md5[16] = {0};
		engine.reset(new Scumm::ScummEngine_v90he(detector.get(), OSystem::instance(),
		                                          *Scumm::findGameEntry("puttrace"), md5, 0));
		engine->_numVariables = 200;
		// Zeroed storage for variables 0 to 199, which covers variable 108 read by the projection
		// benchmark. It is in place before the race module is created and dispatches.
		engine->_globalVars = (int32 *)calloc(200, sizeof(int32));
		engine->mapEngineVariables();
		race.reset(new Scumm::LogicHErace(engine.get()));
		const int32 camera[11] = {0, 500, 0, -1000, 3000, 0, 6000, 4800, 640, 480, 100};
		race->dispatch(1100, 11, camera);
	}
	~RaceEngine() {
		// The race module was given the engine's raw pointer, so it goes first. The detector, also
		// held by pointer, outlives both as a member. rmdir removes only empty directories, hence
		// the inner one before its parent.
		race.reset();
		engine.reset();
		rmdir((dir + "/.pellmar").c_str());
		rmdir(dir.c_str());
	}
	std::string dir;
};

void BM_RaceProjection(benchmark::State &state) {
	RaceEngine r;
	int32 point[3] = {300, 700, 1000};
	// A marker value: the check after the loop passes only if a dispatch has overwritten it.
	r.engine->writeVar(108, -12345);
	for (auto _ : state) {
		// The first coordinate moves on each turn and stays within 0 to 4999: 300 becomes 337, and
		// 4999 wraps to 36.
		point[0] = (point[0] + 37) % 5000;
		benchmark::DoNotOptimize(r.race->dispatch(1120, 3, point));
	}
	Bench::check(state, r.engine->readVar(108) != -12345, "no position was projected");
}
BENCHMARK(BM_RaceProjection);

void BM_RaceCameraTurn(benchmark::State &state) {
	RaceEngine r;
	int32 angles[3] = {-1000, 3000, 0};
	int32 turned = 0;
	for (auto _ : state) {
		// The angles start as the constructor's camera had them, and the step comes before the
		// call, so the first dispatch already gets 3100 instead of 3000. After 35900 comes 0, so
		// no two successive calls pass equal angles.
		angles[1] = (angles[1] + 100) % 36000;
		turned = r.race->dispatch(1101, 3, angles);
		benchmark::DoNotOptimize(turned);
	}
	// 1 tells that the angles changed the camera's matrices.
	Bench::check(state, turned == 1, "the camera did not turn");
}
BENCHMARK(BM_RaceCameraTurn);

} // End of anonymous namespace
