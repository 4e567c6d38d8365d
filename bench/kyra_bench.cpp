// The Kyrandia frame decoders on a full page and a scaled, layered 48-row character frame,
// each against a memcpy of its output (the game's frame is 50 ms).
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "kyra/kyra.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"
#include "kyra/script.h"
#include "support/kyra/emc_assembler.h"
#include "support/kyra/kyra_builder.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using KyraTest::Bytes;

// A room-like picture: bands, gradients and some noise.
Bytes roomPicture() {
	Bytes image(64000);
	uint32_t seed = 7;
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			seed = seed * 1103515245 + 12345;
			uint8_t v = (uint8_t)(16 + y / 8 + (x / 40) * 3);
			if ((seed >> 24) < 40)
				v = (uint8_t)(seed >> 16);
			image[y * 320 + x] = v;
		}
	}
	return image;
}

void BM_MemcpyPage(benchmark::State &state) {
	const Bytes image = roomPicture();
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		memcpy(page.data(), image.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_MemcpyPage);

void BM_DecodeFrame3Page(benchmark::State &state) {
	const Bytes encoded = KyraTest::encodeRunLength(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame3(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame3Page);

void BM_DecodeFrame4Page(benchmark::State &state) {
	const Bytes encoded = KyraTest::encodeLCW(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame4(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame4Page);

void BM_DecodeFrameDeltaPage(benchmark::State &state) {
	const Bytes from = roomPicture();
	Bytes to = from;
	for (size_t i = 0; i < to.size(); i += 3)
		to[i] ^= (uint8_t)(i >> 5);
	const Bytes delta = KyraTest::encodeXorDelta(from, to);
	std::vector<uint8_t> page(64000 + 1024);
	for (auto _ : state) {
		Kyra::Screen::decodeFrameDeltaPage(page.data(), (uint32)page.size(), delta.data(), (uint32)delta.size(), 320);
		benchmark::DoNotOptimize(page.data());
	}
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrameDeltaPage);

// A 24 x 48 character frame, LCW-compressed, drawn at 90% scale behind the mask's layers.
void BM_DrawShapeScaledLayered(benchmark::State &state) {
	Kyra::Screen screen(nullptr, nullptr);
	screen.setAnimBlockPtr(3750);
	screen.setShapePages(5, 4);
	uint8 *mask = screen.getPagePtr(5);
	for (int i = 0; i < 64000; ++i)
		mask[i] = (uint8)((i % 320) > 160 ? 5 : 1);
	Bytes pixels(24 * 48);
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = (uint8_t)((i % 24) < 3 || (i % 24) > 20 ? 0 : 1 + i % 60);
	const Bytes shape = KyraTest::shapeFile(24, 48, pixels, false, true);
	for (auto _ : state) {
		screen.drawShape(2, shape.data(), 150, 80, 0, 0x0804, 3, 230, 230);
		benchmark::DoNotOptimize(screen.getPagePtr(2));
	}
}
BENCHMARK(BM_DrawShapeScaledLayered);

void BM_MemcpyShapeBlock(benchmark::State &state) {
	std::vector<uint8_t> src(24 * 48, 5), page(64000);
	for (auto _ : state) {
		for (int y = 0; y < 48; ++y)
			memcpy(page.data() + (80 + y) * 320 + 150, src.data() + y * 24, 24);
		benchmark::DoNotOptimize(page.data());
	}
}
BENCHMARK(BM_MemcpyShapeBlock);

// EMC dispatch: a counting loop of eight instructions a pass, run to its end.
void BM_EmcCountingLoop(benchmark::State &state) {
	KyraTest::EmcAssembler a;
	a.entry(0, "loop").label("loop").op("pushVar", 0).op("push", 1).eval("add").op("popVar", 0).op("pushVar", 0)
	    .op("push", 30000).eval("lt").ifNotJmp("end").jmp("loop");
	a.label("end").op("setRetAndJmp");
	const Bytes file = a.build();
	Kyra::ScriptHelper helper(nullptr);
	Kyra::ScriptData data;
	memset(&data, 0, sizeof(data));
	uint8 *copy = (uint8 *)malloc(file.size());
	memcpy(copy, file.data(), file.size());
	helper.loadScriptData("BENCH.EMC", copy, (uint32)file.size(), &data, nullptr, 0);
	int64_t instructions = 0;
	for (auto _ : state) {
		Kyra::ScriptState s;
		memset(&s, 0, sizeof(s));
		helper.initScript(&s, &data);
		helper.startScript(&s, 0);
		while (helper.runScript(&s))
			++instructions;
	}
	helper.unloadScript(&data);
	state.counters["instructions/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmcCountingLoop);

// One main-loop frame (timers, scene animations, the redraw of every object, without the
// wait) of a built room with 11 scene animations, the walking player and 12 items.
void BM_MainLoopFrameBusyRoom(benchmark::State &state) {
	char dirTemplate[] = "/tmp/pellmar-kyra-bench-XXXXXX";
	const char *dir = mkdtemp(dirTemplate);
	if (!dir || !KyraTest::writeEditionFolder(dir, KyraTest::floppyEdition())) {
		state.SkipWithError("cannot write the game folder");
		return;
	}
	KyraTest::DatFile dat;
	dat.walkLimits = 0x8C30;
	dat.withShapeList = true;
	dat.shapes = {{0, 0, 0, 2, 16}, {1, 2, 0, 2, 16}};
	for (int i = 0; i < 11; ++i) {
		KyraTest::DatAnimation a;
		a.x = (uint16)(20 + i * 26);
		a.y = (uint16)(30 + (i % 3) * 30);
		a.drawY = (uint16)(60 + i * 5);
		a.layered = 1;
		a.commands = {0xFF90, (uint16)(i & 1), 0xFF8A, 1, 0xFF8C, 0xFF92, 1, 0xFF8B};
		dat.animations.push_back(a);
	}
	KyraTest::writeFile(std::string(dir) + "/FOREST.DAT", dat.build());

	Bench::benchSystem();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", (std::string(dir) + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	GameDetector detector;
	const std::string md5 = KyraTest::md5OfFile(std::string(dir) + "/GEMCUT.EMC");
	const Kyra::KyraGameDescription table[] = {{"kyra1", "bench", 0, 0x11, md5.c_str(), "GEMCUT.EMC"},
	                                           {nullptr, nullptr, 0, 0, nullptr, nullptr}};
	Kyra::KyraEngine *vm = new Kyra::KyraEngine(&detector, OSystem::instance(), table);
	vm->init(detector);
	vm->res_loadResources(0);
	vm->startup();
	for (int slot = 0; slot < 12; ++slot) {
		vm->_roomTable[5].itemsTable[slot] = (uint8)slot;
		vm->_roomTable[5].itemsXPos[slot] = (uint16)(30 + slot * 22);
		vm->_roomTable[5].itemsYPos[slot] = (uint8)(100 + (slot % 4) * 8);
	}
	vm->enterNewScene(5, 3, 0, 0, 1);
	Kyra::Character *player = vm->_currentCharacter;
	player->y1 = 110;
	int dx = 4;
	for (auto _ : state) {
		player->x1 = (int16)(player->x1 + dx);
		if (player->x1 > 280 || player->x1 < 40)
			dx = -dx;
		player->currentAnimFrame = (uint16)(7 + (player->x1 / 4) % 8);
		vm->animRefreshNPC(0);
		vm->updateGameTimers();
		vm->sprites()->updateSceneAnims();
		vm->updateAllObjectShapes();
		OSystem::instance()->delayMillis(50);
	}
	delete vm;
	cm.removeKey("path", Common::ConfigManager::kTransientDomain);
	const std::string cleanup = std::string("rm -rf '") + dir + "'";
	if (system(cleanup.c_str()) != 0)
		state.SetLabel("folder left behind");
}
BENCHMARK(BM_MainLoopFrameBusyRoom);

} // End of anonymous namespace
