// The script interpreter over a synthetic module: commands, skips, switches, mcode calls and
// pauses, the stack, and the start values of the script variables.
#include "sky/logic.h"

#include "world.h"

#include <gtest/gtest.h>

namespace {

using namespace SkyTest::Op;
using SkyTest::World;

class ScriptTest : public testing::Test {
protected:
	uint16 add(const Code &code) { return world.module.add(code); }
	// Runs a script on compact 3 (foster).
	uint16 run(uint16 script, uint16 offset = 0) {
		world.logic->setCurrentCompact(world.c(3));
		return world.logic->script(script, offset);
	}
	World world;
};

TEST_F(ScriptTest, ArithmeticAndComparisons) {
	struct Case {
		const char *name;
		Code ops;
		uint32 result;
	} cases[] = {
		{"less_than 3 < 5", seq({push(3), push(5), lessThan()}), 1},
		{"less_than 5 < 3", seq({push(5), push(3), lessThan()}), 0},
		{"minus 3 - 5", seq({push(3), push(5), minus()}), 0xFFFFFFFE},
		{"plus", seq({push(40000), push(40000), plus()}), 80000},
		{"not_equal", seq({push(4), push(5), notEqual()}), 1},
		{"is_equal", seq({push(5), push(5), isEqual()}), 1},
		{"more_than unsigned", seq({push(3), push(5), minus(), push(1), moreThan()}), 1},
		{"if_and", seq({push(2), push(0), ifAnd()}), 0},
		{"if_or", seq({push(2), push(0), ifOr()}), 1},
		{"push_offset element 14 is xCoord", seq({pushOffset(14)}), 200},
	};
	std::vector<uint16> scripts;
	for (const Case &c : cases)
		scripts.push_back(add(seq({c.ops, popVar(100), exit()})));
	world.build();
	world.c(3)->xCoord = 200;
	for (size_t i = 0; i < scripts.size(); i++) {
		world.var(100) = 0x12345678;
		EXPECT_EQ(run(scripts[i]), 0) << cases[i].name;
		EXPECT_EQ(world.var(100), cases[i].result) << cases[i].name;
		EXPECT_EQ(world.logic->stackDepth(), 0u) << cases[i].name;
	}
}

TEST_F(ScriptTest, VariablesAndElements) {
	const uint16 s = add(seq({push(777), {6, 8}, pushVar(5), popOffset(2), pushVar(6), popOffset(112), exit()}));
	world.build();
	world.var(5) = 0x10042;
	world.var(6) = 0x12345;
	run(s);
	EXPECT_EQ(world.var(2), 777u) << "operand 8 is variable 2";
	EXPECT_EQ(world.c(3)->status, 0x0042) << "element 2 is status, low 16 bits";
	EXPECT_EQ(world.c(3)->megaSet, 0x2345);
}

TEST_F(ScriptTest, SkipsAndLoops) {
	// A loop that counts var 101 down from 3, counting its rounds in var 102; skip_nz jumps
	// back 36 bytes to the loop's first word.
	const uint16 loop = add(seq({push(3), popVar(101), pushVar(101), push(1), minus(), popVar(101), pushVar(102), push(1),
	                             plus(), popVar(102), pushVar(101), skipNz(-36), exit()}));
	// skip_zero takes its operand as unsigned and rounds it down to whole words.
	const uint16 skips = add(seq({push(0), skipZero(9), push(1), popVar(103), push(9), popVar(104), push(1),
	                              skipZero(4), push(2), popVar(105), skipAlways(8), push(3), popVar(105), exit()}));
	world.build();
	run(loop);
	EXPECT_EQ(world.var(101), 0u);
	EXPECT_EQ(world.var(102), 3u);
	run(skips);
	EXPECT_EQ(world.var(103), 0u);
	EXPECT_EQ(world.var(104), 9u);
	EXPECT_EQ(world.var(105), 2u);
}

TEST_F(ScriptTest, Switch) {
	// switch on var 110: 5 -> 100, 7 -> 200, else 300, into var 120.
	const Code body = seq({pushVar(110), {14, 2, 5, 8, 7, 14, 22}, push(100), popVar(120), exit(), push(200), popVar(120),
	                       exit(), push(300), popVar(120), exit()});
	const uint16 s = add(body);
	world.build();
	for (const auto &c : std::vector<std::pair<uint32, uint32>>{{5, 100}, {7, 200}, {6, 300}, {0, 300}}) {
		world.var(110) = c.first;
		run(s);
		EXPECT_EQ(world.var(120), c.second) << c.first;
	}
}

TEST_F(ScriptTest, McodeCallsPauseAndResume) {
	// fn_send_sync (44) pauses the script; fn_send_fast_sync (45) does not.
	const uint16 paused = add(seq({push(3), push(9), mcode(44, 2), push(1), popVar(130), exit()}));
	const uint16 fast = add(seq({push(3), push(9), mcode(45, 2), push(1), popVar(130), exit()}));
	// After a pause the argument slots are empty again: fn_fetch_x (76) with no argument
	// reads compact 0 then. Without the pause it reads what the last call left: 3.
	const uint16 slotsFast = add(seq({push(3), push(9), mcode(45, 2), mcode(76, 0), exit()}));
	const uint16 slotsPaused = add(seq({push(3), push(9), mcode(44, 2), mcode(76, 0), exit()}));
	world.build();

	const uint16 resume = run(paused);
	EXPECT_EQ(resume, world.module.start(paused) + 7);
	EXPECT_EQ(world.c(3)->sync, 9);
	EXPECT_EQ(world.var(130), 0u);
	EXPECT_EQ(run(paused, resume), 0);
	EXPECT_EQ(world.var(130), 1u);

	world.c(3)->sync = 0;
	EXPECT_EQ(run(fast), 0);
	EXPECT_EQ(world.c(3)->sync, 9);

	world.c(3)->xCoord = 321;
	EXPECT_EQ(run(slotsFast), 0);
	EXPECT_EQ(world.var(0), 321u);
	const uint16 at = run(slotsPaused);
	EXPECT_DEATH(run(slotsPaused, at), "compact 0 does not exist");
}

// A call that passes fewer arguments than its mcode takes hands on what the operand slots
// last held: the value a pop_var stored, the first value a comparison popped, or a
// two-argument call's second argument. fn_send_fast_sync (45) shows it as the sync it sends.
TEST_F(ScriptTest, ArgumentsNotPassedKeepTheLastOperands) {
	struct Case {
		const char *name;
		Code before;
		uint16 sync;
	} cases[] = {
		{"pop_var: the value it stored", seq({push(7), popVar(100)}), 7},
		{"less_than: the value pushed first", seq({push(4), push(9), lessThan(), skipZero(0)}), 4},
		{"a call: its second argument", seq({push(3), push(6), mcode(45, 2), push(0), popOffset(4)}), 6},
		{"pop_var after a comparison", seq({push(4), push(9), lessThan(), popVar(100)}), 1},
	};
	std::vector<uint16> scripts;
	for (const Case &c : cases)
		scripts.push_back(add(seq({c.before, push(3), mcode(45, 1), exit()})));
	world.build();
	for (size_t i = 0; i < scripts.size(); i++) {
		world.c(3)->sync = 0;
		EXPECT_EQ(run(scripts[i]), 0) << cases[i].name;
		EXPECT_EQ(world.c(3)->sync, cases[i].sync) << cases[i].name;
	}
}

TEST_F(ScriptTest, ThreeArgumentsPopThirdFirst) {
	// fn_test_list (78): list, x, y.
	const uint16 s = add(seq({push(310), push(15), push(25), mcode(78, 3), exit()}));
	world.build();
	world.setWords(310, {10, 20, 20, 30, 1, 12, 40, 0, 40, 2, 0});
	run(s);
	EXPECT_EQ(world.var(0), 2u) << "the later of two matching boxes wins";
}

TEST_F(ScriptTest, RestartScriptStartsAgain) {
	const uint16 s = add(seq({pushVar(140), push(1), plus(), popVar(140), pushVar(140), push(3), lessThan(),
	                          skipZero(2), restart(), exit()}));
	world.build();
	EXPECT_EQ(run(s), 0);
	EXPECT_EQ(world.var(140), 3u);
}

TEST_F(ScriptTest, StackLimits) {
	Code nineteen, twenty;
	for (int i = 0; i < 19; i++)
		nineteen = seq({nineteen, push((uint16)i)});
	twenty = seq({nineteen, push(19), exit()});
	nineteen = seq({nineteen, exit()});
	const uint16 fits = add(nineteen);
	const uint16 overflows = add(twenty);
	const uint16 underflow = add(seq({popVar(1), exit()}));
	world.build();
	run(fits);
	EXPECT_EQ(world.logic->stackDepth(), 19u) << "the stack is not cleared between scripts";
	EXPECT_EQ(world.logic->pop(), 18u);
	while (world.logic->stackDepth())
		world.logic->pop();
	EXPECT_DEATH(run(overflows), "Stack overflow");
	EXPECT_DEATH(run(underflow), "No items on Stack to pop");
}

TEST_F(ScriptTest, FatalScripts) {
	const uint16 unknown = add({21});
	const uint16 fourArgs = add(seq({mcode(5, 4), exit()}));
	const uint16 badMcode = add(seq({mcode(115, 0), exit()}));
	const uint16 badVar = add(seq({pushVar(838), exit()}));
	const uint16 badElement = add(seq({pushOffset(690), exit()}));
	const uint16 runsOff = add(push(1)); // the module's last script
	world.build();
	EXPECT_DEATH(run(unknown), "Unknown script command: 21");
	EXPECT_DEATH(run(fourArgs), "a <= 3");
	EXPECT_DEATH(run(badMcode), "calls mcode 115");
	EXPECT_DEATH(run(runsOff), "past the end of module 0");
	EXPECT_DEATH(run(badVar), "Script variable offset 3352 out of range");
	EXPECT_DEATH(run(badElement), "Offset 2B2 out of bounds of compact");
	EXPECT_DEATH(run(0x1000), "Script module 1 \\(file 60401\\) is not on the data disk");
}

TEST_F(ScriptTest, StartValuesOfTheVariables) {
	world.build(372);
	struct Case {
		uint32 index, value;
	} common[] = {{2, 141}, {109, 62}, {450, 8371}, {511, 24591}, {676, 71}, {741, 16683}, {806, 16731},
	              {808, 2}, {821, 1}, {0, 0}, {1, 0}, {837, 0}};
	for (const Case &c : common)
		EXPECT_EQ(world.var(c.index), c.value) << c.index;
	EXPECT_EQ(world.var(367), 118u);
	EXPECT_EQ(world.var(400), 93u);
	EXPECT_EQ(world.var(414), 59u);
	Sky::SkyEngine::_systemVars.gameVersion = 288;
	world.logic->resetScriptVariables();
	EXPECT_EQ(world.var(367), 104u);
	EXPECT_EQ(world.var(400), 79u);
	EXPECT_EQ(world.var(2), 141u);
}

} // End of anonymous namespace
