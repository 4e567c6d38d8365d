// The game data tables, the logic's accessors, Joe, persons, inventory and room change,
// over a small synthetic world.
#include "queen/logic.h"

#include "queen/bankman.h"
#include "queen/command.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/resource.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

class QueenWorld : public ::testing::Test {
protected:
	void SetUp() override { make(smallWorld()); }
	void make(const World &w, const char *version = "CEM10") {
		harness.reset();
		folder.reset(new GameFolder(smallWorldEntries(w, version), version));
		harness.reset(new EngineHarness(folder->dir.path()));
	}
	Queen::QueenEngine *vm() { return harness->engine; }
	Queen::Logic *logic() { return vm()->logic(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenWorld, TablesLoad) {
	Queen::Logic *l = logic();
	EXPECT_EQ(3, l->numRooms());
	EXPECT_EQ(6, l->numObjects());
	EXPECT_EQ(6, l->numNames());
	EXPECT_EQ(4, l->numGraphics());
	EXPECT_EQ(4, l->itemDataCount());
	EXPECT_EQ(1, l->walkOffCount());
	EXPECT_EQ(2, l->furnitureCount());
	EXPECT_EQ(1, l->actorCount());
	// a table of N rooms has N + 2 entries and ends at the object count
	EXPECT_EQ(0, l->roomData(0));
	EXPECT_EQ(3, l->roomData(2));
	EXPECT_EQ(6, l->roomData(4));
	// the first room is the start object's
	EXPECT_EQ(1, l->currentRoom());
	EXPECT_EQ(0, l->entryObj());
	EXPECT_EQ(7, l->roomSfx(2));
	// record 0 of every table is all zeros
	EXPECT_EQ(0, l->objectData(0)->name);
	EXPECT_EQ(0, l->objectData(0)->image);
	EXPECT_EQ(-4, l->objectData(3)->image);
	EXPECT_EQ(150, l->graphicData(2)->x);
	EXPECT_EQ(-6, l->objectData(6)->name);
	// the command tables: count 0 still holds one record
	EXPECT_EQ(0, vm()->command()->numCmdList());
	EXPECT_EQ(0, vm()->command()->numCmdGameState());
	// the grid
	EXPECT_EQ(2, vm()->grid()->areaMax(1));
	EXPECT_EQ(3, vm()->grid()->objMax(1));
	EXPECT_EQ(639, vm()->grid()->area(1, 1)->box.x2);
	EXPECT_EQ(50, vm()->grid()->area(1, 1)->topScaleFactor);
	EXPECT_EQ(100, vm()->grid()->area(1, 1)->bottomScaleFactor);
	EXPECT_EQ(175, vm()->grid()->objectBox(4).y2);
}

TEST_F(QueenWorld, Texts) {
	Queen::Logic *l = logic();
	EXPECT_STREQ("ROOMB", l->roomName(2));
	EXPECT_STREQ("clock", l->objectName(5));
	EXPECT_STREQ("A box", l->objectTextualDescription(6));
	EXPECT_STREQ("", l->verbName(Queen::VERB_NONE));
	EXPECT_STREQ("Open", l->verbName(Queen::VERB_OPEN));
	EXPECT_STREQ("to", l->verbName(Queen::VERB_SCROLL_DOWN));
	EXPECT_STREQ("Response 40", l->joeResponse(40));
	EXPECT_STREQ("GUARD", l->actorName(1));
	EXPECT_STREQ("guard.act", l->actorFile(1));
}

TEST_F(QueenWorld, AccessorsGuardTheirRanges) {
	EXPECT_DEATH(logic()->objectData(7), "index >= 0 && index <= _numObjects");
	EXPECT_DEATH(logic()->currentRoom(4), "room >= 1 && room <= _numRooms");
	// Picture numbers come from the game's tables, furniture among them: a message, not an assertion.
	EXPECT_DEATH(logic()->graphicData(99), "Picture 99 is not among the 4 of the game's table");
}

// Game-state slots come from the data files: one past the table reads 0 and keeps nothing.
TEST_F(QueenWorld, GameStateSlotsOutsideTheTable) {
	for (int slot : { -1, 211, 32767 }) {
		logic()->gameState(slot, 5);
		EXPECT_EQ(0, logic()->gameState(slot)) << slot;
	}
	logic()->gameState(210, 9);
	EXPECT_EQ(9, logic()->gameState(210));
	EXPECT_EQ(0, logic()->gameState(0));
}

TEST_F(QueenWorld, PersonRecordWithoutFileUsesTheRoomBank) {
	World w = smallWorld();
	w.actors[0][9] = 0;  // no animation
	w.actors[0][10] = 10; // bank 10 ...
	w.actors[0][11] = 0;  // ... but no file
	make(w);
	EXPECT_EQ(15, logic()->actorData(1)->bankNum);
}

TEST_F(QueenWorld, DemoDataHasNoRoomSoundTable) {
	World w = smallWorld();
	std::map<std::string, std::string> e = smallWorldEntries(w, "PE100");
	std::string jas = makeJas(w, "PE100", true);
	// the demo's version text sits at 72,104
	jas.resize(72104);
	jas += "PE100";
	jas += '\0';
	e["QUEEN.JAS"] = jas;
	harness.reset();
	folder.reset(new GameFolder(e, "PE100"));
	harness.reset(new EngineHarness(folder->dir.path()));
	EXPECT_TRUE(vm()->resource()->isDemo());
	EXPECT_EQ(4, logic()->itemDataCount());
	EXPECT_EQ(0, logic()->roomSfx(2));
}

TEST_F(QueenWorld, JasCountsPastItsSize) {
	harness.reset(); // its folder would be searched first
	World w = smallWorld();
	w.numObjectsOverride = 30000;
	std::map<std::string, std::string> e = smallWorldEntries(w, "CEM10");
	GameFolder bad(e);
	EXPECT_EXIT({ EngineHarness h(bad.dir.path()); }, ::testing::ExitedWithCode(1),
	            "QUEEN.JAS.*is too short for the tables it announces");
}

TEST_F(QueenWorld, JasTooManyAreas) {
	harness.reset(); // its folder would be searched first
	World w = smallWorld();
	for (int i = 0; i < 11; ++i)
		w.rooms[2].areas.push_back({ 0, 0, 0, 10, 10, 100, 100, 0 });
	GameFolder bad(smallWorldEntries(w, "CEM10"));
	EXPECT_EXIT({ EngineHarness h(bad.dir.path()); }, ::testing::ExitedWithCode(1), "j < MAX_AREAS_NUMBER");
}

namespace logic_test {

struct Refused {};
void throwRefused() {
	throw Refused();
}

} // End of namespace logic_test

// Refused tables, where error() does not end the process (the fuzz targets): the engine
// still frees what was read before the message, the file buffer too (the leak checker of
// the sanitizer build fails this test otherwise). Cases: refused inside the area reader,
// and after every table was read.
TEST_F(QueenWorld, RefusedTablesFreeWhatTheyRead) {
	harness.reset(); // its folder would be searched first
	World tooManyAreas = smallWorld();
	for (int i = 0; i < 11; ++i)
		tooManyAreas.rooms[2].areas.push_back({ 0, 0, 0, 10, 10, 100, 100, 0 });
	World badRoomTable = smallWorld();
	badRoomTable.roomData = { 0, 3, 9, 6 };
	for (const World &w : { tooManyAreas, badRoomTable }) {
		GameFolder bad(smallWorldEntries(w, "CEM10"));
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", bad.dir.path().c_str(), Common::ConfigManager::kTransientDomain);
		GameDetector detector;
		std::unique_ptr<Queen::QueenEngine> engine(new Queen::QueenEngine(&detector, &TestSupport::recordingSystem()));
		Common::setErrorFormatter(nullptr);
		Common::setErrorQuit(logic_test::throwRefused);
		EXPECT_THROW(engine->init(detector), logic_test::Refused);
		Common::setErrorQuit(nullptr);
		engine.reset();
		cm.removeKey("path", Common::ConfigManager::kTransientDomain);
	}
}

TEST_F(QueenWorld, JasRoomTableOutOfRange) {
	harness.reset(); // its folder would be searched first
	World w = smallWorld();
	w.roomData = { 0, 3, 9, 6 };
	GameFolder bad(smallWorldEntries(w, "CEM10"));
	EXPECT_EXIT({ EngineHarness h(bad.dir.path()); }, ::testing::ExitedWithCode(1), "object range of room");
}

TEST_F(QueenWorld, JasVersionMismatchAtTheEndWarns) {
	World w = smallWorld();
	std::map<std::string, std::string> e = smallWorldEntries(w, "CEM10");
	std::string jas = e["QUEEN.JAS"];
	// the copy right after the tables
	const size_t pos = jas.find("CEM10");
	jas[pos] = 'X';
	e["QUEEN.JAS"] = jas;
	harness.reset();
	folder.reset(new GameFolder(e));
	testing::internal::CaptureStderr();
	harness.reset(new EngineHarness(folder->dir.path()));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Unexpected queen.jas file format"));
}

// A name count far past the texts of "QUEEN2.JAS": the names the file lacks are empty,
// with a warning, and the list is sized at once (grown line by line it took seconds).
TEST_F(QueenWorld, JasCountsPastTheTextsWarn) {
	World w = smallWorld();
	w.numNamesOverride = 60000;
	harness.reset();
	folder.reset(new GameFolder(smallWorldEntries(w, "CEM10")));
	testing::internal::CaptureStderr();
	harness.reset(new EngineHarness(folder->dir.path()));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("holds fewer texts"));
	EXPECT_STREQ("door", logic()->objectName(1));
	EXPECT_STREQ("", logic()->objectName(60000));
	// past the count the file gives: empty, not an assertion
	EXPECT_STREQ("", logic()->objectName(60001));
	EXPECT_STREQ("", logic()->objectName(0));
	EXPECT_STREQ("", logic()->objectTextualDescription(65535));
}

// An object naming a picture the table lacks (damaged tables, a save) becomes a plain
// placeholder, with a warning, when its room is shown or left; it used to end on an assertion.
TEST_F(QueenWorld, PicturesPastTheTable) {
	const struct {
		int image;
		const char *warning;
	} cases[] = {
		{-(10 + 99), "hides picture 99"}, // the lamp hides graphic 99 of 4
		{99, "shows picture 99"},         // a picture of the room
		{5099, "shows picture 99"},       // one pasted into its backdrop
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.image);
		World w = smallWorld();
		w.objects[1][7] = (int16)c.image;
		harness.reset();
		folder.reset(new GameFolder(smallWorldEntries(w, "CEM10")));
		harness.reset(new EngineHarness(folder->dir.path()));
		testing::internal::CaptureStderr();
		logic()->start();
		harness->engine->mainLoopStep();
		EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(c.warning));
		EXPECT_EQ(-1, logic()->objectData(2)->image);
	}
}

TEST_F(QueenWorld, GameStateAndWalkOffs) {
	logic()->gameState(5, 42);
	EXPECT_EQ(42, logic()->gameState(5));
	ASSERT_NE(nullptr, logic()->walkOffPointForObject(4));
	EXPECT_EQ(180, logic()->walkOffPointForObject(4)->y);
	EXPECT_EQ(nullptr, logic()->walkOffPointForObject(1));
	EXPECT_EQ(3, logic()->objectForPerson(1));
	EXPECT_EQ(0, logic()->objectForPerson(2));
}

TEST_F(QueenWorld, StartShowsTheFirstRoom) {
	logic()->start();
	EXPECT_EQ(1, logic()->newRoom());
	logic()->entryObj(1);
	vm()->mainLoopStep();
	EXPECT_EQ(0, logic()->newRoom());
	EXPECT_EQ(1, logic()->currentRoom());
	EXPECT_EQ(1, logic()->oldRoom());

	Queen::Display *d = vm()->display();
	EXPECT_EQ(640, d->bdWidth());
	EXPECT_EQ(150, d->bdHeight());
	EXPECT_FALSE(d->fullscreen());

	// Joe stands at the door he came in by, facing away from it
	Queen::BobSlot *joe = vm()->graphics()->bob(0);
	EXPECT_TRUE(joe->active);
	EXPECT_EQ(100, joe->x);
	EXPECT_EQ(140, joe->y);
	EXPECT_EQ(31, joe->frameNum);
	EXPECT_EQ(Queen::DIR_LEFT, logic()->joeFacing());
	// scale from the area under him: 50 at y 100, 100 at y 149
	EXPECT_EQ(50 + (140 - 100) * 100 / 49 * 50 / 100, logic()->joeScale());
	EXPECT_EQ(logic()->joeScale(), joe->scale);

	// furniture: static bob 20 in slot 39, animated bob 5 in slots 40 and 41
	Queen::Graphics *g = vm()->graphics();
	EXPECT_EQ(1, g->numStaticFurniture());
	EXPECT_EQ(1, g->numAnimatedFurniture());
	EXPECT_EQ(2, g->numFurnitureFramesUsed());
	EXPECT_TRUE(g->bob(20)->active);
	EXPECT_EQ(39, g->bob(20)->frameNum);
	EXPECT_TRUE(g->bob(5)->animating);
	EXPECT_EQ(40, g->bob(5)->anim.normal.firstFrame);
	EXPECT_EQ(41, g->bob(5)->anim.normal.lastFrame);
	// the lamp: the next static bob, slot 42
	EXPECT_TRUE(g->bob(21)->active);
	EXPECT_EQ(42, g->bob(21)->frameNum);
	EXPECT_EQ(21, logic()->findBob(2));
	EXPECT_EQ(42, logic()->findFrame(2));
	// the guard: bob 1, its standing frame in slot 32, its animation in 43 and 44
	EXPECT_TRUE(g->bob(1)->active);
	EXPECT_EQ(250, g->bob(1)->x);
	EXPECT_EQ(43, g->personFrames(1));
	EXPECT_TRUE(g->bob(1)->animating);
	EXPECT_EQ(1, logic()->findBob(3));
	EXPECT_EQ(32, logic()->findFrame(3));
	EXPECT_EQ(45, g->numFrames());

	// zones: objects 1..3 then the two areas
	Queen::Grid *grid = vm()->grid();
	EXPECT_EQ(1, grid->findZoneForPos(Queen::GS_ROOM, 100, 100));
	EXPECT_EQ(5, grid->findZoneForPos(Queen::GS_ROOM, 10, 10));
	EXPECT_EQ(2, grid->findAreaForPos(Queen::GS_ROOM, 10, 10));
	EXPECT_EQ(0, grid->findAreaForPos(Queen::GS_ROOM, 100, 100));

	// the panel and the inventory
	EXPECT_EQ(Queen::VERB_OPEN, grid->findVerbUnderCursor(5, 170));
	EXPECT_EQ(1, logic()->findInventoryItem(0));
	EXPECT_EQ(2, logic()->findInventoryItem(1));
	EXPECT_EQ(0, logic()->findInventoryItem(2));
	EXPECT_EQ(0, logic()->findInventoryItem(4));
}

TEST_F(QueenWorld, RoomChangeThroughAnExitWithAWalkOff) {
	logic()->start();
	logic()->entryObj(1);
	vm()->mainLoopStep();
	logic()->entryObj(4);
	logic()->newRoom(2);
	vm()->mainLoopStep();
	EXPECT_EQ(2, logic()->currentRoom());
	EXPECT_EQ(1, logic()->oldRoom());
	EXPECT_EQ(0, logic()->newRoom());
	EXPECT_EQ(200, vm()->display()->bdHeight());
	// Joe appears at the walk-off point (20, 180) and walks to the door
	EXPECT_EQ(40, vm()->graphics()->bob(0)->x);
	EXPECT_EQ(170, vm()->graphics()->bob(0)->y);
	EXPECT_EQ(0, logic()->joeX());
	// the clock animates: first frame slot 39, three frames
	Queen::BobSlot *clock = vm()->graphics()->bob(5);
	EXPECT_TRUE(clock->animating);
	EXPECT_EQ(39, clock->anim.normal.firstFrame);
	EXPECT_EQ(41, clock->anim.normal.lastFrame);
	EXPECT_EQ(5, logic()->findBob(5));
	EXPECT_EQ(39, logic()->findFrame(5));
	// the persons of the old room are gone
	EXPECT_FALSE(vm()->graphics()->bob(1)->active);
	EXPECT_EQ(0, vm()->bankMan()->bankFrameCount(10));

	// and back, then to the third room
	logic()->entryObj(1);
	logic()->newRoom(1);
	vm()->mainLoopStep();
	EXPECT_EQ(1, logic()->currentRoom());
	logic()->newRoom(3);
	vm()->mainLoopStep();
	EXPECT_EQ(3, logic()->currentRoom());
	// the hidden placeholder object keeps a still bob place and a frame slot
	EXPECT_EQ(20, logic()->findBob(6));
	EXPECT_EQ(39, logic()->findFrame(6));
	EXPECT_EQ(40, vm()->graphics()->numFrames());
}

// A picture pasted into the room keeps the bob place and frame slots that the logic
// counts for it, so the objects after it are found where they are shown, and a redrawn
// object changes its own bob.
TEST_F(QueenWorld, PastedObjectKeepsItsPlaceForTheObjectsAfterIt) {
	World w = smallWorld();
	w.objects[0][7] = 5003; // the door: graphic 3 pasted
	make(w);
	logic()->start();
	logic()->entryObj(1);
	vm()->mainLoopStep();
	Queen::Graphics *g = vm()->graphics();
	const uint16 lampBob = logic()->findBob(2);
	const uint16 lampFrame = logic()->findFrame(2);
	ASSERT_NE(0, lampBob);
	EXPECT_TRUE(g->bob(lampBob)->active);
	EXPECT_EQ(lampFrame, g->bob(lampBob)->frameNum);
	EXPECT_EQ(50, g->bob(lampBob)->x);
	EXPECT_EQ(60, g->bob(lampBob)->y);
	// the door's place is kept, empty
	EXPECT_FALSE(g->bob(lampBob - 1)->active);
	// the door is part of the picture: graphic 3's frame (colour 104) at 10, 20
	const byte *backdrop = vm()->display()->backdrop();
	int pasted = 0;
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 30; ++x)
			pasted += backdrop[y * Queen::Display::BACKDROP_W + x] == 104;
	EXPECT_GT(pasted, 0);

	// the lamp redrawn: the same bob and frame slot, nothing else shows it
	g->refreshObject(2);
	EXPECT_TRUE(g->bob(lampBob)->active);
	EXPECT_EQ(lampFrame, g->bob(lampBob)->frameNum);
	int showing = 0;
	for (int i = 1; i < 64; ++i)
		showing += g->bob(i)->active && g->bob(i)->x == 50 && g->bob(i)->y == 60;
	EXPECT_EQ(1, showing);
}

TEST_F(QueenWorld, EraseRoomTurnsHiddenPicturesIntoPlaceholders) {
	logic()->start();
	vm()->mainLoopStep();
	logic()->objectData(2)->image = -(1 + 10); // the lamp hidden: graphic 1, still
	logic()->objectData(1)->name = 0;           // the door deleted
	logic()->newRoom(3);
	vm()->mainLoopStep();
	EXPECT_EQ(-1, logic()->objectData(2)->image);
	EXPECT_EQ(0, logic()->objectData(1)->image);
}

TEST_F(QueenWorld, JoeTurnsThroughAnInBetweenFrame) {
	logic()->start();
	logic()->entryObj(1);
	vm()->mainLoopStep();
	Queen::BobSlot *joe = vm()->graphics()->bob(0);
	logic()->joeFacing(Queen::DIR_RIGHT);
	logic()->joePrevFacing(Queen::DIR_LEFT);
	logic()->joeFace();
	EXPECT_EQ(31, joe->frameNum);
	EXPECT_FALSE(joe->xflip);
	EXPECT_EQ(Queen::DIR_RIGHT, logic()->joePrevFacing());
	logic()->joeFacing(Queen::DIR_LEFT);
	logic()->joeFace();
	EXPECT_TRUE(joe->xflip);
}

TEST_F(QueenWorld, ScaleArgumentOnlyBelowOneHundred) {
	logic()->start();
	vm()->mainLoopStep();
	logic()->entryObj(1);
	logic()->setupJoeInRoom(true, 60);
	EXPECT_EQ(60, logic()->joeScale());
	logic()->setupJoeInRoom(true, 100);
	EXPECT_NE(100, logic()->joeScale());
}

TEST_F(QueenWorld, FindActorNeedsAPerson) {
	testing::internal::CaptureStderr();
	EXPECT_EQ(nullptr, logic()->findActor(1));
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find("Logic::findActor() - Object 1 is not a person"));
	ASSERT_NE(nullptr, logic()->findActor(3));
	EXPECT_EQ(250, logic()->findActor(3)->x);
	logic()->gameState(0, 1); // the record asks for game state 0 == 0
	EXPECT_EQ(nullptr, logic()->findActor(3));
}

TEST_F(QueenWorld, Inventory) {
	Queen::Logic *l = logic();
	l->start();
	// carried: 1 and 2; 3 and 4 are not
	EXPECT_EQ(2, l->numItemsInventory());
	l->inventoryScroll(1, false); // fewer than 5: nothing
	EXPECT_EQ(1, l->findInventoryItem(0));

	l->inventoryInsertItem(3);
	EXPECT_EQ(3, l->findInventoryItem(0));
	EXPECT_EQ(1, l->findInventoryItem(1));
	EXPECT_EQ(2, l->findInventoryItem(2));
	EXPECT_EQ(0, l->findInventoryItem(3));
	EXPECT_GT(l->itemData(3)->name, 0);

	l->inventoryDeleteItem(1);
	EXPECT_LT(l->itemData(1)->name, 0);
	EXPECT_EQ(2, l->findInventoryItem(0));
	EXPECT_EQ(3, l->findInventoryItem(1));
	EXPECT_EQ(0, l->findInventoryItem(2));

	l->inventoryDeleteItem(2);
	l->inventoryDeleteItem(3);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(0, l->findInventoryItem(i));
	// the last item is never found by the forward search
	l->itemData(4)->name = 4;
	EXPECT_EQ(0, l->nextInventoryItem(0));
	EXPECT_EQ(4, l->previousInventoryItem(1));
}

TEST_F(QueenWorld, ObjectCopyMovesTheWalkOff) {
	logic()->objectCopy(4, 2);
	EXPECT_EQ(4, logic()->objectData(2)->description);
	EXPECT_EQ(2, logic()->walkOffData(1)->entryObj);
}

TEST_F(QueenWorld, SceneBracketsNest) {
	logic()->start();
	vm()->mainLoopStep();
	harness->system.mouseVisible = true;
	logic()->sceneStart();
	logic()->sceneStart();
	EXPECT_FALSE(harness->system.mouseVisible);
	logic()->sceneStop();
	EXPECT_FALSE(harness->system.mouseVisible);
	logic()->sceneStop();
	EXPECT_TRUE(harness->system.mouseVisible);
	EXPECT_EQ(0, logic()->scene());
}

TEST_F(QueenWorld, UnknownSpecialMoveWarns) {
	testing::internal::CaptureStderr();
	logic()->executeSpecialMove(40);
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find("unhandled / invalid special move : 40"));
}
