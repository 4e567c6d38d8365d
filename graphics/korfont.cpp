// The Korean GUI font: loading "korean_g.fnt", the glyph lookup and glyph drawing.
#include "graphics/korfont.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/util.h"
#include "graphics/surface.h"

#include <cassert>
#include <cstdlib>

namespace Graphics {

namespace {

byte *s_glyphs = nullptr;
int s_width = 0;
int s_height = 0;

int bytesPerRow() {
	return (s_width + 7) / 8;
}

} // End of anonymous namespace

void loadKoreanGUIFont() {
	Common::File file;
	if (!file.open("korean_g.fnt", Common::File::kFileReadMode, "./font/")) {
		warning("Couldn't load any font");
		return;
	}
	debug(2, "Loading Korean GUI Font");
	freeKoreanGUIFont();
	file.seek(2, SEEK_CUR);
	const int width = file.readByte();
	const int height = file.readByte();
	if (file.eos()) {
		warning("korean_g.fnt: the header is cut short; no Korean glyphs");
		return;
	}
	const size_t size = (size_t)kKoreanGlyphCount * height * ((width + 7) / 8);
	// Zeroed, so that glyphs past the end of a short file are blank, not stale memory.
	s_glyphs = (byte *)calloc(size ? size : 1, 1);
	assert(s_glyphs);
	const uint32 got = file.read(s_glyphs, (uint32)size);
	if (got < size)
		warning("korean_g.fnt: %u of %u glyph bytes present; the rest are blank", got, (uint32)size);
	s_width = width;
	s_height = height;
	file.close();
}

void freeKoreanGUIFont() {
	::free(s_glyphs);
	s_glyphs = nullptr;
	s_width = 0;
	s_height = 0;
}

bool isKoreanChar(uint8 lead, uint8 trail) {
	return lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE;
}

const byte *getKoreanGlyph(uint16 code) {
	const uint8 lead = code & 0xFF;
	const uint8 trail = code >> 8;
	if (!s_glyphs || !isKoreanChar(lead, trail))
		return nullptr;
	const int n = 94 * (lead - 0xB0) + (trail - 0xA1);
	if (n >= kKoreanGlyphCount)
		return nullptr;
	return s_glyphs + (size_t)n * s_height * bytesPerRow();
}

int getKoreanFontWidth() {
	return s_width;
}

int getKoreanFontHeight() {
	return s_height;
}

void drawKorChar(Surface *dst, uint16 code, int x, int y, uint32 color) {
	assert(dst);
	const byte *glyph = getKoreanGlyph(code);
	if (!glyph || (dst->bytesPerPixel != 1 && dst->bytesPerPixel != 2))
		return;
	const int stride = bytesPerRow();
	// Only the rows and columns inside the surface are visited; the glyph data is still
	// addressed by its own row and column, so a clipped glyph keeps its place.
	const int row0 = MAX(0, -y), row1 = MIN(s_height, (int)dst->h - y);
	const int col0 = MAX(0, -x), col1 = MIN(s_width, (int)dst->w - x);
	for (int row = row0; row < row1; ++row) {
		const byte *src = glyph + row * stride;
		byte *line = (byte *)dst->pixels + (y + row) * dst->pitch;
		for (int col = col0; col < col1; ++col) {
			if (!(src[col >> 3] & (0x80 >> (col & 7))))
				continue;
			if (dst->bytesPerPixel == 1)
				line[x + col] = (byte)color;
			else
				((uint16 *)line)[x + col] = (uint16)color;
		}
	}
}

} // End of namespace Graphics
