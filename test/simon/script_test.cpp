// The game-script interpreter: lines and their conditions, negation, results, nesting, and
// the opcodes of items, variables, flags and chance.
#include "simon_fixture.h"

using namespace SimonTest;
using namespace SimonData;

namespace {

// Runs small subroutines and checks what they leave behind. game() adds them to the small Simon 1
// DOS CD game, whose variant is kV, and loads it; run() starts one by number and gives its result.
// Many checks read _variableArray: a SET placed after a test tells whether the line got that far.
// Variables keep their values between runs of one engine, so the order of the run() calls matters.
// Fatal errors are provoked in death tests, whose child process leaves the parent's variables
// alone.
const Variant kV = kScriptSimon1Talkie;

class ScriptTest : public EngineFixture {
protected:
	// The small game with these subroutines added, loaded.
	Simon::SimonEngine *game(const std::vector<SubroutineDef> &subs) {
		GameScript script = miniScript(kSimon1DosCd);
		for (const SubroutineDef &s : subs)
			script.subroutines.push_back(s);
		writeGame(miniGame(kSimon1DosCd, script));
		Simon::SimonEngine *vm = loadEngine(kRowDosCd);
		vm->openGameArchive();
		return vm;
	}
	static SubroutineDef sub(uint16_t id, const std::vector<Line> &lines) {
		SubroutineDef s;
		s.id = id;
		for (const Line &l : lines) {
			LineDef d;
			d.code = l.file();
			s.lines.push_back(d);
		}
		return s;
	}
	// -99 stands for a subroutine that was not found; it differs from the results -1, 0 and 1 that
	// runs give here.
	int run(Simon::SimonEngine *vm, uint id) {
		Simon::Subroutine *s = vm->getSubroutineByID(id);
		EXPECT_NE(nullptr, s);
		return s ? vm->startSubroutine(s) : -99;
	}
	static Line line() { return Line(kV); }
};

TEST_F(ScriptTest, ResultsOfRuns) {
	Simon::SimonEngine *vm = game({
		sub(10, {}),
		sub(11, {line().op("SET", {1, 5}), line().op("SET", {2, 6})}),
		sub(12, {line().op("SET", {21, 7}).op(69).op("SET", {22, 8}), line().op("SET", {23, 9})}),
		// Restarts until variable 4 reaches 3.
		sub(13, {line().op("ADD", {4, 1}), line().op("IS_GE", {4, 3}).op(83), line().op("SET", {5, 1})}),
	});
	// The result tells how the run ended: -1 when there was no line to run, 0 after the last line,
	// 1 when opcode 69 stopped it, which also skips the rest of its line and the lines after it.
	EXPECT_EQ(-1, run(vm, 10));
	EXPECT_EQ(0, run(vm, 11));
	EXPECT_EQ(6, vm->_variableArray[2]);
	EXPECT_EQ(1, run(vm, 12));
	EXPECT_EQ(7, vm->_variableArray[21]);
	EXPECT_EQ(0, vm->_variableArray[22]);
	EXPECT_EQ(0, vm->_variableArray[23]);
	// IS_GE lets the line go on while the variable is below its operand. With variable 4 at 1 and
	// 2 opcode 83 restarts the subroutine; at 3 the test fails and the last line sets variable 5.
	EXPECT_EQ(0, run(vm, 13));
	EXPECT_EQ(3, vm->_variableArray[4]);
	EXPECT_EQ(1, vm->_variableArray[5]);
	EXPECT_EQ(0, vm->_scriptDepth);
}

TEST_F(ScriptTest, ConditionsAndNegation) {
	// The raw zero byte is the negation prefix. It is made with a count and a character because a
	// string literal would end at the zero.
	Simon::SimonEngine *vm = game({
		// A failing test ends the line; the next line runs.
		sub(20, {line().op("IS_ZERO", {1}).op("SET", {2, 1}), line().op("SET", {3, 1})}),
		// The prefix turns the test round.
		sub(21, {line().raw(std::string(1, '\0')).op("IS_ZERO", {1}).op("SET", {4, 1})}),
		// A negated action acts, then ends the line.
		sub(22, {line().raw(std::string(1, '\0')).op("ZERO", {5}).op("SET", {26, 1})}),
	});
	vm->_variableArray[1] = 9;
	vm->_variableArray[5] = 4;
	run(vm, 20);
	EXPECT_EQ(0, vm->_variableArray[2]);
	EXPECT_EQ(1, vm->_variableArray[3]);
	run(vm, 21);
	EXPECT_EQ(1, vm->_variableArray[4]);
	run(vm, 22);
	EXPECT_EQ(0, vm->_variableArray[5]);
	// ZERO counts as a passed step, which the prefix turns into a failed one, so the SET of
	// variable 26 is not reached.
	EXPECT_EQ(0, vm->_variableArray[26]);
}

TEST_F(ScriptTest, SentenceLinesOfSubroutineZero) {
	GameScript script = miniScript(kSimon1DosCd);
	SubroutineDef zero;
	zero.id = 0;
	LineDef anyVerbNoNouns;
	anyVerbNoNouns.verb = -1;
	// In a line -2 asks for no noun and -1 accepts any, while a sentence holds -1 for a missing
	// noun: this line matches {7, -1, -1}, and the second matches {3, 30} with or without 44.
	anyVerbNoNouns.noun1 = -2;
	anyVerbNoNouns.noun2 = -2;
	anyVerbNoNouns.code = line().op("SET", {1, 1}).file();
	LineDef exact;
	exact.verb = 3;
	exact.noun1 = 30;
	exact.noun2 = -1;
	exact.code = line().op("SET", {2, 1}).file();
	zero.lines = {anyVerbNoNouns, exact};
	script.subroutines[2] = zero;
	writeGame(miniGame(kSimon1DosCd, script));
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	struct Case {
		int16 verb, noun1, noun2;
		int v1, v2;
	} cases[] = {
		{7, -1, -1, 1, 0},
		{3, 30, -1, 0, 1},
		{3, 30, 44, 0, 1},
		{3, 31, -1, 0, 0},
	};
	for (const Case &c : cases) {
		vm->_variableArray[1] = vm->_variableArray[2] = 0;
		vm->_sentenceVerb = c.verb;
		vm->_sentenceNoun1 = c.noun1;
		vm->_sentenceNoun2 = c.noun2;
		run(vm, 0);
		EXPECT_EQ(c.v1, vm->_variableArray[1]) << c.verb << " " << c.noun1;
		EXPECT_EQ(c.v2, vm->_variableArray[2]) << c.verb << " " << c.noun1;
	}
}

TEST_F(ScriptTest, NestingStopsPastForty) {
	// Each run adds one to variable 1 and calls itself while the variable is below the limit.
	for (int limit : {40, 41}) {
		_engine.reset();
		Simon::SimonEngine *vm =
		    game({sub(30, {line().op("ADD", {1, 1}).op("IS_GE", {1, limit}).op("START_SUB", {30})})});
		// With 40 the fortieth run finds variable 1 at the limit and calls nothing more, so 40
		// nested runs are allowed. With 41 the fortieth still calls, and the forty-first is
		// refused.
		if (limit == 40) {
			EXPECT_EQ(0, run(vm, 30));
			EXPECT_EQ(40, vm->_variableArray[1]);
		} else {
			EXPECT_DEATH(run(vm, 30), "Recursion error");
		}
	}
}

TEST_F(ScriptTest, ALineGoesOnAfterTheSubroutineItStarts) {
	// START_SUB is an action: the caller's line goes on whatever the called subroutine's
	// last test gave, and a test of its own still ends it.
	Simon::SimonEngine *vm = game({
		sub(40, {line().op("IS_ZERO", {1})}),
		sub(41, {line().op("START_SUB", {40}).op("SET", {2, 1}).op("IS_ZERO", {1}).op("SET", {3, 1})}),
		sub(42, {line().raw(std::string(1, '\0')).op("IS_ZERO", {1}).op("START_SUB", {40}).op("SET", {4, 1})}),
	});
	vm->_variableArray[1] = 7;
	EXPECT_EQ(0, run(vm, 41));
	EXPECT_EQ(1, vm->_variableArray[2]);
	EXPECT_EQ(0, vm->_variableArray[3]);
	EXPECT_EQ(0, run(vm, 42));
	// The prefix was used up by IS_ZERO, so it does not turn START_SUB round, and the failed test
	// in subroutine 40 does not stop this line.
	EXPECT_EQ(1, vm->_variableArray[4]);
}

TEST_F(ScriptTest, Arithmetic) {
	struct Case {
		const char *op;
		int a, b;
		uint16 expected;
	} cases[] = {
		{"ADD", 5, 7, 12}, {"SUB", 5, 7, 0xFFFE}, {"MUL", -3, 5, 0xFFF1}, {"DIV", -10, 3, 0x5552}, {"MOD", 10, 4, 2},
	};
	for (const Case &c : cases) {
		_engine.reset();
		Simon::SimonEngine *vm = game({sub(40, {line().op(c.op, {1, c.b})})});
		vm->_variableArray[1] = (int16)c.a;
		run(vm, 40);
		// Values are 16 bits: 5 - 7 = -2 is 0xFFFE, and -3 * 5 = -15 is 0xFFF1. DIV works on
		// unsigned values, so -10 is taken as 65526, and 65526 / 3 = 21842 = 0x5552.
		EXPECT_EQ(c.expected, (uint16)vm->_variableArray[1]) << c.op;
	}
	_engine.reset();
	Simon::SimonEngine *vm = game({
		sub(41, {line().op("DIV", {1, 0})}),
		sub(42, {line().op("MODF", {1, 2})}),
		sub(43, {line().op("RANDOM", {1, 0}).op("RANDOM", {2, 3})}),
		sub(44, {line().op("DIVF", {1, 2})}),
	});
	vm->_variableArray[1] = 9;
	EXPECT_DEATH(run(vm, 41), "Division by zero in div");
	EXPECT_DEATH(run(vm, 42), "Division by zero in mod f");
	vm->_variableArray[2] = -1;
	run(vm, 44);
	EXPECT_EQ(0, vm->_variableArray[1]); // 9 / 65535
	vm->_variableArray[1] = 7;
	run(vm, 43);
	EXPECT_EQ(0, vm->_variableArray[1]);
	EXPECT_LT(vm->_variableArray[2], 3);
}

TEST_F(ScriptTest, FlagsAndChance) {
	Simon::SimonEngine *vm = game({
		sub(50, {line().op("SET_BIT", {200}).op("SET_BIT2", {3})}),
		sub(51, {line().op("IS_BIT_SET", {200}).op("IS_BIT2_SET", {3}).op("SET", {1, 1})}),
		sub(52, {line().op("CHANCE", {0}).op("SET", {2, 1}), line().op("CHANCE", {100}).op("SET", {3, 1})}),
		sub(53, {line().op("SET_BIT", {var(9)})}),
	});
	run(vm, 50);
	EXPECT_TRUE(vm->getGameFlag(200));
	run(vm, 51);
	EXPECT_EQ(1, vm->_variableArray[1]);
	run(vm, 52);
	EXPECT_EQ(0, vm->_variableArray[2]);
	EXPECT_EQ(1, vm->_variableArray[3]);
	EXPECT_EQ(0, vm->_chanceBias);
	// The flag number comes from variable 9, so it is known when the line runs and is checked
	// then, not at load.
	vm->_variableArray[9] = 300;
	EXPECT_DEATH(run(vm, 53), "Flag 300 past the 256 flags");
}

TEST_F(ScriptTest, ItemOpcodes) {
	Simon::SimonEngine *vm = game({
		sub(60, {line().op("SET_PARENT", {3, -5}).op("INC_UNK3", {3}).op("SET_VGA_ITEM", {2, 3})}),
		sub(61, {line().op("PARENT_IS", {3, -5}).op("SET", {1, 1})}),
		sub(62, {line().op("SET_UNK3", {3, 40000}).op("GET_ITEM_PROP", {3, 0, 4}).op("SET_ITEM_PROP", {3, 0, 77})}),
		sub(63, {line().op("SET_VGA_ITEM", {20, 3})}),
		sub(64, {line().op("SET_M_TO_PARENT", {3, 7})}),
	});
	run(vm, 60);
	Simon::Item *apple = vm->derefItem(3);
	EXPECT_EQ(1, apple->parent);
	EXPECT_EQ(1, apple->state);
	EXPECT_EQ(apple, vm->_vcItemArray[2]);
	EXPECT_TRUE(vm->itemIsParentOf(2, 2) == false);
	run(vm, 61);
	EXPECT_EQ(1, vm->_variableArray[1]);
	run(vm, 62);
	// 40000 is held down to 30000.
	EXPECT_EQ(30000, apple->state);
	// The line reads property 0 before it changes it: 5 goes to variable 4, then 77 replaces it.
	EXPECT_EQ(5, vm->_variableArray[4]);
	const Simon::ObjectChild *o = (const Simon::ObjectChild *)vm->childRecordOfType(apple, Simon::kObjectType);
	EXPECT_EQ(77, o->values[0]);
	EXPECT_DEATH(run(vm, 63), "_vcItemArray index 20 past its 20 entries");
	EXPECT_DEATH(run(vm, 64), "set minusitem to parent, invalid subcode");
}

TEST_F(ScriptTest, OpcodesOfLaterPartsAreSteppedOver) {
	// SHOW_INT (62, "B") has no handler yet: its operand is stepped over.
	Simon::SimonEngine *vm = game({
		sub(70, {line().op("SHOW_INT", {var(3)}).op("SET", {1, 2})}),
		// Opcode 3 loads (its format is "I") but means nothing when run.
		sub(71, {line().raw(std::string("\x03\x00\x05", 3))}),
	});
	run(vm, 70);
	// Had the operand of SHOW_INT been left in place, its bytes would have been read as the next
	// opcode.
	EXPECT_EQ(2, vm->_variableArray[1]);
	EXPECT_DEATH(run(vm, 71), "Invalid opcode '3'");
}

TEST_F(ScriptTest, AnimationTestsOnItems) {
	Simon::SimonEngine *vm = game({});
	Simon::Item *room = vm->derefItem(2), *apple = vm->derefItem(3);
	EXPECT_TRUE(vm->itemIsSiblingOf(0)); // an empty slot
	vm->_vcItemArray[0] = apple;
	vm->setItemParent(vm->_playerItem, room);
	EXPECT_TRUE(vm->itemIsSiblingOf(0));
	vm->_vcItemArray[1] = room;
	// The second slot holds the parent: the apple in slot 0 lies in the room in slot 1.
	EXPECT_TRUE(vm->itemIsParentOf(0, 1));
	apple->state = -4;
	EXPECT_TRUE(vm->vc_maybe_skip_proc_1(0, -4));
	EXPECT_FALSE(vm->vc_maybe_skip_proc_1(0, 4));
	EXPECT_DEATH(vm->vc_maybe_skip_proc_1(20, 0), "_vcItemArray index 20");
}

} // End of anonymous namespace
