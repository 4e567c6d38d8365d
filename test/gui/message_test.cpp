// Message boxes: layout from the wrapped text, the buttons and their results, the timed
// message and the platform's on-screen message.
#include "gui/message.h"

#include "gui_fixture.h"
#include "launcher_support.h"

namespace {

using GUI::MessageDialog;
using GUI::TimedMessageDialog;
using GuiTest::GuiFixture;
using LauncherTest::Scripted;

// Returns the widgets of exactly this type, first created first, so buttons[0] is the box's first
// button. The dialog still owns them, so the pointers must not be used after it is gone.
std::vector<const GUI::Widget *> widgetsOfType(const GUI::Dialog &d, uint32 type) {
	std::vector<const GUI::Widget *> found;
	for (const GUI::Widget *w = d._firstWidget; w; w = w->_next)
		if (w->_type == type)
			found.insert(found.begin(), w); // creation order
	return found;
}

// Each wrapped line is a static text widget of its own, so the texts in creation order are the
// lines from top to bottom.
std::vector<std::string> lineTexts(const GUI::Dialog &d) {
	std::vector<std::string> lines;
	for (const GUI::Widget *w : widgetsOfType(d, GUI::kStaticTextWidget))
		lines.push_back(((const GUI::StaticTextWidget *)w)->labelText().c_str());
	return lines;
}

class MessageTest : public GuiFixture {
protected:
	// One line takes the font height plus 2 pixels: 12 with the 10-pixel font.
	int lh() const { return g_gui.getFontHeight() + 2; }
};

TEST_F(MessageTest, TheBoxIsSizedToTheTextAndCentred) {
	MessageDialog d("Hello there", "OK", nullptr);
	const int textWidth = g_gui.getStringWidth("Hello there");
	// The text gets 10 pixels on either side, but the box never gets narrower than a 72-pixel
	// button with the same margins. A 66-pixel text would need 86, so the 92 of the button wins.
	EXPECT_EQ(d._w, std::max(textWidth + 20, 72 + 20));
	// 40 pixels go to the margins and the button row, and the rest to the text: 52 in all for one
	// 12-pixel line.
	EXPECT_EQ(d._h, 16 + 16 + 8 + lh());
	EXPECT_EQ(d._x, (320 - d._w) / 2);
	EXPECT_EQ(d._y, (240 - d._h) / 2);
	EXPECT_EQ(lineTexts(d), std::vector<std::string>{"Hello there"});
	const auto buttons = widgetsOfType(d, GUI::kButtonWidget);
	ASSERT_EQ(buttons.size(), 1u);
	EXPECT_EQ(buttons[0]->_x, (d._w - 72) / 2);
	EXPECT_EQ(buttons[0]->_y, d._h - 16 - 8);
}

TEST_F(MessageTest, ALineFeedAlwaysStartsANewLine) {
	MessageDialog d("first\nsecond", "OK", nullptr);
	EXPECT_EQ(lineTexts(d), (std::vector<std::string>{"first", "second"}));
	EXPECT_EQ(d._h, 16 + 24 + 2 * lh());
}

TEST_F(MessageTest, ATextTooLongForTheScreenKeepsTheLinesThatFit) {
	// The screen size has to change before the box is built, since the constructor does the
	// wrapping and centring.
	sys->initSize(320, 200, 1);
	std::string text;
	for (int i = 0; i < 20; i++)
		text += "line " + std::to_string(i) + "\n";
	// Without the last line feed the text has exactly 20 lines and no empty one at the end.
	text.erase(text.size() - 1);
	MessageDialog d(text.c_str(), "OK", nullptr);
	const int shown = (200 - 20 - 40) / lh();
	const auto lines = lineTexts(d);
	ASSERT_EQ((int)lines.size(), shown);
	EXPECT_EQ(lines.front(), "line 0");
	EXPECT_EQ(lines.back(), "line " + std::to_string(shown - 1));
	EXPECT_EQ(d._h, 40 + shown * lh());
	EXPECT_EQ(d._y, (200 - d._h) / 2);
}

TEST_F(MessageTest, TwoButtonsSitSideBySide) {
	MessageDialog d("Do you really want to remove this game configuration?", "Yes", "No");
	const auto buttons = widgetsOfType(d, GUI::kButtonWidget);
	ASSERT_EQ(buttons.size(), 2u);
	EXPECT_EQ(buttons[0]->_x, (d._w - 144) / 2);
	// The gap of 10 is added to the second button alone. In a box 300 wide the buttons start at 78
	// and 160.
	EXPECT_EQ(buttons[1]->_x, 72 + (d._w - 144) / 2 + 10);
	// 10 is the linefeed code that the results test pushes, so that key presses the first button.
	EXPECT_EQ(((const GUI::ButtonWidget *)buttons[0])->getHotkey(), 10);
	EXPECT_EQ(((const GUI::ButtonWidget *)buttons[1])->getHotkey(), 23);
}

TEST_F(MessageTest, AShortOrEmptyTextStillHoldsItsButtons) {
	struct Case {
		const char *text;
		const char *a;
		const char *b;
	};
	const Case cases[] = {{"", "OK", nullptr}, {"?", "Yes", "No"}, {"", nullptr, nullptr}};
	// The buttons, not the text, must set the least width here. Two buttons in a box of 164 run
	// from 10 to 164 and just fit; in one of 160 they would end at 162. The last case has no
	// buttons, so just its position is checked.
	for (const Case &c : cases) {
		MessageDialog d(c.text, c.a, c.b);
		for (const GUI::Widget *b : widgetsOfType(d, GUI::kButtonWidget)) {
			EXPECT_GE(b->_x, 0) << c.text;
			EXPECT_LE(b->_x + b->_w, d._w) << c.text;
		}
		EXPECT_GE(d._x, 0);
	}
}

TEST_F(MessageTest, ResultsOfTheButtonsAndKeys) {
	struct Case {
		const char *what;
		int expected;
	};
	// Return and the keypad's Enter act as the default button does.
	const Case cases[] = {{"yes", GUI::kMessageOK}, {"no", GUI::kMessageCancel}, {"escape", -1},
	                      {"linefeed", GUI::kMessageOK}, {"return", GUI::kMessageOK}, {"enter", GUI::kMessageOK}};
	for (const Case &c : cases) {
		Scripted<MessageDialog> d("Really?", "Yes", "No");
		const auto buttons = widgetsOfType(d, GUI::kButtonWidget);
		// One key or click is sent, on tick 1, and the loop must then end by itself. The keypad's
		// Enter has its own keycode, 271, but the same ascii value as Return.
		d.onTick = [&](int tick) {
			if (tick != 1)
				return;
			const std::string what = c.what;
			if (what == "yes")
				LauncherTest::clickWidget(*sys, buttons[0]);
			else if (what == "no")
				LauncherTest::clickWidget(*sys, buttons[1]);
			else if (what == "escape")
				sys->pushKey(27, 27);
			else if (what == "linefeed")
				sys->pushKey(10, 10);
			else if (what == "return")
				sys->pushKey(13, 13);
			else
				sys->pushKey(271, 13);
		};
		// Adds a time limit around the script above. The capture copies the old function before
		// the assignment replaces it; calling d.onTick from inside would recurse without end. A
		// box that ignores its input is closed at tick 50 and fails the check on ticks instead of
		// hanging the run.
		d.onTick = [&, inner = d.onTick](int tick) {
			inner(tick);
			if (tick == 50)
				d.close();
		};
		EXPECT_EQ(d.runModal(), c.expected) << c.what;
		EXPECT_LT(d.ticks, 50) << c.what << ": the box stayed";
	}

	// A box with no button stays open on Return: it has nothing to press.
	Scripted<MessageDialog> bare("Wait", nullptr, nullptr);
	bare.onTick = [&](int tick) {
		if (tick == 1)
			sys->pushKey(13, 13);
		if (tick == 20)
			bare.close();
	};
	EXPECT_EQ(bare.runModal(), 0);
	// Ticks count from 0, so closing during tick 20 makes 21 of them: the Return at tick 1 did not
	// end the loop.
	EXPECT_EQ(bare.ticks, 21);
}

TEST_F(MessageTest, ATimedMessageClosesItselfOnceItsTimeHasPassed) {
	// Taken before the construction, because that is when the message's time starts.
	const uint32 start = sys->millis;
	TimedMessageDialog d("Saved", 1500);
	// With no button there is no button row to make room for: 16 pixels plus the line.
	EXPECT_EQ(d._h, 16 + lh());
	EXPECT_TRUE(widgetsOfType(d, GUI::kButtonWidget).empty());
	EXPECT_EQ(d.runModal(), 0);
	// Ten milliseconds a loop: the first check after 1500 ms is at 1510.
	EXPECT_EQ(sys->millis - start, 1510u);
}

TEST_F(MessageTest, ATimedMessageCountsFromItsConstruction) {
	TimedMessageDialog d("Wait", 500);
	const uint32 built = sys->millis;
	// 400 of the 500 ms pass before the loop starts, which leaves it about 110. A count from
	// runModal would end near 910 instead.
	sys->advanceMillis(400);
	EXPECT_EQ(d.runModal(), 0);
	EXPECT_EQ(sys->millis - built, 510u);
}

TEST_F(MessageTest, TheOnScreenMessageShowsATimedBox) {
	OSystem::setOnScreenMessageFunc(GUI::showTimedMessage);
	const uint32 start = sys->millis;
	// The call runs the box's loop and returns when the time is up, so the clock and the overlay
	// can be checked right after it.
	sys->showOnScreenMessage("Game saved");
	EXPECT_EQ(sys->millis - start, 1510u);
	EXPECT_FALSE(sys->overlayVisible);
	// The hook is static and would otherwise stay set for later tests.
	OSystem::setOnScreenMessageFunc(nullptr);
}

TEST_F(MessageTest, TheTextIsDrawnInsideItsBox) {
	Scripted<MessageDialog> d("Hi", "OK", nullptr);
	d.onTick = [&](int tick) {
		// The box is not painted yet at tick 0.
		if (tick == 1) {
			const OverlayColor text = rgb(32, 160, 32);
			// The whole screen is scanned. The inside count shows that text was drawn at all;
			// without it, a blank screen would pass the outside check.
			int inside = 0, outside = 0;
			for (int y = 0; y < 240; y++)
				for (int x = 0; x < 320; x++)
					if (pixel(x, y) == text)
						(x >= d._x && x < d._x + d._w && y >= d._y && y < d._y + d._h ? inside : outside)++;
			EXPECT_GT(inside, 0);
			EXPECT_EQ(outside, 0);
			d.close();
		}
	};
	d.runModal();
}

} // End of anonymous namespace
