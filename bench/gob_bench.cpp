// The Gob data unpacker on 64 KB against a memcpy (the game's frame is 50 ms), and the
// script interpreter on a counting loop, in commands per second.
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "support/gob/gob_builder.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using GobTest::Bytes;

const size_t kBlock = 65536;

// Picture-like data: bands, gradients and some noise.
Bytes roomLike() {
	Bytes b(kBlock);
	uint32_t seed = 11;
	for (size_t i = 0; i < kBlock; i++) {
		seed = seed * 1103515245 + 12345;
		b[i] = (seed >> 24) < 30 ? (uint8_t)(seed >> 16) : (uint8_t)(16 + (i / 320) / 8 + (i % 320) / 40);
	}
	return b;
}

void BM_MemcpyBlock(benchmark::State &state) {
	const Bytes raw = roomLike();
	std::vector<uint8_t> out(kBlock);
	for (auto _ : state) {
		memcpy(out.data(), raw.data(), kBlock);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_MemcpyBlock);

void BM_UnpackLzss64K(benchmark::State &state) {
	const Bytes packed = GobTest::lzssPack(roomLike());
	std::vector<uint8_t> out(kBlock);
	for (auto _ : state) {
		Gob::unpackData(packed.data(), (uint32)packed.size(), out.data(), kBlock);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_UnpackLzss64K);

// while (v30 < n) v30 = v30 + 1: two commands' worth of work a turn (condition, assignment).
void BM_ScriptCountingLoop(benchmark::State &state) {
	const int32_t n = 100000;
	GobTest::TotFile tot;
	GobTest::ScriptAssembler &s = tot.script;
	s.block([&] {
		s.whileDo({GobTest::var(30), GobTest::op("<"), GobTest::num32(n)},
		          [&] { s.assign(GobTest::var(30), {GobTest::var(30), GobTest::op("+"), GobTest::num(1)}); });
	});
	const Bytes data = tot.build();
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::inter_growVariables(4 * 256);
	Gob::game_totFileData = (byte *)malloc(data.size());
	memcpy(Gob::game_totFileData, data.data(), data.size());
	Gob::game_totSize = (uint32)data.size();
	strcpy(Gob::game_curTotFile, "bench.tot");
	for (auto _ : state) {
		Gob::WRITE_VAR(30, 0);
		Gob::inter_initControlVars();
		Gob::inter_setPos(128);
		Gob::inter_callSub(2);
		benchmark::DoNotOptimize(Gob::VAR(30));
	}
	state.SetItemsProcessed(state.iterations() * n);
	Gob::gob_resetState();
}
BENCHMARK(BM_ScriptCountingLoop);

} // End of anonymous namespace
