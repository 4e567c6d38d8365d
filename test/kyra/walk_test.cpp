// Walking on a built game: step frames and their counters, straight walks, the path finder
// over masks drawn from rectangles, folding of move tables, clicks that walk round walls
// and out through exits, and the special exit list.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra_fixture.h"
#include "support/play_digest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WalkTest : public KyraTest::GameFixture {
protected:
	// Follows a move table from (x, y): every point passes, and the end point.
	bool follow(const int32 *table, int &x, int &y) {
		for (int i = 0; table[i] != 8; ++i) {
			if (table[i] == 9)
				continue;
			_vm->changePosTowardsFacing(x, y, table[i]);
			if (!_vm->lineIsPassable(x, y))
				return false;
		}
		return true;
	}
};

TEST_F(WalkTest, StepFramesCycleWithinTheirRanges) {
	struct Case {
		int frame, facing, want;
	} cases[] = {
		{14, 2, 8},  // raised to 15, the last sideways frame, which wraps
		{15, 2, 10}, // past the range: the first sideways frame + 2
		{20, 2, 10},
		{40, 0, 35}, // north: back to the first up frame
		{34, 4, 29}, // south: back to the first down frame
		{30, 6, 10}, // a down frame walking west: the last up frame, then past the sideways range
	};
	for (const Case &c : cases) {
		placePlayer(100, 100, c.facing, c.frame);
		_vm->setCharacterPosition(0, nullptr);
		EXPECT_EQ(_vm->_currentCharacter->currentAnimFrame, c.want) << c.frame << " facing " << c.facing;
	}
	// Walking east cycles through frames 8 to 14.
	placePlayer(40, 100, 2, 8);
	for (int i = 0; i < 14; ++i) {
		_vm->setCharacterPosition(0, nullptr);
		EXPECT_GE(_vm->_currentCharacter->currentAnimFrame, 8);
		EXPECT_LE(_vm->_currentCharacter->currentAnimFrame, 14);
	}
	EXPECT_EQ(_vm->_currentCharacter->x1, 40 + 14 * 4);
}

TEST_F(WalkTest, StraightStepCountersDecideDiagonalFrames) {
	placePlayer(100, 120, 0, 35);
	for (int i = 0; i < 3; ++i)
		_vm->setCharacterPosition(0, nullptr);
	_vm->_currentCharacter->facing = 1;
	_vm->setCharacterPosition(0, nullptr);
	const int afterFirst = _vm->_currentCharacter->currentAnimFrame;
	EXPECT_GE(afterFirst, 35) << "the first north-east step after three north steps uses the north frames";
	EXPECT_LE(afterFirst, 40);
	_vm->setCharacterPosition(0, nullptr);
	EXPECT_LE(_vm->_currentCharacter->currentAnimFrame, 15) << "the counters were cleared";
	// Characters past the frame tables step without reading past them.
	for (int character = 5; character < Kyra::KyraEngine::kNumCharacters; ++character) {
		Kyra::Character &ch = _vm->_characterList[character];
		ch.sceneId = _vm->_currentCharacter->sceneId;
		ch.facing = 0;
		for (int i = 0; i < 4; ++i)
			_vm->setCharacterPosition(character, nullptr);
		EXPECT_EQ(ch.currentAnimFrame, 0) << character;
	}
}

TEST_F(WalkTest, NonPlayerElsewhereMovesWithoutFrames) {
	Kyra::Character &npc = _vm->_characterList[2];
	npc.sceneId = 30;
	npc.x1 = 100;
	npc.y1 = 100;
	npc.facing = 3;
	npc.currentAnimFrame = 77;
	EXPECT_EQ(_vm->setCharacterPosition(2, nullptr), 0);
	EXPECT_EQ(npc.x1, 104);
	EXPECT_EQ(npc.y1, 102);
	EXPECT_EQ(npc.currentAnimFrame, 77);
}

TEST_F(WalkTest, StraightWalks) {
	placePlayer(100, 100, 0);
	_vm->moveCharacterToPos(0, 0, 100, 110);
	EXPECT_EQ(_vm->_currentCharacter->y1, 100) << "a target below a north walk is not walked to";
	_vm->moveCharacterToPos(0, 0, 100, 94);
	EXPECT_EQ(_vm->_currentCharacter->y1, 94) << "three steps of 2";
	_vm->moveCharacterToPos(0, 2, 121, 94);
	EXPECT_EQ(_vm->_currentCharacter->x1, 120) << "the target is rounded down to a multiple of 4";
	EXPECT_EQ(_vm->_timers[19].active, 1) << "the timers run again afterwards";
	// A straight walk to a point far off the screen stops after crossing it.
	_vm->moveCharacterToPos(0, 2, 30000, 94);
	EXPECT_LT(_vm->_currentCharacter->x1, 2000);
}

// A straight walk waits each step on the game timers: every timer's next run and count, the
// time the walk took and where it ended are as they were when this was taken.
TEST_F(WalkTest, StraightWalksRunTheTimersAsBefore) {
	placePlayer(100, 100, 2);
	const uint32 start = _system.getMillis();
	_vm->moveCharacterToPos(0, 2, 180, 100);
	_vm->moveCharacterToPos(0, 4, 180, 120);
	std::vector<int> state = {(int)(_system.getMillis() - start), _vm->_currentCharacter->x1, _vm->_currentCharacter->y1};
	for (const Kyra::Timer &t : _vm->_timers)
		state.insert(state.end(), {(int)(t.nextRun - start), (int)t.countdown, t.active});
	const uint64_t digest = TestSupport::PlayDigest::ofNumbers(state);
	EXPECT_EQ(0x461ddbe37d50751bULL, digest) << std::hex << digest << std::dec << " after " << state[0] << " ms";
}

TEST_F(WalkTest, FacingsFromPointToPoint) {
	struct Case {
		int toX, toY, facing;
	} cases[] = {{140, 100, 0}, {140, 80, 1}, {100, 60, 2}, {60, 80, 3}, {60, 100, 4}, {60, 120, 5}, {100, 140, 6},
	             {140, 120, 7}, {100, 100, 1}};
	for (const Case &c : cases)
		EXPECT_EQ(_vm->getFacingFromPointToPoint(100, 100, c.toX, c.toY), c.facing) << c.toX << "," << c.toY;
}

TEST_F(WalkTest, MoveTablesFold) {
	struct Case {
		std::vector<int32> table;
		int moves;
		std::vector<int32> after;
	} cases[] = {
		{{0, 4, 8}, 0, {9, 9, 8}},       // east then west cancels
		{{0, 2, 8}, 1, {1, 9, 8}},       // east then north: north-east
		{{0, 0, 4, 8}, 1, {0, 9, 9, 8}}, // the cancelled pair leaves one move
		{{0, 0, 8}, 2, {0, 0, 8}},
		{{6, 2, 0, 8}, 1, {9, 9, 0, 8}},
		{{8}, 0, {8}},
		{{3, 8}, 1, {3, 8}},
	};
	for (const Case &c : cases) {
		std::vector<int32> table = c.table;
		EXPECT_EQ(_vm->getMoveTableSize(table.data()), c.moves);
		EXPECT_EQ(table, c.after);
	}
}

TEST_F(WalkTest, FindWayOverMasks) {
	int32 table[Kyra::KyraEngine::kMoveTableSize + 1];
	// After rounding the start is the target: an empty table.
	EXPECT_EQ(_vm->findWay(101, 101, 102, 100, table, 150), 0);
	EXPECT_EQ(table[0], 8);

	// Open ground: a straight line.
	int x = 40, y = 60;
	EXPECT_EQ(_vm->findWay(x, y, 120, 60, table, 150), 20);
	ASSERT_TRUE(follow(table, x, y));
	EXPECT_EQ(x, 120);
	EXPECT_EQ(y, 60);

	// A wall across the line: the way goes round it and every point is walkable.
	wall(150, 70, 170, 120);
	x = 100;
	y = 100;
	const int moves = _vm->findWay(x, y, 220, 100, table, 150);
	ASSERT_GT(moves, 30);
	ASSERT_LT(moves, 32000);
	ASSERT_TRUE(follow(table, x, y));
	EXPECT_EQ(x, 220);
	EXPECT_EQ(y, 100);

	// A detour longer than the moves the table has left is no way; the smallest table
	// that takes the whole way gives the same way.
	int smallest = moves;
	while (smallest < 150 && _vm->findWay(100, 100, 220, 100, table, smallest) == 32000)
		++smallest;
	EXPECT_EQ(50, smallest);
	EXPECT_EQ(_vm->findWay(100, 100, 220, 100, table, smallest), moves);
	EXPECT_EQ(_vm->findWay(100, 100, 220, 100, table, smallest - 1), 32000);

	// A target inside an obstacle the line never leaves: the table ends before it.
	wall(260, 40, 300, 130);
	x = 200;
	y = 100;
	EXPECT_LT(_vm->findWay(x, y, 280, 100, table, 150), 32000);
	ASSERT_TRUE(follow(table, x, y));
	EXPECT_LT(x, 260);
	EXPECT_EQ(y, 100);

	// More moves than the table takes; exactly as many fill it.
	openMask();
	EXPECT_EQ(_vm->findWay(40, 60, 120, 60, table, 19), 32000);
	EXPECT_EQ(_vm->findWay(40, 60, 120, 60, table, 20), 20);
	EXPECT_EQ(table[20], 8);

	// A walled-in target cannot be reached.
	wall(180, 60, 240, 62);
	wall(180, 90, 240, 92);
	wall(180, 60, 182, 92);
	wall(238, 60, 240, 92);
	EXPECT_EQ(_vm->findWay(100, 76, 208, 76, table, 150), 32000);
}

TEST_F(WalkTest, ClickBesideThePlayerDoesNotWalk) {
	placePlayer(100, 100);
	EXPECT_EQ(_vm->handleSceneChange(103, 101, 1), 0);
	EXPECT_EQ(_vm->_currentCharacter->x1, 100);
	EXPECT_EQ(_vm->_movFacingTable[0], 8);
}

TEST_F(WalkTest, ClickBeyondAWallWalksRoundIt) {
	wall(150, 80, 170, 120);
	placePlayer(120, 100);
	const uint32 start = _system.getMillis();
	EXPECT_EQ(_vm->handleSceneChange(200, 100, 1), 0) << "the walk stays in the room";
	EXPECT_EQ(_vm->_currentCharacter->x1, 200);
	EXPECT_EQ(_vm->_currentCharacter->y1, 100);
	EXPECT_EQ(_vm->_currentCharacter->currentAnimFrame, 7) << "frame reset at the end";
	// Each step waits the player's movement delay (timer 5, 5 ticks of 20 ms).
	const uint32 steps = (uint32)(_vm->_currentCharacter->x1 - 120) / 4;
	EXPECT_GE(_system.getMillis() - start, steps * 100);
}

TEST_F(WalkTest, ExitEdgeEntersTheNextRoomWalkingIn) {
	placePlayer(100, 100);
	// Room 5's west exit is room 4.
	EXPECT_EQ(_vm->handleSceneChange(5, 100, 1), 1);
	EXPECT_EQ(_vm->_currentRoom, 4);
	EXPECT_EQ(_vm->_currentCharacter->sceneId, 4);
	EXPECT_EQ(_vm->_currentCharacter->facing, 6);
	// Walking in from the east the player ends at the room's east entry point.
	EXPECT_LE(_vm->_currentCharacter->x1, 304);
	EXPECT_GE(_vm->_currentCharacter->x1, 280);
}

TEST_F(WalkTest, SpecialExitListTakesThePlayerOut) {
	placePlayer(100, 100, 2);
	static const int16 kList[11] = {90, 90, 110, 110, 2, 9, 150, 110, 0, 0, -1};
	memcpy(_vm->_specialExitList, kList, sizeof(kList));
	_vm->_exitList = _vm->_specialExitList;
	EXPECT_EQ(_vm->changeScene(2), 1);
	EXPECT_EQ(_vm->_currentRoom, 9);
	EXPECT_EQ(_vm->_currentCharacter->x1, 148) << "entered at the list's point, rounded";
	EXPECT_EQ(_vm->_currentCharacter->y1, 110);
}

TEST_F(WalkTest, FlagTwoThirtyNineInRoomFiveWalksEverywhere) {
	wall(0, 0, 319, 199);
	_vm->setGameFlag(239);
	EXPECT_TRUE(_vm->lineIsPassable(100, 100));
	placePlayer(8, 100, 6);
	EXPECT_EQ(_vm->changeScene(6), 0) << "no exit is taken";
	_vm->resetGameFlag(239);
	EXPECT_FALSE(_vm->lineIsPassable(100, 100));
	// Points off the page are blocked.
	openMask();
	EXPECT_FALSE(_vm->lineIsPassable(100, 138));
	EXPECT_FALSE(_vm->isDropable(-50, 100)) << "a drop spot off the page";
	EXPECT_FALSE(_vm->isDropable(100, 0));
}

} // End of anonymous namespace
