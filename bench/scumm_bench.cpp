// The SCUMM engine's hot paths on a built game: the address of a loaded resource, the search
// for a sub-block in a room of 200 blocks, one tick of the idle game against its 15 ms; and
// the resident memory of the headless game.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/detection.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

// A version 6 game written to a scratch folder: room 1 holds 200 sub-blocks, the last one
// the one searched for.
struct BuiltGame {
	std::string dir;
	GameDetector *detector = nullptr;
	Scumm::ScummEngine *engine = nullptr;
	const byte *room = nullptr;
	std::vector<std::string> names;

	~BuiltGame() {
		for (const std::string &n : names)
			unlink(n.c_str());
		rmdir((dir + "/.pellmar").c_str());
		rmdir(dir.c_str());
	}

	BuiltGame() {
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		dir = mkdtemp(pattern);
		setenv("HOME", dir.c_str(), 1);

		Game game(6);
		std::string contents = minimalRoom(6, 320, 144);
		for (int i = 1; i < 199; i++)
			contents += block("OBCD", std::string(24, 'o'));
		contents += block("BOXD", "boxes");
		game.addRoom(1, 1, contents);
		game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(500, 's')));
		for (const auto &f : game.files("tentacle", 0x69)) {
			names.push_back(dir + "/" + f.first);
			FILE *out = fopen(names.back().c_str(), "wb");
			fwrite(f.second.data(), 1, f.second.size(), out);
			fclose(out);
		}

		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		detector = new GameDetector();
		cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		detector->_targetName = "tentacle";
		detector->_game.gameid = "tentacle";
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = static_cast<Scumm::ScummEngine *>(Scumm::Engine_SCUMM_create(detector, OSystem::instance()));
		engine->init(*detector);
		engine->startScene(1);
		room = engine->getResourceAddress(Scumm::rtRoom, 1);
		engine->getResourceAddress(Scumm::rtScript, 1);
	}
};

BuiltGame &builtGame() {
	static BuiltGame game;
	return game;
}

void BM_ScummGetResourceAddress(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	for (auto _ : state)
		benchmark::DoNotOptimize(e->getResourceAddress(Scumm::rtScript, 1));
	state.SetItemsProcessed(state.iterations());
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummGetResourceAddress);

void BM_ScummFindResourceIn200Blocks(benchmark::State &state) {
	BuiltGame &g = builtGame();
	const uint32 tag = Scumm::makeTag('B', 'O', 'X', 'D');
	for (auto _ : state)
		benchmark::DoNotOptimize(g.engine->findResource(tag, g.room));
	state.SetItemsProcessed(state.iterations());
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummFindResourceIn200Blocks);

// Input, variables and the room's frame work of one tick, the wait left out.
void BM_ScummIdleTick(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	for (auto _ : state) {
		e->pollInputEvents();
		benchmark::DoNotOptimize(e->scummLoop(1));
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummIdleTick);

} // End of anonymous namespace
