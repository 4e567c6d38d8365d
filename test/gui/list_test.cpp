// The list widget: numbering, mouse selection and double clicks, keys, type-ahead,
// editing an entry in place, scrolling and drawing.
#include "gui/ListWidget.h"

#include "gui/ScrollBarWidget.h"
#include "gui_fixture.h"

#include <cstdio>

namespace {

using GUI::ListWidget;
using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;

using namespace GuiTest::Keys;

Common::StringList makeList(std::initializer_list<const char *> entries) {
	Common::StringList list;
	for (const char *e : entries)
		list.push_back(e);
	return list;
}

// Each entry carries its zero-based index, so with numbered(40) row 35 reads "item 35".
Common::StringList numbered(int count) {
	Common::StringList list;
	for (int i = 0; i < count; i++) {
		char buf[16];
		snprintf(buf, sizeof(buf), "item %02d", i);
		list.push_back(buf);
	}
	return list;
}

// A list of ten rows in an open host dialog; the host records the commands.
class ListTest : public GuiFixture {
protected:
	ScriptedDialog host{10, 10, 300, 200};
	ListWidget *list = nullptr;

	void SetUp() override {
		GuiFixture::SetUp();
		// Ten rows of 12 pixels plus one pixel of border above and below give 122. The tests of
		// paging and scrolling rely on exactly ten entries per page.
		list = new ListWidget(&host, 10, 20, 200, 10 * lh() + 2);
		host.open();
	}
	void TearDown() override {
		// Some tests close the host themselves, for example with Escape.
		if (host.isVisible())
			host.close();
	}
	int lh() const { return g_gui.getFontHeight() + 2; }
	void focusList() {
		// A press on the list (it retains the focus) without changing the selection.
		const int sel = list->getSelected();
		// One pixel down is the first row, so this press selects row 0, and the old selection is
		// put back afterwards. The commands sent on the way are dropped so that a test sees only
		// its own.
		host.handleMouseDown(list->_x + 5, list->_y + 1, 1, 1);
		host.handleMouseUp(list->_x + 5, list->_y + 1, 1, 1);
		if (list->getSelected() != sel)
			list->setSelected(sel);
		host.commands.clear();
	}
	// Sends a press and its release, and returns what the press gave. The release matters for
	// Return: without it, the next Return counts as held down and activates an entry instead of
	// editing it.
	bool key(int keycode, uint16 ascii = 0) {
		const bool handled = list->handleKeyDown(ascii, keycode, 0);
		list->handleKeyUp(ascii, keycode, 0);
		return handled;
	}
	// "Lsch 3", "LIac 1", ... for the host's commands.
	std::vector<std::string> sent() const {
		std::vector<std::string> out;
		// The host records a command and its data as two neighbouring values. The command is four
		// characters packed into 32 bits, highest byte first. The cast to int turns the unsigned
		// data 0xFFFFFFFF back into -1.
		for (size_t i = 0; i + 1 < host.commands.size(); i += 2) {
			const uint32 c = host.commands[i];
			std::string name;
			for (int s = 24; s >= 0; s -= 8)
				name += (char)((c >> s) & 0xFF);
			out.push_back(name + " " + std::to_string((int)host.commands[i + 1]));
		}
		return out;
	}
	// A point three pixels into a row, counted from the top of the list: rowY(2) is 1 + 24 + 3 =
	// 28.
	int rowY(int row) const { return 1 + row * lh() + 3; }
};

TEST_F(ListTest, ConstructionLeavesRoomForItsScrollBar) {
	// The width passed in covers both parts: 200 minus 9 for the scroll bar, or minus 15 for the
	// big one further down. The bar begins right where the list ends.
	EXPECT_EQ(list->_w, 191);
	EXPECT_EQ(list->_flags, 0x2A1);
	EXPECT_EQ(list->_type, GUI::kListWidget);
	EXPECT_EQ(list->getEntriesPerPage(), 10);
	EXPECT_EQ(list->getSelected(), -1);
	GUI::ScrollBarWidget *bar = list->getScrollBar();
	EXPECT_EQ(bar->_x, 10 + 191);
	EXPECT_EQ(bar->_w, 9);
	EXPECT_EQ(bar->_h, list->_h);
	EXPECT_EQ(bar->_boss, &host);

	ScriptedDialog other(0, 0, 300, 200);
	ListWidget *big = new ListWidget(&other, 0, 0, 200, 100, GUI::kBigWidgetSize);
	EXPECT_EQ(big->_w, 185);
	EXPECT_EQ(big->getScrollBar()->_w, 15);
}

TEST_F(ListTest, NumbersMoveTheTextColumnByTheWidestNumber) {
	list->setList(numbered(12));
	list->setSelected(0);
	struct Case {
		int mode;
		const char *widest;
	};
	// With twelve entries the last number is 12 when counting from one and 11 when counting from
	// zero. The text starts two pixels after that number, or at two when numbering is off.
	const Case cases[] = {{GUI::kListNumberingOne, "12. "}, {GUI::kListNumberingZero, "11. "},
	                      {GUI::kListNumberingOff, ""}};
	for (const Case &c : cases) {
		list->setNumberingMode(c.mode);
		EXPECT_EQ(list->getEditRect().left, 2 + g_gui.getStringWidth(c.widest)) << c.mode;
	}
	// A single-digit count is still formatted two places wide.
	list->setList(numbered(3));
	list->setNumberingMode(GUI::kListNumberingOne);
	EXPECT_EQ(list->getEditRect().left, 2 + g_gui.getStringWidth(" 3. "));
}

TEST_F(ListTest, PressesSelectAndAPressBelowTheEntriesClearsTheSelection) {
	list->setList(numbered(4));
	list->handleMouseDown(5, rowY(2), 1, 1);
	list->handleMouseDown(5, rowY(2), 1, 1); // the same entry again: no command
	list->handleMouseDown(5, 0, 1, 1);       // y 0 still hits the first row
	list->handleMouseDown(5, rowY(7), 1, 1);
	// Four presses give three commands, because pressing the selected entry changes nothing. Row 7
	// lies below the four entries and counts as no entry.
	EXPECT_EQ(sent(), (std::vector<std::string>{"Lsch 2", "Lsch 0", "Lsch -1"}));
	EXPECT_EQ(list->getSelected(), -1);

	list->_flags &= ~GUI::kWidgetEnabled;
	list->handleMouseDown(5, rowY(1), 1, 1);
	EXPECT_EQ(list->getSelected(), -1);
}

TEST_F(ListTest, DoubleClicksActivateOnlyOverTheSelectedEntry) {
	list->setList(numbered(4));
	list->handleMouseDown(5, rowY(1), 1, 1);
	list->handleMouseUp(5, rowY(1), 1, 1);
	// The last argument is the number of clicks. The double click is reported on the second
	// release, after the first press has already selected the entry.
	list->handleMouseDown(5, rowY(1), 1, 2);
	list->handleMouseUp(5, rowY(1), 1, 2);
	EXPECT_EQ(sent(), (std::vector<std::string>{"Lsch 1", "LIdb 1"}));

	host.commands.clear();
	// Row 6 is empty, so the first press clears the selection and the double click has nothing to
	// activate.
	list->handleMouseDown(5, rowY(6), 1, 1);
	list->handleMouseUp(5, rowY(6), 1, 1);
	list->handleMouseDown(5, rowY(6), 1, 2);
	list->handleMouseUp(5, rowY(6), 1, 2);
	EXPECT_EQ(sent(), (std::vector<std::string>{"Lsch -1"}));
}

TEST_F(ListTest, ArrowAndPageKeysMoveTheSelection) {
	struct Case {
		int entries;
		int start;
		int keycode;
		int expected;
	};
	// A page moves by one entry less than the ten that fit: 20 becomes 11 and 5 becomes 14. Moves
	// stop at the ends, so 25 plus a page gives 29. With no selection, Down and Page Up go to the
	// first entry, and an empty list stays at -1.
	const Case cases[] = {
		{5, 2, kUp, 1},         {5, 0, kUp, 0},          {5, 2, kDown, 3},        {5, 4, kDown, 4},
		{5, -1, kDown, 0},      {30, 20, kPageUp, 11},   {30, 5, kPageUp, 0},     {3, -1, kPageUp, 0},
		{30, 5, kPageDown, 14}, {3, 0, kPageDown, 2},    {30, 25, kPageDown, 29}, {30, 9, kHome, 0},
		{30, 9, kEnd, 29},      {0, -1, kHome, -1},      {0, -1, kPageUp, -1},    {0, -1, kEnd, -1},
		{0, -1, kPageDown, -1}, {0, -1, kDown, -1},
	};
	for (const Case &c : cases) {
		list->setList(numbered(c.entries));
		// setList() has already cleared the selection, so a start of -1 needs no call.
		if (c.start >= 0)
			list->setSelected(c.start);
		host.commands.clear();
		// The key counts as handled even if the selection cannot move, so it does not go on to the
		// dialog.
		EXPECT_TRUE(key(c.keycode));
		EXPECT_EQ(list->getSelected(), c.expected) << c.entries << " " << c.start << " " << c.keycode;
		// A command is sent only for a real change; a key pressed at either end stays silent.
		if (c.expected != c.start) {
			EXPECT_EQ(sent(), std::vector<std::string>{"Lsch " + std::to_string(c.expected)});
		} else {
			EXPECT_TRUE(sent().empty());
		}
		// The selection stays in view.
		if (c.expected >= 0) {
			EXPECT_GE(c.expected, list->getCurrentPos());
			EXPECT_LT(c.expected, list->getCurrentPos() + list->getEntriesPerPage());
		}
	}
}

TEST_F(ListTest, UnknownKeysAreLeftToTheDialog) {
	list->setList(numbered(3));
	EXPECT_FALSE(key(282));
	EXPECT_FALSE(key(kEscape, 27));
	// Escape closes the dialog through the base.
	host.handleKeyDown(27, kEscape, 0);
	EXPECT_FALSE(host.isVisible());
	EXPECT_EQ(host.getResult(), -1);
}

TEST_F(ListTest, ReturnActivatesANonEditableListAndNothingWithoutSelection) {
	list->setEditable(false);
	list->setList(numbered(3));
	// Without a selection Return is still taken by the list, but no command follows.
	EXPECT_TRUE(key(kReturn, 13));
	EXPECT_TRUE(sent().empty());
	list->setSelected(1);
	host.commands.clear();
	EXPECT_TRUE(key(kReturn, 13));
	EXPECT_TRUE(key(kEnter, 10));
	EXPECT_EQ(sent(), (std::vector<std::string>{"LIac 1", "LIac 1"}));
	EXPECT_FALSE(list->isEditing());
}

TEST_F(ListTest, EditingAnEntryStoresOnReturnAndDropsOnEscape) {
	list->setList(makeList({"alpha", "beta", "gamma"}));
	list->setSelected(1);
	focusList();
	sys->log.clear();

	EXPECT_TRUE(key(kReturn, 13));
	ASSERT_TRUE(list->isEditing());
	EXPECT_EQ(std::string(list->getEditString().c_str()), "beta");
	// Starting an edit switches this platform feature on, and ending it, by whatever route, has to
	// switch it off again.
	EXPECT_EQ(sys->log, std::vector<std::string>{"setFeatureState 2 1"});
	// The caret starts behind the existing text, so the letters are added at its end: "beta"
	// becomes "betaware".
	for (char c : std::string("ware"))
		key((byte)c, (byte)c);
	EXPECT_TRUE(key(kReturn, 13));
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(std::string(list->getList()[1].c_str()), "betaware");
	EXPECT_EQ(sent(), std::vector<std::string>{"LIac 1"});
	EXPECT_EQ(sys->log.back(), "setFeatureState 2 0");

	// Escape keeps the old text, and the dialog stays open.
	host.commands.clear();
	key(kReturn, 13);
	key('x', 'x');
	// The list takes this Escape for itself. If it returned false, the dialog would treat the key
	// as its own and close.
	EXPECT_TRUE(key(kEscape, 27));
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(std::string(list->getList()[1].c_str()), "betaware");
	EXPECT_TRUE(sent().empty());
	EXPECT_TRUE(host.isVisible());
}

TEST_F(ListTest, AReturnHeldDownActivatesInsteadOfEditingAgain) {
	list->setList(makeList({"alpha", "beta"}));
	list->setSelected(0);
	host.commands.clear();
	// No release between the two presses, as with key repeat.
	list->handleKeyDown(13, kReturn, 0);
	ASSERT_TRUE(list->isEditing());
	list->handleKeyDown(13, kReturn, 0); // ends the edit
	list->handleKeyDown(13, kReturn, 0); // held: activates
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(sent(), (std::vector<std::string>{"LIac 0", "LIac 0"}));
	list->handleKeyUp(13, kReturn, 0);
	list->handleKeyDown(13, kReturn, 0);
	EXPECT_TRUE(list->isEditing());
}

TEST_F(ListTest, AnEditEndsWithoutStoringWhenTheSelectionOrFocusOrListChanges) {
	list->setList(makeList({"alpha", "beta", "gamma"}));
	list->setSelected(0);
	focusList();

	key(kReturn, 13);
	key('!', '!');
	// Selects row 2 while row 0 is being edited. The edit is dropped, and the next Return
	// therefore edits "gamma".
	list->handleMouseDown(5, rowY(2), 1, 1);
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(std::string(list->getList()[0].c_str()), "alpha");

	key(kReturn, 13);
	key('!', '!');
	host.releaseFocus();
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(std::string(list->getList()[2].c_str()), "gamma");

	list->setSelected(1);
	key(kReturn, 13);
	ASSERT_TRUE(list->isEditing());
	list->setSelected(0);
	EXPECT_FALSE(list->isEditing());
	key(kReturn, 13);
	ASSERT_TRUE(list->isEditing());
	// The edited row no longer exists in the new list, so the edit has to end before the entries
	// are replaced.
	list->setList(makeList({"x"}));
	EXPECT_FALSE(list->isEditing());
	EXPECT_EQ(list->getSelected(), -1);
	EXPECT_EQ(sys->log.back(), "setFeatureState 2 0");
}

TEST_F(ListTest, EditingAVeryLongEntryKeepsWithinTheEntry) {
	const std::string longEntry(3000, 'q');
	Common::StringList entries;
	entries.push_back(longEntry.c_str());
	entries.push_back("short");
	list->setList(entries);
	list->setSelected(0);
	key(kReturn, 13);
	ASSERT_TRUE(list->isEditing());
	for (int i = 0; i < 600; i++)
		list->handleKeyDown('w', 'w', 0);
	// Home moves the caret to the start, where the delete key removes one "q". That leaves 3000 +
	// 600 - 1 characters, and the neighbouring entry must stay as it was.
	list->handleKeyDown(0, kHome, 0);
	list->handleKeyDown(0, 127, 0);
	list->handleKeyDown(13, kReturn, 0);
	EXPECT_EQ(list->getList()[0].size(), 3000 + 600 - 1);
	EXPECT_EQ(std::string(list->getList()[1].c_str()), "short");
}

TEST_F(ListTest, TypeAheadFindsTheFirstEntryThatStartsWithOrFollowsTheTypedText) {
	// The search relies on sorted entries, ignoring case. The expected rows count from zero in
	// this order.
	const Common::StringList sorted = makeList({"Apple", "apricot", "Banana", "blueberry", "Cherry", "date"});
	struct Case {
		const char *typed;
		uint32 pause; // before each character after the first
		int expected;
	};
	const Case cases[] = {
		{"ap", 0, 0},     // both letters within 300 ms: "ap..." of any case
		{"apr", 0, 1},
		{"bl", 0, 3},
		{"b", 0, 2},
		{"bx", 0, 4},     // nothing starts with "bx": the first entry after it
		{"dz", 0, 5},     // past the end: the entry sharing the longest start
		{"zz", 0, -1},    // sharing nothing and sorting last: no selection made
		{"ab", 400, 2},   // a pause: "b" alone
		{"c", 0, 4},
	};
	for (const Case &c : cases) {
		list->setList(sorted);
		for (const char *p = c.typed; *p; p++) {
			// A pause of 0 stands for 50 ms, well within the limit for joining letters. With 400
			// ms, "ab" first selects Apple, then starts over with "b" and ends on Banana.
			if (p != c.typed)
				sys->advanceMillis(c.pause ? c.pause : 50);
			EXPECT_TRUE(key((byte)*p, (byte)*p));
		}
		EXPECT_EQ(list->getSelected(), c.expected) << c.typed;
		// Ends the typed text, so the next case does not continue it.
		sys->advanceMillis(1000);
	}
}

TEST_F(ListTest, TypeAheadWithoutAnyMatchKeepsTheSelection) {
	list->setList(makeList({"one", "two"}));
	list->setSelected(1);
	host.commands.clear();
	sys->advanceMillis(1000);
	EXPECT_TRUE(key('!', '!')); // every entry sorts after it: the first one
	EXPECT_EQ(list->getSelected(), 0);
	sys->advanceMillis(1000);
	EXPECT_TRUE(key('z', 'z')); // shares nothing with any entry
	EXPECT_EQ(list->getSelected(), 0);
	// The second key moved nothing, so the only command comes from the first.
	EXPECT_EQ(sent(), std::vector<std::string>{"Lsch 0"});
}

TEST_F(ListTest, SetListScrollsBackAndClearsTheSelection) {
	list->setList(numbered(40));
	list->setSelected(35);
	EXPECT_EQ(list->getCurrentPos(), 30);
	list->setList(numbered(20));
	// The old position of 30 is cut to the last index of the new list, 19, and not to the last
	// full page, which would be 10.
	EXPECT_EQ(list->getCurrentPos(), 19);
	EXPECT_EQ(list->getSelected(), -1);
	list->setList(Common::StringList());
	EXPECT_EQ(list->getCurrentPos(), 0);
}

TEST_F(ListTest, SetSelectedCentresTheSelectionWherePossible) {
	list->setList(numbered(40));
	struct Case {
		int item, pos;
	};
	// Half a page is kept above the selection: 20 - 5 = 15. Near the ends the view stops at 0 or
	// at 40 - 10 = 30, and no selection scrolls to the top.
	const Case cases[] = {{20, 15}, {2, 0}, {39, 30}, {-1, 0}};
	for (const Case &c : cases) {
		list->setSelected(c.item);
		EXPECT_EQ(list->getCurrentPos(), c.pos) << c.item;
		EXPECT_EQ(list->getScrollBar()->_currentPos, c.pos);
	}
	// With 40 entries, 40 is the first index past the end. The assertion ends the process, so the
	// call runs in a child process.
	EXPECT_DEATH(list->setSelected(40), "item >= -1 && item < \\(int\\)_list.size\\(\\)");
}

TEST_F(ListTest, ScrollToAndTheWheelMoveTheView) {
	list->setList(numbered(40));
	list->scrollTo(100);
	// As in setList(), the limit is the last index, so a scroll may leave a single entry in view.
	EXPECT_EQ(list->getCurrentPos(), 39);
	list->scrollTo(-5);
	EXPECT_EQ(list->getCurrentPos(), 0);
	list->scrollTo(7);
	EXPECT_EQ(list->getScrollBar()->_currentPos, 7);

	list->handleMouseWheel(0, 0, 1);
	EXPECT_EQ(list->getCurrentPos(), 8);
	list->handleMouseWheel(0, 0, -1);
	list->handleMouseWheel(0, 0, -1);
	EXPECT_EQ(list->getCurrentPos(), 6);
	// The row found includes the scroll position: the top row now shows entry 6.
	EXPECT_EQ(list->findItem(0, rowY(0)), 6);
}

TEST_F(GuiFixture, TheSelectedRowIsFilledWithFocusAndFramedWithout) {
	ScriptedDialog d(10, 10, 300, 200);
	ListWidget *list = new ListWidget(&d, 10, 20, 200, 122);
	list->setList(numbered(5));
	list->setNumberingMode(GUI::kListNumberingOff);
	list->setSelected(1);
	const int lh = g_gui.getFontHeight() + 2;
	// Overlay line of the selected row: 10 for the dialog, 20 for the list, 1 for the border and
	// 12 for the row above, 43 in all. The pixels are read 150 to the right, past the end of the
	// short text.
	const int barTop = 10 + 20 + 1 + lh;
	d.onTick = [&](int tick) {
		const OverlayColor hi = rgb(0, 255, 0);
		if (tick == 1) {
			// The list wants the focus, so it got it when the dialog opened.
			EXPECT_TRUE(d.hasFocus(list));
			EXPECT_EQ(pixel(10 + 10 + 150, barTop + 1), hi);
			d.releaseFocus();
			// The list is drawn again without the focus, and the result is read on the next tick.
			list->draw();
		} else if (tick == 2) {
			EXPECT_EQ(pixel(10 + 10 + 150, barTop), hi);     // the frame's top
			EXPECT_NE(pixel(10 + 10 + 150, barTop + 1), hi); // open inside
			d.close();
		}
	};
	d.runModal();
}

} // End of anonymous namespace
