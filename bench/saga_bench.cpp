// Saga: decoding background pictures against copying their pixels, and one frame of a
// built scene against the 10 ms step of the main loop.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "saga/image.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "support/saga/saga_builder.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string picture(int w, int h) {
	return SagaData::makeImage(w, h, SagaData::patternPixels(w, h, 3), SagaData::rampPalette(3), false);
}

void BM_SagaDecodeBGImage(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	const std::string image = picture(w, h);
	for (auto _ : state) {
		byte *out;
		size_t length;
		int ow, oh;
		Saga::decodeImage((const byte *)image.data(), image.size(), false, false, out, length, ow, oh);
		benchmark::DoNotOptimize(out);
		free(out);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h);
}
BENCHMARK(BM_SagaDecodeBGImage)->Args({ 320, 200 })->Args({ 640, 480 });

void BM_SagaCopyPixels(benchmark::State &state) {
	const size_t n = (size_t)state.range(0) * state.range(1);
	std::string src(n, 'x');
	for (auto _ : state) {
		byte *out = (byte *)malloc(n);
		memcpy(out, src.data(), n);
		benchmark::DoNotOptimize(out);
		free(out);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_SagaCopyPixels)->Args({ 320, 200 })->Args({ 640, 480 });

// A built game in a scratch folder, the engine standing in its scene.
struct SagaScene {
	char dir[64];
	GameDetector detector;
	Saga::SagaEngine *engine = nullptr;

	explicit SagaScene(int row) {
		strcpy(dir, "/tmp/saga-bench-XXXXXX");
		if (!mkdtemp(dir))
			abort();
		SagaData::GameBuilder game(row);
		const bool ihnm = game.row().ihnm;
		SagaData::SceneSpec scene;
		scene.resources.push_back({ 2, SagaData::makeImage(ihnm ? 640 : 320, ihnm ? 304 : 137,
		                                                   SagaData::patternPixels(ihnm ? 640 : 320, ihnm ? 304 : 137, 1),
		                                                   SagaData::rampPalette(1), game.bigEndian()) });
		game.addScene(1, scene);
		game.writeTo(dir);
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir, Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = new Saga::SagaEngine(&detector, OSystem::instance());
		if (engine->init(detector) != 0)
			abort();
		engine->_scene->changeScene(1, 0, Saga::kSceneCut);
		for (int i = 0; i < 3; i++)
			engine->mainLoopStep();
	}
	~SagaScene() {
		delete engine;
		const std::string rm = std::string("rm -rf ") + dir;
		if (system(rm.c_str()) != 0)
			abort();
	}
};

// The process's peak resident size in MB, from /proc.
double peakResidentMB() {
	FILE *f = fopen("/proc/self/status", "r");
	if (!f)
		return -1;
	char line[256];
	double kb = -1;
	while (fgets(line, sizeof(line), f))
		if (!strncmp(line, "VmHWM:", 6))
			kb = atof(line + 6);
	fclose(f);
	return kb / 1024.0;
}

void BM_SagaDrawScene(benchmark::State &state) {
	SagaScene scene((int)state.range(0));
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		scene.engine->_render->drawScene();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
	state.counters["peak_rss_MB"] = peakResidentMB();
}
// The DOS CD of Inherit the Earth; I Have No Mouth.
BENCHMARK(BM_SagaDrawScene)->Arg(11)->Arg(17)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
