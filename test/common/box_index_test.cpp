// The bar index the routers share: its candidates hold every box that meets a query, and the
// division-free quotient test agrees with C++ division for every sign.
#include "common/box_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace BoxIndexTestCases {

bool byDivision(int64 n, int64 d, int64 lo, int64 hi) {
	const int64 q = n / d;
	return q >= lo && q <= hi;
}

TEST(BoxIndexTest, QuotientTestAgreesWithDivision) {
	// Every sign of numerator, divisor and bounds, exact quotients and those rounded toward 0.
	for (int64 n = -30; n <= 30; n++)
		for (int64 d = -7; d <= 7; d++) {
			if (d == 0)
				continue;
			for (int64 lo = -6; lo <= 6; lo++)
				for (int64 hi = lo - 1; hi <= 6; hi++)
					ASSERT_EQ(Common::quotientWithin(n, d, lo, hi), byDivision(n, d, lo, hi))
					    << n << " / " << d << " in [" << lo << ", " << hi << "]";
		}
	// Values of the size real walk grids give: products of coordinates near 2^48.
	struct Case {
		int64 n, d, lo, hi;
	};
	const Case cases[] = {
		{(int64)1 << 50, 1 << 20, 1 << 30, 1 << 30},
		{((int64)1 << 50) - 1, 1 << 20, 1 << 30, 1 << 30},
		{-((int64)1 << 50) + 1, 1 << 20, -(1 << 30), -(1 << 30)},
		{-((int64)1 << 50) + 1, -(1 << 20), (1 << 30) - 1, 1 << 30},
		{(int64)123456789 * 40000, -40000, -123456789, -123456789},
		{(int64)123456789 * 40000 + 39999, -40000, -123456789, -123456789},
		{(int64)123456789 * 40000 + 40000, -40000, -123456789, -123456789},
		{-(int64)32767 * 65535, 65535, -32767, 32767},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Common::quotientWithin(c.n, c.d, c.lo, c.hi), byDivision(c.n, c.d, c.lo, c.hi))
		    << c.n << " / " << c.d << " in [" << c.lo << ", " << c.hi << "]";
}

TEST(BoxIndexTest, CandidatesHoldEveryBoxThatMeetsTheQuery) {
	struct Box {
		int32 x1, y1, x2, y2;
	};
	uint32_t seed = 99;
	auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int32)((seed >> 16) % (uint32_t)n);
	};
	// Small and large boxes over a wide field, some given upside down, one far off.
	std::vector<Box> boxes;
	for (int i = 0; i < 199; i++) {
		const int32 x = next(5000) - 1000, y = next(3000) - 500, w = next(i % 5 ? 40 : 900), h = next(i % 7 ? 40 : 600);
		boxes.push_back(i % 9 ? Box{x, y, x + w, y + h} : Box{x + w, y + h, x, y});
	}
	boxes.push_back({30000, 30000, 30010, 30010});
	Common::BoxIndex<200> index;
	index.build((int32)boxes.size(), [&](int32 i, int axis, int32 &from, int32 &to) {
		from = axis ? boxes[i].y1 : boxes[i].x1;
		to = axis ? boxes[i].y2 : boxes[i].x2;
	});
	for (int q = 0; q < 500; q++) {
		const int32 x = next(7000) - 2000, y = next(5000) - 1500, w = next(q % 3 ? 60 : 3000), h = next(q % 4 ? 60 : 2000);
		uint64 bits[Common::BoxIndex<200>::kWords];
		index.candidates(x, y, x + w, y + h, bits);
		for (int32 i = 0; i < (int32)boxes.size(); i++) {
			const Box &b = boxes[i];
			const bool meets = MIN(b.x1, b.x2) <= x + w && MAX(b.x1, b.x2) >= x && MIN(b.y1, b.y2) <= y + h &&
			                   MAX(b.y1, b.y2) >= y;
			if (meets) {
				ASSERT_TRUE(bits[i >> 6] >> (i & 63) & 1) << "box " << i << " query " << q;
			}
		}
	}
	// Before any build nothing is a candidate.
	Common::BoxIndex<200> empty;
	uint64 bits[Common::BoxIndex<200>::kWords];
	empty.candidates(-100000, -100000, 100000, 100000, bits);
	for (uint64 w : bits)
		EXPECT_EQ(w, 0u);
}

} // namespace BoxIndexTestCases
