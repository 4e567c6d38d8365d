// SCUMM versions 1 and 2: the opcode table, one-byte variables, indirect variables and
// results, bit variables, comparisons, object state, actors, scripts, rooms and print text.
#include "common/config-manager.h"
#include "scumm/debugger.h"

#include "script_v2_fixture.h"

namespace ScummTest {
namespace script_v2_test {

using namespace ScummTestData;

class ScriptV2 : public ScriptV2Fixture {};

// The table must name a handler for each of the 256 opcode bytes. The total of o5_ names and a few
// fixed rows then pin which handlers come from the version 5 engine and where they sit.
TEST_F(ScriptV2, TheTableKeepsItsShape) {
	Scumm::ScummEngine_v2 *e = startOld();
	int fromV5 = 0;
	for (int i = 0; i < 256; i++) {
		const char *name = e->getOpcodeDesc((byte)i);
		// The pointer is tested before its first character, and the assert ends the test at once,
		// so strncmp never gets a null name.
		ASSERT_TRUE(name && name[0]) << i;
		if (strncmp(name, "o5_", 3) == 0)
			fromV5++;
	}
	// A handler that changes its prefix anywhere in the table shifts this total, even when its
	// opcode is not among the rows below.
	EXPECT_EQ(fromV5, 70);
	const struct {
		int opcode;
		const char *name;
	} rows[] = {{0x00, "o5_stopObjectCode"}, {0x0A, "o2_assignVarWordIndirect"}, {0x98, "o2_restart"},
	            {0xAB, "o2_switchCostumeSet"}, {0xAC, "o2_drawSentence"}, {0xCC, "o5_pseudoRoom"},
	            {0xD8, "o5_printEgo"}, {0xFF, "o2_ifState01"}};
	// Two handlers that trade places can leave the total at 70, so these opcodes are compared by
	// name.
	for (const auto &r : rows)
		EXPECT_STREQ(e->getOpcodeDesc((byte)r.opcode), r.name);
}

// Each case runs one instruction after var 20 = 7, var 21 = 30, var 30 = 30, var 15 = 21 and checks one
// variable: the width of every operand decides whether the bytes after it still decode.
TEST_F(ScriptV2, OperandWidthsAndIndirectVariables) {
	// var is the variable read back after the run, which for the indirect cases is not the one
	// named in the instruction.
	struct Case {
		const char *what;
		OldScript code;
		int var, expected;
	};
	auto s = [] { return OldScript(); };
	// Variable 21 holds 30, so the indirect cases change variable 30: 30 + 5 = 35 and 30 - 5 = 25.
	// The word 0xFFFE acts as -2, so 7 becomes 5. Variable 15 holds 21, so reading it gives what
	// variable 21 holds, 30. The range cases write two values from variable 50 on and check the
	// second, in 51, which is right only if the element width was right.
	const Case cases[] = {
	    {"byte assignment", s().ins("o2_assignVarByte", {oldResult(30), oldByte(200)}), 30, 200},
	    {"word literal", s().ins("o2_add", {oldResult(20), vw(1000)}), 20, 1007},
	    {"negative word", s().ins("o2_add", {oldResult(20), vw(0xFFFE)}), 20, 5},
	    {"variable operand", s().ins("o2_subtract", {oldResult(21), vwVar(20)}), 21, 23},
	    {"indirect result", s().ins("o2_assignVarWordIndirect", {oldResult(21), vw(99)}), 30, 99},
	    {"indirect add", s().ins("o2_addIndirect", {oldResult(21), vw(5)}), 30, 35},
	    {"indirect subtract", s().ins("o2_subIndirect", {oldResult(21), vw(5)}), 30, 25},
	    {"variable 15 names 21", s().ins("o5_move", {oldResult(40), vwVar(15)}), 40, 30},
	    {"one-byte result of o5_move", s().ins("o5_move", {oldResult(41), vw(0x1234)}), 41, 0x1234},
	    {"setVarRange of bytes", s().insOp(0x26, {oldResult(50), oldByte(2), oldByte(3), oldByte(4)}), 51, 4},
	    {"setVarRange of words", s().insOp(0xA6, {oldResult(50), oldByte(2), oldWord(300), oldWord(400)}), 51, 400},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new engine for each case keeps the values one case writes away from the next.
		Scumm::ScummEngine_v2 *e = startOld();
		var(e, 20) = 7;
		var(e, 21) = 30;
		var(e, 15) = 21;
		var(e, 30) = 30;
		// A copy, because the case is const and the marker has to be appended.
		OldScript code = c.code;
		// A marker after the instruction shows that its operands were read to their end.
		code.ins("o2_assignVarByte", {oldResult(60), oldByte(1)}).ins("o5_stopObjectCode", {});
		run(e, code.code());
		EXPECT_EQ(var(e, c.var), c.expected);
		EXPECT_EQ(var(e, 60), 1);
	}
}

// Variable 16 is followed like variable 15: its content, 5000, is the number that gets checked, so
// the message names 5000 and not 16.
TEST_F(ScriptV2, VariableAccessIsChecked) {
	Scumm::ScummEngine_v2 *e = startOld();
	var(e, 16) = 5000;
	// A death test runs its statement in a child process, so this engine stays usable for the
	// checks after it. The message is a regular expression, hence the escaped brackets.
	EXPECT_DEATH(e->readVar(16), "Variable 5000 out of range\\(r\\)");
	EXPECT_DEATH(e->writeVar(800, 1), "Variable 800 out of range\\(w\\)");
	// The same check has to hold when the read comes from an operand of a running script and not
	// from a direct call.
	EXPECT_DEATH(run(e, OldScript().ins("o5_move", {oldResult(250), vwVar(16)}).code()),
	             "Variable 5000 out of range\\(r\\)");
}

// Writing 4, 13 or 64 to the cutscene exit variable stores 27, the code of Escape. Other values,
// such as 32, are stored as given.
TEST_F(ScriptV2, CutsceneExitKeysAreEscape) {
	Scumm::ScummEngine_v2 *e = startOld();
	const int key = e->VAR_CUTSCENEEXIT_KEY;
	// With an index of 0xFF the writes below would go to variables 255 and 256 and prove nothing,
	// so the test stops here.
	ASSERT_NE(key, 0xFF);
	for (int v : {4, 13, 64}) {
		e->writeVar(key, v);
		EXPECT_EQ(var(e, key), 27) << v;
	}
	e->writeVar(key, 32);
	EXPECT_EQ(var(e, key), 32);
	// The neighbouring variable keeps 13, so the change depends on which variable is written and
	// not on the value alone.
	e->writeVar(key + 1, 13);
	EXPECT_EQ(var(e, key + 1), 13);
}

// Script 89 setting variable 175 to 3 makes script 164 run as well; its trace is variable 90. The
// same code run as script 88 must not do so, which ties the rule to the script number.
TEST_F(ScriptV2, ManiacStartsTheForgottenScript) {
	Scumm::ScummEngine_v2 *e = startOld();
	// The zero byte appended to these scripts is opcode 0x00, o5_stopObjectCode, which ends them.
	putScript(e, 164, OldScript().ins("o2_assignVarByte", {oldResult(90), oldByte(1)}).code() + '\0');
	run(e, OldScript().ins("o2_assignVarByte", {oldResult(175), oldByte(3)}).code() + '\0', 89);
	EXPECT_EQ(var(e, 90), 1);
	// Cleared, or the 1 from the first run would still be there for the second check.
	var(e, 90) = 0;
	run(e, OldScript().ins("o2_assignVarByte", {oldResult(175), oldByte(3)}).code() + '\0', 88);
	EXPECT_EQ(var(e, 90), 0);
}

// A bit's address is the word operand plus the byte operand. Dividing it by 16 gives the variable
// and the remainder gives the bit in it.
TEST_F(ScriptV2, BitVariables) {
	Scumm::ScummEngine_v2 *e = startOld();
	// The bit set is 30 + 5 = 35, which is bit 3 of variable 2. Reading 32 + 3 finds the same bit
	// by another split of the sum, while 30 + 4 = 34 is its neighbour and still clear.
	run(e, OldScript()
	           .ins("o2_setBitVar", {oldWord(30), vb(5), vb(1)})
	           .ins("o2_getBitVar", {oldResult(60), oldWord(32), vb(3)})
	           .ins("o2_getBitVar", {oldResult(61), oldWord(30), vb(4)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(var(e, 2), 1 << 3);
	EXPECT_EQ(var(e, 60), 1);
	EXPECT_EQ(var(e, 61), 0);

	var(e, 70) = 1;
	var(e, 1) = 0xFFFF;
	// The bit number comes from variable 70 here: 30 + 1 = 31. All bits of variable 1 are set
	// beforehand, so clearing one too many would show.
	run(e, OldScript().ins("o2_setBitVar", {oldWord(30), vbVar(70), vb(0)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(var(e, 1), 0x7FFF) << "bit 31 is bit 15 of variable 1";
	EXPECT_EQ(var(e, 2), 1 << 3);

	// The 16-bit word reaches past the variables: refused with the variables' messages.
	EXPECT_DEATH(run(e, OldScript().ins("o2_setBitVar", {oldWord(0xFFFF), vb(16), vb(1)}).code()),
	             "Variable 4096 out of range\\(w\\)");
	// 12800 / 16 = 800. In the check before it, 0xFFFF + 16 = 65551 gives variable 4096; a sum cut
	// to 16 bits would be 15 and would quietly land in variable 0.
	EXPECT_DEATH(run(e, OldScript().ins("o2_getBitVar", {oldResult(60), oldWord(12800), vb(0)}).code()),
	             "Variable 800 out of range\\(r\\)");
}

// Comparisons read both sides as unsigned 16-bit values and skip their jump when they hold.
TEST_F(ScriptV2, Comparisons) {
	// a goes into the variable and b is the literal in the code; holds tells whether the script
	// goes on without jumping.
	struct Case {
		const char *handler;
		int a, b;
		bool holds;
	};
	// The literal stands on the left: isGreater holds when b > a, so 5 in the variable and 6 in
	// the code pass. The row with 0 and 0xFFFF tells the signs apart: as signed numbers -1 < 0
	// would hold, as unsigned ones 65535 < 0 does not.
	const Case cases[] = {
	    {"o2_isGreater", 5, 6, true},        {"o2_isGreater", 5, 5, false},
	    {"o2_isGreater", 65534, 0xFFFF, true}, {"o2_isGreaterEqual", 5, 5, true},
	    {"o2_isGreaterEqual", 6, 5, false},  {"o2_isLess", 6, 5, true},
	    {"o2_isLess", 0, 0xFFFF, false},     {"o2_isLessEqual", 5, 5, true},
	    {"o2_isLessEqual", 5, 6, false},
	};
	Scumm::ScummEngine_v2 *e = startOld();
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
		var(e, 20) = c.a;
		var(e, 60) = 0;
		// Both ways leave a mark, 1 without the jump and 2 after it, so a script that stops early
		// leaves 0 and fails either way.
		run(e, OldScript()
		           .ins(c.handler, {oldVar(20), vw(c.b), oldJump("no")})
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
		           .ins("o5_stopObjectCode", {})
		           .label("no")
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(2)})
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), c.holds ? 1 : 2);
	}
	// The literal -1 is 65535: greater than every value up to 65534.
	for (int a = 0; a <= 65534; a += 4369) {
		// a takes the 15 values from 0 to 61166, since the next step, 15 * 4369 = 65535, is past
		// the limit. A signed comparison would already fail at 0, because -1 is not greater than
		// 0.
		var(e, 20) = a;
		var(e, 60) = 0;
		run(e, OldScript()
		           .ins("o2_isGreater", {oldVar(20), vw(-1), oldJump("no")})
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
		           .label("no")
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), 1) << a;
	}
}

// Place and size are in cells of 8 pixels: x = 2 becomes 16 in the engine's object. The fields not
// set here keep the defaults of OldObjectCode.
OldObjectCode object(int number, int x, int y, int w, int h) {
	OldObjectCode o;
	o.number = number;
	o.x = x;
	o.y = y;
	o.width = w;
	o.height = h;
	return o;
}

TEST_F(ScriptV2, ObjectStateBits) {
	struct Case {
		const char *handler;
		int state;
		bool jumps;
	};
	// The jump is taken when the condition in the handler's name does not hold. States such as
	// 0x07 and 0x0B set the other three bits and leave the tested one clear, so a handler that
	// looks at a wrong bit is caught.
	const Case tests[] = {
	    {"o2_ifState08", 0x08, false}, {"o2_ifState08", 0x07, true},  {"o2_ifNotState08", 0x08, true},
	    {"o2_ifState04", 0x04, false}, {"o2_ifNotState04", 0x0B, false}, {"o2_ifState02", 0x01, true},
	    {"o2_ifNotState02", 0x02, true}, {"o2_ifState01", 0x01, false}, {"o2_ifNotState01", 0x00, false},
	};
	Scumm::ScummEngine_v2 *e = startOld();
	for (const Case &c : tests) {
		SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.state));
		e->putState(40, c.state);
		var(e, 60) = 0;
		run(e, OldScript()
		           .ins(c.handler, {vw(40), oldJump("jumped")})
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
		           .ins("o5_stopObjectCode", {})
		           .label("jumped")
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(2)})
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), c.jumps ? 2 : 1);
	}

	// Each change must touch one bit and keep the rest, for example 0x0F without bit 0x04 is 0x0B.
	const struct {
		const char *handler;
		int before, after;
	} changes[] = {{"o2_setState04", 0x01, 0x05}, {"o2_clearState04", 0x0F, 0x0B}, {"o2_setState02", 0, 2},
	               {"o2_clearState02", 0x03, 0x01}, {"o2_setState01", 0x08, 0x09}, {"o2_clearState01", 0x01, 0},
	               {"o2_setState08", 0x01, 0x09}, {"o2_clearState08", 0x0F, 0x07}};
	for (const auto &c : changes) {
		SCOPED_TRACE(c.handler);
		e->putState(41, c.before);
		// The object number is passed through a variable, where the conditions above used a
		// literal.
		var(e, 70) = 41;
		// A count set by hand is enough to see whether the handler resets the queue.
		e->_objectDrawQueueCount = 1;
		run(e, OldScript().ins(c.handler, {vwVar(70)}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(e->getState(41), c.after);
		// Bit 0x08 is the picture: changing it empties the draw queue for a redraw.
		EXPECT_EQ(e->_objectDrawQueueCount, strstr(c.handler, "08") ? 0 : 1);
	}
}

// Drawing an object clears bit 0x08 of another object with the same place and size, taking 0x0D to
// 0x05. Objects 40 to 43 sit in slots 1 to 4 of _objs, in the order given to setRoom.
TEST_F(ScriptV2, DrawObjectTakesOthersOffItsPlace) {
	Scumm::ScummEngine_v2 *e = startOld();
	setRoom(e, {object(40, 2, 3, 4, 2), object(41, 2, 3, 4, 2), object(42, 2, 3, 4, 3), object(43, 9, 3, 4, 2)});
	for (int obj : {40, 41, 42, 43})
		e->putState(obj, 0x0D);
	run(e, OldScript().ins("o2_drawObject", {vw(40), vb(0xFF), vb(0)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->getState(40), 0x0D);
	EXPECT_EQ(e->getState(41), 0x05) << "same rectangle";
	EXPECT_EQ(e->getState(42), 0x0D) << "other height";
	EXPECT_EQ(e->getState(43), 0x0D) << "other place";
	EXPECT_EQ(e->_objs[1].x, 16) << "0xFF keeps the place";
	EXPECT_EQ(e->_objectDrawQueueCount, 1);

	// A move: the object and its walk position go by the same amount.
	e->_objs[1].walkX = 20;
	e->_objs[1].walkY = 30;
	// Cell (9, 2) is pixel (72, 16) and the object was at (16, 24). The walk position therefore
	// moves by +56 and -8, from (20, 30) to (76, 22).
	run(e, OldScript().ins("o2_drawObject", {vw(40), vb(9), vb(2)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_objs[1].x, 72);
	EXPECT_EQ(e->_objs[1].y, 16);
	EXPECT_EQ(e->_objs[1].walkX, 20 + 72 - 16);
	EXPECT_EQ(e->_objs[1].walkY, 30 + 16 - 24);
	// A new room in which 43 shares the rectangle of 40, unlike before, so this time it has to
	// lose the bit.
	setRoom(e, {object(40, 9, 3, 4, 2), object(43, 9, 3, 4, 2)});
	e->putState(43, 0x0D);
	run(e, OldScript().ins("o2_drawObject", {vw(40), vb(0xFF), vb(0xFF)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->getState(43), 0x05);

	// An object that is not in the room draws nothing.
	e->_objectDrawQueueCount = 0;
	// The queue was emptied first, so a count of 0 shows that nothing was added for object 77.
	run(e, OldScript().ins("o2_drawObject", {vw(77), vb(1), vb(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_objectDrawQueueCount, 0);
}

TEST_F(ScriptV2, ClassesAndPrepositions) {
	Scumm::ScummEngine_v2 *e = startOld();
	OldObjectCode o = object(40, 1, 1, 1, 1);
	// Two bits, 0x10 and 0x02, so that the cases can ask for one of them, for both, and for one
	// that is missing.
	o.classes = 0x12;
	o.preposition = 3;
	// The walk line shares byte 12 of the object's code block with the preposition, so a value
	// other than zero is needed to see whether it survives.
	o.walkY = 9;
	setRoom(e, {o});
	struct Case {
		int object, classes;
		bool jumps;
	};
	// All the bits asked for must be set: 0x13 also asks for 0x01 and jumps. Object 77 is not in
	// the room and jumps even though no bit is asked for.
	for (const Case &c : {Case{40, 0x02, false}, Case{40, 0x12, false}, Case{40, 0x13, true}, Case{77, 0, true}}) {
		var(e, 60) = 0;
		run(e, OldScript()
		           .ins("o2_ifClassOfIs", {vw(c.object), vb(c.classes), oldJump("no")})
		           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
		           .label("no")
		           .ins("o5_stopObjectCode", {})
		           .code());
		EXPECT_EQ(var(e, 60), c.jumps ? 0 : 1) << c.object << " " << c.classes;
	}

	run(e, OldScript()
	           .ins("o2_getObjPreposition", {oldResult(60), vw(40)})
	           .ins("o2_setObjPreposition", {vw(40), oldByte(5)})
	           .ins("o2_getObjPreposition", {oldResult(61), vw(40)})
	           .ins("o2_getObjPreposition", {oldResult(62), vw(77)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(var(e, 60), 3);
	EXPECT_EQ(var(e, 61), 5);
	// An object that cannot be found answers 0xFF.
	EXPECT_EQ(var(e, 62), 0xFF);
	EXPECT_EQ(e->getOBCDFromObject(40)[12] & 0x1F, 9) << "the walk bits stay";
}

TEST_F(ScriptV2, ActorsInCells) {
	Scumm::ScummEngine_v2 *e = startOld();
	Scumm::Actor &a = e->_actors[3];
	a._room = 1;
	// A cell is 8 pixels wide and 2 lines high for actors, so (10, 50) is put at (80, 100) and
	// reads back as (10, 50). The elevation byte 0xFD is -3 as a signed value, kept as -6 lines
	// and read back as -3.
	run(e, OldScript()
	           .ins("o2_putActor", {vb(3), vb(10), vb(50)})
	           .ins("o2_getActorX", {oldResult(60), vw(3)})
	           .ins("o2_getActorY", {oldResult(61), vw(3)})
	           .ins("o2_setActorElevation", {vb(3), vb(0xFD)})
	           .ins("o2_getActorElevation", {oldResult(62), vb(3)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(a._pos.x, 80);
	EXPECT_EQ(a._pos.y, 100);
	EXPECT_EQ(var(e, 60), 10);
	EXPECT_EQ(var(e, 61), 50);
	EXPECT_EQ(a._elevation, -6);
	EXPECT_EQ(var(e, 62), -3);

	// The engine has 13 actors, so number 40 is refused with a message that names the opcode.
	EXPECT_DEATH(run(e, OldScript().ins("o2_putActor", {vb(40), vb(1), vb(1)}).code()), "o2_putActor");
}

// An object with no place in the room (elsewhere, or carried) sends actors to the fallback.
TEST_F(ScriptV2, ActorsAtObjects) {
	Scumm::ScummEngine_v2 *e = startOld();
	OldObjectCode o = object(40, 1, 1, 1, 1);
	o.walkX = 7;
	o.walkY = 9;
	setRoom(e, {o, object(41, 2, 2, 1, 1)});
	// The ego has to be known before the pickup, since the object goes to that actor.
	var(e, e->VAR_EGO) = 3;
	run(e, OldScript().ins("o2_pickupObject", {vw(41)}).ins("o5_stopObjectCode", {}).code());
	// In the next room the carried object is in the inventory only.
	setRoom(e, {o});
	// The row for object 41 means something only if the object is carried and no longer has a
	// place in the room.
	ASSERT_EQ(e->whereIsObject(41), Scumm::kWhereInventory);
	Scumm::Actor &a = e->_actors[3];
	a._room = 1;
	// Object 40 gives its walk position in cells of 8 pixels: 7 * 8 = 56 and 9 * 8 = 72. The
	// carried object and the unknown 77 both give the fallback point.
	const struct {
		int object, x, y;
	} cases[] = {{40, 56, 72}, {41, 240, 120}, {77, 240, 120}};
	for (const auto &c : cases) {
		run(e, OldScript().ins("o2_putActorAtObject", {vb(3), vw(c.object)}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(a._pos.x, c.x) << c.object;
		EXPECT_EQ(a._pos.y, c.y) << c.object;
	}
	// Walking has no fallback point: with a carried object as the target the actor does not start
	// to move.
	run(e, OldScript().ins("o2_walkActorToObject", {vb(3), vw(41)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_FALSE(a._moving);
}

TEST_F(ScriptV2, ActorOps) {
	struct Case {
		int version;
		OldScript code;
		// The values expected after the run; a textColor of -1 means that the text colour is not
		// checked.
		int palette3, palette9, talkColor, textColor;
	};
	auto s = [] { return OldScript(); };
	// In version 1 the byte after operation 2 is already the next opcode. Reading it as an index
	// would swallow the stop that is appended below. Operation 5 sets the talk colour of an actor,
	// but for actor 0 it sets the colour of the print text.
	const Case cases[] = {
	    // Version 1 takes the palette index from the actor number, version 2 from a byte.
	    {1, s().ins("o2_actorOps", {vb(3), vb(12), oldByte(2)}), 12, 9, 15, -1},
	    {2, s().ins("o2_actorOps", {vb(3), vb(12), oldByte(2), oldByte(9)}), 3, 12, 15, -1},
	    {2, s().ins("o2_actorOps", {vb(3), vb(6), oldByte(5)}), 3, 9, 6, -1},
	    {2, s().ins("o2_actorOps", {vb(0), vb(6), oldByte(5)}), 3, 9, 15, 6},
	};
	for (const Case &c : cases) {
		Scumm::ScummEngine_v2 *e = startOld("maniac", nullptr, c.version);
		Scumm::Actor &a = e->_actors[3];
		// Values that differ from all operands, so an entry the operation should not touch is seen
		// to be unchanged.
		a._palette[3] = 3;
		a._palette[9] = 9;
		a._talkColor = 15;
		e->_string[0].color = 1;
		OldScript code = c.code;
		run(e, code.ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(a._palette[3], c.palette3);
		EXPECT_EQ(a._palette[9], c.palette9);
		EXPECT_EQ(a._talkColor, c.talkColor);
		if (c.textColor >= 0) {
			EXPECT_EQ(e->_string[0].color, c.textColor);
		}
	}
	Scumm::ScummEngine_v2 *e = startOld();
	run(e, OldScript().ins("o2_actorOps", {vb(3), vb(0), oldByte(3), oldText("Dave")}).ins("o5_stopObjectCode", {}).code());
	EXPECT_STREQ((const char *)e->getObjOrActorName(3), "Dave");
	EXPECT_DEATH(run(e, OldScript().ins("o2_actorOps", {vb(3), vb(0), oldByte(6)}).code()),
	             "o2_actorOps: opcode 6 not yet supported");
}

// Variable 60 is set by the instruction after the one under test, so it shows whether the script
// went on past it.
TEST_F(ScriptV2, ScriptsStopChainAndWait) {
	Scumm::ScummEngine_v2 *e = startOld();
	// Script 0 is the running one: it ends at once.
	run(e, OldScript()
	           .ins("o2_stopScript", {vb(0)})
	           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
	           .code());
	EXPECT_EQ(var(e, 60), 0);
	EXPECT_EQ(slotOf(e, kTestScript), -1);

	// A chain ends the running script and starts the next in its place.
	putScript(e, 7, OldScript().ins("o2_assignVarByte", {oldResult(61), oldByte(7)}).ins("o5_stopObjectCode", {}).code());
	run(e, OldScript()
	           .ins("o2_chainScript", {vb(7)})
	           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
	           .code());
	// Script 7 has already run when the call returns, with no further frame needed.
	EXPECT_EQ(var(e, 61), 7);
	EXPECT_EQ(var(e, 60), 0);

	// Waiting for a message comes back to the same opcode in the next frame.
	var(e, e->VAR_HAVE_MSG) = 1;
	// The script yields at the wait and keeps its slot, unlike the two before it.
	run(e, OldScript().ins("o2_waitForMessage", {}).ins("o2_assignVarByte", {oldResult(60), oldByte(2)}).code() + '\0');
	EXPECT_EQ(var(e, 60), 0);
	ASSERT_NE(slotOf(e, kTestScript), -1);
	// The message is still up, so the script runs into the wait again and must not get past it.
	e->runAllScripts();
	EXPECT_EQ(var(e, 60), 0);
	var(e, e->VAR_HAVE_MSG) = 0;
	e->runAllScripts();
	EXPECT_EQ(var(e, 60), 2);
}

// The three bytes hold the complement of the delay: 0xFFFFFF - 0xFFFFF0 = 15. Zero bytes thus give
// the longest delay.
TEST_F(ScriptV2, DelaysCountDownFrom24Bits) {
	const struct {
		uint32_t bytes;
		int delay;
	} cases[] = {{0, 0xFFFFFF}, {0xFFFFFF, 0}, {0xFFFFF0, 15}, {0x010203, 0xFFFFFF - 0x010203}};
	for (const auto &c : cases) {
		Scumm::ScummEngine_v2 *e = startOld();
		run(e, OldScript().ins("o2_delay", {}).delay24(c.bytes).ins("o5_stopObjectCode", {}).code());
		// The delay makes the script yield, so it still has a slot after the run; a script that
		// had gone on to its stop would give -1.
		const int slot = slotOf(e, kTestScript);
		ASSERT_NE(slot, -1);
		EXPECT_EQ(e->vm.slot[slot].delay, c.delay) << std::hex << c.bytes;
		EXPECT_EQ(e->vm.slot[slot].status, Scumm::kScriptPaused);
	}
}

TEST_F(ScriptV2, ResourcesRoomsAndLights) {
	Scumm::ScummEngine_v2 *e = startOld("maniac", nullptr, 1);
	// Script 9 is locked and unlocked here but never run, so its content does not matter.
	putScript(e, 9, "x");
	// The high digit of the operation picks the kind of resource, 5 for scripts, and the low digit
	// what to do: 3 locks and 2 unlocks.
	run(e, OldScript()
	           .ins("o2_resourceRoutines", {vb(9), oldByte(0x53)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_TRUE(e->res.isLocked(Scumm::rtScript, 9));
	run(e, OldScript()
	           .ins("o2_resourceRoutines", {vb(9), oldByte(0x52)})
	           .ins("o2_resourceRoutines", {vb(9), oldByte(0x43)}) // type 4: nothing
	           .ins("o2_resourceRoutines", {vb(250), oldByte(0x53)}) // not in the game
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_FALSE(e->res.isLocked(Scumm::rtScript, 9));

	e->_roomWidth = 640;
	// The camera limits are given in cells: 2 * 8 = 16 is below 160, half of the 320 pixel screen,
	// and 100 * 8 = 800 is above 640 - 160 = 480. In version 1 the colour operation sets entries 1
	// and 2 from its two operands and entry 0 to 255.
	run(e, OldScript()
	           .ins("o2_roomOps", {vb(2), vb(100), oldByte(1)})
	           .ins("o2_roomOps", {vb(7), vb(9), oldByte(2)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(var(e, e->VAR_CAMERA_MIN_X), 160) << "raised to half a screen";
	EXPECT_EQ(var(e, e->VAR_CAMERA_MAX_X), 480) << "lowered to the room's end";
	EXPECT_EQ(e->_roomColorMap[0], 255);
	EXPECT_EQ(e->_roomColorMap[1], 7);
	EXPECT_EQ(e->_roomColorMap[2], 9);

	// Version 1 Maniac Mansion: the lights 2 and 1 are 11 and 4.
	const struct {
		// a is the operand and lights the value stored for it; 5, which has no entry of its own,
		// gives 0.
		int a, lights;
	} lights[] = {{2, 11}, {1, 4}, {0, 0}, {5, 0}};
	for (const auto &l : lights) {
		run(e, OldScript().ins("o2_lights", {vb(l.a), oldByte(0), oldByte(0)}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(var(e, e->VAR_CURRENT_LIGHTS), l.lights) << l.a;
	}
	// The last operand chooses the target: 0 sets the lights, 1 the size of the flashlight in
	// strips.
	run(e, OldScript().ins("o2_lights", {vb(6), oldByte(4), oldByte(1)}).ins("o5_stopObjectCode", {}).code());
	EXPECT_EQ(e->_flashlight.stripsX, 6);
	EXPECT_EQ(e->_flashlight.stripsY, 4);

	// Version 2 stores the light value as given, 2 and not 11, and its colour operation changes a
	// single entry: the second operand is the index, the first the colour.
	Scumm::ScummEngine_v2 *v2 = startOld("zak", nullptr, 2);
	run(v2, OldScript()
	            .ins("o2_lights", {vb(2), oldByte(0), oldByte(0)})
	            .ins("o2_roomOps", {vb(7), vb(9), oldByte(2)})
	            .ins("o5_stopObjectCode", {})
	            .code());
	EXPECT_EQ(var(v2, v2->VAR_CURRENT_LIGHTS), 2);
	EXPECT_EQ(v2->_roomColorMap[9], 7);
}

// Print text: control codes become escapes, bit 7 a space; a text past the buffer is cut
// while the script goes on after all of it.
TEST_F(ScriptV2, PrintText) {
	Scumm::ScummEngine_v2 *e = startOld();
	std::string text = "Hi";
	text += (char)('!' | 0x80);
	// The code 4 takes the next byte as a variable number, 0x14 = 20, and the script below puts 42
	// there before printing.
	text += "\x04\x14"; // the value of variable 20
	run(e, OldScript()
	           .ins("o2_assignVarByte", {oldResult(20), oldByte(42)})
	           .ins("o5_print", {vb(0xFF), oldText(text)})
	           .ins("o2_assignVarByte", {oldResult(60), oldByte(1)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_STREQ((const char *)e->_charsetBuffer, "Hi! 42");
	EXPECT_EQ(e->_string[0].right, 320);
	EXPECT_EQ(var(e, 60), 1);

	// The plain letters alone overrun the buffer, so the 300 escapes fall into the part that is
	// cut, where their bytes still have to be read.
	std::string longText(2000, 'a');
	for (int i = 0; i < 300; i++)
		longText += "\x04\x14"; // escapes that would each take four bytes
	run(e, OldScript()
	           .ins("o5_print", {vb(0xFF), oldText(longText)})
	           .ins("o2_assignVarByte", {oldResult(60), oldByte(2)})
	           .ins("o5_stopObjectCode", {})
	           .code());
	EXPECT_EQ(var(e, 60), 2);
	// 511 characters and the closing zero fill 512 bytes.
	EXPECT_EQ(strlen((const char *)e->_charsetBuffer), 511u);
}

// Demo mode forces the colour of printed text, 15 in version 2 and 1 in version 1. Without it the
// colour stays at the 4 set before the run.
TEST_F(ScriptV2, DemoModeColoursTheText) {
	const struct {
		int version;
		bool demo;
		int color;
	} cases[] = {{2, true, 15}, {1, true, 1}, {2, false, 4}};
	for (const auto &c : cases) {
		// Written for each case, false included, so the setting of one case does not reach the
		// next; the last case leaves it off.
		Common::ConfigManager::instance().setBool("demo_mode", c.demo, Common::ConfigManager::kTransientDomain);
		Scumm::ScummEngine_v2 *e = startOld("maniac", nullptr, c.version);
		e->_demoModeOn = c.demo;
		e->_string[0].color = 4;
		run(e, OldScript().ins("o5_print", {vb(0xFF), oldText("x")}).ins("o5_stopObjectCode", {}).code());
		EXPECT_EQ(e->_string[0].color, c.color) << c.version << c.demo;
	}
}

} // namespace script_v2_test
} // End of namespace ScummTest
