// Broken Sword 2 routes and mouse on a built game: a route over a grid of 199 bars and 199
// nodes against the 83 ms cycle, both menu bars of 15 pockets rippling, and the cursor of an
// animated pointer with the luggage beneath it.
#include "common/system.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/sword2/graphics.h"
#include "support/sword2/walk.h"
#include "sword2/logic.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/sword2.h"

#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace Sword2Data;

const uint32 kGrid = 2200, kMegaset = 2300, kHolder = 500;
const int16 kMega = 20, kWalk = 76;
const int kBars = 199;
const double kCycleSeconds = 0.083;

// Short upright walls in staggered rows, each with a node above the top of all but one, so that a walk
// across the location weaves between them.
Bytes mazeGrid() {
	std::vector<Bar> bars;
	std::vector<std::pair<int16_t, int16_t>> nodes;
	for (int i = 0; i < kBars; i++) {
		const int row = i / 20, col = i % 20;
		const int16_t x = (int16_t)(80 + 50 * col + (row % 2) * 25);
		const int16_t y = (int16_t)(60 + 40 * row);
		bars.push_back({x, y, x, (int16_t)(y + 25)});
		// The router adds the walk's start as node 0.
		if (i < kBars - 1)
			nodes.push_back({x, (int16_t)(y - 6)});
	}
	return walkGridPayload(bars, nodes);
}

struct Sword2Routes : Sword2Bench::BenchEngine {
	byte *vars = nullptr;

	bool open() {
		Game g = smallGame();
		const WalkRecord w;
		g.add(kGrid, kWalkGrid, "maze", mazeGrid());
		g.add(kMegaset, kAnimation, "megaset", megasetPayload(w));
		ScriptObject holder;
		holder.vars.resize(kWalk + kWalkDataSize);
		holder.beginScript();
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		if (!start(g))
			return false;
		vars = engine->_resman->openResource(kHolder) + 44 + 44 + 4;
		const Bytes record = walkDataRecord(w);
		memcpy(vars + kWalk, record.data(), record.size());
		Sword2::MegaRecord mega(vars + kMega);
		mega.setScaleA(0);
		mega.setScaleB(65536);
		mega.setMegasetRes(kMegaset);
		engine->_logic->_router->addWalkGrid(kGrid);
		return true;
	}
	void place(int32 x, int32 y) {
		Sword2::MegaRecord mega(vars + kMega);
		mega.setFeetX(x);
		mega.setFeetY(y);
		mega.setCurDir(2);
	}
};

void BM_Sword2RouteOver199Bars(benchmark::State &state) {
	Sword2Routes r;
	if (!r.open()) {
		state.SkipWithError("no scratch folder");
		return;
	}
	Sword2::Router *router = r.engine->_logic->_router;
	int32 result = 0;
	for (auto _ : state) {
		r.place(40, 470);
		router->allocRouteSlot();
		result = router->routeFinder(r.vars + kMega, r.vars + kWalk, 1150, 40, 4);
		benchmark::DoNotOptimize(result);
		router->freeRouteSlot();
	}
	state.counters["routed"] = result;
	Bench::check(state, result > 0, "no route was found");
	// Per cent of the cycle one route takes.
	state.counters["cycle_pct"] =
	    benchmark::Counter(kCycleSeconds / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword2RouteOver199Bars);

struct Sword2Menus : Sword2Bench::BenchEngine {
	bool open() {
		Game g = smallGame();
		g.add(2600, kMouse, "pointer", shapePayload(plainShape(40, 40, 8, 20, 20)));
		g.add(2601, kMouse, "luggage", shapePayload(plainShape(30, 30, 1)));
		return start(g);
	}
};

// Both bars of 15 pockets opened and shut again, a ripple step per 300 ms frame.
void BM_Sword2AnimateMenus(benchmark::State &state) {
	Sword2Menus m;
	if (!m.open()) {
		state.SkipWithError("no scratch folder");
		return;
	}
	Sword2::Mouse *mouse = m.engine->_mouse;
	byte icon[Sword2::Mouse::kIconSize];
	memset(icon, 7, sizeof(icon));
	for (uint8 menu = 0; menu < 2; menu++)
		for (uint8 p = 0; p < 15; p++)
			mouse->setPocketIcon(menu, p, icon);
	int64_t steps = 0;
	bool shown = false, hidden = false;
	for (auto _ : state) {
		shown |= mouse->getMenuStatus(0) == Sword2::kMenuShown;
		hidden |= mouse->getMenuStatus(0) == Sword2::kMenuHidden;
		for (uint8 menu = 0; menu < 2; menu++) {
			if (mouse->getMenuStatus(menu) == Sword2::kMenuShown)
				mouse->hideMenu(menu);
			else if (mouse->getMenuStatus(menu) == Sword2::kMenuHidden)
				mouse->showMenu(menu);
		}
		OSystem::instance()->delayMillis(300);
		mouse->animateMenus();
		steps++;
	}
	state.SetItemsProcessed(steps);
	Bench::check(state, steps < 20 || (shown && hidden), "the menus did not move");
}
BENCHMARK(BM_Sword2AnimateMenus);

// The pointer stepped through its frames with the luggage composed beneath it.
void BM_Sword2CursorComposition(benchmark::State &state) {
	Sword2Menus m;
	if (!m.open()) {
		state.SkipWithError("no scratch folder");
		return;
	}
	Sword2::Mouse *mouse = m.engine->_mouse;
	mouse->setPointer(2600);
	mouse->setLuggage(2601);
	const int cursors = Bench::benchSystem().cursorsSet();
	for (auto _ : state) {
		mouse->advancePointerFrame();
		mouse->drawMouse();
	}
	Bench::check(state, Bench::benchSystem().cursorsSet() > cursors, "no cursor was composed");
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sword2CursorComposition);

} // End of anonymous namespace
