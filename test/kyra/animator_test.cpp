// Anim objects: the draw queue, saving and restoring backgrounds, drawing behind the
// mask's layers, the changed rectangles that reach the screen, and the column shuffle.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra/sprites.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using KyraTest::Bytes;

class AnimatorTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		writeGame(KyraTest::floppyEdition());
		_vm = makeEngine();
		_vm->res_loadResources(0);
		_vm->startup();
		_screen = _vm->screen();
		_vm->_drawQueue = nullptr;
		for (int i = 0; i < Kyra::KyraEngine::kNumAnimObjects; ++i) {
			_vm->_animStates[i].active = 0;
			_vm->_animStates[i].nextAnimObject = nullptr;
		}
	}
	uint8_t &px(int page, int x, int y) { return _screen->getPagePtr(page)[y * 320 + x]; }

	Kyra::KyraEngine *_vm = nullptr;
	Kyra::Screen *_screen = nullptr;
};

TEST_F(AnimatorTest, QueueOrder) {
	Kyra::AnimObject *a = &_vm->_animStates[5], *b = &_vm->_animStates[6], *c = &_vm->_animStates[7];
	a->drawY = 50;
	b->drawY = 50;
	c->drawY = 10;
	Kyra::AnimObject *q = _vm->objectQueue(nullptr, a);
	q = _vm->objectQueue(q, b);
	EXPECT_EQ(q, b) << "a later object of equal drawY goes in front";
	q = _vm->objectQueue(q, c);
	EXPECT_EQ(q, c);
	EXPECT_EQ(c->nextAnimObject, b);
	EXPECT_EQ(b->nextAnimObject, a);
	q = _vm->objectRemoveQueue(q, b);
	EXPECT_EQ(c->nextAnimObject, a);
	q = _vm->objectRemoveQueue(q, c);
	EXPECT_EQ(q, a) << "removing the head leaves the next one";
	EXPECT_EQ(_vm->objectRemoveQueue(q, a), nullptr);
}

TEST_F(AnimatorTest, BackgroundsAreKeptOnTheRoom) {
	Kyra::AnimObject *obj = &_vm->_animStates[16];
	for (int x = 0; x < 320; ++x)
		px(2, x, 20) = (uint8_t)(x & 0xFF);
	_screen->_currentPage = 2;
	obj->x1 = -5;
	obj->y1 = 20;
	_vm->preserveOrRestoreBackground(obj, false);
	EXPECT_EQ(obj->background[0], 0) << "saved from x 0";
	EXPECT_EQ(obj->background[23], 23);
	obj->x1 = 310;
	_vm->preserveOrRestoreBackground(obj, false);
	EXPECT_EQ(obj->background[0], (uint8_t)(319 - 24)) << "moved left to 319 - w";
	// A block taller than the room is saved from row 0, within its buffer.
	obj->height = 300;
	obj->y1 = -40;
	_vm->preserveOrRestoreBackground(obj, false);
	_vm->preserveOrRestoreBackground(obj, true);
}

TEST_F(AnimatorTest, ItemsAreDrawnAndTheirRectangleReachesTheScreen) {
	Kyra::Room &room = _vm->_roomTable[5];
	room.itemsTable[0] = 21;
	room.itemsXPos[0] = 100;
	room.itemsYPos[0] = 90;
	memset(_screen->getPagePtr(2), 3, 64000); // the room picture
	memset(_screen->getPagePtr(0), 0, 64000);
	_vm->animAddGameItem(0, 5);
	_vm->updateAllObjectShapes();
	const Kyra::AnimObject &obj = _vm->_animStates[16];
	EXPECT_EQ(obj.x1, 92);
	EXPECT_EQ(obj.y1, 74);
	// Item 21's shape is the block at (16, 16) of ITEMS.CPS.
	const Bytes items = KyraTest::patternImage(40);
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 16; ++x)
			ASSERT_EQ(px(0, 92 + x, 74 + y), items[(16 + y) * 320 + 16 + x] ? items[(16 + y) * 320 + 16 + x] : 3) << x << "," << y;
	EXPECT_EQ(_system.screen[74 * 320 + 93], px(0, 93, 74)) << "the screen was updated";

	// Removing it restores the room picture under it.
	_vm->animRemoveGameItem(0);
	EXPECT_EQ(px(2, 95, 80), 3);
	EXPECT_EQ(px(0, 95, 80), 3);
	EXPECT_EQ(_vm->_drawQueue, nullptr);
	EXPECT_EQ(obj.active, 0);
}

TEST_F(AnimatorTest, ChangedRectanglesAreCutToTheRoom) {
	Kyra::AnimObject *obj = &_vm->_animStates[16];
	obj->active = 1;
	obj->refreshFlag = 1;
	obj->x1 = 300;
	obj->y1 = 40;
	obj->width = 3;
	obj->height = 16;
	obj->width2 = obj->height2 = 0;
	_vm->_drawQueue = obj;
	memset(_screen->getPagePtr(2), 9, 64000);
	memset(_screen->getPagePtr(0), 0, 64000);
	_vm->copyChangedObjectsForward(0);
	EXPECT_EQ(px(0, 298, 40), 0);
	EXPECT_EQ(px(0, 299, 40), 9) << "copied from x 299";
	EXPECT_EQ(px(0, 311, 40), 9);
	EXPECT_EQ(px(0, 312, 40), 0) << "13 pixels wide";
	EXPECT_EQ(obj->refreshFlag, 0);
}

TEST_F(AnimatorTest, LayersHideTheObjectBehindTheRoom) {
	// The mask: layer 5 on the right half. The item stands on a row of layer 2.
	memset(_screen->getPagePtr(5), 1, 64000);
	for (int y = 0; y < 200; ++y)
		memset(_screen->getPagePtr(5) + y * 320 + 100, 5, 220);
	_vm->sprites()->_drawLayerTable[2] = 50;
	_vm->_roomTable[5].itemsTable[0] = 0;
	_vm->_roomTable[5].itemsXPos[0] = 100;
	_vm->_roomTable[5].itemsYPos[0] = 90;
	memset(_screen->getPagePtr(2), 0, 64000);
	memset(_screen->getPagePtr(3), 77, 64000);
	_screen->setShapePages(5, 3);
	_vm->animAddGameItem(0, 5);
	_vm->_animStates[16].flags = 0x800;
	_vm->updateAllObjectShapes();
	const Bytes items = KyraTest::patternImage(40);
	EXPECT_EQ(px(0, 93, 80), items[(80 - 74) * 320 + 1]);
	EXPECT_EQ(px(0, 100, 80), (items[6 * 320 + 8] ? 77 : 0)) << "behind layer 5 the room picture shows";
}

// The main loop's waits put back and draw every object again at each pass: an item that
// stands still is drawn from what lies under it then, whatever changed there since.
TEST_F(AnimatorTest, AStandingItemIsDrawnAgainFromWhatLiesUnderIt) {
	const Bytes items = KyraTest::patternImage(40);
	uint8_t *mask = _screen->getPagePtr(5), *behind = _screen->getPagePtr(3);
	const Kyra::AnimObject &obj = _vm->_animStates[16];
	struct Change {
		const char *what;
		std::function<void()> apply;
	};
	// Pages are written through the screen, which counts the writes: a page pointer is taken
	// for each write.
	const std::vector<uint8_t> block(24 * 16, 201);
	const Change changes[] = {
	    {"nothing", [] {}},
	    {"the picture behind the mask", [&] { memset(_screen->getPagePtr(3), 88, 64000); }},
	    {"the picture behind the mask, filled", [&] { _screen->fillRect(0, 0, 319, 199, 88, 3); }},
	    {"the mask", [&] { memset(_screen->getPagePtr(5), 1, 64000); }},
	    {"the mask, filled", [&] { _screen->fillRect(0, 0, 319, 199, 1, 5); }},
	    {"the room picture under the item",
	     [&] {
		     for (int y = 0; y < 16; ++y)
			     memset(&px(2, obj.x1, obj.y1 + y), 200, 24);
	     }},
	    {"the room picture, filled", [&] { _screen->fillRect(obj.x1, obj.y1, obj.x1 + 23, obj.y1 + 15, 200, 2); }},
	    {"the room picture, copied over", [&] { _screen->copyRegion(0, 0, obj.x1, obj.y1, 24, 16, 3, 2); }},
	    {"the room picture, a block", [&] { _screen->copyBlockToPage(2, obj.x1, obj.y1, 24, 16, block.data()); }},
	    {"the room picture, a pixel", [&] { _screen->setPagePixel(2, obj.x1 + 1, obj.y1 + 1, 200); }},
	    // The corners of what the pass covers: the block's last pixel, beside the shape, and the
	    // mask under the shape's last column.
	    {"the room picture, the block's last pixel", [&] { _screen->setPagePixel(2, obj.x1 + 23, obj.y1 + 15, 200); }},
	    {"the room picture, the block's first pixel", [&] { _screen->setPagePixel(2, obj.x1, obj.y1, 200); }},
	    {"the mask, under the shape's last column", [&] { _screen->setPagePixel(5, obj.x1 + 15, obj.y1 + 14, 1); }},
	    {"the saved background", [&] { memset(obj.background, 55, obj.rectSize); }},
	};
	for (const Change &c : changes) {
		SCOPED_TRACE(c.what);
		memset(mask, 1, 64000);
		for (int y = 0; y < 200; ++y)
			memset(mask + y * 320 + 100, 5, 220);
		_vm->sprites()->_drawLayerTable[2] = 50;
		_vm->_roomTable[5].itemsTable[0] = 0;
		_vm->_roomTable[5].itemsXPos[0] = 100;
		_vm->_roomTable[5].itemsYPos[0] = 90;
		memset(_screen->getPagePtr(2), 0, 64000);
		memset(behind, 77, 64000);
		_screen->setShapePages(5, 3);
		_vm->animAddGameItem(0, 5);
		_vm->_animStates[16].flags = 0x800;
		for (int pass = 0; pass < 4; ++pass)
			_vm->updateAllObjectShapes();
		c.apply();
		_vm->updateAllObjectShapes();
		ASSERT_EQ(obj.x1, 92);
		ASSERT_EQ(obj.y1, 74);
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 24; ++x) {
				const uint8_t s = x < 16 ? items[y * 320 + x] : 0;
				const int at = (obj.y1 + y) * 320 + obj.x1 + x;
				const uint8_t want = !s ? obj.background[y * 24 + x] : (mask[at] & 7) > 2 ? behind[at] : s;
				ASSERT_EQ(px(2, obj.x1 + x, obj.y1 + y), want) << x << "," << y;
			}
	}
}

// An object that asks to be drawn again is drawn by one pass, and a second finds that a pass
// from there changes nothing; the passes after draw nothing until the next change.
TEST_F(AnimatorTest, AChangeIsDrawnOnceAndConfirmedOnce) {
	_vm->_roomTable[5].itemsTable[0] = 0;
	_vm->_roomTable[5].itemsXPos[0] = 100;
	_vm->_roomTable[5].itemsYPos[0] = 90;
	_screen->setShapePages(5, 3);
	_vm->animAddGameItem(0, 5);
	_vm->_animStates[16].flags = 0x800;
	for (int pass = 0; pass < 4; ++pass)
		_vm->updateAllObjectShapes();
	Kyra::AnimObject &obj = _vm->_animStates[16];
	obj.refreshFlag = 1;
	obj.bkgdChangeFlag = 1;
	std::vector<bool> drew;
	for (int pass = 0; pass < 5; ++pass) {
		const uint64_t before = _screen->pageWrites(_screen->pageForReading(2));
		_vm->updateAllObjectShapes();
		drew.push_back(_screen->pageWrites(_screen->pageForReading(2)) != before);
	}
	EXPECT_EQ(drew, (std::vector<bool>{true, true, false, false, false}));
	EXPECT_EQ(obj.refreshFlag, 0);
}

TEST_F(AnimatorTest, ColumnShuffleMovesWholeColumns) {
	uint8_t *page = _screen->getPagePtr(4);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			page[y * 320 + x] = (uint8_t)(x / 8);
	Bytes before(page, page + 64000);
	_vm->copyBackgroundBlock(0, 4, 1);
	EXPECT_TRUE(std::equal(before.begin(), before.end(), page)) << "ref 0 does nothing";
	_vm->copyBackgroundBlock2(2);
	std::vector<int> columns;
	for (int c = 1; c <= 38; ++c)
		columns.push_back(page[8 * 320 + c * 8]);
	std::vector<int> sorted = columns;
	std::sort(sorted.begin(), sorted.end());
	for (int c = 1; c <= 38; ++c)
		EXPECT_EQ(sorted[c - 1], c) << "the 38 columns are a shuffle of themselves";
	EXPECT_EQ(page[0], 0);
	EXPECT_EQ(page[150 * 320 + 100], 100 / 8) << "rows below 144 stay";
}

TEST_F(AnimatorTest, CharactersFollowTheirRecords) {
	Kyra::Character &player = _vm->_characterList[0];
	player.x1 = 150;
	player.y1 = 100;
	player.facing = 2;
	player.currentAnimFrame = 7;
	_vm->animRefreshNPC(0);
	const Kyra::AnimObject &obj = _vm->_animStates[0];
	EXPECT_EQ(obj.drawY, 100);
	EXPECT_EQ(obj.flags & 1, 1u) << "facing 2 mirrors";
	EXPECT_EQ(obj.x1, 150 - 12);
	EXPECT_EQ(obj.y1, 100 - 46);
	EXPECT_EQ(obj.shape, _vm->shapeByNumber(7));
	EXPECT_EQ(_vm->_drawQueue, &obj);
	// A frame without a shape-table row shows nothing.
	player.currentAnimFrame = 5000;
	testing::internal::CaptureStderr();
	_vm->animRefreshNPC(0);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(obj.shape, nullptr);
	_vm->animRefreshNPC(9);
	EXPECT_EQ(_vm->scaleAt(-50), _vm->_scaleTable[0]);
	EXPECT_EQ(_vm->scaleAt(500), _vm->_scaleTable[144]);
}

} // End of anonymous namespace
