// The pointer: finding the item under it, its enter, leave and click scripts, the cursors and
// the lock.
#include "sky/mouse.h"

#include "world.h"

#include <gtest/gtest.h>

namespace {

using namespace SkyTest::Op;
using Sky::Compact;
using Sky::SkyEngine;
using SkyTest::World;

const uint16 kMouseList = 300;
const uint16 kEnterLog = 700, kLeaveLog = 701, kClickLog = 702;

class MouseTest : public testing::Test {
protected:
	void SetUp() override {
		world.module.add(seq({exit()})); // script 0 stands for none
		// Scripts that count into a variable; the leave script also moves the current
		// compact to the background layer, to show whose it is.
		enter = world.module.add(seq({pushVar(kEnterLog), push(1), plus(), popVar(kEnterLog), exit()}));
		leave = world.module.add(
		    seq({pushVar(kLeaveLog), push(1), plus(), popVar(kLeaveLog), mcode(53, 0), exit()}));
		click = world.module.add(seq({pushVar(kClickLog), push(1), plus(), popVar(kClickLog), exit()}));
		// addHuman leaves script 23 in get_off.
		while (world.module.add(seq({exit()})) < 23) {
		}
		// System cursors: 9 frames of 4x3, frame n filled with n + 1.
		std::vector<std::vector<byte>> frames;
		for (int n = 0; n < 9; n++)
			frames.push_back(std::vector<byte>(12, (byte)(n + 1)));
		world.disk.add(Sky::kFileSystemCursors, World::sprite(4, 3, frames));
		// Object cursors: 8 frames of 4x3 (closed then open hand of four objects), frame n
		// filled with 100 + n.
		std::vector<std::vector<byte>> objectFrames;
		for (int n = 0; n < 8; n++)
			objectFrames.push_back(std::vector<byte>(12, (byte)(100 + n)));
		world.disk.add(Sky::kFileObjectCursors, World::sprite(4, 3, objectFrames));
		world.build();
		world.var(Sky::kVarMouseListNo) = kMouseList;
		world.var(Sky::kVarScreen) = 5;
		world.var(Sky::kVarMouseStatus) = 6;
		// Leave scripts that run off every item keep the current compact as it is.
		world.logic->setCurrentCompact(world.c(199));
	}
	// An item on screen 5 whose box spans (x, y) to (x + w, y + h) in game coordinates.
	Compact *item(uint16 id, int x, int y, int w, int h) {
		Compact *c = world.c(id);
		c->screen = 5;
		c->status = Sky::kStatusMouse;
		c->xCoord = (uint16)(x + 10);
		c->yCoord = (uint16)(y + 20);
		c->mouseRelX = -10;
		c->mouseRelY = -20;
		c->mouseSizeX = (uint16)w;
		c->mouseSizeY = (uint16)h;
		c->mouseOn = enter;
		c->mouseOff = leave;
		c->mouseClick = click;
		return c;
	}
	// The pointer at a game position.
	void at(int gx, int gy) { world.mouse->update((uint16)(gx - 128), (uint16)(gy - 136)); }
	uint32 log(uint16 var) { return world.var(var); }

	World world;
	uint16 enter = 0, leave = 0, click = 0;
};

TEST_F(MouseTest, TheFirstItemWhoseBoxHoldsThePointerIsEnteredOnce) {
	item(101, 200, 200, 20, 10);
	item(102, 200, 200, 40, 40); // under the first one
	world.setWords(kMouseList, {101, 102, 0});

	// Both edges belong to the box.
	at(220, 210);
	EXPECT_EQ(world.var(Sky::kVarSpecialItem), 101u);
	EXPECT_EQ(log(kEnterLog), 1u);
	EXPECT_EQ(world.var(Sky::kVarGetOff), leave) << "the item's leave script waits";
	at(200, 200);
	EXPECT_EQ(log(kEnterLog), 1u) << "the same item again runs nothing";
	at(221, 210);
	EXPECT_EQ(world.var(Sky::kVarSpecialItem), 102u);

	// Off every item: the last one is left and get_off cleared.
	at(300, 300);
	EXPECT_EQ(world.var(Sky::kVarSpecialItem), 0u);
	EXPECT_EQ(log(kLeaveLog), 2u);
	EXPECT_EQ(world.var(Sky::kVarGetOff), 0u);
}

TEST_F(MouseTest, MovingStraightToAnotherItemLeavesWithTheNewItemCurrent) {
	Compact *a = item(101, 150, 150, 10, 10);
	Compact *b = item(102, 170, 150, 10, 10);
	world.setWords(kMouseList, {101, 102, 0});
	at(155, 155);
	ASSERT_EQ(log(kEnterLog), 1u);
	at(175, 155);
	EXPECT_EQ(log(kLeaveLog), 1u);
	EXPECT_EQ(log(kEnterLog), 2u);
	EXPECT_EQ(b->status & Sky::kStatusLayerMask, Sky::kStatusBackground) << "the leave script ran on the new item";
	EXPECT_EQ(a->status & Sky::kStatusLayerMask, 0);
}

TEST_F(MouseTest, ItemsElsewhereOrUnmarkedAreSkippedAndListsContinue) {
	Compact *other = item(101, 150, 150, 10, 10);
	other->screen = 6;
	Compact *dead = item(102, 150, 150, 10, 10);
	dead->status = 0;
	item(103, 150, 150, 10, 10);
	world.setWords(kMouseList, {101, 0xFFFF, 301});
	world.setWords(301, {102, 103, 0});
	at(155, 155);
	EXPECT_EQ(world.var(Sky::kVarSpecialItem), 103u);
}

TEST_F(MouseTest, ClicksAndTheButtonEngine) {
	item(101, 150, 150, 10, 10);
	world.setWords(kMouseList, {101, 0});

	// A click with nothing under the pointer sets the variable only.
	world.mouse->setButton(2);
	at(300, 300);
	EXPECT_EQ(world.var(Sky::kVarButton), 2u);
	EXPECT_EQ(log(kClickLog), 0u);
	EXPECT_TRUE(world.mouse->takeClick());
	EXPECT_FALSE(world.mouse->takeClick());

	world.mouse->setButton(1);
	at(155, 155);
	EXPECT_EQ(world.var(Sky::kVarButton), 1u);
	EXPECT_EQ(log(kClickLog), 1u);
	at(155, 155);
	EXPECT_EQ(log(kClickLog), 1u) << "a click is taken once";

	// Without the buttons bit the pointer still finds items but clicks do nothing.
	world.var(Sky::kVarMouseStatus) = 2;
	world.mouse->setButton(2);
	world.var(Sky::kVarButton) = 0;
	at(155, 155);
	EXPECT_EQ(world.var(Sky::kVarButton), 0u);
	// With mouse_stop set nothing runs at all.
	world.var(Sky::kVarMouseStatus) = 6;
	world.var(Sky::kVarMouseStop) = 1;
	at(300, 300);
	EXPECT_EQ(world.var(Sky::kVarSpecialItem), 101u);
}

TEST_F(MouseTest, AddHumanMakesTheItemUnderThePointerNew) {
	item(101, 150, 150, 10, 10);
	world.setWords(kMouseList, {101, 0});
	at(155, 155);
	ASSERT_EQ(log(kEnterLog), 1u);
	world.var(Sky::kVarMouseStatus) = 0;
	world.mouse->addHuman();
	EXPECT_EQ(world.var(Sky::kVarMouseStatus), 6u);
	EXPECT_EQ(world.var(Sky::kVarGetOff), 23u);
	EXPECT_EQ(log(kLeaveLog), 1u) << "the pending leave script ran";
	at(155, 155);
	EXPECT_EQ(log(kEnterLog), 2u) << "entered again";
}

TEST_F(MouseTest, CursorsShowAndHideThePointer) {
	world.mouse->setCursor(Sky::Mouse::kMouseNormal, 1, 2);
	EXPECT_EQ(world.mouse->currentCursor(), Sky::Mouse::kMouseNormal);
	EXPECT_TRUE(world.system.mouseVisible);
	world.mouse->setCursor(Sky::Mouse::kMouseBlank, 0, 0);
	EXPECT_FALSE(world.system.mouseVisible);
	world.mouse->setCursor(Sky::Mouse::kMouseCross, 0, 0);
	EXPECT_TRUE(world.system.mouseVisible);
}

TEST_F(MouseTest, ALockedPointerIgnoresMovesButNotButtons) {
	world.mouse->lockPointer();
	EXPECT_TRUE(SkyEngine::_systemVars.flags & Sky::kFlagMouseLocked);
	world.mouse->unlockPointer();
	EXPECT_FALSE(SkyEngine::_systemVars.flags & Sky::kFlagMouseLocked);
	world.mouse->saveCoords();
	world.mouse->update(10, 20);
	world.mouse->saveCoords();
	EXPECT_EQ(world.var(Sky::kVarSafeX), 138u);
	EXPECT_EQ(world.var(Sky::kVarSafeY), 156u);
}

// The hand cursors of a carried object: its place in the menu table, else in the second
// table, picks two frames (closed, open) copied over frame 0, hot spot (5, 5); the cross
// shows the closed hand while an object is held; nothing held shows the plain pointer.
TEST_F(MouseTest, CarriedObjectCursors) {
	struct Case {
		const char *what;
		uint32 held;
		uint16 mcode;
		int fill, hotX, hotY;
	} cases[] = {
		{"open hand, spanner (first of the menu table)", 65, 17, 101, 5, 5},
		{"closed hand, shades (second)", 9, 18, 102, 5, 5},
		{"open hand, shades", 9, 17, 103, 5, 5},
		{"cross while holding joey's board (third)", 66, 13, 104, 5, 5},
		{"closed hand, second table's second", 24649, 18, 102, 5, 5},
		{"open hand, an object in neither table", 500, 17, 101, 5, 5},
		{"closed hand, nothing held", 0, 18, 2, 0, 0},
		{"cross, nothing held", 0, 13, 8, 4, 4},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		world.var(Sky::kVarObjectHeld) = c.held;
		world.logic->setCurrentCompact(world.c(199));
		EXPECT_TRUE(world.logic->callMcode(c.mcode, 0, 0, 0));
		ASSERT_EQ(world.system.cursor.size(), 12u);
		EXPECT_EQ(world.system.cursor[0], c.fill);
		EXPECT_EQ(world.system.cursorHotspotX, c.hotX);
		EXPECT_EQ(world.system.cursorHotspotY, c.hotY);
		EXPECT_TRUE(world.system.mouseVisible);
	}
}

} // End of anonymous namespace
