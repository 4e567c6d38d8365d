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
	// The dearest room, as ten frames of every room timed side by side found it. A fixed
	// room, because timing the rooms on each run picked another whenever the machine was
	// loaded (room 3 or 125), and the figures of two rooms cannot be weighed.
	static const uint16 kDearestRoom = 125;
	uint16 room = 0;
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
		room = kDearestRoom;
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
	Bench::check(state, g_room->engine->logic()->currentRoom() == g_room->room, "the engine left the room");
	state.counters["room"] = g_room->room;
	state.counters["bobs"] = g_room->bobs;
	// Share of the game's 100 ms frame period, in percent.
	state.counters["frame_pct"] = seconds / (double)state.iterations() / 0.100 * 100.0;
}
BENCHMARK(BM_QueenBusyRoomFrame)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
