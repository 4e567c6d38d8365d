// The GUI manager: the loop's state changes, key repeat, click counting, nested loops,
// the pointer, the font choice and the drawing primitives.
#include "gui/newgui.h"

#include "gui_fixture.h"
#include "launcher_support.h"

#include <algorithm>
#include <cstdlib>

namespace {

using GuiTest::GuiFixture;
using GuiTest::ScriptedDialog;
using LauncherTest::mouseEvent;

class NewGuiTest : public GuiFixture {};

OSystem::Event keyEvent(int type, int keycode, int ascii) {
	OSystem::Event e;
	e.type = type;
	e.kbd.keycode = keycode;
	e.kbd.ascii = (uint16)ascii;
	return e;
}

TEST_F(NewGuiTest, EmptyStackReturnsAtOnce) {
	g_gui.runLoop();
	EXPECT_EQ(sys->updateCount, 0);
	EXPECT_FALSE(sys->overlayVisible);
	EXPECT_TRUE(sys->cursor.empty());
}

TEST_F(NewGuiTest, OutermostLoopShowsTheOverlayAndRestoresThePointer) {
	sys->mouseVisible = false;
	ScriptedDialog d(10, 10, 100, 50);
	bool overlayDuring = false, mouseDuring = false;
	runAndCheck(d, [&] {
		overlayDuring = sys->overlayVisible;
		mouseDuring = sys->mouseVisible;
	});
	EXPECT_TRUE(overlayDuring);
	EXPECT_TRUE(mouseDuring);
	EXPECT_FALSE(sys->overlayVisible);
	EXPECT_FALSE(sys->mouseVisible);
	// One update per iteration and one when the state is restored.
	EXPECT_EQ(sys->updateCount, 3);
	EXPECT_FALSE(d.isVisible());
}

TEST_F(NewGuiTest, HeldKeyRepeatsAfter400MsThenEvery100) {
	ScriptedDialog d(0, 0, 100, 100);
	d.onTick = [&](int tick) {
		if (tick == 0) {
			sys->pushEvent(keyEvent(OSystem::kEventKeyDown, 'a', 'a'));
		}
		if (tick == 10) // another key going up does not stop the repeat
			sys->pushEvent(keyEvent(OSystem::kEventKeyUp, 'b', 'b'));
		if (tick == 80)
			sys->pushEvent(keyEvent(OSystem::kEventKeyUp, 'a', 'a'));
		if (tick == 120)
			d.close();
	};
	d.runModal();
	int downs = 0;
	for (const std::string &e : d.events)
		downs += e.rfind("keydown", 0) == 0;
	// Repeats at iterations 41 (410 ms), 52 and 63; 74 is the last before the release.
	EXPECT_EQ(downs, 1 + 4);
}

TEST_F(NewGuiTest, RepeatTimesAreMeasuredOnTheIterationClock) {
	// Time the repeated key-downs directly.
	class TimingDialog : public ScriptedDialog {
	public:
		using ScriptedDialog::ScriptedDialog;
		std::vector<uint32> times;
		TestSupport::RecordingSystem *sys = nullptr;
		void handleKeyDown(uint16 ascii, int keycode, int modifiers) override {
			times.push_back(sys->millis);
			ScriptedDialog::handleKeyDown(ascii, keycode, modifiers);
		}
	} d(0, 0, 100, 100);
	d.sys = sys;
	d.onTick = [&](int tick) {
		if (tick == 0)
			sys->pushEvent(keyEvent(OSystem::kEventKeyDown, 'a', 'a'));
		if (tick == 70)
			d.close();
	};
	d.runModal();
	ASSERT_GE(d.times.size(), 3u);
	EXPECT_GT(d.times[1] - d.times[0], 400u);
	EXPECT_LE(d.times[1] - d.times[0], 410u);
	for (size_t i = 2; i < d.times.size(); i++) {
		EXPECT_GT(d.times[i] - d.times[i - 1], 100u);
		EXPECT_LE(d.times[i] - d.times[i - 1], 110u);
	}
}

TEST_F(NewGuiTest, ClickCountsFollowTimeAndDistance) {
	struct Case {
		int delay, dx, dy, secondCount;
	};
	const Case cases[] = {
		{490, 2, -2, 2}, {500, 0, 0, 1}, {0, 3, 0, 1}, {0, 0, -3, 1}, {100, 1, 1, 2},
	};
	for (const Case &c : cases) {
		ScriptedDialog d(50, 20, 200, 200);
		d.onTick = [&](int tick) {
			if (tick == 0)
				sys->pushEvent(mouseEvent(OSystem::kEventLButtonDown, 100, 100));
			if (tick == c.delay / 10)
				sys->pushEvent(mouseEvent(OSystem::kEventLButtonDown, 100 + c.dx, 100 + c.dy));
			if (tick == c.delay / 10 + 1)
				d.close();
		};
		d.runModal();
		ASSERT_EQ(d.events.size(), 2u);
		EXPECT_EQ(d.events[0], "down 50 80 1 1");
		EXPECT_EQ(d.events[1], "down " + std::to_string(50 + c.dx) + " " + std::to_string(80 + c.dy) + " 1 " +
		                           std::to_string(c.secondCount))
		    << c.delay << " ms, " << c.dx << "," << c.dy;
	}
}

TEST_F(NewGuiTest, FastSeriesCountsOnAndIgnoresTheButton) {
	ScriptedDialog d(0, 0, 200, 200);
	d.onTick = [&](int tick) {
		if (tick == 0) {
			sys->pushEvent(mouseEvent(OSystem::kEventLButtonDown, 10, 10));
			sys->pushEvent(mouseEvent(OSystem::kEventLButtonUp, 10, 10));
			sys->pushEvent(mouseEvent(OSystem::kEventRButtonDown, 10, 10));
			sys->pushEvent(mouseEvent(OSystem::kEventRButtonUp, 10, 10));
			sys->pushEvent(mouseEvent(OSystem::kEventLButtonDown, 11, 11));
		}
		if (tick == 1)
			d.close();
	};
	d.runModal();
	EXPECT_EQ(d.events, (std::vector<std::string>{"down 10 10 1 1", "up 10 10 1 1", "down 10 10 2 2", "up 10 10 2 2",
	                                               "down 11 11 1 3"}));
}

TEST_F(NewGuiTest, EventsReachTheDialogRelativeToIt) {
	ScriptedDialog d(30, 40, 100, 100);
	d.onTick = [&](int tick) {
		if (tick == 0) {
			sys->pushEvent(mouseEvent(OSystem::kEventMouseMove, 35, 45));
			sys->pushEvent(mouseEvent(OSystem::kEventLButtonDown, 35, 45));
			sys->pushEvent(mouseEvent(OSystem::kEventMouseMove, 20, 10)); // a button is held: still 0
			sys->pushEvent(mouseEvent(OSystem::kEventLButtonUp, 20, 10));
			sys->pushEvent(mouseEvent(OSystem::kEventWheelUp, 31, 41));
			sys->pushEvent(mouseEvent(OSystem::kEventWheelDown, 31, 41));
			sys->pushEvent(mouseEvent(0, 1, 1));  // not an event type
			sys->pushEvent(mouseEvent(12, 1, 1)); // nor this
			sys->pushEvent(keyEvent(OSystem::kEventKeyDown, 282, 315));
			sys->pushEvent(keyEvent(OSystem::kEventKeyUp, 282, 315));
			sys->pushEvent(mouseEvent(OSystem::kEventScreenChanged, 0, 0));
		}
		if (tick == 1)
			d.close();
	};
	d.runModal();
	EXPECT_EQ(d.events, (std::vector<std::string>{"move 5 5 0", "down 5 5 1 1", "move -10 -30 0", "up -10 -30 1 1",
	                                               "wheel 1 1 -1", "wheel 1 1 1", "keydown 315 282 0",
	                                               "keyup 315 282 0"}));
	EXPECT_EQ(d.screenChanges, 1);
}

TEST_F(NewGuiTest, NestedDialogKeepsTheOverlayUntilTheOuterCloses) {
	ScriptedDialog outer(0, 0, 200, 200);
	ScriptedDialog inner(20, 20, 50, 50);
	int innerResult = 0;
	bool overlayAfterInner = false;
	int outerTicksAfterInner = 0;
	outer.onTick = [&](int tick) {
		if (tick == 1) {
			inner.onTick = [&](int t) {
				if (t == 0)
					sys->pushKey(27, 27);
			};
			innerResult = inner.runModal();
			overlayAfterInner = sys->overlayVisible;
		} else if (tick > 1 && ++outerTicksAfterInner == 3) {
			outer.close();
		}
	};
	outer.runModal();
	EXPECT_EQ(innerResult, -1);
	EXPECT_TRUE(overlayAfterInner);
	EXPECT_EQ(outerTicksAfterInner, 3);
	EXPECT_FALSE(sys->overlayVisible);
	EXPECT_EQ(outer.getResult(), 0);
}

TEST_F(NewGuiTest, EventsAfterADialogClosesGoToTheDialogBelow) {
	ScriptedDialog outer(0, 0, 200, 200);
	ScriptedDialog inner(20, 20, 50, 50);
	outer.onTick = [&](int tick) {
		if (tick == 1) {
			// Both Escapes wait in the queue when the inner loop polls.
			sys->pushKey(27, 27);
			sys->pushKey(27, 27);
			inner.runModal();
		}
	};
	outer.runModal();
	EXPECT_EQ(inner.getResult(), -1);
	EXPECT_EQ(inner.events, (std::vector<std::string>{"keydown 27 27 0"}));
	EXPECT_EQ(outer.getResult(), -1);
	EXPECT_EQ(outer.events.front(), "keyup 27 27 0");
}

TEST_F(NewGuiTest, PointerIsAnAnimatedCross) {
	ScriptedDialog d(0, 0, 100, 100);
	std::vector<std::pair<uint32, int>> colors; // time, colour of the cross
	// Past any time an earlier loop of this process animated at.
	sys->millis = 100000000;
	d.onTick = [&](int tick) {
		if (tick == 0)
			return; // not painted yet
		if (tick == 1) {
			ASSERT_EQ(sys->cursorW, 16u);
			EXPECT_EQ(sys->cursorHotspotX, 7);
			EXPECT_EQ(sys->cursorHotspotY, 7);
			EXPECT_EQ(sys->cursorKeyColor, 255);
			EXPECT_EQ(sys->cursorScale, 1);
			for (int y = 0; y < 16; y++) {
				for (int x = 0; x < 16; x++) {
					const bool arm = (x == 7 && y != 15 && (y < 6 || y > 8)) || (y == 7 && x != 15 && (x < 6 || x > 8));
					EXPECT_EQ(sys->cursor[y * 16 + x] != 255, arm) << x << "," << y;
				}
			}
		}
		if (colors.empty() || colors.back().second != sys->cursor[7 * 16])
			colors.push_back(std::make_pair(sys->millis, sys->cursor[7 * 16]));
		if (tick == 150)
			d.close();
	};
	d.runModal();
	// The colours run 15, 15, 7, 8 and round again, a new step every 260 ms of 10-ms
	// iterations. The GUI manager lives for the whole process, so the phase the loop
	// starts in depends on earlier tests: check the order and the spacing of the changes.
	ASSERT_GE(colors.size(), 4u);
	for (size_t i = 1; i < colors.size(); i++) {
		const int from = colors[i - 1].second, to = colors[i].second;
		const uint32 gap = colors[i].first - colors[i - 1].first;
		if (from == 15) {
			EXPECT_EQ(to, 7);
			if (i > 1) {
				EXPECT_EQ(gap, 2 * 260u) << "15 shows for two steps";
			}
		} else if (from == 7) {
			EXPECT_EQ(to, 8);
			EXPECT_EQ(gap, 260u);
		} else {
			EXPECT_EQ(from, 8);
			EXPECT_EQ(to, 15);
			EXPECT_EQ(gap, 260u);
		}
	}
}

// The platform clock passes 2^31 ms and then wraps; the pointer keeps animating.
TEST_F(NewGuiTest, PointerAnimatesAcrossTheClockWrap) {
	for (uint32 startTime : {0x7FFFFF00u, 0xFFFFFF00u}) {
		ScriptedDialog d(0, 0, 100, 100);
		std::vector<int> colors;
		sys->millis = startTime;
		d.onTick = [&](int tick) {
			if (tick > 0 && (colors.empty() || colors.back() != sys->cursor[7 * 16]))
				colors.push_back(sys->cursor[7 * 16]);
			if (tick == 150)
				d.close();
		};
		d.runModal();
		EXPECT_GE(colors.size(), 3u) << "start " << startTime;
	}
}

TEST_F(NewGuiTest, BigFontOnlyFromFourHundredByThreeHundred) {
	struct Case {
		int w, h, fontHeight;
	};
	const Case cases[] = {{320, 240, 10}, {400, 300, 14}, {399, 600, 10}, {640, 299, 10}, {640, 480, 14}};
	for (const Case &c : cases) {
		sys->initSize(c.w, c.h, 1);
		ScriptedDialog d(0, 0, 100, 100);
		int height = 0;
		runAndCheck(d, [&] { height = g_gui.getFontHeight(); });
		EXPECT_EQ(height, c.fontHeight) << c.w << "x" << c.h;
	}
	sys->initSize(320, 240, 1);
}

TEST_F(NewGuiTest, ColourScheme) {
	ScriptedDialog d(0, 0, 100, 100);
	runAndCheck(d, [] {});
	EXPECT_EQ(g_gui._bgcolor, rgb(0, 0, 0));
	EXPECT_EQ(g_gui._color, rgb(104, 104, 104));
	EXPECT_EQ(g_gui._shadowcolor, rgb(64, 64, 64));
	EXPECT_EQ(g_gui._textcolor, rgb(32, 160, 32));
	EXPECT_EQ(g_gui._textcolorhi, rgb(0, 255, 0));
}

// Runs check() while the GUI is active, with a dialog far from the area it draws in.
class DrawingTest : public GuiFixture {
protected:
	void whileActive(const std::function<void()> &check) {
		ScriptedDialog d(200, 150, 10, 10);
		runAndCheck(d, check);
	}
};

// A w x h surface over pixels, to draw with drawSurface.
Graphics::Surface surfaceOf(std::vector<OverlayColor> &pixels, int w, int h) {
	Graphics::Surface s{};
	s.w = (uint16)w;
	s.h = (uint16)h;
	s.pitch = (uint16)(w * sizeof(OverlayColor));
	s.bytesPerPixel = sizeof(OverlayColor);
	s.pixels = pixels.data();
	return s;
}

TEST_F(DrawingTest, BoxLeavesTheOuterCornersAlone) {
	whileActive([&] {
		const OverlayColor bg = rgb(0, 0, 255), a = rgb(255, 0, 0), b = rgb(0, 255, 0);
		g_gui.fillRect(0, 0, 10, 5, bg);
		g_gui.box(0, 0, 10, 5, a, b);
		g_gui.addDirtyRect(0, 0, 10, 5);
		const char *expected[] = {
			".aaaaaaaa.",
			"aaaaaaaabb",
			"aa......bb",
			"abbbbbbbbb",
			".bbbbbbbb.",
		};
		for (int y = 0; y < 5; y++) {
			for (int x = 0; x < 10; x++) {
				const char e = expected[y][x];
				const OverlayColor want = e == 'a' ? a : e == 'b' ? b : bg;
				EXPECT_EQ(pixel(x, y), want) << x << "," << y;
			}
		}
	});
}

TEST_F(DrawingTest, BlendRectMixesThreeQuartersOfTheColour) {
	whileActive([&] {
		g_gui.fillRect(0, 0, 4, 4, rgb(200, 100, 40));
		g_gui.blendRect(0, 0, 2, 4, rgb(0, 0, 0), 3);
		g_gui.blendRect(2, 0, 2, 4, rgb(248, 252, 248), 2);
		g_gui.addDirtyRect(0, 0, 4, 4);
		EXPECT_EQ(pixel(1, 3), rgb(50, 25, 10));
		EXPECT_EQ(pixel(2, 0), rgb((200 + 2 * 248) / 3, (100 + 2 * 252) / 3, (40 + 2 * 248) / 3));
		// Wholly outside: nothing, and no crash.
		g_gui.blendRect(-10, -10, 5, 5, 0, 3);
		g_gui.blendRect(400, 300, 5, 5, 0, 3);
	});
}

TEST_F(DrawingTest, BlendRectGivesEveryPixelValueItsOwnBlend) {
	// Every 16-bit value once (and some twice), so that values sharing a slot of the blend's
	// remembered results meet; runs of one value of 1 to 9 pixels (0 among them) in
	// rectangles of every width modulo 4; rows that repeat the row above. Each case blends
	// another colour or level than the one before, over values the one before blended.
	enum Picture { kEveryValue, kRuns, kRowPairs };
	struct Case {
		const char *name;
		int x, y, w, h;
		Picture picture;
		int r, g, b, level;
	} cases[] = {{"every value", 0, 0, 320, 240, kEveryValue, 40, 200, 120, 2},
	             {"every value, another colour", 0, 0, 320, 240, kEveryValue, 250, 10, 60, 2},
	             {"every value, another level", 0, 0, 320, 240, kEveryValue, 250, 10, 60, 3},
	             {"runs", 0, 0, 320, 240, kRuns, 40, 200, 120, 2},
	             {"runs, odd rectangle", 3, 5, 313, 101, kRuns, 0, 0, 0, 3},
	             {"runs, narrow", 7, 2, 6, 50, kRuns, 40, 200, 120, 2},
	             {"one pixel", 9, 9, 1, 1, kRuns, 255, 255, 255, 1},
	             {"rows in pairs", 0, 0, 320, 240, kRowPairs, 40, 200, 120, 2},
	             {"rows in pairs, from an odd row", 5, 1, 300, 9, kRowPairs, 100, 100, 100, 3}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		whileActive([&] {
			std::vector<OverlayColor> picture(320 * 240);
			uint32 seed = 3;
			for (size_t i = 0; i < picture.size();) {
				seed = seed * 1103515245 + 12345;
				if (c.picture == kEveryValue) {
					picture[i] = (OverlayColor)(i * 7919u);
					i++;
					continue;
				}
				const size_t run = 1 + (seed >> 16) % 9;
				const OverlayColor v = (seed >> 8) % 5 == 0 ? 0 : (OverlayColor)(seed >> 12);
				for (size_t k = 0; k < run && i < picture.size(); k++)
					picture[i++] = v;
			}
			if (c.picture == kRowPairs)
				for (int y = 1; y < 240; y += 2)
					std::copy(picture.begin() + (y - 1) * 320, picture.begin() + y * 320, picture.begin() + y * 320);
			g_gui.drawSurface(surfaceOf(picture, 320, 240), 0, 0);
			const OverlayColor colour = rgb(c.r, c.g, c.b);
			g_gui.blendRect(c.x, c.y, c.w, c.h, colour, c.level);
			g_gui.addDirtyRect(0, 0, 320, 240);
			uint8 cr, cg, cb;
			sys->colorToRGB(colour, cr, cg, cb);
			for (int i = 0; i < 320 * 240; i++) {
				const int x = i % 320, y = i / 320;
				OverlayColor want = picture[i];
				if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) {
					uint8 pr, pg, pb;
					sys->colorToRGB(picture[i], pr, pg, pb);
					const int l = c.level;
					want = rgb((pr + l * cr) / (l + 1), (pg + l * cg) / (l + 1), (pb + l * cb) / (l + 1));
				}
				ASSERT_EQ(want, pixel(x, y)) << x << "," << y;
			}
		});
	}
}

// Many blends in a row, two colours in turn over one pixel of one value: each is the blend
// of the colour it was asked for, however many came before (what is remembered from one
// call never serves a later one).
TEST_F(DrawingTest, BlendRectRemembersNothingFromEarlierCalls) {
	whileActive([&] {
		const OverlayColor value = rgb(200, 100, 40);
		const OverlayColor colours[2] = {rgb(0, 0, 0), rgb(248, 252, 248)};
		OverlayColor want[2];
		for (int k = 0; k < 2; k++) {
			uint8 r, g, b;
			sys->colorToRGB(colours[k], r, g, b);
			want[k] = rgb((200 + 3 * r) / 4, (100 + 3 * g) / 4, (40 + 3 * b) / 4);
		}
		for (int call = 0; call < 140000; call++) {
			*g_gui.pixelAt(0, 0) = value;
			g_gui.blendRect(0, 0, 1, 1, colours[call & 1], 3);
			ASSERT_EQ(want[call & 1], *g_gui.pixelAt(0, 0)) << "call " << call;
		}
	});
}

// Two blends of one colour value at one level over the same pixel values, the overlay's
// layout changed or not between them with no screen change for the GUI to see: the second
// is the blend in the layout of its own time.
TEST_F(DrawingTest, BlendRectFollowsTheOverlaysLayoutFromCallToCall) {
	struct Case {
		const char *name;
		bool first555, second555;
	} cases[] = {{"565 then 555", false, true}, {"555 then 565", true, false}, {"565 twice", false, false}, {"555 twice", true, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		whileActive([&] {
			const OverlayColor colour = 0x7BEF;
			std::vector<OverlayColor> picture(320 * 8);
			for (size_t i = 0; i < picture.size(); i++)
				picture[i] = (OverlayColor)(i * 40503u);
			for (bool is555 : {c.first555, c.second555}) {
				sys->overlay555 = is555;
				g_gui.drawSurface(surfaceOf(picture, 320, 8), 0, 0);
				g_gui.blendRect(0, 0, 320, 8, colour, 3);
				g_gui.addDirtyRect(0, 0, 320, 8);
				uint8 cr, cg, cb;
				sys->colorToRGB(colour, cr, cg, cb);
				for (int i = 0; i < 320 * 8; i++) {
					uint8 pr, pg, pb;
					sys->colorToRGB(picture[i], pr, pg, pb);
					ASSERT_EQ(rgb((pr + 3 * cr) / 4, (pg + 3 * cg) / 4, (pb + 3 * cb) / 4), pixel(i % 320, i / 320))
						<< (is555 ? "555 " : "565 ") << i % 320 << "," << i / 320;
				}
			}
			sys->overlay555 = false;
		});
	}
}

TEST_F(DrawingTest, DirtyRectsCopyOnlyTheVisiblePart) {
	whileActive([&] {
		const OverlayColor c = rgb(255, 255, 255);
		g_gui.fillRect(300, 220, 40, 40, c);
		sys->overlay[230 * 320 + 310] = 0;
		g_gui.addDirtyRect(310, 230, 20, 20);
		EXPECT_EQ(pixel(319, 239), c);
		EXPECT_EQ(pixel(310, 230), c);
		EXPECT_EQ(pixel(305, 225), 0); // drawn but not copied
		g_gui.addDirtyRect(330, 250, 10, 10);
		g_gui.addDirtyRect(-20, -20, 10, 10);
		g_gui.addDirtyRect(-5, -5, 10, 10);
	});
}

TEST_F(DrawingTest, SurfacesCopyInAndOutClipped) {
	whileActive([&] {
		for (int y = 0; y < 4; y++)
			for (int x = 0; x < 4; x++)
				g_gui.fillRect(x, y, 1, 1, (OverlayColor)(1 + x + 10 * y));
		Graphics::Surface s{};
		g_gui.copyToSurface(&s, -1, -1, 4, 4); // clipped to (0, 0) - (3, 3)
		ASSERT_NE(s.pixels, nullptr);
		EXPECT_EQ(s.w, 3);
		EXPECT_EQ(s.h, 3);
		EXPECT_EQ(s.pitch, 6);
		EXPECT_EQ(((OverlayColor *)s.pixels)[0], 1);
		EXPECT_EQ(((OverlayColor *)s.pixels)[3 * 2 + 2], 23);

		g_gui.drawSurface(s, 100, 100);
		g_gui.drawSurface(s, 318, 238); // only 2 x 2 show
		g_gui.drawSurface(s, -1, 50);   // its first column is hidden; the rest keeps its place
		g_gui.addDirtyRect(0, 0, 320, 240);
		EXPECT_EQ(pixel(100, 100), 1);
		EXPECT_EQ(pixel(102, 102), 23);
		EXPECT_EQ(pixel(319, 239), 12);
		EXPECT_EQ(pixel(0, 50), 2);
		EXPECT_EQ(pixel(1, 52), 23);
		s.free();

		Graphics::Surface none{};
		g_gui.copyToSurface(&none, 500, 500, 10, 10);
		EXPECT_EQ(none.w, 0);
		none.free();
	});
}

TEST_F(DrawingTest, TextGoesThroughTheGuiFont) {
	whileActive([&] {
		g_gui.fillRect(0, 0, 60, 12, 0);
		g_gui.drawString("Hi", 0, 0, 60, 0xFFFF, Graphics::kTextAlignLeft, 0, false);
		g_gui.drawChar('H', 20, 0, 0xFFFF);
		g_gui.addDirtyRect(0, 0, 60, 12);
		int ink = 0;
		for (int y = 0; y < 10; y++) {
			for (int x = 0; x < 6; x++) {
				ink += pixel(x, y) == 0xFFFF;
				EXPECT_EQ(pixel(x, y), pixel(20 + x, y));
			}
		}
		EXPECT_GT(ink, 5);
		EXPECT_EQ(g_gui.getStringWidth("Hi"), 12);
		EXPECT_EQ(g_gui.getCharWidth('W'), 6);
	});
}

TEST_F(NewGuiTest, DrawingBetweenDialogsDoesNothing) {
	// No pixels while the GUI is inactive: every call clips to nothing.
	ScriptedDialog d(0, 0, 10, 10);
	runAndCheck(d, [] {});
	const std::vector<OverlayColor> before = sys->overlay;
	g_gui.fillRect(0, 0, 10, 10, 1);
	g_gui.box(0, 0, 10, 10, 1, 2);
	g_gui.blendRect(0, 0, 10, 10, 1, 3);
	g_gui.drawString("text", 0, 0, 100, 1);
	g_gui.drawLine(0, 0, 9, 9, 1);
	g_gui.addDirtyRect(0, 0, 10, 10);
	EXPECT_EQ(sys->overlay, before);
}

TEST_F(NewGuiTest, QuitEventLeavesThroughThePlatform) {
	EXPECT_EXIT(
		{
			sys->onQuit = [] {
				fprintf(stderr, "platform quit\n");
				exit(0);
			};
			ScriptedDialog d(0, 0, 10, 10);
			OSystem::Event e;
			e.type = OSystem::kEventQuit;
			sys->pushEvent(e);
			d.runModal();
			exit(1);
		},
		testing::ExitedWithCode(0), "platform quit");
}

TEST_F(NewGuiTest, EleventhDialogIsAProgrammingError) {
	EXPECT_DEATH(
		{
			ScriptedDialog d(0, 0, 10, 10);
			for (int i = 0; i < 11; i++)
				g_gui.openDialog(&d);
		},
		"_size < MAX_SIZE");
	// Closing with an empty stack does nothing.
	g_gui.closeTopDialog();
	g_gui.runLoop();
	EXPECT_EQ(sys->updateCount, 0);
}

} // End of anonymous namespace
