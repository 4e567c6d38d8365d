// Tests of the Korean overlay's line drawing, with fonts whose glyphs encode their number.
#include "backends/gp2x/korean-overlay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const uint16 kColour = 0xF800;
const int kSurfaceW = 64, kSurfaceH = 48, kPad = 8;

class KoreanOverlayTest : public testing::Test {
protected:
	void SetUp() override {
		// Korean: 16x16; row 0 holds the glyph number, row 1 is solid.
		korean.assign(kKoreanGlyphCount * 2 * 16, 0);
		for (int i = 0; i < kKoreanGlyphCount; ++i) {
			byte *g = &korean[i * 32];
			g[0] = (byte)(i >> 8);
			g[1] = (byte)i;
			g[2] = g[3] = 0xFF;
		}
		// English: 8x8; row 0 holds the character, the rest is empty.
		english.assign(kEnglishGlyphCount * 8, 0);
		for (int i = 0; i < kEnglishGlyphCount; ++i)
			english[i * 8] = (byte)i;
		koreanOverlayFont = {16, 16, korean.data(), kKoreanGlyphCount};
		englishOverlayFont = {8, 8, english.data(), kEnglishGlyphCount};

		// The surface sits inside a padded buffer so that stray writes show.
		buffer.assign((kSurfaceW + 2 * kPad) * (kSurfaceH + 2 * kPad), 0x1234);
		surface = SDL_CreateRGBSurfaceFrom(&buffer[kPad * (kSurfaceW + 2 * kPad) + kPad], kSurfaceW, kSurfaceH, 16,
		                                   (kSurfaceW + 2 * kPad) * 2, 0xF800, 0x07E0, 0x001F, 0);
		ASSERT_TRUE(surface);
		for (int y = 0; y < kSurfaceH; ++y)
			for (int x = 0; x < kSurfaceW; ++x)
				pixel(x, y) = 0x0841;
	}
	void TearDown() override {
		SDL_FreeSurface(surface);
		koreanOverlayFont = {0, 0, nullptr, 0};
		englishOverlayFont = {0, 0, nullptr, 0};
		overlayPalette = nullptr;
	}
	uint16 &pixel(int x, int y) {
		return buffer[(y + kPad) * (kSurfaceW + 2 * kPad) + x + kPad];
	}
	// The bits of one glyph row read back from the colour pass.
	uint32 readRow(int x, int y, int width) {
		uint32 v = 0;
		for (int i = 0; i < width; ++i)
			v = (v << 1) | (pixel(x + i, y) == kColour ? 1 : 0);
		return v;
	}
	// Seven bits of an English glyph row: the eighth column may carry the outline of a
	// following character (advances are narrower than the glyphs).
	uint32 readChar(int x, int y) {
		return readRow(x, y, 7);
	}
	bool paddingUntouched() {
		const int stride = kSurfaceW + 2 * kPad;
		for (int y = 0; y < kSurfaceH + 2 * kPad; ++y)
			for (int x = 0; x < stride; ++x) {
				bool inside = y >= kPad && y < kPad + kSurfaceH && x >= kPad && x < kPad + kSurfaceW;
				if (!inside && buffer[y * stride + x] != 0x1234)
					return false;
			}
		return true;
	}

	std::vector<byte> korean, english;
	std::vector<uint16> buffer;
	SDL_Surface *surface = nullptr;
};

TEST(KoreanGlyphIndexTest, HangulBlock) {
	struct Case {
		byte lead, trail;
		int index;
	} cases[] = {{0xB0, 0xA1, 0}, {0xB0, 0xFE, 93}, {0xB1, 0xA1, 94}, {0xC8, 0xFE, 2349}, {0xAF, 0xFE, -1}, {0xB0, 0xA0, -1}, {0xB0, 0xFF, -1}, {0xC9, 0xA1, -1}, {0xFF, 0xFF, -1}};
	for (const Case &c : cases)
		EXPECT_EQ(c.index, koreanGlyphIndex(c.lead, c.trail)) << (int)c.lead << " " << (int)c.trail;
}

TEST(EnglishAdvanceTest, Table) {
	struct Case {
		char c;
		int advance;
	} cases[] = {{' ', 4}, {'!', 5}, {'.', 5}, {'I', 6}, {'l', 6}, {'M', 8}, {'w', 8}, {'5', 8}, {'_', 9}, {'a', 7}, {'Z', 7}};
	for (const Case &c : cases)
		EXPECT_EQ(c.advance, englishAdvance((byte)c.c)) << c.c;
}

TEST_F(KoreanOverlayTest, KoreanCodesPickTheirGlyph) {
	putEmergencyFont(surface, 2, 2, 320, 200, kColour, "\xB0\xA1\xB1\xA1\xC8\xFE");
	EXPECT_EQ(0u, readRow(2, 2, 16));
	EXPECT_EQ(0x7FFFu, readRow(2, 3, 15)); // the next glyph's outline covers the last column
	EXPECT_EQ(94u, readRow(18, 2, 16));
	EXPECT_EQ(2349u, readRow(34, 2, 16));
	// Outlined in black: the solid row shifted up one and left one.
	EXPECT_EQ(0, pixel(5, 2));
	EXPECT_EQ(0, pixel(1, 3));
	EXPECT_EQ(0x0841, pixel(5, 1)); // untouched above the outline
}

TEST_F(KoreanOverlayTest, EnglishAdvancesAndDrops) {
	putEmergencyFont(surface, 0, 4, 320, 200, kColour, "aMgi");
	EXPECT_EQ((uint32)'a' >> 1, readChar(0, 4));
	EXPECT_EQ((uint32)'M' >> 1, readChar(7, 4));  // 'a' advances 7
	EXPECT_EQ((uint32)'g' >> 1, readChar(15, 5)); // 'M' advances 8; 'g' one lower
	EXPECT_EQ((uint32)'i', readRow(22, 4, 8));    // last: nothing covers it
}

TEST_F(KoreanOverlayTest, LineBreaks) {
	putEmergencyFont(surface, 3, 0, 320, 200, kColour, "a\\nb\r\nc\x0B"
	                                                   "d");
	EXPECT_EQ((uint32)'a', readRow(3, 0, 8));
	EXPECT_EQ((uint32)'b', readRow(3, 10, 8));      // English height 8 + 2
	EXPECT_EQ((uint32)'c' >> 2, readRow(3, 20, 6)); // 'c' advances only 6
	EXPECT_EQ((uint32)'d', readRow(9, 20, 8));      // 'c' advances 6; the vertical tab is skipped
}

TEST_F(KoreanOverlayTest, WrapsAtTheRightLimit) {
	// 'M' advances 8: at right 30 the fourth would end at 32 > 31 and wraps.
	putEmergencyFont(surface, 0, 0, 30, 200, kColour, "MMMM");
	EXPECT_EQ((uint32)'M' >> 1, readChar(16, 0));
	EXPECT_EQ((uint32)'M', readRow(0, 10, 8));
	EXPECT_EQ(0u, readRow(24, 0, 8));
}

TEST_F(KoreanOverlayTest, KoreanCharactersWrapWhole) {
	putEmergencyFont(surface, 0, 0, 20, 200, kColour, "a\xB1\xA1");
	// After 'a' (7), 7 + 16 > 21: the next line, by the Korean height 16 + 2.
	EXPECT_EQ(94u, readRow(0, 18, 16));
	EXPECT_EQ(0u, readRow(8, 0, 16));
}

TEST_F(KoreanOverlayTest, ColourCodesUseThePalette) {
	byte palette[256 * 4] = {0};
	palette[5 * 4] = 255;     // entry 5 red
	palette[6 * 4 + 2] = 255; // entry 6 blue
	overlayPalette = palette;
	putEmergencyFont(surface, 0, 0, 320, 200, 0x07E0, "\\c\x06\xFF");
	// 0xFF alone is a truncated Korean code: nothing drawn, nothing read past the end.
	putEmergencyFont(surface, 0, 20, 320, 200, 0x07E0, "\\c\x06"
	                                                   "A");
	EXPECT_EQ(0x001F, pixel(1, 20)); // 'A' = 0x41: bit 1 and bit 7
	EXPECT_EQ(0x001F, pixel(7, 20));
}

TEST_F(KoreanOverlayTest, EverythingIsClippedToTheSurface) {
	const char *text = "\xB0\xA1MM\\nMM\xC8\xFE";
	for (int x : {-20, -5, 0, kSurfaceW - 3, kSurfaceW + 5, 1000})
		for (int y : {-20, -1, kSurfaceH - 2, kSurfaceH + 3})
			putEmergencyFont(surface, x, y, 640, 480, kColour, text);
	EXPECT_TRUE(paddingUntouched());
}

TEST_F(KoreanOverlayTest, NothingWithoutBothFonts) {
	englishOverlayFont = {0, 0, nullptr, 0};
	putEmergencyFont(surface, 0, 0, 320, 200, kColour, "\xB0\xA1");
	for (int y = 0; y < kSurfaceH; ++y)
		for (int x = 0; x < kSurfaceW; ++x)
			ASSERT_EQ(0x0841, pixel(x, y));
}

} // End of anonymous namespace
