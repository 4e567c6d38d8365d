// HE cursors: setting a cursor already in the cache against converting it from a 2 MB
// Windows executable.
#include "scumm/resource_v7he.h"
#include "scumm/scumm_he.h"
#include "bench_checks.h"
#include "scumm_bench_game.h"
#include "support/scumm/executables.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ScummTestData;

// A puttzoo engine (created, not started) whose executable holds two cursors and 2 MB of
// other resources.
struct CursorGame {
	ScummBench::BenchGame game;
	Scumm::ScummEngine_v70he *engine = nullptr;

	CursorGame() {
		std::vector<WinResource> res;
		// Eight fillers of 256 KB make the 2 MB, each with its own id from 100 to 107 and its own
		// fill byte.
		for (int i = 0; i < 8; i++) {
			WinResource filler;
			filler.type = 10;
			filler.id = (uint16_t)(100 + i);
			filler.data = std::string(256 * 1024, (char)i);
			res.push_back(filler);
		}
		WinCursorPicture p = WinCursorPicture::make(32, 32, 4, [](int x, int y) { return (uint32_t)((x + y) & 15); });
		addWinCursorGroup(res, 1, {p}, 10);
		addWinCursorGroup(res, 2, {p, p}, 20);
		const Files files = {{"puttzoo.he0", "x"}, {"puttzoo.he3", peExecutable(res)}};
		for (const auto &f : files) {
			game.names.push_back(game.dir + "/" + f.first);
			FILE *out = fopen(game.names.back().c_str(), "wb");
			fwrite(f.second.data(), 1, f.second.size(), out);
			fclose(out);
		}
		// The system has to exist before OSystem::instance() is handed to the engine below.
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		// The engine is created but not started, so the target name and game id are filled in here
		// by hand, and the path is set in the transient domain.
		game.detector = new GameDetector();
		cm.set("path", (game.dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		game.detector->_targetName = "puttzoo";
		game.detector->_game.gameid = "puttzoo";
		engine = static_cast<Scumm::ScummEngine_v70he *>(
		    Scumm::Engine_SCUMM_create(game.detector, OSystem::instance()));
	}
};

// Built on the first call and shared by both cursor benchmarks, so the executable is written once.
// The object is never deleted, so its destructor does not run at exit.
CursorGame &cursorGame() {
	static CursorGame *g = new CursorGame();
	return *g;
}

void BM_SetCursorCacheHit(benchmark::State &state) {
	Scumm::ScummEngine_v70he *e = cursorGame().engine;
	Scumm::Win32ResExtractor extractor(e);
	// This untimed call does the conversion, so the loop meets only a filled cache. Zeroing the
	// width afterwards makes the final check prove that a cache hit sets the cursor again, not
	// that this first call did.
	extractor.setCursor(2);
	e->_cursor.width = 0;
	for (auto _ : state)
		extractor.setCursor(2);
	Bench::check(state, e->_cursor.width > 0, "no cursor was set");
}
BENCHMARK(BM_SetCursorCacheHit);

void BM_SetCursorCacheMiss(benchmark::State &state) {
	Scumm::ScummEngine_v70he *e = cursorGame().engine;
	e->_cursor.width = 0;
	for (auto _ : state) {
		// A new extractor per iteration starts without the cursors an earlier one converted. Its
		// construction and destruction are therefore part of the measured time.
		Scumm::Win32ResExtractor extractor(e);
		extractor.setCursor(2);
	}
	Bench::check(state, e->_cursor.width > 0, "no cursor was set");
}
BENCHMARK(BM_SetCursorCacheMiss)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
