// SCUMM test data: the Korean overlay's font files and subtitle files.
#ifndef TEST_SUPPORT_SCUMM_KOREAN_TEXT_H
#define TEST_SUPPORT_SCUMM_KOREAN_TEXT_H

#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

// An overlay font file: 2 unused bytes, width, height, then count glyphs of height rows of
// (width + 7) / 8 bytes. Each glyph spells its index: its first row holds the low byte of
// the index, its second row the high byte, every other row is 0xFF (needs height >= 3).
std::string overlayFontFile(unsigned width, unsigned height, unsigned count);
// The index a glyph of overlayFontFile spells.
unsigned overlayGlyphIndex(const unsigned char *glyph, unsigned width);

// A subtitle file: each English line followed by its Korean line, ended by lineEnd.
std::string subtitleFile(const std::vector<std::pair<std::string, std::string>> &pairs,
                         const std::string &lineEnd = "\r\n");

} // End of namespace ScummTestData

#endif
