// Wiz images of 640 x 480 drawn into a screen buffer: RLE, and raw with a transparent colour,
// each against a memcpy of the bytes it writes (targets: RLE at most 4x, raw at most 2x).
#include "scumm/wiz_he.h"
#include "support/scumm/wiz.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace ScummTestData;

const int kW = 640, kH = 480;
const int kTransparent = 5;

// A room-sized picture of runs and detail: spans of one colour, of noise, and transparent gaps.
WizPicture scene() {
	std::mt19937 rng(7);
	WizPicture p = wizPicture(kW, kH, [](int, int) { return 0; });
	size_t i = 0;
	while (i < p.pixels.size()) {
		const int kind = rng() % 4;
		const size_t len = 4 + rng() % 60;
		const uint8_t c = kind == 0 ? kTransparent : (uint8_t)(16 + rng() % 200);
		for (size_t k = 0; k < len && i < p.pixels.size(); k++, i++)
			p.pixels[i] = kind == 3 ? (uint8_t)(16 + rng() % 200) : c;
	}
	return p;
}

void BM_MemcpyScreen(benchmark::State &state) {
	std::vector<uint8_t> src(kW * kH, 3), dst(kW * kH);
	for (auto _ : state) {
		memcpy(dst.data(), src.data(), dst.size());
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}
BENCHMARK(BM_MemcpyScreen);

void BM_WizRleIntoScreen(benchmark::State &state) {
	const WizPicture p = scene();
	const Common::Rect all(0, 0, kW, kH);
	std::vector<uint8_t> rle(Scumm::Wiz::wizPackType1(nullptr, p.pixels.data(), kW, all, kTransparent));
	Scumm::Wiz::wizPackType1(rle.data(), p.pixels.data(), kW, all, kTransparent);
	std::vector<uint8_t> dst(kW * kH);
	for (auto _ : state) {
		Scumm::Wiz::copyWizImage(dst.data(), rle.data(), (uint32)rle.size(), kW, kH, 0, 0, kW, kH, &all, 0, nullptr,
		                         nullptr);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}
BENCHMARK(BM_WizRleIntoScreen);

void BM_WizRawTransparentIntoScreen(benchmark::State &state) {
	const WizPicture p = scene();
	const Common::Rect all(0, 0, kW, kH);
	std::vector<uint8_t> dst(kW * kH);
	for (auto _ : state) {
		Scumm::Wiz::copyRawWizImage(dst.data(), p.pixels.data(), (uint32)p.pixels.size(), kW, kH, 0, 0, kW, kH, &all,
		                            0, nullptr, kTransparent);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}
BENCHMARK(BM_WizRawTransparentIntoScreen);

} // End of anonymous namespace
