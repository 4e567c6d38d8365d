// Tests of the screen update: what reaches the display surface under SDL's dummy driver.
#include "backends/gp2x/sdl-system.h"

#include "backends/gp2x/korean-overlay.h"
#include "graphics/surface.h"
#include "support/temp_dir.h"

#include "common/config-manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Drives the SDL backend through copies, palettes, cursors, overlays and Korean text, then reads
// 16-bit pixels back from the display surface and compares them with colours mapped through the
// same format. The fixture gives each test a fresh 320x200 backend whose palette is indexed by
// these names, and afterwards resets the Korean globals, which outlive the backend. Copied pixels
// are checked after updateScreen(), but the cursor tests read straight after warpMouse().
// Screenshot tests add a temporary working directory, and two tests build their own backend to
// control its first transaction.
enum { kBlack = 0,
	   kRed = 1,
	   kGreen = 2,
	   kBlue = 3,
	   kWhite = 4,
	   kGrey = 5 };

// Counts the screen updates that really ran.
class CountingSystem : public OSystem_SDL {
public:
	int updates = 0;
	// Forwards to the base after counting, so tests through this class still draw for real.
	void internUpdateScreen() override {
		++updates;
		OSystem_SDL::internUpdateScreen();
	}
};

class ScreenTest : public testing::Test {
protected:
	void SetUp() override {
		sys.reset(new CountingSystem());
		sys->initBackend();
		sys->initSize(320, 200, 1);
		// Four bytes per entry: red, green, blue and an unused 0. The order must match the enum
		// and the rgb table in colour(), or the expected colours no longer fit the drawn ones.
		byte pal[6 * 4] = {0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 128, 128, 128, 0};
		sys->setPalette(pal, 0, 6);
	}
	void TearDown() override {
		sys.reset();
		// A mode flag or text line left set here would be drawn by the next test's updates.
		v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
		memset(koreanTalkLines, 0, sizeof(koreanTalkLines));
		memset(koreanSubtitleLines, 0, sizeof(koreanSubtitleLines));
		memset(koreanTextQueue, 0, sizeof(koreanTextQueue));
		// The glyph pointers lead into a SolidFonts local to the test body, which is already
		// destroyed when TearDown runs, so they must not survive into another test.
		koreanOverlayFont = {0, 0, nullptr, 0};
		englishOverlayFont = {0, 0, nullptr, 0};
	}

	SDL_Surface *hw() { return sys->hwScreen(); }
	// Pitch is in bytes, so the row is found through a byte pointer before the cast to 16-bit
	// pixels. Coordinates are display ones, not game ones, and are not range-checked.
	uint16 display(int x, int y) {
		SDL_LockSurface(hw());
		uint16 v = ((uint16 *)((byte *)hw()->pixels + y * hw()->pitch))[x];
		SDL_UnlockSurface(hw());
		return v;
	}
	// Mapping through the display's own format gives the same rounding as the screen has: a 5-bit
	// channel, for example, keeps 128 as 16. The index must be 0 to 5.
	uint16 colour(int index) {
		static const byte rgb[6][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {128, 128, 128}};
		return (uint16)SDL_MapRGB(hw()->format, rgb[index][0], rgb[index][1], rgb[index][2]);
	}
	// Copies a w by h block of one palette index with a pitch of w. The tests call updateScreen()
	// before they look for it on the display.
	void fill(int x, int y, int w, int h, byte index) {
		std::vector<byte> buf(w * h, index);
		sys->copyRectToScreen(buf.data(), w, x, y, w, h);
	}
	// Writes a marker straight to the surface, behind the backend's back. A pixel that still reads
	// 0x1234 after an update was not redrawn.
	void clearDisplay() {
		SDL_FillRect(hw(), nullptr, 0x1234);
	}

	std::unique_ptr<CountingSystem> sys;
};

TEST_F(ScreenTest, ModeTable) {
	const OSystem::GraphicsMode *modes = sys->getSupportedGraphicsModes();
	EXPECT_STREQ("1x", modes[0].name);
	EXPECT_STREQ("Normal (no scaling)", modes[0].description);
	EXPECT_EQ(0, modes[0].id);
	// The table ends with an entry whose name is null.
	EXPECT_EQ(nullptr, modes[1].name);
	EXPECT_TRUE(sys->setGraphicsMode("1x"));
	EXPECT_TRUE(sys->setGraphicsMode("Normal"));
	EXPECT_FALSE(sys->setGraphicsMode("2x"));
	testing::internal::CaptureStderr();
	// An unknown number is accepted with a warning and falls back to mode 0, whereas an unknown
	// name such as "2x" is refused. The capture must start before this call to catch the warning.
	EXPECT_TRUE(sys->setGraphicsMode(3));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("unknown gfx mode 3, using normal mode(0)"));
	EXPECT_EQ(0, sys->getGraphicsMode());
}

TEST_F(ScreenTest, TheDisplayIs320x240With16Bits) {
	ASSERT_NE(nullptr, hw());
	EXPECT_EQ(320, hw()->w);
	EXPECT_EQ(240, hw()->h);
	EXPECT_EQ(16, hw()->format->BitsPerPixel);
	EXPECT_EQ(320, sys->getWidth());
	EXPECT_EQ(200, sys->getHeight());
	EXPECT_EQ(320, sys->getOverlayWidth());
}

TEST_F(ScreenTest, CopiedRectanglesReachTheDisplay) {
	sys->updateScreen();
	// Covers x 10 to 39 and y 20 to 59, so (39, 59) is the last red pixel and x = 40 and x = 9 lie
	// just outside.
	fill(10, 20, 30, 40, kRed);
	sys->updateScreen();
	EXPECT_EQ(colour(kRed), display(10, 20));
	EXPECT_EQ(colour(kRed), display(39, 59));
	EXPECT_EQ(colour(kBlack), display(40, 59));
	EXPECT_EQ(colour(kBlack), display(9, 20));
}

TEST_F(ScreenTest, OnlyDirtyPartsAreRedrawn) {
	// Uses up the redraw pending from setup. Otherwise the next update could repaint the whole
	// display and wipe out the markers.
	sys->updateScreen();
	clearDisplay();
	// The block covers 100 to 103. Widened it covers 99 to 104, so (99, 99) is repainted black
	// while (97, 97) keeps its marker.
	fill(100, 100, 4, 4, kGreen);
	sys->updateScreen();
	EXPECT_EQ(colour(kGreen), display(100, 100));
	EXPECT_EQ(colour(kBlack), display(99, 99)); // widened by one pixel
	EXPECT_EQ(0x1234, display(97, 97));         // not touched
	EXPECT_EQ(0x1234, display(0, 0));
}

TEST_F(ScreenTest, APaletteChangeAloneRedrawsEverything) {
	fill(0, 0, 10, 10, kRed);
	fill(300, 190, 10, 10, kRed);
	sys->updateScreen();
	byte green[4] = {0, 255, 0, 0};
	// No pixel is copied here: the screen still holds index 1, which now means green. The two
	// blocks sit in opposite corners, so both change only if the redraw reaches across the screen.
	sys->setPalette(green, kRed, 1);
	sys->updateScreen();
	EXPECT_EQ(colour(kGreen), display(0, 0));
	EXPECT_EQ(colour(kGreen), display(309, 199));
}

TEST_F(ScreenTest, PaletteRangesPast256AreCut) {
	std::vector<byte> colors(10 * 4, 200);
	// Entries 250 to 259 are asked for and 250 to 255 stored, six in all. The call below starts at
	// 256, so nothing of it is left.
	sys->setPalette(colors.data(), 250, 10);
	sys->setPalette(colors.data(), 256, 1);
	std::vector<byte> out(10 * 4, 7);
	sys->grabPalette(out.data(), 250, 10);
	EXPECT_EQ(200, out[0]);
	// The fourth byte reads back as 255 although 200 was passed in, so it is not stored as given.
	EXPECT_EQ(255, out[3]);
	EXPECT_EQ(200, out[5 * 4 + 2]);
	EXPECT_EQ(7, out[6 * 4]); // entries past 255 are not written
	sys->updateScreen();
}

TEST_F(ScreenTest, AutomaticDirtyRectangles) {
	sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	std::vector<uint32> store(320 * 200 / 4, 0); // 4-byte aligned
	byte *frame = (byte *)store.data();
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	EXPECT_TRUE(sys->fullRedrawForced()); // nothing to compare with yet
	sys->updateScreen();

	// The same bytes again: the comparison finds no changed block, so there is nothing to redraw.
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	EXPECT_FALSE(sys->fullRedrawForced());
	EXPECT_EQ(0, sys->dirtyRectCount());

	frame[50 * 320 + 100] = kWhite; // block (12, 6)
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	ASSERT_EQ(1, sys->dirtyRectCount());
	// Blocks are 8x8, so pixel (100, 50) is in the block starting at (96, 48). One pixel of
	// widening on each side gives (95, 47) and a size of 8 + 2 = 10.
	EXPECT_EQ(95, sys->dirtyRect(0).x);
	EXPECT_EQ(47, sys->dirtyRect(0).y);
	EXPECT_EQ(10, sys->dirtyRect(0).w);
	EXPECT_EQ(10, sys->dirtyRect(0).h);
	sys->updateScreen();
	EXPECT_EQ(colour(kWhite), display(100, 50));

	// A run of changed blocks in one row is one rectangle.
	memset(frame + 80 * 320 + 16, kRed, 40);
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	ASSERT_EQ(1, sys->dirtyRectCount());
	// The 40 changed bytes start at x = 16 and fill blocks 2 to 6. Widening moves the left edge to
	// 15 and makes the width 40 + 2 = 42.
	EXPECT_EQ(15, sys->dirtyRect(0).x);
	EXPECT_EQ(42, sys->dirtyRect(0).w);
}

TEST_F(ScreenTest, APartialCopyMakesTheNextFullCopyAFullRedraw) {
	sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	std::vector<uint32> store(320 * 200 / 4, 0);
	byte *frame = (byte *)store.data();
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	sys->updateScreen();
	fill(5, 5, 2, 2, kRed);
	sys->updateScreen();
	// The frame equals the first full copy, so comparing those two would find no change, yet the
	// red 2x2 block must be painted over. Hence the full redraw.
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	EXPECT_TRUE(sys->fullRedrawForced());
}

TEST_F(ScreenTest, MoreThan100RectanglesGiveOneFullRedraw) {
	sys->updateScreen();
	byte one = kBlue;
	// Thirty pixels to a row, ten apart, keep the rectangles separate and on screen; the last, i =
	// 100, is at (100, 30). None is near (319, 199), so only a full redraw can clear the marker
	// there.
	for (int i = 0; i < 101; ++i)
		sys->copyRectToScreen(&one, 1, (i % 30) * 10, (i / 30) * 10, 1, 1);
	EXPECT_TRUE(sys->fullRedrawForced());
	EXPECT_LE(sys->dirtyRectCount(), 100);
	clearDisplay();
	sys->updateScreen();
	EXPECT_EQ(colour(kBlack), display(319, 199)); // everything was drawn again
}

TEST_F(ScreenTest, RectanglesOutsideTheScreenAreClipped) {
	std::vector<byte> buf(50 * 50, kGreen);
	// Clipped to 0 to 39 both ways, which puts the edge between (39, 39) and (40, 40). The second
	// copy keeps only its top left 20x20 pixels, and the third lies wholly outside and draws
	// nothing.
	sys->copyRectToScreen(buf.data(), 50, -10, -10, 50, 50);
	sys->copyRectToScreen(buf.data(), 50, 300, 180, 50, 50);
	sys->copyRectToScreen(buf.data(), 50, 400, 0, 50, 50);
	sys->updateScreen();
	EXPECT_EQ(colour(kGreen), display(0, 0));
	EXPECT_EQ(colour(kGreen), display(39, 39));
	EXPECT_EQ(colour(kBlack), display(40, 40));
	EXPECT_EQ(colour(kGreen), display(319, 199));
}

TEST_F(ScreenTest, AspectCorrectionFillsTheDisplay) {
	fill(0, 0, 320, 200, kBlue);
	fill(0, 0, 320, 1, kRed);
	fill(0, 199, 320, 1, kGreen);
	// Stretches 200 rows to 240, five game rows becoming six. The red first row and green last row
	// must land on display rows 0 and 239.
	sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	EXPECT_TRUE(sys->getFeatureState(OSystem::kFeatureAspectRatioCorrection));
	sys->updateScreen();
	EXPECT_EQ(colour(kRed), display(0, 0));
	EXPECT_EQ(colour(kGreen), display(319, 239));
	EXPECT_EQ(colour(kBlue), display(160, 200));
	EXPECT_EQ(colour(kBlue), display(160, 234));
	// The pointer's range grows with the picture, so the mouse can reach the stretched bottom row.
	EXPECT_EQ(239, sys->virtualPointer().yMax);

	// A partial change lands on its stretched rows.
	fill(0, 100, 320, 1, kWhite); // game row 100 -> display row 120
	sys->updateScreen();
	EXPECT_EQ(colour(kWhite), display(5, 120));
	EXPECT_EQ(colour(kBlue), display(5, 117));
}

TEST_F(ScreenTest, AspectCorrectionNeeds200Lines) {
	sys->initSize(320, 240, 1);
	sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	// The request is ignored, not stored for later: a 240-line game already fills the display.
	EXPECT_FALSE(sys->getFeatureState(OSystem::kFeatureAspectRatioCorrection));
}

TEST_F(ScreenTest, ShakeMovesThePictureDown) {
	fill(0, 0, 320, 200, kRed);
	sys->updateScreen();
	sys->setShakePos(10);
	sys->updateScreen();
	// The ten rows uncovered at the top are black, and game row 0 is shown at row 10.
	EXPECT_EQ(colour(kBlack), display(50, 9));
	EXPECT_EQ(colour(kRed), display(50, 10));
	sys->setShakePos(0);
	sys->updateScreen();
	EXPECT_EQ(colour(kRed), display(50, 0));
	sys->setShakePos(-5); // not used by engines: treated as no shake
	sys->updateScreen();
	EXPECT_EQ(colour(kRed), display(50, 0));
}

TEST_F(ScreenTest, TheCursorIsCutAtTheBottomOfA200LineGame) {
	std::vector<byte> cursor(4 * 8, kWhite);
	sys->setMouseCursor(cursor.data(), 4, 8, 0, 0, 255, 1);
	sys->showMouse(true);
	// The cursor covers rows 196 to 203 but the game ends at row 199, so its lower four rows must
	// not show on the unused part of the display.
	sys->warpMouse(10, 196);
	EXPECT_EQ(colour(kWhite), display(10, 196));
	EXPECT_EQ(colour(kWhite), display(13, 199));
	EXPECT_EQ(colour(kBlack), display(10, 200));
	EXPECT_EQ(colour(kBlack), display(10, 203));
}

TEST_F(ScreenTest, TheCursorIsRedrawnWhereItMoves) {
	std::vector<byte> cursor(3 * 3, kWhite);
	cursor[4] = 255; // the key colour: transparent
	// With the hotspot at (1, 1), a warp to (50, 50) draws the cursor over 49 to 51 both ways.
	sys->setMouseCursor(cursor.data(), 3, 3, 1, 1, 255, 1);
	sys->showMouse(true);
	sys->warpMouse(50, 50);
	EXPECT_EQ(colour(kWhite), display(49, 49));
	EXPECT_EQ(colour(kBlack), display(50, 50)); // transparent centre
	sys->warpMouse(100, 100);
	EXPECT_EQ(colour(kBlack), display(49, 49)); // the old place repainted
	EXPECT_EQ(colour(kWhite), display(101, 101));
}

TEST_F(ScreenTest, CursorPalette) {
	byte index[1] = {kRed};
	sys->setMouseCursor(index, 1, 1, 0, 0, 255, 1);
	byte blue[4] = {0, 0, 255, 0};
	// Entry 1 becomes blue for the cursor alone. Once this palette is disabled, the same cursor
	// index takes its red from the game palette.
	sys->setCursorPalette(blue, kRed, 1);
	sys->showMouse(true);
	sys->warpMouse(20, 20);
	EXPECT_EQ(colour(kBlue), display(20, 20));
	sys->disableCursorPalette(true);
	sys->setMouseCursor(index, 1, 1, 0, 0, 255, 1);
	sys->warpMouse(21, 20);
	EXPECT_EQ(colour(kRed), display(21, 20));
}

TEST_F(ScreenTest, ShowingTheMouseTwiceRedrawsOnce) {
	const int before = sys->updates;
	// showMouse() returns the previous visibility, so false comes first and then true. The second
	// call changes nothing and must not cost another update.
	EXPECT_FALSE(sys->showMouse(true));
	EXPECT_TRUE(sys->showMouse(true));
	EXPECT_EQ(before + 1, sys->updates);
}

TEST_F(ScreenTest, OverlayReplacesTheGameScreen) {
	fill(0, 0, 320, 200, kGrey);
	sys->showOverlay();
	std::vector<OverlayColor> overlay(320 * 200);
	// The overlay starts as a copy of the game picture. Its pitch counts pixels, not bytes.
	sys->grabOverlay(overlay.data(), 320);
	EXPECT_EQ(sys->RGBToColor(128, 128, 128), overlay[0]);

	std::vector<OverlayColor> box(8 * 8, sys->RGBToColor(0, 255, 0));
	sys->copyRectToOverlay(box.data(), 8, 312, 192, 8, 8);
	// Clipped to the 4x4 corner at 0 to 3, so (3, 3) is green and (4, 4) still shows the grey game
	// picture.
	sys->copyRectToOverlay(box.data(), 8, -4, -4, 8, 8);
	sys->updateScreen();
	EXPECT_EQ(colour(kGreen), display(319, 199));
	EXPECT_EQ(colour(kGreen), display(3, 3));
	EXPECT_EQ(colour(kGrey), display(4, 4));

	sys->hideOverlay();
	sys->updateScreen();
	EXPECT_EQ(colour(kGrey), display(319, 199));

	uint8 r, g, b;
	sys->colorToRGB(sys->RGBToColor(255, 0, 255), r, g, b);
	EXPECT_EQ(255, r);
	EXPECT_EQ(0, g);
	EXPECT_EQ(255, b);
}

TEST_F(ScreenTest, GrabRawScreenAndClearScreen) {
	fill(3, 4, 1, 1, kBlue);
	Graphics::Surface s{};
	ASSERT_TRUE(sys->grabRawScreen(&s));
	EXPECT_EQ(320, s.w);
	EXPECT_EQ(200, s.h);
	EXPECT_EQ(1, s.bytesPerPixel);
	// Holds the palette index, not a colour, and needs no updateScreen() first. The surface
	// belongs to the caller, who frees it before using it again.
	EXPECT_EQ(kBlue, ((byte *)s.pixels)[4 * 320 + 3]);
	s.free();
	sys->clearScreen();
	ASSERT_TRUE(sys->grabRawScreen(&s));
	EXPECT_EQ(0, ((byte *)s.pixels)[4 * 320 + 3]);
	s.free();
}

TEST_F(ScreenTest, TransactionsApplyTheirChangesAtTheEnd) {
	sys->beginGFXTransaction();
	sys->setGraphicsMode(0);
	sys->initSize(320, 240, 1);
	sys->setFeatureState(OSystem::kFeatureFullscreen, false);
	EXPECT_EQ(200, hw() ? sys->gameScreen()->h : 0); // not rebuilt yet
	sys->endGFXTransaction();
	EXPECT_EQ(240, sys->gameScreen()->h);
	EXPECT_FALSE(sys->getFeatureState(OSystem::kFeatureFullscreen));
	// Row 239 exists only once the transaction has rebuilt the game screen with 240 lines.
	fill(0, 239, 320, 1, kRed);
	sys->updateScreen();
	EXPECT_EQ(colour(kRed), display(0, 239));
}

// Skips the fixture, whose SetUp would already have opened a display. Both settings arrive while
// there is none and must still hold once endGFXTransaction() creates it.
TEST(FirstTransactionTest, FullScreenOffBeforeTheDisplayExists) {
	OSystem_SDL sys;
	sys.initBackend();
	sys.beginGFXTransaction();
	sys.initSize(320, 200, 1);
	sys.setFeatureState(OSystem::kFeatureFullscreen, false);
	sys.setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	sys.endGFXTransaction();
	EXPECT_FALSE(sys.getFeatureState(OSystem::kFeatureFullscreen));
	EXPECT_TRUE(sys.getFeatureState(OSystem::kFeatureAspectRatioCorrection));
	ASSERT_NE(nullptr, sys.hwScreen());
}

// Full screen as the handheld needs, unless the user asked for a window ("-F" stores
// fullscreen=false for the run): then the display is a window, on the way in and after any
// transaction that repeats the state, and toggling works both ways.
TEST(FullScreenSettingTest, TheDisplayOpensAsTheSettingSays) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String &transient = Common::ConfigManager::kTransientDomain;
	struct Case {
		const char *name;
		const char *value; // "fullscreen" for the run; null: not set
		bool full;
	} cases[] = {{"not set", nullptr, true}, {"-F", "false", false}, {"-f", "true", true}};
	for (const Case &c : cases) {
		// The setting is in place before the backend exists, so it already counts when the display
		// opens.
		if (c.value)
			cm.set("fullscreen", c.value, transient);
		OSystem_SDL sys;
		sys.initBackend();
		sys.beginGFXTransaction();
		sys.initSize(320, 200, 1);
		sys.setFeatureState(OSystem::kFeatureFullscreen, c.full);
		sys.endGFXTransaction();
		ASSERT_NE(nullptr, sys.hwScreen()) << c.name;
		EXPECT_EQ(c.full, sys.getFeatureState(OSystem::kFeatureFullscreen)) << c.name;
		// Checks the real surface flag as well as the reported state, since the two could
		// disagree. The surface is fetched anew each time because a toggle may replace it.
		EXPECT_EQ(c.full, (sys.hwScreen()->flags & SDL_FULLSCREEN) != 0) << c.name;
		sys.setFeatureState(OSystem::kFeatureFullscreen, !c.full);
		EXPECT_EQ(!c.full, (sys.hwScreen()->flags & SDL_FULLSCREEN) != 0) << c.name;
		sys.setFeatureState(OSystem::kFeatureFullscreen, c.full);
		EXPECT_EQ(c.full, (sys.hwScreen()->flags & SDL_FULLSCREEN) != 0) << c.name;
		// The configuration is a singleton, so a value left here would reach the next case and
		// later tests.
		if (cm.hasKey("fullscreen", transient))
			cm.removeKey("fullscreen", transient);
	}
}

// Fonts whose glyphs are solid blocks, for the Korean overlay.
struct SolidFonts {
	// These vectors own the glyph bytes and the global fonts only point at them, so the object
	// must stay in scope while text is drawn. A Korean glyph is 2 bytes by 16 rows, an English one
	// 1 byte by 8 rows; 0xFF sets every pixel.
	std::vector<byte> korean, english;
	SolidFonts()
	    : korean(kKoreanGlyphCount * 2 * 16, 0xFF), english(kEnglishGlyphCount * 8, 0xFF) {
		koreanOverlayFont = {16, 16, korean.data(), kKoreanGlyphCount};
		englishOverlayFont = {8, 8, english.data(), kEnglishGlyphCount};
	}
};

TEST_F(ScreenTest, KoreanTalkLinesAppearAndExpire) {
	SolidFonts fonts;
	fill(0, 0, 320, 200, kBlue);
	sys->updateScreen();
	v1KoreanMode = true;
	KoreanOverlayLine &line = koreanTalkLines[0];
	// Two bytes make one Korean character, 16 pixels wide. It fills 0 to 15, its outline takes 16,
	// and the game picture shows again from 17.
	strcpy(line.text, "\xB0\xA1");
	line.colour = kRed;
	line.timer = 5;
	line.shown = 1;
	line.changed = 1;
	sys->updateScreen();
	// Drawn at (1, 1) of the bordered copy: the game's (0, 0); outlined in black.
	EXPECT_EQ(colour(kRed), display(0, 0));
	EXPECT_EQ(colour(kRed), display(15, 15));
	EXPECT_EQ(colour(kBlack), display(16, 16));
	EXPECT_EQ(colour(kBlue), display(17, 17));
	EXPECT_EQ(0, line.changed);

	// A timer at 0 means expired: the next update restores the picture beneath and clears both the
	// shown flag and the text.
	line.timer = 0;
	sys->updateScreen();
	EXPECT_EQ(colour(kBlue), display(0, 0));
	EXPECT_EQ(0, line.shown);
	EXPECT_EQ(0, line.text[0]);
}

TEST_F(ScreenTest, KoreanOnlyLinesUseTheirPosition) {
	SolidFonts fonts;
	v1KoreanMode = true;
	v1KoreanOnly = true;
	KoreanOverlayLine &line = koreanSubtitleLines[0];
	strcpy(line.text, "A");
	// Positions count from the bordered copy, so (101, 51) appears at (100, 50) on the display.
	line.x = 101;
	line.y = 51;
	line.colour = kWhite;
	line.timer = -1; // never expires
	line.shown = 1;
	line.changed = 1;
	sys->updateScreen();
	EXPECT_EQ(colour(kWhite), display(100, 50));
	sys->updateScreen();
	EXPECT_EQ(1, line.shown);
}

TEST_F(ScreenTest, QueuedKoreanTextShowsForOneUpdate) {
	SolidFonts fonts;
	fill(0, 0, 320, 200, kBlue);
	sys->updateScreen();
	byte white[4] = {255, 255, 255, 0};
	// The queue entry is given no colour here; its text is drawn with palette entry 1, which is
	// therefore made white first.
	sys->setPalette(white, 1, 1);
	sys->updateScreen();
	KoreanTextLine &entry = koreanTextQueue[0];
	strcpy(entry.text, "A");
	entry.used = 1;
	sys->updateScreen();
	EXPECT_EQ(colour(kWhite), display(0, 0)); // palette entry 1
	EXPECT_EQ(0, entry.text[0]);
	// The text is already gone but the entry stays in use, which makes the next update repaint the
	// area before freeing it.
	EXPECT_EQ(1, entry.used);
	sys->updateScreen(); // the one more full redraw without it, and the entry is freed
	EXPECT_EQ(colour(kBlue), display(0, 0));
	EXPECT_EQ(0, entry.used);
}

TEST_F(ScreenTest, LargeGamesWithTextShakeAndCursorAtTheirEdges) {
	SolidFonts fonts;
	sys->initSize(640, 480, 1);
	std::vector<byte> frame(640 * 480, kGreen);
	for (int y = 0; y < 480; ++y)
		for (int x = 0; x < 640; ++x)
			if (x >= 319 && y >= 239)
				frame[y * 640 + x] = kRed;
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	std::vector<byte> cursor(16 * 16, kWhite);
	sys->setMouseCursor(cursor.data(), 16, 16, 0, 0, 255, 1);
	sys->showMouse(true);
	sys->warpMouse(600, 400);
	v1KoreanMode = v1KoreanOnly = v1HighResGame = true;
	KoreanOverlayLine &line = koreanTalkLines[0];
	// Five characters of 16 pixels starting at x = 600 reach 680, and 16 rows from y = 470 reach
	// 486. The text therefore crosses the right and bottom edges of the 640x480 game.
	strcpy(line.text, "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1");
	line.x = 600;
	line.y = 470;
	line.colour = kWhite;
	line.timer = -1;
	line.shown = line.changed = 1;
	// Shake, cursor and overhanging text are drawn in one update, then again with the shake
	// removed.
	sys->setShakePos(20);
	sys->updateScreen();
	sys->setShakePos(0);
	sys->updateScreen();
	// Shown whole, reduced by 2.
	EXPECT_EQ(colour(kGreen), display(158, 118));
	EXPECT_EQ(colour(kRed), display(160, 120));
	// A partial copy ending exactly at the bottom right corner, while the text still lies over it.
	// No colour is checked; the update only has to complete.
	fill(630, 470, 10, 10, kBlue);
	sys->updateScreen();
}

class ScreenshotTest : public ScreenTest {
protected:
	void SetUp() override {
		ScreenTest::SetUp();
		// The old directory must be saved before the change, because TearDown returns to it. That
		// happens before the member dir is destroyed, so the process is not left standing inside
		// it.
		ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
		ASSERT_EQ(0, chdir(dir.path().c_str()));
	}
	void TearDown() override {
		ASSERT_EQ(0, chdir(oldDir));
		ScreenTest::TearDown();
	}
	// Leaves a one-byte file, so a size of 1 later shows that nothing wrote over it. It returns
	// void because the ASSERT macros need that.
	static void touch(const char *name) {
		int fd = open(name, O_WRONLY | O_CREAT, 0644);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(1, write(fd, "x", 1));
		close(fd);
	}
	// lstat() looks at the link itself, so a dangling link counts as existing.
	static bool exists(const char *name) {
		struct stat st;
		return lstat(name, &st) == 0;
	}

	TestSupport::TempDir dir;
	char oldDir[4096];
};

TEST_F(ScreenshotTest, FirstMissingNumberIsUsed) {
	fill(0, 0, 320, 200, kRed);
	sys->updateScreen();
	char name[32];
	touch("pellmar00000.bmp");
	touch("pellmar00001.bmp");
	ASSERT_TRUE(sys->takeScreenshot(name, sizeof(name)));
	EXPECT_STREQ("pellmar00002.bmp", name);
	SDL_Surface *shot = SDL_LoadBMP(name);
	ASSERT_NE(nullptr, shot);
	EXPECT_EQ(320, shot->w);
	// The picture is taken from the 240-row display, not from the 200-line game screen.
	EXPECT_EQ(240, shot->h);
	SDL_FreeSurface(shot);

	unlink("pellmar00000.bmp");
	unlink("pellmar00002.bmp");
	// Number 1 is still taken and 0 is free again: the search starts from 0 and does not continue
	// after the highest number.
	ASSERT_TRUE(sys->takeScreenshot(name, sizeof(name)));
	EXPECT_STREQ("pellmar00000.bmp", name);
}

TEST_F(ScreenshotTest, LinksAreNeverFollowed) {
	sys->updateScreen();
	// A check that follows links would find this name free, and writing to it would create
	// "victim". The link itself must count as a taken name.
	ASSERT_EQ(0, symlink("victim", "pellmar00000.bmp")); // dangling
	touch("target");
	ASSERT_EQ(0, symlink("target", "pellmar00001.bmp"));
	char name[32];
	ASSERT_TRUE(sys->takeScreenshot(name, sizeof(name)));
	EXPECT_STREQ("pellmar00002.bmp", name);
	EXPECT_FALSE(exists("victim"));
	struct stat st;
	ASSERT_EQ(0, stat("target", &st));
	EXPECT_EQ(1, st.st_size);
}

TEST_F(ScreenshotTest, SavingNeverReplacesAFile) {
	sys->updateScreen();
	touch("shot.bmp");
	EXPECT_FALSE(sys->saveScreenshot("shot.bmp"));
	struct stat st;
	ASSERT_EQ(0, stat("shot.bmp", &st));
	EXPECT_EQ(1, st.st_size);
	EXPECT_TRUE(sys->saveScreenshot("new.bmp"));
	// A folder that does not exist makes the save fail; it is not created.
	EXPECT_FALSE(sys->saveScreenshot("missing-folder/new.bmp"));
}

} // End of anonymous namespace
