// The Queen display: dirty blocks, full and partial copies, texts, pictures, scrolling,
// palettes and the fades.
#include "queen/display.h"

#include "queen/input.h"
#include "queen/logic.h"

#include "queen_fixture.h"
#include "support/play_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace QueenTest;

namespace {

class QueenDisplay : public ::testing::Test {
protected:
	void SetUp() override {
		folder.reset(new GameFolder(smallWorldEntries(smallWorld(), "CEM10")));
		harness.reset(new EngineHarness(folder->dir.path()));
	}
	void TearDown() override {
		harness.reset();
		folder.reset();
	}
	Queen::Display *display() { return harness->engine->display(); }
	TestSupport::RecordingSystem &sys() { return harness->system; }
	// Updates until the full copies are used up.
	void settle() {
		while (display()->fullRedraw())
			display()->update();
	}
	int countLog(const char *prefix) {
		return (int)std::count_if(sys().log.begin(), sys().log.end(),
		                          [prefix](const std::string &l) { return l.compare(0, strlen(prefix), prefix) == 0; });
	}

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenDisplay, MarkDirtyBlocks) {
	Queen::Display *d = display();
	settle();
	d->markDirty(9, 17, 8, 1);
	const uint8 *g = d->dirtyGrid();
	EXPECT_EQ(2, g[2 * 40 + 1]);
	EXPECT_EQ(2, g[2 * 40 + 2]);
	EXPECT_EQ(0, g[2 * 40 + 3]);
	EXPECT_EQ(0, g[3 * 40 + 1]);

	// the whole width marks columns 0 to 38 only
	d->markDirty(0, 100, 320, 8);
	for (int i = 0; i < 39; ++i)
		EXPECT_EQ(2, g[12 * 40 + i]) << i;
	EXPECT_EQ(0, g[12 * 40 + 39]);

	// during full copies nothing is marked
	d->forceFullRefresh();
	d->markDirty(0, 0, 8, 8);
	EXPECT_EQ(0, g[0]);
}

TEST_F(QueenDisplay, TwoFullCopiesThenDirtyBlocks) {
	Queen::Display *d = display();
	d->forceFullRefresh();
	const int updatesBefore = sys().updateCount;
	d->update();
	d->update();
	EXPECT_EQ(updatesBefore + 2, sys().updateCount);
	EXPECT_EQ(0, d->fullRedraw());

	// a sprite drawn once is copied by exactly the next two updates
	uint8 sprite[16 * 16];
	memset(sprite, 7, sizeof(sprite));
	d->drawBobSprite(sprite, 16, 24, 16, 16, 16, false);
	d->update();
	EXPECT_EQ(updatesBefore + 3, sys().updateCount);
	EXPECT_EQ(7, sys().screen[24 * 320 + 16]);
	d->update();
	EXPECT_EQ(updatesBefore + 4, sys().updateCount);
	d->update();
	EXPECT_EQ(updatesBefore + 4, sys().updateCount);
}

TEST_F(QueenDisplay, DirtyRunsAreCopiedAsRectangles) {
	Queen::Display *d = display();
	settle();
	d->screen()[8 * 320 + 8] = 99;
	d->screen()[8 * 320 + 40] = 98;
	d->markDirty(8, 8, 16, 1);  // blocks 1, 2
	d->markDirty(40, 8, 8, 1);  // block 5
	d->update();
	EXPECT_EQ(99, sys().screen[8 * 320 + 8]);
	EXPECT_EQ(98, sys().screen[8 * 320 + 40]);
	// nothing outside the rectangles
	EXPECT_EQ(0, sys().screen[8 * 320 + 70]);
}

TEST_F(QueenDisplay, MaskedAndMirroredSprites) {
	Queen::Display *d = display();
	const uint8 sprite[4] = { 1, 0, 3, 4 };
	d->screen()[0] = 9;
	d->screen()[1] = 9;
	d->drawBobSprite(sprite, 0, 0, 4, 1, 4, false);
	EXPECT_EQ(1, d->screen()[0]);
	EXPECT_EQ(9, d->screen()[1]); // colour 0 is transparent
	EXPECT_EQ(4, d->screen()[3]);
	// mirrored: x is the right edge
	d->drawBobSprite(sprite, 13, 1, 4, 1, 4, true);
	EXPECT_EQ(1, d->screen()[320 + 13]);
	EXPECT_EQ(3, d->screen()[320 + 11]);
	EXPECT_EQ(4, d->screen()[320 + 10]);
}

// Sprites of every width around the eight-pixel words, plain and mirrored, with runs of
// colour 0, opaque runs and scattered holes, over a screen that is not blank: each pixel is
// the sprite's where it is not 0 and the screen's before elsewhere.
TEST_F(QueenDisplay, MaskedSpritesOfEveryWidth) {
	Queen::Display *d = display();
	uint32 seed = 7;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (uint8)(seed >> 16);
	};
	const int widths[] = { 1, 2, 7, 8, 9, 15, 16, 17, 31, 64, 75, 319, 320 };
	for (int w : widths) {
		for (int flip = 0; flip < 2; ++flip) {
			const int h = 5, pitch = w + 3;
			std::vector<uint8> sprite((size_t)pitch * h);
			for (size_t i = 0; i < sprite.size(); ++i) {
				const uint8 r = next();
				// a quarter of the rows empty, otherwise runs and holes
				sprite[i] = ((i / pitch) % 4 == 1) ? 0 : (r < 90 ? 0 : r);
			}
			if (w >= 16)
				memset(&sprite[2 * pitch + 3], 0x80, 9); // an opaque run of the top-bit colour
			for (int i = 0; i < 320 * 200; ++i)
				d->screen()[i] = (uint8)(i * 13 + 1);
			std::vector<uint8> expected(d->screen(), d->screen() + 320 * 200);
			const int x = flip ? w - 1 : 0, y = 20;
			for (int j = 0; j < h; ++j)
				for (int i = 0; i < w; ++i) {
					const uint8 c = sprite[j * pitch + i];
					if (c)
						expected[(y + j) * 320 + (flip ? x - i : x + i)] = c;
				}
			d->drawBobSprite(sprite.data(), (uint16)x, (uint16)y, (uint16)w, (uint16)h, (uint16)pitch, flip != 0);
			ASSERT_EQ(0, memcmp(expected.data(), d->screen(), expected.size())) << "width " << w << " mirrored " << flip;
		}
	}
}

TEST_F(QueenDisplay, Texts) {
	Queen::Display *d = display();
	d->textCurrentColor(33);
	d->setText(0, 0, "hello");
	EXPECT_STREQ("hello", d->lineText(1));
	EXPECT_EQ(1, d->lineX(1));
	d->setText(10, 250, "ignored");

	// centred: a text wider than the screen loses characters at both ends
	std::string wide(80, 'W');
	wide[0] = 'A';
	wide[79] = 'Z';
	d->setTextCentered(20, wide.c_str());
	const std::string kept = d->lineText(20);
	EXPECT_LT(kept.size(), wide.size());
	EXPECT_EQ((wide.size() - kept.size()) % 2, 0u);
	EXPECT_EQ(kept, wide.substr((wide.size() - kept.size()) / 2, kept.size()));
	EXPECT_GE(d->lineX(20), 1);
	EXPECT_LE(d->textWidth(kept.c_str()) + 2 * d->lineX(20), 320 + 1);

	// line 0 is kept by the centred form but never drawn
	d->setTextCentered(0, "x");
	EXPECT_STREQ("x", d->lineText(0));
	d->clearTexts(0, 199);
	EXPECT_STREQ("", d->lineText(1));
}

TEST_F(QueenDisplay, CharacterWidths) {
	Queen::Display *d = display();
	EXPECT_EQ(4, d->charWidth(' '));
	EXPECT_EQ(2, d->charWidth('i')); // rightmost pixel in column 0
	EXPECT_EQ(6, d->charWidth('W')); // in column 4
	EXPECT_EQ(d->charWidth('a') + d->charWidth('b'), d->textWidth("ab"));
	EXPECT_EQ(d->charWidth('a'), d->textWidth("ab", 1));
}

TEST_F(QueenDisplay, OutlinedTextIsDrawnAndClippedAtTheBottom) {
	Queen::Display *d = display();
	memset(d->screen(), 0, 320 * 200);
	d->textCurrentColor(50);
	d->setText(10, 196, "Hi");
	d->drawTexts();
	bool sawText = false, sawOutline = false;
	for (int i = 196 * 320; i < 200 * 320; ++i) {
		sawText |= d->screen()[i] == 50;
		sawOutline |= d->screen()[i] == Queen::Display::TEXT_COLOR_OUTLINE;
	}
	EXPECT_TRUE(sawText);
	EXPECT_TRUE(sawOutline);
}

TEST_F(QueenDisplay, HorizontalScroll) {
	Queen::Display *d = display();
	harness->engine->logic()->start(); // loads the panel; rooms come with the logic tests
	d->loadRoom("ROOMC", 3);
	d->horizontalScrollUpdate(400);
	EXPECT_EQ(0, d->horizontalScroll()); // 320 wide: never scrolls
	d->loadRoom("ROOMA", 1);
	EXPECT_EQ(640, d->bdWidth());
	struct {
		int16 camera;
		uint16 scroll;
	} cases[] = { { 0, 0 }, { 160, 0 }, { 161, 1 }, { 479, 319 }, { 480, 320 }, { 600, 320 } };
	for (const auto &c : cases) {
		d->horizontalScrollUpdate(c.camera);
		EXPECT_EQ(c.scroll, d->horizontalScroll()) << c.camera;
	}
	d->setFullRedraw(0);
	d->setHorizontalScroll(100);
	EXPECT_EQ(2, d->fullRedraw());
	d->composeFrame();
	EXPECT_EQ(d->backdrop()[100], d->screen()[0]);
	EXPECT_EQ(d->backdrop()[149 * 640 + 419], d->screen()[149 * 320 + 319]);
}

TEST_F(QueenDisplay, PicturesAndPanel) {
	Queen::Display *d = display();
	d->loadPanel();
	// the panel picture fills lines 10..49, its colours go to 144..255
	EXPECT_EQ(144, d->panel()[10 * 320]);
	EXPECT_EQ(0, d->panel()[9 * 320]);
	const std::string pcx = smallWorldEntries(smallWorld(), "CEM10")["PANEL.PCX"];
	EXPECT_EQ(0, memcmp(d->roomPal() + 144 * 3, pcx.data() + pcx.size() - 336, 336));

	d->loadRoom("ROOMB", 2);
	EXPECT_EQ(320, d->bdWidth());
	EXPECT_EQ(200, d->bdHeight());
	EXPECT_EQ(40, d->backdrop()[0]);
	EXPECT_EQ(2, d->fullRedraw());
	// 224 colours for this room: colours 0..143 from the picture
	const std::vector<uint8_t> pal = rampPalette(2);
	EXPECT_EQ(0, memcmp(d->roomPal(), pal.data(), 144 * 3));

	d->screenMode(1, false);
	EXPECT_FALSE(d->fullscreen());
	d->screenMode(2, true);
	EXPECT_TRUE(d->fullscreen()); // a 200-line room
	d->fullscreen(false);
	d->screenMode(2, false);
	EXPECT_FALSE(d->fullscreen());
	d->composeFrame();
	EXPECT_EQ(d->panel()[10 * 320], d->screen()[160 * 320]);
}

// The frame is composed again only where something was drawn over it, or whole after the
// pictures, the scroll or the panel's place changed: after each composition it must be the
// room picture's window and the panel, whatever was drawn before.
TEST_F(QueenDisplay, ComposingRestoresEverythingDrawnOver) {
	Queen::Display *d = display();
	d->loadPanel();
	d->loadRoom("ROOMB", 2);
	for (int i = 0; i < 640 * 200; ++i)
		d->backdrop()[i] = (uint8)(i * 7 + i / 640);
	d->fullscreen(false);
	d->composeFrame();
	ASSERT_TRUE(composedFrameIsWhole(*d));

	std::vector<uint8> sprite(40 * 12);
	for (size_t i = 0; i < sprite.size(); ++i)
		sprite[i] = (uint8)(i % 5 ? 200 + i % 50 : 0);
	struct Case {
		const char *what;
		std::function<void()> draw;
	};
	const Case cases[] = {
		{ "a sprite", [&] { d->drawBobSprite(sprite.data(), 5, 3, 40, 12, 40, false); } },
		{ "a mirrored sprite at the right edge", [&] { d->drawBobSprite(sprite.data(), 319, 60, 40, 12, 40, true); } },
		{ "a sprite over the panel's first line", [&] { d->drawBobSprite(sprite.data(), 100, 145, 40, 12, 40, false); } },
		{ "an outlined text at the top left", [&] { d->drawText(0, 0, 33, "Hello there", true); } },
		{ "a text at the bottom right", [&] { d->drawText(300, 196, 34, "xyz", false); } },
		{ "a box across the panel", [&] { d->drawBox(-3, 140, 330, 170, 9); } },
		{ "a panel item", [&] { d->drawPanelItem(sprite.data(), 290, 40, 40, 10); } },
		{ "an empty panel item", [&] { d->drawPanelItem(nullptr, 8, 12, 16, 16); } },
		{ "a picture pasted into the room", [&] { d->pasteToBackdrop(sprite.data(), 30, 30, 40, 12); } },
		{ "a scroll", [&] { d->setHorizontalScroll(100); } },
		{ "the room over the whole screen", [&] { d->fullscreen(true); } },
		{ "a sprite over the whole screen's last lines", [&] { d->drawBobSprite(sprite.data(), 0, 188, 40, 12, 40, false); } },
		{ "the panel back", [&] { d->fullscreen(false); } },
		{ "nothing", [] {} },
	};
	for (const Case &c : cases) {
		c.draw();
		d->composeFrame();
		EXPECT_TRUE(composedFrameIsWhole(*d)) << c.what;
	}
}

TEST_F(QueenDisplay, PcxRunsNeverPassTheBuffer) {
	// a run of 63 bytes in a 2x2 picture: the rest of the row is spilled but the
	// buffer end is respected
	const uint8 src[] = { 0xFF, 5, 0xFF, 6 };
	uint8 dst[8];
	memset(dst, 0, sizeof(dst));
	Queen::Display::decodePcx(dst, 6, 4, src, sizeof(src), 2, 2);
	EXPECT_EQ(5, dst[0]);
	EXPECT_EQ(5, dst[3]);
	EXPECT_EQ(6, dst[4]);
	EXPECT_EQ(6, dst[5]);
	EXPECT_EQ(0, dst[6]);
	// a run that starts past the buffer's end writes nothing
	uint8 small[8];
	memset(small, 0xEE, sizeof(small));
	const uint8 pastEnd[] = { 0xC2, 1, 0xC2, 2, 0xC5, 3, 0xC5, 4 };
	Queen::Display::decodePcx(small, 6, 8, pastEnd, sizeof(pastEnd), 4, 2);
	const uint8 wantSmall[8] = { 1, 1, 2, 2, 0xEE, 0xEE, 0xEE, 0xEE };
	EXPECT_EQ(0, memcmp(wantSmall, small, sizeof(small)));
	// data that ends early stops the picture
	uint8 big[16];
	memset(big, 0xEE, sizeof(big));
	const uint8 shortSrc[] = { 1, 2, 0xC3 };
	Queen::Display::decodePcx(big, sizeof(big), 4, shortSrc, sizeof(shortSrc), 4, 4);
	EXPECT_EQ(1, big[0]);
	EXPECT_EQ(2, big[1]);
	EXPECT_EQ(0xEE, big[2]);
}

TEST_F(QueenDisplay, BadRoomPicture) {
	std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
	std::vector<uint8_t> px(10, 1);
	e["ROOMC.PCX"] = makePcx(700, 1, std::vector<uint8_t>(700, 1), rampPalette(0));
	e["ROOMB.PCX"] = std::string(100, '\0');
	harness.reset();
	GameFolder bad(e);
	EXPECT_EXIT(
		{
			EngineHarness h(bad.dir.path());
			h.engine->display()->loadRoom("ROOMC", 3);
		},
		::testing::ExitedWithCode(1), "larger than the 640x200 room picture");
	EXPECT_EXIT(
		{
			EngineHarness h(bad.dir.path());
			h.engine->display()->loadRoom("ROOMB", 2);
		},
		::testing::ExitedWithCode(1), "too few for its picture and colours");
}

TEST_F(QueenDisplay, PaletteFadesAndSends) {
	Queen::Display *d = display();
	d->loadRoom("ROOMA", 1);
	const int before = sys().updateCount;
	d->palFadeIn(1);
	EXPECT_EQ(before + 17, sys().updateCount); // 17 steps
	EXPECT_TRUE(d->palScrollable());
	EXPECT_EQ(0, d->palDirtyMin());
	EXPECT_EQ(223, d->palDirtyMax());
	// the last step shows the room colours
	EXPECT_EQ(d->roomPal()[30], sys().palette[10 * 4 + 0]);
	d->update();
	EXPECT_EQ(144, d->palDirtyMin());
	EXPECT_EQ(144, d->palDirtyMax());

	d->palFadeOut(1);
	EXPECT_FALSE(d->palScrollable());
	EXPECT_EQ(0, d->screenPal()[30]);

	// rooms without fades switch at once
	const int b2 = sys().updateCount;
	d->palFadeIn(92);
	EXPECT_EQ(b2, sys().updateCount);
	d->palFadeOut(92);
	EXPECT_EQ(b2 + 1, sys().updateCount);
	EXPECT_EQ(256, Queen::Display::roomColourCount(114));
	EXPECT_EQ(224, Queen::Display::roomColourCount(113));
}

TEST_F(QueenDisplay, RoomColourTweaks) {
	Queen::Display *d = display();
	d->loadRoom("ROOMA", 28);
	const std::vector<uint8_t> pal = rampPalette(1);
	for (int i = 72; i <= 83; ++i) {
		EXPECT_EQ(pal[i * 3 + 0] * 80 / 100, d->roomPal()[i * 3 + 0]);
		EXPECT_EQ(pal[i * 3 + 1] * 60 / 100, d->roomPal()[i * 3 + 2]);
	}
}

TEST_F(QueenDisplay, ColourCycling) {
	Queen::Display *d = display();
	d->loadRoom("ROOMA", 2);
	d->palFadeIn(2);
	d->update();
	// room 2: colours 120..127 rotate on odd frames only
	uint8 before[8 * 3];
	memcpy(before, d->screenPal() + 120 * 3, sizeof(before));
	d->palCustomScroll(2); // counter 1: odd
	EXPECT_EQ(0, memcmp(d->screenPal() + 120 * 3, before + 7 * 3, 3));
	EXPECT_EQ(120, d->palDirtyMin());
	EXPECT_EQ(144, d->palDirtyMax());
	d->update();
	uint8 after[8 * 3];
	memcpy(after, d->screenPal() + 120 * 3, sizeof(after));
	d->palCustomScroll(2); // even: nothing
	EXPECT_EQ(0, memcmp(d->screenPal() + 120 * 3, after, sizeof(after)));
	EXPECT_EQ(144, d->palDirtyMin());

	// while not scrollable nothing cycles
	d->palFadeOut(2);
	memcpy(after, d->screenPal() + 120 * 3, sizeof(after));
	d->palCustomScroll(2);
	d->palCustomScroll(2);
	EXPECT_EQ(0, memcmp(d->screenPal() + 120 * 3, after, sizeof(after)));
}

TEST_F(QueenDisplay, GlowSwingsBetweenItsLimits) {
	Queen::Display *d = display();
	d->loadRoom("ROOMA", 1);
	d->palFadeIn(123);
	int lo = 255, hi = 0;
	for (int i = 0; i < 100; ++i) {
		d->palCustomScroll(123);
		const int red = d->screenPal()[100 * 3];
		const int base = d->roomPal()[100 * 3];
		if (red < 255) {
			lo = std::min(lo, (red - base) / 8);
			hi = std::max(hi, (red - base) / 8);
		}
	}
	EXPECT_EQ(0, lo);
	EXPECT_LE(hi, 18);
}

TEST_F(QueenDisplay, ScreenSaverRunsUntilInput) {
	Queen::Display *d = display();
	Queen::Input *in = harness->engine->input();
	// become idle
	in->delay(300000);
	ASSERT_GE(in->idleTime(), 300000u);
	// an event arrives after a while
	OSystem::Event ev;
	ev.type = OSystem::kEventMouseMove;
	sys().pushEvent(ev);
	d->setFullRedraw(0);
	d->screenSaver();
	EXPECT_EQ(0u, in->idleTime());
	EXPECT_EQ(2, d->fullRedraw());
}

// Texts plain and outlined, every character, at the screen's edges and corners, glyphs whose
// outlines cross their neighbours: the pixels drawn over a patterned screen, pinned.
TEST_F(QueenDisplay, TextPixelsPinned) {
	Queen::Display *d = display();
	std::string all;
	for (int c = 1; c < 256; ++c)
		all += (char)c;
	const struct {
		uint16 x, y;
		const char *text;
	} cases[] = {
		{ 0, 0, "Hello there" },     { 5, 5, "MWmw@#%&" },       { 300, 100, "Wide words" }, { 315, 196, "ab" },
		{ 0, 199, "low" },           { 100, 198, "gjpqy" },      { 160, 0, "top" },          { 319, 50, "W" },
		{ 1, 80, all.c_str() },      { 2, 120, all.c_str() + 100 }, { 3, 160, all.c_str() + 200 },
	};
	uint64_t h = TestSupport::PlayDigest::kBasis;
	for (int outlined = 0; outlined < 2; ++outlined) {
		for (const auto &c : cases) {
			uint8 *screen = d->screen();
			for (int i = 0; i < 320 * 200; ++i)
				screen[i] = (uint8)(i * 13 + i / 320);
			d->drawText(c.x, c.y, (uint8)(40 + c.x % 7), c.text, outlined != 0);
			for (int i = 0; i < 320 * 200; ++i)
				h = TestSupport::PlayDigest::fold(h, screen[i]);
		}
	}
	EXPECT_EQ(0xce3f19c179d1fec7ULL, h) << std::hex << h;
}
