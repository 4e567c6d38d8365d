// Surfaces: allocation, the clipped lines and rectangles, and the line walker.
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Graphics::Surface;

// A zeroed surface of the given depth, freed at scope end.
struct TestSurface {
	Surface s;
	// Value-initialising s first gives create() null pixels to start from, since create() releases
	// whatever block the surface already holds.
	TestSurface(int w, int h, int bpp) : s() { s.create((uint16)w, (uint16)h, (uint8)bpp); }
	~TestSurface() { s.free(); }
	uint32 at(int x, int y) const {
		// pitch counts bytes, so y is scaled by it directly while x needs bytesPerPixel. Neither
		// is checked here, so both must lie inside the surface.
		const byte *p = (const byte *)s.pixels + y * s.pitch + x * s.bytesPerPixel;
		return s.bytesPerPixel == 1 ? *p : *(const uint16 *)p;
	}
	// One character per pixel: '.' for 0, '#' otherwise.
	std::string picture() const {
		std::string out;
		for (int y = 0; y < s.h; y++) {
			for (int x = 0; x < s.w; x++)
				out += at(x, y) ? '#' : '.';
			out += '\n';
		}
		return out;
	}
	// Compares the stored value, so a colour wider than the depth has to be cut to it first. The
	// tests pass 0 to count untouched pixels.
	int count(uint32 color) const {
		int n = 0;
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				n += at(x, y) == color;
		return n;
	}
};

TEST(SurfaceTest, CreateZeroesAndFreeResets) {
	Surface s{};
	s.create(7, 3, 2);
	ASSERT_NE(s.pixels, nullptr);
	EXPECT_EQ(s.w, 7);
	EXPECT_EQ(s.h, 3);
	// 7 pixels of 2 bytes each, with no padding between rows.
	EXPECT_EQ(s.pitch, 14);
	EXPECT_EQ(s.bytesPerPixel, 2);
	for (int i = 0; i < 7 * 3 * 2; i++)
		EXPECT_EQ(((byte *)s.pixels)[i], 0);

	// A second create releases the first block (the sanitizer sees a leak otherwise).
	s.create(4, 4, 1);
	EXPECT_EQ(s.pitch, 4);
	s.free();
	EXPECT_EQ(s.pixels, nullptr);
	EXPECT_EQ(s.w + s.h + s.pitch + s.bytesPerPixel, 0);
	// Freeing an already freed surface must do no harm and leave pixels null.
	s.free();
	EXPECT_EQ(s.pixels, nullptr);
}

// Both x and x2 belong to the line: 2 to 5 inks four pixels.
struct LineCase {
	int x, y, x2;
	const char *row; // the row after the line, on an 8-pixel-wide surface
};

TEST(SurfaceTest, HLineClipsAndTakesEitherOrder) {
	const LineCase cases[] = {
		{2, 1, 5, "..####.."},
		{5, 1, 2, "..####.."},
		{-3, 1, 1, "##......"},
		{6, 1, 20, "......##"},
		{-9, 1, -1, "........"},
		{8, 1, 12, "........"},
		{3, 1, 3, "...#...."},
	};
	for (int bpp = 1; bpp <= 2; bpp++) {
		for (const LineCase &c : cases) {
			TestSurface t(8, 3, bpp);
			// At one byte per pixel 0x1234 is stored as 0x34, still not 0, so the same picture
			// holds for both depths.
			t.s.hLine(c.x, c.y, c.x2, 0x1234);
			EXPECT_EQ(t.picture(), std::string("........\n") + c.row + "\n........\n") << c.x << ".." << c.x2 << " bpp " << bpp;
		}
		TestSurface t(8, 3, bpp);
		t.s.hLine(0, -1, 7, 1);
		t.s.hLine(0, 3, 7, 1);
		// Rows -1 and 3 lie just outside, so all 8 * 3 pixels stay 0.
		EXPECT_EQ(t.count(0), 24);
	}
}

TEST(SurfaceTest, VLineClipsAndStoresTheColourByDepth) {
	TestSurface t1(3, 6, 1);
	// The ends come in reverse order and -2 is clipped to 0, so rows 0 to 4 are inked. One byte
	// keeps 0xFF of 0x1FF.
	t1.s.vLine(1, 4, -2, 0x1FF);
	EXPECT_EQ(t1.picture(), ".#.\n.#.\n.#.\n.#.\n.#.\n...\n");
	EXPECT_EQ(t1.at(1, 0), 0xFFu);

	TestSurface t2(3, 6, 2);
	t2.s.vLine(2, 3, 9, 0x12345);
	EXPECT_EQ(t2.picture(), "...\n...\n...\n..#\n..#\n..#\n");
	EXPECT_EQ(t2.at(2, 5), 0x2345u);
	t2.s.vLine(3, 0, 5, 1);
	t2.s.vLine(-1, 0, 5, 1);
	// Columns 3 and -1 add nothing: of 18 pixels only the 3 from the first line are set.
	EXPECT_EQ(t2.count(0), 15);
}

TEST(SurfaceTest, FillRectFillsOnlyTheInsidePart) {
	TestSurface t(6, 4, 2);
	// The right and bottom edges are exclusive, so after clipping this covers columns 0 and 1 of
	// rows 0 and 1.
	t.s.fillRect(Common::Rect(-2, -1, 2, 2), 7);
	t.s.fillRect(Common::Rect(4, 3, 9, 9), 7);
	t.s.fillRect(Common::Rect(10, 10, 12, 12), 7);
	t.s.fillRect(Common::Rect(-5, -5, -1, -1), 7);
	EXPECT_EQ(t.picture(), "##....\n##....\n......\n....##\n");

	TestSurface t1(4, 2, 1);
	t1.s.fillRect(Common::Rect(1, 0, 3, 2), 0x1AB);
	EXPECT_EQ(t1.picture(), ".##.\n.##.\n");
	EXPECT_EQ(t1.at(2, 1), 0xABu);
}

TEST(SurfaceTest, FrameRectDrawsTheOutline) {
	TestSurface t(6, 5, 1);
	// The outline lies on the last column and row inside the rectangle, 4 and 3, not on its
	// exclusive edges 5 and 4.
	t.s.frameRect(Common::Rect(1, 1, 5, 4), 1);
	EXPECT_EQ(t.picture(), "......\n.####.\n.#..#.\n.####.\n......\n");

	TestSurface one(3, 3, 2);
	// All four sides fall on the same single pixel.
	one.s.frameRect(Common::Rect(1, 1, 2, 2), 5);
	EXPECT_EQ(one.picture(), "...\n.#.\n...\n");

	TestSurface clipped(4, 4, 2);
	// The left and top sides at -1 are dropped, not moved to the surface's border. Only column 2
	// and row 2 remain.
	clipped.s.frameRect(Common::Rect(-1, -1, 3, 3), 5);
	EXPECT_EQ(clipped.picture(), "..#.\n..#.\n###.\n....\n");
}

typedef std::vector<std::pair<int, int>> Points;

// Callback for the line walker; data is the Points list handed to drawLine(), which receives the
// points in the order they are plotted.
void collect(int x, int y, int color, void *data) {
	EXPECT_EQ(color, 9);
	((Points *)data)->push_back(std::make_pair(x, y));
}

// The walker takes one step per pixel of the longer axis and rounds the other: from 0,0 to 5,2, x
// = 2 gives y = 0.8, plotted as 1. Comparing whole lists also checks the order and that both ends
// are included.
TEST(SurfaceTest, LineWalkerPlotsEveryPointOnce) {
	struct Case {
		int x0, y0, x1, y1;
		Points points;
	};
	const Case cases[] = {
		{0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
		{0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
		{5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
		{3, 3, 3, 3, {{3, 3}}},
		{0, 0, -3, 3, {{0, 0}, {-1, 1}, {-2, 2}, {-3, 3}}},
		{2, 0, 2, -2, {{2, 0}, {2, -1}, {2, -2}}},
	};
	for (const Case &c : cases) {
		Points got;
		Graphics::drawLine(c.x0, c.y0, c.x1, c.y1, 9, collect, &got);
		EXPECT_EQ(got, c.points) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
	}
}

TEST(SurfaceTest, DrawLineClipsPointByPoint) {
	for (int bpp = 1; bpp <= 2; bpp++) {
		TestSurface t(4, 4, bpp);
		// Of the eight points from -2 to 5 only 0 to 3 land on the surface, each in its unclipped
		// place.
		t.s.drawLine(-2, -2, 5, 5, 0x101);
		EXPECT_EQ(t.picture(), "#...\n.#..\n..#.\n...#\n");
		EXPECT_EQ(t.at(3, 3), bpp == 1 ? 0x01u : 0x101u);
	}
}

TEST(SurfaceDeathTest, OtherDepthsAreFatalOnceSomethingIsLeftToDraw) {
	Surface s{};
	s.create(4, 4, 3);
	// Clipped to nothing: the depth is not looked at.
	s.hLine(0, 9, 3, 1);
	s.vLine(9, 0, 3, 1);
	s.fillRect(Common::Rect(5, 5, 6, 6), 1);
	// EXPECT_EXIT runs the call in a child process, so the exit does not end the test and s can
	// still be freed below.
	EXPECT_EXIT(s.hLine(0, 0, 3, 1), testing::ExitedWithCode(1), "Surface::hLine: bytesPerPixel must be 1 or 2");
	EXPECT_EXIT(s.vLine(0, 0, 3, 1), testing::ExitedWithCode(1), "Surface::vLine: bytesPerPixel must be 1 or 2");
	EXPECT_EXIT(s.fillRect(Common::Rect(0, 0, 2, 2), 1), testing::ExitedWithCode(1),
	            "Surface::fillRect: bytesPerPixel must be 1 or 2");
	EXPECT_EXIT(s.drawLine(0, 0, 3, 3, 1), testing::ExitedWithCode(1), "Surface::drawLine: bytesPerPixel must be 1 or 2");
	s.free();
}

// A zeroed surface has a depth of 0, which would be fatal if the depth were checked before
// clipping left nothing to draw.
TEST(SurfaceTest, EmptySurfaceDrawsNothing) {
	Surface s{};
	s.hLine(0, 0, 5, 1);
	s.vLine(0, 0, 5, 1);
	s.fillRect(Common::Rect(0, 0, 5, 5), 1);
	s.frameRect(Common::Rect(0, 0, 5, 5), 1);
	EXPECT_EQ(s.pixels, nullptr);
}

} // End of anonymous namespace
