// The display of a game cycle: registering frames into the lists, their depth order,
// feet-relative frames, scrolling, messages, and a whole location on the platform screen.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

const uint32 kRoom = 2000, kHolder = 500, kSquare = 2100, kFeetAnim = 2103;

// A frame of w x h pixels of one colour.
Frame solid(uint16 w, uint16 h, uint8 colour, int16 x = 0, int16 y = 0, uint8 type = 0) {
	Frame f;
	f.x = x;
	f.y = y;
	f.type = type;
	f.picture = Picture(w, h, colour);
	return f;
}

class Sword2DisplayTest : public Sword2Fixture {
protected:
	Sword2::Screen *screen() { return _engine->_screen; }
	// A location with layers sorted layers, and an object whose variable space holds records.
	void startWith(int layers = 0, Game g = smallGame()) {
		Location l;
		l.background = Picture(640, 400, 1);
		for (int i = 0; i < layers; i++) {
			SortedLayer s;
			s.x = (uint16)(100 * i);
			s.y = 300;
			s.picture = Picture(20, 20, (uint8)(50 + i));
			l.layers.push_back(s);
		}
		g.add(kRoom, kScreen, "room", screenPayload(l));
		Animation square;
		square.frames = {solid(10, 10, 80, 100, 100), solid(10, 10, 81, 100, 100)};
		g.add(kSquare, kAnimation, "square", animationBytes(square));
		Animation feet;
		feet.frames = {solid(20, 40, 90, -10, -40, 1)};
		g.add(kFeetAnim, kAnimation, "feet", animationBytes(feet));
		ScriptObject holder;
		holder.vars.resize(400);
		holder.beginScript();
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		start(g);
		screen()->initBackground(kRoom, 0);
		screen()->setFullPalette(0);
		_vars = _engine->_resman->openResource(kHolder) + 44 + 44 + 4;
	}
	void TearDown() override {
		if (_engine && _vars)
			_engine->_resman->closeResource(kHolder);
		_vars = nullptr;
		Sword2Fixture::TearDown();
	}
	// A graphic record at offset off of the holder.
	byte *graphic(int off, uint32 type, uint32 anim, int32 frame = 0) {
		byte *g = _vars + off;
		WRITE_LE_UINT32(g, type);
		WRITE_LE_UINT32(g + 4, anim);
		WRITE_LE_UINT32(g + 8, (uint32)frame);
		return g;
	}
	byte *_vars = nullptr;
};

TEST_F(Sword2DisplayTest, FramesGoToTheListOfTheirGraphicType) {
	startWith();
	const struct {
		uint32 type;
		int list; // 0 bgp0 ... 6 fgp1, -1 none
	} cases[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {3, -1}, {0, -1}, {0x10008, 3}};
	for (const auto &c : cases) {
		screen()->resetRenderLists();
		screen()->registerFrame(nullptr, graphic(0, c.type, kSquare), nullptr);
		for (int l = 0; l < 7; l++)
			EXPECT_EQ(screen()->listCount(l), l == c.list ? 1u : 0u) << c.type << " " << l;
	}
	EXPECT_TRUE(screen()->sortList()[0].shadowing);
	screen()->resetRenderLists();
	WRITE_LE_UINT32(_vars + 4, 0);
	EXPECT_DEATH(screen()->registerFrame(nullptr, _vars, nullptr), "registers a frame of no animation");
	EXPECT_DEATH(screen()->registerFrame(nullptr, graphic(0, 8, kSquare, 2), nullptr),
	             "Animation 2100 \\(square\\) has no frame 2 \\(only 2\\)");
}

TEST_F(Sword2DisplayTest, FeetRelativeFramesArePlacedAndScaledFromTheMega) {
	startWith();
	byte *mega = _vars + 100;
	WRITE_LE_UINT32(mega + 24, 0);     // scale a
	WRITE_LE_UINT32(mega + 28, 65536); // scale b: 256 at any depth
	WRITE_LE_UINT32(mega + 32, 300);   // feet
	WRITE_LE_UINT32(mega + 36, 350);
	Sword2::BuildUnit unit;
	screen()->registerFrame(nullptr, graphic(0, 8, kFeetAnim), mega, &unit);
	EXPECT_EQ(unit.scale, 256);
	EXPECT_EQ(unit.x, 290);
	EXPECT_EQ(unit.y, 310);
	EXPECT_EQ(unit.scaledWidth, 20);
	EXPECT_EQ(unit.scaledHeight, 40);
	EXPECT_EQ(unit.sortY, 349);
	// Half size further away: a = 128 per row at feet 256 adds 128 to b's 0.
	WRITE_LE_UINT32(mega + 24, 128 * 256 / 256);
	WRITE_LE_UINT32(mega + 28, 0);
	WRITE_LE_UINT32(mega + 36, 256);
	screen()->registerFrame(nullptr, graphic(0, 8, kFeetAnim), mega, &unit);
	EXPECT_EQ(unit.scale, 128);
	EXPECT_EQ(unit.scaledWidth, 10);
	EXPECT_EQ(unit.y, 256 - 20);
	// Absolute frames keep their position and size.
	screen()->registerFrame(nullptr, graphic(0, 8, kSquare), nullptr, &unit);
	EXPECT_EQ(unit.scale, 0);
	EXPECT_EQ(unit.x, 100);
	EXPECT_EQ(unit.sortY, 109);
	EXPECT_DEATH(screen()->registerFrame(nullptr, graphic(0, 8, kFeetAnim), nullptr, &unit),
	             "places frame 0 by the feet, but object .* has no mega");
}

TEST_F(Sword2DisplayTest, TheSortListKeepsRegistrationOrderForEqualPositions) {
	startWith(3);
	screen()->resetRenderLists();
	EXPECT_EQ(screen()->listCount(3), 3u);
	// Two squares at the same depth, the second one's frame 1; the layers end at row 320.
	screen()->registerFrame(nullptr, graphic(0, 8, kSquare, 0), nullptr);
	screen()->registerFrame(nullptr, graphic(0, 8, kSquare, 1), nullptr);
	screen()->drawCycleFrames();
	const uint16 *order = screen()->sortOrder();
	EXPECT_EQ(order[0], 3);
	EXPECT_EQ(order[1], 4);
	EXPECT_EQ(order[2], 0);
	// The later registration is drawn over the earlier.
	EXPECT_EQ(_system.pixel(105, 145), 81);
	EXPECT_EQ(_system.pixel(5, 345), 50);
	// 27 sprites fit beside the three layers.
	for (int i = 2; i < 27; i++)
		screen()->registerFrame(nullptr, graphic(0, 8, kSquare), nullptr);
	EXPECT_DEATH(screen()->registerFrame(nullptr, graphic(0, 8, kSquare), nullptr), "one frame too many: _curSort < 30");
}

TEST_F(Sword2DisplayTest, ScrollingEasesTowardsItsTarget) {
	Game g = smallGame();
	Location wide;
	wide.background = Picture(1280, 400, 1);
	g.add(kRoom + 1, kScreen, "wide", screenPayload(wide));
	startWith(0, g);
	screen()->initBackground(kRoom + 1, 0);
	Sword2::LocationState *info = screen()->getScreenInfo();
	info->scrollFlag = 1;
	info->playerFeetX = 100 + 320;
	std::vector<int> steps;
	int cycles = 0;
	while (info->scrollOffsetX != 100 && cycles < 100) {
		const int before = info->scrollOffsetX;
		screen()->setScrolling();
		steps.push_back(info->scrollOffsetX - before);
		cycles++;
	}
	EXPECT_EQ(cycles, 38);
	EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 12), (std::vector<int>{7, 6, 6, 6, 5, 5, 5, 4, 4, 4, 4, 3}));
	info->scrollOffsetX = 0;
	info->playerFeetX = 300 + 320;
	for (int i = 0; i < 24; i++) {
		const int before = info->scrollOffsetX;
		screen()->setScrolling();
		EXPECT_EQ(info->scrollOffsetX - before, 8) << i;
	}
	// A script fixing the view, past the limit.
	_engine->_logic->writeVar(Sword2::kVarScrollOffsetX, 5000);
	screen()->setScrolling();
	EXPECT_EQ(info->scrollOffsetX, 640);
	// The first cycle in a location jumps.
	_engine->_logic->writeVar(Sword2::kVarScrollOffsetX, 0);
	info->scrollFlag = 2;
	info->playerFeetX = 320 + 33;
	screen()->setScrolling();
	EXPECT_EQ(info->scrollOffsetX, 33);
	EXPECT_EQ(info->scrollFlag, 1);
}

TEST_F(Sword2DisplayTest, AMessageWaitsForAPressNotARelease) {
	startWith();
	_engine->setEventMask(0);
	OSystem::Event up;
	up.type = OSystem::kEventLButtonUp;
	bool pressed = false;
	int ticks = 0;
	_system.afterTick = [&]() {
		ticks++;
		if (ticks == 150)
			_system.pushEvent(up);
		if (ticks == 300) {
			_system.pushMouse(OSystem::kEventRButtonDown, 0, 0);
			pressed = true;
		}
	};
	screen()->displayMsg((byte *)"Insert CD 2", 0);
	_system.afterTick = nullptr;
	EXPECT_TRUE(pressed);
	EXPECT_GE(ticks, 300);
	// The palette before it comes back with a fade.
	screen()->waitForFade();
	EXPECT_EQ(_system.palette[255 * 4], 252);
}

TEST_F(Sword2DisplayTest, ATimedMessageShowsItsTextCentredOnTheBottomRow) {
	startWith();
	const uint32 before = _system.millis;
	int shown = 0;
	_system.afterTick = [&]() {
		// White is colour 187 while the message is up.
		if (_system.palette[187 * 4] == 255 && _system.pixel(320, 439 - 5) == 187)
			shown++;
	};
	screen()->displayMsg((byte *)"AB", 3);
	_system.afterTick = nullptr;
	EXPECT_GT(shown, 0);
	EXPECT_GE(_system.millis - before, 3000u);
}

// A location wider than the screen, with a parallax layer, a sorted layer and a light mask
// over its left half; the player walks right 20 pixels a cycle, three objects show a plain,
// a blended and a shaded sprite.
Game walkingGame() {
	Game g = smallGame();
	Location l;
	l.background = Picture(1280, 400, 0x49);
	// A clear band through which the parallax layer behind shows.
	for (int y = 15; y < 26; y++)
		for (int x = 0; x < 1280; x++)
			l.background.at(x, y) = 0;
	Picture parallax(800, 400, 0);
	for (int y = 0; y < 400; y++)
		parallax.at(500, y) = 0x1C;
	l.bgParallax.push_back(parallax);
	SortedLayer layer;
	layer.x = 400;
	layer.y = 300;
	layer.picture = Picture(40, 40, 0xA0);
	l.layers.push_back(layer);
	l.mask = Picture(1280, 400, 0);
	for (int y = 0; y < 400; y++)
		for (int x = 0; x < 320; x++)
			l.mask.at(x, y) = 16;
	g.add(kRoom, kScreen, "street", screenPayload(l));

	Animation plain;
	plain.frames = {solid(20, 20, 0xE0, 300, 100)};
	g.add(2100, kAnimation, "plain", animationBytes(plain));
	Animation blended;
	blended.compression = 1;
	blended.blend = 0x0400;
	blended.frames = {solid(20, 20, 0xE3, 340, 100)};
	g.add(2101, kAnimation, "blended", animationBytes(blended));
	Animation shaded;
	shaded.compression = 2;
	for (int i = 0; i < 16; i++)
		shaded.colourTable.push_back((uint8_t)(0xF0 + i));
	shaded.frames = {solid(20, 20, 0xFF, 250, 200)};
	g.add(2102, kAnimation, "shaded", animationBytes(shaded));
	Animation walker;
	walker.frames = {solid(20, 40, 0xFC, -10, -40, 1)};
	g.add(2103, kAnimation, "walker", animationBytes(walker));

	ScriptObject sm;
	sm.beginScript();
	sm.code.end();
	sm.beginScript();
	sm.code.pushInt(kRoom).pushInt(1).call("fnInitBackground", 2).pushInt(110).call("fnSetSession", 1).end();
	g.addScreenManager(960, "sm_street", sm);

	ScriptObject player;
	const int16 graph = player.addRecord(kGraphicSize);
	const int16 mega = player.addRecord(kMegaSize);
	player.setVar(graph, 8);
	player.setVar(graph + 4, 2103);
	player.setVar(mega + 28, 65536);
	player.setVar(mega + 32, 320);
	player.setVar(mega + 36, 350);
	player.runsOwnScript(8, 1);
	player.beginScript();
	player.code.end();
	player.beginScript();
	{
		const int loop = player.code.label();
		player.code.bind(loop).pushLocal(mega + 32).pushInt(20).op("+").popLocal(mega + 32);
		player.code.pushLocalAddr(mega).call("fnUpdatePlayerStats", 1);
		player.code.pushInt(0).pushLocalAddr(graph).pushLocalAddr(mega).call("fnRegisterFrame", 3).quit().skipAlways(loop);
	}
	g.addObject(8, "george", player);

	std::vector<uint32> objects = {8};
	for (uint32 i = 0; i < 3; i++) {
		ScriptObject o;
		const int16 gr = o.addRecord(kGraphicSize);
		o.setVar(gr, 8);
		o.setVar(gr + 4, (int32)(2100 + i));
		o.runsOwnScript(961 + i, 1);
		o.beginScript();
		o.code.end();
		o.beginScript();
		const int loop = o.code.label();
		if (i == 2)
			o.code.pushLocalAddr(gr).call("fnShadedSprite", 1);
		o.code.bind(loop).pushInt(0).pushLocalAddr(gr).pushInt(0).call("fnRegisterFrame", 3).quit().skipAlways(loop);
		g.addObject(961 + i, "sprite", o);
		objects.push_back(961 + i);
	}
	g.add(110, kRunList, "street", runListPayload(objects));
	return g;
}

TEST_F(Sword2DisplayTest, ALocationFadesUpWithItsLayersAndSpritesAndScrollsWithThePlayer) {
	set("boot_param", "960");
	start(walkingGame());
	Sword2::LocationState *info = screen()->getScreenInfo();
	EXPECT_EQ(info->backgroundLayerId, kRoom);
	EXPECT_EQ(info->maxScrollOffsetX, 640);
	EXPECT_EQ(info->maxScrollOffsetY, 0);

	// The first frames fade the palette up from black.
	_engine->runMainLoopPass();
	EXPECT_LT(_system.palette[255 * 4], 252);
	for (int i = 0; i < 10; i++)
		_engine->runMainLoopPass();
	EXPECT_EQ(_system.palette[255 * 4], 252);

	// The player's feet have moved 11 x 20 to the right of the screen's 320: the view
	// follows them, at most 8 pixels a cycle.
	int offset = info->scrollOffsetX;
	EXPECT_GT(offset, 0);
	EXPECT_LE(offset, 8 * 11);
	const int x = -offset; // screen column of location column 0
	// plain sprite, blended sprite, shaded sprite, sorted layer, parallax, background
	EXPECT_EQ(_system.pixel(x + 305, 40 + 105), 0xE0);
	EXPECT_EQ(_system.pixel(x + 345, 40 + 105), gridMatch((252 + 72) / 2, 72 / 2, (255 + 85) / 2));
	EXPECT_EQ(_system.pixel(x + 255, 40 + 205), gridMatch(252 * 16 >> 5, 252 * 16 >> 5, 255 * 16 >> 5));
	EXPECT_EQ(_system.pixel(x + 410, 40 + 310), 0xA0);
	EXPECT_EQ(_system.pixel(x + 600, 40 + 10), 0x49);
	// The player stands on his feet, drawn over the background.
	const int feetX = _engine->_logic->readVar(Sword2::kVarPlayerFeetX);
	if (feetX - offset < 630) {
		EXPECT_EQ(_system.pixel(feetX - offset, 40 + 330), 0xFC);
	}

	// Scrolling cycles draw frames in between.
	for (int i = 0; i < 20; i++) {
		const int before = info->scrollOffsetX;
		_engine->runMainLoopPass();
		EXPECT_LE(info->scrollOffsetX - before, 8);
		EXPECT_GT(screen()->framesThisCycle(), 1u);
	}
	// The parallax layer moves slower than the location: its column 500 is at
	// 500 - 160 x scroll / 640 on screen.
	const int scroll = screen()->getScrollX();
	const int parallaxX = 500 - (160 * scroll) / 640;
	ASSERT_GT(scroll, 160);
	ASSERT_LT(parallaxX, 640);
	EXPECT_EQ(_system.pixel(parallaxX, 40 + 20), 0x1C);

	// A text block put off the game area stays inside it.
	const uint32 bloc = _engine->_fontRenderer->buildNewBloc((byte *)"AB", 700, -50, 640, 50, 0x21, 341, 1);
	_engine->runMainLoopPass();
	const Sword2::TextBloc &b = _engine->_fontRenderer->blocs()[bloc - 1];
	EXPECT_GE(b.x, 12);
	EXPECT_GE(b.y, 12);
	EXPECT_EQ(_system.pixel(b.x + 2, 40 + b.y + 5), 50);
}

} // End of anonymous namespace
} // End of namespace Sword2Test
