// The tab widget: tab widths, pages and their widgets, clicks on the tab row, focus on
// a page change, destruction and drawing.
#include "gui/TabWidget.h"

#include "gui/EditTextWidget.h"
#include "gui_fixture.h"

namespace {

using GUI::TabWidget;
using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;
using GuiTest::SpyWidget;

// Builds tab widgets on scripted dialogs and checks them through return values, widget lookup,
// made-up clicks and single pixels. Adding a tab makes it the active one, and widgets created
// afterwards with the tab widget as boss join that page, so the order of addTab and new decides
// which page gets what. A test that wants another page in front calls setActiveTab before it
// looks.
class TabTest : public GuiFixture {
protected:
	ScriptedDialog host{10, 10, 300, 200};
	void TearDown() override {
		if (host.isVisible())
			host.close();
	}
};

TEST_F(TabTest, TabsWidenForTheirTitlesUpToTheirShareOfTheRow) {
	TabWidget *tab = new TabWidget(&host, 0, 5, 300, 150);
	EXPECT_EQ(tab->getTabHeight(), 16);
	EXPECT_EQ(tab->getActiveTab(), -1);

	EXPECT_EQ(tab->addTab("A"), 0);
	EXPECT_EQ(tab->getTabWidth(), 40); // the starting width
	const std::string longTitle = "A title much wider than any tab";
	EXPECT_EQ(tab->addTab(longTitle.c_str()), 1);
	// Two tabs share the row of 300 less 4: 296 / 2 = 148, less 4 gives 144. The long title is
	// held to that share.
	EXPECT_EQ(tab->getTabWidth(), (300 - 4) / 2 - 4);
	tab->addTab("C");
	tab->addTab("D");
	EXPECT_EQ(tab->getTabWidth(), (300 - 4) / 4 - 4); // 70
	EXPECT_EQ(tab->getActiveTab(), 3);

	TabWidget *big = new TabWidget(&host, 0, 5, 300, 150, GUI::kBigWidgetSize);
	EXPECT_EQ(big->getTabHeight(), 21);
	const int width = g_gui.getStringWidth("Graphics") + 6;
	big->addTab("Graphics");
	EXPECT_EQ(big->getTabWidth(), std::max(40, width));
}

TEST_F(TabTest, WidgetsLandOnTheActivePageAndBelowTheTabRow) {
	TabWidget *tab = new TabWidget(&host, 5, 5, 290, 150);
	tab->addTab("One");
	SpyWidget *first = new SpyWidget(tab, 10, 5, 40, 10);
	tab->addTab("Two");
	SpyWidget *second = new SpyWidget(tab, 10, 5, 40, 10);

	EXPECT_EQ(first->getAbsY(), 10 + 5 + 16 + 5);
	EXPECT_EQ(first->getAbsX(), 10 + 5 + 10);

	// Page two is showing: its widget answers, the tab row is the tab widget itself.
	EXPECT_EQ(host.findWidget(5 + 15, 5 + 16 + 7), second);
	EXPECT_EQ(host.findWidget(5 + 15, 5 + 3), tab);
	// Host (205, 28) lies on the page but right of its widget, so the lookup gives null there, not
	// the tab widget.
	EXPECT_EQ(host.findWidget(5 + 200, 5 + 16 + 7), nullptr);

	tab->setActiveTab(0);
	EXPECT_EQ(host.findWidget(5 + 15, 5 + 16 + 7), first);
	EXPECT_EQ(tab->_firstWidget, first);
	// The pages keep separate chains: the second page's widget must not be linked behind this one.
	EXPECT_EQ(first->_next, nullptr);
}

TEST_F(TabTest, ClicksOnTheTabRowSwitchPagesButGapsDoNothing) {
	TabWidget *tab = new TabWidget(&host, 0, 5, 300, 150);
	tab->addTab("One");
	tab->addTab("Two");
	tab->addTab("Three");
	tab->setActiveTab(0);
	const int step = tab->getTabWidth() + 2;

	struct Case {
		int x;
		int active;
	};
	// The clicks run in order on one widget, so a miss must leave the page chosen by the row
	// before. With tabs 40 wide the step is 42: the third tab covers 88 to 127, and the second
	// click falls at 129.
	const Case cases[] = {
		{4 + step + 1, 1},
		{4 + 2 * step + step - 1, 1}, // the gap after the third tab
		{4 + 2 * step, 2},
		{2, 2},                       // left of the first tab
		{4 + 3 * step + 5, 2},        // past the last tab
		{4, 0},
	};
	for (const Case &c : cases) {
		tab->handleMouseDown(c.x, 3, 1, 1);
		EXPECT_EQ(tab->getActiveTab(), c.active) << c.x;
	}
}

TEST_F(TabTest, SwitchingPagesTakesTheFocusFromAFieldOnTheOldPage) {
	TabWidget *tab = new TabWidget(&host, 0, 5, 300, 150);
	tab->addTab("Game");
	GUI::EditTextWidget *field = new GUI::EditTextWidget(tab, 10, 10, 100, 12, "name");
	tab->addTab("Paths");
	tab->setActiveTab(0);
	host.open();

	// The dialog takes positions relative to itself: the field's absolute (20, 41) becomes (12,
	// 33), 2 pixels inside its corner.
	host.handleMouseDown(field->getAbsX() - host._x + 2, field->getAbsY() - host._y + 2, 1, 1);
	host.handleMouseUp(field->getAbsX() - host._x + 2, field->getAbsY() - host._y + 2, 1, 1);
	// Without the focus here, the checks after the switch would pass for nothing.
	ASSERT_TRUE(host.hasFocus(field));

	tab->setActiveTab(1);
	EXPECT_FALSE(host.hasFocus(field));
	EXPECT_FALSE(field->_hasFocus);
}

TEST_F(GuiFixture, DeletingTheTabWidgetDeletesEveryPage) {
	int destroyed = 0;
	{
		ScriptedDialog d(0, 0, 300, 200);
		TabWidget *tab = new TabWidget(&d, 0, 5, 300, 150);
		for (const char *title : {"One", "Two", "Three"}) {
			tab->addTab(title);
			for (int i = 0; i < 2; i++)
				(new SpyWidget(tab, 10, 10 + 20 * i, 40, 10))->destroyed = &destroyed;
		}
		tab->setActiveTab(1);
		(new SpyWidget(&d, 0, 180, 10, 10))->destroyed = &destroyed;
	}
	// Three pages of two widgets make 6, and the one placed straight on the dialog makes 7.
	EXPECT_EQ(destroyed, 7);
}

TEST_F(GuiFixture, AnUnknownTabStopsTheProgram) {
	ScriptedDialog d(0, 0, 300, 200);
	TabWidget *tab = new TabWidget(&d, 0, 5, 300, 150);
	tab->addTab("Only");
	// The death check runs in a child process, so the same tab widget still serves the next one.
	EXPECT_DEATH(tab->setActiveTab(1), "0 <= tabID && tabID < \\(int\\)_tabs.size\\(\\)");
	EXPECT_DEATH(tab->setActiveTab(-1), "0 <= tabID");
}

TEST_F(GuiFixture, TheActiveTabIsDrawnRaisedAndOpenAtTheBottom) {
	ScriptedDialog d(10, 10, 300, 200);
	TabWidget *tab = new TabWidget(&d, 0, 5, 300, 150);
	tab->addTab("One");
	tab->addTab("Two");
	tab->setActiveTab(0);
	const int step = tab->getTabWidth() + 2;

	runAndCheck(d, [&] {
		const OverlayColor frame = rgb(104, 104, 104);
		const OverlayColor shadow = rgb(64, 64, 64);
		const int x = 10, y = 10 + 5;
		// The active tab's top edge starts at the widget's top, the other one 2 lower.
		EXPECT_EQ(pixel(x + 4 + 5, y), frame);
		EXPECT_NE(pixel(x + 4 + step + 5, y), shadow);
		EXPECT_EQ(pixel(x + 4 + step + 5, y + 2), shadow);
		// Under the tabs: the line is open below the active tab.
		EXPECT_EQ(pixel(x + 4 + step + 5, y + 16 - 1), frame);
		// The row is 16 high, so its last line is y + 15.
		EXPECT_NE(pixel(x + 4 + 5, y + 16 - 1), frame);
	});
}

} // End of anonymous namespace
