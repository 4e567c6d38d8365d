// Tests of game screens larger than the display (shown whole, reduced and centred) and
// of frames that fit, which must reach the display exactly as they always have.
#include "backends/gp2x/sdl-system.h"

#include "backends/gp2x/korean-overlay.h"
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace sdl_large_screen_test {

class ClockedSystem : public OSystem_SDL {
public:
	uint32 now = 1000;
	uint32 getMillis() override { return now; }
};

// Palette index i: red i, green 255 - i, blue i * 7 (mod 256).
void setRampPalette(OSystem_SDL &sys) {
	byte pal[256 * 4];
	for (int i = 0; i < 256; ++i) {
		pal[i * 4] = (byte)i;
		pal[i * 4 + 1] = (byte)(255 - i);
		pal[i * 4 + 2] = (byte)(i * 7);
		pal[i * 4 + 3] = 0;
	}
	sys.setPalette(pal, 0, 256);
}

class LargeScreenTest : public testing::Test {
protected:
	void SetUp() override {
		sys.reset(new ClockedSystem());
		sys->initBackend();
	}
	void TearDown() override { sys.reset(); }

	void start(int w, int h) {
		sys->initSize(w, h, 1);
		setRampPalette(*sys);
		OSystem::Event e;
		while (sys->pollEvent(e)) {
		}
	}
	uint16 display(int x, int y) {
		SDL_Surface *hw = sys->hwScreen();
		SDL_LockSurface(hw);
		uint16 v = ((uint16 *)((byte *)hw->pixels + y * hw->pitch))[x];
		SDL_UnlockSurface(hw);
		return v;
	}
	uint16 colour(byte index) {
		return (uint16)SDL_MapRGB(sys->hwScreen()->format, index, (byte)(255 - index), (byte)(index * 7));
	}
	// Per-channel average of four indices' colours, fractions dropped.
	uint16 average(byte a, byte b, byte c, byte d) {
		const SDL_PixelFormat *f = sys->hwScreen()->format;
		uint32 r = 0, g = 0, bl = 0;
		for (byte i : {a, b, c, d}) {
			const uint32 p = colour(i);
			r += p & f->Rmask;
			g += p & f->Gmask;
			bl += p & f->Bmask;
		}
		return (uint16)(((r / 4) & f->Rmask) | ((g / 4) & f->Gmask) | ((bl / 4) & f->Bmask));
	}
	void paintDisplay(uint16 v) { SDL_FillRect(sys->hwScreen(), nullptr, v); }
	void push(const SDL_Event &e) {
		SDL_Event copy = e;
		ASSERT_EQ(0, SDL_PushEvent(&copy));
	}
	SDL_Event mouseButton(int x, int y, bool down) {
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		e.button.button = SDL_BUTTON_LEFT;
		e.button.x = (Uint16)x;
		e.button.y = (Uint16)y;
		return e;
	}
	SDL_Event joyButton(int button, bool down) {
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
		e.jbutton.button = (Uint8)button;
		return e;
	}
	// The first event of a type, the others dropped.
	bool nextEvent(OSystem::EventCode type, OSystem::Event &out) {
		OSystem::Event e;
		while (sys->pollEvent(e)) {
			if (e.type == type) {
				out = e;
				return true;
			}
		}
		return false;
	}
	// FNV-1a over every display row.
	uint32 displayHash() {
		SDL_Surface *hw = sys->hwScreen();
		SDL_LockSurface(hw);
		uint32 h = 2166136261u;
		for (int y = 0; y < hw->h; ++y) {
			const byte *row = (const byte *)hw->pixels + y * hw->pitch;
			for (int i = 0; i < hw->w * 2; ++i)
				h = (h ^ row[i]) * 16777619u;
		}
		SDL_UnlockSurface(hw);
		return h;
	}

	std::unique_ptr<ClockedSystem> sys;
};

// A frame of every index in a pattern that no reduction or stretch leaves alone.
std::vector<byte> patternFrame(int w, int h) {
	std::vector<byte> frame((size_t)w * h);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			frame[(size_t)y * w + x] = (byte)(x * 3 + y * 7 + (x * y) / 5);
	return frame;
}

TEST_F(LargeScreenTest, FramesThatFitAreUnchanged) {
	// Hashes of the display as these frames always produced it: full frames, a partial
	// copy, automatic dirty rectangles, a cursor, a shake, with and without the stretch.
	struct Case {
		int w, h;
		bool aspect;
		uint32 full, partial, cursor;
	} cases[] = {
	    {320, 200, false, 0x319E98F1, 0x9634915B, 0x73F20443},
	    {320, 200, true, 0x691E89C9, 0xE7AA828B, 0xA05F0308},
	    {320, 240, false, 0x4F3FEFF5, 0xD22681AF, 0xE948E8F3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.aspect ? " aspect" : ""));
		start(c.w, c.h);
		if (c.aspect)
			sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
		
		std::vector<byte> frame = patternFrame(c.w, c.h);
		sys->copyRectToScreen(frame.data(), c.w, 0, 0, c.w, c.h);
		sys->updateScreen();
		const uint32 full = displayHash();

		std::vector<byte> part(37 * 23, 9);
		sys->copyRectToScreen(part.data(), 37, 101, 53, 37, 23);
		sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
		std::vector<uint32> aligned(c.w * c.h / 4);
		frame[c.w * 77 + 200] = 1;
		memcpy(aligned.data(), frame.data(), frame.size());
		sys->copyRectToScreen((const byte *)aligned.data(), c.w, 0, 0, c.w, c.h);
		sys->updateScreen();
		const uint32 partial = displayHash();

		std::vector<byte> cursor(11 * 13);
		for (size_t i = 0; i < cursor.size(); ++i)
			cursor[i] = (byte)(i % 5 == 0 ? 255 : i);
		sys->setMouseCursor(cursor.data(), 11, 13, 3, 4, 255, 1);
		sys->showMouse(true);
		sys->warpMouse(150, 97);
		sys->setShakePos(6);
		sys->updateScreen();
		const uint32 withCursor = displayHash();
		EXPECT_EQ(c.full, full);
		EXPECT_EQ(c.partial, partial);
		EXPECT_EQ(c.cursor, withCursor);
		sys->showMouse(false);
		sys->setShakePos(0);
		sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, false);
		if (c.aspect)
			sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, false);
	}
}


TEST_F(LargeScreenTest, ReductionFactorsAndPlacement) {
	struct Case {
		int w, h, reduction, picW, picH, x, y;
	} cases[] = {
	    {320, 200, 1, 320, 200, 0, 0}, {320, 240, 1, 320, 240, 0, 0}, {256, 192, 1, 256, 192, 0, 0},
	    {640, 480, 2, 320, 240, 0, 0}, {640, 400, 2, 320, 200, 0, 20}, {800, 600, 3, 266, 200, 27, 20},
	    {321, 200, 2, 160, 100, 80, 70},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
		start(c.w, c.h);
		EXPECT_EQ(c.reduction, sys->displayReduction());
		EXPECT_EQ(c.picW, sys->getOverlayWidth());
		EXPECT_EQ(c.picH, sys->getOverlayHeight());
		EXPECT_EQ(c.x, sys->pictureX());
		EXPECT_EQ(c.y, sys->pictureY());
		EXPECT_EQ(c.w, sys->getWidth());
		EXPECT_EQ(c.w - 1, sys->virtualPointer().xMax);
		EXPECT_EQ(c.h - 1, sys->virtualPointer().yMax);
	}
}

TEST_F(LargeScreenTest, A640x480FrameIsShownWholeByTwoByTwoAverages) {
	start(640, 480);
	std::vector<byte> frame = patternFrame(640, 480);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	sys->updateScreen();
	auto at = [&](int x, int y) { return frame[y * 640 + x]; };
	const int points[][2] = {{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 120}, {77, 201}};
	for (const auto &p : points) {
		const int gx = p[0] * 2, gy = p[1] * 2;
		EXPECT_EQ(average(at(gx, gy), at(gx + 1, gy), at(gx, gy + 1), at(gx + 1, gy + 1)), display(p[0], p[1]))
		    << p[0] << "," << p[1];
	}
}

TEST_F(LargeScreenTest, OtherSizesAreCentredOnBlack) {
	start(800, 600);
	std::vector<byte> frame(800 * 600, 200);
	sys->copyRectToScreen(frame.data(), 800, 0, 0, 800, 600);
	sys->updateScreen();
	EXPECT_EQ(0, display(26, 20));
	EXPECT_EQ(0, display(27, 19));
	EXPECT_EQ(colour(200), display(27, 20));
	EXPECT_EQ(colour(200), display(27 + 265, 20 + 199));
	EXPECT_EQ(0, display(27 + 266, 20 + 199));
	EXPECT_EQ(0, display(27, 20 + 200));
}

TEST_F(LargeScreenTest, ADirtyRectangleAtTheFarCornerUpdatesTheRightPixels) {
	start(640, 480);
	std::vector<byte> frame(640 * 480, 10);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	sys->updateScreen();
	paintDisplay(0x1234);
	std::vector<byte> corner(2 * 2, 50);
	sys->copyRectToScreen(corner.data(), 2, 638, 478, 2, 2);
	sys->updateScreen();
	EXPECT_EQ(colour(50), display(319, 239));
	// The rectangle widened by a pixel reaches into the next block, which is repainted.
	EXPECT_EQ(colour(10), display(318, 238));
	EXPECT_EQ(0x1234, display(317, 237));
	EXPECT_EQ(0x1234, display(0, 0));
	ASSERT_EQ(0, sys->dirtyRectCount());
}

TEST_F(LargeScreenTest, ThePointerAtTheLastGamePixelIsDrawnAtTheLastDisplayPixel) {
	start(640, 480);
	std::vector<byte> frame(640 * 480, 10);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	std::vector<byte> cursor(16 * 16, 255);
	cursor[8 * 16 + 8] = 60; // the hot spot's own pixel
	cursor[0] = 70;          // the top left
	sys->setMouseCursor(cursor.data(), 16, 16, 8, 8, 255, 1);
	sys->showMouse(true);
	sys->warpMouse(639, 479);
	sys->updateScreen();
	// Reduced with the picture: the hot spot's block lands on (319, 239), the top left
	// 4 display pixels up and left of it; the transparent rest shows the game.
	EXPECT_EQ(colour(60), display(319, 239));
	EXPECT_EQ(colour(70), display(315, 235));
	EXPECT_EQ(colour(10), display(316, 235));
	EXPECT_EQ(639, sys->virtualPointer().x);
	EXPECT_EQ(479, sys->virtualPointer().y);

	// Moved away, the area it covered is the game's again.
	sys->warpMouse(100, 100);
	sys->updateScreen();
	EXPECT_EQ(colour(10), display(319, 239));
	EXPECT_EQ(colour(60), display(50, 50));
}

TEST_F(LargeScreenTest, PositionsMapBetweenDisplayAndGame) {
	start(640, 480);
	OSystem::Event e;
	// A click on the display reports the game position it shows.
	push(mouseButton(160, 120, true));
	ASSERT_TRUE(nextEvent(OSystem::kEventLButtonDown, e));
	EXPECT_EQ(320, e.mouse.x);
	EXPECT_EQ(240, e.mouse.y);
	push(mouseButton(319, 239, false));
	ASSERT_TRUE(nextEvent(OSystem::kEventLButtonUp, e));
	EXPECT_EQ(638, e.mouse.x);
	EXPECT_EQ(478, e.mouse.y);

	// The stick moves the pointer by game pixels: the echo of SDL's warp to the same
	// display pixel keeps the odd position, and the buttons click there.
	sys->warpMouse(101, 201);
	while (sys->pollEvent(e)) {
	}
	push(joyButton(Gp2x::kButtonLeftMouse, true));
	ASSERT_TRUE(nextEvent(OSystem::kEventLButtonDown, e));
	EXPECT_EQ(101, e.mouse.x);
	EXPECT_EQ(201, e.mouse.y);
	push(joyButton(Gp2x::kStickRight, true));
	ASSERT_TRUE(nextEvent(OSystem::kEventMouseMove, e));
	sys->now += 25;
	ASSERT_TRUE(nextEvent(OSystem::kEventMouseMove, e));
	EXPECT_EQ(102, e.mouse.x);
	EXPECT_EQ(201, e.mouse.y);
	push(joyButton(Gp2x::kStickRight, false));
	while (sys->pollEvent(e)) {
	}

	// At the far edge the pointer stops at the last game pixel.
	sys->warpMouse(639, 479);
	push(joyButton(Gp2x::kStickDownRight, true));
	for (int i = 0; i < 5; ++i) {
		sys->now += 25;
		while (sys->pollEvent(e)) {
		}
	}
	EXPECT_EQ(639, sys->virtualPointer().x);
	EXPECT_EQ(479, sys->virtualPointer().y);
}

TEST_F(LargeScreenTest, TheOverlayHasThePicturesSizeAndItsOwnCoordinates) {
	start(640, 480);
	std::vector<byte> frame(640 * 480, 10);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	sys->updateScreen();
	sys->showOverlay();
	EXPECT_EQ(320, sys->getOverlayWidth());
	EXPECT_EQ(240, sys->getOverlayHeight());
	EXPECT_EQ(160, sys->screenToOverlayX(320));
	EXPECT_EQ(640, sys->overlayToScreenY(320));
	// The GUI starts from the game's picture as shown.
	std::vector<OverlayColor> grabbed(320 * 240);
	sys->grabOverlay(grabbed.data(), 320);
	EXPECT_EQ(colour(10), grabbed[239 * 320 + 319]);

	std::vector<OverlayColor> box(4 * 4, colour(90));
	sys->copyRectToOverlay(box.data(), 4, 316, 236, 4, 4);
	sys->updateScreen();
	EXPECT_EQ(colour(90), display(319, 239));
	EXPECT_EQ(colour(10), display(315, 235));

	OSystem::Event e;
	push(mouseButton(200, 100, true));
	ASSERT_TRUE(nextEvent(OSystem::kEventLButtonDown, e));
	EXPECT_EQ(200, e.mouse.x);
	EXPECT_EQ(100, e.mouse.y);

	sys->hideOverlay();
	sys->updateScreen();
	EXPECT_EQ(colour(10), display(319, 239));
}

TEST_F(LargeScreenTest, ShakeMovesTheReducedPictureDown) {
	start(640, 480);
	std::vector<byte> frame(640 * 480, 10);
	for (int x = 0; x < 640; ++x)
		frame[x] = frame[640 + x] = 30; // the top two game rows: display row 0
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	sys->setShakePos(8);
	sys->updateScreen();
	EXPECT_EQ(0, display(100, 3));
	EXPECT_EQ(colour(30), display(100, 4));
	EXPECT_EQ(colour(10), display(100, 239));
	sys->setShakePos(0);
	sys->updateScreen();
	EXPECT_EQ(colour(30), display(100, 0));
	EXPECT_EQ(colour(10), display(100, 4));
}

TEST_F(LargeScreenTest, KoreanLinesOfLargeGamesAreDrawnAtDisplayScale) {
	static const byte glyph[16 * 2] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
	                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
	                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	static byte englishGlyphs[kEnglishGlyphCount * 16];
	memset(englishGlyphs, 0xFF, sizeof(englishGlyphs));
	koreanOverlayFont = {16, 16, glyph, 1};
	englishOverlayFont = {8, 16, englishGlyphs, kEnglishGlyphCount};
	start(640, 480);
	std::vector<byte> frame(640 * 480, 10);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	v1KoreanMode = v1KoreanOnly = v1HighResGame = true;
	KoreanOverlayLine &line = koreanSubtitleLines[0];
	strcpy(line.text, "A");
	line.x = 200;
	line.y = 100;
	line.colour = 1;
	line.timer = -1;
	line.shown = line.changed = 1;
	sys->updateScreen();
	// At (100, 50) on the display, its 8 x 16 pixels unreduced.
	EXPECT_EQ(colour(1), display(100, 50));
	EXPECT_EQ(colour(1), display(107, 65));
	EXPECT_EQ(colour(10), display(99 - 1, 50));
	v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
	memset(koreanSubtitleLines, 0, sizeof(koreanSubtitleLines));
	koreanOverlayFont = {0, 0, nullptr, 0};
	englishOverlayFont = {0, 0, nullptr, 0};
}

TEST_F(LargeScreenTest, ThumbnailsOfLargeScreensComeFromTheWholeGameScreen) {
	// Save thumbnails read the game screen, never the reduced display.
	start(640, 480);
	std::vector<byte> frame = patternFrame(640, 480);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	sys->updateScreen();
	Graphics::Surface raw{};
	ASSERT_TRUE(sys->grabRawScreen(&raw));
	ASSERT_EQ(640, raw.w);
	ASSERT_EQ(480, raw.h);
	for (int y = 0; y < 480; ++y)
		ASSERT_EQ(0, memcmp((const byte *)raw.pixels + y * raw.pitch, &frame[y * 640], 640)) << y;
	raw.free();
}

} // namespace sdl_large_screen_test
