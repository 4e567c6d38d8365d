// Charset renderers.
#ifndef SCUMM_CHARSET_H
#define SCUMM_CHARSET_H

#include "common/rect.h"
#include "common/types.h"
#include "common/util.h"
#include "graphics/surface.h"

#include <functional>
#include <vector>

namespace Scumm {

class ScummEngine;

struct VirtScreen;
class NutRenderer;

// Where one glyph goes: a buffer of w x h pixels, and dy added to every row drawn.
struct GlyphTarget {
	byte *pixels;
	int pitch, w, h;
	int dy;
};

// Glyphs bound for the bands' pixels, and their dirty marks, taken instead of made: one
// canvas of its band's layout for each of the three bands, filled with fill when first used.
struct TextCapture {
	struct Mark {
		int band, left, right, top, bottom;
	};
	byte fill = 0;
	bool used[3] = {};
	std::vector<byte> canvas[3];
	std::vector<Mark> marks;
};

class CharsetRenderer {
public:
	// The text surface is the screen's size, all transparent (253).
	explicit CharsetRenderer(ScummEngine *vm);
	virtual ~CharsetRenderer();

	// Draws one character at the cursor and moves it; codes above 255 are two-byte
	// characters while two-byte mode is on.
	virtual void printChar(int chr) = 0;
	// One glyph at (x, y) of a caller's surface, without cursor or dirty marking.
	virtual void drawChar(int, Graphics::Surface &, int, int) {}
	virtual void setCurID(int id) = 0;
	virtual int getFontHeight() = 0;
	virtual int getCharHeight(byte) { return getFontHeight(); }
	virtual int getCharWidth(byte chr) = 0;
	// Stores the colour, translated for the CGA and Hercules modes.
	virtual void setColor(byte color);
	virtual byte getColor() { return _color; }

	int getCurID() const { return _curId; }
	// Pixels the text takes in the current charset, from 1; codes that switch the
	// charset count, and the current one is restored at the end. size: the bytes the
	// text may span (code arguments can hold zeros); -1: the resource block it lies in,
	// or else up to its first 0.
	int getStringWidth(int arg, const byte *text, int size = -1);
	// Breaks the text from pos into lines of at most maxWidth by turning spaces into 13,
	// or, for Korean, inserting 13 before a syllable; size is the buffer's size, and no
	// insertion passes it.
	void addLinebreaks(int a, byte *str, int pos, int maxWidth, int size);

	// Says that text may have been written into the text surface's rectangle (its own
	// coordinates, right and bottom exclusive): the screen shows the surface only where that
	// was said. The renderers say it of their glyphs; anyone else who writes text there must.
	void textInked(int left, int top, int right, int bottom);
	// The text surface holds text in the rectangle (right and bottom exclusive). What is found
	// clear stays known as clear until text is said to be there again.
	bool textInRect(int left, int right, int top, int bottom);
	// Row y may hold text between columns left and right, as far as has been said.
	bool textMayBeInRow(int y, int left, int right) const {
		return y >= _inkTop && y < _inkBottom && MAX(left, (int)_inkLeft[y]) < MIN(right, (int)_inkRight[y]);
	}

	// Zeroes z-plane 0, the text mask.
	void clearCharsetMask();
	// Every pixel transparent (253).
	void clearTextSurface();
	// Wipes the text last drawn and moves the next text to string slot 0.
	void restoreCharsetBg();
	// Runs draw, which prints a text's glyphs onto the bands from the current state. key holds
	// what draw depends on besides this renderer's state and the bands' layout; with it, a
	// renderer that can keeps what the glyphs wrote and puts down the same pixels, dirty marks
	// and end state again while none of that changes. A null key: drawn as it is.
	virtual void drawRepeatable(const byte *, int, const std::function<void()> &draw) { draw(); }

	Common::Rect _str;           // the area of the text drawn since the first character
	int32 _nextLeft, _nextTop;
	int32 _top, _left;
	int32 _startLeft;
	int32 _right;
	uint8 _color;
	bool _center;
	bool _hasMask;               // text lies in a screen's text layer and must go before a redraw
	bool _ignoreCharsetMask;
	int32 _textScreenID;
	bool _blitAlso;
	bool _firstChar;
	bool _disableOffsX;
	Graphics::Surface _textSurface;
	ScummEngine *_vm;
	byte _curId;

protected:
	// The colour of the render mode: CGA and Hercules map the 16 colours.
	byte translateColor(byte color) const;
	// The buffer a glyph on vs goes to: the screen itself, or the text surface.
	GlyphTarget textTarget(VirtScreen *vs, bool forceScreen) const;
	// b starts a two-byte character: two-byte mode is on and its bit 7 is set.
	bool isTwoByteLead(byte b) const;
	// Marks a glyph's rectangle of a band dirty, or records it while capturing.
	void markDirty(int band, int left, int right, int top, int bottom);
	// A glyph of width x height at (x, y) of t went to the text surface if t is it; its
	// outline and shadow may reach 3 pixels beyond.
	void noteGlyph(const GlyphTarget &t, int x, int y, int width, int height);

	TextCapture *_capture = nullptr; // set while a drawing is captured

private:
	bool textInRow(int y, int left, int right);
	// For each text-surface row, the columns that may hold text; none where left >= right.
	// Rows outside _inkTop.._inkBottom - 1 and columns outside _inkMinX.._inkMaxX - 1 hold none.
	std::vector<int16> _inkLeft, _inkRight;
	int _inkTop = 0, _inkBottom = 0, _inkMinX = 0, _inkMaxX = 0;
};

class CharsetRendererCommon : public CharsetRenderer {
public:
	explicit CharsetRendererCommon(ScummEngine *vm);
	void setCurID(int id) override;
	int getFontHeight() override;

	int32 _bitsPerPixel;
	int32 _fontHeight;
	int32 _numChars;
	uint8 _shadowColor;
	int32 _shadowMode; // 0 none, 1 right and below, 2 right, below and diagonal

protected:
	// The glyph data of the current charset, fetched again since resources move.
	bool refreshFont();
	// The two-byte font set of the charset in Korean multi-font mode.
	void selectMultiFont();
	void enableShadow(bool on);
	// 1-bit glyph rows of (width + 7) / 8 bytes at (x, y), in up to 14 passes.
	void drawBits1(const GlyphTarget &t, int x, int y, const byte *src, int width, int height);

	const byte *_fontData; // the glyph block
	uint32 _fontDataSize;

private:
	// The charset resource _fontData was worked out from.
	const byte *_fontResource;
	byte _fontResourceId;
	uint32 _fontResourceSize;
};

class CharsetRendererClassic : public CharsetRendererCommon {
public:
	explicit CharsetRendererClassic(ScummEngine *vm);
	~CharsetRendererClassic() override;
	void printChar(int chr) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	int getCharWidth(byte chr) override;
	void drawRepeatable(const byte *key, int keyLen, const std::function<void()> &draw) override;

protected:
	struct Glyph {
		const byte *bits;
		int width, height, offsX, offsY;
	};
	// False when the charset has no whole glyph for chr.
	bool findGlyph(byte chr, Glyph &g);
	void drawBitsN(const GlyphTarget &t, int x, int y, const byte *src, int bpp, int width, int height);
	bool isWizFont() const;

private:
	// What printing changes of this renderer and the engine.
	struct PrintState {
		Common::Rect str;
		int32 left, top;
		bool disableOffsX, firstChar;
		int32 shadowMode;
		uint8 shadowColor;
		byte colorMap1;
	};
	PrintState printState() const;
	void setPrintState(const PrintState &s);
	// Everything the glyphs of a drawing depend on: the caller's key, then this renderer's
	// and the engine's state and the bands' layout.
	void textKey(const byte *key, int keyLen, std::vector<byte> &out) const;
	class TextImages;
	TextImages *_images = nullptr;
};

class CharsetRendererV3 : public CharsetRendererCommon {
public:
	explicit CharsetRendererV3(ScummEngine *vm);
	void printChar(int chr) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	void setCurID(int id) override;
	int getFontHeight() override;
	int getCharWidth(byte chr) override;
	void setColor(byte color) override;

protected:
	// The 8 bytes of a one-byte glyph, or null.
	virtual const byte *glyphBits(byte chr);
	const byte *_widthTable;
	bool _builtIn; // the glyphs come with the program, not from a charset resource
};

class CharsetRendererV2 : public CharsetRendererV3 {
public:
	// language: Common::Language of the game, which picks the built-in font.
	CharsetRendererV2(ScummEngine *vm, int language);
	void setCurID(int) override {}
	int getCharWidth(byte) override { return 8; }

	// The built-in font of a language: 128 glyphs of 8 bytes.
	static const byte *builtInFont(int language);

protected:
	const byte *glyphBits(byte chr) override;
};

class CharsetRendererNES : public CharsetRendererCommon {
public:
	explicit CharsetRendererNES(ScummEngine *vm);
	void printChar(int chr) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	void setCurID(int) override {}
	int getFontHeight() override { return 8; }
	int getCharWidth(byte) override { return 8; }

protected:
	// The NES tile of a character, or null.
	const byte *tileFor(int chr);
	void drawTile(const GlyphTarget &t, int x, int y, const byte *tile);
};

class CharsetRendererNut : public CharsetRenderer {
public:
	explicit CharsetRendererNut(ScummEngine *vm);
	~CharsetRendererNut() override;
	void printChar(int chr) override;
	void setCurID(int id) override;
	int getFontHeight() override;
	int getCharHeight(byte chr) override;
	int getCharWidth(byte chr) override;

	NutRenderer *_fr[5];
	NutRenderer *_current;
};

// One of the six string slots: the current values and the defaults they return to.
struct StringSlot {
	int16 xpos, ypos;
	int16 right;
	int16 height;
	byte color;
	byte charset;
	bool center;
	bool overhead;
	bool no_talk_anim;
};

struct StringTab : StringSlot {
	StringSlot _default;

	void saveDefault() { _default = *this; }
	void loadDefault() { *(StringSlot *)this = _default; }
};

} // End of namespace Scumm

#endif
