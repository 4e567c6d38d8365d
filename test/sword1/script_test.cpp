// Sword1 scripts: the interpreter's operators, jumps, mcode calls and its bounds.
#include "world.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Sword1Data;

namespace {

// Runs script 0 of a module put in section 1 for the sprite object 0x10001.
struct ScriptRun {
	// The module replaces the room 1 script before the world is built from the game; with demo
	// set, the world is made from the demo's form of it.
	explicit ScriptRun(const ScriptModule &module, bool demo = false) : game(standardGame()) {
		game.room1 = module;
		world.reset(new Sword1Test::World(game, demo ? kDemo : kFullGame));
		world->objMan->megaEntering(1);
	}
	// Opens the script for the length of one call and closes it again. scriptNum is either a
	// script's number or the position an earlier run returned; the result is 0 when the script
	// ended and above 0 when it stopped in between.
	int run(int scriptNum = 0) {
		byte *data = world->resMan->openScript(0x10000);
		const int ret = world->logic->interpretScript(world->object(0x10001), 0x10001, data, 0x10000, scriptNum);
		world->resMan->closeScript(0x10000);
		return ret;
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

// The left operand is pushed first, so 2, 3 with IT_MINUS gives 2 - 3 = -1. Division drops the
// fraction towards zero: -7 / 2 is -3, not -4. Each case leaves its result in its own variable,
// 600 to 613, so one run covers them all and 650 is free for IT_NOT.
TEST(Sword1ScriptTest, OperatorsLeaveTheirResults) {
	struct Case {
		int32_t a, b;
		const char *op;
		int32_t result;
	};
	const Case cases[] = {
		{2, 3, "IT_MINUS", -1},    {-7, 2, "IT_DEVIDE", -3}, {6, 7, "IT_TIMES", 42},  {6, 7, "IT_PLUS", 13},
		{5, 5, "IT_ISEQUAL", 1},   {5, 6, "IT_NOTEQUAL", 1}, {-1, 0, "IT_LESSTHAN", 1}, {3, 3, "IT_GTE", 1},
		{4, 3, "IT_LTE", 0},       {4, 3, "IT_GT", 1},       {2, 0, "IT_ANDAND", 0},  {0, 9, "IT_OROR", 1},
		{12, 10, "IT_AND", 8},     {12, 3, "IT_OR", 15},
	};
	ScriptModule m;
	m.script(0);
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
		m.push(cases[i].a).push(cases[i].b).op(cases[i].op).popVar(600 + (int32_t)i);
	m.push(0).op("IT_NOT").popVar(650).end();
	ScriptRun run(m);
	EXPECT_EQ(run.run(), 0);
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
		EXPECT_EQ(run.world->var(600 + (int)i), cases[i].result) << cases[i].op;
	EXPECT_EQ(run.world->var(650), 1);
}

TEST(Sword1ScriptTest, JumpsAndSwitchesCountFromTheirOwnWord) {
	ScriptModule m;
	// Variables 600 and 601 start at 0 and would become 1 if the code behind the jump ran. Both
	// switches also have a case that must not be taken, and -1 marks the default.
	m.script(0)
	    .push(0).skipOnFalse("false").push(1).popVar(600).label("false")
	    .push(1).skipOnTrue("true").push(1).popVar(601).label("true")
	    .push(9).switchOn({{1, "one"}, {9, "nine"}}, "other")
	    .label("one").push(1).popVar(602).skip("after")
	    .label("nine").push(9).popVar(602).skip("after")
	    .label("other").push(-1).popVar(602)
	    .label("after")
	    .push(4).switchOn({{1, "one2"}}, "other2")
	    .label("one2").push(1).popVar(603).end()
	    .label("other2").push(-1).popVar(603).end();
	ScriptRun run(m);
	EXPECT_EQ(run.run(), 0);
	EXPECT_EQ(run.world->var(600), 0) << "a false condition skips";
	EXPECT_EQ(run.world->var(601), 0) << "a true condition skips";
	EXPECT_EQ(run.world->var(602), 9);
	EXPECT_EQ(run.world->var(603), -1) << "no matching case takes the default";
}

TEST(Sword1ScriptTest, ObjectWordsAndWordOffsets) {
	ScriptModule m;
	// Offsets count bytes, so 4 * 60 is word 60 of the object. popWord writes only the low 16
	// bits: -1 leaves 65535 in a word that was 0. pushWord reads only those, so 0x12345 comes back
	// as 0x2345 while the object keeps the whole value.
	m.script(0)
	    .push(-1).popWord(4 * 60).pushLong(4 * 60).popVar(600)
	    .push(0x12345).popLong(4 * 61).pushWord(4 * 61).popVar(601)
	    .end();
	ScriptRun run(m);
	run.run();
	EXPECT_EQ(run.world->var(600), 65535);
	EXPECT_EQ(run.world->var(601), 0x2345);
	EXPECT_EQ(run.world->object(0x10001)->get(61), 0x12345);
}

// Numbers above 396 move up by one and later ones by two: 397 reaches variable 398 and 698 reaches
// 700. Reading shifts like writing, so pushVar(397) finds the 5 stored before.
TEST(Sword1ScriptTest, TheDemoNumbersItsVariablesWithoutTwo) {
	ScriptModule m;
	m.script(0).push(5).popVar(397).push(6).popVar(698).push(7).popVar(396).pushVar(397).popVar(10).end();
	ScriptRun run(m, true);
	run.run();
	EXPECT_EQ(run.world->var(398), 5);
	EXPECT_EQ(run.world->var(700), 6);
	EXPECT_EQ(run.world->var(396), 7);
	EXPECT_EQ(run.world->var(10), 5) << "numbers up to 396 stay";
}

TEST(Sword1ScriptTest, McodesStopAndResumeAfterTheCall) {
	ScriptModule m;
	// fnPause sets the object's pause count and logic and stops the script, so variable 600 is
	// written only by the second run, which goes on behind the call.
	m.script(0).call("fnPause", {3}).push(1).popVar(600).end();
	// Script 1 writes its call out in words: operator 1, mcode number 19, then 7 as the number of
	// arguments.
	m.script(1).push(1).push(2).push(3).push(4).push(5).push(6).push(7).word(1).word(19).word(7).push(1).popVar(601).end();
	ScriptRun run(m);
	const int resume = run.run(0);
	EXPECT_GT(resume, 0);
	EXPECT_EQ(run.world->var(600), 0);
	EXPECT_EQ(run.world->object(0x10001)->get(Sword1::kObjPause), 3);
	EXPECT_EQ(run.world->object(0x10001)->get(Sword1::kObjLogic), Sword1::kLogicPause);
	EXPECT_EQ(run.run(resume), 0);
	EXPECT_EQ(run.world->var(600), 1);
	// Seven arguments: a warning, no call, and the script stops there (no call returned 1 yet).
	testing::internal::CaptureStderr();
	EXPECT_GT(run.run(1), 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("mcode[19]: too many arguments(7)"), std::string::npos);
	EXPECT_EQ(run.world->var(601), 0);
}

TEST(Sword1ScriptTest, RestartGoesBackToTheScriptStart) {
	ScriptModule m;
	// Variable 600 lives outside the script and survives the restart, which makes it the round
	// counter: 1 and 2 are below 3 and restart, 3 leaves the loop.
	m.script(0).pushVar(600).push(1).op("IT_PLUS").popVar(600).pushVar(600).push(3).op("IT_LESSTHAN")
	    .skipOnFalse("done").op("IT_RESTARTSCRIPT").label("done").end();
	ScriptRun run(m);
	run.run();
	EXPECT_EQ(run.world->var(600), 3);
}

TEST(Sword1ScriptTest, DamagedScriptsStopNamingScriptAndPosition) {
	struct Case {
		const char *what;
		std::function<void(ScriptModule &)> body;
		const char *message;
	};
	// The first operator of script 0 stands at position 2. A jump counts from its own offset word
	// at position 3, so 1000 leads to 1003. A single push fills positions 2 and 3, so running on
	// reaches 4, the module's length. Eleven values fit the stack, 0 to 10, and pushing 11 fails.
	const Case cases[] = {
		{"pop from an empty stack", [](ScriptModule &m) { m.word(1).word(19).word(1); },
		 "script 10000 of compact 65537: stack underflow, depth 0 at position 2"},
		{"stack overflow", [](ScriptModule &m) { for (int i = 0; i < 12; i++) m.push(i); }, "stack overflow pushing 11"},
		{"variable out of range", [](ScriptModule &m) { m.push(1).popVar(1179); }, "variable 1179 at position 4"},
		{"negative variable", [](ScriptModule &m) { m.pushVar(-1); }, "variable -1 at position 2"},
		{"object offset past the record", [](ScriptModule &m) { m.pushLong(337); }, "object offset 337"},
		{"word offset past the record", [](ScriptModule &m) { m.push(1).popWord(-4); }, "object offset -4"},
		{"mcode number", [](ScriptModule &m) { m.word(1).word(100).word(0); }, "mcode 100 at position 2"},
		{"division by 0", [](ScriptModule &m) { m.push(5).push(0).op("IT_DEVIDE"); }, "division by 0 of 5"},
		{"jump out of the module", [](ScriptModule &m) { m.word(25).word(1000); }, "position 1003 outside its module's"},
		{"jump past the positions' range", [](ScriptModule &m) { m.word(25).word(0x7FFFFFFF); }, "jump outside the code by 2147483647"},
		{"jump before the first position", [](ScriptModule &m) { m.word(25).word(-100); }, "jump outside the code by -100"},
		{"running off the end", [](ScriptModule &m) { m.push(1); }, "position 4 outside its module's 4 words"},
		{"invalid operator", [](ScriptModule &m) { m.word(19); }, "Invalid operator 19"},
		{"endless loop", [](ScriptModule &m) { m.label("x").skip("x"); }, "no stop after operators"},
	};
	for (const Case &c : cases) {
		// The bodies get no end operator, so a fault that went unnoticed would run on and stop
		// with a different message.
		ScriptModule m;
		m.script(0);
		c.body(m);
		ScriptRun run(m);
		EXPECT_DEATH(run.run(), c.message) << c.what;
	}
}

// A loop of 200 rounds (9 operators each) ends within the game's limit, and a limit set
// lower stops it there.
TEST(Sword1ScriptTest, TheOperatorLimitStopsALongLoop) {
	ScriptModule m;
	m.script(0).label("again").pushVar(600).push(1).op("IT_PLUS").popVar(600).pushVar(600).push(200)
	    .op("IT_LESSTHAN").skipOnFalse("done").skip("again").label("done").end();
	{
		// Done in a block of its own, so this world is gone before the next one is built.
		ScriptRun run(m);
		EXPECT_EQ(run.run(), 0);
		EXPECT_EQ(run.world->var(600), 200);
	}
	ScriptRun run(m);
	// 200 rounds of 9 operators are 1800, so a limit of 1000 is passed in round 112. The limit is
	// set inside the death test and changes only in the child process; later tests keep the normal
	// one.
	EXPECT_DEATH(
	    {
		    Sword1::Logic::_operatorLimit = 1000;
		    run.run();
	    },
	    "no stop after operators: 1000");
}

TEST(Sword1ScriptTest, ModuleHeadsAreChecked) {
	ScriptModule m;
	m.script(0).end();
	struct Case {
		size_t at;
		uint8_t value;
		const char *message;
	};
	const Case cases[] = {{0, 'X', "Invalid script module!"}, {6, 12, "Illegal script version!"}};
	for (const Case &c : cases) {
		// A new world for each case, so the byte damaged in one does not reach the next.
		ScriptRun run(m);
		byte *data = run.world->resMan->openScript(0x10000);
		// Damaged after opening, in the data handed to the interpreter, which is why
		// interpretScript() is called here directly and not through run().
		data[c.at] = c.value;
		EXPECT_DEATH(run.world->logic->interpretScript(run.world->object(0x10001), 0x10001, data, 0x10000, 0), c.message);
		run.world->resMan->closeScript(0x10000);
	}
	ScriptRun run(m);
	// With an intact head it is the script number that is refused, once below the range and once
	// above it.
	EXPECT_DEATH(run.run(-1), "negative script number");
	EXPECT_DEATH(run.run(100), "Script number out of bounds");
}

} // End of anonymous namespace
