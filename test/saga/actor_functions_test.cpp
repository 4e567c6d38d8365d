// The actor script functions, and a scene whose start script walks Rif round a wall and
// has him speak, watched on the screen.
#include "actor_fixture.h"

#include "saga/gfx.h"
#include "saga/objectmap.h"

#include <gtest/gtest.h>

#include <set>

using namespace SagaTest;
using Saga::Location;
using SagaData::ScriptAssembler;

namespace {

typedef std::function<void(ScriptAssembler &)> Program;

// Arguments are popped first to last: pushed the other way round.
void call(ScriptAssembler &a, const char *function, const std::vector<int> &args, bool keep = false) {
	for (auto it = args.rbegin(); it != args.rend(); ++it)
		a.constint(*it);
	a.ccall(function, (int)args.size(), keep);
}

// Common word 100 counts the ends of the program.
ActorScene withProgram(const Program &program, ActorScene layout = ActorScene()) {
	ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	a.enter(0);
	program(a);
	a.var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
	const int entry1 = a.here();
	a.enter(0).op("opReturnV");
	layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
	layout.module.strings = { "zero", "Over the wall at last!" };
	return layout;
}

class SagaActorFunctionsTest : public SagaActorSceneTest {
protected:
	// Enters the scene with the followers, runs the program's thread once.
	void run(const Program &program, const std::function<void()> &setup = nullptr) {
		enter(withProgram(program), false);
		if (setup)
			setup();
		script()->createThread(0, 0);
		threads();
	}
	// Enough scheduler steps for a program to end or wait (eight opcodes a step).
	void threads() {
		for (int i = 0; i < 20; i++)
			script()->stepThreads(0);
	}
	Saga::ActorData *f1() { return actor()->getActor(0x2001); }
	Saga::ActorData *f2() { return actor()->getActor(0x2002); }
	bool done() { return common(100) == 1; }
};

TEST_F(SagaActorFunctionsTest, PlacingAndFacing) {
	struct Case {
		const char *what;
		Program program;
		std::function<void()> check;
	} cases[] = {
		{ "move an actor, an object, nothing",
		  [](ScriptAssembler &a) {
			  call(a, "sfScriptMoveTo", { 1, 50, 60 });
			  call(a, "sfScriptMoveTo", { 0x4001, 70, 80 });
			  call(a, "sfScriptMoveTo", { 0x6000, 1, 1 });
		  },
		  [this] {
			  EXPECT_EQ(50, rif()->_location.x);
			  EXPECT_EQ(60, rif()->_location.y);
			  EXPECT_EQ(Location(70, 80, 0), actor()->getObj(0x4001)->_location);
		  } },
		{ "heights",
		  [](ScriptAssembler &a) {
			  call(a, "sfSetActorZ", { 1, 12 });
			  call(a, "sfSetActorZ", { 0x4000, 5 });
			  call(a, "sfSetActorZ", { 0x6000, 5 });
		  },
		  [this] {
			  EXPECT_EQ(12, rif()->_location.z);
			  EXPECT_EQ(5, actor()->getObj(0x4000)->_location.z);
		  } },
		{ "scene", [](ScriptAssembler &a) { call(a, "sfChangeActorScene", { 0x2001, 7 }); },
		  [this] { EXPECT_EQ(7, f1()->_sceneNumber); } },
		{ "place at a frame",
		  [](ScriptAssembler &a) { call(a, "sfPlaceActor", { 1, 400, 300, 3, 1, 2 }); },
		  [this] {
			  EXPECT_EQ(Location(400, 300, 0), rif()->_location);
			  EXPECT_EQ(3, rif()->_facingDirection);
			  EXPECT_EQ(3, rif()->_actionDirection);
			  EXPECT_EQ(1 + 2, rif()->_frameNumber) << "walk frames from 1";
			  EXPECT_EQ(Saga::kActionFrozen, rif()->_currentAction);
			  EXPECT_EQ(0, rif()->_targetObject);
		  } },
		{ "place idle", [](ScriptAssembler &a) { call(a, "sfPlaceActor", { 1, 400, 300, 3, -1, 0 }); },
		  [this] { EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction); } },
		{ "facing", [](ScriptAssembler &a) { call(a, "sfSetActorFacing", { 1, 6 }); },
		  [this] {
			  EXPECT_EQ(6, rif()->_facingDirection);
			  EXPECT_EQ(6, rif()->_actionDirection);
		  } },
		{ "face towards", [](ScriptAssembler &a) { call(a, "sfFaceTowards", { 1, 0x2001 }); },
		  [this] { EXPECT_EQ(0x2001, rif()->_targetObject); } },
		{ "centre", [](ScriptAssembler &a) { call(a, "sfDoCenterActor", { 0x2002 }); },
		  [this] { EXPECT_EQ(f2(), actor()->_centerActor); } },
		{ "positions in pixels",
		  [](ScriptAssembler &a) {
			  call(a, "sfScriptMoveTo", { 1, 403, -9 });
			  call(a, "sfGetActorX", { 1 }, true);
			  a.var("opPutIntV", Saga::kAddressCommon, 102);
			  call(a, "sfGetActorY", { 1 }, true);
			  a.var("opPutIntV", Saga::kAddressCommon, 104);
		  },
		  [this] {
			  EXPECT_EQ(100, common(102));
			  EXPECT_EQ(-3, common(104)) << "an arithmetic shift";
		  } },
		{ "relative to an actor",
		  [](ScriptAssembler &a) { call(a, "sfScriptMoveRelative", { 1, 0x2001, 8, 12, 0x20 | 5 << 6 }); },
		  [this] {
			  EXPECT_EQ(f1()->_location.x + 8, rif()->_location.x);
			  EXPECT_EQ(f1()->_location.y + 12, rif()->_location.y);
			  EXPECT_EQ(0x20 | 5 << 6, rif()->_actorFlags & 0x1E0);
		  } },
		{ "relative by direction and distance",
		  [](ScriptAssembler &a) { call(a, "sfScriptMoveRelative", { 1, 0x2001, 4, 10, 4 }); },
		  [this] {
			  // Direction 4 of 16 is straight right: 256 x 10 >> 6.
			  EXPECT_EQ(f1()->_location.x + 40, rif()->_location.x);
			  EXPECT_EQ(f1()->_location.y, rif()->_location.y);
		  } },
		{ "swap two others",
		  [](ScriptAssembler &a) { call(a, "sfSwapActors", { 0x2001, 0x2002 }); },
		  [this] {
			  EXPECT_EQ(Location(100, 200, 3), f1()->_location);
			  EXPECT_EQ(Location(300, 400, 5), f2()->_location);
			  EXPECT_EQ(rif(), actor()->getActor(0x2000));
		  } },
		{ "swap with the protagonist",
		  [](ScriptAssembler &a) { call(a, "sfSwapActors", { 0x2001, 1 }); },
		  [this] {
			  EXPECT_EQ(actor()->getActor(0x2001), actor()->_protagonist);
			  EXPECT_EQ(actor()->_protagonist, actor()->_centerActor);
			  EXPECT_TRUE(actor()->getActor(0x2001)->_flags & Saga::kFlagProtagonist);
			  EXPECT_FALSE(actor()->getActor(0x2000)->_flags & Saga::kFlagProtagonist);
		  } },
		{ "protagonist state", [](ScriptAssembler &a) { call(a, "sfSetProtagState", { 3 }); },
		  [this] { EXPECT_EQ(3, actor()->getProtagonistState()); } },
	};
	for (const Case &c : cases) {
		run(c.program, [&] {
			f1()->_location = Location(300, 400, 5);
			f2()->_location = Location(100, 200, 3);
		});
		EXPECT_TRUE(done()) << c.what;
		c.check();
	}
}

TEST_F(SagaActorFunctionsTest, AFrameOffsetPastTheRangeEndsTheProgram) {
	EXPECT_EXIT(run([](ScriptAssembler &a) { call(a, "sfPlaceActor", { 1, 400, 300, 3, 1, 3 }); }),
	            ::testing::ExitedWithCode(1), "Wrong frameOffset 0x3");
}

TEST_F(SagaActorFunctionsTest, FollowersAndStates) {
	// A target sets the follower flag and clears no-follow; none clears the flag only.
	run([](ScriptAssembler &a) { call(a, "sfSetFollower", { 0x2001, 1 }); },
	    [&] {
		    f1()->_flags = 0;
		    f1()->_actorFlags = Saga::kWalkNoFollow;
	    });
	EXPECT_TRUE(f1()->_flags & Saga::kFlagFollower);
	EXPECT_EQ(0, f1()->_actorFlags & Saga::kWalkNoFollow);
	EXPECT_EQ(1, f1()->_targetObject);
	run([](ScriptAssembler &a) { call(a, "sfSetFollower", { 0x2001, 0 }); },
	    [&] { f1()->_actorFlags = Saga::kWalkNoFollow; });
	EXPECT_FALSE(f1()->_flags & Saga::kFlagFollower);
	EXPECT_TRUE(f1()->_actorFlags & Saga::kWalkNoFollow);

	// Cycles: bounce, random, backwards, continuous unless once.
	struct Cycle {
		int flags, action, actorFlags;
	} cycles[] = { { 1 | 4 | 8, Saga::kActionBounceFrames, 0x418 }, { 2, Saga::kActionLoopFrames, 0 },
		           { 0, Saga::kActionLoopFrames, Saga::kWalkContinuous } };
	for (const Cycle &c : cycles) {
		run([&](ScriptAssembler &a) { call(a, "sfCycleFrames", { 1, c.flags, 6, 300 }); },
		    [&] { rif()->_actorFlags = Saga::kWalkRandom | Saga::kWalkBackwards | Saga::kWalkNoCollide; });
		EXPECT_EQ(c.action, rif()->_currentAction) << c.flags;
		EXPECT_EQ(c.actorFlags | Saga::kWalkNoCollide, rif()->_actorFlags) << c.flags;
		EXPECT_EQ(6, rif()->_cycleFrameSequence);
		EXPECT_EQ(300 & 0xFF, rif()->_cycleDelay);
		EXPECT_EQ(0, rif()->_actionCycle);
	}
	// States: walking wakes the walk waiters; backwards goes.
	run([](ScriptAssembler &a) { call(a, "sfSetActorState", { 1, 8 }); },
	    [&] { rif()->_actorFlags = Saga::kWalkBackwards; });
	EXPECT_EQ(8, rif()->_currentAction);
	EXPECT_EQ(0, rif()->_actorFlags);
	// A frame: frozen, unless falling.
	for (int action : { (int)Saga::kActionIdle, (int)Saga::kActionFalling }) {
		run([](ScriptAssembler &a) { call(a, "sfSetFrame", { 1, 1, 2 }); }, [&] { rif()->_currentAction = action; });
		EXPECT_EQ(3, rif()->_frameNumber);
		EXPECT_EQ(action == Saga::kActionFalling ? Saga::kActionFalling : Saga::kActionFrozen, rif()->_currentAction);
	}
}

TEST_F(SagaActorFunctionsTest, ThrowingClimbingAndWaiting) {
	// Thrown without waiting; then landing after frames - 1 steps.
	run([](ScriptAssembler &a) { call(a, "sfThrowActor", { 1, 800, 360, 99, 5, 2 }); },
	    [&] { rif()->_location.z = 3; });
	EXPECT_TRUE(done()) << "flag bit 1: no wait";
	EXPECT_EQ(Saga::kActionFalling, rif()->_currentAction);
	EXPECT_EQ(4, rif()->_actionCycle);
	EXPECT_EQ(-20, rif()->_fallAcceleration);
	EXPECT_EQ(50, rif()->_fallVelocity);
	EXPECT_EQ(48, rif()->_fallPosition);
	EXPECT_EQ(Location(800, 360, 3), rif()->_finalTarget);
	run([](ScriptAssembler &a) { call(a, "sfThrowActor", { 1, 800, 360, 99, 0, 0 }); });
	EXPECT_EQ(-1, rif()->_actionCycle) << "frames 0";
	// Waiting: the thread goes on when the actor lands.
	run([](ScriptAssembler &a) { call(a, "sfThrowActor", { 1, 800, 360, 99, 3, 0 }); });
	EXPECT_FALSE(done());
	for (int i = 0; i < 3; i++)
		actor()->stepActions(0, false);
	script()->stepThreads(0);
	EXPECT_EQ(Location(800, 360, 0), rif()->_location);
	EXPECT_TRUE(done());

	// Climbing waits unless asked not to.
	run([](ScriptAssembler &a) { call(a, "sfScriptClimb", { 0x2001, 16, 1, 0 }); });
	EXPECT_FALSE(done());
	EXPECT_EQ(Saga::kActionClimbing, f1()->_currentAction);
	EXPECT_FALSE(f1()->_flags & Saga::kFlagFollower);
	EXPECT_EQ(16, f1()->_finalTarget.z);
	for (int i = 0; i < 12; i++)
		actor()->stepActions(0, false);
	script()->stepThreads(0);
	EXPECT_EQ(16, f1()->_location.z);
	EXPECT_TRUE(done());
	run([](ScriptAssembler &a) { call(a, "sfScriptClimb", { 0x2001, 16, 1, 2 }); });
	EXPECT_TRUE(done());

	// Waiting for a walk: at once for an idle actor.
	run([](ScriptAssembler &a) { call(a, "sfWaitWalk", { 1 }); });
	EXPECT_TRUE(done());
	run([](ScriptAssembler &a) { call(a, "sfWaitWalk", { 1 }); }, [&] { rif()->_currentAction = Saga::kActionFalling; });
	EXPECT_FALSE(done());
}

TEST_F(SagaActorFunctionsTest, Walks) {
	// To a point, waiting; the walker stops following.
	run([](ScriptAssembler &a) { call(a, "sfScriptWalkTo", { 0x2001, 4 * 250, 4 * 60 }); });
	EXPECT_FALSE(done());
	EXPECT_FALSE(f1()->_flags & Saga::kFlagFollower);
	ASSERT_TRUE(walkOut(f1()));
	script()->stepThreads(0);
	EXPECT_EQ(at(250, 60), f1()->_location);
	EXPECT_TRUE(done());
	run([](ScriptAssembler &a) { call(a, "sfScriptWalkToAsync", { 1, 4 * 250, 4 * 60 }); });
	EXPECT_TRUE(done());
	EXPECT_EQ(Saga::kActionWalkShort, rif()->_currentAction);
	// Relative to itself by direction and distance, backwards, with a final facing.
	run([](ScriptAssembler &a) { call(a, "sfScriptWalkRelative", { 1, 1, 4, 20, 1 | 4 | 0x20 | 7 << 6 }); },
	    [&] { rif()->_location = at(100, 100); });
	EXPECT_FALSE(done());
	EXPECT_TRUE(rif()->_actorFlags & Saga::kWalkBackwards);
	EXPECT_EQ(at(100, 100).x + 80, rif()->_finalTarget.x);
	ASSERT_TRUE(walkOut(rif()));
	EXPECT_EQ(7, rif()->_facingDirection);
	EXPECT_EQ(0, rif()->_actorFlags & (Saga::kWalkBackwards | 0x1E0));
	script()->stepThreads(0);
	EXPECT_TRUE(done());
	// In place, async: no wait, nothing to walk.
	run([](ScriptAssembler &a) { call(a, "sfScriptWalk", { 1, 4 * 100, 4 * 100, 2 }); },
	    [&] { rif()->_location = at(100, 100); });
	EXPECT_TRUE(done());
	EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
	// A special walk keeps the follower flag and walks with the frames given.
	run([](ScriptAssembler &a) { call(a, "sfScriptSpecialWalk", { 0x2001, 4 * 250, 4 * 60, 5 }); });
	EXPECT_TRUE(done());
	EXPECT_TRUE(f1()->_flags & Saga::kFlagFollower);
	EXPECT_EQ(5, f1()->_walkFrameSequence);
}

TEST_F(SagaActorFunctionsTest, KillingAnActorsThreads) {
	enter(withProgram([](ScriptAssembler &a) { call(a, "sfKillActorThreads", { 0x2001 }); }), false);
	// A waiting thread of the actor, then the killer of the same actor.
	Saga::ScriptThread *victim = script()->createThread(0, 1);
	victim->_threadVars[Saga::kThreadVarActor] = 0x2001;
	victim->wait(Saga::kWaitTypeSpeech);
	Saga::ScriptThread *killer = script()->createThread(0, 0);
	killer->_threadVars[Saga::kThreadVarActor] = 0x2001;
	script()->runThread(killer, Saga::kScriptTimeslice);
	EXPECT_TRUE(victim->_flags & Saga::kTFlagAborted);
	EXPECT_FALSE(victim->_flags & Saga::kTFlagWaiting);
	EXPECT_FALSE(killer->_flags & Saga::kTFlagAborted);
	EXPECT_TRUE(done());
}

TEST_F(SagaActorFunctionsTest, IsometricHelpersWithoutAMap) {
	// No map holds tile 65: the search ends, Rif stays; every tile is empty, so the toss
	// finds the edge of the first one it probes, one tile to the left.
	const std::string err = captured([&] {
		run([](ScriptAssembler &a) {
			call(a, "sfPickClimbOutPos", {});
			call(a, "sfTossRif", {});
		});
	});
	EXPECT_TRUE(done());
	EXPECT_NE(std::string::npos, err.find("no tile 65"));
	EXPECT_EQ(at(160, 100), rif()->_location);
	EXPECT_EQ(Saga::kActionFalling, rif()->_currentAction);
	EXPECT_EQ(5, rif()->_facingDirection);
	EXPECT_EQ(Saga::Location((640 / 16 - 2) * 16, 400, -40), rif()->_finalTarget);
	// Tossed again once landed below the ground: the fall starts from that height.
	captured([&] {
		run([](ScriptAssembler &a) {
			call(a, "sfTossRif", {});
			call(a, "sfWaitWalk", { 1 });
			call(a, "sfTossRif", {});
		});
		for (int i = 0; i < 30 && rif()->_currentAction == Saga::kActionFalling; i++)
			actor()->stepActions(0, false);
		EXPECT_EQ(-40, rif()->_location.z);
		threads();
	});
	EXPECT_TRUE(done());
	EXPECT_EQ(Saga::kActionFalling, rif()->_currentAction);
	EXPECT_EQ(-40 * 16, rif()->_fallPosition);
}

// A start script walks Rif from the left of a wall to its right, then he speaks.
TEST_F(SagaActorFunctionsTest, WalkRoundTheWallAndSpeak) {
	setTransient("subtitles", "true");
	ActorScene layout;
	layout.mask = [](int x, int y) { return x >= 140 && x < 180 && y >= 40 ? kWall : kFloor; };
	layout.entries = { { 100, 110, 0, 2 } };
	layout.startScript = 1;
	ScriptAssembler a(false, SagaData::moduleCodeBase(2));
	a.enter(0).op("opReturnV");
	const int entry1 = a.here();
	a.enter(0);
	call(a, "sfScriptWalkTo", { 1, 4 * 220, 4 * 110 });
	a.strlit(1).speak(1, 1, 0).var("opIncV", Saga::kAddressCommon, 100).op("opReturnV");
	layout.module.code = SagaData::makeModule({ SagaData::moduleCodeBase(2), entry1 }, 4, a.code(), false);
	layout.module.strings = { "zero", "Over the wall at last!" };
	enter(layout);
	vm()->_readingSpeed = 0;
	harness->steps(1);
	ASSERT_EQ(Saga::kActionWalkShort, rif()->_currentAction);

	// The route: from the entrance over the wall's top to the target.
	const std::vector<Common::Point> route = steps(rif());
	ASSERT_GE(route.size(), 3u);
	EXPECT_LE(route.size(), 6u);
	EXPECT_EQ(Common::Point(100, 110), route.front());
	EXPECT_EQ(Common::Point(220, 110), route.back());
	int top = 137;
	for (size_t i = 1; i + 1 < route.size(); i++) {
		top = std::min<int>(top, route[i].y);
		EXPECT_TRUE(route[i].y < 40 || route[i].x < 140 || route[i].x >= 180) << i;
	}
	EXPECT_LT(top, 40);
	EXPECT_GE(top, 30);
	// Up to the wall's top left corner, along its top, down to the target.
	EXPECT_EQ(std::vector<Common::Point>({ Common::Point(100, 110), Common::Point(139, 40), Common::Point(141, 39),
	                                       Common::Point(179, 39), Common::Point(220, 110) }),
	          route);

	// Walk frames on the screen where Rif is, never inside the wall.
	const std::vector<byte> &screen = harness->system.screen;
	int framesSeen = 0, stepsTaken = 0;
	std::set<int> colours;
	while (rif()->_currentAction == Saga::kActionWalkShort && stepsTaken < 3000) {
		harness->steps(1);
		stepsTaken++;
		const Common::Point p((int16)(rif()->_location.x / 4), (int16)(rif()->_location.y / 4));
		EXPECT_FALSE(p.x >= 140 && p.x < 180 && p.y >= 40) << p.x << "," << p.y;
		const int c = screen[(p.y - 8) * 320 + p.x];
		if (c >= 101 && c <= 103 && rif()->_currentAction == Saga::kActionWalkShort) {
			framesSeen++;
			colours.insert(c);
		}
	}
	EXPECT_EQ(at(220, 110), rif()->_location);
	EXPECT_GT(framesSeen, 10);
	EXPECT_EQ(3u, colours.size()) << "all three walk frames";

	// The speech, above his head, in his colour.
	harness->steps(1);
	ASSERT_TRUE(actor()->isSpeaking());
	harness->steps(1);
	const Common::Rect text = actor()->activeSpeech().drawRect;
	EXPECT_LT(text.bottom, 110 - 16) << "above the head";
	EXPECT_LE(text.left, 220);
	EXPECT_GE(text.right, 220);
	int inColour = 0;
	for (int y = text.top; y < text.bottom; y++)
		for (int x = text.left; x < text.right; x++)
			inColour += screen[y * 320 + x] == rif()->_speechColor;
	EXPECT_GT(inColour, 10);
	EXPECT_EQ(Saga::kActionSpeaking, rif()->_currentAction);

	// The thread goes on 333 ms after the text is gone (10 ms a step).
	int ended = -1, woken = -1;
	for (int step = 0; step < 500 && woken < 0; step++) {
		harness->steps(1);
		if (ended < 0 && !actor()->isSpeaking())
			ended = step;
		if (common(100) == 1)
			woken = step;
	}
	ASSERT_GE(ended, 0);
	ASSERT_GE(woken, 0);
	EXPECT_GE((woken - ended) * 10, 330);
	EXPECT_LE((woken - ended) * 10, 340);
	EXPECT_EQ(Saga::kActionIdle, rif()->_currentAction);
}

} // End of anonymous namespace
