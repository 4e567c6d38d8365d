// Tile paths over the isometric map: a walk round a wall, blocking actors, free spots, the
// dragon's straight routes, the edge of an empty tile and the route's steps.
#include "saga/isomap.h"

#include "iso_fixture.h"

namespace isomap_path_test {

using namespace SagaTest;

// The tile coordinates of a location.
std::pair<int, int> tileOf(const Saga::Location &l) {
	// A tile is 16 units wide, so the shift drops the place inside it: tile(6, 3) has x = 62 * 16
	// + 8 = 1000, and 1000 >> 4 is 62.
	return { l.x >> 4, l.y >> 4 };
}

// The (u, v) move for each value of _tileDirections. Odd values change one coordinate and even
// values change both, which the dragon test uses to tell straight moves from diagonal ones.
const int kUnit[8][2] = { { 1, 1 }, { 1, 0 }, { 1, -1 }, { 0, -1 }, { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, 1 } };

// The tiles a route passes, from a start tile.
std::vector<std::pair<int, int>> routeTiles(const Saga::ActorData *a, std::pair<int, int> from) {
	// The start tile itself is left out, so a route of no steps gives an empty list. Callers must
	// know that there is a step before they use back().
	std::vector<std::pair<int, int>> tiles;
	for (int i = 0; i < a->_walkStepsCount; i++) {
		from.first += kUnit[a->_tileDirections[i]][0];
		from.second += kUnit[a->_tileDirections[i]][1];
		tiles.push_back(from);
	}
	return tiles;
}

// The wall fills u 4 from v 0 to 6. It leaves v 7 open, and the neighbouring platform below v 0 is
// floor, so there is a way round at both ends.
IsoLayout wallLayout() {
	IsoLayout layout;
	for (int v = 0; v < 7; v++)
		layout.walls.insert({ 4, v });
	return layout;
}

TEST_F(SagaIsoTest, TheProtagonistWalksRoundAWallToTheClickedTile) {
	enterIso(wallLayout());
	// Start and target share v 3 on opposite sides of the wall, so the direct line would cross
	// tile (60, 59).
	rif()->_location = tile(2, 3);
	ASSERT_TRUE(vm()->_actor->startWalk(1, tile(6, 3)));
	std::set<std::pair<int, int>> passed;
	// The position is recorded after each step, so a short pass through a wall tile is noticed
	// too. The limit of 3000 makes a walk without end fail instead of hanging.
	for (int i = 0; i < 3000 && rif()->_currentAction == Saga::kActionWalkShort; i++) {
		vm()->_actor->stepActions(0, false);
		passed.insert(tileOf(rif()->_location));
	}
	EXPECT_TRUE(walkOut(rif()));
	EXPECT_EQ(tileOf(tile(6, 3)), tileOf(rif()->_location));
	for (int v = 0; v < 7; v++)
		EXPECT_FALSE(passed.count({ 60, 56 + v })) << "walked through the wall at v " << v;
	// Here 60 is 56 + 4, the wall's u. Its free neighbours are v 63, the open place on the
	// platform, and v 55, just outside it.
	EXPECT_TRUE(passed.count({ 60, 63 }) || passed.count({ 60, 55 })) << "round one of the wall's ends";
}

TEST_F(SagaIsoTest, RoutesOfTheSearch) {
	enterIso(wallLayout());
	Saga::ActorData *walker = rif();
	// End in the start tile: no steps.
	iso()->findRoute(walker, tile(2, 3), tile(2, 3));
	EXPECT_EQ(0, walker->_walkStepsCount);
	// A straight route along v.
	iso()->findRoute(walker, tile(1, 1), tile(1, 5));
	// From v 1 to v 5 takes four steps, each in direction 7, which is (0, 1) in kUnit.
	ASSERT_EQ(4, walker->_walkStepsCount);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(7, walker->_tileDirections[i]);
	// Another actor on that line is walked round, unless the walker may pass through.
	Saga::ActorData *other = vm()->_actor->actorAt(1);
	// enterIso() moved this follower to scene 99. It has to be in scene 2 again to stand in the
	// walker's way.
	other->_sceneNumber = 2;
	other->_inScene = true;
	other->_location = tile(1, 3);
	iso()->findRoute(walker, tile(1, 1), tile(1, 5));
	std::vector<std::pair<int, int>> tiles = routeTiles(walker, tileOf(tile(1, 1)));
	EXPECT_EQ(tileOf(tile(1, 5)), tiles.back());
	EXPECT_EQ(tiles.end(), std::find(tiles.begin(), tiles.end(), tileOf(tile(1, 3))));
	// With the flag set, the same search is back to four steps, straight through the other actor's
	// tile.
	walker->_actorFlags |= Saga::kWalkNoCollide;
	iso()->findRoute(walker, tile(1, 1), tile(1, 5));
	EXPECT_EQ(4, walker->_walkStepsCount);
}

TEST_F(SagaIsoTest, TheProtagonistsSearchStopsAtItsCostLimit) {
	enterIso(IsoLayout());
	// 40 plain steps cost 160: past 100, so the route ends nearer.
	iso()->findRoute(rif(), tile(0, 0), Saga::Location(tile(0, 0).x, tile(0, 0).y + 40 * 16, 0));
	EXPECT_GT(rif()->_walkStepsCount, 0);
	// At 4 for a plain step, the limit of 100 is reached after 25 steps; the bound leaves room for
	// one more.
	EXPECT_LE(rif()->_walkStepsCount, 26);
}

TEST_F(SagaIsoTest, FollowersGetAFreeSpotNearTheProtagonist) {
	enterIso(wallLayout());
	Saga::Location spot;
	iso()->findFreeSpot(tile(2, 3), spot, 3, 1);
	EXPECT_EQ(8, spot.x & 15);
	EXPECT_EQ(8, spot.y & 15);
	// The distance is counted in tiles along u plus v. Tile (4, 2) is also 3 away from (2, 3) but
	// belongs to the wall, so the search has to pass over it.
	const int du = std::abs((spot.x >> 4) - (tile(2, 3).x >> 4)), dv = std::abs((spot.y >> 4) - (tile(2, 3).y >> 4));
	EXPECT_EQ(3, du + dv);
	EXPECT_NE(kIsoWall, iso()->getTile((int16)(spot.x >> 4), (int16)(spot.y >> 4), 0));
}

TEST_F(SagaIsoTest, TheDragonsRoutesGoInStraightMoves) {
	enterIso(wallLayout());
	Saga::ActorData *dragon = vm()->_actor->actorAt(Saga::kDragonActorIndex);
	iso()->findDragonRoute(dragon, tile(1, 1), tile(6, 6), 1);
	ASSERT_GT(dragon->_walkStepsCount, 0);
	std::vector<std::pair<int, int>> tiles = routeTiles(dragon, tileOf(tile(1, 1)));
	EXPECT_EQ(tileOf(tile(6, 6)), tiles.back());
	for (int i = 0; i < dragon->_walkStepsCount; i++)
		EXPECT_EQ(1, dragon->_tileDirections[i] & 1) << "only u or v moves";
	for (const auto &t : tiles)
		EXPECT_NE(kIsoWall, iso()->getTile((int16)t.first, (int16)t.second, 0));
	// The dragon stays in its part of the map: no route below u 48.
	iso()->findDragonRoute(dragon, Saga::Location(50 * 16, 60 * 16, 0), Saga::Location(30 * 16, 60 * 16, 0), 5);
	// The start is two tiles above the limit and the target, u 30, is well below it, so an
	// unlimited search would cross u 48.
	tiles = routeTiles(dragon, { 50, 60 });
	for (const auto &t : tiles)
		EXPECT_GE(t.first, 48);
}

TEST_F(SagaIsoTest, TheEdgeOfAnEmptyTile) {
	for (bool hole : { false, true }) {
		IsoLayout layout;
		layout.edit = [hole](std::vector<SagaData::IsoTileSpec> &, std::vector<SagaData::IsoPlatformSpec> &p,
		                     std::vector<SagaData::IsoMetaTileSpec> &m) {
			m[0].highestPlatform = m[1].highestPlatform = 6;
			m[0].stack[6] = 0;
			m[1].stack[6] = 1;
			// Platform 1 is on levels 0 and 6 of the special map place, so this one entry opens
			// tile (59, 59) on both.
			if (hole)
				p[1].tiles[3][3] = 0;
		};
		enterIso(layout);
		// Both coordinates are passed in and changed by the call. With the hole at u 59, the
		// search goes from 61 in direction 5, (-1, 0), and ends at 58, the first tile beyond it.
		// Without a hole they keep their values, as does the direction.
		int16 u = 61, v = 59;
		int direction = -1;
		EXPECT_EQ(hole, iso()->findEmptyTileEdge(u, v, direction));
		if (hole) {
			EXPECT_EQ(58, u);
			EXPECT_EQ(59, v);
			EXPECT_EQ(5, direction);
		} else {
			EXPECT_EQ(61, u);
			EXPECT_EQ(-1, direction);
		}
	}
}

TEST_F(SagaIsoTest, RouteStepsAimAtTheNextTilesMiddle) {
	enterIso(IsoLayout());
	Saga::ActorData *a = rif();
	// This point lies in tile (6, 12) but off its middle, (104, 200). The actor never moves here,
	// so each target is worked out from that same tile: direction 1 leads to tile (7, 12), whose
	// middle is 7 * 16 + 8 = 120 and 200.
	a->_location = Saga::Location(100, 200, 0);
	a->_tileDirections = { 1, 5, 0, 3 };
	a->_walkStepsCount = 4;
	a->_walkStepIndex = 0;
	struct Step {
		// The facing is not the tile direction: directions 1 and 3 both give facing 2.
		int x, y, facing;
	} steps[] = { { 120, 200, 2 }, { 88, 200, 6 }, { 120, 216, 0 }, { 104, 184, 2 } };
	for (const Step &s : steps) {
		ASSERT_TRUE(iso()->nextRouteStep(a));
		EXPECT_EQ(s.x, a->_partialTarget.x);
		EXPECT_EQ(s.y, a->_partialTarget.y);
		EXPECT_EQ(s.facing, a->_facingDirection);
	}
	// The four calls have used up _walkStepsCount, so there is no further target.
	EXPECT_FALSE(iso()->nextRouteStep(a));
}

} // End of namespace isomap_path_test
