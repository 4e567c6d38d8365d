// The chooser: layout, the choose button's state, double clicks, Cancel and Escape,
// and an edit of an entry that does not choose.
#include "gui/chooser.h"

#include "gui/ListWidget.h"
#include "gui_fixture.h"
#include "launcher_support.h"

namespace {

using GuiTest::GuiFixture;
using LauncherTest::Scripted;
using LauncherTest::click;
using LauncherTest::clickWidget;

// A chooser with three fixed entries. The tests send it real clicks and keys through the GUI loop,
// and run() spreads them over ticks so that each step sees the effect of the one before.
class Chooser : public Scripted<GUI::ChooserDialog> {
public:
	Chooser() : Scripted<GUI::ChooserDialog>("Pick the game:", "Choose", 140) {
		Common::StringList entries;
		for (const char *e : {"First game", "Second game", "Third game"})
			entries.push_back(e);
		setList(entries);
	}
	GUI::ListWidget *list() const { return _list; }
	GUI::ButtonWidget *chooseButton() const { return _chooseButton; }
	GUI::Widget *cancelButton() const {
		// The dialog has two buttons, so the one that is not the choose button is Cancel.
		for (GUI::Widget *w = _firstWidget; w; w = w->_next)
			if (w->_type == GUI::kButtonWidget && w != _chooseButton)
				return w;
		return nullptr;
	}
	// A point of row i of the list, on the overlay.
	void clickRow(TestSupport::RecordingSystem &sys, int row, int times = 1) const {
		// A row is the font height plus 2 pixels. The 1 steps over the list's top edge and the 4
		// lands inside the row, not on its border.
		const int lh = g_gui.getFontHeight() + 2;
		for (int i = 0; i < times; i++)
			click(sys, _list->getAbsX() + 20, _list->getAbsY() + 1 + row * lh + 4);
	}
	// Runs the steps, one per tick from tick 1 on; closes after the last with -2.
	int run(const std::vector<std::function<void()>> &steps) {
		// Tick 1 runs steps[0]. The run ends more than five ticks after the last step, so its
		// events can still be handled: with two steps, at tick 8. The -2 differs from a row number
		// and from the -1 of a cancel.
		onTick = [this, steps](int tick) {
			if (tick >= 1 && tick <= (int)steps.size())
				steps[tick - 1]();
			else if (tick > (int)steps.size() + 5) {
				setResult(-2);
				close();
			}
		};
		return runModal();
	}
};

class ChooserTest : public GuiFixture {};

TEST_F(ChooserTest, OnA320x200ScreenTheDialogIs304By140At8_30) {
	sys->initSize(320, 200, 1);
	GUI::ChooserDialog d("Title", "Choose", 140);
	EXPECT_EQ(d._x, 8);
	EXPECT_EQ(d._y, 30);
	EXPECT_EQ(d._w, 304);
	EXPECT_EQ(d._h, 140);

	sys->initSize(320, 240, 1);
	GUI::ChooserDialog tall("Title", "Choose", 140);
	// The height grows with the screen: 140 * 240 / 200 = 168, centred at (240 - 168) / 2 = 36.
	EXPECT_EQ(tall._h, 140 * 240 / 200);
	EXPECT_EQ(tall._y, (240 - 168) / 2);
}

TEST_F(ChooserTest, ADoubleClickChoosesAtOnce) {
	Chooser d;
	// Both clicks fall in one tick on row 1, and the result is that row's number.
	EXPECT_EQ(d.run({[&] { d.clickRow(*sys, 1, 2); }}), 1);
}

TEST_F(ChooserTest, TheChooseButtonFollowsTheSelection) {
	Chooser d;
	// Each flag starts at the opposite of what is expected, so a step that did not run makes the
	// test fail.
	bool enabledAtStart = true, enabledAfterPick = false, enabledAfterEmpty = true;
	const int result = d.run({
		[&] {
			enabledAtStart = d.chooseButton()->isEnabled();
			// If the disabled button reacted, the dialog would close here and the later steps
			// would not run.
			clickWidget(*sys, d.chooseButton()); // does nothing
			d.clickRow(*sys, 2);
		},
		[&] {
			enabledAfterPick = d.chooseButton()->isEnabled();
			// Row 8 lies past the three entries but still within the list, so the list itself gets
			// the click.
			d.clickRow(*sys, 8); // below the entries: clears the selection
		},
		[&] {
			enabledAfterEmpty = d.chooseButton()->isEnabled();
			d.clickRow(*sys, 0);
		},
		[&] { clickWidget(*sys, d.chooseButton()); },
	});
	EXPECT_FALSE(enabledAtStart);
	EXPECT_TRUE(enabledAfterPick);
	EXPECT_FALSE(enabledAfterEmpty);
	EXPECT_EQ(result, 0);
}

TEST_F(ChooserTest, CancelAndEscapeGiveMinusOne) {
	{
		Chooser d;
		// A row is picked first, so -1 shows that cancelling drops the selection instead of
		// returning 1.
		EXPECT_EQ(d.run({[&] { d.clickRow(*sys, 1); }, [&] { clickWidget(*sys, d.cancelButton()); }}), -1);
	}
	{
		Chooser d;
		EXPECT_EQ(d.run({[&] { d.clickRow(*sys, 1); }, [&] { sys->pushKey(27, 27); }}), -1);
	}
}

TEST_F(ChooserTest, ReturnEditsTheEntryWithoutChoosingIt) {
	Chooser d;
	bool editing = false;
	int stillOpen = 0;
	// The first Return opens the row for editing and the second ends the edit. Neither may close
	// the dialog, and the choose button then returns row 2 with its new text.
	const int result = d.run({
		[&] { d.clickRow(*sys, 2); },
		[&] { sys->pushKey(13, 13); },
		[&] {
			// Read before the typing, while the edit begun in the step before is still open.
			editing = d.list()->isEditing();
			LauncherTest::typeText(*sys, " X");
			sys->pushKey(13, 13);
		},
		[&] { stillOpen = d.isVisible(); },
		[&] { clickWidget(*sys, d.chooseButton()); },
	});
	EXPECT_TRUE(editing);
	EXPECT_TRUE(stillOpen);
	EXPECT_EQ(result, 2);
	EXPECT_EQ(std::string(d.list()->getList()[2].c_str()), "Third game X");
}

TEST_F(ChooserTest, ANewListDisablesTheChooseButtonAgain) {
	Chooser d;
	d.run({[&] { d.clickRow(*sys, 0); }, [&] { clickWidget(*sys, d.chooseButton()); }});
	// The button keeps its state after the dialog closes, so the change below must come from
	// setList().
	ASSERT_TRUE(d.chooseButton()->isEnabled());
	Common::StringList other;
	other.push_back("Only");
	d.setList(other);
	EXPECT_FALSE(d.chooseButton()->isEnabled());
	// The old row number would point into a list that no longer exists, so the selection is
	// cleared to -1.
	EXPECT_EQ(d.list()->getSelected(), -1);
}

} // End of anonymous namespace
