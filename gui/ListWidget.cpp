// The list widget: drawing, mouse and keys, type-ahead, editing an entry in place.
#include "gui/ListWidget.h"

#include "common/system.h"
#include "gui/ScrollBarWidget.h"
#include "gui/newgui.h"

#include <cassert>
#include <cctype>
#include <cstdio>

namespace GUI {

namespace {

// Characters typed within this time form one type-ahead string.
const uint32 kQuickSelectDelay = 300;

// At least two digits wide, so numbers up to 99 line up: 7 gives " 7. " and 12 gives "12. ". The
// longest int takes 11 characters, 14 with the suffix and the terminator, which fits buf.
Common::String numberText(int number) {
	char buf[16];
	snprintf(buf, sizeof(buf), "%2d. ", number);
	return Common::String(buf);
}

} // End of anonymous namespace

ListWidget::ListWidget(GuiObject *boss, int x, int y, int w, int h, int ws)
	: EditableWidget(boss, x, y, w, h), CommandSender(boss), _editable(true), _editMode(false),
	  _numberingMode(kListNumberingOne), _currentPos(0), _entriesPerPage(0), _selectedItem(-1), _scrollBar(nullptr),
	  _currentKeyDown(0), _quickSelectTime(0) {
	// The bar's width comes out of w, so list and bar together fill the rectangle asked for: w 200
	// gives a list 191 wide and a bar of 9. The subtraction is guarded because _w is unsigned.
	const int barWidth = ws == kBigWidgetSize ? 15 : 9;
	_w = (uint16)(w > barWidth ? w - barWidth : 0);

	_flags = kWidgetEnabled | kWidgetClearBg | kWidgetWantsTickle | kWidgetRetainFocus;
	_type = kListWidget;
	// One pixel of frame above and below, and a row that fits only in part doesn't count: with h
	// 100 and a line height of 12, 98 / 12 gives 8.
	_entriesPerPage = (h - 2) / lineHeight();
	if (_entriesPerPage < 0)
		_entriesPerPage = 0;
	_caretInverse = true;

	// The bar belongs to the boss's chain, which deletes it.
	_scrollBar = new ScrollBarWidget(boss, x + _w, y, barWidth, h);
	// Brings kSetPositionCmd to handleCommand() here rather than to the boss.
	_scrollBar->setTarget(this);
}

ListWidget::~ListWidget() {
}

int ListWidget::lineHeight() const {
	return g_gui.getFontHeight() + 2;
}

void ListWidget::setTextInput(bool on) {
	OSystem::instance()->setFeatureState(OSystem::kFeatureTextInput, on);
}

Common::String ListWidget::getSelectedString() const {
	return _selectedItem >= 0 ? _list[_selectedItem] : Common::String();
}

void ListWidget::setList(const Common::StringList &list) {
	if (_editMode && _caretVisible)
		drawCaret(true);
	_list = list;
	const int size = _list.size();
	// The order of the two tests matters: an empty list gives -1 here, which the second one lifts
	// to 0.
	if (_currentPos >= size)
		_currentPos = size - 1;
	if (_currentPos < 0)
		_currentPos = 0;
	// Set directly, so no kListSelectionChangedCmd goes out.
	_selectedItem = -1;
	_editMode = false;
	setTextInput(false);
	scrollBarRecalc();
}

void ListWidget::setSelected(int item) {
	assert(item >= -1 && item < (int)_list.size());

	if (isEnabled() && _selectedItem != item) {
		// The edit has to end before _selectedItem changes: abortEditMode() asserts a selection,
		// and endEditMode() stores the text into whichever entry is selected by then.
		if (_editMode)
			abortEditMode();

		_selectedItem = item;
		sendCommand(kListSelectionChangedCmd, _selectedItem);

		// Centred where possible.
		_currentPos = _selectedItem - _entriesPerPage / 2;
		// Pulls the centred position back into range: item 20 of 22 with 8 rows starts at 16,
		// which becomes 14.
		scrollToCurrent();
		draw();
	}
}

// Makes item the first visible row, clamped into the list; an empty list gives 0. The bar's model
// is updated, but drawing is left to the caller.
void ListWidget::scrollTo(int item) {
	const int size = _list.size();
	if (item >= size)
		item = size - 1;
	if (item < 0)
		item = 0;

	if (_currentPos != item) {
		_currentPos = item;
		scrollBarRecalc();
	}
}

// The bar holds its own copy of these three numbers, so they have to be handed over before
// recalc() works from them.
void ListWidget::scrollBarRecalc() {
	_scrollBar->_numEntries = _list.size();
	_scrollBar->_entriesPerPage = _entriesPerPage;
	_scrollBar->_currentPos = _currentPos;
	_scrollBar->recalc();
}

// Moves the view just far enough to show the selection, then clamps it so that no blank rows
// follow the last entry while there are enough entries to fill the page. With nothing selected, -1
// lies above every position and the view returns to the top. The bar gets the position alone; its
// counts are those of the last scrollBarRecalc().
void ListWidget::scrollToCurrent() {
	const int size = _list.size();

	if (_selectedItem < _currentPos)
		_currentPos = _selectedItem;
	else if (_selectedItem >= _currentPos + _entriesPerPage)
		_currentPos = _selectedItem - _entriesPerPage + 1;

	if (_currentPos < 0 || _entriesPerPage > size)
		_currentPos = 0;
	else if (_currentPos + _entriesPerPage > size)
		_currentPos = size - _entriesPerPage;

	_scrollBar->_currentPos = _currentPos;
	_scrollBar->recalc();
}

int ListWidget::findItem(int x, int y) const {
	(void)x;
	// Division truncates towards zero, so the frame line at y 0 still gives the first visible row.
	return (y - 1) / lineHeight() + _currentPos;
}

void ListWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	(void)sender;
	// Moving the bar changes the view alone; the selection stays and may scroll out of sight.
	if (cmd == kSetPositionCmd && _currentPos != (int)data) {
		_currentPos = (int)data;
		draw();
	}
}

void ListWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	if (!isEnabled())
		return;

	int newSelectedItem = findItem(x, y);
	// A press on the blank space below the last entry deselects.
	if (newSelectedItem < 0 || newSelectedItem > (int)_list.size() - 1)
		newSelectedItem = -1;

	// A press on the entry being edited changes no selection and so leaves the edit running.
	if (_selectedItem != newSelectedItem) {
		if (_editMode)
			abortEditMode();
		_selectedItem = newSelectedItem;
		sendCommand(kListSelectionChangedCmd, _selectedItem);
	}
	draw();
}

void ListWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	(void)button;
	// The press has already moved the selection, so the release must land on that same entry. The
	// last test is needed because a point far enough above the widget can also give -1, which
	// would match an empty selection.
	if (clickCount == 2 && findItem(x, y) == _selectedItem && _selectedItem >= 0)
		sendCommand(kListItemDoubleClickedCmd, _selectedItem);
}

void ListWidget::handleMouseWheel(int x, int y, int direction) {
	_scrollBar->handleMouseWheel(x, y, direction);
}

void ListWidget::quickSelect(char c) {
	const uint32 time = getMillis();
	// Each key moves the deadline on, so it takes a pause longer than kQuickSelectDelay to start a
	// new string.
	if (_quickSelectTime < time)
		_quickSelectStr = c;
	else
		_quickSelectStr += c;
	_quickSelectTime = time + kQuickSelectDelay;

	// The first entry that starts with the typed text or sorts after it; failing that,
	// the first of those sharing the longest start with it.
	const int typed = _quickSelectStr.size();
	int bestMatch = 0;
	// With Apple, Banana and Cherry, "b" stops at Banana. "bl" first notes Banana for its one
	// shared letter, then stops at Cherry, which sorts after the typed text. This presumes a
	// sorted list. If no entry shares a letter or sorts later, the selection stays as it was.
	for (int i = 0; i < _list.size(); i++) {
		const Common::String &entry = _list[i];
		int count = 0;
		while (count < typed && count < entry.size() &&
		       toupper((byte)entry[count]) == toupper((byte)_quickSelectStr[count]))
			count++;
		const bool stop = count == typed ||
		                  (count < entry.size() && toupper((byte)entry[count]) >= toupper((byte)_quickSelectStr[count]));
		if (count > bestMatch || stop) {
			_selectedItem = i;
			bestMatch = count;
			if (stop)
				break;
		}
	}
	scrollToCurrent();
}

bool ListWidget::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	const int oldSelectedItem = _selectedItem;
	const int size = _list.size();
	bool handled = true;
	bool dirty = false;

	// Type-ahead just moves _selectedItem; the redraw and the command follow below, as for the
	// cursor keys.
	if (!_editMode && isprint((byte)ascii)) {
		quickSelect((char)(byte)ascii);
	} else if (_editMode) {
		handled = EditableWidget::handleKeyDown(ascii, keycode, modifiers);
	} else {
		switch (keycode) {
		case 10:
		case 13:
			if (_selectedItem >= 0) {
				// A Return held down or pressed again at once activates instead.
				if (_editable && _currentKeyDown != 10 && _currentKeyDown != 13) {
					startEditMode();
					dirty = true;
				} else {
					sendCommand(kListItemActivatedCmd, _selectedItem);
				}
			}
			break;
		case 273: // Up
			if (_selectedItem > 0)
				_selectedItem--;
			break;
		case 274: // Down
			if (_selectedItem < size - 1)
				_selectedItem++;
			break;
		case 280: // Page Up
			// Without this test the clamp to 0 would select an entry that an empty list doesn't
			// have.
			if (size > 0) {
				_selectedItem -= _entriesPerPage - 1;
				if (_selectedItem < 0)
					_selectedItem = 0;
			}
			break;
		case 281: // Page Down
			_selectedItem += _entriesPerPage - 1;
			if (_selectedItem >= size)
				_selectedItem = size - 1;
			break;
		case 278: // Home
			if (size > 0)
				_selectedItem = 0;
			break;
		case 279: // End
			// An empty list gives -1, which is no selection.
			_selectedItem = size - 1;
			break;
		default:
			handled = false;
			break;
		}
		scrollToCurrent();
	}

	if (dirty || _selectedItem != oldSelectedItem)
		draw();
	if (_selectedItem != oldSelectedItem) {
		sendCommand(kListSelectionChangedCmd, _selectedItem);
		_scrollBar->draw();
	}

	// Tells the next Return whether the key is still down; handleKeyUp() clears it.
	_currentKeyDown = keycode;
	return handled;
}

bool ListWidget::handleKeyUp(uint16 ascii, int keycode, int modifiers) {
	(void)ascii;
	(void)modifiers;
	if (keycode == _currentKeyDown)
		_currentKeyDown = 0;
	return true;
}

void ListWidget::handleIdleTick() {
	if (_editMode)
		EditableWidget::handleIdleTick();
}

void ListWidget::onFocusLost() {
	// Losing the focus drops the edit: _list isn't written, so the entry shows its old text again.
	_editMode = false;
	setTextInput(false);
	drawCaret(true);
	draw();
}

// The text area of the selected row, relative to the widget. With line height 12, first visible
// entry 1 and selection 3, shift is 24 and the rectangle runs from 25 to 36. drawWidget() takes
// the left and right edges for every row, which keeps the texts in one column whatever the width
// of their numbers.
Common::Rect ListWidget::getEditRect() const {
	const int lh = lineHeight();
	const int shift = (_selectedItem - _currentPos) * lh;
	Common::Rect r;
	r.left = 2;
	r.top = (int16)(1 + shift);
	r.right = (int16)(_w - 2);
	r.bottom = (int16)(lh + shift);
	if (_numberingMode != kListNumberingOff) {
		// The widest number of the list, all digits being equally wide.
		r.left = (int16)(r.left + g_gui.getStringWidth(numberText((int)_list.size() - 1 + _numberingMode)));
	}
	if (r.right < r.left)
		r.right = r.left;
	return r;
}

void ListWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	const int x = _x, y = _y, w = _w, h = _h;
	const int lh = lineHeight();

	// No right edge: the scroll bar follows.
	gui.hLine(x, y, x + w - 1, gui._color);
	gui.hLine(x, y + h - 1, x + w - 1, gui._shadowcolor);
	gui.vLine(x, y, y + h - 1, gui._color);

	for (int i = 0, pos = _currentPos; i < _entriesPerPage && pos < _list.size(); i++, pos++) {
		const int textY = y + 2 + lh * i;
		const bool selected = pos == _selectedItem;
		// Reversed to stand out on the filled bar; without the focus the selection is merely
		// framed and keeps the normal colour.
		const OverlayColor textColor = selected && _hasFocus ? gui._bgcolor : gui._textcolor;

		if (selected) {
			if (_hasFocus)
				gui.fillRect(x + 1, y + 1 + lh * i, w - 1, lh, gui._textcolorhi);
			else
				gui.frameRect(x + 1, y + 1 + lh * i, w - 1, lh, gui._textcolorhi);
		}

		if (_numberingMode != kListNumberingOff)
			gui.drawString(numberText(pos + _numberingMode), x + 2, textY, w - 4, textColor, Graphics::kTextAlignLeft,
			               0, true);

		const Common::Rect r = getEditRect();
		const int width = r.right - r.left;
		// The edited row shows the edit buffer, since _list keeps the old text until
		// endEditMode().
		if (selected && _editMode) {
			adjustOffset();
			gui.drawString(_editString, x + r.left, textY, width, textColor, Graphics::kTextAlignLeft,
			               -_editScrollOffset, false);
		} else {
			gui.drawString(_list[pos], x + r.left, textY, width, textColor, Graphics::kTextAlignLeft, 0, true);
		}
	}
}

void ListWidget::startEditMode() {
	if (_editable && !_editMode && _selectedItem >= 0) {
		// Set before draw(), which paints _editString only while this is set.
		_editMode = true;
		setEditString(_list[_selectedItem]);
		draw();
		setTextInput(true);
	}
}

void ListWidget::endEditMode() {
	if (!_editMode)
		return;
	// Mode and entry are settled before the command goes out, so a boss that answers by reading
	// the text or changing the selection finds the edit finished. _selectedItem is still the
	// edited entry, because the ways to select another one abort the edit first.
	_editMode = false;
	_list[_selectedItem] = _editString;
	setTextInput(false);
	sendCommand(kListItemActivatedCmd, _selectedItem);
}

void ListWidget::abortEditMode() {
	assert(_selectedItem >= 0);
	_editMode = false;
	setTextInput(false);
}

} // End of namespace GUI
