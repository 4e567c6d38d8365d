// SCUMM save games on a built version 6 game: the whole save (thumbnail, information block, the
// state, gzip and the file), the serialiser's own part of it into memory, and a whole load.
#include "common/savefile.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace ScummTestData;

// The state's bytes kept in memory, as the serialiser alone produces them.
class MemoryOut : public Common::OutSaveFile {
public:
	uint32 write(const void *data, uint32 size) override {
		bytes.insert(bytes.end(), (const byte *)data, (const byte *)data + size);
		return size;
	}
	bool finalize() override { return true; }
	std::vector<byte> bytes;
};

struct SaveGame : ScummBench::BenchGame {
	SaveGame() {
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(1, '\0')));
		game.objects[5] = GlobalObject{1, 0, 1, 0, "thing"};
		start(game.files("tentacle"), "tentacle");
		// Run-time resources a game in progress holds: verbs and strings.
		for (int i = 1; i < 20; i++)
			engine->res.createResource(Scumm::rtVerb, i, 64);
		for (int i = 0; i < engine->_numVariables; i++)
			engine->_globalVars[i] = i * 7;
	}
};

SaveGame &game() {
	static SaveGame g;
	return g;
}

void BM_SaveState(benchmark::State &state) {
	Scumm::ScummEngine *e = game().engine;
	bool saved = false;
	for (auto _ : state) {
		saved = e->saveState(1, false);
		benchmark::DoNotOptimize(saved);
	}
	Bench::check(state, saved, "the game was not saved");
	game().names.push_back(game().dir + "/tentacle.s01");
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMillisecond);

void BM_SerializeStateOnly(benchmark::State &state) {
	Scumm::ScummEngine *e = game().engine;
	size_t bytes = 0;
	for (auto _ : state) {
		MemoryOut out;
		Scumm::Serializer s(nullptr, &out, Scumm::kSavegameVersion);
		e->saveOrLoad(&s);
		bytes = out.bytes.size();
	}
	state.counters["state_bytes"] = (double)bytes;
	Bench::check(state, bytes > 1000, "nothing was written");
}
BENCHMARK(BM_SerializeStateOnly)->Unit(benchmark::kMillisecond);

void BM_LoadState(benchmark::State &state) {
	Scumm::ScummEngine *e = game().engine;
	e->saveState(2, false);
	game().names.push_back(game().dir + "/tentacle.s02");
	bool loaded = false;
	for (auto _ : state) {
		loaded = e->loadState(2, false);
		benchmark::DoNotOptimize(loaded);
	}
	Bench::check(state, loaded, "the game was not loaded");
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
