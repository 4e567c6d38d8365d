// SCUMM version 8: 32-bit code words and variable numbers, the text sub-operations, and the
// operations of its own.
#include "script_v6_fixture.h"

#include "scumm/object.h"
#include "support/scumm/script_v8.h"

#include <climits>
#include <functional>

namespace ScummTest {
namespace script_v8_test {

using namespace ScummTestData;

// Checks how version 8 scripts read their operands, variables, arrays, jumps and inline texts, and
// what the operations of its own do. run8 starts an engine with one script, lets the test prepare
// its state, runs the script and returns the engine for checking. Many scripts leave their result
// in variable 100, through into100 when it is the last value on the stack. Scripts with inline
// text store a 1 there afterwards, which shows that the engine went on at the right place behind
// the text. Fatal cases start the engine first and expect the run alone to die.
class ScummV8Opcodes : public ScriptV6Fixture {
protected:
	// prep works on the started engine just before the script runs, so what it sets is not
	// overwritten by the start. Null when there is no engine.
	Scumm::ScummEngine_v8 *run8(const std::string &code, const std::function<void(Scumm::ScummEngine_v8 *)> &prep) {
		Scumm::ScummEngine_v8 *e = startV8({{2, code}});
		if (!e)
			return nullptr;
		prep(e);
		e->runScript(2, false, false, nullptr);
		return e;
	}
};

void nothing(Scumm::ScummEngine_v8 *) {}

// Appends to the script it is given and returns the finished code. The script must leave its
// result on top of the stack; with nothing else below it, the stack ends empty.
std::string into100(V8Script &s) {
	return s.setVar(100).ins("o6_stopObjectCode").code();
}

TEST_F(ScummV8Opcodes, VariableNumbersOf32Bits) {
	struct Case {
		const char *what;
		std::function<void(V8Script &)> body;
		std::function<void(Scumm::ScummEngine_v8 *)> prep;
		int expected;
	};
	// Bit 9 is in byte 9 / 8 = 1 at position 9 % 8 = 1, so setting that byte to 2 makes it read 1.
	// A bit keeps just zero or not zero: 5 written comes back as 1. The values 100000 and -70000
	// do not fit in 16 bits, so a cut operand or variable would show.
	const Case cases[] = {
		{"a local", [](V8Script &s) { s.push(44).setVar(v8Local(3)).pushVar(v8Local(3)); }, nothing, 44},
		{"bit 9 is bit 1 of byte 1", [](V8Script &s) { s.pushVar(v8Bit(9)); },
		 [](Scumm::ScummEngine_v8 *e) { e->_bitVars[1] = 2; }, 1},
		{"a bit written", [](V8Script &s) { s.push(5).setVar(v8Bit(12)).pushVar(v8Bit(12)); }, nothing, 1},
		{"a global", [](V8Script &s) { s.push(100000).setVar(101).pushVar(101); }, nothing, 100000},
		{"a word of 32 bits", [](V8Script &s) { s.push(-70000); }, nothing, -70000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		c.body(s);
		Scumm::ScummEngine_v8 *e = run8(into100(s), c.prep);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
	// Bit 12 is byte 1, mask 0x10. It has to be clear in a new engine that ran no write, or the 1
	// read back in the case above would prove nothing.
	Scumm::ScummEngine_v8 *e = run8(V8Script().ins("o6_stopObjectCode").code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_bitVars[1] & 0x10, 0);
}

TEST_F(ScummV8Opcodes, FatalOperands) {
	struct Case {
		const char *what;
		std::function<void(V8Script &)> body;
		const char *message;
	};
	// The messages are regular expressions, hence the escaped brackets; (r) and (w) tell a read
	// from a write. Array operations have the array's number in the code behind the sub-operation,
	// and the message naming array 120 shows it is read before the unknown code 23, 0x17, is
	// refused. A bit variable cannot stand for an array, as it has no room for the array's number.
	const Case cases[] = {
		{"only bit 28", [](V8Script &s) { s.pushVar(0x10000000); }, "Illegal varbits \\(r\\)"},
		{"written with only bit 29", [](V8Script &s) { s.push(1).setVar(0x20000000); }, "Illegal varbits \\(w\\)"},
		{"local 26", [](V8Script &s) { s.pushVar(v8Local(26)); }, "Local variable 26 out of range\\(r\\)"},
		{"a bit past the table", [](V8Script &s) { s.pushVar(v8Bit(100000)); }, "Bit variable 100000 out of range\\(r\\)"},
		{"a global past the table", [](V8Script &s) { s.push(1).setVar(5000); }, "Variable 5000 out of range\\(w\\)"},
		{"mod by 0", [](V8Script &s) { s.push(7).push(0).ins("o8_mod"); }, "division by zero"},
		{"an unknown wait", [](V8Script &s) { s.ins("o8_wait", 1); }, "o8_wait: default case 0x1"},
		{"an unknown camera op", [](V8Script &s) { s.ins("o8_cameraOps", 1); }, "o8_cameraOps: default case 0x1"},
		{"an unknown system op", [](V8Script &s) { s.ins("o8_systemOps", 1); }, "o8_systemOps: invalid case 0x1"},
		{"an unknown dim", [](V8Script &s) { s.push(3).ins("o8_dimArray", 13).dword(120); }, "o8_dimArray: default case 0xd"},
		{"an unknown 2-dim", [](V8Script &s) { s.ins("o8_dim2dimArray", 13).dword(120); }, "o8_dim2dimArray: default case 0xd"},
		{"an unknown array op", [](V8Script &s) { s.ins("o8_arrayOps", 23).dword(120); },
		 "o8_arrayOps: default case 0x17 \\(array 120\\)"},
		{"an unknown text op", [](V8Script &s) { s.ins("o6_printText", 0x41); }, "decodeParseString: default case 0x41"},
		{"a bit variable as array", [](V8Script &s) { s.push(3).ins("o8_dimArray", 10).dword(v8Bit(5)); },
		 "Can't define bit variable as array pointer"},
		{"an object image outside the room", [](V8Script &s) { s.push(41).ins("o8_getObjectImageX"); },
		 "o8_getObjectImageX: object 41 is not in the room"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		c.body(s);
		// With a stop at the end, a script that does not die finishes normally, and EXPECT_DEATH
		// reports the missing error.
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = startV8({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV8Opcodes, ModKeepsTheSignOfTheDividend) {
	struct Case {
		int b, a, expected;
	};
	// The dividend b is pushed first. Division cuts towards zero, so -7 / 3 is -2 and leaves -1,
	// while 7 / -3 is -2 and leaves 1. INT_MIN / -1 does not fit in an int, and the plain C++
	// remainder is undefined for it, so the operation has to give 0 by a way of its own.
	const Case cases[] = {{7, 3, 1}, {-7, 3, -1}, {7, -3, 1}, {INT_MIN, -1, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.b) + " % " + std::to_string(c.a));
		V8Script s;
		s.push(c.b).push(c.a).ins("o8_mod");
		Scumm::ScummEngine_v8 *e = run8(into100(s), nothing);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
}

TEST_F(ScummV8Opcodes, TheTextSpeedSettingWinsOverTheScripts) {
	struct Case {
		const char *setting;
		int expected;
	};
	// The script writes 3. A setting of 5 replaces it; with 60 the variable holds neither 60 nor 3
	// but the 7 put there before the run; without a setting the script's 3 stands.
	const Case cases[] = {{"5", 5}, {"60", 7}, {nullptr, 3}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.setting ? c.setting : "none");
		if (c.setting)
			set("talkspeed", c.setting);
		// This first engine is started just to learn the variable's number, which the script needs
		// in its code. 0xFF would mean that there is no such variable.
		Scumm::ScummEngine_v8 *e = startV8({{2, V8Script().ins("o6_stopObjectCode").code()}});
		ASSERT_NE(e, nullptr);
		ASSERT_NE(e->VAR_CHARINC, 0xFF);
		V8Script s;
		s.push(3).setVar(e->VAR_CHARINC).ins("o6_stopObjectCode");
		e = startV8({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		// 7 differs from both the script's value and the settings, so it can be told from them
		// afterwards.
		e->_globalVars[e->VAR_CHARINC] = 7;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(e->_globalVars[e->VAR_CHARINC], c.expected);
		// The configuration is shared by the whole program. If the key stayed, the last case,
		// which has no setting, would still find 60.
		Common::ConfigManager::instance().removeKey("talkspeed", Common::ConfigManager::kTransientDomain);
	}
}

TEST_F(ScummV8Opcodes, ArraysHoldFull32BitIntegers) {
	V8Script s;
	// The 9 given to o8_dimArray is the last index, not the count, so the array has 10 elements
	// and the write to index 9 reaches its end.
	s.push(9).ins("o8_dimArray", 10).dword(120)
	    .push(9).push(100000).ins("o6_wordArrayWrite").dword(120)
	    .push(9).ins("o6_wordArrayRead").dword(120);
	Scumm::ScummEngine_v8 *e = run8(into100(s), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 100000);
	ASSERT_NE(e->lookupArray(120), nullptr);
	EXPECT_EQ(e->lookupArray(120)->dim1(), 10);
	// Variable 120 holds the number of the array's resource. Ten elements of 4 bytes make 40, and
	// the block has 7 bytes more.
	EXPECT_EQ(Scumm::ResourceManager::blockSize(e->res.address[Scumm::rtString][global(e, 120)]), 7u + 40u);

	V8Script list;
	// The 2 on top of the list is the index the list starts at: 5 goes to 2, 6 to 3 and 7 to 4, so
	// reading index 3 gives 6. The script does not dimension array 121 first; the operation has to
	// make it.
	list.pushList({5, 6, 7}).push(2).ins("o8_arrayOps", 21).dword(121)
	    .push(3).ins("o6_wordArrayRead").dword(121);
	e = run8(into100(list), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 6);

	V8Script text;
	text.push(0).ins("o8_arrayOps", 20).dword(122).text("abc").push(1).setVar(100).ins("o6_stopObjectCode");
	e = run8(text.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_STREQ((const char *)e->getStringAddressVar(122), "abc");
}

TEST_F(ScummV8Opcodes, JumpsOf32Bits) {
	V8Script s;
	// Counts from 0 to 300 with a jump backwards, so the offset is negative. The jump is taken 299
	// times and falls through when the sum reaches 300.
	s.push(0).setVar(100)
	    .label("loop")
	    .pushVar(100).push(1).ins("o6_add").setVar(100)
	    .pushVar(100).push(300).ins("o6_lt").jump("o6_if", "loop")
	    .ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 300);
}

TEST_F(ScummV8Opcodes, TextSlot5IsTheBlastText) {
	V8Script s;
	// The place takes x before y. The text stands in the code right behind 0xD1, and the 1 stored
	// afterwards shows that reading went on behind it.
	s.push(10).push(20).ins("o8_blastText", 0xCA).push(4).ins("o8_blastText", 0xCB)
	    .ins("o8_blastText", 0xD1).text("blast").push(1).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	ASSERT_EQ(e->_blastTextQueuePos, 1);
	EXPECT_EQ(e->_blastTextQueue[0].xpos, 10);
	EXPECT_EQ(e->_blastTextQueue[0].ypos, 20);
	EXPECT_EQ(e->_blastTextQueue[0].color, 4);
}

TEST_F(ScummV8Opcodes, TextSlotSubOperations) {
	V8Script s;
	// 0xC9 keeps the slot's current settings as its defaults. 0xCE comes after it and turns
	// centring off in the current settings alone, so the default stays centred while the slot
	// itself is not; in the other order both would be off.
	s.push(3).ins("o6_printText", 0xCD).ins("o6_printText", 0xCC).ins("o6_printText", 0xD0)
	    .ins("o6_printText", 0xD2).ins("o6_printText", 0xC9).ins("o6_printText", 0xCE).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v8 *e = run8(s.code(), nothing);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_string[1]._default.charset, 3);
	EXPECT_TRUE(e->_string[1]._default.center);
	EXPECT_TRUE(e->_string[1]._default.no_talk_anim);
	EXPECT_FALSE(e->_string[1].center);
}

TEST_F(ScummV8Opcodes, SmallOperations) {
	struct Case {
		const char *what;
		std::function<void(V8Script &)> body;
		std::function<void(Scumm::ScummEngine_v8 *)> prep;
		std::function<void(Scumm::ScummEngine_v8 *)> check;
	};
	// Camera operations need just be accepted. The refused video must not stop the script, which
	// goes on to store its 1. The seconds start at -1, a value no clock gives, so 0 or more proves
	// that they were written.
	const Case cases[] = {
		{"camera ops accepted", [](V8Script &s) { s.ins("o8_cameraOps", 0x32).ins("o8_cameraOps", 0x33); }, nothing,
		 [](Scumm::ScummEngine_v8 *) {}},
		{"quit", [](V8Script &s) { s.ins("o8_systemOps", 0x29); }, nothing,
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_TRUE(e->_quitRequested); }},
		{"a chore", [](V8Script &s) { s.push(3).ins("o8_getActorChore").setVar(100); },
		 [](Scumm::ScummEngine_v8 *e) { e->_actors[3]._frame = 4; },
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_EQ(global(e, 100), 4); }},
		{"a z plane", [](V8Script &s) { s.push(3).ins("o8_getActorZPlane").setVar(100); },
		 [](Scumm::ScummEngine_v8 *e) { e->_actors[3]._forceClip = 2; },
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_EQ(global(e, 100), 2); }},
		{"an object image's place", [](V8Script &s) { s.push(40).ins("o8_getObjectImageY").setVar(100); },
		 [](Scumm::ScummEngine_v8 *e) {
			 // The object is found by its number, not its slot: 40 sits in slot 1. The negative
			 // place shows that the sign is kept.
			 e->_objs[1].number = 40;
			 e->_objs[1].y = -16;
		 },
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_EQ(global(e, 100), -16); }},
		{"sentences take three values", [](V8Script &s) { s.push(9).push(40).push(41).ins("o6_doSentence"); }, nothing,
		 [](Scumm::ScummEngine_v8 *e) {
			 // A failed ASSERT leaves just this check function; the loop still goes on to the
			 // stack check, which shows that three values were taken.
			 ASSERT_EQ(e->_sentenceNum, 1);
			 EXPECT_EQ(e->_sentence[0].verb, 9);
			 EXPECT_EQ(e->_sentence[0].objectA, 40);
		 }},
		{"a video outside the game folder is refused",
		 [](V8Script &s) { s.ins("o8_startVideo").text("../secret.san").push(1).setVar(100); }, nothing,
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_EQ(global(e, 100), 1); }},
		{"the seconds too", [](V8Script &s) { s.ins("o6_getDateTime"); },
		 [](Scumm::ScummEngine_v8 *e) { e->_globalVars[e->VAR_TIMEDATE_SECOND] = -1; },
		 [](Scumm::ScummEngine_v8 *e) { EXPECT_GE(e->_globalVars[e->VAR_TIMEDATE_SECOND], 0); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V8Script s;
		c.body(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v8 *e = run8(s.code(), c.prep);
		ASSERT_NE(e, nullptr);
		c.check(e);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV8Opcodes, TheIndexDefinesItsArrays) {
	// {variable, a, b}: b != 0 gives b + 1 rows of a + 1; else a + 1 rows of one element.
	Scumm::ScummEngine_v8 *e =
	    startV8({{2, V8Script().ins("o6_stopObjectCode").code()}}, arrayRecordsV8({{110, 4, 2}, {111, 9, 0}}));
	// No script is run here: the arrays have to be there once the engine has started.
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->lookupArray(110), nullptr);
	// dim1 is the length of a row and dim2 the number of rows. So {110, 4, 2} gives 3 rows of 5,
	// and {111, 9, 0} gives 10 rows of 1.
	EXPECT_EQ(e->lookupArray(110)->dim1(), 5);
	EXPECT_EQ(e->lookupArray(110)->dim2(), 3);
	ASSERT_NE(e->lookupArray(111), nullptr);
	EXPECT_EQ(e->lookupArray(111)->dim1(), 1);
	EXPECT_EQ(e->lookupArray(111)->dim2(), 10);
}

} // End of namespace script_v8_test
} // End of namespace ScummTest
