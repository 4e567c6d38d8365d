// The screen: palettes and fades of both games, the cursor, and the drawing primitives.
#include "saga/gfx.h"

#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace SagaTest;

namespace {

// Fixture for the screen tests. A test calls start with a row of the game table, then reads
// colours and cursor back from the harness's system, so the expectations cover what reached the
// backend and not only what Screen holds.
class SagaScreenTest : public ::testing::Test {
protected:
	// May be called again within one test to switch games. The old harness goes first, so no
	// engine is left on the old folder when that is replaced. A failed ASSERT_EQ returns from
	// start only; the test body still runs on.
	void start(int row) {
		harness.reset();
		game.reset(new SagaData::GameBuilder(basicGame(row)));
		folder.reset(new GameFolder(*game));
		harness.reset(new EngineHarness(folder->dir.path()));
		ASSERT_EQ(0, harness->initResult);
	}
	void TearDown() override {
		harness.reset();
		clearSagaSettings();
	}
	Saga::Screen *screen() { return harness->vm()->_screen; }
	// The backend palette has four bytes a colour, while the palettes handed to Screen have three:
	// colour 77 starts at byte 308 here but at byte 231 there.
	const byte *sent(int i) { return &harness->system.palette[i * 4]; }

	// Declared in the order they are built. Members are destroyed in reverse, so the harness goes
	// before the folder whose path it was given.
	std::unique_ptr<SagaData::GameBuilder> game;
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

// 768 bytes are 256 colours of three components, all with the same value.
std::vector<byte> flatPalette(byte v) {
	return std::vector<byte>(768, v);
}

TEST_F(SagaScreenTest, ScreenSizeAndCursor) {
	start(kRowIteDosCD);
	EXPECT_EQ(320, harness->system.getWidth());
	EXPECT_EQ(200, harness->system.getHeight());
	ASSERT_EQ(7u, harness->system.cursorW);
	EXPECT_EQ(3, harness->system.cursorHotspotX);
	const std::vector<byte> &c = harness->system.cursor;
	// Pixels are indexed row * 7 + column. The centre, which is also the hotspot column, has
	// colour 2, the ends of the arms have colour 4, and the corner stays 0.
	EXPECT_EQ(2, c[3 * 7 + 3]);
	EXPECT_EQ(4, c[3 * 7 + 0]);
	EXPECT_EQ(4, c[6 * 7 + 3]);
	EXPECT_EQ(0, c[0]);
	EXPECT_TRUE(harness->system.mouseVisible);
	bool dirtyRects = false;
	for (const std::string &l : harness->system.log)
		dirtyRects |= l == "setFeatureState 3 1";
	EXPECT_TRUE(dirtyRects);

	start(kRowIhnm);
	EXPECT_EQ(640, harness->system.getWidth());
	EXPECT_EQ(480, harness->system.getHeight());
	ASSERT_EQ(31u, harness->system.cursorW);
	const std::vector<byte> &d = harness->system.cursor;
	// A cross of 31 by 31 with a gap at its middle: in row 15 columns 0 and 13 are set but 14 and
	// 15 are not, and in column 15 row 30 is set but 16 is not.
	EXPECT_EQ(1, d[15 * 31 + 0]);
	EXPECT_EQ(1, d[15 * 31 + 13]);
	EXPECT_EQ(0, d[15 * 31 + 14]);
	EXPECT_EQ(0, d[15 * 31 + 15]);
	EXPECT_EQ(1, d[30 * 31 + 15]);
	EXPECT_EQ(0, d[16 * 31 + 15]);
}

TEST_F(SagaScreenTest, IhnmDefaultPaletteAndPartialPalettes) {
	start(kRowIhnm);
	// Main resource 1 is the default palette.
	const std::vector<uint8_t> ramp = SagaData::rampPalette(3);
	EXPECT_EQ(ramp[0], sent(0)[0]);
	EXPECT_EQ(ramp[255 * 3 + 2], sent(255)[2]);
	screen()->setPalette(flatPalette(9).data());
	// The given palette has 9 for all 256 colours, yet only those up to 247 take it; 248 keeps the
	// ramp of the default palette.
	EXPECT_EQ(9, sent(247)[0]);
	EXPECT_EQ(ramp[248 * 3], sent(248)[0]);
	// Fades leave 248 to 255 at their global colours.
	screen()->fadeToBlack(flatPalette(200).data(), 1.0);
	EXPECT_EQ(0, sent(10)[1]);
	EXPECT_EQ(ramp[250 * 3 + 1], sent(250)[1]);
}

TEST_F(SagaScreenTest, Fades) {
	start(kRowIteDosCD);
	const std::vector<byte> p = flatPalette(200);
	// The expected values follow the square of the percentage: at 0.5 the share is 0.25, so 200
	// loses 50 on the way to black and has reached 50 on the way from it. Percentages above 1 end
	// at the full fade, with no overshoot or wrap.
	struct Case {
		bool toBlack;
		double percent;
		int value;
	} cases[] = { { true, 0.5, 150 }, { false, 0.5, 50 }, { true, 2.0, 0 }, { false, 1.5, 200 }, { true, 0.0, 200 },
		          { false, 0.0, 0 } };
	for (const Case &c : cases) {
		if (c.toBlack)
			screen()->fadeToBlack(p.data(), c.percent);
		else
			screen()->fadeFromBlack(p.data(), c.percent);
		EXPECT_EQ(c.value, sent(77)[0]) << c.toBlack << " " << c.percent;
		EXPECT_EQ(0, sent(77)[3]);
	}
}

TEST_F(SagaScreenTest, SetPaletteColorSendsOnlyChanges) {
	start(kRowIteDosCD);
	screen()->setPalette(flatPalette(0).data());
	screen()->setPaletteColor(5, 1, 2, 3);
	EXPECT_EQ(3, sent(5)[2]);
	// The same colour is read in three places, one component in each: blue 3 at the backend, red 1
	// in the global entry, green 2 in the copy, which is packed three bytes a colour.
	EXPECT_EQ(1, screen()->globalPaletteEntry(5).red);
	byte current[768];
	screen()->currentPalette(current);
	EXPECT_EQ(2, current[5 * 3 + 1]);
}

TEST_F(SagaScreenTest, MacintoshColour255IsBlackOnceTheGameRuns) {
	start(kRowIteWyrmMac);
	screen()->setPalette(flatPalette(100).data());
	EXPECT_EQ(100, sent(255)[0]);
	// The same palette is sent before and after this call, so the change of colour 255 from 100 to
	// 0 can only come from the started game. 254 shows that the neighbouring colour is left alone.
	harness->vm()->_scene->setGameStarted();
	screen()->setPalette(flatPalette(100).data());
	EXPECT_EQ(0, sent(255)[0]);
	EXPECT_EQ(100, sent(254)[0]);
	screen()->fadeFromBlack(flatPalette(100).data(), 1.0);
	EXPECT_EQ(0, sent(255)[1]);
}

TEST(SagaSurface, BlitClipsAtTheEdges) {
	Saga::Surface s;
	s.create(10, 5, 1);
	const byte source[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
	// 4 x 3 at (-2, 3): columns 2 and 3, rows 0 and 1 of the source land.
	s.blit(Common::Rect(-2, 3, 2, 6), source);
	// Row 3 of the surface takes source values 3 and 4, row 4 starts with 7, and the third source
	// row would fall on row 5, below the edge. The right side is exclusive, so column 2 stays 0.
	const byte *px = (const byte *)s.pixels;
	EXPECT_EQ(3, px[3 * 10 + 0]);
	EXPECT_EQ(4, px[3 * 10 + 1]);
	EXPECT_EQ(7, px[4 * 10 + 0]);
	EXPECT_EQ(0, px[3 * 10 + 2]);
	s.blit(Common::Rect(20, 20, 24, 23), source); // nothing visible
}

TEST(SagaSurface, PaletteGrid) {
	Saga::Surface s;
	s.create(140, 140, 1);
	s.drawPaletteGrid();
	const byte *px = (const byte *)s.pixels;
	EXPECT_EQ(0, px[0]);
	EXPECT_EQ(0, px[4 * 140 + 4]);
	EXPECT_EQ(1, px[4 * 140 + 12]);
	// Cells are 8 pixels apart, starting at 4, and the colour is 16 * row + column. Row 2, column
	// 3 is colour 35; its first pixel is (28, 20) and its last (35, 27).
	EXPECT_EQ(16 * 2 + 3, px[(8 * 2 + 4) * 140 + 8 * 3 + 4]);
	EXPECT_EQ(16 * 2 + 3, px[(8 * 2 + 11) * 140 + 8 * 3 + 11]);
}

TEST(SagaSurface, DissolveRevealsAFixedOrder) {
	Saga::Surface s;
	s.create(40, 30, 1);
	std::vector<byte> source(40 * 30, 7);
	source[5] = 0;
	s.dissolve(source.data(), Common::Rect(0, 0, 40, 30), 0, 0.01);
	int first = 0;
	for (int i = 0; i < 1200; i++)
		first += ((const byte *)s.pixels)[i] == 7;
	// The surface is not cleared between the calls, so this count includes the pixels of the first
	// one.
	s.dissolve(source.data(), Common::Rect(0, 0, 40, 30), 1, 1.0);
	int all = 0;
	for (int i = 0; i < 1200; i++)
		all += ((const byte *)s.pixels)[i] == 7;
	EXPECT_GT(first, 0);
	EXPECT_LT(first, all);
	// Every pixel but the transparent one and pixels 0 and 1: the sequence stops when it
	// comes back to 1.
	EXPECT_EQ(1197, all);
	EXPECT_EQ(0, ((const byte *)s.pixels)[0]);
	EXPECT_EQ(0, ((const byte *)s.pixels)[1]);
}

TEST(SagaSurface, PolyLineClosesAndPointInPolygon) {
	Saga::Surface s;
	s.create(20, 20, 1);
	const Common::Point square[] = { Common::Point(2, 2), Common::Point(10, 2), Common::Point(10, 10), Common::Point(2, 10) };
	s.drawPolyLine(square, 4, 9);
	const byte *px = (const byte *)s.pixels;
	EXPECT_EQ(9, px[6 * 20 + 2]); // the closing side
	EXPECT_EQ(9, px[2 * 20 + 6]);
	EXPECT_EQ(0, px[6 * 20 + 6]);
	// A line between the first two corners would pass (6, 2) and turn it to 5. It stays 9, so two
	// points draw no side there.
	s.drawPolyLine(square, 2, 5);
	EXPECT_EQ(9, px[2 * 20 + 6]);

	// Of the horizontal sides, the upper (y = 2) counts as outside and the lower (y = 10) as
	// inside, so a point on a side shared by two stacked polygons belongs to just one.
	struct Case {
		int x, y;
		bool inside;
	} cases[] = { { 5, 5, true }, { 11, 5, false }, { 5, 1, false }, { 5, 2, false }, { 5, 10, true }, { 1, 5, false } };
	for (const Case &c : cases)
		EXPECT_EQ(c.inside, Saga::pointInPolygon(square, 4, Common::Point(c.x, c.y))) << c.x << "," << c.y;

	// Corners at the ends of the coordinate range: the sides' products pass 32 bits.
	const Common::Point wide[] = { Common::Point(-32768, -32768), Common::Point(32767, -30000), Common::Point(32767, 32767),
	                               Common::Point(-30000, 32767) };
	// The upper side is at about y = -30117 where x is 30000, so -32000 lies above it and -29000
	// below. The left side is at about x = -30117 where y is 30000, which parts -30050 from
	// -30200. Products such as 65535 * 62768, about 4.1 billion, are too large for a signed 32-bit
	// integer.
	const Case wideCases[] = { { 0, 0, true }, { 30000, -32000, false }, { 30000, -29000, true }, { -30050, 30000, true },
	                           { -30200, 30000, false } };
	for (const Case &c : wideCases)
		EXPECT_EQ(c.inside, Saga::pointInPolygon(wide, 4, Common::Point(c.x, c.y))) << c.x << "," << c.y;
}

} // End of anonymous namespace

// A pixel written outside every marked block would stay stale on the screen: each drawing
// of the surface, over the edges and with turned coordinates, marks all it writes.
TEST(SagaSurface, EveryWriteIsRecorded) {
	// Each corner lies past a different edge of the 50 by 42 surface: left, right and bottom.
	const Common::Point triangle[] = { Common::Point(-5, 3), Common::Point(60, 30), Common::Point(20, 45) };
	// 70 by 50 is the size of the blit's rectangle; the dissolve needs only the first 400 bytes.
	// The value is not 0, because the check below knows a written pixel by its being nonzero.
	const std::vector<byte> source(70 * 50, 3);
	struct Case {
		const char *what;
		std::function<void(Saga::Surface &)> draw;
	} cases[] = {
		{ "hLine", [](Saga::Surface &s) { s.hLine(40, 9, 17, 1); } },
		{ "hLine over the right edge", [](Saga::Surface &s) { s.hLine(30, 20, 90, 1); } },
		{ "vLine upwards", [](Saga::Surface &s) { s.vLine(33, 40, 8, 1); } },
		{ "fillRect", [](Saga::Surface &s) { s.fillRect(Common::Rect(15, 7, 18, 25), 1); } },
		{ "fillRect over the corner", [](Saga::Surface &s) { s.fillRect(Common::Rect(-4, -4, 3, 2), 1); } },
		{ "frameRect", [](Saga::Surface &s) { s.frameRect(Common::Rect(17, 9, 49, 25), 1); } },
		{ "drawLine", [](Saga::Surface &s) { s.drawLine(55, 2, 3, 38, 1); } },
		{ "polyline", [&](Saga::Surface &s) { s.drawPolyLine(triangle, 3, 1); } },
		{ "blit", [&](Saga::Surface &s) { s.blit(Common::Rect(33, 17, 103, 67), source.data()); } },
		{ "dissolve", [&](Saga::Surface &s) { s.dissolve(source.data(), Common::Rect(20, 10, 40, 30), 0, 1.0); } },
		{ "palette grid", [](Saga::Surface &s) { s.drawPaletteGrid(); } },
	};
	for (const Case &c : cases) {
		Saga::Surface s;
		s.create(50, 42, 1); // neither side a whole number of blocks
		memset(s.pixels, 0, (size_t)s.pitch * s.h);
		// A new record has everything marked. Without this clear each write would count as
		// recorded and the test could not fail.
		s.changes().clear();
		c.draw(s);
		int written = 0;
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				if (*s.getBasePtr(x, y)) {
					written++;
					EXPECT_TRUE(s.changes().marked(x / s.changes().blockWidth(), y / Saga::ChangedBlocks::kBlockHeight))
					    << c.what << " wrote " << x << "," << y << " unmarked";
				}
		// A drawing that wrote nothing would pass the loop above without a single check.
		EXPECT_GT(written, 0) << c.what;
	}
}

// The rectangles given for the marked blocks: inside the surface, none overlapping, and
// together every marked block and no other, over random marks.
TEST(SagaSurface, ChangedBlocksGiveTheirRectangles) {
	struct Size {
		int w, h;
	} sizes[] = { { 320, 200 }, { 50, 42 }, { 16, 8 }, { 1, 1 }, { 1024, 9 }, { 1300, 20 } };
	// The fixed seed repeats the same sequence on each run. It is shared by all sizes and rounds,
	// so one more call to next changes every later rectangle.
	uint32 seed = 12345;
	auto next = [&](int n) {
		seed = seed * 1103515245 + 12345;
		return (int)((seed >> 8) % (uint32)n);
	};
	for (const Size &size : sizes) {
		Saga::ChangedBlocks b;
		b.resize(size.w, size.h);
		EXPECT_FALSE(b.empty()) << "a new record has everything";
		for (int round = 0; round < 40; round++) {
			b.clear();
			EXPECT_TRUE(b.empty());
			// Rounds 0, 7, 14 and so on make no mark, which covers the record that must give no
			// rectangles.
			const int marks = round % 7;
			std::vector<int> inMark((size_t)size.w * size.h, 0);
			for (int k = 0; k < marks; k++) {
				// Corners run from 20 before the surface to 19 past its size, for a width of 320
				// from -20 to 339. The extents below may be 0, so empty marks and marks wholly
				// outside come up too.
				const int x = next(size.w + 40) - 20, y = next(size.h + 40) - 20;
				const int r = x + next(size.w / 2 + 2), bottom = y + next(size.h / 2 + 2);
				b.mark(x, y, r, bottom);
				for (int py = std::max(y, 0); py < std::min(bottom, size.h); py++)
					for (int px = std::max(x, 0); px < std::min(r, size.w); px++)
						inMark[(size_t)py * size.w + px] = 1;
			}
			// A count and not a flag: a pixel under two rectangles gives 2 and fails, as a missed
			// one does with 0.
			std::vector<int> covered((size_t)size.w * size.h, 0);
			b.forEachRect([&](const Common::Rect &r) {
				// The assertion leaves only the lambda, which is enough to keep a bad rectangle
				// from writing outside covered.
				ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= size.w && r.bottom <= size.h && !r.isEmpty());
				for (int y = r.top; y < r.bottom; y++)
					for (int x = r.left; x < r.right; x++)
						covered[(size_t)y * size.w + x]++;
			});
			for (int y = 0; y < size.h; y++)
				for (int x = 0; x < size.w; x++) {
					const bool want = b.marked(x / b.blockWidth(), y / Saga::ChangedBlocks::kBlockHeight);
					// This holds one way only. Marks grow to whole blocks, so a marked block may
					// contain pixels that no mark touched.
					ASSERT_TRUE(want || !inMark[(size_t)y * size.w + x]) << "marked pixel " << x << "," << y;
					ASSERT_EQ(want ? 1 : 0, covered[(size_t)y * size.w + x]) << size.w << "x" << size.h << " at " << x << "," << y;
				}
			// A rectangle meets the record where it touches a marked block, reaching past the
			// edges or not; a record meets another where both mark a block.
			const int columns = (size.w + b.blockWidth() - 1) / b.blockWidth();
			const int rows = (size.h + Saga::ChangedBlocks::kBlockHeight - 1) / Saga::ChangedBlocks::kBlockHeight;
			const int x = next(size.w + 40) - 20, y = next(size.h + 40) - 20;
			const Common::Rect query((int16)x, (int16)y, (int16)(x + next(size.w / 3 + 2)), (int16)(y + next(size.h / 3 + 2)));
			// The answer is worked out pixel by pixel over the part of the query inside the
			// surface. An empty query, or one wholly outside, touches nothing, and meets must then
			// be false.
			bool touches = false;
			for (int py = std::max(y, 0); py < std::min<int>(query.bottom, size.h); py++)
				for (int px = std::max(x, 0); px < std::min<int>(query.right, size.w); px++)
					touches = touches || b.marked(px / b.blockWidth(), py / Saga::ChangedBlocks::kBlockHeight);
			EXPECT_EQ(touches, b.meets(query)) << size.w << "x" << size.h << " round " << round;
			Saga::ChangedBlocks second;
			second.resize(size.w, size.h);
			second.clear();
			// Every third round leaves the second record empty, so nothing can meet it. The marks
			// made otherwise start inside the surface and are at least one pixel in size.
			for (int k = 0; k < round % 3; k++) {
				const int sx = next(size.w), sy = next(size.h);
				second.mark(sx, sy, sx + 1 + next(20), sy + 1 + next(10));
			}
			bool both = false;
			for (int r = 0; r < rows; r++)
				for (int c = 0; c < columns; c++)
					both = both || (b.marked(c, r) && second.marked(c, r));
			EXPECT_EQ(both, b.meets(second)) << size.w << "x" << size.h << " round " << round;
			EXPECT_EQ(both, second.meets(b));
		}
		// Records of other sizes add up to everything.
		Saga::ChangedBlocks other;
		// Fresh from resize and never cleared, so this record has everything, while b is emptied
		// before the two are added.
		other.resize(size.w + 1, size.h);
		b.clear();
		b.add(other);
		int area = 0;
		b.forEachRect([&](const Common::Rect &r) { area += r.width() * r.height(); });
		// The area is that of b's own size, without the extra column of the other record: 50 by 42
		// gives 2100. The sum is exact because the rectangles do not overlap.
		EXPECT_EQ(size.w * size.h, area);
		// Records of other sizes meet when neither is empty.
		EXPECT_TRUE(b.meets(other));
		other.clear();
		// b still has everything from the add, so the answer turns on the other record being
		// empty.
		EXPECT_FALSE(b.meets(other));
	}
}
