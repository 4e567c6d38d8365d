// Kyrandia text: FNT fonts, the colour map, text width and printing on the current page.
#include "kyra/screen.h"

#include "common/debug.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

const uint16 kFontFormat = 0x0500;
const int kFontHeaderSize = 14;

// Puts the value together from single bytes, low byte first, so it works at odd addresses and on
// either host byte order: the bytes 0x34 0x12 read as 0x1234.
inline uint16 fontRead16(const uint8 *p) {
	return (uint16)(p[0] | (p[1] << 8));
}

} // End of anonymous namespace

// On success the record keeps the fontData pointer itself, not a copy, so the block must stay
// allocated while the font is in use. On bad data the block is released with free() here, so it
// has to come from malloc. A slot takes one font: the assert rejects a second load into it.
void Screen::loadFont(FontId fontId, uint8 *fontData, uint32 size) {
	debug(9, "Screen::loadFont(%d, %p, %u)", fontId, (void *)fontData, size);
	assert(fontId >= 0 && fontId < FID_NUM);
	FontRecord *fnt = &_fontRecords[fontId];
	assert(fontData && !fnt->fontData);
	// The size test has to come first, because the format word and the table offsets below are
	// read straight from the 14 header bytes.
	if (size < kFontHeaderSize || fontRead16(fontData + 2) != kFontFormat) {
		free(fontData);
		error("Invalid font data");
	}
	const uint16 descOffset = fontRead16(fontData + 4);
	const uint16 glyphOffsetsOffset = fontRead16(fontData + 6);
	const uint16 widthsOffset = fontRead16(fontData + 8);
	const uint16 heightsOffset = fontRead16(fontData + 12);
	// The tables must lie inside the file: 256 glyph offsets, widths and height pairs.
	if ((uint32)descOffset + 5 > size || (uint32)glyphOffsetsOffset + 512 > size || (uint32)widthsOffset + 256 > size ||
	    (uint32)heightsOffset + 512 > size) {
		free(fontData);
		error("Invalid font data");
	}
	// Stored only once the table checks have passed. The drawing and measuring methods take a
	// non-null fontData as the sign that the offsets can be used.
	fnt->fontData = fontData;
	fnt->fontSize = size;
	fnt->descOffset = descOffset;
	fnt->glyphOffsetsOffset = glyphOffsetsOffset;
	fnt->widthsOffset = widthsOffset;
	fnt->heightsOffset = heightsOffset;
	fnt->widths = fontData + widthsOffset;
}

// An id out of range leaves the current font alone. The font from before the call is returned, so
// a caller can pass it back later to restore it.
Screen::FontId Screen::setFont(FontId fontId) {
	debug(9, "Screen::setFont(%d)", fontId);
	const FontId prev = _currentFontId;
	if (fontId >= 0 && fontId < FID_NUM)
		_currentFontId = fontId;
	return prev;
}

int Screen::getFontHeight() const {
	const FontRecord &fnt = _fontRecords[_currentFontId];
	if (!fnt.fontData)
		return 0;
	return fnt.fontData[fnt.descOffset + 4];
}

// This is the advance to the next character, spacing included; drawChar uses the bare width from
// the table instead.
int Screen::getCharWidth(uint8 c) const {
	debug(9, "Screen::getCharWidth(%d)", c);
	const FontRecord &fnt = _fontRecords[_currentFontId];
	if (!fnt.fontData)
		return _extraCharSpacing;
	return (int)fnt.widths[c] + _extraCharSpacing;
}

// Gives the widest line, where only '\r' starts a new one; the wrapping that printText does at the
// page edge is not foreseen. Lines of 30 and 50 pixels give 50.
int Screen::getTextWidth(const char *str) const {
	debug(9, "Screen::getTextWidth('%s')", str);
	int curLineLen = 0;
	int maxLineLen = 0;
	for (const uint8 *p = (const uint8 *)str; *p; ++p) {
		if (*p == '\r') {
			if (curLineLen > maxLineLen)
				maxLineLen = curLineLen;
			curLineLen = 0;
		} else {
			curLineLen += getCharWidth(*p);
		}
	}
	return MAX(curLineLen, maxLineLen);
}

void Screen::setTextColorMap(const uint8 *cmap) {
	debug(9, "Screen::setTextColorMap(%p)", (const void *)cmap);
	setTextColor(cmap, 0, 11);
}

void Screen::setTextColor(const uint8 *cmap, int a, int b) {
	debug(9, "Screen::setTextColor(%p, %d, %d)", (const void *)cmap, a, b);
	a = MAX(a, 0);
	b = MIN(b, 15);
	// Slot a takes cmap[0], whatever a is, so a range of 4 to 6 reads three entries from cmap.
	for (int i = a; i <= b; ++i)
		_textColorMap[i] = cmap[i - a];
}

void Screen::printText(const char *str, int x, int y, uint8 col1, uint8 col2) {
	debug(9, "Screen::printText('%s', %d, %d, 0x%X, 0x%X)", str, x, y, col1, col2);
	// Both colours stay in the map after the call, and they are set even when no font is loaded.
	_textColorMap[0] = col2;
	_textColorMap[1] = col1;
	const FontRecord &fnt = _fontRecords[_currentFontId];
	if (!fnt.fontData)
		return;
	const int charHeight = getFontHeight();
	if (x < 0)
		x = 0;
	else if (x >= SCREEN_W)
		return;
	if (y < 0)
		y = 0;
	else if (y >= SCREEN_H)
		return;
	const int x_start = x;
	for (const uint8 *p = (const uint8 *)str; *p; ++p) {
		const uint8 c = *p;
		if (c == '\r') {
			x = x_start;
			y += charHeight + _extraLineSpacing;
			continue;
		}
		const int charWidth = getCharWidth(c);
		// A character that would cross the right edge moves to the next line at x_start, not at
		// column 0.
		if (x + charWidth > SCREEN_W) {
			x = x_start;
			y += charHeight + _extraLineSpacing;
			if (y >= SCREEN_H)
				break;
		}
		drawChar(c, x, y);
		x += charWidth;
	}
}

void Screen::drawChar(uint8 c, int x, int y) {
	debug(9, "Screen::drawChar(%d, %d, %d)", c, x, y);
	const FontRecord &fnt = _fontRecords[_currentFontId];
	if (!fnt.fontData || !pageOk(_currentPage))
		return;
	const uint8 *data = fnt.fontData;
	const uint16 bitmapOffset = fontRead16(data + fnt.glyphOffsetsOffset + c * 2);
	// Offset 0 marks a character without a glyph: nothing is drawn, but printText still advances
	// by its width.
	if (bitmapOffset == 0)
		return;
	const int charWidth = fnt.widths[c];
	// The pair splits the box into background, bitmap and background rows. With a font height of
	// 10 and the pair 2 and 6, two rows are filled, six come from the bitmap and two are filled
	// below.
	const int charH0 = data[fnt.heightsOffset + c * 2];
	const int charH1 = data[fnt.heightsOffset + c * 2 + 1];
	const int charHeight = getFontHeight();
	if (x < 0 || y < 0 || x + charWidth > SCREEN_W || y + charHeight > SCREEN_H)
		return;
	// The glyph's rows stay inside the box, and its bitmap inside the file.
	const int above = MIN(charH0, charHeight);
	int rows = MIN(charH1, charHeight - above);
	// Two pixels share a byte and each row starts on a new one, so a width of 7 takes 4 bytes.
	const int bytesPerRow = (charWidth + 1) / 2;
	if (bytesPerRow > 0 && (uint32)bitmapOffset + (uint32)rows * bytesPerRow > fnt.fontSize)
		rows = bitmapOffset < fnt.fontSize ? (int)((fnt.fontSize - bitmapOffset) / bytesPerRow) : 0;

	notePageRect(_currentPage, x, y, x + charWidth, y + charHeight);
	uint8 *dst = _pages[_currentPage] + y * SCREEN_W + x;
	const uint8 background = _textColorMap[0];
	// The lambda moves the shared dst down even when the background is 0 and nothing is written;
	// the bitmap rows start from where it stops.
	auto fillRows = [&](int count) {
		for (int j = 0; j < count; ++j) {
			if (background)
				memset(dst, background, charWidth);
			dst += SCREEN_W;
		}
	};
	fillRows(above);
	const uint8 *src = data + bitmapOffset;
	for (int j = 0; j < rows; ++j) {
		for (int i = 0; i < charWidth; ++i) {
			const uint8 b = src[i >> 1];
			// The left pixel of a pair is in the low nibble: 0x21 draws map slot 1, then slot 2.
			const uint8 v = (i & 1) ? (b >> 4) : (b & 0x0F);
			const uint8 color = _textColorMap[v];
			if (color)
				dst[i] = color;
		}
		src += bytesPerRow;
		dst += SCREEN_W;
	}
	fillRows(charHeight - above - rows);
}

} // End of namespace Kyra
