// SCUMM, the C64 edition of Maniac Mansion: its table, one-byte operands, the active-object
// operand, signed comparisons, its print text, cursor modes and the stubs.
#include "scumm/verbs.h"

#include "script_v2_fixture.h"

namespace ScummTest {
namespace script_c64_test {

using namespace ScummTestData;

// The tests share one pattern: startC64 gives an engine, c64() collects instructions, marked()
// adds a last visible step, and run executes the code before the assertions read globals and
// engine fields. Global 60 is the marker, so a test that reads it twice on one engine clears it in
// between.
class ScriptC64 : public ScriptV2Fixture {
protected:
	Scumm::ScummEngine_c64 *startC64() {
		Scumm::ScummEngine_v2 *e = startOld("maniac", "c64", 1);
		Scumm::ScummEngine_c64 *c64 = dynamic_cast<Scumm::ScummEngine_c64 *>(e);
		// EXPECT and not ASSERT, because a fatal assertion cannot return from a function with a
		// result. An engine of another class gives null here: the failure is recorded, and the
		// caller still receives the null pointer.
		EXPECT_NE(c64, nullptr);
		return c64;
	}
	static OldScript c64() { return OldScript(OldDialect::kC64); }
	// The marker that shows every operand before it was read to its end.
	static OldScript &marked(OldScript &s) {
		// Appends to s itself, so call it once per script and last. A handler that reads too few
		// or too many bytes leaves the interpreter out of step, and the move to global 60 is then
		// not decoded where it starts.
		return s.ins("o5_move", {oldResult(60), vw(1)}).ins("o5_stopObjectCode", {});
	}
};

TEST_F(ScriptC64, TheTableKeepsItsShape) {
	Scumm::ScummEngine_c64 *e = startC64();
	int fromV5 = 0, fromV2 = 0;
	for (int i = 0; i < 256; i++) {
		const char *name = e->getOpcodeDesc((byte)i);
		// Fatal, so that strncmp below does not get a null name.
		ASSERT_TRUE(name && name[0]) << i;
		fromV5 += strncmp(name, "o5_", 3) == 0;
		fromV2 += strncmp(name, "o2_", 3) == 0;
	}
	// 44 and 83 leave 129 of the 256 entries under other prefixes, o_badOpcode among them.
	EXPECT_EQ(fromV5, 44);
	EXPECT_EQ(fromV2, 83);
	EXPECT_STREQ(e->getOpcodeDesc(0x86), "o_badOpcode");
	EXPECT_STREQ(e->getOpcodeDesc(0x0A), "o_stopCurrentScript");
	EXPECT_STREQ(e->getOpcodeDesc(0xE5), "o_loadRoomWithEgo");
}

// Every literal is one byte, the reused handlers' words included; jumps stay 16 bits.
TEST_F(ScriptC64, OneByteOperands) {
	Scumm::ScummEngine_c64 *e = startC64();
	var(e, 20) = 7;
	OldScript s = c64();
	// Order matters: global 20 goes from 7 to 7 + 250 = 257 before it is subtracted, so global 30
	// ends at 200 - 257 = -57. The bit number is 30 + 5 = 35, which is bit 3 (35 & 15) of global 2
	// (35 >> 4).
	s.ins("o5_move", {oldResult(30), vw(200)})
	    .ins("o2_add", {oldResult(20), vw(250)})
	    .ins("o2_subtract", {oldResult(30), vwVar(20)})
	    .ins("o2_setBitVar", {oldWord(30), vb(5), vb(1)});
	run(e, marked(s).code());
	EXPECT_EQ(var(e, 30), 200 - 257);
	EXPECT_EQ(var(e, 20), 257);
	EXPECT_EQ(var(e, 2), 1 << 3);
	EXPECT_EQ(var(e, 60), 1);
}

// Comparisons: signed 16-bit, literals of one byte, 16-bit offsets.
TEST_F(ScriptC64, Comparisons) {
	// a is put in global 20 and b is the literal byte in the code. The handler name describes b
	// against a, not a against b.
	struct Case {
		const char *handler;
		int a, b;
		bool holds;
	};
	// With a = -3 and b = 2, o_isGreater holds because 2 > -3. The row with -1 and 200 pins both
	// signs: 200 < -1 is false, but it would be true if the byte were read as -56 or the variable
	// as 65535.
	const Case cases[] = {
	    {"o_isEqual", 5, 5, true},         {"o_isEqual", 5, 6, false},      {"o_isNotEqual", 5, 6, true},
	    {"o_isGreater", -3, 2, true},      {"o_isGreater", 2, 2, false},    {"o_isGreaterEqual", 2, 2, true},
	    {"o_isLess", 3, 2, true},          {"o_isLess", -1, 200, false},    {"o_isLessEqual", 200, 200, true},
	    {"o_isLessEqual", 1, 2, false},
	};
	Scumm::ScummEngine_c64 *e = startC64();
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
		var(e, 20) = c.a;
		var(e, 60) = 0;
		// The jump is taken when the comparison fails. Falling through writes 1 and the jump leads
		// to 2, so a 0 left in global 60 means that neither path ran.
		run(e, c64()
		           .ins(c.handler, {oldVar(20), vb(c.b), oldJump("no")})
		           .ins("o5_move", {oldResult(60), vw(1)})
		           .ins("o5_stopObjectCode", {})
		           .label("no")
		           .ins("o5_move", {oldResult(60), vw(2)})
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), c.holds ? 1 : 2);
	}
	// With 0 the first test falls through and sets global 60, and the second jumps to the end.
	// With 9 the first jumps to "no", leaving global 60 at 0, and the second falls through.
	for (int a : {0, 9}) {
		var(e, 20) = a;
		var(e, 60) = 0;
		run(e, c64()
		           .ins("o_equalZero", {oldVar(20), oldJump("no")})
		           .ins("o5_move", {oldResult(60), vw(1)})
		           .label("no")
		           .ins("o_notEqualZero", {oldVar(20), oldJump("end")})
		           .ins("o5_move", {oldResult(61), vw(a)})
		           .label("end")
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), a == 0 ? 1 : 0);
	}
}

// The object opcodes with bit 0x40 take the object under the pointer and read no byte.
TEST_F(ScriptC64, ActiveObjectOperand) {
	Scumm::ScummEngine_c64 *e = startC64();
	e->_activeObject = 33;
	e->putState(33, 0);
	e->putState(34, 0);
	OldScript s = c64();
	// Opcodes are given by number because the number decides the operand form, not only the
	// handler. Of those used here, 0x8F and 0xD7 carry no object byte and have bit 0x80 set; 0x0F
	// and 0x3F carry one and have it clear.
	s.insOp(0x8F, {activeObject()})   // o2_setState02 on the active object
	    .insOp(0x0F, {oldByte(34)})     // o2_clearState02 of object 34
	    .insOp(0xD7, {activeObject()})  // o_setState08
	    .insOp(0x3F, {oldByte(33), oldJump("set")}) // o2_ifState02: set, so no jump
	    .ins("o5_move", {oldResult(61), vw(1)})
	    .label("set");
	run(e, marked(s).code());
	// 0x02 from the first instruction and 0x08 from the third, both on object 33, which was
	// reached once through _activeObject alone and is then read by number in the 0x3F test.
	EXPECT_EQ(e->getState(33), 0x0A);
	EXPECT_EQ(e->getState(34), 0);
	EXPECT_EQ(var(e, 61), 1);
	EXPECT_EQ(var(e, 60), 1);
}

TEST_F(ScriptC64, ClosestObjectOrActor) {
	Scumm::ScummEngine_c64 *e = startC64();
	// Every candidate out of the room: none is closer than 255.
	for (int i = 0; i < 13; i++)
		e->_actors[i]._room = 0;
	OldScript s = c64();
	s.ins("o_getClosestObjActor", {oldResult(30), vb(1)});
	run(e, marked(s).code());
	EXPECT_EQ(var(e, 30), 255);
	EXPECT_EQ(var(e, 60), 1);
}

TEST_F(ScriptC64, PrintText) {
	Scumm::ScummEngine_c64 *e = startC64();
	// The slash becomes a carriage return, and a character with its top bit set stands for that
	// character and a space after it. So '!' | 0x80 followed by "x" comes out as "! x".
	std::string text = "One/Two";
	text += (char)('!' | 0x80);
	text += "x";
	OldScript s = c64();
	s.ins("o_print_c64", {oldByte(0xFF), oldText(text)});
	run(e, marked(s).code());
	EXPECT_STREQ((const char *)e->_charsetBuffer, "One\rTwo! x");
	EXPECT_EQ(e->_string[0].color, 14);
	EXPECT_EQ(var(e, 60), 1);

	// Past the buffer the text is cut; the script goes on after it.
	var(e, 60) = 0;
	OldScript big = c64();
	// 511 characters and the closing zero take 512 bytes. The handler still has to read the other
	// 2489 characters, or the marker behind the text would not be reached.
	big.ins("o_print_c64", {oldByte(0xFF), oldText(std::string(3000, 'a'))});
	run(e, marked(big).code());
	EXPECT_EQ(strlen((const char *)e->_charsetBuffer), 511u);
	EXPECT_EQ(var(e, 60), 1);
}

TEST_F(ScriptC64, CursorModes) {
	struct Case {
		int mode;
		int userState;
		bool frozen;
		int cursor;
	};
	// The engine starts each case with user state 0xA0 and cursor state 7. Mode 2 ends with both
	// values as they were, while the other modes replace them.
	const Case cases[] = {{0, 0x00, true, 0}, {1, 0x00, true, 1}, {3, 0xE0, false, 1}, {2, 0xA0, false, 7}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		// A new engine for each mode, so a freeze from one case cannot carry over into the next.
		Scumm::ScummEngine_c64 *e = startC64();
		// Script 9 must still hold a slot when the mode changes, since its frozen flag is read
		// from there. Its breakHere keeps it alive; the zero byte added behind ends it if it ever
		// resumes.
		putScript(e, 9, c64().ins("o5_breakHere", {}).code() + '\0');
		e->runScript(9, false, false, nullptr);
		e->_userState = 0xA0;
		e->_cursorState = 7;
		OldScript s = c64();
		s.ins("o_cursorCommand", {oldByte(c.mode)});
		run(e, marked(s).code());
		EXPECT_EQ(e->_currentMode, c.mode);
		EXPECT_EQ(e->_userState, c.userState);
		EXPECT_EQ((e->vm.slot[slotOf(e, 9)].status & Scumm::kScriptFrozen) != 0, c.frozen);
		EXPECT_EQ(e->_cursorState, c.cursor);
	}
}

// The stubs and the resource opcodes consume exactly their operands.
TEST_F(ScriptC64, StubsConsumeTheirOperands) {
	// A new builder for each row, because ins changes the script it is called on.
	auto s = [] { return OldScript(OldDialect::kC64); };
	const struct {
		const char *what;
		OldScript code;
	} cases[] = {
	    {"setActorBitVar", s().ins("o_setActorBitVar", {vb(1), vb(2), vb(3)})},
	    {"setActorBitVar of variables", s().ins("o_setActorBitVar", {vbVar(20), vbVar(20), vbVar(20)})},
	    {"getActorBitVar", s().ins("o_getActorBitVar", {oldResult(30), vb(1), vb(2)})},
	    {"doSentence", s().ins("o_doSentence", {oldByte(1), oldByte(2), oldByte(3)})},
	    {"unknown2", s().ins("o_unknown2", {oldByte(9)})},
	    {"unknown3", s().ins("o_unknown3", {oldByte(9)})},
	    {"badOpcode", s().ins("o_badOpcode", {})},
	    {"nop", s().ins("o_nop", {})},
	    {"loadActor", s().ins("o_loadActor", {vb(3)})},
	    {"lockActor", s().ins("o_lockActor", {oldByte(3)})},
	    {"lockSound", s().ins("o_lockSound", {oldByte(3)})},
	    {"unlockRoom", s().ins("o_unlockRoom", {oldByte(2)})},
	    {"animateActor", s().ins("o_animateActor", {vb(3), vb(250), oldByte(7)})},
	    {"lights", s().ins("o_lights", {vb(2)})},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_c64 *e = startC64();
		// A value other than 0, so that the 0 expected from o_getActorBitVar must have been
		// written by the handler.
		var(e, 30) = 5;
		// The table is const and marked() changes its argument, so it works on a copy.
		OldScript code = c.code;
		run(e, marked(code).code());
		EXPECT_EQ(var(e, 60), 1);
		if (strcmp(c.what, "getActorBitVar") == 0) {
			EXPECT_EQ(var(e, 30), 0);
		}
		if (strcmp(c.what, "lights") == 0) {
			EXPECT_EQ(var(e, e->VAR_CURRENT_LIGHTS), 11);
		}
	}
}

TEST_F(ScriptC64, ScriptsAndOverrides) {
	Scumm::ScummEngine_c64 *e = startC64();
	// Here the marker must not be reached: the script ends at its first instruction and gives up
	// its slot, for which slotOf returns -1.
	run(e, c64().ins("o_stopCurrentScript", {}).ins("o5_move", {oldResult(60), vw(1)}).code());
	EXPECT_EQ(var(e, 60), 0);
	EXPECT_EQ(slotOf(e, kTestScript), -1);

	// Set to 1 first, so that the 0 checked below shows the handler clearing it.
	var(e, e->VAR_OVERRIDE) = 1;
	e->vm.cutSceneStackPointer = 1;
	OldScript s = c64();
	s.ins("o_beginOverride", {}).ins("o_jumpRelative", {oldJump("end")}).ins("o5_move", {oldResult(61), vw(1)}).label("end");
	run(e, marked(s).code());
	EXPECT_EQ(var(e, 61), 1) << "the override's jump is skipped";
	// The offset of the jump: four bytes stand before the first instruction and the
	// o_beginOverride opcode takes one. Execution itself goes on behind the jump, which is why
	// global 61 is set.
	EXPECT_EQ(e->vm.cutScenePtr[1], 5u);
	EXPECT_EQ(var(e, e->VAR_OVERRIDE), 0);

	// One past the last valid level. The death test runs in a child process, so the abort does not
	// end this one.
	e->vm.cutSceneStackPointer = 5;
	EXPECT_DEATH(run(e, c64().ins("o_beginOverride", {}).code()), "0 <= idx && idx < 5");
}

TEST_F(ScriptC64, ActorsAtObjects) {
	Scumm::ScummEngine_c64 *e = startC64();
	Scumm::Actor &a = e->_actors[3];
	a._room = 1;
	OldScript s = c64();
	// This test sets up no object 77 and gives the actor no walk; the position 30, 60 and the
	// moving value 2 are the results in that state.
	s.ins("o_putActorAtObject", {vb(3), oldByte(77)}).ins("o_getActorMoving", {oldResult(30), vb(3)});
	run(e, marked(s).code());
	EXPECT_EQ(a._pos.x, 30);
	EXPECT_EQ(a._pos.y, 60);
	EXPECT_EQ(var(e, 30), 2);
	EXPECT_EQ(var(e, 60), 1);
}

// The player's clicks: a verb, then an object of the room, whose code for that verb runs and
// reaches the object through the active-object operand.
TEST_F(ScriptC64, VerbAndObjectClicksRunTheObjectsCode) {
	Scumm::ScummEngine_c64 *e = startC64();
	withCharset(e);
	e->initC64Verbs();
	OldObjectCode door;
	door.number = 40;
	// Position and size are in units of 8 pixels: x = 2 becomes 16 and height = 4 becomes 32. The
	// door therefore covers 16 to 47 in both directions within the room.
	door.x = 2;
	door.y = 2;
	door.width = 4;
	door.height = 4;
	OldScript push = c64();
	push.insOp(0xF7, {activeObject()}) // o2_setState04 of the active object
	    .ins("o5_move", {oldResult(70), vw(9)})
	    .ins("o5_stopObjectCode", {});
	// The entry's verb must equal the number that a click on "Push" puts in _activeVerb, or this
	// code is not the one found for the door.
	door.verbs = {{9, push.code()}};
	setRoom(e, {door});
	ASSERT_EQ(e->_objs[1].x, 16);
	ASSERT_EQ(e->_objs[1].height, 32);

	// Mode 3 brings the user state to 0xE0 before any click is sent.
	run(e, c64().ins("o_cursorCommand", {oldByte(3)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_userState, 0xE0);
	e->redrawVerbs();

	// The press is polled, processed and executed before the release is sent. The release then
	// goes through the same input steps, so the next click begins with the button up.
	auto click = [&](int x, int y) {
		_system->pushMouse(OSystem::kEventMouseMove, x, y);
		_system->pushMouse(OSystem::kEventLButtonDown, x, y);
		e->pollInputEvents();
		e->processKeyboardInput(false);
		e->checkExecVerbs();
		_system->pushMouse(OSystem::kEventLButtonUp, x, y);
		e->pollInputEvents();
		e->processKeyboardInput(false);
	};
	const Scumm::VirtScreen &band = e->_virtScreens[Scumm::kVerbVirtScreen];
	click(2, band.topLine + 11); // "Push", column 0 of the first row
	EXPECT_EQ(e->_activeVerb, 9);
	// Both 30 and 24 lie within the door's 16 to 47. The y value is counted from the top of the
	// main screen, as the verb click is from the top of its band.
	click(30, e->_virtScreens[Scumm::kMainVirtScreen].topLine + 24);
	EXPECT_EQ(e->_activeObject, 40);
	EXPECT_EQ(var(e, 70), 9);
	EXPECT_EQ(e->getState(40) & 0x04, 0x04);
}

} // namespace script_c64_test
} // End of namespace ScummTest
