// SCUMM test data: NUT font files (the ANIM container with one frame per character).
#ifndef TEST_SUPPORT_SCUMM_NUT_H
#define TEST_SUPPORT_SCUMM_NUT_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

struct NutGlyph {
	int codec = 21; // 1, 21 or 44
	int xoffs = 0, yoffs = 0;
	int width = 0, height = 0;
	std::vector<uint8_t> pixels; // width x height
};

// A glyph of one colour.
NutGlyph nutGlyph(int codec, int width, int height, uint8_t value);

// The image of a glyph in its codec: codec 1 as literal runs, 21 and 44 as one pair a row
// (0 skipped, then the row's pixels).
std::string nutImage(const NutGlyph &g);

// "ANIM", the size of the rest, "AHDR" (count at payload offset 2), then one "FRME" per
// glyph holding its "FOBJ" (codec, x and y offsets, width, height, 4 bytes, image).
// images: the image bytes of each glyph; empty entries are made by nutImage.
std::string nutFont(const std::vector<NutGlyph> &glyphs, const std::vector<std::string> &images = {});

} // End of namespace ScummTestData

#endif
