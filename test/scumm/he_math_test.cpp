// Humongous 9.0 and 10.0 math: trigonometry in fixed point, the square-root rule, angles,
// distances, segment intersections and the overlap tests of shapes and sprites, called
// directly and run as scripts through both opcode tables.
#include "scumm/resource.h"
#include "scumm/sprite_he.h"
#include "support/scumm/wiz.h"

#include "he_table_fixture.h"

#include <climits>
#include <cstring>
#include <vector>

namespace ScummTest {
namespace he_math_test {

using namespace ScummTestData;

class HEMath : public HETableFixture {
protected:
	Scumm::ScummEngine_v90he *start90() { return startTable("baseball", 90, {}, 16, 10); }

	// Pushes the operands, runs the handler on the code bytes and pops its result.
	template <class Engine>
	int run(Engine *e, void (Engine::*handler)(), std::initializer_list<int> operands, const std::string &code = "") {
		pushAll(e, operands);
		feed(e, code);
		(e->*handler)();
		return e->pop();
	}
};

// ---- trigonometry and roots ----

TEST_F(HEMath, SineAndCosineTruncateTheirFixedPoint) {
	struct Case {
		int angle, sine, cosine;
	};
	// sin 30 lies just below one half; truncation, not rounding, keeps 49999.
	const Case cases[] = {
	    {0, 0, 100000},      {30, 49999, 86602},   {45, 70710, 70710},   {60, 86602, 50000},
	    {90, 100000, 0},     {180, 0, -100000},    {270, -100000, 0},    {-30, -49999, 86602},
	    {390, 49999, 86602}, {-90, -100000, 0},
	};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.angle);
		EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_sin, {c.angle}), c.sine);
		EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_cos, {c.angle}), c.cosine);
	}
}

TEST_F(HEMath, SquareRootIsOfTheValuePlusOneBelowTwoTheValue) {
	const int cases[][2] = {{-5, -5}, {INT_MIN, INT_MIN}, {0, 0}, {1, 1}, {2, 1}, {3, 2},
	                        {8, 3},   {15, 4},            {24, 5}, {99, 10}, {100, 10}, {INT_MAX, 46340}};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const auto &c : cases)
		EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_sqrt, {c[0]}), c[1]) << c[0];
}

TEST_F(HEMath, AnglesAreWholeDegreesFromZeroTo359) {
	struct Case {
		int x, y, angle;
	};
	const Case cases[] = {
	    {0, 0, 0},     {1, 0, 0},   {-1, 0, 180}, {0, 1, 90},  {0, -1, 270}, {1, 1, 45},
	    {-1, -1, 225}, {100000, -1, 0}, // just below 0 degrees truncates to 0, not 359
	    {1, -1000, 271},                // -89.9 truncates toward zero
	    {3, 4, 53},
	};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_atan2, {c.x, c.y}), c.angle);
		// The same vector between two points anywhere.
		EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_getSegmentAngle, {-7, 12, c.x - 7, c.y + 12}), c.angle);
	}
	// Differences past 32 bits do not wrap into the opposite direction.
	EXPECT_EQ(run(e, &Scumm::ScummEngine_v90he::o90_getSegmentAngle, {INT_MIN, 0, INT_MAX, 0}), 0);
}

// ---- distances ----

TEST_F(HEMath, DistancesTakeTheSquareRootRuleOfTheSquaredDifferences) {
	struct Case {
		int sub;
		std::vector<int> points; // as pushed: the first point, then the second
		int distance;
	};
	const Case cases[] = {
	    {23, {0, 0, 3, 4}, 5}, // sqrt(26)
	    {28, {0, 0, 3, 4}, 5},
	    {23, {7, 7, 7, 7}, 0},
	    {23, {0, 0, 1, 0}, 1},
	    {23, {5, -2, -1, 6}, 10},
	    {24, {0, 0, 0, 1, 2, 2}, 3}, // sqrt(10)
	    {29, {1, 1, 1, 1, 1, 1}, 0},
	    // 5e9 leaves 32 bits: the sum is kept in 64.
	    {23, {0, 0, 50000, 50000}, 70710},
	    {24, {0, 0, 0, 40000, 40000, 40000}, 69282},
	    // As far apart as script values go: held at the largest result.
	    {23, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX},
	};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sub << " to " << c.distance);
		e->push(1234); // below the operands: left alone
		for (int v : c.points)
			e->push(v);
		feed(e, std::string(1, (char)c.sub));
		e->o90_getDistanceBetweenPoints();
		EXPECT_EQ(e->pop(), c.distance);
		EXPECT_EQ(e->pop(), 1234);
	}
	e->push(0);
	feed(e, std::string(1, (char)25));
	EXPECT_DEATH(e->o90_getDistanceBetweenPoints(), "o90_getDistanceBetweenPoints: Unknown case 25");
}

// ---- intersections ----

TEST_F(HEMath, LinesIntersectionGivesTheKindAndThePoint) {
	struct Case {
		const char *name;
		int a[4], b[4]; // x1, y1, x2, y2 each
		int result, x, y;
	};
	const Case cases[] = {
	    {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, 1, 5, 5},
	    {"meeting at an end", {0, 0, 10, 0}, {10, 0, 10, 10}, 1, 10, 0},
	    {"crossing between pixels rounds half up", {0, 0, 3, 1}, {0, 1, 3, 0}, 1, 2, 1},
	    {"negative half rounds toward zero", {0, 0, -3, -1}, {0, -1, -3, 0}, 1, -1, 0},
	    {"lines crossing past the ends", {0, 0, 1, 1}, {0, 10, 10, 0}, 0, 0, 0},
	    {"parallel", {0, 0, 10, 0}, {0, 5, 10, 5}, 0, 0, 0},
	    {"collinear apart: the middle of B", {0, 0, 2, 2}, {5, 5, 9, 9}, 2, 7, 7},
	    {"collinear overlapping", {0, 0, 8, 0}, {2, 0, 5, 0}, 2, 3, 0},
	    {"collinear negative: the halves are absolute", {0, 0, -2, -2}, {-3, -3, -6, -6}, 2, 4, 4},
	    {"one point on B's line past its end", {20, 20, 20, 20}, {0, 0, 10, 10}, 1, 20, 20},
	    {"one point off B's line", {20, 21, 20, 21}, {0, 0, 10, 10}, 0, 0, 0},
	    {"one point on a vertical B", {5, 3, 5, 3}, {5, 0, 5, 10}, 1, 5, 3},
	    {"one point past a vertical B", {5, 11, 5, 11}, {5, 10, 5, 0}, 0, 0, 0},
	    {"B a point on A", {0, 0, 6, 6}, {3, 3, 3, 3}, 1, 3, 3},
	    {"B a point on a vertical A", {2, 8, 2, 1}, {2, 4, 2, 4}, 1, 2, 4},
	    {"the same point twice", {4, 4, 4, 4}, {4, 4, 4, 4}, 1, 4, 4},
	    {"two different points", {4, 4, 4, 4}, {4, 5, 4, 5}, 0, 0, 0},
	};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		e->writeVar(100, 99);
		e->writeVar(101, 99);
		pushAll(e, {c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]});
		feed(e, le16(100) + le16(101));
		e->o90_getLinesIntersectionPoint();
		EXPECT_EQ(e->pop(), c.result);
		// Written whatever the result: no crossing leaves 0, 0.
		EXPECT_EQ(e->readVar(100), c.x);
		EXPECT_EQ(e->readVar(101), c.y);
	}
}

// ---- overlap tests ----

// One question: the type, list A and list B, and the answer.
struct OverlapCase {
	const char *name;
	int type;
	std::initializer_list<int> a, b;
	int answer;
};

class HEOverlap : public HEMath {
protected:
	// Type, then list B, then list A: the order the script pushes them.
	int overlap(Scumm::ScummEngine_v90he *e, int type, std::initializer_list<int> a, std::initializer_list<int> b) {
		e->push(type);
		pushAll(e, b);
		e->push((int)b.size());
		pushAll(e, a);
		e->push((int)a.size());
		e->o90_getPolygonOverlap();
		return e->pop();
	}
};

TEST_F(HEOverlap, RectanglesCirclesAndPolygons) {
	const OverlapCase cases[] = {
	    {"point on the rectangle's far corner", 1, {0, 0, 10, 10}, {10, 10}, 1},
	    {"point right of it", 1, {0, 0, 10, 10}, {11, 5}, 0},
	    {"point above it", 1, {0, 0, 10, 10}, {5, -1}, 0},
	    {"rectangles sharing a corner pixel", 3, {0, 0, 10, 10}, {10, 10, 20, 20}, 1},
	    {"rectangles side by side", 3, {0, 0, 10, 10}, {11, 0, 20, 10}, 0},
	    {"rectangle inside another", 3, {0, 0, 10, 10}, {2, 2, 3, 3}, 1},
	    {"circles closer than both radii", 4, {0, 0, 10}, {5, 0, 10}, 1},
	    {"circles as far as one radius", 4, {0, 0, 10}, {5, 0, 5}, 0},
	    {"point in a triangle", 5, {0, 0, 10, 0, 0, 10}, {2, 2}, 1},
	    {"point past the triangle's long side", 5, {0, 0, 10, 0, 0, 10}, {8, 8}, 0},
	    {"point in a quadrilateral", 5, {0, 0, 10, 0, 10, 10, 0, 10}, {9, 9}, 1},
	    {"point on a straight edge", 5, {0, 0, 10, 0, 10, 10, 0, 10}, {10, 5}, 1},
	    {"no points", 5, {}, {0, 0}, 0},
	    {"an odd count builds no polygon", 5, {0, 0, 10, 0, 0}, {1, 1}, 0},
	    {"five points build no polygon", 5, {0, 0, 10, 0, 10, 10, 5, 12, 0, 10}, {5, 5}, 0},
	};
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const OverlapCase &c : cases)
		EXPECT_EQ(overlap(e, c.type, c.a, c.b), c.answer) << c.name;
	e->push(11);
	e->push(0);
	e->push(0);
	EXPECT_DEATH(e->o90_getPolygonOverlap(), "o90_getPolygonOverlap: default case 11");
}

TEST_F(HEOverlap, PointInCircleAsksTheOppositeBeforeHE98) {
	struct Case {
		const char *gameid;
		int he;
		int inside, outside, far; // answers
	};
	const Case cases[] = {{"baseball", 90, 0, 1, 1}, {"pajama2", 95, 0, 1, 1}, {"freddi4", 98, 1, 0, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.he);
		Scumm::ScummEngine_v90he *e = startTable(c.gameid, c.he);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(overlap(e, 2, {100, 100, 10}, {105, 105}), c.inside);
		EXPECT_EQ(overlap(e, 2, {100, 100, 10}, {100, 111}), c.outside);
		// Squared, this distance leaves 32 bits: a wrapped sum would come out small.
		EXPECT_EQ(overlap(e, 2, {0, 0, 100}, {40000, 40000}), c.far);
	}
}

TEST_F(HEOverlap, SpritesByTheirBoundsMovedAndWithTheirGroup) {
	Scumm::ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	Scumm::Sprite *sp = e->_sprite;
	ASSERT_NE(sp, nullptr);
	ASSERT_GE(sp->_numSprites, 4);
	WizState state;
	state.picture = wizPicture(10, 10, [](int, int) { return 7; });
	const std::string image = awizImage(state);
	byte *p = e->res.createResource(Scumm::rtImage, 1, (uint32)image.size());
	ASSERT_NE(p, nullptr);
	memcpy(p, image.data(), image.size());
	// Sprite 1 covers 0..9, sprite 2 10..19 on both axes; sprite 3 has no image.
	sp->setSpriteImage(1, 1);
	sp->setSpritePosition(1, 0, 0);
	sp->setSpriteImage(2, 1);
	sp->setSpritePosition(2, 10, 10);
	sp->setSpritePosition(3, 0, 0);
	// Group 1 moves sprite 2 onto sprite 1.
	sp->setSpriteGroup(2, 1);
	sp->setGroupPosition(1, -5, -5);

	const OverlapCase cases[] = {
	    {"touching corners do not overlap", 6, {1}, {2}, 0},
	    {"A moved onto B", 6, {1, 1, 1}, {2}, 1},
	    {"B moved onto A", 6, {1}, {2, -1, -1}, 1},
	    {"B moved away", 6, {2}, {1, -20, 0}, 0},
	    {"B without an image", 6, {1}, {3}, 0},
	    {"A without an image is tested", 6, {3}, {1}, 0},
	    {"the group brings B onto A", 8, {1}, {2}, 1},
	    {"the group, type 10", 10, {2}, {1}, 1},
	    {"rectangle as given, its right edge exclusive", 7, {10, 0, 20, 10}, {1}, 0},
	    {"rectangle reaching into the sprite", 7, {9, 9, 20, 20}, {1}, 1},
	    {"rectangle and a moved sprite", 7, {10, 0, 20, 10}, {1, 1, 0}, 1},
	    {"rectangle and the sprite's group", 9, {0, 0, 6, 6}, {2}, 1},
	    {"rectangle and the sprite without its group", 7, {0, 0, 6, 6}, {2}, 0},
	    {"rectangle and no image", 7, {0, 0, 100, 100}, {3}, 0},
	};
	for (const OverlapCase &c : cases)
		EXPECT_EQ(overlap(e, c.type, c.a, c.b), c.answer) << c.name;
	// The same rectangle as a point test holds its far corner: type 7 does not add to it.
	EXPECT_EQ(overlap(e, 1, {0, 0, 10, 10}, {10, 10}), 1);
	EXPECT_DEATH(overlap(e, 6, {1}, {99}), "Invalid sprite 99");
}

// ---- run through the tables ----

// A script that aims at a target, checks the range and whether two paths cross, with its
// results in variables 100 to 108.
std::string aimingScript(HETable table) {
	HETableScript s(table);
	s.pushes({10, 10, 40, 50}).ins("o90_getSegmentAngle").setVar(100);
	s.pushes({10, 10, 40, 50}).ins("o90_getDistanceBetweenPoints", 23).setVar(101);
	s.pushes({0, 0, 10, 10, 0, 10, 10, 0}).ins("o90_getLinesIntersectionPoint").word(102).word(103).setVar(104);
	s.push(30).ins("o90_sin").setVar(105);
	s.push(60).ins("o90_cos").setVar(106);
	s.push(99).ins("o90_sqrt").pushes({3, 4}).ins("o90_atan2").ins("o6_add").setVar(107);
	// Type 3, list B, then list A.
	s.push(3).pushList({5, 5, 8, 8}).pushList({0, 0, 5, 5}).ins("o90_getPolygonOverlap").setVar(108);
	return s.stop().code();
}

TEST_F(HEMath, ScriptsComputeThroughEitherTable) {
	struct Case {
		const char *gameid;
		int he;
	};
	const Case cases[] = {{"baseball", 90}, {"football", 99}, {"basketball", 100}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		const HETable table = tableOf(c.he);
		Scumm::ScummEngine_v90he *e = startTable(c.gameid, c.he, {{2, aimingScript(table)}});
		ASSERT_NE(e, nullptr);
		e->runScript(2, false, false, nullptr);
		const int expected[] = {53, 50, 5, 5, 1, 49999, 50000, 10 + 53, 1};
		for (int i = 0; i < 9; i++)
			EXPECT_EQ(e->readVar(100 + i), expected[i]) << "variable " << 100 + i;
	}
}

} // namespace he_math_test
} // namespace ScummTest
