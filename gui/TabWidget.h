// A row of tabs with one page of widgets per tab.
#ifndef GUI_TABWIDGET_H
#define GUI_TABWIDGET_H

#include "common/array.h"
#include "common/system.h"
#include "gui/widget.h"

namespace GUI {

// Widgets made with the tab widget as their boss land on the page of the tab added or
// activated last. The active page's widgets are the tab widget's own child chain; the
// other pages keep theirs in _tabs. Children are placed below the tab row.
class TabWidget : public Widget {
public:
	struct Tab {
		Common::String title;
		Widget *firstWidget;
	};

	TabWidget(GuiObject *boss, int x, int y, int w, int h, int ws = kNormalWidgetSize);
	// Deletes every page's widgets.
	~TabWidget() override;

	// Appends a tab and makes it active; its index.
	int addTab(const Common::String &title);
	// Shows page tabID (an existing index) and redraws the boss.
	void setActiveTab(int tabID);
	int getActiveTab() const { return _activeTab; }
	int getTabWidth() const { return _tabWidth; }
	int getTabHeight() const { return _tabHeight; }
	int getTabCount() const { return _tabs.size(); }

	int16 getChildY() const override { return (int16)(getAbsY() + _tabHeight); }
	// Hidden with its dialog too, so that the pages' widgets never draw over another one.
	bool isVisible() const override { return Widget::isVisible() && _boss->isVisible(); }
	// Itself on the tab row, else the active page's widget at the point (or null).
	Widget *findWidget(int x, int y) override;
	bool handleKeyDown(uint16 ascii, int keycode, int modifiers) override;
	// Only the tab row reaches it.
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void drawWidget(bool hilite) override;

protected:
	int _activeTab;
	Common::Array<Tab> _tabs;
	int _tabWidth;
	int _tabHeight;
	int _ws;

	void drawTab(int left, int top, int width, int height, OverlayColor color, bool bottomEdge);
};

} // End of namespace GUI

#endif
