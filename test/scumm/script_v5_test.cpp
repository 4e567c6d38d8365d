// SCUMM versions 3 to 5: operands, jumps and comparisons, arithmetic, expressions, variable
// ranges, script control and the waits, run on each engine class where they mean the same.
#include "script_fixture.h"

#include <climits>
#include <functional>
#include <vector>

namespace ScummTest {
namespace script_v5_test {

using namespace ScummTestData;

// Small scripts exercise the language core: each leaves its outcome in globals, often global 100,
// and the test compares them with the expected numbers. engineWith hides how the engine classes
// are set up, so the same bytecode can be run on all four kinds; a new engine is made per case,
// which keeps globals and script slots from leaking between cases. Tests seed globals after
// engineWith and before runScript. Scripts that pause are driven on with runAllScripts, and those
// meant to be fatal run under EXPECT_DEATH.
enum EngineKind { kV5, kV4, kV3, kV3Old };
const EngineKind kAllKinds[] = {kV5, kV4, kV3, kV3Old};

const char *kindName(EngineKind k) {
	switch (k) {
	case kV5: return "version 5";
	case kV4: return "version 4";
	case kV3: return "version 3";
	default: return "version 3, old bundle";
	}
}

class ScummV5Opcodes : public ScriptFixture {
protected:
	// An engine of the kind whose script 2 is the code (and 3 the second code, when given).
	Scumm::ScummEngine_v5 *engineWith(EngineKind kind, const std::string &code, const std::string &code3 = "") {
		// The earlier game directory is replaced, so an engine pointer from a previous call should
		// not be used any more.
		_game.reset(new TestSupport::TempDir());
		// A version 5 game is built with its scripts already in it. The older kinds start as an
		// engine first and have their scripts put in afterwards.
		if (kind == kV5) {
			std::map<int, std::string> scripts = {{2, code}};
			if (!code3.empty())
				scripts[3] = code3;
			return startV5(scripts);
		}
		// Versions 3 differ from each other in the second argument alone, which selects the old
		// bundle form of the same game.
		Scumm::ScummEngine_v5 *e = oldEngine(kind == kV4 ? "monkey" : "loom", kind == kV3Old);
		putScript(e, 2, code);
		if (!code3.empty())
			putScript(e, 3, code3);
		return e;
	}
};

// A test that continues to "yes" (global 100 = 1) or jumps to "no" (global 100 = 2).
std::string branch(const std::function<void(V5Script &)> &test) {
	V5Script s;
	// The callback has to add an opcode whose jump names the label "no", which is defined below
	// it.
	test(s);
	s.ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {})
	    .label("no")
	    .ins("o5_move", {result(100), wordOp(lit(2))})
	    .ins("o5_stopObjectCode", {});
	return s.code();
}

TEST_F(ScummV5Opcodes, ComparisonsOnEachVersion) {
	struct Case {
		const char *handler;
		int a;
		int b;
		bool continues;
	};
	// The literal b stands on the left of the comparison and the variable a on the right:
	// o5_isGreater with a = 4 and b = 5 asks 5 > 4 and continues. Both sides are signed 16-bit
	// values, so 0x10005 equals 5, and 0xFFFF counts as -1, which makes 0 greater.
	const Case cases[] = {
		{"o5_isEqual", 0x10005, 5, true},  // the low 16 bits only
		{"o5_isEqual", 4, 5, false},
		{"o5_isNotEqual", 4, 5, true},
		{"o5_isNotEqual", 5, 5, false},
		{"o5_isGreater", 4, 5, true},
		{"o5_isGreater", 5, 5, false},
		{"o5_isGreater", 0xFFFF, 0, true}, // -1 as a signed 16-bit value
		{"o5_isGreaterEqual", 5, 5, true},
		{"o5_isGreaterEqual", 6, 5, false},
		{"o5_isLess", 6, 5, true},
		{"o5_isLess", 5, 5, false},
		{"o5_lessOrEqual", 5, 5, true},
		{"o5_lessOrEqual", 4, 5, false},
	};
	// The opcode bytes may differ between versions, so the handler name is assembled anew for
	// every kind and run there.
	for (EngineKind kind : kAllKinds) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(kindName(kind)) + " " + c.handler + " a=" + std::to_string(c.a) +
			             " b=" + std::to_string(c.b));
			const std::string code = branch([&](V5Script &s) {
				s.ins(c.handler, {varRead(101), wordOp(lit(c.b)), jump("no")});
			});
			Scumm::ScummEngine_v5 *e = engineWith(kind, code);
			ASSERT_NE(e, nullptr);
			e->_globalVars[101] = c.a;
			e->runScript(2, false, false, nullptr);
			EXPECT_EQ(global(e, 100), c.continues ? 1 : 2);
		}
	}
}

TEST_F(ScummV5Opcodes, ZeroTestsUseAll32Bits) {
	struct Case {
		const char *handler;
		int a;
		bool continues;
	};
	// The low 16 bits of 0x10000 are all zero, so a test that looked at those alone would take it
	// for zero.
	const Case cases[] = {
		{"o5_equalZero", 0, true}, {"o5_equalZero", 0x10000, false},
		{"o5_notEqualZero", 0x10000, true}, {"o5_notEqualZero", 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handler);
		const std::string code = branch([&](V5Script &s) { s.ins(c.handler, {varRead(101), jump("no")}); });
		Scumm::ScummEngine_v5 *e = engineWith(kV5, code);
		ASSERT_NE(e, nullptr);
		e->_globalVars[101] = c.a;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.continues ? 1 : 2);
	}
}

TEST_F(ScummV5Opcodes, ArithmeticOnEachVersion) {
	struct Case {
		const char *handler;
		int before;
		Value operand;
		int after;
	};
	// Overflow must wrap and not be undefined: 0x10000 * 0x10000 is 2^32, whose low 32 bits are 0,
	// and INT_MIN / -1 has no 32-bit result, so INT_MIN comes back. Division cuts towards zero,
	// giving -3 for -7 / 2.
	const Case cases[] = {
		{"o5_move", 3, lit(-1), -1},
		{"o5_move", 3, var(101), 1234},
		{"o5_add", 3, lit(4), 7},
		{"o5_add", INT_MAX, lit(1), INT_MIN}, // wraps as 32-bit
		{"o5_subtract", 3, lit(4), -1},
		{"o5_subtract", INT_MIN, lit(1), INT_MAX},
		{"o5_multiply", -3, lit(4), -12},
		{"o5_multiply", 0x10000, var(102), 0},
		{"o5_divide", -7, lit(2), -3},
		{"o5_divide", INT_MIN, lit(-1), INT_MIN},
		{"o5_and", 0xF0F, lit(0xFF), 0x0F},
		{"o5_or", 0xF00, lit(0x0F), 0xF0F},
	};
	for (EngineKind kind : kAllKinds) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(kindName(kind)) + " " + c.handler + " " + std::to_string(c.before));
			V5Script s;
			s.ins(c.handler, {result(100), wordOp(c.operand)}).ins("o5_stopObjectCode", {});
			Scumm::ScummEngine_v5 *e = engineWith(kind, s.code());
			ASSERT_NE(e, nullptr);
			e->_globalVars[100] = c.before;
			e->_globalVars[101] = 1234;
			// A literal word has 16 bits, too few for this factor, so the overflowing product
			// takes it from a variable.
			e->_globalVars[102] = 0x10000;
			e->runScript(2, false, false, nullptr);
			EXPECT_EQ(global(e, 100), c.after);
		}
	}
}

TEST_F(ScummV5Opcodes, OneOperandOpcodes) {
	V5Script s;
	// The random number has an upper bound of 0, which leaves 0 as the sole result. The running
	// checks see script 2, which is asking, and script 3, which was not started. The o5_debug
	// operand has to be consumed for the script to reach its stop.
	s.ins("o5_increment", {result(100)})
	    .ins("o5_decrement", {result(101)})
	    .ins("o5_getRandomNr", {result(102), byteOp(lit(0))})
	    .ins("o5_move", {result(103), wordOp(lit(-32768))})
	    .ins("o5_isScriptRunning", {result(104), byteOp(lit(2))})
	    .ins("o5_isScriptRunning", {result(105), byteOp(lit(3))})
	    .ins("o5_debug", {wordOp(lit(5))})
	    .ins("o5_stopObjectCode", {});
	for (EngineKind kind : kAllKinds) {
		SCOPED_TRACE(kindName(kind));
		Scumm::ScummEngine_v5 *e = engineWith(kind, s.code());
		ASSERT_NE(e, nullptr);
		e->_globalVars[100] = INT_MAX;
		e->_globalVars[101] = 0;
		// Starting from 9 shows that the random opcode wrote its 0.
		e->_globalVars[102] = 9;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), INT_MIN);
		EXPECT_EQ(global(e, 101), -1);
		EXPECT_EQ(global(e, 102), 0);
		EXPECT_EQ(global(e, 103), -32768);
		EXPECT_EQ(global(e, 104), 1);
		EXPECT_EQ(global(e, 105), 0);
	}
}

TEST_F(ScummV5Opcodes, Expressions) {
	struct Case {
		const char *name;
		std::vector<std::pair<int, Value>> steps;
		int result;
	};
	// Step 1 pushes its operand; 2, 3, 4 and 5 add, subtract, multiply and divide the top two
	// entries, and the zero listed beside them is not used. With global 101 at 10, the second case
	// pushes 3 and 10, multiplies to 30, pushes 1 and adds to 31. In a subtraction the entry
	// pushed first is the left side: 7 - 2 = 5.
	const Case cases[] = {
		{"7 - 2", {{1, lit(7)}, {1, lit(2)}, {3, lit(0)}}, 5},
		{"3 * g101 + 1", {{1, lit(3)}, {1, var(101)}, {4, lit(0)}, {1, lit(1)}, {2, lit(0)}}, 31},
		{"-7 / 2", {{1, lit(-7)}, {1, lit(2)}, {5, lit(0)}}, -3},
		{"unknown steps do nothing", {{1, lit(4)}, {9, lit(0)}}, 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		V5Script s;
		s.expression(100, c.steps).ins("o5_stopObjectCode", {});
		Scumm::ScummEngine_v5 *e = engineWith(kV5, s.code());
		ASSERT_NE(e, nullptr);
		e->_globalVars[101] = 10;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.result);
	}

	// A nested opcode writes global 0, which is pushed; the outer result variable stays.
	V5Script nested;
	// Spelled out by hand: 0xAC opens an expression for global 100, and step 0x06 runs the opcode
	// that follows. That opcode leaves 42 in global 0, which is pushed; then 1 is pushed, 0x02
	// adds and 0xFF ends the expression with 43.
	nested.op(0xAC).word(100).byte(0x06);
	nested.ins("o5_move", {result(0), wordOp(lit(42))});
	nested.byte(0x01).word(1).byte(0x02).byte(0xFF);
	nested.ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, nested.code());
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 43);
	EXPECT_EQ(global(e, 0), 42);
}

TEST_F(ScummV5Opcodes, SetVarRange) {
	struct Case {
		const char *name;
		std::string code;
		std::vector<int> expected; // globals 110 to 113
	};
	V5Script bytes, words, none;
	// The byte after the result is the count, then come the values. An unsigned reading keeps 200
	// as it is.
	bytes.ins("o5_setVarRange", {result(110), rawByte(3), rawByte(7), rawByte(8), rawByte(200)});
	// The opcode byte is given directly because 0xA6 is the form with word values. These are
	// signed, so 0xFFFF arrives as -1.
	words.insOp(0xA6, {result(110), rawByte(2), rawWord(0xFFFF), rawWord(1000)});
	none.ins("o5_setVarRange", {result(110), rawByte(0)});
	// The write to global 114 follows the value list directly and is reached if the list was read
	// at its right length, including the empty one.
	for (V5Script *s : {&bytes, &words, &none})
		s->ins("o5_move", {result(114), wordOp(lit(1))}).ins("o5_stopObjectCode", {});
	const Case cases[] = {
		{"bytes", bytes.code(), {7, 8, 200, 9}},
		{"words", words.code(), {-1, 1000, 9, 9}},
		{"a count of 0 writes nothing", none.code(), {9, 9, 9, 9}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine_v5 *e = engineWith(kV5, c.code);
		ASSERT_NE(e, nullptr);
		// The filler 9 shows where writing stopped: with two words, globals 112 and 113 must still
		// hold it.
		for (int i = 110; i < 114; i++)
			e->_globalVars[i] = 9;
		e->runScript(2, false, false, nullptr);
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(global(e, 110 + i), c.expected[i]) << "global " << 110 + i;
		EXPECT_EQ(global(e, 114), 1);
	}
}

TEST_F(ScummV5Opcodes, StartScriptFlagsAndWordLists) {
	V5Script caller, callee;
	std::vector<Value> seventeen;
	// There is room for 16 arguments, so a list of 17 tests what happens to the one too many.
	for (int i = 1; i <= 17; i++)
		seventeen.push_back(lit(i));
	// The third entry is a variable, which shows that the caller's list is evaluated before the
	// new script gets it: local 2 must hold 77.
	seventeen[2] = var(101);
	// In 0x6A, the bits 0x20 and 0x40 on top of the plain start opcode 0x0A ask for the
	// freeze-resistant and recursive flags checked at the end.
	caller.insOp(0x6A, {byteOp(lit(3)), list(seventeen)}).ins("o5_stopObjectCode", {});
	// Variable numbers from 0x4000 on are locals. Local 15 is the last argument kept and holds 16.
	// The pause after the copies keeps the slot alive, so its flags can still be read.
	callee.ins("o5_move", {result(100), wordOp(var(0x4000 | 15))})
	    .ins("o5_move", {result(102), wordOp(var(0x4000 | 16))})
	    .ins("o5_move", {result(103), wordOp(var(0x4000 | 2))})
	    .ins("o5_breakHere", {})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, caller.code(), callee.code());
	ASSERT_NE(e, nullptr);
	e->_globalVars[101] = 77;
	// A nonzero start value makes the 0 copied from past the last argument visible.
	e->_globalVars[102] = 5;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 16);
	EXPECT_EQ(global(e, 102), 0) << "the 17th value is dropped";
	EXPECT_EQ(global(e, 103), 77);
	int slot = 0;
	for (int i = 1; i < Scumm::NUM_SCRIPT_SLOT; i++)
		if (e->vm.slot[i].number == 3 && e->vm.slot[i].status != Scumm::kScriptDead)
			slot = i;
	ASSERT_NE(slot, 0);
	EXPECT_TRUE(e->vm.slot[slot].recursive);
	EXPECT_TRUE(e->vm.slot[slot].freezeResistant);
}

TEST_F(ScummV5Opcodes, ChainScriptKeepsTheSlotsFlags) {
	V5Script chain, next;
	// The write after the chain must not happen, since script 3 takes over from its caller.
	chain.ins("o5_chainScript", {byteOp(lit(3)), list({lit(8)})}).ins("o5_move", {result(101), wordOp(lit(1))});
	// Pausing here leaves script 3 in its slot for the flag check; local 0 carries the 8 passed by
	// the chain.
	next.ins("o5_move", {result(100), wordOp(var(0x4000))}).ins("o5_breakHere", {}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, chain.code(), next.code());
	ASSERT_NE(e, nullptr);
	// The second argument starts script 2 as freeze resistant, and the script chained from it must
	// have the same flag.
	e->runScript(2, true, false, nullptr);
	EXPECT_EQ(global(e, 100), 8);
	EXPECT_EQ(global(e, 101), 0) << "the chaining script does not go on";
	EXPECT_FALSE(e->isScriptRunning(2));
	for (int i = 1; i < Scumm::NUM_SCRIPT_SLOT; i++)
		if (e->vm.slot[i].number == 3) {
			EXPECT_TRUE(e->vm.slot[i].freezeResistant);
		}
}

TEST_F(ScummV5Opcodes, StopScriptZeroEndsTheCaller) {
	V5Script s;
	// Script number 0 stands for the caller itself, so the write behind it is not reached.
	s.ins("o5_stopScript", {byteOp(lit(0))}).ins("o5_move", {result(100), wordOp(lit(1))});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, s.code());
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0);
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(ScummV5Opcodes, FreezeOpcodeAndDelayVariable) {
	V5Script freezer, sleeper;
	freezer.ins("o5_freezeScripts", {byteOp(lit(1))})
	    .ins("o5_breakHere", {})
	    .ins("o5_freezeScripts", {byteOp(lit(0))})
	    .ins("o5_stopObjectCode", {});
	// The operand names the variable that holds the delay, and is not the delay itself.
	sleeper.ins("o5_delayVariable", {rawWord(101)}).ins("o5_increment", {result(100)}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, freezer.code(), sleeper.code());
	ASSERT_NE(e, nullptr);
	e->_globalVars[101] = 2;
	// The sleeper is started first so that it takes slot 1, which the checks below read directly.
	e->runScript(3, false, false, nullptr);
	EXPECT_EQ(e->vm.slot[1].delay, 2);
	e->runScript(2, false, false, nullptr);
	EXPECT_NE(e->vm.slot[1].status & Scumm::kScriptFrozen, 0);
	// A countdown of 5 would use up the delay of 2 at once if frozen slots were counted.
	e->decreaseScriptDelay(5);
	EXPECT_EQ(e->vm.slot[1].delay, 2) << "frozen slots are not counted down";
	// This pass resumes the freezer after its pause, and it unfreezes the sleeper. The delay can
	// then run out in the next countdown, and the pass after that lets the sleeper increment
	// global 100.
	e->runAllScripts();
	e->decreaseScriptDelay(5);
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 1);
}

TEST_F(ScummV5Opcodes, WaitsRepeatUntilTheirConditionClears) {
	struct Case {
		const char *name;
		int sub;
		std::function<void(Scumm::ScummEngine_v5 *)> hold, release;
	};
	// The hold functions set up what is waited for and the release functions undo it. The camera
	// does not have to arrive exactly: a target 16 pixels away holds the script, one 3 pixels away
	// lets it go on.
	const Case cases[] = {
		{"message", 2, [](Scumm::ScummEngine_v5 *e) { e->_globalVars[e->VAR_HAVE_MSG] = 1; },
		 [](Scumm::ScummEngine_v5 *e) { e->_globalVars[e->VAR_HAVE_MSG] = 0; }},
		{"camera", 3, [](Scumm::ScummEngine_v5 *e) { e->camera._target.x = e->camera._cur.x + 16; },
		 [](Scumm::ScummEngine_v5 *e) { e->camera._target.x = e->camera._cur.x + 3; }},
		{"sentence", 4, [](Scumm::ScummEngine_v5 *e) { e->doSentence(1, 40, 0); },
		 [](Scumm::ScummEngine_v5 *e) { e->_sentenceNum = 0; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		V5Script s;
		s.ins("o5_wait", {rawByte((unsigned)c.sub)}).ins("o5_increment", {result(100)}).ins("o5_stopObjectCode", {});
		Scumm::ScummEngine_v5 *e = engineWith(kV5, s.code());
		ASSERT_NE(e, nullptr);
		e->camera._cur.x = 160;
		e->camera._target.x = 160;
		// The sentence wait needs a sentence script number that is not 0; the other waits are not
		// affected by it.
		e->_globalVars[e->VAR_SENTENCE_SCRIPT] = 9;
		c.hold(e);
		e->runScript(2, false, false, nullptr);
		// The wait is tried once when the script starts and again here, and must hold both times.
		// After the release, one more pass is enough, and a result of 1 shows that the opcode
		// after it ran once.
		e->runAllScripts();
		EXPECT_EQ(global(e, 100), 0);
		c.release(e);
		e->runAllScripts();
		EXPECT_EQ(global(e, 100), 1);
	}

	// An actor that does not exist does not hold the script.
	V5Script actor;
	actor.ins("o5_wait", {rawByte(1), rawByte(99)}).ins("o5_increment", {result(100)}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV5, actor.code());
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 1);
}

TEST_F(ScummV5Opcodes, TheSmallHeaderSoundKludgeWaitsForTheSentence) {
	V5Script s;
	// On this engine the opcode takes no operands and acts as a wait: the script is held as long
	// as the sentence queue is not empty.
	s.ins("o5_soundKludge", {}).ins("o5_increment", {result(100)}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = engineWith(kV4, s.code());
	e->_globalVars[e->VAR_SENTENCE_SCRIPT] = 9;
	e->doSentence(1, 40, 0);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0);
	// Emptying the queue by hand stands in for the sentence having been dealt with.
	e->_sentenceNum = 0;
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 1);
}

TEST_F(ScummV5Opcodes, FatalOpcodes) {
	struct Case {
		const char *name;
		std::string code;
		const char *message;
	};
	V5Script divide, exprDivide, exprUnderflow, wait;
	divide.ins("o5_divide", {result(100), wordOp(lit(0))});
	// The expression pushes 1 and 0 and then divides, so the zero comes from the stack and not
	// from an operand.
	exprDivide.expression(100, {{1, lit(1)}, {1, lit(0)}, {5, lit(0)}});
	// Adding takes two entries but one was pushed, so the second pop finds the stack empty.
	exprUnderflow.expression(100, {{1, lit(1)}, {2, lit(0)}});
	wait.ins("o5_wait", {rawByte(9)});
	const Case cases[] = {
		{"divide", divide.code(), "Divide by zero"},
		{"expression divide", exprDivide.code(), "Divide by zero"},
		// The message names the last byte fetched as an opcode: here the add step.
		{"expression underflow", exprUnderflow.code(), "No items on stack to pop\\(\\) for o5_startMusic \\(0x2\\)"},
		{"wait", wait.code(), "o5_wait: unknown subopcode 9"},
	};
	// The scripts need no stop opcode, since each must end the process at its tested step.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine_v5 *e = engineWith(kV5, c.code);
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

} // End of namespace script_v5_test
} // End of namespace ScummTest
