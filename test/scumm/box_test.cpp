// SCUMM walk boxes: records of every version, point tests and nearest points, scale slots,
// the route table built and read, neighbours, crossing points, and damaged box data.
#include "scumm/actor.h"
#include "scumm/boxes.h"
#include "scumm/resource.h"
#include "support/scumm/boxes.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <vector>

namespace ScummTest {
namespace box_test {

using namespace ScummTestData;

class ScummBoxes : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 144));
		e = startBuilt(game, "monkey2");
		withoutConsole(e);
		e->startScene(1);
		_savedInvalid = Scumm::Actor::kInvalidBox;
	}
	void TearDown() override {
		Scumm::Actor::kInvalidBox = _savedInvalid;
		ScummFixture::TearDown();
	}
	// The boxes as the room's box resource, in the version's form.
	void putBoxes(int version, uint32 features, BoxForm form, const std::vector<BoxSpec> &boxes) {
		e->_version = (uint8)version;
		e->_gameFeatures = features;
		const std::string data = boxData(form, boxes);
		byte *p = e->res.createResource(Scumm::rtMatrix, 2, (uint32)data.size());
		memcpy(p, data.data(), data.size());
		e->res.nukeResource(Scumm::rtMatrix, 1);
	}
	// Four boxes side by side sharing their vertical edges: 0-1-2-3.
	void putChain(int version = 5) {
		putBoxes(version, 0, kBoxesV5,
		         {rectBox(0, 100, 40, 140), rectBox(40, 100, 80, 140), rectBox(80, 100, 120, 140), rectBox(120, 100, 160, 140)});
	}
	Scumm::ScummEngine *e = nullptr;
	byte _savedInvalid = 0;
};

TEST_F(ScummBoxes, EveryRecordLayout) {
	struct Case {
		int version;
		uint32 features;
		BoxForm form;
		bool hasScale;
	};
	const Case cases[] = {
		{2, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, kBoxesV2, false},
		{3, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, kBoxesV3, false},
		{4, Scumm::GF_SMALL_BLOCK_HEADER, kBoxesSmall, true},
		{5, 0, kBoxesV5, true},
		{8, 0, kBoxesV8, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		BoxSpec a = rectBox(16, 20, 64, 40);
		a.lrx = 72; // a trapezium
		a.mask = 3;
		a.flags = 0x25;
		a.scale = 180;
		putBoxes(c.version, c.features, c.form, {rectBox(0, 0, 8, 8), a});
		EXPECT_EQ(e->getNumBoxes(), 2);
		Scumm::BoxCoords b;
		e->getBoxCoordinates(1, &b);
		EXPECT_EQ(b.ul, Common::Point(16, 20));
		EXPECT_EQ(b.ur, Common::Point(64, 20));
		EXPECT_EQ(b.lr, Common::Point(72, 40));
		EXPECT_EQ(b.ll, Common::Point(16, 40));
		EXPECT_EQ(e->getMaskFromBox(1), 3);
		EXPECT_EQ(e->getBoxFlags(1), 0x25);
		EXPECT_EQ(e->getBoxScale(1), c.hasScale ? 180 : 255);
		e->setBoxFlags(1, 0x07);
		EXPECT_EQ(e->getBoxFlags(1), 0x07);
		if (c.version >= 3)
			e->setBoxScale(1, 99);
		if (c.hasScale) {
			EXPECT_EQ(e->getBoxScale(1), 99);
		}
		// Version 4 and older: the count itself names the last box.
		if (c.version <= 4) {
			EXPECT_EQ(e->getBoxFlags(2), 0x07);
		}
	}
	EXPECT_DEATH(e->getBoxFlags(2), "Illegal box 2");
	putBoxes(2, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_OLD_BUNDLE, kBoxesV2, {rectBox(0, 0, 8, 8)});
	EXPECT_DEATH(e->setBoxScale(0, 5), "This should not ever be called!");

	// Version 8 boxes stored upside down and mirrored are put right.
	BoxSpec upside = rectBox(10, 10, 50, 30);
	std::swap(upside.uly, upside.lly);
	std::swap(upside.ury, upside.lry);
	std::swap(upside.ulx, upside.urx);
	std::swap(upside.llx, upside.lrx);
	putBoxes(8, 0, kBoxesV8, {upside});
	Scumm::BoxCoords b;
	e->getBoxCoordinates(0, &b);
	EXPECT_EQ(b.ul, Common::Point(10, 10));
	EXPECT_EQ(b.lr, Common::Point(50, 30));
}

TEST_F(ScummBoxes, PointsInBoxesAndNearestPoints) {
	BoxSpec line = rectBox(100, 50, 100, 50); // a diagonal line from (100, 50) to (140, 90)
	line.lrx = line.llx = 140;
	line.lry = line.lly = 90;
	BoxSpec hidden = rectBox(0, 0, 300, 10);
	hidden.flags = Scumm::kBoxPlayerOnly;
	putBoxes(5, 0, kBoxesV5, {hidden, rectBox(10, 20, 60, 60), line, rectBox(40, 40, 80, 80)});
	struct Case {
		int box, x, y;
		bool inside;
	};
	const Case cases[] = {
		{1, 10, 20, true}, {1, 60, 60, true}, {1, 35, 40, true}, {1, 61, 40, false}, {1, 35, 19, false},
		{2, 120, 70, true}, {2, 121, 70, true}, {2, 128, 70, false},
		{0, 5, 5, false}, // box 0 is no box in this game
	};
	for (const Case &c : cases)
		EXPECT_EQ(e->checkXYInBoxBounds(c.box, c.x, c.y), c.inside) << c.box << " " << c.x << "," << c.y;
	// The highest box first; a visible player-only box ends the search.
	EXPECT_EQ(e->findBoxAt(50, 50), 3);
	EXPECT_EQ(e->findBoxAt(20, 30), 1);
	EXPECT_EQ(e->findBoxAt(200, 5), -1);
	EXPECT_EQ(e->findBoxAt(290, 200), -1);

	int16 x = 0, y = 0;
	EXPECT_EQ(e->getClosestPtOnBox(1, 70, 30, x, y), 100u);
	EXPECT_EQ(x, 60);
	EXPECT_EQ(y, 30);
	EXPECT_TRUE(e->inBoxQuickReject(1, 200, 30, 50));
	EXPECT_FALSE(e->inBoxQuickReject(1, 70, 30, 50));
	EXPECT_EQ(Scumm::squaredDistance(0, 0, 5000, 0), 0xFFFFFFu);
}

TEST_F(ScummBoxes, ScaleSlots) {
	e->setScaleSlot(1, 0, 0, 100, 0, 100, 200);  // by y
	e->setScaleSlot(2, 0, 50, 50, 200, 50, 250); // by x alone
	e->setScaleSlot(3, 0, 0, 10, 100, 100, 30);  // both, averaged
	e->setScaleSlot(4, 5, 5, 1, 5, 5, 2);        // no extent
	struct Case {
		int slot, x, y, scale;
	};
	const Case cases[] = {
		{1, 0, 50, 150}, {1, 0, -40, 100}, {1, 0, 400, 255}, {2, 100, 0, 150}, {3, 50, 50, 20}, {1, 0, -10000, 100},
	};
	for (const Case &c : cases)
		EXPECT_EQ(e->getScaleFromSlot(c.slot, c.x, c.y), c.scale) << c.slot;
	e->setScaleSlot(5, 0, 0, 10, 0, 100, -500);
	EXPECT_EQ(e->getScaleFromSlot(5, 0, 100), 1);
	EXPECT_DEATH(e->getScaleFromSlot(4, 0, 0), "Invalid scale slot 4");

	// A box scale with bit 15 names slot (scale & 0x7FFF) + 1; past the 20 slots it scales
	// nothing.
	BoxSpec slotted = rectBox(0, 0, 100, 100);
	slotted.scale = 0x8000;
	BoxSpec far = slotted;
	far.scale = 0x8000 | 500;
	putBoxes(5, 0, kBoxesV5, {slotted, far});
	EXPECT_EQ(e->getBoxScaleAt(0, 0, 50), 150);
	EXPECT_EQ(e->getBoxScaleAt(1, 0, 50), 255);
	e->_gameFeatures |= Scumm::GF_NO_BOX_SCALING;
	EXPECT_EQ(e->getBoxScaleAt(0, 0, 50), 255);

	// Old save games' 200-entry tables become slots.
	byte *table = e->res.createResource(Scumm::rtScaleTable, 1, 200);
	for (int i = 0; i < 200; i++)
		table[i] = (byte)(50 + i / 2);
	e->convertScaleTableToScaleSlot(1);
	EXPECT_EQ(e->_scaleSlots[0].y1, 0);
	EXPECT_EQ(e->_scaleSlots[0].scale1, 50);
	EXPECT_EQ(e->_scaleSlots[0].y2, 199);
	EXPECT_EQ(e->_scaleSlots[0].scale2, 149);
}

TEST_F(ScummBoxes, TheRouteTable) {
	putChain();
	EXPECT_TRUE(e->areBoxesNeighbours(1, 2));
	EXPECT_FALSE(e->areBoxesNeighbours(1, 3));
	e->createBoxMatrix();
	struct Case {
		int from, to, next;
	};
	// Box 0 is no box in this game: it is never a next hop.
	const Case cases[] = {{1, 3, 2}, {3, 1, 2}, {2, 3, 3}, {2, 2, 2}, {1, 0, -1}, {3, 0, -1}, {0, 2, 2}};
	for (const Case &c : cases)
		EXPECT_EQ(e->getPathToDestBox((byte)c.from, (byte)c.to), c.next) << c.from << " to " << c.to;

	// Small-header games: no box is 255, box 0 is a box.
	Scumm::Actor::kInvalidBox = 255;
	e->createBoxMatrix();
	EXPECT_EQ(e->getPathToDestBox(3, 0), 2);
	EXPECT_EQ(e->getPathToDestBox(1, 0), 0);
	EXPECT_EQ(e->getPathToDestBox(1, 255), -1);
	// Numbers from data and scripts outside the room.
	testing::internal::CaptureStderr();
	EXPECT_EQ(e->getPathToDestBox(1, 9), -1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("getPathToDestBox"), std::string::npos);

	// 64 boxes all in one row: the table holds what they need.
	std::vector<BoxSpec> many;
	for (int i = 0; i < 64; i++)
		many.push_back(rectBox(4 * i, 0, 4 * i + 4, 10));
	putBoxes(5, 0, kBoxesV5, many);
	e->createBoxMatrix();
	EXPECT_EQ(e->getPathToDestBox(0, 63), 1);
	EXPECT_EQ(e->getPathToDestBox(63, 0), 62);
	EXPECT_EQ(e->getPathToDestBox(30, 10), 29);
	many.push_back(rectBox(300, 0, 310, 10));
	putBoxes(5, 0, kBoxesV5, many);
	EXPECT_DEATH(e->createBoxMatrix(), "has 65 walk boxes; at most 64 are possible");

	// A table cut short answers from what it holds.
	putChain();
	Scumm::Actor::kInvalidBox = 255;
	byte *m = e->res.createResource(Scumm::rtMatrix, 1, 5);
	const byte cut[5] = {0xFF, 0, 3, 1, 0xFF};
	memcpy(m, cut, 5);
	EXPECT_EQ(e->getPathToDestBox(0, 2), 1);
	EXPECT_EQ(e->getPathToDestBox(3, 2), -1);
}

// Large rooms' route tables: every next hop is a neighbour one step nearer on a shortest way
// (found here by a search of its own), and the tables' bytes are pinned by their digests.
TEST_F(ScummBoxes, LargeRouteTablesAreShortestWays) {
	struct Layout {
		const char *what;
		std::vector<BoxSpec> boxes;
		uint32 digest[2]; // box 0 a box, box 0 no box
	};
	std::vector<Layout> layouts;
	Layout grid{"an 8 x 8 grid", {}, {0x49584C36, 0x962A75F7}};
	for (int i = 0; i < 64; i++)
		grid.boxes.push_back(rectBox(40 * (i % 8), 16 * (i / 8), 40 * (i % 8) + 40, 16 * (i / 8) + 16));
	layouts.push_back(grid);
	// Rows of boxes of uneven widths, some hidden, some only touching at corners, some apart.
	Layout uneven{"uneven rows with hidden and separate boxes", {}, {0xE98821EC, 0x70BA0428}};
	for (int row = 0; row < 7; row++) {
		int x = row % 2 ? 5 : 0;
		for (int i = 0; i < 9 && uneven.boxes.size() < 60; i++) {
			const int w = 12 + (row * 7 + i * 5) % 23;
			BoxSpec b = rectBox(x, 20 * row, x + w, 20 * row + 20);
			if ((row * 9 + i) % 11 == 4)
				b.flags = Scumm::kBoxInvisible;
			uneven.boxes.push_back(b);
			x += w + ((row + i) % 5 == 0 ? 3 : 0); // a gap now and then
		}
	}
	uneven.boxes.push_back(rectBox(400, 0, 420, 20)); // alone
	uneven.boxes.push_back(rectBox(420, 20, 440, 40)); // its corner only
	uneven.boxes.push_back(rectBox(440, 20, 460, 40));
	layouts.push_back(uneven);

	for (const Layout &l : layouts) {
		for (int noBox = 0; noBox < 2; noBox++) {
			SCOPED_TRACE(testing::Message() << l.what << (noBox ? ", box 0 no box" : ", box 0 a box"));
			putBoxes(5, 0, kBoxesV5, l.boxes);
			Scumm::Actor::kInvalidBox = noBox ? 0 : 255;
			e->createBoxMatrix();
			const byte *m = e->getResourceAddress(Scumm::rtMatrix, 1);
			ASSERT_NE(m, nullptr);
			uint32 digest = 2166136261u;
			for (uint32 i = 0; i < e->getResourceSize(Scumm::rtMatrix, 1); i++)
				digest = (digest ^ m[i]) * 16777619u;
			EXPECT_EQ(digest, l.digest[noBox]) << "0x" << std::hex << digest;
			if (noBox)
				continue;
			const int n = (int)l.boxes.size();
			std::vector<std::vector<bool>> near((size_t)n, std::vector<bool>((size_t)n));
			for (int a = 0; a < n; a++)
				for (int b = 0; b < n; b++)
					near[(size_t)a][(size_t)b] = e->areBoxesNeighbours(a, b);
			for (int to = 0; to < n; to++) {
				// Steps from every box to this one.
				std::vector<int> steps((size_t)n, -1), queue = {to};
				steps[(size_t)to] = 0;
				for (size_t q = 0; q < queue.size(); q++)
					for (int b = 0; b < n; b++)
						if (steps[(size_t)b] < 0 && near[(size_t)queue[q]][(size_t)b]) {
							steps[(size_t)b] = steps[(size_t)queue[q]] + 1;
							queue.push_back(b);
						}
				for (int from = 0; from < n; from++) {
					const int hop = e->getPathToDestBox((byte)from, (byte)to);
					if (from == to)
						continue;
					if (steps[(size_t)from] < 0) {
						EXPECT_EQ(hop, -1) << from << " to " << to;
						continue;
					}
					ASSERT_GE(hop, 0) << from << " to " << to;
					EXPECT_TRUE(near[(size_t)from][(size_t)hop]) << from << " to " << to;
					EXPECT_EQ(steps[(size_t)hop], steps[(size_t)from] - 1) << from << " to " << to;
				}
			}
		}
	}
}

TEST_F(ScummBoxes, NeighboursMustShareMoreThanAPoint) {
	BoxSpec hidden = rectBox(40, 0, 80, 40);
	hidden.flags = Scumm::kBoxInvisible;
	putBoxes(5, 0, kBoxesV5,
	         {rectBox(0, 0, 40, 40), rectBox(40, 40, 80, 80), rectBox(0, 40, 40, 80), hidden, rectBox(40, 20, 40, 20)});
	EXPECT_FALSE(e->areBoxesNeighbours(0, 1)); // corner to corner
	EXPECT_TRUE(e->areBoxesNeighbours(0, 2));  // a shared horizontal edge
	EXPECT_FALSE(e->areBoxesNeighbours(0, 3)); // invisible
	EXPECT_TRUE(e->areBoxesNeighbours(0, 4));  // a single point on the edge counts
}

TEST_F(ScummBoxes, CrossingPoints) {
	putChain();
	Scumm::Actor *a = &e->_actors[1];
	a->_pos = Common::Point(20, 110);
	a->_walkdata.dest = Common::Point(60, 130);
	Common::Point p(-1, -1);
	// Into the final box: the straight line crosses the edge inside it.
	EXPECT_TRUE(a->findPathTowards(0, 1, 1, p));
	EXPECT_EQ(p, Common::Point(-1, -1));
	// Not the final box: the crossing on the shared edge, the actor's y.
	EXPECT_FALSE(a->findPathTowards(0, 1, 3, p));
	EXPECT_EQ(p, Common::Point(40, 110));
	// No shared edge.
	p = Common::Point(-1, -1);
	EXPECT_FALSE(a->findPathTowards(0, 2, 2, p));
	EXPECT_EQ(p, Common::Point(-1, -1));

	// Versions 1 to 3: gates between the boxes.
	Common::Point gateA[2], gateB[2];
	e->getGates(0, 1, gateA, gateB);
	EXPECT_EQ(gateA[0].x, 40);
	EXPECT_EQ(gateB[0].x, 40);
	Common::Point p2, p3;
	a->_walkdata.dest = Common::Point(140, 130);
	a->findPathTowardsOld(0, 1, 3, p2, p3);
	EXPECT_EQ(p3.x, 40);
}

TEST_F(ScummBoxes, DamagedBoxData) {
	// A count past the block: records past its end are none.
	putBoxes(5, 0, kBoxesV5, {rectBox(0, 0, 10, 10)});
	byte *p = e->getResourceAddress(Scumm::rtMatrix, 2);
	p[0] = 9;
	EXPECT_EQ(e->getBoxFlags(3), 0);
	EXPECT_EQ(e->getBoxScale(3), 255);
	Scumm::BoxCoords b;
	e->getBoxCoordinates(3, &b);
	EXPECT_EQ(b.ur, Common::Point(0, 0));
	// Extra flags of boxes the table does not have are refused.
	testing::internal::CaptureStderr();
	e->setBoxFlags(70, 0x8000 | 90);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("setBoxFlags"), std::string::npos);
	e->setBoxFlags(3, 0x4000 | 45);
	EXPECT_EQ(e->_extraBoxFlags[3], 0x4000 | 45);
	// A scale for a box past the block: a warning, nothing written.
	testing::internal::CaptureStderr();
	e->setBoxScale(3, 40);
	e->setBoxScaleSlot(3, 2);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("has no box 3"), std::string::npos);
	// No boxes at all.
	e->res.nukeResource(Scumm::rtMatrix, 2);
	EXPECT_EQ(e->getNumBoxes(), 0);
	EXPECT_EQ(e->getBoxFlags(0), 0);
	EXPECT_EQ(e->findBoxAt(5, 5), -1);
	testing::internal::CaptureStderr();
	e->setBoxScale(0, 40);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("has no box 0"), std::string::npos);
}

} // End of namespace box_test
} // End of namespace ScummTest
