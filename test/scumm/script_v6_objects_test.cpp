// SCUMM versions 6 and 7: the object, class, inventory, actor, room, box, palette and camera
// opcodes.
#include "script_v6_fixture.h"

#include "scumm/resource.h"
#include "support/scumm/blocks.h"

#include <functional>

namespace ScummTest {
namespace script_v6_objects_test {

using namespace ScummTestData;

// Runs object, actor, room and camera opcodes from small scripts and looks at the engine
// afterwards. runWith starts a new game with the code as script 2, lets prep change the engine
// once room 1 is entered, then runs the script and returns the engine, or null if the game did not
// start. Scripts that query a value end with then100, which leaves the answer in global 100. Tests
// that expect a fatal error call startV6 themselves, so that runScript alone sits inside the death
// check.
class ScummV6Objects : public ScriptV6Fixture {
protected:
	// Runs the code as script 2 of a fresh game of the version; prep changes the engine first.
	Scumm::ScummEngine_v6 *runWith(const std::string &code, const std::function<void(Scumm::ScummEngine_v6 *)> &prep,
	                               const char *gameid = "tentacle", int version = 6, int roomWidth = 320,
	                               const std::string &room1 = "") {
		Scumm::ScummEngine_v6 *e = startV6({{2, code}}, gameid, version, "", roomWidth, room1);
		if (!e)
			return nullptr;
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

// Finishes a script whose last opcode leaves one value on the stack: the value goes into global
// 100 and the script stops. It appends to the script it is given, so whatever has to run must be
// added before the call.
std::string then100(V6Script &s) {
	return s.setVar(100).ins("o6_stopObjectCode").code();
}

TEST_F(ScummV6Objects, ClassesAreTestedAndSetFromLists) {
	// Class c is bit c - 1; 0x80 asks for the class, without it for its absence.
	struct Case {
		uint32 classes;
		int expected;
	};
	// The list {0x85, 3} wants class 5 present and class 3 absent, and both must hold. Bit 4 alone
	// passes; bits 4 and 2 together fail on class 3; no bits, or bit 2 alone, fail on class 5.
	const Case cases[] = {{1u << 4, 1}, {(1u << 4) | (1u << 2), 0}, {0, 0}, {1u << 2, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.classes);
		V6Script s;
		s.push(50).pushList({0x85, 3}).ins("o6_ifClassOfIs");
		Scumm::ScummEngine_v6 *e = runWith(then100(s), [&](Scumm::ScummEngine_v6 *e) { e->_objectClasses[50] = c.classes; });
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}

	V6Script set;
	// For object 50, 0x83 sets class 3 and 7 clears class 7. It starts with only bit 6, the bit of
	// class 7, and must end with only bit 2.
	set.push(50).pushList({0x83, 7}).ins("o6_setClass").push(51).pushList({0}).ins("o6_setClass")
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = runWith(set.code(), [](Scumm::ScummEngine_v6 *e) {
		e->_objectClasses[50] = 1u << 6;
		e->_objectClasses[51] = 0xFFFF;
	});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_objectClasses[50], 1u << 2);
	EXPECT_EQ(e->_objectClasses[51], 0u) << "class 0 clears them all";
}

TEST_F(ScummV6Objects, StateAndOwnerRoundTrip) {
	V6Script s;
	// The owner is multiplied by 10 before the state is added, so one global carries both: 3 + 2 x
	// 10 = 23. If the two were swapped it would be 32.
	s.push(50).push(3).ins("o6_setState").push(50).push(2).ins("o6_setOwner")
	    .push(50).ins("o6_getState").push(50).ins("o6_getOwner").push(10).ins("o6_mul").ins("o6_add");
	Scumm::ScummEngine_v6 *e = runWith(then100(s), [](Scumm::ScummEngine_v6 *) {});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 23);
	EXPECT_EQ(e->_objectStates[50], 3);
}

TEST_F(ScummV6Objects, ActorQueries) {
	struct Case {
		const char *handler;
		std::function<void(Scumm::Actor &)> set;
		int expected;
	};
	// Elevation and layer use negative values to show that the sign is kept. The last two rows
	// have the same walk box and differ only in _ignoreBoxes, which makes the answer 0.
	const Case cases[] = {
		{"o6_getActorMoving", [](Scumm::Actor &a) { a._moving = 4; }, 4},
		{"o6_getActorCostume", [](Scumm::Actor &a) { a._costume = 17; }, 17},
		{"o6_getActorElevation", [](Scumm::Actor &a) { a._elevation = -5; }, -5},
		{"o6_getActorWidth", [](Scumm::Actor &a) { a._width = 33; }, 33},
		{"o6_getActorScaleX", [](Scumm::Actor &a) { a._scalex = 128; }, 128},
		{"o6_getActorLayer", [](Scumm::Actor &a) { a._layer = -2; }, -2},
		{"o6_getActorAnimCounter1", [](Scumm::Actor &a) { a._cost.animCounter = 9; }, 9},
		{"o6_getActorRoom", [](Scumm::Actor &a) { a._room = 2; }, 2},
		{"o6_getActorWalkBox", [](Scumm::Actor &a) { a._walkbox = 3; a._ignoreBoxes = false; }, 3},
		{"o6_getActorWalkBox", [](Scumm::Actor &a) { a._walkbox = 3; a._ignoreBoxes = true; }, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handler);
		V6Script s;
		s.push(4).ins(c.handler);
		// The actor changed here must be the one whose number the script pushes, 4.
		Scumm::ScummEngine_v6 *e = runWith(then100(s), [&](Scumm::ScummEngine_v6 *e) { c.set(e->_actors[4]); });
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
	// Actors 0 and 255 are in no room, without a lookup.
	for (int act : {0, 255}) {
		V6Script s;
		s.push(act).ins("o6_getActorRoom");
		Scumm::ScummEngine_v6 *e = runWith(then100(s), [](Scumm::ScummEngine_v6 *) {});
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), 0);
	}
	V6Script bad;
	// A query that does look the actor up ends the program on a number that is not an actor, and
	// the message names the opcode.
	bad.push(40).ins("o6_getActorCostume");
	Scumm::ScummEngine_v6 *e = startV6({{2, then100(bad)}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "Invalid actor 40 in o6_getActorCostume");
}

TEST_F(ScummV6Objects, ActorOpsActOnTheCurrentActor) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> ops;
		std::function<void(const Scumm::Actor &)> check;
	};
	// Some operations have a second effect that is checked with the first: ignoring boxes also
	// leaves _forceClip at 0, and a scale of -1 leaves 255 in place but still asks for a redraw.
	const Case cases[] = {
		{"walk speed", [](V6Script &s) { s.push(5).push(3).ins("o6_actorOps", 77); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._speedx, 5u); EXPECT_EQ(a._speedy, 3); }},
		{"sound list", [](V6Script &s) { s.pushList({7, 8}).ins("o6_actorOps", 78); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._sound[0], 7); EXPECT_EQ(a._sound[1], 8); EXPECT_EQ(a._sound[2], 99); }},
		{"talk frames", [](V6Script &s) { s.push(11).push(12).ins("o6_actorOps", 80); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._talkStartFrame, 11); EXPECT_EQ(a._talkStopFrame, 12); }},
		{"three values ignored", [](V6Script &s) { s.push(1).push(2).push(3).ins("o6_actorOps", 82); },
		 [](const Scumm::Actor &) {}},
		{"elevation", [](V6Script &s) { s.push(9).ins("o6_actorOps", 84); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._elevation, 9); EXPECT_TRUE(a._needRedraw); }},
		{"default frames", [](V6Script &s) { s.ins("o6_actorOps", 85); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._walkFrame, 1); EXPECT_EQ(a._initFrame, 2); EXPECT_EQ(a._talkStopFrame, 5); }},
		{"palette", [](V6Script &s) { s.push(3).push(44).ins("o6_actorOps", 86); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._palette[3], 44); }},
		{"scale", [](V6Script &s) { s.push(100).ins("o6_actorOps", 92); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._scalex, 100); EXPECT_EQ(a._scaley, 100); }},
		{"scale -1 keeps it", [](V6Script &s) { s.pushWord(-1).ins("o6_actorOps", 92); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._scalex, 255); EXPECT_TRUE(a._needRedraw); }},
		{"force clip", [](V6Script &s) { s.push(7).ins("o6_actorOps", 225); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._forceClip, 7); }},
		{"ignore boxes", [](V6Script &s) { s.ins("o6_actorOps", 95); },
		 [](const Scumm::Actor &a) { EXPECT_TRUE(a._ignoreBoxes); EXPECT_EQ(a._forceClip, 0); }},
		{"animation speed", [](V6Script &s) { s.push(6).ins("o6_actorOps", 97); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._animSpeed, 6); EXPECT_EQ(a._animProgress, 0); }},
		{"talk position", [](V6Script &s) { s.push(10).pushWord(-20).ins("o6_actorOps", 99); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._talkPosX, 10); EXPECT_EQ(a._talkPosY, -20); }},
		{"animation variable", [](V6Script &s) { s.push(2).push(77).ins("o6_actorOps", 198); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a.getAnimVar(2), 77); }},
		{"layer and scripts", [](V6Script &s) { s.push(3).ins("o6_actorOps", 227).push(40).ins("o6_actorOps", 228)
		                                            .push(41).ins("o6_actorOps", 235); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._layer, 3); EXPECT_EQ(a._walkScript, 40); EXPECT_EQ(a._talkScript, 41); }},
		{"frozen", [](V6Script &s) { s.ins("o6_actorOps", 233); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._moving & Scumm::MF_FROZEN, Scumm::MF_FROZEN); }},
		{"direction at once", [](V6Script &s) { s.push(90).ins("o6_actorOps", 230); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._facing, 90); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		// Sub-operation 197 chooses the current actor. The ones after it carry no actor number and
		// act on that choice, so it has to come first.
		s.push(3).ins("o6_actorOps", 197);
		c.ops(s);
		s.ins("o6_stopObjectCode");
		// The 99 stands in the slot just past the two-item list of the sound row, to show that
		// only the slots given are written and the rest are not cleared.
		Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *e) { e->_actors[3]._sound[2] = 99; });
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_curActor, 3);
		c.check(e->_actors[3]);
		// For the row whose three values are ignored this is the only real check: they must still
		// be taken off the stack.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Objects, ActorOpsWithoutAnActorDoNothing) {
	V6Script s;
	// Sub-operation 197 takes the 40, which is no valid actor, so 76 returns before it reads its
	// operand. Of 77, 40 and 5, the 77 and the 5 remain.
	s.push(77).push(40).ins("o6_actorOps", 197).push(5).ins("o6_actorOps", 76).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *) {});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_scummStackPos, 2) << "the operands stay on the stack";

	V6Script bad;
	// With a valid actor chosen, an unknown sub-operation is fatal instead of being passed over.
	bad.push(3).ins("o6_actorOps", 197).ins("o6_actorOps", 1);
	e = startV6({{2, bad.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "o6_actorOps: default case 1");
}

TEST_F(ScummV6Objects, PutActorAtXYKeepsTheRoomFor255) {
	for (int room : {255, 0x7FFFFFFF}) {
		SCOPED_TRACE(room);
		V6Script s;
		// The room comes from a global because 0x7FFFFFFF does not fit the 16-bit constant of a
		// version 6 script.
		s.push(3).push(100).push(120).pushVar(101).ins("o6_putActorAtXY").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = runWith(s.code(), [&](Scumm::ScummEngine_v6 *e) {
			// Room 2 is neither the current room, 1, nor the operand, so it can only be found
			// afterwards if the actor's own room was kept.
			e->_actors[3].putActor(10, 10, 2);
			e->_globalVars[101] = room;
		});
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_actors[3]._room, 2);
		EXPECT_EQ(e->_actors[3]._pos.x, 100);
		EXPECT_EQ(e->_actors[3]._pos.y, 120);
	}
}

TEST_F(ScummV6Objects, WalkToAnActorStopsBesideIt) {
	V6Script s;
	// The operands are the walker 2, the target 3, here an actor's number, and the distance 0.
	s.push(2).push(3).push(0).ins("o6_walkActorToObj").ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *e) {
		// The walker starts to the right of its target and the stopping place is on that same
		// side: 100 + 24 + 12 = 136.
		e->_actors[2].putActor(300, 120, e->_currentRoom);
		e->_actors[3].putActor(100, 120, e->_currentRoom);
		e->_actors[3]._width = 24;
	});
	ASSERT_NE(e, nullptr);
	// dist 0: 255 x 24 / 255 and half of it more.
	EXPECT_EQ(e->_actors[2]._walkdata.dest.x, 136);
	EXPECT_EQ(e->_actors[2]._walkdata.dest.y, 120);
}

TEST_F(ScummV6Objects, StampingAnActorInVersion7) {
	V6Script s;
	s.push(3).push(50).push(60).push(0).ins("o6_stampObject").ins("o6_stopObjectCode");
	// The script's last operand is 0, yet the actor must end at scale 255. Starting from 10 shows
	// that the opcode wrote the 255 and did not just find it there.
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *e) { e->_actors[3]._scalex = 10; }, "ft", 7);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_actors[3]._scalex, 255);
	EXPECT_EQ(e->_actors[3]._scaley, 255);
	EXPECT_EQ(e->_actors[3]._pos.x, 50);
	EXPECT_EQ(e->_actors[3]._room, e->_currentRoom);
	EXPECT_FALSE(e->_actors[3]._drawToBackBuf);
}

TEST_F(ScummV6Objects, RoomOps) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> ops;
		std::function<void(Scumm::ScummEngine_v6 *)> check;
	};
	// Operands are pushed in the order the operation names them. Colour cycles count from 1 in
	// scripts and from 0 in the engine, so cycle 3 is _colorCycles[2]. In the last row entry 7
	// starts at byte 7 x 3 = 21, with the first component, 10, there and the third, 30, at 23.
	const Case cases[] = {
		{"scroll limits are clamped", [](V6Script &s) { s.push(10).pushWord(900).ins("o6_roomOps", 172); },
		 [](Scumm::ScummEngine_v6 *e) {
			 // The camera's x is the middle of a 320-wide view, so in a room of 640 it may run
			 // from 160 to 640 - 160 = 480. The 10 and the 900 are pulled in to those ends.
			 EXPECT_EQ(e->_globalVars[e->VAR_CAMERA_MIN_X], 160);
			 EXPECT_EQ(e->_globalVars[e->VAR_CAMERA_MAX_X], 480);
		 }},
		{"colour cycle speed", [](V6Script &s) { s.push(3).push(1).ins("o6_roomOps", 187); },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_colorCycles[2].delay, 215); }},
		{"colour cycle speed 0", [](V6Script &s) { s.push(3).push(0).ins("o6_roomOps", 187); },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_colorCycles[2].delay, 0); }},
		{"shake", [](V6Script &s) { s.ins("o6_roomOps", 176); },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_TRUE(e->_shakeOn); }},
		{"room effects", [](V6Script &s) { s.pushWord(0x0302).ins("o6_roomOps", 181); },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_roomEnterEffect, 2); EXPECT_EQ(e->_roomExitEffect, 3); }},
		{"save request", [](V6Script &s) { s.push(1).push(4).ins("o6_roomOps", 180); },
		 [](Scumm::ScummEngine_v6 *e) {
			 // The operation only records the request and its slot; the test looks at these fields
			 // and not for a saved game.
			 EXPECT_EQ(e->_pendingSaveLoad, 1);
			 EXPECT_EQ(e->_pendingSlot, 4);
			 EXPECT_TRUE(e->_saveSoundFlag);
		 }},
		{"the screen band", [](V6Script &s) { s.push(16).push(144).ins("o6_roomOps", 174); },
		 [](Scumm::ScummEngine_v6 *e) {
			 // The two operands are the top and bottom lines, so the height is 144 - 16 = 128.
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].topLine, 16);
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].h, 128);
		 }},
		{"a band upside down keeps one line", [](V6Script &s) { s.push(150).push(100).ins("o6_roomOps", 174); },
		 [](Scumm::ScummEngine_v6 *e) {
			 // The bottom lies above the top, 100 - 150 = -50, and the height is held at 1 so that
			 // it never becomes zero or negative.
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].topLine, 150);
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].h, 1);
		 }},
		{"a band past the screen is cut to it", [](V6Script &s) { s.push(-5).pushWord(900).ins("o6_roomOps", 174); },
		 [](Scumm::ScummEngine_v6 *e) {
			 // Top and bottom are clamped separately: -5 becomes 0 and 900 becomes the screen
			 // height, which leaves the full screen.
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].topLine, 0);
			 EXPECT_EQ(e->_virtScreens[Scumm::kMainVirtScreen].h, e->_screenHeight);
		 }},
		{"a palette entry", [](V6Script &s) { s.push(10).push(20).push(30).push(7).ins("o6_roomOps", 175); },
		 [](Scumm::ScummEngine_v6 *e) { EXPECT_EQ(e->_currentPalette[21], 10); EXPECT_EQ(e->_currentPalette[23], 30); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.ops(s);
		s.ins("o6_stopObjectCode");
		// The room is 640 wide because the scroll limits need one wider than the screen; in a room
		// of 320 both would fall on the same place.
		Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *) {}, "tentacle", 6, 640);
		ASSERT_NE(e, nullptr);
		c.check(e);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Objects, FatalRoomAndObjectCases) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> ops;
		const char *message;
	};
	// The set number in a box message is one less than the operand, so set 1 is reported as 0. The
	// palette row has to choose actor 3 first, since without a current actor the operation would
	// return quietly and never reach the slot check.
	const Case cases[] = {
		{"colour cycle 0", [](V6Script &s) { s.push(0).push(1).ins("o6_roomOps", 187); },
		 "o6_roomOps: 187: color cycle out of range \\(0\\)"},
		{"save string", [](V6Script &s) { s.ins("o6_roomOps", 184); }, "save string not implemented"},
		{"unknown room op", [](V6Script &s) { s.ins("o6_roomOps", 1); }, "o6_roomOps: default case 1"},
		{"all objects of another room", [](V6Script &s) { s.push(2).ins("o6_findAllObjects"); },
		 "o6_findAllObjects: current room is not 2"},
		{"box set 1 in a room without boxes", [](V6Script &s) { s.push(1).ins("o6_setBoxSet"); },
		 "Can't find dboxes for set 0"},
		{"a palette slot past 255", [](V6Script &s) { s.push(3).ins("o6_actorOps", 197).pushWord(300).push(1).ins("o6_actorOps", 86); },
		 "Illegal palette slot 300"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.ops(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV6Objects, BoxSetsAreCopiedFromTheirBlocks) {
	const std::string room = block("BOXD", "first-d") + block("BOXM", "first-m") + block("BOXD", "second-d") +
	                         block("BOXM", "second-m");
	// Set s is the (s - 1)-th block of each tag.
	V6Script s;
	// Operand 3 means the second block of each tag. The first blocks have other contents, so
	// taking those would show.
	s.push(3).ins("o6_setBoxSet").ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *) {}, "tentacle", 6, 320, room);
	ASSERT_NE(e, nullptr);
	// The BOXD data is kept as matrix resource 2 and the BOXM data as resource 1.
	const byte *d = e->getResourceAddress(Scumm::rtMatrix, 2);
	const byte *m = e->getResourceAddress(Scumm::rtMatrix, 1);
	ASSERT_NE(d, nullptr);
	ASSERT_NE(m, nullptr);
	// Exactly 8 bytes are compared, the length of the payload, because the block holds no closing
	// zero. The match also shows that the copy starts at the payload and not at the block's
	// header.
	EXPECT_EQ(std::string((const char *)d, 8), "second-d");
	EXPECT_EQ(std::string((const char *)m, 8), "second-m");

	V6Script three;
	// The second BOXD is found, so it is the missing second BOXM that ends the program.
	three.push(3).ins("o6_setBoxSet");
	// Two BOXD blocks but one BOXM.
	e = startV6({{2, three.code()}}, "tentacle", 6, "", 320, block("BOXD", "d") + block("BOXD", "d2") +
	                                                      block("BOXM", "m"));
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "Can't find mboxes for set 2");
}

TEST_F(ScummV6Objects, PixelsOutsideTheScreenAreMinusOne) {
	struct Case {
		int x, y, expected;
	};
	// The first two points lie one column outside either edge of a screen 320 wide, so an
	// off-by-one in the range check shows. The third is a real pixel, written by prep.
	const Case cases[] = {{-1, 10, -1}, {320, 10, -1}, {5, 10, 0x21}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
		V6Script s;
		s.pushWord(c.x).pushWord(c.y).ins("o6_getPixel");
		Scumm::ScummEngine_v6 *e = runWith(then100(s), [](Scumm::ScummEngine_v6 *e) {
			// The screen is looked up by the line, and the pixel's row inside it counts from that
			// screen's top, hence 10 - topLine.
			Scumm::VirtScreen *vs = e->findVirtScreen(10);
			// A failed assert leaves only this lambda. runWith still runs the script, and the test
			// goes on to its own checks.
			ASSERT_NE(vs, nullptr);
			*vs->getPixels(5, 10 - vs->topLine) = 0x21;
		});
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
}

TEST_F(ScummV6Objects, PseudoRoomsMapEntriesAbove127) {
	V6Script s;
	// The first value, 1, is the real room. Entries above 127 are stored under their number less
	// 128: 130 goes to 2 and 200 to 72. The 5 is below that and must be skipped.
	s.push(1).pushList({130, 5, 200}).ins("o6_pseudoRoom").ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *) {});
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_roomNumberMap[2], 1);
	EXPECT_EQ(e->_roomNumberMap[72], 1);
	EXPECT_NE(e->_roomNumberMap[5], 1);
}

TEST_F(ScummV6Objects, TheCameraMovesInXAndYFromVersion7) {
	V6Script s;
	s.push(200).push(100).ins("o6_setCameraAt").ins("o6_stopObjectCode");
	// The camera starts out following actor 3, so the test can see that placing it by hand ends
	// the following.
	Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *e) { e->camera._followedActor = 3; },
	                                   "ft", 7, 960);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->camera._followedActor, 0);
	EXPECT_EQ(e->_scummStackPos, 0) << "both coordinates are taken";

	V6Script v6;
	// Version 6 pushes x only. In a room of 960 the camera may run from 160 to 800, so 400 is
	// reached without being clamped.
	v6.push(400).ins("o6_setCameraAt").ins("o6_stopObjectCode");
	e = runWith(v6.code(), [](Scumm::ScummEngine_v6 *) {}, "tentacle", 6, 960);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->camera._cur.x, 400);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(ScummV6Objects, ObjectWithRoomTakesOneValueFromVersion7) {
	// putActorAtObject on an object that is nowhere: (160, 120), in the room given (v6) or the
	// object's room (v7).
	struct Case {
		const char *gameid;
		int version;
		std::function<void(V6Script &)> operands;
	};
	// Version 6 takes the room as a third operand, and version 7 has none to take. Both rows are
	// set up to end in room 2, which is not the current room, so the same checks serve for both.
	const Case cases[] = {
		{"tentacle", 6, [](V6Script &s) { s.push(3).push(41).push(2); }},
		{"ft", 7, [](V6Script &s) { s.push(3).push(41); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		V6Script s;
		c.operands(s);
		s.ins("o6_putActorAtObject").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = runWith(s.code(), [](Scumm::ScummEngine_v6 *e) {
			// The table is filled only where the engine has one; version 7 takes the object's room
			// from it.
			if (e->_objectRooms)
				e->_objectRooms[41] = 2;
		},
		                                   c.gameid, c.version);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_actors[3]._pos.x, 160);
		EXPECT_EQ(e->_actors[3]._pos.y, 120);
		EXPECT_EQ(e->_actors[3]._room, 2);
		// An operand too many or too few for the version would show here, even if the actor were
		// placed correctly.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

} // End of namespace script_v6_objects_test
} // End of namespace ScummTest
