// SCUMM charset renderers over built charsets: CHAR glyphs through the colour map onto the
// text surface, clipping at the right edge and the offsets, bad glyph tables, string widths
// and line breaks, colours of the render modes, version 3 and built-in fonts with their
// shadows, and Korean two-byte glyphs drawn from the game's font.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/resource.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace charset_test {

using namespace ScummTestData;

// 'A': 3 x 2 pixels of values 1, 2, 3, 0, 1, 2 (2 bits each); 'B': 4 x 3 of value 3;
// 'C' 2 x 2 with x offset -1 and y offset 2; 'W' 30 wide. 'D' has no glyph.
std::map<int, CharGlyph> classicGlyphs() {
	std::map<int, CharGlyph> glyphs;
	CharGlyph a;
	a.width = 3;
	a.height = 2;
	a.pixels = {1, 2, 3, 0, 1, 2};
	glyphs['A'] = a;
	glyphs['B'] = solidGlyph(4, 3, 3);
	glyphs['C'] = solidGlyph(2, 2, 1, -1, 2);
	glyphs['W'] = solidGlyph(30, 2, 1);
	glyphs[' '] = solidGlyph(3, 1, 0);
	for (int c = 'a'; c <= 'z'; c++)
		glyphs[c] = solidGlyph(5, 2, 1);
	return glyphs;
}

class Charset : public ScummFixture {
protected:
	// A version 5 game in room 1 whose charset 1 is the classic one above and charset 2 has
	// glyphs twice as wide; extra charsets are raw resources added after start.
	Scumm::ScummEngine *enter(const char *gameid = "monkey2", int version = 5) {
		Game game(version);
		game.addRoom(1, 1, roomHeader(version, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 144), 1)), 2));
		game.addResource(kCharsetResource, 1, 1, charBlock(2, 9, 128, classicGlyphs(), {40, 41, 42}));
		std::map<int, CharGlyph> wide;
		wide['A'] = solidGlyph(6, 2, 1);
		game.addResource(kCharsetResource, 2, 1, charBlock(1, 12, 128, wide));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		_vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		return e;
	}
	// A resource of the charset type made of raw bytes.
	static void putCharset(Scumm::ScummEngine *e, int n, const std::string &data) {
		byte *p = e->res.createResource(Scumm::rtCharset, n, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	// Starts a line at (x, y) of the main band in colour.
	void start(Scumm::CharsetRenderer *cr, int x, int y, byte colour = 7) {
		cr->_top = _vs->topLine + y;
		cr->_left = cr->_startLeft = x;
		cr->_right = 319;
		cr->setColor(colour);
		cr->_firstChar = true;
	}
	static byte textAt(Scumm::ScummEngine *e, int x, int row) {
		const Graphics::Surface &s = e->_charset->_textSurface;
		return ((const byte *)s.pixels)[row * s.pitch + x];
	}
	// Text-surface row of main-band line y.
	int row(Scumm::ScummEngine *e, int y) const { return _vs->topLine + y - e->_screenTopLine; }
	Scumm::VirtScreen *_vs = nullptr;
};

TEST_F(Charset, AClassicGlyphGoesThroughTheColourMapOntoTheTextSurface) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	// The colours the string code takes from the charset.
	e->loadCharset(1);
	memcpy(e->_charsetColorMap, e->_charsetData[1], sizeof(e->_charsetColorMap));
	EXPECT_EQ(cr->getFontHeight(), 9);
	start(cr, 10, 20, 7);
	cr->printChar('A');
	// Value 1 takes the text colour, 2 and 3 the charset's colours; 0 stays transparent.
	const byte expected[2][3] = {{7, 41, 42}, {Scumm::kTextTransparent, 7, 41}};
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 3; x++)
			EXPECT_EQ(textAt(e, 10 + x, row(e, 20 + y)), expected[y][x]) << x << "," << y;
	EXPECT_EQ(cr->_left, 13);
	EXPECT_TRUE(cr->_hasMask);
	EXPECT_EQ(cr->_textScreenID, Scumm::kMainVirtScreen);
	EXPECT_EQ(cr->_str.left, 10);
	EXPECT_EQ(cr->_str.right, 13);
	EXPECT_EQ(cr->_str.top, _vs->topLine + 20);
	EXPECT_EQ(cr->_str.bottom, _vs->topLine + 22);
	// The picture itself is untouched: the text lies over it.
	EXPECT_EQ(*_vs->getPixels(10, 20), 0);

	// Straight into the band when the charset mask is off.
	cr->_ignoreCharsetMask = true;
	start(cr, 40, 30, 9);
	cr->printChar('B');
	EXPECT_EQ(*_vs->getPixels(40, 30), 42);
	EXPECT_EQ(textAt(e, 40, row(e, 30)), Scumm::kTextTransparent);
}

TEST_F(Charset, GlyphsAtTheEdgesAndWithoutDataAreSkipped) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	struct Case {
		const char *name;
		int chr, left, right;
		bool disableOffsX;
		int drawnAt; // -1: nothing drawn
		int leftAfter;
	} cases[] = {
	    {"fits", 'B', 10, 319, false, 10, 14},
	    {"crosses the right edge: skipped, the cursor still moves", 'W', 300, 319, false, -1, 330},
	    {"negative x offset", 'C', 10, 319, false, 9, 11},
	    {"offset ignored on the first glyph of a line", 'C', 10, 319, true, 10, 12},
	    {"left of the screen", 'C', 0, 319, false, -1, 1},
	    {"no glyph", 'D', 10, 319, false, -1, 10},
	    {"past the charset's count", 200, 10, 319, false, -1, 10},
	    {"never drawn", '@', 10, 319, false, -1, 10},
	};
	for (const Case &c : cases) {
		cr->clearTextSurface();
		start(cr, c.left, 40);
		cr->_right = c.right;
		cr->_disableOffsX = c.disableOffsX;
		cr->printChar(c.chr);
		EXPECT_EQ(cr->_left, c.leftAfter) << c.name;
		const int y = c.chr == 'C' ? 42 : 40; // 'C' sits 2 lower
		if (c.drawnAt >= 0) {
			EXPECT_NE(textAt(e, c.drawnAt, row(e, y)), Scumm::kTextTransparent) << c.name;
		}
		int drawn = 0;
		const Graphics::Surface &s = cr->_textSurface;
		for (int i = 0; i < s.pitch * s.h; i++)
			drawn += ((const byte *)s.pixels)[i] != Scumm::kTextTransparent;
		EXPECT_EQ(drawn > 0, c.drawnAt >= 0) << c.name;
	}
	EXPECT_EQ(cr->_top, _vs->topLine + 40); // the y offset is undone
}

// Glyphs of every depth drawn onto a small surface, whole and clipped at each edge, give
// their pixels through the colour map; a charset replaced or expired is read again.
TEST_F(Charset, GlyphsOfEveryDepthDrawClippedAtEachEdge) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	for (int i = 0; i < 16; i++)
		e->_charsetColorMap[i] = (byte)(60 + i);
	Graphics::Surface s = {};
	s.create(12, 8, 1);
	struct Place {
		const char *where;
		int x, y;
	};
	const Place places[] = {{"inside", 2, 1}, {"past the left edge", -3, 1}, {"past the right edge", 8, 2},
	                        {"above the top", 3, -2}, {"below the bottom", 1, 5}, {"past two edges", -4, -3}};
	for (int bpp : {1, 2, 4, 8}) {
		// 'P' is 7 x 5 of every value the depth has, 'Q' 9 x 3, rows that start mid-byte.
		std::map<int, CharGlyph> glyphs;
		for (int c : {'P', 'Q'}) {
			CharGlyph g;
			g.width = c == 'P' ? 7 : 9;
			g.height = c == 'P' ? 5 : 3;
			for (int y = 0; y < g.height; y++)
				for (int x = 0; x < g.width; x++)
					g.pixels.push_back((uint8_t)((x * 37 + y * 11 + c) % (1 << bpp)));
			glyphs[c] = g;
		}
		putCharset(e, 2, charBlock(bpp, 8, 128, glyphs));
		cr->setCurID(2);
		for (int c : {'P', 'Q'}) {
			const CharGlyph &g = glyphs[c];
			for (const Place &pl : places) {
				SCOPED_TRACE(testing::Message() << bpp << " bits, '" << (char)c << "' " << pl.where);
				memset(s.pixels, 0xEE, (size_t)s.pitch * s.h);
				cr->setColor(9);
				cr->drawChar(c, s, pl.x, pl.y);
				int wrong = 0;
				for (int y = 0; y < s.h; y++)
					for (int x = 0; x < s.w; x++) {
						const int gx = x - pl.x, gy = y - pl.y;
						int want = 0xEE;
						if (gx >= 0 && gy >= 0 && gx < g.width && gy < g.height) {
							const int v = g.pixels[(size_t)(gy * g.width + gx)];
							if (v)
								want = v == 1 ? 9 : v < 16 ? 60 + v : v;
						}
						wrong += ((const byte *)s.pixels)[y * s.pitch + x] != want;
					}
				EXPECT_EQ(wrong, 0);
			}
		}
	}

	// A new charset at the same number draws its own glyphs, and one freed is loaded again.
	std::map<int, CharGlyph> solid;
	solid['P'] = solidGlyph(3, 3, 2);
	putCharset(e, 2, charBlock(2, 8, 128, solid));
	cr->setCurID(2);
	memset(s.pixels, 0xEE, (size_t)s.pitch * s.h);
	cr->drawChar('P', s, 0, 0);
	EXPECT_EQ(((const byte *)s.pixels)[2 * s.pitch + 2], 62);
	EXPECT_EQ(((const byte *)s.pixels)[3], 0xEE);
	EXPECT_EQ(cr->getCharWidth('P'), 3);
	cr->setCurID(1);
	e->res.nukeResource(Scumm::rtCharset, 1);
	memset(s.pixels, 0xEE, (size_t)s.pitch * s.h);
	cr->drawChar('B', s, 0, 0);
	EXPECT_EQ(((const byte *)s.pixels)[2 * s.pitch + 3], 63) << "'B' of charset 1, read again";
	EXPECT_EQ(cr->getCharWidth('B'), 4);
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtCharset, 1));
	s.free();
}

TEST_F(Charset, BrokenGlyphTablesDrawNothing) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	const std::string good = charBlock(2, 9, 128, classicGlyphs());
	// The glyph table starts 29 bytes in; 'A''s offset is at 29 + 4 + 4 * 65.
	const size_t offsA = 29 + 4 + 4 * 'A';
	std::string pastEnd = good, huge = good, badBpp = good;
	pastEnd[offsA] = (char)0xF0, pastEnd[offsA + 1] = (char)0xFF;
	huge[offsA + 2] = 1; // 0x10000 and more
	badBpp[29] = 3;
	struct Case {
		const char *name;
		std::string data;
	} cases[] = {
	    {"offset past the resource", pastEnd},
	    {"offset of 64 KB", huge},
	    {"glyph data cut short", good.substr(0, good.size() - 1)},
	    {"bits per pixel 3", badBpp},
	    {"no glyph table", good.substr(0, 20)},
	    {"count past the offsets", good.substr(0, 29 + 4 + 4 * 10)},
	};
	for (const Case &c : cases) {
		putCharset(e, 3, c.data);
		cr->setCurID(3);
		cr->clearTextSurface();
		start(cr, 10, 10);
		// 'B' is the last glyph, so a cut file loses it; 'A' the one made bad.
		// The cut file loses its last glyph, 'z'; the others 'A'.
		const byte chr = c.name[0] == 'g' ? 'z' : 'A';
		cr->printChar(chr);
		const Graphics::Surface &s = cr->_textSurface;
		int drawn = 0;
		for (int i = 0; i < s.pitch * s.h; i++)
			drawn += ((const byte *)s.pixels)[i] != Scumm::kTextTransparent;
		EXPECT_EQ(drawn, 0) << c.name;
		EXPECT_EQ(cr->getCharWidth(chr), 0) << c.name;
	}
}

TEST_F(Charset, AMissingOrBadCharsetEndsThePrint) {
	Scumm::ScummEngine *e = enter();
	EXPECT_DEATH(e->_charset->setCurID(e->_numCharsets), "Printing with bad charset");
	EXPECT_DEATH(e->_charset->setCurID(5), "charset 5 not found");
}

TEST_F(Charset, StringWidthsCountCodesAndCharsetSwitches) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	struct Case {
		const char *name;
		std::string text;
		int width;
	} cases[] = {
	    {"empty", "", 1},
	    {"letters", "AB", 1 + 3 + 4},
	    {"x offset counts", "C", 1 + 1},
	    {"@ counts nothing", "A@B", 8},
	    {"a line end stops", "A\rB", 4},
	    {"code 3 stops", "A\xFF\x03" "B", 4},
	    {"code 1 stops", "A\xFF\x01" "B", 4},
	    {"code 10 skips its argument", "A\xFF\x0A\x41\x42" "B", 8},
	    {"code 8: spaces and the next character skipped", "A\xFF\x08   BA", 4 + 3},
	    {"charset 2 for the rest", std::string("A\xFF\x0E\x02\x00" "A", 6), 4 + 6},
	    {"an argument cut by the end", "A\xFF\x0A\x41", 4},
	    {"a code byte at the end", "A\xFF", 4},
	    {"0xFE is a code below version 7", "A\xFE\x03" "B", 4},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(cr->getStringWidth(0, (const byte *)c.text.c_str(), (int)c.text.size() + 1), c.width) << c.name;
		EXPECT_EQ(cr->getCurID(), 1) << c.name;
	}
	EXPECT_EQ(cr->getStringWidth(1, (const byte *)"A\xFF\x08 B"), 4);
	// Without a size, an argument's zero ends a text outside any resource.
	EXPECT_EQ(cr->getStringWidth(0, (const byte *)"A\xFF\x0E\x02\x00" "A"), 4);
}

TEST_F(Charset, LinesBreakAtTheLastSpaceThatFits) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	// Each letter 5 wide, a space 3.
	byte text[64] = "aaa bbb ccc ddd";
	cr->addLinebreaks(0, text, 0, 40, sizeof(text));
	EXPECT_STREQ((const char *)text, "aaa bbb\rccc ddd");
	byte wait[64] = "aa\xFF\x08  bb";
	cr->addLinebreaks(0, wait, 0, 100, sizeof(wait));
	EXPECT_STREQ((const char *)wait, "aa\xFF\x08@@bb");
	byte noSpace[64] = "aaaaaaaaaaaaaaaaaaaa";
	cr->addLinebreaks(0, noSpace, 0, 40, sizeof(noSpace));
	EXPECT_STREQ((const char *)noSpace, "aaaaaaaaaaaaaaaaaaaa");
}

TEST_F(Charset, RenderModesTranslateColours) {
	Scumm::ScummEngine *e = enter();
	struct Case {
		int mode;
		byte colour, shown;
	} cases[] = {
	    {Common::kRenderModeDefault, 9, 9},   {Common::kRenderModeCGA, 9, 3},       {Common::kRenderModeCGA, 7, 15},
	    {Common::kRenderModeHercGreen, 8, 8}, {Common::kRenderModeHercAmber, 2, 2}, {Common::kRenderModeHercGreen, 1, 15},
	};
	for (const Case &c : cases) {
		e->_renderMode = c.mode;
		e->_charset->setColor(c.colour);
		EXPECT_EQ(e->_charset->getColor(), c.shown) << c.mode << " " << (int)c.colour;
	}
	e->_renderMode = Common::kRenderModeDefault;
}

TEST_F(Charset, VersionThreeFontsDrawWithTheirWidthsAndShadows) {
	Scumm::ScummEngine *e = enter();
	// Characters 0 to 2: widths 5, 12 (more than the 8 the glyph has), 3.
	putCharset(e, 4, v3Charset(8, {5, 12, 3}, {{0x80, 0x80}, {0xFF, 0xFF}, {0xE0}}));
	Scumm::CharsetRendererV3 v3(e);
	v3.setCurID(4);
	EXPECT_EQ(v3.getFontHeight(), 8);
	EXPECT_EQ(v3.getCharWidth(1), 12);
	EXPECT_EQ(v3.getCharWidth(3), 0); // past the count
	v3._ignoreCharsetMask = true;
	start(&v3, 20, 50, 6);
	v3.printChar(1);
	EXPECT_EQ(v3._left, 32);
	// The glyph's own 8 columns, nothing of the 4 the width adds.
	EXPECT_EQ(*_vs->getPixels(27, 50), 6);
	EXPECT_EQ(*_vs->getPixels(28, 50), 0);

	// Colours above 15 in a 16-colour game: a shadow right, below and diagonally.
	e->_gameFeatures |= Scumm::GF_16_COLOURS;
	for (int y = 58; y < 66; y++)
		memset(_vs->getPixels(96, y), 99, 16);
	start(&v3, 100, 60, 0x15);
	v3.printChar(0);
	EXPECT_EQ(v3.getColor(), 5);
	EXPECT_EQ(v3._shadowMode, 2);
	struct Pixel {
		int x, y;
		byte value;
	} pixels[] = {{100, 60, 5}, {100, 61, 5}, {101, 60, 0}, {101, 61, 0}, {100, 62, 0}, {101, 62, 0},
	              {102, 60, 99}, {99, 60, 99}, {100, 59, 99}, {100, 63, 99}};
	for (const Pixel &p : pixels)
		EXPECT_EQ(*_vs->getPixels(p.x, p.y), p.value) << p.x << "," << p.y;
	EXPECT_EQ(v3._str.right, 106); // one more for the shadow
	e->_gameFeatures &= ~Scumm::GF_16_COLOURS;

	// A truncated font has no characters.
	putCharset(e, 5, v3Charset(8, {5, 5, 5}, {}).substr(0, 20));
	v3.setCurID(5);
	EXPECT_EQ(v3.getCharWidth(0), 0);
	start(&v3, 200, 60);
	v3.printChar(0);
	EXPECT_EQ(v3._left, 200);
}

TEST_F(Charset, BuiltInFontsFollowTheLanguage) {
	Scumm::ScummEngine *e = enter();
	const byte *english = Scumm::CharsetRendererV2::builtInFont(Common::kLanguageEnglishUS);
	const byte *german = Scumm::CharsetRendererV2::builtInFont(Common::kLanguageGerman);
	const byte *korean = Scumm::CharsetRendererV2::builtInFont(Common::kLanguageKorean);
	EXPECT_EQ(korean, english);
	EXPECT_EQ(memcmp(english + 8 * 'A', german + 8 * 'A', 8), 0);
	EXPECT_NE(memcmp(english + 8 * '{', german + 8 * '{', 8), 0); // a-umlaut
	EXPECT_EQ(memcmp(german + 8 * '{' + 3, english + 8 * 'a' + 3, 5), 0);

	Scumm::CharsetRendererV2 v2(e, Common::kLanguageGerman);
	EXPECT_EQ(v2.getCharWidth('i'), 8);
	EXPECT_EQ(v2.getFontHeight(), 8);
	v2._ignoreCharsetMask = true;
	start(&v2, 16, 70, 3);
	v2.printChar('A');
	v2.printChar(200); // past the 128 glyphs: nothing
	EXPECT_EQ(v2._left, 24);
	int lit = 0;
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			lit += *_vs->getPixels(16 + x, 70 + y) == 3;
	int bits = 0;
	for (int y = 0; y < 8; y++)
		bits += __builtin_popcount(english[8 * 'A' + y]);
	EXPECT_EQ(lit, bits);
}

TEST_F(Charset, TheNesFontDrawsTilesThroughItsTable) {
	Game game(5);
	game.addRoom(1, 1, roomHeader(5, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 144), 1)), 2));
	game.addResource(kCostumeResource, 77, 1, block("COST", "x"));
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	withoutConsole(e);
	e->startScene(1);
	_vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	// The character table: 'A' is tile 1.
	std::string table(2 + 96, '\0');
	table[2 + 'A' - 32] = 1;
	byte *p = e->res.createResource(Scumm::rtCostume, 77, (uint32)table.size());
	memcpy(p, table.data(), table.size());
	// Tile 1: plane 0 all set on row 0, plane 1 all set on row 1.
	byte *patterns = e->_nesPatternTable[1];
	patterns[16 + 0] = 0xFF;
	patterns[16 + 8 + 1] = 0xFF;
	const byte palette[8] = {20, 21, 22, 23, 30, 31, 32, 33};
	memcpy(e->_nesTextPalette, palette, sizeof(palette));

	Scumm::CharsetRendererNES nes(e);
	nes._ignoreCharsetMask = true;
	start(&nes, 8, 30, 1);
	nes.printChar('A');
	EXPECT_EQ(nes._left, 16);
	// Every pixel is written, value 0 included, from the second colour group.
	EXPECT_EQ(*_vs->getPixels(8, 30), 31);
	EXPECT_EQ(*_vs->getPixels(9, 31), 32);
	EXPECT_EQ(*_vs->getPixels(8, 32), 30);
	// A character below 32 and past the table: nothing.
	for (int chr : {5, 200}) {
		nes.printChar(chr);
		EXPECT_EQ(nes._left, 16) << chr;
	}
}

// A Korean version 5 game with its two-byte fonts in the game folder.
class KoreanCharset : public Charset {
protected:
	void SetUp() override {
		Charset::SetUp();
		set("language", "kr");
	}
};

TEST_F(KoreanCharset, TheSingleFontGivesEachSyllableItsGlyph) {
	_game->writeFile("korean.fnt", doubleByteFont(4, 16, 16, 2350));
	Scumm::ScummEngine *e = enter("samnmax", 6);
	ASSERT_TRUE(e->_cjkMode);
	EXPECT_FALSE(e->_multiFontMode);
	EXPECT_EQ(e->_cjkWidth, 16);
	EXPECT_EQ(e->_cjkShadowKind, 4);
	struct Case {
		int chr, glyph; // -1: none
	} cases[] = {{0xA1B0, 0}, {0xFEC8, 2349}, {0xA2B0, 1}, {0xA1AF, -1}, {0xA1C9, -1}, {0x41B0, -1}, {0xFFFF, -1}};
	for (const Case &c : cases) {
		const byte *g = e->getDoubleByteGlyph(c.chr);
		if (c.glyph < 0) {
			EXPECT_EQ(g, nullptr) << std::hex << c.chr;
		} else {
			ASSERT_NE(g, nullptr) << std::hex << c.chr;
			EXPECT_EQ(g[0] | (g[2] << 8), c.glyph) << std::hex << c.chr;
		}
	}

	// Drawn through the charset with an outline, measured by half its width a byte.
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	EXPECT_EQ(cr->getFontHeight(), 17);
	EXPECT_EQ(cr->getCharWidth(0xB0), 8);
	EXPECT_EQ(cr->getStringWidth(0, (const byte *)"\xB0\xA1" "A"), 1 + 16 + 3);
	start(cr, 30, 40, 9);
	cr->printChar(0xA1B0);
	EXPECT_EQ(cr->_left, 46);
	EXPECT_EQ(textAt(e, 30 + 10, row(e, 40 + 5)), 9);
	// The outline: the pixel left of the glyph's first row.
	EXPECT_EQ(textAt(e, 29, row(e, 40 + 5)), 0);
}

TEST_F(KoreanCharset, AShortFontFileHasOnlyTheGlyphsItHolds) {
	_game->writeFile("korean.fnt", doubleByteFont(1, 16, 16, 100).substr(0, 4 + 32 * 50 + 7));
	Scumm::ScummEngine *e = enter("samnmax", 6);
	ASSERT_TRUE(e->_cjkMode);
	EXPECT_NE(e->getDoubleByteGlyph(0xD2B0), nullptr); // glyph 49
	EXPECT_EQ(e->getDoubleByteGlyph(0xD3B0), nullptr); // glyph 50, cut short
	EXPECT_EQ(e->getDoubleByteGlyph(0xFEC8), nullptr);
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	start(cr, 30, 40);
	cr->printChar(0xFEC8);
	EXPECT_EQ(cr->_left, 30);
}

TEST_F(KoreanCharset, EachCharsetGetsTheFontSetNearestItsHeight) {
	_game->writeFile("korean00.fnt", doubleByteFont(1, 16, 16, 2350));
	_game->writeFile("korean01.fnt", doubleByteFont(2, 12, 12, 2350));
	_game->writeFile("korean02.fnt", doubleByteFont(3, 10, 10, 2350));
	Scumm::ScummEngine *e = enter();
	ASSERT_TRUE(e->_cjkMode);
	ASSERT_TRUE(e->_multiFontMode);
	EXPECT_EQ(e->_multiFontCount, 3);
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1); // its own set
	EXPECT_EQ(e->_cjkHeight, 12);
	cr->setCurID(2); // its own set
	EXPECT_EQ(e->_cjkHeight, 10);
	EXPECT_EQ(e->_cjkShadowKind, 3);
	// Charset 5, 11 high: sets 01 (12) and 02 (10) are equally near; the higher one wins.
	std::map<int, CharGlyph> none;
	putCharset(e, 5, charBlock(1, 11, 10, none));
	cr->setCurID(5);
	EXPECT_EQ(e->_cjkHeight, 10);
	// 15 high: set 00.
	putCharset(e, 6, charBlock(1, 15, 10, none));
	cr->setCurID(6); // charset 6 uses set 0
	EXPECT_EQ(e->_cjkHeight, 16);
	putCharset(e, 7, charBlock(1, 15, 10, none));
	cr->setCurID(7);
	EXPECT_EQ(e->_cjkHeight, 16);
}

TEST_F(KoreanCharset, WithoutAnyFontTwoByteModeStaysOff) {
	Scumm::ScummEngine *e = enter();
	EXPECT_FALSE(e->_cjkMode);
	EXPECT_FALSE(e->_multiFontMode);
	EXPECT_EQ(e->getDoubleByteGlyph(0xA1B0), nullptr);
}

TEST_F(KoreanCharset, KoreanLinesBreakBeforeTheSyllableThatOverflows) {
	_game->writeFile("korean.fnt", doubleByteFont(1, 16, 16, 2350));
	Scumm::ScummEngine *e = enter("samnmax", 6);
	Scumm::CharsetRenderer *cr = e->_charset;
	cr->setCurID(1);
	// Six syllables of 16 pixels: 1 + 3 x 16 fits 50, the fourth does not.
	const std::string six = "\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4\xB0\xA5\xB0\xA6";
	byte text[64] = {};
	memcpy(text, six.c_str(), six.size());
	cr->addLinebreaks(0, text, 0, 50, sizeof(text));
	EXPECT_EQ(std::string((const char *)text), six.substr(0, 6) + "\r" + six.substr(6));
	// No room left in the buffer: nothing is inserted.
	byte full[13] = {};
	memcpy(full, six.c_str(), 12);
	cr->addLinebreaks(0, full, 0, 50, sizeof(full));
	EXPECT_EQ(std::string((const char *)full), six);
}

TEST_F(Charset, JapaneseTownsGlyphsComeFromTheKanjiRom) {
	set("language", "jp");
	std::string rom(8192 * 32, '\0');
	rom[1025 * 32] = (char)0x81;
	_game->writeFile("fmt_fnt.rom", rom);
	Scumm::ScummEngine *e = enter();
	ASSERT_TRUE(e->_cjkMode);
	EXPECT_EQ(e->_cjkWidth, 16);
	const byte *g = e->getDoubleByteGlyph(0x9F88);
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(g - e->_cjkFontData, 1025 * 32);
	// Bytes outside Shift-JIS give no glyph past the ROM.
	for (int chr : {0x0000, 0xFFFF, 0x0120, 0xFEFC})
		if (const byte *p = e->getDoubleByteGlyph(chr)) {
			EXPECT_LT(p - e->_cjkFontData, 8192 * 32) << std::hex << chr;
		}
}

} // End of namespace charset_test
} // End of namespace ScummTest
