// Bitmap fonts: the font interface with measuring, aligned drawing and word wrapping.
#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "common/str.h"
#include "common/types.h"

namespace Graphics {

struct Surface;

enum TextAlignment {
	kTextAlignLeft = 0,
	kTextAlignCenter = 1,
	kTextAlignRight = 2
};

// A font. Character codes 0-255 are single bytes; a code above 255 is a two-byte
// KS X 1001 character (lead byte in the low half) drawn from the Korean GUI font.
class Font {
public:
	Font() {}
	virtual ~Font() {}

	// Line height in pixels.
	virtual int getFontHeight() const = 0;
	virtual int getMaxCharWidth() const = 0;
	// Advance of one character in pixels.
	virtual int getCharWidth(uint16 chr) const = 0;
	// Draws one character with its top-left corner at (x, y), clipped to dst.
	virtual void drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const = 0;

	// Sum of the character widths; a Hangul byte pair counts as one character.
	int getStringWidth(const Common::String &str) const;
	// Draws str on one line inside the span x .. x + w, aligned, shifted by deltax; with
	// useEllipsis a text wider than w keeps its start and end around "...". Characters
	// that would cross x + w are not drawn, nor anything after them.
	void drawString(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                TextAlignment align = kTextAlignLeft, int deltax = 0, bool useEllipsis = true) const;
	// Appends the lines of str wrapped at whitespace to maxWidth pixels; returns the width
	// of the widest line (0 and no lines for an empty text).
	int wordWrapText(const Common::String &str, int maxWidth, Common::StringList &lines) const;
};

// A compiled-in font description. Glyph rows are 16-bit words, bit 15 the leftmost pixel.
struct FontDesc {
	const char *name;
	int maxwidth;         // widest character in pixels, at most 16
	int height;           // rows per glyph
	int ascent;           // rows above the baseline
	int firstchar;        // first code of the font
	int size;             // number of codes from firstchar on
	const uint16 *bits;   // bits_size glyph rows
	const uint32 *offset; // per code, the glyph's first row in bits; null: code k at k * height
	const uint8 *width;   // per code, the advance; null: every code is maxwidth wide
	int defaultchar;      // drawn and measured for codes outside the font
	int bits_size;
};

// A font built from a compiled-in description.
class NewFont : public Font {
public:
	explicit NewFont(const FontDesc &desc) : _desc(desc) {}

	int getFontHeight() const override { return _desc.height; }
	int getMaxCharWidth() const override { return _desc.maxwidth; }
	int getCharWidth(uint16 chr) const override;
	void drawChar(Surface *dst, uint16 chr, int x, int y, uint32 color) const override;

	const FontDesc &desc() const { return _desc; }

protected:
	FontDesc _desc;
};

} // End of namespace Graphics

#endif
