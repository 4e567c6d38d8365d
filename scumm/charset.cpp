// Charset renderers: the base with the screen-sized text surface.
#include "scumm/charset.h"

#include "scumm/gfx.h"
#include "scumm/scumm.h"

#include <cstring>

namespace Scumm {

CharsetRenderer::CharsetRenderer(ScummEngine *vm)
    : _nextLeft(0), _nextTop(0), _top(0), _left(0), _startLeft(0), _right(0), _color(0), _center(false),
      _hasMask(false), _ignoreCharsetMask(false), _textScreenID(kMainVirtScreen), _blitAlso(false), _firstChar(false),
      _disableOffsX(false), _vm(vm), _curId(0) {
	memset(&_textSurface, 0, sizeof(_textSurface));
	_textSurface.create((uint16)vm->_screenWidth, (uint16)vm->_screenHeight, 1);
	memset(_textSurface.pixels, kTextTransparent, (size_t)_textSurface.pitch * _textSurface.h);
}

CharsetRenderer::~CharsetRenderer() {
	_textSurface.free();
}

} // End of namespace Scumm
