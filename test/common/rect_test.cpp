// Tests of rectangles and points: validity, clipping, containment and overlap.
#include "common/rect.h"

#include <gtest/gtest.h>

namespace {

using Common::Point;
using Common::Rect;

// Compares the four edges one by one, so a failure names the edge that is off.
void expectRect(const Rect &r, int left, int top, int right, int bottom) {
	EXPECT_EQ(left, r.left);
	EXPECT_EQ(top, r.top);
	EXPECT_EQ(right, r.right);
	EXPECT_EQ(bottom, r.bottom);
}

// A default rectangle is both empty and valid: zero size does not break the validity rule. Sizes
// are plain differences, 30 - 10 = 20 and 50 - 20 = 30.
TEST(RectTest, ConstructionAndSize) {
	Rect zero;
	expectRect(zero, 0, 0, 0, 0);
	EXPECT_TRUE(zero.isEmpty());
	EXPECT_TRUE(zero.isValidRect());
	Rect r(10, 20, 30, 50);
	expectRect(r, 10, 20, 30, 50);
	EXPECT_EQ(20, r.width());
	EXPECT_EQ(30, r.height());
	EXPECT_FALSE(r.isEmpty());
}

TEST(RectTest, Clip) {
	struct Case {
		Rect r, against;
		int left, top, right, bottom;
	};
	// Clipping limits each edge to the other rectangle's range. In the second case all four edges
	// end at 10, leaving an empty rectangle at the corner; in the last, left and right both become
	// 0 while the height of 5 stays.
	const Case cases[] = {
		{Rect(0, 0, 20, 20), Rect(5, 5, 10, 10), 5, 5, 10, 10},
		{Rect(30, 30, 40, 40), Rect(0, 0, 10, 10), 10, 10, 10, 10},
		{Rect(2, 3, 4, 5), Rect(0, 0, 10, 10), 2, 3, 4, 5},
		{Rect(-5, -5, 5, 5), Rect(0, 0, 320, 200), 0, 0, 5, 5},
		{Rect(-20, 0, -10, 5), Rect(0, 0, 10, 10), 0, 0, 0, 5},
	};
	for (const Case &c : cases) {
		// clip changes the rectangle in place, so it works on a copy of the const case.
		Rect r = c.r;
		r.clip(c.against);
		expectRect(r, c.left, c.top, c.right, c.bottom);
		EXPECT_TRUE(r.isValidRect());
	}
}

// Left and top belong to the rectangle, right and bottom do not: 19 is inside and 20 is outside.
// Rectangles that merely share an edge therefore do not intersect.
TEST(RectTest, ContainsAndIntersects) {
	Rect r(10, 10, 20, 20);
	EXPECT_TRUE(r.contains(10, 10));
	EXPECT_TRUE(r.contains(Point(19, 19)));
	EXPECT_FALSE(r.contains(20, 15));
	EXPECT_FALSE(r.contains(Point(15, 20)));
	EXPECT_FALSE(r.contains(9, 15));

	EXPECT_TRUE(r.intersects(Rect(19, 19, 30, 30)));
	EXPECT_FALSE(r.intersects(Rect(20, 10, 30, 20)));
	EXPECT_FALSE(r.intersects(Rect(10, 0, 20, 10)));
	EXPECT_TRUE(r.intersects(Rect(0, 0, 100, 100)));
}

TEST(RectTest, ExtendAndMove) {
	Rect r(10, 10, 20, 20);
	// The result covers both rectangles: the smaller left and top, 5 and 10, and the larger right
	// and bottom, 20 and 40.
	r.extend(Rect(5, 15, 12, 40));
	expectRect(r, 5, 10, 20, 40);
	r.translate(-5, 2);
	expectRect(r, 0, 12, 15, 42);
	// Moving sets the top left corner and keeps the 15 by 30 size, so the far corner becomes 115,
	// 80.
	r.moveTo(100, 50);
	expectRect(r, 100, 50, 115, 80);
	r.moveTo(Point(0, 0));
	expectRect(r, 0, 0, 15, 30);
}

TEST(PointTest, Operators) {
	Point a(3, 4), b(1, -2);
	EXPECT_TRUE(a == Point(3, 4));
	EXPECT_TRUE(a != b);
	Point sum = a + b;
	Point diff = a - b;
	EXPECT_EQ(4, sum.x);
	EXPECT_EQ(2, sum.y);
	EXPECT_EQ(2, diff.x);
	EXPECT_EQ(6, diff.y);
	Point origin;
	EXPECT_EQ(0, origin.x);
	EXPECT_EQ(0, origin.y);
}

using RectDeathTest = ::testing::Test;

TEST_F(RectDeathTest, InvalidRectangles) {
	EXPECT_DEATH(Rect(10, 10, 5, 20), "isValidRect\\(\\)");
	EXPECT_DEATH(Rect(0, 10, 5, 5), "isValidRect\\(\\)");
	Rect bad;
	// Set through the field, because the constructor asserts on such edges. Right is now less than
	// left.
	bad.right = -1;
	Rect good(0, 0, 5, 5);
	// The "r." in the pattern ties this death to the check of the argument, not of the rectangle
	// being clipped.
	EXPECT_DEATH(good.clip(bad), "r.isValidRect\\(\\)");
	EXPECT_DEATH(bad.clip(good), "isValidRect\\(\\)");
}

} // End of anonymous namespace
