// The game's bitmap fonts: loading, the outlined variant, measuring and drawing text.
#ifndef SAGA_FONT_H
#define SAGA_FONT_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;
class Surface;

enum FontEffectFlags {
	kFontNormal = 0,
	kFontEffectOutline = 0x01,
	kFontEffectShadow = 0x02,
	kFontEffectBold = 0x04, // measuring only
	kFontEffectCentred = 0x08,
	kFontEffectNoMap = 0x10
};

enum {
	kFontHeaderSize = 1286,
	kFontCharCount = 256,
	kFontUndefinedCode = 63, // what an undefined character draws as
	kFontMaxHeight = 255
};

typedef int FontId;

struct FontCharEntry {
	int index;     // byte offset of the glyph in each row
	int byteWidth;
	int width;     // pixels
	int flag;
	int tracking;  // advance in pixels
};

struct FontStyle {
	int charHeight;
	int charWidth;
	int rowLength; // bytes
	FontCharEntry fontCharEntry[kFontCharCount];
	byte *font; // charHeight rows of rowLength bytes, owned
};

// One font: its normal and outline styles.
struct FontData {
	FontStyle normal;
	FontStyle outline;

	FontData();
	~FontData();
	// Reads a font resource in the byte order; glyphs that pass their rows are dropped
	// with a warning. A resource under 1286 bytes ends the program.
	void load(const byte *data, size_t size, bool bigEndian);
	void buildOutline();

	// Whether c has a glyph (offset not 0, or character 33).
	static bool isDefined(const FontStyle &style, int c) {
		return style.fontCharEntry[c].index != 0 || c == 33;
	}
	// Width of count characters of text (all of it for kAllText).
	int stringWidth(const char *text, size_t count, int flags) const;
	// Draws count characters (kAllText: all) of text in one style.
	static void outFont(const FontStyle &style, Surface *ds, const char *text, size_t count,
	                    const Common::Point &point, int color, int flags);
	// Outline, shadow or plain, by the flags.
	void draw(Surface *ds, const char *text, size_t count, const Common::Point &point, int color, int effectColor,
	          int flags) const;

	static const size_t kAllText = (size_t)-1;

private:
	FontData(const FontData &);
	FontData &operator=(const FontData &);
};

// The byte a text character is looked up as: code page 850 to ISO 8859-1.
int mapFontCode(byte c);

class Font {
public:
	explicit Font(SagaEngine *vm);
	~Font();

	bool isLoaded(FontId fontId) const { return fontId >= 0 && fontId < _loadedFonts; }
	void validate(FontId fontId) const;
	FontId fontForRole(int role) const;
	int getLoadedCount() const { return _loadedFonts; }

	int getHeight(FontId fontId) const;
	int lineHeight(FontId fontId) const { return getHeight(fontId); }
	// count 0: the whole text.
	int getStringWidth(FontId fontId, const char *text, size_t count, int flags) const;
	int wrappedHeight(FontId fontId, const char *text, int width, int flags) const;
	void drawText(FontId fontId, Surface *ds, const char *text, const Common::Point &point, int color, int effectColor,
	              int flags);
	void drawTextInRect(FontId fontId, Surface *ds, const char *text, const Common::Rect &rect, int color,
	                    int effectColor, int flags);
	void draw(FontId fontId, Surface *ds, const char *text, size_t count, const Common::Point &point, int color,
	          int effectColor, int flags);

	const FontData &font(FontId fontId) const { return *_fonts[fontId]; }

private:
	Font(const Font &);
	Font &operator=(const Font &);

	void loadFont(uint32 fontResourceId);

	SagaEngine *_vm;
	bool _initialized;
	int _loadedFonts;
	FontData **_fonts;
};

} // End of namespace Saga

#endif
