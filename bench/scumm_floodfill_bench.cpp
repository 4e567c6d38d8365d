// HE flood fill of a 640 x 480 area, as a ratio to a plain memset of the same bytes; also a
// ragged area of one-pixel teeth, the fill's worst shape.
#include "scumm/floodfill_he.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

const int kW = 640, kH = 480;

// Nanoseconds of one memset of n bytes (best of several timed batches).
double memsetNanos(size_t n) {
	std::vector<byte> a(n, 1);
	double best = 1e30;
	for (int batch = 0; batch < 7; ++batch) {
		const int reps = 200;
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < reps; ++i) {
			memset(a.data(), i & 0xFF, n);
			benchmark::DoNotOptimize(a.data());
			benchmark::ClobberMemory();
		}
		auto end = std::chrono::steady_clock::now();
		best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / reps);
	}
	return best;
}

void reportRatio(benchmark::State &state, size_t bytes) {
	const double nanos = memsetNanos(bytes);
	state.counters["memset_ns"] = nanos;
	state.counters["x_memset"] = benchmark::Counter(
	    nanos * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetBytesProcessed((int64_t)state.iterations() * bytes);
}

// Fills the buffer's area around the middle, from colour 0 to 1 and back on the next turn.
void fillTurns(benchmark::State &state, std::vector<byte> &pixels) {
	Common::Rect clip;
	clip.left = clip.top = 0;
	clip.right = kW - 1;
	clip.bottom = kH - 1;
	int from = 0;
	for (auto _ : state) {
		Scumm::FloodFillState ffs(pixels.data(), kW, kH, kW, clip, from, from ^ 1);
		Scumm::floodFillProcess(kW / 2, kH - 1, ffs);
		benchmark::DoNotOptimize(pixels.data());
		benchmark::ClobberMemory();
		from ^= 1;
	}
}

void BM_FloodFillScreen(benchmark::State &state) {
	std::vector<byte> pixels(kW * kH, 0);
	fillTurns(state, pixels);
	reportRatio(state, kW * kH);
}
BENCHMARK(BM_FloodFillScreen);

void BM_FloodFillComb(benchmark::State &state) {
	std::vector<byte> pixels(kW * kH, 0);
	for (int y = 0; y < kH - 1; y++)
		for (int x = 1; x < kW; x += 2)
			pixels[y * kW + x] = 9;
	fillTurns(state, pixels);
	reportRatio(state, kW * kH);
}
BENCHMARK(BM_FloodFillComb);

} // End of anonymous namespace
