// Broken Sword 2 display on a built game: one frame of a large scrolling location with
// five tiled layers, thirty scaled, blended and shaded sprites painted in runs of four pixels
// and ten text blocks, against
// the 83 ms cycle; both run-length decoders against a raw frame; smooth scaling per pixel;
// setting up a 1280 x 800 location; the memory all that holds.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/system.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/sword2/graphics.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace Sword2Data;

const uint32 kBigRoom = 3000, kSpriteAnim = 3100, kHolder = 3200, kManyFramesAnim = 3300;
const int kSprites = 30, kBlocks = 10;
// Three frames a sprite in turn: more frames than the decoded-frame cache holds.
const int kTurns = 3;

// A picture painted in runs of run pixels of one colour, with every clear-th 8 x 8 block
// left clear (none for 0), or with only every set-th block painted when set is given.
Picture painted(uint16 w, uint16 h, uint8 colour, int clear, int run, int set = 0) {
	Picture p(w, h, 0);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const int block = x / 8 + y / 8;
			const bool shown = set ? block % set == 0 : !(clear && block % clear == 0);
			p.at(x, y) = shown ? (uint8)(colour + ((x / run + y) % 16)) : 0;
		}
	}
	return p;
}

struct Sword2Location : Sword2Bench::BenchEngine {
	byte *vars = nullptr;
	// -1: every sprite draws the one frame of its animation; else which of kTurns frames next.
	int turn = -1;

	bool open() {
		Game g = smallGame();
		Location l;
		// An opaque background; parallax behind it with clear patches, and sparse parallax
		// in front, as locations are painted.
		l.background = painted(1280, 800, 0x40, 0, 4);
		l.bgParallax = {painted(960, 600, 0x80, 3, 4), painted(1120, 700, 0x90, 4, 4)};
		l.fgParallax = {painted(1400, 900, 0xA0, 0, 4, 5), painted(1600, 1000, 0xB0, 0, 4, 7)};
		for (int i = 0; i < 4; i++) {
			SortedLayer s;
			s.x = (uint16)(100 + 180 * i);
			s.y = (uint16)(200 + 60 * i);
			s.picture = painted(120, 90, 0xC0, 5, 4);
			l.layers.push_back(s);
		}
		l.mask = Picture(1280, 800, 0);
		for (int y = 0; y < 800; y++)
			for (int x = 0; x < 640; x++)
				l.mask.at(x, y) = 12;
		g.add(kBigRoom, kScreen, "big", screenPayload(l));
		Animation a;
		a.compression = 1;
		a.blend = 0x0400;
		Frame f;
		f.type = 1;
		f.x = -40;
		f.y = -160;
		f.picture = painted(80, 160, 0xD0, 6, 4);
		a.frames.push_back(f);
		g.add(kSpriteAnim, kAnimation, "megas", animationBytes(a));
		Animation many = a;
		many.frames.clear();
		for (int i = 0; i < kSprites * kTurns; i++) {
			f.picture = painted(80, 160, (uint8)(0xD0 + i % 8), 6, 4);
			many.frames.push_back(f);
		}
		g.add(kManyFramesAnim, kAnimation, "crowd", animationBytes(many));
		ScriptObject holder;
		holder.vars.resize(kSprites * 80);
		holder.beginScript();
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		if (!start(g))
			return false;
		Sword2::Screen *screen = engine->_screen;
		screen->initBackground(kBigRoom, 0);
		screen->setFullPalette(0);
		// A view in the middle of the location.
		Sword2::LocationState *info = screen->getScreenInfo();
		info->scrollOffsetX = 300;
		info->scrollOffsetY = 200;
		screen->beginGameCycle();
		vars = engine->_resman->openResource(kHolder) + 44 + 44 + 4;
		for (int i = 0; i < kSprites; i++) {
			byte *graph = vars + 80 * i, *mega = graph + 12;
			// twenty among the sorted layers, five behind and five in front of them
			const uint32 list = i < 20 ? Sword2::kSortSprite : i < 25 ? Sword2::kBackSprite : Sword2::kForeSprite;
			WRITE_LE_UINT32(graph, list | Sword2::kShadedSprite);
			WRITE_LE_UINT32(graph + 4, kSpriteAnim);
			WRITE_LE_UINT32(mega + 24, 90);  // scale a
			WRITE_LE_UINT32(mega + 28, 0);   // scale b: 0.35 to 1.1 over the rows
			WRITE_LE_UINT32(mega + 32, (uint32)(320 + 20 * i));
			WRITE_LE_UINT32(mega + 36, (uint32)(400 + 10 * i));
		}
		for (int i = 0; i < kBlocks; i++)
			engine->_fontRenderer->buildNewBloc((byte *)"The quick brown fox jumps", (int16)(40 + 50 * i), (int16)(30 + 30 * i),
			                                    300, 50, 0x21, 341, 3);
		return true;
	}
	// One frame: the lists filled as a game cycle does, drawn and copied whole.
	void frame() {
		Sword2::Screen *screen = engine->_screen;
		if (turn >= 0) {
			// Every sprite on a frame it did not show in the last kTurns - 1 draws.
			for (int i = 0; i < kSprites; i++) {
				WRITE_LE_UINT32(vars + 80 * i + 4, kManyFramesAnim);
				WRITE_LE_UINT32(vars + 80 * i + 8, (uint32)(i + kSprites * turn));
			}
			turn = (turn + 1) % kTurns;
		}
		screen->resetRenderLists();
		for (int i = 0; i < kSprites; i++)
			screen->registerFrame(nullptr, vars + 80 * i, vars + 80 * i + 12);
		screen->requestFullRedraw();
		screen->drawCycleFrames();
	}
};

Sword2Location *g_location = nullptr;

Sword2Location *location(benchmark::State &state) {
	if (!g_location) {
		g_location = new Sword2Location();
		if (!g_location->open()) {
			state.SkipWithError("cannot write the game");
			return nullptr;
		}
	}
	return g_location;
}

// The argument is the render detail: 2, the default, scales by the nearest pixel, 3 smooths.
void BM_Sword2ScrollingLocationFrame(benchmark::State &state) {
	Sword2Location *l = location(state);
	if (!l)
		return;
	l->engine->_screen->setRenderDetail((int8)state.range(0));
	const long copies = Bench::benchSystem().screenCopies();
	for (auto _ : state)
		l->frame();
	Bench::check(state, Bench::benchSystem().screenCopies() > copies, "no frame reached the screen");
	// share of the 83 ms game cycle, in percent
	state.counters["cycle_pct"] =
	    benchmark::Counter(0.083 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["resident_MiB"] = Sword2Bench::residentKiB() / 1024.0;
}
BENCHMARK(BM_Sword2ScrollingLocationFrame)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same frame with every sprite showing a frame not drawn lately, so each one is unpacked
// (in the one above, as between two game cycles, they were unpacked before).
void BM_Sword2ScrollingLocationNewFrames(benchmark::State &state) {
	Sword2Location *l = location(state);
	if (!l)
		return;
	l->engine->_screen->setRenderDetail((int8)state.range(0));
	l->turn = 0;
	const long copies = Bench::benchSystem().screenCopies();
	for (auto _ : state)
		l->frame();
	Bench::check(state, Bench::benchSystem().screenCopies() > copies, "no frame reached the screen");
	l->turn = -1;
	for (int i = 0; i < kSprites; i++) {
		WRITE_LE_UINT32(l->vars + 80 * i + 4, kSpriteAnim);
		WRITE_LE_UINT32(l->vars + 80 * i + 8, 0);
	}
	state.counters["cycle_pct"] =
	    benchmark::Counter(0.083 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword2ScrollingLocationNewFrames)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A 320 x 200 frame drawn as raw pixels, then as each run-length form; with copies, each draw
// takes the next of that many copies of the data, more than the decoded-frame cache holds, so
// every run-length frame is unpacked (and kept) again.
void drawFrame(benchmark::State &state, uint16 type, int copies = 1) {
	Sword2Location *l = location(state);
	if (!l)
		return;
	Picture p = painted(320, 200, 0x10, 3, 4);
	Bytes table;
	for (int i = 0; i < 16; i++)
		table.push_back((uint8_t)(0x10 + i));
	Bytes data = type == Sword2::kSpriteRle256 ? encodeRle256(p.pixels)
	             : type == Sword2::kSpriteRle16 ? encodeRle16(p.pixels, table)
	                                            : p.pixels;
	Sword2::SpriteInfo s;
	memset(&s, 0, sizeof(s));
	s.w = p.w;
	s.h = p.h;
	s.type = (uint16)(type | Sword2::kSpriteTrans | Sword2::kSpriteDisplayAlign);
	s.data = data.data();
	s.dataLength = (uint32)data.size();
	s.colourTable = table.data();
	std::vector<Bytes> copy(copies, data);
	int next = 0;
	int32 result = -1;
	for (auto _ : state) {
		s.data = copy[next].data();
		next = (next + 1) % copies;
		result = l->engine->_screen->drawSprite(&s);
		benchmark::DoNotOptimize(result);
	}
	Bench::check(state, result == 0, "the sprite was not drawn");
	state.SetBytesProcessed(state.iterations() * p.w * p.h);
}

// More copies than 1 MB of kept 320 x 200 frames.
const int kUncachedCopies = 24;

void BM_Sword2RawFrame(benchmark::State &state) {
	drawFrame(state, Sword2::kSpriteNoCompression);
}
BENCHMARK(BM_Sword2RawFrame)->Unit(benchmark::kMicrosecond);

void BM_Sword2Rle256Frame(benchmark::State &state) {
	drawFrame(state, Sword2::kSpriteRle256);
}
BENCHMARK(BM_Sword2Rle256Frame)->Unit(benchmark::kMicrosecond);

void BM_Sword2Rle16Frame(benchmark::State &state) {
	drawFrame(state, Sword2::kSpriteRle16);
}
BENCHMARK(BM_Sword2Rle16Frame)->Unit(benchmark::kMicrosecond);

void BM_Sword2Rle256NewFrame(benchmark::State &state) {
	drawFrame(state, Sword2::kSpriteRle256, kUncachedCopies);
}
BENCHMARK(BM_Sword2Rle256NewFrame)->Unit(benchmark::kMicrosecond);

void BM_Sword2Rle16NewFrame(benchmark::State &state) {
	drawFrame(state, Sword2::kSpriteRle16, kUncachedCopies);
}
BENCHMARK(BM_Sword2Rle16NewFrame)->Unit(benchmark::kMicrosecond);

void BM_Sword2MemcpyOfAFrame(benchmark::State &state) {
	std::vector<byte> src(320 * 200, 7), dst(320 * 200);
	// The buffers escape, so the copy must be made each time.
	for (auto _ : state) {
		benchmark::DoNotOptimize(src.data());
		memcpy(dst.data(), src.data(), src.size());
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	Bench::check(state, dst == src, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)src.size());
}
BENCHMARK(BM_Sword2MemcpyOfAFrame)->Unit(benchmark::kMicrosecond);

void BM_Sword2ScaleBlended(benchmark::State &state) {
	Sword2Location *l = location(state);
	if (!l)
		return;
	Picture p = painted(128, 128, 0x20, 3, 1);
	std::vector<byte> dst(256 * 256);
	for (auto _ : state)
		l->engine->_screen->scaleBlended(dst.data(), 256, 256, 256, p.pixels.data(), 128, 128, 128, 100, 100);
	Bench::check(state, Bench::countOtherThan(dst.data(), dst.size(), 0) > dst.size() / 2, "nothing was scaled");
	state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_Sword2ScaleBlended)->Unit(benchmark::kMicrosecond);

void BM_Sword2InitBackground1280x800(benchmark::State &state) {
	Sword2Location *l = location(state);
	if (!l)
		return;
	for (auto _ : state)
		l->engine->_screen->initBackground(kBigRoom, 0);
	int blocks = 0;
	for (int slot = 0; slot < 5; slot++)
		blocks += l->engine->_screen->xBlocks(slot) * l->engine->_screen->yBlocks(slot);
	Bench::check(state, blocks > 0, "no background layer was made");
}
BENCHMARK(BM_Sword2InitBackground1280x800)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
