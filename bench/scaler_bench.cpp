// Scaler and aspect-stretch speed, each as a ratio to a plain memcpy of the same bytes.
#include "common/scaler/scaler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Nanoseconds of one memcpy of n bytes (best of several timed batches).
double memcpyNanos(size_t n) {
	std::vector<uint8> a(n, 1), b(n, 2);
	double best = 1e30;
	for (int batch = 0; batch < 7; ++batch) {
		const int reps = 200;
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < reps; ++i) {
			memcpy(b.data(), a.data(), n);
			benchmark::DoNotOptimize(b.data());
			benchmark::ClobberMemory();
		}
		auto end = std::chrono::steady_clock::now();
		best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / reps);
	}
	return best;
}

void reportRatio(benchmark::State &state, size_t bytes) {
	const double nanosPerOp = memcpyNanos(bytes);
	state.counters["memcpy_ns"] = nanosPerOp;
	state.counters["x_memcpy"] = benchmark::Counter(nanosPerOp * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetBytesProcessed((int64_t)state.iterations() * bytes);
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
	for (auto _ : state) {
		Normal1x(in.origin(), in.pitch(), (uint8 *)out.data(), 640, 320, 200);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 200 * 2);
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
	for (auto _ : state) {
		state.PauseTiming();
		memcpy(display.data(), game.data(), game.size() * 2);
		state.ResumeTiming();
		benchmark::DoNotOptimize(stretchTo240Lines((uint8 *)display.data(), 640, 320, 200, 0, 0, 0));
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 240 * 2);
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
	for (auto _ : state) {
		benchmark::DoNotOptimize(stretchRowsTo240Lines((uint8 *)display.data(), 640, 320, 200, 0, gameRow, game.data()));
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 240 * 2);
}
BENCHMARK(BM_StretchRowsTo240Lines);

void BM_Normal2x(benchmark::State &state) {
	Frame in(320, 200);
	std::vector<uint32> out(640 * 400 / 2);
	for (auto _ : state) {
		Normal2x(in.origin(), in.pitch(), (uint8 *)out.data(), 1280, 320, 200);
		benchmark::ClobberMemory();
	}
	reportRatio(state, 640 * 400 * 2);
}
BENCHMARK(BM_Normal2x);

void BM_Scale2xFilter(benchmark::State &state) {
	Frame in(320, 200);
	std::vector<uint16> out(640 * 400);
	for (auto _ : state) {
		Scale2xFilter(in.origin(), in.pitch(), (uint8 *)out.data(), 1280, 320, 200);
		benchmark::ClobberMemory();
	}
	reportRatio(state, 640 * 400 * 2);
}
BENCHMARK(BM_Scale2xFilter);

} // End of anonymous namespace
