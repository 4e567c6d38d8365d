// FNT fonts: loading and its refusals, widths, printing with wraps and the colour map,
// damaged glyph tables.
#include "kyra/screen.h"

#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using KyraTest::Bytes;

class FontTest : public KyraTest::ScreenFixture {
protected:
	void load(const Bytes &font, Kyra::Screen::FontId id = Kyra::Screen::FID_8_FNT) {
		uint8_t *data = (uint8_t *)malloc(font.size());
		memcpy(data, font.data(), font.size());
		_screen->loadFont(id, data, (uint32_t)font.size());
		_screen->setFont(id);
	}
};

// 'A' 4 wide: one row above, two glyph rows (value 1, then 2), one row below in a 4-row box.
KyraTest::Glyph glyphA() {
	KyraTest::Glyph g;
	g.width = 4;
	g.above = 1;
	g.rows = 2;
	g.pixels = {1, 1, 1, 1, 2, 0, 0, 2};
	return g;
}

TEST_F(FontTest, WidthsAndLines) {
	std::map<int, KyraTest::Glyph> glyphs;
	glyphs['A'] = glyphA();
	KyraTest::Glyph b = glyphA();
	b.width = 6;
	b.pixels.assign(12, 1);
	glyphs['B'] = b;
	KyraTest::Glyph noGlyph;
	noGlyph.width = 3;
	load(KyraTest::fontFile(4, glyphs));
	EXPECT_EQ(_screen->getFontHeight(), 4);
	EXPECT_EQ(_screen->getCharWidth('A'), 4);
	EXPECT_EQ(_screen->getTextWidth("AB\rA"), 10);
	EXPECT_EQ(_screen->getTextWidth("A\rABB"), 16);
	_screen->_extraCharSpacing = -2;
	EXPECT_EQ(_screen->getTextWidth("AB"), 6);
	_screen->_extraCharSpacing = 0;
	EXPECT_EQ(_screen->setFont(Kyra::Screen::FID_6_FNT), Kyra::Screen::FID_8_FNT);
}

TEST_F(FontTest, PrintingPaintsTheGlyphBox) {
	std::map<int, KyraTest::Glyph> glyphs;
	glyphs['A'] = glyphA();
	load(KyraTest::fontFile(4, glyphs));
	const uint8_t cmap[16] = {0, 0, 7};
	_screen->setTextColor(cmap, 0, 2);
	_screen->_currentPage = 2;
	memset(page(2), 9, 320 * 200);
	// Background 0: only the glyph's pixels change.
	_screen->printText("A", 10, 10, 5, 0);
	EXPECT_EQ(pixel(2, 10, 10), 9);
	EXPECT_EQ(pixel(2, 10, 11), 5);
	EXPECT_EQ(pixel(2, 10, 12), 7);
	EXPECT_EQ(pixel(2, 11, 12), 9);
	EXPECT_EQ(pixel(2, 10, 13), 9);
	// Background 12: the rows above and below and the glyph's background are painted.
	_screen->printText("A", 20, 10, 5, 12);
	EXPECT_EQ(pixel(2, 20, 10), 12);
	EXPECT_EQ(pixel(2, 21, 12), 12);
	EXPECT_EQ(pixel(2, 23, 13), 12);
	EXPECT_EQ(pixel(2, 24, 10), 9);
}

TEST_F(FontTest, WrapsAndEdges) {
	load(KyraTest::blockFont(8, 6));
	_screen->_currentPage = 2;
	_screen->clearPage(2);
	// Past column 320 the text goes on at the left margin, one line down.
	_screen->printText("ABCD", 300, 0, 1, 0);
	EXPECT_EQ(pixel(2, 300, 1), 1);
	EXPECT_EQ(pixel(2, 312, 1), 1);
	EXPECT_EQ(pixel(2, 300, 9), 1) << "the fourth letter on the next line";
	_screen->clearPage(2);
	_screen->printText("A\rB", -5, 0, 1, 0);
	EXPECT_EQ(pixel(2, 0, 9), 1);
	_screen->clearPage(2);
	_screen->printText("A", 0, 199, 1, 0);
	_screen->printText("A", 320, 0, 1, 0);
	_screen->printText("AAAA", 0, 195, 1, 0);
	for (int x = 0; x < 320; ++x)
		ASSERT_EQ(pixel(2, x, 199), 0) << "a glyph box past the bottom is not drawn";
	// Codes above 127 are characters of their own.
	EXPECT_EQ(_screen->getCharWidth(200), 0);
	_screen->printText("\xC8\xE9", 0, 0, 1, 0);
}

TEST_F(FontTest, Refusals) {
	const Bytes notFont = KyraTest::fontFile(8, {}, 0x0400);
	uint8_t *data = (uint8_t *)malloc(notFont.size());
	memcpy(data, notFont.data(), notFont.size());
	EXPECT_EXIT(_screen->loadFont(Kyra::Screen::FID_8_FNT, data, (uint32_t)notFont.size()), testing::ExitedWithCode(1),
	            "Invalid font data");
	free(data);
	Bytes cut = KyraTest::blockFont(8, 6);
	cut.resize(600);
	data = (uint8_t *)malloc(cut.size());
	memcpy(data, cut.data(), cut.size());
	EXPECT_EXIT(_screen->loadFont(Kyra::Screen::FID_8_FNT, data, (uint32_t)cut.size()), testing::ExitedWithCode(1),
	            "Invalid font data");
	free(data);
}

TEST_F(FontTest, DamagedGlyphsStayInsideTheFileAndTheBox) {
	std::map<int, KyraTest::Glyph> glyphs;
	KyraTest::Glyph tall = glyphA();
	tall.above = 3;
	tall.rows = 40; // more rows than the box and than the file
	tall.pixels.assign(8, 1);
	glyphs['A'] = tall;
	Bytes font = KyraTest::fontFile(4, glyphs);
	font.resize(font.size() - 2);
	load(font);
	_screen->_currentPage = 2;
	_screen->clearPage(2);
	_screen->printText("A", 0, 0, 1, 0);
	EXPECT_EQ(pixel(2, 0, 3), 1);
	EXPECT_EQ(pixel(2, 0, 4), 0) << "rows stay in the glyph box";
	// A glyph offset past the file draws what the file holds: nothing.
	Bytes far = KyraTest::fontFile(4, glyphs);
	far[14 + 8 + 'A' * 2] = 0xFF;
	far[14 + 8 + 'A' * 2 + 1] = 0xFF;
	_screen.reset(new Kyra::Screen(nullptr, _system));
	load(far);
	_screen->_currentPage = 2;
	_screen->printText("A", 0, 0, 1, 0);
}

} // End of anonymous namespace
