// Sword1 pointer: button edges a frame late, hover by priority, mouse scripts, the pointer image.
#include "world.h"

#include <gtest/gtest.h>

using namespace Sword1Data;

namespace {

using Sword1::Mouse;

// Objects with mouse areas in room coordinates; their scripts record what ran.
struct MouseWorld {
	MouseWorld() : game(standardGame()) {
		ScriptModule &m = game.room1;
		m = ScriptModule();
		m.script(0).end();
		m.script(1).pushVar(Sword1::HOVER_OBJECT).popVar(610).pushVar(611).push(1).op("IT_PLUS").popVar(611).end();
		m.script(2).pushVar(612).push(1).op("IT_PLUS").popVar(612).end();
		m.script(3).pushVar(Sword1::HOVER_OBJECT).popVar(613).pushVar(Sword1::CLICK_BUTTONS).popVar(614).end();
		// Section 0's module: script 6 is the mouse-off script fnAddHuman leaves pending.
		ScriptModule section0;
		section0.script(6).pushVar(615).push(1).op("IT_PLUS").popVar(615).end();
		game.res.add(id(1, 0, 0), section0.build());
		game.room1Objects.resize(1);
		for (int i = 0; i < 3; i++) {
			ObjectRecord o;
			o.w[kMouseX1] = 200;
			o.w[kMouseY1] = 200;
			o.w[kMouseX2] = 300;
			o.w[kMouseY2] = 300;
			o.w[kMousePriority] = i == 2 ? 1 : 5;
			o.w[18] = 0x10001; // mouse-on script
			o.w[19] = 0x10002; // mouse-off script
			o.w[20] = 0x10003; // click script
			game.room1Objects.push_back(o);
		}
		world.reset(new Sword1Test::World(game));
		world->objMan->megaEntering(1);
		mouse = world->mouse.get();
		world->var(Sword1::MOUSE_MODE) = 1;
	}
	// One frame with objects 1-3 listed (or those given).
	void frame(uint16_t x, uint16_t y, uint16_t buttons, std::vector<uint32_t> ids = {0x10001, 0x10002, 0x10003}) {
		for (uint32_t id : ids)
			mouse->addToList(id, world->object(id));
		mouse->engine(x, y, buttons);
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
	Mouse *mouse;
};

TEST(Sword1MouseTest, ButtonEdgesReachTheGameAFrameLate) {
	MouseWorld w;
	struct Step {
		uint16_t buttons;
		uint16_t seen;
	};
	// A press and release in one frame come as two frames; a lone press one frame late.
	const Step steps[] = {{2 | 4, 0}, {0, 2}, {0, 4}, {0, 0}, {8, 0}, {0, 8}, {0, 0}};
	for (const Step &s : steps) {
		w.frame(10, 300, s.buttons, {});
		EXPECT_EQ(w.mouse->buttonEvents(), s.seen) << s.buttons;
	}
}

TEST(Sword1MouseTest, HoverTakesTheLowestPriorityThenListOrder) {
	MouseWorld w;
	// Pointer at screen (100, 150) is room position (228, 238) with no scroll.
	w.frame(100, 150, 0);
	EXPECT_EQ(w.world->var(Sword1::HOVER_OBJECT), 0x10003) << "priority 1 before 5";
	EXPECT_EQ(w.world->var(610), 0x10003) << "its mouse-on script ran";
	w.frame(100, 150, 0, {0x10001, 0x10002});
	EXPECT_EQ(w.world->var(Sword1::HOVER_OBJECT), 0x10001) << "equal priorities: the first listed";
	EXPECT_EQ(w.world->var(612), 1) << "the previous object's mouse-off script ran";
	w.frame(100, 40, 0);
	EXPECT_EQ(w.world->var(Sword1::HOVER_OBJECT), 0) << "row 40 finds no object";
	w.frame(500, 400, 0);
	EXPECT_EQ(w.world->var(611), 2);
	// A click one frame late runs the hovered object's click script with the down bits.
	w.frame(100, 150, 2);
	w.frame(100, 150, 0);
	EXPECT_EQ(w.world->var(613), 0x10003);
	EXPECT_EQ(w.world->var(614), 2);
	EXPECT_EQ(w.world->var(Sword1::POINTER_X), 100 + 128);
	EXPECT_EQ(w.world->var(Sword1::POINTER_Y), 150 + 88);
}

TEST(Sword1MouseTest, WithoutControlNothingIsHovered) {
	MouseWorld w;
	w.world->var(Sword1::MOUSE_MODE) = 0;
	w.frame(100, 150, 0);
	EXPECT_EQ(w.world->var(Sword1::HOVER_OBJECT), 0);
	EXPECT_EQ(w.mouse->hitCount(), 0);
	// fnAddHuman gives control and makes script 6 the pending mouse-off script.
	w.mouse->fnAddHuman();
	EXPECT_EQ(w.world->var(Sword1::MOUSE_MODE), 1);
	w.frame(100, 150, 0);
	EXPECT_EQ(w.world->var(615), 1);
	w.mouse->fnLockMouse();
	w.mouse->fnNoHuman();
	EXPECT_EQ(w.world->var(Sword1::MOUSE_MODE), 3) << "locked: no change";
	w.mouse->fnUnlockMouse();
	EXPECT_EQ(w.world->var(Sword1::MOUSE_MODE), 1);
}

TEST(Sword1MouseTest, TheHitListKeepsThirty) {
	MouseWorld w;
	std::vector<uint32_t> many(40, 0x10001);
	for (uint32_t id : many)
		w.mouse->addToList(id, w.world->object(id));
	EXPECT_EQ(w.mouse->hitCount(), 30);
	w.mouse->engine(10, 300, 0);
	EXPECT_EQ(w.mouse->hitCount(), 0);
}

TEST(Sword1MouseTest, ThePointerCarriesItsLuggageAtTheLowerRight) {
	MouseWorld w;
	TestSupport::RecordingSystem &sys = w.world->system;
	w.mouse->setPointer(Mouse::kNormalPointer);
	w.mouse->setLuggage(0x04020000);
	w.mouse->animate();
	// Pointer 8 x 8, luggage 12 x 10: the image is 16 x 14.
	ASSERT_EQ(sys.cursorW, 16u);
	ASSERT_EQ(sys.cursorH, 14u);
	EXPECT_EQ(sys.cursorKeyColor, 255);
	EXPECT_EQ(sys.cursorHotspotX, 1);
	EXPECT_EQ(sys.cursor[0], 255) << "the pointer's transparent column";
	EXPECT_EQ(sys.cursor[1], 100 + 1) << "the pointer's frame 1, after one step";
	EXPECT_EQ(sys.cursor[13 * 16 + 15], 60) << "the luggage in the corner";
	EXPECT_EQ(sys.cursor[13 * 16 + 4], 255) << "the luggage's transparent column";
	EXPECT_TRUE(sys.mouseVisible);
	w.mouse->fnBlankMouse();
	EXPECT_FALSE(sys.mouseVisible);
}

TEST(Sword1MouseTest, DamagedPointersStopNamingTheResource) {
	GameFolder game = standardGame();
	game.res.add(0x04010003, pointerResource(0, 8, 8, 0, 0, 1));
	Bytes cut = pointerResource(4, 8, 8, 0, 0, 1);
	cut.resize(cut.size() - 1);
	game.res.add(0x04010004, cut);
	Sword1Test::World world(game);
	world.var(Sword1::MOUSE_MODE) = 1;
	EXPECT_DEATH(world.mouse->setPointer(0x04010003), "pointer 04010003: 0 frames of 8x8");
	EXPECT_DEATH(world.mouse->setPointer(0x04010004), "pointer 04010004: 4 frames of 8x8 run past its 313 bytes");
}

} // End of anonymous namespace
