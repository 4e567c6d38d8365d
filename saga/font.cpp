// Saga fonts: loading, the outline style, measuring, and plain, outlined, shadowed,
// centred and word-wrapped text.
#include "saga/font.h"

#include "common/debug.h"
#include "common/util.h"
#include "saga/gfx.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// Code page 850 (the games' text) to ISO 8859-1 (the fonts' glyphs) for 128 to 255; 0
// where ISO 8859-1 has no such character, 305 for the dotless i.
const int kCodePage850Upper[128] = {
	0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
	0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0,
	0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
	0, 0, 0, 0, 0, 0xC1, 0xC2, 0xC0, 0xA9, 0, 0, 0, 0, 0xA2, 0xA5, 0,
	0, 0, 0, 0, 0, 0, 0xE3, 0xC3, 0, 0, 0, 0, 0, 0, 0, 0xA4,
	0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 305, 0xCD, 0xCE, 0xCF, 0, 0, 0, 0, 0xA6, 0xCC, 0,
	0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
	0xAD, 0xB1, 0, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0, 0xA0
};

// Bytes needed for a row of width pixels at one bit each, rounded up: 8 gives 1, 9 gives 2, and 0
// gives 0.
int byteWidthOf(int width) {
	return width > 0 ? ((width - 1) >> 3) + 1 : 0;
}

// A glyph must lie in its row: one that does not loses its pixels.
void checkGlyphs(FontStyle &style, const char *what) {
	for (int c = 0; c < kFontCharCount; c++) {
		FontCharEntry &e = style.fontCharEntry[c];
		if (e.index < 0 || e.index + e.byteWidth > style.rowLength) {
			if (FontData::isDefined(style, c))
				warning("Font: %s glyph %d at byte %d (%d wide) passes its row of %d bytes", what, c, e.index,
				        e.byteWidth, style.rowLength);
			// Only the pixels go. The tracking value stays, so the text after such a glyph keeps
			// its position.
			e.width = 0;
			e.byteWidth = 0;
			// Character 33 may keep its index, even one at the very end of the row; for the others
			// the index falls back to 0.
			if (c != 33)
				e.index = 0;
			else if (e.index < 0 || e.index > style.rowLength)
				e.index = 0;
		}
	}
}

} // End of anonymous namespace

// Returns int because 305 does not fit in a byte. Code 129 becomes 0xFC, while codes below 128
// pass unchanged. Callers must check the result against kFontCharCount before indexing a glyph
// table with it.
int mapFontCode(byte c) {
	return c < 128 ? c : kCodePage850Upper[c - 128];
}

// Zeroing leaves both font pointers null, so load and the destructor can free them even when
// nothing was loaded.
FontData::FontData() {
	memset(&normal, 0, sizeof(normal));
	memset(&outline, 0, sizeof(outline));
}

FontData::~FontData() {
	free(normal.font);
	free(outline.font);
}

// Reads the header tables in their stored order: indexes, widths, flags, tracking. The glyph data
// behind them is one wide bitmap in which a row holds a slice of every glyph side by side, so
// pixel row r of a glyph lies at r * rowLength + index.
void FontData::load(const byte *data, size_t size, bool bigEndian) {
	if (size < kFontHeaderSize)
		error("Font::loadFont() Invalid font length (%i < %i)", (int)size, (int)kFontHeaderSize);
	MemoryReadStreamEndian readS(data, (uint32)size, bigEndian);
	normal.charHeight = readS.readUint16();
	normal.charWidth = readS.readUint16();
	normal.rowLength = readS.readUint16();
	debug(2, "Character width: %d", normal.charWidth);
	debug(2, "Character height: %d", normal.charHeight);
	debug(2, "Row padding: %d", normal.rowLength);
	for (int c = 0; c < kFontCharCount; c++)
		normal.fontCharEntry[c].index = readS.readUint16();
	for (int c = 0; c < kFontCharCount; c++) {
		normal.fontCharEntry[c].width = readS.readByte();
		normal.fontCharEntry[c].byteWidth = byteWidthOf(normal.fontCharEntry[c].width);
	}
	for (int c = 0; c < kFontCharCount; c++)
		normal.fontCharEntry[c].flag = readS.readByte();
	for (int c = 0; c < kFontCharCount; c++)
		normal.fontCharEntry[c].tracking = readS.readByte();
	if (readS.pos() != kFontHeaderSize)
		error("Invalid font resource size.");

	// The rows the header promises; glyph data that falls short reads as blank.
	const size_t glyphBytes = (size_t)normal.rowLength * normal.charHeight;
	// Up to one row's worth of bytes may be missing. With 10 rows of 100 bytes, 900 bytes load
	// with a warning and 899 end in the error.
	const size_t present = size - kFontHeaderSize;
	// Rows the resource cannot nearly hold are no font.
	if (normal.charHeight > kFontMaxHeight || glyphBytes > present + normal.rowLength)
		error("Font::loadFont() %d rows of %d bytes in %d bytes of glyph data", normal.charHeight, normal.rowLength,
		      (int)present);
	if (present < glyphBytes)
		warning("Font: %d bytes of glyph data, %d expected", (int)present, (int)glyphBytes);
	free(normal.font);
	// The zeroed buffer supplies the blank pixels for missing data, and the minimum of one byte
	// avoids a zero-size allocation.
	normal.font = (byte *)calloc(glyphBytes ? glyphBytes : 1, 1);
	memcpy(normal.font, data + kFontHeaderSize, MIN(present, glyphBytes));
	// Must come before buildOutline, which reads the normal glyphs through these entries and would
	// otherwise run past their row.
	checkGlyphs(normal, "normal");
	buildOutline();
}

// Derives the outline style from the normal one. Each glyph grows by a pixel on every side, so
// some need one more byte, and all glyphs after them move along by the bytes added so far.
// Tracking is copied unchanged, which keeps outline and normal text in step when they are drawn
// over each other.
void FontData::buildOutline() {
	int offset = 0;
	int newRowLength = 0;
	for (int c = 0; c < kFontCharCount; c++) {
		const FontCharEntry &n = normal.fontCharEntry[c];
		FontCharEntry &o = outline.fontCharEntry[c];
		// The shift counts only glyphs handled earlier in the loop, which fits a font stored in
		// character order. Index 0 stays 0 except for character 33, which is moved like a real
		// glyph.
		o.index = (n.index > 0 || c == 33) ? n.index + offset : n.index;
		o.tracking = n.tracking;
		o.flag = n.flag;
		o.width = n.width + 2;
		// Rounds up width + 2 pixels to bytes: a width of 6 still fits in 1 byte, while 7 needs 9
		// pixels and so 2 bytes.
		o.byteWidth = n.width != 0 ? ((n.width + 1) >> 3) + 1 : 0;
		if (o.byteWidth > n.byteWidth)
			offset++;
		newRowLength += o.byteWidth;
	}
	debug(2, "New row length: %d", newRowLength);

	outline.charWidth = normal.charWidth + 2;
	outline.charHeight = normal.charHeight + 2;
	outline.rowLength = newRowLength;
	// Glyphs stored out of order can be shifted past the new row.
	checkGlyphs(outline, "outline");
	free(outline.font);
	const size_t outlineBytes = (size_t)newRowLength * outline.charHeight;
	outline.font = (byte *)calloc(outlineBytes ? outlineBytes : 1, 1);

	// Two passes are needed because the first writes each source row into three target rows.
	// Hollowing a row at once would let the next source row fill it again.
	for (int pass = 0; pass < 2; pass++) {
		for (int c = 0; c < kFontCharCount; c++) {
			if (!isDefined(normal, c))
				continue;
			const FontCharEntry &n = normal.fontCharEntry[c];
			const FontCharEntry &o = outline.fontCharEntry[c];
			for (int r = 0; r < normal.charHeight; r++) {
				const byte *src = normal.font + r * normal.rowLength + n.index;
				for (int b = 0; b < o.byteWidth; b++) {
					byte *dst = outline.font + o.index + b;
					if (pass == 0) {
						// Spreads each source pixel over three columns, and the loop below over
						// three rows. The last two pixels of the previous byte spill into the top
						// bits here. A lone 0x80 becomes 0xE0 in three rows, and the second pass
						// clears 0x40 in the middle one, leaving 0xE0, 0xA0, 0xE0: a ring.
						byte v = 0;
						if (b > 0)
							v |= (byte)((src[b - 1] << 6) | (src[b - 1] << 7));
						if (b < n.byteWidth)
							v |= (byte)(src[b] | (src[b] >> 1) | (src[b] >> 2));
						for (int k = 0; k < 3; k++)
							dst[(r + k) * outline.rowLength] |= v;
					} else {
						// Hollow the outline: the normal glyph, one right and one down.
						if (b > 0)
							dst[(r + 1) * outline.rowLength] &= (byte)~(src[b - 1] << 7);
						if (b < n.byteWidth)
							dst[(r + 1) * outline.rowLength] &= (byte)~(src[b] >> 1);
					}
				}
			}
		}
	}
}

// Adds up tracking, the distance from one character to the next, and not the glyph widths.
// Counting ends at the terminating zero even if count is larger. Bold or outline adds one pixel
// for the whole piece, not one per character.
int FontData::stringWidth(const char *text, size_t count, int flags) const {
	int width = 0;
	for (size_t i = 0; (count == kAllText || i < count) && text[i]; i++) {
		int code = (flags & kFontEffectNoMap) ? (byte)text[i] : mapFontCode((byte)text[i]);
		// The dotless i has no glyph in these fonts.
		if (code >= kFontCharCount)
			code = kFontUndefinedCode;
		width += normal.fontCharEntry[code].tracking;
	}
	if (flags & (kFontEffectBold | kFontEffectOutline))
		width += 1;
	return width;
}

void FontData::outFont(const FontStyle &style, Surface *ds, const char *text, size_t count,
                       const Common::Point &point, int color, int flags) {
	if (point.x > ds->w || point.y > ds->h)
		return;
	int textX = point.x;
	for (size_t i = 0; (count == kAllText || i < count) && text[i]; i++) {
		int code = (flags & kFontEffectNoMap) ? (byte)text[i] : mapFontCode((byte)text[i]);
		if (code >= kFontCharCount)
			code = kFontUndefinedCode;
		// A missing space still advances the position; other characters without a glyph are drawn
		// as kFontUndefinedCode.
		if (!isDefined(style, code)) {
			if (code == ' ') {
				textX += style.fontCharEntry[code].tracking;
				continue;
			}
			code = kFontUndefinedCode;
		}
		const FontCharEntry &e = style.fontCharEntry[code];
		int byteLength = (e.width - 1) / 8 + 1;
		// Stops at the end of the font's row, since bytes beyond it belong to the next pixel row
		// or lie past the buffer.
		byteLength = MIN(byteLength, style.rowLength - e.index);
		// A glyph that starts left of the surface is left out as a whole, but its tracking still
		// counts below, so the rest of the text keeps its place.
		if (textX >= 0 && byteLength > 0) {
			const int rowLimit = MIN<int>(point.y + style.charHeight, ds->h);
			ds->markChanged(textX, point.y, textX + byteLength * 8, rowLimit);
			for (int y = point.y, row = 0; y < rowLimit; y++, row++) {
				// Rows above the surface are skipped while row counts on, so the visible part
				// shows the right lines of the glyph.
				if (y < 0)
					continue;
				const byte *glyph = style.font + row * style.rowLength + e.index;
				byte *out = (byte *)ds->pixels + y * ds->pitch;
				int x = textX;
				for (int b = 0; b < byteLength && x < ds->w; b++) {
					// Only set bits are written, so the background shows through the gaps, and
					// each pixel is checked against the right edge.
					for (int bit = 7; bit >= 0 && x < ds->w; bit--, x++)
						if ((glyph[b] >> bit) & 1)
							out[x] = (byte)color;
				}
			}
		}
		textX += e.tracking;
	}
}

void FontData::draw(Surface *ds, const char *text, size_t count, const Common::Point &point, int color,
                    int effectColor, int flags) const {
	// Outline glyphs carry their centre one pixel right and down, so they start one pixel left and
	// up: for text at 50, 20 the outline goes to 49, 19 and the normal text fills its hollow.
	// Outline wins if the shadow flag is set as well.
	if (flags & kFontEffectOutline) {
		outFont(outline, ds, text, count, Common::Point(point.x - 1, point.y - 1), effectColor, flags);
		outFont(normal, ds, text, count, point, color, flags);
	} else if (flags & kFontEffectShadow) {
		// The shadow goes first so that the text covers it where the two overlap.
		outFont(normal, ds, text, count, Common::Point(point.x - 1, point.y + 1), effectColor, flags);
		outFont(normal, ds, text, count, point, color, flags);
	} else {
		outFont(normal, ds, text, count, point, color, flags);
	}
}

Font::Font(SagaEngine *vm) : _vm(vm), _initialized(false), _loadedFonts(0), _fonts(nullptr) {
	assert(_vm->getFontsCount() > 0);
	_fonts = (FontData **)calloc(_vm->getFontsCount(), sizeof(FontData *));
	// Fonts load in the order of their descriptions, so a FontId is the position in that list.
	for (int i = 0; i < _vm->getFontsCount(); i++)
		loadFont(_vm->getFontDescription(i)->fontResourceId);
	_initialized = true;
}

Font::~Font() {
	debug(8, "Font::~Font(): Freeing fonts.");
	for (int i = 0; i < _loadedFonts; i++)
		delete _fonts[i];
	free(_fonts);
}

void Font::loadFont(uint32 fontResourceId) {
	debug(1, "Font::loadFont(): Reading fontResourceId %d...", (int)fontResourceId);
	ResourceContext *context = _vm->_resource->findContext(kFileResource);
	if (!context)
		error("Font::Font() resource context not found");
	byte *data;
	size_t size;
	_vm->_resource->loadResource(context, fontResourceId, data, size);
	FontData *font = new FontData();
	// Counted before loading, so that a font that ends the program is freed with the others.
	_fonts[_loadedFonts++] = font;
	// FontData::load makes the same check, but it does not own the resource buffer, so a short one
	// is caught here and freed before the error.
	if (size < kFontHeaderSize) {
		free(data);
		error("Font::loadFont() Invalid font length (%i < %i)", (int)size, (int)kFontHeaderSize);
	}
	font->load(data, size, context->isBigEndian);
	// The font keeps its own copy of the glyph bytes, so the resource buffer can go.
	free(data);
}

void Font::validate(FontId fontId) const {
	if (!isLoaded(fontId))
		error("Font::validate: Invalid font id.");
}

// Maps a text role to a font of the running game, with 0 for a role outside the table. In IHNM
// role 4 asks for font 6; with only fonts 0 to 2 loaded it gets font 1.
FontId Font::fontForRole(int role) const {
	FontId id = 0;
	if (_vm->isITE()) {
		switch (role) {
		case 1:
		case 4:
			id = 1;
			break;
		case 2:
			id = 2;
			break;
		case 3:
			id = _loadedFonts >= 3 ? 2 : 1;
			break;
		default:
			id = 0;
			break;
		}
	} else {
		static const int ihnmIds[] = { 0, 1, 2, 1, 6, 4 };
		id = role >= 0 && role <= 5 ? ihnmIds[role] : 0;
	}
	// The IHNM demo has three fonts where the roles name seven: the general text font
	// stands in for a missing one.
	if (!isLoaded(id))
		id = isLoaded(1) ? 1 : 0;
	return id;
}

int Font::getHeight(FontId fontId) const {
	validate(fontId);
	return _fonts[fontId]->normal.charHeight;
}

// A count of 0 means the whole string here and in draw, so neither can be asked for an empty piece
// by count.
int Font::getStringWidth(FontId fontId, const char *text, size_t count, int flags) const {
	validate(fontId);
	return _fonts[fontId]->stringWidth(text, count == 0 ? FontData::kAllText : count, flags);
}

void Font::draw(FontId fontId, Surface *ds, const char *text, size_t count, const Common::Point &point, int color,
                int effectColor, int flags) {
	validate(fontId);
	_fonts[fontId]->draw(ds, text, count == 0 ? FontData::kAllText : count, point, color, effectColor, flags);
}

void Font::drawText(FontId fontId, Surface *ds, const char *text, const Common::Point &point, int color,
                    int effectColor, int flags) {
	validate(fontId);
	if (!(flags & kFontEffectCentred)) {
		draw(fontId, ds, text, 0, point, color, effectColor, flags);
		return;
	}
	Common::Point textPoint = point;
	// Keeps the centre at least 50 pixels from either side: on a surface 320 wide it ends up
	// between 50 and 270.
	textPoint.x = (int16)CLIP<int>(textPoint.x, 50, ds->w - 50);
	if (textPoint.x < 20)
		return;
	int textWidth = getStringWidth(fontId, text, 0, flags);
	// The widest text that can be centred here with 10 pixels free at the nearer side: on 320
	// pixels, a centre of 100 allows 180 and one of 270 allows 80.
	const int fitWidth = textPoint.x < ds->w / 2 ? 2 * (textPoint.x - 10) : 2 * (ds->w - 10 - textPoint.x);
	if (textWidth > fitWidth) {
		warning("text too long to be displayed in one line");
		// Only the measure is cut, not the text. With the centre in the left half the text then
		// starts at 10 and runs on to the right.
		textWidth = fitWidth;
	}
	textPoint.x -= (int16)(textWidth / 2);
	draw(fontId, ds, text, 0, textPoint, color, effectColor, flags);
}

// Wraps at spaces without drawing and adds two pixels between lines: three lines of height 10 take
// 12 + 12 + 10 = 34. The comma expression checks the id before it is used as an index.
int Font::wrappedHeight(FontId fontId, const char *text, int width, int flags) const {
	const FontData &font = *_fonts[(validate(fontId), fontId)];
	const int h = font.normal.charHeight;
	if (font.stringWidth(text, FontData::kAllText, flags) <= width)
		return h;
	int total = 0;
	int lineWidth = 0, words = 0;
	const char *measure = text;
	const char *search = text;
	for (;;) {
		const char *found = strchr(search, ' ');
		const size_t len = found ? (size_t)(found - measure) : strlen(measure);
		const int w = font.stringWidth(measure, len, flags);
		if (lineWidth + w <= width) {
			lineWidth += w;
			words++;
			if (!found)
				break;
			// The next piece starts at the space itself, so the gap between two words is measured
			// with the second word.
			measure = found;
			search = found + 1;
			continue;
		}
		// A new line: at this word, or after it when it was the line's first.
		total += h + 2;
		if (words == 0) {
			if (!found)
				break;
			measure = found;
			search = found + 1;
			lineWidth = 0;
			words = 0;
			continue;
		}
		// The word that did not fit is measured again as the first of the new line, without the
		// spaces before it.
		while (*measure == ' ')
			measure++;
		search = measure;
		lineWidth = 0;
		words = 0;
		if (!*measure)
			break;
	}
	return h + total;
}

// Centres each line in rect, breaking at spaces. start and lineLength mark the bytes collected for
// the current line, measure the piece being tried, and search the point from which the next space
// is sought.
void Font::drawTextInRect(FontId fontId, Surface *ds, const char *text, const Common::Rect &rect, int color,
                          int effectColor, int flags) {
	validate(fontId);
	const FontData &font = *_fonts[fontId];
	const int textWidth = font.stringWidth(text, FontData::kAllText, flags);
	const int fitWidth = rect.width();
	Common::Point textPoint((int16)(rect.left + fitWidth / 2), rect.top);
	if (textWidth <= fitWidth) {
		font.draw(ds, text, FontData::kAllText, Common::Point((int16)(textPoint.x - textWidth / 2), textPoint.y), color,
		          effectColor, flags);
		return;
	}

	const int h = font.normal.charHeight;
	const char *start = text;
	const char *measure = text;
	const char *search = text;
	int lineWidth = 0, words = 0;
	size_t lineLength = 0;
	for (;;) {
		const char *found = strchr(search, ' ');
		const size_t len = found ? (size_t)(found - measure) : strlen(measure);
		const int w = font.stringWidth(measure, len, flags);
		if (lineWidth + w <= fitWidth) {
			lineWidth += w;
			// The length includes the spaces in front of the words, so one draw call from start
			// covers the complete line.
			lineLength += len;
			words++;
			if (!found) {
				font.draw(ds, start, lineLength, Common::Point((int16)(textPoint.x - lineWidth / 2), textPoint.y), color,
				          effectColor, flags);
				return;
			}
			measure = found;
			search = found + 1;
			continue;
		}
		// With words collected, that line is drawn and the piece that did not fit waits for the
		// next one. A single word wider than the rectangle is drawn alone from the left edge and
		// runs past the right one.
		if (words > 0)
			font.draw(ds, start, lineLength, Common::Point((int16)(textPoint.x - lineWidth / 2), textPoint.y), color,
			          effectColor, flags);
		else
			font.draw(ds, measure, len, Common::Point((int16)(textPoint.x - fitWidth / 2), textPoint.y), color,
			          effectColor, flags);
		textPoint.y += (int16)(h + 2);
		// Tests only the top of the next line: a line that begins above the bottom is drawn in
		// full and may reach below the rectangle.
		if (textPoint.y >= rect.bottom)
			return;
		if (words == 0) {
			if (!found)
				return;
			measure = found;
		}
		// Leading spaces would push the centred line to the right, and if nothing but spaces is
		// left the text is finished.
		while (*measure == ' ')
			measure++;
		if (!*measure)
			return;
		start = measure;
		search = measure;
		lineWidth = 0;
		lineLength = 0;
		words = 0;
	}
}

} // End of namespace Saga
