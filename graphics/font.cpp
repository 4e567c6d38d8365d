// Fonts: string measuring, aligned and shortened drawing, word wrapping, compiled-in fonts.
#include "graphics/font.h"

#include "common/util.h"
#include "graphics/korfont.h"
#include "graphics/surface.h"

#include <cassert>
#include <cctype>

namespace Graphics {

namespace {

// Splits a text into characters. A high byte pairs with the next byte into one code
// while the pairs are Hangul; the first high byte that is not ends pairing for the rest
// of the text, so other single-byte code pages go byte by byte from there.
struct CharScanner {
	const Common::String &str;
	int pos;
	bool pairing;

	explicit CharScanner(const Common::String &s) : str(s), pos(0), pairing(true) {}

	// False at the end; else the next character and its length in bytes.
	bool next(uint16 &chr, int &bytes) {
		if (pos >= str.size())
			return false;
		const uint8 c = (uint8)str[pos];
		chr = c;
		bytes = 1;
		if (c >= 0x80 && pairing && pos + 1 < str.size()) {
			const uint8 trail = (uint8)str[pos + 1];
			if (isKoreanChar(c, trail)) {
				chr = (uint16)(c | (trail << 8));
				bytes = 2;
			} else {
				pairing = false;
			}
		}
		pos += bytes;
		return true;
	}
};

} // End of anonymous namespace

int Font::getStringWidth(const Common::String &str) const {
	CharScanner scan(str);
	uint16 chr;
	int bytes;
	int width = 0;
	while (scan.next(chr, bytes))
		width += getCharWidth(chr);
	return width;
}

void Font::drawString(Surface *dst, const Common::String &sOld, int x, int y, int w, uint32 color,
                      TextAlignment align, int deltax, bool useEllipsis) const {
	assert(dst != nullptr);
	const int leftX = x, rightX = x + w;
	int width = getStringWidth(sOld);
	Common::String s = sOld;

	if (useEllipsis && width > w) {
		// The start that fits in half the room, "...", then the end with as many
		// characters dropped after the start as the text is too wide.
		const int ellipsisWidth = getStringWidth("...");
		const int half = (w - ellipsisWidth) / 2;
		CharScanner scan(sOld);
		uint16 chr;
		int bytes;
		int headWidth = 0;
		int headEnd = 0;
		for (;;) {
			const int before = scan.pos;
			if (!scan.next(chr, bytes))
				break;
			const int cw = getCharWidth(chr);
			if (headWidth + cw <= half) {
				headWidth += cw;
				headEnd = scan.pos;
				continue;
			}
			// A two-byte character is never split: it stays in the head whole.
			if (bytes == 2)
				headEnd = scan.pos;
			else
				scan.pos = before;
			break;
		}
		s = Common::String(sOld.c_str(), headEnd);
		s += "...";
		int excess = width + ellipsisWidth - w;
		while (excess > 0 && scan.next(chr, bytes))
			excess -= getCharWidth(chr);
		if (scan.pos < sOld.size())
			s += Common::String(sOld.c_str() + scan.pos, sOld.size() - scan.pos);
		width = getStringWidth(s);
	}

	if (align == kTextAlignCenter)
		x = x + (w - width - 1) / 2;
	else if (align == kTextAlignRight)
		x = x + w - width;
	x += deltax;

	CharScanner scan(s);
	uint16 chr;
	int bytes;
	while (scan.next(chr, bytes)) {
		const int cw = getCharWidth(chr);
		if (x + cw > rightX)
			break;
		if (x >= leftX)
			drawChar(dst, chr, x, y, color);
		x += cw;
	}
}

int Font::wordWrapText(const Common::String &str, int maxWidth, Common::StringList &lines) const {
	Common::String line, word;
	int lineWidth = 0, wordWidth = 0, maxLineWidth = 0;

	for (int i = 0; i < str.size(); ++i) {
		const char c = str[i];
		const int cw = getCharWidth((uint8)c);

		if (isspace((uint8)c)) {
			line += word;
			lineWidth += wordWidth;
			word.clear();
			wordWidth = 0;
			if (c == '\n' || lineWidth + cw > maxWidth) {
				lines.push_back(line);
				maxLineWidth = MAX(maxLineWidth, lineWidth);
				line.clear();
				lineWidth = 0;
			} else {
				word = c;
				wordWidth = cw;
			}
		} else if (lineWidth + wordWidth + cw > maxWidth) {
			if (lineWidth == 0) {
				// The word alone is too wide: break it here.
				lines.push_back(word);
				maxLineWidth = MAX(maxLineWidth, wordWidth);
				word = c;
				wordWidth = cw;
			} else {
				lines.push_back(line);
				maxLineWidth = MAX(maxLineWidth, lineWidth);
				line.clear();
				lineWidth = 0;
				// A moved word does not carry its leading blanks to the new line.
				int skip = 0;
				while (skip < word.size() && isspace((uint8)word[skip])) {
					wordWidth -= getCharWidth((uint8)word[skip]);
					++skip;
				}
				if (skip)
					word = Common::String(word.c_str() + skip, word.size() - skip);
				word += c;
				wordWidth += cw;
			}
		} else {
			word += c;
			wordWidth += cw;
		}
	}

	line += word;
	lineWidth += wordWidth;
	if (lineWidth > 0) {
		lines.push_back(line);
		maxLineWidth = MAX(maxLineWidth, lineWidth);
	}
	return maxLineWidth;
}

int NewFont::getCharWidth(uint16 chr) const {
	if (chr > 255)
		return getKoreanFontWidth();
	if (!_desc.width)
		return _desc.maxwidth;
	if (chr < _desc.firstchar || chr >= _desc.firstchar + _desc.size)
		chr = (uint16)_desc.defaultchar;
	return _desc.width[chr - _desc.firstchar];
}

void NewFont::drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const {
	if (chr > 255) {
		drawKorChar(dst, chr, x, y, color);
		return;
	}
	assert(dst != nullptr);
	assert(_desc.bits != nullptr && _desc.maxwidth <= 16);
	assert(dst->bytesPerPixel == 1 || dst->bytesPerPixel == 2);

	if (chr < _desc.firstchar || chr >= _desc.firstchar + _desc.size)
		chr = (uint16)_desc.defaultchar;
	const int cw = getCharWidth(chr);
	const int index = chr - _desc.firstchar;
	const uint16 *glyph = _desc.bits + (_desc.offset ? _desc.offset[index] : (uint32)(index * _desc.height));

	// Rows and columns outside the surface are skipped, each keeping its own glyph bits.
	const int row0 = MAX(0, -y), row1 = MIN(_desc.height, (int)dst->h - y);
	const int col0 = MAX(0, -x), col1 = MIN(cw, (int)dst->w - x);
	for (int row = row0; row < row1; ++row) {
		const uint16 bits = glyph[row];
		if (!bits)
			continue;
		byte *line = (byte *)dst->pixels + (y + row) * dst->pitch;
		for (int col = col0; col < col1; ++col) {
			if (!(bits & (0x8000 >> col)))
				continue;
			if (dst->bytesPerPixel == 1)
				line[x + col] = (byte)color;
			else
				((uint16 *)line)[x + col] = (uint16)color;
		}
	}
}

} // End of namespace Graphics
