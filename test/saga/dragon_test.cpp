// The dragon's chase over a built isometric scene: straight moves of one tile a move in
// 4-unit steps with a pause, frames, and the catch script queued once per approach.
#include "saga/events.h"
#include "saga/interface.h"
#include "saga/script.h"

#include "iso_fixture.h"

namespace dragon_test {

using namespace SagaTest;

class SagaDragonTest : public SagaIsoTest {
protected:
	// The scene's module: entry 24, the catch script, counts its runs at common 100.
	void enterWithCatchScript(const IsoLayout &base = IsoLayout()) {
		IsoLayout layout = base;
		SagaData::ScriptAssembler a(false, SagaData::moduleCodeBase(25));
		a.enter(0).op("opReturnV");
		const int catchEntry = a.here();
		a.enter(0).var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
		std::vector<int> entries(25, SagaData::moduleCodeBase(25));
		entries[24] = catchEntry;
		layout.module.code = SagaData::makeModule(entries, 4, a.code(), false);
		layout.module.strings = { "zero" };
		enterIso(layout);
		dragon()->_sceneNumber = 2;
		dragon()->_inScene = true;
		dragon()->_disabled = false;
		dragon()->_actionCycle = -1;
		dragon()->_walkStepsCount = dragon()->_walkStepIndex = 0;
	}
	Saga::ActorData *dragon() { return vm()->_actor->actorAt(Saga::kDragonActorIndex); }
	// One action step, then the events and the threads they start.
	void step() {
		vm()->_actor->stepActions(0, false);
		vm()->_events->step(0);
		vm()->_script->stepThreads(0);
	}
	int catches() {
		const byte *c = vm()->_script->commonBuffer();
		return (int16)(c[100] | (c[101] << 8));
	}
};

TEST_F(SagaDragonTest, StraightMovesStepFourUnitsThenPause) {
	enterWithCatchScript();
	rif()->_location = tile(7, 1);
	dragon()->_location = tile(1, 1);
	std::vector<Saga::Location> seen;
	for (int i = 0; i < 10; i++) {
		step();
		seen.push_back(dragon()->_location);
	}
	// The first move: four steps of 4 units along u, then one without movement.
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(tile(1, 1).x + 4 * (i + 1), seen[i].x) << i;
		EXPECT_EQ(tile(1, 1).y, seen[i].y) << i;
		EXPECT_EQ(1, dragon()->_actionDirection);
	}
	EXPECT_EQ(seen[3], seen[4]) << "a pause before the next move";
	EXPECT_EQ(tile(2, 1).x + 4, seen[5].x) << "the next tile's move";
	// Move type 1: frames 7 + step cycle.
	EXPECT_EQ(1, dragon()->_dragonMoveType);
	EXPECT_GE(dragon()->_frameNumber, 7);
	EXPECT_LE(dragon()->_frameNumber, 13);
	EXPECT_EQ(0, catches());
}

TEST_F(SagaDragonTest, TheCatchScriptRunsOncePerApproach) {
	enterWithCatchScript();
	dragon()->_location = tile(1, 1);
	rif()->_location = Saga::Location(tile(1, 1).x + 10, tile(1, 1).y, 0);
	for (int i = 0; i < 30; i++)
		step();
	EXPECT_EQ(1, catches()) << "once while it stays close";
	// Away (re-arms), then close again.
	rif()->_location = tile(6, 6);
	for (int i = 0; i < 6; i++)
		step();
	rif()->_location = Saga::Location(dragon()->_location.x + 5, dragon()->_location.y + 5, 0);
	for (int i = 0; i < 12; i++)
		step();
	EXPECT_EQ(2, catches());
}

TEST_F(SagaDragonTest, AFallingProtagonistIsNotCaught) {
	enterWithCatchScript();
	dragon()->_location = tile(1, 1);
	rif()->_location = tile(1, 1);
	rif()->_currentAction = Saga::kActionFalling;
	rif()->_fallPosition = 0;
	for (int i = 0; i < 3; i++) {
		vm()->_actor->stepDragon(dragon());
		vm()->_events->step(0);
		vm()->_script->stepThreads(0);
	}
	EXPECT_EQ(0, catches());
}

TEST_F(SagaDragonTest, ATurnShowsItsFramesAndEndsOnTheTile) {
	enterWithCatchScript();
	Saga::ActorData *d = dragon();
	d->_location = tile(2, 2);
	d->_partialTarget = d->_location;
	d->_tileDirections = { 1, 7, 7, 7 };
	d->_walkStepsCount = 4;
	d->_walkStepIndex = 0;
	d->_actionDirection = 1;
	rif()->_location = tile(7, 7);
	std::vector<int> frames;
	for (int i = 0; i < 4; i++) {
		vm()->_actor->stepDragon(d);
		frames.push_back(d->_frameNumber);
	}
	// d1 = 1, d2 = 7: type 6, base frame 40; it ends one tile on in u and in v.
	EXPECT_EQ(6, d->_dragonMoveType);
	EXPECT_EQ((std::vector<int>{ 41, 42, 43, 43 }), frames);
	EXPECT_EQ(tile(3, 3).x, d->_location.x);
	EXPECT_EQ(tile(3, 3).y, d->_location.y);
}

} // End of namespace dragon_test

namespace dragon_test {

// End to end: a click on the built isometric scene walks Rif round the wall to the tile,
// he is drawn over the tiles, and the dragon comes after him and catches him.
TEST_F(SagaDragonTest, AClickedWalkRoundTheWallEndsInTheDragonsCatch) {
	IsoLayout layout;
	for (int v = 0; v < 7; v++)
		layout.walls.insert({ 4, v });
	layout.entries = { { tile(2, 3).x, tile(2, 3).y, 0, 2 } };
	enterWithCatchScript(layout);
	// The dragon comes in once Rif stands at the clicked tile.
	dragon()->_inScene = false;
	harness->steps(1);
	vm()->_interface->setMode(Saga::kModeMain);
	harness->steps(1);
	const Common::Point target = iso()->project(tile(6, 3));
	harness->system.pushMouse(OSystem::kEventMouseMove, target.x, target.y);
	harness->steps(1);
	harness->system.pushMouse(OSystem::kEventLButtonDown, target.x, target.y);
	harness->system.pushMouse(OSystem::kEventLButtonUp, target.x, target.y);
	std::set<std::pair<int, int>> passed;
	bool sawRif = false;
	for (int i = 0; i < 6000 && catches() == 0; i++) {
		harness->steps(1);
		passed.insert({ rif()->_location.x >> 4, rif()->_location.y >> 4 });
		if (!dragon()->_inScene && i > 20 && rif()->_currentAction == Saga::kActionIdle) {
			EXPECT_EQ(62, rif()->_location.x >> 4) << "at the clicked tile";
			EXPECT_EQ(59, rif()->_location.y >> 4);
			dragon()->_inScene = true;
			dragon()->_location = tile(0, 7);
		}
		// Rif's frames are colours 100 to 107 on the screen.
		if (!sawRif)
			for (byte c : harness->system.screen)
				sawRif |= c >= 100 && c <= 107;
	}
	EXPECT_EQ(1, catches());
	EXPECT_TRUE(sawRif);
	EXPECT_TRUE(dragon()->_inScene) << "Rif never stopped: " << (rif()->_location.x >> 4) << "," << (rif()->_location.y >> 4) << " action " << rif()->_currentAction;
	for (int v = 0; v < 7; v++)
		EXPECT_FALSE(passed.count({ 60, 56 + v })) << "walked through the wall at v " << v;
}

} // End of namespace dragon_test
