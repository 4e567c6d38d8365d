// Tests of the block reductions that show large game screens on the display.
#include "common/scaler/scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace reduce_test {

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
			const uint16 p = src[(y + j) * pitch + x + i];
			r += (p & rm) / (rm & -rm);
			g += (p & gm) / (gm & -gm);
			b += p & bm;
		}
	const uint32 area = n * n;
	return (uint16)((r / area) * (rm & -rm) | (g / area) * (gm & -gm) | (b / area));
}

TEST(ReduceTest, DisplayReductionIsTheSmallestFactorThatFits) {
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
			const int outW = 7, outH = 5, pitch = outW * n + 3;
			std::vector<uint16> src(pitch * outH * n);
			uint32 seed = 12345;
			for (uint16 &p : src) {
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
	for (int format : {565, 555}) {
		setScalerPixelFormat(format);
		uint16 lut[256];
		uint32 quarter[256];
		for (int i = 0; i < 256; ++i) {
			lut[i] = (uint16)((i * 40503u) & (format == 565 ? 0xFFFF : 0x7FFF));
			quarter[i] = quarterLutEntry(lut[i]);
		}
		// Widths that are not a multiple of four take the single-pixel tail.
		for (int outW : {1, 2, 3, 4, 5, 7, 160}) {
			const int outH = 3, pitch = outW * 2 + 5;
			std::vector<byte> idx(pitch * outH * 2);
			for (size_t i = 0; i < idx.size(); ++i)
				idx[i] = (byte)(i * 97 + i / 7);
			std::vector<uint16> converted(pitch * outH * 2);
			for (size_t i = 0; i < idx.size(); ++i)
				converted[i] = lut[idx[i]];
			std::vector<uint16> expected(outW * outH), got(outW * outH + 1, 0x5555);
			reduceBlocks(2, (const uint8 *)converted.data(), pitch * 2, (uint8 *)expected.data(), outW * 2, outW, outH);
			reduceIndexed2x(idx.data(), pitch, (uint8 *)got.data(), outW * 2, outW, outH, quarter);
			for (int i = 0; i < outW * outH; ++i)
				ASSERT_EQ(expected[i], got[i]) << format << " width " << outW << " at " << i;
			EXPECT_EQ(0x5555, got[outW * outH]); // nothing past the output
		}
	}
}

} // namespace reduce_test
