// Clicks and the pointer on a built game: taking, exchanging and dropping items by click,
// clicks in the lowest rows and the exit margins, the NPC under a click, the pointer's
// shapes by position, a click that stops a walk, and the room's click script.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra_fixture.h"
#include "support/kyra/emc_assembler.h"

#include <gtest/gtest.h>

namespace {

class InputTest : public KyraTest::GameFixture {
protected:
	void SetUp() override {
		GameFixture::SetUp();
		placePlayer(120, 100);
	}
	void putShown(int slot, int item, int x, int y) {
		put(slot, item, x, y);
		_vm->animAddGameItem(slot, _vm->_currentRoom);
	}
};

TEST_F(InputTest, ClicksOnItems) {
	// Item i is i % 30 + 1 pixels high.
	putShown(0, 1, 200, 100);
	_vm->processInput(200, 100);
	EXPECT_EQ(_vm->_itemInHand, 1) << "taken";
	EXPECT_EQ(room().itemsTable[0], 0xFF);
	EXPECT_EQ(_system.cursorHotspotX, 8);
	// Another item while holding one: exchanged, and the player stays.
	putShown(1, 0, 60, 110);
	_vm->processInput(60, 110);
	EXPECT_EQ(_vm->_itemInHand, 0);
	EXPECT_EQ(room().itemsTable[1], 1);
	EXPECT_EQ(_vm->_currentCharacter->x1, 120);
	// On the floor: the item is let go and falls to the spot.
	_vm->processInput(240, 90);
	EXPECT_EQ(_vm->_itemInHand, -1);
	EXPECT_EQ(room().itemsTable[0], 0);
	EXPECT_EQ(room().itemsXPos[0], 240);
	EXPECT_EQ(_vm->_currentCharacter->x1, 120);
}

TEST_F(InputTest, LowRowsAndExitMargins) {
	_vm->processInput(200, 170);
	EXPECT_EQ(_vm->_currentCharacter->x1, 120) << "below row 158 nothing walks";
	// With an item in hand a click in the exit margin walks instead of dropping it.
	_vm->createMouseItem(1);
	_vm->processInput(200, 136);
	EXPECT_EQ(_vm->_itemInHand, 1);
	EXPECT_EQ(_vm->_currentCharacter->x1, 200);
	EXPECT_EQ(_vm->_currentRoom, 5) << "room 5 has no south exit";
	_vm->destroyMouseItem();
	// The west margin leads out through room 5's west exit.
	_vm->processInput(4, 100);
	EXPECT_EQ(_vm->_currentRoom, 4);
}

TEST_F(InputTest, TheLowerOfTwoNpcsAnswers) {
	for (int i = 1; i <= 2; ++i) {
		_vm->_characterList[i].sceneId = 5;
		_vm->_characterList[i].x1 = 200;
	}
	_vm->_characterList[1].y1 = 110;
	_vm->_characterList[2].y1 = 100;
	EXPECT_EQ(_vm->checkForNPCScriptRun(205, 95), 1);
	_vm->_characterList[2].y1 = 110;
	EXPECT_EQ(_vm->checkForNPCScriptRun(205, 95), 2) << "on equal rows the higher number";
	EXPECT_EQ(_vm->checkForNPCScriptRun(120, 95), 0) << "the player";
	EXPECT_EQ(_vm->checkForNPCScriptRun(10, 95), -1);
}

TEST_F(InputTest, PointerShapesByPosition) {
	struct Case {
		int x, y, state, hotspotX;
	} cases[] = {
		{5, 80, -3, 1},    // west, an exit
		{315, 80, -5, 7},  // east, an exit
		{100, 140, -2, 4}, // south, no exit
		{100, 5, -2, 4},   // north, no exit
		{100, 80, -1, 1},  // the room
		{100, 170, -1, 1}, // below the room
	};
	for (const Case &c : cases) {
		_vm->_mouseX = c.x;
		_vm->_mouseY = c.y;
		_vm->updateMousePointer(false);
		EXPECT_EQ(_vm->_mouseState, c.state) << c.x << "," << c.y;
		EXPECT_EQ(_system.cursorHotspotX, c.hotspotX) << c.x << "," << c.y;
	}
	// An entrance track shows its direction's arrow.
	static const uint16 kTrack[5] = {90, 70, 110, 90, 0};
	memcpy(_vm->_entranceMouseCursorTrack, kTrack, sizeof(kTrack));
	_vm->_mouseX = 100;
	_vm->_mouseY = 80;
	_vm->updateMousePointer(false);
	EXPECT_EQ(_vm->_mouseState, -6);
	// The item in hand.
	_vm->_mouseX = 200;
	_vm->_itemInHand = 3;
	_vm->updateMousePointer(false);
	EXPECT_EQ(_vm->_mouseState, 3);
	EXPECT_EQ(_system.cursorHotspotX, 8);
}

TEST_F(InputTest, AClickDuringAWalkStopsItAndIsHandled) {
	// The second click comes while the first walk is under way.
	bool clicked = false;
	const uint32 start = _system.getMillis();
	_system.afterTick = [&] {
		if (!clicked && _system.getMillis() >= start + 600) {
			clicked = true;
			_system.pushMouse(OSystem::kEventLButtonDown, 160, 120);
		}
	};
	_vm->processInput(280, 100);
	_system.afterTick = nullptr;
	ASSERT_TRUE(clicked);
	EXPECT_EQ(_vm->_currentCharacter->x1, 160) << "the second click's target";
	EXPECT_EQ(_vm->_currentCharacter->y1, 120);
	EXPECT_EQ(_vm->_walkInterruptible, 0);
}

TEST_F(InputTest, TheClickScriptAnswers) {
	// A room script whose click function takes every click in the left half (variable 3).
	KyraTest::EmcAssembler a;
	a.entry(0, "r").entry(2, "r").entry(3, "r").entry(5, "r").entry(1, "click");
	a.label("click").op("pushVar", 1).op("push", 160).eval("lt").op("popVar", 3).label("r").op("setRetAndJmp");
	KyraTest::writeFile(_game.file("FOREST.EMC"), a.build());
	_vm->enterNewScene(5, 2, 0, 0, 1);
	placePlayer(120, 100);
	_vm->processInput(60, 100);
	EXPECT_EQ(_vm->_currentCharacter->x1, 120) << "the script took the click";
	_vm->processInput(200, 100);
	EXPECT_EQ(_vm->_currentCharacter->x1, 200);
}

} // End of anonymous namespace
