// HE polygons: hit tests on square and concave shapes, slots stored by scripts and erased,
// the room's POLD block (also damaged), and the turned corners used for rotated images.
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/polygons.h"


#include "he_room_fixture.h"

namespace ScummTest {
namespace wiz_polygon_test {

using namespace ScummTestData;

class ScummWizPolygons : public HERoomFixture {};

TEST_F(ScummWizPolygons, PointsInsideOnEdgesAndOutside) {
	enterHE();
	// A square from 10 to 20, and a dart whose notch points at (8, 10).
	wiz().polygonStore(1, false, 10, 10, 20, 10, 20, 20, 10, 20);
	wiz().polygonStore(2, false, 100, 100, 120, 110, 100, 120, 108, 110);
	struct Case {
		int id, x, y;
		bool hit;
	} cases[] = {
	    {1, 15, 15, true},   {1, 15, 10, true},  {1, 20, 15, true},  {1, 15, 20, true},  {1, 10, 15, true},
	    {1, 10, 10, true},   {1, 20, 20, true},  {1, 20, 10, true},  {1, 21, 15, false}, {1, 9, 15, false},
	    {1, 15, 21, false},  {1, 15, 9, false},  {2, 112, 110, true}, {2, 104, 110, false},
	    {2, 104, 103, true}, {2, 102, 103, false}, {2, 104, 117, true}, {2, 102, 117, false},
	    {2, 121, 110, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(wiz().polygonHit(c.id, c.x, c.y), c.hit ? c.id : 0) << c.id << " at " << c.x << ", " << c.y;
		EXPECT_EQ(wiz().polygonHit(0, c.x, c.y), c.hit ? c.id : 0) << "any id at " << c.x << ", " << c.y;
	}
	// A point of one polygon asked of another is no hit.
	EXPECT_EQ(wiz().polygonHit(2, 15, 15), 0);
}

TEST_F(ScummWizPolygons, FirstSlotWinsAndSameIdsAreEachTested) {
	enterHE();
	wiz().polygonStore(7, false, 0, 0, 50, 0, 50, 50, 0, 50);
	wiz().polygonStore(3, false, 10, 10, 40, 10, 40, 40, 10, 40);
	wiz().polygonStore(7, false, 200, 200, 210, 200, 210, 210, 200, 210);
	EXPECT_EQ(wiz().polygonHit(0, 20, 20), 7) << "slot order, not id order";
	EXPECT_EQ(wiz().polygonHit(3, 20, 20), 3);
	EXPECT_EQ(wiz().polygonHit(7, 205, 205), 7) << "the second slot of id 7";
	EXPECT_EQ(wiz().polygonHit(0, 300, 300), 0) << "free slots never match";
}

TEST_F(ScummWizPolygons, SlotsFillUpAndEraseByRange) {
	enterHE();
	for (int i = 1; i <= 200; i++)
		wiz().polygonStore(i, false, 0, 0, 1, 0, 1, 1, 0, 1);
	EXPECT_DEATH(wiz().polygonStore(201, false, 0, 0, 1, 0, 1, 1, 0, 1), "out of polygon slot, max = 200");
	wiz().polygonErase(5, 7);
	for (int id : {4, 5, 6, 7, 8})
		EXPECT_EQ(wiz().polygonDefined(id), id >= 5 && id <= 7 ? 0 : 1) << id;
	// The freed slots take new polygons, and nothing more.
	for (int i = 0; i < 3; i++)
		wiz().polygonStore(300 + i, false, 0, 0, 1, 0, 1, 1, 0, 1);
	EXPECT_EQ(wiz().polygonDefined(302), 1);
	EXPECT_DEATH(wiz().polygonStore(400, false, 0, 0, 1, 0, 1, 1, 0, 1), "out of polygon slot");
}

TEST_F(ScummWizPolygons, RoomPolygonsLoadAndGoWithTheRoom) {
	RoomPolygon door{41, {10, 60, 60, 10}, {10, 10, 90, 90}};
	RoomPolygon window{42, {300, 340, 330, 310}, {20, 25, 60, 55}};
	Scumm::ScummEngine_v71he *e = enterHE(poldBlock({door, window}));
	EXPECT_EQ(wiz().polygonHit(0, 30, 30), 41);
	EXPECT_EQ(wiz().polygonHit(0, 320, 40), 42);
	EXPECT_EQ(wiz().polygonHit(0, 200, 40), 0);
	// A script's polygon outlives the room's.
	wiz().polygonStore(5, false, 500, 300, 520, 300, 520, 320, 500, 320);
	e->clearDrawQueues();
	EXPECT_EQ(wiz().polygonDefined(41), 0);
	EXPECT_EQ(wiz().polygonDefined(42), 0);
	EXPECT_EQ(wiz().polygonHit(0, 510, 310), 5);
}

TEST_F(ScummWizPolygons, DamagedPoldBlocksReadOnlyWhatTheyHold) {
	RoomPolygon a{1, {0, 10, 10, 0}, {0, 0, 10, 10}};
	RoomPolygon b{2, {20, 30, 30, 20}, {0, 0, 10, 10}};
	struct Case {
		const char *what;
		std::string pold;
		bool first, second;
	} cases[] = {
	    {"count larger than the block", poldBlock({a, b}, 5), true, true},
	    {"count of the whole range", poldBlock({a}, 0xFFFFFFFF), true, false},
	    {"second record cut short", block("POLD", le32(2) + polygonRecords({a, b}).substr(0, 60)), true, false},
	    {"count alone", block("POLD", le32(3)), false, false},
	    {"no count", block("POLD", ""), false, false},
	    {"count zero", poldBlock({a, b}, 0), false, false},
	};
	for (const Case &c : cases) {
		enterHE(c.pold);
		EXPECT_EQ(wiz().polygonDefined(1), c.first ? 1 : 0) << c.what;
		EXPECT_EQ(wiz().polygonDefined(2), c.second ? 1 : 0) << c.what;
	}
}

TEST_F(ScummWizPolygons, PolygonsOfOtherThanFourPointsEndTheGame) {
	RoomPolygon tri{1, {0, 10, 10, 0}, {0, 0, 10, 10}, 3};
	EXPECT_DEATH(enterHE(poldBlock({tri})), "Illegal polygon with 3 points");
}

TEST_F(ScummWizPolygons, TurnedCornersAndTheirRectangle) {
	struct Case {
		int angle;
		int x, y; // of the point (10, 4)
	} cases[] = {
	    // Truncated toward zero: cos 90 is not quite 0, so -4 comes out as -3.99... and -3.
	    {0, 10, 4}, {90, -3, 10}, {180, -10, -3}, {270, 3, -10}, {45, 4, 9}, {-90, 4, -10},
	};
	for (const Case &c : cases) {
		Common::Point p(10, 4);
		Scumm::Wiz::polygonRotatePoints(&p, 1, c.angle);
		EXPECT_EQ(p.x, c.x) << c.angle;
		EXPECT_EQ(p.y, c.y) << c.angle;
	}
	Common::Point pts[3] = {Common::Point(-3, 5), Common::Point(7, -2), Common::Point(0, 0)};
	Common::Rect r;
	Scumm::Wiz::polygonCalcBoundBox(pts, 3, r);
	EXPECT_EQ(r.left, -3);
	EXPECT_EQ(r.top, -2);
	EXPECT_EQ(r.right, 8) << "right and bottom lie one past the last point";
	EXPECT_EQ(r.bottom, 6);
}

TEST_F(ScummWizPolygons, MappingOntoAnUndefinedPolygonEndsTheGame) {
	enterHE();
	EXPECT_DEATH(wiz().drawWizPolygon(1, 0, 9, 0, 0, 0, 0), "Polygon 9 is not defined");
}

} // End of namespace wiz_polygon_test
} // End of namespace ScummTest
