// Entering rooms on a built game: room 5 at start-up with its picture and two moving
// scene animations, the edge bands of missing exits, the entry point rules, a script's
// room change and the mask regions.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra/resource.h"
#include "kyra/sprites.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

namespace {

using KyraTest::Bytes;

class SceneTest : public KyraTest::EngineFixture {
protected:
	bool masked(Kyra::KyraEngine *vm, int x, int y) { return (vm->screen()->getPagePtr(5)[y * 320 + x] & 0x80) != 0; }
};

TEST_F(SceneTest, StartUpEntersRoomFive) {
	for (const KyraTest::EditionFolder &edition : {KyraTest::floppyEdition(), KyraTest::cdEdition()}) {
		Kyra::KyraEngine *vm = startGame(edition);
		EXPECT_EQ(vm->_currentRoom, 5);
		EXPECT_EQ(vm->_currentCharacter->sceneId, 5);
		// The player stands at the entry point of its facing (3: the north exit point).
		EXPECT_EQ(vm->_currentCharacter->y1, 0x30) << "raised to the north boundary";
		// FOREST.CPS shows in the room area of the screen where no object stands.
		const Bytes room = KyraTest::patternImage(100);
		EXPECT_EQ(_system.screen[100 * 320 + 300], room[100 * 320 + 300]);
		if (edition.features & KyraTest::kCD) {
			EXPECT_TRUE(vm->resource()->isInPakList("FOREST.VRM"));
		}
		// The two scene animations move: slot 0 right, slot 1 down, every 5 units.
		Kyra::Sprites *sprites = vm->sprites();
		const int x0 = sprites->_anims[0].x, y1 = sprites->_anims[1].y;
		for (int i = 0; i < 30; ++i)
			vm->delay(20);
		EXPECT_GT(sprites->_anims[0].x, x0 + 4);
		EXPECT_GT(sprites->_anims[1].y, y1 + 4);
		EXPECT_EQ(vm->_animStates[5].x1, sprites->_anims[0].x);
		EXPECT_EQ(vm->_animStates[5].active, 1);
		_engine.reset();
		_system.reset();
		Common::File::resetDefaultDirectories();
	}
}

TEST_F(SceneTest, EdgesWithoutExitsAreBlocked) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	// Room 5 has exits east and west only.
	EXPECT_TRUE(masked(vm, 100, 0x30 + 2));
	EXPECT_FALSE(masked(vm, 100, 0x30 + 3));
	EXPECT_TRUE(masked(vm, 100, 135));
	EXPECT_TRUE(masked(vm, 100, 142));
	EXPECT_FALSE(masked(vm, 100, 143));
	EXPECT_FALSE(masked(vm, 315, 100));
	EXPECT_FALSE(masked(vm, 2, 100));
	vm->blockOutRegion(300, 190, 100, 100);
	EXPECT_TRUE(masked(vm, 319, 199));
	vm->blockInRegion(-50, -50, 400, 400);
	EXPECT_FALSE(masked(vm, 100, 0));
	EXPECT_FALSE(masked(vm, 319, 199));
}

TEST_F(SceneTest, EntryPoints) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	struct Case {
		int facing;
		int walkIn;
		int16 wantX, wantY;
	};
	// Exits: east (300, 100), south (160, 120), north and west (0, 0); boundaries 0x30, 0x8C.
	const Case cases[] = {
		{2, 0, 16, 0x30},    // the west point: x 12 or less becomes 16, y raised to the boundary
		{0, 0, 160, 120},    // the south point
		{6, 0, 300, 100},    // the east point
		{6, 1, 336, 100},    // walking in from off screen (the walk itself comes later)
	};
	for (const Case &c : cases) {
		vm->_specialEnterX = vm->_specialEnterY = -1;
		vm->initSceneData(c.facing, c.walkIn, 1);
		EXPECT_EQ(vm->_currentCharacter->x1, c.wantX) << c.facing;
		EXPECT_EQ(vm->_currentCharacter->y1, c.wantY) << c.facing;
	}
	vm->_sceneExits.southYPos = 0x8B;
	vm->initSceneData(0, 0, 1);
	EXPECT_EQ(vm->_currentCharacter->y1, 0x8C - 4) << "at the south boundary - 2 or more: 4 above it";
	vm->_specialEnterX = 101;
	vm->_specialEnterY = 77;
	vm->initSceneData(0, 0, 1);
	EXPECT_EQ(vm->_currentCharacter->x1, 100);
	EXPECT_EQ(vm->_currentCharacter->y1, 76);
	EXPECT_EQ(vm->_specialEnterX, -1);
}

TEST_F(SceneTest, RoomChangesAndTranscendence) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	vm->enterNewScene(4, 2, 0, 0, 0);
	EXPECT_EQ(vm->_currentRoom, 4);
	EXPECT_EQ(_system.screen[100 * 320 + 300], KyraTest::patternImage(120)[100 * 320 + 300]) << "GEMCUT.CPS";
	vm->_currentCharacter->x1 = 120;
	vm->_currentCharacter->y1 = 90;
	const int updates = _system.updateCount;
	vm->transcendScenes(4, 1);
	EXPECT_EQ(vm->_currentCharacter->x1, 120) << "the player keeps its place";
	EXPECT_EQ(vm->_currentCharacter->y1, 90);
	EXPECT_GT(_system.updateCount - updates, 100) << "the dissolve shows the room row by row";
	EXPECT_EQ(_system.screen[100 * 320 + 300], KyraTest::patternImage(100)[100 * 320 + 300]) << "FOREST.CPS now";
	testing::internal::CaptureStderr();
	vm->enterNewScene(500, 0, 0, 0, 0);
	vm->transcendScenes(4, 9);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(vm->_currentRoom, 4);
}

// A room's script runs before the room's object list is built: until then the old room's
// animations, whose backgrounds and shapes are gone, draw and restore nothing.
TEST_F(SceneTest, TheOldRoomsAnimationsRestNothingBeforeTheNewListIsBuilt) {
	Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
	Kyra::Sprites *sprites = vm->sprites();
	ASSERT_TRUE(sprites->_sceneAnimObjects[0].active);
	ASSERT_NE(nullptr, sprites->_sceneAnimObjects[0].background);
	Kyra::SceneExits exits;
	sprites->loadDAT("GEMCUT.DAT", exits);
	for (int i = 0; i < Kyra::Sprites::kNumSlots; ++i) {
		EXPECT_FALSE(sprites->_sceneAnimObjects[i].active) << i;
		EXPECT_EQ(nullptr, sprites->_sceneAnimObjects[i].background) << i;
	}
	// What a script's drawing function does meanwhile.
	vm->restoreAllObjectBackground();
	vm->updateAllObjectShapes();
	vm->enterNewScene(4, 2, 0, 0, 0);
	EXPECT_EQ(vm->_currentRoom, 4);
}

} // End of anonymous namespace

namespace {

// The new room's picture stays whole where the player stood in the old one, where he
// stands now, under its animations and under an item lying there: once every object is
// taken away, page 2 shows the picture alone.
TEST_F(SceneTest, EnteringARoomKeepsItsPicture) {
	for (bool withItem : {false, true}) {
		SCOPED_TRACE(withItem ? "an item in the room" : "no item");
		Kyra::KyraEngine *vm = startGame(KyraTest::floppyEdition());
		Kyra::Character *p = vm->_currentCharacter;
		p->x1 = p->x2 = 200;
		p->y1 = p->y2 = 100;
		vm->updateAllObjectShapes();
		if (withItem) {
			Kyra::Room &next = vm->_roomTable[6];
			next.itemsTable[0] = 1;
			next.itemsXPos[0] = 60;
			next.itemsYPos[0] = 120;
		}
		vm->_specialEnterX = 100;
		vm->_specialEnterY = 100;
		vm->enterNewScene(6, 2, 0, 0, 1);
		vm->restoreAllObjectBackground();
		const Bytes room = KyraTest::patternImage(120);
		int stale = 0;
		for (int y = 8; y < 136; ++y)
			for (int x = 8; x < 312; ++x)
				stale += vm->screen()->getPagePtr(2)[y * 320 + x] != room[y * 320 + x];
		EXPECT_EQ(0, stale);
		_engine.reset();
	}
}

} // End of anonymous namespace
