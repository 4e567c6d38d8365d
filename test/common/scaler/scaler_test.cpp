// Tests of the 16-bit scalers and the pixel format switch.
#include "common/scaler/scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 16-bit picture with the one-pixel left/top and two-pixel right/bottom border.
struct Picture {
	// The size without the border; the vector holds (w + 3) * (h + 3) pixels. A 2 by 2 picture
	// thus has 25, all 0xDEAD until a test sets them.
	int w, h;
	std::vector<uint16> pixels;
	Picture(int width, int height)
	    : w(width), h(height), pixels((width + 3) * (height + 3), 0xDEAD) {}
	// In bytes and with the border columns: 10 for a width of 2.
	uint32 pitch() const { return (uint32)(w + 3) * 2; }
	// Skips the top border row and the left border column, so (0, 0) of a picture two wide is
	// element 1 * 5 + 1 = 6. Coordinates from -1 to w + 1 and h + 1 stay within the vector and
	// reach the border.
	uint16 &at(int x, int y) { return pixels[(y + 1) * (w + 3) + x + 1]; }
	// The same element as at(0, 0). A filter that reads one pixel before or two past the picture
	// still stays inside the vector.
	const uint8 *origin() const { return (const uint8 *)&pixels[(w + 3) + 1]; }
};

// Has no border, and its 0xBEEF fill lets a test tell pixels the scaler skipped from those it
// wrote.
struct Output {
	int w, h;
	std::vector<uint16> pixels;
	Output(int width, int height)
	    : w(width), h(height), pixels(width * height, 0xBEEF) {}
	uint32 pitch() const { return (uint32)w * 2; }
	uint8 *data() { return (uint8 *)pixels.data(); }
	uint16 at(int x, int y) const { return pixels[y * w + x]; }
};

// The pixel format is global, so it is set before each test and again afterwards; otherwise a test
// that leaves 555 behind would change the averages of the next one.
class ScalerTest : public testing::Test {
protected:
	void SetUp() override { setScalerPixelFormat(565); }
	void TearDown() override { setScalerPixelFormat(565); }
};

TEST_F(ScalerTest, UnknownPixelFormatIsFatal) {
	// The call runs in a child process, so its exit does not end the test run. Both the exit code
	// and the message on stderr have to match.
	EXPECT_EXIT(setScalerPixelFormat(556), testing::ExitedWithCode(1), "Unknown bit format 556");
}

TEST_F(ScalerTest, PixelFormatSwitches) {
	setScalerPixelFormat(555);
	EXPECT_EQ(555, gPixelFormat);
	setScalerPixelFormat(565);
	EXPECT_EQ(565, gPixelFormat);
}

TEST_F(ScalerTest, Normal1xCopiesRowsBetweenPitches) {
	Picture in(5, 3);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 5; ++x)
			in.at(x, y) = (uint16)(y * 100 + x);
	// Larger than the copied area on purpose: rows are 16 bytes apart in the source and 14 in the
	// output, so mixing up the two pitches shows.
	Output out(7, 4);
	Normal1x(in.origin(), in.pitch(), out.data(), out.pitch(), 5, 3);
	for (int y = 0; y < 3; ++y) {
		for (int x = 0; x < 5; ++x)
			EXPECT_EQ(y * 100 + x, out.at(x, y));
		EXPECT_EQ(0xBEEF, out.at(5, y)); // nothing past the width
	}
	EXPECT_EQ(0xBEEF, out.at(0, 3));
}

TEST_F(ScalerTest, Normal1xWithHeightZeroCopiesNothing) {
	Picture in(4, 1);
	Output out(4, 1);
	// A loop that tests its row count only after the first row would copy one here.
	Normal1x(in.origin(), in.pitch(), out.data(), out.pitch(), 4, 0);
	for (uint16 p : out.pixels)
		EXPECT_EQ(0xBEEF, p);
}

TEST_F(ScalerTest, NormalNxRepeatsEachPixel) {
	Picture in(2, 2);
	in.at(0, 0) = 1;
	in.at(1, 0) = 2;
	in.at(0, 1) = 3;
	in.at(1, 1) = 4;
	for (int factor = 2; factor <= 3; ++factor) {
		Output out(2 * factor, 2 * factor);
		(factor == 2 ? Normal2x : Normal3x)(in.origin(), in.pitch(), out.data(), out.pitch(), 2, 2);
		// The source pixels are numbered 1 to 4 row by row, so the formula names the one expected.
		// With factor 3, (4, 2) gives 1 + 1 + 0 = 2, the upper right pixel.
		for (int y = 0; y < 2 * factor; ++y)
			for (int x = 0; x < 2 * factor; ++x)
				EXPECT_EQ(1 + x / factor + 2 * (y / factor), out.at(x, y)) << factor << " " << x << "," << y;
	}
}

TEST_F(ScalerTest, Normal1o5xMakesThreeByThreeFromTwoByTwo) {
	// Pure channel values so the averages are easy to state.
	const uint16 a = 0xF800, b = 0x0000, c = 0x07E0, d = 0x001F;
	Picture in(2, 2);
	in.at(0, 0) = a;
	in.at(1, 0) = b;
	in.at(0, 1) = c;
	in.at(1, 1) = d;
	Output out(3, 3);
	Normal1o5x(in.origin(), in.pitch(), out.data(), out.pitch(), 2, 2);
	// The corners keep the four source pixels, the edge cells are the mean of two neighbours and
	// the centre is the mean of all four, each channel rounded down.
	const uint16 expected[9] = {
	    a, 0x7800, b,           // ab: red 31 -> 15
	    0x7BE0, 0x39E7, 0x000F, // ac: red 15, green 31; abcd: 7, 15, 7; bd: blue 15
	    c, 0x03EF, d            // cd: green 31, blue 15
	};
	for (int i = 0; i < 9; ++i)
		EXPECT_EQ(expected[i], out.pixels[i]) << i;
}

TEST_F(ScalerTest, Scanline2xDarkensTheLowerRowToSevenEighths) {
	Picture in(1, 1);
	in.at(0, 0) = 0xFFFF; // 31, 63, 31
	Output out(2, 2);
	Scanline2x(in.origin(), in.pitch(), out.data(), out.pitch(), 1, 1);
	EXPECT_EQ(0xFFFF, out.at(0, 0));
	EXPECT_EQ(0xFFFF, out.at(1, 0));
	// 31 * 7 / 8 = 27, 63 * 7 / 8 = 55
	const uint16 dark = (27 << 11) | (55 << 5) | 27;
	EXPECT_EQ(dark, out.at(0, 1));
	EXPECT_EQ(dark, out.at(1, 1));
}

TEST_F(ScalerTest, DotMatrix2xSubtractsTheMaskedQuarter) {
	Picture in(2, 2);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 2; ++x)
			in.at(x, y) = 0xFFFF;
	Output out(4, 4);
	DotMatrix2x(in.origin(), in.pitch(), out.data(), out.pitch(), 2, 2);
	// One mask per output pixel, row by row. The pattern spans 4 by 4 outputs, so it takes a 2 by
	// 2 source to see all of it.
	const uint16 masks[16] = {0x01E0, 0x0007, 0x3800, 0x0000, 0x39E7, 0x0000, 0x39E7, 0x0000,
	                          0x3800, 0x0000, 0x01E0, 0x0007, 0x39E7, 0x0000, 0x39E7, 0x0000};
	// 0x3FFF is white shifted right by two, and the mask selects which of its bits are subtracted.
	// At (0, 0) that is 0x01E0, leaving 0xFE1F; at (1, 0) it is 0x0007, leaving 0xFFF8.
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ((uint16)(0xFFFF - (0x3FFF & masks[y * 4 + x])), out.at(x, y)) << x << "," << y;
}

TEST_F(ScalerTest, OverlayAndCursorTableIsNormal1x) {
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j)
			EXPECT_EQ(&Normal1x, kScalerTable[i][j]);
}

TEST(ScaleBitTest, SupportedArguments) {
	// A result of 0 means supported and -1 rejected. Factors 2 and 3 need two rows and factor 4
	// needs four; the last three rows fail on the factor, the pixel size and the width.
	struct Case {
		uint factor, pixel, width, height;
		int result;
	} cases[] = {
	    {2, 2, 10, 2, 0},
	    {2, 2, 10, 1, -1},
	    {3, 1, 10, 2, 0},
	    {3, 4, 10, 1, -1},
	    {4, 2, 10, 4, 0},
	    {4, 2, 10, 3, -1},
	    {5, 2, 10, 10, -1},
	    {2, 3, 10, 10, -1},
	    {2, 2, 0, 10, -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.result, scaleSupported(c.factor, c.pixel, c.width, c.height)) << c.factor << " " << c.pixel << " " << c.height;
}

TEST(ScaleBitTest, Scale2xRoundsAnInnerCorner) {
	// A staircase: each pixel on the step takes the colour that meets it diagonally.
	const uint8 img[3 * 3] = {
	    1,
	    1,
	    2,
	    1,
	    2,
	    2,
	    2,
	    2,
	    2,
	};
	uint8 out[6 * 6];
	// Strides are in bytes, here equal to the widths because a pixel is one byte. Source pixel (x,
	// y) fills columns 2x and 2x + 1 of rows 2y and 2y + 1, so (1, 0) lands in columns 2 and 3 of
	// rows 0 and 1.
	scale2x(out, 6, img, 3, 1, 3, 3);
	// (1,0) E=1: up 1 (edge), left 1, right 2, down 2 -> lower right becomes 2.
	EXPECT_EQ(1, out[0 * 6 + 2]);
	EXPECT_EQ(1, out[0 * 6 + 3]);
	EXPECT_EQ(1, out[1 * 6 + 2]);
	EXPECT_EQ(2, out[1 * 6 + 3]);
	// (1,1) E=2: up 1, left 1, right 2, down 2 -> upper left becomes 1.
	EXPECT_EQ(1, out[2 * 6 + 2]);
	EXPECT_EQ(2, out[2 * 6 + 3]);
	EXPECT_EQ(2, out[3 * 6 + 2]);
	EXPECT_EQ(2, out[3 * 6 + 3]);
}

TEST(ScaleBitTest, UniformPicturesStayUniform) {
	for (uint pixel : {1u, 2u, 4u}) {
		for (uint factor = 2; factor <= 4; ++factor) {
			// All bytes are equal, so the pixels are too at any size, and no edge rule can bring
			// in another value. Four rows are the fewest that factor 4 accepts. The output starts
			// at 0, which exposes bytes left unwritten.
			std::vector<uint8> in(5 * 4 * pixel, 0x5A);
			std::vector<uint8> out(5 * factor * 4 * factor * pixel, 0);
			scaleBy(factor, out.data(), 5 * factor * pixel, in.data(), 5 * pixel, pixel, 5, 4);
			for (uint8 v : out)
				ASSERT_EQ(0x5A, v) << pixel << " " << factor;
		}
	}
}

TEST(ScaleBitTest, Scale4xIsScale2xTwice) {
	const uint w = 7, h = 9;
	std::vector<uint16> in(w * h);
	uint32 seed = 12345;
	for (uint16 &p : in) {
		seed = seed * 1103515245 + 12345;
		p = (uint16)((seed >> 16) % 3); // few colours, so the patterns fire
	}
	std::vector<uint16> mid(w * 2 * h * 2), twice(w * 4 * h * 4), direct(w * 4 * h * 4);
	// Each pass doubles the size, and the strides follow in bytes: 14 for the source, 28 for the
	// middle picture and 56 for the result.
	scale2x(mid.data(), w * 2 * 2, in.data(), w * 2, 2, w, h);
	scale2x(twice.data(), w * 4 * 2, mid.data(), w * 2 * 2, 2, w * 2, h * 2);
	scale4x(direct.data(), w * 4 * 2, in.data(), w * 2, 2, w, h);
	EXPECT_EQ(twice, direct);
}

TEST(ScaleBitTest, TooFewRowsAreRejected) {
	uint16 in[4] = {0}, out[64];
	// Each call has one row too few for its factor and must stop on the assertion instead of
	// reading rows that aren't there.
	EXPECT_DEATH(scale2x(out, 8, in, 8, 2, 4, 1), "height >= 2");
	EXPECT_DEATH(scale4x(out, 32, in, 8, 2, 4, 3), "height >= 4");
}

TEST_F(ScalerTest, Scale2xFilterOnOneRowStillFillsTheBlock) {
	Picture in(2, 1);
	in.at(0, 0) = 7;
	in.at(1, 0) = 9;
	Output out(4, 2);
	// One row is less than scale2x accepts, so the filter has to handle this height itself. The
	// expected result is plain doubling, each pixel as a 2 by 2 block.
	Scale2xFilter(in.origin(), in.pitch(), out.data(), out.pitch(), 2, 1);
	const uint16 expected[8] = {7, 7, 9, 9, 7, 7, 9, 9};
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(expected[i], out.pixels[i]);
}

} // End of anonymous namespace
