// Scaler and aspect-stretch speed, each beside SDL's own blit of a 320x200 frame.
#include "common/scaler/scaler.h"

#include "bench_checks.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// x_sdl: the time over SDL's blit of a 320x200 frame (the display's yardstick), with
// memcpy_ns for information; a benchmark whose output holds no picture fails.
void report(benchmark::State &state, const Yardstick::LoopClock &clock, size_t bytes, const void *out) {
	Yardstick::report(state, clock, bytes);
	state.SetBytesProcessed((int64_t)state.iterations() * bytes);
	Bench::check(state, Bench::countOtherThan(out, bytes, 0) > bytes / 2, "nothing was scaled");
}

// A 16-bit picture with the border the scalers expect.
struct Frame {
	int w, h;
	std::vector<uint16> pixels;
	Frame(int width, int height)
	    : w(width), h(height), pixels((width + 3) * (height + 3)) {
		for (size_t i = 0; i < pixels.size(); ++i)
			pixels[i] = (uint16)(i * 2654435761u >> 16);
	}
	uint32 pitch() const { return (uint32)(w + 3) * 2; }
	const uint8 *origin() const { return (const uint8 *)&pixels[w + 3 + 1]; }
};

void BM_Normal1x(benchmark::State &state) {
	Frame in(320, 200);
	std::vector<uint16> out(320 * 240);
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		Normal1x(in.origin(), in.pitch(), (uint8 *)out.data(), 640, 320, 200);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	report(state, clock, 320 * 200 * 2, out.data());
}
BENCHMARK(BM_Normal1x);

// A 320x200 16-bit game picture for the stretch (565 set).
std::vector<uint16> stretchGame() {
	setScalerPixelFormat(565);
	std::vector<uint16> game(320 * 200);
	for (size_t i = 0; i < game.size(); ++i)
		game[i] = (uint16)(i * 40503u);
	return game;
}

void BM_StretchTo240Lines(benchmark::State &state) {
	std::vector<uint16> display(320 * 240);
	std::vector<uint16> game = stretchGame();
	// The game picture copied in for each stretch, outside the time (so x_sdl comes from the
	// framework's time of the stretch alone).
	for (auto _ : state) {
		state.PauseTiming();
		memcpy(display.data(), game.data(), game.size() * 2);
		state.ResumeTiming();
		benchmark::DoNotOptimize(stretchTo240Lines((uint8 *)display.data(), 640, 320, 200, 0, 0, 0));
		benchmark::ClobberMemory();
	}
	const double sdl = Yardstick::sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = benchmark::Counter(sdl * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["memcpy_ns"] = Yardstick::memcpyNanos(320 * 240 * 2);
	state.SetBytesProcessed((int64_t)state.iterations() * 320 * 240 * 2);
	Bench::check(state, Bench::countOtherThan(display.data(), display.size() * 2, 0) > display.size(), "nothing was stretched");
}
BENCHMARK(BM_StretchTo240Lines);

// The stretch as the screen update runs it: rows handed over one by one (here where they
// lie, as the overlay's are; the game screen's are converted on the way).
const uint16 *gameRow(void *context, int index, uint16 *) {
	return (const uint16 *)context + index * 320;
}

void BM_StretchRowsTo240Lines(benchmark::State &state) {
	std::vector<uint16> display(320 * 240);
	std::vector<uint16> game = stretchGame();
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		benchmark::DoNotOptimize(stretchRowsTo240Lines((uint8 *)display.data(), 640, 320, 200, 0, gameRow, game.data()));
		benchmark::ClobberMemory();
	}
	report(state, clock, 320 * 240 * 2, display.data());
}
BENCHMARK(BM_StretchRowsTo240Lines);

void BM_Normal2x(benchmark::State &state) {
	Frame in(320, 200);
	std::vector<uint32> out(640 * 400 / 2);
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		Normal2x(in.origin(), in.pitch(), (uint8 *)out.data(), 1280, 320, 200);
		benchmark::ClobberMemory();
	}
	report(state, clock, 640 * 400 * 2, out.data());
}
BENCHMARK(BM_Normal2x);

void BM_Scale2xFilter(benchmark::State &state) {
	Frame in(320, 200);
	std::vector<uint16> out(640 * 400);
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		Scale2xFilter(in.origin(), in.pitch(), (uint8 *)out.data(), 1280, 320, 200);
		benchmark::ClobberMemory();
	}
	report(state, clock, 640 * 400 * 2, out.data());
}
BENCHMARK(BM_Scale2xFilter);

} // End of anonymous namespace

namespace {

// A 640x480 game shown reduced by 2, straight from its palette indices (range 0: the
// build's path, 1: the plain one), in 565.
void BM_ReduceIndexed2x(benchmark::State &state) {
	const bool plain = state.range(0) != 0;
	setScalerPixelFormat(565);
	QuarterTable quarters;
	for (int i = 0; i < 256; ++i)
		quarters.set(i, (uint16)(i * 40503u));
	std::vector<byte> game(640 * 480);
	uint32 seed = 1;
	for (byte &b : game) {
		seed = seed * 1103515245 + 12345;
		b = (byte)(seed >> 16);
	}
	std::vector<uint16> out(320 * 240);
	auto reduce = plain ? reduceIndexed2xPlain : reduceIndexed2x;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		reduce(game.data(), 640, (uint8 *)out.data(), 640, 320, 240, quarters);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	report(state, clock, 320 * 240 * 2, out.data());
	state.SetLabel(plain ? "plain" : "chosen");
}
BENCHMARK(BM_ReduceIndexed2x)->Arg(0)->Arg(1);

} // End of anonymous namespace
