// Fonts: loading and checking glyphs, the outline style, the code page, measuring, and
// plain, outlined, shadowed, centred and wrapped drawing.
#include "saga/font.h"

#include "saga/gfx.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace SagaTest;
using SagaData::GlyphSpec;

namespace {

// A font of two glyphs: 'a' a 3x3 block, 'b' a 1-pixel dot, '?' a bar; the space 3.
std::map<int, GlyphSpec> smallGlyphs() {
	std::map<int, GlyphSpec> g;
	g[33] = GlyphSpec{ 1, 2, { 1, 1, 1 } };
	g['a'] = GlyphSpec{ 3, 4, { 7, 7, 7 } };
	g['b'] = GlyphSpec{ 1, 2, { 0, 1, 0 } };
	g['?'] = GlyphSpec{ 2, 3, { 3, 0, 0 } };
	g[0xC7] = GlyphSpec{ 2, 5, { 3, 3, 3 } };
	g[' '] = GlyphSpec{ 0, 3, {} };
	return g;
}

struct LoadedFont {
	explicit LoadedFont(const std::string &data, bool be = false) { font.load((const byte *)data.data(), data.size(), be); }
	Saga::FontData font;
};

struct Canvas {
	Canvas(int w, int h) { s.create((uint16)w, (uint16)h, 1); }
	int at(int x, int y) const { return ((const byte *)s.pixels)[y * s.pitch + x]; }
	int count(int color) const {
		int n = 0;
		for (int i = 0; i < s.w * s.h; i++)
			n += ((const byte *)s.pixels)[i] == color;
		return n;
	}
	Saga::Surface s;
};

TEST(SagaFont, LoadsAndMeasures) {
	for (bool be : { false, true }) {
		LoadedFont f(SagaData::makeFont(3, smallGlyphs(), be), be);
		EXPECT_EQ(3, f.font.normal.charHeight);
		EXPECT_EQ(4, f.font.stringWidth("a", Saga::FontData::kAllText, 0));
		EXPECT_EQ(6, f.font.stringWidth("ab", Saga::FontData::kAllText, 0));
		EXPECT_EQ(7, f.font.stringWidth("ab", Saga::FontData::kAllText, Saga::kFontEffectOutline));
		EXPECT_EQ(7, f.font.stringWidth("ab", Saga::FontData::kAllText, Saga::kFontEffectBold));
		EXPECT_EQ(4, f.font.stringWidth("ab", 1, 0));
		// Code page 850: byte 128 is looked up as 199.
		EXPECT_EQ(5, f.font.stringWidth("\x80", Saga::FontData::kAllText, 0));
		EXPECT_EQ(199, Saga::mapFontCode(128));
		EXPECT_EQ(0xDF, Saga::mapFontCode(225));
		EXPECT_EQ(0, Saga::mapFontCode(0xB0));
		EXPECT_EQ(305, Saga::mapFontCode(213));
	}
}

TEST(SagaFont, ShortResourcesAreRejected) {
	const std::string f = SagaData::makeFont(3, smallGlyphs(), false);
	EXPECT_EXIT(LoadedFont(f.substr(0, 1285)), ::testing::ExitedWithCode(1),
	            "Font::loadFont\\(\\) Invalid font length \\(1285 < 1286\\)");
	// Glyph data short of its rows by less than a row reads as blank; more is no font.
	EXPECT_EXIT(LoadedFont(f.substr(0, 1288)), ::testing::ExitedWithCode(1), "3 rows of 5 bytes in 2 bytes");
	testing::internal::CaptureStderr();
	LoadedFont shortRows(f.substr(0, 1286 + 11));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("bytes of glyph data"));
	Canvas c(20, 10);
	Saga::FontData::outFont(shortRows.font.normal, &c.s, "a", Saga::FontData::kAllText, Common::Point(0, 0), 9, 0);
}

TEST(SagaFont, GlyphsPastTheirRowsAreDropped) {
	std::string f = SagaData::makeFont(3, smallGlyphs(), false);
	// 'a' moved to offset 200 of a row of a few bytes.
	f[6 + 'a' * 2] = (char)200;
	testing::internal::CaptureStderr();
	LoadedFont font(f);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("glyph 97"));
	Canvas c(20, 10);
	// Now undefined: drawn as '?'.
	Saga::FontData::outFont(font.font.normal, &c.s, "a", Saga::FontData::kAllText, Common::Point(0, 0), 9, 0);
	EXPECT_EQ(2, c.count(9));
	// Glyphs stored in reverse order shift past the outline row: checked, not overrun.
	std::map<int, GlyphSpec> wide = smallGlyphs();
	wide['c'] = GlyphSpec{ 7, 8, { 0x7F, 0x7F, 0x7F } };
	wide['d'] = GlyphSpec{ 7, 8, { 0x7F, 0x7F, 0x7F } };
	LoadedFont reversed(SagaData::makeFont(3, wide, false, true));
	Canvas o(60, 10);
	Saga::FontData::outFont(reversed.font.outline, &o.s, "abcd!?", Saga::FontData::kAllText, Common::Point(0, 0), 9, 0);
}

TEST(SagaFont, OutlineGrowsTheGlyphAndHollowsIt) {
	LoadedFont f(SagaData::makeFont(3, smallGlyphs(), false));
	const Saga::FontStyle &o = f.font.outline;
	EXPECT_EQ(5, o.charHeight);
	EXPECT_EQ(5, o.fontCharEntry[(int)'a'].width);
	Canvas c(20, 10);
	Saga::FontData::outFont(o, &c.s, "a", Saga::FontData::kAllText, Common::Point(0, 0), 9, 0);
	// A 5x5 ring around the 3x3 block.
	for (int y = 0; y < 5; y++)
		for (int x = 0; x < 5; x++) {
			const bool ring = x == 0 || y == 0 || x == 4 || y == 4;
			EXPECT_EQ(ring ? 9 : 0, c.at(x, y)) << x << "," << y;
		}
	// Drawn with the outline effect: ring in the effect colour, block in the colour.
	Canvas d(20, 10);
	f.font.draw(&d.s, "a", Saga::FontData::kAllText, Common::Point(3, 3), 9, 4, Saga::kFontEffectOutline);
	EXPECT_EQ(4, d.at(2, 2));
	EXPECT_EQ(9, d.at(3, 3));
	EXPECT_EQ(9, d.at(5, 5));
	EXPECT_EQ(4, d.at(6, 6));
	EXPECT_EQ(16, d.count(4));
	EXPECT_EQ(9, d.count(9));
	// Shadow: one left and one down.
	Canvas e(20, 10);
	f.font.draw(&e.s, "b", Saga::FontData::kAllText, Common::Point(3, 3), 9, 4, Saga::kFontEffectShadow);
	EXPECT_EQ(9, e.at(3, 4));
	EXPECT_EQ(4, e.at(2, 5));
}

TEST(SagaFont, UndefinedCodesAndClipping) {
	LoadedFont f(SagaData::makeFont(3, smallGlyphs(), false));
	struct Case {
		const char *text;
		int flags;
		int x0;
		int pixels;
	} cases[] = {
		{ "z", 0, 0, 2 },                         // undefined: '?'
		{ "\xD5", 0, 0, 2 },                      // the dotless i: '?'
		{ "\x80", 0, 0, 6 },                      // code page 850 to 199
		{ "\x80", Saga::kFontEffectNoMap, 0, 2 }, // 128 itself, undefined
		{ " a", 0, 0, 9 },
		{ "a", 0, -2, 0 },  // a glyph that starts left of the surface is not drawn
		{ "aaaaaaa", 0, 0, 9 * 5 + 6 }, // cut at the surface's right edge
		{ "!", 0, 0, 3 },   // character 33 at offset 0 is defined
	};
	for (const Case &c : cases) {
		Canvas canvas(22, 3);
		Saga::FontData::outFont(f.font.normal, &canvas.s, c.text, Saga::FontData::kAllText, Common::Point(c.x0, 0), 9,
		                        c.flags);
		EXPECT_EQ(c.pixels, canvas.count(9)) << c.text;
	}
	Canvas low(20, 2);
	Saga::FontData::outFont(f.font.normal, &low.s, "a", Saga::FontData::kAllText, Common::Point(0, -1), 9, 0);
	EXPECT_EQ(6, low.count(9));
}

class SagaFontEngineTest : public EngineTest {
protected:
	Saga::Font *font() { return vm()->_font; }
};

TEST_F(SagaFontEngineTest, RolesOfEachGame) {
	struct Case {
		int row;
		int loaded;
		int roles[6];
	} cases[] = {
		{ kRowIteDosCD, 3, { 0, 1, 2, 2, 1, 0 } },
		{ 5, 2, { 0, 1, 1, 1, 1, 0 } },
		{ kRowIhnm, 7, { 0, 1, 2, 1, 6, 4 } },
		// The demo's three fonts: speech and role 5 fall back to the text font.
		{ kRowIhnmDemo, 3, { 0, 1, 2, 1, 1, 1 } },
	};
	for (const Case &c : cases) {
		start(c.row);
		EXPECT_EQ(c.loaded, font()->getLoadedCount());
		for (int role = 0; role < 6; role++)
			EXPECT_EQ(c.roles[role], font()->fontForRole(role)) << c.row << " role " << role;
		EXPECT_EQ(0, font()->fontForRole(9));
	}
	// Font ids are in description order: id 0 is resource 2, 8 rows high.
	start(kRowIteDosCD);
	EXPECT_EQ(8, font()->lineHeight(0));
	EXPECT_EQ(9, font()->lineHeight(1));
	EXPECT_EXIT(font()->lineHeight(3), ::testing::ExitedWithCode(1), "Font::validate: Invalid font id.");
}

TEST_F(SagaFontEngineTest, CentredText) {
	start(kRowIteDosCD);
	Canvas c(320, 20);
	// Moved to x 50; fits 80 pixels; a longer text is cut to 80 with a warning.
	const char *text = "aaaaaaaaaaaaaaaaaaaa"; // 20 x 6 = 120 pixels
	testing::internal::CaptureStderr();
	font()->drawText(0, &c.s, text, Common::Point(10, 2), 9, 4, Saga::kFontEffectCentred);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("text too long to be displayed in one line"));
	int first = -1;
	for (int x = 0; x < 320 && first < 0; x++)
		for (int y = 0; y < 20; y++)
			if (c.at(x, y) == 9) {
				first = x;
				break;
			}
	EXPECT_EQ(10, first);
	// Short text centred on the point.
	Canvas d(320, 20);
	font()->drawText(0, &d.s, "aa", Common::Point(160, 2), 9, 4, Saga::kFontEffectCentred);
	first = -1;
	for (int x = 0; x < 320 && first < 0; x++)
		for (int y = 0; y < 20; y++)
			if (d.at(x, y) == 9) {
				first = x;
				break;
			}
	EXPECT_EQ(154, first);
}

TEST_F(SagaFontEngineTest, WrappedText) {
	start(kRowIteDosCD);
	// Two words each wider than the rectangle: two lines, each centred as if fit wide.
	Canvas c(200, 60);
	const Common::Rect rect(40, 5, 80, 55);
	font()->drawTextInRect(0, &c.s, "aaaaaaaaaa bbbbbbbbbb", rect, 9, 4, 0);
	std::vector<int> rowsUsed;
	for (int y = 0; y < 60; y++) {
		bool any = false;
		for (int x = 0; x < 200; x++)
			any |= c.at(x, y) == 9;
		if (any)
			rowsUsed.push_back(y);
	}
	ASSERT_FALSE(rowsUsed.empty());
	EXPECT_EQ(5, rowsUsed.front());
	EXPECT_GE(rowsUsed.back(), 5 + 8 + 2);
	int left = 200;
	for (int x = 0; x < 200; x++)
		for (int y = 0; y < 60; y++)
			if (c.at(x, y) == 9)
				left = std::min(left, x);
	EXPECT_EQ(40, left); // centre 60 minus half of the fit width
	// Each word too wide for a line counts a line of its own after it.
	EXPECT_EQ(8 + 2 * (8 + 2), font()->wrappedHeight(0, "aaaaaaaaaa bbbbbbbbbb", 40, 0));
	EXPECT_EQ(8, font()->wrappedHeight(0, "aa bb", 40, 0));
	// Three short words over two lines; the rectangle's bottom stops a third.
	Canvas d(200, 60);
	font()->drawTextInRect(0, &d.s, "aaa bbb ccc ddd eee fff", Common::Rect(0, 0, 50, 12), 9, 4, 0);
	int lastRow = -1;
	for (int y = 0; y < 60; y++)
		for (int x = 0; x < 200; x++)
			if (d.at(x, y) == 9)
				lastRow = y;
	EXPECT_LT(lastRow, 20);
	EXPECT_GT(lastRow, 9);
	EXPECT_EQ(8 + 2 * (8 + 2), font()->wrappedHeight(0, "aaa bbb ccc ddd eee fff", 50, 0));
}

} // End of anonymous namespace
