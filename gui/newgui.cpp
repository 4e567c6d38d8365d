// The GUI manager: event loop with key repeat and click counting, pointer, drawing.
#include "gui/newgui.h"

#include "common/util.h"
#include "graphics/fontman.h"
#include "gui/dialog.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace GUI {

namespace {

// Palette indices of the pointer's colour cycle.
const byte kCursorColors[4] = {15, 15, 7, 8};

const uint32 kKeyRepeatInitialDelay = 400;
const uint32 kKeyRepeatSustainDelay = 100;
const uint32 kDoubleClickDelay = 500;

} // End of anonymous namespace

uint32 getMillis() {
	return OSystem::instance()->getMillis();
}

NewGui::NewGui()
	: _color(0), _shadowcolor(0), _bgcolor(0), _textcolor(0), _textcolorhi(0), _system(OSystem::instance()),
	  _screen(), _screenPitch(0), _needRedraw(false), _stateIsSaved(false), _font(nullptr), _currentKeyDown(),
	  _keyRepeatTime(0), _lastClick(), _oldCursorMode(false), _cursorAnimateCounter(0), _cursorAnimateTimer(0),
	  _blendKey(), _blendKeyValid(false), _blendCall(0) {
	memset(_cursor, 255, sizeof(_cursor));
	_currentKeyDown.keycode = 0;
	updateFont();
}

void NewGui::updateFont() {
	const int16 w = _system->getOverlayWidth();
	const int16 h = _system->getOverlayHeight();
	const int usage = (w >= 400 && h >= 300) ? Graphics::kBigGuiFont : Graphics::kGuiFont;
	_font = Graphics::FontManager::instance().getFontByUsage(usage);
}

void NewGui::updateColors() {
	// The screen may have changed its layout: blends remembered before are not trusted.
	_blendKeyValid = false;
	_bgcolor = _system->RGBToColor(0, 0, 0);
	_color = _system->RGBToColor(104, 104, 104);
	_shadowcolor = _system->RGBToColor(64, 64, 64);
	_textcolor = _system->RGBToColor(32, 160, 32);
	_textcolorhi = _system->RGBToColor(0, 255, 0);
}

void NewGui::openDialog(Dialog *dialog) {
	_dialogStack.push(dialog);
	_needRedraw = true;
}

void NewGui::closeTopDialog() {
	if (_dialogStack.size() == 0)
		return;
	_dialogStack.pop();
	_needRedraw = true;
}

void NewGui::runLoop() {
	Dialog *activeDialog = _dialogStack.top();
	if (!activeDialog)
		return;

	updateColors();
	updateFont();

	bool didSaveState = false;
	if (!_stateIsSaved) {
		saveState();
		didSaveState = true;
	}

	while (_dialogStack.size() > 0 && _dialogStack.top() == activeDialog) {
		activeDialog->handleIdleTick();

		if (_needRedraw) {
			// Start again from the game screen and draw every open dialog over it.
			_system->clearOverlay();
			_system->grabOverlay((OverlayColor *)_screen.pixels, _screenPitch);
			for (int i = 0; i < _dialogStack.size(); i++) {
				updateFont();
				_dialogStack[i]->drawDialog();
			}
			_needRedraw = false;
		}

		animateCursor();
		_system->updateScreen();

		OSystem::Event event;
		const uint32 time = _system->getMillis();
		while (_system->pollEvent(event)) {
			const int x = (int16)(event.mouse.x - activeDialog->_x);
			const int y = (int16)(event.mouse.y - activeDialog->_y);
			int button;
			switch (event.type) {
			case OSystem::kEventKeyDown:
				_currentKeyDown.ascii = event.kbd.ascii;
				_currentKeyDown.keycode = event.kbd.keycode;
				_currentKeyDown.flags = event.kbd.flags;
				_keyRepeatTime = time + kKeyRepeatInitialDelay;
				activeDialog->handleKeyDown(event.kbd.ascii, event.kbd.keycode, event.kbd.flags);
				break;
			case OSystem::kEventKeyUp:
				activeDialog->handleKeyUp(event.kbd.ascii, event.kbd.keycode, event.kbd.flags);
				if (event.kbd.keycode == _currentKeyDown.keycode)
					_currentKeyDown.keycode = 0;
				break;
			case OSystem::kEventMouseMove:
				activeDialog->handleMouseMoved(x, y, 0);
				break;
			case OSystem::kEventLButtonDown:
			case OSystem::kEventRButtonDown:
				button = (event.type == OSystem::kEventLButtonDown) ? 1 : 2;
				if (_lastClick.count && time < _lastClick.time + kDoubleClickDelay &&
				    ABS(_lastClick.x - event.mouse.x) <= 2 && ABS(_lastClick.y - event.mouse.y) <= 2) {
					_lastClick.count++;
				} else {
					_lastClick.x = event.mouse.x;
					_lastClick.y = event.mouse.y;
					_lastClick.count = 1;
				}
				_lastClick.time = time;
				activeDialog->handleMouseDown(x, y, button, _lastClick.count);
				break;
			case OSystem::kEventLButtonUp:
			case OSystem::kEventRButtonUp:
				button = (event.type == OSystem::kEventLButtonUp) ? 1 : 2;
				activeDialog->handleMouseUp(x, y, button, _lastClick.count);
				break;
			case OSystem::kEventWheelUp:
				activeDialog->handleMouseWheel(x, y, -1);
				break;
			case OSystem::kEventWheelDown:
				activeDialog->handleMouseWheel(x, y, 1);
				break;
			case OSystem::kEventQuit:
				_system->quit();
				return;
			case OSystem::kEventScreenChanged:
				updateColors();
				updateFont();
				activeDialog->handleScreenChanged();
				break;
			default:
				break;
			}
			// Once the dialog has closed, the events still waiting belong to the dialog
			// below it; a closed dialog must not act on them (it could close that one).
			if (_dialogStack.top() != activeDialog)
				break;
		}
		if (_dialogStack.size() == 0 || _dialogStack.top() != activeDialog)
			break;

		if (_currentKeyDown.keycode != 0 && _keyRepeatTime < time) {
			activeDialog->handleKeyDown(_currentKeyDown.ascii, _currentKeyDown.keycode, _currentKeyDown.flags);
			_keyRepeatTime = time + kKeyRepeatSustainDelay;
		}

		_system->delayMillis(10);
	}

	if (didSaveState)
		restoreState();
}

void NewGui::saveState() {
	_oldCursorMode = _system->showMouse(true);
	_system->showOverlay();
	const int16 width = _system->getOverlayWidth();
	const int16 height = _system->getOverlayHeight();
	_screen.create((uint16)MAX<int16>(width, 0), (uint16)MAX<int16>(height, 0), sizeof(OverlayColor));
	_screenPitch = _screen.w;
	_system->grabOverlay((OverlayColor *)_screen.pixels, _screenPitch);
	_currentKeyDown.keycode = 0;
	_lastClick.x = _lastClick.y = 0;
	_lastClick.time = 0;
	_lastClick.count = 0;
	_stateIsSaved = true;
}

void NewGui::restoreState() {
	_system->showMouse(_oldCursorMode);
	_system->hideOverlay();
	// Every field goes to 0, so drawing between dialogs clips to nothing.
	_screen.free();
	_screenPitch = 0;
	_system->updateScreen();
	_stateIsSaved = false;
}

void NewGui::animateCursor() {
	// Unsigned, so the clock passing 2^31 ms (or wrapping) keeps the pace.
	const uint32 time = _system->getMillis();
	if (time - _cursorAnimateTimer > 250) {
		const byte color = kCursorColors[_cursorAnimateCounter];
		for (int i = 0; i < 15; i++) {
			if (i < 6 || i > 8) {
				_cursor[16 * 7 + i] = color;
				_cursor[16 * i + 7] = color;
			}
		}
		_system->setMouseCursor(_cursor, 16, 16, 7, 7, 255, 1);
		_cursorAnimateTimer = time;
		_cursorAnimateCounter = (_cursorAnimateCounter + 1) % 4;
	}
}

void NewGui::box(int x, int y, int width, int height, OverlayColor colorA, OverlayColor colorB) {
	hLine(x + 1, y, x + width - 2, colorA);
	hLine(x, y + 1, x + width - 1, colorA);
	vLine(x, y + 1, y + height - 2, colorA);
	vLine(x + 1, y, y + height - 1, colorA);

	hLine(x + 1, y + height - 2, x + width - 1, colorB);
	hLine(x + 1, y + height - 1, x + width - 2, colorB);
	vLine(x + width - 1, y + 1, y + height - 2, colorB);
	vLine(x + width - 2, y + 1, y + height - 1, colorB);
}

void NewGui::hLine(int x, int y, int x2, OverlayColor color) {
	_screen.hLine(x, y, x2, color);
}

void NewGui::vLine(int x, int y, int y2, OverlayColor color) {
	_screen.vLine(x, y, y2, color);
}

void NewGui::drawLine(int x0, int y0, int x1, int y1, OverlayColor color) {
	if (_screen.pixels)
		_screen.drawLine(x0, y0, x1, y1, color);
}

void NewGui::fillRect(int x, int y, int w, int h, OverlayColor color) {
	_screen.fillRect(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)), color);
}

void NewGui::frameRect(int x, int y, int w, int h, OverlayColor color) {
	_screen.frameRect(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)), color);
}

Common::Rect NewGui::clipToScreen(int x, int y, int w, int h) const {
	Common::Rect r((int16)x, (int16)y, (int16)(x + w), (int16)(y + h));
	r.clip(Common::Rect(0, 0, (int16)_screen.w, (int16)_screen.h));
	return r;
}

void NewGui::dialogBackground(const Dialog *dialog, int x, int y, int w, int h) {
	for (int i = 1; i < _dialogStack.size(); i++) {
		if (_dialogStack[i] == dialog) {
			fillRect(x, y, w, h, _bgcolor);
			return;
		}
	}
	blendRect(x, y, w, h, _bgcolor, 3);
}

void NewGui::blendRect(int x, int y, int w, int h, OverlayColor color, int level) {
	const Common::Rect r = clipToScreen(x, y, w, h);
	if (!r.isValidRect() || r.isEmpty())
		return;

	if (_system->hasFeature(OSystem::kFeatureAlphaOverlay)) {
		uint8 a, cr, cg, cb;
		_system->colorToARGB(color, a, cr, cg, cb);
		const int alpha = level * a / (level + 1);
		if (alpha <= 0)
			return;
		for (int row = r.top; row < r.bottom; row++) {
			OverlayColor *ptr = pixelAt(r.left, row);
			for (int i = 0; i < r.width(); i++, ptr++) {
				uint8 pa, pr, pg, pb;
				_system->colorToARGB(*ptr, pa, pr, pg, pb);
				// At least alpha, so never 0.
				const int na = alpha + pa - (alpha * pa) / 255;
				const int k = pa * (255 - alpha);
				const int nr = ((pr * k) / 255 + alpha * cr) / na;
				const int ng = ((pg * k) / 255 + alpha * cg) / na;
				const int nb = ((pb * k) / 255 + alpha * cb) / na;
				*ptr = _system->ARGBToColor((uint8)na, (uint8)nr, (uint8)ng, (uint8)nb);
			}
		}
		return;
	}

	uint8 cr, cg, cb;
	_system->colorToRGB(color, cr, cg, cb);
	auto blend = [&](OverlayColor p) {
		uint8 pr, pg, pb;
		_system->colorToRGB(p, pr, pg, pb);
		return _system->RGBToColor((uint8)((pr + level * cr) / (level + 1)), (uint8)((pg + level * cg) / (level + 1)),
		                           (uint8)((pb + level * cb) / (level + 1)));
	};
	// The blend maps each pixel value on its own, so a value once blended is remembered
	// (the platform's colour conversions are the slow part), in a table of every 16-bit
	// value: one load a pixel, no hash and no collisions. What is remembered serves later
	// calls while the colour, the level and the platform's layout stay.
	static_assert(sizeof(OverlayColor) == 2, "a table of every pixel value");
	if (_blendMemo.empty())
		_blendMemo.assign(1 << 16, 0);
	BlendKey key;
	key.color = color;
	key.level = level;
	blendLayout(key.layout);
	if (!_blendKeyValid || key.color != _blendKey.color || key.level != _blendKey.level ||
	    memcmp(key.layout, _blendKey.layout, sizeof(key.layout)) != 0) {
		_blendKey = key;
		_blendKeyValid = true;
		if (++_blendCall == 0) {
			std::fill(_blendMemo.begin(), _blendMemo.end(), 0);
			_blendCall = 1;
		}
	}
	const uint32 stamp = (uint32)_blendCall << 16;
	uint32 *const memo = _blendMemo.data();
	auto known = [&](OverlayColor p) {
		uint32 &m = memo[p];
		if (m < stamp)
			m = stamp | blend(p);
		return (OverlayColor)m;
	};
	// A row that repeats the one above, as in a plain background, takes its blend whole
	// (whether the next row repeats this one is seen before this one is blended). Otherwise
	// the pixels are blended in place four at a time, one load of the table each; a group
	// with a value not blended yet is looked at again before anything of it is stored.
	const int width = r.width();
	const size_t bytes = (size_t)width * sizeof(OverlayColor);
	bool repeatsAbove = false;
	for (int row = r.top; row < r.bottom; row++) {
		OverlayColor *const ptr = pixelAt(r.left, row);
		const OverlayColor *const next = row + 1 < r.bottom ? pixelAt(r.left, row + 1) : nullptr;
		const bool nextRepeats = next && next[0] == ptr[0] && memcmp(next, ptr, bytes) == 0;
		if (repeatsAbove) {
			memcpy(ptr, pixelAt(r.left, row - 1), bytes);
			repeatsAbove = nextRepeats;
			continue;
		}
		repeatsAbove = nextRepeats;
		int i = 0;
		for (; i + 4 <= width; i += 4) {
			const uint32 m0 = memo[ptr[i]], m1 = memo[ptr[i + 1]], m2 = memo[ptr[i + 2]], m3 = memo[ptr[i + 3]];
			// No entry bears a later key's number, so all four were made for this key
			// exactly when the AND of them is still at least its number.
			if ((m0 & m1 & m2 & m3) < stamp) {
				for (int k = i; k < i + 4; k++)
					ptr[k] = known(ptr[k]);
				continue;
			}
			ptr[i] = (OverlayColor)m0;
			ptr[i + 1] = (OverlayColor)m1;
			ptr[i + 2] = (OverlayColor)m2;
			ptr[i + 3] = (OverlayColor)m3;
		}
		for (; i < width; i++)
			ptr[i] = known(ptr[i]);
	}
}

void NewGui::blendLayout(uint16 layout[kBlendLayoutWords]) {
	// The primaries both ways and white back to RGB: a packed layout's masks and shifts.
	static const uint8 probes[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
	for (int i = 0; i < 3; i++) {
		const OverlayColor c = _system->RGBToColor(probes[i][0], probes[i][1], probes[i][2]);
		uint8 r, g, b;
		_system->colorToRGB(c, r, g, b);
		layout[i * 3] = c;
		layout[i * 3 + 1] = (uint16)(r << 8 | g);
		layout[i * 3 + 2] = b;
	}
	uint8 r, g, b;
	_system->colorToRGB(0xFFFF, r, g, b);
	layout[9] = (uint16)(r << 8 | g);
	layout[10] = b;
}

void NewGui::copyToSurface(Graphics::Surface *s, int x, int y, int w, int h) {
	const Common::Rect r = clipToScreen(x, y, w, h);
	if (!r.isValidRect())
		return;
	s->w = r.width();
	s->h = r.height();
	s->bytesPerPixel = sizeof(OverlayColor);
	s->pitch = (uint16)(s->w * sizeof(OverlayColor));
	const size_t bytes = (size_t)s->pitch * s->h;
	s->pixels = malloc(bytes ? bytes : 1);
	assert(s->pixels);
	if (!bytes)
		return;
	const byte *src = (const byte *)pixelAt(r.left, r.top);
	byte *dst = (byte *)s->pixels;
	for (int row = 0; row < s->h; row++) {
		memcpy(dst, src, s->pitch);
		src += _screenPitch * sizeof(OverlayColor);
		dst += s->w * sizeof(OverlayColor);
	}
}

void NewGui::drawSurface(const Graphics::Surface &s, int x, int y) {
	const Common::Rect r = clipToScreen(x, y, s.w, s.h);
	if (!r.isValidRect() || r.isEmpty())
		return;
	assert(s.bytesPerPixel == sizeof(OverlayColor));
	// A surface reaching past the left or top edge loses its hidden part and keeps its
	// place: copying starts at the first visible pixel of s.
	const byte *src = (const byte *)s.pixels + (r.top - y) * s.pitch + (r.left - x) * sizeof(OverlayColor);
	OverlayColor *dst = pixelAt(r.left, r.top);
	for (int row = 0; row < r.height(); row++) {
		memcpy(dst, src, r.width() * sizeof(OverlayColor));
		src += s.pitch;
		dst += _screenPitch;
	}
}

void NewGui::addDirtyRect(int x, int y, int w, int h) {
	const Common::Rect r = clipToScreen(x, y, w, h);
	if (!r.isValidRect() || r.isEmpty())
		return;
	_system->copyRectToOverlay(pixelAt(r.left, r.top), _screenPitch, r.left, r.top, r.width(), r.height());
}

void NewGui::drawChar(byte chr, int x, int y, OverlayColor color, const Graphics::Font *font) {
	if (!_screen.pixels)
		return;
	if (!font)
		font = _font;
	font->drawChar(&_screen, chr, x, y, color);
}

void NewGui::drawString(const Common::String &str, int x, int y, int w, OverlayColor color,
                        Graphics::TextAlignment align, int deltax, bool useEllipsis) {
	if (!_screen.pixels)
		return;
	_font->drawString(&_screen, str, x, y, w, color, align, deltax, useEllipsis);
}

} // End of namespace GUI
