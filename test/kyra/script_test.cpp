// EMC scripts: the loader and its refusals, instruction encodings, the operations and eval
// operators, calls through the frame pointer, and byte code that would leave its arrays.
#include "kyra/script.h"

#include "kyra_fixture.h"
#include "support/kyra/emc_assembler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using KyraTest::Bytes;
using KyraTest::EmcAssembler;

// The table has a single entry, so function number 0 is the one a script can call here. Number 1
// already trips the assertion checked in ScriptFunctionsAndTheDummySlot.
const Kyra::ScriptFunction kDummyTable[] = {&Kyra::KyraEngine::cmd_dummy};

class ScriptTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		writeGame(KyraTest::floppyEdition());
		_vm = makeEngine();
		_helper = _vm->scriptInterpreter();
		// load() and TearDown() both pass _data to unloadScript, so it has to be zeroed before the
		// first program is loaded.
		memset(&_data, 0, sizeof(_data));
		memset(&_state, 0, sizeof(_state));
	}
	void TearDown() override {
		_helper->unloadScript(&_data);
		EngineFixture::TearDown();
	}
	void load(const Bytes &file, const char *name = "TEST.EMC") {
		KyraTest::writeFile(_game.file(name), file);
		// A test may load several programs in turn, so the one before is released first.
		// initScript then ties the state to the new data, and startScript must follow before
		// anything can run.
		_helper->unloadScript(&_data);
		_helper->loadScript(name, &_data, kDummyTable, 1);
		_helper->initScript(&_state, &_data);
	}
	// Loads the program, starts function 0 and runs it to its end (at most 1000 steps).
	void run(const EmcAssembler &a) {
		load(a.build());
		// A failed ASSERT leaves run() but not the test that called it.
		ASSERT_TRUE(_helper->startScript(&_state, 0));
		// The loop goes by validScript and ignores what runScript returns, because a call can
		// return false while the script stays valid. The bound keeps a program that loops from
		// hanging the test.
		for (int i = 0; i < 1000 && _helper->validScript(&_state); ++i)
			_helper->runScript(&_state);
	}
	// The stack grows downwards from sp 60, so after one push sp is 59 and points at the value.
	// The result means something only after a push.
	int16 top() const { return _state.stack[_state.sp]; }

	Kyra::KyraEngine *_vm = nullptr;
	Kyra::ScriptHelper *_helper = nullptr;
	Kyra::ScriptData _data;
	Kyra::ScriptState _state;
};

TEST_F(ScriptTest, InstructionEncodings) {
	struct Case {
		std::vector<uint16_t> words;
		int steps;
		int16 want; // top of the stack
		int sp;
	};
	// The high byte holds the opcode in its low five bits and the operand's form above them.
	// 0x43FF is push with a signed byte, giving -1; 0x2300 takes the next word; 0x0300 has no
	// operand and pushes 0. 0x8003 jumps to word 3, skipping 0x4301 and 0x4302, so the second step
	// pushes 7.
	const Case cases[] = {
		{{0x43FF}, 1, -1, 59},
		{{0x2300, 0x1234}, 1, 0x1234, 59},
		{{0x0300}, 1, 0, 59},
		{{0x8003, 0x4301, 0x4302, 0x4307}, 2, 7, 59},
	};
	for (const Case &c : cases) {
		EmcAssembler a;
		a.entry(0, "start").label("start");
		// The words go in raw, so the test fixes the encoding itself instead of leaving it to the
		// assembler's op().
		for (uint16_t w : c.words)
			a.word(w);
		load(a.build());
		ASSERT_TRUE(_helper->startScript(&_state, 0));
		// These programs have no final instruction, so exactly the given number of steps is run;
		// one more could run off DATA and end the script.
		for (int i = 0; i < c.steps; ++i)
			EXPECT_TRUE(_helper->runScript(&_state));
		EXPECT_EQ(_state.sp, c.sp);
		EXPECT_EQ(top(), c.want);
	}
	EmcAssembler bad;
	bad.entry(0, "s").label("s").word(0x1300);
	load(bad.build());
	ASSERT_TRUE(_helper->startScript(&_state, 0));
	// The exit happens in the death test's child process, and this process goes on with its state
	// unchanged.
	EXPECT_EXIT(_helper->runScript(&_state), testing::ExitedWithCode(1), "Script unknown command: 19");
}

TEST_F(ScriptTest, EvalOperators) {
	struct Case {
		int b, a;
		const char *op;
		int16 want;
	};
	// Each row reads "b op a". Division cuts toward zero (7 / -2 is -3), a zero divisor gives 0,
	// and results wrap to 16 bits: 300 * 300 = 90000 becomes 24464. shr keeps the sign, so -8
	// shifted by 20 is -1, while 1 shifted left by 16 is 0.
	const Case cases[] = {
		{7, 3, "sub", 4}, {7, -2, "div", -3}, {-7, 2, "mod", -1}, {5, 0, "div", 0}, {5, 0, "mod", 0},
		{3, 0, "and", 0}, {3, 0, "or", 1}, {4, 4, "eq", 1}, {4, 5, "ne", 1}, {-1, 0, "lt", 1},
		{2, 2, "le", 1}, {2, 3, "gt", 0}, {3, 3, "ge", 1}, {300, 300, "mul", (int16)90000}, {-8, 1, "shr", -4},
		{-8, 20, "shr", -1}, {1, 4, "shl", 16}, {1, 16, "shl", 0}, {12, 10, "band", 8}, {12, 10, "bor", 14},
		{12, 10, "xor", 6}, {30000, 30000, "add", (int16)60000},
	};
	for (const Case &c : cases) {
		EmcAssembler a;
		// b is pushed before a. popRetOrPos 0 moves the result into retValue, where it can still
		// be read after the program has run off its end.
		a.entry(0, "s").label("s").op("push", c.b).op("push", c.a).eval(c.op).op("popRetOrPos", 0);
		run(a);
		EXPECT_EQ(_state.retValue, c.want) << c.b << " " << c.op << " " << c.a;
	}
	EmcAssembler unknown;
	unknown.entry(0, "s").label("s").op("push", 1).op("push", 2).op("eval", 18);
	load(unknown.build());
	ASSERT_TRUE(_helper->startScript(&_state, 0));
	_helper->runScript(&_state);
	_helper->runScript(&_state);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(_helper->runScript(&_state));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown evaluate func: 18"), std::string::npos);
	EXPECT_FALSE(_helper->validScript(&_state));
	// The two pushes took sp to 58; the operands are popped even though the operator is unknown.
	EXPECT_EQ(_state.sp, 60) << "nothing is pushed";
}

TEST_F(ScriptTest, NegateVariablesAndReturnValue) {
	EmcAssembler a;
	// Parameter 0 is a logical not (5 gives 0), 1 changes the sign (9 gives -9) and 2 flips the
	// bits (0 gives -1). Variable 29 is the last one; BadByteCodeEndsTheScript shows 30 being
	// refused.
	a.entry(0, "s").label("s").op("push", 5).op("negate", 0).op("popVar", 3).op("push", 9).op("negate", 1)
	    .op("popVar", 4).op("push", 0).op("negate", 2).op("popVar", 29).op("setRetValue", 300).op("pushRetOrPos", 0)
	    .op("popVar", 0).op("pushVar", 0);
	run(a);
	EXPECT_EQ(_state.variables[3], 0);
	EXPECT_EQ(_state.variables[4], -9);
	EXPECT_EQ(_state.variables[29], -1);
	EXPECT_EQ(_state.variables[0], 300);
	EXPECT_EQ(top(), 300);
	// negate with another parameter stops this call only.
	EmcAssembler stop;
	stop.entry(0, "s").label("s").op("push", 1).op("negate", 7).op("push", 2);
	load(stop.build());
	_helper->startScript(&_state, 0);
	_helper->runScript(&_state);
	EXPECT_FALSE(_helper->runScript(&_state));
	EXPECT_TRUE(_helper->validScript(&_state));
}

TEST_F(ScriptTest, CallsAndReturnsThroughTheFramePointer) {
	// main: r = sub(7, 5) with a local; sub returns b - a through retValue.
	EmcAssembler a;
	// Entry 1 is left out on purpose, so that startScript can be tried on a gap in ORDR as well as
	// on a number past it.
	a.entry(0, "main").entry(2, "sub");
	// The caller removes its two arguments with addSP 2 after the call, then fetches the result
	// from retValue.
	a.label("main").op("push", 7).op("push", 5).call("sub").op("addSP", 2).op("pushRetOrPos", 0).op("popVar", 1)
	    .op("setRetAndJmp");
	// pushBPAdd 2 reads the first argument, 7, and pushBPAdd 1 the second, 5. The difference goes
	// through the local slot that subSP reserved. addSP 1 must drop that slot before popRetOrPos
	// 1, which takes the saved frame and position from the top of the stack.
	a.label("sub").op("subSP", 1).op("pushBPAdd", 2).op("pushBPAdd", 1).eval("sub").op("popBPNeg", 0)
	    .op("pushBPNeg", 0).op("popRetOrPos", 0).op("addSP", 1).op("popRetOrPos", 1);
	run(a);
	EXPECT_EQ(_state.variables[1], 2);
	EXPECT_FALSE(_helper->validScript(&_state)) << "the final setRetAndJmp finds the stack empty";
	EXPECT_EQ(_state.sp, 60);
	EXPECT_FALSE(_helper->startScript(&_state, 1)) << "no function 1";
	EXPECT_FALSE(_helper->startScript(&_state, 40)) << "past ORDR";
	EXPECT_EQ(_state.ip, nullptr);
	// ifNotJmp takes the jump on 0 only.
	EmcAssembler b;
	b.entry(0, "s").label("s").op("push", 0).ifNotJmp("zero").op("setRetValue", 1).op("popRetOrPos", 1);
	b.label("zero").op("setRetValue", 2).op("popRetOrPos", 1);
	run(b);
	EXPECT_EQ(_state.retValue, 2);
}

// Byte code that leaves the stack, the variables, the frames or DATA ends its script.
TEST_F(ScriptTest, BadByteCodeEndsTheScript) {
	struct Case {
		const char *what;
		std::function<void(EmcAssembler &)> body;
	};
	// For the bad return, 3000 is the position and 62 the frame, pushed in the order a call leaves
	// them. The negative variable case pushes a value first, so that the variable number is what
	// fails and not the pop.
	const Case cases[] = {
		{"push onto a full stack", [](EmcAssembler &a) { a.label("l").op("push", 1).jmp("l"); }},
		{"frame slot 61 at the start", [](EmcAssembler &a) { a.op("pushBPAdd", 0); }},
		{"frame slot below 0", [](EmcAssembler &a) { a.op("popBPNeg", 100); }},
		{"variable 30", [](EmcAssembler &a) { a.op("pushVar", 30); }},
		{"negative variable", [](EmcAssembler &a) { a.op("push", 1).op("popVar", -1); }},
		{"jump past DATA", [](EmcAssembler &a) { a.op("jmpTo", 5000); }},
		{"return to a position past DATA", [](EmcAssembler &a) { a.op("push", 3000).op("push", 62).op("popRetOrPos", 1); }},
		{"subSP past the stack", [](EmcAssembler &a) { a.op("subSP", 100); }},
		{"addSP past the stack", [](EmcAssembler &a) { a.op("addSP", 5); }},
		{"pop from an empty stack", [](EmcAssembler &a) { a.op("popVar", 0).op("popVar", 0); }},
		{"operand past DATA", [](EmcAssembler &a) { a.word(0x2300); }},
		{"running off the end", [](EmcAssembler &a) { a.op("push", 1); }},
	};
	for (const Case &c : cases) {
		EmcAssembler a;
		a.entry(0, "s").label("s");
		c.body(a);
		testing::internal::CaptureStderr();
		run(a);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_FALSE(_helper->validScript(&_state)) << c.what;
		// The message is checked too, since a script that ended normally would also be invalid.
		EXPECT_NE(err.find("TEST.EMC, offset"), std::string::npos) << c.what << ": " << err;
	}
	// An entry point past DATA does not start.
	Bytes file = EmcAssembler().entry(0, "s").label("s").op("push", 1).build();
	// ORDR entry 0 is the big-endian word right after "ORDR" and its size.
	for (size_t i = 0; i + 4 < file.size(); ++i)
		if (!memcmp(&file[i], "ORDR", 4)) {
			// This sets the high byte of the entry, making it at least 4096, far past the single
			// instruction in DATA.
			file[i + 8] = 0x10;
			break;
		}
	load(file);
	EXPECT_FALSE(_helper->startScript(&_state, 0));
}

TEST_F(ScriptTest, ARunToTheEndStopsAfterItsBudget) {
	EmcAssembler a;
	a.entry(0, "s").label("s").jmp("s");
	load(a.build());
	_helper->startScript(&_state, 0);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(_helper->runScriptToEnd(&_state, 5000));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("still running after 5000 instructions"), std::string::npos);
	EXPECT_FALSE(_helper->validScript(&_state));
}

TEST_F(ScriptTest, ScriptFunctionsAndTheDummySlot) {
	EmcAssembler a;
	// The 9 is there to be overwritten: the dummy function's result replaces it, so variable 2
	// ends up 0.
	a.entry(0, "s").label("s").op("setRetValue", 9).function(0).op("pushRetOrPos", 0).op("popVar", 2);
	testing::internal::CaptureStdout();
	run(a);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("calling unimplemented opcode(0x00)"), std::string::npos);
	EXPECT_EQ(_state.variables[2], 0);
	EmcAssembler past;
	past.entry(0, "s").label("s").function(1);
	load(past.build());
	_helper->startScript(&_state, 0);
	EXPECT_EXIT(_helper->runScript(&_state), testing::ExitedWithCode(1), "\\(uint8\\)_parameter < _curScript->dataPtr->opcodeSize");
}

TEST_F(ScriptTest, LoaderChunksAndRefusals) {
	EmcAssembler a;
	const int t = a.text("hello");
	a.text("world");
	a.entry(0, "s").label("s").op("push", t);
	load(a.build());
	ASSERT_NE(_data.text, nullptr);
	// The text chunk starts with big-endian 16-bit offsets counted from its own start; bytes 2 and
	// 3 are those of string 1.
	EXPECT_STREQ((const char *)_data.text + ((_data.text[2] << 8) | _data.text[3]), "world");
	// dataSize counts 16-bit words, and the one push fits in a single word.
	EXPECT_EQ(_data.dataSize, 1);
	load(a.build(false));
	EXPECT_EQ(_data.text, nullptr);

	const Bytes good = a.build();
	struct Case {
		const char *what;
		Bytes file;
		const char *message;
	};
	Bytes noForm = good;
	noForm[0] = 'X';
	auto without = [&](const char *chunk) {
		Bytes b = good;
		// The search starts at 12, past the FORM tag, its size and the form type. Spoiling one
		// letter of the tag hides the chunk and leaves the sizes as they were.
		for (size_t i = 12; i + 4 < b.size(); ++i)
			if (!memcmp(&b[i], chunk, 4)) {
				b[i] = 'Z';
				break;
			}
		return b;
	};
	const Case cases[] = {
		{"no FORM", noForm, "No FORM chunk found in file: 'BAD.EMC'"},
		{"no ORDR", without("ORDR"), "No ORDR chunk found in file: 'BAD.EMC'"},
		{"no DATA", without("DATA"), "No DATA chunk found in file: 'BAD.EMC'"},
		{"empty", Bytes(), "No FORM chunk found in file: 'BAD.EMC'"},
	};
	for (const Case &c : cases) {
		KyraTest::writeFile(_game.file("BAD.EMC"), c.file);
		Kyra::ScriptData d;
		EXPECT_EXIT(_helper->loadScript("BAD.EMC", &d, kDummyTable, 1), testing::ExitedWithCode(1), c.message) << c.what;
	}
	// A DATA chunk whose size passes the file is cut to what is there.
	Bytes cut = good;
	// One byte of the only instruction is lost, and the byte left over is not a whole word, hence
	// the size of 0.
	cut.resize(cut.size() - 1);
	load(cut);
	EXPECT_EQ(_data.dataSize, 0);
}

} // End of anonymous namespace
