// The version 8 charset renderer: text in the NUT fonts "font0.nut" to "font4.nut".
#include "scumm/charset.h"

#include "common/util.h"
#include "scumm/file.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/nut_renderer.h"
#include "scumm/scumm.h"

#include <cstdio>

namespace Scumm {

CharsetRendererNut::CharsetRendererNut(ScummEngine *vm) : CharsetRenderer(vm), _fr(), _current(nullptr) {
	// The demo of The Curse of Monkey Island has no font 4.
	const int count = vm->_gameId == GID_COMI && (vm->_gameFeatures & GF_DEMO_VERSION) ? 4 : 5;
	for (int i = 0; i < count; i++) {
		char name[16];
		snprintf(name, sizeof(name), "font%d.nut", i);
		ScummFile probe;
		if (!vm->openFile(probe, name))
			continue; // a font that is not there is dropped
		probe.close();
		_fr[i] = new NutRenderer(vm);
		_fr[i]->loadFont(name);
	}
}

CharsetRendererNut::~CharsetRendererNut() {
	for (NutRenderer *fr : _fr)
		delete fr;
}

void CharsetRendererNut::setCurID(int id) {
	if (id < 0 || id >= 5 || !_fr[id]) {
		warning("CharsetRendererNut::setCurID: no font %d", id);
		return;
	}
	_curId = (byte)id;
	_current = _fr[id];
}

int CharsetRendererNut::getFontHeight() {
	return _current && _current->getNumChars() > '|' ? _current->getCharHeight('|') : 0;
}

int CharsetRendererNut::getCharHeight(byte chr) {
	if (!_current || (chr >= _current->getNumChars() && !(_vm->_cjkMode && (chr & 0x80))))
		return 0;
	return _current->getCharHeight(chr);
}

int CharsetRendererNut::getCharWidth(byte chr) {
	if (!_current || (chr >= _current->getNumChars() && !(_vm->_cjkMode && (chr & 0x80))))
		return 0;
	return _current->getCharWidth(chr);
}

void CharsetRendererNut::printChar(int chr) {
	if (!_current || chr == '@')
		return;
	const bool twoByte = chr > 255 && _vm->_cjkMode;
	if (!twoByte && chr >= _current->getNumChars())
		return;
	const int width = twoByte ? _vm->_cjkWidth : _current->getCharWidth(chr);
	const int height = twoByte ? _vm->_cjkHeight : _current->getCharHeight(chr);

	Common::Rect shadow((int16)(_left - 1), (int16)(_top - 1), (int16)(_left + width + 2), (int16)(_top + height + 2));
	if (_firstChar) {
		_str.left = (int16)MAX(0, (int)shadow.left);
		_str.top = (int16)MAX(0, (int)shadow.top);
		_str.right = _str.left;
		_str.bottom = _str.top;
		_firstChar = false;
	}
	if (!_ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = kMainVirtScreen;
	}

	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	if (!v1KoreanOnly && vs->pixels) {
		Graphics::Surface s;
		if (_ignoreCharsetMask) {
			s.pixels = vs->getPixels(0, 0);
			s.w = vs->w;
			s.h = vs->h;
			s.pitch = vs->pitch;
		} else {
			// The text surface's rows count from the top of the screen.
			s = _textSurface;
		}
		s.bytesPerPixel = 1;
		const int y = _ignoreCharsetMask ? _top - vs->topLine : _top - _vm->_screenTopLine;
		_current->drawShadowChar(s, chr, _left, y, _color, _curId != 3);
		// The outline and shadow reach 1 left and up, 2 right and down. A one-byte code
		// above 127 in two-byte mode is measured as half a two-byte glyph, not as drawn.
		if (!_ignoreCharsetMask && !twoByte && _vm->_cjkMode && (chr & 0x80))
			textInked(0, 0, _textSurface.w, _textSurface.h);
		else if (!_ignoreCharsetMask)
			textInked(_left - 3, y - 3, _left + width + 4, y + height + 4);
	}
	_vm->markRectAsDirty(kMainVirtScreen, shadow.left, shadow.right, shadow.top - vs->topLine,
	                     shadow.bottom - vs->topLine);
	_left += width;
	_str.left = MIN(_str.left, (int16)MAX(0, (int)shadow.left));
	_str.top = MIN(_str.top, (int16)MAX(0, (int)shadow.top));
	_str.right = MAX(_str.right, shadow.right);
	_str.bottom = MAX(_str.bottom, shadow.bottom);
}

} // End of namespace Scumm
