// The Korean GUI font: the glyphs of the 2,350 KS X 1001 Hangul syllables for GUI text.
#ifndef GRAPHICS_KORFONT_H
#define GRAPHICS_KORFONT_H

#include "common/types.h"

namespace Graphics {

struct Surface;

enum { kKoreanGlyphCount = 2350 };

// Loads "korean_g.fnt" from "./font/": 2 unused bytes, the glyph width W and height H
// (one byte each), then 2350 glyphs of H rows of (W + 7) / 8 bytes, top bit leftmost.
// Without the file: the warning "Couldn't load any font" and no glyphs. Glyphs a short
// file does not hold are blank.
void loadKoreanGUIFont();
// Releases the glyphs; two-byte characters then measure 0 and draw nothing.
void freeKoreanGUIFont();

// True for a Hangul syllable: lead 0xB0-0xC8, trail 0xA1-0xFE.
bool isKoreanChar(uint8 lead, uint8 trail);
// The first byte of the glyph of code (lead | trail << 8), glyph number
// 94 x (lead - 0xB0) + (trail - 0xA1); null for other codes or without a font.
const byte *getKoreanGlyph(uint16 code);
// W and H in pixels; 0 without a font.
int getKoreanFontWidth();
int getKoreanFontHeight();
// Draws the glyph with its top-left pixel at (x, y), clipped to dst (1 or 2 bytes per
// pixel; other depths get nothing).
void drawKorChar(Surface *dst, uint16 code, int x, int y, uint32 color);

} // End of namespace Graphics

#endif
