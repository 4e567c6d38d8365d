// SCUMM cursors: the built-in cursors and their colour animation, the version 6 and HE 90
// defaults, grabbing from the screen (clipped to the band) and from buffers, transparency,
// BOMP cursors, and Loom's cursors from font characters.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/scumm_v5.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"

#include "he_fixture.h"
#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace cursor_test {

using namespace ScummTestData;

class Cursor : public ScummFixture {
protected:
	Scumm::ScummEngine *start(int version, const char *gameid) {
		Scumm::ScummEngine *e = enterRoom(version, gameid, minimalRoom(version, 320, 144));
		return e;
	}
	byte sent(int x, int y) const { return _system->cursor[y * _system->cursorW + x]; }
};

TEST_F(Cursor, TheCrossHairBlinksThroughItsColoursEveryTwoFrames) {
	Scumm::ScummEngine_v5 *e = static_cast<Scumm::ScummEngine_v5 *>(start(5, "monkey2"));
	e->_currentCursor = 0;
	e->enableCursorAnimation();
	e->_cursor.animationStep = 0;
	std::vector<int> colours;
	for (int frame = 0; frame < 8; frame++) {
		e->animateCursor();
		colours.push_back(sent(8, 0)); // line 0: bit 7, pixel 15 - 7
	}
	EXPECT_EQ(colours, (std::vector<int>{15, 15, 15, 15, 7, 7, 8, 8}));
	EXPECT_EQ(_system->cursorW, 16u);
	EXPECT_EQ(_system->cursorHotspotX, 8);
	EXPECT_EQ(_system->cursorHotspotY, 7);
	EXPECT_EQ(_system->cursorKeyColor, 255);
	EXPECT_EQ(sent(0, 0), 255);

	// The hand, with its own hotspot.
	e->_currentCursor = 3;
	e->showBuiltinCursor(2);
	EXPECT_EQ(_system->cursorHotspotX, 5);
	EXPECT_EQ(_system->cursorHotspotY, 0);
	EXPECT_EQ(sent(0, 15), 7); // line 15 is full
	EXPECT_EQ(sent(3, 0), 7);  // 0x1E00: columns 3 to 6
	EXPECT_EQ(sent(2, 0), 255);
}

TEST_F(Cursor, VersionSixStartsWithItsCross) {
	start(6, "samnmax");
	EXPECT_EQ(_system->cursorW, 16u);
	EXPECT_EQ(_system->cursorH, 13u);
	EXPECT_EQ(_system->cursorHotspotX, 7);
	EXPECT_EQ(_system->cursorHotspotY, 6);
	struct Pixel {
		int x, y;
		byte value;
	} pixels[] = {{7, 0, 15}, {6, 0, 0}, {8, 0, 0}, {0, 6, 15}, {0, 5, 0}, {14, 7, 0}, {15, 6, 255}, {0, 0, 255}};
	for (const Pixel &p : pixels)
		EXPECT_EQ(sent(p.x, p.y), p.value) << p.x << "," << p.y;
}

TEST_F(Cursor, GrabsReadOnlyTheBandAndHoldAtMost8192Pixels) {
	Scumm::ScummEngine *e = start(6, "samnmax");
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	for (int y = 0; y < vs.h; y++)
		for (int x = 0; x < vs.pitch; x++)
			((byte *)vs.pixels)[y * vs.pitch + x] = (byte)(x + y);
	e->grabCursor(4, vs.topLine + 2, 3, 2);
	EXPECT_EQ(_system->cursorW, 3u);
	EXPECT_EQ(sent(0, 0), 6);
	EXPECT_EQ(sent(2, 1), 9);
	EXPECT_EQ(e->_cursor.animated, 0);
	// Past the band's bottom and left edge: transparent, nothing read outside.
	e->grabCursor(-2, vs.topLine + vs.h - 1, 4, 3);
	EXPECT_EQ(sent(0, 0), 255);
	EXPECT_EQ(sent(2, 0), (byte)(vs.h - 1));
	EXPECT_EQ(sent(2, 1), 255);

	// Outside every band: nothing changes.
	e->grabCursor(0, 1000, 4, 4);
	EXPECT_EQ(_system->cursorW, 4u);

	std::vector<byte> big(91 * 91, 1);
	e->grabCursor(big.data(), 90, 91, 90);
	EXPECT_EQ(_system->cursorW, 90u);
	EXPECT_DEATH(e->grabCursor(big.data(), 91, 91, 91), "grabCursor: grabbed cursor too big");
}

TEST_F(Cursor, TransparencyChangesOnlyTheCurrentImage) {
	Scumm::ScummEngine *e = start(6, "samnmax");
	memset(e->_cursorPixels, 15, sizeof(e->_cursorPixels));
	const byte image[4] = {15, 3, 15, 3};
	e->grabCursor(image, 2, 2, 2);
	e->setCursorTransparency(15);
	EXPECT_EQ(sent(0, 0), 255);
	EXPECT_EQ(sent(1, 0), 3);
	EXPECT_EQ(e->_cursorPixels[4], 15);
}

TEST_F(Cursor, BompCursorsAndTheirLimit) {
	Scumm::ScummEngine *e = start(6, "samnmax");
	// A BOMP of 8 x 8: each line a 2-byte count, then a run of 8 pixels of colour 9.
	std::string bomp(18, '\0');
	for (int y = 0; y < 8; y++)
		bomp += std::string("\x02\x00\x0F\x09", 4);
	e->useBompCursor((const byte *)bomp.data(), 1, 1);
	EXPECT_EQ(_system->cursorW, 8u);
	EXPECT_EQ(sent(7, 7), 9);
	EXPECT_DEATH(e->useBompCursor((const byte *)bomp.data(), 12, 12), "useBompCursor: cursor too big \\(9216\\)");
}

TEST_F(Cursor, HumongousNinetyStartsWithItsArrow) {
	_system->features[OSystem::kFeatureCursorPalette] = true;
	Scumm::ScummEngine *e = start(6, "samnmax");
	e->_heversion = 90;
	e->setDefaultCursor();
	EXPECT_EQ(_system->cursorW, 32u);
	EXPECT_EQ(_system->cursorHotspotX, 2);
	EXPECT_EQ(sent(2, 1), 254); // 0x38000000: columns 2 to 4
	EXPECT_EQ(sent(1, 1), 255);
	EXPECT_EQ(sent(16, 31), 255);
	EXPECT_EQ(_system->cursorPalette[254 * 4], 255);
	e->_heversion = 0;
}

TEST_F(Cursor, HumongousGamesWithoutCursorsGetTheArrowBack) {
	Scumm::ScummEngine *e = start(6, "samnmax");
	e->_heversion = 98;
	const byte image[4] = {3, 3, 3, 3};
	e->grabCursor(image, 2, 2, 2);
	ASSERT_EQ(_system->cursorW, 2u);
	e->setBuiltinHECursor();
	EXPECT_EQ(_system->cursorW, 32u);
	EXPECT_EQ(_system->cursorHotspotX, 2);
	EXPECT_EQ(sent(2, 1), 254);
	e->_heversion = 0;
}

TEST_F(Cursor, LoomMakesCursorsFromCharacters) {
	std::map<int, CharGlyph> glyphs;
	glyphs['X'] = solidGlyph(3, 2, 1);
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 144));
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 4, 128, glyphs));
	Scumm::ScummEngine_v5 *e = static_cast<Scumm::ScummEngine_v5 *>(startBuilt(game, "monkey2"));
	withoutConsole(e);
	e->startScene(1);
	e->_gameId = Scumm::GID_LOOM_CD; // the opcodes of Loom's CD release
	e->redefineBuiltinCursorFromChar(2, 'X');
	EXPECT_EQ(e->_builtinCursorImages[2][0], 0xE000);
	EXPECT_EQ(e->_builtinCursorImages[2][1], 0xE000);
	EXPECT_EQ(e->_builtinCursorImages[2][2], 0);
	e->redefineBuiltinCursorHotspot(2, 4, 5);
	e->_currentCursor = 2;
	e->showBuiltinCursor(0);
	EXPECT_EQ(_system->cursorHotspotX, 4);
	EXPECT_EQ(_system->cursorHotspotY, 5);
	EXPECT_EQ(sent(2, 1), 15);
	EXPECT_EQ(sent(3, 1), 255);

	e->_gameId = Scumm::GID_MONKEY2;
	EXPECT_DEATH(e->redefineBuiltinCursorHotspot(0, 1, 1), "only used by Loom");
}

class CursorScale : public HEFixture {};

// The platform draws the cursor twice as large in HE 7.0 games only; the later ones and the
// others draw theirs as it is.
TEST_F(CursorScale, OnlyHE70CursorsAreDrawnDouble) {
	struct Case {
		const char *gameid;
		int he;
		int scale;
	};
	for (const Case &c : {Case{"activity", 70, 2}, Case{"freddi", 71, 1}, Case{"puttzoo", 72, 1}, Case{"pajama", 80, 1}}) {
		SCOPED_TRACE(c.gameid);
		Scumm::ScummEngine *e = startHE(c.gameid, c.he);
		ASSERT_NE(e, nullptr);
		ASSERT_EQ(e->_heversion, c.he);
		EXPECT_EQ(_system->cursorScale, c.scale);
	}
}

} // End of namespace cursor_test
} // End of namespace ScummTest
