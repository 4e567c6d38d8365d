// SCUMM background work: strips redrawn after scrolling and by the dirty bit, restored
// rectangles with the light on and off, script boxes and their buffer modes, the text layer
// wiped, and the flashlight.
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/resource.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <utility>
#include <vector>

namespace ScummTest {
namespace background_test {

using namespace ScummTestData;

class ScummBackground : public ScummFixture {
protected:
	// Room 1, 960 pixels wide with one z-plane, its picture colour 1 + (x + y) % 100.
	Scumm::ScummEngine *enter(int version = 6, const char *gameid = "tentacle") {
		Picture picture(960, 128);
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < 960; x++)
				picture.at(x, y) = (uint8_t)(1 + (x + y) % 100);
		Game game(version);
		game.addRoom(1, 1, roomHeader(version, 960, 128) + roomImageV5(imageBlock(kBigImage, encodePicture(picture, 1)), 2));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		_vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		e->redrawBackgroundStrips(); // the whole room: the frame after entry redraws everything
		return e;
	}
	static byte picture(int roomX, int y) { return (byte)(1 + (roomX + y) % 100); }
	// Room strips carrying the redraw bit.
	std::vector<int> redrawn(Scumm::ScummEngine *e) {
		std::vector<int> strips;
		for (int i = 0; i < Scumm::kUsageStrips; i++)
			if (e->testGfxUsageBit(i, Scumm::kUsageBitDirty))
				strips.push_back(i);
		return strips;
	}
	Scumm::VirtScreen *_vs = nullptr;
};

TEST_F(ScummBackground, StripsRedrawnAfterScrolling) {
	struct Case {
		int from, to;
		bool fullRedraw;
		std::vector<int> strips; // room strips redrawn
	};
	const Case cases[] = {
		{400, 408, false, {70}},           // 8 right: the new last strip
		{400, 392, false, {29}},           // 8 left: the new first strip
		{400, 400, false, {}},             // no move
		{400, 416, false, {}},             // further: every strip
		{400, 400, true, {}},              // a full redraw: every strip
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter();
		e->camera._cur.x = (int16)c.to;
		e->camera._previous.x = (int16)c.from;
		e->cameraMoved();
		e->_fullRedraw = c.fullRedraw;
		e->clearGfxUsageBits();
		e->redrawBackgroundStrips();
		std::vector<int> want = c.strips;
		if (c.to - c.from == 16 || c.fullRedraw)
			for (int s = 0; s < 40; s++)
				want.push_back(e->_firstVisibleStrip + s);
		EXPECT_EQ(redrawn(e), want);
		// What was redrawn is the room's picture at its place.
		for (int s : want)
			EXPECT_EQ(*_vs->getPixels(8 * (s - e->_firstVisibleStrip) + 3, 5), picture(8 * s + 3, 5)) << s;
	}

	// The dirty bit redraws its strips alone.
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine *e = enter();
	e->camera._previous = e->camera._cur;
	e->_fullRedraw = false;
	e->clearGfxUsageBits();
	e->setGfxUsageBit(7, Scumm::kUsageBitDirty);
	*_vs->getPixels(8 * 7, 0) = 0;
	*_vs->getPixels(8 * 9, 0) = 0;
	e->_bgNeedsRedraw = true;
	e->redrawBackgroundStrips();
	EXPECT_EQ(*_vs->getPixels(8 * 7, 0), picture(56, 0));
	EXPECT_EQ(*_vs->getPixels(8 * 9, 0), 0);
	EXPECT_FALSE(e->_bgNeedsRedraw);
}

TEST_F(ScummBackground, RestoredRectangles) {
	Scumm::ScummEngine *e = enter(5, "monkey2"); // a game with the lights variable
	const int top = _vs->topLine;
	memset(_vs->getPixels(0, 0), 0, (size_t)_vs->pitch * _vs->h);
	byte *text = (byte *)e->_charset->_textSurface.pixels;
	text[(top + 3) * 320 + 12] = 50;
	e->_charset->_hasMask = true;

	// Light on: the back buffer comes back and the text over it goes.
	e->restoreBackground(Common::Rect(10, top + 2, 20, top + 6));
	EXPECT_EQ(*_vs->getPixels(12, 3), picture(12, 3));
	EXPECT_EQ(*_vs->getPixels(20, 3), 0);
	EXPECT_EQ(text[(top + 3) * 320 + 12], Scumm::kTextTransparent);
	EXPECT_TRUE(e->testGfxUsageBit(1, Scumm::kUsageBitRestored));

	// A rectangle from the band's right edge does nothing.
	e->restoreBackground(Common::Rect(320, top + 2, 330, top + 6), 77);
	EXPECT_EQ(*_vs->getPixels(319, 3), 0);

	// Light off: filled with the colour.
	e->_globalVars[e->VAR_CURRENT_LIGHTS] = 0;
	EXPECT_FALSE(e->screenLightOn());
	e->restoreBackground(Common::Rect(30, top, 40, top + 2), 77);
	EXPECT_EQ(*_vs->getPixels(30, 0), 77);
	EXPECT_EQ(*_vs->getPixels(30, 2), 0);
}

// Actors' lines restored a line of strips at a time give what restoring each actor's range
// strip by strip gives: the lines between two ranges of a strip are kept, ranges past the
// band are cut, and with the light off the lines are cleared.
TEST_F(ScummBackground, ActorLinesRestoredTogetherAsOneByOne) {
	// Forty strips, a run of them over the 32nd and gaps between.
	auto wideStrips = [] {
		std::vector<std::vector<std::pair<int, int>>> strips(40);
		for (int i = 0; i < 40; i++)
			if (i % 7 != 3)
				strips[i] = {{i, 30 + i}, {80 + i % 5, 100}};
		return strips;
	};
	struct Case {
		const char *what;
		// Per strip its ranges (top, bottom), ascending and apart.
		std::vector<std::vector<std::pair<int, int>>> strips;
		bool light;
	};
	const Case cases[] = {
	    {"neighbours of one range", {{{10, 40}}, {{10, 40}}, {{20, 60}}}, true},
	    {"two ranges with a gap", {{{5, 10}, {30, 50}}, {}, {{0, 3}, {100, 128}}}, true},
	    {"past the band", {{{-20, 4}}, {{120, 300}}, {{-5, 500}}}, true},
	    {"empty and reversed", {{{7, 7}}, {{9, 3}}, {{1, 2}}}, true},
	    {"light off", {{{10, 40}}, {{}}, {{20, 60}, {70, 80}}}, false},
	    {"ranges starting and ending on different lines",
	     {{{0, 20}}, {{5, 25}, {26, 27}}, {{10, 30}}, {{0, 30}}, {{15, 16}, {18, 40}, {41, 128}}, {{2, 3}}},
	     true},
	    {"a range ending where the strip's next one starts", {{{5, 20}, {20, 40}}, {{20, 30}}, {{0, 5}, {5, 6}}}, true},
	    {"strips on either side of the 32nd and up to the last", wideStrips(), true},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.what);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = enter(5, "monkey2");
		e->_globalVars[e->VAR_CURRENT_LIGHTS] = t.light ? 11 : 0;
		ASSERT_EQ(e->screenLightOn(), t.light);
		const size_t bytes = (size_t)_vs->pitch * _vs->h;
		std::vector<Scumm::Gdi::StripRows> rows(t.strips.size() * 4);
		std::vector<int> counts;
		for (size_t i = 0; i < t.strips.size(); i++) {
			counts.push_back((int)t.strips[i].size());
			for (size_t k = 0; k < t.strips[i].size(); k++)
				rows[i * 4 + k] = {t.strips[i][k].first, t.strips[i][k].second};
		}
		auto run = [&](bool together) {
			memset(_vs->getPixels(0, 0), 0xEE, bytes);
			for (int i = 0; i < Scumm::kVirtScreenStrips; i++) {
				_vs->dirtyTop[i] = (uint16)_vs->h;
				_vs->dirtyBottom[i] = 0;
			}
			if (together) {
				e->gdi.resetBackgroundRows(rows.data(), 4, counts.data(), (int)counts.size());
			} else {
				for (size_t i = 0; i < t.strips.size(); i++)
					for (const auto &r : t.strips[i])
						e->gdi.resetBackground(r.first, r.second, (int)i);
			}
			std::vector<byte> out(_vs->getPixels(0, 0), _vs->getPixels(0, 0) + bytes);
			for (int i = 0; i < 4; i++) {
				out.push_back((byte)_vs->dirtyTop[i]);
				out.push_back((byte)_vs->dirtyBottom[i]);
			}
			return out;
		};
		EXPECT_EQ(run(true), run(false));
	}
}

TEST_F(ScummBackground, Boxes) {
	Scumm::ScummEngine *e = enter();
	const int top = _vs->topLine;
	struct Case {
		int color;
		byte front, back; // at (5, 5) of the band afterwards; the front starts 9, the back is the picture
	};
	const Case cases[] = {
		{33, 33, picture(5, 5)},
		{0x2000 | 33, picture(5, 5), picture(5, 5)}, // back to front
		{0x4000 | 33, 9, 9},                         // front to back
		{0x8000 | 33, 33, 33},                       // both filled
		{-1, picture(5, 5), picture(5, 5)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.color);
		e->gdi.drawBitmap(e->getResourceAddress(Scumm::rtRoom, 1) + e->_IM00_offs, _vs, 0, 0, 960, 128, 0, 40, 0);
		*_vs->getPixels(5, 5) = 9;
		// Corners in either order, both included.
		e->drawBox(6, top + 6, 4, top + 4, c.color);
		EXPECT_EQ(*_vs->getPixels(5, 5), c.front);
		EXPECT_EQ(*_vs->getBackPixels(5, 5), c.back);
		EXPECT_EQ(*_vs->getPixels(7, 5), picture(7, 5));
	}
	// HE 100 games use the high bits.
	e->_heversion = 100;
	*_vs->getPixels(5, 5) = 9;
	e->drawBox(4, top + 4, 6, top + 6, 0x4000000 | 33);
	EXPECT_EQ(*_vs->getPixels(5, 5), picture(5, 5));
	e->_heversion = 0;

	// Boxes off the band are clipped; -1 outside the main band is fatal.
	e->drawBox(-50, top, 2000, top + 500, 44);
	EXPECT_EQ(*_vs->getPixels(319, 127), 44);
	EXPECT_DEATH(e->drawBox(0, 0, 5, 5, -1), "can only copy bg to main window");
}

TEST_F(ScummBackground, TheTextLayer) {
	Scumm::ScummEngine *e = enter();
	Scumm::CharsetRenderer *cr = e->_charset;
	byte *text = (byte *)cr->_textSurface.pixels;
	text[500] = 3;
	e->_string[0].xpos = 11;
	e->_string[0].ypos = 22;
	// Without the mask flag only the next position moves.
	cr->restoreCharsetBg();
	EXPECT_EQ(cr->_nextLeft, 11);
	EXPECT_EQ(text[500], 3);

	cr->_hasMask = true;
	cr->_textScreenID = Scumm::kMainVirtScreen;
	*_vs->getPixels(3, 3) = 0;
	cr->restoreCharsetBg();
	EXPECT_FALSE(cr->_hasMask);
	EXPECT_EQ(cr->_left, -1);
	EXPECT_EQ(text[500], Scumm::kTextTransparent);
	EXPECT_EQ(_vs->dirtyBottom[3], _vs->h);

	// The text band has no back buffer: it is cleared.
	cr->_hasMask = true;
	cr->_textScreenID = Scumm::kTextVirtScreen;
	Scumm::VirtScreen *textBand = &e->_virtScreens[Scumm::kTextVirtScreen];
	*textBand->getPixels(2, 2) = 8;
	cr->restoreCharsetBg();
	EXPECT_EQ(*textBand->getPixels(2, 2), 0);

	byte *planes = e->getResourceAddress(Scumm::rtBuffer, 9);
	planes[0] = 0xFF;
	e->clearCharsetMask();
	EXPECT_EQ(planes[0], 0);
}

TEST_F(ScummBackground, TheFlashlight) {
	Scumm::ScummEngine *e = enter();
	Scumm::Actor *ego = &e->_actors[1];
	e->_globalVars[e->VAR_EGO] = 1;
	ego->_pos = Common::Point(100, 60);
	memset(_vs->getPixels(0, 0), 0, (size_t)_vs->pitch * _vs->h);
	e->_flashlight.stripsX = 4;
	e->_flashlight.stripsY = 4;
	e->drawFlashlight();
	ASSERT_TRUE(e->_flashlight.shown);
	EXPECT_EQ(e->_flashlight.left, 100 - 16);
	EXPECT_EQ(e->_flashlight.top, 60 - 16);
	// Lit from the back buffer, corners rounded.
	EXPECT_EQ(*_vs->getPixels(100, 60), picture(100, 60));
	EXPECT_EQ(*_vs->getPixels(84, 44), 0);
	EXPECT_EQ(*_vs->getPixels(84 + 8, 44), picture(92, 44));
	EXPECT_EQ(*_vs->getPixels(84, 44 + 7), 0);
	EXPECT_EQ(*_vs->getPixels(85, 44 + 7), picture(85, 51));
	EXPECT_TRUE(e->testGfxUsageBit(10, Scumm::kUsageBitDirty));

	// Near the edge the light stays inside the band.
	ego->_pos = Common::Point(2, 1);
	e->drawFlashlight();
	EXPECT_EQ(*_vs->getPixels(100, 60), 0); // the old one went
	EXPECT_EQ(e->_flashlight.left, 0);
	EXPECT_EQ(e->_flashlight.top, 0);

	// Sizes from scripts larger than the band are limited to it.
	e->_flashlight.stripsX = 200;
	e->_flashlight.stripsY = 200;
	e->drawFlashlight();
	EXPECT_EQ(e->_flashlight.width, 320);
	EXPECT_EQ(e->_flashlight.height, 128);

	// No strips: nothing drawn, but the old light goes.
	e->_flashlight.stripsX = 0;
	e->drawFlashlight();
	EXPECT_FALSE(e->_flashlight.shown);
	EXPECT_EQ(*_vs->getPixels(160, 60), 0);
}

} // End of namespace background_test
} // End of namespace ScummTest
