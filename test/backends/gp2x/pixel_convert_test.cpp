// Palette indices to 16-bit pixels: every width round the chunks of sixteen, rows
// pitches apart, and nothing written past a row's pixels.
#include "backends/gp2x/pixel-convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PixelConvertTestCases {

TEST(PixelConvertTest, EachIndexBecomesItsTableEntry) {
	uint16 lut[256];
	Gp2x::PixelTable table;
	for (int i = 0; i < 256; ++i) {
		lut[i] = (uint16)(i * 40503u + 7);
		table.set(i, lut[i]);
	}
	const int srcPitch = 40, dstPitch = 90, height = 3;
	std::vector<byte> src(srcPitch * height);
	for (size_t i = 0; i < src.size(); ++i)
		src[i] = (byte)(i * 97 + 13);
	for (int width = 0; width <= 37; ++width)
		for (int offset : {0, 1, 3}) {
			std::vector<uint16> dst(dstPitch / 2 * height + 8, 0xBEEF);
			Gp2x::convert8To16(src.data() + offset, srcPitch, (uint8 *)(dst.data() + 1), dstPitch, width, height, table);
			for (int y = 0; y < height; ++y)
				for (int x = -1; x < dstPitch / 2 - 1; ++x) {
					const uint16 got = dst[1 + y * dstPitch / 2 + x];
					const uint16 want = x >= 0 && x < width ? lut[src[offset + y * srcPitch + x]] : 0xBEEF;
					ASSERT_EQ(got, want) << "width " << width << " offset " << offset << " at " << x << ", " << y;
				}
		}
}

} // namespace PixelConvertTestCases
