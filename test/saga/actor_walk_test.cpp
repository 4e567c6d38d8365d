// Path finding round the mask, doors and other actors; the action steps (walks, frame
// cycles, falling, climbing, idling), followers, step zones and the placement at a
// scene's entrance.
#include "actor_fixture.h"
#include "support/saga/ihnm_game.h"

#include "saga/objectmap.h"

#include <gtest/gtest.h>

#include <deque>

using namespace SagaTest;
using Saga::Location;

namespace {

// Halves the distance across, then adds half the smaller distance to the larger one. From
// (200,129) to (200,134) that is 0 across and 5 down, so 5. Integer halving means that a cell one
// column beside the goal also rates 0, so a rating of 0 does not prove that the goal itself was
// reached.
int rating(const Common::Point &a, const Common::Point &b) {
	const int h = std::abs(a.x - b.x) / 2, v = std::abs(a.y - b.y);
	return h < v ? v + h / 2 : h + v / 2;
}

// The points of every segment of a route, the corners included.
std::vector<Common::Point> routePoints(const std::vector<Common::Point> &route) {
	// rasterLine leaves out the point a line starts from, so the first point of the route has to
	// be put in by hand. The test for an empty route keeps begin() + 1 from running past the end.
	std::vector<Common::Point> points(route.begin(), route.begin() + (route.empty() ? 0 : 1));
	for (size_t i = 1; i < route.size(); i++) {
		// A line takes as many points as its longer axis is long, at most 639 on the larger grid,
		// so a segment between two cells of a grid is not cut short here.
		Common::Point line[1000];
		const int n = Saga::rasterLine(line, 1000, route[i - 1], route[i]);
		// A segment ends on its corner and the next one starts just after it, so no corner is
		// entered twice.
		points.insert(points.end(), line, line + n);
	}
	return points;
}

// Searches routes without walking them: the route is left in the actor, read back as plain points
// and compared with the layout's own mask function, which is independent of the engine's grid.
class SagaPathTest : public SagaActorSceneTest {
protected:
	// The search takes its ends from the arguments, so the actor need not stand at the start. The
	// next search replaces the route, which is why a copy is returned.
	std::vector<Common::Point> path(const Common::Point &from, const Common::Point &to) {
		actor()->findPath(rif(), from, to);
		return steps(rif());
	}
	// Folds a route's points into an FNV-1a digest and counts them.
	static void fold(uint64_t &digest, size_t &points, const std::vector<Common::Point> &route) {
		for (const Common::Point &p : route) {
			// The cast to 16 bits gives a negative coordinate one fixed value, -5 becoming 65531,
			// instead of a sign spread over all 64 bits. A whole coordinate is mixed in at a time,
			// not a byte, so the digests hold for this function alone.
			digest = (digest ^ (uint16_t)p.x) * 1099511628211ULL;
			digest = (digest ^ (uint16_t)p.y) * 1099511628211ULL;
			++points;
		}
	}
	// Every point of the route on floor of the layout.
	void expectOnFloor(const ActorScene &layout, const std::vector<Common::Point> &route, const char *what) {
		// A failed ASSERT leaves just this helper, so a bad route is reported at its first wall
		// point and the calling test carries on.
		for (const Common::Point &p : routePoints(route))
			ASSERT_NE((int)kWall, layout.mask(p.x, p.y)) << what << ": " << p.x << "," << p.y;
	}
};

TEST_F(SagaPathTest, OnePointTwoPointsOrARouteRoundTheWall) {
	ActorScene layout;
	// The wall runs from row 30 to the bottom edge, so rows 0 to 29 are the one way across.
	layout.mask = [](int x, int y) { return x >= 150 && x < 160 && y >= 30 ? kWall : kFloor; };
	enter(layout);
	const Common::Point from(100, 100), to(200, 100);
	EXPECT_EQ(std::vector<Common::Point>({ from }), path(from, from));
	EXPECT_EQ(std::vector<Common::Point>({ from, Common::Point(140, 20) }), path(from, Common::Point(140, 20)))
	    << "a clear line";
	const std::vector<Common::Point> route = path(from, to);
	ASSERT_GE(route.size(), 3u);
	EXPECT_LE(route.size(), 6u) << "a few corners";
	EXPECT_EQ(from, route.front());
	EXPECT_EQ(to, route.back());
	expectOnFloor(layout, route, "round the wall");
	// Starts at the number of rows, one past the last, so that the first point already lowers it.
	// The result has to be under 30 to clear the wall and at least 20 to rule out a needless
	// detour.
	int top = 137;
	for (const Common::Point &p : route)
		top = std::min<int>(top, p.y);
	EXPECT_LT(top, 30) << "over the wall's top";
	EXPECT_GE(top, 20) << "not far over it";
}

TEST_F(SagaPathTest, AnUnreachableGoalGivesTheBestRatedCell) {
	const Common::Point goal(250, 60);
	ActorScene layout;
	// The ring is closed at its corners too, so no diagonal step slips through. The goal inside it
	// is floor, which makes it unreachable by being walled in and not by being a wall.
	layout.mask = [&](int x, int y) {
		const int d = std::max(std::abs(x - goal.x), std::abs(y - goal.y));
		return d >= 8 && d <= 10 ? kWall : kFloor;
	};
	enter(layout);
	const Common::Point from(100, 100);
	const std::vector<Common::Point> route = path(from, goal);
	ASSERT_GE(route.size(), 2u);
	EXPECT_EQ(from, route.front());
	expectOnFloor(layout, route, "to the ring");
	// The lowest rating of every cell reachable from the start.
	std::vector<bool> seen(320 * 137);
	// A plain flood fill over all eight neighbours works out the expected rating without the
	// engine's search. It has to allow diagonal steps, or it could miss cells that a route can
	// reach.
	std::deque<Common::Point> queue = { from };
	seen[from.y * 320 + from.x] = true;
	int best = rating(from, goal);
	while (!queue.empty()) {
		const Common::Point p = queue.front();
		queue.pop_front();
		best = std::min(best, rating(p, goal));
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++) {
				const Common::Point n((int16)(p.x + dx), (int16)(p.y + dy));
				// The bounds are tested first, because the index into seen is valid just for cells
				// on the grid.
				if (n.x < 0 || n.x >= 320 || n.y < 0 || n.y >= 137 || seen[n.y * 320 + n.x] ||
				    layout.mask(n.x, n.y) == kWall)
					continue;
				// Cells are marked when they are queued, not when they are taken out, so that none
				// enters the queue twice.
				seen[n.y * 320 + n.x] = true;
				queue.push_back(n);
			}
	}
	// Ratings are compared, not cells, since several cells can tie for the best.
	EXPECT_EQ(best, rating(route.back(), goal)) << route.back().x << "," << route.back().y;
	// Makes sure that the ring really shut the goal in; otherwise the test would pass on an
	// ordinary route.
	EXPECT_FALSE(seen[goal.y * 320 + goal.x]);
}

// Every route of many walks over walls in a maze, rings and scattered blocks, to goals that
// can be reached, goals on walls and goals walled in (the best rated cell), from starts at
// the grid's edges and corners, folded into one digest: the search may get faster, never
// find other routes.
TEST_F(SagaPathTest, RoutesOverWallsAndBlocksStayTheSame) {
	ActorScene layout;
	layout.mask = [](int x, int y) {
		// Walls two columns thick stand at columns 20 and 21 of each band of forty. Even bands
		// leave rows 125 to 136 open and odd ones rows 0 to 11, so a walk across has to go down
		// and up in turn.
		const bool mazeWall = x % 40 >= 20 && x % 40 < 22 && ((x / 40) % 2 ? y >= 12 : y < 125);
		const bool ring = std::max(std::abs(x - 250), std::abs(y - 60)) == 9;
		const bool block = ((x * 7 + y * 13) % 97 == 0) && x % 40 < 18;
		return mazeWall || ring || block ? kWall : kFloor;
	};
	enter(layout);
	// The starting value of 64-bit FNV-1a. One digest runs on through all the walks, so their
	// order counts as well as their points.
	uint64_t digest = 14695981039346656037ULL;
	uint32_t seed = 90;
	// A small generator of its own gives the same walks with any library. Unsigned arithmetic
	// wraps by definition, and the upper bits are used because the low bits of such a generator
	// repeat after a short run. n must be above zero.
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	};
	// The fixed walks make sure of the special cases whatever the draws give: corner to corner
	// both ways, (250,60) in the middle of the ring, and (21,50) on a maze wall.
	std::vector<std::pair<Common::Point, Common::Point>> walks = {
		{ Common::Point(0, 0), Common::Point(319, 136) },   { Common::Point(319, 0), Common::Point(0, 136) },
		{ Common::Point(5, 130), Common::Point(250, 60) },  { Common::Point(100, 100), Common::Point(21, 50) },
		{ Common::Point(300, 5), Common::Point(10, 130) },
	};
	// One draw per statement: a call's arguments are evaluated in no set order, and GCC and
	// clang take them in different ones.
	for (int i = 0; i < 40; ++i) {
		const int16 fromX = (int16)next(320);
		const int16 fromY = (int16)next(137);
		const int16 toX = (int16)next(320);
		const int16 toY = (int16)next(137);
		walks.push_back({ Common::Point(fromX, fromY), Common::Point(toX, toY) });
	}
	size_t points = 0;
	for (const auto &w : walks) {
		// A start on a wall is dropped after all the draws are made, so leaving it out does not
		// shift the walks that follow.
		if (layout.mask(w.first.x, w.first.y) == kWall)
			continue;
		fold(digest, points, path(w.first, w.second));
	}
	// Guards against a digest taken over almost nothing, such as when the routes come back empty.
	EXPECT_GT(points, 100u);
	// Holds for exactly this layout, seed and order of draws; changing one of them changes the
	// digest without the search being at fault. The message prints the value found.
	EXPECT_EQ(0xba2cba45cfaaebcdULL, digest) << std::hex << digest << std::dec << " from " << points << " points";
}

// After a long walk through a maze (whose many corners the line tests prune), a line is
// clear exactly when no cell on it is a wall: lines of every slope, both ways, from and to
// walls, across the whole grid.
TEST_F(SagaPathTest, LinesAfterALongWalkAreClearWhereNoCellOnThemIsAWall) {
	ActorScene layout;
	layout.mask = [](int x, int y) {
		const bool mazeWall = x % 16 >= 8 && x % 16 < 10 && ((x / 16) % 2 ? y >= 8 : y < 129);
		const bool block = (x * 5 + y * 11) % 89 == 0;
		return mazeWall || block ? kWall : kFloor;
	};
	enter(layout);
	const std::vector<Common::Point> route = path(Common::Point(2, 130), Common::Point(317, 130));
	// Arriving shows that the walk passed all twenty walls, at columns 8 and 9 of each band of
	// sixteen, through gaps of eight rows at the bottom and top in turn.
	ASSERT_EQ(Common::Point(317, 130), route.back());
	uint32_t seed = 5;
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	};
	int clear = 0, blocked = 0;
	for (int i = 0; i < 4000; ++i) {
		const int16 x1 = (int16)next(320);
		const int16 y1 = (int16)next(137);
		const int16 x2 = (int16)next(320);
		// Every fourth line is flat or shallow and short, so that some are clear.
		const int16 y2 = i % 4 ? (int16)next(137) : (int16)std::min(136, y1 + next(3));
		// The short lines reach at most 11 columns right and 2 rows down, held to the grid's last
		// column and row: from x 315 a draw of 9 gives 324, which becomes 319.
		const Common::Point a(x1, y1), b(i % 4 ? x2 : (int16)std::min(319, x1 + next(12)), y2);
		Common::Point line[400];
		const int n = Saga::rasterLine(line, 400, a, b);
		// The start is not among the raster points, so a line that leaves a wall can still be
		// clear, and a line of no length has no points and counts as clear. isLineClear has to
		// agree on both.
		bool open = true;
		for (int k = 0; k < n; ++k)
			open = open && layout.mask(line[k].x, line[k].y) != kWall;
		ASSERT_EQ(open, actor()->isLineClear(a, b)) << a.x << "," << a.y << " to " << b.x << "," << b.y;
		(open ? clear : blocked)++;
	}
	// Both answers have to turn up often, or a function that gave the same answer each time could
	// pass.
	EXPECT_GT(clear, 100);
	EXPECT_GT(blocked, 100);
}

// Starts and goals off the grid (above its rows, below them, beyond its sides) take the
// fill and the line tests that check every cell's bounds.
TEST_F(SagaPathTest, RoutesWithEndsOffTheGridStayTheSame) {
	ActorScene layout;
	// Walls three columns thick, with gaps of twenty rows at the top or bottom in turn.
	layout.mask = [](int x, int y) { return x % 60 >= 30 && x % 60 < 33 && ((x / 60) % 2 ? y >= 20 : y < 117) ? kWall : kFloor; };
	enter(layout);
	// The starts and goals lie off different sides, (320,136) by a single column, and the last
	// walk has both its ends below the grid.
	const std::vector<std::pair<Common::Point, Common::Point>> walks = {
		{ Common::Point(10, 150), Common::Point(300, 20) }, { Common::Point(-5, 50), Common::Point(100, 100) },
		{ Common::Point(100, 100), Common::Point(330, 60) }, { Common::Point(5, 130), Common::Point(160, 180) },
		{ Common::Point(200, 140), Common::Point(20, 10) },  { Common::Point(50, 70), Common::Point(-20, -10) },
		{ Common::Point(320, 136), Common::Point(0, 0) },    { Common::Point(250, 160), Common::Point(250, 170) },
	};
	uint64_t digest = 14695981039346656037ULL;
	size_t points = 0;
	for (const auto &w : walks)
		fold(digest, points, path(w.first, w.second));
	EXPECT_GT(points, 20u);
	EXPECT_EQ(0x135c70bc7c8ce2adULL, digest) << std::hex << digest << std::dec << " from " << points << " points";
}

// I Have No Mouth's grid of 640 x 304: a maze of walls with gaps at their ends in turn,
// scattered blocks and a walled-in box, and walks across it (long ones through every gap,
// to walled-in goals, from the edges), folded into one digest.
TEST_F(SagaPathTest, RoutesOnTheLargeGridStayTheSame) {
	const int w = 640, h = 304;
	// Used twice, to fill the mask and to check the routes against it. Odd walls are open in rows
	// 0 to 9, even ones in the last ten rows, and the blocks keep clear of the two columns just
	// right of a wall.
	auto wall = [](int x, int y) {
		const int k = x / 20;
		const bool mazeWall = x >= 20 && x % 20 < 2 && x + 2 < w && (k % 2 ? y >= 10 : y < h - 10);
		const bool box = std::max(std::abs(x - 333), std::abs(y - 150)) == 6;
		const bool block = (x * 11 + y * 17) % 211 == 0 && x % 20 >= 4;
		return mazeWall || box || block;
	};
	SagaData::GameBuilder g(kRowIhnm);
	// One byte a cell, row after row, in the order that the image builder is given it.
	std::vector<uint8_t> mask((size_t)w * h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			mask[(size_t)y * w + x] = (uint8_t)(wall(x, y) ? kWall : kFloor);
	SagaData::SceneSpec scene;
	scene.resources.push_back({ kTypeBackground, scenePicture(g, w, h, 5) });
	scene.resources.push_back({ kTypeMask, SagaData::makeImage(w, h, mask, SagaData::rampPalette(0), g.bigEndian(), true) });
	g.addScene(1, scene);
	start(g);
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	std::vector<std::pair<Common::Point, Common::Point>> walks = {
		{ Common::Point(5, h - 5), Common::Point(w - 5, h - 5) }, { Common::Point(w - 1, 0), Common::Point(0, h - 1) },
		{ Common::Point(300, 20), Common::Point(333, 150) },      { Common::Point(0, 150), Common::Point(639, 151) },
	};
	uint32_t seed = 17;
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32_t)n);
	};
	for (int i = 0; i < 12; ++i) {
		const int16 fromX = (int16)next(w);
		const int16 fromY = (int16)next(h);
		const int16 toX = (int16)next(w);
		const int16 toY = (int16)next(h);
		walks.push_back({ Common::Point(fromX, fromY), Common::Point(toX, toY) });
	}
	uint64_t digest = 14695981039346656037ULL;
	size_t points = 0;
	// An actor that belongs to no scene is enough here, as the search just needs somewhere to put
	// the steps.
	Saga::ActorData walker;
	for (const auto &walk : walks) {
		if (wall(walk.first.x, walk.first.y))
			continue;
		actor()->findPath(&walker, walk.first, walk.second);
		const std::vector<Common::Point> route = steps(&walker);
		ASSERT_FALSE(route.empty());
		EXPECT_EQ(walk.first, route.front());
		for (const Common::Point &p : routePoints(route))
			ASSERT_FALSE(wall(p.x, p.y)) << p.x << "," << p.y;
		// Picks out the first walk by its address, which works because the loop binds a reference
		// to the element itself. Its goal is known to be open floor; a drawn goal may be a wall or
		// walled in.
		if (&walk == &walks[0]) {
			EXPECT_EQ(walk.second, route.back()) << "through every gap of the maze";
		}
		fold(digest, points, route);
	}
	EXPECT_GT(points, 200u);
	EXPECT_EQ(0x787c1a8649fbd2b0ULL, digest) << std::hex << digest << std::dec << " from " << points << " points";
}

// A mask narrower and shorter than the grid: the cells past it are barriers, so a goal
// there is not reached and the walk ends on a best rated cell of the mask (rating 1 is the
// least for x 318 from column 316; 5 for y 134 from row 129); a door's column inside the
// mask's last few bytes bars the way while shut, round its top end.
TEST_F(SagaPathTest, CellsPastANarrowMaskAreBarriers) {
	ActorScene layout;
	layout.maskWidth = 317;
	layout.maskHeight = 130;
	// The door's number sits in the upper four bits of the mask byte, so door 1 gives 0x1F. The
	// wall at columns 150 and 151 is open from row 120 to the mask's end at row 129, so all three
	// walks have to dip below it first.
	layout.mask = [](int x, int y) { return x == 314 && y >= 40 ? 1 << 4 | 0x0F : x >= 150 && x < 152 && y < 120 ? kWall : kFloor; };
	enter(layout);
	const Common::Point from(100, 60);
	const struct {
		const char *what;
		Common::Point to;
		int rating;
	} cases[] = {
		{ "past the right edge", Common::Point(318, 60), 1 },
		{ "below the bottom", Common::Point(200, 134), 5 },
		{ "beyond the door", Common::Point(316, 100), 0 },
	};
	for (const auto &c : cases) {
		const std::vector<Common::Point> route = path(from, c.to);
		ASSERT_FALSE(route.empty()) << c.what;
		EXPECT_EQ(from, route.front()) << c.what;
		// For the first case, column 316 against 318 is 2 across, halved to 1. For the second, row
		// 129 against 134 is 5 down. The goal beyond the door lies on the mask and can be reached
		// over the door's top, hence 0.
		EXPECT_EQ(c.rating, rating(route.back(), c.to)) << c.what << ": " << route.back().x << "," << route.back().y;
		// The size is tested as well as the mask function, because the function answers floor for
		// cells past the mask's edge too.
		for (const Common::Point &p : routePoints(route))
			ASSERT_TRUE(p.x < 317 && p.y < 130 && layout.mask(p.x, p.y) == kFloor) << c.what << ": " << p.x << "," << p.y;
	}
}

TEST_F(SagaPathTest, AStartWithNoWayOutIsTheWholeWalk) {
	ActorScene layout;
	// The eight neighbours of the start are walls and the start itself is floor, so it is the one
	// cell that can be rated.
	layout.mask = [](int x, int y) { return std::max(std::abs(x - 100), std::abs(y - 100)) == 1 ? kWall : kFloor; };
	enter(layout);
	EXPECT_EQ(std::vector<Common::Point>({ Common::Point(100, 100) }), path(Common::Point(100, 100), Common::Point(200, 100)));
}

TEST_F(SagaPathTest, DoorsOpenAndClose) {
	// Door 1 starts closed; doors 2 and 3 bar the protagonist and the others in turn.
	for (int door : { 1, 2, 3 }) {
		ActorScene layout;
		// The door's band fills the whole height, so there is no way round it and the result
		// depends on the door alone.
		layout.mask = [door](int x, int) { return x >= 150 && x < 160 ? door << 4 | 0x0F : kFloor; };
		enter(layout, false);
		const Common::Point from(100, 100), to(200, 100);
		if (door == 1) {
			EXPECT_LT(path(from, to).back().x, 150);
			// State 0 opens the door. The same search then gives a straight route of two points,
			// so the change takes effect without entering the scene again.
			vm()->_scene->setDoorState(1, 0);
			EXPECT_EQ(2u, path(from, to).size()) << "open";
			continue;
		}
		Saga::ActorData *follower = actor()->getActor(0x2001);
		for (Saga::ActorData *a : { rif(), follower }) {
			a->_location = at(100, 100);
			a->_currentAction = Saga::kActionIdle;
			actor()->startWalk(a->_id, at(200, 100));
			// True for the protagonist at door 2 and for the follower at door 3: the two
			// comparisons agree either when both hold or when neither does.
			const bool barred = (door == 2) == (a == rif());
			if (barred)
				EXPECT_LT(steps(a).back().x, 150) << door;
			else
				EXPECT_EQ(Common::Point(200, 100), steps(a).back()) << door;
		}
	}
}

TEST_F(SagaPathTest, OtherActorsAreBarriers) {
	ActorScene layout;
	enter(layout, false);
	Saga::ActorData *other = actor()->getActor(0x2001);
	// Takes the second follower out, so that exactly one barrier is expected.
	actor()->getActor(0x2002)->_inScene = false;
	other->_location = at(150, 100);
	// The location was set by hand, so the screen position has to be brought up to date before a
	// walk is planned round this actor.
	actor()->computeScreenPosition(other);
	rif()->_location = at(100, 100);
	ASSERT_TRUE(actor()->startWalk(1, at(200, 100)));
	ASSERT_EQ(1, actor()->barrierCount());
	// Start, goal and the other actor share row 100, so a straight line would cut through the box,
	// which covers columns 134 to 165 and rows 96 to 104.
	const std::vector<Common::Point> route = steps(rif());
	EXPECT_GT(route.size(), 2u);
	EXPECT_EQ(Common::Point(200, 100), route.back());
	// The box is 16 either side and 4 above and below the actor's feet.
	for (const Common::Point &p : routePoints(route))
		ASSERT_FALSE(p.x >= 134 && p.x < 166 && p.y >= 96 && p.y < 105) << p.x << "," << p.y;
	// Without collisions: straight through.
	rif()->_location = at(100, 100);
	// Has to be set before startWalk, which plans the route and gathers the barriers.
	rif()->_actorFlags |= Saga::kWalkNoCollide;
	ASSERT_TRUE(actor()->startWalk(1, at(200, 100)));
	EXPECT_EQ(2u, steps(rif()).size());
	EXPECT_EQ(0, actor()->barrierCount());
}

TEST(SagaPathLines, RasterLinesKeepToTheirCapacity) {
	// Filled with a point that lies on none of the lines below, so that a write past the capacity
	// shows.
	Common::Point out[12];
	for (Common::Point &p : out)
		p = Common::Point(-7, -7);
	// The line is cut off at the capacity and the result is the number of points written, not the
	// line's full length.
	EXPECT_EQ(3, Saga::rasterLine(out, 3, Common::Point(0, 0), Common::Point(10, 0)));
	EXPECT_EQ(Common::Point(3, 0), out[2]);
	EXPECT_EQ(Common::Point(-7, -7), out[3]);
	EXPECT_EQ(10, Saga::rasterLine(out, 12, Common::Point(0, 0), Common::Point(10, 0)));
	EXPECT_EQ(Common::Point(10, 0), out[9]);
	// The longer axis sets the count: 4 across and 8 up give 8 points, the last of them the end.
	EXPECT_EQ(8, Saga::rasterLine(out, 12, Common::Point(0, 0), Common::Point(4, -8)));
	EXPECT_EQ(Common::Point(4, -8), out[7]);
	EXPECT_EQ(0, Saga::rasterLine(out, 12, Common::Point(5, 5), Common::Point(5, 5)));
}

TEST_F(SagaPathTest, CellsOutsideTheGridEndTheProgram) {
	enter(ActorScene());
	// The cell is one column past the last. The call runs in a child process, so the exit does not
	// end the test run, and the message is matched against what it wrote to the error stream.
	EXPECT_EXIT(actor()->setPathCell(Common::Point(320, 0), 0), ::testing::ExitedWithCode(1),
	            "Actor::setPathCell wrong point");
	EXPECT_EXIT(actor()->getPathCell(Common::Point(0, -1)), ::testing::ExitedWithCode(1),
	            "Actor::getPathCell wrong point");
}

class SagaWalkTest : public SagaActorSceneTest {
protected:
	// Frame records for the cycles: record 6 in every slot frames 20 to 22.
	void cycleFrames(Saga::ActorData *a) {
		// First frame 20, three frames long. All four slots get the same record, so the result
		// does not hang on which way the actor faces.
		a->_frames[6].directions[0] = a->_frames[6].directions[1] = a->_frames[6].directions[2] =
		    a->_frames[6].directions[3] = { 20, 3 };
	}
};

TEST_F(SagaWalkTest, ActionsStepAfterSixtySixMilliseconds) {
	enter(ActorScene());
	rif()->_currentAction = Saga::kActionWalkFacing;
	rif()->_actionDirection = 2;
	const int x = rif()->_location.x;
	// Time is fed in a millisecond at a time to find the exact limit: 66 are not enough and the
	// 67th makes the step. The second round shows that the count starts afresh after a step.
	for (int ms = 1; ms <= 66; ms++)
		actor()->updateActors(1);
	EXPECT_EQ(x, rif()->_location.x);
	actor()->updateActors(1);
	EXPECT_EQ(x + 12, rif()->_location.x) << "twice the step of direction 2";
	for (int ms = 1; ms <= 66; ms++)
		actor()->updateActors(1);
	EXPECT_EQ(x + 12, rif()->_location.x);
	actor()->updateActors(1);
	EXPECT_EQ(x + 24, rif()->_location.x);
	// In a direction, by the doubled table.
	const Common::Point table[8] = { Common::Point(0, -8), Common::Point(8, -4), Common::Point(12, 0), Common::Point(8, 4),
		                             Common::Point(0, 8), Common::Point(-8, 4), Common::Point(-16, 0), Common::Point(-8, -4) };
	for (int d = 0; d < 8; d++) {
		rif()->_location = at(160, 80);
		rif()->_actionDirection = d;
		// Makes one step at once without the clock. The location is put back for each direction so
		// that the steps do not add up.
		actor()->stepActions(0, false);
		EXPECT_EQ(at(160, 80).x + table[d].x, rif()->_location.x) << d;
		EXPECT_EQ(at(160, 80).y + table[d].y, rif()->_location.y) << d;
	}
}

TEST_F(SagaWalkTest, AStraightWalk) {
	enter(ActorScene());
	rif()->_actionCycle = 0;
	ASSERT_TRUE(actor()->startWalk(1, at(200, 100)));
	EXPECT_EQ(Saga::kActionWalkShort, rif()->_currentAction);
	EXPECT_EQ(1, rif()->_walkStepIndex) << "the start is the first point";
	std::vector<int> xs, frames;
	// The eleventh step finds the target already reached: it moves nothing, keeps the frame and
	// turns the actor idle, which ends the loop before its limit of twelve.
	for (int i = 0; i < 12 && rif()->_currentAction == Saga::kActionWalkShort; i++) {
		actor()->stepActions(0, false);
		xs.push_back(rif()->_location.x);
		frames.push_back(rif()->_frameNumber);
	}
	// Sixteen quarter pixels a step across: 160 of them in ten steps, then the end.
	EXPECT_EQ(std::vector<int>({ 656, 672, 688, 704, 720, 736, 752, 768, 784, 800, 800 }), xs);
	EXPECT_EQ(std::vector<int>({ 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 2 }), frames) << "walk frames 1 to 3";
	EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
	EXPECT_EQ(2, rif()->_facingDirection);
	// Downwards eight a step; at half size four.
	ASSERT_TRUE(actor()->startWalk(1, at(200, 110)));
	actor()->stepActions(0, false);
	EXPECT_EQ(at(200, 100).y + 8, rif()->_location.y);
	EXPECT_EQ(4, rif()->_facingDirection);
	// A scale of 128 halves the step of 8 to 4, so the two steps together make 12.
	rif()->_screenScale = 128;
	actor()->stepActions(0, false);
	EXPECT_EQ(at(200, 100).y + 12, rif()->_location.y);
}

TEST_F(SagaWalkTest, StepPointsPastX448AreLeftOfTheScreen) {
	enter(ActorScene());
	rif()->_walkStepsCount = 0;
	rif()->addWalkStepPoint(Common::Point(460, 50));
	rif()->_walkStepIndex = 0;
	// With the partial target on the actor's own location, the next step counts it as reached and
	// takes up the step point.
	rif()->_partialTarget = rif()->_location;
	rif()->_currentAction = Saga::kActionWalkShort;
	rif()->_walkFrameSequence = 1;
	actor()->stepActions(0, false);
	// 1840 - 2048 = -208, which is 52 pixels left of the screen's edge, so the actor turns to
	// direction 6.
	EXPECT_EQ(4 * 460 - 2048, rif()->_partialTarget.x);
	EXPECT_EQ(200, rif()->_partialTarget.y);
	EXPECT_EQ(6, rif()->_actionDirection);
}

// IHNM's hall is 640 pixels wide: a walk past the door, short of the way out, ends there.
TEST_F(EngineTest, IhnmStepPointsPastX448AreInTheScene) {
	const SagaData::IhnmGameLayout &l = SagaData::ihnmGameLayout();
	start(SagaData::ihnmGame());
	vm()->_scene->changeScene(l.hall, 0, Saga::kSceneCut, l.chapter);
	vm()->_scene->setDoorState(1, 0);
	Saga::ActorData *gorrister = vm()->_actor->getActor(1);
	ASSERT_EQ(l.entryX * 4, gorrister->_location.x);
	ASSERT_TRUE(vm()->_actor->startWalk(1, Saga::Location(560 * 4, l.entryY * 4, 0)));
	for (int i = 0; i < 400 && gorrister->_currentAction != Saga::kActionIdle; i++) {
		vm()->_actor->stepActions(0, false);
		// Taken as a point left of the screen, 560 would become 2240 - 2048 = 192 and he would set
		// off the wrong way. The check is made on each step, as the final position alone would not
		// show a detour.
		ASSERT_GE(gorrister->_location.x, l.entryX * 4) << "never left of where he started";
	}
	EXPECT_EQ(Saga::kActionIdle, gorrister->_currentAction);
	EXPECT_EQ(560 * 4, gorrister->_location.x);
	EXPECT_EQ(l.entryY * 4, gorrister->_location.y);
}

TEST_F(SagaWalkTest, AProtagonistStoppedShortWalksOnceMoreWithoutCollisions) {
	// Another actor stands on the target: the first walk stops at its box, the second
	// goes through.
	{
		enter(ActorScene(), false);
		Saga::ActorData *other = actor()->getActor(0x2001);
		actor()->getActor(0x2002)->_inScene = false;
		other->_flags = 0;
		other->_location = at(200, 100);
		actor()->computeScreenPosition(other);
		rif()->_location = at(120, 100);
		ASSERT_TRUE(actor()->startWalk(1, at(200, 100)));
		// Read before he moves: this is the end of the first route, outside the box of columns 184
		// to 215 and rows 96 to 104.
		const Common::Point stop = steps(rif()).back();
		EXPECT_FALSE(stop.x >= 184 && stop.x < 216 && stop.y >= 96 && stop.y < 105) << stop.x << "," << stop.y;
		ASSERT_TRUE(walkOut(rif()));
		EXPECT_EQ(at(200, 100), rif()->_location);
		// The flag must not outlast the second walk, or later walks would go through other actors
		// as well.
		EXPECT_EQ(0, rif()->_actorFlags & Saga::kWalkNoCollide);
	}
	// A target in a wall: the second walk stops short too, and that is the end.
	ActorScene layout;
	layout.mask = [](int x, int y) { return std::abs(x - 200) <= 10 && std::abs(y - 100) <= 10 ? kWall : kFloor; };
	enter(layout);
	rif()->_location = at(120, 100);
	ASSERT_TRUE(actor()->startWalk(1, at(200, 100)));
	// That the walk ends at all shows that the second try is not followed by a third.
	ASSERT_TRUE(walkOut(rif()));
	EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
	EXPECT_LT(rif()->_location.x, at(190, 0).x);
	EXPECT_EQ(0, rif()->_actorFlags & Saga::kWalkNoCollide);
}

TEST_F(SagaWalkTest, FrameCycles) {
	struct Case {
		const char *what;
		int action, flags, delay;
		// One frame number a step, and the length of the list sets how many steps are made.
		std::vector<int> frames;
		int endAction;
	} cases[] = {
		{ "bounce once", Saga::kActionBounceFrames, 0, 0, { 21, 22, 21, 21, 21 }, Saga::kActionFrozen },
		{ "bounce on", Saga::kActionBounceFrames, Saga::kWalkContinuous, 0, { 21, 22, 21, 20, 21 },
		  Saga::kActionBounceFrames },
		{ "loop once", Saga::kActionLoopFrames, 0, 0, { 21, 22, 22, 22 }, Saga::kActionFrozen },
		{ "loop on", Saga::kActionLoopFrames, Saga::kWalkContinuous, 0, { 21, 22, 20, 21 }, Saga::kActionLoopFrames },
		{ "loop backwards", Saga::kActionLoopFrames, Saga::kWalkBackwards | Saga::kWalkContinuous, 0, { 21, 20, 22, 21 },
		  Saga::kActionLoopFrames },
		{ "loop slowly", Saga::kActionLoopFrames, Saga::kWalkContinuous, 2, { 21, 21, 21, 22, 22, 22, 20 },
		  Saga::kActionLoopFrames },
	};
	// Counting starts at cycle 0 and the first step already moves on, hence 21 first. Backwards,
	// the frames are taken from the end: 22 - 1 = 21, then 20, then 22. A delay of 2 holds a frame
	// for three steps. Without the continuous flag the last frame stays and the action becomes
	// frozen.
	for (const Case &c : cases) {
		enter(ActorScene());
		cycleFrames(rif());
		rif()->_currentAction = c.action;
		rif()->_actorFlags = (uint16)c.flags;
		rif()->_cycleFrameSequence = 6;
		rif()->_cycleDelay = (byte)c.delay;
		rif()->_cycleTimeCount = 0;
		rif()->_actionCycle = 0;
		// 0 lies outside the cycle's 20 to 22, so a step that sets no frame shows.
		rif()->_frameNumber = 0;
		std::vector<int> frames;
		for (size_t i = 0; i < c.frames.size(); i++) {
			actor()->stepActions(0, false);
			frames.push_back(rif()->_frameNumber);
		}
		EXPECT_EQ(c.frames, frames) << c.what;
		EXPECT_EQ(c.endAction, rif()->_currentAction) << c.what;
	}
}

TEST_F(SagaWalkTest, FallingAndClimbing) {
	enter(ActorScene());
	rif()->_location = Location(640, 400, 0);
	rif()->_finalTarget = Location(800, 320, 5);
	rif()->_currentAction = Saga::kActionFalling;
	// The steps left. Each step covers the distance left divided by the steps left: 160 / 3 = 53,
	// then 107 / 2 = 53, then the last 54, so rounding is made up by the end.
	rif()->_actionCycle = 3;
	rif()->_fallAcceleration = -20;
	// The acceleration is added before the velocity is used: 40 becomes 20, 0 and -20, which gives
	// the positions 20, 20 and 0. The fourth step sets the final target outright, its z of 5
	// included.
	rif()->_fallVelocity = 40;
	rif()->_fallPosition = 0;
	std::vector<int> xs, zs;
	for (int i = 0; i < 4; i++) {
		actor()->stepActions(0, false);
		xs.push_back(rif()->_location.x);
		zs.push_back(rif()->_location.z);
	}
	EXPECT_EQ(std::vector<int>({ 693, 746, 800, 800 }), xs);
	EXPECT_EQ(std::vector<int>({ 1, 1, 0, 5 }), zs) << "fall position 20, 20, 0 over 16, then the target";
	EXPECT_EQ(Saga::kActionFrozen, rif()->_currentAction);

	// Climbing: 8 up every fourth step, then the rest.
	rif()->_location.z = 0;
	// 20 is not a multiple of 8, so the last climb is cut to 4 and does not overshoot.
	rif()->_finalTarget.z = 20;
	rif()->_currentAction = Saga::kActionClimbing;
	rif()->_cycleDelay = 0;
	rif()->_actionCycle = 1;
	rif()->_cycleFrameSequence = 1;
	zs.clear();
	for (int i = 0; i < 12; i++) {
		actor()->stepActions(0, false);
		zs.push_back(rif()->_location.z);
	}
	EXPECT_EQ(std::vector<int>({ 0, 0, 0, 8, 8, 8, 8, 16, 16, 16, 16, 20 }), zs);
	EXPECT_EQ(Saga::kActionFrozen, rif()->_currentAction);
}

TEST_F(SagaWalkTest, IdleFramesAndTargets) {
	enter(ActorScene(), false);
	// Wait frames (record 5) first, the stand frame from cycle 34 on.
	rif()->_actionCycle = 0;
	std::vector<int> frames;
	for (int i = 0; i < 40; i++) {
		actor()->stepActions(0, false);
		frames.push_back(rif()->_frameNumber);
	}
	// The checks at 33 and 36 leave the steps of the changeover itself open.
	EXPECT_EQ(5, frames[0]);
	EXPECT_EQ(5, frames[33]);
	EXPECT_EQ(0, frames[36]);
	// The cycle flag runs through the stand frames.
	rif()->_flags |= Saga::kFlagCycle;
	// Slot 3 serves facing direction 4, which is set next. The run covers frames 10 to 12 and
	// wraps from 12 to 10.
	rif()->_frames[0].directions[3] = { 10, 3 };
	rif()->_facingDirection = 4;
	rif()->_actionCycle = 0;
	frames.clear();
	for (int i = 0; i < 4; i++) {
		actor()->stepActions(0, false);
		frames.push_back(rif()->_frameNumber);
	}
	EXPECT_EQ(std::vector<int>({ 11, 12, 10, 11 }), frames);
	// An idle actor with a target faces it.
	Saga::ActorData *other = actor()->getActor(0x2001);
	other->_flags = 0;
	// 100 to the left against 10 down: the larger distance decides, so he faces left, direction 6.
	other->_location = Location(rif()->_location.x - 100, rif()->_location.y + 10, 0);
	rif()->_targetObject = 0x2001;
	actor()->stepActions(0, false);
	EXPECT_EQ(6, rif()->_facingDirection);
}

TEST_F(SagaWalkTest, FollowersFollow) {
	struct Case {
		const char *what;
		int dx, dy; // quarter pixels from the protagonist
		int protagonistAction;
		// A follower moves when he is too close to an idle protagonist or too far away, and stays
		// put in between. A protagonist on a short walk does not push him off, and one walking in
		// a direction draws him along from 150 across, where an idle one does not.
		bool walks;
	} cases[] = {
		{ "within half the comfort box", 20, 10, Saga::kActionIdle, true },
		{ "just outside half of it", 60, 10, Saga::kActionIdle, false },
		{ "near", 150, 60, Saga::kActionIdle, false },
		{ "near a walking protagonist", 20, 10, Saga::kActionWalkShort, false },
		{ "far across", 300, 0, Saga::kActionIdle, true },
		{ "far below", 0, 120, Saga::kActionIdle, true },
		{ "near one walking in a direction", 150, 0, Saga::kActionIdle, false },
		{ "less near one walking in a direction", 150, 0, Saga::kActionWalkFacing, true },
	};
	for (const Case &c : cases) {
		enter(ActorScene(), false);
		Saga::ActorData *follower = actor()->getActor(0x2001);
		actor()->getActor(0x2002)->_inScene = false;
		rif()->_location = at(160, 100);
		rif()->_currentAction = c.protagonistAction;
		follower->_location = Location(rif()->_location.x + c.dx, rif()->_location.y + c.dy, 0);
		follower->_currentAction = Saga::kActionIdle;
		follower->_actorFlags = 0;
		// The return value and the follower's action are checked apart, so a true result without a
		// started walk fails.
		EXPECT_EQ(c.walks, actor()->followProtagonist(follower)) << c.what;
		EXPECT_EQ(c.walks, follower->_currentAction == Saga::kActionWalkShort) << c.what;
	}
}

TEST_F(SagaWalkTest, StepZones) {
	const std::vector<int> area = { 200, 80, 220, 120 };
	struct Case {
		const char *what;
		int flags, name, script;
		// Facing is not checked once the scene has changed, so the exit case holds -1. The
		// auto-walk zone carries its direction 6 in the bits from 4 up.
		int scene, action, facing, counted;
	} cases[] = {
		{ "exit", Saga::kHitZoneEnabled | 0x02, 3, 0, 3, Saga::kActionIdle, -1, 0 },
		{ "auto-walk", Saga::kHitZoneEnabled | 0x04 | 6 << 4, 0, 0, 2, Saga::kActionWalkFacing, 6, 0 },
		{ "script", Saga::kHitZoneEnabled, 0, 1, 2, Saga::kActionWalkFacing, 2, 1 },
		{ "terminus", Saga::kHitZoneEnabled | 0x08, 0, 1, 2, Saga::kActionWalkFacing, 2, 0 },
		{ "disabled", 0, 3, 1, 2, Saga::kActionWalkFacing, 2, 0 },
	};
	for (const Case &c : cases) {
		ActorScene layout;
		layout.actionZones = { SagaData::makeHitZone(c.flags, 0, c.name, c.script, { area }, false) };
		SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(2));
		// Entry 0 returns at once. The counting script is entry 1, so a zone whose script is 0
		// cannot raise the count.
		a.enter(0).op("opReturnV");
		const int entry1 = a.here();
		a.enter(0).var("opIncV", Saga::kAddressCommon, 100);
		// Keeps the verb that the script was started with, for the check at the end. The index is
		// doubled because variables are addressed in bytes and take two each.
		a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 102);
		a.op("opReturnV");
		layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
		layout.module.strings = { "s" };
		enter(layout);
		rif()->_location = at(190, 100);
		rif()->_currentAction = Saga::kActionWalkFacing;
		rif()->_actionDirection = rif()->_facingDirection = 2;
		rif()->_walkFrameSequence = 1;
		// From 190 he moves 3 pixels a step: 199 after three steps, 202 after four, the first
		// position inside the zone. The loop stops early once the scene has changed.
		for (int i = 0; i < 4 && vm()->_scene->currentSceneNumber() == 2; i++)
			actor()->stepActions(0, false);
		// The zone starts a script thread or a scene change, which needs the engine's own steps to
		// run before the results are read.
		harness->steps(2);
		EXPECT_EQ(c.scene, vm()->_scene->currentSceneNumber()) << c.what;
		if (c.scene == 2) {
			EXPECT_EQ(c.action, rif()->_currentAction) << c.what;
			EXPECT_EQ(c.facing, rif()->_facingDirection) << c.what;
		}
		EXPECT_EQ(c.counted, common(100)) << c.what;
		// Common 102 is written by the script alone, so it means something just when the script
		// has run.
		if (c.counted) {
			EXPECT_EQ(Saga::kVerbEnter, common(102));
		}
	}
}

TEST_F(SagaWalkTest, EnteringPlacesTheProtagonistAndLinesUpTheFollowers) {
	struct Case {
		const char *what;
		// In pixels, while the locations below are in quarter pixels: with a wall left of 90, the
		// followers stand at 360 / 4 = 90, the first open column, their rows unchanged.
		int wallLeftOf; // pixels; 0: none
		int entrance;
		Location first, second;
	} cases[] = {
		{ "open floor", 0, 0, Location(280, 540, 0), Location(280, 420, 0) },
		{ "an entrance past the list takes the first", 0, 4, Location(280, 540, 0), Location(280, 420, 0) },
		{ "a wall on the left", 90, 0, Location(360, 540, 0), Location(360, 420, 0) },
	};
	for (const Case &c : cases) {
		ActorScene layout;
		const int wall = c.wallLeftOf;
		layout.mask = [wall](int x, int) { return x < wall ? kWall : kFloor; };
		// The list has a single entry, so index 4 lies past its end.
		layout.entries = { { 100, 120, 0, 2 } };
		enter(layout, false, c.entrance);
		EXPECT_EQ(at(100, 120), rif()->_location) << c.what;
		EXPECT_EQ(2, rif()->_facingDirection);
		EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
		Saga::ActorData *f1 = actor()->getActor(0x2001), *f2 = actor()->getActor(0x2002);
		EXPECT_TRUE(f1->_inScene);
		EXPECT_EQ(2, f1->_sceneNumber);
		// Direction 5 (down-left) for the first, 7 (up-left) for the second.
		EXPECT_EQ(c.first, f1->_location) << c.what;
		EXPECT_EQ(c.second, f2->_location) << c.what;
		EXPECT_EQ(2, f1->_facingDirection);
		EXPECT_EQ(Saga::kActionIdle, f2->_currentAction);
	}
	// The dragon belongs to scene 272 and stays out.
	EXPECT_FALSE(actor()->getActor(0x2000 | Saga::kDragonActorIndex)->_inScene);
}

} // End of anonymous namespace
