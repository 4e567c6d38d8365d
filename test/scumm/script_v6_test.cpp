// SCUMM versions 6 and 7: the stack machine's value and variable opcodes, arithmetic, jumps,
// script control, delays, waits, lists and random numbers.
#include "script_v6_fixture.h"

#include <climits>
#include <functional>
#include <set>
#include <vector>

namespace ScummTest {
namespace script_v6_test {

using namespace ScummTestData;

// The tests assemble bytecode with V6Script, start an engine on it and look at what the run left
// behind: mostly global 100, the position of the value stack, or a field of the engine. A test
// that has to set variables, actors or the camera first calls startV6, changes the engine and then
// calls runScript; the others let run do both. Where a test has a table, one loop takes its rows
// and SCOPED_TRACE names the failing one.
class ScummV6Opcodes : public ScriptV6Fixture {};

// The code, then its top of stack into global 100.
std::string resultOf(const std::function<void(V6Script &)> &body) {
	V6Script s;
	body(s);
	// The store pops one value, so a body must leave exactly one on the stack. With more, the rest
	// would still be there at the end and the checks for a stack position of 0 would fail.
	s.setVar(100).ins("o6_stopObjectCode");
	return s.code();
}

TEST_F(ScummV6Opcodes, PushesAndVariables) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> body;
		int expected;
	};
	// The values are chosen so that a wrong reading shows: 200 read as a signed byte would be -56,
	// and 21 doubles to 42 only if dup leaves two copies for the add. In the pop row 9 is dropped
	// and 7 is stored.
	const Case cases[] = {
		{"a byte is unsigned", [](V6Script &s) { s.push(200); }, 200},
		{"a word is signed", [](V6Script &s) { s.pushWord(-3); }, -3},
		{"dup", [](V6Script &s) { s.push(21).ins("o6_dup").ins("o6_add"); }, 42},
		{"pop drops the top", [](V6Script &s) { s.push(7).push(9).ins("o6_pop"); }, 7},
		{"byte variable", [](V6Script &s) { s.push(5).ins("o6_writeByteVar").byte(101).ins("o6_pushByteVar").byte(101); }, 5},
		{"word variable increment",
		 [](V6Script &s) { s.push(5).setVar(101).ins("o6_wordVarInc").word(101).pushVar(101); }, 6},
		{"byte variable decrement",
		 [](V6Script &s) { s.push(5).setVar(101).ins("o6_byteVarDec").byte(101).pushVar(101); }, 4},
		{"local variable through the word form",
		 [](V6Script &s) { s.push(33).setVar(v6Local(3)).pushVar(v6Local(3)); }, 33},
		{"bit variable through the word form",
		 [](V6Script &s) { s.push(1).setVar(v6Bit(77)).pushVar(v6Bit(77)); }, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v6 *e = run(resultOf(c.body));
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		// Catches an opcode that gives the right result but pops too little, since the stored
		// value alone would not show it.
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

// The value popped first is the right-hand operand: 3 pushed, then 5, gives 3 - 5 = -2. Sums and
// products keep their low 32 bits, so INT_MAX + 1 becomes INT_MIN and 0x10000 * 0x10000 becomes 0.
// Division cuts towards zero, 7 / -2 being -3, and INT_MIN / -1, whose true result does not fit an
// int, has to come back as INT_MIN. The logical opcodes return 1 and not an operand: 0 or 5 gives
// 1.
TEST_F(ScummV6Opcodes, ArithmeticPopsTheTopFirst) {
	struct Case {
		const char *handler;
		int b; // pushed first
		int a; // on top
		int expected;
	};
	const Case cases[] = {
		{"o6_sub", 3, 5, -2},
		{"o6_add", INT_MAX, 1, INT_MIN},
		{"o6_mul", 0x10000, 0x10000, 0},
		{"o6_div", 7, -2, -3},
		{"o6_div", INT_MIN, -1, INT_MIN},
		{"o6_eq", 4, 4, 1},
		{"o6_neq", 4, 4, 0},
		{"o6_gt", 5, 3, 1},
		{"o6_gt", -1, 3, 0},
		{"o6_lt", -1, 3, 1},
		{"o6_le", 3, 3, 1},
		{"o6_ge", 2, 3, 0},
		{"o6_land", 2, 3, 1},
		{"o6_land", 2, 0, 0},
		{"o6_lor", 0, 0, 0},
		{"o6_lor", 0, 5, 1},
		{"o6_band", 6, 3, 2},
		{"o6_bor", 6, 3, 7},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.b) + " " + std::to_string(c.a));
		// Values past 16 bits come from variables.
		Scumm::ScummEngine_v6 *e = startV6({{2, resultOf([&](V6Script &s) { s.pushVar(101).pushVar(102).ins(c.handler); })}});
		ASSERT_NE(e, nullptr);
		// The variables are filled between the start and the run. The script pushes 101 before
		// 102, so b lies below and a is on top.
		e->_globalVars[101] = c.b;
		e->_globalVars[102] = c.a;
		e->runScript(2, false, false, nullptr);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
}

TEST_F(ScummV6Opcodes, OneOperandOpcodes) {
	struct Case {
		const char *handler;
		int a;
		int expected;
	};
	// The row for 2 tells a logical not from a bitwise one, which would give -3.
	const Case cases[] = {{"o6_not", 2, 0}, {"o6_not", 0, 1}, {"o6_abs", -7, 7}, {"o6_abs", 7, 7}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handler);
		Scumm::ScummEngine_v6 *e = run(resultOf([&](V6Script &s) { s.pushWord(c.a).ins(c.handler); }));
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
	}
}

// The fall-through path stores 1 and the path at the label stores 2, so global 100 tells which was
// taken. The first path needs its own o6_stopObjectCode: without it, it would run on into the
// label and replace its 1 with 2. The 3 in the last row shows that a condition is true for values
// other than 1.
TEST_F(ScummV6Opcodes, JumpsTakeTheirOffsetFromTheStack) {
	struct Case {
		const char *handler;
		int condition;
		bool jumps;
	};
	const Case cases[] = {{"o6_if", 1, true}, {"o6_if", 0, false}, {"o6_ifNot", 0, true}, {"o6_ifNot", 3, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.condition));
		V6Script s;
		s.push(c.condition)
		    .jump(c.handler, "taken")
		    .push(1)
		    .setVar(100)
		    .ins("o6_stopObjectCode")
		    .label("taken")
		    .push(2)
		    .setVar(100)
		    .ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = run(s.code());
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(global(e, 100), c.jumps ? 2 : 1);
	}
}

TEST_F(ScummV6Opcodes, FatalOperands) {
	struct Case {
		const char *what;
		std::string code;
		const char *message;
	};
	// The messages are regular expressions, hence the escaped brackets. A list is its items with
	// their count on top, so the third row pops the real count 2 and puts 200 in its place. In the
	// pickOneOf row the index 3 is one past the last of three items. The last row adds one value
	// on each pass until the 150 places are used up.
	const Case cases[] = {
		{"division by zero", V6Script().push(1).push(0).ins("o6_div").code(), "division by zero"},
		{"an invalid opcode", V6Script().op(0xFF).code(), "Invalid opcode 'ff' at 9"},
		{"a list longer than its table", V6Script().pushList({1, 2}).ins("o6_pop").push(200).ins("o6_pickOneOf").code(),
		 "Too many items 200 in stack list, max 100"},
		{"a negative list count", V6Script().pushWord(-1).ins("o6_pickOneOf").code(),
		 "Too many items -1 in stack list, max 100"},
		{"pickOneOf past the list", V6Script().push(3).pushList({4, 5, 6}).ins("o6_pickOneOf").code(),
		 "o6_pickOneOf: 3 out of range \\(0, 2\\)"},
		{"an unknown wait", V6Script().ins("o6_wait", 1).code(), "o6_wait: default case 0x1"},
		{"pushing without end", V6Script().label("loop").push(1).jump("o6_jump", "loop").code(),
		 "push: the value stack is full \\(150 values\\) for o6_pushByte"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The engine is started outside EXPECT_DEATH, so a start that fails is reported by the
		// assertion and is not taken for the expected death. The statement itself runs in a child
		// process, and this one carries on with the next row.
		Scumm::ScummEngine_v6 *e = startV6({{2, c.code}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV6Opcodes, ListsPickAndTest) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> body;
		int expected;
	};
	// The index goes below the list and the default above it. In the last row the empty list gives
	// only its count 0; o6_isAnyOf then takes the tested 0 and pushes its own 0, which o6_pop
	// drops, and 77 is left. An opcode that took one value too many would have eaten the 77.
	const Case cases[] = {
		{"pickOneOf", [](V6Script &s) { s.push(1).pushList({4, 5, 6}).ins("o6_pickOneOf"); }, 5},
		{"pickOneOfDefault past the end",
		 [](V6Script &s) { s.push(3).pushList({4, 5, 6}).push(99).ins("o6_pickOneOfDefault"); }, 99},
		{"pickOneOfDefault below 0",
		 [](V6Script &s) { s.pushWord(-1).pushList({4, 5, 6}).push(99).ins("o6_pickOneOfDefault"); }, 99},
		{"pickOneOfDefault inside",
		 [](V6Script &s) { s.push(2).pushList({4, 5, 6}).push(99).ins("o6_pickOneOfDefault"); }, 6},
		// 65537 is cut to 16 bits before the test.
		{"isAnyOf cuts the value", [](V6Script &s) { s.pushVar(101).pushList({9, 1}).ins("o6_isAnyOf"); }, 1},
		{"isAnyOf without a match", [](V6Script &s) { s.push(3).pushList({9, 1}).ins("o6_isAnyOf"); }, 0},
		{"an empty list pops only its count", [](V6Script &s) { s.push(77).push(0).pushList({}).ins("o6_isAnyOf")
		                                                       .ins("o6_pop"); }, 77},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Scumm::ScummEngine_v6 *e = startV6({{2, resultOf(c.body)}});
		ASSERT_NE(e, nullptr);
		// Set for all rows, though only the one that pushes variable 101 uses it. 65537 is
		// 0x10001, whose low 16 bits are the 1 in the list.
		e->_globalVars[101] = 65537;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Opcodes, RandomNumbersStayInTheirRange) {
	// Bounds given the wrong way round are swapped rather than handed on as a modulus of 0.
	for (int round = 0; round < 20; round++) {
		// The lower bound is pushed as 9 and the upper as 4. The draw is repeated 20 times because
		// a single one could fall in the range by chance.
		Scumm::ScummEngine_v6 *e = run(resultOf([](V6Script &s) { s.push(9).push(4).ins("o6_getRandomNumberRange"); }));
		ASSERT_NE(e, nullptr);
		EXPECT_GE(global(e, 100), 4);
		EXPECT_LE(global(e, 100), 9);
		EXPECT_EQ(e->_globalVars[e->VAR_RANDOM_NR], global(e, 100));
	}
	// A maximum of -1 makes the range 0 to -1, again the wrong way round, so the result may be -1
	// or 0.
	Scumm::ScummEngine_v6 *e = run(resultOf([](V6Script &s) { s.pushWord(-1).ins("o6_getRandomNumber"); }));
	ASSERT_NE(e, nullptr);
	EXPECT_GE(global(e, 100), -1);
	EXPECT_LE(global(e, 100), 0);
}

TEST_F(ScummV6Opcodes, StartScriptHandsOverFlagsAndArguments) {
	V6Script callee;
	// Subtracting shows the order of the arguments as well as their values: 10 - 4 is 6, and
	// swapped locals would give -6.
	callee.pushVar(v6Local(0)).pushVar(v6Local(1)).ins("o6_sub").setVar(100).ins("o6_stopObjectCode");
	struct Case {
		const char *handler;
		bool flags;
		bool recursive;
	};
	const Case cases[] = {
		{"o6_startScript", true, true},
		{"o6_startScriptQuick", false, false},
		{"o6_startScriptQuick2", false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handler);
		V6Script s;
		// The flags lie below the script number and are pushed only for the handler that pops
		// them. For the quick forms the value would stay on the stack and fail the last check.
		if (c.flags)
			s.push(2); // recursive
		s.push(3).pushList({10, 4}).ins(c.handler).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}, {3, callee.code()}});
		ASSERT_NE(e, nullptr);
		e->runScript(2, false, false, nullptr);
		// No further cycle is run before this, so the started script must have run within the call
		// of its starter.
		EXPECT_EQ(global(e, 100), 6);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

// Script 3 yields on each pass and never ends by itself, so it is still running when script 2 asks
// the first time and is gone only because of the explicit stop. Script 2 needs no
// o6_stopObjectCode: stopping script 0 ends it before the store into 102.
TEST_F(ScummV6Opcodes, StopScriptAndQueries) {
	V6Script idle;
	idle.label("loop").ins("o6_breakHere").jump("o6_jump", "loop");
	V6Script s;
	s.push(0).push(3).pushList({}).ins("o6_startScript")
	    .push(3).ins("o6_isScriptRunning").setVar(100)
	    .push(3).ins("o6_stopScript")
	    .push(3).ins("o6_isScriptRunning").setVar(101)
	    .push(0).ins("o6_stopScript")
	    .push(1).setVar(102);
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}, {3, idle.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_EQ(global(e, 101), 0);
	EXPECT_EQ(global(e, 102), 0) << "stopScript 0 ends the script itself";
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(ScummV6Opcodes, DelaysSetTheSlotsTicks) {
	struct Case {
		const char *handler;
		int value;
		int ticks;
	};
	// The argument is cut to 16 bits and counted in sixtieths of a second: 65537 becomes 1 tick, 2
	// seconds are 2 * 60 = 120, and 65538 minutes become 2, or 2 * 3600 = 7200.
	const Case cases[] = {
		{"o6_delay", 65537, 1},
		{"o6_delaySeconds", 2, 120},
		{"o6_delayMinutes", 65538, 7200},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handler);
		V6Script d;
		d.pushVar(101).ins(c.handler).push(1).setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, d.code()}});
		ASSERT_NE(e, nullptr);
		e->_globalVars[101] = c.value;
		e->runScript(2, false, false, nullptr);
		const int slot = 1;
		// The slot number is assumed, so this makes sure that script 2 really sits there before
		// its delay and status are read.
		ASSERT_EQ(e->vm.slot[slot].number, 2);
		EXPECT_EQ(e->vm.slot[slot].delay, c.ticks);
		EXPECT_EQ(e->vm.slot[slot].status, Scumm::kScriptPaused);
		EXPECT_EQ(global(e, 100), 0);
	}
}

// The script is held at each of the three checks and goes on during the third runAllScripts. The
// stack is empty from the first check on, so the count must be kept elsewhere while the opcode
// waits; popping it again on a later cycle would find nothing there.
TEST_F(ScummV6Opcodes, DelayFramesHoldsForItsCountAndPopsOnce) {
	V6Script s;
	s.push(3).ins("o6_delayFrames").push(1).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	for (int cycle = 1; cycle <= 3; cycle++) {
		SCOPED_TRACE(cycle);
		EXPECT_EQ(global(e, 100), 0);
		EXPECT_EQ(e->_scummStackPos, 0);
		e->runAllScripts();
	}
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_EQ(e->_scummStackPos, 0);
}

TEST_F(ScummV6Opcodes, WaitsRunAgainUntilTheirConditionEnds) {
	struct Case {
		const char *what;
		unsigned sub;
		int actorArg;
		// Turns the awaited condition on or off, so that one loop serves all three waits.
		std::function<void(Scumm::Actor &, bool)> hold;
	};
	const Case cases[] = {
		{"moving actor", 168, 2, [](Scumm::Actor &a, bool on) { a._moving = on ? Scumm::MF_IN_LEG : 0; }},
		{"actor redraw", 226, 2, [](Scumm::Actor &a, bool on) { a._needRedraw = on; }},
		// An angle stands for the current actor.
		{"turning, by an angle", 232, 90, [](Scumm::Actor &a, bool on) { a._moving = on ? Scumm::MF_TURN : 0; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		// The wait pops its actor, so its jump goes back to the push and not to the wait itself;
		// the next try then finds the argument on the stack again.
		s.label("again").push(c.actorArg).ins("o6_wait", c.sub).jumpTo("again");
		s.push(1).setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		Scumm::Actor &a = e->_actors[2];
		a.putActor(100, 100, e->_currentRoom);
		// Needed by the row with the angle 90, which names no actor; the other two pass actor 2
		// themselves.
		e->_curActor = 2;
		c.hold(a, true);
		e->runScript(2, false, false, nullptr);
		// A second try while the condition still holds: it must wait again and leave no argument
		// behind.
		e->runAllScripts();
		EXPECT_EQ(global(e, 100), 0);
		EXPECT_EQ(e->_scummStackPos, 0);
		c.hold(a, false);
		e->runAllScripts();
		EXPECT_EQ(global(e, 100), 1);
	}
}

TEST_F(ScummV6Opcodes, CameraWaitDependsOnTheVersion) {
	// Version 6 compares strips; version 7 the exact point, in x and y.
	struct Case {
		const char *gameid;
		int version;
		int curX, curY, destX, destY;
		bool waits;
	};
	// Strips are 8 pixels wide. 161 and 166 both lie in strip 20, so version 6 goes on although
	// the points differ; 168 starts strip 21, so it waits. The first row for version 7 differs by
	// one pixel in y alone, and that is enough to wait.
	const Case cases[] = {
		{"tentacle", 6, 161, 100, 166, 100, false},
		{"tentacle", 6, 160, 100, 168, 100, true},
		{"ft", 7, 160, 100, 160, 101, true},
		{"ft", 7, 160, 100, 160, 100, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.gameid) + " " + std::to_string(c.curX) + "," + std::to_string(c.curY));
		V6Script s;
		s.ins("o6_wait", 170).push(1).setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}}, c.gameid, c.version);
		ASSERT_NE(e, nullptr);
		e->camera._cur.x = (int16)c.curX;
		e->camera._cur.y = (int16)c.curY;
		e->camera._target.x = (int16)c.destX;
		e->camera._target.y = (int16)c.destY;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.waits ? 0 : 1);
	}
}

TEST_F(ScummV6Opcodes, DoSentencePopsAFourthValueUpToVersion7) {
	for (int version : {6, 7}) {
		SCOPED_TRACE(version);
		V6Script s;
		// From the top down these are the second object 41, the extra 55, the first object 40 and
		// the verb 9. The 55 matches no expected field, so it would show up if it were stored
		// instead of dropped.
		s.push(9).push(40).push(55).push(41).ins("o6_doSentence").ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = run(s.code(), version == 6 ? "tentacle" : "ft", version);
		ASSERT_NE(e, nullptr);
		ASSERT_EQ(e->_sentenceNum, 1);
		EXPECT_EQ(e->_sentence[0].verb, 9);
		EXPECT_EQ(e->_sentence[0].objectA, 40);
		EXPECT_EQ(e->_sentence[0].objectB, 41);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Opcodes, DateAndTimeFillTheirVariables) {
	Scumm::ScummEngine_v6 *e = run(V6Script().ins("o6_getDateTime").ins("o6_stopObjectCode").code());
	ASSERT_NE(e, nullptr);
	// The bounds fit the C struct tm, where years count from 1900 and months from 0, while days
	// start at 1.
	EXPECT_GE(e->_globalVars[e->VAR_TIMEDATE_YEAR], 100);
	EXPECT_LT(e->_globalVars[e->VAR_TIMEDATE_MONTH], 12);
	EXPECT_GE(e->_globalVars[e->VAR_TIMEDATE_DAY], 1);
}

} // End of namespace script_v6_test
} // End of namespace ScummTest
