// The debugger console: the text ring, output, line editing, history, drawing and sliding.
#include "gui/console.h"

#include "common/system.h"
#include "common/version.h"
#include "common/util.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "gui/ScrollBarWidget.h"
#include "gui/newgui.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace GUI {

namespace {

// The program's version line, as the window caption shows it.


const double kSlideTime = 200.0;

// Printable ASCII, 32 to 126; 127 is Delete. handleKeyDown() uses it to filter typed characters,
// while printed text goes into the buffer unfiltered.
bool isPrintable(int c) {
	return c >= 32 && c < 127;
}

} // End of anonymous namespace

ConsoleDialog::ConsoleDialog(float widthPercent, float heightPercent)
	: Dialog(0, 0, 1, 1), _canvas(), _font(nullptr), _linesInBuffer(0), _lineWidth(0), _linesPerPage(0),
	  _currentPos(0), _scrollLine(0), _firstLineInBuffer(0), _promptStartPos(-1), _promptEndPos(-1),
	  _printedWhileClosed(false),
	  _caretVisible(false), _caretTime(0), _slideMode(kNoSlideMode), _slideTime(0), _scrollBar(nullptr),
	  _callbackProc(nullptr), _callbackRefCon(nullptr), _completionCallbackProc(nullptr),
	  _completionCallbackRefCon(nullptr), _historySize(0), _historyIndex(0), _historyLine(0),
	  _widthPercent(widthPercent), _heightPercent(heightPercent) {
	OSystem *system = OSystem::instance();
	const int16 overlayW = system->getOverlayWidth();
	const int16 overlayH = system->getOverlayHeight();
	_font = Graphics::FontManager::instance().getFontByUsage(Graphics::kConsoleFont);
	const int rowHeight = _font->getFontHeight() + 2;

	const int width = (int)(overlayW * _widthPercent);
	// The height is cut down to whole rows plus 2 pixels. On a 200-line overlay with a share of
	// 0.5 and a row height of 10, 98 / 10 gives 9 rows and a height of 92.
	const int rows = (int)((_heightPercent * overlayH - 2) / rowHeight);
	const int height = rows * rowHeight + 2;
	_w = (uint16)MAX(width, 0);
	_h = (uint16)MAX(height, 0);

	const int scrollBarWidth = (overlayW < 400 || overlayH < 300) ? 9 : 15;
	_scrollBar = new ScrollBarWidget(this, width - scrollBarWidth - 1, 0, scrollBarWidth, height);
	_scrollBar->setTarget(this);

	// A screen too small for the box still gets one character and one row, so that the
	// positions stay well defined.
	_lineWidth = MAX((width - scrollBarWidth - 2) / _font->getMaxCharWidth(), 1);
	_linesPerPage = MAX((height - 2) / rowHeight, 1);

	memset(_buffer, ' ', sizeof(_buffer));
	// Line numbers keep counting upwards while the ring holds just the latest _linesInBuffer of
	// them. _firstLineInBuffer is the oldest one still held.
	_linesInBuffer = kBufferSize / _lineWidth;
	_scrollLine = _linesPerPage - 1;

	memset(_history, 0, sizeof(_history));
	memset(_typedLine, 0, sizeof(_typedLine));

	// The layout, the buffer and the scroll bar must be ready by now, since printing uses them.
	// _promptStartPos is still -1, so this text does not count as printed while closed.
	print(gFullVersionText);
	print("\nConsole is ready\n");
}

ConsoleDialog::~ConsoleDialog() {
	_canvas.free();
}

// ---- output ----

int ConsoleDialog::printf(const char *format, ...) {
	va_list args;
	va_start(args, format);
	const int count = vprintf(format, args);
	va_end(args);
	return count;
}

// Text beyond kPrintBufferSize - 1 characters is cut off, yet the returned count is the full
// length. When formatting fails, nothing but an empty string is printed and the negative count is
// passed on.
int ConsoleDialog::vprintf(const char *format, va_list args) {
	char buf[kPrintBufferSize];
	const int count = vsnprintf(buf, sizeof(buf), format, args);
	if (count < 0)
		buf[0] = 0;
	print(buf);
	return count;
}

void ConsoleDialog::print(const char *str) {
	// Output that arrives after a prompt exists but while the box is closed lands behind the old
	// input. The flag makes open() start a new prompt below it.
	if (!isVisible() && _promptStartPos != -1)
		_printedWhileClosed = true;
	// drawCaret() works at _currentPos, so the caret has to be erased before the position moves.
	if (_caretVisible)
		drawCaret(true);
	while (*str)
		putcharIntern((byte)*str++);
	draw();
}

void ConsoleDialog::putchar(int c) {
	if (!isVisible() && _promptStartPos != -1)
		_printedWhileClosed = true;
	if (_caretVisible)
		drawCaret(true);
	putcharIntern(c);
	draw();
}

// Stores one character at the cursor without redrawing, so that callers can write many and draw
// once. It leaves _promptEndPos alone as well.
void ConsoleDialog::putcharIntern(int c) {
	if (c == '\n') {
		nextLine();
		return;
	}
	bufferAt(_currentPos) = (char)c;
	_currentPos++;
	if ((_scrollLine + 1) * _lineWidth == _currentPos) {
		_scrollLine++;
		updateScrollBuffer();
	}
}

// Goes to the start of the next line: with lines of 40, position 85 becomes 120. The view follows
// only if the cursor was on its bottom line, so a view scrolled back stays where it is.
void ConsoleDialog::nextLine() {
	const int line = _currentPos / _lineWidth;
	if (line == _scrollLine)
		_scrollLine++;
	_currentPos = (line + 1) * _lineWidth;
	updateScrollBuffer();
}

void ConsoleDialog::updateScrollBuffer() {
	// The input may reach beyond the cursor, so the later of the two positions decides which line
	// is the last.
	const int lastChar = MAX(_promptEndPos, _currentPos);
	const int line = lastChar / _lineWidth;
	const int numLines = (line < _linesInBuffer) ? line + 1 : _linesInBuffer;
	const int firstLine = line - numLines + 1;
	if (firstLine > _firstLineInBuffer) {
		// The ring has come round to an old line: clear the rest of it.
		for (int i = lastChar; i < (line + 1) * _lineWidth; i++)
			bufferAt(i) = ' ';
		_firstLineInBuffer = firstLine;
	}

	_scrollBar->_numEntries = numLines;
	_scrollBar->_entriesPerPage = _linesPerPage;
	_scrollBar->_currentPos = numLines - (line - _scrollLine + _linesPerPage);
	_scrollBar->recalc();
}

// Brings the end of the input into view after an edit, moving down at most. If it is within the
// page already, neither branch changes anything.
void ConsoleDialog::scrollToCurrent() {
	const int line = _promptEndPos / _lineWidth;
	if (line + _linesPerPage <= _scrollLine) {
		// The input lies a page or more above the view: leave the view.
	} else if (line > _scrollLine) {
		_scrollLine = line;
		updateScrollBuffer();
	}
}

// ---- editing ----

char *ConsoleDialog::copyRange(int start, int end) {
	const int len = end - start;
	// The caller owns the string and frees it with delete[]. The cells are fetched one by one
	// through bufferAt(), because a range can run across the end of the ring.
	char *str = new char[len + 1];
	for (int i = 0; i < len; i++)
		str[i] = bufferAt(start + i);
	str[len] = 0;
	return str;
}

void ConsoleDialog::insertIntoPrompt(const char *str) {
	int len = (int)strlen(str);
	// Text that does not fit into the rest of the input line is cut, not refused.
	len = MIN(len, maxInputLength() - (_promptEndPos - _promptStartPos));
	if (len <= 0)
		return;
	// Runs from the end backwards, or the shifted characters would overwrite ones not yet moved.
	for (int i = _promptEndPos - 1; i >= _currentPos; i--)
		bufferAt(i + len) = bufferAt(i);
	for (int i = 0; i < len; i++) {
		_promptEndPos++;
		putcharIntern((byte)str[i]);
	}
}

// Removes the character at the cursor by moving the rest of the input one cell left. The cursor
// must be before _promptEndPos, which the callers see to; Backspace steps back first.
void ConsoleDialog::killChar() {
	for (int i = _currentPos; i < _promptEndPos; i++)
		bufferAt(i) = bufferAt(i + 1);
	bufferAt(_promptEndPos) = ' ';
	_promptEndPos--;
}

// Cuts the input from the cursor to its end. With the cursor at _promptStartPos it empties the
// whole line, which is how historyScroll() uses it.
void ConsoleDialog::killLine() {
	for (int i = _currentPos; i < _promptEndPos; i++)
		bufferAt(i) = ' ';
	_promptEndPos = _currentPos;
}

// Skips the blanks before the cursor, then the word before them. With the cursor after "load  game
// " it removes 6 characters and leaves "load  ". The rest of the input then closes the gap.
void ConsoleDialog::killLastWord() {
	int count = 0;
	bool inBlanks = true;
	while (_currentPos > _promptStartPos) {
		if (bufferAt(_currentPos - 1) == ' ') {
			if (!inBlanks)
				break;
		} else {
			inBlanks = false;
		}
		_currentPos--;
		count++;
	}
	for (int i = _currentPos; i < _promptEndPos; i++)
		bufferAt(i) = bufferAt(i + count);
	bufferAt(_promptEndPos) = ' ';
	_promptEndPos -= count;
}

void ConsoleDialog::addToHistory(const char *str) {
	strncpy(_history[_historyIndex], str, kLineBufferSize - 1);
	// strncpy() adds no terminator when the text fills the space.
	_history[_historyIndex][kLineBufferSize - 1] = 0;
	// Points at the slot to be written next, so a full ring loses its oldest entry. Setting
	// _historyLine to 0 ends any browsing.
	_historyIndex = (_historyIndex + 1) % kHistorySize;
	_historyLine = 0;
	if (_historySize < kHistorySize)
		_historySize++;
}

// _historyLine is 0 for the line being typed, 1 for the newest entry and _historySize for the
// oldest. Steps beyond either end are ignored.
void ConsoleDialog::historyScroll(int direction) {
	if (_historySize == 0)
		return;

	if (_historyLine == 0 && direction > 0) {
		// Kept aside, not in the ring, so a full history keeps its oldest entry.
		int i;
		for (i = 0; i < _promptEndPos - _promptStartPos && i < kLineBufferSize - 1; i++)
			_typedLine[i] = bufferAt(_promptStartPos + i);
		_typedLine[i] = 0;
	}

	const int line = _historyLine + direction;
	if (line < 0 || line > _historySize)
		return;
	_historyLine = line;

	if (_caretVisible)
		drawCaret(true);
	_currentPos = _promptStartPos;
	killLine();
	scrollToCurrent();

	const char *entry = _typedLine;
	if (_historyLine > 0)
		entry = _history[(_historyIndex - _historyLine + _historySize) % _historySize];
	for (int i = 0; i < kLineBufferSize && entry[i]; i++)
		putcharIntern((byte)entry[i]);
	_promptEndPos = _currentPos;

	scrollToCurrent();
	draw();
}

// ---- input ----

void ConsoleDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	// Keys are dropped during a slide, so a closing console takes no more input.
	if (_slideMode != kNoSlideMode)
		return;

	switch (keycode) {
	case 13: // Return
	case 10: { // Enter
		if (_caretVisible)
			drawCaret(true);
		// The output starts below the whole input, wherever the cursor is in it.
		_currentPos = _promptEndPos;
		nextLine();

		assert(_promptEndPos >= _promptStartPos);
		bool keepRunning = true;
		if (_promptEndPos > _promptStartPos) {
			// The callback gets a copy, since its own output goes into the same ring as the input.
			char *str = copyRange(_promptStartPos, _promptEndPos);
			addToHistory(str);
			if (_callbackProc)
				keepRunning = (*_callbackProc)(this, str, _callbackRefCon);
			delete[] str;
		}

		// Printed even when the console is about to close, because open() adds no prompt if one
		// exists and nothing was printed in between.
		print(") ");
		_promptStartPos = _promptEndPos = _currentPos;
		draw();
		if (!keepRunning)
			slideUpAndClose();
		break;
	}
	case 8: // Backspace
		if (_caretVisible)
			drawCaret(true);
		if (_currentPos > _promptStartPos) {
			_currentPos--;
			killChar();
		}
		scrollToCurrent();
		draw();
		break;
	case 127: // Delete
		if (_currentPos < _promptEndPos) {
			killChar();
			draw();
		}
		break;
	case 9: // Tab
		if (_completionCallbackProc) {
			const int len = _currentPos - _promptStartPos;
			assert(len >= 0);
			// Just the text before the cursor is offered for completion. The callback hands back
			// an array made with new[], which is freed below after its text has been inserted.
			char *str = copyRange(_promptStartPos, _currentPos);
			char *completion = nullptr;
			if ((*_completionCallbackProc)(this, str, completion, _completionCallbackRefCon)) {
				if (_caretVisible)
					drawCaret(true);
				insertIntoPrompt(completion);
				scrollToCurrent();
				draw();
				delete[] completion;
			}
			delete[] str;
		}
		break;
	case 27: // Escape
		slideUpAndClose();
		break;
	case 273: // Up
		historyScroll(+1);
		break;
	case 274: // Down
		historyScroll(-1);
		break;
	case 275: // Right
		if (_currentPos < _promptEndPos)
			_currentPos++;
		draw();
		break;
	case 276: // Left
		if (_currentPos > _promptStartPos)
			_currentPos--;
		draw();
		break;
	case 278: // Home
		// The comparison is exact: Shift together with another modifier moves the cursor instead
		// of the view.
		if (modifiers == OSystem::kKeyFlagShift) {
			_scrollLine = _firstLineInBuffer + _linesPerPage - 1;
			updateScrollBuffer();
		} else {
			_currentPos = _promptStartPos;
		}
		draw();
		break;
	case 279: // End
		if (modifiers == OSystem::kKeyFlagShift) {
			_scrollLine = MAX(_promptEndPos / _lineWidth, _linesPerPage - 1);
			updateScrollBuffer();
		} else {
			_currentPos = _promptEndPos;
		}
		draw();
		break;
	case 280: // Page Up
		if (modifiers == OSystem::kKeyFlagShift) {
			// Moves one line less than a page, so one line stays visible for orientation. With 10
			// rows, _scrollLine 30 becomes 21.
			_scrollLine -= _linesPerPage - 1;
			if (_scrollLine < _firstLineInBuffer + _linesPerPage - 1)
				_scrollLine = _firstLineInBuffer + _linesPerPage - 1;
			updateScrollBuffer();
			draw();
		}
		break;
	case 281: // Page Down
		if (modifiers == OSystem::kKeyFlagShift) {
			_scrollLine += _linesPerPage - 1;
			if (_scrollLine > _promptEndPos / _lineWidth)
				_scrollLine = _promptEndPos / _lineWidth;
			// Never above the first page, as End keeps it.
			if (_scrollLine < _linesPerPage - 1)
				_scrollLine = _linesPerPage - 1;
			updateScrollBuffer();
			draw();
		}
		break;
	default:
		// These two characters close the console, so they cannot be typed into the input.
		if (ascii == '~' || ascii == '#') {
			slideUpAndClose();
		} else if (modifiers == OSystem::kKeyFlagCtrl) {
			specialKeys(keycode);
		} else if (isPrintable(ascii & 0xFF)) {
			if (_promptEndPos - _promptStartPos >= maxInputLength())
				break;
			// Opens a gap at the cursor, working from the end so that nothing is overwritten.
			// putchar() then fills it and advances the cursor.
			for (int i = _promptEndPos - 1; i >= _currentPos; i--)
				bufferAt(i + 1) = bufferAt(i);
			_promptEndPos++;
			putchar(ascii & 0xFF);
			scrollToCurrent();
		}
		break;
	}
}

// Ctrl shortcuts: a and e jump to the start and end of the input, d deletes at the cursor, k cuts
// to the end, w removes the word before the cursor.
void ConsoleDialog::specialKeys(int keycode) {
	switch (keycode) {
	case 'a':
		_currentPos = _promptStartPos;
		draw();
		break;
	case 'd':
		if (_currentPos < _promptEndPos) {
			killChar();
			draw();
		}
		break;
	case 'e':
		_currentPos = _promptEndPos;
		draw();
		break;
	case 'k':
		killLine();
		draw();
		break;
	case 'w':
		killLastWord();
		draw();
		break;
	default:
		break;
	}
}

void ConsoleDialog::handleMouseWheel(int x, int y, int direction) {
	_scrollBar->handleMouseWheel(x, y, direction);
}

void ConsoleDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	(void)sender;
	if (cmd != kSetPositionCmd)
		return;
	const int newPos = (int)data + _linesPerPage - 1 + _firstLineInBuffer;
	if (newPos != _scrollLine) {
		_scrollLine = newPos;
		draw();
	}
}

// ---- opening, closing, sliding ----

void ConsoleDialog::open() {
	_canvas.free();
	// The box starts just above the screen, and handleIdleTick() moves it down from there.
	_y = (int16)-_h;
	_slideTime = getMillis();
	_slideMode = kDownSlideMode;

	Dialog::open();
	if (_promptStartPos == -1 || _printedWhileClosed) {
		// Text printed since the last opening follows the old input, so the user types
		// after a new prompt below it.
		if (_printedWhileClosed && _currentPos % _lineWidth != 0)
			nextLine();
		print(") ");
		// Taken after printing, so that the prompt's own characters lie outside the editable
		// range.
		_promptStartPos = _promptEndPos = _currentPos;
		_printedWhileClosed = false;
	}
}

void ConsoleDialog::close() {
	_canvas.free();
	_slideMode = kNoSlideMode;
	Dialog::close();
}

void ConsoleDialog::slideUpAndClose() {
	// A slide already under way is left alone. The real close() comes from handleIdleTick() once
	// the box is out of sight.
	if (_slideMode == kNoSlideMode) {
		_slideTime = getMillis();
		_slideMode = kUpSlideMode;
	}
}

void ConsoleDialog::handleIdleTick() {
	if (!_canvas.pixels)
		return;

	const uint32 now = getMillis();
	if (_caretTime < now) {
		_caretTime = now + kCaretBlinkTime;
		drawCaret(_caretVisible);
	}

	if (_slideMode == kNoSlideMode)
		return;
	// The share of the slide that has passed. After 50 of 200 ms with _h 92, _y is -69 on the way
	// down and -23 on the way up.
	const double t = (now - _slideTime) / kSlideTime;
	if (_slideMode == kUpSlideMode)
		_y = (int16)(int)(_h * (0.0 - t));
	else
		_y = (int16)(int)(_h * (t - 1.0));

	// The position may overshoot between ticks, so it is set back to exactly 0.
	if (_slideMode == kDownSlideMode && _y > 0) {
		_slideMode = kNoSlideMode;
		_y = 0;
		draw();
	} else if (_slideMode == kUpSlideMode && _y <= -_h) {
		_slideMode = kNoSlideMode;
		close();
	} else {
		draw();
	}
}

void ConsoleDialog::handleScreenChanged() {
	// The background was captured from the old screen, so the next draw has to take a new one.
	_canvas.free();
	draw();
}

// ---- drawing ----

void ConsoleDialog::drawCaret(bool erase) {
	// The cursor's row in the view, 0 at the top. If it is scrolled out there is no caret on the
	// screen, so it is marked as not visible and a later erase is not attempted.
	const int row = _currentPos / _lineWidth - _scrollLine + _linesPerPage - 1;
	if (!isVisible() || row < 0 || row >= _linesPerPage) {
		_caretVisible = false;
		return;
	}

	NewGui &gui = g_gui;
	const int charWidth = _font->getMaxCharWidth();
	const int rowHeight = _font->getFontHeight() + 2;
	const int x = _x + 1 + (_currentPos % _lineWidth) * charWidth;
	const int y = _y + row * rowHeight;
	const byte c = (byte)bufferAt(_currentPos);
	// The caret is the character in swapped colours; erasing draws the same cell in the normal
	// ones.
	gui.fillRect(x, y, charWidth, rowHeight, erase ? gui._bgcolor : gui._textcolor);
	gui.drawChar(c, x, y + 2, erase ? gui._textcolor : gui._bgcolor, _font);
	gui.addDirtyRect(x, y, charWidth, rowHeight);
	_caretVisible = !erase;
}

void ConsoleDialog::drawDialog() {
	NewGui &gui = g_gui;

	if (!_canvas.pixels) {
		// Blended once per opening; the slide's clock does not count the time it takes.
		const uint32 start = getMillis();
		gui.blendRect(0, 0, _w, _h, gui._bgcolor, 2);
		gui.copyToSurface(&_canvas, 0, 0, _w, _h);
		if (_slideTime != 0)
			_slideTime += getMillis() - start;
	}
	// The canvas always goes back where the box ends up, whatever the slide.
	gui.drawSurface(_canvas, 0, 0);

	gui.hLine(_x, _y + _h - 1, _x + _w - 1, gui._color);

	const int charWidth = _font->getMaxCharWidth();
	const int rowHeight = _font->getFontHeight() + 2;
	int y = _y + 2;
	for (int row = 0; row < _linesPerPage; row++, y += rowHeight) {
		// The top row shows line _scrollLine - _linesPerPage + 1, the bottom row _scrollLine
		// itself.
		const int line = _scrollLine - _linesPerPage + 1 + row;
		if (line < 0)
			continue;
		int x = _x + 1;
		for (int column = 0; column < _lineWidth; column++, x += charWidth)
			gui.drawChar((byte)bufferAt(line * _lineWidth + column), x, y, gui._textcolor, _font);
	}

	_scrollBar->draw();
	gui.addDirtyRect(_x, _y, _w, _h);
}

} // End of namespace GUI
