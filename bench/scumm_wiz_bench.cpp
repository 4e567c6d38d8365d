// Wiz images of 640 x 480 drawn into a screen buffer: RLE, and raw with a transparent colour,
// each against a memcpy of the bytes it writes (targets: RLE at most 4x, raw at most 2x). The
// RLE picture is random spans, and a cartoon layer like the games' own.
#include "scumm/wiz_he.h"
#include "support/scumm/wiz.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace ScummTestData;

const int kW = 640, kH = 480;
const int kTransparent = 5;

WizPicture scene() {
	return wizSpanScene(kW, kH, kTransparent, 7);
}

void BM_MemcpyScreen(benchmark::State &state) {
	std::vector<uint8_t> src(kW * kH, 3), dst(kW * kH);
	for (auto _ : state) {
		Bench::escapedCopy(dst.data(), src.data(), dst.size());
	}
	Bench::check(state, dst == src, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}
BENCHMARK(BM_MemcpyScreen);

// The RLE picture drawn over the whole screen.
void drawRle(benchmark::State &state, const WizPicture &p) {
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
	Bench::check(state, Bench::countOtherThan(dst.data(), dst.size(), 0) > 0, "the image was not drawn");
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}

// Random spans: every code's kind and length is a surprise.
void BM_WizRleIntoScreen(benchmark::State &state) {
	drawRle(state, scene());
}
BENCHMARK(BM_WizRleIntoScreen);

// A cartoon layer like the games' pictures: shaded shapes with outlines over transparency.
void BM_WizRleCartoonIntoScreen(benchmark::State &state) {
	drawRle(state, wizCartoonScene(kW, kH, kTransparent, 3));
}
BENCHMARK(BM_WizRleCartoonIntoScreen);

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
	Bench::check(state, Bench::countOtherThan(dst.data(), dst.size(), 0) > 0, "the image was not drawn");
	state.SetBytesProcessed(state.iterations() * (int64_t)dst.size());
}
BENCHMARK(BM_WizRawTransparentIntoScreen);

} // End of anonymous namespace
