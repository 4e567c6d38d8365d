// One frame of the dearest Queen room on the real data: the logic's update, bobs (animated,
// scaled), the frame composition and the dirty-block copy, against the game's 100 ms frame
// and SDL's blit of a 320x200 frame (x_sdl).
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/system.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include "bench_checks.h"
#include "bench_system.h"
#include "yardstick.h"
#include "../test/support/game_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string dataDir() {
	return TestSupport::gameDataDir("queen", {"queen.1c"});
}

// The engine over the real data, standing in its dearest room.
struct QueenRoom {
	GameDetector detector;
	Queen::QueenEngine *engine = nullptr;
	uint16 room = 0;
	uint16 dearestRoom = 1;
	int bobs = 0;

	bool open() {
		const std::string dir = dataDir();
		if (dir.empty())
			return false;
		// Sound effects and speech are waited for: the platform plays them out.
		Bench::benchSystem().setDrainAudio(true);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine = new Queen::QueenEngine(&detector, OSystem::instance());
		engine->init(detector);
		Queen::Logic *logic = engine->logic();
		logic->start();
		logic->gameState(117, 1);
		// The dearest room: each room's ten frames, with the logic's own update, timed in five
		// passes over all rooms. A room's cost is its fastest pass, which other load on the
		// machine cannot make dearer, so every run finds the same room.
		std::vector<double> cost(logic->numRooms() + 1, 1e30);
		for (int pass = 0; pass < 5; ++pass) {
			for (uint16 r = 1; r <= logic->numRooms(); ++r) {
				if (r == 7 || r == 95)
					continue;
				// A pointer move now and then keeps the screen saver away.
				OSystem::Event move = {};
				move.type = OSystem::kEventMouseMove;
				Bench::benchSystem().queueEvent(move);
				enter(r);
				room = r;
				const auto start = std::chrono::steady_clock::now();
				for (int i = 0; i < 10; ++i)
					frame();
				cost[r] = std::min(cost[r], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
			}
		}
		for (uint16 r = 1; r <= logic->numRooms(); ++r)
			if (cost[r] < 1e30 && cost[r] > cost[dearestRoom])
				dearestRoom = r;
		room = dearestRoom;
		enter(room);
		for (int b = 0; b < Queen::MAX_BOBS_NUMBER; ++b)
			bobs += engine->graphics()->bob(b)->active ? 1 : 0;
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
	// One frame: the logic's update, bobs, composition, colour cycling and the copy,
	// without the wait.
	void frame() {
		Queen::BobSlot *joe = engine->graphics()->bob(0);
		if (!joe->moving)
			joe->move(joe->x < 160 ? 220 : 100, 140, 4);
		engine->logic()->update();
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
	Bench::benchSystem().clearScreen();
	// The first frame then copies the whole room back.
	g_room->engine->display()->forceFullRefresh();
	const auto start = std::chrono::steady_clock::now();
	const Yardstick::LoopClock clock;
	for (auto _ : state)
		g_room->frame();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	Yardstick::report(state, clock, 320 * 200);
	// The frame's copy brings the room back to the cleared screen.
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 320 * 200, 0) > 320 * 100,
	             "the room did not reach the screen");
	state.counters["room"] = g_room->room;
	state.counters["bobs"] = g_room->bobs;
	// Share of the game's 100 ms frame period, in percent.
	state.counters["frame_pct"] = seconds / (double)state.iterations() / 0.100 * 100.0;
}
BENCHMARK(BM_QueenBusyRoomFrame)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
