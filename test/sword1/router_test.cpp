// Sword1 routes: the search over walk grids, the turns and the walk data the animators write.
#include "world.h"

#include "sword1/router.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Sword1Data;

namespace {

// Tests route finding by building a small world around a chosen walk grid and mega resource,
// asking the router for a route and reading back the entries it wrote for the object. RouteWorld
// does the set-up and the calls: route() places the object and returns the router's result, and
// walk() or frames() then reads the entries up to the end mark. A few helpers build expected frame
// lists and check by geometry that no step crosses a bar. The last test pins 24 routes over a
// crowded floor by hash.
const uint32_t kGridId = 0x05010000;
const uint32_t kMegaId = 0x04040000;
// An object id has the section in its high half and the index in its low half: room 1, object 3.
// The player is object 0 of section 128.
const uint32_t kWalkerId = 0x10003;
const uint32_t kPlayer = 0x800000;

struct Entry {
	int32_t frame, x, y, step, dir;
};

// Room 1 with a walk grid on its floor; the player and a second walker (object 3) stand on it.
struct RouteWorld {
	explicit RouteWorld(const Bytes &grid, const Bytes &mega = megaWalkResource(standardMegaWalk()))
	    : game(standardGame()) {
		game.res.add(kGridId, grid);
		game.res.add(kMegaId, mega);
		// FindRoute is given no grid. It comes from the floor, object 0 of room 1, which both
		// walkers name as their place below with 0x10000.
		game.room1Objects[0].w[kResource] = (int32_t)kGridId;
		ObjectRecord walker;
		walker.mega = true;
		walker.w[kType] = 5;
		walker.w[kWalkResource] = 0x04080000;
		game.room1Objects.push_back(walker);
		// These addresses are taken after the push_back, which may move the vector's records.
		for (ObjectRecord *o : {&game.room1Objects.back(), &game.playerObjects[0]}) {
			o->w[kPlace] = 0x10000;
			o->w[kMegaResource] = (int32_t)kMegaId;
			o->w[kScaleB] = 65536;
		}
		world.reset(new Sword1Test::World(game));
		world->objMan->megaEntering(1);
	}
	// Results as the tests below pin them: 0 no route, 1 a walk, 2 already at the target so only
	// turning and standing, 3 target on a bar. With 0 and 3 nothing is written, so walk() would
	// return older entries.
	int route(uint32_t id, int32_t x0, int32_t y0, int32_t dir0, int32_t x, int32_t y, int32_t dir) {
		Sword1::Object *o = world->object(id);
		o->set(Sword1::kObjXcoord, x0);
		o->set(Sword1::kObjYcoord, y0);
		o->set(Sword1::kObjDir, dir0);
		return world->logic->router()->FindRoute(id, o, x, y, dir);
	}
	// The object's walk up to its end entries.
	std::vector<Entry> walk(uint32_t id) {
		Sword1::Route r = world->objMan->fetchRoute(world->object(id), id);
		std::vector<Entry> out;
		for (uint32_t i = 0; i < Sword1::kRouteSize && r.get(i, Sword1::kWalkFrame) != Sword1::kWalkEnd; i++)
			out.push_back({r.get(i, 0), r.get(i, 1), r.get(i, 2), r.get(i, 3), r.get(i, 4)});
		return out;
	}
	std::vector<int32_t> frames(uint32_t id) {
		std::vector<int32_t> out;
		for (const Entry &e : walk(id))
			out.push_back(e.frame);
		return out;
	}
	// The world is built from this game, so it is declared after it and destroyed before it.
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

std::vector<int32_t> range(int32_t from, int32_t to) {
	std::vector<int32_t> out;
	for (int32_t f = from; f <= to; f++)
		out.push_back(f);
	return out;
}

std::vector<int32_t> concat(std::initializer_list<std::vector<int32_t>> parts) {
	std::vector<int32_t> out;
	for (const auto &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

// Whether segment a-b crosses segment c-d (touching counts).
bool crosses(int64_t ax, int64_t ay, int64_t bx, int64_t by, const GridBar &bar) {
	auto side = [](int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t rx, int64_t ry) {
		const int64_t v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
		return v > 0 ? 1 : (v < 0 ? -1 : 0);
	};
	const int s1 = side(ax, ay, bx, by, bar.x1, bar.y1), s2 = side(ax, ay, bx, by, bar.x2, bar.y2);
	const int s3 = side(bar.x1, bar.y1, bar.x2, bar.y2, ax, ay), s4 = side(bar.x1, bar.y1, bar.x2, bar.y2, bx, by);
	return s1 != s2 && s3 != s4;
}

// The first pair of consecutive walk positions that crosses a bar, or "".
std::string crossing(const std::vector<Entry> &walk, const std::vector<GridBar> &bars) {
	for (size_t i = 1; i < walk.size(); i++)
		for (const GridBar &b : bars)
			if (crosses(walk[i - 1].x, walk[i - 1].y, walk[i].x, walk[i].y, b))
				return "entries " + std::to_string(i - 1) + " and " + std::to_string(i) + " cross a bar";
	return "";
}

TEST(Sword1RouterTest, AnOpenFloorIsWalkedInWholeStepsAndTurnedAtTheEnd) {
	RouteWorld w(walkGrid({}, {}));
	ASSERT_EQ(w.route(kWalkerId, 200, 300, 2, 344, 300, 4), 1);
	const std::vector<Entry> walk = w.walk(kWalkerId);
	// 144 pixels are six steps of 24, so 36 walking entries, plus one standing entry before them
	// and two turning entries after them make 39.
	ASSERT_EQ(walk.size(), 39u);
	EXPECT_EQ(walk[0].frame, 96 + 2) << "standing at the start";
	EXPECT_EQ(walk[0].x, 200);
	// Six steps of six frames, 4 pixels each, the first on the second foot.
	for (int i = 1; i <= 36; i++) {
		// Each direction has 12 walk frames, six for each foot, so direction 2 starts at 24 and
		// its second foot at 30. The standing frames follow all eight directions, at 96 plus the
		// direction.
		EXPECT_EQ(walk[i].frame, ((i - 1) / 6 % 2 == 0 ? 30 : 24) + (i - 1) % 6) << i;
		EXPECT_EQ(walk[i].x, 200 + 4 * i) << i;
		EXPECT_EQ(walk[i].y, 300);
		EXPECT_EQ(walk[i].step, (i - 1) % 6);
		EXPECT_EQ(walk[i].dir, 2);
	}
	// Turned clockwise through down-right; the last turning frame is the standing one.
	EXPECT_EQ(walk[37].frame, 96 + 3);
	EXPECT_EQ(walk[38].frame, 96 + 4);
	EXPECT_EQ(walk[38].dir, 4);
	EXPECT_EQ(walk[38].x, 344);
	Sword1::Route r = w.world->objMan->fetchRoute(w.world->object(kWalkerId), kWalkerId);
	for (int i = 39; i < 42; i++)
		EXPECT_EQ(r.get(i, Sword1::kWalkFrame), 512) << "three end entries";
}

TEST(Sword1RouterTest, AtTheTargetOnlyTurnsAndStands) {
	struct Case {
		uint32_t id;
		int32_t from, to;
		std::vector<int32_t> frames;
	};
	// Turns take the shorter way, and a half turn, 0 to 4, goes clockwise. Targets 8 and 9 ask for
	// no direction, so the walker just stands. The player's turning frames start at 330
	// anticlockwise and 338 clockwise: from 4 to 2 it shows 334 and 333, then stands on 98.
	const Case cases[] = {
		{kWalkerId, 4, 2, {100, 99, 98}},
		{kWalkerId, 0, 4, {96, 97, 98, 99, 100}},
		{kWalkerId, 4, 8, {100, 100}},
		{kWalkerId, 4, 9, {100, 100}},
		// The player's turns have frames of their own and show the direction it turns from.
		{kPlayer, 4, 2, {100, 330 + 4, 330 + 3, 98}},
		{kPlayer, 4, 6, {100, 338 + 4, 338 + 5, 102}},
	};
	for (const Case &c : cases) {
		RouteWorld w(walkGrid({}, {}));
		EXPECT_EQ(w.route(c.id, 300, 300, c.from, 300, 300, c.to), 2);
		EXPECT_EQ(w.frames(c.id), c.frames) << c.from << " to " << c.to;
	}
}

TEST(Sword1RouterTest, TargetsOnBarsAndEnclosedTargetsGetNoWalk) {
	const std::vector<GridBar> bars = {{300, 200, 300, 400}, {400, 250, 500, 250}, {500, 250, 500, 350},
	                                   {500, 350, 400, 350}, {400, 350, 400, 250}};
	struct Case {
		int32_t x, y;
		int result;
	};
	// A target one pixel beside a bar still counts as on it, while three pixels away is clear.
	// (450, 300) touches no bar, but the four bars from 400 to 500 close it in.
	const Case cases[] = {{301, 300, 3}, {300, 250, 3}, {299, 400, 3}, {450, 300, 0}, {303, 300, 1}};
	for (const Case &c : cases) {
		RouteWorld w(walkGrid(bars, {{290, 190}, {310, 190}}));
		Sword1::Route r = w.world->objMan->fetchRoute(w.world->object(kWalkerId), kWalkerId);
		// 77 marks the first entry. A written walk would start with the standing frame 98 there,
		// so an unchanged 77 shows that the route was left alone.
		r.set(0, Sword1::kWalkFrame, 77);
		EXPECT_EQ(w.route(kWalkerId, 250, 300, 2, c.x, c.y, 4), c.result) << c.x << ", " << c.y;
		if (c.result != 1) {
			EXPECT_EQ(r.get(0, Sword1::kWalkFrame), 77) << "nothing written";
		}
	}
}

TEST(Sword1RouterTest, StartsAndTargetsBeyondTheGridsRangeGetNoWalk) {
	const std::vector<GridBar> bars = {{300, 200, 300, 400}};
	struct Case {
		int32_t x0, y0, x, y;
	};
	// Bars and nodes have 16-bit coordinates, so 32768 and -32769 are the first values outside.
	// The far larger ones would overflow 32-bit products of distances.
	const Case cases[] = {{250, 300, 1 << 29, 300},  {250, 300, 350, -(1 << 30)}, {-(1 << 29), 300, 350, 300},
	                      {250, 1 << 30, 350, 300}, {250, 300, 32768, 300},       {250, 300, 350, -32769}};
	for (const Case &c : cases) {
		RouteWorld w(walkGrid(bars, {{290, 190}, {310, 190}}));
		Sword1::Route r = w.world->objMan->fetchRoute(w.world->object(kWalkerId), kWalkerId);
		r.set(0, Sword1::kWalkFrame, 77);
		EXPECT_EQ(w.route(kWalkerId, c.x0, c.y0, 2, c.x, c.y, 4), 0) << c.x0 << ", " << c.y0 << " to " << c.x << ", " << c.y;
		EXPECT_EQ(r.get(0, Sword1::kWalkFrame), 77) << "nothing written";
	}
}

TEST(Sword1RouterTest, WalksGoRoundBarsOverTheNodes) {
	const std::vector<GridBar> bars = {{300, 200, 300, 400}};
	for (int32_t dir : {4, 8, 9}) {
		RouteWorld w(walkGrid(bars, {{290, 190}, {310, 190}}));
		ASSERT_EQ(w.route(kWalkerId, 250, 300, 2, 350, 300, dir), 1) << dir;
		const std::vector<Entry> walk = w.walk(kWalkerId);
		EXPECT_EQ(crossing(walk, bars), "") << dir;
		// Y grows downwards and both nodes lie at 190, above the bar's top at 200, so going over
		// the top is the only way round.
		bool above = false;
		for (const Entry &e : walk)
			above |= e.y < 200;
		EXPECT_TRUE(above) << "went over the bar's end";
		if (dir == 4) {
			// The slidy walk lands on the target and turns to face down.
			EXPECT_EQ(walk.back().x, 350);
			EXPECT_EQ(walk.back().y, 300);
			EXPECT_EQ(walk.back().frame, 96 + 4);
		} else if (dir == 9) {
			EXPECT_LT(walk.back().frame, 96) << "no final turn or standing frame";
		} else {
			EXPECT_EQ(walk.back().frame, 96 + walk.back().dir);
		}
	}
	// Without the nodes the bar cannot be passed.
	RouteWorld closed(walkGrid(bars, {}));
	EXPECT_EQ(closed.route(kWalkerId, 250, 300, 2, 350, 300, 4), 0);
}

TEST(Sword1RouterTest, GridsWithTooManyBarsHaveNone) {
	// All the bars stand across the straight walk at y 300 and there are no nodes. 199 bars
	// therefore block it, while a grid of 200 is taken as having no bars and the walk goes
	// straight through.
	for (int n : {199, 200}) {
		std::vector<GridBar> bars;
		for (int i = 0; i < n; i++)
			bars.push_back({(int16_t)(250 + i % 50), 200, (int16_t)(250 + i % 50), 400});
		RouteWorld w(walkGrid(bars, {}));
		EXPECT_EQ(w.route(kWalkerId, 200, 300, 2, 344, 300, 4), n == 200 ? 1 : 0) << n << " bars";
	}
}

TEST(Sword1RouterTest, ConsecutiveSlidyWalksStartOnOtherFeet) {
	// Both walks need the same world, since the foot to start on is remembered from one route to
	// the next.
	RouteWorld w(walkGrid({}, {}));
	std::vector<int32_t> first;
	for (int walk = 0; walk < 2; walk++) {
		ASSERT_EQ(w.route(kWalkerId, 200, 300, 2, 344, 300, 4), 1);
		first.push_back(w.frames(kWalkerId)[1]);
	}
	EXPECT_EQ(first, (std::vector<int32_t>{30, 24}));
}

TEST(Sword1RouterTest, ThePlayerStartsAndStopsWithFramesOfItsOwn) {
	RouteWorld w(walkGrid({}, {}));
	// A solid walk of three whole steps right: starting frames, and the last step, which
	// begins on frame 24, becomes the stop.
	ASSERT_EQ(w.route(kPlayer, 200, 300, 2, 282, 300, 8), 1);
	// 82 pixels hold three whole steps of 24 and 10 left over, which a solid walk does not cover:
	// it stops at 200 + 72 = 272.
	EXPECT_EQ(w.frames(kPlayer), concat({{98, 296, 297, 298}, range(24, 29), range(30, 35), range(302, 307), {308, 98}}));
	const std::vector<Entry> walk = w.walk(kPlayer);
	EXPECT_EQ(walk[walk.size() - 2].step, 7);
	EXPECT_EQ(walk.back().x, 272) << "the solid walk stops on its last whole step";
	// The same walk by another character has none of them.
	ASSERT_EQ(w.route(kWalkerId, 200, 300, 2, 282, 300, 8), 1);
	EXPECT_EQ(w.frames(kWalkerId), concat({{98}, range(24, 29), range(30, 35), range(24, 29), {98}}));
}

TEST(Sword1RouterTest, ThePlayersStepBeforeATurnIsRaised) {
	// Right, then diagonally: the player's last step before turning clockwise is raised by 200,
	// before turning anticlockwise by 104.
	struct Case {
		uint32_t id;
		int32_t x, y, dir, raise;
	};
	const Case cases[] = {{kPlayer, 400, 360, 4, 200}, {kPlayer, 400, 240, 0, 104}, {kWalkerId, 400, 360, 4, 0}};
	for (const Case &c : cases) {
		RouteWorld w(walkGrid({}, {}));
		ASSERT_EQ(w.route(c.id, 200, 300, 2, c.x, c.y, c.dir), 1);
		const std::vector<Entry> walk = w.walk(c.id);
		// Entry 0 only stands, so the search for the first entry facing another way starts at 1.
		// The check for more than 7 keeps turn - 7, an unsigned value, from reaching the standing
		// entry or wrapping.
		size_t turn = 1;
		while (turn < walk.size() && walk[turn].dir == 2)
			turn++;
		ASSERT_GT(turn, 7u);
		ASSERT_LT(turn, walk.size());
		EXPECT_NE(walk[turn].dir, 2);
		// Taking the raise and the step number off a frame must give the first frame of a foot:
		// 224 to 229 with a raise of 200 all lead back to 24.
		for (size_t i = turn - 6; i < turn; i++) {
			const int32_t stepStart = walk[i].frame - c.raise - walk[i].step;
			EXPECT_TRUE(stepStart == 24 || stepStart == 30) << i << ": frame " << walk[i].frame;
		}
		EXPECT_LT(walk[turn - 7].frame, 96) << "the step before is not raised";
	}
}

TEST(Sword1RouterTest, RoutesTooLongForTheWalkAreNoRoutes) {
	// A corridor winding through walls: its gaps alternate at the top and the bottom.
	auto corridor = [](int walls, std::vector<GridBar> *bars) {
		std::vector<std::pair<int16_t, int16_t>> nodes;
		for (int k = 0; k < walls; k++) {
			const int16_t x = (int16_t)(200 + 40 * k);
			if (k % 2 == 0) {
				bars->push_back({x, 70, x, 200});
				nodes.push_back({x, 50});
			} else {
				bars->push_back({x, 0, x, 130});
				nodes.push_back({x, 150});
			}
		}
		return walkGrid(*bars, nodes);
	};
	struct Case {
		int walls;
		int result;
	};
	for (const Case c : {Case{6, 1}, Case{30, 0}, Case{60, 0}}) {
		std::vector<GridBar> bars;
		RouteWorld w(corridor(c.walls, &bars));
		// The end lies level with the last wall's gap: an even number of walls ends on an odd k,
		// whose gap is at the bottom, at 150.
		const int32_t endX = 200 + 40 * c.walls, endY = c.walls % 2 ? 50 : 150;
		EXPECT_EQ(w.route(kWalkerId, 180, 50, 2, endX, endY, 4), c.result) << c.walls << " walls";
		if (c.result == 1) {
			const std::vector<Entry> walk = w.walk(kWalkerId);
			EXPECT_EQ(crossing(walk, bars), "");
			EXPECT_EQ(walk.back().x, endX);
		}
	}
	// Moves too small for the distance, or none at all, fill the 600 entries: no route.
	MegaWalk tiny = standardMegaWalk();
	// One pixel a frame would need 3800 entries to get from 200 to 4000. The second resource never
	// gets nearer at all, so only the entry limit can end its walk.
	tiny.frameX[2] = 1;
	tiny.stepX[2] = 6;
	MegaWalk still = standardMegaWalk();
	still.frameX[2] = 0;
	still.stepX[2] = 0;
	for (const MegaWalk &m : {tiny, still}) {
		RouteWorld w(walkGrid({}, {}), megaWalkResource(m));
		EXPECT_EQ(w.route(kWalkerId, 200, 300, 2, 4000, 300, 4), 0);
	}
}

TEST(Sword1RouterTest, DamagedGridsAndMegaResourcesStopNamingThem) {
	Bytes shortGrid = walkGrid({}, {});
	shortGrid.resize(30);
	Bytes barsPast = walkGrid({{1, 2, 3, 4}}, {});
	// The bar count is at offset 28 and the node count at 32. Raising a count without adding data
	// makes the table run past the end, and cutting at 30 bytes splits the bar count itself.
	set32(barsPast, 28, 5);
	Bytes nodesPast = walkGrid({}, {{1, 2}});
	set32(nodesPast, 32, 3);
	MegaWalk oneFrame = standardMegaWalk();
	oneFrame.walkFrames = 1;
	MegaWalk tooMany = standardMegaWalk();
	tooMany.turnFrames = 5;
	MegaWalk flatDiagonal = standardMegaWalk();
	flatDiagonal.stepY[3] = 0;
	Bytes cut = megaWalkResource(standardMegaWalk());
	cut.resize(cut.size() - 1);
	struct Case {
		Bytes grid, mega;
		const char *message;
	};
	const Bytes goodGrid = walkGrid({}, {}), goodMega = megaWalkResource(standardMegaWalk());
	const Case cases[] = {
		{shortGrid, goodMega, "walk grid 05010000: its 30 bytes hold no bar and node counts"},
		{barsPast, goodMega, "walk grid 05010000: 5 bars and 0 nodes run past"},
		{nodesPast, goodMega, "walk grid 05010000: 0 bars and 3 nodes run past"},
		{goodGrid, megaWalkResource(oneFrame), "mega resource 04040000: 1 walk and 4 turn frames"},
		{goodGrid, megaWalkResource(tooMany), "mega resource 04040000: 12 walk and 5 turn frames"},
		{goodGrid, cut, "mega resource 04040000: 12 walk and 4 turn frames in 1153 bytes"},
		{goodGrid, megaWalkResource(flatDiagonal), "mega resource 04040000: its diagonal step \\(18, 0\\)"},
	};
	for (const Case &c : cases) {
		RouteWorld w(c.grid, c.mega);
		EXPECT_DEATH(w.route(kWalkerId, 200, 300, 2, 344, 300, 4), c.message);
	}
	RouteWorld w(goodGrid);
	// As a target, 8 and 9 have meanings of their own, so 10 is the first bad value. An object can
	// only face 0 to 7, so 8 is already wrong as a start.
	EXPECT_DEATH(w.route(kWalkerId, 200, 300, 2, 344, 300, 10), "asked to end facing direction 10");
	EXPECT_DEATH(w.route(kWalkerId, 200, 300, 8, 344, 300, 4), "faces direction 8");
}

// Routes over a crowded floor of bars at every slope, pinned to the walks they gave when first
// built: the search and its line tests may get faster, never different.
TEST(Sword1RouterTest, RoutesOverACrowdedFloorKeepTheirWalks) {
	// A generator of its own keeps the floor the same everywhere, as unsigned arithmetic wraps in
	// a defined way. Adding, dropping or reordering a call of next() changes all later bars, nodes
	// and routes, and with them the expected string.
	uint32_t seed = 12345;
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	};
	std::vector<GridBar> bars;
	std::vector<std::pair<int16_t, int16_t>> nodes;
	for (int i = 0; i < 150; i++) {
		const int16_t x = (int16_t)(40 + next(560)), y = (int16_t)(200 + next(260));
		// Upright, level and slanted bars, short and long.
		const int kind = i % 4, len = 8 + next(60);
		const int16_t x2 = (int16_t)(kind == 0 ? x : x + (kind == 3 ? -len : len));
		const int16_t y2 = (int16_t)(kind == 1 ? y : y + next(2 * len) - len / 2);
		bars.push_back({x, y, x2, y2});
	}
	for (int i = 0; i < 150; i++)
		nodes.push_back({(int16_t)(30 + next(580)), (int16_t)(190 + next(280))});
	RouteWorld w(walkGrid(bars, nodes));
	std::string got;
	for (int i = 0; i < 24; i++) {
		const int32_t x0 = 30 + next(580), y0 = 190 + next(280), x = 30 + next(580), y = 190 + next(280);
		const int32_t dir = i % 3 == 0 ? 8 : (i % 3 == 1 ? 9 : next(8));
		const int result = w.route(kWalkerId, x0, y0, next(8), x, y, dir);
		// This start value is 811c9dc5 in hex, so results 0 and 3 show it unchanged. The 24 routes
		// share one world and its remembered foot, so their order matters too.
		uint32_t hash = 2166136261u;
		if (result == 1 || result == 2)
			for (const Entry &e : w.walk(kWalkerId))
				for (int32_t v : {e.frame, e.x, e.y, e.step, e.dir})
					hash = (hash ^ (uint32_t)v) * 16777619u;
		char line[64];
		snprintf(line, sizeof(line), "%d:%08x ", result, hash);
		got += line;
	}
	EXPECT_EQ(got, "0:811c9dc5 1:c3fe1ee9 1:c74347ea 1:ae43ca1d 0:811c9dc5 1:4c8cc8f4 3:811c9dc5 1:bf9f8415 1:6351bf51 "
	               "1:b945fcbb 3:811c9dc5 1:e9ed6922 3:811c9dc5 3:811c9dc5 1:2ad355f8 3:811c9dc5 1:ebf837eb 1:ccef8f3f "
	               "0:811c9dc5 1:e8b520bd 1:3f5b0041 1:0e2de7ea 3:811c9dc5 0:811c9dc5 ");
}

} // End of anonymous namespace
