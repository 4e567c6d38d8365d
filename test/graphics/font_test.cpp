// Fonts: measuring with Hangul pairs, aligned and shortened drawing, word wrapping, the
// compiled-in fonts and the font manager.
#include "graphics/font.h"

#include "graphics/builtin-fonts.h"
#include "graphics/fontman.h"
#include "graphics/scummfont.h"
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Graphics::Font;
using Graphics::Surface;

// Every single-byte character is 3 pixels wide (2 for 'i', 5 for 'W'), a two-byte one
// 10. drawChar only records what it was asked to draw.
class RecordingFont : public Font {
public:
	mutable std::vector<std::pair<uint16, int>> drawn; // code, x

	int getFontHeight() const override { return 8; }
	int getMaxCharWidth() const override { return 10; }
	int getCharWidth(uint16 chr) const override {
		if (chr > 255)
			return 10;
		if (chr == 'i')
			return 2;
		if (chr == 'W')
			return 5;
		return 3;
	}
	void drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const override {
		(void)dst;
		(void)y;
		(void)color;
		drawn.push_back(std::make_pair(chr, x));
	}

	// The drawn text, two-byte codes as '#', and the x of the first character.
	std::string text() const {
		std::string s;
		for (const auto &d : drawn)
			s += d.first > 255 ? '#' : (char)d.first;
		return s;
	}
};

const char kGa[] = "\xB0\xA1"; // the first Hangul syllable

class FontTest : public testing::Test {
protected:
	RecordingFont font;
	Surface dst{};

	std::string draw(const Common::String &s, int x, int w, Graphics::TextAlignment align = Graphics::kTextAlignLeft,
	                 int deltax = 0, bool ellipsis = true) {
		font.drawn.clear();
		font.drawString(&dst, s, x, 0, w, 1, align, deltax, ellipsis);
		return font.text();
	}
};

TEST_F(FontTest, StringWidthPairsHangulBytes) {
	struct Case {
		const char *text;
		int width;
	};
	const Case cases[] = {
		{"", 0},
		{"abc", 9},
		{"abc\xE9", 12},                      // a high byte without a Hangul partner
		{"\xB0\xA1x", 13},                     // one two-byte and one single-byte character
		{"\xC8\xFE", 10},                      // the last syllable
		{"\xC8\xFF", 6},                       // not a syllable: two bytes
		{"\xB0\xA1\xE9\xB0\xA1", 10 + 3 * 3}, // pairing ends at the first stray high byte
		{"a\xB0", 6},                          // a lead byte at the end stands alone
	};
	for (const Case &c : cases)
		EXPECT_EQ(font.getStringWidth(c.text), c.width) << c.text;
}

TEST_F(FontTest, AlignmentAndShift) {
	struct Case {
		Graphics::TextAlignment align;
		int w, deltax, firstX;
	};
	// "abcd" is 12 pixels wide.
	const Case cases[] = {
		{Graphics::kTextAlignLeft, 30, 0, 100},
		{Graphics::kTextAlignCenter, 23, 0, 105},
		{Graphics::kTextAlignCenter, 22, 0, 104},
		{Graphics::kTextAlignRight, 30, 0, 118},
		{Graphics::kTextAlignLeft, 30, 4, 104},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(draw("abcd", 100, c.w, c.align, c.deltax), "abcd");
		EXPECT_EQ(font.drawn[0].second, c.firstX) << c.align << " w " << c.w;
		EXPECT_EQ(font.drawn[3].second, c.firstX + 9);
	}
}

TEST_F(FontTest, CharactersPastTheRightEdgeOrLeftOfTheSpanAreNotDrawn) {
	// 10 pixels hold three 3-pixel characters; the fourth would cross the edge.
	EXPECT_EQ(draw("abcdef", 0, 10, Graphics::kTextAlignLeft, 0, false), "abc");
	// Scrolled left by 4: 'a' and 'b' start left of the span and are skipped.
	EXPECT_EQ(draw("abcdef", 0, 10, Graphics::kTextAlignLeft, -4, false), "cd");
	EXPECT_EQ(font.drawn[0].second, 2);
	// A character that does not fit ends the line even when later ones would.
	EXPECT_EQ(draw("abWi", 0, 10, Graphics::kTextAlignLeft, 0, false), "ab");
}

TEST_F(FontTest, EllipsisKeepsStartAndEnd) {
	// Fits: unchanged.
	EXPECT_EQ(draw("abc", 0, 9), "abc");
	// 29 pixels of text in 20: "..." is 9, half = 5: the head is "a"; 18 pixels are
	// dropped after it, the tail holds the rest.
	EXPECT_EQ(draw("abcdefghij", 0, 20), "a...hij");
	EXPECT_EQ(font.getStringWidth("a...hij"), 20);
	// Without the flag the text is cut at the edge.
	EXPECT_EQ(draw("abcdefghij", 0, 20, Graphics::kTextAlignLeft, 0, false), "abcdef");
}

TEST_F(FontTest, EllipsisNeverSplitsAHangulCharacter) {
	// half = (30 - 9) / 2 = 10: one syllable fits exactly; the second does not, but
	// goes into the head whole; the rest is dropped.
	Common::String text = Common::String(kGa) + kGa + kGa + "xyz";
	EXPECT_EQ(draw(text, 0, 30), "##...");
	// With half = 8 not even the first one fits, and it is still kept.
	EXPECT_EQ(draw(text, 0, 26), "#...yz");
}

TEST_F(FontTest, WordWrap) {
	struct Case {
		const char *text;
		int maxWidth;
		std::vector<std::string> lines;
		int widest;
	};
	const Case cases[] = {
		{"", 30, {}, 0},
		{"ab cd", 12, {"ab", "cd"}, 6},        // the blank before the moved word is dropped
		{"ab cd", 15, {"ab cd"}, 15},
		{"ab\n", 30, {"ab"}, 6},               // no empty last line
		{"\n\n", 30, {"", ""}, 0},
		{"abcdefgh", 12, {"abcd", "efgh"}, 12}, // a word alone too wide is broken
		{"ab  cd", 9, {"ab ", "cd"}, 9},       // a blank inside the line stays; the one that breaks it goes
		{"a\nb c", 30, {"a", "b c"}, 9},
	};
	for (const Case &c : cases) {
		Common::StringList lines;
		const int widest = font.wordWrapText(c.text, c.maxWidth, lines);
		std::vector<std::string> got;
		for (int i = 0; i < (int)lines.size(); i++)
			got.push_back(lines[i].c_str());
		EXPECT_EQ(got, c.lines) << '"' << c.text << '"';
		EXPECT_EQ(widest, c.widest) << '"' << c.text << '"';
	}
}

// ---- the compiled-in fonts ----

TEST(BuiltinFontTest, DescriptionsMatchTheirTables) {
	struct Case {
		const Graphics::FontDesc *desc;
		const char *name;
		int maxwidth, height, firstchar, size, bitsSize, defaultchar;
		bool offset, width;
	};
	const Case cases[] = {
		{&Graphics::kConsoleFontDesc, "5x7", 5, 7, 0, 256, 1568, 0, true, false},
		{&Graphics::kGuiFontDesc, "win_crox0c", 6, 10, 32, 96, 960, 32, false, false},
		{&Graphics::kBigGuiFontDesc, "xtal-14", 12, 14, 32, 224, 2674, 32, true, true},
	};
	for (const Case &c : cases) {
		const Graphics::FontDesc &d = *c.desc;
		EXPECT_STREQ(d.name, c.name);
		EXPECT_EQ(d.maxwidth, c.maxwidth);
		EXPECT_EQ(d.height, c.height);
		EXPECT_EQ(d.firstchar, c.firstchar);
		EXPECT_EQ(d.size, c.size);
		EXPECT_EQ(d.bits_size, c.bitsSize);
		EXPECT_EQ(d.defaultchar, c.defaultchar);
		EXPECT_EQ(d.offset != nullptr, c.offset);
		EXPECT_EQ(d.width != nullptr, c.width);
		for (int i = 0; i < d.size; i++) {
			const uint32 first = d.offset ? d.offset[i] : (uint32)(i * d.height);
			EXPECT_LE(first + d.height, (uint32)d.bits_size) << c.name << " code " << i + d.firstchar;
			if (d.width) {
				EXPECT_GE(d.width[i], 3);
				EXPECT_LE(d.width[i], d.maxwidth);
			}
		}
		// Ink only inside the widest character.
		for (int i = 0; i < d.bits_size; i++)
			EXPECT_EQ(d.bits[i] & (0xFFFF >> d.maxwidth), 0) << c.name << " row " << i;
	}
	// Shared glyphs.
	for (int c = 128; c < 160; c++)
		EXPECT_EQ(Graphics::kConsoleFontDesc.offset[c], Graphics::kConsoleFontDesc.offset[0]);
	const Graphics::FontDesc &big = Graphics::kBigGuiFontDesc;
	for (int c = 127; c < 160; c++)
		EXPECT_EQ(big.offset[c - 32], big.offset[0]);
	for (int c = '0'; c <= '9'; c++)
		EXPECT_EQ(big.width[c - 32], 8);
	EXPECT_EQ(big.width[0], 4);
}

// A 1-byte surface as text, one character per pixel.
std::string picture(const Surface &s) {
	std::string out;
	for (int y = 0; y < s.h; y++) {
		for (int x = 0; x < s.w; x++)
			out += ((const byte *)s.pixels)[y * s.pitch + x] ? '#' : '.';
		out += '\n';
	}
	return out;
}

TEST(BuiltinFontTest, NewFontDrawsGlyphRowsAndClips) {
	const Graphics::NewFont font(Graphics::kGuiFontDesc);
	Surface s{};
	s.create(6, 10, 1);
	font.drawChar(&s, 'H', 0, 0, 1);
	const std::string whole = picture(s);
	// The glyph as stored: bit 15 is the leftmost pixel.
	std::string expected;
	for (int row = 0; row < 10; row++) {
		const uint16 bits = Graphics::kGuiFontDesc.bits[('H' - 32) * 10 + row];
		for (int col = 0; col < 6; col++)
			expected += (bits & (0x8000 >> col)) ? '#' : '.';
		expected += '\n';
	}
	EXPECT_EQ(whole, expected);
	EXPECT_NE(whole.find('#'), std::string::npos);

	// Shifted up and left by 2, the visible part shows at the same place.
	Surface c{};
	c.create(6, 10, 1);
	font.drawChar(&c, 'H', -2, -2, 1);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(((byte *)c.pixels)[y * 6 + x], ((byte *)s.pixels)[(y + 2) * 6 + x + 2]) << x << "," << y;
	s.free();
	c.free();
}

TEST(BuiltinFontTest, CodesOutsideTheFontUseTheDefault) {
	const Graphics::NewFont font(Graphics::kGuiFontDesc);
	EXPECT_EQ(font.getCharWidth(200), 6);
	EXPECT_EQ(font.getCharWidth(5), 6);
	Surface s{};
	s.create(6, 10, 2);
	font.drawChar(&s, 200, 0, 0, 0xFFFF);
	for (int i = 0; i < 60; i++)
		EXPECT_EQ(((uint16 *)s.pixels)[i], 0); // the default is a blank
	s.free();

	const Graphics::NewFont big(Graphics::kBigGuiFontDesc);
	EXPECT_EQ(big.getCharWidth('0'), 8);
	EXPECT_EQ(big.getCharWidth(' '), 4);
	EXPECT_EQ(big.getCharWidth(10), 4); // measured as the space
	EXPECT_EQ(big.getFontHeight(), 14);
}

TEST(BuiltinFontTest, ScummFontIsEightByEight) {
	const Graphics::ScummFont font;
	EXPECT_EQ(font.getFontHeight(), 8);
	EXPECT_EQ(font.getMaxCharWidth(), 8);
	EXPECT_EQ(font.getCharWidth('A'), Graphics::kScummFontWidths[(int)'A']);
	EXPECT_EQ(font.getCharWidth(225), Graphics::kScummFontWidths[225]);
	EXPECT_EQ(font.getCharWidth(226), 0);
	EXPECT_EQ(font.getCharWidth(0xA1B0), 0);

	Surface s{};
	s.create(8, 8, 1);
	font.drawChar(&s, 'A', 0, 0, 1);
	for (int row = 0; row < 8; row++)
		for (int col = 0; col < 8; col++)
			EXPECT_EQ(((byte *)s.pixels)[row * 8 + col] != 0,
			          (Graphics::kScummFontGlyphs['A' * 8 + row] & (0x80 >> col)) != 0);
	// Codes without a glyph draw nothing; a glyph off the surface is skipped.
	memset(s.pixels, 0, 64);
	font.drawChar(&s, 240, 0, 0, 1);
	font.drawChar(&s, 'A', 8, 0, 1);
	font.drawChar(&s, 'A', 0, -8, 1);
	for (int i = 0; i < 64; i++)
		EXPECT_EQ(((byte *)s.pixels)[i], 0);
	s.free();
}

TEST(FontManagerTest, FontsByUsage) {
	const Graphics::FontManager &fm = Graphics::FontManager::instance();
	EXPECT_EQ(&fm, &Graphics::FontManager::instance());
	EXPECT_NE(dynamic_cast<const Graphics::ScummFont *>(fm.getFontByUsage(Graphics::kOnScreenFont)), nullptr);
	struct Case {
		int usage;
		const char *name;
	};
	const Case cases[] = {
		{Graphics::kConsoleFont, "5x7"},
		{Graphics::kGuiFont, "win_crox0c"},
		{Graphics::kBigGuiFont, "xtal-14"},
	};
	for (const Case &c : cases) {
		const Graphics::NewFont *f = dynamic_cast<const Graphics::NewFont *>(fm.getFontByUsage(c.usage));
		ASSERT_NE(f, nullptr);
		EXPECT_STREQ(f->desc().name, c.name);
	}
	EXPECT_EQ(fm.getFontByUsage(4), nullptr);
	EXPECT_EQ(fm.getFontByUsage(-1), nullptr);
}

} // End of anonymous namespace
