// Tests of the row blends and the 200-to-240-line stretch.
#include "common/scaler/scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Channels {
	int r, g, b;
};

Channels split(uint16 p, int format) {
	if (format == 565)
		return {p >> 11, (p >> 5) & 63, p & 31};
	return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
}

uint16 join(Channels c, int format) {
	if (format == 565)
		return (uint16)((c.r << 11) | (c.g << 5) | c.b);
	return (uint16)((c.r << 10) | (c.g << 5) | c.b);
}

uint16 quarterRef(uint16 a, uint16 b, int format) {
	Channels x = split(a, format), y = split(b, format);
	return join({(x.r + 3 * y.r) / 4, (x.g + 3 * y.g) / 4, (x.b + 3 * y.b) / 4}, format);
}

uint16 halfRef(uint16 a, uint16 b, int format) {
	Channels x = split(a, format), y = split(b, format);
	return join({(x.r + y.r) / 2, (x.g + y.g) / 2, (x.b + y.b) / 2}, format);
}

uint16 randomPixel(uint32 &seed, int format) {
	seed = seed * 1664525 + 1013904223;
	uint16 p = (uint16)(seed >> 16);
	return format == 565 ? p : (uint16)(p & 0x7FFF);
}

class AspectTest : public testing::TestWithParam<int> {
protected:
	void SetUp() override { setScalerPixelFormat(GetParam()); }
	void TearDown() override { setScalerPixelFormat(565); }
};

TEST_P(AspectTest, BlendsAverageEachChannelWithoutCarries) {
	const int format = GetParam();
	const int n = 257; // odd, so the single-pixel tail runs too
	std::vector<uint16> a(n), b(n), q(n), h(n);
	uint32 seed = 99;
	for (int i = 0; i < n; ++i) {
		a[i] = randomPixel(seed, format);
		b[i] = randomPixel(seed, format);
	}
	// Extremes where carries would show.
	a[0] = format == 565 ? 0xFFFF : 0x7FFF;
	b[0] = a[0];
	a[1] = 0;
	b[1] = a[0];
	blendQuarter(q.data(), a.data(), b.data(), n);
	blendHalf(h.data(), a.data(), b.data(), n);
	for (int i = 0; i < n; ++i) {
		EXPECT_EQ(quarterRef(a[i], b[i], format), q[i]) << i;
		EXPECT_EQ(halfRef(a[i], b[i], format), h[i]) << i;
	}
}

TEST_P(AspectTest, BlendsMayWriteOverAnInput) {
	const int format = GetParam();
	std::vector<uint16> a(4), b(4);
	uint32 seed = 7;
	for (int i = 0; i < 4; ++i) {
		a[i] = randomPixel(seed, format);
		b[i] = randomPixel(seed, format);
	}
	std::vector<uint16> expected(4);
	for (int i = 0; i < 4; ++i)
		expected[i] = quarterRef(a[i], b[i], format);
	blendQuarter(b.data(), a.data(), b.data(), 4);
	EXPECT_EQ(expected, b);
}

// A display buffer of 240 rows, one pixel-pair wide per row, holding game rows unstretched.
struct Display {
	static const int kWidth = 4;
	std::vector<uint16> rows;
	Display()
	    : rows(240 * kWidth, 0) {}
	uint8 *buf() { return (uint8 *)rows.data(); }
	uint16 at(int y, int x = 0) const { return rows[y * kWidth + x]; }
	void setRow(int y, uint16 v) {
		for (int x = 0; x < kWidth; ++x)
			rows[y * kWidth + x] = v;
	}
};

TEST_P(AspectTest, FirstFiveRowsBecomeSix) {
	const int format = GetParam();
	Display d;
	uint16 game[5];
	uint32 seed = 3;
	for (int i = 0; i < 5; ++i) {
		game[i] = randomPixel(seed, format);
		d.setRow(i, game[i]);
	}
	EXPECT_EQ(6, stretchTo240Lines(d.buf(), Display::kWidth * 2, Display::kWidth, 5, 0, 0, 0));
	EXPECT_EQ(game[0], d.at(0));
	EXPECT_EQ(quarterRef(game[0], game[1], format), d.at(1));
	EXPECT_EQ(halfRef(game[1], game[2], format), d.at(2));
	EXPECT_EQ(halfRef(game[2], game[3], format), d.at(3));
	EXPECT_EQ(quarterRef(game[4], game[3], format), d.at(4));
	EXPECT_EQ(game[4], d.at(5));
}

TEST_P(AspectTest, TwoHundredRowsFillTheDisplay) {
	const int format = GetParam();
	Display d;
	for (int y = 0; y < 200; ++y)
		d.setRow(y, (uint16)y);
	EXPECT_EQ(240, stretchTo240Lines(d.buf(), Display::kWidth * 2, Display::kWidth, 200, 0, 0, 0));
	// Game row 199 is copied to the last display row, 195 starts its group of six.
	EXPECT_EQ(199, d.at(239));
	EXPECT_EQ(195, d.at(234));
	(void)format;
}

TEST_P(AspectTest, PartialStretchStartsAtItsGameRow) {
	const int format = GetParam();
	// Game rows 5..9 sit unstretched from display row 6 (where row 5 belongs).
	Display d;
	d.setRow(0, 0x1234); // the rows above are left alone
	uint16 game[5];
	uint32 seed = 11;
	for (int i = 0; i < 5; ++i) {
		game[i] = randomPixel(seed, format);
		d.setRow(6 + i, game[i]);
	}
	EXPECT_EQ(6, stretchTo240Lines(d.buf(), Display::kWidth * 2, 2, 5, 0, 6, 5));
	EXPECT_EQ(game[0], d.at(6));
	EXPECT_EQ(quarterRef(game[0], game[1], format), d.at(7));
	EXPECT_EQ(game[4], d.at(11));
	EXPECT_EQ(0x1234, d.at(0));
	// Only the given columns change.
	EXPECT_EQ(game[2], d.at(8, 3));
}

TEST_P(AspectTest, UnalignedStartCopiesTheRowWithoutUpperNeighbour) {
	const int format = GetParam();
	Display d;
	d.setRow(0, 0x0F0F);
	d.setRow(1, 0x00F0);
	// Game row 1 alone handed over at display row 1: its upper neighbour is not there.
	EXPECT_EQ(1, stretchTo240Lines(d.buf(), Display::kWidth * 2, Display::kWidth, 1, 0, 1, 1));
	EXPECT_EQ(0x00F0, d.at(1));
	EXPECT_EQ(0x0F0F, d.at(0));
	(void)format;
}

INSTANTIATE_TEST_SUITE_P(Formats, AspectTest, testing::Values(565, 555));

TEST(AspectRowsTest, RowMapping) {
	EXPECT_EQ(0, realToAspect(0));
	EXPECT_EQ(5, realToAspect(4));
	EXPECT_EQ(239, realToAspect(199));
	EXPECT_EQ(199, aspectToReal(239));
	for (int y = 0; y < 200; ++y)
		EXPECT_EQ(y, aspectToReal(realToAspect(y))) << y;
}

TEST(AspectRowsTest, AlignRectForStretch) {
	struct Case {
		int x, y, w, h;
		int ex, ey, ew, eh;
	} cases[] = {
	    {0, 4, 10, 3, 0, 4, 10, 3}, // display row 5: a copied row
	    {0, 1, 10, 3, 0, 0, 10, 4}, // display row 1 is blended with row 0
	    {0, 8, 10, 3, 0, 5, 10, 6}, // display row 9: back to game row 5
	    {0, 5, 10, 3, 0, 5, 10, 3}, // display row 6: a copied row
	    {3, 0, 4, 1, 2, 0, 6, 1},   // odd x moves left, then the odd width grows
	    {2, 0, 5, 1, 2, 0, 6, 1},
	};
	for (const Case &c : cases) {
		int x = c.x, y = c.y, w = c.w, h = c.h;
		alignRectForStretch(x, y, w, h);
		EXPECT_EQ(c.ex, x) << c.y;
		EXPECT_EQ(c.ey, y) << c.y;
		EXPECT_EQ(c.ew, w) << c.y;
		EXPECT_EQ(c.eh, h) << c.y;
	}
}

} // End of anonymous namespace

namespace aspect_rows_test {

struct Rows {
	const std::vector<uint16> *pixels;
	int width;
	// Written into the offered scratch row (as a converting source does) or handed over
	// where it lies.
	bool intoScratch;
	int lastAsked = -1;
	bool orderKept = true;
};

const uint16 *giveRow(void *context, int index, uint16 *scratch) {
	Rows &r = *(Rows *)context;
	// Each row once, in rising order.
	if (index != r.lastAsked + 1)
		r.orderKept = false;
	r.lastAsked = index;
	const uint16 *row = r.pixels->data() + (size_t)index * r.width;
	if (!r.intoScratch)
		return row;
	memcpy(scratch, row, (size_t)r.width * 2);
	return scratch;
}

TEST(AspectRowsTest, StretchFromRowsEqualsTheInPlaceStretch) {
	const int savedFormat = gPixelFormat;
	for (int format : {565, 555}) {
		setScalerPixelFormat(format);
		for (int first : {0, 2, 4, 5, 8, 9, 195}) {
			// Widths that leave no, an odd and an even tail after the 8-pixel chunks.
			for (int height : {1, 2, 5, 6, 11, 200 - first})
			for (int width : {10, 37, 320}) {
				if (first + height > 200)
					continue;
				SCOPED_TRACE(testing::Message() << format << " rows " << first << "+" << height << " width " << width);
				const int pitch = width * 2;
				std::vector<uint16> game(width * height);
				uint32 seed = (uint32)(first * 31 + height);
				for (uint16 &p : game) {
					seed = seed * 1103515245 + 12345;
					p = (uint16)(seed >> 16);
				}
				// The in-place form: the rows at display row 0 onwards of a buffer.
				std::vector<uint16> inPlace(width * 240, 0);
				memcpy(inPlace.data(), game.data(), game.size() * 2);
				const int n1 = stretchTo240Lines((uint8 *)inPlace.data(), pitch, width, height, 0, 0, first);
				for (bool intoScratch : {false, true}) {
					SCOPED_TRACE(intoScratch ? "into scratch" : "where it lies");
					Rows rows = {&game, width, intoScratch};
					// Rows past the result stay untouched.
					std::vector<uint16> fed(width * 240, 0xBEEF);
					const int n2 = stretchRowsTo240Lines((uint8 *)fed.data(), pitch, width, height, first, giveRow, &rows);
					ASSERT_EQ(n1, n2);
					EXPECT_TRUE(rows.orderKept);
					EXPECT_EQ(height - 1, rows.lastAsked);
					for (int i = 0; i < n1 * width; ++i)
						ASSERT_EQ(inPlace[i], fed[i]) << i;
					for (int i = n1 * width; i < 240 * width; ++i)
						ASSERT_EQ(0xBEEF, fed[i]) << i;
				}
			}
		}
	}
	setScalerPixelFormat(savedFormat);
}

} // namespace aspect_rows_test
