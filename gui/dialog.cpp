// Dialogs: opening and closing, drawing, and routing mouse, key and idle events to widgets.
#include "gui/dialog.h"

#include "gui/PopUpWidget.h"
#include "gui/newgui.h"
#include "gui/widget.h"

#include <cctype>

namespace GUI {

// Runs a dialog from opening to closing and routes input to its widgets. runModal() opens the
// dialog, stays in the GUI's loop and then returns whatever result the handlers left. Routing
// rests on three shared pointers: the widget last entered by the mouse, the one holding the focus,
// and the one a press started in, which also receives the release. Keys go to the focused widget
// first, then to button hotkeys, then to Escape. Pointer positions arrive relative to the dialog.
Dialog::Dialog(int16 x, int16 y, uint16 w, uint16 h)
	: GuiObject(x, y, w, h), _mouseWidget(nullptr), _focusedWidget(nullptr), _dragWidget(nullptr), _visible(false),
	  _result(0) {
}

Dialog::~Dialog() {
	delete _firstWidget;
	_firstWidget = nullptr;
}

int Dialog::runModal() {
	open();
	g_gui.runLoop();
	return _result;
}

void Dialog::open() {
	// Reset on each opening, so a reused dialog does not return the result of its previous run.
	_result = 0;
	_visible = true;
	g_gui.openDialog(this);

	// The chain runs newest first, so the newest widget that wants it gets the focus.
	for (Widget *w = _firstWidget; w; w = w->_next) {
		if (w->wantsFocus()) {
			setFocusWidget(w);
			break;
		}
	}
}

void Dialog::close() {
	_visible = false;
	g_gui.closeTopDialog();

	if (_mouseWidget) {
		// The hovered widget is told the mouse has left, so it does not still count as hovered at
		// the next opening.
		_mouseWidget->handleMouseLeft(0);
		_mouseWidget = nullptr;
	}
	releaseFocus();
}

void Dialog::releaseFocus() {
	if (_focusedWidget) {
		// The flag falls before the callback, so onFocusLost() already sees the widget as
		// unfocused.
		_focusedWidget->_hasFocus = false;
		_focusedWidget->onFocusLost();
		_focusedWidget = nullptr;
	}
}

void Dialog::setFocusWidget(Widget *w) {
	// Focusing the widget that already has the focus sends it a loss and then a gain;
	// handleMouseDown() avoids this by comparing first.
	releaseFocus();
	w->_hasFocus = true;
	w->onFocusGained();
	_focusedWidget = w;
}

void Dialog::draw() {
	// Only requests a redraw; nothing is painted during this call.
	g_gui._needRedraw = true;
}

void Dialog::drawDialog() {
	if (!isVisible())
		return;
	NewGui &gui = g_gui;
	gui.dialogBackground(this, _x, _y, _w, _h);
	gui.box(_x, _y, _w, _h, gui._color, gui._shadowcolor);
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->draw();
	gui.addDirtyRect(_x, _y, _w, _h);
}

Widget *Dialog::findWidget(int x, int y) {
	return Widget::findWidgetInChain(_firstWidget, x, y);
}

void Dialog::handleIdleTick() {
	if (_focusedWidget && (_focusedWidget->_flags & kWidgetWantsTickle))
		_focusedWidget->handleIdleTick();
}

void Dialog::handleMouseDown(int x, int y, int button, int clickCount) {
	Widget *w = findWidget(x, y);
	// Stored even when null, so a press on empty space leaves no earlier widget to receive the
	// release.
	_dragWidget = w;
	if (!w)
		return;

	// A press on a widget that does not want the focus leaves it where it was.
	if (w != _focusedWidget && w->wantsFocus())
		setFocusWidget(w);

	// Converts to widget coordinates: with the dialog at 40 and the widget at absolute 100, x = 70
	// becomes 70 - (100 - 40) = 10.
	w->handleMouseDown(x - (w->getAbsX() - _x), y - (w->getAbsY() - _y), button, clickCount);
}

void Dialog::handleMouseUp(int x, int y, int button, int clickCount) {
	// Done before the widget sees the release, so a focus set by its handler survives.
	if (_focusedWidget && !(_focusedWidget->_flags & kWidgetRetainFocus))
		releaseFocus();

	// The release goes to the widget the press started in, wherever the pointer is now.
	Widget *w = _dragWidget;
	if (w)
		w->handleMouseUp(x - (w->getAbsX() - _x), y - (w->getAbsY() - _y), button, clickCount);
	// Written after the handler returns, so a handler may close this dialog but must not delete
	// it.
	_dragWidget = nullptr;
}

void Dialog::handleMouseWheel(int x, int y, int direction) {
	Widget *w = findWidget(x, y);
	if (!w)
		w = _focusedWidget;
	if (w)
		w->handleMouseWheel(x, y, direction);
}

void Dialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	if (_focusedWidget && _focusedWidget->handleKeyDown(ascii, keycode, modifiers))
		return;

	if (ascii) {
		// toupper() is defined only for unsigned char values and EOF, so larger codes are compared
		// unchanged.
		if (ascii < 256)
			ascii = (uint16)toupper(ascii);
		for (Widget *w = _firstWidget; w; w = w->_next) {
			if (w->_type != kButtonWidget)
				continue;
			ButtonWidget *b = (ButtonWidget *)w;
			if (toupper(b->getHotkey()) == ascii) {
				// Clicked through its own handlers, so a disabled button stays inert.
				b->handleMouseDown(0, 0, 1, 1);
				b->handleMouseUp(0, 0, 1, 1);
				return;
			}
		}
	}

	if (keycode == 27) {
		// Set before close(), so runModal() returns -1 for a dialog cancelled with Escape.
		setResult(-1);
		close();
	}
}

void Dialog::handleKeyUp(uint16 ascii, int keycode, int modifiers) {
	if (_focusedWidget)
		_focusedWidget->handleKeyUp(ascii, keycode, modifiers);
}

void Dialog::handleMouseMoved(int x, int y, int button) {
	Widget *w;

	// Outside a drag, the focused widget hears of movement even when the pointer is elsewhere.
	if (_focusedWidget && !_dragWidget) {
		w = _focusedWidget;
		const int wx = w->getAbsX() - _x;
		const int wy = w->getAbsY() - _y;
		const bool inside = wx <= x && x < wx + w->_w && wy <= y && y < wy + w->_h;
		if (inside && _mouseWidget != w) {
			if (_mouseWidget)
				_mouseWidget->handleMouseLeft(button);
			_mouseWidget = w;
			w->handleMouseEntered(button);
		} else if (!inside && _mouseWidget == w) {
			_mouseWidget = nullptr;
			w->handleMouseLeft(button);
		}
		w->handleMouseMoved(x - wx, y - wy, button);
	}

	// During a drag the pressed widget counts as the one under the pointer, so no other widget is
	// entered until the release.
	w = _dragWidget ? _dragWidget : findWidget(x, y);

	if (_mouseWidget != w) {
		if (_mouseWidget)
			_mouseWidget->handleMouseLeft(button);
		if (w)
			w->handleMouseEntered(button);
		_mouseWidget = w;
	}

	if (w && (w->_flags & kWidgetTrackMouse))
		w->handleMouseMoved(x - (w->getAbsX() - _x), y - (w->getAbsY() - _y), button);
}

void Dialog::handleScreenChanged() {
}

void Dialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	(void)sender;
	(void)data;
	if (cmd == kCloseCmd)
		close();
}

ButtonWidget *Dialog::addButton(GuiObject *boss, int x, int y, const Common::String &label, uint32 cmd, char hotkey,
                                int size) {
	// Any size other than kBigWidgetSize gives the small button, 72 by 16.
	const bool big = size == kBigWidgetSize;
	return new ButtonWidget(boss, x, y, big ? 108 : 72, big ? 24 : 16, label, cmd, (uint8)hotkey, size);
}

CheckboxWidget *Dialog::addCheckbox(GuiObject *boss, int x, int y, const Common::String &label, uint32 cmd,
                                    char hotkey, int size) {
	NewGui &gui = g_gui;
	const int w = gui.getFontHeight() + gui.getStringWidth(label) + 10;
	return new CheckboxWidget(boss, x, y, w, size == kBigWidgetSize ? 24 : 16, label, cmd, (uint8)hotkey, size);
}

PopUpWidget *Dialog::addPopUp(GuiObject *boss, int x, int y, int w, const Common::String &label, uint labelWidth,
                              int size) {
	return new PopUpWidget(boss, x, y, w, g_gui.getFontHeight() + 2, label, labelWidth, size);
}

SliderWidget *Dialog::addSlider(GuiObject *boss, int x, int y, uint32 cmd, int size) {
	const bool big = size == kBigWidgetSize;
	return new SliderWidget(boss, x, y, big ? 128 : 85, big ? 18 : 12, cmd);
}

} // End of namespace GUI
