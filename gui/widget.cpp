// Widgets: the chain, the common frame and background, labels, buttons, check boxes, sliders, pictures.
#include "gui/widget.h"

#include "common/util.h"
#include "gui/newgui.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace GUI {

// Provides the base widget and the simple controls drawn and clicked inside a dialog. Each new
// widget becomes the head of its boss's chain, which drawing and hit tests walk from newest to
// oldest. draw() switches to absolute coordinates, paints background and frame, calls the class's
// drawWidget and then draws the children. Mouse handlers change a control's state and send its
// command to the boss, and a widget that receives a command passes it further up.
Widget::Widget(GuiObject *boss, int x, int y, int w, int h)
	: GuiObject(x, y, w, h), _type(0), _boss(boss), _next(boss->_firstWidget), _id(0), _flags(0), _hasFocus(false) {
	boss->_firstWidget = this;
}

Widget::~Widget() {
	// Deleting the next widget deletes its successor in turn, so the head takes the whole chain
	// along. To delete a single widget, unlink it and clear its _next first.
	delete _next;
	_next = nullptr;
}

void Widget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	assert(_boss);
	_boss->handleCommand(sender, cmd, data);
}

void Widget::releaseFocus() {
	assert(_boss);
	_boss->releaseFocus();
}

void Widget::draw() {
	// Only the direct boss is asked, not the bosses above it.
	if (!isVisible() || !_boss->isVisible())
		return;

	NewGui &gui = g_gui;
	const int16 oldX = _x, oldY = _y;
	// Both are read before _x and _y change, since they are computed from the relative position.
	const int16 absX = getAbsX(), absY = getAbsY();
	// drawWidget works in absolute coordinates.
	_x = absX;
	_y = absY;

	if (_flags & kWidgetClearBg)
		gui.fillRect(_x, _y, _w, _h, gui._bgcolor);

	if (_flags & kWidgetBorder) {
		if (_flags & kWidgetInvBorder)
			gui.box(_x, _y, _w, _h, gui._shadowcolor, gui._color);
		else
			gui.box(_x, _y, _w, _h, gui._color, gui._shadowcolor);
		// Keeps the contents clear of the frame: a 72x16 button has 64x8 left for its label. The
		// same amounts are added back below, so drawWidget must leave these four fields unchanged.
		_x += 4;
		_y += 4;
		_w -= 8;
		_h -= 8;
	}

	drawWidget((_flags & kWidgetHilite) != 0);

	if (_flags & kWidgetBorder) {
		_x -= 4;
		_y -= 4;
		_w += 8;
		_h += 8;
	}
	// Runs after the inset is undone, so that the frame is part of the updated area.
	gui.addDirtyRect(_x, _y, _w, _h);
	_x = oldX;
	_y = oldY;

	// Children ask this widget for their origin, so its own position has to be relative again by
	// now.
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->draw();
}

Widget *Widget::findWidgetInChain(Widget *w, int x, int y) {
	for (; w; w = w->_next) {
		// The right and bottom edges are outside: x 10 with width 5 covers 10 to 14. Where widgets
		// overlap, the newest wins, as it comes first in the chain.
		if (w->_x <= x && x < w->_x + w->_w && w->_y <= y && y < w->_y + w->_h)
			return w->findWidget(x - w->_x, y - w->_y);
	}
	return nullptr;
}

// ---- StaticTextWidget ----

StaticTextWidget::StaticTextWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &text,
                                   Graphics::TextAlignment align, int ws)
	: Widget(boss, x, y, w, h), _label(text), _align(align), _ws(ws) {
	_flags = kWidgetEnabled;
	_type = kStaticTextWidget;
}

void StaticTextWidget::setValue(int value) {
	// Sixteen bytes hold any 32-bit value; the longest, -2147483648, needs 12 with its closing
	// zero.
	char buf[16];
	snprintf(buf, sizeof(buf), "%d", value);
	_label = buf;
}

void StaticTextWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	gui.drawString(_label, _x, _y, _w, isEnabled() ? gui._textcolor : gui._color, _align, 0, true);
}

// ---- ButtonWidget ----

ButtonWidget::ButtonWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint32 cmd,
                           uint8 hotkey, int ws)
	: StaticTextWidget(boss, x, y, w, h, label, Graphics::kTextAlignCenter, ws), CommandSender(boss), _cmd(cmd),
	  _hotkey(hotkey) {
	// Replaces the flags and type that the label constructor has just set.
	_flags = kWidgetEnabled | kWidgetBorder | kWidgetClearBg;
	_type = kButtonWidget;
}

void ButtonWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	// Coordinates are relative to the button, so releasing the mouse outside it cancels the click.
	if (isEnabled() && x >= 0 && x < _w && y >= 0 && y < _h)
		sendCommand(_cmd, 0);
}

void ButtonWidget::handleMouseEntered(int button) {
	(void)button;
	_flags |= kWidgetHilite;
	draw();
}

void ButtonWidget::handleMouseLeft(int button) {
	(void)button;
	_flags &= ~kWidgetHilite;
	draw();
}

void ButtonWidget::drawWidget(bool hilite) {
	NewGui &gui = g_gui;
	const OverlayColor color = !isEnabled() ? gui._color : (hilite ? gui._textcolorhi : gui._textcolor);
	// draw() has already shrunk _h by 8 for the frame: a 24-pixel button with an 8-pixel font puts
	// its text (16 - 8) / 2 = 4 down.
	gui.drawString(_label, _x, _y + (_h - gui.getFontHeight()) / 2, _w, color, Graphics::kTextAlignCenter, 0, true);
}

// ---- CheckboxWidget ----

CheckboxWidget::CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint32 cmd,
                               uint8 hotkey, int ws)
	: ButtonWidget(boss, x, y, w, h, label, cmd, hotkey, ws), _state(false) {
	// Drops the button's frame and background bits, because drawWidget paints its own small box
	// and clears the inside.
	_flags = kWidgetEnabled;
	_type = kCheckboxWidget;
}

void CheckboxWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	if (isEnabled() && x >= 0 && x < _w && y >= 0 && y < _h)
		setState(!_state);
}

void CheckboxWidget::setState(bool state) {
	// A redraw happens only on a change, but the command goes out regardless, so loading a setting
	// in code also reaches the boss.
	if (_state != state) {
		_state = state;
		_flags ^= kWidgetInvBorder;
		draw();
	}
	sendCommand(_cmd, _state);
}

void CheckboxWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	const int f = gui.getFontHeight();
	const int x = _x, y = _y;
	const OverlayColor color = isEnabled() ? gui._textcolor : gui._color;

	// With an 8-pixel font the box is 12x12 with an 8x8 inside, and the label starts at 18, six
	// pixels after it.
	gui.box(x, y, f + 4, f + 4, gui._color, gui._shadowcolor);
	gui.fillRect(x + 2, y + 2, f, f, gui._bgcolor);

	if (_state) {
		if (_ws == kBigWidgetSize) {
			// Three neighbouring lines for each diagonal make the cross thicker in the big layout.
			gui.drawLine(x + 5, y + 4, x + f - 1, y + f - 2, color);
			gui.drawLine(x + 4, y + 5, x + f - 2, y + f - 1, color);
			gui.drawLine(x + 5, y + 5, x + f - 2, y + f - 2, color);
			gui.drawLine(x + 5, y + f - 2, x + f - 2, y + 5, color);
			gui.drawLine(x + 5, y + f - 1, x + f - 1, y + 5, color);
			gui.drawLine(x + 4, y + f - 2, x + f - 2, y + 4, color);
		} else {
			gui.drawLine(x + 4, y + 4, x + f - 1, y + f - 1, color);
			gui.drawLine(x + 4, y + f - 1, x + f - 1, y + 4, color);
		}
	}

	gui.drawString(_label, x + f + 10, y + 3, _w, color, Graphics::kTextAlignLeft, 0, true);
}

// ---- SliderWidget ----

SliderWidget::SliderWidget(GuiObject *boss, int x, int y, int w, int h, uint32 cmd)
	: Widget(boss, x, y, w, h), CommandSender(boss), _cmd(cmd), _value(0), _valueMin(0), _valueMax(100),
	  _isDragging(false) {
	_flags = kWidgetEnabled | kWidgetTrackMouse | kWidgetClearBg;
	_type = kSliderWidget;
}

// An empty range or a slider too narrow for a bar maps everything to its start.
int SliderWidget::valueToPos(int value) const {
	if (_valueMax == _valueMin)
		return 0;
	// The 4 is the frame, two pixels on either side. A slider 85 wide with a range of 0 to 255
	// maps 128 to 81 * 128 / 255 = 40.
	return (_w - 4) * (value - _valueMin) / (_valueMax - _valueMin);
}

int SliderWidget::posToValue(int pos) const {
	if (_w <= 4)
		return _valueMin;
	// The reverse mapping also rounds down: in that slider, position 40 gives 40 * 255 / 81 = 125.
	return _valueMin + pos * (_valueMax - _valueMin) / (_w - 4);
}

void SliderWidget::handleMouseMoved(int x, int y, int button) {
	(void)y;
	(void)button;
	if (!isEnabled() || !_isDragging || x < 0)
		return;
	int value = posToValue(x);
	// A drag beyond the right end gives too large a value: position 100 there yields 314, cut to
	// 255. MIN and MAX let the limits be in either order.
	value = CLIP(value, MIN(_valueMin, _valueMax), MAX(_valueMin, _valueMax));
	if (value != _value) {
		_value = value;
		draw();
		sendCommand(_cmd, _value);
	}
}

void SliderWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)clickCount;
	if (isEnabled()) {
		// Must be set before the call below, which ignores moves outside a drag. The value thus
		// jumps to the clicked spot at once.
		_isDragging = true;
		handleMouseMoved(x, y, button);
	}
}

void SliderWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)x;
	(void)y;
	(void)button;
	(void)clickCount;
	if (isEnabled() && _isDragging)
		sendCommand(_cmd, _value);
	// Cleared even if the slider was disabled during the drag, so that later moves cannot continue
	// it.
	_isDragging = false;
}

void SliderWidget::handleMouseEntered(int button) {
	(void)button;
	_flags |= kWidgetHilite;
	draw();
}

void SliderWidget::handleMouseLeft(int button) {
	(void)button;
	_flags &= ~kWidgetHilite;
	draw();
}

void SliderWidget::drawWidget(bool hilite) {
	NewGui &gui = g_gui;
	const OverlayColor color = !isEnabled() ? gui._color : (hilite ? gui._textcolorhi : gui._textcolor);
	gui.box(_x, _y, _w, _h, gui._color, gui._shadowcolor);
	// A value set outside the range still draws a bar inside the box.
	const int barWidth = CLIP(valueToPos(_value), 0, MAX(_w - 4, 0));
	gui.fillRect(_x + 2, _y + 2, barWidth, MAX(_h - 4, 0), color);
}

// ---- GraphicsWidget ----

GraphicsWidget::GraphicsWidget(GuiObject *boss, int x, int y, int w, int h)
	: Widget(boss, x, y, w, h), _gfx() {
	_flags = kWidgetEnabled | kWidgetClearBg;
	_type = kGraphicsWidget;
}

GraphicsWidget::~GraphicsWidget() {
	_gfx.free();
}

void GraphicsWidget::setGfx(const Graphics::Surface *gfx) {
	// The old copy goes first, so a null or empty picture leaves the widget without one.
	_gfx.free();
	if (!gfx || !gfx->pixels)
		return;
	_gfx.create(gfx->w, gfx->h, gfx->bytesPerPixel);
	// Row by row: the source's rows may lie further apart than the copy's.
	const int rowBytes = gfx->w * gfx->bytesPerPixel;
	for (int y = 0; y < gfx->h; y++)
		memcpy((byte *)_gfx.pixels + y * _gfx.pitch, (const byte *)gfx->pixels + y * gfx->pitch, rowBytes);
}

void GraphicsWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	// The picture is drawn only if its pixels are as large as the overlay's; any other depth gets
	// the text instead.
	if (_gfx.pixels && _gfx.bytesPerPixel == sizeof(OverlayColor)) {
		gui.drawSurface(_gfx, _x, _y);
	} else {
		gui.drawString("No preview", _x, _y + _h / 2 - gui.getFontHeight() / 2, _w, gui._textcolor,
		               Graphics::kTextAlignCenter, 0, true);
	}
}

} // End of namespace GUI
