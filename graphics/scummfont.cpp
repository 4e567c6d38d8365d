// The 8x8 font: widths and glyphs from the compiled-in table.
#include "graphics/scummfont.h"

#include "common/util.h"
#include "graphics/builtin-fonts.h"
#include "graphics/surface.h"

#include <cassert>

namespace Graphics {

// Measures and draws text from constant tables indexed directly by character code, with one
// advance and eight glyph rows per code. A code past the tables has advance 0 and no pixels, so a
// string walk passes over it without moving.
int ScummFont::getCharWidth(uint16 chr) const {
	return chr < kScummFontChars ? kScummFontWidths[chr] : 0;
}

void ScummFont::drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const {
	assert(dst != nullptr);
	if (chr >= kScummFontChars || (dst->bytesPerPixel != 1 && dst->bytesPerPixel != 2))
		return;
	const uint8 *glyph = kScummFontGlyphs + chr * 8;
	const int row0 = MAX(0, -y), row1 = MIN(8, (int)dst->h - y);
	// The loop bounds do the clipping: at x = -3, col0 is 3, so glyph column 3 lands in surface
	// column 0.
	const int col0 = MAX(0, -x), col1 = MIN(8, (int)dst->w - x);
	for (int row = row0; row < row1; ++row) {
		const uint8 bits = glyph[row];
		byte *line = (byte *)dst->pixels + (y + row) * dst->pitch;
		for (int col = col0; col < col1; ++col) {
			if (!(bits & (0x80 >> col)))
				continue;
			if (dst->bytesPerPixel == 1)
				line[x + col] = (byte)color;
			else
				((uint16 *)line)[x + col] = (uint16)color;
		}
	}
}

} // End of namespace Graphics
