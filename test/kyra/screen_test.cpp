// Pages, palettes and fades, region copies with their clipping, fills, the dissolve and
// the pointer.
#include "kyra/screen.h"

#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name. googletest builds a
// new object of this class for each test, so no test may lean on pages another one drew.
class ScreenTest : public KyraTest::ScreenFixture {};

TEST_F(ScreenTest, PagesSharePairs) {
	pixel(7, 10, 10) = 42;
	EXPECT_EQ(pixel(6, 10, 10), 42);
	pixel(2, 0, 0) = 9;
	_screen->clearPage(3);
	EXPECT_EQ(pixel(2, 0, 0), 0);
	// setCurPage returns the page that was current before the call: 0 here, then 4 on the next
	// line, where the refused 99 leaves page 4 current.
	EXPECT_EQ(_screen->setCurPage(4), 0);
	EXPECT_EQ(_screen->setCurPage(99), 4) << "a page that does not exist is refused";
	EXPECT_EQ(_screen->_currentPage, 4);
	EXPECT_EQ(_screen->getPagePixel(0, -1, 0), 0);
	// Column 320 is one past the last. As a flat offset, 5 * 320 + 320 would be column 0 of row 6,
	// so the column has to be checked by itself and not just the offset.
	_screen->setPagePixel(0, 320, 5, 1);
	_screen->setPagePixel(0, 5, 5, 1);
	EXPECT_EQ(_screen->getPagePixel(0, 5, 5), 1);
}

// Every writer of a page counts a write to its buffer (pages 2k and 2k+1 count together), so
// that a reader can tell a page it saw is unchanged; reads count none. A page pointer handed
// out counts as a write.
TEST_F(ScreenTest, PageWritesAreCountedByEveryWriter) {
	// The tests in this file that draw a shape or turn one into a pointer make this call first.
	_screen->setAnimBlockPtr(3750);
	const Bytes shape = KyraTest::shapeFile(4, 1, Bytes{1, 2, 3, 4}, false, false);
	// The second buffer has 320 bytes for each of the 4 rows that copyToPage0 is given below; more
	// rows there need a larger buffer here.
	uint8_t block[64], seen[320 * 4];
	memset(block, 7, sizeof(block));
	struct Case {
		const char *what;
		int page; // whose buffer is looked at
		std::function<void()> act;
		bool writes;
	};
	const Case cases[] = {
		{"a pointer to write", 5, [&] { _screen->getPagePtr(5); }, true},
		{"the pair's other page cleared", 4, [&] { _screen->clearPage(5); }, true},
		{"a pixel", 2, [&] { _screen->setPagePixel(2, 1, 1, 3); }, true},
		{"a region copied onto it", 2, [&] { _screen->copyRegion(0, 0, 0, 0, 8, 8, 4, 2); }, true},
		{"a block", 2, [&] { _screen->copyBlockToPage(2, 0, 0, 8, 8, block); }, true},
		{"rows copied to page 0", 0, [&] { _screen->copyToPage0(0, 4, 2, seen); }, true},
		{"a fill", 6, [&] { _screen->fillRect(0, 0, 3, 3, 9, 6); }, true},
		{"a shuffle onto it", 8, [&] { _screen->shuffleScreen(0, 0, 8, 8, 2, 8, 0, false); }, true},
		{"a shape", 4, [&] { _screen->drawShape(4, shape.data(), 0, 0, 0, 0); }, true},
		{"the same page read", 2,
		 [&] {
			 // Page 2 is just the source in these calls. The copy writes page 4, which belongs to
			 // another pair and so has a count of its own.
			 _screen->getPagePixel(2, 1, 1);
			 _screen->pageForReading(2);
			 _screen->copyRegionToBuffer(2, 0, 0, 8, 8, block);
			 _screen->copyRegion(0, 0, 0, 0, 8, 8, 2, 4);
			 _screen->updateScreen();
		 },
		 false},
		{"another page written", 2, [&] { _screen->fillRect(0, 0, 3, 3, 9, 4); }, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The buffer is fetched with pageForReading because getPagePtr would itself count as a
		// write. It is fetched before the count is taken, so that nothing but the case stands
		// between the two readings.
		const uint8_t *buffer = _screen->pageForReading(c.page);
		const uint64_t before = _screen->pageWrites(buffer);
		c.act();
		// Checks that the count moved, not by how much, so a writer may count several times for
		// one call.
		EXPECT_EQ(_screen->pageWrites(buffer) != before, c.writes);
	}
	EXPECT_EQ(_screen->pageWrites(nullptr), _screen->pageWrites(nullptr)) << "no buffer, nothing read";
	// Two calls in a row give different answers for a foreign buffer. A reader that compares
	// counts therefore finds it changed each time and does not reuse an old result for it.
	EXPECT_NE(_screen->pageWrites(block), _screen->pageWrites(block)) << "a buffer that is no page's";
}

// Whatever writes the screen's page (0, or 1 on its buffer), the next update leaves the
// platform showing the page as it is, its first and last rows and cut writes included.
TEST_F(ScreenTest, EveryWriteToTheScreenPageReachesTheNextUpdate) {
	_screen->setAnimBlockPtr(3750);
	const Bytes shape = KyraTest::shapeFile(4, 4, Bytes(16, 5), false, false);
	KyraTest::Glyph glyph;
	glyph.width = 4;
	glyph.above = 1;
	glyph.rows = 2;
	glyph.pixels = Bytes(8, 1);
	const Bytes font = KyraTest::fontFile(4, {{'A', glyph}});
	// loadFont gets a malloc copy, not the vector's storage, and the test does not free it
	// afterwards.
	uint8_t *fontData = (uint8_t *)malloc(font.size());
	memcpy(fontData, font.data(), font.size());
	_screen->loadFont(Kyra::Screen::FID_8_FNT, fontData, (uint32_t)font.size());
	_screen->setFont(Kyra::Screen::FID_8_FNT);
	uint8_t block[64], seen[320 * 10];
	memset(block, 7, sizeof(block));
	// The values run from 1 to 251 and skip 0, which a region copy would leave out. Since 251 does
	// not divide 320, rows differ: row 0 starts with 1, row 1 with 1 + 320 % 251 = 70, so a row
	// shown in the wrong place is noticed.
	for (int i = 0; i < 64000; ++i)
		page(4)[i] = (uint8_t)(1 + i % 251);
	struct Case {
		const char *what;
		std::function<void()> act;
	};
	const Case cases[] = {
	    {"a pixel on the last row, through page 1", [&] { _screen->setPagePixel(1, 319, 199, 3); }},
	    {"a pixel in the first column", [&] { _screen->setPagePixel(0, 0, 50, 3); }},
	    {"a region cut at the right", [&] { _screen->copyRegion(0, 0, 300, 60, 40, 20, 4, 0); }},
	    {"a region mirrored at the right", [&] { _screen->copyRegion(0, 50, 290, 70, 40, 20, 4, 0, 1); }},
	    {"a block cut at the left", [&] { _screen->copyBlockToPage(0, -3, 40, 8, 8, block); }},
	    {"a block at the right", [&] { _screen->copyBlockToPage(0, 312, 40, 8, 8, block); }},
	    {"a fill of one column", [&] { _screen->fillRect(319, 10, 319, 20, 9, 0); }},
	    {"a shape cut at the left", [&] { _screen->drawShape(0, shape.data(), -2, 30, 0, 0); }},
	    {"a shape cut at the right", [&] { _screen->drawShape(0, shape.data(), 318, 30, 0, 0); }},
	    {"a shuffle at the right", [&] { _screen->shuffleScreen(300, 100, 20, 10, 4, 0, 0, false); }},
	    {"a letter at the right",
	     [&] {
		     // printText is given no page in this call, so the current page is set to 0 first. The
		     // letter is 4 wide and starts at 316, which makes 319 its last column.
		     _screen->_currentPage = 0;
		     _screen->printText("A", 316, 100, 7, 6);
	     }},
	    {"two writes far apart",
	     [&] {
		     // Two single pixels near opposite corners: an update that kept just the latest
		     // changed area would lose the first one.
		     _screen->setPagePixel(0, 2, 3, 1);
		     _screen->setPagePixel(0, 317, 190, 2);
	     }},
	    {"a region cut at the bottom", [&] { _screen->copyRegion(0, 0, 10, 190, 40, 20, 4, 0); }},
	    {"a region mirrored", [&] { _screen->copyRegion(0, 50, 10, 0, 40, 20, 4, 0, 1); }},
	    {"a block cut at the top", [&] { _screen->copyBlockToPage(0, 5, -3, 8, 8, block); }},
	    {"rows copied to page 0", [&] { _screen->copyToPage0(100, 10, 4, seen); }},
	    {"a fill down to the last row", [&] { _screen->fillRect(0, 190, 319, 199, 9, 0); }},
	    {"a shuffle, shown step by step", [&] { _screen->shuffleScreen(0, 180, 16, 20, 4, 0, 0, false); }},
	    {"a shape cut at the top", [&] { _screen->drawShape(0, shape.data(), 10, -2, 0, 0); }},
	    {"a shape on the last rows", [&] { _screen->drawShape(1, shape.data(), 10, 196, 0, 0); }},
	    {"a letter on the last rows",
	     [&] {
		     _screen->_currentPage = 0;
		     _screen->printText("A", 0, 196, 7, 6);
	     }},
	    {"a pointer to write", [&] { _screen->getPagePtr(0)[199 * 320 + 300] = 4; }},
	    {"the page cleared", [&] { _screen->clearPage(1); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case starts from a flat page that has already been through an update, so whatever
		// differs from 200 afterwards is the case's own write.
		memset(page(0), 200, 64000);
		_screen->updateScreen();
		c.act();
		_screen->updateScreen();
		// An ASSERT, since the memcmp below reads 64000 bytes from this vector and must not run on
		// a shorter one.
		ASSERT_EQ(_system->screen.size(), 64000u);
		// Without this check a case that drew nothing would pass, as page and platform would agree
		// on the untouched 200s.
		ASSERT_NE(memcmp(page(0), Bytes(64000, 200).data(), 64000), 0) << "the write changed the page";
		EXPECT_EQ(memcmp(_system->screen.data(), page(0), 64000), 0);
	}
}

// The expected values fit four times the 6-bit component plus its own low two bits: 63 gives 252 +
// 3 = 255, 32 gives 128 + 0 = 128, and 1 gives 4 + 1 = 5. The full range is thus reached at 63.
TEST_F(ScreenTest, PaletteComponentsWidenToEightBits) {
	uint8_t pal[768] = {};
	pal[0] = 63;
	pal[1] = 32;
	pal[2] = 1;
	_screen->setScreenPalette(pal);
	EXPECT_EQ(_system->palette[0], 255);
	EXPECT_EQ(_system->palette[1], 128);
	EXPECT_EQ(_system->palette[2], 5);
	// Palette 0 keeps the components as they were given, 0 to 63; the widened values exist on the
	// platform's side.
	EXPECT_EQ(memcmp(_screen->getPalette(0), pal, 768), 0);
}

TEST_F(ScreenTest, Fades) {
	const int updatesBefore = _system->updateCount;
	// The target is the very palette being shown, so there is no difference to fade over and no
	// update is made.
	_screen->fadePalette(_screen->getPalette(0), 84);
	EXPECT_EQ(_system->updateCount, updatesBefore) << "a fade to the palette shown does nothing";

	uint8_t full[768];
	memset(full, 63, sizeof(full));
	_screen->setScreenPalette(full);
	const uint32_t start = _system->millis;
	const int before = _system->updateCount;
	_screen->fadeToBlack();
	// The fade makes 32 updates, and the time bounds below allow about 41 to 47 ms for each on
	// average.
	EXPECT_EQ(_system->updateCount - before, 32);
	EXPECT_EQ(_system->palette[0], 0);
	const uint32_t took = _system->millis - start;
	EXPECT_GT(took, 1300u);
	EXPECT_LT(took, 1500u);

	// fadeFromBlack takes no target here; the colours to reach are put into _workPalette
	// beforehand.
	memcpy(_screen->_workPalette, full, 768);
	_screen->fadeFromBlack();
	EXPECT_EQ(_system->palette[4], 255);
}

TEST_F(ScreenTest, CopyRegionCases) {
	struct Case {
		const char *what;
		int x1, y1, x2, y2, w, h, flags;
		int firstDstX, lastDstX; // columns of row 0 that get the block, -1 none
	};
	// The expected columns follow from cutting the block to 0 to 319. At -10 a width of 50 loses
	// its first 10 columns and covers 0 to 39; at 300 there is room for 20, so it ends at 319. The
	// negative case gives the same columns with flags 0 as with flags 2.
	const Case cases[] = {
		{"plain", 0, 0, 100, 0, 50, 1, 0, 100, 149},
		{"clipped left", 0, 0, -10, 0, 50, 1, 2, 0, 39},
		{"past the right edge", 0, 0, 330, 0, 50, 1, 2, -1, -1},
		{"cut at the right", 0, 0, 300, 0, 50, 1, 2, 300, 319},
		{"unclipped but negative", 0, 0, -10, 0, 50, 1, 0, 0, 39},
		{"huge", 0, 0, 0, 0, 100000, 1, 0, 0, 319},
	};
	for (const Case &c : cases) {
		_screen->clearPage(2);
		_screen->clearPage(4);
		memset(page(2), 5, 320);
		_screen->copyRegion(c.x1, c.y1, c.x2, c.y2, c.w, c.h, 2, 4, c.flags);
		// Both stay -1 when no pixel of the row was copied, which is what the table expects for
		// the block past the right edge.
		int first = -1, last = -1;
		for (int x = 0; x < 320; ++x) {
			if (pixel(4, x, 0) == 5) {
				if (first < 0)
					first = x;
				last = x;
			}
		}
		EXPECT_EQ(first, c.firstDstX) << c.what;
		EXPECT_EQ(last, c.lastDstX) << c.what;
	}
	// Colour 0 is never copied.
	_screen->clearPage(2);
	// The destination is filled with 7 and the source is all 0, so a copied zero would be seen as
	// a lost 7.
	memset(page(4), 7, 320 * 200);
	_screen->copyRegion(0, 0, 0, 0, 320, 200, 2, 4);
	EXPECT_EQ(pixel(4, 100, 100), 7);
	// Mirrored: the first source column lands in the last destination column.
	_screen->clearPage(2);
	_screen->clearPage(4);
	pixel(2, 10, 3) = 5;
	// Source columns 10 to 29 go to 50 to 69, so the pixel at offset 0 ends at 50 + 20 - 1 = 69.
	_screen->copyRegion(10, 3, 50, 3, 20, 1, 2, 4, 1);
	EXPECT_EQ(pixel(4, 69, 3), 5);
	// Negative and oversized sources and destinations stay inside the pages.
	_screen->copyRegion(-5000, -5000, -5000, 150, 30000, 30000, 2, 4, 3);
	// Starting on the last column and row, one pixel of the 5 by 5 fits. Nothing is compared after
	// these two copies; they have to return without leaving the buffers.
	_screen->copyRegion(319, 199, 319, 199, 5, 5, 2, 4, 1);
}

TEST_F(ScreenTest, BlocksAndBuffersAreCut) {
	uint8_t buf[40 * 40];
	memset(buf, 3, sizeof(buf));
	_screen->copyBlockToPage(2, 300, 190, 40, 40, buf);
	EXPECT_EQ(pixel(2, 319, 199), 3);
	// The block starts 20 pixels above and left of the page, so its element (20, 20) lands on (0,
	// 0) and its last on (19, 19). Pixel (20, 20) is the first one it must not touch.
	_screen->copyBlockToPage(2, -20, -20, 40, 40, buf);
	EXPECT_EQ(pixel(2, 0, 0), 3);
	EXPECT_EQ(pixel(2, 20, 20), 0);
	memset(buf, 0xEE, sizeof(buf));
	// The buffer keeps its 40-byte rows although the region is cut: page pixel (0, 0) goes to row
	// 20, column 20 of the buffer and is not moved to its start.
	_screen->copyRegionToBuffer(2, -20, -20, 40, 40, buf);
	EXPECT_EQ(buf[0], 0xEE) << "the off-page part of the buffer is left as it was";
	EXPECT_EQ(buf[20 * 40 + 20], 3);
	_screen->copyScreenFromRect(38, 195, 10, 10, buf);
	_screen->copyScreenToRect(-3, -3, 10, 10, buf);
	uint8_t seen[320 * 200];
	_screen->copyToPage0(190, 50, 2, seen);
	EXPECT_EQ(pixel(0, 319, 199), 3);
	// copyCurPageBlock names no page and reads the current one. Its x counts in steps of 8 pixels,
	// so 39 means pixels 312 to 319 and byte 7 of the block is pixel 319.
	_screen->_currentPage = 2;
	uint8_t block[16 * 10];
	memset(block, 0, sizeof(block));
	_screen->copyCurPageBlock(39, 195, 5, 10, block);
	EXPECT_EQ(block[7], 3) << "x 39 keeps one column, y 195 five rows";
	EXPECT_EQ(Kyra::Screen::getRectSize(0, 0), 8);
	// Sizes are held to 1 by 1 up to 40 by 200 units of 8 bytes: 0 by 0 counts as 8 bytes, and 50
	// by 300 as 40 * 8 * 200 = 64000.
	EXPECT_EQ(Kyra::Screen::getRectSize(50, 300), 64000);
}

TEST_F(ScreenTest, FillRectIncludesBothCornersAndIsCut) {
	_screen->_currentPage = 2;
	// With no page argument the fill goes to the current page, 2; the later calls name page 4
	// themselves.
	_screen->fillRect(0, 0, 319, 199, 9);
	EXPECT_EQ(pixel(2, 319, 199), 9);
	EXPECT_EQ(pixel(2, 0, 0), 9);
	_screen->fillRect(310, 190, 400, 400, 4, 4);
	EXPECT_EQ(pixel(4, 319, 199), 4);
	_screen->fillRect(-10, -10, 2, 2, 6, 4);
	EXPECT_EQ(pixel(4, 2, 2), 6);
	EXPECT_EQ(pixel(4, 3, 3), 0);
}

TEST_F(ScreenTest, DissolveCopiesEveryPixelOnce) {
	memset(page(2), 8, 320 * 200);
	// One source pixel of colour 0 inside the rectangle; the destination must keep its 1 there
	// when the last argument is true.
	pixel(2, 15, 15) = 0;
	memset(page(4), 1, 320 * 200);
	const int before = _system->updateCount;
	_screen->shuffleScreen(10, 10, 20, 12, 2, 4, 0, true);
	// One update for each of the 12 rows of the rectangle's height.
	EXPECT_EQ(_system->updateCount - before, 12);
	for (int y = 10; y < 22; ++y)
		for (int x = 10; x < 30; ++x)
			EXPECT_EQ(pixel(4, x, y), (x == 15 && y == 15) ? 1 : 8) << x << "," << y;
	// The rectangle covers columns 10 to 29, so column 30 is the first outside it.
	EXPECT_EQ(pixel(4, 30, 10), 1);
	// A rectangle past the page is cut to it.
	_screen->shuffleScreen(300, 190, 100, 100, 2, 4, 0, false);
	EXPECT_EQ(pixel(4, 319, 199), 8);
}

TEST_F(ScreenTest, MaskFlagsAndDimensions) {
	_screen->setShapePages(5, 4);
	// 0x83 is bit 7 plus 3. With bit 7 set the first query gives 0, and the second gives the 3
	// without that bit. The untouched pixel at (4, 4) gives 1.
	pixel(5, 3, 4) = 0x83;
	EXPECT_EQ(_screen->getShapeFlag1(3, 4), 0);
	EXPECT_EQ(_screen->getShapeFlag2(3, 4), 3);
	EXPECT_EQ(_screen->getShapeFlag1(4, 4), 1);
	EXPECT_EQ(Kyra::Screen::_screenDimTableCount, 11);
	const Kyra::ScreenDim *d = _screen->getScreenDim(5);
	EXPECT_EQ(d->sx, 1);
	EXPECT_EQ(d->sy, 148);
	EXPECT_EQ(d->w, 38);
	EXPECT_EQ(d->h, 48);
	EXPECT_EQ(d->unkA, 27);
	// The table has 11 entries, 0 to 10, so 11 is the first number without one.
	EXPECT_EQ(_screen->getScreenDim(11), nullptr);
}

TEST_F(ScreenTest, PointerFromAShape) {
	_screen->setAnimBlockPtr(3750);
	KyraTest::Bytes pixels(6 * 4, 0);
	pixels[0] = 7;
	pixels[23] = 9;
	const KyraTest::Bytes shape = KyraTest::shapeFile(6, 4, pixels, false, false);
	_screen->setMouseCursor(1, 2, shape.data());
	// The width is rounded up from 6 to 8, giving 8 * 4 = 32 bytes. The shape's last pixel, index
	// 23, is column 5 of row 3 and so moves to 3 * 8 + 5 = 29.
	EXPECT_EQ(_system->cursorW, 8u);
	EXPECT_EQ(_system->cursorH, 4u);
	EXPECT_EQ(_system->cursorHotspotX, 1);
	EXPECT_EQ(_system->cursorKeyColor, 0);
	ASSERT_EQ(_system->cursor.size(), 32u);
	EXPECT_EQ(_system->cursor[0], 7);
	EXPECT_EQ(_system->cursor[3 * 8 + 5], 9);
	EXPECT_TRUE(_system->mouseVisible);
	_screen->setMouseCursor(0, 0, nullptr);
}

} // End of anonymous namespace
