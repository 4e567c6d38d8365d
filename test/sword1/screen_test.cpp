// Sword1 screen: decoders, scaling, scrolling, fades, drawing lists, masks, parallax, icons.
#include "world.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Sword1Data;

namespace {

using Sword1::Screen;

// Builds runs of five equal pixels: each third run is 0 (transparent), the rest are colours from
// 130 up. Runs 0, 1 and 2 give 0, 131 and 132, so a decoder has to handle clear and coloured
// stretches in turn. Of 400 pixels the last lies in run 79 and is 132, not 0, which the cut-short
// case below relies on.
Bytes somePixels(size_t n) {
	Bytes p(n);
	for (size_t i = 0; i < n; i++)
		p[i] = (i / 5) % 3 == 0 ? 0 : (uint8_t)(130 + (i / 5) % 7);
	return p;
}

TEST(Sword1DecoderTest, EachDecoderGivesBackItsPixels) {
	const Bytes pixels = somePixels(400);
	struct Case {
		const char *name;
		Bytes (*encode)(const Bytes &);
		uint32_t (*decode)(const byte *, uint32_t, byte *, uint32_t);
	};
	const Case cases[] = {{"runs7", encodeRuns7, Screen::unpackRuns7},
	                      {"zero runs", encodeZeroRuns, Screen::unpackZeroRuns},
	                      {"fill copy", encodeFillCopy, Screen::unpackFillCopy}};
	for (const Case &c : cases) {
		const Bytes packed = c.encode(pixels);
		// Filled with 0xEE, a value somePixels does not produce, so a pixel the decoder leaves
		// unwritten shows up in the comparison.
		Bytes out(pixels.size(), 0xEE);
		EXPECT_EQ(c.decode(packed.data(), (uint32_t)packed.size(), out.data(), (uint32_t)out.size()), pixels.size()) << c.name;
		EXPECT_EQ(out, pixels) << c.name;
		// Less room than the data holds: the output stops at its end.
		Bytes small(37, 0xEE);
		// A marker just behind the 37 bytes the decoder is told about; it changes if a run is
		// written past that limit.
		small.push_back(0x55);
		EXPECT_EQ(c.decode(packed.data(), (uint32_t)packed.size(), small.data(), 37), 37u) << c.name;
		EXPECT_EQ(small[37], 0x55) << c.name << ": a byte past the output";
		// Data cut short: what is missing is transparent.
		Bytes cut(pixels.size(), 0xEE);
		// Half of the packed bytes is too little for all pixels. The count returned covers only
		// what was decoded, while the rest of the output must still be cleared: the last byte was
		// 0xEE before and would be 132 from whole data.
		const uint32_t got = c.decode(packed.data(), (uint32_t)packed.size() / 2, cut.data(), (uint32_t)cut.size());
		EXPECT_LT(got, pixels.size()) << c.name;
		EXPECT_EQ(cut.back(), 0) << c.name;
	}
}

TEST(Sword1DecoderTest, ShrinkingPicksColumnsAndCheckersShadows) {
	Bytes src(16 * 16);
	// Each pixel holds its own column number, so the output tells which source column was picked.
	// At scale 128 of 256 the 16 columns become 8, in steps of 512/256: output 0 takes (256 + 0) /
	// 256 = 1, output 1 takes (256 + 512) / 256 = 3.
	for (int i = 0; i < 16 * 16; i++)
		src[i] = (uint8_t)(i % 16);
	Bytes out(200, 0);
	uint16_t w = 0, h = 0;
	ASSERT_TRUE(Screen::shrinkSprite(src.data(), 16, 16, 128, out.data(), 200, &w, &h));
	EXPECT_EQ(w, 8);
	EXPECT_EQ(h, 8);
	EXPECT_EQ(out[0], 1) << "column (256 + 0) / 256";
	EXPECT_EQ(out[1], 3);
	// Colour 200 is thinned to a checkerboard even at full scale (256). The sprite stays 8 wide,
	// so out[8] is the start of the second row, where the pattern is shifted by one.
	Bytes shadow(8 * 8, 200);
	ASSERT_TRUE(Screen::shrinkSprite(shadow.data(), 8, 8, 256, out.data(), 200, &w, &h));
	EXPECT_EQ(out[0], 0);
	EXPECT_EQ(out[1], 200);
	EXPECT_EQ(out[8], 200) << "odd rows start at column 1";
	EXPECT_EQ(out[9], 0);
	EXPECT_FALSE(Screen::shrinkSprite(src.data(), 16, 16, 0, out.data(), 200, &w, &h)) << "scale 0";
	// 16 columns at 11 times their size would be 176, more than the 160 allowed, so the call is
	// refused by its return value.
	EXPECT_FALSE(Screen::shrinkSprite(src.data(), 16, 16, 256 * 11, out.data(), 200, &w, &h)) << "past 160 columns";
}

// Adds the resources of a second room to the standard game. At 640 x 400 it is exactly as large as
// the window, so there is nothing to scroll, and its layers and mask grids are empty, so nothing
// covers the sprites.
GameFolder withRoom2() {
	GameFolder g = standardGame();
	g.res.add(0x06020001, background(640, 400, 3));
	g.res.add(0x06020002, layer({}));
	g.res.add(0x06020003, layer({}));
	g.res.add(0x06020004, maskGrid(640, 400, {}));
	g.res.add(0x06020005, maskGrid(640, 400, {}));
	// The components are given in six bits and shown four times as large: 63 becomes 252 and 1
	// becomes 4, the values the fade test expects.
	Bytes pal = palette(184, 63, 32, 1);
	pal[0] = 50; // colour 0 is black whatever the resource holds
	g.res.add(0x06020000, pal);
	return g;
}

// Holds one game and the world built from it. A test first completes its GameFolder, then calls
// open(), and only after that enters a room. The world is declared after the game and so is
// destroyed before it.
struct ScreenWorld : public testing::Test {
	void open(GameFolder g) {
		game = g;
		world.reset(new Sword1Test::World(game));
		world->objMan->megaEntering(1);
		world->var(Sword1::SHOWN_SCREEN) = 1;
	}
	// Runs also after tests that have already left their room or never entered one, so leaveRoom()
	// has to accept being called with no room shown.
	void TearDown() override {
		if (world)
			world->screen->leaveRoom();
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

TEST_F(ScreenWorld, ScrollingMovesASixteenthOfTheWayAtMostEight) {
	open(withRoom2());
	Screen &s = *world->screen;
	s.enterRoom(1);
	EXPECT_EQ(world->var(Sword1::SCROLL_STATE), 2);
	EXPECT_EQ(world->var(Sword1::SCROLL_MAX_X), 784 - 640);
	s.setScrollTarget(60, 0);
	EXPECT_EQ(world->var(Sword1::SCROLL_X), 60) << "the first target is taken at once";
	// Puts the view back to 0 behind the screen's back, so the steps below start from a known
	// place and no longer count as a first target.
	world->var(Sword1::SCROLL_X) = 0;
	struct Step {
		int target;
		int32_t after;
	};
	// 1 pixel for distances up to 16, 2 up to 32, at most 8; the target kept to the room.
	const Step steps[] = {{1, 1}, {17, 2}, {19, 4}, {1000, 12}, {0, 11}};
	// Steps build on each other. From 2 to 19 is 17 pixels, more than one sixteenth step of 16, so
	// it moves 2. Target 1000 is cut to 144, 140 away, which would be 9 and is held to 8: 4 + 8 =
	// 12. Back to 0 is 12 away and moves 1.
	for (const Step &st : steps) {
		s.setScrollTarget(st.target, 0);
		EXPECT_EQ(world->var(Sword1::SCROLL_X), st.after) << st.target;
	}
	s.leaveRoom();
	s.enterRoom(2);
	EXPECT_EQ(world->var(Sword1::SCROLL_STATE), 0);
	s.setScrollTarget(100, 100);
	EXPECT_EQ(world->var(Sword1::SCROLL_X), 0) << "a 640 x 400 room never scrolls";
}

// The palette has four bytes per colour, so 4 * 5 is the first component of colour 5 and 4 * 5 + 2
// the third. Entering the room sets black and starts the fade; each updateDisplay() then moves it
// one step, and after 8 of 16 steps 252 stands at 126.
TEST_F(ScreenWorld, FadesUpInSixteenUpdatesAndDownInFifteen) {
	open(withRoom2());
	Sword1::SwordEngine::_systemVars.fadeOnScreenChange = 1;
	Screen &s = *world->screen;
	TestSupport::RecordingSystem &sys = world->system;
	s.enterRoom(2);
	EXPECT_EQ(sys.palette[4 * 5], 0) << "an all-black palette first";
	for (int i = 1; i <= 16; i++) {
		s.updateDisplay();
		if (i == 8) {
			EXPECT_EQ(sys.palette[4 * 5], 252 * 8 / 16);
		}
	}
	EXPECT_EQ(sys.palette[4 * 5], 252);
	EXPECT_EQ(sys.palette[4 * 5 + 2], 4);
	EXPECT_EQ(sys.palette[0], 0);
	EXPECT_FALSE(s.isFading());
	s.startFadeDown();
	for (int i = 1; i <= 15; i++) {
		// Asked before each update, so the fade must still be running ahead of the fifteenth and
		// be over right after it.
		EXPECT_TRUE(s.isFading()) << i;
		s.updateDisplay();
	}
	EXPECT_FALSE(s.isFading());
	EXPECT_EQ(sys.palette[4 * 5], 0);
	s.startFadeDown();
	EXPECT_FALSE(s.isFading()) << "already black";
}

TEST_F(ScreenWorld, SortedSpritesDrawByTheirBottomRowInOrderAdded) {
	GameFolder g = withRoom2();
	g.res.add(0x06020010, frameResource({solidFrame(8, 8, 150), solidFrame(8, 8, 151), solidFrame(8, 4, 152)}));
	// Keeps only the first record, so the three pushed below become objects 0x10001 to 0x10003.
	g.room1Objects.resize(1);
	for (int f = 0; f < 3; f++) {
		ObjectRecord o;
		o.w[kStatus] = 32;
		o.w[kScreen] = 2;
		o.w[kResource] = 0x06020010;
		o.w[kFrame] = f;
		o.w[kAnimX] = 128;
		// Room coordinates start at 128. The third sprite is only 4 high and begins at row 4, so
		// it ends at row 7 like the two that are 8 high, and all three get the same sorting key.
		o.w[kAnimY] = f == 2 ? 132 : 128; // bottom rows 7, 7 and 7
		g.room1Objects.push_back(o);
	}
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(2);
	for (uint32_t i = 1; i <= 3; i++)
		s.addToGraphicList(1, 0x10000 | i);
	s.buildFrame();
	// Equal keys keep the order they were added in: the last added is drawn last.
	EXPECT_EQ(s.roomBuffer()[0], 151);
	// Row 5 lies in all three sprites and shows the last one drawn; row 0 is outside the short
	// sprite and shows the second.
	EXPECT_EQ(s.roomBuffer()[640 * 5], 152);
	for (int i = 0; i < 20; i++)
		s.addToGraphicList(0, 0x10001);
	// The loop above filled the list to its 20 entries. The death test runs the next call in a
	// child process, so the list here stays at 20.
	EXPECT_DEATH(s.addToGraphicList(0, 0x10001), "_foreLength < 20");
}

// Takes one sprite through clipping and masking, then draws frames in the other three packings at
// a spot away from the mask.
TEST_F(ScreenWorld, SpritesAreClippedAndMaskedByTheLayers) {
	GameFolder g = standardGame();
	g.res.add(0x06010020, frameResource({solidFrame(20, 16, 150), runs7Frame(4, 4, Bytes(16, 140)),
	                                      zeroRunsFrame(4, 4, Bytes(16, 141)), fillCopyFrame(4, 4, Bytes(16, 142))}));
	ObjectRecord o;
	o.w[kScreen] = 1;
	o.w[kResource] = 0x06010020;
	o.w[kAnimX] = 128 - 4; // four columns left of the room
	o.w[kAnimY] = 128 + 8 * 29;
	g.room1Objects.push_back(o);
	// The mask grid's block 1 covers cell (0, 30) behind a sprite whose bottom row is in row 30.
	g.res.add(0x06010005, maskGrid(784, 400, {{{0, 30}, 1}}));
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(1);
	s.setScrollTarget(0, 0);
	s.addToGraphicList(2, 0x10003);
	s.buildFrame();
	const byte *room = s.roomBuffer();
	EXPECT_EQ(room[784 * 232 + 0], 150);
	EXPECT_EQ(room[784 * 232 + 15], 150) << "20 wide less the 4 clipped columns";
	EXPECT_EQ(room[784 * 232 + 16], 10);
	EXPECT_EQ(room[784 * 240], 77) << "the layer block covers the sprite's lower cell";
	EXPECT_EQ(room[784 * 239], 150) << "but not the cell above it";
	Sword1::Object *sprite = world->object(0x10003);
	// The mouse box keeps the whole width, 124 to 124 + 20 = 144, although four columns are
	// clipped from the picture.
	EXPECT_EQ(sprite->get(kMouseX1), 124);
	EXPECT_EQ(sprite->get(kMouseX2), 144);
	for (int f = 1; f <= 3; f++) {
		sprite->set(kFrame, f);
		sprite->set(kAnimX, 128 + 100);
		s.addToGraphicList(0, 0x10003);
		s.buildFrame();
		// Frames 1 to 3 have the colours 140 to 142, one per packing, so a pixel left over from
		// the frame before cannot pass.
		EXPECT_EQ(room[784 * 232 + 100], 139 + f) << "frame " << f;
	}
}

TEST_F(ScreenWorld, DamagedFramesStopNamingTheResource) {
	GameFolder g = standardGame();
	// Both frames claim more than they can deliver: 300 x 300 needs 90000 raw bytes and has 10,
	// and 250 x 250 would unpack to 62500.
	Frame big = rawFrame(300, 300, Bytes(10, 1));
	Frame bigRuns = runs7Frame(250, 250, Bytes(4, 150));
	g.res.add(0x06010020, frameResource({big, bigRuns}));
	ObjectRecord o;
	o.w[kScreen] = 1;
	o.w[kResource] = 0x06010020;
	o.w[kAnimX] = 200;
	o.w[kAnimY] = 200;
	g.room1Objects.push_back(o);
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(1);
	s.addToGraphicList(0, 0x10003);
	EXPECT_DEATH(s.buildFrame(), "frame 0 of resource 06010020: 300x300 pixels run past the resource");
	// The failed buildFrame() ran in a child process, so here the sprite is still in the list and
	// only its frame has to change.
	world->object(0x10003)->set(kFrame, 1);
	EXPECT_DEATH(s.buildFrame(), "frame 1 of resource 06010020 is 250x250, larger than the unpack buffer");
}

// The room window begins 40 lines down the 480-line screen, (480 - 400) / 2, hence the 40 added to
// each line. Clearing the recorded screen between frames makes visible which cells were really
// copied.
TEST_F(ScreenWorld, TheDisplayCopiesChangedCellsAndTheHalfWayFrame) {
	GameFolder g = standardGame();
	ObjectRecord o;
	o.w[kScreen] = 1;
	o.w[kResource] = 0x06010010; // 16 x 16 of colour 200
	o.w[kAnimX] = 128 + 160;
	o.w[kAnimY] = 128 + 80;
	o.w[kStatus] = 8;
	g.room1Objects.push_back(o);
	open(g);
	Screen &s = *world->screen;
	TestSupport::RecordingSystem &sys = world->system;
	Sword1::SwordEngine::_systemVars.fadeOnScreenChange = 0;
	sys.initSize(640, 480, 1);
	s.enterRoom(1);
	s.setScrollTarget(0, 0);
	s.buildFrame();
	s.updateDisplay();
	EXPECT_EQ(sys.screen[640 * 40 + 0], 10) << "the whole window after entering";
	// A sprite drawn into the room buffer reaches the back end in its cells only.
	sys.screen.assign(sys.screen.size(), 0);
	s.addToGraphicList(0, 0x10003);
	s.buildFrame();
	s.updateDisplay();
	EXPECT_EQ(sys.screen[640 * (40 + 80) + 160], 200);
	// The sprite's left side at 160 falls on a cell edge; otherwise column 159 would have been
	// copied along with it.
	EXPECT_EQ(sys.screen[640 * (40 + 80) + 159], 0) << "outside the sprite's cells nothing is copied";
	// Moved away: the old cells are copied once more and show the background.
	world->object(0x10003)->set(kAnimX, 128 + 400);
	s.addToGraphicList(0, 0x10003);
	s.buildFrame();
	s.updateDisplay();
	EXPECT_EQ(sys.screen[640 * (40 + 80) + 160], 10);
	// A scroll step is shown half way first.
	s.setScrollTarget(144, 0);
	// Two steps of 8 bring the view to 16: the distances 144 and 136 would both give 9 and are
	// held to 8.
	s.setScrollTarget(144, 0);
	s.buildFrame();
	EXPECT_TRUE(s.showHalfScrollFrame());
	s.updateDisplay();
	// The half-way frame is offered once per scroll step; after updateDisplay() the view is at its
	// real place.
	EXPECT_FALSE(s.showHalfScrollFrame()) << "nothing left to show";
}

TEST_F(ScreenWorld, ParallaxFollowsTheScrollAndStopsAtItsLastLine) {
	GameFolder g = standardGame();
	std::vector<Bytes> rows(400, Bytes(700, 0));
	for (int x = 0; x < 700; x++)
		rows[0][x] = (uint8_t)(100 + x % 50);
	// An image lower than the window: its last line is 399.
	g.res.add(0x06010008, parallax(700, 400, rows));
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(1);
	// At the left end the parallax offset is 0, so column 3 shows 100 + 3 = 103. At 144 it is 144
	// * 60 / 144 = 60, so room column 147 shows 100 + 63 % 50 = 113. A step is at least 1 pixel,
	// so 200 calls surely cover the 144.
	for (int target : {0, 144}) {
		for (int i = 0; i < 200; i++)
			s.setScrollTarget(target, 0);
		s.buildFrame();
		const int32_t left = world->var(Sword1::SCROLL_X);
		const int px = (int)((double)left * (700 - 640) / (784 - 640));
		EXPECT_EQ(s.roomBuffer()[left + 3], 100 + (px + 3) % 50) << target;
	}
	s.leaveRoom();
	// A parallax smaller than the window is refused with its id.
	GameFolder small = standardGame();
	small.res.add(0x06010008, parallax(600, 400, rows));
	Sword1Test::World other(small);
	EXPECT_DEATH(other.screen->enterRoom(1), "room 1: parallax 06010008 is 600x400, smaller than 640x400");
}

// A frame puts the background back only where sprites were: the parallax must still lie
// over a sprite drawn under it, whether the sprite stays or moves away.
TEST_F(ScreenWorld, TheParallaxStaysOverSpritesFrameAfterFrame) {
	GameFolder g = standardGame();
	std::vector<Bytes> rows(400, Bytes(700, 0));
	for (int x = 100; x < 110; x++)
		rows[236][x] = 120;
	g.res.add(0x06010008, parallax(700, 400, rows));
	g.res.add(0x06010020, frameResource({solidFrame(20, 16, 150)}));
	ObjectRecord o;
	o.w[kScreen] = 1;
	o.w[kResource] = 0x06010020;
	o.w[kAnimY] = 128 + 8 * 29; // lines 232 to 247
	g.room1Objects.push_back(o);
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(1);
	s.setScrollTarget(0, 0);
	Sword1::Object *sprite = world->object(0x10003);
	const byte *room = s.roomBuffer();
	struct Frame {
		int spriteX; // in the room; -1 for no sprite
		uint8_t underParallax, besideIt, where300;
	};
	const Frame frames[] = {{100, 120, 150, 10}, {100, 120, 150, 10}, {100, 120, 150, 10}, {300, 120, 10, 150}, {-1, 120, 10, 10}};
	int n = 0;
	for (const Frame &f : frames) {
		SCOPED_TRACE(n++);
		if (f.spriteX >= 0) {
			sprite->set(kAnimX, 128 + f.spriteX);
			s.addToGraphicList(1, 0x10003); // sorted: drawn before the parallax
		}
		// The drawing lists last for one frame: a sprite not added again, as in the last round, is
		// gone and its place shows background.
		s.buildFrame();
		EXPECT_EQ(room[784 * 236 + 105], f.underParallax);
		EXPECT_EQ(room[784 * 236 + 112], f.besideIt);
		EXPECT_EQ(room[784 * 236 + 305], f.where300);
	}
}

// Changing the room's parallax while the room is shown affects only the next entry. leaveRoom()
// has to close the id it opened, not the one now set for the room; otherwise the old resource
// would stay in use and the new one be closed without having been opened.
TEST_F(ScreenWorld, AParallaxSetWhileShownIsClosedAsOpened) {
	GameFolder g = standardGame();
	g.res.add(0x06010030, parallax(640, 400, {Bytes(640, 1)}));
	open(g);
	Screen &s = *world->screen;
	s.enterRoom(1);
	s.setRoomParallax(1, 0x06010030);
	s.leaveRoom();
	EXPECT_EQ(world->resMan->handleOf(0x06010008)->users, 0u) << "the one that was opened is closed";
	EXPECT_EQ(world->resMan->handleOf(0x06010030)->users, 0u);
	s.enterRoom(1);
	EXPECT_EQ(world->resMan->handleOf(0x06010030)->users, 1u) << "the new one is the room's next time";
}

TEST_F(ScreenWorld, RoomsOutsideTheTableStop) {
	open(standardGame());
	// Each refused call ends in its own child process, so one world serves for all four ids, from
	// 0 to the largest a uint16_t can hold.
	for (uint16_t room : {0, 44, 100, 0xFFFF})
		EXPECT_DEATH(world->screen->enterRoom(room), "is not in the room table");
}

TEST_F(ScreenWorld, IconsAreBoxesFadedByTheirMask) {
	GameFolder g = standardGame();
	g.res.add(0x04030001, frameResource({solidFrame(50, 50, 33)}));
	open(g);
	TestSupport::RecordingSystem &sys = world->system;
	sys.initSize(640, 480, 1);
	// The values count 0 to 7 over and over. At level 4, along the icon's top edge, pixel 203 has
	// value 3 and keeps 199, while pixel 204 has value 4 and turns black.
	uint8_t mask[64];
	for (int i = 0; i < 64; i++)
		mask[i] = (uint8_t)(i % 8);
	world->screen->drawIcon(100, 0, 0x04030001, 0, nullptr, 0);
	EXPECT_EQ(sys.screen[100], 199);
	EXPECT_EQ(sys.screen[640 * 4 + 102], 33);
	EXPECT_EQ(sys.screen[640 * 39 + 100], 199) << "the box's edge";
	world->screen->drawIcon(200, 0, 0xFFFFFFFF, 0, mask, 4);
	EXPECT_EQ(sys.screen[200 + 3], 199);
	EXPECT_EQ(sys.screen[200 + 4], 0) << "mask values at or above the level are black";
}

} // End of anonymous namespace
