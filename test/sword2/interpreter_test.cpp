// The script interpreter: every opcode, the results of the script functions, resuming, the
// workarounds, and damaged scripts stopped with the object and the code position.
#include "common/debug.h"
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/resman.h"

#include "sword2_fixture.h"

#include <functional>

namespace Sword2Test {
namespace InterpreterCases {

using namespace Sword2Data;

// The number appears in the packed script ids, resource * 65536 + script, that the level functions
// take. kOut and kOut2 are globals the scripts leave their results in.
const uint32 kScriptRes = 500;
const int16 kOut = 1100, kOut2 = 1101;

class Sword2InterpreterTest : public Sword2Fixture {
protected:
	// Starts the small game with o as resource 500, named name.
	void load(const ScriptObject &o, const std::string &name = "tester") {
		Game g = smallGame();
		g.addObject(kScriptRes, name, o);
		start(g);
	}
	// Runs o from position pos (a script number below its count) until it stops.
	int run(uint32 &pos) {
		// The results the tests meet are 0 for a stop to be resumed or repeated, 1 for the
		// script's end, 2 for a move to another level and 3 for a termination.
		byte *data = _engine->_resman->openResource(kScriptRes);
		byte word[4];
		// The interpreter keeps its position as a little-endian word in memory. It is copied in
		// and out, so a caller can pass the same pos again to resume.
		WRITE_LE_UINT32(word, pos);
		const int r = _engine->_logic->runScript2(data, data, word);
		pos = READ_LE_UINT32(word);
		_engine->_resman->closeResource(kScriptRes);
		return r;
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	// Leaves the resource open, so the pointer stays good while the caller reads through it; the
	// caller closes the resource afterwards.
	byte *vars() { return _engine->_resman->openResource(kScriptRes) + 44 + 44 + 4; }
};

// One script body and the value it must leave in kOut. The body goes without its end, which the
// test appends, so a label bound last still has an opcode behind it.
struct ValueCase {
	const char *what;
	std::function<void(Code &)> code;
	int32 out;
};

TEST_F(Sword2InterpreterTest, OpcodesComputeWhatTheyShould) {
	const std::vector<ValueCase> cases = {
	    {"push and pop", [](Code &c) { c.pushInt(7).popGlobal(kOut); }, 7},
	    {"plus", [](Code &c) { c.pushInt(7).pushInt(5).op("+").popGlobal(kOut); }, 12},
	    {"minus", [](Code &c) { c.pushInt(7).pushInt(5).op("-").popGlobal(kOut); }, 2},
	    {"times", [](Code &c) { c.pushInt(-7).pushInt(5).op("*").popGlobal(kOut); }, -35},
	    {"divide toward zero", [](Code &c) { c.pushInt(-7).pushInt(2).op("/").popGlobal(kOut); }, -3},
	    {"equal", [](Code &c) { c.pushInt(3).pushInt(3).op("==").popGlobal(kOut); }, 1},
	    {"not equal", [](Code &c) { c.pushInt(3).pushInt(3).op("!=").popGlobal(kOut); }, 0},
	    {"greater", [](Code &c) { c.pushInt(4).pushInt(3).op(">").popGlobal(kOut); }, 1},
	    {"less", [](Code &c) { c.pushInt(4).pushInt(3).op("<").popGlobal(kOut); }, 0},
	    {"greater or equal", [](Code &c) { c.pushInt(3).pushInt(3).op(">=").popGlobal(kOut); }, 1},
	    {"less or equal", [](Code &c) { c.pushInt(4).pushInt(3).op("<=").popGlobal(kOut); }, 0},
	    {"and", [](Code &c) { c.pushInt(4).pushInt(0).op("&&").popGlobal(kOut); }, 0},
	    {"or", [](Code &c) { c.pushInt(0).pushInt(-2).op("||").popGlobal(kOut); }, 1},
	    {"locals",
	     [](Code &c) { c.pushInt(5).popLocal(4).pushInt(3).addLocal(4).pushInt(1).subLocal(4).pushLocal(4).popGlobal(kOut); },
	     7},
	    {"globals", [](Code &c) { c.pushInt(9).popGlobal(kOut).pushInt(2).addGlobal(kOut).pushInt(4).subGlobal(kOut); }, 7},
	    {"skip on false taken",
	     [](Code &c) {
		     // The 0 makes the skip happen, so the second write is passed over and kOut stays 1.
		     const int l = c.label();
		     c.pushInt(1).popGlobal(kOut).pushInt(0).skipOnFalse(l).pushInt(2).popGlobal(kOut).bind(l);
	     },
	     1},
	    {"skip on false not taken",
	     [](Code &c) {
		     // 5 stands for any nonzero value: it counts as true, the skip is not made and 2
		     // overwrites the 1.
		     const int l = c.label();
		     c.pushInt(1).popGlobal(kOut).pushInt(5).skipOnFalse(l).pushInt(2).popGlobal(kOut).bind(l);
	     },
	     2},
	    {"skip on true taken",
	     [](Code &c) {
		     const int l = c.label();
		     c.pushInt(1).popGlobal(kOut).pushInt(5).skipOnTrue(l).pushInt(2).popGlobal(kOut).bind(l);
	     },
	     1},
	    {"skip backwards",
	     [](Code &c) {
		     // kOut starts at 0 and grows by one a round. At 1, 2 and 3 the comparison with 4
		     // holds and the code jumps back; at 4 it fails and the skip to done leaves the loop.
		     const int loop = c.label(), done = c.label();
		     c.bind(loop).pushInt(1).addGlobal(kOut).pushGlobal(kOut).pushInt(4).op("<").skipOnFalse(done).skipAlways(loop);
		     c.bind(done);
	     },
	     4},
	    {"switch to a case",
	     [](Code &c) {
		     // 20 matches the second pair and jumps to b. The jumps to out matter: without them
		     // the code would run on into the next case and end with 3.
		     const int a = c.label(), b = c.label(), d = c.label(), out = c.label();
		     c.pushInt(77).pushInt(20).switchOn({{10, a}, {20, b}}, d);
		     c.bind(a).pushInt(1).popGlobal(kOut).skipAlways(out);
		     c.bind(b).pushInt(2).popGlobal(kOut).skipAlways(out);
		     c.bind(d).pushInt(3).popGlobal(kOut);
		     // The tested value is gone: 77 is on top now.
		     c.bind(out).popGlobal(kOut2);
	     },
	     2},
	    {"switch to the default",
	     [](Code &c) {
		     // 30 is in no pair, so the default is taken and kOut is 3. The 77 beneath must be
		     // left on the stack here too.
		     const int a = c.label(), d = c.label(), out = c.label();
		     c.pushInt(77).pushInt(30).switchOn({{10, a}}, d);
		     c.bind(a).pushInt(1).popGlobal(kOut).skipAlways(out);
		     c.bind(d).pushInt(3).popGlobal(kOut);
		     c.bind(out).popGlobal(kOut2);
	     },
	     3},
	    {"jump on the returned value",
	     [](Code &c) {
		     // The jump goes by the call's return code, not by the random number: that is 4, which
		     // would lie past the two jumps. The code here is 0, so the first label is taken. Its
		     // block is placed second, so merely running on would give 11 instead of 10.
		     const int zero = c.label(), one = c.label(), out = c.label();
		     c.pushInt(4).pushInt(4).call("fnRandom", 2).jumpOnReturned({zero, one});
		     c.bind(one).pushInt(11).popGlobal(kOut).skipAlways(out);
		     c.bind(zero).pushInt(10).popGlobal(kOut);
		     c.bind(out);
	     },
	     10},
	    {"a function's result",
	     [](Code &c) { c.pushInt(5).pushInt(5).call("fnRandom", 2).pushGlobal(1).popGlobal(kOut); }, 5},
	    {"operands that do nothing",
	     [](Code &c) { c.debugOn().tempText(1234).debugOff().saveMcodeStart().pushInt(6).popGlobal(kOut); }, 6},
	};
	for (const ValueCase &c : cases) {
		SCOPED_TRACE(c.what);
		ScriptObject o;
		// Gives the local at offset 4 room; an access outside the variable space is a fatal error.
		o.vars.resize(16);
		o.beginScript();
		c.code(o.code);
		o.code.end();
		load(o);
		uint32 pos = 0;
		EXPECT_EQ(run(pos), 1);
		EXPECT_EQ(var(kOut), c.out);
		// The check goes by the case's name, so a new switch case needs the word in its name and
		// has to leave 77 in kOut2.
		if (strstr(c.what, "switch")) {
			EXPECT_EQ(var(kOut2), 77);
		}
		// The globals must start at 0 for the next case, as the backwards skip counts on it, so
		// each case gets an engine of its own.
		_engine.reset();
	}
}

TEST_F(Sword2InterpreterTest, AddressesOfLocalsStringsAndStructuresReachTheFunctions) {
	ScriptObject o;
	// addRecord returns the record's offset among the variables, which the script pushes and the
	// checks below add to the same base.
	const int16 logic = o.addRecord(kLogicSize);
	const int16 mega = o.addRecord(kMegaSize);
	o.beginScript();
	o.code.pushInt(3).pushString("Somewhere else").call("fnRegisterStartPoint", 2);
	// The structure and the local address are pushed by different opcodes, yet both must reach the
	// function as a pointer into this object's variables.
	o.code.pushStruct(mega).pushInt(123).pushInt(4567).call("fnSetScaling", 3);
	o.code.pushLocalAddr(logic).pushInt(5).call("fnPause", 2).end();
	load(o);
	uint32 pos = 0;
	// The run ends with 0 because the pause, the last call, asks to be repeated.
	EXPECT_EQ(run(pos), 0);
	// A new start point goes to the end of the list, so the one just registered is at the count
	// less one.
	const uint32 startups = _engine->_totalStartups;
	EXPECT_STREQ(_engine->_startList[startups - 1].description, "Somewhere else");
	EXPECT_EQ(_engine->_startList[startups - 1].key, 3u);
	byte *v = vars();
	EXPECT_EQ(READ_LE_UINT32(v + mega + 24), 123u);
	EXPECT_EQ(READ_LE_UINT32(v + mega + 28), 4567u);
	// The first cycle of a pause of 5 sets the record's flag to 1 and leaves 4 cycles to go.
	EXPECT_EQ(READ_LE_UINT32(v + logic), 1u);
	EXPECT_EQ(READ_LE_UINT32(v + logic + 4), 4u);
	// Pairs with the opening in vars().
	_engine->_resman->closeResource(kScriptRes);
}

TEST_F(Sword2InterpreterTest, StopsResumeWhereTheyStopped) {
	ScriptObject o;
	const int16 logic = o.addRecord(kLogicSize);
	o.beginScript(); // 0: quits after counting, then counts again
	o.code.pushInt(1).addGlobal(kOut).quit().pushInt(10).addGlobal(kOut).end();
	o.beginScript(); // 1: pauses once with a saved call start
	const int again = o.code.label();
	// The counting stands before the saved start on purpose. A repeat from the saved start leaves
	// kOut2 at 1 and the script ends with 101; a repeat from the beginning of the script would
	// count again and give 102.
	o.code.bind(again).pushInt(1).addGlobal(kOut2).saveMcodeStart().pushLocalAddr(logic).pushInt(1).call("fnPause", 2);
	o.code.pushInt(100).addGlobal(kOut2).end();
	o.beginScript(); // 2: repeats without a saved start
	o.code.pushLocalAddr(logic).pushInt(1).call("fnPause", 2).end();
	load(o);

	uint32 pos = 0;
	EXPECT_EQ(run(pos), 0);
	EXPECT_EQ(var(kOut), 1);
	// pos now lies behind the quit, so only the 10 is added and the total is 1 + 10 = 11.
	EXPECT_EQ(run(pos), 1);
	EXPECT_EQ(var(kOut), 11);

	pos = 1;
	EXPECT_EQ(run(pos), 0);
	EXPECT_EQ(var(kOut2), 1);
	// The call is made again from its saved start, not from the script's.
	EXPECT_EQ(run(pos), 1);
	EXPECT_EQ(var(kOut2), 101);

	// Without CP_SAVE_MCODE_START a repeat resumes at position 0, which is script 0.
	pos = 2;
	EXPECT_EQ(run(pos), 0);
	EXPECT_EQ(pos, 0u);
}

TEST_F(Sword2InterpreterTest, APositionBelowTheScriptCountIsAScriptNumber) {
	// Two scripts make 0 and 1 script numbers. The values tell them apart: 5 would mean that
	// script 0 ran.
	ScriptObject o;
	o.beginScript();
	o.code.pushInt(5).popGlobal(kOut).end();
	o.beginScript();
	o.code.pushInt(6).popGlobal(kOut).end();
	load(o);
	// Position 1 lies inside script 0's code, yet it names script 1.
	uint32 pos = 1;
	EXPECT_EQ(run(pos), 1);
	EXPECT_EQ(var(kOut), 6);
}

TEST_F(Sword2InterpreterTest, TerminateAndGosubResults) {
	ScriptObject o;
	o.beginScript();
	o.code.pushInt(1).popGlobal(kOut).terminate();
	load(o);
	uint32 pos = 0;
	// A terminated script gives 3 and a position of 0, so there is nothing to resume.
	EXPECT_EQ(run(pos), 3);
	EXPECT_EQ(pos, 0u);
	EXPECT_EQ(var(kOut), 1);
}

TEST_F(Sword2InterpreterTest, OutsideASessionLevelFunctionsMoveTheObjectRunOn) {
	ScriptObject o;
	o.beginScript();
	o.code.pushInt(kScriptRes * 65536 + 1).call("fnGosub", 1).end();
	o.beginScript();
	o.code.end();
	load(o);
	uint32 pos = 0;
	// No session is running, so the level has to be changed in the hub of the object handed to the
	// interpreter. The 2 tells the caller that another level is now the current one.
	EXPECT_EQ(run(pos), 2);
	byte *data = _engine->_resman->openResource(kScriptRes);
	const Sword2::ObjectHub hub(data + 44);
	EXPECT_EQ(hub.getLogicLevel(), 1u);
	EXPECT_EQ(hub.getScriptId(1), kScriptRes * 65536 + 1);
	// A script not yet begun has its number as its position: 1 is below the count of 2 and so
	// names script 1.
	EXPECT_EQ(hub.getScriptPc(1), 1u);
	_engine->_resman->closeResource(kScriptRes);
}

// Thrown in place of ending the process, so that a fatal error unwinds to the test, which then
// goes on with the same engine.
struct ScriptStopped {};

// A run that a fatal error unwinds (as a caller that catches it sees) leaves no object
// behind: the next object's run moves its own levels.
TEST_F(Sword2InterpreterTest, ARunEndedByAFatalErrorLeavesNoObjectRunOn) {
	ScriptObject broken;
	broken.beginScript();
	// With no end behind it the code runs out after the push, which is the fatal error wanted
	// here.
	broken.code.pushInt(1);
	ScriptObject other;
	other.beginScript();
	other.code.pushInt(501 * 65536 + 1).call("fnGosub", 1).end();
	other.beginScript();
	other.code.end();
	Game g = smallGame();
	g.addObject(kScriptRes, "broken", broken);
	g.addObject(501, "other", other);
	start(g);

	uint32 pos = 0;
	Common::setErrorQuit([] { throw ScriptStopped(); });
	EXPECT_THROW(run(pos), ScriptStopped);
	// The hook is taken out at once, so a later error does not throw into code that expects no
	// exception.
	Common::setErrorQuit(nullptr);

	byte *data = _engine->_resman->openResource(501);
	// Position 0 is script 0. The run is made by hand because run() opens just kScriptRes.
	byte word[4] = {0, 0, 0, 0};
	EXPECT_EQ(_engine->_logic->runScript2(data, data, word), 2);
	// The gosub must move the hub of 501 up to level 1 and leave the broken object's at 0; an
	// object remembered from the failed run would get the move instead.
	EXPECT_EQ(Sword2::ObjectHub(data + 44).getLogicLevel(), 1u);
	_engine->_resman->closeResource(501);
	data = _engine->_resman->openResource(kScriptRes);
	EXPECT_EQ(Sword2::ObjectHub(data + 44).getLogicLevel(), 0u);
	_engine->_resman->closeResource(kScriptRes);
}

// build gets the whole object and not just its code, since one case spoils the magic. message is a
// regular expression, so literal brackets are escaped.
struct FailCase {
	const char *what;
	std::function<void(ScriptObject &)> build;
	const char *message;
};

// The positions in the messages follow from the code's sizes. A pushed integer takes 5 bytes, the
// opcode and a 4-byte value, so code after one push is at ip 5 and the division after two is at ip
// 10.
TEST_F(Sword2InterpreterTest, DamagedScriptsStopNamingTheObjectAndPosition) {
	const std::vector<FailCase> cases = {
	    {"running off the end", [](ScriptObject &o) { o.code.pushInt(1); },
	     "object 0 \\(tester\\): code position past the end of the code \\(5 bytes\\) at ip 5"},
	    {"jumping off the code", [](ScriptObject &o) { o.code.raw({8}).raw32(1000).end(); }, "code position past the end"},
	    {"jumping before the code", [](ScriptObject &o) { o.code.raw({8}).raw32((uint32)-10).end(); },
	     "code position past the end"},
	    {"an operand cut off", [](ScriptObject &o) { o.code.raw({6, 1}); }, "operand past the end of the code .* at ip 0"},
	    {"a switch table past the code", [](ScriptObject &o) { o.code.pushInt(1).raw({9}).raw32(1000).raw32(0); },
	     "operand past the end of the code .* at ip 5"},
	    {"a returned value with no jump", [](ScriptObject &o) { o.code.jumpOnReturned({}).end(); },
	     "returned value 0 has no jump of the 0"},
	    {"a string without its NUL", [](ScriptObject &o) { o.code.raw({33, 3, 'a', 'b', 'c', 'd'}).end(); },
	     "string of 3 characters without its NUL"},
	    {"a negative local", [](ScriptObject &o) { o.code.pushLocal(-4).end(); },
	     "local variable offset -4 outside the 8-byte variable space"},
	    {"a local past the space", [](ScriptObject &o) { o.code.pushInt(1).popLocal(6).end(); },
	     "local variable offset 6 outside"},
	    {"a global past resource 1", [](ScriptObject &o) { o.code.pushGlobal(1400).end(); },
	     "global variable 1400 outside the 1400 variables"},
	    {"a negative global", [](ScriptObject &o) { o.code.pushInt(1).popGlobal(-1).end(); },
	     "global variable -1 outside"},
	    {"a pop of nothing", [](ScriptObject &o) { o.code.popGlobal(kOut).end(); }, "pop of an empty stack"},
	    {"an operator on one value", [](ScriptObject &o) { o.code.pushInt(1).op("+").end(); }, "pop of an empty stack"},
	    {"a switch on nothing", [](ScriptObject &o) {
		     const int l = o.code.label();
		     // The switch has no pairs, but it still takes its value off the stack first, and
		     // there is none.
		     o.code.switchOn({}, l).bind(l).end();
	     },
	     "pop of an empty stack"},
	    {"division by zero", [](ScriptObject &o) { o.code.pushInt(1).pushInt(0).op("/").end(); },
	     "division by zero at ip 10"},
	    {"an eleventh value", [](ScriptObject &o) {
		     // The stack holds ten values. The pushes are 5 bytes each, so the eleventh is at 10 *
		     // 5 = 50.
		     for (int i = 0; i < 11; i++)
			     o.code.pushInt(i);
		     o.code.end();
	     },
	     "stack overflow at ip 50"},
	    {"an unknown opcode", [](ScriptObject &o) { o.code.raw({99}); }, "Invalid script command 99"},
	    {"a loop without a stop", [](ScriptObject &o) {
		     const int l = o.code.label();
		     // The stack stays level and the jump is a good one, so nothing but the limit on
		     // opcodes ends this loop.
		     o.code.bind(l).pushInt(1).popGlobal(kOut).skipAlways(l);
	     },
	     "more than 1000000 opcodes without a stop"},
	    {"a bad magic", [](ScriptObject &o) {
		     // The code itself is complete, so the magic is the one thing wrong.
		     o.code.end();
		     o.magic = 1;
	     },
	     "Invalid script in object tester"},
	    {"function 118", [](ScriptObject &o) { o.code.callNumber(118, 0).end(); }, "script function 118 of 118"},
	    {"a negative function", [](ScriptObject &o) { o.code.callNumber(-1, 0).end(); }, "script function -1 of 118"},
	    {"too few arguments", [](ScriptObject &o) { o.code.pushInt(1).call("fnRandom", 2).end(); },
	     "'fnRandom' takes 2 arguments from a stack of 1"},
	    {"a structure past the space", [](ScriptObject &o) { o.code.pushStruct(8).end(); },
	     "structure offset 8 outside the 8-byte variable space"},
	    {"a pointer to no record", [](ScriptObject &o) { o.code.pushInt(12345).pushInt(1).call("fnPause", 2).end(); },
	     "passed 0x00003039 as its logic record"},
	    {"a record running past its memory", [](ScriptObject &o) {
		     // Offset 4 is inside the 8-byte space and the push succeeds, but just 4 bytes are
		     // left there for a record of 56, so the call is what fails.
		     o.code.pushLocalAddr(4).pushInt(0).pushInt(0).call("fnSetScaling", 3).end();
	     },
	     "as its mega record \\(56 bytes\\)"},
	};
	for (const FailCase &c : cases) {
		SCOPED_TRACE(c.what);
		ScriptObject o;
		// The messages name this 8-byte space. A local is 4 bytes wide, so offset 6 would reach to
		// 10 and is refused although 6 itself is below 8.
		o.vars.resize(8);
		o.beginScript();
		c.build(o);
		load(o);
		uint32 pos = 0;
		// The fatal error ends a child process and not this one, so the engine here is still there
		// and is dropped by hand before the next case.
		EXPECT_DEATH(run(pos), c.message);
		_engine.reset();
	}
}

TEST_F(Sword2InterpreterTest, AnObjectWhosePartsLiePastItsEndIsRefused) {
	Game g = smallGame();
	ScriptObject o;
	o.beginScript();
	o.code.end();
	Bytes payload = o.payload();
	// The payload starts behind the resource header, so 44 is the word after the hub: the size of
	// the variables. With the largest positive size, whatever follows them would lie far past the
	// resource's end.
	set32(payload, 44, 0x7FFFFFFF); // V
	g.add(kScriptRes, kObject, "tester", payload);
	start(g);
	uint32 pos = 0;
	EXPECT_DEATH(run(pos), "Invalid script in object tester: its parts lie past its end");
}

// code is the body of script 2, var the global watched, before and after its values around the
// run. A null warning means that no workaround may show.
struct WorkaroundCase {
	const char *object;
	std::function<void(Code &)> code;
	uint32 var;
	int32 before, after;
	const char *warning;
};

TEST_F(Sword2InterpreterTest, ThreeScriptsOfTheGameAreWorkedAround) {
	// The lift's global is 1 before and after, so its warning is what shows the workaround. The
	// last case uses the same global as titipoco_81 under another name and must leave it alone.
	const std::vector<WorkaroundCase> cases = {
	    {"mop_73", [](Code &c) { c.pushInt(1).popGlobal(1017).end(); }, 1003, 0, 2,
	     "Working around mop bug: Setting Nico's state"},
	    {"titipoco_81", [](Code &c) { c.end(); }, 913, 1, 0, "Working around pyramid bug: Resetting Titipoco's state"},
	    {"lift_82", [](Code &c) { c.end(); }, 110, 1, 1, "Working around elevator bug: Restoring mouse pointer"},
	    {"other", [](Code &c) { c.end(); }, 913, 1, 1, nullptr},
	};
	for (const WorkaroundCase &c : cases) {
		SCOPED_TRACE(c.object);
		ScriptObject o;
		// Scripts 0 and 1 do nothing but end, so a change seen after running one of them would
		// come from a workaround.
		for (int i = 0; i < 3; i++) {
			o.beginScript();
			if (i == 2)
				c.code(o.code);
			else
				o.code.end();
		}
		load(o, c.object);
		_engine->_logic->writeVar(c.var, c.before);
		// The warnings go to stderr, so the capture has to start before the run. Fetching the text
		// ends it again.
		testing::internal::CaptureStderr();
		uint32 pos = 2;
		EXPECT_EQ(run(pos), 1);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(var(c.var), c.after);
		if (c.warning)
			EXPECT_NE(err.find(c.warning), std::string::npos) << err;
		else
			EXPECT_EQ(err.find("Working around"), std::string::npos) << err;
		// Only script 2 is worked around.
		_engine->_logic->writeVar(c.var, c.before);
		pos = 1;
		run(pos);
		EXPECT_EQ(var(c.var), c.before);
		_engine.reset();
	}
}

} // End of namespace InterpreterCases
} // End of namespace Sword2Test
