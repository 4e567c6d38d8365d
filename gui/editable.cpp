// Editing one line of text: keys, caret and scrolling.
#include "gui/editable.h"

#include "gui/newgui.h"

#include <cassert>
#include <cctype>

namespace GUI {

// Editing runs from handleKeyDown(), which changes _editString and _caretPos and asks for a
// redraw, to adjustOffset(), which shifts _editScrollOffset when caret moves go through
// setCaretPos(). getCaretOffset() turns this shared state into a pixel position that both
// scrolling and drawCaret() use. Idle ticks blink the caret by calling drawCaret() with the
// current visibility. Derived classes supply the text area and the start, end and abort of an
// edit.
EditableWidget::EditableWidget(GuiObject *boss, int x, int y, int w, int h)
	: Widget(boss, x, y, w, h), _caretVisible(false), _caretTime(0), _caretPos(0), _caretInverse(false),
	  _editScrollOffset(0) {
}

EditableWidget::~EditableWidget() {
}

int EditableWidget::editRectWidth() const {
	const Common::Rect r = getEditRect();
	return r.right - r.left;
}

void EditableWidget::setEditString(const Common::String &str) {
	_editString = str;
	_caretPos = _editString.size();
	// With a 100-pixel area, a 130-pixel text gives offset 30, while a 60-pixel text gives -40,
	// which is raised to 0.
	_editScrollOffset = g_gui.getStringWidth(_editString) - editRectWidth();
	if (_editScrollOffset < 0)
		_editScrollOffset = 0;
}

bool EditableWidget::tryInsertChar(char c, int pos) {
	// The cast matters: isprint() is undefined for the negative values a signed char can hold.
	if (isprint((byte)c)) {
		_editString.insertChar(c, pos);
		return true;
	}
	return false;
}

int EditableWidget::getCaretOffset() const {
	NewGui &gui = g_gui;
	int caretOffset = 0;
	for (int i = 0; i < _caretPos && i < _editString.size(); i++)
		caretOffset += gui.getCharWidth((byte)_editString[i]);
	return caretOffset - _editScrollOffset;
}

bool EditableWidget::setCaretPos(int newPos) {
	// The size itself is a valid position: the caret then stands after the last character.
	assert(newPos >= 0 && newPos <= (int)_editString.size());
	_caretPos = newPos;
	return adjustOffset();
}

// With width 100 and offset 30, a caret at -5 lowers the offset to 25, and one at 108 raises it to
// 38.
bool EditableWidget::adjustOffset() {
	const int width = editRectWidth();
	const int caretOffset = getCaretOffset();

	if (caretOffset < 0) {
		_editScrollOffset += caretOffset;
		return true;
	}
	if (caretOffset >= width) {
		_editScrollOffset += caretOffset - width;
		return true;
	}
	if (_editScrollOffset > 0) {
		// Blank space at the right after a deletion: scroll back.
		const int strWidth = g_gui.getStringWidth(_editString);
		if (strWidth - _editScrollOffset < width) {
			_editScrollOffset = strWidth - width;
			if (_editScrollOffset < 0)
				_editScrollOffset = 0;
		}
	}
	return false;
}

bool EditableWidget::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)modifiers;
	bool handled = true;
	bool dirty = false;

	// The caret must be erased before the text or position changes, because drawCaret() computes
	// its column from the current state and would otherwise miss the old one.
	if (_caretVisible)
		drawCaret(true);

	switch (keycode) {
	case 8: // Backspace
		if (_caretPos > 0) {
			_caretPos--;
			_editString.deleteChar(_caretPos);
			dirty = true;
		}
		break;
	case 10:
	case 13:
		endEditMode();
		dirty = true;
		break;
	case 27:
		abortEditMode();
		dirty = true;
		break;
	case 127: // Delete
		if (_caretPos < _editString.size())
			_editString.deleteChar(_caretPos);
		dirty = true;
		break;
	case 275: // Right
		if (_caretPos < _editString.size())
			dirty = setCaretPos(_caretPos + 1);
		break;
	case 276: // Left
		if (_caretPos > 0)
			dirty = setCaretPos(_caretPos - 1);
		break;
	case 278: // Home
		dirty = setCaretPos(0);
		break;
	case 279: // End
		dirty = setCaretPos(_editString.size());
		break;
	default:
		if (tryInsertChar((char)(byte)ascii, _caretPos)) {
			_caretPos++;
			dirty = true;
		} else {
			handled = false;
		}
		break;
	}

	if (dirty)
		draw();
	return handled;
}

void EditableWidget::handleIdleTick() {
	const uint32 time = getMillis();
	if (_caretTime < time) {
		_caretTime = time + kCaretBlinkTime;
		drawCaret(_caretVisible);
	}
}

void EditableWidget::drawCaret(bool erase) {
	if (!isVisible() || !_boss->isVisible())
		return;

	NewGui &gui = g_gui;
	const Common::Rect r = getEditRect();
	const OverlayColor color = (erase == _caretInverse) ? gui._textcolorhi : gui._bgcolor;
	const int height = r.bottom - r.top;

	int x = r.left + getCaretOffset();
	int y = r.top + 1;
	if (y < 0 || y + height - 2 >= _h)
		return;

	x += getAbsX();
	y += getAbsY();
	gui.vLine(x, y, y + height - 2, color);
	gui.addDirtyRect(x, y, 2, height - 2);

	// The early returns above skip this, so the flag changes only when something was drawn.
	_caretVisible = !erase;
}

} // End of namespace GUI
