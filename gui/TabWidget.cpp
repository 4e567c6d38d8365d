// The tab widget: pages, switching, hit testing and drawing.
#include "gui/TabWidget.h"

#include "gui/newgui.h"

#include <cassert>

namespace GUI {

// Shows one of several pages of child widgets below a row of clickable tabs. The visible page
// hangs on _firstWidget and the hidden ones are parked in _tabs, so a switch swaps the two chains,
// and the active tab's stored pointer is stale until the next swap. For a point in the tab row
// findWidget() returns the widget itself, whose handleMouseDown() picks the tab; lower points go
// to the page's children. Add a tab before creating children, because with _activeTab at -1 the
// current chain is not saved.
TabWidget::TabWidget(GuiObject *boss, int x, int y, int w, int h, int ws)
	: Widget(boss, x, y, w, h), _activeTab(-1), _tabWidth(40), _tabHeight(ws == kBigWidgetSize ? 21 : 16), _ws(ws) {
	_flags = kWidgetEnabled;
	_type = kTabWidget;
}

TabWidget::~TabWidget() {
	// The active page's widgets are the own chain at the moment.
	if (_activeTab >= 0)
		_tabs[_activeTab].firstWidget = _firstWidget;
	// Cleared so that _tabs alone holds the chains when the loop deletes them.
	_firstWidget = nullptr;
	for (int i = 0; i < _tabs.size(); i++) {
		delete _tabs[i].firstWidget;
		_tabs[i].firstWidget = nullptr;
	}
	_tabs.clear();
}

int TabWidget::addTab(const Common::String &title) {
	Tab tab;
	tab.title = title;
	tab.firstWidget = nullptr;
	_tabs.push_back(tab);

	const int titleWidth = g_gui.getStringWidth(title) + 6;
	if (_tabWidth < titleWidth)
		_tabWidth = titleWidth;
	const int numTabs = _tabs.size();
	// The tabs share one width, so the widest title sets it until the row would overflow. With _w
	// 300 and 7 tabs the limit is 296 / 7 - 4 = 38, below the starting 40.
	if ((_w - 4) / numTabs - 4 < _tabWidth)
		_tabWidth = (_w - 4) / numTabs - 4;

	setActiveTab(numTabs - 1);
	return _activeTab;
}

void TabWidget::setActiveTab(int tabID) {
	assert(0 <= tabID && tabID < (int)_tabs.size());
	if (_activeTab == tabID)
		return;

	if (_activeTab >= 0) {
		_tabs[_activeTab].firstWidget = _firstWidget;
		// A field of the page going away must not keep the keys.
		releaseFocus();
	}
	_firstWidget = _tabs[tabID].firstWidget;
	_activeTab = tabID;
	_boss->draw();
}

Widget *TabWidget::findWidget(int x, int y) {
	if (y < _tabHeight)
		return this;
	return Widget::findWidgetInChain(_firstWidget, x, y - _tabHeight);
}

bool TabWidget::handleKeyDown(uint16 ascii, int keycode, int modifiers) {
	(void)ascii;
	(void)keycode;
	(void)modifiers;
	return false;
}

void TabWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	(void)button;
	(void)clickCount;
	assert(y < _tabHeight);

	// Tabs start 4 pixels in and repeat every _tabWidth + 2. At width 40, x = 50 becomes 46, which
	// is tab 1; x = 45 becomes 41, the gap after tab 0.
	x -= 4;
	// A negative x would divide to 0 and pass as tab 0.
	if (x < 0)
		return;
	const int tabID = x / (_tabWidth + 2);
	// The gaps between tabs do nothing.
	if (x % (_tabWidth + 2) < _tabWidth && tabID < (int)_tabs.size())
		setActiveTab(tabID);
}

void TabWidget::drawTab(int l, int t, int width, int height, OverlayColor color, bool bottomEdge) {
	NewGui &gui = g_gui;
	gui.hLine(l + 1, t, l + width - 2, color);
	gui.hLine(l, t + 1, l + width - 1, color);
	if (bottomEdge) {
		gui.vLine(l, t + 1, t + height - 2, color);
		gui.vLine(l + width - 1, t + 1, t + height - 2, color);
		gui.vLine(l + 1, t, t + height - 1, color);
		gui.vLine(l + width - 2, t + 1, t + height - 1, color);
		gui.hLine(l + 1, t + height - 2, l + width - 1, color);
		gui.hLine(l + 1, t + height - 1, l + width - 2, color);
	} else {
		gui.vLine(l, t + 1, t + height - 1, color);
		gui.vLine(l + width - 1, t + 1, t + height - 1, color);
		gui.vLine(l + 1, t, t + height - 2, color);
		gui.vLine(l + width - 2, t + 1, t + height - 2, color);
	}
}

void TabWidget::drawWidget(bool hilite) {
	(void)hilite;
	NewGui &gui = g_gui;
	const int x = _x, y = _y, w = _w, h = _h;
	// Left edge of the active tab. The lines along the row stop here and resume _tabWidth further
	// on, which leaves that tab open to its page.
	const int a = x + (_tabWidth + 2) * _activeTab + 4;

	gui.hLine(x + 1, y + _tabHeight - 2, a, gui._shadowcolor);
	gui.hLine(a + _tabWidth, y + _tabHeight - 2, x + w - 2, gui._shadowcolor);

	int left = x + 4;
	for (int i = 0; i < _tabs.size(); i++, left += _tabWidth + 2) {
		const bool active = i == _activeTab;
		const OverlayColor color = active ? gui._color : gui._shadowcolor;
		// Inactive tabs start 2 pixels lower and are 2 shorter, so the bottoms still meet on one
		// row.
		const int offset = active ? 0 : 2;
		drawTab(left, y + offset, _tabWidth, _tabHeight - offset, color, !active);
		gui.drawString(_tabs[i].title, left + 3, y + offset / 2 + _tabHeight - gui.getFontHeight() - 3,
		               _tabWidth - 6, gui._textcolor, Graphics::kTextAlignCenter, 0, true);
	}

	gui.hLine(x + 1, y + _tabHeight - 1, a, gui._color);
	gui.hLine(a + _tabWidth, y + _tabHeight - 1, x + w - 2, gui._color);

	gui.hLine(x + 1, y + h - 2, x + w - 2, gui._shadowcolor);
	gui.hLine(x + 1, y + h - 1, x + w - 2, gui._color);
}

} // End of namespace GUI
