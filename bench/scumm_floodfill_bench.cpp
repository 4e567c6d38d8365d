// HE flood fill of a 640 x 480 area, beside a plain memset of the same bytes; also a
// ragged area of one-pixel teeth, the fill's worst shape.
#include "scumm/floodfill_he.h"

#include "bench_checks.h"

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

// memset_ns for information; the fill must have left the last turn's colour at its start.
void report(benchmark::State &state, const std::vector<byte> &pixels, size_t bytes) {
	state.counters["memset_ns"] = memsetNanos(bytes);
	state.SetBytesProcessed((int64_t)state.iterations() * bytes);
	Bench::check(state, pixels[(kH - 1) * kW + kW / 2] == (state.iterations() & 1), "nothing was filled");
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
	report(state, pixels, kW * kH);
}
BENCHMARK(BM_FloodFillScreen);

void BM_FloodFillComb(benchmark::State &state) {
	std::vector<byte> pixels(kW * kH, 0);
	for (int y = 0; y < kH - 1; y++)
		for (int x = 1; x < kW; x += 2)
			pixels[y * kW + x] = 9;
	fillTurns(state, pixels);
	report(state, pixels, kW * kH);
}
BENCHMARK(BM_FloodFillComb);

} // End of anonymous namespace
