// The screen: render details, the palette and its fades, the dirty grid and its copies,
// the scalers, debug plotting and the frame timing.
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace ScreenCases {

using namespace Sword2Data;

const uint32 kRoom = 2000, kOtherPalette = 2010, kPanelPalette = 261;

// A location of one colour, and two palette resources.
Game paletteGame() {
	Game g = smallGame();
	Location l;
	l.background = Picture(640, 400, 7);
	g.add(kRoom, kScreen, "room", screenPayload(l));
	Bytes other(1024, 0);
	for (int i = 0; i < 1024; i++)
		other[i] = (uint8_t)(i % 4 == 3 ? 0 : 200);
	g.add(kOtherPalette, kPalette, "other", other);
	Bytes panel(1024, 17);
	g.add(kPanelPalette, kPalette, "panel", panel);
	return g;
}

class Sword2ScreenTest : public Sword2Fixture {
protected:
	Sword2::Screen *screen() { return _engine->_screen; }
	// The platform's red of colour i.
	int platformRed(int i) { return _system.palette[i * 4]; }
};

TEST_F(Sword2ScreenTest, RenderDetailsSwitchTheirEffects) {
	start(smallGame());
	const uint32 caps[] = {0, 1, 3, 7};
	for (int8 level = 0; level < 4; level++) {
		screen()->setRenderDetail(level);
		EXPECT_EQ(screen()->getRenderCaps(), caps[level]);
	}
	screen()->setRenderDetail(9);
	EXPECT_EQ(screen()->getRenderDetail(), 9);
	EXPECT_EQ(screen()->getRenderCaps(), 7u);
}

TEST_F(Sword2ScreenTest, AFadeDownStepsEvery25MsAndEndsBlack) {
	start(smallGame());
	Bytes pal = gridPalette();
	screen()->setPalette(0, 256, pal.data(), 1);
	EXPECT_EQ(platformRed(255), 252);
	EXPECT_EQ(screen()->fadeDown(0.75f), 0);
	const uint32 begun = _system.millis;
	int steps = 0, updates = 0;
	while (screen()->getFadeStatus() == Sword2::kFadeDown) {
		_system.millis += 20;
		const size_t before = _system.paletteCalls.size();
		screen()->updateDisplay();
		updates++;
		if (_system.paletteCalls.size() != before)
			steps++;
		ASSERT_LT(updates, 100);
	}
	EXPECT_EQ(screen()->getFadeStatus(), Sword2::kFadeBlack);
	EXPECT_GE(_system.millis - begun, 750u);
	EXPECT_LT(_system.millis - begun, 790u);
	EXPECT_EQ(steps, (updates + 1) / 2);
	for (int i = 0; i < 256; i++)
		EXPECT_EQ(platformRed(i), 0);
	// The palette itself is untouched.
	EXPECT_EQ(screen()->getPalette()[255 * 4], 252);
	// From black, a fade of no time ends at the next step.
	EXPECT_EQ(screen()->fadeUp(0), 0);
	_system.millis += 30;
	screen()->updateDisplay();
	EXPECT_EQ(screen()->getFadeStatus(), Sword2::kFadeNone);
	EXPECT_EQ(platformRed(255), 252);
}

TEST_F(Sword2ScreenTest, AFadeDuringAFadeIsRefused) {
	start(smallGame());
	EXPECT_EQ(screen()->fadeUp(0.75f), 0);
	EXPECT_EQ(screen()->fadeDown(0.75f), Sword2::kErrFadeIncomplete);
	EXPECT_EQ(screen()->getFadeStatus(), Sword2::kFadeUp);
	// Halfway up the colours are at about half.
	Bytes pal = gridPalette();
	screen()->setPalette(0, 256, pal.data(), 0);
	_system.millis += 375;
	screen()->updateDisplay();
	EXPECT_NEAR(platformRed(255), 126, 2);
	screen()->waitForFade();
	EXPECT_EQ(screen()->getFadeStatus(), Sword2::kFadeNone);
	EXPECT_EQ(platformRed(255), 252);
}

TEST_F(Sword2ScreenTest, SetPaletteChangesOnlyItsColours) {
	start(smallGame());
	byte white[4] = {255, 255, 255, 0};
	_system.paletteCalls.clear();
	screen()->setPalette(187, 1, white, 1);
	ASSERT_EQ(_system.paletteCalls.size(), 1u);
	EXPECT_EQ(_system.paletteCalls[0], std::make_pair(187, 1));
	EXPECT_EQ(platformRed(187), 255);
	EXPECT_EQ(platformRed(186), 0);
	EXPECT_DEATH(screen()->setPalette(0, 0, white, 1), "noEntries > 0");
}

TEST_F(Sword2ScreenTest, APaletteFileStaysInForceAcrossPausesAndThePanel) {
	start(paletteGame());
	EXPECT_DEATH(screen()->setFullPalette(0), "setFullPalette\\(0\\) called, but no current screen available!");
	screen()->initBackground(kRoom, 0);
	screen()->setFullPalette(0);
	EXPECT_EQ(platformRed(255), 252);
	screen()->setFullPalette(kOtherPalette);
	EXPECT_EQ(platformRed(255), 200);
	// Colour 0 is forced black in the resource itself.
	EXPECT_EQ(platformRed(0), 0);
	screen()->setFullPalette(-1);
	EXPECT_EQ(platformRed(255), 200);
	screen()->setFullPalette(kPanelPalette);
	EXPECT_EQ(platformRed(255), 17);
	screen()->setFullPalette(0);
	EXPECT_EQ(platformRed(255), 200);
	// Location 13 keeps what it had before a pause: here the location's own palette.
	screen()->installScreenPalette();
	_engine->_logic->writeVar(Sword2::kVarLocation, 13);
	screen()->setFullPalette(-1);
	EXPECT_EQ(platformRed(255), 252);
}

TEST_F(Sword2ScreenTest, MarkedCellsAreCopiedInTwoUpdatesWhereChangedAndRunsJoinInARow) {
	start(smallGame());
	Sword2::Screen *s = screen();
	byte *buffer = s->getScreen();
	s->updateDisplay();
	_system.rects.clear();
	// A cell changed again before the second update is copied again; one as it was is not.
	buffer[45 * 640 + 5] ^= 1;
	s->markDirtyCells(5, 45, 5, 45);
	s->updateDisplay();
	buffer[50 * 640 + 9] ^= 1;
	s->updateDisplay();
	s->updateDisplay();
	EXPECT_EQ(_system.rects, (std::vector<CopiedRect>{{0, 40, 10, 20}, {0, 40, 10, 20}}));
	_system.rects.clear();
	buffer[45 * 640 + 5] ^= 1;
	s->markDirtyCells(5, 45, 5, 45);
	for (int i = 0; i < 3; i++)
		s->updateDisplay();
	EXPECT_EQ(_system.rects, (std::vector<CopiedRect>{{0, 40, 10, 20}}));

	// Changed cells next to each other go in one copy.
	_system.rects.clear();
	for (int x : {0, 19, 30})
		buffer[100 * 640 + x] ^= 1;
	s->markDirtyCells(0, 100, 15, 100);
	s->markDirtyCells(30, 100, 30, 100);
	s->updateDisplay();
	EXPECT_EQ(_system.rects, (std::vector<CopiedRect>{{0, 100, 20, 20}, {30, 100, 10, 20}}));

	// Rectangles off the screen are clipped to the grid.
	s->updateDisplay();
	_system.rects.clear();
	for (int x = 0; x < 640; x += 10)
		buffer[x] ^= 1;
	buffer[470 * 640 + 635] ^= 1;
	s->markDirtyCells(-30, -50, 700, 10);
	s->markDirtyCells(630, 470, 2000, 900);
	s->markDirtyCells(-20, -20, -5, -5);
	s->updateDisplay();
	EXPECT_EQ(_system.rects, (std::vector<CopiedRect>{{0, 0, 640, 20}, {630, 460, 10, 20}}));
	// A full redraw copies the game area only.
	_system.rects.clear();
	s->clearGameArea();
	s->updateDisplay();
	EXPECT_EQ(_system.rects.front(), (CopiedRect{0, 40, 640, 400}));
}

// What the platform must show after each update, worked out cell by cell: a marked cell is
// copied in that update and the next, a full redraw copies the game area, and an update that
// does not redraw the scene copies nothing.
class DisplayModel {
public:
	DisplayModel(const std::vector<byte> &shown) : _shown(shown), _grid(kGridWide * kGridDeep, 0) {}
	void mark(int x0, int y0, int x1, int y1) {
		for (int cy = y0 / 20; cy <= y1 / 20; cy++)
			for (int cx = x0 / 10; cx <= x1 / 10; cx++)
				_grid[cy * kGridWide + cx] = 2;
	}
	void update(const byte *buffer, bool full) {
		for (int cy = 0; cy < kGridDeep; cy++)
			for (int cx = 0; cx < kGridWide; cx++) {
				const bool copy = full ? cy >= 2 && cy < 22 : _grid[cy * kGridWide + cx] != 0;
				if (copy)
					for (int y = cy * 20; y < cy * 20 + 20; y++)
						memcpy(&_shown[y * 640 + cx * 10], buffer + y * 640 + cx * 10, 10);
			}
		for (byte &c : _grid)
			c >>= 1;
	}
	const std::vector<byte> &shown() const { return _shown; }

private:
	static const int kGridWide = 64, kGridDeep = 24;
	std::vector<byte> _shown, _grid;
};

TEST_F(Sword2ScreenTest, EachUpdateShowsTheMarkedCellsAsTheyAreThen) {
	start(smallGame());
	Sword2::Screen *s = screen();
	s->updateDisplay();
	s->updateDisplay();
	DisplayModel model(_system.screen);
	uint32 seed = 12345;
	auto next = [&](uint32 range) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 8) % range);
	};
	// Marks of every shape: single cells, runs across a row and down a column, the edges,
	// the whole screen, and steps that mark nothing, do not redraw or redraw it all.
	for (int step = 0; step < 300; step++) {
		byte *buffer = s->getScreen();
		for (int i = 0; i < 640 * 480; i += 1 + next(7))
			buffer[i] = (byte)next(256);
		const int marks = next(6);
		for (int m = 0; m < marks; m++) {
			const int shape = next(5);
			int x0 = next(640), y0 = next(480);
			int x1 = x0 + (shape == 1 ? next(640) : shape == 3 ? 0 : next(60));
			int y1 = y0 + (shape == 2 ? next(480) : shape == 3 ? 0 : next(60));
			if (shape == 4) {
				x0 = y0 = 0;
				x1 = 639;
				y1 = 479;
			}
			x1 = MIN(x1, 639);
			y1 = MIN(y1, 479);
			s->markDirtyCells((int16)x0, (int16)y0, (int16)x1, (int16)y1);
			model.mark(x0, y0, x1, y1);
		}
		const int kind = next(12);
		if (kind == 0) {
			s->updateDisplay(false);
		} else if (kind == 1) {
			s->requestFullRedraw();
			s->updateDisplay();
			model.update(buffer, true);
		} else {
			s->updateDisplay();
			model.update(buffer, false);
		}
		ASSERT_TRUE(_system.screen == model.shown()) << "step " << step;
	}
}

TEST_F(Sword2ScreenTest, ScalersReadOnlyInsideTheirSource) {
	start(paletteGame());
	Sword2::Screen *s = screen();
	s->initBackground(kRoom, 0);
	s->setFullPalette(0);
	byte src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	std::vector<byte> dst(10 * 10, 0xEE);
	s->scaleNearest(dst.data(), 10, 10, 10, src, 3, 3, 3);
	EXPECT_EQ(dst[0], 1);
	EXPECT_EQ(dst[9], 3);
	EXPECT_EQ(dst[99], 9);
	EXPECT_EQ(dst[5 * 10 + 5], 5);
	// Enlarged more than twice, smoothing stays inside the 3 x 3 source; the last column
	// and row blend with themselves.
	std::vector<byte> big(400 * 400, 0xEE);
	byte grey[4] = {0x6D, 0x6D, 0x6D, 0x6D};
	s->scaleBlended(big.data(), 400, 400, 400, grey, 2, 2, 2, 0, 40);
	for (byte v : big)
		ASSERT_EQ(v, 0x6D);
	// Where all four neighbours are clear the result is clear.
	byte clear[4] = {0, 0, 0, 0};
	s->scaleBlended(big.data(), 4, 4, 4, clear, 2, 2, 2, 0, 40);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(big[i], 0);
}

TEST_F(Sword2ScreenTest, PlotPointDrawsOnlyInsideTheGameArea) {
	start(smallGame());
	Sword2::Screen *s = screen();
	s->plotPoint(10, 20, 99);
	EXPECT_EQ(s->getScreen()[60 * 640 + 10], 99);
	s->plotPoint(10, 400, 98);
	s->plotPoint(-1, 0, 98);
	s->plotPoint(640, 0, 98);
	for (int i = 0; i < 640 * 480; i++)
		ASSERT_NE(s->getScreen()[i], 98);
	s->drawLine(0, 0, 9, 0, 97);
	for (int x = 0; x < 10; x++)
		EXPECT_EQ(s->getScreen()[40 * 640 + x], 97);
}

TEST_F(Sword2ScreenTest, ACycleWithNothingMovingDrawsOneFrameAndSleepsTheRest) {
	start(paletteGame());
	screen()->initBackground(kRoom, 0);
	for (int i = 0; i < 3; i++)
		screen()->drawCycleFrames();
	const uint32 before = _system.millis;
	screen()->drawCycleFrames();
	EXPECT_EQ(screen()->framesThisCycle(), 1u);
	EXPECT_NEAR((int)(_system.millis - before), 83, 10);
	// The platform shows the location.
	EXPECT_EQ(_system.pixel(300, 200), 7);
	EXPECT_EQ(_system.pixel(300, 20), 0);
}

TEST_F(Sword2ScreenTest, AFrameTooCloseToTheCycleEndJumpsToTheTarget) {
	start(paletteGame());
	Sword2::Screen *s = screen();
	s->beginGameCycle();
	s->setScrollTarget(100, 0);
	_system.millis += 80; // within the 60 ms a frame takes
	s->beginFrame();
	EXPECT_EQ(s->getScrollX(), 100);
	EXPECT_TRUE(s->finishFrame());
	// Early in a fresh cycle the frame is placed by the share of the cycle gone.
	s->setScrollTarget(200, 0);
	s->beginFrame();
	EXPECT_GT(s->getScrollX(), 100);
	EXPECT_LT(s->getScrollX(), 200);
}

} // End of namespace ScreenCases
} // End of namespace Sword2Test
