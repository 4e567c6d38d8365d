// The pop-up widget and its menu.
#include "gui/PopUpWidget.h"

#include "common/system.h"
#include "gui/newgui.h"

#include <cassert>

namespace GUI {

namespace {

// A release this close to the opening press, this soon, leaves the menu open.
const int kClickSlop = 3;
const uint32 kClickDelay = 300;

int lineHeight() {
	return g_gui.getFontHeight() + 2;
}

} // End of anonymous namespace

// ---- PopUpWidget ----

PopUpWidget::PopUpWidget(GuiObject *boss, int x, int y, int w, int h, const Common::String &label, uint labelWidth,
                         int ws)
	: Widget(boss, x, y - 1, w, h + 2), CommandSender(boss), _selectedItem(-1), _label(label),
	  _labelWidth((int)labelWidth) {
	(void)ws;
	_flags = kWidgetEnabled | kWidgetClearBg | kWidgetRetainFocus;
	_type = kPopUpWidget;
	if (!_label.isEmpty() && _labelWidth == 0)
		_labelWidth = g_gui.getStringWidth(_label);
}

void PopUpWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	// Every pop-up is filled before it can be clicked; an empty one has no menu to show.
	if (!isEnabled() || _entries.isEmpty())
		return;

	// The press is relative to the widget, while the menu wants overlay coordinates.
	PopUpDialog popup(this, x + getAbsX(), y + getAbsY());
	const int item = popup.runModal();
	// Escape and picking the current entry again both leave the choice alone and send nothing.
	if (item != -1 && item != _selectedItem && item >= 0 && item < _entries.size()) {
		_selectedItem = item;
		sendCommand(kPopUpItemSelectedCmd, _entries[item].tag);
	}
}

void PopUpWidget::appendEntry(const Common::String &entry, uint32 tag) {
	Entry e;
	e.name = entry;
	e.tag = tag;
	_entries.push_back(e);
}

void PopUpWidget::clearEntries() {
	_entries.clear();
	// The old index would point into an emptied array, which drawWidget() and the getters read
	// with no check beyond >= 0.
	_selectedItem = -1;
}

// Keeps _selectedItem at -1 or a valid index, the rule that its readers depend on. With 3 entries,
// 2 is taken and 3 becomes -1.
void PopUpWidget::setSelected(int item) {
	if (item == _selectedItem)
		return;
	_selectedItem = (item >= 0 && item < _entries.size()) ? item : -1;
}

void PopUpWidget::setSelectedTag(uint32 tag) {
	// The first of several equal tags wins. Entries appended without a tag share (uint32)-1.
	for (int i = 0; i < _entries.size(); i++) {
		if (_entries[i].tag == tag) {
			setSelected(i);
			return;
		}
	}
}

void PopUpWidget::drawWidget(bool hilite) {
	NewGui &gui = g_gui;
	const int x = _x, y = _y, w = _w, h = _h;
	const bool enabled = isEnabled();

	if (_labelWidth > 0)
		gui.drawString(_label, x, y + 3, _labelWidth, enabled ? gui._textcolor : gui._color,
		               Graphics::kTextAlignRight, 0, true);

	// A raised field.
	const int fx = x + _labelWidth;
	gui.hLine(fx, y, x + w - 1, gui._color);
	gui.vLine(fx, y, y + h - 1, gui._color);
	gui.hLine(fx + 1, y + h - 1, x + w - 1, gui._shadowcolor);
	gui.vLine(x + w - 1, y + 1, y + h - 1, gui._shadowcolor);

	// Two arrows, apexes outward.
	const OverlayColor arrow = !enabled ? gui._color : (hilite ? gui._textcolorhi : gui._textcolor);
	const int c = x + w - h / 2 + 1;
	int t = y + 4, b = y + h - 4, k = 0;
	// The lines grow by two pixels as they close in on the middle. With y 0 and h 16 they lie at 4
	// and 12, 5 and 11, 6 and 10, 7 and 9, with widths 1, 3, 5 and 7; the loop ends when both meet
	// at 8, leaving a gap between the arrows.
	while (b - t > 1) {
		gui.hLine(c - k, t, c + k, arrow);
		gui.hLine(c - k, b, c + k, arrow);
		t++;
		b--;
		k++;
	}

	if (_selectedItem >= 0) {
		const Common::String &name = _entries[_selectedItem].name;
		const int space = w - _labelWidth - 6;
		const Graphics::TextAlignment align =
			gui.getStringWidth(name) > space ? Graphics::kTextAlignRight : Graphics::kTextAlignLeft;
		gui.drawString(name, x + _labelWidth + 2, y + 3, space, enabled ? gui._textcolor : gui._color, align, 0, true);
	}
}

// ---- PopUpDialog ----

PopUpDialog::PopUpDialog(PopUpWidget *boss, int clickX, int clickY)
	: Dialog(0, 0, 16, 16), _popUpBoss(boss), _clickX(-1), _clickY(-1), _selection(boss->_selectedItem),
	  _openTime(0), _twoColumns(false), _entriesPerColumn(1) {
	NewGui &gui = g_gui;
	OSystem *sys = OSystem::instance();
	const int overlayW = sys->getOverlayWidth();
	const int overlayH = sys->getOverlayHeight();
	const int L = lineHeight();
	const int n = boss->_entries.size();

	int x = boss->getAbsX() + boss->_labelWidth;
	// Puts the current entry's row over the box: with selection 3, line height 12 and the box at
	// 100, the menu starts at 64 and row 3 is drawn at 101. With nothing selected, -1 starts the
	// menu one line below the box's top.
	int y = boss->getAbsY() - _selection * L;
	int h = n * L + 2;
	// One font height narrower than the field, so the field's right end stays uncovered.
	int w = boss->_w - gui.getFontHeight() - boss->_labelWidth;

	if (h >= overlayH) {
		_twoColumns = true;
		// Rounded up, so the left column takes the odd entry: 41 entries split into 21 and 20.
		_entriesPerColumn = (n + 1) / 2;
		h = _entriesPerColumn * L + 2;
		int widest = 0;
		for (int i = 0; i < n; i++) {
			const int width = gui.getStringWidth(boss->_entries[i].name);
			if (width > widest)
				widest = width;
		}
		// Half of this, truncated, is widest + 5, one column with its margins and divider: widest
		// 50 gives a menu of 111 and columns of 55.
		w = 2 * widest + 11;
		// For a selection in the right column the menu moves left by one column, which brings that
		// column over the box. The row then counts from the column's own top: entry 25 of 41 is
		// row 4.
		if (_selection >= _entriesPerColumn) {
			x -= widest + 5;
			y = boss->getAbsY() - (_selection - _entriesPerColumn) * L;
		}
		// Width before position: once w is at most overlayW - 1, the last shift can't push x below
		// 0 again. The height and y below follow the same order.
		if (w >= overlayW)
			w = overlayW - 1;
		if (x < 0)
			x = 0;
		if (x + w >= overlayW)
			x = overlayW - w - 1;
	}

	if (h >= overlayH)
		h = overlayH - 1;
	if (y < 0)
		y = 0;
	else if (y + h >= overlayH)
		y = overlayH - h - 1;

	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)(w > 0 ? w : 0);
	_h = (uint16)(h > 0 ? h : 0);

	// Needs the final _x and _y, since handleMouseUp() compares these with points relative to the
	// menu.
	_clickX = clickX - _x;
	_clickY = clickY - _y;
	_openTime = getMillis();
}

bool PopUpDialog::isSeparator(int item) const {
	return _popUpBoss->_entries[item].name.isEmpty();
}

int PopUpDialog::findItem(int x, int y) const {
	if (x < 0 || y < 0 || x >= _w || y >= _h)
		return -1;
	const int n = _popUpBoss->_entries.size();
	// Truncation towards zero puts the topmost pixels into row 0 as well.
	const int row = (y - 2) / lineHeight();
	int item;
	if (!_twoColumns)
		item = row;
	else if (x <= _w / 2)
		item = row;
	else
		item = row + _entriesPerColumn;
	// With 41 entries in two columns, row 3 on the right is 3 + 21 = 24. The unused last cell
	// there comes to 41, which isn't below n, and so gives -1.
	return item < n ? item : -1;
}

void PopUpDialog::drawDialog() {
	NewGui &gui = g_gui;
	const int n = _popUpBoss->_entries.size();

	gui.hLine(_x, _y, _x + _w - 2, gui._color);
	gui.vLine(_x, _y, _y + _h - 2, gui._color);
	gui.hLine(_x + 1, _y + _h - 1, _x + _w - 1, gui._shadowcolor);
	gui.vLine(_x + _w - 1, _y, _y + _h - 1, gui._shadowcolor);

	if (_twoColumns)
		gui.vLine(_x + _w / 2, _y, _y + _h - 2, gui._color);

	for (int i = 0; i < n; i++)
		drawMenuEntry(i, i == _selection);

	// An odd count leaves the last cell on the right without an entry to paint its background.
	if (_twoColumns && (n & 1))
		gui.fillRect(_x + _w / 2 + 1, _y + (_entriesPerColumn - 1) * lineHeight() + 1, _w / 2 - 1, lineHeight(),
		             gui._bgcolor);

	gui.addDirtyRect(_x, _y, _w, _h);
}

// Paints the whole cell, background first, so one call can set the highlight or remove it. The
// cell is marked dirty here because setSelection() calls this without a full redraw.
void PopUpDialog::drawMenuEntry(int entry, bool hilite) {
	assert(entry >= 0);
	NewGui &gui = g_gui;
	const int L = lineHeight();
	int cx, cy, cw;
	if (!_twoColumns) {
		cx = _x + 1;
		cy = _y + entry * L + 1;
		cw = _w - 2;
	} else {
		const bool left = entry < _entriesPerColumn;
		cx = left ? _x + 1 : _x + _w / 2 + 1;
		cy = _y + (left ? entry : entry - _entriesPerColumn) * L + 1;
		cw = _w / 2 - 1;
	}
	if (cw < 0)
		cw = 0;

	const Common::String &name = _popUpBoss->_entries[entry].name;
	gui.fillRect(cx, cy, cw, L, hilite ? gui._textcolorhi : gui._bgcolor);
	if (!name.isEmpty()) {
		gui.drawString(name, cx + 1, cy + 2, cw - 2, hilite ? gui._bgcolor : gui._textcolor, Graphics::kTextAlignLeft, 0,
		               true);
	} else {
		gui.hLine(cx - 1, cy + L / 2, cx + cw, gui._shadowcolor);
		gui.hLine(cx, cy + L / 2 + 1, cx + cw, gui._color);
	}
	gui.addDirtyRect(cx, cy, cw, L);
}

// Repaints just the old and the new row. -1 stands for no row and is kept away from
// drawMenuEntry(), which asserts against it.
void PopUpDialog::setSelection(int item) {
	if (item == _selection)
		return;
	if (_selection >= 0)
		drawMenuEntry(_selection, false);
	_selection = item;
	if (item >= 0)
		drawMenuEntry(item, true);
}

void PopUpDialog::handleMouseMoved(int x, int y, int button) {
	(void)button;
	int item = findItem(x, y);
	if (item >= 0 && isSeparator(item))
		item = -1;
	// Moving off the entries keeps the last one.
	if (item != -1)
		setSelection(item);
}

void PopUpDialog::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	const int dx = _clickX - x;
	const int dy = _clickY - y;
	// Distances are compared squared: a drift of 2 and 2 gives 8, within 9, so an early release
	// leaves the menu open, while 3 and 1 gives 10 and closes it.
	const bool quickClick = _clickX != -1 && _clickY != -1 && dx * dx + dy * dy <= kClickSlop * kClickSlop &&
	                        getMillis() - _openTime <= kClickDelay;
	if (!quickClick) {
		// The pointer's place isn't looked up again: a release outside the menu picks the entry
		// highlighted last.
		setResult(_selection);
		close();
	}
	// The first release alone can belong to the opening click; after it, a release closes the menu
	// however soon it comes.
	_clickX = -1;
	_clickY = -1;
	_openTime = (uint32)-1;
}

void PopUpDialog::handleMouseWheel(int x, int y, int direction) {
	(void)x;
	(void)y;
	if (direction < 0)
		moveUp();
	else if (direction > 0)
		moveDown();
}

void PopUpDialog::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)ascii;
	(void)modifiers;
	const int n = _popUpBoss->_entries.size();
	switch (keycode) {
	case 27:
		// The widget that opened the menu ignores -1, so its choice stays.
		setResult(-1);
		close();
		break;
	case 10:
	case 13:
		setResult(_selection);
		close();
		break;
	case 273:
		moveUp();
		break;
	case 274:
		moveDown();
		break;
	case 278:
		setSelection(0);
		break;
	case 279:
		setSelection(n - 1);
		break;
	default:
		break;
	}
}

void PopUpDialog::moveUp() {
	const int n = _popUpBoss->_entries.size();
	if (_selection < 0) {
		setSelection(n - 1);
		return;
	}
	// Passes over separators and doesn't wrap round. With an empty name at index 1, index 2 goes
	// to 0; if nothing but separators lies above, the selection stays.
	for (int item = _selection - 1; item >= 0; item--) {
		if (!isSeparator(item)) {
			setSelection(item);
			return;
		}
	}
}

void PopUpDialog::moveDown() {
	const int n = _popUpBoss->_entries.size();
	if (_selection < 0) {
		setSelection(0);
		return;
	}
	// The same search downwards, ending at the last entry.
	for (int item = _selection + 1; item < n; item++) {
		if (!isSeparator(item)) {
			setSelection(item);
			return;
		}
	}
}

} // End of namespace GUI
