// Fuzz target: Broken Sword 2 routes: a walk grid and a mega's walk data from the input, and
// routes over them from and to points picked from the input, some on or beside the bars.
// Input: the grid's length (16 bits), the grid's payload, then the 916-byte walk data.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "support/sword2/walk.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2_fuzz.h"

#include <algorithm>
#include <cstring>

namespace {

const uint32 kGrid = 2200, kMegaset = 2300, kHolder = 500;
const int16 kMega = 20, kWalk = 76;

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace Sword2Data;
	if (size < 2 || size > 16384)
		return 0;
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	// The platform is made outside guarded(): making it sets the fatal-error path anew.
	static const bool platformReady = holder.make() != nullptr;
	(void)platformReady;
	const size_t gridSize = std::min(size - 2, (size_t)(data[0] | data[1] << 8));
	const Bytes grid(data + 2, data + 2 + gridSize);
	Bytes walk(data + 2 + gridSize, data + size);
	walk.resize(kWalkDataSize);

	FuzzSupport::InputRandom random(data, size);
	auto next = [&random] { return random.next(); };

	FuzzSupport::guarded([&] {
		static const Game base = smallGame(kDemoRelease);
		Game g = base;
		g.add(kGrid, kWalkGrid, "grid", grid);
		g.add(kMegaset, kAnimation, "megaset", megasetPayload(WalkRecord()));
		ScriptObject holderObject;
		holderObject.vars.resize(kWalk + kWalkDataSize);
		holderObject.beginScript();
		holderObject.code.end();
		g.addObject(kHolder, "holder", holderObject);
		Sword2::Sword2Engine *vm = holder.start(g);
		if (!vm)
			return;
		byte *vars = vm->_resman->openResource(kHolder) + 44 + 44 + 4;
		memcpy(vars + kWalk, walk.data(), walk.size());
		Sword2::MegaRecord mega(vars + kMega);
		mega.setScaleA(0);
		mega.setScaleB(65536);
		mega.setMegasetRes(kMegaset);
		Sword2::Router *router = vm->_logic->_router;
		router->addWalkGrid(kGrid);
		// The grid's own corners are the points on and beside its bars.
		auto point = [&](int32 &x, int32 &y) {
			if (gridSize >= 8 + 24 + 8 && next() % 2) {
				const size_t bar = 8 + 24 * (next() % ((gridSize - 8) / 24));
				if (bar + 4 <= gridSize) {
					x = (int16)(grid[bar] | grid[bar + 1] << 8) + (int32)(next() % 5) - 2;
					y = (int16)(grid[bar + 2] | grid[bar + 3] << 8) + (int32)(next() % 5) - 2;
					return;
				}
			}
			x = (int32)(next() % 1400) - 100;
			y = (int32)(next() % 700) - 100;
		};
		for (int k = 0; k < 3; k++) {
			int32 x, y, tx, ty;
			point(x, y);
			point(tx, ty);
			mega.setFeetX(x);
			mega.setFeetY(y);
			mega.setCurDir((int32)(next() % 8));
			router->allocRouteSlot();
			router->routeFinder(vars + kMega, vars + kWalk, tx, ty, (int32)(next() % 10));
			router->freeRouteSlot();
		}
	});
	return 0;
}
