// The compiled-in 8x8 font of the on-screen messages and the MT-32 progress display.
#ifndef GRAPHICS_SCUMMFONT_H
#define GRAPHICS_SCUMMFONT_H

#include "graphics/font.h"

namespace Graphics {

// Codes 0-225 have a glyph and an advance of their own; every other code (two-byte
// characters included) measures 0 and draws nothing.
class ScummFont : public Font {
public:
	int getFontHeight() const override { return 8; }
	int getMaxCharWidth() const override { return 8; }
	int getCharWidth(uint16 chr) const override;
	void drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const override;
};

} // End of namespace Graphics

#endif
