// Humongous 9.0: sortArray of 10,000 rows of four columns (32- and 16-bit values, keys in
// random order) against a memcpy of the same bytes, with the resident memory of the game.
#include "scumm/scumm_he.h"
#include "support/scumm/game.h"
#include "support/scumm/he_game.h"

#include "scumm_bench_game.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace ScummTestData;

const int kRows = 10000, kColumns = 4;

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

struct SortGame : ScummBench::BenchGame {
	Scumm::ScummEngine_v90he *he = nullptr;

	SortGame() {
		Game game(6, 90);
		addHERoom(game, 1, 640, 480);
		game.addResource(kScriptResource, 1, 1, scriptBlock("\x65"));
		start(game.files("baseball"), "baseball");
		he = static_cast<Scumm::ScummEngine_v90he *>(engine);
	}
};

SortGame &sortGame() {
	static SortGame game;
	return game;
}

// An array of the type whose key column 2 holds a shuffled sequence; its bytes to restore.
std::vector<byte> makeArray(Scumm::ScummEngine_v90he *e, int var, int type) {
	e->defineArray(var, type, 0, kRows - 1, 0, kColumns - 1);
	uint32_t seed = 12345;
	for (int r = 0; r < kRows; r++) {
		seed = seed * 1103515245u + 12345u;
		for (int c = 0; c < kColumns; c++)
			e->writeArray(var, r, c, c == 2 ? (int)(seed >> 8) % 30000 - 15000 : r);
	}
	const byte *data = e->lookupHEArray(var)->data();
	return std::vector<byte>(data, data + (size_t)kRows * kColumns * (type == 5 ? 2 : 4));
}

void sortBench(benchmark::State &state, int type) {
	Scumm::ScummEngine_v90he *e = sortGame().he;
	const int var = 100 + type;
	const std::vector<byte> unsorted = makeArray(e, var, type);
	byte *data = e->lookupHEArray(var)->data();
	for (auto _ : state) {
		memcpy(data, unsorted.data(), unsorted.size());
		e->sortArray(var, 0, kRows - 1, 2, 2, 0);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * kRows);
	state.counters["max_rss_mb"] = maxRssMb();
	// The key column in order, one way or the other.
	int up = 0, down = 0;
	for (int r = 1; r < kRows; r++) {
		up += e->readArray(var, r, 2) >= e->readArray(var, r - 1, 2);
		down += e->readArray(var, r, 2) <= e->readArray(var, r - 1, 2);
	}
	Bench::check(state, up == kRows - 1 || down == kRows - 1, "the array was not sorted");
}

void BM_HESortArrayDword(benchmark::State &state) {
	sortBench(state, Scumm::ScummEngine_v72he::kArrayTypeDword);
}
BENCHMARK(BM_HESortArrayDword)->Unit(benchmark::kMillisecond);

void BM_HESortArrayInt(benchmark::State &state) {
	sortBench(state, Scumm::ScummEngine_v72he::kArrayTypeInt);
}
BENCHMARK(BM_HESortArrayInt)->Unit(benchmark::kMillisecond);

// The restore alone, to take off the figures above.
void BM_HESortArrayRestoreOnly(benchmark::State &state) {
	std::vector<byte> a((size_t)kRows * kColumns * 4, 1), b(a.size());
	for (auto _ : state) {
		Bench::escapedCopy(b.data(), a.data(), a.size());
	}
	Bench::check(state, memcmp(b.data(), a.data(), a.size()) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_HESortArrayRestoreOnly)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
