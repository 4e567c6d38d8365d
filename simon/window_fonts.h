// Simon engine: the window fonts, one per language, 8x8 cells of which 6 columns are drawn.
#ifndef SIMON_WINDOW_FONTS_H
#define SIMON_WINDOW_FONTS_H

#include "common/types.h"

namespace Simon {

enum {
	kWindowFontFirst = 32, // the code of the first glyph
	kWindowFontGlyphs = 98 // codes 32 to 129: 127 the cursor, 128 and 129 blocks of 6 and 4 pixels
};

// The 8 rows of glyph ch (bit 7 leftmost) of the language's font; a code past the font
// gives the blank. Null for a language without a window font.
const byte *windowFontGlyph(int language, uint ch);

} // End of namespace Simon

#endif
