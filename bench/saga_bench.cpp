// Saga: decoding background pictures against copying their pixels, and one frame of a
// built scene against the 10 ms step of the main loop.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/image.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "support/saga/saga_builder.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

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

void BM_SagaDecodeFrame(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	const bool longForm = w > 320;
	const std::string data = SagaData::makeAnimation(
	    w, h, { SagaData::fullFrame(SagaData::patternPixels(w, h, 5), w, h, longForm) }, 0, false);
	Saga::AnimationData anim;
	anim.load((const byte *)data.data(), data.size(), false, longForm);
	std::vector<byte> buffer((size_t)w * h);
	for (auto _ : state) {
		Saga::decodeFrame(&anim, anim.frameOffsets[0], buffer.data(), buffer.size(), longForm);
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h);
}
BENCHMARK(BM_SagaDecodeFrame)->Args({ 320, 200 })->Args({ 640, 480 });

// A built game in a scratch folder, the engine standing in its scene.
struct SagaScene {
	char dir[64];
	GameDetector detector;
	Saga::SagaEngine *engine = nullptr;

	explicit SagaScene(int row, bool busy = false, const SagaData::ModuleSpec *module = nullptr) {
		strcpy(dir, "/tmp/saga-bench-XXXXXX");
		if (!mkdtemp(dir))
			abort();
		SagaData::GameBuilder game(row);
		const bool ihnm = game.row().ihnm;
		SagaData::SceneSpec scene;
		scene.resources.push_back({ 2, SagaData::makeImage(ihnm ? 640 : 320, ihnm ? 304 : 137,
		                                                   SagaData::patternPixels(ihnm ? 640 : 320, ihnm ? 304 : 137, 1),
		                                                   SagaData::rampPalette(1), game.bigEndian()) });
		if (busy) {
			const int w = ihnm ? 640 : 320, h = ihnm ? 480 : 200;
			std::vector<std::string> frames;
			for (int f = 0; f < 4; f++) {
				SagaData::FrameStream s(ihnm);
				s.start(40 + f * 4, 30);
				for (int r = 0; r < 40; r++)
					s.rowEnd(0, r).fill(60, 100 + f);
				frames.push_back(s.end().str());
			}
			scene.resources.push_back({ 14, SagaData::makeAnimation(w, h, frames, 1, game.bigEndian()) });
		}
		game.addScene(1, scene);
		if (module)
			game.addModule(0, *module);
		game.writeTo(dir);
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir, Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = new Saga::SagaEngine(&detector, OSystem::instance());
		if (engine->init(detector) != 0)
			abort();
		engine->_scene->changeScene(1, 0, Saga::kSceneCut);
		if (busy) {
			engine->_anim->setRepeatCount(0, -1);
			engine->_anim->setFrameDelay(0, 10);
			engine->_anim->play(0, 0, true);
			static const char *const lines[3] = { "The village elders wait for you by the gate.",
				                                  "Rif, you must find the Orb before the storm comes.",
				                                  "Nobody believes a fox, but we have no choice." };
			for (int i = 0; i < 3; i++) {
				Saga::TextListEntry entry;
				entry.display = true;
				entry.useRect = true;
				entry.rect = Common::Rect(20, (int16)(20 + i * 30), 300, (int16)(48 + i * 30));
				entry.knownColor = Saga::kKnownColorWhite;
				entry.effectKnownColor = Saga::kKnownColorTransparent;
				entry.flags = Saga::kFontEffectOutline | Saga::kFontEffectCentred;
				entry.font = 1;
				entry.text = lines[i];
				engine->_scene->_textList.addEntry(entry);
			}
		}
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

// A frame with an animation step and three wrapped text lines.
void BM_SagaDrawBusyScene(benchmark::State &state) {
	SagaScene scene((int)state.range(0), true);
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state) {
		scene.engine->_events->step(10);
		scene.engine->_render->drawScene();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
BENCHMARK(BM_SagaDrawBusyScene)->Arg(11)->Arg(17)->Unit(benchmark::kMicrosecond);

void BM_SagaWrappedText(benchmark::State &state) {
	SagaScene scene(11);
	Saga::Surface surface;
	surface.create(320, 200, 1);
	const char *text = "Rif, you must find the Orb of Storms before the elders of the village cast you out for good, "
	                   "and take Eeah and Okk with you, for the road is long.";
	Saga::Font *font = scene.engine->_font;
	for (auto _ : state)
		font->drawTextInRect(1, &surface, text, Common::Rect(40, 20, 280, 120), 1, 15, Saga::kFontEffectOutline);
}
BENCHMARK(BM_SagaWrappedText)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace

namespace {

// A thread that counts for ever: 5 instructions a turn of the loop.
SagaData::ModuleSpec countingLoop() {
	SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(1));
	a.enter(0).label("loop").var("opIncV", Saga::kAddressStatic, 0).var("opGetInt", Saga::kAddressStatic, 0);
	a.constint(0).op("opNe").jump("opJmpTrueV", "loop").jump("opJmp", "loop");
	SagaData::ModuleSpec m;
	m.code = SagaData::makeModule({ SagaData::moduleCodeBase(1) }, 4, a.code(), false);
	m.strings = { "x" };
	return m;
}

void BM_SagaScriptDispatch(benchmark::State &state) {
	const SagaData::ModuleSpec module = countingLoop();
	SagaScene scene(11, false, &module);
	Saga::Script *script = scene.engine->_script;
	const int threads = (int)state.range(0);
	for (int i = 0; i < threads; i++)
		script->createThread(0, 0);
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		script->stepThreads(10);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.SetItemsProcessed(state.iterations() * threads * Saga::kScriptTimeslice);
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
// One thread: opcodes per second; twenty: a busy scene's scheduler step.
BENCHMARK(BM_SagaScriptDispatch)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
