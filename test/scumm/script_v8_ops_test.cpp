// SCUMM version 8: the cursor, resource, room, actor and verb sub-operations.
#include "script_v6_fixture.h"

#include "scumm/verbs.h"
#include "support/scumm/script_v8.h"

#include <functional>

namespace ScummTest {
namespace script_v8_ops_test {

using namespace ScummTestData;

// Checks version 8 sub-operations by running short scripts, put together with V8Script, in a
// started engine and reading the fields they leave behind. run8 starts the engine, runs script 2
// and hands the engine back, so a test can look at the result at once. Where a script must end in
// a fatal error, the test starts the engine itself and runs the script inside EXPECT_DEATH. The
// actor and verb sub-operations act on what an earlier one picked, so their order in a script
// matters.
class ScummV8Ops : public ScriptV6Fixture {
protected:
	// Script 3 does nothing but stop; it is there so that the resource operations have a second
	// script to load and lock. Gives null when the engine could not be started, which the callers
	// assert on before they touch it.
	Scumm::ScummEngine_v8 *run8(const std::string &code, const std::function<void(Scumm::ScummEngine_v8 *)> &prep) {
		Scumm::ScummEngine_v8 *e = startV8({{2, code}, {3, V8Script().ins("o6_stopObjectCode").code()}});
		if (!e)
			return nullptr;
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

void nothing(Scumm::ScummEngine_v8 *) {}

TEST_F(ScummV8Ops, CursorCounters) {
	// No upper check on the cursor state in version 8.
	V8Script s;
	// The hot spot operation 0xE5 takes two values, x pushed before y: 4 then 5 gives hotX 4 and
	// hotY 5.
	s.ins("o8_cursorCommand", 0xDD).ins("o8_cursorCommand", 0xDE).ins("o8_cursorCommand", 0xDE)
	    .ins("o8_cursorCommand", 0xE0).ins("o8_cursorCommand", 0xE3).ins("o8_cursorCommand", 0xE3)
	    .push(4).push(5).ins("o8_cursorCommand", 0xE5).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_cursorState, 2);
	// This counter is not held at 0 either: the script takes it down to -1.
	EXPECT_EQ(e->_userPut, -1);
	// Both counters are kept twice, in the engine's fields and in the variables that scripts read,
	// and the two copies have to agree.
	EXPECT_EQ(e->_globalVars[e->VAR_CURSORSTATE], 2);
	EXPECT_EQ(e->_globalVars[e->VAR_USERPUT], -1);
	EXPECT_EQ(e->_cursor.hotX, 4);
	EXPECT_EQ(e->_cursor.hotY, 5);
}

TEST_F(ScummV8Ops, ActorSubOperations) {
	struct Case {
		const char *what;
		std::function<void(V8Script &)> ops;
		std::function<void(const Scumm::Actor &)> check;
	};
	// The value 255 is stored as 100, the same number that ignoring the boxes leaves in
	// _forceClip, while 7 is stored as it is. Operations with two operands take the index or first
	// frame before the second value: pushing 31 then 9 puts 9 in palette slot 31, the highest slot
	// tried here, as 32 is fatal.
	const Case cases[] = {
		{"force clip 255 is 100", [](V8Script &s) { s.push(255).ins("o8_actorOps", 0x75); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._forceClip, 100); }},
		{"force clip", [](V8Script &s) { s.push(7).ins("o8_actorOps", 0x75); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._forceClip, 7); }},
		{"ignore boxes", [](V8Script &s) { s.ins("o8_actorOps", 0x76); },
		 [](const Scumm::Actor &a) { EXPECT_TRUE(a._ignoreBoxes); EXPECT_EQ(a._forceClip, 100); }},
		{"talk sound", [](V8Script &s) { s.push(90).ins("o8_actorOps", 0x87).push(300).ins("o8_actorOps", 0x88)
		                                      .push(20).ins("o8_actorOps", 0x89); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._talkVolume, 90); EXPECT_EQ(a._talkFrequency, 300); EXPECT_EQ(a._talkPan, 20); }},
		{"talk frames", [](V8Script &s) { s.push(6).push(7).ins("o8_actorOps", 0x69); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._talkStartFrame, 6); EXPECT_EQ(a._talkStopFrame, 7); }},
		{"palette slot 31", [](V8Script &s) { s.push(31).push(9).ins("o8_actorOps", 0x6F); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._palette[31], 9); }},
		{"frozen and free", [](V8Script &s) { s.ins("o8_actorOps", 0x85).ins("o8_actorOps", 0x86); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a._moving & Scumm::MF_FROZEN, 0); }},
		{"an animation variable", [](V8Script &s) { s.push(1).push(-3).ins("o8_actorOps", 0x7B); },
		 [](const Scumm::Actor &a) { EXPECT_EQ(a.getAnimVar(1), -3); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		// 0x7A picks actor 3 for the operations that follow; they carry no actor number, so it has
		// to come first.
		s.push(3).ins("o8_actorOps", 0x7A);
		c.ops(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
		ASSERT_NE(e, nullptr);
		c.check(e->_actors[3]);
		// An empty stack shows that the operations took just as many values as the case pushed.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV8Ops, FatalCases) {
	struct Case {
		const char *what;
		std::function<void(V8Script &)> ops;
		const char *message;
	};
	// The messages are patterns searched for in the error output, case included, so "o8_verbops"
	// must keep its small b. The unimplemented room operation reports its number in decimal: 0x5A
	// is 90.
	const Case cases[] = {
		{"palette slot 32", [](V8Script &s) { s.push(3).ins("o8_actorOps", 0x7A).push(32).push(1).ins("o8_actorOps", 0x6F); },
		 "Illegal palette slot 32"},
		{"an unknown actor op", [](V8Script &s) { s.push(3).ins("o8_actorOps", 0x7A).ins("o8_actorOps", 0x66); },
		 "o8_actorOps: default case 0x66"},
		{"an unknown cursor op", [](V8Script &s) { s.ins("o8_cursorCommand", 0x10); }, "o8_cursorCommand: default case 0x10"},
		{"an unknown room op", [](V8Script &s) { s.ins("o8_roomOps", 0x50); }, "o8_roomOps: default case 0x50"},
		{"an unimplemented room op", [](V8Script &s) { s.ins("o8_roomOps", 0x5A); }, "o8_roomOps: unimplemented case 90"},
		{"verb op 0x9F", [](V8Script &s) { s.ins("o8_verbOps", 0x9F); }, "o8_verbops: default case 0x9f"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		c.ops(s);
		s.ins("o6_stopObjectCode");
		// Started outside EXPECT_DEATH, so that a failed start is reported as such and does not
		// pass for the expected death.
		Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV8Ops, AnUnknownResourceOpStillTakesItsValue) {
	V8Script s;
	s.push(77).push(3).ins("o8_resourceRoutines", 0x30).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(
	    {
		    e->runScript(2, false, false, nullptr);
	    },
	    "o8_resourceRoutines: default case 0x30");
	// The value is popped before the sub-operation is looked at.
	V8Script probe;
	// 77 lies under the 3 as a marker. 0x3C takes the 3, and setVar then stores what is left on
	// top: 77 if one value was taken, 3 if none was.
	probe.push(77).push(3).ins("o8_resourceRoutines", 0x3C).setVar(100).ins("o6_stopObjectCode");
	e = run8(probe.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 77);
}

TEST_F(ScummV8Ops, ResourcesLoadLockAndExpire) {
	V8Script s;
	// Script 3 is loaded, locked and expired. Room 2 gets 0x43 and then 0x47, which has to undo
	// the lock.
	s.push(3).ins("o8_resourceRoutines", 0x40).push(3).ins("o8_resourceRoutines", 0x44)
	    .push(3).ins("o8_resourceRoutines", 0x4C).push(2).ins("o8_resourceRoutines", 0x43)
	    .push(2).ins("o8_resourceRoutines", 0x47).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtScript, 3));
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 3));
	// The mask leaves out the top bit, so the check holds whatever that bit says; 0x7F is the
	// highest value the other seven can hold.
	EXPECT_EQ(e->res.flags[Scumm::rtScript][3] & 0x7F, 0x7F);
	EXPECT_FALSE(e->res.isLocked(Scumm::rtRoom, 2));
}

TEST_F(ScummV8Ops, RoomOpsAskForTheTemporaryState) {
	struct Case {
		unsigned sub;
		int flag;
	};
	// These operations leave a request in the pending fields, and that request is what is checked
	// after the script: 0x5D asks with flag 1 and 0x5E with flag 2, both for temporary slot 1.
	for (const Case &c : {Case{0x5D, 1}, Case{0x5E, 2}}) {
		SCOPED_TRACE(c.sub);
		Scumm::ScummEngine_v8 *e = run8(V8Script().ins("o8_roomOps", c.sub).ins("o6_stopObjectCode").code(), nothing);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_pendingSaveLoad, c.flag);
		EXPECT_EQ(e->_pendingSlot, 1);
		EXPECT_TRUE(e->_pendingIsTemporary);
	}
	V8Script fx;
	// One value carries both effects: the low byte of 0x0403 is the enter effect, 3, and the high
	// byte the exit effect, 4.
	fx.push(0x0403).ins("o8_roomOps", 0x57).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(fx.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_roomEnterEffect, 3);
	EXPECT_EQ(e->_roomExitEffect, 4);
}

TEST_F(ScummV8Ops, VerbSubOperations) {
	V8Script s;
	// 0x96 takes the verb number, 30, and the later operations change that verb without naming it
	// again. The last, 0xA7, takes a value that no field check below looks at; the empty stack at
	// the end shows it was taken.
	s.push(30).ins("o8_verbOps", 0x96).ins("o8_verbOps", 0x97)
	    .push(5).push(6).ins("o8_verbOps", 0x9A).push(7).ins("o8_verbOps", 0x9D).push(8).ins("o8_verbOps", 0x9E)
	    .push(9).ins("o8_verbOps", 0xA0).ins("o8_verbOps", 0xA1).push('q').ins("o8_verbOps", 0xA2)
	    .ins("o8_verbOps", 0xA5).push(2).ins("o8_verbOps", 0xA6).ins("o8_verbOps", 0x99).text("Use")
	    .push(1).ins("o8_verbOps", 0xA7).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	const int slot = e->getVerbSlot(30, 0);
	// Slot 0 means that no such verb was found. The same slot number also indexes the verb's text
	// in the resources.
	ASSERT_GT(slot, 0);
	const Scumm::VerbSlot &vs = e->_verbs[slot];
	EXPECT_EQ(vs.curRect.left, 5);
	EXPECT_EQ(vs.curRect.top, 6);
	EXPECT_EQ(vs.color, 7);
	EXPECT_EQ(vs.hicolor, 8);
	EXPECT_EQ(vs.dimcolor, 9);
	EXPECT_EQ(vs.curmode, 2);
	EXPECT_EQ(vs.key, 'q');
	EXPECT_TRUE(vs.center);
	EXPECT_EQ(vs.charset_nr, 2);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtVerb, slot), "Use");
	EXPECT_EQ(e->_scummStackPos, 0);

	// Version 8's verb save codes are those of version 6 less 0x27.
	V8Script save;
	// Verb 30 is both ends of the range, and 4 is the save number it goes under. The code 0x66 is
	// version 6's 0x8D less 0x27.
	save.push(30).push(30).push(4).ins("o6_saveRestoreVerbs", 0x66).ins("o6_stopObjectCode");
	// This is a new start, so script 2 has to make the verb again before script 3 can save it.
	e = startV8({{2, s.code()}, {3, save.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	e->runScript(3, false, false, nullptr);
	EXPECT_NE(e->getVerbSlot(30, 4), 0);
}

} // End of namespace script_v8_ops_test
} // End of namespace ScummTest
