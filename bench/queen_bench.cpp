// One frame of a busy Queen room on the real data: bobs (animated, scaled), the
// frame composition and the dirty-block copy, against the game's 100 ms frame.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/system.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string dataDir() {
	const char *games = getenv("PELLMAR_GAMES");
	std::string base = games && *games ? games : std::string(getenv("HOME") ? getenv("HOME") : "") + "/.cache/pellmar-games";
	return base + "/queen";
}

// The engine over the real data, standing in its busiest room.
struct QueenRoom {
	GameDetector detector;
	Queen::QueenEngine *engine = nullptr;
	uint16 room = 0;
	int bobs = 0;

	bool open() {
		const std::string dir = dataDir();
		if (!Common::File::exists("queen.1c", dir.c_str()))
			return false;
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = new Queen::QueenEngine(&detector, OSystem::instance());
		engine->init(detector);
		Queen::Logic *logic = engine->logic();
		logic->start();
		logic->gameState(117, 1);
		// the room with the most bobs
		for (uint16 r = 1; r <= logic->numRooms(); ++r) {
			if (r == 7 || r == 95)
				continue;
			enter(r);
			int n = 0;
			for (int b = 0; b < Queen::MAX_BOBS_NUMBER; ++b)
				n += engine->graphics()->bob(b)->active ? 1 : 0;
			if (n > bobs) {
				bobs = n;
				room = r;
			}
		}
		enter(room);
		// Joe walks to and fro at 70 %, so he is scaled and moves every frame
		Queen::BobSlot *joe = engine->graphics()->bob(0);
		joe->curPos(100, 140);
		joe->scale = 70;
		return true;
	}
	void enter(uint16 r) {
		Queen::Logic *logic = engine->logic();
		logic->joePos(0, 0);
		logic->entryObj((int16)(logic->roomData(r) + 1));
		logic->newRoom(r);
		engine->mainLoopStep();
		engine->mainLoopStep();
	}
	// One frame: bobs, composition, colour cycling and the copy, without the wait.
	void frame() {
		Queen::BobSlot *joe = engine->graphics()->bob(0);
		if (!joe->moving)
			joe->move(joe->x < 160 ? 220 : 100, 140, 4);
		engine->graphics()->update(room);
		engine->display()->palCustomScroll(room);
		engine->display()->update(joe->active, joe->x, joe->y);
	}
};

QueenRoom *g_room = nullptr;

void BM_QueenBusyRoomFrame(benchmark::State &state) {
	if (!g_room) {
		g_room = new QueenRoom();
		if (!g_room->open()) {
			state.SkipWithError("queen.1c not found");
			return;
		}
	}
	for (auto _ : state)
		g_room->frame();
	state.counters["room"] = g_room->room;
	state.counters["bobs"] = g_room->bobs;
	// share of the game's 100 ms frame period, in percent
	state.counters["frame_pct"] = benchmark::Counter(0.001, benchmark::Counter::kIsIterationInvariantRate |
	                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueenBusyRoomFrame)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
