// Dialogs: initial focus, hot keys and Escape, press, drag and release, the wheel, mouse
// tracking, idle ticks, commands and the standard widget creators.
#include "gui/dialog.h"
#include "gui/PopUpWidget.h"

#include "gui_fixture.h"

namespace {

using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;
using GuiTest::SpyWidget;

// Handlers are called directly on an open dialog; the GUI is not active, so drawing
// does nothing.
class DialogTest : public GuiFixture {
protected:
	// The handlers called directly take positions relative to the dialog, so its place at (40, 30)
	// does not enter the numbers in those tests. Events pushed through the platform use overlay
	// positions instead.
	ScriptedDialog d{40, 30, 200, 150};
	void TearDown() override {
		// Many tests end with the dialog open, others close it themselves, hence the check.
		if (d.isVisible())
			d.close();
	}
};

TEST_F(DialogTest, NewestWidgetThatWantsFocusGetsItOnOpen) {
	SpyWidget *first = new SpyWidget(&d, 0, 0, 10, 10, true);
	SpyWidget *second = new SpyWidget(&d, 20, 0, 10, 10, true);
	// The newest widget, but its last argument says it does not want the focus, so the search goes
	// on to the one added before it.
	SpyWidget *third = new SpyWidget(&d, 40, 0, 10, 10, false);
	d.open();
	EXPECT_TRUE(d.hasFocus(second));
	EXPECT_TRUE(second->_hasFocus);
	EXPECT_EQ(second->calls, std::vector<std::string>{"focus"});
	EXPECT_TRUE(first->calls.empty());
	EXPECT_TRUE(third->calls.empty());
	EXPECT_EQ(d.getResult(), 0);
	EXPECT_TRUE(d.isVisible());

	d.close();
	EXPECT_FALSE(second->_hasFocus);
	EXPECT_EQ(second->last(), "unfocus");
	EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogTest, HotKeysClickButtonsInEitherCase) {
	struct Case {
		char hotkey;
		uint16 ascii;
		bool clicks;
	};
	// A letter matches in either case on both sides. In the last case a button without a hot key
	// meets a key without a character: two zeros must not count as a match.
	const Case cases[] = {{'S', 's', true}, {'S', 'S', true}, {'s', 'S', true}, {'s', 't', false}, {0, 0, false}};
	for (const Case &c : cases) {
		ScriptedDialog dlg(0, 0, 200, 100);
		dlg.addButton(&dlg, 10, 10, "Save", GUI::fourCC("save"), c.hotkey, GUI::kNormalWidgetSize);
		dlg.open();
		dlg.handleKeyDown(c.ascii, c.ascii ? c.ascii : 282, 0);
		// The dialog records a command as two entries, code and data, so one click gives 2. Each
		// case has its own dialog and starts with an empty list.
		EXPECT_EQ(dlg.commands.size(), c.clicks ? 2u : 0u) << c.hotkey << " " << c.ascii;
		if (c.clicks) {
			EXPECT_EQ(dlg.commands[0], GUI::fourCC("save"));
			EXPECT_EQ(dlg.commands[1], 0u);
		}
		dlg.close();
	}
}

TEST_F(DialogTest, DisabledButtonSwallowsItsHotKey) {
	GUI::ButtonWidget *b = d.addButton(&d, 10, 10, "Esc", GUI::fourCC("escp"), 27, GUI::kNormalWidgetSize);
	// The button still matches the key but sends nothing, and the key goes no further. Escape
	// therefore does not close this dialog while its button is disabled.
	b->_flags &= ~GUI::kWidgetEnabled;
	d.open();
	d.handleKeyDown(27, 27, 0);
	EXPECT_TRUE(d.commands.empty());
	EXPECT_TRUE(d.isVisible()); // Escape was not looked at
}

TEST_F(DialogTest, CheckboxesTakeNoPartInHotKeys) {
	// The creator accepts a hot key, but pressing it sends no command.
	d.addCheckbox(&d, 10, 10, "Subtitles", GUI::fourCC("subt"), 'S', GUI::kNormalWidgetSize);
	d.open();
	d.handleKeyDown('s', 's', 0);
	EXPECT_TRUE(d.commands.empty());
}

TEST_F(DialogTest, EscapeClosesWithMinusOneUnlessTheFocusedWidgetTakesIt) {
	SpyWidget *edit = new SpyWidget(&d, 0, 0, 10, 10, true);
	// The focused widget now reports each key as handled, which keeps Escape from reaching the
	// dialog's own handling.
	edit->handleKeys = true;
	d.open();
	d.handleKeyDown(27, 27, 0);
	EXPECT_TRUE(d.isVisible());
	EXPECT_EQ(edit->last(), "keydown 27 27 0");

	edit->handleKeys = false;
	d.handleKeyUp(0, 27, 0);
	EXPECT_EQ(edit->last(), "keyup 0 27 0");
	// A function key's ascii is 0; Escape still works by its key code.
	d.handleKeyDown(0, 27, 0);
	EXPECT_FALSE(d.isVisible());
	EXPECT_EQ(d.getResult(), -1);
}

TEST_F(DialogTest, RunModalReturnsMinusOneAfterEscape) {
	new SpyWidget(&d, 0, 0, 10, 10, true);
	// Queued before the loop starts, which then finds it waiting.
	sys->pushKey(27, 27);
	EXPECT_EQ(d.runModal(), -1);
	// Opened again: the result starts at 0.
	d.onTick = [&](int) { d.close(); };
	// This run ends through close() without a key. Had opening not reset the result, the -1 of the
	// first run would come back.
	EXPECT_EQ(d.runModal(), 0);
}

TEST_F(DialogTest, PressMovesTheFocusOnlyToWidgetsThatWantIt) {
	SpyWidget *field = new SpyWidget(&d, 0, 0, 50, 20, true);
	SpyWidget *label = new SpyWidget(&d, 0, 30, 50, 20, false);
	SpyWidget *other = new SpyWidget(&d, 0, 60, 50, 20, true);
	d.open();
	EXPECT_TRUE(d.hasFocus(other));

	d.handleMouseDown(5, 35, 1, 1);
	EXPECT_TRUE(d.hasFocus(other));
	// Widgets get positions relative to themselves: y is 35 - 30 = 5. The press arrives even
	// though the label does not take the focus.
	EXPECT_EQ(label->last(), "down 5 5 1 1");

	d.handleMouseDown(7, 8, 1, 2);
	EXPECT_TRUE(d.hasFocus(field));
	EXPECT_EQ(other->last(), "unfocus");
	// The focus comes before the press, so a widget already has it when it handles the click.
	EXPECT_EQ(field->calls, (std::vector<std::string>{"focus", "down 7 8 1 2"}));
}

TEST_F(DialogTest, PressOutsideClearsTheDragAndReleaseDropsTheFocus) {
	SpyWidget *field = new SpyWidget(&d, 0, 0, 50, 20, true);
	d.open();
	d.handleMouseDown(5, 5, 1, 1);
	EXPECT_EQ(d.dragWidget(), field);
	// No widget lies at this point. The press ends the drag but leaves the focus alone; only the
	// release below takes it away.
	d.handleMouseDown(150, 120, 1, 1);
	EXPECT_EQ(d.dragWidget(), nullptr);
	EXPECT_TRUE(d.hasFocus(field));
	d.handleMouseUp(150, 120, 1, 1);
	EXPECT_FALSE(d.hasFocus(field));
	EXPECT_EQ(field->last(), "unfocus");
}

TEST_F(DialogTest, RetainFocusKeepsTheFocusAfterARelease) {
	// Without the retain flag the release would take the focus away, even one inside the widget
	// itself.
	SpyWidget *popup = new SpyWidget(&d, 0, 0, 50, 20, true, GUI::kWidgetEnabled | GUI::kWidgetRetainFocus);
	d.open();
	d.handleMouseDown(5, 5, 1, 1);
	d.handleMouseUp(5, 5, 1, 1);
	EXPECT_TRUE(d.hasFocus(popup));
}

TEST_F(DialogTest, ReleaseGoesToTheWidgetThePressStartedIn) {
	SpyWidget *a = new SpyWidget(&d, 10, 10, 20, 20);
	SpyWidget *b = new SpyWidget(&d, 100, 10, 20, 20);
	d.open();
	d.handleMouseDown(15, 15, 1, 1);
	d.handleMouseUp(105, 12, 1, 1);
	// Still relative to the widget of the press, although the pointer has left it: 105 - 10 = 95
	// and 12 - 10 = 2. Positions beyond the widget's size are normal here.
	EXPECT_EQ(a->last(), "up 95 2 1 1");
	EXPECT_TRUE(b->calls.empty());
	EXPECT_EQ(d.dragWidget(), nullptr);
	d.handleMouseUp(105, 12, 1, 1); // no drag: nobody hears it
	EXPECT_TRUE(b->calls.empty());
}

TEST_F(DialogTest, WheelGoesToTheWidgetUnderThePointerElseTheFocusedOne) {
	SpyWidget *list = new SpyWidget(&d, 0, 0, 50, 50, true);
	SpyWidget *other = new SpyWidget(&d, 100, 0, 50, 50, false);
	d.handleMouseWheel(110, 10, 1); // not open, no focus, no widget there: nothing
	d.open();
	d.handleMouseWheel(110, 10, -1);
	// Unlike presses and moves, the wheel passes the dialog's position on unchanged: the widget
	// starts at x = 100 but hears 110, not 10.
	EXPECT_EQ(other->last(), "wheel 110 10 -1");
	d.handleMouseWheel(180, 100, 1);
	EXPECT_EQ(list->last(), "wheel 180 100 1");
	// With no widget under the pointer and none focused, the wheel event is dropped.
	d.releaseFocus();
	const size_t n = list->calls.size();
	d.handleMouseWheel(180, 100, 1);
	EXPECT_EQ(list->calls.size(), n);
}

TEST_F(DialogTest, MouseMovesEnterLeaveAndTrack) {
	SpyWidget *plain = new SpyWidget(&d, 0, 0, 20, 20);
	SpyWidget *tracker = new SpyWidget(&d, 50, 0, 20, 20, false, GUI::kWidgetEnabled | GUI::kWidgetTrackMouse);
	d.open();
	d.handleMouseMoved(5, 5, 0);
	EXPECT_EQ(plain->calls, std::vector<std::string>{"entered 0"});
	d.handleMouseMoved(55, 6, 0);
	EXPECT_EQ(plain->last(), "left 0");
	// Only a widget with the tracking flag hears moves; the plain one gets just the enter and the
	// leave. Here x is 55 - 50 = 5.
	EXPECT_EQ(tracker->calls, (std::vector<std::string>{"entered 0", "moved 5 6 0"}));
	EXPECT_EQ(d.mouseWidget(), tracker);
	d.handleMouseMoved(150, 100, 0);
	EXPECT_EQ(tracker->last(), "left 0");
	EXPECT_EQ(d.mouseWidget(), nullptr);
}

TEST_F(DialogTest, DraggedWidgetKeepsTheMouse) {
	SpyWidget *slider = new SpyWidget(&d, 0, 0, 20, 20, false, GUI::kWidgetEnabled | GUI::kWidgetTrackMouse);
	new SpyWidget(&d, 50, 0, 20, 20);
	d.open();
	d.handleMouseMoved(5, 5, 0);
	d.handleMouseDown(5, 5, 1, 1);
	d.handleMouseMoved(60, 5, 1);
	// The pointer is over the second widget, but during a drag the move goes to the one pressed,
	// and no leave or enter is sent.
	EXPECT_EQ(slider->last(), "moved 60 5 1");
	EXPECT_EQ(d.mouseWidget(), slider);
}

TEST_F(DialogTest, FocusedTrackingWidgetHearsAMoveTwice) {
	SpyWidget *list = new SpyWidget(&d, 10, 10, 20, 20, true, GUI::kWidgetEnabled | GUI::kWidgetTrackMouse);
	d.open();
	d.handleMouseMoved(15, 15, 0);
	// One call is for having the focus and one for being under the pointer, so a handler must not
	// add up moves as if each came once.
	EXPECT_EQ(list->calls, (std::vector<std::string>{"focus", "entered 0", "moved 5 5 0", "moved 5 5 0"}));
	// Outside: the focused widget still hears the move, relative to itself.
	d.handleMouseMoved(0, 0, 0);
	EXPECT_EQ(list->calls.back(), "moved -10 -10 0");
	// The leave is sent before the focused widget hears the move, so a handler can get a move
	// after it was told the pointer is gone.
	EXPECT_EQ(list->calls[list->calls.size() - 2], "left 0");
}

TEST_F(DialogTest, CloseLeavesTheWidgetUnderThePointer) {
	SpyWidget *w = new SpyWidget(&d, 0, 0, 20, 20);
	d.open();
	d.handleMouseMoved(5, 5, 0);
	d.close();
	// Closing sends the leave itself, as no later mouse move would do it.
	EXPECT_EQ(w->last(), "left 0");
	EXPECT_EQ(d.mouseWidget(), nullptr);
}

TEST_F(DialogTest, IdleTicksOnlyForAFocusedWidgetThatWantsThem) {
	// A tick needs both the focus and the flag. The second widget has the flag but no focus; this
	// one keeps the focus and loses its flag further down.
	SpyWidget *caret = new SpyWidget(&d, 0, 0, 20, 20, true, GUI::kWidgetEnabled | GUI::kWidgetWantsTickle);
	SpyWidget *plain = new SpyWidget(&d, 50, 0, 20, 20, false, GUI::kWidgetEnabled | GUI::kWidgetWantsTickle);
	d.open();
	d.handleIdleTick();
	EXPECT_EQ(caret->last(), "tick");
	EXPECT_TRUE(plain->calls.empty());
	caret->_flags &= ~GUI::kWidgetWantsTickle;
	d.handleIdleTick();
	// Still the "focus" and the one "tick" from before.
	EXPECT_EQ(caret->calls.size(), 2u);
}

TEST_F(DialogTest, CloseCommandClosesOthersAreIgnored) {
	d.open();
	d.handleCommand(nullptr, GUI::fourCC("xxxx"), 0);
	EXPECT_TRUE(d.isVisible());
	d.handleCommand(nullptr, GUI::kCloseCmd, 0);
	EXPECT_FALSE(d.isVisible());
	// The characters of "clos" in ASCII, the first in the highest byte: 63, 6C, 6F, 73.
	EXPECT_EQ(GUI::kCloseCmd, 0x636C6F73u);
}

// A null target and a code of 0 both make sendCommand() do nothing, so a widget may be given code
// 0 when nobody needs to hear from it.
TEST_F(DialogTest, SendersNeedATargetAndACode) {
	GUI::CommandSender sender(nullptr);
	sender.sendCommand(GUI::kCloseCmd, 1); // no target: dropped
	sender.setTarget(&d);
	sender.sendCommand(0, 1); // code 0: dropped
	EXPECT_TRUE(d.commands.empty());
	sender.sendCommand(GUI::fourCC("STRT"), 7);
	EXPECT_EQ(d.commands, (std::vector<uint32>{0x53545254u, 7u}));
}

TEST_F(DialogTest, StandardWidgetSizes) {
	GUI::ButtonWidget *b = d.addButton(&d, 1, 2, "OK", 1, 'o', GUI::kNormalWidgetSize);
	GUI::ButtonWidget *bb = d.addButton(&d, 1, 2, "OK", 1, 'o', GUI::kBigWidgetSize);
	GUI::CheckboxWidget *c = d.addCheckbox(&d, 1, 2, "Sound", 1, 's', GUI::kNormalWidgetSize);
	GUI::CheckboxWidget *cb = d.addCheckbox(&d, 1, 2, "Sound", 1, 's', GUI::kBigWidgetSize);
	GUI::SliderWidget *s = d.addSlider(&d, 1, 2, 1, GUI::kNormalWidgetSize);
	GUI::SliderWidget *sb = d.addSlider(&d, 1, 2, 1, GUI::kBigWidgetSize);
	GUI::PopUpWidget *p = d.addPopUp(&d, 1, 2, 150, "Mode: ", 0, GUI::kNormalWidgetSize);
	// A checkbox is as wide as its box (one font height), its label and 10 pixels. The big size
	// changes only its height.
	const int checkWidth = g_gui.getFontHeight() + g_gui.getStringWidth("Sound") + 10;
	struct Case {
		GUI::Widget *w;
		int width, height;
		uint32 type;
	};
	// Big sizes are one and a half times the normal ones, with halves rounded up: a slider of 85
	// gives 127.5 and so 128.
	const Case cases[] = {
		{b, 72, 16, GUI::kButtonWidget}, {bb, 108, 24, GUI::kButtonWidget},
		{c, checkWidth, 16, GUI::kCheckboxWidget}, {cb, checkWidth, 24, GUI::kCheckboxWidget},
		{s, 85, 12, GUI::kSliderWidget}, {sb, 128, 18, GUI::kSliderWidget},
		{p, 150, g_gui.getFontHeight() + 4, GUI::kPopUpWidget},
	};
	for (const Case &k : cases) {
		EXPECT_EQ(k.w->_w, k.width);
		EXPECT_EQ(k.w->_h, k.height);
		EXPECT_EQ(k.w->_type, k.type);
		EXPECT_EQ(k.w->_x, 1);
		EXPECT_EQ(k.w->_boss, &d);
	}
	// A pop-up reaches one pixel above and below the line it was placed on.
	EXPECT_EQ(p->_y, 1);
	EXPECT_EQ(checkWidth, 10 + 30 + 10);
	// New widgets go to the front of the list, so the last one created is the first.
	EXPECT_EQ(d._firstWidget, p);
}

TEST_F(DialogTest, DrawDialogBlendsFramesAndShowsItsWidgets) {
	sys->initSize(320, 240, 1);
	// A game screen of one bright colour under the dialog.
	byte pal[4] = {200, 200, 200, 0};
	sys->setPalette(pal, 0, 1);
	ScriptedDialog dlg(20, 30, 100, 60);
	dlg.addButton(&dlg, 10, 20, "OK", 1, 0, GUI::kNormalWidgetSize);
	// The checks run while the dialog is on screen. pixel() takes overlay positions, so each one
	// below is the dialog's corner (20, 30) plus a place inside it.
	runAndCheck(dlg, [&] {
		EXPECT_EQ(pixel(0, 0), rgb(200, 200, 200));            // outside: the game screen
		EXPECT_EQ(pixel(20 + 50, 30 + 5), rgb(200 / 4, 200 / 4, 200 / 4)); // blended background
		EXPECT_EQ(pixel(20 + 5, 30 + 1), g_gui._color);        // the dialog's light edge
		EXPECT_EQ(pixel(20 + 99, 30 + 5), g_gui._shadowcolor); // the dark edge
		EXPECT_EQ(pixel(20 + 10 + 5, 30 + 20 + 1), g_gui._color); // the button's frame
		EXPECT_EQ(pixel(20 + 10 + 5, 30 + 20 + 5), g_gui._bgcolor); // its cleared inside
		// Counts pixels in the text colour over the whole button, which covers x from 20 + 10 = 30
		// to 101 and y from 30 + 20 = 50 to 65. A count does not depend on the exact shape of the
		// letters.
		int text = 0;
		for (int y = 50; y < 66; y++)
			for (int x = 30; x < 102; x++)
				text += pixel(x, y) == g_gui._textcolor;
		EXPECT_GT(text, 10); // the label
	});
}

// Over another dialog a dialog fills its whole box: nothing of the one below shows
// through (a highlighted list row under the tab labels, a button under the last row).
TEST_F(DialogTest, ADialogOverAnotherDrawsItsWholeBox) {
	sys->initSize(320, 240, 1);
	byte pal[4] = {200, 200, 200, 0};
	sys->setPalette(pal, 0, 1);
	ScriptedDialog below(10, 10, 300, 220);
	// Lies at (50, 110) on the overlay, inside the box of the upper dialog, so it would be seen if
	// that box were not filled.
	below.addButton(&below, 40, 100, "Behind", 1, 0, GUI::kNormalWidgetSize);
	ScriptedDialog above(30, 80, 200, 80);
	// Proves that the inner checks ran at all; without it the test would pass if the second dialog
	// were never shown.
	bool checked = false;
	below.onTick = [&](int tick) {
		// The second dialog runs its own loop inside this tick, and the condition lets it open
		// only once.
		if (tick != 1)
			return;
		runAndCheck(above, [&] {
			checked = true;
			// Inside the box, off its frame: the background colour only.
			for (int y = 80 + 3; y < 80 + 77; y++)
				for (int x = 30 + 3; x < 30 + 197; x++)
					ASSERT_EQ(g_gui._bgcolor, pixel(x, y)) << x << "," << y;
			// Outside it the dialog below still shows, blended over the game screen.
			EXPECT_EQ(rgb(200 / 4, 200 / 4, 200 / 4), pixel(20, 200));
		});
		// Ends the outer loop; otherwise runModal() below would go on waiting.
		below.close();
	};
	below.runModal();
	EXPECT_TRUE(checked);
}

TEST_F(DialogTest, ClickingAButtonInTheLoopEndsTheDialog) {
	class OkDialog : public ScriptedDialog {
	public:
		using ScriptedDialog::ScriptedDialog;
		void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
			if (cmd == GUI::fourCC("ok  ")) {
				// The value runModal() returns. It differs from the 0 set on opening and the -1 of
				// Escape, so the test can tell that the button ended the dialog.
				setResult(1);
				close();
				return;
			}
			ScriptedDialog::handleCommand(sender, cmd, data);
		}
	} dlg(40, 30, 200, 100);
	dlg.addButton(&dlg, 10, 70, "OK", GUI::fourCC("ok  "), 'o', GUI::kNormalWidgetSize);
	// Overlay coordinates: the button lies at (50, 100) - (122, 116).
	sys->pushMouse(OSystem::kEventMouseMove, 60, 105);
	// Inside the button: 60 - 40 - 10 = 10 and 105 - 30 - 70 = 5. The release one pixel further is
	// inside too, so the pair counts as a click.
	sys->pushMouse(OSystem::kEventLButtonDown, 60, 105);
	sys->pushMouse(OSystem::kEventLButtonUp, 61, 106);
	EXPECT_EQ(dlg.runModal(), 1);
	// With the last dialog closed the overlay is hidden again.
	EXPECT_FALSE(sys->overlayVisible);
}

} // End of anonymous namespace
