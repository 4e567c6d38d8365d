// AKOS costumes drawn: thirteen limbs of 40 x 80 pixels, one per actor of a busy room, by
// codecs 1 (unscaled and scaled, of random colours and of figures), 5 and 16, against the 1%
// of a 15 ms tick they may take and SDL's blit of a frame.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/detection.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "support/scumm/akos.h"
#include "support/scumm/bomp.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

const int kW = 40, kH = 80;
// The costume number of codec 1's figure.
const int kFigure = 2;

// A costume of the codec: one 40 x 80 picture (of codec 1 a figure for kFigure), a looping
// limb.
std::string costume(int codec) {
	const Picture p = codec == kFigure ? figurePicture(16) : testPicture(kW, kH, 4, (uint32_t)codec);
	if (codec == kFigure)
		codec = 1;
	AkosCostume c;
	c.codec = codec;
	for (int i = 0; i < 16; i++)
		c.palette.push_back((uint8_t)(16 + i));
	std::vector<uint8_t> pixels = p.pixels;
	std::string data;
	if (codec == 1) {
		data = encodeAkosCodec1(pixels, kW, kH, 4);
	} else {
		// Colour 0 stays transparent as 255 in the byte-per-pixel codecs.
		for (uint8_t &v : pixels)
			v = v ? (uint8_t)(16 + v) : 255;
		data = codec == 5 ? encodeBomp(pixels, kW, kH) : encodeAkosCodec16(pixels, kW, kH, 8);
	}
	c.pictures.push_back({kW, kH, -kW / 2, -kH, 0, 0, data});
	c.aksq = akosPictureCode(0);
	c.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
	return c.build();
}

// A version 7 game whose room 1 holds the costumes of codecs 1, 5 and 16 as 1, 5 and 16, and
// codec 1's figure as 2.
struct AkosGame : ScummBench::BenchGame {
	AkosGame() {
		Game game(7);
		game.addRoom(1, 1, minimalRoom(7, 320, 200));
		for (int codec : {1, kFigure, 5, 16})
			game.addResource(kCostumeResource, codec, 1, costume(codec));
		start(game.files("dig"), "dig");
	}
};

AkosGame &akosGame() {
	static AkosGame game;
	return game;
}

// Thirteen actors across the screen, each limb drawn as the actor drawing draws it.
void BM_AkosFrame(benchmark::State &state) {
	const int codec = (int)state.range(0);
	const byte scale = (byte)state.range(1);
	Scumm::ScummEngine *e = akosGame().engine;
	Scumm::Actor *a = &e->_actors[1];
	a->_costume = (uint16)codec;
	a->_room = 1;
	a->_cost.reset();
	a->_facing = 270; // direction 0: animation 0 of frame 0
	memset(a->_palette, 255, sizeof(a->_palette));
	e->_costumeLoader->costumeDecodeData(a, 0, 0xFFFF);

	Scumm::AkosRenderer *r = static_cast<Scumm::AkosRenderer *>(e->_costumeRenderer);
	std::vector<byte> screen(320 * 200, 0);
	Yardstick::LoopClock clock;
	for (auto _ : state) {
		for (int i = 0; i < 13; i++) {
			r->setCostume(codec, 0);
			r->setPalette(a->_palette);
			r->setFacing(a);
			r->_out.pixels = screen.data();
			r->_out.w = r->_out.pitch = 320;
			r->_out.h = 200;
			r->_out.bytesPerPixel = 1;
			r->_actorX = 12 + i * 24;
			r->_actorY = 150 + (i % 3) * 10;
			r->_scaleX = r->_scaleY = scale;
			r->_xmove = r->_ymove = 0;
			r->_drawTop = 0x7FFFFFFF;
			r->_drawBottom = 0;
			r->drawLimb(a, 0);
		}
		benchmark::DoNotOptimize(screen.data());
	}
	Yardstick::report(state, clock, screen.size());
	// Thirteen limbs of 40 x 80, about half of them ink; of the figures, scaled, a twelfth.
	Bench::check(state, Bench::countOtherThan(screen.data(), screen.size(), 0) > 13 * 40 * 80 / (codec == kFigure ? 12 : 4),
	             "the limbs drew too few pixels");
	// Per cent of a 15 ms tick.
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                             benchmark::Counter::kInvert);
}
// Arguments: the costume (1, 5 and 16 their codecs, 2 codec 1's figure) and the scale.
BENCHMARK(BM_AkosFrame)->Args({1, 255})->Args({1, 150})->Args({kFigure, 255})->Args({kFigure, 150})->Args({5, 255})->Args({16, 255});

} // End of anonymous namespace
