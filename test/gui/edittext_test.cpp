// The editable base and the text field: keys, caret, scrolling, focus, long lines.
#include "gui/EditTextWidget.h"

#include "gui_fixture.h"

namespace {

using GUI::EditTextWidget;
using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;

using namespace GuiTest::Keys;

class EditTextTest : public GuiFixture {
protected:
	ScriptedDialog host{10, 10, 300, 200};
	EditTextWidget *field = nullptr;

	void SetUp() override {
		GuiFixture::SetUp();
		field = new EditTextWidget(&host, 20, 30, 80, g_gui.getFontHeight() + 2, "hello");
		host.open();
		focus();
	}
	void TearDown() override {
		if (host.isVisible())
			host.close();
	}
	// A click at the right end: the caret goes after the text.
	void focus() {
		host.handleMouseDown(field->_x + field->_w - 3, field->_y + 3, 1, 1);
		host.handleMouseUp(field->_x + field->_w - 3, field->_y + 3, 1, 1);
	}
	bool key(int keycode, uint16 ascii = 0) { return field->handleKeyDown(ascii, keycode, 0); }
	void type(const std::string &text) {
		for (char c : text)
			EXPECT_TRUE(key((byte)c, (byte)c)) << c;
	}
	std::string text() const { return field->getEditString().c_str(); }
	int editWidth() const { return field->getEditRect().width(); }
};

TEST_F(EditTextTest, AFieldIsPlacedOneLineUpAndTwoTaller) {
	EXPECT_EQ(field->_y, 29);
	EXPECT_EQ(field->_h, g_gui.getFontHeight() + 4);
	EXPECT_EQ(field->_type, GUI::kEditTextWidget);
	EXPECT_EQ(field->_flags, 0x2A1);
	EXPECT_TRUE(host.hasFocus(field)); // it keeps the focus after the release
	EXPECT_EQ(field->getEditRect().left, 2);
	EXPECT_EQ(field->getEditRect().right, 78);
}

TEST_F(EditTextTest, EditingKeys) {
	struct Case {
		std::vector<int> keys; // key codes; printable ones are typed as characters
		std::string result;
		int caret;
	};
	const Case cases[] = {
		{{'!'}, "hello!", 6},
		{{kBackspace}, "hell", 4},
		{{kLeft, kLeft, 'X'}, "helXlo", 4},
		{{kHome, 'A'}, "Ahello", 1},
		{{kHome, kDelete}, "ello", 0},
		{{kHome, kRight, kRight, kBackspace}, "hllo", 1},
		{{kHome, kEnd, 'Z'}, "helloZ", 6},
		{{kHome, kBackspace}, "hello", 0}, // nothing before the caret
		{{kDelete}, "hello", 5},           // nothing after it
		{{kRight}, "hello", 5},
	};
	for (const Case &c : cases) {
		field->setEditString("hello");
		for (int k : c.keys)
			EXPECT_TRUE(key(k, k < 128 && k >= 32 ? (uint16)k : 0)) << k;
		EXPECT_EQ(text(), c.result);
		EXPECT_EQ(field->getCaretPos(), c.caret) << c.result;
	}
}

TEST_F(EditTextTest, KeysWithoutAPrintableCharacterAreLeftToTheDialog) {
	EXPECT_FALSE(key(282, 0));        // F1
	EXPECT_FALSE(key(0, 0xB0));       // a Korean lead byte
	EXPECT_FALSE(key(9, 9));          // Tab
	EXPECT_EQ(text(), "hello");
	// Escape in the dialog: the field takes it first.
	host.handleKeyDown(kEscape, kEscape, 0);
	EXPECT_TRUE(host.isVisible());
}

TEST_F(EditTextTest, ReturnKeepsTheTextAndEscapeBringsBackTheOldOne) {
	type(" world");
	EXPECT_TRUE(key(kReturn, 13));
	EXPECT_EQ(text(), "hello world");
	EXPECT_FALSE(host.hasFocus(field));

	focus();
	type("!!");
	EXPECT_TRUE(key(kEscape, 27));
	EXPECT_EQ(text(), "hello world");
	EXPECT_FALSE(host.hasFocus(field));

	// A focus lost any other way keeps the edit, and Escape goes back to it.
	focus();
	type("?");
	host.releaseFocus();
	focus();
	type("...");
	key(kEscape, 27);
	EXPECT_EQ(text(), "hello world?");

	// So does the text set last.
	focus();
	field->setEditString("fresh");
	type("er");
	key(kEscape, 27);
	EXPECT_EQ(text(), "fresh");
}

TEST_F(EditTextTest, TypingPastTheRightEdgeKeepsTheCaretAtTheEdge) {
	field->setEditString("");
	EXPECT_EQ(field->getEditScrollOffset(), 0);
	for (int i = 0; i < 40; i++) {
		key('m', 'm');
		EXPECT_GE(field->getCaretOffset(), 0);
		EXPECT_LE(field->getCaretOffset(), editWidth());
	}
	EXPECT_GT(field->getEditScrollOffset(), 0);
	EXPECT_EQ(field->getCaretOffset(), editWidth());

	// Home brings the start back into view, End the end again.
	key(kHome);
	EXPECT_EQ(field->getEditScrollOffset(), 0);
	EXPECT_EQ(field->getCaretOffset(), 0);
	key(kEnd);
	EXPECT_EQ(field->getCaretOffset(), editWidth());

	// A text set from outside shows its end.
	field->setEditString(std::string(60, 'w').c_str());
	EXPECT_EQ(field->getEditScrollOffset(), g_gui.getStringWidth(std::string(60, 'w').c_str()) - editWidth());
}

TEST_F(EditTextTest, DeletingWhileScrolledPullsTheTextBack) {
	field->setEditString(std::string(30, 'm').c_str());
	const int before = field->getEditScrollOffset();
	ASSERT_GT(before, 0);
	for (int i = 0; i < 10; i++)
		key(kBackspace);
	EXPECT_LT(field->getEditScrollOffset(), before);
	EXPECT_EQ(field->getEditScrollOffset(),
	          std::max(0, g_gui.getStringWidth(std::string(20, 'm').c_str()) - editWidth()));
}

TEST_F(EditTextTest, AClickPutsTheCaretBeforeTheCharacterUnderIt) {
	field->setEditString("abcdef");
	field->handleMouseDown(0, 3, 1, 1);
	EXPECT_EQ(field->getCaretPos(), 0);
	field->handleMouseDown(g_gui.getStringWidth("abc") - 1, 3, 1, 1);
	EXPECT_EQ(field->getCaretPos(), 2);
	field->handleMouseDown(70, 3, 1, 1);
	EXPECT_EQ(field->getCaretPos(), 6);
}

TEST_F(EditTextTest, VeryLongLinesEditSafely) {
	// Far beyond any fixed line buffer.
	std::string longText(4000, 'x');
	longText[2000] = 'Y';
	field->setEditString(longText.c_str());
	EXPECT_EQ(field->getCaretPos(), 4000);
	for (int i = 0; i < 100; i++)
		key('z', 'z');
	key(kHome);
	for (int i = 0; i < 2000; i++)
		key(kRight);
	key(kDelete);
	key(kBackspace);
	EXPECT_TRUE(key(kEnd));
	EXPECT_EQ((int)text().size(), 4000 + 100 - 2);
	EXPECT_EQ(text().find('Y'), std::string::npos);
	EXPECT_EQ(field->getCaretOffset(), editWidth());
}

TEST_F(GuiFixture, TheCaretBlinksEvery300ms) {
	ScriptedDialog d(10, 10, 300, 200);
	EditTextWidget *field = new EditTextWidget(&d, 20, 30, 80, g_gui.getFontHeight() + 2, "");
	std::vector<bool> shown;
	d.onTick = [&](int tick) {
		if (tick == 0) {
			// Give it the focus, as a click would.
			d.handleMouseDown(25, 33, 1, 1);
			d.handleMouseUp(25, 33, 1, 1);
		}
		if (tick > 0 && tick % 10 == 0)
			shown.push_back(field->isCaretVisible());
		if (tick == 100)
			d.close();
	};
	// The caret's column, as a pixel in the overlay.
	std::vector<bool> drawn;
	d.onTick = [&, inner = d.onTick](int tick) {
		inner(tick);
		if (tick > 0 && tick % 10 == 0)
			drawn.push_back(pixel(10 + 20 + 2, 10 + 29 + 3) == rgb(0, 255, 0));
	};
	d.runModal();
	// 10 ms a tick: 300 ms is 30 ticks, so samples every 100 ms follow the pattern
	// on for three samples, then off for three.
	ASSERT_GE(shown.size(), 9u);
	int changes = 0;
	for (size_t i = 1; i < shown.size(); i++)
		changes += shown[i] != shown[i - 1];
	EXPECT_GE(changes, 2);
	EXPECT_LE(changes, 4);
	EXPECT_EQ(drawn, shown);
}

} // End of anonymous namespace
