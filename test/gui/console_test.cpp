// The console: layout, output into the ring, line editing, history, completion, scrolling,
// the slides, and the text it draws on the overlay.
#include "gui/console.h"

#include "console_fixture.h"
#include "gui/ScrollBarWidget.h"
#include "gui_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using ConsoleTest::OverlayReader;
using GuiTest::GuiFixture;

using namespace GuiTest::Keys;
const int kShift = OSystem::kKeyFlagShift;
const int kCtrl = OSystem::kKeyFlagCtrl;

// The console with its state in reach. Handlers are called directly; the GUI is not
// running, so drawing does nothing.
class TestConsole : public GUI::ConsoleDialog {
public:
	// The size is given as parts of the overlay: the full width and about two thirds of the
	// height.
	TestConsole(float w = 1.0f, float h = 0.67f) : ConsoleDialog(w, h) {}

	std::function<void(int tick)> onTick;
	int ticks = 0;
	void handleIdleTick() override {
		// The script runs before the base class moves the slide on, so it sees the state left by
		// the tick before. The limit of 3000 ticks closes a console that would otherwise keep
		// runModal() going for ever.
		const int tick = ticks++;
		if (tick >= 3000) {
			close();
			return;
		}
		if (onTick)
			onTick(tick);
		ConsoleDialog::handleIdleTick();
	}

	// The text of line n, trailing blanks removed.
	std::string line(int n) {
		// Here n counts from the first line ever written, not from the start of the ring.
		// bufferAt() takes such growing positions even after the ring has wrapped.
		std::string s;
		for (int i = 0; i < _lineWidth; i++)
			s += bufferAt(n * _lineWidth + i);
		while (!s.empty() && s.back() == ' ')
			s.pop_back();
		return s;
	}
	std::string input() {
		// The input is the text from the end of the prompt to _promptEndPos. It lives in the ring
		// with the output and may run over several lines.
		std::string s;
		for (int i = _promptStartPos; i < _promptEndPos; i++)
			s += bufferAt(i);
		return s;
	}
	int cursor() const { return _currentPos - _promptStartPos; }
	int cursorLine() const { return _currentPos / _lineWidth; }

	// Opened, with the opening slide skipped.
	void openNow() {
		// open() starts the slide, and keys are dropped while it lasts. Ending it by hand lets a
		// test type at once without running the GUI loop.
		open();
		_slideMode = kNoSlideMode;
		_y = 0;
	}
	// The handler takes the character before the key code, the other way round from this helper.
	void key(int keycode, int modifiers = 0, uint16 ascii = 0) { handleKeyDown(ascii, keycode, modifiers); }
	void type(const std::string &text) {
		// The cast to uint8 keeps a character above 127 from turning into a negative key code.
		for (char c : text)
			handleKeyDown((uint8)c, (uint8)c, 0);
	}
	void enter(const std::string &text) {
		type(text);
		key(kReturn);
	}

	int w() const { return _w; }
	int h() const { return _h; }
	int y() const { return _y; }
	int lineWidth() const { return _lineWidth; }
	int linesPerPage() const { return _linesPerPage; }
	int linesInBuffer() const { return _linesInBuffer; }
	int scrollLine() const { return _scrollLine; }
	int firstLine() const { return _firstLineInBuffer; }
	int promptStart() const { return _promptStartPos; }
	int slideMode() const { return _slideMode; }
	int historySize() const { return _historySize; }
	GUI::ScrollBarWidget *scrollBar() const { return _scrollBar; }
	int maxInput() const { return maxInputLength(); }
	bool hasCanvas() const { return _canvas.pixels != nullptr; }
};

class ConsoleDialogTest : public GuiFixture {
protected:
	std::vector<std::string> entered;
	std::vector<std::string> completionAsked;
	// What the input callback answers. With false the console starts its closing slide after the
	// entered line.
	bool callbackResult = true;
	// The text offered for Tab; null makes the callback report that there is no completion.
	const char *completionText = nullptr;

	static bool inputCallback(GUI::ConsoleDialog *, const char *input, void *refCon) {
		// A static function has no this, so the fixture travels through the callback's user
		// pointer.
		ConsoleDialogTest *t = (ConsoleDialogTest *)refCon;
		t->entered.push_back(input);
		return t->callbackResult;
	}
	static bool completionCallback(GUI::ConsoleDialog *, const char *input, char *&completion, void *refCon) {
		ConsoleDialogTest *t = (ConsoleDialogTest *)refCon;
		t->completionAsked.push_back(input);
		if (!t->completionText)
			return false;
		// The text goes into a new array, with one more byte for the terminator, because the
		// console takes a writable pointer and the fixture's text is constant.
		completion = new char[strlen(t->completionText) + 1];
		strcpy(completion, t->completionText);
		return true;
	}
	void connect(TestConsole &c) {
		c.setInputCallback(inputCallback, this);
		c.setCompletionCallback(completionCallback, this);
	}
};

TEST_F(ConsoleDialogTest, LayoutFollowsTheOverlay) {
	struct Case {
		int overlayW, overlayH;
		int w, h, lineWidth, linesPerPage, scrollBarX, scrollBarW;
	};
	// Both divisions round down. For 640x480, 0.67 * 480 is 321, (321 - 2) / 9 gives 35 rows and
	// (640 - 15 - 2) / 5 gives 124 characters.
	const Case cases[] = {
	    // (0.67 x 240 - 2) / 9 = 17 rows; (320 - 9 - 2) / 5 = 61 characters.
	    {320, 240, 320, 17 * 9 + 2, 61, 17, 320 - 9 - 1, 9},
	    {320, 200, 320, 14 * 9 + 2, 61, 14, 320 - 9 - 1, 9},
	    {640, 480, 640, 35 * 9 + 2, 124, 35, 640 - 15 - 1, 15},
	};
	for (const Case &c : cases) {
		sys->initSize(c.overlayW, c.overlayH, 1);
		TestConsole con;
		EXPECT_EQ(con.w(), c.w) << c.overlayW;
		EXPECT_EQ(con.h(), c.h) << c.overlayW;
		EXPECT_EQ(con.lineWidth(), c.lineWidth) << c.overlayW;
		EXPECT_EQ(con.linesPerPage(), c.linesPerPage) << c.overlayW;
		// The ring has a fixed 32768 characters, so longer lines mean fewer of them: 537 at 61
		// characters, 264 at 124.
		EXPECT_EQ(con.linesInBuffer(), 32768 / c.lineWidth) << c.overlayW;
		EXPECT_EQ(con.scrollBar()->_x, c.scrollBarX) << c.overlayW;
		EXPECT_EQ(con.scrollBar()->_w, c.scrollBarW) << c.overlayW;
		EXPECT_EQ(con.scrollBar()->_h, c.h) << c.overlayW;
	}
	sys->initSize(320, 240, 1);
}

TEST_F(ConsoleDialogTest, BannerThenThePromptAtTheFirstOpeningOnly) {
	TestConsole con;
	EXPECT_EQ(con.line(0).compare(0, 20, "Pellmar Qel. 0.4.2 ("), 0) << con.line(0);
	EXPECT_EQ(con.line(0).back(), ')');
	EXPECT_EQ(con.line(1), "Console is ready");
	// -1 means that no prompt has been written yet.
	EXPECT_EQ(con.promptStart(), -1);

	con.openNow();
	EXPECT_EQ(con.line(2), ")");
	EXPECT_EQ(con.promptStart(), 2 * 61 + 2);
	con.type("ab");
	con.close();

	con.openNow();
	EXPECT_EQ(con.line(2), ") ab");
	EXPECT_EQ(con.input(), "ab");
	EXPECT_EQ(con.line(3), "");
	con.close();
}

TEST_F(ConsoleDialogTest, OutputWhileClosedGetsANewPromptBelowIt) {
	TestConsole con;
	connect(con);
	con.openNow();
	con.type("old");
	con.close();
	// Nothing moves the cursor to a new line first, so the text joins the unfinished input. The
	// last part has no line end, which makes the next opening start a new line for its prompt.
	con.printf("ERROR: %s\n\npartial", "lost");
	con.openNow();
	// Output goes at the cursor; the new prompt starts a line of its own.
	EXPECT_EQ(con.line(2), ") oldERROR: lost");
	EXPECT_EQ(con.line(3), "");
	EXPECT_EQ(con.line(4), "partial");
	EXPECT_EQ(con.line(5), ")");
	con.enter("new");
	ASSERT_EQ(entered.size(), 1u);
	// The abandoned input and the output after it are not part of the line handed over.
	EXPECT_EQ(entered[0], "new");
	con.close();

	// Without output in between, the input goes on where it was.
	con.openNow();
	con.type("er");
	EXPECT_EQ(con.line(6), ") er");
	con.close();
}

TEST_F(ConsoleDialogTest, LongOutputWrapsAndTheViewFollowsIt) {
	TestConsole con;
	con.print(std::string(70, 'x').append("\n").c_str());
	EXPECT_EQ(con.line(2), std::string(61, 'x'));
	EXPECT_EQ(con.line(3), std::string(9, 'x'));
	// The scroll line is the one in the bottom row, so it stays at 17 - 1 = 16 while all the text
	// fits on a page.
	EXPECT_EQ(con.scrollLine(), 16); // still the first page

	for (int i = 0; i < 30; i++)
		con.printf("line %d\n", i);
	EXPECT_EQ(con.line(4), "line 0");
	EXPECT_EQ(con.line(33), "line 29");
	EXPECT_EQ(con.cursorLine(), 34);
	EXPECT_EQ(con.scrollLine(), 34); // the bottom row shows the cursor's line
	EXPECT_EQ(con.scrollBar()->_numEntries, 35);
	EXPECT_EQ(con.scrollBar()->_entriesPerPage, 17);
	EXPECT_EQ(con.scrollBar()->_currentPos, 35 - 17);
}

TEST_F(ConsoleDialogTest, FormattedOutputIsCutAt2047Characters) {
	TestConsole con;
	const std::string big(3000, 'y');
	// The return value is the full length of the formatted text, as with snprintf, even though
	// less of it is written.
	EXPECT_EQ(con.printf("%s", big.c_str()), 3000);
	int count = 0;
	for (int n = 2; n < 2 + 3000 / 61 + 2; n++)
		for (char ch : con.line(n))
			count += ch == 'y';
	EXPECT_EQ(count, 2047);
	EXPECT_EQ(con.printf("%d-%s", 42, "z"), 4);
}

TEST_F(ConsoleDialogTest, LineEditing) {
	struct Key {
		int code, mods;
	};
	struct Case {
		const char *name;
		const char *typed;
		std::vector<Key> keys;
		const char *after;
		const char *input;
		int cursor;
	};
	// Each case types a text, presses the keys, types some more, and compares input and cursor.
	// For the insert, Left moves the cursor in "ac" from 2 to 1, and the b goes in there and
	// leaves it at 2.
	const Case cases[] = {
	    {"backspace", "abc", {{kLeft, 0}, {kBackspace, 0}}, "", "ac", 1},
	    {"backspace at the start", "ab", {{kHome, 0}, {kBackspace, 0}}, "", "ab", 0},
	    {"delete at the end", "ab", {{kDelete, 0}}, "", "ab", 2},
	    {"delete", "abc", {{kHome, 0}, {kDelete, 0}}, "", "bc", 0},
	    {"insert in the middle", "ac", {{kLeft, 0}}, "b", "abc", 2},
	    {"left stops at the prompt", "a", {{kLeft, 0}, {kLeft, 0}}, "x", "xa", 1},
	    {"right stops at the end", "ab", {{kHome, 0}, {kRight, 0}, {kRight, 0}, {kRight, 0}}, "c", "abc", 3},
	    {"end", "ab", {{kHome, 0}, {kEnd, 0}}, "c", "abc", 3},
	    {"ctrl-w", "one two  ", {{'w', kCtrl}}, "", "one ", 4},
	    {"ctrl-w twice", "one two", {{'w', kCtrl}, {'w', kCtrl}}, "", "", 0},
	    {"ctrl-k", "abcdef", {{kLeft, 0}, {kLeft, 0}, {kLeft, 0}, {'k', kCtrl}}, "", "abc", 3},
	    {"ctrl-a", "bc", {{'a', kCtrl}}, "a", "abc", 1},
	    {"ctrl-e", "bc", {{'a', kCtrl}, {'e', kCtrl}}, "d", "bcd", 3},
	    {"ctrl-d", "abc", {{kLeft, 0}, {kLeft, 0}, {'d', kCtrl}}, "", "ac", 1},
	    {"other control keys", "ab", {{'q', kCtrl}, {'x', kCtrl}}, "", "ab", 2},
	    {"page keys without shift", "ab", {{kPageUp, 0}, {kPageDown, 0}}, "", "ab", 2},
	};
	for (const Case &c : cases) {
		// A new console for each case, so that no input or history carries over.
		TestConsole con;
		con.openNow();
		con.type(c.typed);
		for (const Key &k : c.keys)
			con.key(k.code, k.mods, k.mods == kCtrl ? (uint16)k.code : 0);
		// Typing after the keys shows where the cursor really was, which the input alone would not
		// tell.
		con.type(c.after);
		EXPECT_EQ(con.input(), c.input) << c.name;
		EXPECT_EQ(con.cursor(), c.cursor) << c.name;
		con.close();
	}
}

TEST_F(ConsoleDialogTest, OnlyPrintableCharactersAreTyped) {
	TestConsole con;
	con.openNow();
	con.key(300, 0, 200);     // a key with a character above ASCII
	con.key(282, 0, 0);       // a function key
	// Shift and Alt do not stop a printable character, while Ctrl does, as the line editing cases
	// show.
	con.key('b', kShift, 'B'); // Shift alone still types
	con.key('c', OSystem::kKeyFlagAlt, 'c');
	EXPECT_EQ(con.input(), "Bc");
	con.close();
}

TEST_F(ConsoleDialogTest, ReturnHandsTheLineOverAndPromptsAgain) {
	TestConsole con;
	connect(con);
	con.openNow();
	// The % codes would read arguments that do not exist if the line were used as a format string
	// on its way to the callback.
	con.enter("look %s %n");
	ASSERT_EQ(entered.size(), 1u);
	EXPECT_EQ(entered[0], "look %s %n"); // typed text is passed on as it is
	EXPECT_EQ(con.line(2), ") look %s %n");
	EXPECT_EQ(con.line(3), ")");
	EXPECT_EQ(con.input(), "");
	EXPECT_EQ(con.historySize(), 1);

	// An empty line: a new prompt, no call, no history.
	con.key(kReturn);
	EXPECT_EQ(entered.size(), 1u);
	EXPECT_EQ(con.historySize(), 1);
	EXPECT_EQ(con.line(4), ")");
	// Mode 0 is no slide, so an empty line leaves the console open.
	EXPECT_EQ(con.slideMode(), 0);
	con.close();
}

TEST_F(ConsoleDialogTest, OutputOfAnEnteredLineStartsBelowAllOfIt) {
	TestConsole con;
	con.setInputCallback(
	    [](GUI::ConsoleDialog *c, const char *, void *) {
		    c->print("out\n");
		    return true;
	    },
	    nullptr);
	con.openNow();
	con.type(std::string(70, 'a'));
	for (int i = 0; i < 65; i++)
		con.key(kLeft); // back on the first line of the input
	con.key(kReturn);
	EXPECT_EQ(con.line(2), ") " + std::string(59, 'a'));
	EXPECT_EQ(con.line(3), std::string(11, 'a'));
	EXPECT_EQ(con.line(4), "out");
	EXPECT_EQ(con.line(5), ")");
	con.close();
}

TEST_F(ConsoleDialogTest, CallbackFalseEscapeTildeAndHashStartTheClosingSlide) {
	struct Case {
		const char *name;
		int keycode;
		uint16 ascii;
		bool viaCallback;
	};
	const Case cases[] = {
	    {"callback false", kReturn, 13, true}, {"escape", kEscape, 27, false}, {"tilde", '`', '~', false}, {"hash", '3', '#', false}};
	for (const Case &c : cases) {
		TestConsole con;
		connect(con);
		// This matters to the first case alone; the other keys close the console without asking
		// the callback.
		callbackResult = false;
		con.openNow();
		if (c.viaCallback)
			con.type("quit");
		con.key(c.keycode, 0, c.ascii);
		// Mode 1 is the closing slide. No loop runs here, so it stays at its start until close().
		EXPECT_EQ(con.slideMode(), 1) << c.name;
		EXPECT_TRUE(con.isVisible()) << c.name; // closed only when the slide is over
		con.close();
	}
}

TEST_F(ConsoleDialogTest, KeysAreLostWhileSliding) {
	TestConsole con;
	connect(con);
	// Uses open() and not openNow(), so the slide is still on while the keys arrive.
	con.open(); // sliding down
	con.enter("abc");
	EXPECT_EQ(con.input(), "");
	EXPECT_TRUE(entered.empty());
	con.close();
}

TEST_F(ConsoleDialogTest, HistoryStepsBackAndRestoresTheTypedLine) {
	TestConsole con;
	con.openNow();
	con.key(kUp); // nothing yet
	EXPECT_EQ(con.input(), "");
	con.enter("first");
	con.enter("second");
	con.enter("third");
	// This unfinished line is put aside at the first Up, so that Down can bring it back.
	con.type("typ");

	// The fourth Up has nothing older to show and stays on the first line entered.
	const char *const older[] = {"third", "second", "first", "first"};
	for (const char *expected : older) {
		con.key(kUp);
		EXPECT_EQ(con.input(), expected);
		// The cursor goes to the end of the recalled line, ready for more typing.
		EXPECT_EQ(con.cursor(), (int)strlen(expected));
	}
	// Stepping past the newest entry returns to the unfinished line, and one more Down stays
	// there.
	const char *const newer[] = {"second", "third", "typ", "typ"};
	for (const char *expected : newer) {
		con.key(kDown);
		EXPECT_EQ(con.input(), expected);
	}
	con.close();
}

TEST_F(ConsoleDialogTest, FullHistoryKeepsTheLastTwentyLines) {
	TestConsole con;
	con.openNow();
	// Enters l0 to l24. The history has 20 places, so l0 to l4 are overwritten and l5 is the
	// oldest left.
	for (int i = 0; i < 25; i++)
		con.enter("l" + std::to_string(i));
	EXPECT_EQ(con.historySize(), 20);
	con.type("now");
	for (int i = 0; i < 20; i++)
		con.key(kUp);
	EXPECT_EQ(con.input(), "l5"); // the oldest kept line, not the one being typed
	con.key(kUp);
	EXPECT_EQ(con.input(), "l5");
	// 19 steps forward from l5 reach l24, the newest entry; the step after that gives the
	// unfinished line.
	for (int i = 0; i < 19; i++)
		con.key(kDown);
	EXPECT_EQ(con.input(), "l24");
	con.key(kDown);
	EXPECT_EQ(con.input(), "now");
	con.close();
}

TEST_F(ConsoleDialogTest, HistoryEntriesAreCutAt255Characters) {
	TestConsole con;
	connect(con);
	con.openNow();
	const std::string longLine(300, 'q');
	// The cut applies to the stored copy, not to the text handed to the callback.
	con.enter(longLine);
	ASSERT_EQ(entered.size(), 1u);
	EXPECT_EQ(entered[0], longLine); // the callback gets all of it
	con.type(std::string(400, 'w'));
	con.key(kUp);
	EXPECT_EQ(con.input(), std::string(255, 'q'));
	con.key(kDown); // the typed line kept aside is cut the same way
	EXPECT_EQ(con.input(), std::string(255, 'w'));
	con.close();
}

TEST_F(ConsoleDialogTest, TabCompletesTheTextBeforeTheCursor) {
	TestConsole con;
	connect(con);
	con.openNow();
	con.type("abcd");
	// Two steps left put the cursor at 2, so the callback is asked about "ab" and "cd" must move
	// right to make room.
	con.key(kLeft);
	con.key(kLeft);
	completionText = "XY";
	con.key(kTab);
	ASSERT_EQ(completionAsked.size(), 1u);
	EXPECT_EQ(completionAsked[0], "ab");
	EXPECT_EQ(con.input(), "abXYcd");
	// The cursor ends behind the inserted text: 2 + 2 = 4.
	EXPECT_EQ(con.cursor(), 4);

	completionText = nullptr; // nothing to complete
	con.key(kTab);
	EXPECT_EQ(con.input(), "abXYcd");
	con.close();

	TestConsole bare; // no completion callback: Tab does nothing
	bare.openNow();
	bare.type("ab");
	bare.key(kTab);
	EXPECT_EQ(bare.input(), "ab");
	bare.close();
}

TEST_F(ConsoleDialogTest, ShiftedKeysScrollTheView) {
	TestConsole con;
	for (int i = 0; i < 100; i++)
		con.printf("%d\n", i);
	con.openNow(); // the prompt on line 102
	const int bottom = con.scrollLine();
	EXPECT_EQ(bottom, 102);

	con.key(kPageUp, kShift);
	// A page step is 16 lines, one less than the 17 shown, so one line stays in view: 102 - 16 =
	// 86.
	EXPECT_EQ(con.scrollLine(), bottom - 16);
	for (int i = 0; i < 10; i++)
		con.key(kPageUp, kShift);
	EXPECT_EQ(con.scrollLine(), 16); // the oldest line at the top, no further
	// From 16 one page down gives 32, a full step, because the end of the text is still far below.
	con.key(kPageDown, kShift);
	EXPECT_EQ(con.scrollLine(), 32);
	con.key(kEnd, kShift);
	EXPECT_EQ(con.scrollLine(), bottom);
	con.key(kHome, kShift);
	EXPECT_EQ(con.scrollLine(), 16);
	for (int i = 0; i < 10; i++)
		con.key(kPageDown, kShift);
	EXPECT_EQ(con.scrollLine(), bottom);
	EXPECT_EQ(con.input(), ""); // the input is untouched
	con.close();
}

TEST_F(ConsoleDialogTest, PageDownNeverLeavesTheFirstPage) {
	TestConsole con;
	con.openNow();
	con.key(kPageDown, kShift);
	// All the text fits on the first page, so the view must not move up to the prompt's own line.
	EXPECT_EQ(con.scrollLine(), 16);
	con.close();
}

TEST_F(ConsoleDialogTest, RingDropsTheOldestLines) {
	TestConsole con;
	for (int i = 0; i < 700; i++)
		con.printf("row %d\n", i); // rows from line 2 on
	con.openNow();
	const int last = con.cursorLine();
	EXPECT_EQ(con.firstLine(), last - 537 + 1);
	EXPECT_EQ(con.line(last - 1), "row 699");
	EXPECT_EQ(con.line(con.firstLine()), "row " + std::to_string(con.firstLine() - 2));
	EXPECT_EQ(con.scrollBar()->_numEntries, 537);
	con.key(kHome, kShift);
	// The top row shows the oldest line still kept, so the bottom row is 16 lines further down.
	EXPECT_EQ(con.scrollLine(), con.firstLine() + 16);
	con.close();
}

TEST_F(ConsoleDialogTest, InputStopsWhereTheRingWouldOverrunIt) {
	TestConsole con;
	con.openNow();
	// More characters than the whole ring holds, so without a limit the input would overwrite its
	// own beginning.
	const std::string text(40000, 'k');
	con.type(text);
	EXPECT_EQ((int)con.input().size(), con.maxInput());
	completionText = "more";
	connect(con);
	// A completion adds text without a typed key, so it has to respect the same limit.
	con.key(kTab);
	EXPECT_EQ((int)con.input().size(), con.maxInput());
	con.close();
}

TEST_F(ConsoleDialogTest, ScrollBarMovesTheView) {
	TestConsole con;
	for (int i = 0; i < 50; i++)
		con.printf("%d\n", i);
	con.openNow();
	const int bottom = con.scrollLine();
	// The scroll bar begins at x = 310 and is 9 pixels wide, so x = 315 is over it.
	con.handleMouseWheel(315, 10, -1);
	EXPECT_EQ(con.scrollLine(), bottom - 1);
	con.handleMouseWheel(315, 10, 1);
	EXPECT_EQ(con.scrollLine(), bottom);
	// The command carries the top line, while scrollLine() gives the bottom one: 5 + 16 = 21.
	con.handleCommand(nullptr, GUI::kSetPositionCmd, 5);
	EXPECT_EQ(con.scrollLine(), 5 + 16);
	con.close();
}

// ---- through the GUI loop ----

TEST_F(ConsoleDialogTest, SlidesDownOpenAndUpClosed) {
	TestConsole con;
	std::vector<std::pair<uint32, int>> positions;
	uint32 opened = 0, escaped = 0;
	con.onTick = [&](int) {
		positions.push_back({sys->millis, con.y()});
		// Zero stands for not yet. The console is open when it is in its place and the slide mode
		// is off; either one alone could also hold during a slide.
		if (!opened && con.y() == 0 && con.slideMode() == 0)
			opened = sys->millis;
		// Waits 50 ms so that the closing slide clearly starts from a console at rest.
		if (opened && !escaped && sys->millis >= opened + 50) {
			escaped = sys->millis;
			sys->pushKey(kEscape, 27);
		}
	};
	const uint32 start = sys->millis;
	con.runModal();
	EXPECT_FALSE(con.isVisible());
	ASSERT_NE(opened, 0u);
	EXPECT_GT(opened - start, 200u);
	// A slide takes 200 ms. The 30 ms on top allow for the loop, which notices the end at its next
	// tick.
	EXPECT_LE(opened - start, 230u);
	// The last tick recorded is the last one before the console closed.
	const uint32 closed = positions.back().first;
	EXPECT_GE(closed - escaped, 200u);
	EXPECT_LE(closed - escaped, 230u);
	// Down from above the screen, then back up; never below its place.
	int previous = -1000;
	for (const auto &p : positions) {
		// A position above 0 would mean that the slide went past its final place.
		EXPECT_LE(p.second, 0);
		if (p.first <= opened) {
			EXPECT_GE(p.second, previous);
			EXPECT_GE(p.second, -con.h());
		}
		previous = p.second;
	}
}

TEST_F(ConsoleDialogTest, TypedTextAndOutputReachTheOverlay) {
	TestConsole con;
	con.setInputCallback(
	    [](GUI::ConsoleDialog *c, const char *input, void *) {
		    c->printf("you said %s\n", input);
		    return true;
	    },
	    nullptr);
	OverlayReader reader;
	std::vector<std::string> rows;
	// The starting value of belowBox is not the expected one, so it has to be read from the
	// overlay for the test to pass.
	OverlayColor border = 0, belowBox = 1;
	int openedAt = -1;
	con.onTick = [&](int tick) {
		if (openedAt < 0 && con.y() == 0 && con.slideMode() == 0)
			openedAt = tick;
		if (openedAt >= 0 && tick == openedAt + 1) {
			// All the keys go into the queue in one tick. The %d shows that typed text is echoed
			// and printed as it is.
			for (char c : std::string("hello %d"))
				sys->pushKey((uint8)c, (uint8)c);
			sys->pushKey(kReturn, 13);
		}
		if (openedAt >= 0 && tick == openedAt + 3) {
			// Two iterations later: the frame after the keys is on the overlay.
			for (int r = 0; r < 6; r++)
				rows.push_back(reader.row(sys->overlay, 320, r, g_gui._textcolor));
			// Row h - 1 is the last row of the box and row h is the first one below it. Column 100
			// is just a point well inside the width.
			border = sys->overlay[(con.h() - 1) * 320 + 100];
			belowBox = sys->overlay[con.h() * 320 + 100];
			sys->pushKey(kEscape, 27);
		}
	};
	con.runModal();
	ASSERT_EQ(rows.size(), 6u);
	EXPECT_EQ(rows[0].compare(0, 20, "Pellmar Qel. 0.4.2 ("), 0) << rows[0];
	EXPECT_EQ(rows[1], "Console is ready");
	EXPECT_EQ(rows[2], ") hello %d");
	EXPECT_EQ(rows[3], "you said hello %d");
	// The caret may stand behind the prompt, and the reader gives a ? for it, so just the first
	// character is compared.
	EXPECT_EQ(rows[4].substr(0, 1), ")");
	EXPECT_EQ(rows[5], "");
	// The box ends with its bottom line in the frame colour; below it the screen is untouched.
	EXPECT_EQ(border, g_gui._color);
	EXPECT_EQ(belowBox, 0);
}

TEST_F(ConsoleDialogTest, ScreenChangeTakesANewBackground) {
	TestConsole con;
	std::vector<bool> canvas;
	con.onTick = [&](int tick) {
		// The state is recorded before the event is sent, so the first entry is from before the
		// change and the next two are from the ticks after it.
		if (tick >= 30)
			canvas.push_back(con.hasCanvas());
		if (tick == 30) {
			OSystem::Event e;
			e.type = OSystem::kEventScreenChanged;
			sys->pushEvent(e);
		}
		if (tick == 32)
			sys->pushKey(kEscape, 27);
	};
	con.runModal();
	ASSERT_GE(canvas.size(), 3u);
	EXPECT_TRUE(canvas[0]);
	EXPECT_FALSE(canvas[1]); // freed by the change, taken again at the next drawing
	EXPECT_TRUE(canvas[2]);
	// Closing the console frees the background too.
	EXPECT_FALSE(con.hasCanvas());
}

} // End of anonymous namespace
