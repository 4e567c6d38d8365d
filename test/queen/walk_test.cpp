// Path finding through a room's areas, walking frames, and Joe and a person walking.
#include "queen/walk.h"

#include "queen/bankman.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"

#include "script_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

// Room 1's areas: 1 the start, 2 a dead end above it, 3 the middle, 4 the target, 5 on
// its own. Neighbour masks: area i is bit (5 - i).
World walkWorld() {
	World w = smallWorld();
	w.rooms[0].areas = {
		{ 8 | 4, 0, 100, 99, 149, 100, 100, 0 },  // 1: areas 2 and 3
		{ 16, 0, 50, 99, 99, 100, 100, 0 },       // 2: area 1 only
		{ 16 | 2, 100, 100, 199, 149, 100, 100, 0 }, // 3: areas 1 and 4
		{ 4, 200, 100, 299, 149, 100, 100, 0 },   // 4: area 3
		{ 0, 400, 100, 499, 149, 100, 100, 0 },   // 5: none
	};
	// a name of the walking table, so the guard walks with frames of his own
	w.aName = { "GUARDS" };
	return w;
}

class QueenWalk : public ::testing::Test {
protected:
	void make(const World &w) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(w, "CEM10");
		e["GUARD.ACT"] = sameFrames(8, 14, 30, 220);
		folder.reset(new GameFolder(e));
		harness.reset(new EngineHarness(folder->dir.path()));
		logic()->start();
		logic()->entryObj(1);
		vm()->mainLoopStep();
	}
	void SetUp() override { make(walkWorld()); }
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }
	Queen::Walk *walk() { return vm()->walk(); }
	Queen::BobSlot *joe() { return vm()->graphics()->bob(0); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenWalk, NearestAreaAndRecalibration) {
	walk()->resetWalkData();
	struct Case {
		int16 x, y;
		bool recalibrate;
		uint16 area;
		int16 rx, ry;
	} cases[] = {
		{ 250, 120, true, 4, 250, 120 }, // inside
		{ 250, 10, true, 4, 250, 100 },  // above area 4: pulled into its box
		{ 250, 10, false, 4, 250, 10 },  // a start is left where it is
		{ 345, 160, true, 4, 299, 149 }, // between 4 and 5, nearer 4
		{ 350, 160, true, 5, 400, 149 }, // 50 from area 5, 51 from area 4
		{ 120, 60, true, 2, 99, 60 },    // beside the dead end
	};
	for (const Case &c : cases) {
		int16 x = c.x, y = c.y;
		EXPECT_EQ(c.area, walk()->findAreaPosition(&x, &y, c.recalibrate)) << c.x << "," << c.y;
		EXPECT_EQ(c.rx, x) << c.x << "," << c.y;
		EXPECT_EQ(c.ry, y) << c.x << "," << c.y;
	}
}

TEST_F(QueenWalk, PathBacktracksOutOfADeadEnd) {
	walk()->resetWalkData();
	ASSERT_TRUE(walk()->calcPath(1, 4));
	ASSERT_EQ(3, walk()->areaListCount());
	EXPECT_EQ(1, walk()->areaList(1));
	EXPECT_EQ(3, walk()->areaList(2));
	EXPECT_EQ(4, walk()->areaList(3));
	// every way struck
	walk()->resetWalkData();
	EXPECT_FALSE(walk()->calcPath(1, 5));
	EXPECT_EQ(0, walk()->areaListCount());
}

TEST_F(QueenWalk, StepsCrossFromAreaToArea) {
	walk()->resetWalkData();
	ASSERT_TRUE(walk()->calc(1, 4, 50, 120, 250, 120));
	ASSERT_EQ(3, walk()->walkDataCount());
	struct Step {
		int16 dx, dy;
		uint16 area;
	} steps[] = { { 49, 0, 1 }, { 100, 0, 3 }, { 51, 0, 4 } };
	for (int i = 0; i < 3; ++i) {
		EXPECT_EQ(steps[i].dx, walk()->walkData(i + 1).dx) << i;
		EXPECT_EQ(steps[i].dy, walk()->walkData(i + 1).dy) << i;
		EXPECT_EQ(steps[i].area, walk()->walkData(i + 1).areaNum) << i;
	}
	// one area: one step; no distance: none
	walk()->resetWalkData();
	ASSERT_TRUE(walk()->calc(4, 4, 210, 110, 280, 140));
	EXPECT_EQ(1, walk()->walkDataCount());
	walk()->resetWalkData();
	ASSERT_TRUE(walk()->calc(4, 4, 210, 110, 210, 110));
	EXPECT_EQ(0, walk()->walkDataCount());
	EXPECT_EQ(100, Queen::Walk::crossing(0, 99, 100, 199, 100));
	EXPECT_EQ(99, Queen::Walk::crossing(0, 99, 100, 199, 50));
}

TEST_F(QueenWalk, JoeWalksAlongThePath) {
	joe()->curPos(50, 120);
	EXPECT_EQ(0, walk()->moveJoe(0, 250, 120, false));
	EXPECT_EQ(250, joe()->x);
	EXPECT_EQ(120, joe()->y);
	EXPECT_FALSE(joe()->moving);
	EXPECT_FALSE(joe()->animating);
	EXPECT_EQ(Queen::DIR_RIGHT, logic()->joeFacing());
	// a direction turns him at the end
	EXPECT_EQ(0, walk()->moveJoe(Queen::DIR_FRONT, 240, 130, false));
	EXPECT_EQ(Queen::DIR_FRONT, logic()->joeFacing());
	EXPECT_EQ(Queen::JWM_MOVE, logic()->joeWalk());
}

TEST_F(QueenWalk, UnreachableTargetMakesJoeSaySo) {
	joe()->curPos(50, 120);
	TraceCapture trace;
	EXPECT_EQ(-1, walk()->moveJoe(0, 450, 120, false));
	const std::vector<std::string> said = trace.sentences();
	ASSERT_EQ(1u, said.size());
	EXPECT_EQ("Response 4", said[0]);
	EXPECT_EQ(50, joe()->x);
}

TEST_F(QueenWalk, SpecialAreaStopsJoeAndHandsOver) {
	World w = walkWorld();
	w.rooms[0].areas[3][0] = -4; // area 4 is special
	make(w);
	joe()->curPos(50, 120);
	logic()->newRoom(2);
	EXPECT_EQ(-2, walk()->moveJoe(0, 250, 120, false));
	EXPECT_LE(joe()->x, 199); // he stopped before it
	EXPECT_EQ(0, logic()->newRoom());
}

TEST_F(QueenWalk, WalkingFramesFollowTheDirectionAndThePerspective) {
	World w = walkWorld();
	w.rooms[0].areas[0][5] = 50; // area 1 grows from 50 % at the top
	w.rooms[0].areas[2][5] = 100;
	w.rooms[0].areas[2][6] = 50; // area 3 shrinks towards its bottom
	make(w);
	struct Case {
		uint16 area;
		int16 x, y, tx, ty;
		int16 first, last;
		uint16 facing;
	} cases[] = {
		{ 1, 80, 140, 20, 130, 11, 18, Queen::DIR_LEFT },   // mostly sideways
		{ 1, 50, 140, 55, 105, 25, 30, Queen::DIR_BACK },   // up, away
		{ 1, 50, 105, 55, 140, 19, 24, Queen::DIR_FRONT },  // down, closer
		{ 3, 150, 140, 152, 105, 19, 24, Queen::DIR_FRONT }, // up in a shrinking area
		{ 4, 210, 140, 212, 105, 25, 30, Queen::DIR_BACK },  // flat area: |dy| alone
	};
	for (const Case &c : cases) {
		walk()->resetWalkData();
		ASSERT_TRUE(walk()->calc(c.area, c.area, c.x, c.y, c.tx, c.ty));
		walk()->animateJoePrepare();
		const Queen::WalkAnim &a = walk()->walkData(1).anim;
		EXPECT_EQ(c.first, a.firstFrame) << c.x << "," << c.y;
		EXPECT_EQ(c.last, a.lastFrame) << c.x << "," << c.y;
		EXPECT_EQ(c.facing, a.facing) << c.x << "," << c.y;
	}
}

TEST_F(QueenWalk, PersonWalksWithTheRowOfTheirName) {
	EXPECT_STREQ("SPARKY", Queen::Walk::findMovePersonData("sparky")->name);
	EXPECT_STREQ("*", Queen::Walk::findMovePersonData("NOBODY")->name);
	EXPECT_EQ(1, Queen::Walk::findMovePersonData("Guards")->walkRight1);

	// the guard of room 1 (bob 1, bank 10) walks left to the middle area
	Queen::Person p;
	ASSERT_TRUE(logic()->initPerson(3, "", false, p));
	Queen::BobSlot *bob = vm()->graphics()->bob(1);
	bob->curPos(250, 120);
	const uint16 slot = vm()->graphics()->numFrames();
	EXPECT_EQ(0, walk()->movePerson(&p, 150, 130, slot, -4));
	EXPECT_EQ(150, bob->x);
	EXPECT_EQ(130, bob->y);
	EXPECT_FALSE(bob->animating);
	EXPECT_TRUE(bob->xflip);
	EXPECT_EQ(32, bob->frameNum);
	EXPECT_EQ(-3, logic()->objectData(3)->image);
	// the walking frames 1..6 of the bank went to the free slots
	EXPECT_NE(nullptr, vm()->bankMan()->frameSlot(slot + 5).data);

	// no way there: only the result says so, and he stands at the target
	EXPECT_EQ(-1, walk()->movePerson(&p, 450, 120, slot, -4));
	EXPECT_EQ(0, walk()->movePerson(&p, 0, 0, slot, -4));
}
