// The debugger framework: a small debugger with commands and variables, its lines,
// completion, and its console runs driven through the recording platform.
#include "gui/debugger.h"

#include "console_fixture.h"
#include "gui_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ConsoleTest::OverlayReader;
using ConsoleTest::ReadableConsole;
using ConsoleTest::ScriptDriver;
using GuiTest::GuiFixture;

// A debugger whose variables are its own public members: a test runs a line and then reads the
// member to see what the line did. The wrappers at the end forward to the base's executeLine() and
// completeCommand().
class TestDebugger : public Common::Debugger<TestDebugger> {
public:
	byte byteVar = 7;
	int32 intVar = -5;
	int32 array[4] = {10, 20, 30, 40};
	// DVar_Register() below gets the address of this pointer, not of the array itself, so the
	// pointer has to stay in place as long as the debugger does.
	int32 *arrayPtr = array;
	byte bitBytes[2] = {0x05, 0x80}; // bits 0, 2 and 15 set
	// Bit n lies in byte n / 8 at position n % 8: the 0x80 of the second byte is bit 8 + 7 = 15.
	byte *bitsPtr = bitBytes;
	Common::String text = "hello";
	int32 room = 3;
	int32 roomresource = 99;
	int32 odd = 1;

	// One entry for each run of cmdEcho(), with the command name as element 0.
	std::vector<std::vector<std::string>> calls;
	int opens = 0, closes = 0;
	// Sampled in onConsoleOpen(), because after "exit" the feature is off again and could not be
	// checked.
	bool textInputDuringRun = false;

	TestDebugger() {
		DCmd_Register("exit", &TestDebugger::cmdExit);
		DCmd_Register("help", &TestDebugger::cmdHelp);
		DCmd_Register("echo", &TestDebugger::cmdEcho);
		// Three names share one handler, and argv[0] tells them apart. "actor" is also the
		// beginning of "actors", which the completion cases need.
		DCmd_Register("actor", &TestDebugger::cmdEcho);
		DCmd_Register("actors", &TestDebugger::cmdEcho);
		DCmd_Register("hide", &TestDebugger::cmdHide);
		DCmd_Register("snap", &TestDebugger::cmdSnap);

		DVar_Register("byteVar", &byteVar, kDebugVarByte, 0);
		DVar_Register("intVar", &intVar, kDebugVarInt, 0);
		DVar_Register("vars", &arrayPtr, kDebugVarIntArray, 4);
		DVar_Register("bits", &bitsPtr, kDebugVarBitArray, 16);
		DVar_Register("str", &text, kDebugVarString, 0);
		DVar_Register("room", &room, kDebugVarInt, 0);
		// Has to come after "room": a name is matched by the first registered variable that is a
		// prefix of it, so typing "roomresource" shows the 3 of room and not this 99.
		DVar_Register("roomresource", &roomresource, kDebugVarInt, 0);
		// The bare 2 is a type the debugger can neither print nor set, which the "odd" cases rely
		// on.
		DVar_Register("odd", &odd, 2, 0);
	}

	// Returning false closes the console; the flag in addition makes the debugger detach.
	// cmdHide() returns false without the flag, so there the debugger stays attached.
	bool cmdExit(int, const char **) {
		_releaseRequested = true;
		return false;
	}
	bool cmdHelp(int, const char **) {
		consolePrintf("Commands: exit help echo actor actors hide\n");
		return true;
	}
	bool cmdEcho(int argc, const char **argv) {
		// The words are copied into strings, so they can be compared after the line has run.
		calls.push_back(std::vector<std::string>(argv, argv + argc));
		// Starts at 1 to skip the command name. The bar after each word shows where it ends: "echo
		// a b" prints "a|b|".
		for (int i = 1; i < argc; i++)
			consolePrintf("%s|", argv[i]);
		consolePrintf("\n");
		return true;
	}
	bool cmdHide(int, const char **) { return false; }
	// Runs while the console handles the keys, when the overlay holds the frame just drawn.
	bool cmdSnap(int, const char **) {
		// Calling an empty std::function throws, so "snap" does nothing until a test has set the
		// hook.
		if (onSnap)
			onSnap();
		return true;
	}
	std::function<void()> onSnap;

	void onConsoleOpen() override {
		opens++;
		textInputDuringRun = OSystem::instance()->getFeatureState(OSystem::kFeatureTextInput);
	}
	void onConsoleClose() override { closes++; }

	// For the tests.
	bool run(const std::string &line) { return executeLine(line.c_str()); }
	std::string complete(const std::string &input, bool *found = nullptr) {
		char *completion = nullptr;
		const bool ok = completeCommand(input.c_str(), completion);
		if (found)
			*found = ok;
		// The pointer is read only on success, as a std::string must not be built from null. The
		// text is copied before the array is freed, and delete[] accepts the null left when
		// nothing was set.
		std::string s = ok ? completion : "";
		delete[] completion;
		return s;
	}
	GUI::ConsoleDialog *console() const { return _console; }
	// Swaps in a console whose text the tests can read; it gets no callbacks, as the
	// lines are run directly.
	ReadableConsole *useReadableConsole() {
		// The old console is gone after this, so a pointer taken from console() earlier must not
		// be used any more.
		delete _console;
		ReadableConsole *c = new ReadableConsole;
		_console = c;
		return c;
	}
	int framesToOpen() const { return _framesToOpen; }
	bool releaseRequested() const { return _releaseRequested; }
};

class DebuggerTest : public GuiFixture {
protected:
	// Made once the platform is registered: the console reads the overlay's size.
	std::unique_ptr<TestDebugger> debugger;
	TestDebugger &dbg() { return *debugger; }
	// The same console the debugger holds in _console, kept here only for reading its text.
	ReadableConsole *out = nullptr;

	void SetUp() override {
		GuiFixture::SetUp();
		debugger.reset(new TestDebugger);
		out = debugger->useReadableConsole();
	}

	// The text a line printed.
	std::string outputOf(const std::string &line, bool *result = nullptr) {
		// Marking the end of the text first leaves out everything printed by earlier lines.
		const int mark = out->mark();
		const bool r = dbg().run(line);
		if (result)
			*result = r;
		return out->since(mark);
	}
};

TEST_F(DebuggerTest, VariablesAreShownAndSet) {
	struct Case {
		const char *line;
		const char *output;
	};
	// The cases share one debugger and run in order, so an assignment changes what later cases
	// show. Numbers are cut to the variable's size: 300 becomes 300 - 256 = 44 in a byte, and
	// 4294967297, which is 2^32 + 1, becomes 1. Text that is no number counts as 0, so "vars[x]"
	// reads element 0. Any value but 0 sets a bit to 1.
	const Case cases[] = {
	    {"byteVar", "(byte)byteVar = 7\n"},
	    {"byteVar 300", "bytebyteVar = 44\n"},
	    {"byteVar", "(byte)byteVar = 44\n"},
	    {"intVar", "(int)intVar = -5\n"},
	    {"intVar   -12", "(int)intVar = -12\n"},
	    {"intVar +9", "(int)intVar = 9\n"},
	    {"intVar abc", "(int)intVar = 0\n"},
	    {"intVar 4294967297", "(int)intVar = 1\n"},
	    {"vars", "You must access this array as vars[element]\n"},
	    {"vars 5", "You must access this array as vars[element]\n"},
	    {"vars[2]", "(int)vars[2] = 30\n"},
	    {"vars[-1]", "vars[-1] is out of range (array is 4 elements big)\n"},
	    {"vars[4] 1", "vars[4] is out of range (array is 4 elements big)\n"},
	    {"vars[1 77", "(int)vars[1 = 77\n"}, // the closing bracket is not needed
	    {"vars[x]", "(int)vars[x] = 10\n"},
	    {"bits[0]", "(bit)bits[0] = 1\n"},
	    {"bits[1]", "(bit)bits[1] = 0\n"},
	    {"bits[15]", "(bit)bits[15] = 1\n"},
	    {"bits[1] 5", "(bit)bits[1] = 1\n"},
	    {"bits[0] 0", "(bit)bits[0] = 0\n"},
	    {"bits[16]", "bits[16] is out of range (array is 16 elements big)\n"},
	    {"bits", "You must access this array as bits[element]\n"},
	    {"str", "(string)str = hello\n"},
	    {"str bye", "Failed to set variable str to bye - unknown type\n"},
	    {"odd", "odd = (unknown type)\n"},
	    {"odd 4", "Failed to set variable odd to 4 - unknown type\n"},
	    {"roomresource", "(int)roomresource = 3\n"}, // the first name that is a prefix
	    {"   ", "Unknown command or variable\n"},
	    {"nothing", "Unknown command or variable\n"},
	    {"Echo", "Unknown command or variable\n"}, // names are case-sensitive
	    // Typed text is printed as text, never used as a format.
	    {"%s%n%x", "Unknown command or variable\n"},
	    {"str%n%s", "(string)str%n%s = hello\n"},
	};
	for (const Case &c : cases) {
		// Starts as false, so the true must come from the line. Errors return true as well: a
		// mistyped line does not close the console.
		bool result = false;
		EXPECT_EQ(outputOf(c.line, &result), c.output) << c.line;
		EXPECT_TRUE(result) << c.line;
	}
	EXPECT_EQ(dbg().byteVar, 44);
	EXPECT_EQ(dbg().intVar, 1);
	EXPECT_EQ(dbg().array[1], 77);
	EXPECT_EQ(dbg().array[0], 10);
	// From 0x05 (101 in binary), setting bit 1 gives 111 and clearing bit 0 gives 110, which is 6.
	EXPECT_EQ(dbg().bitBytes[0], 0x06);
	EXPECT_EQ(dbg().bitBytes[1], 0x80);
	// The refused assignments to str and odd left the old values in place.
	EXPECT_EQ(dbg().text, "hello");
	EXPECT_EQ(dbg().odd, 1);
	EXPECT_EQ(dbg().room, 3);
	EXPECT_EQ(dbg().roomresource, 99);
}

TEST_F(DebuggerTest, LinesAreSplitAtBlanks) {
	struct Case {
		const char *line;
		std::vector<std::string> argv;
	};
	// Several blanks count as one, and blanks at either end add no empty words.
	const Case cases[] = {
	    {"echo", {"echo"}},
	    {"echo a  b   c", {"echo", "a", "b", "c"}},
	    {"   echo x ", {"echo", "x"}},
	    {"echo %s %n", {"echo", "%s", "%n"}},
	};
	for (const Case &c : cases) {
		dbg().calls.clear();
		EXPECT_TRUE(dbg().run(c.line));
		// An assertion that stops the test, because calls[0] is read next and must exist.
		ASSERT_EQ(dbg().calls.size(), 1u) << c.line;
		EXPECT_EQ(dbg().calls[0], c.argv) << c.line;
	}
	EXPECT_EQ(outputOf("echo %s%n 100%"), "%s%n|100%|\n");
}

TEST_F(DebuggerTest, AtMost256WordsAreTaken) {
	std::string line = "echo";
	// With "echo" this makes 300 words. The command name counts towards the limit, so 256 words
	// are "echo" and w1 to w255.
	for (int i = 1; i < 300; i++)
		line += " w" + std::to_string(i);
	dbg().run(line);
	ASSERT_EQ(dbg().calls.size(), 1u);
	EXPECT_EQ(dbg().calls[0].size(), 256u);
	EXPECT_EQ(dbg().calls[0].back(), "w255");
}

TEST_F(DebuggerTest, CommandResultsAndRelease) {
	bool result = true;
	outputOf("hide", &result);
	EXPECT_FALSE(result);
	EXPECT_FALSE(dbg().releaseRequested());
	// The flag is set by the command itself, without a console run, and lines can still be
	// executed afterwards, as "help" shows.
	outputOf("exit", &result);
	EXPECT_FALSE(result);
	EXPECT_TRUE(dbg().releaseRequested());
	EXPECT_EQ(outputOf("help"), "Commands: exit help echo actor actors hide\n");
}

TEST_F(DebuggerTest, LongOutputIsCut) {
	std::string word(3000, 'v');
	const std::string printed = outputOf("echo " + word);
	// Each consolePrintf() call is cut on its own at 2047 characters. The word and its bar are one
	// call of 3001 characters, so the bar is lost too; counting only 'v' leaves out the line break
	// of the next call.
	EXPECT_EQ(std::count(printed.begin(), printed.end(), 'v'), 2047);
}

TEST_F(DebuggerTest, CompletionOfCommandNames) {
	struct Case {
		const char *input;
		bool found;
		const char *completion;
	};
	// The completion is only the part still to be typed, not the whole name. With several matches
	// it is what they all share after the input: "e" fits exit and echo, which go on differently,
	// so nothing is found.
	const Case cases[] = {
	    {"ac", true, "tor"},     // actor and actors share "tor"
	    {"act", true, "or"},
	    {"actor", false, ""},    // a command of exactly that name exists
	    {"actors", false, ""},
	    {"ex", true, "it"},
	    {"he", true, "lp"},
	    {"h", false, ""},        // help and hide share nothing
	    {"e", false, ""},
	    {"zz", false, ""},
	    {"ac ", false, ""},      // after a blank nothing is completed
	    {"echo x", false, ""},
	    {"int", false, ""},      // variables are never completed
	    {"", false, ""},
	};
	for (const Case &c : cases) {
		// Set to the opposite of what is expected, so a result that is never written fails the
		// test.
		bool found = !c.found;
		EXPECT_EQ(dbg().complete(c.input, &found), c.completion) << c.input;
		EXPECT_EQ(found, c.found) << c.input;
	}
}

TEST_F(DebuggerTest, AttachArmsTheNextFrame) {
	EXPECT_FALSE(dbg().isConsoleActive());
	dbg().onFrame(); // nothing pending
	EXPECT_EQ(dbg().opens, 0);
	dbg().attach();
	EXPECT_TRUE(dbg().isConsoleActive());
	// attach() opens nothing itself: it counts one frame, and the onFrame() that uses it up runs
	// the console. Text input is already on by then.
	EXPECT_EQ(dbg().framesToOpen(), 1);
	EXPECT_TRUE(sys->features[OSystem::kFeatureTextInput]);
}

// ---- console runs through the GUI loop ----

class DebuggerRunTest : public GuiFixture {
protected:
	// One entry for each "snap" line, holding the rows of text read from the overlay.
	std::vector<std::vector<std::string>> snapshots;
	OverlayReader reader;

	// Runs one console opening with the steps of script; the steps start at the moment
	// onFrame() opens the console, and the slide down lasts a little over 200 ms.
	void runConsole(TestDebugger &dbg, ScriptDriver &driver) {
		// Takes the console as it is now, so useReadableConsole() has to be called before this and
		// not after.
		driver.guard = dbg.console();
		driver.open();
		driver.start = sys->millis;
		// Returns only when the console has closed, so a script needs a step that closes it:
		// "exit", "hide" or Escape.
		dbg.onFrame();
		driver.close();
	}
	// The "snap" command reads the overlay: the console as drawn before the line was typed.
	void snapshotAt(TestDebugger &dbg, ScriptDriver &driver, uint32 t, int rows) {
		// Runs later, inside onFrame(), when this function has long returned; rows is therefore
		// captured by value.
		dbg.onSnap = [this, rows] {
			std::vector<std::string> s;
			for (int r = 0; r < rows; r++)
				s.push_back(reader.row(sys->overlay, 320, r, g_gui._textcolor));
			snapshots.push_back(s);
		};
		driver.typeAt(t, "snap\r");
	}
};

TEST_F(DebuggerRunTest, TypedLinesRunCommandsAndVariablesUntilExit) {
	TestDebugger dbg;
	dbg.attach();
	ScriptDriver driver(*sys);
	// The first step comes at 300 ms, when the slide down is over.
	driver.typeAt(300, "echo hi there\r");
	driver.typeAt(350, "intVar 12\r");
	driver.typeAt(400, "ac");
	driver.keyAt(400, 9); // Tab: "actor"
	// Typed right behind the completed "actor", this makes "actors x". The name recorded in calls
	// proves that Tab put its text into the input line.
	driver.typeAt(400, "s x\r");
	driver.typeAt(450, "nope\r");
	// Thirteen rows: the version line, the eleven expected ones and the waiting prompt.
	snapshotAt(dbg, driver, 500, 13);
	driver.typeAt(550, "exit\r");
	runConsole(dbg, driver);

	ASSERT_EQ(snapshots.size(), 1u);
	const std::vector<std::string> &rows = snapshots[0];
	// Only the 20 characters up to the opening bracket are compared, not what follows it.
	EXPECT_EQ(rows[0].compare(0, 20, "Pellmar Qel. 0.4.2 ("), 0) << rows[0];
	const std::vector<std::string> expected = {
	    "Console is ready",
	    "Debugger started, type 'exit' to return to the game.",
	    "Type 'help' to see a little list of commands and variables.",
	    ") echo hi there",
	    "hi|there|",
	    ") intVar 12",
	    "(int)intVar = 12",
	    ") actors x",
	    "x|",
	    ") nope",
	    "Unknown command or variable",
	};
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(rows[i + 1], expected[i]) << i + 1;
	EXPECT_EQ(rows[12].substr(0, 1), ")");

	EXPECT_EQ(dbg.intVar, 12);
	// Only "echo" and "actors" go through cmdEcho(); the variable, the unknown name, "snap" and
	// "exit" leave no entry.
	ASSERT_EQ(dbg.calls.size(), 2u);
	EXPECT_EQ(dbg.calls[1], (std::vector<std::string>{"actors", "x"}));
	EXPECT_EQ(dbg.opens, 1);
	EXPECT_EQ(dbg.closes, 1);
	EXPECT_TRUE(dbg.textInputDuringRun);
	// "exit" released the debugger and switched text input off again.
	EXPECT_FALSE(dbg.isConsoleActive());
	EXPECT_FALSE(sys->features[OSystem::kFeatureTextInput]);
	EXPECT_FALSE(dbg.console()->isVisible());
}

TEST_F(DebuggerRunTest, BannerOnceAndEachErrorTextOnce) {
	TestDebugger dbg;
	ReadableConsole *out = dbg.useReadableConsole();

	const int start = out->mark();
	dbg.attach("Script 12 broke");
	ScriptDriver first(*sys);
	first.keyAt(300, 27);
	runConsole(dbg, first);
	EXPECT_EQ(out->since(start), "Debugger started, type 'exit' to return to the game.\n"
	                             "Type 'help' to see a little list of commands and variables.\n"
	                             "ERROR: Script 12 broke\n"
	                             "\n"
	                             ")");
	// Closed by Escape: still attached, text input still on.
	EXPECT_TRUE(dbg.isConsoleActive());
	EXPECT_TRUE(sys->features[OSystem::kFeatureTextInput]);

	int mark = out->mark();
	// Attaching again while still attached is allowed: it arms another opening with a new error
	// text.
	dbg.attach("second");
	ScriptDriver second(*sys);
	second.keyAt(300, 27);
	runConsole(dbg, second);
	// After the output a new prompt: typing goes there, not after the old one.
	EXPECT_EQ(out->since(mark), "ERROR: second\n\n)");

	mark = out->mark();
	dbg.attach();
	ScriptDriver third(*sys);
	third.keyAt(300, 27);
	runConsole(dbg, third);
	// Without an error text nothing is printed, not even a prompt, so typing goes on at the prompt
	// of the second run.
	EXPECT_EQ(out->since(mark), "");
	EXPECT_EQ(dbg.opens, 3);
	EXPECT_EQ(dbg.closes, 3);
}

TEST_F(DebuggerRunTest, CommandReturningFalseClosesButKeepsTheDebuggerAttached) {
	TestDebugger dbg;
	dbg.attach();
	ScriptDriver driver(*sys);
	driver.typeAt(300, "hide\r");
	runConsole(dbg, driver);
	EXPECT_FALSE(dbg.console()->isVisible());
	EXPECT_EQ(dbg.closes, 1);
	EXPECT_TRUE(dbg.isConsoleActive());
	// The one armed frame is used up. Being attached is not enough to open the console again; that
	// takes another attach().
	EXPECT_EQ(dbg.framesToOpen(), 0);
	dbg.onFrame(); // nothing pending
	EXPECT_EQ(dbg.opens, 1);
}

} // End of anonymous namespace
