// Simon engine: the three screen buffers, their copies and clears, the per-frame screen
// update with its palette output, the slow fade-in and the palette darkening.
#include "simon/simon.h"

#include "common/system.h"

#include <cstring>
#include <utility>

namespace Simon {

namespace {

// A rectangle cut to a w x h buffer; false when nothing is left.
bool clipRect(int &x, int &y, int &w, int &h, int width, int height) {
	if (x < 0) {
		w += x;
		x = 0;
	}
	if (y < 0) {
		h += y;
		y = 0;
	}
	if (x + w > width)
		w = width - x;
	if (y + h > height)
		h = height - y;
	return w > 0 && h > 0;
}

} // End of anonymous namespace

// Whoever takes a buffer may write anywhere in it.
byte *SimonEngine::backBuffer() {
	_lastBufferPitch = _screenWidth;
	backRowsWritten(0, _screenHeight);
	return _backBuf;
}

byte *SimonEngine::frontBuffer() {
	_lastBufferPitch = _screenWidth;
	if (_frontBufferDrawing)
		return _frontBuf;
	screenRowsWritten(0, _screenHeight);
	return _screenBuf;
}

// Called before the rows are written: a frame the buffer stands for is drawn first.
void SimonEngine::screenRowsWritten(int top, int bottom) {
	composeShown();
	_bufferWrites++;
	_screenRows.add(top < 0 ? 0 : top, bottom > _screenHeight ? _screenHeight : bottom);
}

void SimonEngine::backRowsWritten(int top, int bottom) {
	if (top < 0)
		top = 0;
	if (bottom > _screenHeight)
		bottom = _screenHeight;
	_bufferWrites++;
	_screenRows.add(top, bottom);
	_shownRows.add(top, bottom);
}

// The frame shown equals the background outside its rows, and so does the screen buffer
// outside its own, which lie within them (a write to the background marks both): copying
// the shown frame's rows makes the buffer that frame.
void SimonEngine::composeShown() {
	if (!_frameAsShown)
		return;
	_frameAsShown = false;
	if (_shownRows.none())
		return;
	const size_t at = (size_t)_shownRows.top * _screenWidth;
	memcpy(_screenBuf + at, _shownBuf + at, (size_t)(_shownRows.bottom - _shownRows.top) * _screenWidth);
	_screenRows.add(_shownRows.top, _shownRows.bottom);
}

void SimonEngine::drawRowsWritten(const byte *buffer, int top, int bottom) {
	if (buffer == _backBuf)
		backRowsWritten(top, bottom);
	else if (buffer == _screenBuf)
		screenRowsWritten(top, bottom);
}

void SimonEngine::restoreBackBufRect(int endY, int endX, int startY, int startX) {
	int x = startX, y = startY, w = endX - startX, h = endY - startY;
	if (!clipRect(x, y, w, h, _screenWidth, _screenHeight))
		return;
	for (int r = 0; r < h; r++)
		memcpy(_backBuf + (y + r) * _screenWidth + x, _frontBuf + (y + r) * _screenWidth + x, w);
	backRowsWritten(y, y + h);
}

void SimonEngine::clearTopRows(int n) {
	if (n > _screenHeight)
		n = _screenHeight;
	if (n <= 0)
		return;
	screenRowsWritten(0, n);
	memset(_screenBuf, 0, _screenWidth * n);
	_system->copyRectToScreen(_screenBuf, _screenWidth, 0, 0, _screenWidth, n);
	_shownValid = false;
	if (_frontBufferDrawing) {
		memset(_backBuf, 0, _screenWidth * n);
		backRowsWritten(0, n);
		memset(_frontBuf, 0, _screenWidth * n);
	}
}

void SimonEngine::clearScreenBufRows(int n) {
	if (n > _screenHeight)
		n = _screenHeight;
	if (n > 0) {
		screenRowsWritten(0, n);
		memset(_screenBuf, 0, _screenWidth * n);
	}
}

void SimonEngine::copyScreenToBack(int x, int y, int w, int h) {
	composeShown();
	if (!clipRect(x, y, w, h, _screenWidth, _screenHeight))
		return;
	for (int r = 0; r < h; r++)
		memcpy(_backBuf + (y + r) * _screenWidth + x, _screenBuf + (y + r) * _screenWidth + x, w);
	backRowsWritten(y, y + h);
}

void SimonEngine::copyBackToScreen(int x, int y, int w, int h) {
	composeShown();
	if (!clipRect(x, y, w, h, _screenWidth, _screenHeight))
		return;
	for (int r = 0; r < h; r++)
		memcpy(_screenBuf + (y + r) * _screenWidth + x, _backBuf + (y + r) * _screenWidth + x, w);
}

void SimonEngine::copyScreenToFront(int n) {
	composeShown();
	if (n > _screenHeight)
		n = _screenHeight;
	if (n > 0)
		memcpy(_frontBuf, _screenBuf, _screenWidth * n);
}

void SimonEngine::updateScreen() {
	_frameCount++;
	if (_fadeInCount == 0 && _paletteState == 1) {
		_paletteState = 0;
		if (memcmp(_displayPalette, _currentPalette, sizeof(_currentPalette))) {
			memcpy(_currentPalette, _displayPalette, sizeof(_currentPalette));
			_system->setPalette(_displayPalette, 0, 256);
		}
	}
	// Most ticks compose the frame they showed before: comparing it here is cheaper than the
	// platform's own comparison of a whole screen. Outside the rows of both the two frames
	// equal the background, so only those rows are compared.
	if (!_tickShowing)
		_composed.valid = false;
	Rows differ = _screenRows;
	differ.add(_shownRows.top, _shownRows.bottom);
	const size_t rowsAt = (size_t)differ.top * _screenWidth;
	if (_frameAsShown) {
		// The frame is the one shown (only frames the platform still shows stand for it).
		_frameAsShown = false;
	} else if (!_shownValid || (!differ.none() && memcmp(_screenBuf + rowsAt, _shownBuf + rowsAt,
	                                                     (size_t)(differ.bottom - differ.top) * _screenWidth))) {
		_system->copyRectToScreen(_screenBuf, _screenWidth, 0, 0, _screenWidth, _screenHeight);
		std::swap(_screenBuf, _shownBuf);
		std::swap(_screenRows, _shownRows);
		_shownValid = true;
	}
	_system->updateScreen();
	if (!_screenRows.none()) {
		const size_t at = (size_t)_screenRows.top * _screenWidth;
		memcpy(_screenBuf + at, _backBuf + at, (size_t)(_screenRows.bottom - _screenRows.top) * _screenWidth);
		_screenRows.bottom = _screenRows.top;
	}

	if (_fadeInCount) {
		if (getGameType() == GType_SIMON1 && _fadeInPause) {
			delay(100);
			_fadeInPause = 0;
		}
		applyPaletteChange();
	}
}

void SimonEngine::applyPaletteChange() {
	if (_fadeInCount & 0x8000) {
		slowFadeIn();
		return;
	}
	_paletteState = 0;
	memcpy(_currentPalette, _displayPalette, sizeof(_currentPalette));
	const uint n = _fadeInCount < 256 ? _fadeInCount : 256;
	_system->setPalette(_displayPalette, 0, n);
	_fadeInCount = 0;
}

void SimonEngine::slowFadeIn() {
	const int count = _fadeInCount & 0x7FFF;
	const int n = count < 768 ? count : 768;
	// The ticks inside the fade's delays must not see a palette change still pending:
	// their screen update would show the whole palette at once.
	_fadeInCount = 0;
	_paletteState = 0;
	_lastMirroredImage = nullptr;

	byte target[768];
	memcpy(_scratchBuf, _displayPalette, sizeof(_displayPalette));
	memset(_scratchBuf, 0, 768);
	memcpy(_currentPalette, _displayPalette, 768);
	memcpy(target, _displayPalette, 768);

	const int colours = _fadeColorCount < 256 ? _fadeColorCount : 256;
	for (int level = 255; level >= 3 && !_quitRequested; level -= 4) {
		for (int i = 0; i < n; i++)
			if (target[i] >= level)
				_scratchBuf[i] = (byte)(_scratchBuf[i] + 4);
		_system->setPalette(_scratchBuf, 0, colours);
		if (_fade)
			_system->updateScreen();
		delay(5);
	}
	_fadeInCount = 0;
}

void SimonEngine::darkenPalette(byte *palette, int n) {
	for (int i = 0; i < n; i++, palette += 4)
		for (int c = 0; c < 3; c++)
			palette[c] = palette[c] > 8 ? (byte)(palette[c] - 8) : 0;
}

} // End of namespace Simon
