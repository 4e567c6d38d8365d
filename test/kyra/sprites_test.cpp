// The room's DAT file and its animation scripts: exits, walk limits, layers, the header
// rules, the script commands in 16 ms units, and damaged files.
#include "kyra/sprites.h"

#include "kyra/screen.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

namespace {

using KyraTest::Bytes;
using KyraTest::DatAnimation;
using KyraTest::DatFile;

// Builds small room files with the fixture's writer, loads them into a real engine and compares
// the state of Sprites, the exits and the object slots with values worked out by hand. A test
// fills in a DatFile, passes it to load() and, for scripts, steps the animations with
// updateSceneAnims() while moving the fake clock itself. Damaged files go straight to loadDAT(),
// which is expected to end the process.
class SpritesTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		writeGame(KyraTest::floppyEdition());
		_vm = makeEngine();
		_sprites = _vm->sprites();
	}
	// Rewrites the same file on each call, so a test can load a changed room into the same engine.
	// loadDAT() has to come first because setupSceneAnims() works on the animations it has read.
	void load(const DatFile &dat) {
		KyraTest::writeFile(_game.file("ROOM.DAT"), dat.build());
		_sprites->loadDAT("ROOM.DAT", _exits);
		_sprites->setupSceneAnims();
	}
	Kyra::KyraEngine *_vm = nullptr;
	Kyra::Sprites *_sprites = nullptr;
	Kyra::SceneExits _exits;
};

TEST_F(SpritesTest, HeaderExitsLimitsAndLayers) {
	DatFile dat;
	dat.layers[2] = 60;
	dat.layers[5] = 100;
	// One is added to the whole word before it is split: 0x9087 becomes 0x9088, north 0x88 and
	// south 0x90. With 0x90FF below, the carry reaches the high byte and gives 0x00 and 0x91.
	dat.walkLimits = 0x9087;
	dat.exits[0][0] = 163;
	dat.exits[0][1] = 21;
	dat.exits[3][0] = 7;
	dat.exits[3][1] = 90;
	load(dat);
	// Exit x is rounded down to a multiple of 4 (163 to 160, 7 to 4) and y to an even number (21
	// to 20, while 90 stays).
	EXPECT_EQ(_exits.northXPos, 160);
	EXPECT_EQ(_exits.northYPos, 20);
	EXPECT_EQ(_exits.westXPos, 4);
	EXPECT_EQ(_exits.westYPos, 90);
	EXPECT_EQ(_vm->_northBoundary, 0x88);
	EXPECT_EQ(_vm->_southBoundary, 0x90);
	EXPECT_EQ(_vm->screen()->_workPalette[684], 5);
	EXPECT_EQ(_sprites->getDrawLayer(10), 1);
	// A y equal to a layer's limit already belongs to that layer; below 60 the result falls back
	// to 1.
	EXPECT_EQ(_sprites->getDrawLayer(60), 2);
	EXPECT_EQ(_sprites->getDrawLayer(150), 5);
	dat.walkLimits = 0x90FF;
	load(dat);
	EXPECT_EQ(_vm->_northBoundary, 0x00);
	EXPECT_EQ(_vm->_southBoundary, 0x91);
}

TEST_F(SpritesTest, DrawYTakesTheWalkLimitWordWhenGreater) {
	DatFile dat;
	DatAnimation a;
	a.drawY = 0x30;
	dat.animations.push_back(a);
	dat.walkLimits = 0x0040;
	load(dat);
	EXPECT_EQ(_sprites->_anims[0].drawY, 0x40);
	// Taken as a signed 16-bit number, 0x8840 is below zero and so loses to 0x30.
	dat.walkLimits = 0x8840;
	load(dat);
	EXPECT_EQ(_sprites->_anims[0].drawY, 0x30) << "a negative word leaves drawY";
	EXPECT_NE(_sprites->_anims[0].background, nullptr);
}

TEST_F(SpritesTest, ScriptCommands) {
	DatFile dat;
	DatAnimation a;
	a.x = 10;
	// x += 5 four times (a loop of count 3), wait 2 units, then stop slot 12 (nothing).
	a.commands = {0xFF8E, 3, 0xFF92, 5, 0xFF8F, 0xFF8A, 2, 0xFF96, 12, 0xFF8C, 0xFF93, 7};
	DatAnimation b;
	b.commands = {0xFF90, 3, 0xFF8C, 0xFF97, 42, 0xFF8B};
	DatAnimation c;
	c.commands = {};
	dat.animations = {a, b, c};
	load(dat);
	_sprites->updateSceneAnims();
	const Kyra::Sprite &sa = _sprites->_anims[0];
	EXPECT_EQ(sa.x, 30) << "count 3 runs the body four times";
	// Two units of 16 ms each make 32 ms.
	EXPECT_EQ(sa.nextRun, _system.millis + 32);
	EXPECT_EQ(sa.y, 0) << "the step ended at the wait";
	EXPECT_EQ(_sprites->_anims[1].sprite, 3);
	EXPECT_EQ(_vm->_animStates[6].refreshFlag, 1) << "slot 1 drives object 6";
	EXPECT_EQ(_sprites->_anims[2].play, 0) << "a script that ends at once stops";
	// Not due yet: nothing moves.
	_sprites->updateSceneAnims();
	EXPECT_EQ(sa.y, 0);
	EXPECT_EQ(_sprites->_anims[1].x, 42) << "slot 1 had no wait";
	_system.advanceMillis(32);
	_sprites->updateSceneAnims();
	EXPECT_EQ(sa.y, 7);
	EXPECT_EQ(sa.play, 0) << "its end marker stops it";
}

TEST_F(SpritesTest, ShapeListsAndScenes) {
	DatFile dat;
	dat.withShapeList = true;
	// The first number is the shape's slot; 60 lies past the 50 slots and must not be stored.
	dat.shapes = {{0, 0, 0, 2, 16}, {49, 2, 16, 1, 8}, {60, 0, 0, 1, 1}};
	load(dat);
	_vm->screen()->setAnimBlockPtr(3750);
	memset(_vm->screen()->getPagePtr(3), 9, 64000);
	testing::internal::CaptureStderr();
	_sprites->loadSceneShapes();
	testing::internal::GetCapturedStderr();
	EXPECT_NE(_sprites->_sceneShapes[0], nullptr);
	EXPECT_NE(_sprites->_sceneShapes[49], nullptr);
	// Sprite numbers past the 50 shapes show nothing.
	_sprites->refreshSceneAnimObject(0, 200, 5, 5, false, false);
	EXPECT_EQ(_vm->_animStates[5].shape, nullptr);
	_sprites->refreshSceneAnimObject(0, 49, 5, 5, true, true);
	EXPECT_EQ(_vm->_animStates[5].shape, _sprites->_sceneShapes[49]);
	EXPECT_EQ(_vm->_animStates[5].flags & 0x201, 0x201u);

	// The shapes of the previous room must go even when the new list has none to replace them.
	DatFile empty;
	empty.withShapeList = true;
	load(empty);
	_sprites->loadSceneShapes();
	EXPECT_EQ(_sprites->_sceneShapes[0], nullptr);
}

TEST_F(SpritesTest, DamagedFiles) {
	struct Case {
		const char *what;
		Bytes file;
		const char *message;
	};
	DatFile good;
	DatAnimation a;
	a.commands = {0xFF8A, 1};
	good.animations = {a};
	Bytes extra = good.build();
	// The message counts 13 because this byte comes on top of the 12 that an intact file has
	// there.
	extra.push_back(0);
	Bytes bigL = good.build();
	// Low byte first, these two bytes make a section length of 0x7FFF, or 32767, far more than the
	// file holds.
	bigL[107] = 0xFF;
	bigL[108] = 0x7F;
	const Case cases[] = {
		{"too short", Bytes(100, 0), "is too short"},
		{"bytes after the exits", extra, "13 bytes follow"},
		{"command section past the file", bigL, "passes the"},
	};
	for (const Case &c : cases) {
		KyraTest::writeFile(_game.file("BAD.DAT"), c.file);
		// The load runs in a child process, so its exit leaves this engine usable for the next
		// case.
		EXPECT_EXIT(_sprites->loadDAT("BAD.DAT", _exits), testing::ExitedWithCode(1), c.message) << c.what;
	}
	// A script shorter than its header is left out; operands past the script end it.
	DatFile cut;
	DatAnimation b;
	// The add-to-x command lacks its operand, so x must stay 0 and the slot must stop.
	b.commands = {0xFF92};
	cut.animations = {b};
	load(cut);
	_sprites->updateSceneAnims();
	EXPECT_EQ(_sprites->_anims[0].play, 0);
	EXPECT_EQ(_sprites->_anims[0].x, 0);
}

} // End of anonymous namespace
