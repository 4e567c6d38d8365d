// SCUMM direction conversions and the range test.
#include "scumm/util.h"

#include <gtest/gtest.h>

namespace ScummTest {
namespace {

// Several rows sit on either side of a limit: 109 still gives old direction 1 and 110 gives 2, 251
// gives 2 and 252 gives 0, 289 gives 0 and 290 wraps round to 3.
TEST(ScummDirections, ConversionsByTable) {
	struct Case {
		int angle, oldDir, quadrant8, quadrant4, normalized;
	};
	const Case cases[] = {
		{0, 3, 0, 0, 0},       {10, 3, 0, 0, 0},     {22, 3, 1, 0, 45},    {72, 1, 1, 1, 45},
		{100, 1, 2, 1, 90},    {109, 1, 3, 1, 135},  {110, 2, 3, 2, 135},  {180, 2, 4, 2, 180},
		{251, 2, 5, 2, 225},   {252, 0, 5, 3, 225},  {289, 0, 7, 3, 315},  {290, 3, 7, 0, 315},
		{340, 3, 0, 0, 0},     {350, 3, 0, 0, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Scumm::angleToOldDirection(c.angle), c.oldDir) << c.angle;
		EXPECT_EQ(Scumm::angleToQuadrant(true, c.angle), c.quadrant8) << c.angle;
		EXPECT_EQ(Scumm::angleToQuadrant(false, c.angle), c.quadrant4) << c.angle;
		// In every row the normalized angle is the eighth times 45: 252 lies in eighth 5 and gives
		// 225.
		EXPECT_EQ(Scumm::normalizeAngle(c.angle), c.normalized) << c.angle;
	}
	EXPECT_EQ(Scumm::normalizeAngle(-90), 270);
	EXPECT_EQ(Scumm::angleToOldDirection(-5), 3);
	// Old directions do not run round the circle in order, so all four are checked.
	EXPECT_EQ(Scumm::oldDirToNewDir(0), 270);
	EXPECT_EQ(Scumm::oldDirToNewDir(1), 90);
	EXPECT_EQ(Scumm::oldDirToNewDir(2), 180);
	EXPECT_EQ(Scumm::oldDirToNewDir(3), 0);
	EXPECT_EQ(Scumm::quadrantToAngle(true, 3), 135);
	EXPECT_EQ(Scumm::quadrantToAngle(false, 3), 270);
}

TEST(ScummRangeTest, BoundsPassAndOutsideIsFatal) {
	// The upper bound comes first, then the lower, then the value; a value equal to either bound
	// passes.
	Scumm::checkRange(2, 0, 0, "Loading illegal charset %d");
	Scumm::checkRange(2, 0, 2, "Loading illegal charset %d");
	EXPECT_DEATH(Scumm::checkRange(2, 0, 3, "Loading illegal charset %d"),
	             "Value 3 is out of bounds \\(0,2\\) \\(Loading illegal charset 3\\)");
	EXPECT_DEATH(Scumm::checkRange(2, 1, 0, "x %d"), "Value 0 is out of bounds \\(1,2\\) \\(x 0\\)");
}

} // End of anonymous namespace
} // End of namespace ScummTest
