// SCUMM test data: charset resources (CHAR blocks, version 3 fonts) and two-byte font files.
#ifndef TEST_SUPPORT_SCUMM_CHARSET_H
#define TEST_SUPPORT_SCUMM_CHARSET_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// One glyph of a CHAR charset: pixel values row by row (width x height of them).
struct CharGlyph {
	int width = 0, height = 0;
	int offsX = 0, offsY = 0;
	std::vector<uint8_t> pixels;
};

// A solid glyph of one pixel value.
CharGlyph solidGlyph(int width, int height, uint8_t value, int offsX = 0, int offsY = 0);

// The whole CHAR block of versions 5 to 7: the header, 6 bytes, the 15 colours of
// entries 1 to 15, then the glyph table (bits per pixel, height, count, 32-bit offsets
// from the table's start, 0 for no glyph) and the glyphs, packed at bpp bits a pixel.
std::string charBlock(int bpp, int fontHeight, int numChars, const std::map<int, CharGlyph> &glyphs,
                      const std::vector<uint8_t> &colours = {});

// A version 3 font resource: 4 bytes, the count, the height, one width a character, then
// 8 bytes a character (rows, leftmost pixel in the top bit).
std::string v3Charset(int fontHeight, const std::vector<uint8_t> &widths, const std::vector<std::vector<uint8_t>> &glyphs);

// A two-byte font file: an unused byte, the shadow kind, width, height, then count glyphs of
// height rows of (width + 7) / 8 bytes. Glyph i has its first row's first byte = i & 0xFF,
// its second row's first byte = i >> 8, and every other byte 0xFF.
std::string doubleByteFont(int shadowKind, int width, int height, int count);

} // End of namespace ScummTestData

#endif
