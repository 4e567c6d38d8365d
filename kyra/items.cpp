// Kyrandia room items: the twelve slots of each room, the item under a point, placing items
// in other rooms, the drop search and the fall, the item on the pointer and the rectangles
// where nothing may be dropped.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"

namespace Kyra {

namespace {

// A room whose set-up finds no spot after this many random tries keeps the last one.
const int kMaxPlacementTries = 100;

} // End of anonymous namespace

// Turns a scene number into its room. A number outside the table, or a table that isn't loaded,
// stops the engine through error, so callers use the reference without a check.
Room &KyraEngine::roomOf(int scene, const char *assertion) {
	if (scene < 0 || scene >= _roomTableSize || !_roomTable)
		error("%s", assertion);
	return _roomTable[scene];
}

bool KyraEngine::itemInRange(int item, const char *caller) {
	if (item >= 0 && item < kNumItems)
		return true;
	warning("%s: no item %d", caller, item);
	return false;
}

// Item shapes start at number 216, so item 5 is shape 221. A number outside the item range, such
// as the -1 of an empty hand, gives null.
uint8 *KyraEngine::itemShape(int item) const {
	return (item >= 0 && item < kNumItems) ? shapeByNumber(216 + item) : nullptr;
}

// The two failures differ: without a loaded list the engine stops, while a number beyond the list
// gives a warning and null, which makes itemSentence show nothing.
const char *KyraEngine::itemName(int item) {
	if (!_itemList)
		error("_itemList && _takenList");
	if (item < 0 || item >= _itemListSize) {
		warning("item %d has no name (the table file lists %d)", item, _itemListSize);
		return nullptr;
	}
	return _itemList[item];
}

void KyraEngine::itemSentence(int item, char **list, int listSize, int index, const char *assertion) {
	if (!list)
		error("%s", assertion);
	const char *name = itemName(item);
	if (!name)
		return;
	if (index >= listSize) {
		warning("the table file's phrase list has no entry %d", index);
		return;
	}
	updateSentenceCommand(name, list[index], 179);
}

uint8 KyraEngine::findFreeItemInScene(int scene) {
	debug(9, "findFreeItemInScene(%d)", scene);
	const Room &room = roomOf(scene, "scene < _roomTableSize");
	for (int i = 0; i < 12; ++i)
		if (room.itemsTable[i] == 0xFF)
			return (uint8)i;
	return 0xFF;
}

int KyraEngine::countItemsInScene(uint16 sceneId) {
	debug(9, "countItemsInScene(%d)", sceneId);
	const Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	int items = 0;
	for (int i = 0; i < 12; ++i)
		if (room.itemsTable[i] != 0xFF)
			++items;
	return items;
}

// Finds the slot in the current room whose item covers the point, or 0xFF. An item at (100, 90)
// with height 16 covers x 90 to 109 and y 75 to 92. Where boxes overlap, the item lower on the
// screen wins, and with equal y the later slot.
uint8 KyraEngine::findItemAtPos(int x, int y) {
	debug(9, "findItemAtPos(%d, %d)", x, y);
	const Room &room = roomOf(_currentCharacter->sceneId, "_currentCharacter->sceneId < _roomTableSize");
	uint8 found = 0xFF;
	int highestY = -1;
	for (int i = 0; i < 12; ++i) {
		const int item = room.itemsTable[i];
		if (item == 0xFF)
			continue;
		if (item >= kNumItems) {
			warning("findItemAtPos: slot %d holds item %d, which has no record", i, item);
			continue;
		}
		const int ix = room.itemsXPos[i], iy = room.itemsYPos[i];
		const int height = _itemTable[item].height;
		if (ix - 11 < x && x < ix + 10 && iy - height < y && y < iy + 3 && iy >= highestY) {
			highestY = iy;
			found = (uint8)i;
		}
	}
	return found;
}

// Just records the item; needInit makes setupSceneItems look for a real spot later. A position of
// (-1, -1) is stored as 0xFFFF and 0xFF, and setupSceneItems replaces such an x, and the y with
// it, by a random place.
void KyraEngine::addItemToRoom(uint16 sceneId, uint8 item, int slot, int x, int y) {
	debug(9, "addItemToRoom(%d, %d, %d, %d, %d)", sceneId, item, slot, x, y);
	Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	if (slot < 0 || slot >= 12)
		return;
	room.itemsTable[slot] = item;
	room.itemsXPos[slot] = (uint16)x;
	room.itemsYPos[slot] = (uint8)y;
	room.needInit[slot] = 1;
}

void KyraEngine::placeItemInGenericMapScene(int item, int index) {
	debug(9, "placeItemInGenericMapScene(%d, %d)", item, index);
	static const int kRegions[5][2] = {{0, 16}, {17, 36}, {109, 198}, {37, 108}, {199, 245}};
	static const uint8 kNames[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 16, 17, 20, 22, 23, 25, 26, 27, 31, 33, 34, 36, 37,
	                               58, 59, 60, 61, 83, 84, 85, 104, 105, 106, 51};
	if (index < 0 || index > 4) {
		warning("placeItemInGenericMapScene: no region %d", index);
		return;
	}
	const int first = kRegions[index][0];
	// The regions are fixed ranges of room numbers, cut here to the loaded table. If a region
	// starts past its end, the list stays empty and the closing warning follows.
	const int last = MIN(kRegions[index][1], _roomTableSize - 1);
	// Every room of the region once, in random order.
	Common::Array<int> rooms;
	for (int room = first; room <= last; ++room)
		rooms.push_back(room);
	for (int i = (int)rooms.size() - 1; i > 0; --i) {
		const int j = (int)_rnd.getRandomNumber((uint)i);
		const int t = rooms[i];
		rooms[i] = rooms[j];
		rooms[j] = t;
	}
	// The shuffled list tries each room at most once, so the loop ends even when no room takes the
	// item. Leaving out the player's room sends processItemDrop down its addItemToRoom path, where
	// -1, -1 puts off the choice of a spot.
	for (int n = 0; n < rooms.size(); ++n) {
		const int room = rooms[n];
		const Room &r = _roomTable[room];
		bool named = false;
		for (uint8 name : kNames)
			if (r.nameIndex == name && !(name == 51 && room == 46))
				named = true;
		const bool hasExit = r.northExit != 0xFFFF || r.eastExit != 0xFFFF || r.southExit != 0xFFFF || r.westExit != 0xFFFF;
		if (!named || !hasExit || room == _currentCharacter->sceneId)
			continue;
		if (processItemDrop((uint16)room, (uint8)item, -1, -1, 2, 0))
			return;
	}
	warning("placeItemInGenericMapScene: no room of region %d takes item %d", index, item);
}

// Gives real spots to the items left with needInit set. _currentCharacter and _northBoundary must
// already belong to the room, since the random places and the tests depend on them.
void KyraEngine::setupSceneItems() {
	debug(9, "setupSceneItems()");
	const uint16 sceneId = _currentCharacter->sceneId;
	Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	for (int slot = 0; slot < 12; ++slot) {
		const uint8 item = room.itemsTable[slot];
		if (item == 0xFF || !room.needInit[slot])
			continue;
		if (room.itemsXPos[slot] == 0xFFFF) {
			room.itemsXPos[slot] = (uint16)_rnd.getRandomNumberRng(24, 296);
			room.itemsYPos[slot] = (uint8)_rnd.getRandomNumberRng(_northBoundary, 130);
		}
		// Mode 3 of processItemDrop reads this slot and moves the item within it, where the other
		// modes look for a free one.
		_itemPlacementSlot = slot;
		for (int tries = 0;; ++tries) {
			if (processItemDrop(sceneId, item, room.itemsXPos[slot], room.itemsYPos[slot], 3, 0)) {
				room.needInit[slot] = 0;
				break;
			}
			// In a full room the item keeps its last place and needInit stays set, so the next
			// set-up tries again.
			if (countItemsInScene(sceneId) >= 12)
				break;
			if (tries >= kMaxPlacementTries) {
				warning("setupSceneItems: room %d has no spot for item %d; it stays at (%d, %d)", sceneId, item,
				        room.itemsXPos[slot], room.itemsYPos[slot]);
				room.needInit[slot] = 0;
				break;
			}
			room.itemsXPos[slot] = (uint16)_rnd.getRandomNumberRng(24, 296);
			room.itemsYPos[slot] = (uint8)_rnd.getRandomNumberRng(_northBoundary, 130);
		}
	}
}

// Returns the highest getShapeFlag2 value among the 16 pixels from x - 8 to x + 7 in the row above
// y. The result is at least 1, and a value past 6 gives 7 at once.
int KyraEngine::getDrawLayer(int x, int y) {
	debug(9, "getDrawLayer(%d, %d)", x, y);
	int layer = 1;
	for (int col = x - 8; col < x + 8; ++col) {
		const int v = _screen->getShapeFlag2(col, y - 1);
		if (v > layer)
			layer = v;
		if (layer > 6)
			return 7;
	}
	return layer;
}

// Takes the same maximum over the area an item would cover. With y 100 and height 16 that is rows
// 83 to 98.
int KyraEngine::getDrawLayer2(int x, int y, int height) {
	debug(9, "getDrawLayer2(%d, %d, %d)", x, y, height);
	int layer = 1;
	for (int row = y - height - 1; row <= y - 2; ++row) {
		for (int col = x - 8; col < x + 8; ++col) {
			const int v = _screen->getShapeFlag2(col, row);
			if (v > layer)
				layer = v;
			if (layer > 6)
				return 7;
		}
	}
	return layer;
}

// Takes the left edge and bottom row of an item, whose height processItemDrop has put in
// _itemPlacementHeight; a height outside 1 to 16 becomes 16. The scan stops at the first x1 of -1,
// so the used entries must sit together at the front, as addToNoDropRects fills them.
int KyraEngine::checkNoDropRects(int x, int y) {
	debug(9, "checkNoDropRects(%d, %d)", x, y);
	if (_itemPlacementHeight < 1 || _itemPlacementHeight > 16)
		_itemPlacementHeight = 16;
	for (int i = 0; i < kNumNoDropRects && _noDropRects[i].x1 != -1; ++i) {
		const NoDropRect &r = _noDropRects[i];
		if (x + 16 >= r.x1 && r.x2 >= x && y >= r.y1 && r.y2 >= y - _itemPlacementHeight)
			return 1;
	}
	return 0;
}

int KyraEngine::isDropable(int x, int y) {
	debug(9, "isDropable(%d, %d)", x, y);
	if (checkNoDropRects(x - 8, y - 1))
		return 0;
	for (int col = x - 8; col < x + 8; ++col)
		if (!_screen->getShapeFlag1(col, y - 1))
			return 0;
	return 1;
}

// The stored corners are inclusive: x 10 with w 20 gives x2 29. With no free entry left, the
// rectangle isn't recorded.
void KyraEngine::addToNoDropRects(int x, int y, int w, int h) {
	debug(9, "addToNoDropRects(%d, %d, %d, %d)", x, y, w, h);
	for (int i = 0; i < kNumNoDropRects; ++i) {
		if (_noDropRects[i].x1 == -1) {
			_noDropRects[i].x1 = x;
			_noDropRects[i].y1 = y;
			_noDropRects[i].x2 = x + w - 1;
			_noDropRects[i].y2 = y + h - 1;
			return;
		}
	}
}

void KyraEngine::clearNoDropRects() {
	debug(9, "clearNoDropRects()");
	for (int i = 0; i < kNumNoDropRects; ++i)
		_noDropRects[i].x1 = _noDropRects[i].y1 = _noDropRects[i].x2 = _noDropRects[i].y2 = -1;
}

// Finds a slot and a spot for an item and returns 1 once it is placed. With unk1 at 0 the item
// comes from the pointer; with 3 it already lies in _itemPlacementSlot and just gets new
// coordinates. For another room no spot is searched, and addItemToRoom records the item.
int KyraEngine::processItemDrop(uint16 sceneId, uint8 item, int x, int y, int unk1, int unk2) {
	debug(9, "processItemDrop(%d, %d, %d, %d, %d, %d)", sceneId, item, x, y, unk1, unk2);
	if (unk1 == 0) {
		const uint8 onFloor = findItemAtPos(x, y);
		if (onFloor != 0xFF) {
			exchangeItemWithMouseItem(sceneId, onFloor);
			return 0;
		}
	}
	Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	int slot = unk1 == 3 ? _itemPlacementSlot : findFreeItemInScene(sceneId);
	if (slot < 0 || slot >= 12)
		return 0;
	if (sceneId != _currentCharacter->sceneId) {
		addItemToRoom(sceneId, item, slot, x, y);
		return 1;
	}
	if (item >= kNumItems) {
		warning("processItemDrop: no item %d", item);
		return 0;
	}
	const int height = _itemTable[item].height;
	_itemPlacementHeight = height;
	if (x == -1) {
		x = (int)_rnd.getRandomNumberRng(16, 304);
		y = (int)_rnd.getRandomNumberRng(_northBoundary, 135);
	}
	auto good = [&](int col, int row) {
		return isDropable(col, row) && getDrawLayer2(col, row, height) <= 6 && findItemAtPos(col, row) == 0xFF;
	};
	int spotX = -1, spotY = -1;
	// Rows go down from y in steps of 2 and end on the south line: from 101 with the line at 104
	// they are 101, 103 and 104. Above the line a row is searched if column x itself is open
	// there; on the line it is searched whatever covers x.
	for (int row = y;;) {
		bool search = row >= _northBoundary;
		if (search && row != _southBoundary &&
		    (getDrawLayer(x, row) > 1 || getDrawLayer2(x, row, height) > 1 || !isDropable(x, row)))
			search = false;
		if (search) {
			// Widens from x by 2 on both sides, held to 16 and 304: first 100, then 98 and 102,
			// then 96 and 104. The right side wins when both fit.
			for (int l = x, r = x;;) {
				const bool leftGood = good(l, row), rightGood = good(r, row);
				if (rightGood || leftGood) {
					spotX = rightGood ? r : l;
					spotY = row;
					break;
				}
				if (l <= 16 && r >= 304)
					break;
				l = MAX(l - 2, 16);
				r = MIN(r + 2, 304);
			}
		}
		if (row == _southBoundary) {
			if (spotX != -1) {
				spotY -= (int)_rnd.getRandomNumber(3);
				if (spotY <= _northBoundary)
					spotY = _northBoundary + 1;
			}
			break;
		}
		if (spotX != -1)
			break;
		// A row below the south line goes straight to it.
		row = MIN(row + 2, (int)_southBoundary);
	}
	if (spotX == -1)
		return 0;
	if (unk1 == 3) {
		room.itemsXPos[slot] = (uint16)spotX;
		room.itemsYPos[slot] = (uint8)spotY;
		return 1;
	}
	if (unk1 == 2)
		warning("processItemDrop unk1 == 2 is NOT implemented");
	else if (unk1 == 0)
		destroyMouseItem();
	itemDropDown(x, y, spotX, spotY, (uint8)slot, item);
	if (unk1 == 0 && unk2)
		itemSentence(item, _droppedList, _droppedListSize, 0, "_itemList && _droppedList");
	return 1;
}

void KyraEngine::dropItem(int unk1, int item, int x, int y, int unk2) {
	debug(9, "dropItem(%d, %d, %d, %d, %d)", unk1, item, x, y, unk2);
	if (!itemInRange(item, "dropItem"))
		return;
	const uint16 scene = _currentCharacter->sceneId;
	if (processItemDrop(scene, (uint8)item, x, y, unk1, unk2))
		return;
	if (!_noDropList)
		error("_noDropList");
	// Entry 0 of the phrase list answers for a full room, entry 1 for a room with free slots but
	// no spot.
	const int index = countItemsInScene(scene) >= 12 ? 0 : 1;
	if (index < _noDropListSize)
		drawSentenceCommand(_noDropList[index], 6);
	else
		warning("the table file's no-drop list has no entry %d", index);
}

// Draws the fall from (x, y), then records the item. Past the slot check store() runs on each
// path, so the item lands even when it has no shape, the target lies higher, or a quit cuts the
// fall short.
void KyraEngine::itemDropDown(int x, int y, int destX, int destY, uint8 slot, int item) {
	debug(9, "itemDropDown(%d, %d, %d, %d, %d, %d)", x, y, destX, destY, slot, item);
	const uint16 sceneId = _currentCharacter->sceneId;
	Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	if (slot >= 12)
		return;
	auto store = [&]() {
		room.itemsXPos[slot] = (uint16)destX;
		room.itemsYPos[slot] = (uint8)destY;
		room.itemsTable[slot] = (uint8)item;
		animAddGameItem(slot, sceneId);
	};
	if (x == destX && y == destY) {
		store();
		return;
	}
	_screen->hideMouse();
	const uint8 *shape = itemShape(item);
	if (destY >= y && shape) {
		const int drawX = x - 8;
		int curY = y;
		int step = 2, lastStep = 2;
		int blockX = drawX, blockY = y - 16;
		backUpRect0(blockX, blockY);
		// The step grows by one each frame: a fall from y 100 to 120 passes 102, 105, 109, 114 and
		// 120. The old background goes back before the new one is saved, and the shape is drawn
		// after that; in another order the item would leave traces.
		while (curY < destY && !_quitFlag) {
			restoreRect0(blockX, blockY);
			curY = MIN(curY + step, destY);
			lastStep = step++;
			blockY = curY - 16;
			backUpRect0(blockX, blockY);
			_screen->drawShape(0, shape, blockX, blockY, 0, 0);
			delay(1);
			_screen->updateScreen();
		}
		if (x == destX && destY - y <= 16) {
			restoreRect0(blockX, blockY);
		} else {
			// A fall of more than 16 pixels, or a sideways target, adds a hop. x16 counts
			// sixteenths of a pixel: 12 pixels across in 6 steps make xStep 32, or 2 pixels a
			// frame. yStep starts negative and grows, so the item rises and then sinks. The loop
			// draws n - 1 frames and store() sets the final position.
			const int n = MAX(lastStep, 6);
			int x16 = x * 16;
			const int xStep = (destX - x) * 16 / n;
			int yStep = destY - y <= 8 ? -(n / 4) : -(n / 2);
			for (int i = 0; i < n - 1 && !_quitFlag; ++i) {
				restoreRect0(blockX, blockY);
				x16 += xStep;
				curY = MIN(curY + yStep, destY);
				++yStep;
				blockX = x16 / 16 - 8;
				blockY = curY - 16;
				backUpRect0(blockX, blockY);
				_screen->drawShape(0, shape, blockX, blockY, 0, 0);
				delay(1);
				_screen->updateScreen();
			}
			restoreRect0(blockX, blockY);
		}
	}
	store();
	_screen->showMouse();
}

void KyraEngine::exchangeItemWithMouseItem(uint16 sceneId, int slot) {
	debug(9, "exchangeItemWithMouseItem(%d, %d)", sceneId, slot);
	Room &room = roomOf(sceneId, "sceneId < _roomTableSize");
	if (slot < 0 || slot >= 12)
		return;
	_screen->hideMouse();
	animRemoveGameItem(slot);
	const uint8 floorItem = room.itemsTable[slot];
	// The two marks for nothing convert into each other: -1 cast to uint8 is 0xFF, an empty slot,
	// and the next line turns 0xFF back into -1.
	room.itemsTable[slot] = (uint8)_itemInHand;
	_itemInHand = floorItem == 0xFF ? -1 : floorItem;
	animAddGameItem(slot, sceneId);
	setMouseItem(_itemInHand);
	itemSentence(_itemInHand, _takenList, _takenListSize, 1, "_itemList && _takenList");
	_screen->showMouse();
	clickEventHandler2();
}

void KyraEngine::setMouseItem(int item) {
	debug(9, "setMouseItem(%d)", item);
	if (item == -1) {
		_screen->setMouseCursor(1, 1, shapeByNumber(6));
		return;
	}
	const uint8 *shape = itemShape(item);
	if (!shape) {
		warning("setMouseItem: item %d has no shape", item);
		return;
	}
	_screen->setMouseCursor(8, 15, shape);
}

void KyraEngine::createMouseItem(int item) {
	debug(9, "createMouseItem(%d)", item);
	if (item != -1 && !itemInRange(item, "createMouseItem"))
		return;
	_screen->hideMouse();
	setMouseItem(item);
	_itemInHand = (int16)item;
	_screen->showMouse();
}

void KyraEngine::destroyMouseItem() {
	debug(9, "destroyMouseItem()");
	_screen->hideMouse();
	_screen->setMouseCursor(1, 1, shapeByNumber(0));
	_itemInHand = -1;
	_screen->showMouse();
}

void KyraEngine::wipeDownMouseItem(int xpos, int ypos) {
	debug(9, "wipeDownMouseItem(%d, %d)", xpos, ypos);
	if (_itemInHand == -1)
		return;
	uint8 *shape = itemShape(_itemInHand);
	if (!shape) {
		destroyMouseItem();
		return;
	}
	xpos -= 8;
	ypos -= 15;
	_screen->hideMouse();
	backUpRect1(xpos, ypos);
	// The height falls from 16 to 0 in steps of 2 while the top moves down by the same 2, so the
	// bottom edge stays at ypos + 16 and the item vanishes from the top.
	for (int frame = 0, height = 16; height >= 0 && !_quitFlag; height -= 2, ++frame) {
		restoreRect1(xpos, ypos);
		_screen->setNewShapeHeight(shape, height);
		_screen->drawShape(0, shape, xpos, ypos + 2 * frame, 0, 0);
		_screen->updateScreen();
		waitTicks(1);
	}
	restoreRect1(xpos, ypos);
	_screen->setNewShapeHeight(shape);
	destroyMouseItem();
	_screen->showMouse();
}

} // End of namespace Kyra
