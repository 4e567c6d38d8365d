// SCUMM versions 3 to 5: the actor set-up, placing, walking and query opcodes.
#include "scumm/actor.h"
#include "scumm/object.h"

#include "support/scumm/costume.h"

#include "script_fixture.h"

#include <vector>

namespace ScummTest {
namespace script_v5_actors_test {

using namespace ScummTestData;

// Version 5 tests go through run(), which returns after the first pass of script 2. Tests for
// older games use oldEngine() and putScript() instead, and those that must change variables before
// the script starts call startV5() themselves.
class ScummV5Actors : public ScriptFixture {
protected:
	// Script 2 of a built version 5 game in room 1, with actors 1 to 3 in the room.
	Scumm::ScummEngine_v5 *run(const std::string &code) {
		Scumm::ScummEngine_v5 *e = freshV5(code);
		// A null engine is passed on so that the calling test can stop with its own assertion.
		if (!e)
			return nullptr;
		e->startScene(1);
		// Puts the actors at x 100, 200 and 300 on y 50. Tests rely on these places, for example
		// actor 2 being reported at 200, 50.
		for (int i = 1; i <= 3; i++)
			e->_actors[i].putActor(100 * i, 50, 1);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

// An actorOps opcode for actor with the sub-opcodes as raw bytes.
std::string actorOps(int actor, const std::string &subs) {
	// The closing 0xFF ends only the list of sub-opcodes, not the script. The caller has to add an
	// ending, unless a sub-opcode is meant to be fatal first.
	V5Script s;
	s.ins("o5_actorOps", {byteOp(lit(actor))}).raw(subs).raw(u8(0xFF));
	return s.code();
}

TEST_F(ScummV5Actors, ActorSettings) {
	// The costume the script dresses actor 2 in, shown at once in the room.
	CostumeSpec costume;
	costume.palette.assign(16, 1);
	// The costume has to be registered before run(), because that is where the game holding it is
	// built.
	_costumes[7] = costumeBlock(kCostumeBig, costume);
	V5Script s;
	// Each sub-opcode is followed directly by its operands, so their sizes must be exact:
	// elevation is a 16-bit word, and the name's length of 9 includes its terminating zero. One
	// wrong size would make the next operand be read as a sub-opcode. The order counts too, as
	// ignoring boxes comes after the clip and undoes it.
	s.raw(actorOps(2, u8(1) + u8(7) +                          // costume
	                      u8(2) + u8(4) + u8(3) +                // walk speed
	                      u8(3) + u8(9) +                        // sound
	                      u8(4) + u8(11) +                       // walk frame
	                      u8(5) + u8(12) + u8(6) +               // talk frames
	                      u8(6) + u8(13) +                       // stand frame
	                      u8(9) + le16(20) +                     // elevation
	                      u8(11) + u8(5) + u8(9) +               // palette slot
	                      u8(12) + u8(12) +                      // talk colour
	                      u8(13) + std::string("Guybrush", 9) +  // name
	                      u8(14) + u8(8) +                       // init frame
	                      u8(16) + u8(30) +                      // width
	                      u8(17) + u8(100) + u8(120) +           // scale
	                      u8(19) + u8(2) +                       // clip
	                      u8(20) +                               // ignore boxes
	                      u8(22) + u8(6) +                       // animation speed
	                      u8(23) + u8(1)))                       // shadow
	    .raw(actorOps(0, u8(12) + u8(15)))
	    .raw(actorOps(3, u8(5) + u8(1) + u8(1) + u8(10)))
	    .ins("o5_getActorCostume", {result(100), byteOp(lit(2))})
	    .ins("o5_getActorElevation", {result(101), byteOp(lit(2))})
	    .ins("o5_getActorWidth", {result(102), byteOp(lit(2))})
	    .ins("o5_getActorScale", {result(103), byteOp(lit(2))})
	    .ins("o5_getActorRoom", {result(104), byteOp(lit(2))})
	    .ins("o5_getActorMoving", {result(105), byteOp(lit(2))})
	    .ins("o5_getActorX", {result(106), wordOp(lit(2))})
	    .ins("o5_getActorY", {result(107), wordOp(lit(2))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	const Scumm::Actor &a = e->_actors[2];
	EXPECT_EQ(a._costume, 7);
	EXPECT_EQ(a._speedx, 4);
	EXPECT_EQ(a._speedy, 3);
	EXPECT_EQ(a._sound[0], 9);
	EXPECT_EQ(a._walkFrame, 11);
	EXPECT_EQ(a._talkStartFrame, 12);
	EXPECT_EQ(a._talkStopFrame, 6);
	EXPECT_EQ(a._standFrame, 13);
	EXPECT_EQ(a._elevation, 20);
	EXPECT_EQ(a._talkColor, 12);
	EXPECT_EQ(a._initFrame, 8);
	EXPECT_EQ(a._width, 30);
	EXPECT_EQ(a._scalex, 100);
	EXPECT_EQ(a._scaley, 120);
	EXPECT_TRUE(a._ignoreBoxes);
	// Clip was set to 2 first, and the later sub-opcode 20 resets it to 0 as well as setting
	// _ignoreBoxes.
	EXPECT_EQ(a._forceClip, 0);
	EXPECT_EQ(a._animSpeed, 6);
	EXPECT_EQ(a._shadowMode, 1);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtActorName, 2), "Guybrush");
	EXPECT_EQ(e->_string[0].color, 15) << "actor 0's talk colour is text slot 0's";
	EXPECT_EQ(e->_actors[3]._talkStartFrame, 4) << "sub-opcode 10 puts the frames back";
	EXPECT_EQ(global(e, 100), 7);
	EXPECT_EQ(global(e, 101), 20);
	EXPECT_EQ(global(e, 102), 30);
	// The query reports the horizontal scale; the vertical one was set to 120 to tell them apart.
	EXPECT_EQ(global(e, 103), 100);
	EXPECT_EQ(global(e, 104), 1);
	EXPECT_EQ(global(e, 105), 0);
	EXPECT_EQ(global(e, 106), 200);
	EXPECT_EQ(global(e, 107), 50);
}

TEST_F(ScummV5Actors, OldSubopcodeNumbers) {
	// Version 4: old 19 is the new 17 (scale) with one byte for both; old 2 and 3 are 0.
	Scumm::ScummEngine_v5 *e = oldEngine("monkey", false);
	// Old 2 takes one byte and ignores it, so the 9 is swallowed and 1, 6 is read as costume 6. If
	// the 9 were left in place it would be taken as a sub-opcode. The final zero byte ends the
	// script.
	putScript(e, 2, actorOps(2, u8(19) + u8(80) + u8(2) + u8(9) + u8(1) + u8(6)) + std::string(1, '\0'));
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_actors[2]._scalex, 80);
	EXPECT_EQ(e->_actors[2]._scaley, 80);
	EXPECT_EQ(e->_actors[2]._costume, 6);

	// Numbers outside the old table are fatal, and the message shows the number as written in the
	// script.
	for (int sub : {0, 21}) {
		SCOPED_TRACE(sub);
		putScript(e, 3, actorOps(2, u8((unsigned)sub)));
		// The death check runs in a child process, so this engine is still usable for the next
		// number.
		EXPECT_DEATH(e->runScript(3, false, false, nullptr), "o5_actorOps: default case " + std::to_string(sub));
	}
}

TEST_F(ScummV5Actors, PlacingActors) {
	V5Script s;
	s.ins("o5_putActor", {byteOp(lit(1)), wordOp(lit(33)), wordOp(lit(44))})
	    .ins("o5_putActorAtObject", {byteOp(lit(2)), wordOp(lit(77))})
	    .ins("o5_putActorInRoom", {byteOp(lit(3)), byteOp(lit(0))})
	    .ins("o5_actorFollowCamera", {byteOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = run(s.code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_actors[1]._pos.x, 33);
	EXPECT_EQ(e->_actors[1]._pos.y, 44);
	EXPECT_EQ(e->_actors[1]._room, 1);
	// Actor 2 stood at 200, 50, so 240, 120 is the fixed place used when the object cannot be
	// found, not a position left unchanged.
	EXPECT_EQ(e->_actors[2]._pos.x, 240) << "an object that is nowhere";
	EXPECT_EQ(e->_actors[2]._pos.y, 120);
	EXPECT_EQ(e->_actors[3]._room, 0);
	EXPECT_EQ(e->camera._followedActor, 1);
}

TEST_F(ScummV5Actors, ClosestActorAndDistances) {
	V5Script s;
	s.ins("o5_getClosestObjActor", {result(100), wordOp(lit(2))})
	    .ins("o5_getDist", {result(101), wordOp(lit(1)), wordOp(lit(3))})
	    .ins("o5_stopObjectCode", {});
	// Actors 1 and 3 are 100 pixels from actor 2; actor 2 itself is nearest.
	_game.reset(new TestSupport::TempDir());
	// The engine is started here rather than by run(), because the actor range variables must be
	// set before the script searches.
	Scumm::ScummEngine_v5 *e = startV5({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->startScene(1);
	for (int i = 1; i <= 3; i++)
		e->_actors[i].putActor(100 * i, 50, 1);
	e->_globalVars[e->VAR_ACTOR_RANGE_MIN] = 1;
	e->_globalVars[e->VAR_ACTOR_RANGE_MAX] = 3;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 2) << "actor 2 itself is nearest";
	EXPECT_EQ(global(e, 101), 200);

	// Actor 2 is now outside the range of 1 to 1, so only actor 1 is considered. It is 800 pixels
	// away, beyond the limit of 255, and the result is 255 instead of an actor number.
	e->_actors[2].putActor(900, 50, 1);
	e->_globalVars[e->VAR_ACTOR_RANGE_MAX] = 1;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 255) << "nothing closer than 255";
}

TEST_F(ScummV5Actors, WaitsAndFatalSubopcodes) {
	V5Script wait;
	// In Indy 3 this opcode waits for an actor and returns nothing, so it is given only the actor
	// and no result variable. The increment after it shows whether the script got past the wait.
	wait.ins("o5_getActorScale", {byteOp(lit(2))}).ins("o5_increment", {result(100)}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = oldEngine("indy3", false);
	e->_actors[2]._moving = 1;
	putScript(e, 2, wait.code());
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0) << "Indy 3 waits while the actor moves";
	// Clearing the flag alone does nothing; the script tests it again on the next pass.
	e->_actors[2]._moving = 0;
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 1);

	struct Case {
		std::string code;
		const char *message;
	};
	const Case cases[] = {
		{actorOps(2, u8(15)), "o5_actorOps:unk not implemented"},
		{actorOps(2, u8(24)), "o5_actorOps: default case 24"},
		{actorOps(2, u8(11) + u8(32) + u8(1)), "Illegal palette slot 32"},
		{actorOps(200, u8(1) + u8(1)), "Invalid actor 200 in o5_actorOps"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// The script is part of the game data, so each case needs a new directory and a new
		// engine.
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v5 *v5 = startV5({{2, c.code}});
		ASSERT_NE(v5, nullptr);
		// Only the script runs inside the death check, so a failure while building the game cannot
		// pass for the expected error.
		EXPECT_DEATH(v5->runScript(2, false, false, nullptr), c.message);
	}
}

} // End of namespace script_v5_actors_test
} // End of namespace ScummTest
