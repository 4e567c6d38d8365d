// The scroll bar: its model, mouse handling and drawing.
#include "gui/ScrollBarWidget.h"

#include "common/util.h"
#include "gui/newgui.h"

namespace GUI {

// Until the owner fills in the model, its zero counts make the bar unscrollable, so presses and
// moves are ignored.
ScrollBarWidget::ScrollBarWidget(GuiObject *boss, int x, int y, int w, int h)
	: Widget(boss, x, y, w, h), CommandSender(boss), _part(kNoPart), _sliderHeight(0), _sliderPos(0),
	  _draggingPart(kNoPart), _sliderDeltaMouseDownPos(0), _numEntries(0), _entriesPerPage(0), _currentPos(0) {
	_flags = kWidgetEnabled | kWidgetClearBg | kWidgetWantsTickle | kWidgetTrackMouse;
	_type = kScrollBarWidget;
}

// The arrows are tested first, so they win where a short bar lets the thumb overlap them. The
// other areas depend on the thumb as recalc() or a drag last placed it.
int ScrollBarWidget::partAt(int y) const {
	if (y <= _w + 1)
		return kUpArrowPart;
	if (y >= _h - _w - 1)
		return kDownArrowPart;
	if (y < _sliderPos)
		return kPageUpPart;
	if (y < _sliderPos + _sliderHeight)
		return kSliderPart;
	return kPageDownPart;
}

void ScrollBarWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)x;
	(void)button;
	(void)clickCount;
	if (!isScrollable())
		return;

	const int oldPos = _currentPos;
	switch (partAt(y)) {
	case kUpArrowPart:
		_currentPos--;
		_draggingPart = kUpArrowPart;
		break;
	case kDownArrowPart:
		_currentPos++;
		_draggingPart = kDownArrowPart;
		break;
	case kPageUpPart:
		_currentPos -= _entriesPerPage;
		break;
	case kSliderPart:
		_draggingPart = kSliderPart;
		// Remembers where the thumb was grabbed, so that point stays under the pointer during a
		// drag. The press itself moves nothing and sends nothing.
		_sliderDeltaMouseDownPos = y - _sliderPos;
		break;
	default:
		// May overshoot, which checkBounds() corrects: with 20 entries, 8 per page and position
		// 10, this gives 18 and ends at 12.
		_currentPos += _entriesPerPage;
		break;
	}
	checkBounds(oldPos);
}

void ScrollBarWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)x;
	(void)y;
	(void)button;
	(void)clickCount;
	_draggingPart = kNoPart;
}

void ScrollBarWidget::handleMouseWheel(int x, int y, int direction) {
	(void)x;
	(void)y;
	if (_numEntries < _entriesPerPage)
		return;
	const int oldPos = _currentPos;
	if (direction < 0)
		_currentPos--;
	else
		_currentPos++;
	checkBounds(oldPos);
}

void ScrollBarWidget::handleMouseMoved(int x, int y, int button) {
	(void)x;
	(void)button;
	if (!isScrollable())
		return;

	if (_draggingPart == kSliderPart) {
		const int oldPos = _currentPos;
		const int lowest = _w + 1;
		const int highest = _h - _w - _sliderHeight - 1;
		_sliderPos = y - _sliderDeltaMouseDownPos;
		// The lower limit is applied second, so it wins when a short bar makes highest the smaller
		// of the two.
		if (_sliderPos > highest)
			_sliderPos = highest;
		if (_sliderPos < lowest)
			_sliderPos = lowest;
		// A bar too short for its thumb has no track to drag along.
		const int track = _h - 2 * _w - _sliderHeight - 2;
		// The reverse of recalc(). With _w 9, _h 112, 20 entries and 8 per page, the thumb is 36
		// high and the track 56; a thumb dragged to 38 gives 28 * 12 / 56 = 6.
		if (track > 0)
			_currentPos = (_sliderPos - _w - 1) * (_numEntries - _entriesPerPage) / track;
		checkBounds(oldPos);
	} else {
		// Moving within one part changes no highlight, so it needs no redraw.
		const int oldPart = _part;
		_part = partAt(y);
		if (_part != oldPart)
			draw();
	}
}

void ScrollBarWidget::handleMouseEntered(int button) {
	(void)button;
	// No redraw here: _part is kNoPart outside the bar, so on a scrollable bar the first move over
	// it finds a new part and draws.
	_flags |= kWidgetHilite;
}

void ScrollBarWidget::handleMouseLeft(int button) {
	(void)button;
	_flags &= ~kWidgetHilite;
	_part = kNoPart;
	draw();
}

void ScrollBarWidget::checkBounds(int oldPos) {
	if (_numEntries <= _entriesPerPage || _currentPos < 0)
		_currentPos = 0;
	else if (_currentPos > _numEntries - _entriesPerPage)
		_currentPos = _numEntries - _entriesPerPage;

	if (_currentPos != oldPos) {
		// The command goes last, when thumb and picture already match the position, as its
		// receiver may act at once; ListWidget::handleCommand() redraws the list.
		recalc();
		draw();
		sendCommand(kSetPositionCmd, _currentPos);
	}
}

void ScrollBarWidget::recalc() {
	if (isScrollable()) {
		// Multiplied before dividing, as integer division first would give 0. With _w 9, _h 112,
		// 20 entries and 8 per page this is 92 * 8 / 20 = 36; position 6 then puts the thumb at 10
		// + 56 * 6 / 12 = 38. The minimum below keeps the thumb large enough to grab in a long
		// list. Being scrollable rules out a zero divisor in the second division.
		_sliderHeight = (_h - 2 * _w - 2) * _entriesPerPage / _numEntries;
		if (_sliderHeight < _w + 1)
			_sliderHeight = _w + 1;
		_sliderPos = _w + 1 + (_h - 2 * _w - _sliderHeight - 2) * _currentPos / (_numEntries - _entriesPerPage);
		if (_sliderPos < 0)
			_sliderPos = 0;
	} else {
		// Nothing to scroll: the thumb takes up the whole track.
		_sliderHeight = _h - 2 * _w - 2;
		_sliderPos = _w + 1;
	}
}

void ScrollBarWidget::drawWidget(bool hilite) {
	NewGui &gui = g_gui;
	const int x = _x, y = _y, w = _w, h = _h;
	const bool scrollable = isScrollable();
	// A pressed part keeps the highlight even when the pointer slides onto another one.
	const int part = _draggingPart ? _draggingPart : _part;

	gui.frameRect(x, y, w, h, gui._shadowcolor);

	const int c = x + w / 2;
	const int k = w / 2 - 2;

	// Up arrow.
	gui.frameRect(x, y, w, w + 1, gui._color);
	OverlayColor color = !scrollable ? gui._color : (hilite && part == kUpArrowPart ? gui._textcolorhi : gui._textcolor);
	const int top = y + (w - k) / 2;
	// A fan of lines from the apex to each pixel of the base fills the triangle: w 9 gives k 2 and
	// five lines.
	for (int i = c - k; i <= c + k; i++)
		gui.drawLine(c, top, i, top + k, color);

	// Down arrow.
	const int b = y + h - w - 1;
	gui.frameRect(x, b, w, w + 1, gui._color);
	color = !scrollable ? gui._color : (hilite && part == kDownArrowPart ? gui._textcolorhi : gui._textcolor);
	const int bottom = b + (w / 2 + w) / 2;
	for (int i = c - k; i <= c + k; i++)
		gui.drawLine(c, bottom, i, bottom - k, color);

	// A list that fits its page shows no thumb, and its arrows take the dimmer frame colour.
	if (scrollable) {
		const bool onThumb = hilite && part == kSliderPart;
		const int sy = y + _sliderPos;
		gui.fillRect(x, sy, w, _sliderHeight, onThumb ? gui._textcolorhi : gui._textcolor);
		gui.frameRect(x, sy, w, _sliderHeight, gui._color);
		const int mid = sy + _sliderHeight / 2;
		const OverlayColor grip = onThumb ? gui._color : gui._shadowcolor;
		gui.hLine(x + 2, mid - 2, x + w - 3, grip);
		gui.hLine(x + 2, mid, x + w - 3, grip);
		gui.hLine(x + 2, mid + 2, x + w - 3, grip);
	}
}

} // End of namespace GUI
