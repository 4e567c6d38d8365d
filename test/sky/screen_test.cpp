// The screen over synthetic items: palettes and fades, the block redraw, sprites with their
// clipping, sorting and masking, scrolling and screen sequences.
#include "sky/screen.h"

#include "world.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Sky::Compact;
using Sky::Screen;
using SkyTest::World;

const uint16 kDrawList = 300;

class ScreenTest : public testing::Test {
protected:
	void build() {
		world.build();
		screen = world.screen.get();
		world.var(Sky::kVarDrawListNo) = kDrawList;
		world.var(Sky::kVarDrawListNo + 1) = 0;
		world.setWords(kDrawList, {0});
		world.var(Sky::kVarScreen) = 0;
	}
	// A background whose block b is filled with the value b % 200 + 1.
	void setBackground(uint32 item = 60) {
		std::vector<byte> bg(480 * 128);
		for (uint32 b = 0; b < 480; b++)
			memset(&bg[b * 128], (int)(b % 200 + 1), 128);
		World::setItem(item, bg);
		world.var(Sky::kVarLayer0Id) = item;
	}
	// A sprite compact on screen 0 at picture position (x, y) showing item's frame 0.
	Compact *spriteAt(uint16 id, int x, int y, uint16 item, uint16 status = Sky::kStatusForeground) {
		Compact *c = world.c(id);
		c->status = status;
		c->screen = 0;
		c->xCoord = (uint16)(x + 128);
		c->yCoord = (uint16)(y + 136);
		c->frame = (uint16)(item << 6);
		return c;
	}
	byte pixel(int x, int y) const { return screen->giveCurrent()[y * 320 + x]; }
	byte shown(int x, int y) const { return world.system.screen[y * 320 + x]; }

	World world;
	Screen *screen = nullptr;
};

TEST_F(ScreenTest, PalettesExpandAndDim) {
	build();
	// Colours 240-255 are built in.
	EXPECT_EQ(world.system.palette[241 * 4], 38 * 4 + 2);
	EXPECT_EQ(world.system.palette[242 * 4], 255);
	EXPECT_EQ(world.system.palette[252 * 4 + 1], 11 * 4);
	std::vector<byte> pal(768);
	for (int i = 0; i < 768; i++)
		pal[i] = (byte)(i % 64);
	screen->setPaletteData(pal.data());
	EXPECT_EQ(world.system.palette[0], 0);
	EXPECT_EQ(world.system.palette[21 * 4 + 0], 255) << "63 becomes 255";
	EXPECT_EQ(world.system.palette[10 * 4 + 2], (32 << 2) + 2);
	EXPECT_EQ(world.system.palette[241 * 4], 38 * 4 + 2) << "only colours 0-239 reach the platform";
	screen->dimPalette();
	EXPECT_EQ(world.system.palette[21 * 4], 127);
	screen->setPaletteData(pal.data());
	EXPECT_EQ(world.system.palette[21 * 4], 255);
}

TEST_F(ScreenTest, FadesTake32StepsOf20Ms) {
	build();
	std::vector<byte> pal(768, 40);
	screen->setPaletteData(pal.data());
	uint32 before = world.system.millis;
	screen->fnFadeDown(0);
	EXPECT_EQ(world.system.millis - before, 640u);
	for (int c = 0; c < 240; c++)
		EXPECT_EQ(world.system.palette[c * 4], 0);
	before = world.system.millis;
	screen->paletteFadeUpData(pal.data());
	EXPECT_EQ(world.system.millis - before, 640u);
	EXPECT_EQ(world.system.palette[100 * 4], 40 * 4 + 2);
	// A palette compact as the target.
	world.setWords(310, {0x3F3F});
	screen->fnFadeUp(310, 0);
	EXPECT_EQ(world.system.palette[0], 255);
	EXPECT_EQ(world.system.palette[1], 255);
	EXPECT_EQ(world.system.palette[2], 0);
	EXPECT_DEATH(screen->fnFadeUp(0, 0), "Screen::fnFadeUp: can't fetch compact 0");
}

// Each step's palette is shown when the step before it ends; a step that changes no colour
// is not sent (the platform would redraw the whole screen for it), but the fade still takes
// its 640 ms. The first step is always sent.
TEST_F(ScreenTest, FadesSendOnlyStepsThatChangeAColour) {
	struct Case {
		const char *what;
		byte from, to; // 6-bit values of every colour
		bool down;
		std::vector<std::pair<uint32, byte>> shown; // ms into the fade, colour 0's red
	};
	const Case cases[] = {
		{"down from 40", 10, 0, true, {{0, 32}, {20, 24}, {40, 16}, {60, 8}, {80, 0}}},
		{"down from black", 0, 0, true, {{0, 0}}},
		{"up to black", 0, 0, false, {{0, 0}}},
		{"up to 8", 0, 2, false, {{0, 0}, {60, 1}, {140, 2}, {220, 3}, {300, 4}, {380, 5}, {460, 6}, {540, 7}, {620, 8}}},
	};
	build();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		screen->setPaletteData(std::vector<byte>(768, c.from).data());
		const uint32 start = world.system.millis;
		std::vector<std::pair<uint32, byte>> shown;
		world.system.onUpdateScreen = [&] { shown.push_back({world.system.millis - start, world.system.palette[0]}); };
		if (c.down)
			screen->fnFadeDown(0);
		else
			screen->paletteFadeUpData(std::vector<byte>(768, c.to).data());
		world.system.onUpdateScreen = nullptr;
		EXPECT_EQ(shown, c.shown);
		EXPECT_EQ(world.system.millis - start, 640u);
	}
}

TEST_F(ScreenTest, RecreateAndFlushCopyOnlyChangedBlocks) {
	build();
	setBackground();
	screen->recreate();
	EXPECT_EQ(pixel(0, 0), 1);
	EXPECT_EQ(pixel(16, 0), 2);
	EXPECT_EQ(pixel(0, 8), 21);
	EXPECT_EQ(pixel(319, 191), 479 % 200 + 1);
	screen->flushToScreen(true);
	EXPECT_EQ(memcmp(world.system.screen.data(), screen->giveCurrent(), 320 * 192), 0);
	for (int b = 0; b < 480; b++)
		ASSERT_EQ(screen->blockGrid()[b], 0);
	// Nothing marked: nothing copied, and the background is not read again.
	screen->giveCurrent()[0] = 250;
	screen->recreate();
	screen->flushToScreen(false);
	EXPECT_EQ(shown(0, 0), 1);
	EXPECT_EQ(pixel(0, 0), 250);

	world.var(Sky::kVarLayer0Id) = 61;
	screen->forceRefresh();
	EXPECT_DEATH(screen->recreate(), "SkyEngine::fetchItem\\(Logic::_scriptVariables\\[LAYER_0_ID\\]\\(3D\\)\\) returned NULL");
	World::setItem(61, std::vector<byte>(1000));
	EXPECT_DEATH(screen->recreate(), "background item 61 holds 1000 bytes");
}

TEST_F(ScreenTest, SpritesAreClippedAtTheEdges) {
	build();
	World::setItem(70, World::sprite(10, 4, {std::vector<byte>(40, 7)}));
	struct Case {
		const char *name;
		int x, y;
		int firstColumn, lastColumn; // -1: nothing drawn
	} cases[] = {
		{"inside", 100, 50, 100, 109},
		{"at the left edge", 0, 50, 0, 9},
		{"past the left edge", -3, 50, 0, 6},
		{"one past the right edge loses two columns", 311, 50, 311, 318},
		{"exactly at the right edge", 310, 50, 310, 319},
		{"above the picture", 100, -4, -1, -1},
		{"below the picture", 100, 192, -1, -1},
		{"left of the picture", -10, 50, -1, -1},
	};
	for (const Case &c : cases) {
		memset(screen->giveCurrent(), 0, 320 * 200);
		Compact *cpt = spriteAt(101, c.x, c.y, 70);
		screen->drawSprite((const byte *)Sky::SkyEngine::fetchItem(70), Sky::SkyEngine::fetchItemSize(70), cpt);
		int first = -1, last = -1;
		for (int y = 0; y < 192; y++)
			for (int x = 0; x < 320; x++)
				if (pixel(x, y) == 7) {
					if (first < 0 || x < first)
						first = x;
					if (x > last)
						last = x;
				}
		EXPECT_EQ(first, c.firstColumn) << c.name;
		EXPECT_EQ(last, c.lastColumn) << c.name;
	}
}

TEST_F(ScreenTest, TheSpritePassMarksItsBlocks) {
	build();
	setBackground();
	World::setItem(70, World::sprite(10, 4, {std::vector<byte>(40, 7)}));
	world.setWords(kDrawList, {101, 102, 0});
	spriteAt(101, 20, 10, 70, Sky::kStatusForeground | Sky::kStatusRecreate);
	spriteAt(102, 100, -20, 70); // above the picture: no blocks
	screen->recreate();
	screen->flushToScreen(false);
	screen->drawSprites();
	// Columns 20-29, lines 10-13: blocks (1, 1) and (1, 2)... x blocks 1, y block 1.
	EXPECT_EQ(screen->blockGrid()[1 * 20 + 1], 0x81);
	EXPECT_EQ(screen->blockGrid()[1 * 20 + 0], 0);
	EXPECT_EQ(screen->blockGrid()[0 * 20 + 6], 0);
	screen->flushToScreen(false);
	EXPECT_EQ(shown(25, 12), 7);
	// The next frame restores the background under it.
	screen->recreate();
	EXPECT_EQ(pixel(25, 12), 22);

	// A compact whose sprite item is missing leaves the display.
	world.c(102)->frame = 71 << 6;
	world.c(102)->status = Sky::kStatusForeground;
	screen->drawSprites();
	EXPECT_EQ(world.c(102)->status, 0);
	// A frame past the end of its block is not drawn.
	world.c(101)->frame = (70 << 6) | 5;
	memset(screen->giveCurrent(), 0, 320 * 200);
	screen->drawSprites();
	EXPECT_EQ(pixel(25, 12), 0);
}

TEST_F(ScreenTest, SortedSpritesDrawInYOrder) {
	build();
	World::setItem(70, World::sprite(4, 4, {std::vector<byte>(16, 7)}));
	World::setItem(71, World::sprite(4, 4, {std::vector<byte>(16, 8)}));
	World::setItem(72, World::sprite(4, 6, {std::vector<byte>(24, 9)}));
	// Continued twice through 0xFFFF links.
	world.setWords(kDrawList, {101, 0xFFFF, 301});
	world.setWords(301, {0xFFFF, 302});
	world.setWords(302, {102, 103, 0});
	spriteAt(101, 50, 50, 70, Sky::kStatusSorted);
	// Equal sort keys (y + height): drawn in list order.
	spriteAt(102, 50, 50, 71, Sky::kStatusSorted);
	spriteAt(103, 50, 48, 72, Sky::kStatusSorted);
	screen->drawSprites();
	EXPECT_EQ(pixel(50, 52), 9);
	EXPECT_EQ(pixel(51, 49), 9);
	world.c(103)->yCoord = 136 + 44; // the lowest key: drawn first
	memset(screen->giveCurrent(), 0, 320 * 200);
	screen->drawSprites();
	// The exchange sort moves 103 to the front by swapping it with 101, so 101 (key 190)
	// now comes after 102 (key 190): equal keys keep their order only among themselves.
	EXPECT_EQ(pixel(50, 52), 7);
	EXPECT_EQ(pixel(51, 45), 9);
}

// A list ends with its own compact even without its 0: the words of the compacts after it
// are not read as more of the list.
TEST_F(ScreenTest, DrawListsEndWithTheirCompact) {
	build();
	World::setItem(70, World::sprite(4, 4, {std::vector<byte>(16, 7)}));
	uint16 *list = world.w(kDrawList);
	for (int i = 0; i < Sky::kCompactWords; i++)
		list[i] = 101;
	world.setWords(kDrawList + 1, {102, 0});
	spriteAt(101, 50, 50, 70, Sky::kStatusBackground);
	spriteAt(102, 100, 50, 70, Sky::kStatusBackground);
	screen->drawSprites();
	EXPECT_EQ(pixel(51, 51), 7);
	EXPECT_EQ(pixel(101, 51), 0);
}

TEST_F(ScreenTest, ForegroundLayersMaskSprites) {
	build();
	World::setItem(70, World::sprite(16, 8, {std::vector<byte>(128, 7)}));
	// Layer 1: block 0 of the image is drawn at block (2, 3); its left half is transparent.
	std::vector<byte> image(2 * 128, 0);
	for (int line = 0; line < 8; line++)
		memset(&image[128 + line * 16 + 8], 5, 8);
	World::setItem(80, image);
	std::vector<byte> grid(960, 0);
	grid[(3 * 20 + 2) * 2] = 2; // draw image block 1
	grid[(3 * 20 + 4) * 2 + 1] = 0x80; // present but not drawn
	World::setItem(81, grid);
	world.var(Sky::kVarLayer1Id) = 80;
	world.var(Sky::kVarGrid1Id) = 81;
	world.setWords(kDrawList, {101, 102, 0});
	spriteAt(101, 32, 24, 70, Sky::kStatusBackground);
	spriteAt(102, 64, 24, 70, Sky::kStatusBackground);
	screen->drawSprites();
	EXPECT_EQ(pixel(36, 26), 7) << "transparent part of the mask";
	EXPECT_EQ(pixel(44, 26), 5) << "the foreground covers the sprite";
	EXPECT_EQ(pixel(70, 26), 7) << "bit 15: not drawn";
}

// Sequence data: a count byte, then frames of {skip, run} groups.
std::vector<byte> sequence(const std::vector<std::vector<byte>> &frames) {
	std::vector<byte> s = {(byte)frames.size()};
	for (const auto &f : frames)
		s.insert(s.end(), f.begin(), f.end());
	return s;
}

// A frame that writes count bytes of value at position, then skips to the end.
std::vector<byte> frameAt(uint32 position, byte count, byte value) {
	std::vector<byte> f;
	uint32 p = position;
	while (p >= 255) {
		f.push_back(255);
		p -= 255;
	}
	f.push_back((byte)p);
	f.push_back(count);
	for (int i = 0; i < count; i++)
		f.push_back(value);
	uint32 rest = 61440 - position - count;
	while (rest >= 255) {
		f.push_back(255);
		rest -= 255;
	}
	f.push_back((byte)rest);
	f.push_back(0);
	return f;
}

TEST_F(ScreenTest, SequencesPlayOneFrameEveryThirdTick) {
	world.disk.add(60050, sequence({frameAt(320 * 20 + 8, 8, 33), frameAt(0, 4, 44)}));
	build();
	// Pixels 16-31 of line 20 are set but not yet shown: the run ends on the block boundary
	// at 16, so the next block is copied too.
	memset(screen->giveCurrent() + 320 * 20 + 16, 66, 16);
	screen->playSequence(60050);
	EXPECT_TRUE(screen->sequenceRunning());
	screen->onTimerTick();
	screen->onTimerTick();
	EXPECT_EQ(shown(10, 20), 0);
	screen->onTimerTick();
	EXPECT_EQ(shown(10, 20), 33);
	EXPECT_EQ(shown(20, 20), 66);
	EXPECT_EQ(shown(40, 20), 0);
	for (int t = 0; t < 3; t++)
		screen->onTimerTick();
	EXPECT_EQ(shown(2, 0), 44);
	EXPECT_FALSE(screen->sequenceRunning());

	// An item sequence with a count of 1 stops at its first tick without drawing.
	World::setItem(90, sequence({frameAt(0, 4, 55)}));
	screen->playItemSequence(90);
	screen->onTimerTick();
	EXPECT_FALSE(screen->sequenceRunning());
	EXPECT_EQ(shown(2, 0), 44);
	EXPECT_NE(Sky::SkyEngine::fetchItem(90), nullptr) << "the item stays in the table";

	// Sequence data that end inside a frame stop the sequence.
	std::vector<byte> cut = sequence({frameAt(0, 4, 77), frameAt(0, 4, 78)});
	cut.resize(cut.size() - 300);
	World::setItem(91, cut);
	screen->playItemSequence(91);
	for (int t = 0; t < 12; t++)
		screen->onTimerTick();
	EXPECT_FALSE(screen->sequenceRunning());

	// Waiting for a sequence with the platform's timer running.
	screen->playSequence(60050);
	const uint32 before = world.system.millis;
	screen->waitForSequenceEnd();
	EXPECT_FALSE(screen->sequenceRunning());
	EXPECT_GE(world.system.millis - before, 100u);
}

TEST_F(ScreenTest, ScrollingBringsTheNewRoomIn) {
	build();
	std::vector<byte> pal(768, 20);
	screen->setPaletteData(pal.data());
	memset(screen->giveCurrent(), 250, 320 * 192);
	screen->showScreenData(screen->giveCurrent());
	setBackground();
	const uint32 before = world.system.millis;
	const int updates = world.system.updateCount;
	screen->fnDrawScreen(0, 123);
	EXPECT_GE(world.system.millis - before, 19u * 10);
	EXPECT_LE(world.system.millis - before, 19u * 20 + 20);
	EXPECT_GE(world.system.updateCount - updates, 20);
	EXPECT_EQ(world.system.palette[4 * 50], 20 * 4 + 1) << "a scroll leaves the palette";
	EXPECT_EQ(memcmp(world.system.screen.data(), screen->giveCurrent(), 320 * 192), 0);
	EXPECT_EQ(shown(0, 0), 1) << "block 0 of the new room";
	// A scroll that was never prepared just shows the picture.
	screen->fnFadeUp(0, 321);
}

TEST_F(ScreenTest, WalkGridOverlay) {
	build();
	std::vector<byte> grid(120, 0);
	grid[3] = 0x80; // bit 31 of the first word: cell 0
	screen->showWalkGrid(grid.data());
	EXPECT_EQ(shown(0, 0), 255);
	EXPECT_EQ(shown(7, 0), 255);
	EXPECT_EQ(shown(0, 7), 255);
	EXPECT_EQ(shown(3, 3), 0);
	EXPECT_EQ(shown(8, 0), 0);
}

} // End of anonymous namespace
