// The pop-up widget and its menu: entries and selection, placement in one or two
// columns, quick clicks, hovering, keys and the command sent on a pick.
#include "gui/PopUpWidget.h"

#include "gui_fixture.h"
#include "launcher_support.h"

namespace {

using GUI::PopUpDialog;
using GUI::PopUpWidget;
using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;
using LauncherTest::Scripted;
using LauncherTest::click;
using LauncherTest::mouseEvent;

class PopUpTest : public GuiFixture {
protected:
	ScriptedDialog host{10, 30, 300, 180};
	PopUpWidget *popUp = nullptr;

	void SetUp() override {
		GuiFixture::SetUp();
		popUp = new PopUpWidget(&host, 5, 20, 280, g_gui.getFontHeight() + 2, "Mode: ", 60);
	}
	void TearDown() override {
		if (host.isVisible())
			host.close();
	}
	void fill(int count, int separatorAt = -1) {
		for (int i = 0; i < count; i++)
			popUp->appendEntry(i == separatorAt ? "" : ("Entry " + std::to_string(i)).c_str(), 100 + i);
	}
	int L() const { return g_gui.getFontHeight() + 2; }
	// Runs the menu of the pop-up; script runs at each of its idle ticks.
	int runMenu(int clickX, int clickY, const std::function<void(Scripted<PopUpDialog> &, int)> &script) {
		Scripted<PopUpDialog> menu(popUp, clickX, clickY);
		menu.onTick = [&](int tick) { script(menu, tick); };
		return menu.runModal();
	}
};

TEST_F(PopUpTest, SelectionByIndexAndTag) {
	EXPECT_EQ(popUp->_y, 19);
	EXPECT_EQ(popUp->_h, g_gui.getFontHeight() + 4);
	EXPECT_EQ(popUp->getSelected(), -1);
	EXPECT_EQ(popUp->getSelectedTag(), 0xFFFFFFFFu);

	fill(4);
	popUp->setSelected(2);
	EXPECT_EQ(popUp->getSelectedTag(), 102u);
	EXPECT_EQ(popUp->getSelectedString(), "Entry 2");
	popUp->setSelected(4); // outside: nothing
	EXPECT_EQ(popUp->getSelected(), -1);
	popUp->setSelectedTag(101);
	EXPECT_EQ(popUp->getSelected(), 1);
	popUp->setSelectedTag(999); // unknown: unchanged
	EXPECT_EQ(popUp->getSelected(), 1);
	popUp->clearEntries();
	EXPECT_EQ(popUp->getSelected(), -1);
	EXPECT_EQ(popUp->numEntries(), 0);
}

TEST_F(PopUpTest, ALabelWithoutWidthTakesItsTextWidth) {
	PopUpWidget *labelled = new PopUpWidget(&host, 5, 60, 200, 12, "Language: ");
	PopUpWidget *bare = new PopUpWidget(&host, 5, 80, 200, 12, "");
	labelled->appendEntry("One", 1);
	bare->appendEntry("One", 1);
	host.open();
	// The menu opens right of the label.
	PopUpDialog labelledMenu(labelled, 0, 0);
	EXPECT_EQ(labelledMenu._x, labelled->getAbsX() + g_gui.getStringWidth("Language: "));
	PopUpDialog bareMenu(bare, 0, 0);
	EXPECT_EQ(bareMenu._x, bare->getAbsX());
}

TEST_F(PopUpTest, AnEmptyPopUpOpensNoMenu) {
	host.open();
	popUp->handleMouseDown(150, 5, 1, 1);
	EXPECT_TRUE(host.commands.empty());
	EXPECT_EQ(popUp->getSelected(), -1);
}

TEST_F(PopUpTest, TheMenuPutsTheSelectedEntryOverTheField) {
	fill(5);
	popUp->setSelected(3);
	host.open();
	PopUpDialog menu(popUp, 0, 0);
	EXPECT_FALSE(menu.isTwoColumns());
	EXPECT_EQ(menu._x, popUp->getAbsX() + 60);
	EXPECT_EQ(menu._y, popUp->getAbsY() - 3 * L());
	EXPECT_EQ(menu._h, 5 * L() + 2);
	EXPECT_EQ(menu._w, 280 - g_gui.getFontHeight() - 60);
	EXPECT_EQ(menu.getSelection(), 3);
	// Rows from y = 2 on; a point outside is no entry.
	EXPECT_EQ(menu.findItem(5, 0), 0);
	EXPECT_EQ(menu.findItem(5, 2 + 4 * L()), 4);
	EXPECT_EQ(menu.findItem(-1, 5), -1);
	EXPECT_EQ(menu.findItem(5, menu._h), -1);
}

TEST_F(PopUpTest, TooManyEntriesForOneColumnMakeTwo) {
	// 29 rows do not fit 240 lines.
	ASSERT_GE(29 * L() + 2, 240);
	fill(29);
	popUp->setSelected(20);
	host.open();
	PopUpDialog menu(popUp, 0, 0);
	ASSERT_TRUE(menu.isTwoColumns());
	EXPECT_EQ(menu.entriesPerColumn(), 15);
	EXPECT_EQ(menu._h, 15 * L() + 2);
	EXPECT_LT(menu._y + menu._h, 240);
	EXPECT_GE(menu._x, 0);
	EXPECT_LT(menu._x + menu._w, 320);
	// Left column up to the middle, the right one after it.
	EXPECT_EQ(menu.findItem(2, 2 + L()), 1);
	EXPECT_EQ(menu.findItem(menu._w - 2, 2 + L()), 16);
	// The empty last cell of the right column is no entry.
	EXPECT_EQ(menu.findItem(menu._w - 2, 2 + 14 * L()), -1);
}

TEST_F(PopUpTest, HoveringTheEmptyLastCellKeepsTheSelection) {
	fill(29);
	popUp->setSelected(5);
	const int result = runMenu(0, 0, [&](Scripted<PopUpDialog> &menu, int tick) {
		if (tick == 1) {
			ASSERT_TRUE(menu.isTwoColumns());
			menu.handleMouseMoved(menu._w - 2, 2 + 14 * L() + 1, 0);
			EXPECT_EQ(menu.getSelection(), 5);
			menu.handleMouseMoved(menu._w - 2, 2 + 3 * L() + 1, 0);
			EXPECT_EQ(menu.getSelection(), 18);
			menu.handleKeyDown(27, 27, 0);
		}
	});
	EXPECT_EQ(result, -1);
}

TEST_F(PopUpTest, AQuickClickLeavesTheMenuOpenAndTheNextReleasePicks) {
	fill(4);
	popUp->setSelected(0);
	host.open();
	host.commands.clear();

	// The press on the field and its release at once, then a click on entry 2.
	const int fx = popUp->getAbsX() + 100, fy = popUp->getAbsY() + 4;
	sys->pushEvent(mouseEvent(OSystem::kEventLButtonUp, fx, fy));
	const int menuX = popUp->getAbsX() + 60 + 10;
	const int menuY = popUp->getAbsY() + 2 * L() + 5;
	click(*sys, menuX, menuY);
	popUp->handleMouseDown(fx - popUp->getAbsX(), fy - popUp->getAbsY(), 1, 1);

	EXPECT_EQ(popUp->getSelected(), 2);
	EXPECT_EQ(host.commands, (std::vector<uint32>{GUI::kPopUpItemSelectedCmd, 102}));
}

TEST_F(PopUpTest, ASlowReleaseOrOneFarFromThePressPicksAtOnce) {
	fill(4);
	popUp->setSelected(1);
	const int cx = popUp->getAbsX() + 100, cy = popUp->getAbsY() + 4;
	struct Case {
		int dx, dy;
		uint32 delay;
		bool closes;
	};
	const Case cases[] = {{0, 0, 0, false}, {2, 2, 300, false}, {3, 1, 0, true}, {0, 0, 310, true}};
	for (const Case &c : cases) {
		bool closedAtRelease = false;
		const int result = runMenu(cx, cy, [&](Scripted<PopUpDialog> &menu, int tick) {
			// Tick 0 comes before the loop's first 10 ms wait.
			if (tick == 0) {
				sys->advanceMillis(c.delay);
				menu.handleMouseUp(cx + c.dx - menu._x, cy + c.dy - menu._y, 1, 1);
				closedAtRelease = !menu.isVisible();
				if (!closedAtRelease)
					menu.handleKeyDown(27, 27, 0);
			}
		});
		EXPECT_EQ(closedAtRelease, c.closes) << c.dx << "," << c.dy << " after " << c.delay;
		EXPECT_EQ(result, c.closes ? 1 : -1);
	}
}

TEST_F(PopUpTest, KeysMoveOverSeparatorsAndCloseTheMenu) {
	fill(5, 2);
	struct Case {
		int start;
		std::vector<int> keys;
		int result;
	};
	const Case cases[] = {
		{1, {274}, 3},           // down skips the separator
		{3, {273}, 1},           // up skips it too
		{-1, {274}, 0},          // down from nothing: the first entry
		{-1, {273}, 4},          // up from nothing: the last entry
		{4, {274, 274}, 4},      // no wrap at the end
		{0, {273}, 0},           // nor at the top
		{4, {278}, 0},           // Home
		{0, {279}, 4},           // End
		{0, {27}, -1},           // Escape
	};
	for (const Case &c : cases) {
		popUp->setSelected(c.start);
		const int result = runMenu(0, 0, [&](Scripted<PopUpDialog> &menu, int tick) {
			if (tick == 1) {
				for (int key : c.keys) {
					if (menu.isVisible())
						menu.handleKeyDown(0, key, 0);
				}
				if (menu.isVisible())
					menu.handleKeyDown(13, 13, 0);
			}
		});
		EXPECT_EQ(result, c.result) << "start " << c.start;
	}
}

TEST_F(PopUpTest, HomeSelectsAFirstEntryThatIsASeparator) {
	fill(3, 0);
	popUp->setSelected(2);
	const int result = runMenu(0, 0, [&](Scripted<PopUpDialog> &menu, int tick) {
		if (tick == 1) {
			menu.handleKeyDown(0, 278, 0);
			EXPECT_EQ(menu.getSelection(), 0);
			menu.handleKeyDown(10, 10, 0);
		}
	});
	EXPECT_EQ(result, 0);
}

TEST_F(PopUpTest, TheWheelMovesTheSelection) {
	fill(4);
	popUp->setSelected(1);
	const int result = runMenu(0, 0, [&](Scripted<PopUpDialog> &menu, int tick) {
		if (tick == 1) {
			menu.handleMouseWheel(0, 0, 1);
			menu.handleMouseWheel(0, 0, 1);
			menu.handleMouseWheel(0, 0, -1);
			menu.handleKeyDown(13, 13, 0);
		}
	});
	EXPECT_EQ(result, 2);
}

TEST_F(PopUpTest, EscapeOrPickingTheSameEntrySendsNothing) {
	fill(3);
	popUp->setSelected(1);
	host.open();
	host.commands.clear();

	// Escape in the menu.
	sys->pushKey(27, 27);
	popUp->handleMouseDown(100, 4, 1, 1);
	EXPECT_EQ(popUp->getSelected(), 1);

	// Return on the entry that was already selected.
	sys->pushKey(13, 13);
	popUp->handleMouseDown(100, 4, 1, 1);
	EXPECT_EQ(popUp->getSelected(), 1);
	EXPECT_TRUE(host.commands.empty());

	// A disabled pop-up does not open.
	sys->events.clear();
	popUp->_flags &= ~GUI::kWidgetEnabled;
	sys->pushKey(274, 0);
	sys->pushKey(13, 13);
	popUp->handleMouseDown(100, 4, 1, 1);
	EXPECT_EQ(sys->events.size(), 4u);
	sys->events.clear();
}

TEST_F(GuiFixture, PopUpShowsTheSelectedEntryAndTheMenuHighlightsIt) {
	ScriptedDialog d(10, 30, 300, 180);
	PopUpWidget *popUp = new PopUpWidget(&d, 5, 20, 280, g_gui.getFontHeight() + 2, "Mode: ", 60);
	popUp->appendEntry("First", 1);
	popUp->appendEntry("Second", 2);
	popUp->setSelected(1);
	runAndCheck(d, [&] {
		const OverlayColor text = rgb(32, 160, 32);
		// Some pixel of the field's text is in the text colour.
		bool found = false;
		for (int x = popUp->getAbsX() + 62; x < popUp->getAbsX() + 100; x++)
			for (int y = popUp->getAbsY() + 3; y < popUp->getAbsY() + 13; y++)
				found = found || pixel(x, y) == text;
		EXPECT_TRUE(found);

		Scripted<PopUpDialog> menu(popUp, 0, 0);
		menu.onTick = [&](int tick) {
			if (tick == 1) {
				// The selected row is filled with the highlight colour.
				EXPECT_EQ(pixel(menu._x + 2, menu._y + 1 * (g_gui.getFontHeight() + 2) + 2), rgb(0, 255, 0));
				menu.handleKeyDown(27, 27, 0);
			}
		};
		menu.runModal();
	});
}

} // End of anonymous namespace
