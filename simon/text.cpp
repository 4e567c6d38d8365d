// Simon engine: text windows (open, close, clear, background restore), the window
// cursor and its characters, formatted messages with word wrap, the text locations.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/window_fonts.h"

#include <cstdarg>
#include <cstring>

namespace Simon {

namespace {

bool isHebrewGame(int16 language) {
	return language == Common::kLanguageHebrew;
}

} // End of anonymous namespace

// Takes the first record whose mode is 0, or returns null with a warning when none is free. x and
// width count columns of 8 pixels, y is in pixels and height counts rows of 8 pixels: 8, 144, 24,
// 6 covers pixels 64 to 255 across and 144 to 191 down.
TextWindowRecord *SimonEngine::openWindow(uint x, uint y, uint width, uint height, uint flags, uint fillColour,
                                          uint textColour) {
	for (TextWindowRecord &w : _windowList) {
		if (w.mode != 0)
			continue;
		memset(&w, 0, sizeof(w));
		w.mode = 2;
		w.flags = (uint8)flags;
		w.x = (uint16)x;
		w.y = (uint16)y;
		w.width = (uint16)width;
		w.height = (uint16)height;
		// A character is taken as 6 pixels wide, so a width of 24 gives 192 / 6 = 32 characters to
		// a line. The limit is kept in 8 bits; without the cap a width of 192 would give 256 and
		// wrap to 0.
		const uint perRow = width * 8 / 6;
		w.textMaxLength = (uint8)(perRow > 255 ? 255 : perRow);
		w.fillColour = (uint8)fillColour;
		w.textColour = (uint8)textColour;
		return &w;
	}
	warning("openWindow: all %d text windows are open", kTextWindowCount);
	return nullptr;
}

void SimonEngine::openWindowSlot(uint slot, uint x, uint y, uint width, uint height, uint flags, uint fillColour,
                                 uint textColour) {
	slot &= 7;
	if (_windowArray[slot])
		closeWindow(_windowArray[slot]);
	_windowArray[slot] = openWindow(x, y, width, height, flags, fillColour, textColour);
	// closeWindow clears _textWindow when it was this slot's window, so the current slot has to
	// take up the new record and its line counts. After a failed open it is null and
	// putCharToTextWindow drops the text.
	if (slot == _curWindow) {
		_textWindow = _windowArray[slot];
		if (_textWindow) {
			_lineCharCount = _textWindow->textLength;
			_lineCharMax = _textWindow->textMaxLength;
		}
	}
}

void SimonEngine::closeWindowSlot(uint slot) {
	slot &= 7;
	if (!_windowArray[slot])
		return;
	// Must come before closeWindow, which clears the slot and the iconArray that dropItemIcons
	// uses to find the hit areas.
	dropItemIcons(slot);
	closeWindow(_windowArray[slot]);
	_windowArray[slot] = nullptr;
	// With _textWindow null, a word still being collected is dropped when changeWindow flushes it.
	// If slot 0 is empty, changeWindow returns at once and there is no text window.
	if (_curWindow == slot) {
		_textWindow = nullptr;
		changeWindow(0);
	}
}

void SimonEngine::changeWindow(uint slot) {
	slot &= 7;
	if (!_windowArray[slot] || _curWindow == slot)
		return;
	// The word being collected belongs to the old window.
	if (_wordLength)
		collectMessageChar(0);
	_curWindow = slot;
	_textWindow = _windowArray[slot];
	// collectMessageChar wraps by these two counts, so they must follow the window that is now
	// current.
	_lineCharCount = _textWindow->textLength;
	_lineCharMax = _textWindow->textMaxLength;
	_wordLength = 0;
}

void SimonEngine::closeWindow(TextWindowRecord *window) {
	if (window->flags & 0x08)
		restoreWindowBackground(window);
	delete window->iconArray;
	window->iconArray = nullptr;
	window->mode = 0;
	// A slot that still names the record would print into whatever reuses it.
	for (TextWindowRecord *&w : _windowArray)
		if (w == window)
			w = nullptr;
	if (_textWindow == window)
		_textWindow = nullptr;
}

void SimonEngine::clearWindow(TextWindowRecord *window) {
	if (window->flags & 0x10) {
		restoreWindowBackground(window);
	} else {
		// Bit 0x8000 is held while the back buffer is written. restoreWindowBackground sets and
		// clears it itself, so the other branch leaves it alone.
		_lockWord |= 0x8000;
		byte *dst = backBuffer();
		const int x0 = window->x * 8, x1 = (window->x + window->width) * 8;
		const int y0 = window->y, y1 = window->y + window->height * 8;
		const int left = x0 < 0 ? 0 : x0, right = x1 > _screenWidth ? _screenWidth : x1;
		const int top = y0 < 0 ? 0 : y0, bottom = y1 > _screenHeight ? _screenHeight : y1;
		for (int y = top; y < bottom && left < right; y++)
			memset(dst + y * _screenWidth + left, window->fillColour, right - left);
		_lockWord &= ~0x8000;
	}
	window->textColumn = 0;
	window->textRow = 0;
	window->textColumnOffset = 0;
	window->textLength = 0;
}

void SimonEngine::restoreWindowBackground(TextWindowRecord *window) {
	_lockWord |= 0x8000;
	const TextWindowRecord *w = window;
	// The swap works once: the next restore of slot 2 uses the rectangle of slot 6 instead, and
	// the request is spent even if slot 6 is empty.
	if (getGameType() != GType_SIMON1 && _restoreWindowSwap && window == _windowArray[2]) {
		_restoreWindowSwap = 0;
		if (_windowArray[6])
			w = _windowArray[6];
	}
	int bottom = w->y + w->height * 8;
	if (getGameType() == GType_SIMON1 && w == _windowArray[2])
		bottom++;
	// The arguments go bottom, right, top, left, all in pixels. At y 144 and height 6 the bottom
	// is 192, or 193 for slot 2 of Simon 1.
	restoreBackBufRect(bottom, (w->x + w->width) * 8, w->y, w->x * 8);
	_lockWord &= ~0x8000;
}

void SimonEngine::dropItemIcons(uint slot) {
	slot &= 7;
	TextWindowRecord *window = _windowArray[slot];
	if (!window || !window->iconArray)
		return;
	IconArray *icons = window->iconArray;
	// No redraw of the array being removed.
	_iconArrayPending[slot] = 0;
	putWindowChar(window, 12);

	// The list ends at the first entry without an item. hitArea is negative when no area was free,
	// and the id test spares a table entry that has since been given to another area.
	for (int i = 0; i < kIconArrayEntries && icons->entries[i].item; i++) {
		const int n = icons->entries[i].hitArea;
		if (n >= 0 && _hitAreas[n].id == 0x7FFD)
			delete_hitarea_by_index(n);
	}
	if (icons->upArrow >= 0 && _hitAreas[icons->upArrow].id == 0x7FFB)
		delete_hitarea_by_index(icons->upArrow);
	if (icons->downArrow >= 0) {
		if (_hitAreas[icons->downArrow].id == 0x7FFC)
			delete_hitarea_by_index(icons->downArrow);
		if (getGameType() == GType_SIMON1)
			killSprite(128);
	}
	delete icons;
	window->iconArray = nullptr;
	_iconArrayFrozen[slot] = 0;
	_iconArrayPending[slot] = 0;
}

// Moves the window's cursor, kept as textColumn in steps of 8 pixels plus a pixel offset. In
// Hebrew games textColumn counts from the right edge and text runs leftwards; prev, the letter
// being erased, matters there because its width is needed to step back.
void SimonEngine::putWindowChar(TextWindowRecord *window, uint ch, uint prev) {
	const bool hebrew = isHebrewGame(_language);
	auto newLine = [window]() {
		window->textColumnOffset = 0;
		window->textLength = 0;
		window->textColumn = 0;
		if (window->textRow != window->height)
			window->textRow++;
	};

	if (ch == 12) {
		clearWindow(window);
		return;
	}
	if (ch == 10 || ch == 13) {
		newLine();
		return;
	}
	if (ch == 8 || (ch == 1 && !hebrew)) {
		if (window->textLength == 0)
			return;
		window->textLength--;
		if (hebrew) {
			window->textColumnOffset = (uint8)(window->textColumnOffset + hebrewLetterWidth(prev));
			if (window->textColumnOffset > 7) {
				window->textColumnOffset -= 8;
				window->textColumn--;
			}
		} else {
			// 8 steps back over a normal letter and 1 over a narrow one. From column 0, offset 6,
			// the offset becomes 0 and then 8 with column 65535; read as -1 when drawing, that is
			// pixel -8 + 8 = 0 again.
			const int step = ch == 8 ? 6 : 4;
			window->textColumnOffset = (uint8)(window->textColumnOffset - step);
			if ((int8)window->textColumnOffset < step) {
				window->textColumnOffset = (uint8)(window->textColumnOffset + 8);
				window->textColumn--;
			}
		}
		return;
	}
	if (ch < 32)
		return;

	// The window does not scroll. With height 6, the line break after row 5 gives row 6; the next
	// character goes back to row 5, column 0, over what is there. A height of 0 keeps row 0
	// instead of wrapping below it.
	if (window->textLength == window->textMaxLength || window->textRow == window->height) {
		newLine();
		// Past the last row the text stays on it, inside the window.
		if (window->textRow == window->height && window->textRow)
			window->textRow--;
	}
	const int y = window->y + window->textRow * 8;
	if (hebrew) {
		const uint width = hebrewLetterWidth(ch);
		// The subtraction may wrap in 8 bits, which the next test catches. At offset 0 a letter 6
		// wide gives 250, so the column becomes 1 and the offset 2: the letter starts 6 pixels
		// left of the right edge.
		window->textColumnOffset = (uint8)(window->textColumnOffset - width);
		if (window->textColumnOffset >= width) {
			window->textColumn++;
			window->textColumnOffset = (uint8)(window->textColumnOffset + 8);
		}
		const int x = (window->x + window->width - (int16)window->textColumn) * 8 + window->textColumnOffset;
		video_putchar_drawchar(window, x, y, ch);
		window->textLength++;
	} else {
		const int x = (window->x + (int16)window->textColumn) * 8 + window->textColumnOffset;
		video_putchar_drawchar(window, x, y, ch);
		window->textLength++;
		window->textColumnOffset = (uint8)(window->textColumnOffset + ((ch == 'i' || ch == 'l') ? 4 : 6));
		if (window->textColumnOffset > 7) {
			window->textColumnOffset -= 8;
			window->textColumn++;
		}
	}
}

// Paints the set bits among the upper six of each glyph row and leaves the other pixels, so old
// text shows through unless cleared first. Characters outside the font draw nothing, though
// putWindowChar still moves its cursor.
void SimonEngine::video_putchar_drawchar(TextWindowRecord *window, int x, int y, uint ch) {
	const byte *glyph = windowFontGlyph(_language, ch);
	if (!glyph)
		error("video_putchar_drawchar: Unknown language %d\n", _language);
	if (ch < kWindowFontFirst || ch >= kWindowFontFirst + kWindowFontGlyphs)
		return;
	_lockWord |= 0x8000;
	byte *dst = backBuffer();
	for (int row = 0; row < 8; row++) {
		const int py = y + row;
		if (py < 0 || py >= _screenHeight)
			continue;
		const byte bits = glyph[row];
		for (int col = 0; col < 6; col++) {
			const int px = x + col;
			if ((bits & (0x80 >> col)) && px >= 0 && px < _screenWidth)
				dst[py * _screenWidth + px] = window->textColour;
		}
	}
	_lockWord &= ~0x8000;
}

int SimonEngine::windowSlotOf(const TextWindowRecord *window) const {
	for (int i = 0; i < kWindowSlotCount; i++)
		if (_windowArray[i] == window)
			return i;
	return -1;
}

uint SimonEngine::get_fcs_ptr_3_index(TextWindowRecord *window) {
	const int slot = windowSlotOf(window);
	if (slot < 0)
		error("get_fcs_ptr_3_index: not found");
	return (uint)slot;
}

// Text for the window in slot 0 is dropped. The first character printed over icons marks the slot
// frozen (2) with a layout pending; the next form feed clears the window, lays the icons out again
// and resets both marks.
void SimonEngine::putCharToTextWindow(uint ch) {
	TextWindowRecord *window = _textWindow;
	if (!window || window == _windowArray[0])
		return;
	if (ch != 12 && window->iconArray) {
		const uint slot = get_fcs_ptr_3_index(window);
		if (_iconArrayFrozen[slot] != 2) {
			_iconArrayFrozen[slot] = 2;
			_iconArrayPending[slot] = 1;
		}
	}
	putWindowChar(window, ch);
	if (ch == 12) {
		const uint slot = get_fcs_ptr_3_index(window);
		if (_iconArrayPending[slot] && window->iconArray) {
			_iconArrayPending[slot] = 0;
			const IconArray icons = *window->iconArray;
			mouseOff();
			layoutItemIcons(slot, icons.item, icons.line, icons.classMask);
			mouseOn();
		}
		_iconArrayPending[slot] = 0;
		_iconArrayFrozen[slot] = 0;
	}
}

// Text beyond 1023 characters is cut. A last word with no space or line break after it stays in
// _wordBuffer until more text, changeWindow or flushPendingText sends it on.
void SimonEngine::printFormatted(const char *format, ...) {
	char buffer[1024];
	va_list args;
	va_start(args, format);
	vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);

	if (_iconArrayFrozen[_curWindow & 7] == 0) {
		if (!_textWindow)
			_textWindow = openWindow(8, 144, 24, 6, 1, 0, 15);
		if (!_messageWindowSet && _textWindow) {
			_messageWindowSet = true;
			_windowArray[0] = _textWindow;
			_lineCharCount = _textWindow->textLength;
			_lineCharMax = _textWindow->textMaxLength;
		}
		_iconArrayFrozen[_curWindow & 7] = 1;
	}
	for (const char *p = buffer; *p; p++)
		collectMessageChar((byte)*p);
}

// Wraps words by holding each one back until a space, a line break or 0 ends it; 0 only flushes. A
// form feed discards the word in hand.
void SimonEngine::collectMessageChar(uint ch) {
	if (ch == 12) {
		_lineCharCount = 0;
		_wordLength = 0;
		putCharToTextWindow(12);
		return;
	}
	if (ch != ' ' && ch != 10 && ch != 0) {
		// A word longer than the buffer is printed in pieces.
		if (_wordLength == sizeof(_wordBuffer)) {
			for (uint i = 0; i < _wordLength; i++)
				putCharToTextWindow(_wordBuffer[i]);
			_lineCharCount += _wordLength;
			_wordLength = 0;
		}
		_wordBuffer[_wordLength++] = (byte)ch;
		return;
	}

	const int length = (int)_wordLength;
	// With 32 to a line and 28 used, a word of 5 goes to a new line, while one of 4 still fits.
	if (_lineCharMax - _lineCharCount < length) {
		putCharToTextWindow(10);
		_lineCharCount = length;
		for (int i = 0; i < length; i++)
			putCharToTextWindow(_wordBuffer[i]);
		putCharToTextWindow(ch);
		if (ch == ' ')
			_lineCharCount++;
		else
			_lineCharCount = 0;
	} else {
		_lineCharCount += length;
		for (int i = 0; i < length; i++)
			putCharToTextWindow(_wordBuffer[i]);
		// The line is exactly full, so the separator is left out: putWindowChar starts a new line
		// by itself at the next character.
		if (_lineCharCount == _lineCharMax) {
			_lineCharCount = 0;
		} else {
			if (ch)
				putCharToTextWindow(ch);
			if (ch == 10)
				_lineCharCount = 0;
			else if (ch == ' ')
				_lineCharCount++;
		}
	}
	_wordLength = 0;
}

// Prints the pending word in the window it was meant for, and only then returns to slot 0. The
// busy mark makes a nested call return at once.
void SimonEngine::flushPendingText() {
	if (_textFlushBusy)
		return;
	_textFlushBusy = 1;
	if (_wordLength)
		collectMessageChar(0);
	_lineCharCount = 0;
	if (_windowArray[0]) {
		_curWindow = 0;
		_textWindow = _windowArray[0];
		_lineCharCount = _textWindow->textLength;
		_lineCharMax = _textWindow->textMaxLength;
	}
	_textFlushBusy = 0;
}

// Affects characters drawn from now on. Colour 0 on the window in slot 1 turns the name line off,
// see printNameText.
void SimonEngine::setWindowTextColour(TextWindowRecord *window, uint colour) {
	if (window)
		window->textColour = (uint8)colour;
}

TextLocation &SimonEngine::getTextLocation(uint number) {
	switch (number) {
	case 1:
		return _textLocations[0];
	case 2:
		return _textLocations[1];
	case 101:
		return _textLocations[2];
	case 102:
		return _textLocations[3];
	default:
		error("text, invalid value %d", number);
	}
}

} // End of namespace Simon
