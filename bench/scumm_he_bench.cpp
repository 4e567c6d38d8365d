// Humongous: copyArray of a 1000 x 1000 array of 32-bit values against a memcpy of the same
// bytes, and the packing of a 640 x 480 screen (short runs and literals, and a room-like
// picture) against a memcpy of it, with the resident memory of the headless game.
#include "scumm/debugger.h"
#include "scumm/scumm_he.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"
#include "support/scumm/image.h"

#include "scumm_bench_game.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace ScummTestData;

const int kSide = 1000;
const int kScreenW = 640, kScreenH = 480;

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

struct HEGame : ScummBench::BenchGame {
	Scumm::ScummEngine_v72he *he = nullptr;

	HEGame() {
		Game game(6, 72);
		addHERoom(game, 1, 640, 480);
		game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
		start(game.files("puttzoo"), "puttzoo");
		he = static_cast<Scumm::ScummEngine_v72he *>(engine);
		he->defineArray(100, Scumm::ScummEngine_v72he::kArrayTypeDword, 0, kSide - 1, 0, kSide - 1);
		he->defineArray(101, Scumm::ScummEngine_v72he::kArrayTypeDword, 0, kSide - 1, 0, kSide - 1);
	}
};

HEGame &heGame() {
	static HEGame game;
	return game;
}

void BM_HECopyArray(benchmark::State &state) {
	Scumm::ScummEngine_v72he *e = heGame().he;
	for (auto _ : state) {
		e->copyArray(101, 0, kSide - 1, 0, kSide - 1, 100, 0, kSide - 1, 0, kSide - 1);
		benchmark::ClobberMemory();
	}
	Bench::check(state, e->readArray(101, kSide - 1, kSide - 1) == e->readArray(100, kSide - 1, kSide - 1) &&
	                        e->readArray(101, 1, 2) == e->readArray(100, 1, 2),
	             "the array was not copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)kSide * kSide * 4);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_HECopyArray)->Unit(benchmark::kMillisecond);

void BM_HECopyArrayMemcpy(benchmark::State &state) {
	std::vector<byte> a((size_t)kSide * kSide * 4, 1), b(a.size());
	for (auto _ : state) {
		Bench::escapedCopy(b.data(), a.data(), a.size());
	}
	Bench::check(state, memcmp(b.data(), a.data(), a.size()) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_HECopyArrayMemcpy)->Unit(benchmark::kMillisecond);

// A screen of short runs between stretches of changing bytes, as room pictures have.
std::vector<byte> screen() {
	std::vector<byte> s((size_t)kScreenW * kScreenH);
	for (int y = 0; y < kScreenH; y++)
		for (int x = 0; x < kScreenW; x++)
			s[(size_t)y * kScreenW + x] = (byte)((x / 6) % 3 == 0 ? y : x * 7 + y);
	return s;
}

// Packs the picture row by row, as a saved screen rectangle is.
void packPicture(benchmark::State &state, const std::vector<byte> &src) {
	std::vector<byte> dst(src.size() * 2);
	size_t packed = 0;
	for (auto _ : state) {
		byte *d = dst.data();
		for (int y = 0; y < kScreenH; y++)
			d += Scumm::ScummEngine_v60he::virtScreenSavePack(d, src.data() + (size_t)y * kScreenW, kScreenW, 0);
		benchmark::DoNotOptimize(d);
		packed = (size_t)(d - dst.data());
	}
	Bench::check(state, packed >= (size_t)kScreenH, "nothing was packed");
	state.SetBytesProcessed(state.iterations() * (int64_t)src.size());
}

void BM_HEPackScreen(benchmark::State &state) {
	packPicture(state, screen());
}
BENCHMARK(BM_HEPackScreen)->Unit(benchmark::kMicrosecond);

// A room-like picture: a sky of long runs, a dithered band, textured ground with noise, blocks
// of one colour: long runs and literals of every length, as background pictures have.
std::vector<byte> roomScreen() {
	std::vector<byte> s((size_t)kScreenW * kScreenH);
	uint32 seed = 7;
	auto next = [&] {
		seed = seed * 1103515245 + 12345;
		return (int)((seed >> 16) & 0x7FFF);
	};
	for (int y = 0; y < kScreenH; y++) {
		for (int x = 0; x < kScreenW; x++) {
			int v;
			if (y < kScreenH / 4)
				v = 100 + y / 8;
			else if (y < kScreenH / 2)
				v = (x + y) & 1 ? 40 + y % 7 : 41;
			else if (y < 3 * kScreenH / 4)
				v = next() % 4 == 0 ? next() : 60 + (x / 3) % 4;
			else
				v = (x / 40) % 2 ? 20 : next() % 8 + 10;
			s[(size_t)y * kScreenW + x] = (byte)v;
		}
	}
	return s;
}

void BM_HEPackRoomScreen(benchmark::State &state) {
	packPicture(state, roomScreen());
}
BENCHMARK(BM_HEPackRoomScreen)->Unit(benchmark::kMicrosecond);

void BM_HEPackScreenMemcpy(benchmark::State &state) {
	const std::vector<byte> src = screen();
	std::vector<byte> dst(src.size());
	for (auto _ : state) {
		Bench::escapedCopy(dst.data(), src.data(), src.size());
	}
	Bench::check(state, memcmp(dst.data(), src.data(), src.size()) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)src.size());
}
BENCHMARK(BM_HEPackScreenMemcpy)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
