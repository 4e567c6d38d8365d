// Tests of the block reductions that show large game screens on the display.
#include "common/scaler/scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace reduce_test {

// Restores the global pixel format on scope exit. The destructor also runs when a failed ASSERT_
// returns early, so a 555 run can't leak into later tests.
struct FormatGuard {
	int saved = gPixelFormat;
	~FormatGuard() { setScalerPixelFormat(saved); }
};

// Per-channel floor average of a block, the reference.
uint16 blockAverage(const std::vector<uint16> &src, int pitch, int x, int y, int n, int format) {
	const uint32 rm = format == 565 ? 0xF800 : 0x7C00, gm = format == 565 ? 0x07E0 : 0x03E0, bm = 0x001F;
	uint32 r = 0, g = 0, b = 0;
	for (int j = 0; j < n; ++j)
		for (int i = 0; i < n; ++i) {
			// For an unsigned mask, rm & -rm is its lowest set bit, so the division moves the
			// channel down to bit 0: for 0xF800 that bit is 0x0800, and 0xF800 / 0x0800 = 31.
			const uint16 p = src[(y + j) * pitch + x + i];
			r += (p & rm) / (rm & -rm);
			g += (p & gm) / (gm & -gm);
			b += p & bm;
		}
	// Channels are divided one by one, so no remainder spills into a neighbour. Two reds of 31 and
	// two of 0 in a 2 by 2 block give 62 / 4 = 15.
	const uint32 area = n * n;
	return (uint16)((r / area) * (rm & -rm) | (g / area) * (gm & -gm) | (b / area));
}

TEST(ReduceTest, DisplayReductionIsTheSmallestFactorThatFits) {
	// The larger of the two rounded-up quotients decides: 641 / 320 rounds up to 3, and 1280x400
	// needs 4 for its width although 2 would do for its height.
	struct Case {
		int w, h, n;
	} cases[] = {{320, 200, 1}, {320, 240, 1}, {1, 1, 1}, {321, 240, 2}, {320, 241, 2}, {640, 480, 2}, {641, 480, 3}, {960, 720, 3}, {1280, 400, 4}};
	for (const Case &c : cases)
		EXPECT_EQ(c.n, displayReduction(c.w, c.h, 320, 240)) << c.w << "x" << c.h;
}

TEST(ReduceTest, BlocksAreAveragedPerChannelInBothFormats) {
	FormatGuard guard;
	for (int format : {565, 555}) {
		setScalerPixelFormat(format);
		for (int n : {1, 2, 3, 4}) {
			SCOPED_TRACE(testing::Message() << format << " by " << n);
			// The pitch is in pixels and three wider than the data, so stepping rows by width
			// instead of pitch gives wrong averages.
			const int outW = 7, outH = 5, pitch = outW * n + 3;
			std::vector<uint16> src(pitch * outH * n);
			uint32 seed = 12345;
			for (uint16 &p : src) {
				// The fixed seed makes failures repeatable. The upper half is used because the low
				// bits of such a generator repeat after short periods.
				seed = seed * 1103515245 + 12345;
				p = (uint16)(seed >> 16);
				if (format == 555)
					p &= 0x7FFF;
			}
			std::vector<uint16> out(outW * outH, 0xAAAA);
			reduceBlocks(n, (const uint8 *)src.data(), pitch * 2, (uint8 *)out.data(), outW * 2, outW, outH);
			for (int y = 0; y < outH; ++y)
				for (int x = 0; x < outW; ++x)
					ASSERT_EQ(blockAverage(src, pitch, x * n, y * n, n, format), out[y * outW + x]) << x << "," << y;
		}
	}
}

TEST(ReduceTest, FromIndicesEqualsConvertingFirst) {
	FormatGuard guard;
	struct Path {
		const char *name;
		void (*reduce)(const byte *, uint32, uint8 *, uint32, int, int, const QuarterTable &);
	};
	const Path paths[] = {{"chosen", reduceIndexed2x}, {"plain", reduceIndexed2xPlain}, {"pairs", reduceIndexed2xPairs}};
	for (int format : {565, 555}) {
		setScalerPixelFormat(format);
		const uint16 all = format == 565 ? 0xFFFF : 0x7FFF;
		uint16 lut[256];
		QuarterTable quarters;
		for (int i = 0; i < 256; ++i) {
			lut[i] = (uint16)((i * 40503u) & all);
			// Every channel at its top: the sums of four fill their fields.
			if (i == 255)
				lut[i] = all;
			quarters.set(i, lut[i]);
		}
		// Widths that take every tail of the steps of four and eight; every other row
		// pair all index 255.
		for (int outW : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 15, 16, 17, 160}) {
			const int outH = 4, pitch = outW * 2 + 5;
			std::vector<byte> idx(pitch * outH * 2);
			// Source rows 2 and 3 of every four are all 255; they feed output rows 1 and 3, where
			// the channel sums are at their largest.
			for (size_t i = 0; i < idx.size(); ++i)
				idx[i] = (i / pitch) % 4 >= 2 ? 255 : (byte)(i * 97 + i / 7);
			std::vector<uint16> converted(pitch * outH * 2);
			for (size_t i = 0; i < idx.size(); ++i)
				converted[i] = lut[idx[i]];
			// The reference converts each index to a colour first and then averages with
			// reduceBlocks, which the test above checks against blockAverage.
			std::vector<uint16> expected(outW * outH);
			reduceBlocks(2, (const uint8 *)converted.data(), pitch * 2, (uint8 *)expected.data(), outW * 2, outW, outH);
			for (const Path &path : paths) {
				// One element more than the picture needs; it must still hold 0x5555 afterwards.
				std::vector<uint16> got(outW * outH + 1, 0x5555);
				path.reduce(idx.data(), pitch, (uint8 *)got.data(), outW * 2, outW, outH, quarters);
				for (int i = 0; i < outW * outH; ++i)
					ASSERT_EQ(expected[i], got[i]) << path.name << " " << format << " width " << outW << " at " << i;
				EXPECT_EQ(0x5555, got[outW * outH]) << path.name; // nothing past the output
			}
		}
	}
}

} // namespace reduce_test
