// Room items on a built game: the item under a click, full rooms, the drop search over
// masks drawn from rectangles, the fall and its bounce, exchanges, no-drop rectangles,
// and placing items in rooms that may have no spot or no room at all.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

namespace {

class ItemsTest : public KyraTest::GameFixture {
protected:
	// The rightmost pixel of the sentence line's text colour on row 146 of the screen.
	int sentenceEnd() {
		int end = -1;
		for (int x = 8; x < 312; ++x)
			if (_vm->screen()->getPagePtr(0)[146 * 320 + x] == 0xFF)
				end = x;
		return end;
	}
};

TEST_F(ItemsTest, TheItemStandingLowestAnswersAClick) {
	// Item i is i % 30 + 1 pixels high.
	put(0, 9, 100, 100);  // 10 high: 90 < y < 103
	put(1, 29, 100, 120); // 30 high: 90 < y < 123
	EXPECT_EQ(_vm->findItemAtPos(100, 98), 1);
	EXPECT_EQ(_vm->findItemAtPos(100, 110), 1);
	EXPECT_EQ(_vm->findItemAtPos(100, 88), 0xFF);
	EXPECT_EQ(_vm->findItemAtPos(89, 98), 0xFF);
	EXPECT_EQ(_vm->findItemAtPos(90, 98), 1);
	put(2, 29, 100, 120);
	EXPECT_EQ(_vm->findItemAtPos(100, 110), 2) << "on equal foot rows the later slot";
}

TEST_F(ItemsTest, AFullRoomTakesNoDrop) {
	for (int slot = 0; slot < 12; ++slot)
		put(slot, slot, 20 + slot * 24, 60);
	EXPECT_EQ(_vm->findFreeItemInScene(_vm->_currentRoom), 0xFF);
	EXPECT_EQ(_vm->countItemsInScene(_vm->_currentRoom), 12);
	_vm->createMouseItem(20);
	_vm->dropItem(0, 20, 150, 110, 1);
	EXPECT_EQ(_vm->_itemInHand, 20) << "the item stays on the pointer";
	const int fullEnd = sentenceEnd();
	// One free slot, but no spot: the other message, which is longer.
	room().itemsTable[11] = 0xFF;
	memset(_vm->screen()->getPagePtr(5), 0x81, 64000);
	_vm->dropItem(0, 20, 150, 110, 1);
	EXPECT_EQ(_vm->_itemInHand, 20);
	EXPECT_GT(sentenceEnd(), fullEnd + 40);
}

TEST_F(ItemsTest, DropSearchRows) {
	// An open floor: the item lies where it was let go.
	_vm->createMouseItem(4);
	_vm->dropItem(0, 4, 250, 80, 1);
	EXPECT_EQ(_vm->_itemInHand, -1);
	EXPECT_EQ(room().itemsTable[0], 4);
	EXPECT_EQ(room().itemsXPos[0], 250);
	EXPECT_EQ(room().itemsYPos[0], 80);

	// A blocked start column only moves the search to lower rows.
	wall(90, 79, 110, 79);
	_vm->createMouseItem(5);
	_vm->dropItem(0, 5, 200, 80, 1);
	_vm->createMouseItem(6);
	_vm->dropItem(0, 6, 100, 80, 1);
	EXPECT_EQ(room().itemsXPos[2], 100);
	EXPECT_EQ(room().itemsYPos[2], 82);

	// Blocked on every row: the south row is still searched outwards.
	openMask();
	wall(80, 60, 120, 139);
	EXPECT_EQ(_vm->processItemDrop(_vm->_currentRoom, 7, 100, 90, 2, 0), 1);
	EXPECT_EQ(room().itemsTable[3], 7);
	EXPECT_EQ(room().itemsXPos[3], 72);
	EXPECT_GE(room().itemsYPos[3], _vm->_southBoundary - 3);
	EXPECT_LE(room().itemsYPos[3], _vm->_southBoundary);
}

TEST_F(ItemsTest, FallsAndBounces) {
	struct Case {
		int x, y, destX, destY;
		uint32 frames; // each frame waits 1 ms
	} cases[] = {
		{100, 60, 100, 76, 5},  // straight down by 16: falls 2, 3, 4, 5 and 2, no bounce
		{100, 60, 120, 76, 10}, // sideways too: five bounce frames follow
		{100, 80, 100, 60, 0},  // a spot above the release point: no animation
		{100, 60, 100, 60, 0},
	};
	int slot = 0;
	for (const Case &c : cases) {
		const uint32 start = _system.getMillis();
		_vm->itemDropDown(c.x, c.y, c.destX, c.destY, (uint8)slot, 3);
		EXPECT_EQ(_system.getMillis() - start, c.frames) << c.x << "," << c.y << " to " << c.destX << "," << c.destY;
		EXPECT_EQ(room().itemsTable[slot], 3);
		EXPECT_EQ(room().itemsXPos[slot], c.destX);
		EXPECT_EQ(room().itemsYPos[slot], c.destY);
		EXPECT_EQ(_vm->_animStates[16 + slot].active, 1);
		++slot;
	}
}

TEST_F(ItemsTest, DroppingOntoAnItemExchangesThem) {
	put(0, 3, 100, 100);
	_vm->animAddGameItem(0, _vm->_currentRoom);
	_vm->createMouseItem(4);
	EXPECT_EQ(_vm->processItemDrop(_vm->_currentRoom, 4, 100, 99, 0, 1), 0);
	EXPECT_EQ(_vm->_itemInHand, 3);
	EXPECT_EQ(room().itemsTable[0], 4);
	EXPECT_EQ(room().itemsXPos[0], 100);
	EXPECT_EQ(_system.cursorHotspotX, 8) << "the pointer shows the item";
}

TEST_F(ItemsTest, NoDropRectangles) {
	for (int i = 0; i < 12; ++i)
		_vm->addToNoDropRects(20 * i, 20, 10, 10);
	EXPECT_EQ(_vm->_noDropRects[10].x1, 200);
	EXPECT_EQ(_vm->_noDropRects[10].y2, 29);
	_vm->_itemPlacementHeight = 5;
	EXPECT_EQ(_vm->checkNoDropRects(200, 25), 1);
	EXPECT_EQ(_vm->checkNoDropRects(220, 25), 0) << "a twelfth rectangle is ignored";
	EXPECT_FALSE(_vm->isDropable(208, 26));
	EXPECT_TRUE(_vm->isDropable(208, 60));
	_vm->clearNoDropRects();
	EXPECT_TRUE(_vm->isDropable(208, 26));
}

TEST_F(ItemsTest, ARoomWithoutASpotStillSetsUp) {
	memset(_vm->screen()->getPagePtr(5), 0x81, 64000);
	put(0, 8, 0xFFFF, 0xFF);
	room().needInit[0] = 1;
	_vm->setupSceneItems();
	EXPECT_EQ(room().needInit[0], 0u) << "the item keeps the last spot tried";
	EXPECT_GE(room().itemsXPos[0], 24);
	EXPECT_LE(room().itemsXPos[0], 296);
}

TEST_F(ItemsTest, GenericMapPlacement) {
	_vm->placeItemInGenericMapScene(12, 0);
	int found = 0;
	for (int r = 0; r <= 16; ++r) {
		const Kyra::Room &rm = _vm->_roomTable[r];
		for (int slot = 0; slot < 12; ++slot) {
			if (rm.itemsTable[slot] == 12) {
				++found;
				EXPECT_NE(r, 5) << "never the player's room";
				EXPECT_EQ(rm.itemsXPos[slot], 0xFFFF);
				EXPECT_EQ(rm.needInit[slot], 1u);
			}
		}
	}
	EXPECT_EQ(found, 1);
	// Every room of the region full, and a region past the room table: nothing, no hang.
	for (int r = 0; r <= 16; ++r)
		for (int slot = 0; slot < 12; ++slot)
			_vm->_roomTable[r].itemsTable[slot] = 1;
	_vm->placeItemInGenericMapScene(13, 0);
	_vm->placeItemInGenericMapScene(13, 4);
	_vm->placeItemInGenericMapScene(13, 9);
}

TEST_F(ItemsTest, WipeDownTakesTheItemAway) {
	_vm->createMouseItem(2);
	const uint32 start = _system.getMillis();
	_vm->wipeDownMouseItem(150, 100);
	EXPECT_EQ(_vm->_itemInHand, -1);
	EXPECT_GE(_system.getMillis() - start, 9u * 16) << "nine frames of a tick each";
	EXPECT_EQ(_system.cursorHotspotX, 1);
}

} // End of anonymous namespace
