// Walk grids and the route finder over synthetic grids.
#include "sky/grid.h"

#include "sky/autoroute.h"

#include "world.h"

#include <gtest/gtest.h>

namespace {

using Sky::AutoRoute;
using Sky::Compact;
using Sky::Grid;
using SkyTest::World;

// Grid files 60000-60069: grid n blocks the cells listed for it.
std::vector<byte> gridFile(const std::vector<std::pair<int, int>> &blocked = {}) {
	// One bit a cell: 40 columns by 24 rows make 960 bits, or 120 bytes.
	std::vector<byte> g(120, 0);
	for (const auto &cell : blocked) {
		// The XOR with 31 reverses the order of the bits within each group of 32 cells. Cell 0
		// becomes bit 31, which is the top bit of byte 3, and cell 31 becomes bit 0 of byte 0.
		const uint32 f = (uint32)(cell.second * 40 + cell.first) ^ 31;
		g[f >> 3] |= (byte)(1 << (f & 7));
	}
	return g;
}

// Reads a cell with the same mapping that gridFile writes with.
bool cellBlocked(const byte *grid, int col, int row) {
	const uint32 f = (uint32)(row * 40 + col) ^ 31;
	return grid[f >> 3] & (1 << (f & 7));
}

class GridTest : public testing::Test {
protected:
	// Tests call this themselves, since some need other grid files. The files must be on the disk
	// before the world is built and the grids are loaded. The walker is then put on screen 1,
	// which uses grid 1, with no extra width.
	void build(const std::vector<std::pair<int, int>> &blockedOnGrid1 = {}) {
		for (int n = 0; n < Grid::kNumGrids; n++)
			world.disk.add((uint16)(60000 + n), n == 1 ? gridFile(blockedOnGrid1) : gridFile());
		world.build();
		world.logic->grid()->reloadGrids();
		walker = world.c(101);
		walker->screen = 1;
		walker->megaSet0.gridWidth = 0;
	}
	// Counts over the whole grid, so a cell blocked in the wrong place is noticed as well as a
	// missing one.
	int blockedCount(uint32 screen) {
		const byte *g = world.logic->grid()->giveGrid(screen);
		int n = 0;
		for (int row = 0; row < 24; row++)
			for (int col = 0; col < 40; col++)
				n += cellBlocked(g, col, row);
		return n;
	}
	World world;
	Compact *walker = nullptr;
};

TEST_F(GridTest, CellsAndBits) {
	build();
	Grid *grid = world.logic->grid();
	byte *g = grid->giveGrid(1);
	// Cell 31 is bit 0 of byte 0; cell 32 is bit 7 of byte 7.
	grid->plotCells(128 + 31 * 8, 136, 1, walker);
	EXPECT_EQ(g[0], 0x01);
	grid->plotCells(128 + 32 * 8, 136, 1, walker);
	EXPECT_EQ(g[7], 0x80);
	grid->clearCells(128 + 31 * 8, 136, 1, walker); // two cells: 31 and 32
	EXPECT_EQ(g[0], 0);
	EXPECT_EQ(g[7], 0);

	// plotCells(x, y, 2) then clearCells(x, y, 2) frees one cell more than it blocked.
	grid->plotCells(128 + 80, 200, 3, walker);
	EXPECT_EQ(blockedCount(1), 3);
	// Plotting blocked columns 10 to 12 of row 8, and this adds column 13. Clearing with width 2
	// from column 10 frees three cells, so column 13 alone is left.
	grid->plotCells(128 + 104, 200, 1, walker);
	grid->clearCells(128 + 80, 200, 2, walker);
	EXPECT_EQ(blockedCount(1), 1);
	EXPECT_TRUE(cellBlocked(g, 13, 8));
}

TEST_F(GridTest, GridValuesAtTheEdges) {
	build();
	Grid *grid = world.logic->grid();
	// A width of n covers n + 1 cells, and those outside the grid are cut off. From x 120, width 3
	// covers one cell left of the grid and columns 0 to 2, which gives 3 bits. From column 38 only
	// 38 and 39 remain, which gives 2.
	struct Case {
		uint32 x, y, width;
		bool inside;
		uint32 column, bits;
	} cases[] = {
		{120, 200, 3, true, 0, 3},  // left of the grid: 3 + 15 - 15 bits from column 0
		{96, 200, 3, true, 0, 0},   // 3 + 12 - 15
		{88, 200, 3, false, 0, 0},  // 11 + 4 <= 15
		{128 + 38 * 8, 200, 3, true, 38, 2}, // cut at the right edge
		{128 + 40 * 8, 200, 0, false, 0, 0},
		{200, 135, 0, false, 0, 0},
		{200, 328, 0, false, 0, 0},
		{200, 327, 0, true, 9, 1},
	};
	for (const Case &c : cases) {
		// Starts at a value that is no valid grid number, so the check below shows that the call
		// filled it in.
		uint8 gridNo = 99;
		uint32 bit = 0, bits = 0;
		const bool inside = grid->getGridValues(c.x, c.y, c.width, walker, &gridNo, &bit, &bits);
		EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
		// The outputs are compared only for positions inside the grid.
		if (!inside || !c.inside)
			continue;
		EXPECT_EQ(gridNo, 1);
		// The grid starts at y 136, which is 17 rows of 8. For y 200 and column 38 the cell is 8 *
		// 40 + 38 = 358, and 358 ^ 31 gives bit 377.
		EXPECT_EQ(bit, ((c.y / 8 - 17) * 40 + c.column) ^ 31) << c.x;
		EXPECT_EQ(bits, c.bits) << c.x;
	}
}

TEST_F(GridTest, ScreensWithoutGrids) {
	build();
	Grid *grid = world.logic->grid();
	// Screens without a grid make the numbers drift apart: 35 has none, so screen 36 uses grid 35,
	// and screen 96 ends up with the last one, 69.
	EXPECT_EQ(Grid::gridForScreen(35), -1);
	EXPECT_EQ(Grid::gridForScreen(36), 35);
	EXPECT_EQ(Grid::gridForScreen(65), 47);
	EXPECT_EQ(Grid::gridForScreen(66), -1);
	EXPECT_EQ(Grid::gridForScreen(89), -1);
	EXPECT_EQ(Grid::gridForScreen(96), 69);
	EXPECT_EQ(Grid::gridForScreen(97), -1);
	// A death test runs its statement in a child process, so the grid can still be used
	// afterwards.
	EXPECT_DEATH(grid->giveGrid(66), "_gridConvertTable\\[pScreen\\] >= 0");
	walker->screen = 89;
	walker->xCoord = 200;
	walker->yCoord = 200;
	EXPECT_DEATH(grid->plotObject(walker), "_gridConvertTable\\[cpt->screen\\] >= 0");
	walker->yCoord = 100; // off the grid: ignored before the screen is looked at
	grid->plotObject(walker);
}

TEST_F(GridTest, ObjectsOnTheGridAndTheReichDoor) {
	build();
	Grid *grid = world.logic->grid();
	walker->xCoord = 200;
	walker->yCoord = 200;
	// As with getGridValues, a width of 2 stands for three cells. Plotting and unplotting must
	// agree on that, or a walking object would leave blocked cells behind.
	walker->megaSet0.gridWidth = 2;
	grid->plotObject(walker);
	EXPECT_EQ(blockedCount(1), 3);
	grid->unplotObject(walker);
	EXPECT_EQ(blockedCount(1), 0);

	// The reload frees the reich door's cell again when its flag is set.
	world.c(Sky::kCptReichDoor)->screen = 1;
	grid->plotCells(256, 280, 2, walker);
	world.var(Sky::kVarReichDoorFlag) = 1;
	byte *g = grid->giveGrid(1);
	// Junk written into the loaded grid. It has to be gone after the reload, which shows that the
	// contents come from the files again. The pointer is then fetched anew instead of being kept
	// across the reload.
	g[0] = 0xFF;
	grid->reloadGrids();
	g = grid->giveGrid(1);
	EXPECT_EQ(g[0], 0);
	EXPECT_EQ(blockedCount(1), 0);
}

TEST_F(GridTest, ShortGridFilesReadAsFree) {
	// Ten bytes instead of 120. The bytes that exist are kept, up to index 9, and the rest must
	// read as 0, which means free.
	world.disk.add(60001, std::vector<byte>(10, 0xFF));
	world.build();
	world.logic->grid()->reloadGrids();
	const byte *g = world.logic->grid()->giveGrid(1);
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(g[119], 0);
	EXPECT_EQ(g[9], 0xFF);
}

// ---- routes ----

class RouteTest : public GridTest {
protected:
	// Compact 330 serves as the route buffer. It is filled with 0xEEEE first, so that a test can
	// tell which words findRoute wrote and which it left alone.
	uint16 route(uint16 x, uint16 y, uint16 tx, uint16 ty) {
		walker->xCoord = x;
		walker->yCoord = y;
		walker->routeTargetX = tx;
		walker->routeTargetY = ty;
		walker->routeData = 330;
		for (int i = 0; i < 40; i++)
			world.w(330)[i] = 0xEEEE;
		AutoRoute router(world.logic->grid(), world.compact.get());
		return router.findRoute(walker);
	}
	// A route is a list of word pairs, a distance in pixels and a direction, and ends at a
	// distance of 0. The directions are 0 up, 1 down, 2 left and 3 right.
	std::vector<std::pair<uint16, uint16>> pairs() {
		std::vector<std::pair<uint16, uint16>> p;
		for (const uint16 *r = world.w(330); r[0]; r += 2)
			p.push_back({r[0], r[1]});
		return p;
	}
	// Walks the route cell by cell from (x, y); false when it enters a blocked cell or does
	// not end at the target cell.
	bool routeIsClear(int col, int row, int tcol, int trow) {
		const byte *g = world.logic->grid()->giveGrid(1);
		for (const auto &p : pairs()) {
			// A distance must be a whole number of 8-pixel cells, or the steps below could not
			// follow it.
			if (p.first % 8)
				return false;
			for (int step = 0; step < p.first / 8; step++) {
				col += p.second == 2 ? -1 : p.second == 3 ? 1 : 0;
				row += p.second == 0 ? -1 : p.second == 1 ? 1 : 0;
				if (col < 0 || col >= 40 || row < 0 || row >= 24 || cellBlocked(g, col, row))
					return false;
			}
		}
		return col == tcol && row == trow;
	}
};

TEST_F(RouteTest, SameCellAndBlockedTargets) {
	build({{20, 10}});
	// Both points fall in column 9, row 8: (203 - 128) / 8 = 9 and (205 - 136) / 8 = 8, rounded
	// down.
	EXPECT_EQ(route(200, 200, 203, 205), AutoRoute::kAlreadyThere);
	EXPECT_EQ(world.w(330)[0], 0) << "the route is cleared";
	EXPECT_EQ(world.w(330)[31], 0);
	EXPECT_EQ(world.w(330)[32], 0xEEEE) << "only 64 bytes";
	EXPECT_EQ(route(200, 200, 128 + 20 * 8, 136 + 80), AutoRoute::kNoRoute);
	// With a width of 2 the two cells left of the wall are blocked too.
	walker->megaSet0.gridWidth = 2;
	EXPECT_EQ(route(200, 200, 128 + 18 * 8, 136 + 80), AutoRoute::kNoRoute);
	// From column 17 the walker covers 17 to 19 and stops just short of the wall in column 20;
	// from 18 he would reach into it.
	EXPECT_EQ(route(200, 200, 128 + 17 * 8, 136 + 80), AutoRoute::kRouteFound);
}

TEST_F(RouteTest, AStraightWalk) {
	build();
	// Seven columns to the right make one leg of 56 pixels; the second walk goes six rows up, 48
	// pixels.
	ASSERT_EQ(route(128 + 5 * 8, 136 + 10 * 8, 128 + 12 * 8, 136 + 10 * 8), AutoRoute::kRouteFound);
	EXPECT_EQ(pairs(), (std::vector<std::pair<uint16, uint16>>{{56, 3}}));
	ASSERT_EQ(route(128 + 5 * 8, 136 + 10 * 8, 128 + 5 * 8, 136 + 4 * 8), AutoRoute::kRouteFound);
	EXPECT_EQ(pairs(), (std::vector<std::pair<uint16, uint16>>{{48, 0}}));
}

TEST_F(RouteTest, AroundAWall) {
	std::vector<std::pair<int, int>> wall;
	// The wall leaves rows 0 to 3 and 20 to 23 open, so a way round needs at least three legs. The
	// exact path is not fixed, only that it is clear and arrives.
	for (int row = 4; row < 20; row++)
		wall.push_back({20, row});
	build(wall);
	ASSERT_EQ(route(128 + 10 * 8, 136 + 12 * 8, 128 + 30 * 8, 136 + 12 * 8), AutoRoute::kRouteFound);
	EXPECT_GE(pairs().size(), 3u);
	EXPECT_TRUE(routeIsClear(10, 12, 30, 12));
}

TEST_F(RouteTest, UnreachableTargets) {
	// A closed ring around cell (30, 12), which is itself free. The search has to run out of
	// cells, since the target alone gives no reason to refuse.
	build({{29, 11}, {30, 11}, {31, 11}, {29, 12}, {31, 12}, {29, 13}, {30, 13}, {31, 13}});
	EXPECT_EQ(route(128 + 10 * 8, 136 + 12 * 8, 128 + 30 * 8, 136 + 12 * 8), AutoRoute::kNoRoute);
}

TEST_F(RouteTest, StartsOffTheGrid) {
	build();
	// x 124 lies one cell left of the grid, so the first leg of 8 pixels steps into column 0 and
	// the second covers the three cells to column 3. The legs stay separate although they share a
	// direction. x 450 is column 40, and the same happens from the right.
	ASSERT_EQ(route(124, 136 + 10 * 8, 128 + 3 * 8, 136 + 10 * 8), AutoRoute::kRouteFound);
	EXPECT_EQ(pairs(), (std::vector<std::pair<uint16, uint16>>{{8, 3}, {24, 3}}));
	ASSERT_EQ(route(450, 136 + 10 * 8, 128 + 36 * 8, 136 + 10 * 8), AutoRoute::kRouteFound);
	EXPECT_EQ(pairs(), (std::vector<std::pair<uint16, uint16>>{{8, 2}, {24, 2}}));
}

TEST_F(RouteTest, FosterMayEnterTheBlockedCellOfScreen12) {
	for (int n = 0; n < Grid::kNumGrids; n++)
		world.disk.add((uint16)(60000 + n), n == 12 ? gridFile({{2, 14}}) : gridFile());
	world.build();
	world.logic->grid()->reloadGrids();
	// Both walk the same route to the same blocked cell, so only the compact's identity can
	// explain the different results.
	for (uint16 id : {(uint16)101, (uint16)Sky::kCptFoster}) {
		walker = world.c(id);
		walker->screen = 12;
		const uint16 expected = id == Sky::kCptFoster ? AutoRoute::kRouteFound : AutoRoute::kNoRoute;
		EXPECT_EQ(route(128 + 10 * 8, 136 + 14 * 8, 128 + 2 * 8, 136 + 14 * 8), expected) << id;
	}
}

} // End of anonymous namespace
