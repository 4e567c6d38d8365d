// The router: routes round bars over the grids' nodes, the results without a route, damaged
// grids and walk data, and the walk animations built from a route.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "support/sword2/walk.h"

#include "sword2_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Sword2Test {
namespace RouterCases {

using namespace Sword2Data;

const uint32 kGrid = 2200, kWideGrid = 2201, kMegaset = 2300, kHolder = 500;
const int16 kLogic = 0, kGraph = 8, kMega = 20, kWalk = 76;

class Sword2RouterTest : public Sword2Fixture {
protected:
	// The small game with a grid of one upright bar between x 100 and x 500 and nodes past
	// its ends, a megaset, and an object whose variables hold a mega's records.
	void startWith(const WalkRecord &w = WalkRecord(), std::vector<Bar> bars = {{300, 200, 300, 400}},
	               std::vector<std::pair<int16, int16>> nodes = {{300, 180}, {300, 420}}) {
		Game g = smallGame();
		g.add(kGrid, kWalkGrid, "grid", walkGridPayload(bars, nodes));
		g.add(kWideGrid, kWalkGrid, "far", walkGridPayload({{20000, 20000, 20010, 30000}}, {}));
		g.add(kMegaset, kAnimation, "megaset", megasetPayload(w));
		ScriptObject holder;
		holder.vars.resize(kWalk + kWalkDataSize);
		holder.beginScript();
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		start(g);
		_vars = _engine->_resman->openResource(kHolder) + 44 + 44 + 4;
		const Bytes record = walkDataRecord(w);
		memcpy(_vars + kWalk, record.data(), record.size());
		Sword2::MegaRecord mega(_vars + kMega);
		mega.setScaleA(0);
		mega.setScaleB(65536);
		mega.setMegasetRes(kMegaset);
		place(100, 300, 2);
		_engine->_logic->writeVar(Sword2::kVarId, 8);
		router()->addWalkGrid(kGrid);
	}
	void TearDown() override {
		if (_engine && _vars)
			_engine->_resman->closeResource(kHolder);
		_vars = nullptr;
		Sword2Fixture::TearDown();
	}
	// A new game with another grid, for a table of grids.
	void restartWith(const std::vector<Bar> &bars, const std::vector<std::pair<int16, int16>> &nodes) {
		if (_engine) {
			_engine->_resman->closeResource(kHolder);
			_vars = nullptr;
			_engine.reset();
		}
		startWith(WalkRecord(), bars, nodes);
	}
	Sword2::Router *router() { return _engine->_logic->_router; }
	void place(int32 x, int32 y, int32 dir) {
		Sword2::MegaRecord mega(_vars + kMega);
		mega.setFeetX(x);
		mega.setFeetY(y);
		mega.setCurDir(dir);
	}
	int32 route(int32 x, int32 y, int32 dir) {
		router()->allocRouteSlot();
		return router()->routeFinder(_vars + kMega, _vars + kWalk, x, y, dir);
	}
	// The walk's entries up to its end.
	std::vector<Sword2::WalkData> walk() {
		std::vector<Sword2::WalkData> v;
		const Sword2::WalkData *w = router()->getRouteSlot();
		for (int i = 0; i < Sword2::Router::kWalkSlotEntries && w[i].frame != 512; i++)
			v.push_back(w[i]);
		return v;
	}
	byte *_vars = nullptr;
};

TEST_F(Sword2RouterTest, TargetsAreClassifiedIntoEightDirections) {
	startWith();
	const struct {
		int x, y, dir;
	} cases[] = {{90, 10, 2}, {10, 90, 4}, {30, 30, 3}, {-30, -30, 7}, {-90, 5, 6}, {5, -90, 0}, {30, -30, 1}, {-30, 30, 5}};
	for (const auto &c : cases)
		EXPECT_EQ(router()->classifyTarget(0, 0, c.x, c.y), c.dir) << c.x << "," << c.y;
}

TEST_F(Sword2RouterTest, AWalkGoesRoundTheBarAndStandsFacingTheTarget) {
	startWith();
	EXPECT_EQ(route(500, 300, 6), Sword2::kRouteFound);
	const std::vector<Sword2::WalkData> w = walk();
	ASSERT_GT(w.size(), 20u);
	// It starts standing where the mega is, ends standing on the target, facing left.
	EXPECT_EQ(w.front().frame, 8 * 8 + 2);
	EXPECT_EQ(w.back().x, 500);
	EXPECT_EQ(w.back().y, 300);
	EXPECT_EQ(w.back().frame, 8 * 8 + 6);
	EXPECT_EQ(w.back().dir, 6);
	// It never crosses the bar.
	for (size_t i = 1; i < w.size(); i++) {
		if ((w[i - 1].x < 300) != (w[i].x < 300)) {
			EXPECT_TRUE(w[i].y < 200 || w[i].y > 400) << i << ": " << w[i].x << "," << w[i].y;
		}
	}
	// The steps count their frames from 0.
	bool stepping = false;
	for (const Sword2::WalkData &e : w)
		stepping |= e.step == 3;
	EXPECT_TRUE(stepping);
}

TEST_F(Sword2RouterTest, RoutesThatNeedNoWalkOrCannotBeHad) {
	startWith();
	EXPECT_EQ(route(100, 300, 6), Sword2::kRouteThere);
	// Only a turn: standing frames of the directions passed, anticlockwise from 2 to 6 is as
	// far as clockwise, so clockwise; it ends standing.
	std::vector<Sword2::WalkData> w = walk();
	ASSERT_GE(w.size(), 2u);
	EXPECT_EQ(w.back().frame, 8 * 8 + 6);
	EXPECT_EQ(w[1].dir, 3);
	// On the bar, or within one pixel of it.
	testing::internal::CaptureStdout();
	EXPECT_EQ(route(300, 300, 2), Sword2::kRouteOnBar);
	EXPECT_EQ(route(301, 250, 2), Sword2::kRouteOnBar);
	testing::internal::GetCapturedStdout();
	// Walled in: no node leads past the bar.
	router()->resetWalkGrids();
	_engine.reset();
	_vars = nullptr;
	startWith(WalkRecord(), {{300, 0, 300, 1000}}, {});
	EXPECT_EQ(route(500, 300, 2), Sword2::kNoRoute);
}

TEST_F(Sword2RouterTest, FarCoordinatesNeedMoreThan32Bits) {
	startWith();
	router()->resetWalkGrids();
	router()->addWalkGrid(kWideGrid);
	// Every way from one side to the other has a slanting part, tested against the bar's
	// line constant of -199,800,000 times distances in the thousands.
	place(19950, 24000, 2);
	EXPECT_EQ(route(20060, 24100, 2), Sword2::kNoRoute);
	place(19950, 24000, 2);
	EXPECT_EQ(route(19990, 24100, 2), Sword2::kRouteFound);
	place(19000, 10000, 2);
	EXPECT_EQ(route(21000, 10000, 2), Sword2::kRouteFound);
}

TEST_F(Sword2RouterTest, AWallAmongFarBarsStillStopsTheWalk) {
	// Far bars spread the grid over thousands of pixels, so each wall shares its part of the
	// grid with others; whatever its slant or the order of its ends, it must still be met.
	const std::vector<Bar> far = {{5000, 5000, 5010, 5100}, {-3000, -2000, -2990, -1900}, {9000, -4000, 9300, -4010}};
	const struct {
		const char *name;
		Bar wall;
		int32 x, y;
	} cases[] = {
	    {"diagonal", {0, 0, 600, 600}, 500, 100},
	    {"diagonal, ends swapped", {600, 600, 0, 0}, 500, 100},
	    {"steep", {320, 1200, 280, -500}, 500, 300},
	    {"shallow", {-500, 160, 900, 140}, 100, 0},
	    {"level, walked across upright", {0, 150, 1000, 150}, 100, 0},
	    {"upright, walked across level", {300, 0, 300, 1000}, 500, 300},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<Bar> bars = far;
		bars.insert(bars.begin() + 1, c.wall);
		_engine.reset();
		_vars = nullptr;
		startWith(WalkRecord(), bars, {});
		EXPECT_EQ(route(c.x, c.y, 2), Sword2::kNoRoute);
		// Without the wall the same walk goes straight there.
		_engine.reset();
		_vars = nullptr;
		startWith(WalkRecord(), far, {});
		EXPECT_EQ(route(c.x, c.y, 2), Sword2::kRouteFound);
	}
}

TEST_F(Sword2RouterTest, AWalkLongerThanItsBufferIsNoRoute) {
	startWith();
	router()->resetWalkGrids();
	// 4,900 pixels in steps of 16: some 1,200 frames for a buffer of 600.
	EXPECT_EQ(route(5000, 300, 2), Sword2::kNoRoute);
	EXPECT_EQ(route(900, 300, 2), Sword2::kRouteFound);
}

TEST_F(Sword2RouterTest, WalkDataThatCannotWalkGivesNoRoute) {
	WalkRecord tooMany;
	tooMany.framesPerCycle = 14;
	WalkRecord tooFew;
	tooFew.framesPerCycle = 1;
	WalkRecord still;
	still.dx.assign(8 * 13, 0);
	// A damaged record: one frame late in a cycle leaps a billion pixels, whose sums overflow.
	WalkRecord leap;
	leap.dx.assign(8 * 13, 3);
	leap.dx[8 * 3 + 6] = 0x40000000;
	leap.dx[8 * 3 + 7] = 0x40000000;
	// More slow-out frames than any walk has.
	WalkRecord slowOut;
	slowOut.slowOutFrames = 256;
	for (const WalkRecord *w : {&tooMany, &tooFew, &still, &leap, &slowOut}) {
		startWith(*w);
		EXPECT_EQ(route(500, 300, 6), Sword2::kNoRoute);
		_engine->_resman->closeResource(kHolder);
		_vars = nullptr;
		_engine.reset();
	}
}

TEST_F(Sword2RouterTest, WalkGridsAreListedOnce) {
	startWith();
	router()->addWalkGrid(kGrid);
	EXPECT_EQ(router()->walkGridList()[1], 0);
	router()->removeWalkGrid(9999);
	EXPECT_EQ(router()->walkGridList()[0], (int32)kGrid);
	for (int i = 1; i < Sword2::Router::kMaxWalkGrids; i++)
		router()->addWalkGrid(kGrid + 100 + i);
	EXPECT_DEATH(router()->addWalkGrid(kGrid + 200), "_walkGridList\\[\\] full");
}

TEST_F(Sword2RouterTest, DamagedGridsAreRefusedByName) {
	startWith();
	Game g = smallGame();
	Bytes tooMany = walkGridPayload({}, {});
	set32(tooMany, 0, 500);
	g.add(kGrid, kWalkGrid, "huge", tooMany);
	Bytes cut = walkGridPayload({{1, 2, 3, 4}}, {{5, 5}});
	cut.resize(cut.size() - 2);
	g.add(kGrid + 1, kWalkGrid, "cut", cut);
	g.add(kGrid + 2, kText, "text", textPayload({{0, "x"}}));
	ScriptObject holder;
	holder.vars.resize(kWalk + kWalkDataSize);
	holder.beginScript();
	holder.code.end();
	g.addObject(kHolder, "holder", holder);
	g.add(kMegaset, kAnimation, "megaset", megasetPayload(WalkRecord()));
	_engine->_resman->closeResource(kHolder);
	_vars = nullptr;
	_engine.reset();
	start(g);
	_vars = _engine->_resman->openResource(kHolder) + 44 + 44 + 4;
	const Bytes record = walkDataRecord(WalkRecord());
	memcpy(_vars + kWalk, record.data(), record.size());
	_engine->_logic->writeVar(Sword2::kVarId, 8);
	const struct {
		uint32 grid;
		const char *message;
	} cases[] = {{kGrid, "Walk grid 2200 \\(huge\\) brings the bars to 500"},
	             {kGrid + 1, "Walk grid 2201 \\(cut\\): 1 bars and 1 nodes lie past its end"},
	             {kGrid + 2, "Resource 2202 \\(text\\) is no walk grid"}};
	for (const auto &c : cases) {
		router()->resetWalkGrids();
		router()->addWalkGrid(c.grid);
		EXPECT_DEATH(route(500, 300, 2), c.message);
	}
}

TEST_F(Sword2RouterTest, SlowOutAndAnyDirectionEndTheWalk) {
	WalkRecord w;
	w.slowOutFrames = 6;
	startWith(w);
	router()->resetWalkGrids();
	EXPECT_EQ(route(260, 300, 2), Sword2::kRouteFound);
	std::vector<Sword2::WalkData> steps = walk();
	// The last step becomes slow-out frames, and two more follow (6 per leg, 4 per step).
	const int32 firstSlowOut = 8 * 8 + 8;
	int slowOut = 0;
	for (const Sword2::WalkData &e : steps)
		slowOut += e.frame >= firstSlowOut ? 1 : 0;
	EXPECT_EQ(slowOut, 6);
	// Any direction: the walk ends with two standing frames of the last walking direction.
	_engine->_resman->closeResource(kHolder);
	_vars = nullptr;
	_engine.reset();
	startWith();
	router()->resetWalkGrids();
	EXPECT_EQ(route(420, 300, Sword2::kDirAny), Sword2::kRouteFound);
	steps = walk();
	ASSERT_GE(steps.size(), 2u);
	EXPECT_EQ(steps.back().frame, 8 * 8 + 2);
	EXPECT_EQ(steps.back().x, steps[steps.size() - 2].x);
}

// Routes over a crowded floor of bars at every slope, pinned to the walks they gave when first
// built: the search and its line tests may get faster, never different.
TEST_F(Sword2RouterTest, RoutesOverACrowdedFloorKeepTheirWalks) {
	uint32_t seed = 54321;
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	};
	std::vector<Bar> bars;
	std::vector<std::pair<int16, int16>> nodes;
	for (int i = 0; i < 150; i++) {
		const int16 x = (int16)(40 + next(1200)), y = (int16)(100 + next(600));
		// Upright, level and slanted bars, short and long.
		const int kind = i % 4, len = 8 + next(90);
		const int16 x2 = (int16)(kind == 0 ? x : x + (kind == 3 ? -len : len));
		const int16 y2 = (int16)(kind == 1 ? y : y + next(2 * len) - len / 2);
		bars.push_back({x, y, x2, y2});
	}
	for (int i = 0; i < 150; i++)
		nodes.push_back({(int16)(30 + next(1220)), (int16)(90 + next(620))});
	startWith(WalkRecord(), bars, nodes);
	std::string got;
	for (int i = 0; i < 24; i++) {
		place(30 + next(1220), 90 + next(620), next(8));
		const int32 x = 30 + next(1220), y = 90 + next(620);
		const int32 dir = i % 3 == 0 ? 8 : next(8);
		const int32 result = route(x, y, dir);
		uint32_t hash = 2166136261u;
		if (result == Sword2::kRouteFound || result == Sword2::kRouteThere)
			for (const Sword2::WalkData &e : walk())
				for (int32 v : {(int32)e.frame, (int32)e.x, (int32)e.y, (int32)e.step, (int32)e.dir})
					hash = (hash ^ (uint32_t)v) * 16777619u;
		char line[64];
		snprintf(line, sizeof(line), "%d:%08x ", (int)result, hash);
		got += line;
	}
	EXPECT_EQ(got, "1:ab82ce88 1:d7a2dcca 1:7618d4a9 1:9779348f 1:36e2f302 1:8a45ef96 1:e40750af 1:521704ec 1:29b7670f "
	               "1:c56815d7 1:75b26683 1:5be53303 1:76f2c971 1:6e083570 1:c644b4c4 1:e52c2856 1:e6e53e77 1:68c52f10 "
	               "1:28925bb6 1:5af581c6 0:811c9dc5 1:881c9655 1:b61c4a4d 3:811c9dc5 ");
}

// A rough pseudo-random source, so that each grid below is the same on every run.
struct Lcg {
	uint32_t seed;
	int next(int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	}
};

// Random grids of the shapes rooms have: walls along the axes, long walls at every slope,
// many short bars, closed outlines whose bars share their ends, a room thousands of pixels
// from the origin, and the staggered rows of the route benchmark.
std::vector<Bar> randomBars(int kind, Lcg &r, int16 ox, int16 oy) {
	std::vector<Bar> bars;
	auto add = [&](int x1, int y1, int x2, int y2) {
		bars.push_back({(int16)(ox + x1), (int16)(oy + y1), (int16)(ox + x2), (int16)(oy + y2)});
	};
	switch (kind) {
	case 0:
		for (int i = 0; i < 120; i++) {
			const int x = r.next(1200), y = r.next(700), len = 10 + r.next(150);
			if (i % 2)
				add(x, y, x, y + len);
			else
				add(x, y, x + len, y);
		}
		break;
	case 1:
		for (int i = 0; i < 60; i++) {
			const int x = r.next(1200), y = r.next(700);
			add(x, y, x + r.next(400) - 200, y + r.next(400) - 200);
		}
		break;
	case 2:
		for (int i = 0; i < 199; i++) {
			const int x = r.next(1200), y = r.next(700);
			add(x, y, x + r.next(21) - 10, y + r.next(21) - 10);
		}
		break;
	case 3:
		// Outlines of three to eight corners, gone round either way.
		while (bars.size() < 180) {
			const int cx = 60 + r.next(1080), cy = 60 + r.next(580), corners = 3 + r.next(6);
			const int rad = 15 + r.next(50);
			static const int kRing[8][2] = {{10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}, {7, -7}};
			const bool back = r.next(2) != 0;
			for (int c = 0; c < corners; c++) {
				const int a = (c * 8 / corners) % 8, b = ((c + 1) * 8 / corners) % 8;
				const int *p = kRing[back ? 7 - a : a], *q = kRing[back ? 7 - b : b];
				add(cx + p[0] * rad / 10, cy + p[1] * rad / 10, cx + q[0] * rad / 10, cy + q[1] * rad / 10);
			}
		}
		break;
	default:
		for (int i = 0; i < 199; i++) {
			const int row = i / 20, col = i % 20;
			const int x = 80 + 50 * col + (row % 2) * 25, y = 60 + 40 * row;
			add(x, y, x, y + 25);
		}
		break;
	}
	return bars;
}

// One random grid: its kind, its seed and where it lies.
struct RandomGrid {
	const char *name;
	int kind;
	uint32_t seed;
	int16 ox, oy;
};

// Routes over each kind of grid, pinned to the walks they gave before the line tests were
// made faster: they may get faster again, never different.
TEST_F(Sword2RouterTest, RoutesOverRandomGridsKeepTheirWalks) {
	const struct {
		RandomGrid grid;
		const char *walks;
	} cases[] = {
	    {{"walls along the axes", 0, 11, 0, 0},
	     "1:74:ef89950f 1:124:97aea80e 1:245:f410714c 1:151:f0e9bcca 1:449:6fd02f50 1:352:b2e767cb "
	     "1:136:096ba135 1:246:87babdd3 1:215:6f892db4 1:294:28345a19 1:117:04790039 1:370:0040ffc4 "},
	    {{"long walls at every slope", 1, 22, 0, 0},
	     "1:270:241a3837 1:190:63618d19 1:468:c23d0be0 1:283:2cdc4e2a 1:158:139876a4 1:311:39158c96 "
	     "1:291:1ec77fa1 1:104:e958e5f0 1:378:11d6a4dd 1:372:de08f857 1:208:d3b4e06b 1:256:7e9892d6 "},
	    {{"many short bars", 2, 33, 0, 0},
	     "1:66:0ab46767 1:196:2e843794 1:122:ff6144d5 1:98:50bd19cb 1:79:70dacc31 1:210:876d92f0 "
	     "1:104:d05ca4f5 1:75:bf832256 1:185:9d905fc0 1:190:832bd36b 1:210:be8e5e39 1:308:54d2de28 "},
	    {{"closed outlines", 3, 44, 0, 0},
	     "1:67:d8755258 1:106:db06cfaf 1:30:602ea4e4 0:0:811c9dc5 1:234:8b4bfd2b 1:100:507c0d5d "
	     "1:336:8a42adc9 0:0:811c9dc5 1:55:10c49e35 1:280:00dcb719 0:0:811c9dc5 1:190:c6220959 "},
	    {{"far from the origin", 1, 55, 15000, -12000},
	     "1:171:633d9027 0:0:811c9dc5 1:250:8c8c8206 1:20:f26379f9 0:0:811c9dc5 1:231:43b70836 "
	     "1:109:57c23b67 0:0:811c9dc5 0:0:811c9dc5 0:0:811c9dc5 1:153:6fe16fa0 1:175:8061268c "},
	    {{"staggered rows", 4, 66, 0, 0},
	     "1:435:ea64061d 1:232:2b3c64cc 1:39:f432083c 1:231:3996f593 1:135:0e4c4ffb 1:289:3f41b33b "
	     "1:234:c09de9fc 1:276:790c2dd1 1:231:541dcde8 1:206:75f85f7f 1:167:63e097d2 1:290:ee16fa90 "},
	};
	for (const auto &cs : cases) {
		const RandomGrid &c = cs.grid;
		SCOPED_TRACE(c.name);
		Lcg r{c.seed};
		const std::vector<Bar> bars = randomBars(c.kind, r, c.ox, c.oy);
		std::vector<std::pair<int16, int16>> nodes;
		if (c.kind == 4) {
			// A node above the top of each bar but the last, as the benchmark has them.
			for (size_t i = 0; i + 1 < bars.size(); i++)
				nodes.push_back({bars[i].x1, (int16)(bars[i].y1 - 6)});
		} else {
			for (int i = 0; i < 150; i++)
				nodes.push_back({(int16)(c.ox + r.next(1250)), (int16)(c.oy + r.next(750))});
		}
		restartWith(bars, nodes);
		std::string got;
		for (int i = 0; i < 12; i++) {
			int32 x0 = c.ox + r.next(1250), y0 = c.oy + r.next(750), x = c.ox + r.next(1250), y = c.oy + r.next(750);
			// The benchmark's own walk, from the bottom left to the top right.
			if (c.kind == 4 && i == 0) {
				x0 = 40, y0 = 470, x = 1150, y = 40;
			}
			place(x0, y0, r.next(8));
			const int32 dir = i % 3 == 0 ? 8 : r.next(8);
			testing::internal::CaptureStdout();
			const int32 result = route(x, y, dir);
			testing::internal::GetCapturedStdout();
			uint32_t hash = 2166136261u;
			int frames = 0;
			if (result == Sword2::kRouteFound || result == Sword2::kRouteThere) {
				for (const Sword2::WalkData &e : walk()) {
					for (int32 v : {(int32)e.frame, (int32)e.x, (int32)e.y, (int32)e.step, (int32)e.dir})
						hash = (hash ^ (uint32_t)v) * 16777619u;
					frames++;
				}
			}
			char line[64];
			snprintf(line, sizeof(line), "%d:%d:%08x ", (int)result, frames, hash);
			got += line;
		}
		EXPECT_EQ(got, cs.walks);
	}
}

// The line test searches the bars near a leg a piece at a time from its start, skipping those
// whose box its line misses: whatever the leg, it must find a bar in the way exactly when a
// plain test of every bar in turn does.
TEST_F(Sword2RouterTest, TheLineTestFindsEveryBarInTheWay) {
	const RandomGrid grids[] = {{"long walls at every slope", 1, 7, 0, 0},
	                            {"many short bars", 2, 8, 0, 0},
	                            {"closed outlines", 3, 9, 0, 0},
	                            {"far from the origin", 1, 10, -20000, 18000}};
	for (const auto &g : grids) {
		SCOPED_TRACE(g.name);
		Lcg r{g.seed};
		const std::vector<Bar> bars = randomBars(g.kind, r, g.ox, g.oy);
		restartWith(bars, {});
		router()->loadWalkGrids();
		// Ends anywhere, or a few pixels from a bar's end, so that crossings fall near the
		// ends of legs and of bars; legs from a pixel to the width of the room.
		auto point = [&](int32 &x, int32 &y) {
			if (r.next(2)) {
				const Bar &b = bars[r.next((int)bars.size())];
				const bool first = r.next(2) != 0;
				x = (first ? b.x1 : b.x2) + r.next(7) - 3;
				y = (first ? b.y1 : b.y2) + r.next(7) - 3;
			} else {
				x = g.ox + r.next(1250);
				y = g.oy + r.next(750);
			}
		};
		// A point on a bar, or beside it, or just past one of its ends.
		auto nearBar = [&](int32 &x, int32 &y) {
			const Bar &b = bars[r.next((int)bars.size())];
			const int f = r.next(13) - 1;
			x = b.x1 + (b.x2 - b.x1) * f / 10 + r.next(5) - 2;
			y = b.y1 + (b.y2 - b.y1) * f / 10 + r.next(5) - 2;
		};
		int clear = 0, blocked = 0;
		for (int i = 0; i < 8000; i++) {
			int32 x1, y1, x2, y2;
			point(x1, y1);
			switch (i % 4) {
			case 0:
				// Short legs, and legs along the axes.
				x2 = x1 + r.next(81) - 40;
				y2 = i % 8 ? y1 + r.next(81) - 40 : y1;
				break;
			case 1:
				// Legs that end on or beside a bar.
				nearBar(x2, y2);
				break;
			case 2: {
				// Long legs that pass by a bar's end or through it, a pixel or two either side.
				int32 px, py;
				nearBar(px, py);
				const int32 dx = r.next(801) - 400, dy = r.next(801) - 400, f = r.next(11);
				x1 = px - dx * f / 10;
				y1 = py - dy * f / 10;
				x2 = x1 + dx;
				y2 = y1 + dy;
				break;
			}
			default:
				point(x2, y2);
				break;
			}
			const bool expect = router()->segmentClearByEveryBar(x1, y1, x2, y2);
			ASSERT_EQ(router()->segmentClear(x1, y1, x2, y2), expect) << x1 << "," << y1 << " to " << x2 << "," << y2;
			(expect ? clear : blocked)++;
		}
		EXPECT_GT(clear, 400);
		EXPECT_GT(blocked, 400);
	}
}

} // End of namespace RouterCases
} // End of namespace Sword2Test
