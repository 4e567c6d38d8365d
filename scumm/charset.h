// Charset renderers.
#ifndef SCUMM_CHARSET_H
#define SCUMM_CHARSET_H

#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Scumm {

class ScummEngine;

class CharsetRenderer {
public:
	// The text surface is the screen's size, all transparent (253).
	explicit CharsetRenderer(ScummEngine *vm);
	virtual ~CharsetRenderer();

	int getCurID() const { return _curId; }
	// Pixels the text takes in the current charset.
	int getStringWidth(int arg, const byte *text);

	// Zeroes z-plane 0, the text mask.
	void clearCharsetMask();
	// Every pixel transparent (253).
	void clearTextSurface();
	// Wipes the text last drawn and moves the next text to string slot 0.
	void restoreCharsetBg();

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
};

class CharsetRendererClassic : public CharsetRenderer {
public:
	explicit CharsetRendererClassic(ScummEngine *vm);
};

class CharsetRendererV3 : public CharsetRenderer {
public:
	explicit CharsetRendererV3(ScummEngine *vm);
};

class CharsetRendererV2 : public CharsetRendererV3 {
public:
	// language: Common::Language of the game, which picks the built-in font.
	CharsetRendererV2(ScummEngine *vm, int language);
};

class CharsetRendererNES : public CharsetRendererV3 {
public:
	explicit CharsetRendererNES(ScummEngine *vm);
};

class CharsetRendererNut : public CharsetRenderer {
public:
	explicit CharsetRendererNut(ScummEngine *vm);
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
