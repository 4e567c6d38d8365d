// Script modules, threads and the scheduler, the interpreter's opcodes, the function
// tables and the time, chance, flag and point functions.
#include "saga/interface.h"
#include "saga/script.h"

#include "saga/events.h"
#include "saga/render.h"
#include "saga/scene.h"

#include "saga_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SagaTest;
using SagaData::ScriptAssembler;

namespace {

// A program appends byte code to the assembler it is given. moduleOf runs it at once, before
// startWith returns, so a lambda may capture a test's loop variables by reference.
typedef std::function<void(ScriptAssembler &)> Program;

// A module of one entry point whose code the program writes.
SagaData::ModuleSpec moduleOf(bool ihnm, bool bigEndian, const Program &program, int staticSize = 32,
                              std::vector<std::string> strings = { "zero", "one", "two" }, int entries = 1) {
	// The assembler gets the address where code begins in the finished module, so that its labels
	// come out as offsets within the module. That address depends on the entry count: entries must
	// match the number of entry labels the program defines.
	ScriptAssembler a(ihnm, SagaData::moduleCodeBase(entries));
	// Every entry opens its frame, as the games' scripts do.
	a.enter(0);
	program(a);
	// Entry 0 is the code base itself, where the frame opened above begins. The others are looked
	// up by label, so a program with three entries has to define "entry1" and "entry2" and open
	// each with its own enter.
	std::vector<int> offsets(entries, SagaData::moduleCodeBase(entries));
	for (int e = 1; e < entries; e++)
		offsets[e] = a.address("entry" + std::to_string(e));
	SagaData::ModuleSpec m;
	m.code = SagaData::makeModule(offsets, staticSize, a.code(), bigEndian);
	m.strings = strings;
	return m;
}

// Starts a game whose scripts are assembled in the test, runs its threads by hand and reads the
// results back from the common buffer. Programs have no other way to report a value, so nearly
// every test ends them with a store to a common word.
class SagaScriptTest : public EngineTest {
protected:
	// The position in the vector becomes the module number, and all modules get the same static
	// size and the default three strings. A test may call this repeatedly: each call starts a new
	// game from a fresh builder.
	void startWith(int row, const std::vector<Program> &modules, int staticSize = 32) {
		SagaData::GameBuilder g = basicGame(row);
		for (size_t i = 0; i < modules.size(); i++)
			g.addModule((int)i, moduleOf(g.row().ihnm, g.bigEndian(), modules[i], staticSize));
		start(g);
	}
	Saga::Script *script() { return vm()->_script; }
	// Runs module 0's entry 0 to its end (or its first wait); the thread stays for a look.
	Saga::ScriptThread *run(int steps = 50) {
		Saga::ScriptThread *t = script()->createThread(0, 0);
		// The step limit ends programs that would loop for ever. Threads are run directly instead
		// of through stepThreads, which removes finished ones, so the returned pointer can still
		// be examined.
		for (int i = 0; i < steps && !(t->_flags & Saga::kTFlagAsleep); i++)
			script()->runThread(t, Saga::kScriptTimeslice);
		return t;
	}
	// Words in the common buffer are stored low byte first whatever the game's byte order. The
	// cast to int16 brings back the sign, so bytes FD FF read as -3.
	int16 common(int offset) {
		const byte *c = script()->commonBuffer();
		return (int16)(c[offset] | (c[offset + 1] << 8));
	}
};

// The result of a program that leaves one value, stored in common word 0 before it ends.
Program storeResult(const Program &body) {
	// The body is captured by value because the returned program outlives this call. opPutIntV
	// takes the value off the stack, where opPutInt would leave it there.
	return [body](ScriptAssembler &a) {
		body(a);
		a.var("opPutIntV", Saga::kAddressCommon, 0).op("opReturnV");
	};
}

// Each row pushes left, then right, and applies one operator to 16-bit values. 300 * 300 is 90000,
// which keeps its low 16 bits, 24464. Division truncates towards zero, so -7 / 2 is -3 with
// remainder -1. Shifting right keeps the sign, so -16 by 20 gives -1, and a count of 0x102 acts as
// 2, turning 16 into 4. The logical operators treat every nonzero value as true: 5 xor 6 is 0.
TEST_F(SagaScriptTest, Arithmetic) {
	struct Case {
		const char *op;
		int left, right, result;
	} cases[] = {
		{ "opAdd", 5, 3, 8 }, { "opSub", 5, 3, 2 }, { "opMul", 300, 300, (int16)(90000 & 0xFFFF) },
		{ "opDiv", -7, 2, -3 }, { "opMod", -7, 2, -1 }, { "opDiv", 7, 0, 0 }, { "opMod", 7, 0, 0 },
		{ "opDiv", -32768, -1, 0 }, { "opEq", 4, 4, 1 }, { "opNe", 4, 4, 0 }, { "opGt", -1, 0, 0 },
		{ "opLt", -1, 0, 1 }, { "opGe", 3, 3, 1 }, { "opLe", 4, 3, 0 }, { "opRsh", -16, 2, -4 },
		{ "opRsh", -16, 20, -1 }, { "opRsh", 16, 0x102, 4 }, { "opLsh", 3, 2, 12 }, { "opLsh", 3, 16, 0 },
		{ "opAnd", 12, 10, 8 }, { "opOr", 12, 10, 14 }, { "opXor", 12, 10, 6 }, { "opLAnd", 2, 0, 0 },
		{ "opLAnd", 2, -1, 1 }, { "opLOr", 0, 0, 0 }, { "opLOr", 0, 9, 1 }, { "opLXor", 5, 6, 0 }, { "opLXor", 5, 0, 1 },
	};
	for (const Case &c : cases) {
		startWith(kRowIteDosCD, { storeResult([&](ScriptAssembler &a) { a.constint(c.left).constint(c.right).op(c.op); }) });
		// Capturing starts after the game is up, so messages from starting it cannot be mistaken
		// for the operator's own warning.
		testing::internal::CaptureStderr();
		run();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(c.result, common(0)) << c.op << " " << c.left << " " << c.right;
		// A warning is expected exactly where a division or remainder falls back to 0. Testing the
		// divisor for -1 is enough for this table, since its one such row is -32768 / -1, whose
		// quotient 32768 does not fit in 16 bits. A new row dividing by -1 has to be checked
		// against this condition.
		EXPECT_EQ(!strcmp(c.op, "opDiv") || !strcmp(c.op, "opMod") ? c.right == 0 || c.right == -1 : false,
		          err.find("gives 0") != std::string::npos)
		    << c.op;
	}
}

// opNot is logical and opCompl bitwise: 5 becomes 0 under the first and -6 under the second. The
// opDrop row shows that the top value goes, leaving 7 under the dropped 9, and strlit pushes the
// string's index, not its text.
TEST_F(SagaScriptTest, UnaryAndStack) {
	struct Case {
		std::function<void(ScriptAssembler &)> code;
		int result;
	} cases[] = {
		{ [](ScriptAssembler &a) { a.constint(5).op("opNegate"); }, -5 },
		{ [](ScriptAssembler &a) { a.constint(5).op("opNot"); }, 0 },
		{ [](ScriptAssembler &a) { a.op("opZero").op("opNot"); }, 1 },
		{ [](ScriptAssembler &a) { a.constint(5).op("opCompl"); }, -6 },
		{ [](ScriptAssembler &a) { a.op("opOne").op("opDup").op("opAdd"); }, 2 },
		{ [](ScriptAssembler &a) { a.constint(7).constint(9).op("opDrop"); }, 7 },
		{ [](ScriptAssembler &a) { a.strlit(2); }, 2 },
	};
	for (const auto &c : cases) {
		startWith(kRowIteDosCD, { storeResult(c.code) });
		run();
		EXPECT_EQ(c.result, common(0));
	}
}

TEST_F(SagaScriptTest, VariablesInEverySpace) {
	// A big-endian game is used on purpose: it shows that the byte order of the resources does not
	// reach the words a script stores.
	startWith(kRowIteWyrmMac, { [](ScriptAssembler &a) {
		a.constint(0x1234).var("opPutIntV", Saga::kAddressCommon, 10);
		a.constint(0x0506).var("opPutIntV", Saga::kAddressStatic, 4);
		// Flag 11 of the static area: bit 3 of byte 1.
		a.op("opOne").var("opPutFlagV", Saga::kAddressStatic, 11);
		// Flag 11 was just set and reads as 1. Its neighbour 12 shares the same byte and must
		// still read as 0, which shows that a single bit was touched.
		a.var("opGetFlag", Saga::kAddressStatic, 11).var("opPutIntV", Saga::kAddressCommon, 12);
		a.var("opGetFlag", Saga::kAddressStatic, 12).var("opPutIntV", Saga::kAddressCommon, 14);
		// Offsets are in bytes while the thread variables are words, hence the doubled index.
		a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 16);
		// The increment and the decrement cancel out, 0x1234 to 0x1235 and back. opPostDec also
		// pushes the value it found, which has to be dropped to keep the stack level.
		a.var("opIncV", Saga::kAddressCommon, 10).var("opPostDec", Saga::kAddressCommon, 10).op("opDrop");
		// The old value 0 is pushed before the word becomes 1, so common 20 ends as 1 and common
		// 22 as 0.
		a.var("opPostInc", Saga::kAddressCommon, 20).var("opPutIntV", Saga::kAddressCommon, 22);
		a.var("opGetInt", Saga::kAddressModule, 0).var("opPutIntV", Saga::kAddressCommon, 24);
		// opPutInt leaves its value on the stack, so the second store can use the same 3 again.
		a.constint(3).var("opPutInt", Saga::kAddressCommon, 26).var("opPutIntV", Saga::kAddressCommon, 28);
		a.op("opReturnV");
	} });
	// The thread is created here and not through run(), because its action variable has to be set
	// before the first opcode executes.
	Saga::ScriptThread *t = script()->createThread(0, 0);
	t->_threadVars[Saga::kThreadVarAction] = 77;
	for (int i = 0; i < 20 && !(t->_flags & Saga::kTFlagAsleep); i++)
		script()->runThread(t, 8);
	EXPECT_EQ(0x1234, common(10));
	// A module's static area is a slice of the common buffer that starts at its staticOffset. The
	// word 0x0506 stored at static 4 therefore shows up here as bytes 06 and 05.
	const byte *staticArea = script()->commonBuffer() + script()->module(0).staticOffset;
	EXPECT_EQ(0x06, staticArea[4]);
	EXPECT_EQ(0x05, staticArea[5]);
	EXPECT_EQ(0x08, staticArea[1]);
	EXPECT_EQ(1, common(12));
	EXPECT_EQ(0, common(14));
	EXPECT_EQ(77, common(16));
	EXPECT_EQ(1, common(20));
	EXPECT_EQ(0, common(22));
	// Byte code words are little-endian even in this big-endian game: the entry count 1.
	EXPECT_EQ(0x0100, common(24));
	EXPECT_EQ(3, common(26));
	EXPECT_EQ(3, common(28));
}

// Every access is checked over its full width. A word at common 1023 would need byte 1024, one
// past the 1024-byte buffer, and static 32 is the first byte after the module's 32-byte area.
// Negative offsets are rejected as well.
TEST_F(SagaScriptTest, AddressesOutsideTheirSpace) {
	struct Case {
		int mode, offset;
	} cases[] = { { Saga::kAddressCommon, 1023 }, { Saga::kAddressCommon, -2 }, { Saga::kAddressStatic, 32 },
		          { Saga::kAddressThread, 8 }, { Saga::kAddressStack, 20 }, { Saga::kAddressModule, 30000 } };
	for (const Case &c : cases) {
		startWith(kRowIteDosCD, { [&](ScriptAssembler &a) { a.var("opGetInt", c.mode, c.offset).op("opReturnV"); } });
		// EXPECT_EXIT runs the program in a child process, so the fatal error ends the child and
		// the test goes on. The pattern leaves the thread number open, as it is not part of what
		// is checked.
		EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "thread [0-9]+ of module 0 reads or writes 2 bytes at")
		    << c.mode << " " << c.offset;
	}
	// Flag -1 has to round down to byte -1. Rounding towards zero would give byte 0 and read a
	// valid address without any error.
	startWith(kRowIteDosCD, { [](ScriptAssembler &a) { a.var("opGetFlag", Saga::kAddressStatic, -1).op("opReturnV"); } });
	EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "reads or writes 1 bytes at -1");
}

// Arguments are pushed last to first, so the callee finds the first one, 10, at frame offset 8 and
// the second, 3, at offset 10. Locals lie below the frame at negative offsets: enter(2) makes room
// for the word at -2, through which the result 7 passes before opReturn hands it to the caller.
TEST_F(SagaScriptTest, CallsFramesAndReturns) {
	startWith(kRowIteDosCD, { [](ScriptAssembler &a) {
		// f(10, 3) = 10 - 3 with a local, then the caller keeps on.
		a.constint(3).constint(10).call(2, "f");
		a.var("opPutIntV", Saga::kAddressCommon, 0);
		a.constint(99).var("opPutIntV", Saga::kAddressCommon, 2).op("opReturnV");
		a.label("f").enter(2);
		a.var("opGetInt", Saga::kAddressStack, 8).var("opGetInt", Saga::kAddressStack, 10).op("opSub");
		a.var("opPutIntV", Saga::kAddressStack, -2).var("opGetInt", Saga::kAddressStack, -2).op("opReturn");
	} });
	Saga::ScriptThread *t = run();
	EXPECT_EQ(7, common(0));
	EXPECT_EQ(99, common(2));
	EXPECT_TRUE(t->_flags & Saga::kTFlagFinished);
	// An empty stack shows that the call removed both its arguments and its frame, and that the
	// entry's own frame is gone too.
	EXPECT_EQ(0u, t->pushedSize());
}

// The V forms of the conditional jumps take the tested value off the stack. The plain forms leave
// it, so those programs drop it on each path before they push a result. A switch compares 16-bit
// values, which is why -1 matches the case 0xFFFF, and one without cases goes straight to its
// default.
TEST_F(SagaScriptTest, Jumps) {
	struct Case {
		Program code;
		int result;
	} cases[] = {
		{ [](ScriptAssembler &a) { a.op("opOne").jump("opJmpTrueV", "y").constint(1).jump("opJmp", "end").label("y").constint(2).label("end"); }, 2 },
		{ [](ScriptAssembler &a) { a.op("opOne").jump("opJmpFalseV", "y").constint(1).jump("opJmp", "end").label("y").constint(2).label("end"); }, 1 },
		{ [](ScriptAssembler &a) { a.op("opZero").jump("opJmpFalse", "y").op("opDrop").constint(1).jump("opJmp", "end").label("y").op("opDrop").constint(2).label("end"); }, 2 },
		{ [](ScriptAssembler &a) { a.op("opOne").jump("opJmpTrue", "y").label("y").op("opDrop").constint(5); }, 5 },
		{ [](ScriptAssembler &a) { a.constint(7).switchJump({ { 3, "a" }, { 7, "b" } }, "d").label("a").constint(1).jump("opJmp", "end").label("b").constint(2).jump("opJmp", "end").label("d").constint(3).label("end"); }, 2 },
		{ [](ScriptAssembler &a) { a.constint(8).switchJump({}, "d").constint(1).jump("opJmp", "end").label("d").constint(3).label("end"); }, 3 },
		{ [](ScriptAssembler &a) { a.constint(-1).switchJump({ { 0xFFFF, "b" } }, "d").label("b").constint(2).jump("opJmp", "end").label("d").constint(3).label("end"); }, 2 },
		// Random: a total of 1 takes the first pair; weights that never reach the total
		// stop at the count and leave the last target.
		{ [](ScriptAssembler &a) { a.randomJump(2, 1, { { 1, "a" }, { 1, "b" } }).label("a").constint(1).jump("opJmp", "end").label("b").constint(2).label("end"); }, 1 },
		{ [](ScriptAssembler &a) { a.randomJump(2, 0, { { 0, "a" }, { 0, "b" } }).label("a").constint(1).jump("opJmp", "end").label("b").constint(2).label("end"); }, 2 },
		{ [](ScriptAssembler &a) { a.animate(0).constint(4); }, 4 },
	};
	for (const auto &c : cases) {
		startWith(kRowIteDosCD, { storeResult(c.code) });
		run();
		EXPECT_EQ(c.result, common(0));
	}
	// Weights 3 and 7 of 10: every draw lands on one of the two.
	startWith(kRowIteDosCD, { storeResult([](ScriptAssembler &a) {
		a.randomJump(2, 10, { { 3, "a" }, { 7, "b" } }).label("a").constint(1).jump("opJmp", "end").label("b").constint(2).label("end");
	}) });
	// Slot 0 counts results that are neither 1 nor 2, so a jump to a wrong place is noticed and
	// not counted as one of the targets.
	int seen[3] = {};
	for (int i = 0; i < 60; i++) {
		// Each run creates a new thread in the same game and overwrites common word 0, so the
		// value has to be counted before the next run.
		run();
		seen[common(0) == 1 ? 1 : common(0) == 2 ? 2 : 0]++;
	}
	EXPECT_EQ(0, seen[0]);
	EXPECT_GT(seen[1], 0);
	// Weights 3 and 7 give about 18 and 42 of 60 draws on average. The draws are random, so the
	// order of the counts is compared and not the counts.
	EXPECT_GT(seen[2], seen[1]);
}

// Each program breaks one rule of the interpreter and must end the process with its own message.
// Several sit on a limit: the ITE table ends at function 77, so 78 is refused, and string 5 is
// asked of a list of three. Reply bit 600 lies in byte 600 / 8 = 75, beyond the 32-byte static
// area.
TEST_F(SagaScriptTest, FatalChecks) {
	struct Case {
		Program code;
		const char *message;
	} cases[] = {
		{ [](ScriptAssembler &a) { a.byte8(7); }, "Invalid opcode encountered 0x7" },
		{ [](ScriptAssembler &a) { a.byte8(88); }, "Invalid opcode encountered 0x58" },
		{ [](ScriptAssembler &a) { a.op("opCall").byte8(0).byte8(1).word(0); }, "iparam1 != kAddressModule" },
		{ [](ScriptAssembler &a) { a.op("opJmp").word(5000); }, "Out of range script execution" },
		{ [](ScriptAssembler &a) { a.op("opDrop").op("opDrop").op("opDrop").op("opDrop"); }, "ScriptThread::pop\\(\\) stack underflow" },
		{ [](ScriptAssembler &a) { a.label("l").op("opOne").jump("opJmp", "l"); }, "ScriptThread::push\\(\\) stack overflow" },
		{ [](ScriptAssembler &a) { a.enter(600); }, "ScriptThread::push\\(\\) stack overflow" },
		{ [](ScriptAssembler &a) { a.op("opCcall").byte8(0).word(78); }, "Invalid script function number \\(78\\)" },
		{ [](ScriptAssembler &a) { a.op("opConstint").byte8(1); }, "Out of range script execution" },
		{ [](ScriptAssembler &a) { a.constint(0).speak(0, 1, 0); }, "opSpeak stringsCount == 0" },
		{ [](ScriptAssembler &a) { a.constint(0).speak(17, 1, 0); }, "opSpeak stringsCount=0x11 exceed" },
		{ [](ScriptAssembler &a) { a.constint(5).speak(1, 1, 0); }, "StringList::getString wrong index 0x5 \\(3\\)" },
		{ [](ScriptAssembler &a) { a.ccall("SF_cycleColors", 0); }, "SF_cycleColors" },
		{ [](ScriptAssembler &a) { a.reply(1, 1, 600); }, "reads or writes 1 bytes at 75" },
	};
	for (const auto &c : cases) {
		startWith(kRowIteDosCD, { c.code });
		// The high step count is for the endless loop that pushes one word a round, which needs
		// many slices to fill the stack. The messages are regular expressions, so their literal
		// parentheses are escaped.
		EXPECT_EXIT(run(400), ::testing::ExitedWithCode(1), c.message);
	}
	// Function 78 exists in IHNM.
	startWith(kRowIhnm, { storeResult([](ScriptAssembler &a) { a.ccall("sfEndCutAway", 0); }) });
	// Nothing is compared afterwards: an invalid function number would end the whole test process
	// here.
	run();
}

TEST_F(SagaScriptTest, FunctionCallsAndTheirResults) {
	startWith(kRowIteDosCD, { [](ScriptAssembler &a) {
		a.constint(11).var("opPutIntV", Saga::kAddressCommon, 0);
		// sfRand(1) is always 0: its result pushed by opCcall.
		a.constint(1).ccall("sfRand", 1).var("opPutIntV", Saga::kAddressCommon, 2);
		// sfNull with three arguments leaves one value, the unchanged result 0.
		a.constint(7).constint(8).constint(9).ccall("sfNull", 3).var("opPutIntV", Saga::kAddressCommon, 4);
		// opCcallV pushes nothing: what was below stays on top.
		a.constint(55).constint(1).ccall("sfRand", 1, false).var("opPutIntV", Saga::kAddressCommon, 6);
		// A function that pops fewer arguments than pushed: all are dropped.
		a.constint(66).constint(2).constint(3).ccall("sfRand", 2, false).var("opPutIntV", Saga::kAddressCommon, 8);
		a.op("opReturnV");
	} });
	Saga::ScriptThread *t = run();
	EXPECT_EQ(0, common(2));
	EXPECT_EQ(0, common(4));
	// 55 and 66 were pushed before the arguments, so finding them here shows that the stack was
	// cleared down to the right depth. In the last call sfRand takes the 3 alone. Were the
	// leftover 2 not dropped, it would be stored in place of 66.
	EXPECT_EQ(55, common(6));
	EXPECT_EQ(66, common(8));
	EXPECT_TRUE(t->_flags & Saga::kTFlagFinished);
}

// Scripts call functions by number, so a shifted table row would silently run the wrong function.
// The names at chosen positions pin the order down.
TEST_F(SagaScriptTest, Tables) {
	startWith(kRowIteDosCD, {});
	EXPECT_EQ(78, script()->functionsCount());
	EXPECT_STREQ("sfPlayVoice", script()->functions()[77].scriptFunctionName);
	EXPECT_STREQ("sfNull", script()->functions()[73].scriptFunctionName);
	EXPECT_STREQ("sfNull", script()->functions()[74].scriptFunctionName);
	const Saga::ScriptFunctionDescription *ihnm = Saga::Script::ihnmFunctions();
	EXPECT_STREQ("sfSetActorZ", ihnm[86].scriptFunctionName);
	// The two IHNM numbers 58 and 86 share one implementation, so a change made for one also
	// affects the other.
	EXPECT_TRUE(ihnm[86].scriptFunction == ihnm[58].scriptFunction);
	EXPECT_STREQ("sfDisableAbortSpeeches", ihnm[104].scriptFunctionName);
	// From 1 to 63 both games give the same names to the same numbers, except at 11, 48 and 49.
	for (int i = 1; i < 64; i++)
		if (i != 11 && i != 48 && i != 49) {
			EXPECT_STREQ(script()->functions()[i].scriptFunctionName, ihnm[i].scriptFunctionName) << i;
		}
	EXPECT_STREQ("opSpeak", Saga::Script::mnemonic(83));
	// Opcode numbers have gaps, and a gap has no mnemonic. Callers must be ready for a null
	// pointer.
	EXPECT_EQ(nullptr, Saga::Script::mnemonic(7));
}

TEST_F(SagaScriptTest, StubsLogTheirCalls) {
	startWith(kRowIhnm, { [](ScriptAssembler &a) {
		// Arguments are logged in the order the function pops them. The 5 was pushed last and so
		// comes first, as in sfWaitFrames(5, -1).
		a.constint(-1).constint(5).ccall("sfWaitFrames", 2, false).ccall("sf87", 0, false).op("opReturnV");
	} });
	// The stub messages appear at debug level 0. The level is a global, so it is put back to -1
	// below to keep later tests quiet.
	gDebugLevel = 0;
	testing::internal::CaptureStdout();
	run();
	const std::string out = testing::internal::GetCapturedStdout();
	gDebugLevel = -1;
	EXPECT_NE(std::string::npos, out.find("STUB: sfWaitFrames(5, -1)\n"));
	EXPECT_NE(std::string::npos, out.find("STUB: sf87()\n"));
}

// The lookup table's length decides its layout: entries take 22 or 16 bytes, so 44 bytes hold two
// modules and 48 hold three. 176 divides by both sizes, and the 22-byte reading wins with 8
// modules instead of 11. A length that fits neither, such as 50, is fatal.
TEST_F(SagaScriptTest, Modules) {
	struct Case {
		size_t length;
		int modules;
	} cases[] = { { 44, 2 }, { 48, 3 }, { 176, 8 } };
	for (const Case &c : cases) {
		SagaData::GameBuilder g = basicGame(kRowIteDosCD);
		g.put(SagaData::kResource, 216, std::string(c.length, '\0'));
		start(g);
		EXPECT_EQ(c.modules, script()->modulesCount()) << c.length;
	}
	SagaData::GameBuilder bad = basicGame(kRowIteDosCD);
	bad.put(SagaData::kResource, 216, std::string(50, '\0'));
	EXPECT_EXIT(start(bad), ::testing::ExitedWithCode(1), "Invalid script lookup table length \\(50\\)");

	SagaData::GameBuilder noisy = basicGame(kRowIteDosCD);
	// One 22-byte entry, with a nonzero byte at position 10, where the loader expects nothing. It
	// warns and carries on, so start has to return normally.
	std::string lut(22, '\0');
	lut[10] = 1;
	noisy.put(SagaData::kResource, 216, lut);
	testing::internal::CaptureStderr();
	start(noisy);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Unused scriptLUT part isn't really unused for LUT 0 (pos: 10)"));
}

TEST_F(SagaScriptTest, StaticAreasShareTheCommonBuffer) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	const Program end = [](ScriptAssembler &a) { a.op("opReturnV"); };
	// The sizes 600 and 424 add up to exactly 1024, the whole common buffer. Module 2 then needs
	// one byte too many, while module 3 asks for none and still loads.
	g.addModule(0, moduleOf(false, false, end, 600));
	g.addModule(1, moduleOf(false, false, end, 424));
	g.addModule(2, moduleOf(false, false, end, 1));
	SagaData::ModuleSpec voiced = moduleOf(false, false, end, 0);
	voiced.voices = { 40, 41 };
	g.addModule(3, voiced);
	start(g);
	// Static areas are handed out in the order of loading, not by module number. Module 1 comes
	// first and gets offset 0, then module 0 starts right behind it at 424.
	script()->loadModule(1);
	script()->loadModule(0);
	EXPECT_EQ(0u, script()->module(1).staticOffset);
	EXPECT_EQ(424u, script()->module(0).staticOffset);
	EXPECT_EQ(1024u, script()->staticSize());
	EXPECT_EQ(0, script()->module(0).voiceLUT.voicesCount);
	script()->loadModule(3);
	EXPECT_EQ(2, script()->module(3).voiceLUT.voicesCount);
	EXPECT_EQ(41, script()->module(3).voiceLUT.voices[1]);
	// The failing load happens in a child process, so module 2 remains unloaded here and can be
	// loaded after the reset below.
	EXPECT_EXIT(script()->loadModule(2), ::testing::ExitedWithCode(1), "_staticSize > _commonBufferSize");
	EXPECT_EXIT(script()->loadModule(4), ::testing::ExitedWithCode(1), "Invalid script module number");
	// Unloading returns the static space, and the next module loaded starts again at offset 0.
	script()->unloadModules();
	EXPECT_EQ(0u, script()->staticSize());
	script()->loadModule(2);
	EXPECT_EQ(0u, script()->module(2).staticOffset);
}

// A module begins with a 10-byte header of five words: the first is the entry count, the third the
// offset of the entry table and the fifth the static size. Each table entry takes 4 bytes. The
// 6000 entries of the last row do fit in their 24000 bytes, so it is the limit on their number
// that stops them.
TEST_F(SagaScriptTest, ModuleBaseChecks) {
	start(basicGame(kRowIteDosCD));
	Saga::ModuleData m;
	struct Case {
		std::string code;
		const char *message;
	} cases[] = {
		{ std::string(9, '\0'), "its header needs 10" },
		// An entry table at 100 in 104 bytes holds one entry, not two.
		{ SagaData::Bytes().u16(2).u16(0).u16(100).u16(0).u16(0).zeros(94).str(), "Invalid table offset" },
		{ SagaData::Bytes().u16(1).u16(0).u16(10).u16(0).u16(0).u16(0).u16(500).str(), "Invalid offset encountered" },
		{ SagaData::Bytes().u16(6000).u16(0).u16(10).u16(0).u16(0).zeros(24000).str(), "Script limit exceeded" },
	};
	for (const Case &c : cases)
		EXPECT_EXIT(script()->loadModuleBase(m, (const byte *)c.code.data(), c.code.size()), ::testing::ExitedWithCode(1),
		            c.message);
	// Ten header bytes and 90 zeros put the single entry at 100, just where the header says. It
	// ends with the module's last byte, the tightest table that is still accepted.
	const std::string one = SagaData::Bytes().u16(1).u16(0).u16(100).u16(0).u16(7).zeros(90).u16(2).u16(3).str();
	script()->loadModuleBase(m, (const byte *)one.data(), one.size());
	EXPECT_EQ(1, m.entryPointsCount);
	EXPECT_EQ(3, m.entryPoints[0].codeOffset);
	EXPECT_EQ(7, m.staticSize);
	// loadModuleBase filled the local structure and added nothing to the script's own list. The
	// game was built without modules, so number 0 does not exist.
	EXPECT_EXIT(script()->createThread(0, 0), ::testing::ExitedWithCode(1), "Invalid script module number");
}

class SagaSchedulerTest : public SagaScriptTest {};

// A second has 72 ticks, so 4 ticks are 4 * 1000 / 72 = 55 ms, rounded down. After 30 ms the
// thread still sleeps. The next 30 end the delay, and the code after sfWait runs within that same
// step. The finished thread leaves the list one step later.
TEST_F(SagaSchedulerTest, DelaysWakeInTheStepThatEndsThem) {
	startWith(kRowIteDosCD, { [](ScriptAssembler &a) {
		a.constint(4).ccall("sfWait", 1, false); // 4 ticks: 55 ms
		a.constint(1).var("opPutIntV", Saga::kAddressCommon, 0).op("opReturnV");
	} });
	Saga::ScriptThread *t = script()->createThread(0, 0);
	script()->stepThreads(0);
	EXPECT_EQ(Saga::kWaitTypeDelay, t->_waitType);
	EXPECT_EQ(55u, t->_sleepTime);
	script()->stepThreads(30);
	EXPECT_EQ(0, common(0));
	script()->stepThreads(30);
	EXPECT_EQ(1, common(0));
	script()->stepThreads(0);
	EXPECT_TRUE(script()->threads().isEmpty());
}

TEST_F(SagaSchedulerTest, SleepTimesAndSkippedSpeech) {
	struct Case {
		int ticks;
		uint ms;
	} cases[] = { { 72, 1000 }, { 1, 13 }, { -5, 0 } };
	// Milliseconds are rounded down, so one tick is 13. A negative time becomes 0, yet the thread
	// is still marked as waiting.
	for (const Case &c : cases) {
		startWith(kRowIteDosCD, { [&](ScriptAssembler &a) { a.constint(c.ticks).ccall("sfWait", 1, false).op("opReturnV"); } });
		Saga::ScriptThread *t = script()->createThread(0, 0);
		script()->runThread(t, 8);
		EXPECT_EQ(c.ms, t->_sleepTime) << c.ticks;
		EXPECT_TRUE(t->_flags & Saga::kTFlagWaiting);
	}
	// The game of the last row, with sfWait(-5), is still running. The same program that waited
	// above goes straight on while speeches are being skipped.
	script()->_skipSpeeches = true;
	Saga::ScriptThread *t = script()->createThread(0, 0);
	script()->runThread(t, 8);
	EXPECT_FALSE(t->_flags & Saga::kTFlagWaiting);
}

TEST_F(SagaSchedulerTest, NewestFirstAndStepLimits) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	g.addModule(0, moduleOf(false, false, [](ScriptAssembler &a) {
		a.var("opIncV", Saga::kAddressCommon, 0).op("opReturnV");
		a.label("entry1").enter(0).var("opIncV", Saga::kAddressCommon, 2).constint(2).speak(1, 1, 0).op("opReturnV");
	}, 32, { "a", "b", "c" }, 2));
	start(g);
	// Entry 1 is created first so that entry 0 is the newer thread and goes to the head of the
	// list.
	script()->createThread(0, 1);
	script()->createThread(0, 0);
	EXPECT_EQ(2, script()->threads().size());
	// The newest runs first; its return ends this step, leaving the other unvisited.
	script()->stepThreads(0);
	EXPECT_EQ(1, common(0));
	EXPECT_EQ(0, common(2));
	script()->stepThreads(0);
	EXPECT_EQ(1, common(2));
	// Waiting for speech that never ends: the drain gives up after 40 steps.
	script()->drainThreads();
	EXPECT_EQ(1, script()->threads().size());
	Saga::ScriptThread *waiting = script()->threads().front();
	EXPECT_EQ(Saga::kWaitTypeSpeech, waiting->_waitType);
	// The speech wait turns into a delay of 333 ms, so the thread will wake by time instead of
	// waiting for the speech to end.
	script()->wakeThreadsLater(Saga::kWaitTypeSpeech, 333);
	EXPECT_EQ(Saga::kWaitTypeDelay, waiting->_waitType);
	EXPECT_EQ(333u, waiting->_sleepTime);
	script()->abortThreads();
	EXPECT_TRUE(script()->threads().isEmpty());
}

TEST_F(SagaSchedulerTest, IhnmReapsItsThreadsToo) {
	startWith(kRowIhnm, { [](ScriptAssembler &a) { a.op("opReturnV"); } });
	script()->createThread(0, 0);
	script()->createThread(0, 0);
	script()->abortThreads();
	EXPECT_TRUE(script()->threads().isEmpty());
	// IHNM threads speak with the chapter's voice table.
	Saga::ScriptThread *t = script()->createThread(0, 0);
	// The addresses are compared, not the contents: the thread has to point at the shared table
	// itself.
	EXPECT_EQ(&script()->globalVoiceLUT(), t->_voiceLUT);
}

TEST_F(SagaSchedulerTest, ConversationsAndReplies) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	g.addModule(0, moduleOf(false, false, [](ScriptAssembler &a) {
		a.op("opDialogBegin");
		// Reply 1 once (bit 3, already set), reply 2 plain.
		a.constint(1).reply(1, 1, 3).constint(2).reply(2, 0, 0);
		a.var("opPutIntV", Saga::kAddressCommon, 0);
		a.op("opDialogEnd").var("opPutIntV", Saga::kAddressCommon, 2).op("opReturnV");
		a.label("entry1").enter(0).op("opDialogBegin").constint(9).var("opPutIntV", Saga::kAddressCommon, 4).op("opReturnV");
	}, 32, { "a", "b", "c" }, 2));
	start(g);
	// The module is loaded ahead of its thread because its static offset is needed to mark reply 1
	// as used. Bit 3 of the first static byte is 0x08.
	script()->loadModule(0);
	script()->commonBuffer()[script()->module(0).staticOffset] = 0x08;
	Saga::ScriptThread *first = script()->createThread(0, 0);
	script()->stepThreads(0);
	EXPECT_EQ(first, script()->_conversingThread);
	// The reply-once string stayed on the stack; the plain one was taken.
	EXPECT_EQ(1, common(0));
	EXPECT_EQ(Saga::kWaitTypeDialogEnd, first->_waitType);
	EXPECT_EQ(Saga::kModeConverse, vm()->_interface->getMode());
	// The first thread holds the conversation while it waits at opDialogEnd, so this one stops at
	// its own opDialogBegin until the conversation is released.
	Saga::ScriptThread *second = script()->createThread(0, 1);
	script()->stepThreads(0);
	EXPECT_EQ(Saga::kWaitTypeDialogBegin, second->_waitType);
	// Aborting the conversing thread ends the conversation; the other may begin.
	first->_flags |= Saga::kTFlagAborted;
	script()->stepThreads(0);
	EXPECT_EQ(nullptr, script()->_conversingThread);
	// Ending the conversation clears its owner. The waiting thread is woken here explicitly, and
	// the next step lets it run on and store its 9.
	script()->wakeThreads(Saga::kWaitTypeDialogBegin);
	script()->stepThreads(0);
	EXPECT_EQ(9, common(4));
}

// Flags 32 and -1 lie outside the 32 bits and change nothing. Flag 3 is set and cleared again,
// which leaves bit 31 alone, 0x80000000. sfSetPoints takes the chapter from the top of the stack:
// chapter 2 gets -4, while chapter 8 is out of range and reads back as 0. sfRand gives 0 for a
// limit of zero or less.
TEST_F(SagaScriptTest, IhnmFlagsPointsAndChance) {
	startWith(kRowIhnm, { [](ScriptAssembler &a) {
		for (int f : { 3, 32, -1, 31 })
			a.constint(f).ccall("sfSetGlobalFlag", 1, false);
		a.constint(3).ccall("sfClearGlobalFlag", 1, false);
		a.constint(31).ccall("sfTestGlobalFlag", 1).var("opPutIntV", Saga::kAddressCommon, 0);
		a.constint(-1).ccall("sfTestGlobalFlag", 1).var("opPutIntV", Saga::kAddressCommon, 2);
		a.constint(-4).constint(2).ccall("sfSetPoints", 2, false);
		a.constint(5).constint(8).ccall("sfSetPoints", 2, false);
		a.constint(2).ccall("sfGetPoints", 1).var("opPutIntV", Saga::kAddressCommon, 4);
		a.constint(8).ccall("sfGetPoints", 1).var("opPutIntV", Saga::kAddressCommon, 6);
		a.constint(0).ccall("sfRand", 1).var("opPutIntV", Saga::kAddressCommon, 8);
		a.constint(-3).ccall("sfRand", 1).var("opPutIntV", Saga::kAddressCommon, 10);
		a.ccall("sfDemoIsInteractive", 0).var("opPutIntV", Saga::kAddressCommon, 12);
		a.op("opReturnV");
	} });
	run();
	EXPECT_EQ(0x80000000u, vm()->_globalFlags);
	EXPECT_EQ(1, common(0));
	EXPECT_EQ(0, common(2));
	EXPECT_EQ(-4, common(4));
	EXPECT_EQ(0, common(6));
	EXPECT_EQ(0, common(8));
	EXPECT_EQ(0, common(10));
	EXPECT_EQ(0, common(12));
}

// The spiritual barometer becomes ethics * 256 / barometer: 10 * 256 / 5 is 512. A barometer of 0
// leaves the old value, which the 77 set beforehand makes visible. Chapter 8 stores no points but
// still updates the barometer, 10 * 256 / 2 = 1280.
TEST_F(SagaScriptTest, ChapterPoints) {
	struct Case {
		int chapter, ethics, barometer;
		int stored, spiritual;
	} cases[] = { { 2, 10, 5, 10, 512 }, { 2, 10, 0, 10, 77 }, { 8, 10, 2, 0, 1280 } };
	for (const Case &c : cases) {
		startWith(kRowIhnm, { [&](ScriptAssembler &a) {
			a.constint(c.barometer).constint(c.ethics).ccall("sfSetChapterPoints", 2, false).op("opReturnV");
		} });
		vm()->_scene->setChapterNumber(c.chapter);
		vm()->_spiritualBarometer = 77;
		run();
		EXPECT_EQ(c.spiritual, vm()->_spiritualBarometer) << c.barometer;
		// The condition keeps the test from indexing the points with chapter 8.
		EXPECT_EQ(c.stored, c.chapter < 8 ? vm()->_ethicsPoints[c.chapter] : 0);
	}
}

// The whole machine from the main loop: a scene's start script and main script count in
// the common buffer and static area, a second module runs from an event, the main script
// waits and sets IHNM flags and points.
TEST_F(SagaScriptTest, SceneScriptsRunFromTheMainLoop) {
	for (int row : { (int)kRowIteDosCD, (int)kRowIhnm }) {
		SagaData::GameBuilder g = basicGame(row);
		const bool ihnm = g.row().ihnm;
		g.addModule(0, moduleOf(ihnm, false, [&](ScriptAssembler &a) {
			a.op("opReturnV");
			// entry 1, the start script: run to completion before the scene shows.
			a.label("entry1").enter(0).var("opIncV", Saga::kAddressCommon, 100);
			a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarObject).var("opPutIntV", Saga::kAddressCommon, 102);
			a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarWithObject).var("opPutIntV", Saga::kAddressCommon, 106);
			a.op("opReturnV");
			// entry 2, the main script: waits half a second, then counts.
			a.label("entry2").enter(0);
			a.var("opGetInt", Saga::kAddressThread, 2 * Saga::kThreadVarAction).var("opPutIntV", Saga::kAddressCommon, 108);
			// 36 ticks at 72 a second make 500 ms, long enough for the test to look at the
			// counters before and after the wait.
			a.constint(36).ccall("sfWait", 1, false);
			a.var("opIncV", Saga::kAddressStatic, 0).var("opIncV", Saga::kAddressCommon, 104);
			// Only the IHNM run makes these calls. The last argument pushed is the first one
			// taken, so sfSetPoints gives chapter 1 its 33 points.
			if (ihnm)
				a.constint(5).ccall("sfSetGlobalFlag", 1, false).constint(33).constint(1).ccall("sfSetPoints", 2, false);
			a.op("opReturnV");
		}, 16, { "a" }, 3));
		g.addModule(1, moduleOf(ihnm, false, [](ScriptAssembler &a) {
			a.var("opIncV", Saga::kAddressStatic, 2).op("opReturnV");
		}, 8));
		SagaData::SceneSpec s;
		s.resources.push_back({ kTypeBackground, scenePicture(g, ihnm ? 640 : 320, ihnm ? 304 : 137, 4) });
		s.module = 0;
		s.startScript = 1;
		s.sceneScript = 2;
		g.addScene(2, s);
		start(g);
		vm()->_scene->changeScene(2, 4, Saga::kSceneCut);
		// Nothing has loaded module 1 yet. Running the event has to load it first, which the
		// loaded flag checks below.
		vm()->_events->queue(Saga::Event::script(Saga::kEventExecNonBlocking, 1, 0, 0, 0, 0, 0));
		// Two steps are enough for the start script to finish and for the main script to reach its
		// wait. Common 100 is therefore already 1 while common 104 is still 0.
		harness->steps(2);
		EXPECT_EQ(1, common(100)) << row;
		EXPECT_EQ(2, common(102)) << "the scene number";
		EXPECT_EQ(4, common(106)) << "the entrance";
		EXPECT_EQ(Saga::kVerbEnter, common(108));
		EXPECT_TRUE(script()->module(1).loaded);
		EXPECT_EQ(1, script()->commonBuffer()[script()->module(1).staticOffset + 2]);
		EXPECT_EQ(0, common(104));
		harness->steps(60); // the half second of sfWait and more
		EXPECT_EQ(1, common(104)) << row;
		EXPECT_EQ(1, script()->commonBuffer()[script()->module(0).staticOffset]);
		EXPECT_TRUE(script()->threads().isEmpty());
		if (ihnm) {
			EXPECT_EQ(1u << 5, vm()->_globalFlags);
			EXPECT_EQ(33, vm()->_ethicsPoints[1]);
		}
	}
}

} // End of anonymous namespace
