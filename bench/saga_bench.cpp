// Saga: decoding background pictures against copying their pixels, and one frame of a
// built scene against the 10 ms step of the main loop.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "saga/actor.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/image.h"
#include "saga/interface.h"
#include "saga/isomap.h"
#include "saga/music.h"
#include "saga/rscfile.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/game.h"
#include "saga/sndres.h"
#include "saga/script.h"
#include "support/saga/saga_builder.h"
#include "support/saga/ihnm_game.h"
#include "support/saga/small_game.h"

#include "bench_checks.h"
#include "bench_system.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
	size_t decoded = 0;
	for (auto _ : state) {
		byte *out;
		size_t length;
		int ow, oh;
		Saga::decodeImage((const byte *)image.data(), image.size(), false, false, out, length, ow, oh);
		benchmark::DoNotOptimize(out);
		decoded = out && ow == w && oh == h ? Bench::countOtherThan(out, length, 0) : 0;
		free(out);
	}
	Bench::check(state, decoded > 0, "the image was not decoded");
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h);
}
BENCHMARK(BM_SagaDecodeBGImage)->Args({ 320, 200 })->Args({ 640, 480 });

void BM_SagaCopyPixels(benchmark::State &state) {
	const size_t n = (size_t)state.range(0) * state.range(1);
	std::string src(n, 'x');
	bool copied = false;
	for (auto _ : state) {
		byte *out = (byte *)malloc(n);
		Bench::escapedCopy(out, src.data(), n);
		copied = out[n - 1] == 'x';
		free(out);
	}
	Bench::check(state, copied, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)n);
}
BENCHMARK(BM_SagaCopyPixels)->Args({ 320, 200 })->Args({ 640, 480 });

void BM_SagaDecodeFrame(benchmark::State &state) {
	const int w = (int)state.range(0), h = (int)state.range(1);
	const bool longForm = w > 320;
	const std::string data = SagaData::makeAnimation(
	    w, h, { SagaData::fullFrame(SagaData::patternPixels(w, h, 5), w, h, longForm) }, 0, false);
	Saga::AnimClip anim;
	anim.load((const byte *)data.data(), data.size(), false, longForm);
	std::vector<byte> buffer((size_t)w * h);
	for (auto _ : state) {
		Saga::decodeFrame(&anim, anim.frameOffsets[0], buffer.data(), buffer.size(), longForm);
		benchmark::DoNotOptimize(buffer.data());
	}
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size(), 0) > buffer.size() / 2, "the frame was not decoded");
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h);
}
BENCHMARK(BM_SagaDecodeFrame)->Args({ 320, 200 })->Args({ 640, 480 });

// A built game in a scratch folder, the engine standing in its scene.
// The engine's back buffer: cleared before a loop, its drawn pixels counted after.
// Recorded as a write, as the engine's own are: the next frame puts back what it covered.
void clearBackBuffer(Saga::SagaEngine *vm) {
	Saga::Surface &b = vm->_screen->backBuffer();
	memset(b.pixels, 0, (size_t)b.pitch * b.h);
	b.markChanged(0, 0, b.w, b.h);
}

size_t backBufferInk(Saga::SagaEngine *vm) {
	const Saga::Surface &b = vm->_screen->backBuffer();
	return Bench::countOtherThan(b.pixels, (size_t)b.pitch * b.h, 0);
}

struct SagaScene {
	char dir[64];
	GameDetector detector;
	Saga::SagaEngine *engine = nullptr;

	// extra: changes to the game and its scene before they are written.
	explicit SagaScene(int row, bool busy = false, const SagaData::ModuleSpec *module = nullptr,
	                   const std::function<void(SagaData::GameBuilder &, SagaData::SceneSpec &)> &extra = nullptr) {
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
		if (extra)
			extra(game, scene);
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
	clearBackBuffer(scene.engine);
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		scene.engine->_render->drawScene();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Bench::check(state, backBufferInk(scene.engine) > 0, "the scene was not drawn");
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
	state.counters["peak_rss_MB"] = peakResidentMB();
}
// The DOS CD of Inherit the Earth; I Have No Mouth.
BENCHMARK(BM_SagaDrawScene)->Arg(11)->Arg(17)->Unit(benchmark::kMicrosecond);

// A frame with an animation step and three wrapped text lines.
void BM_SagaDrawBusyScene(benchmark::State &state) {
	SagaScene scene((int)state.range(0), true);
	clearBackBuffer(scene.engine);
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state) {
		scene.engine->_events->step(10);
		scene.engine->_render->drawScene();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Bench::check(state, backBufferInk(scene.engine) > 0, "the scene was not drawn");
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
	memset(surface.pixels, 0, (size_t)surface.pitch * surface.h);
	for (auto _ : state)
		font->drawTextInRect(1, &surface, text, Common::Rect(40, 20, 280, 120), 1, 15, Saga::kFontEffectOutline);
	Bench::check(state, Bench::countOtherThan(surface.pixels, (size_t)surface.pitch * surface.h, 0) > 0, "no text was drawn");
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
	Saga::ScriptThread *first = nullptr;
	for (int i = 0; i < threads; i++) {
		Saga::ScriptThread *t = script->createThread(0, 0);
		first = first ? first : t;
	}
	// The loop counts up its static word 0 (which every thread shares).
	int16 *counter = first ? (int16 *)first->varAddress(Saga::kAddressStatic, 0, 2) : nullptr;
	const int16 before = counter ? *counter : 0;
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		script->stepThreads(10);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.SetItemsProcessed(state.iterations() * threads * Saga::kScriptTimeslice);
	Bench::check(state, counter && *counter != before, "the threads did not run");
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
// One thread: opcodes per second; twenty: a busy scene's scheduler step.
BENCHMARK(BM_SagaScriptDispatch)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace

namespace {

// A maze over the whole path grid: walls 2 pixels wide every 20, their 10-pixel gaps at
// the bottom and the top in turn; the walk runs from the bottom left to the far right.
std::vector<uint8_t> maze(int w, int h) {
	std::vector<uint8_t> mask((size_t)w * h, 0x0F);
	for (int x = 20, k = 0; x + 2 < w; x += 20, k++)
		for (int y = 0; y < h; y++) {
			const bool gap = k % 2 ? y < 10 : y >= h - 10;
			if (!gap)
				mask[(size_t)y * w + x] = mask[(size_t)y * w + x + 1] = 0xAF;
		}
	return mask;
}

void BM_SagaFindPath(benchmark::State &state) {
	const int row = (int)state.range(0);
	const bool ihnm = row == 17;
	const int w = ihnm ? 640 : 320, h = ihnm ? 304 : 137;
	SagaScene scene(row, false, nullptr, [&](SagaData::GameBuilder &game, SagaData::SceneSpec &spec) {
		spec.resources.push_back({ 3, SagaData::makeImage(w, h, maze(w, h), SagaData::rampPalette(0), game.bigEndian(),
		                                                  ihnm) });
	});
	Saga::Actor *actors = scene.engine->_actor;
	Saga::ActorData walker;
	const Common::Point from(5, (int16)(h - 5)), to((int16)(w - 5), (int16)(h - 5));
	const auto begin = std::chrono::steady_clock::now();
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		actors->findPath(&walker, from, to);
		benchmark::DoNotOptimize(walker._walkStepsCount);
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Yardstick::report(state, clock, (size_t)w * h);
	if (walker._walkStepsCount < 2 || walker._walkStepsPoints[walker._walkStepsCount - 1] != to)
		state.SkipWithError("the maze has no way through");
	state.counters["corners"] = walker._walkStepsCount;
	state.counters["percent_of_66ms_step"] = state.iterations() ? seconds / state.iterations() / 0.066 * 100.0 : 0;
}
// Inherit the Earth's grid of 320 x 137, I Have No Mouth's of 640 x 304; x_sdl: the
// search's time over SDL's blit of a 320x200 frame in the same run.
BENCHMARK(BM_SagaFindPath)->Arg(11)->Arg(17)->Unit(benchmark::kMillisecond);

// Ten actors of 40 x 80 pixels across a scene with depth rows, nine of them scaled, over a
// mask of changing depths.
struct ScaledActorsScene {
	SagaScene scene;
	Saga::SagaEngine *vm;
	int scaled = 0;
	ScaledActorsScene();
	static Saga::ActorTableData rows[10];
};
Saga::ActorTableData ScaledActorsScene::rows[10];

ScaledActorsScene::ScaledActorsScene()
    : scene(11, false, nullptr, [](SagaData::GameBuilder &game, SagaData::SceneSpec &spec) {
		std::vector<SagaData::SpriteSpec> frames;
		for (int f = 0; f < 8; f++)
			frames.push_back(SagaData::blockSprite(40, 80, 100 + f, -20, -80));
		game.putSprites(900, frames);
		game.put(SagaData::kResource, 901, SagaData::makeFrameList(SagaData::standardFrames(), false));
		std::vector<uint8_t> mask(320 * 137);
		for (size_t i = 0; i < mask.size(); i++)
			mask[i] = (uint8_t)(i % 320 / 20);
		spec.resources.push_back({ 3, SagaData::makeImage(320, 137, mask, SagaData::rampPalette(0), false) });
		spec.resources.push_back({ 12, SagaData::makeEntryList({ { 30, 130, 0, 4 } }, false) });
		spec.minScaleRow = 20;
		spec.fullScaleRow = 130;
	  }) {
	for (int i = 0; i < 10; i++)
		rows[i] = { (byte)(i ? 0 : 0x21), 0, 1, (int16)(4 * (30 + 28 * i)), (int16)(4 * (60 + 7 * i)), 0, 900, 901, 0,
			        1, 10, 4, 4 };
	vm = scene.engine;
	delete vm->_actor;
	vm->_actor = new Saga::Actor(vm, rows, 10, nullptr, 0);
	vm->_scene->changeScene(1, 0, Saga::kSceneCut);
	for (int i = 0; i < 10; i++)
		vm->_actor->actorAt(i)->_frameNumber = i % 8;
	vm->_actor->drawSceneActors();
	clearBackBuffer(vm);
	for (int i = 0; i < 10; i++)
		scaled += vm->_actor->actorAt(i)->_screenScale < 256;
}

void BM_SagaDrawSceneActors(benchmark::State &state) {
	ScaledActorsScene actors;
	Saga::SagaEngine *vm = actors.vm;
	const int scaled = actors.scaled;
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		vm->_actor->drawSceneActors();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Bench::check(state, backBufferInk(vm) > 0, "the actors were not drawn");
	state.counters["scaled"] = scaled;
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
BENCHMARK(BM_SagaDrawSceneActors)->Unit(benchmark::kMicrosecond);

// The pointer test of every pass over the same actors, at a point of the scene where none
// stands, so that each actor's picture is asked; the protagonist's feet are asked once to
// show the test finds him.
void BM_SagaPointerOverScaledActors(benchmark::State &state) {
	ScaledActorsScene actors;
	Saga::Actor *a = actors.vm->_actor;
	const Common::Point empty(310, 5);
	const Saga::ActorData *rif = a->actorAt(0);
	const Common::Point onRif(rif->_screenPosition.x, (int16)(rif->_screenPosition.y - 2));
	uint16 found = 0;
	for (auto _ : state) {
		a->frameDrawListDone();
		found |= a->objectAt(empty, false);
	}
	Bench::check(state, found == 0 && a->objectAt(onRif, false) == rif->_id && a->drawList().size() == 10,
	             "the pointer test did not ask every actor");
	state.counters["scaled"] = actors.scaled;
}
BENCHMARK(BM_SagaPointerOverScaledActors)->Unit(benchmark::kMicrosecond);

// One frame of play: the scene, five scaled actors (ITE), a speech line, and the whole
// interface drawn again (main panel, verbs, a full inventory, the status line).
void BM_SagaInterfaceFrame(benchmark::State &state) {
	const int row = (int)state.range(0);
	static Saga::ActorTableData rows[5];
	SagaScene scene(row, false, nullptr, [&](SagaData::GameBuilder &game, SagaData::SceneSpec &spec) {
		std::vector<SagaData::SpriteSpec> frames;
		for (int f = 0; f < 8; f++)
			frames.push_back(SagaData::blockSprite(40, 80, 100 + f, -20, -80));
		game.putSprites(900, frames);
		game.put(SagaData::kResource, 901, SagaData::makeFrameList(SagaData::standardFrames(), false));
		spec.resources.push_back({ 12, SagaData::makeEntryList({ { 30, 130, 0, 4 } }, game.bigEndian()) });
		spec.minScaleRow = 20;
		spec.fullScaleRow = 130;
	});
	Saga::SagaEngine *vm = scene.engine;
	if (vm->isITE()) {
		for (int i = 0; i < 5; i++)
			rows[i] = { (byte)(i ? 0 : 0x21), 0, 1, (int16)(4 * (40 + 50 * i)), (int16)(4 * (70 + 12 * i)), 0, 900, 901, 0,
				        1, 10, 4, 4 };
		delete vm->_actor;
		vm->_actor = new Saga::Actor(vm, rows, 5, nullptr, 0);
	}
	vm->_scene->changeScene(1, 0, Saga::kSceneCut);
	Saga::Interface *ui = vm->_interface;
	ui->setMode(Saga::kModeMain);
	for (int i = 0; i < 24; i++)
		ui->inventoryAdd(vm->isITE() ? (uint16)(0x4000 + i % 2) : (uint16)0x4000);
	ui->setStatusText("Use the rope with the door");
	if (vm->_actor->_protagonist) {
		static const char *line = "A line of speech above the head of the speaker.";
		vm->_actor->speak(vm->_actor->_protagonist->_id, &line, 1, -1, 0);
		vm->_actor->stepSpeech(0);
	}
	int actors = 0;
	for (int i = 0; i < vm->_actor->actorsCount(); i++)
		actors += vm->_actor->actorAt(i)->_inScene;
	const auto begin = std::chrono::steady_clock::now();
	clearBackBuffer(vm);
	for (auto _ : state) {
		ui->redraw();
		vm->_render->drawScene();
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Bench::check(state, backBufferInk(vm) > 0, "the frame was not drawn");
	state.counters["actors"] = actors;
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
BENCHMARK(BM_SagaInterfaceFrame)->Arg(11)->Arg(17)->Unit(benchmark::kMicrosecond);

// One pass of the main loop in a small game's first room, as the player sees it after the
// intro. Row 11: Inherit the Earth's cellar, Rif and his followers idling, the key on the
// floor, the interface, the cellar's threads and song. Row 17: I Have No Mouth's hall in
// Gorrister's chapter, 640 x 480, with the chapter's inventory and objects. x_sdl: the
// pass over SDL's blit of a frame.
void BM_SagaSmallGameFrame(benchmark::State &state) {
	const bool ihnm = state.range(0) == 17;
	char dir[] = "/tmp/saga-bench-XXXXXX";
	if (!mkdtemp(dir))
		abort();
	(ihnm ? SagaData::ihnmGame() : SagaData::smallGame()).writeTo(dir);
	Bench::benchSystem();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", dir, Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	GameDetector detector;
	Saga::SagaEngine *engine = new Saga::SagaEngine(&detector, OSystem::instance());
	if (engine->init(detector) != 0)
		abort();
	if (ihnm)
		engine->_scene->changeScene((int16)SagaData::ihnmGameLayout().hall, 0, Saga::kSceneCut,
		                            SagaData::ihnmGameLayout().chapter);
	else
		engine->_scene->changeScene((int16)SagaData::smallGameLayout().cellar, 0, Saga::kSceneCut);
	for (int i = 0; i < 100; i++)
		engine->mainLoopStep();
	int actors = 0;
	for (int i = 0; i < engine->_actor->actorsCount(); i++)
		actors += engine->_actor->actorAt(i)->_inScene;
	clearBackBuffer(engine);
	const Yardstick::LoopClock clock;
	for (auto _ : state)
		engine->mainLoopStep();
	Yardstick::report(state, clock, ihnm ? 640 * 480 : 320 * 200);
	Bench::check(state, backBufferInk(engine) > 0 && actors == (ihnm ? 1 : 3),
	             "the first room was not drawn with its actors");
	state.counters["actors"] = actors;
	delete engine;
	const std::string rm = std::string("rm -rf ") + dir;
	if (system(rm.c_str()) != 0)
		abort();
}
BENCHMARK(BM_SagaSmallGameFrame)->Arg(11)->Arg(17)->Unit(benchmark::kMicrosecond);

// A voice sample of ten seconds in VOX (two 16-bit samples a byte at 22,050 Hz) decoded
// whole, as speech does before it plays; in seconds of audio per CPU second.
void BM_SagaVoxDecode(benchmark::State &state) {
	const Saga::GameSoundInfo info = { 1, 22050, 16, false, false, true };
	std::vector<byte> vox(22050 * 10 / 2);
	uint32_t seed = 7;
	for (byte &b : vox) {
		seed = seed * 1103515245 + 12345;
		b = (byte)(seed >> 16);
	}
	const auto begin = std::chrono::steady_clock::now();
	size_t made = 0;
	for (auto _ : state) {
		Saga::SoundBuffer buffer;
		Saga::SndRes::decode(vox.data(), vox.size(), info, false, buffer);
		benchmark::DoNotOptimize(buffer.buffer);
		made = buffer.buffer ? Bench::countOtherThan(buffer.buffer, buffer.size, 0) : 0;
		free(buffer.buffer);
	}
	Bench::check(state, made > 0, "no samples decoded");
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.counters["x_real_time"] = seconds > 0 ? state.iterations() * 10.0 / seconds : 0;
}
BENCHMARK(BM_SagaVoxDecode)->Unit(benchmark::kMillisecond);

// A looping digital track of ITE (16-bit stereo at 11,025 Hz) read as the mixer reads it,
// in pieces of 2,048 samples; in seconds of audio per CPU second. The engine plays the same
// track meanwhile, so the resident size is that of a scene with its music.
void BM_SagaDigitalMusic(benchmark::State &state) {
	SagaScene scene(5, false, nullptr, [](SagaData::GameBuilder &game, SagaData::SceneSpec &) {
		game.putIn("musicd.rsc", 2, std::string(11025 * 4 * 3, '\x21'));
	});
	Saga::SagaEngine *vm = scene.engine;
	Saga::ResourceContext *context = vm->_resource->findContext(Saga::kFileMusic);
	Saga::RAWInputStream stream(vm, context, 2, true);
	vm->_music->play(11, 1);
	std::vector<int16> buffer(2048);
	int64_t samples = 0;
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state) {
		samples += stream.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.counters["x_real_time"] = seconds > 0 ? samples / 2.0 / 11025.0 / seconds : 0;
	state.counters["playing"] = vm->_music->isPlaying();
	Bench::check(state, samples > 0 && Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > 0, "the music made no samples");
	state.counters["resident_MB"] = Bench::residentMB();
}
BENCHMARK(BM_SagaDigitalMusic)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace

namespace {

// The built isometric plain as scene 1, Rif, his two followers and two more actors on it.
struct SagaIsoScene : SagaScene {
	SagaIsoScene()
	    : SagaScene(11, false, nullptr, [](SagaData::GameBuilder &, SagaData::SceneSpec &scene) {
		      scene.flags = 1;
		      scene.resources = SagaData::isoPlainResources(false);
		      scene.resources.push_back(
		          { 12, SagaData::makeEntryList({ { 7 * 128 + 40, 7 * 128 + 24, 0, 2 } }, false) });
	      }) {
		Saga::Actor *actors = engine->_actor;
		Saga::ActorData *rif = actors->_protagonist;
		for (int i = 1; i <= 4; i++) {
			Saga::ActorData *a = actors->actorAt(i);
			if (a->_spriteList.spriteCount == 0)
				a->_spriteList.shareWith(rif->_spriteList);
			a->_sceneNumber = 1;
			a->_inScene = true;
			a->_disabled = false;
			a->_location = Saga::Location(rif->_location.x + 20 * i, rif->_location.y - 12 * i, 0);
		}
		engine->_render->drawScene();
	}
};

void BM_SagaDrawIsoScene(benchmark::State &state) {
	SagaIsoScene scene;
	clearBackBuffer(scene.engine);
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state)
		scene.engine->_render->drawScene();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	Bench::check(state, backBufferInk(scene.engine) > 0, "the scene was not drawn");
	state.counters["percent_of_10ms_step"] = state.iterations() ? seconds / state.iterations() / 0.010 * 100.0 : 0;
}
BENCHMARK(BM_SagaDrawIsoScene)->Unit(benchmark::kMicrosecond);

// One walk search across the plain round the wall, and one dragon search; against the
// 66 ms action step.
void BM_SagaIsoRoute(benchmark::State &state) {
	SagaIsoScene scene;
	Saga::ActorData *rif = scene.engine->_actor->_protagonist;
	const Saga::Location from(7 * 128 + 24, 7 * 128 + 40, 0), to(7 * 128 + 100, 7 * 128 + 40, 0);
	const bool dragon = state.range(0) != 0;
	const auto begin = std::chrono::steady_clock::now();
	for (auto _ : state) {
		if (dragon)
			scene.engine->_isoMap->findDragonRoute(rif, from, to, 1);
		else
			scene.engine->_isoMap->findRoute(rif, from, to);
		benchmark::DoNotOptimize(rif->_walkStepsCount);
	}
	Bench::check(state, rif->_walkStepsCount > 0, "no route was found");
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	state.counters["percent_of_66ms_step"] =
	    state.iterations() ? seconds / state.iterations() / (1.0 / 15) * 100.0 : 0;
}
// The walk search; the dragon's.
BENCHMARK(BM_SagaIsoRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
