// Zones of the room and the panel, areas, object numbers and scale.
#include "queen/grid.h"

#include "queen/display.h"
#include "queen/logic.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;
using namespace Queen;

namespace {

class QueenGrid : public ::testing::Test {
protected:
	void SetUp() override {
		World w = smallWorld();
		// room 1's second area holds the lamp (object 2)
		w.rooms[0].areas[1][7] = 2;
		folder.reset(new GameFolder(smallWorldEntries(w, "CEM10")));
		harness.reset(new EngineHarness(folder->dir.path()));
		grid()->setupNewRoom(1, harness->engine->logic()->roomData(1));
		grid()->setupPanel();
	}
	void TearDown() override {
		harness.reset();
		folder.reset();
	}
	Grid *grid() { return harness->engine->grid(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenGrid, PanelZones) {
	struct {
		int x, y;
		Verb verb;
	} cases[] = {
		{ 0, 150, VERB_NONE },     // panel line 0: the buttons start at line 10
		{ 0, 160, VERB_OPEN },     { 19, 199, VERB_OPEN },  { 20, 160, VERB_CLOSE }, { 60, 170, VERB_GIVE },
		{ 80, 170, VERB_LOOK_AT }, { 100, 170, VERB_PICK_UP }, { 120, 170, VERB_TALK_TO }, { 159, 199, VERB_USE },
		{ 170, 160, VERB_SCROLL_UP }, { 170, 180, VERB_SCROLL_DOWN }, { 180, 160, VERB_DIGIT_1 },
		{ 249, 199, VERB_DIGIT_2 }, { 284, 160, VERB_DIGIT_3 }, { 320, 199, VERB_DIGIT_4 }, { 100, 100, VERB_NONE },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.verb, grid()->findVerbUnderCursor((int16)c.x, (int16)c.y)) << c.x << "," << c.y;
}

TEST_F(QueenGrid, RoomZonesAndAreas) {
	// objects first: the lowest zone wins where boxes overlap
	EXPECT_EQ(1, grid()->findZoneForPos(GS_ROOM, 100, 100));
	EXPECT_EQ(1, grid()->findZoneForPos(GS_ROOM, 120, 125)); // edges are inside
	EXPECT_EQ(0, grid()->findZoneForPos(GS_ROOM, 121, 50));
	EXPECT_EQ(4, grid()->findZoneForPos(GS_ROOM, 300, 120)); // area 1
	EXPECT_EQ(1, grid()->findAreaForPos(GS_ROOM, 300, 120));
	EXPECT_EQ(5, grid()->findZoneForPos(GS_ROOM, 20, 20));
	// an area's object, relative to the room; other areas have none
	EXPECT_EQ(2, grid()->findObjectNumber(5));
	EXPECT_EQ(0, grid()->findObjectNumber(4));
	EXPECT_EQ(3, grid()->findObjectNumber(3));
	// the pointer: nothing on the panel, the scroll added in the room
	EXPECT_EQ(0, grid()->findObjectUnderCursor(100, 150));
	harness->engine->display()->setHorizontalScroll(200);
	EXPECT_EQ(4, grid()->findObjectUnderCursor(100, 120));
	harness->engine->display()->setHorizontalScroll(0);
	EXPECT_EQ(1, grid()->findObjectUnderCursor(100, 100));
}

TEST_F(QueenGrid, DeletedObjectsGetNoZone) {
	harness->engine->logic()->objectData(2)->name = 0;
	grid()->setupNewRoom(1, harness->engine->logic()->roomData(1));
	EXPECT_FALSE(grid()->zoneValid(GS_ROOM, 2));
	EXPECT_TRUE(grid()->zoneValid(GS_ROOM, 1));
	EXPECT_DEATH(grid()->zone(GS_ROOM, 2), "zs->valid");
	grid()->clear(GS_ROOM);
	EXPECT_EQ(0, grid()->findZoneForPos(GS_ROOM, 100, 100));
}

TEST_F(QueenGrid, Scale) {
	// area 1: 50 % at line 100, 100 % at line 149
	EXPECT_EQ(50, grid()->findScale(300, 100));
	EXPECT_EQ(50 + (24 * 100 / 49) * 50 / 100, grid()->findScale(300, 124));
	EXPECT_EQ(100, grid()->findScale(300, 149));
	// outside every area
	EXPECT_EQ(100, grid()->findScale(100, 60));
	Area flat;
	flat.box = Box(0, 10, 10, 10);
	flat.topScaleFactor = 30;
	flat.bottomScaleFactor = 60;
	EXPECT_EQ(100, flat.calcScale(10));
	Area zero;
	zero.box = Box(0, 0, 10, 10);
	EXPECT_EQ(100, zero.calcScale(5)); // 0 % counts as 100
	Area down;
	down.box = Box(0, 0, 10, 100);
	down.topScaleFactor = 100;
	down.bottomScaleFactor = 20;
	EXPECT_EQ(60, down.calcScale(50));
}

TEST_F(QueenGrid, ZoneBeyondTheRoomsAreasIsNoArea) {
	// the journal's zones outlive it until the room is set up again; one of them under
	// Joe made a walk index past the room's areas
	grid()->setZone(GS_ROOM, 20, 290, 40, 310, 60);
	ASSERT_EQ(20, grid()->findZoneForPos(GS_ROOM, 300, 50));
	EXPECT_EQ(0, grid()->findAreaForPos(GS_ROOM, 300, 50));
	EXPECT_EQ(2, grid()->findAreaForPos(GS_ROOM, 20, 20)); // the last area is still one
}
