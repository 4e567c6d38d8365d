// The one-line text field.
#include "gui/EditTextWidget.h"

#include "gui/newgui.h"

namespace GUI {

// A text field that keeps a backup of its text so an edit can be undone. Setting the text
// refreshes both copies, losing focus accepts the edited text as the new backup, and aborting puts
// the backup in place again. The constructor extends the given box by one pixel above and below.
EditTextWidget::EditTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &text, int ws)
	: EditableWidget(boss, x, y - 1, w, h + 2) {
	(void)ws;
	_flags = kWidgetEnabled | kWidgetClearBg | kWidgetWantsTickle | kWidgetRetainFocus;
	_type = kEditTextWidget;
	setEditString(text);
}

void EditTextWidget::setEditString(const Common::String &str) {
	EditableWidget::setEditString(str);
	_backupString = str;
}

Common::Rect EditTextWidget::getEditRect() const {
	// Filled in by field: a field narrower than its margins gives an empty area.
	Common::Rect r;
	r.left = 2;
	r.top = 1;
	r.right = (int16)(_w > 4 ? _w - 2 : 2);
	r.bottom = (int16)(_h > 1 ? _h : 1);
	return r;
}

void EditTextWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)y;
	(void)button;
	(void)clickCount;
	if (_caretVisible)
		drawCaret(true);

	NewGui &gui = g_gui;
	// Adding the scroll offset undoes the shift applied when drawing. With 8-pixel characters and
	// no scrolling, a click at x = 20 stops at width 24 with i = 2; a click past the text leaves i
	// at its length.
	const int target = x + _editScrollOffset;
	int width = 0;
	int i;
	for (i = 0; i < _editString.size(); i++) {
		width += gui.getCharWidth((byte)_editString[i]);
		if (width >= target)
			break;
	}
	if (setCaretPos(i))
		draw();
}

void EditTextWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	const int x = _x, y = _y, w = _w, h = _h;

	// A sunken field.
	gui.hLine(x, y, x + w - 1, gui._color);
	gui.vLine(x, y, y + h - 1, gui._color);
	gui.hLine(x + 1, y + h - 1, x + w - 1, gui._shadowcolor);
	gui.vLine(x + w - 1, y + 1, y + h - 1, gui._shadowcolor);

	adjustOffset();
	const Common::Rect r = getEditRect();
	gui.drawString(_editString, x + 2, y + 2, r.right - r.left, gui._textcolor, Graphics::kTextAlignLeft,
	               -_editScrollOffset, false);
}

void EditTextWidget::endEditMode() {
	releaseFocus();
}

void EditTextWidget::abortEditMode() {
	// The old text must be back before focus goes, because onFocusLost() copies the current text
	// into the backup.
	setEditString(_backupString);
	releaseFocus();
}

void EditTextWidget::onFocusLost() {
	_backupString = _editString;
	drawCaret(true);
}

} // End of namespace GUI
