// The about box: its text and layout, scrolling with its pauses and speed keys, the
// keys and clicks that close it, a screen change, and bad format codes.
#include "gui/about.h"

#include "common/version.h"
#include "gui_fixture.h"
#include "launcher_support.h"

#include <cstring>

namespace {

using GuiTest::GuiFixture;
using LauncherTest::Scripted;

// Opens the dialog's scroll state to the tests. The Scripted base calls onTick with a tick number,
// and runFor() builds on that.
class About : public Scripted<GUI::AboutDialog> {
public:
	void setScrollPos(int pos) { _scrollPos = pos; }
	// Skips addLine(), which stops on an unknown format code, so a line with a bad colour code can
	// get as far as the drawing.
	void replaceLines(const char *line) {
		_lines.clear();
		_lines.push_back(line);
	}
	bool hasCanvas() const { return _canvas.pixels != nullptr; }
	int xOff() const { return _xOff; }
	// Closes after the last tick of the test.
	int runFor(int ticks, const std::function<void(int)> &script) {
		// The script is copied into the handler, which stays in the dialog after this call
		// returns. The isVisible() test covers a script that has itself closed the box on the last
		// tick.
		onTick = [this, ticks, script](int tick) {
			script(tick);
			if (tick == ticks && isVisible())
				close();
		};
		return runModal();
	}
};

class AboutTest : public GuiFixture {};

bool startsWith(const Common::String &s, const char *prefix) {
	// strncmp stops at the end of a shorter string, so a line shorter than the prefix compares as
	// different and is not read past its end.
	return !strncmp(s.c_str(), prefix, strlen(prefix));
}

TEST_F(AboutTest, TheTextOpensWithVersionBuildAndFeatureLines) {
	GUI::AboutDialog d;
	const Common::StringList &lines = d.lines();
	// An ASSERT, because the lines below index 0 to 4 directly. A sixth line also gives the loop
	// at the end something to check.
	ASSERT_GT(lines.size(), 5);
	EXPECT_EQ(lines[0], "");
	EXPECT_EQ(lines[1], Common::String("\\C\\c0Pellmar ") + gVersionText);
	EXPECT_TRUE(startsWith(lines[2], "\\C\\c2(built on ")) << lines[2].c_str();
	EXPECT_TRUE(startsWith(lines[3], "\\C\\c2Supports: Tremor MP3 zLib")) << lines[3].c_str();
	EXPECT_EQ(lines[4], "");
	EXPECT_EQ(d.lineHeight(), g_gui.getFontHeight() + 3);
	// Every line keeps its codes when it wraps.
	for (int i = 5; i < lines.size(); i++)
		EXPECT_EQ(lines[i][0], '\\') << i << ": " << lines[i].c_str();
}

TEST_F(AboutTest, TheCreditsHaveTheirSectionsAndEntries) {
	int count = 0;
	const char *const *credits = GUI::AboutDialog::credits(&count);
	ASSERT_EQ(count, 161);

	std::vector<std::string> headings;
	std::vector<int> entries;
	for (int i = 0; i < count; i++) {
		const std::string line = credits[i];
		// Each line begins with a five-character code such as \C\c1. The length check keeps
		// substr(5) here and the +5 in the width test inside the string.
		ASSERT_GE(line.size(), 5u) << i;
		if (line.compare(0, 5, "\\C\\c1") == 0) {
			headings.push_back(line.substr(5));
			entries.push_back(0);
		} else if (line.compare(0, 7, "\\L\\c0  ") == 0 && line[7] != ' ') {
			// A name has exactly two blanks after its codes; role lines have four. A name before
			// the first heading would leave entries empty, and back() on an empty vector is
			// undefined.
			ASSERT_FALSE(entries.empty());
			entries.back()++;
			// One or two role lines follow each name.
			ASSERT_LT(i + 1, count);
			EXPECT_EQ(std::string(credits[i + 1]).compare(0, 9, "\\L\\c2    "), 0) << credits[i + 1];
		}
	}
	EXPECT_EQ(headings, (std::vector<std::string>{"The Pellmar team:", "Retired Team Members:", "Contributors:",
	                                              "Special thanks to:"}));
	// The counts stand in the order of the headings, so 22 belongs to the team and 9 to the
	// special thanks.
	EXPECT_EQ(entries, (std::vector<int>{22, 10, 25, 9}));
}

TEST_F(AboutTest, OnA320x200ScreenTheBoxFitsTheWidestCreditLine) {
	sys->initSize(320, 200, 1);
	GUI::AboutDialog d;
	// The box leaves 20 pixels of the screen height free, half above and half below: 200 - 20 =
	// 180 at y = 10.
	EXPECT_EQ(d._h, 180);
	EXPECT_EQ(d._y, 10);
	EXPECT_LE(d._w, 300);
	EXPECT_EQ(d._x, (320 - d._w) / 2);

	int count = 0;
	const char *const *credits = GUI::AboutDialog::credits(&count);
	int widest = 0;
	for (int i = 0; i < count; i++) {
		// The +5 steps over the format codes, so just the visible text is measured.
		const int w = g_gui.getStringWidth(credits[i] + 5);
		// The widest box is 300 pixels and 6 of them are margin, so a text over 294 pixels cannot
		// set the width and is left out of the maximum.
		if (w <= 300 - 6)
			widest = std::max(widest, w);
	}
	EXPECT_EQ(d._w, widest + 6);

	sys->initSize(320, 240, 1);
	GUI::AboutDialog taller;
	EXPECT_EQ(taller._h, 220);
}

TEST_F(AboutTest, TheTextWaits1500msThenMovesAPixelEvery80ms) {
	About d;
	// Indexed by tick, with room beyond the 330 ticks of the run; -1 marks a tick that was not
	// seen.
	std::vector<int> pos(400, -1);
	d.runFor(330, [&](int tick) { pos[tick] = d.scrollPos(); });
	// The position seen at a tick is the one after the tick before it.
	EXPECT_EQ(pos[150], 0);
	// At 10 ms a tick, 1500 + 80 ms is tick 158. Its step shows at tick 159, and each later pixel
	// takes 8 ticks, so 80 ticks more give 1 + 10 = 11.
	EXPECT_EQ(pos[158], 0);
	EXPECT_EQ(pos[159], 1);
	EXPECT_EQ(pos[166], 1);
	EXPECT_EQ(pos[167], 2);
	EXPECT_EQ(pos[159 + 80], 11);
}

TEST_F(AboutTest, ShiftScrollsFourTimesAsFastAndAltScrollsBackToTheTop) {
	About d;
	int fast = -1, back = -1, stays = -1;
	d.runFor(620, [&](int tick) {
		if (tick == 200) {
			d.handleKeyDown(0, 304, OSystem::kKeyFlagShift);
			// Sets a known start, far enough from 0 that scrolling back does not reach the top too
			// early.
			d.setScrollPos(50);
		}
		if (tick == 280)
			fast = d.scrollPos();
		if (tick == 281)
			d.handleKeyDown(0, 308, OSystem::kKeyFlagAlt);
		if (tick == 400)
			back = d.scrollPos();
		if (tick == 401)
			d.handleKeyDown(0, 308, OSystem::kKeyFlagAlt | OSystem::kKeyFlagShift);
		if (tick == 610)
			stays = d.scrollPos();
	});
	// Ticks 200 to 280 are 800 ms, which is 10 steps of 80 ms at 4 pixels each: 50 becomes 90.
	EXPECT_EQ(fast, 50 + 4 * 10);
	// Steps fall on ticks 286, 294 and so on up to 398. That makes 15 steps back of one pixel,
	// from 90 to 75.
	EXPECT_EQ(back, 50 + 40 - 15);
	// At 4 pixels a step, 75 pixels need 19 steps. Ticks 401 to 610 hold 26, so this checks that
	// the text stops at 0.
	EXPECT_EQ(stays, 0);
}

TEST_F(AboutTest, AfterTheLastLineTheTextStartsAgainAfterAPause) {
	About d;
	std::vector<int> pos(600, -1);
	int end = 0;
	d.runFor(500, [&](int tick) {
		if (tick == 200) {
			// The text's full height in pixels. From this position the next step passes the last
			// line.
			end = d.lines().size() * d.lineHeight();
			d.setScrollPos(end);
		}
		pos[tick] = d.scrollPos();
	});
	ASSERT_GT(end, 0);
	// The step after 200 passes the end: back to 0, then 1500 ms and 80 more.
	int restart = -1;
	// Finds the tick at which the position is seen to drop back to 0. Starting at 201 leaves the
	// jump to the end, made at tick 200, out of the search.
	for (int t = 201; t < 500; t++)
		if (pos[t] == 0 && pos[t - 1] != 0)
			restart = t;
	ASSERT_GT(restart, 0);
	// The drop is seen one tick after it happens, so 1500 + 80 ms later, or 158 ticks, the first
	// new pixel shows at restart + 158.
	EXPECT_EQ(pos[restart + 150], 0);
	EXPECT_EQ(pos[restart + 157], 0);
	EXPECT_EQ(pos[restart + 158], 1);
}

TEST_F(AboutTest, AKeyWithACharacterPressedAndReleasedClosesIt) {
	struct Case {
		bool down;
		uint16 ascii;
		int keycode;
		bool closes;
	};
	// A release closes the box when a press that carried a character came before it. A release on
	// its own must not, or the box would vanish at once.
	const Case cases[] = {
		{true, 27, 27, true},   // Escape
		{true, 'x', 'x', true},
		{true, 0, 282, false},  // a function key
		{false, 27, 27, false}, // only the release: the key that opened the box
	};
	for (const Case &c : cases) {
		About d;
		bool closed = false;
		d.runFor(20, [&](int tick) {
			if (tick == 2) {
				if (c.down)
					d.handleKeyDown(c.ascii, c.keycode, 0);
				d.handleKeyUp(c.ascii, c.keycode, 0);
				// Read in the same tick as the release, so the close that runFor() makes at tick
				// 20 cannot be taken for the key's work.
				closed = !d.isVisible();
			}
		});
		EXPECT_EQ(closed, c.closes) << c.keycode << " down=" << c.down;
	}
}

TEST_F(AboutTest, AnyButtonReleaseClosesIt) {
	About d;
	d.runFor(100, [&](int tick) {
		if (tick == 2)
			LauncherTest::click(*sys, 2, 2);
	});
	// The click comes at tick 2 and runFor() would close at tick 100, so a low count shows that
	// the click ended the run.
	EXPECT_LT(d.ticks, 10);
}

TEST_F(AboutTest, TheBackgroundIsDarkenedOnceAndCapturedAgainAfterAScreenChange) {
	auto paint = [&](uint8 grey) {
		// Changes palette entry 0, the colour of the screen behind the box. The grey can then be
		// told apart in the captured background.
		byte pal[4] = {grey, grey, grey, 0};
		sys->setPalette(pal, 0, 1);
	};
	auto darkened = [&](uint8 grey) {
		uint8 r, g, b;
		// Takes the grey to an overlay colour and back first, so the expected value loses the same
		// low bits as the real one.
		sys->colorToRGB(sys->RGBToColor(grey, grey, grey), r, g, b);
		const uint8 black = 0;
		// Mixes one part of the colour with three parts black: a grey of 200, if kept exactly,
		// gives 50. Darkening it a second time would give 12, which the comparison would catch.
		return sys->RGBToColor((uint8)((r + 3 * black) / 4), (uint8)((g + 3 * black) / 4), (uint8)((b + 3 * black) / 4));
	};
	paint(200);
	About d;
	OverlayColor first = 0, second = 0;
	bool canvasAfterChange = true;
	d.runFor(40, [&](int tick) {
		const int x = d._x + d._w - d.xOff(), y = d._y + d._h / 2;
		if (tick == 2) {
			first = pixel(x, y);
			// The new grey must be on the screen before the event arrives, because the background
			// is captured again at a later drawing.
			paint(120);
			OSystem::Event e = LauncherTest::mouseEvent(OSystem::kEventScreenChanged, 0, 0);
			sys->pushEvent(e);
		}
		// One tick after the event the old capture must be gone. The colour is read again at tick
		// 5, when a new one has been drawn.
		if (tick == 3)
			canvasAfterChange = d.hasCanvas();
		if (tick == 5)
			second = pixel(x, y);
	});
	EXPECT_EQ(first, darkened(200));
	EXPECT_FALSE(canvasAfterChange);
	EXPECT_EQ(second, darkened(120));
	paint(0);
}

TEST_F(AboutTest, AnUnknownFormatCodeStopsTheProgram) {
	GUI::AboutDialog d;
	// EXPECT_DEATH runs its statement in a child process, so the stop does not end the test run.
	EXPECT_DEATH(d.addLine("\\Xoops"), "Unknown scroller opcode 'X'");
	// addLine() has to accept the unknown colour, since colours are looked up while drawing. The
	// box is therefore run for a few ticks to reach the message.
	EXPECT_DEATH(
		{
			d.addLine("\\c9nine"); // checked when drawn
			About box;
			box.replaceLines("\\c9nine");
			box.runFor(5, [](int) {});
		},
		"Unknown color type '9'");
}

} // End of anonymous namespace
