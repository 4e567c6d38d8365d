// The debugger console's eleven commands on a built game, run as typed lines with their
// output read back, and the image dumps: BMP files made new under their folder, never
// over an existing file or through a link.
#include "simon_fixture.h"

#include "common/debug.h"
#include "simon/debugger.h"
#include "support/readable_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

using namespace SimonTest;

namespace debugger_test {

// A console that shows what it is given, runs the line a test typed, if any, and gives
// the game back at once.
class PassingConsole : public TestSupport::ReadableConsole {
public:
	// The run is counted before the typed line is executed. Returning at once matters, since a
	// real modal loop would wait for a user and hang the test.
	int runModal() override {
		++runs;
		if (typed)
			typed();
		return 0;
	}
	int runs = 0;
	// Stays set after a run, so the same line is executed each time the console opens.
	std::function<void()> typed;
};

class LineDebugger : public Simon::Debugger {
public:
	explicit LineDebugger(Simon::SimonEngine *vm) : Debugger(vm) {
		// The base class has already made its own console, which is replaced here. _console and
		// _readable then point at the same object; the second pointer only gives access to the
		// added members, and nothing in this class deletes it.
		delete _console;
		_console = _readable = new PassingConsole();
	}
	int consoleRuns() const { return _readable->runs; }
	std::string shown() { return _readable->since(0); }
	// A line typed into the console whenever it opens.
	void typeOnOpen(const char *line) {
		// The line is copied into the closure because it runs later, when the caller's pointer may
		// no longer be valid.
		const std::string copy = line;
		_readable->typed = [this, copy] { run(copy.c_str()); };
	}
	std::string run(const char *line, bool *keepOpen = nullptr) {
		// The mark taken before the line is executed limits the result to that line's own output,
		// while shown() returns everything since the start.
		const int mark = _readable->mark();
		const bool open = executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		return _readable->since(mark);
	}
	bool detachAsked() const { return _releaseRequested; }

private:
	PassingConsole *_readable;
};

// A file that can't be opened gives an empty string, so comparisons with expected bytes fail
// instead of stopping the test.
std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

class SimonDebuggerTest : public EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		// The level command changes this global, which would otherwise carry over into later
		// tests.
		_oldLevel = gDebugLevel;
	}
	void TearDown() override {
		// The debugger keeps a pointer to the engine, so it goes before the base class tears the
		// fixture down.
		_debugger.reset();
		gDebugLevel = _oldLevel;
		EngineFixture::TearDown();
	}
	LineDebugger &debuggerOn(int row) {
		_vm = miniEngine(row);
		_debugger.reset(new LineDebugger(_vm));
		return *_debugger;
	}
	Simon::SimonEngine *_vm = nullptr;
	std::unique_ptr<LineDebugger> _debugger;
	int _oldLevel = -1;
};

TEST_F(SimonDebuggerTest, CommandsAnswerAsTheConsoleShowsThem) {
	// Order matters here: "bit 40" reads what "bit 40 1" set, and "var 30" what "var 30 -7" set.
	// Such pairs must stay together on one row, because a change of row makes a new engine.
	struct Case {
		int row;
		const char *line;
		const char *output;
	} cases[] = {
	    {kRowDosCd, "bit", "Syntax: bit <bitnum> <value>\n"},
	    {kRowDosCd, "bit 256 1", "Bit out of range (0 - 255)\n"},
	    {kRowDosCd, "bit 40 2", "Bit value out of range (0 - 1)\n"},
	    {kRowDosCd, "bit 40 1", "Set bit 40 to 1\n"},
	    {kRowDosCd, "bit 40", "Bit 40 is 1\n"},
	    {kRowDosCd, "var", "Syntax: var <varnum> <value>\n"},
	    {kRowDosCd, "var 255", "Var out of range (0 - 254)\n"},
	    {kRowDosCd, "var -1 3", "Var out of range (0 - 254)\n"},
	    {kRowDosCd, "var 30 -7", "Set var 30 to -7\n"},
	    {kRowDosCd, "var 30", "Var 30 is -7\n"},
	    {kRowDosCd, "music", "Syntax: music <musicnum>\n"},
	    {kRowDosCd, "music 35", "Music out of range (0 - 34)\n"},
	    {kRowSimon2Talkie, "music 94", "Music out of range (0 - 93)\n"},
	    {kRowDosCd, "music -1", "Music out of range (0 - 34)\n"},
	    {kRowDosCd, "sound", "Syntax: sound <soundnum>\n"},
	    {kRowDosCd, "sound 128", "Sound out of range (0 - 127)\n"},
	    {kRowSimon2Talkie, "sound 223", "Sound out of range (0 - 222)\n"},
	    {kRowDosCd, "voice 1997", "Voice out of range (0 - 1996)\n"},
	    {kRowSimon2Talkie, "voice 3633", "Voice out of range (0 - 3632)\n"},
	    {kRowDosCd, "level 12", "Not a valid debug level (0 - 10)\n"},
	    {kRowDosCd, "level -1", "Debugging is now disabled\n"},
	    {kRowDosCd, "level", "Debugging is not enabled at this time\n"},
	    {kRowDosCd, "level 3", "Debug level set to level 3\n"},
	    {kRowDosCd, "level", "Debugging is currently set at level 3\n"},
	};
	int row = -1;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		// Neighbouring cases on one row share an engine and its state. The debugger is dropped
		// first because it points at the engine about to go.
		if (c.row != row) {
			_debugger.reset();
			_engine.reset();
			debuggerOn(c.row);
			row = c.row;
		}
		// Starting from false proves that the command reported the console as staying open, even
		// after a syntax or range error.
		bool open = false;
		EXPECT_EQ(c.output, _debugger->run(c.line, &open));
		EXPECT_TRUE(open);
	}
	// These read the state left by the closing "level" lines, which ran on the last engine made.
	EXPECT_EQ(1, _vm->_debugMode);
	EXPECT_EQ(3, gDebugLevel);
}

TEST_F(SimonDebuggerTest, CommandsActOnTheGame) {
	LineDebugger &d = debuggerOn(kRowDosCd);
	d.run("bit 12 1");
	EXPECT_TRUE(_vm->getGameFlag(12));
	d.run("bit 12 0");
	EXPECT_FALSE(_vm->getGameFlag(12));
	d.run("var 9 70000");
	// 70000 - 65536 = 4464 is what remains in the variable.
	EXPECT_EQ((int16)(70000 & 0xFFFF), _vm->_variableArray[9]) << "a 16-bit value";
	// Subroutine 1 of the small game zeroes variable 5.
	_vm->_variableArray[5] = 4;
	d.run("sub 1");
	EXPECT_EQ(0, _vm->_variableArray[5]);
	EXPECT_EQ("", d.run("sub 999")) << "no such subroutine: nothing";
}

TEST_F(SimonDebuggerTest, HelpAndLeaving) {
	LineDebugger &d = debuggerOn(kRowDosCd);
	const std::string help = d.run("help");
	// The heading is 14 characters long with its newline, and the list that follows is cut at the
	// same point.
	ASSERT_EQ(0, help.compare(0, 14, "Commands are:\n")) << help;
	std::istringstream lines(help.substr(14));
	std::string line, all;
	int count = 0;
	while (std::getline(lines, line)) {
		// The line width is checked here, while the words are joined without regard to line
		// breaks, so the commands may be wrapped differently but must keep their order.
		EXPECT_LE(line.size(), 38u) << line;
		std::istringstream words(line);
		for (std::string w; words >> w; count++)
			all += w + " ";
	}
	EXPECT_EQ("continue exit help quit level music sound voice bit var sub ", all);
	EXPECT_EQ(11, count);
	for (const char *leave : {"continue", "exit", "quit"}) {
		SCOPED_TRACE(leave);
		bool open = true;
		d.run(leave, &open);
		EXPECT_FALSE(open);
		EXPECT_TRUE(d.detachAsked());
	}
}

TEST_F(SimonDebuggerTest, CtrlDAndFatalErrorsOpenTheConsole) {
	Simon::SimonEngine *vm = miniEngine(kRowDosCd);
	LineDebugger *debugger = new LineDebugger(vm);
	// This debugger is given to the engine and let go by deleteDebugger() at the end. It stays out
	// of the fixture's _debugger, so TearDown() has nothing to delete.
	vm->_debugger = debugger;
	EXPECT_FALSE(vm->isDebuggerAttached());
	_system.pushKey('d', 'd', OSystem::kKeyFlagCtrl);
	// The first delay only notices the key and attaches the debugger; the second one opens the
	// console. The "exit" is set between the two, so it is ready when the console runs.
	vm->delay(10);
	EXPECT_TRUE(vm->isDebuggerAttached());
	EXPECT_EQ(0, debugger->consoleRuns()) << "the console opens at the next frame";
	debugger->typeOnOpen("exit");
	vm->delay(10);
	EXPECT_EQ(1, debugger->consoleRuns());
	EXPECT_FALSE(vm->isDebuggerAttached()) << "exit gives the game back";

	// A fatal error's text is shown in the console before the program ends.
	char out[1024];
	// The caller's buffer gets the plain text, while the console shows it with "ERROR: " in front.
	// The "exit" set above is still in place and closes the console this time too.
	vm->formatErrorMessage("Flag 300 past the 256 flags", out);
	EXPECT_STREQ("Flag 300 past the 256 flags", out);
	EXPECT_EQ(2, debugger->consoleRuns());
	EXPECT_NE(std::string::npos, debugger->shown().find("ERROR: Flag 300 past the 256 flags")) << debugger->shown();
	vm->deleteDebugger();
}

TEST_F(SimonDebuggerTest, DumpKeysInDebugModeAndTheOpcodeTrace) {
	Simon::SimonEngine *vm = miniEngine(kRowDosCd);
	struct Case {
		byte key;
		uint8 Simon::SimonEngine::*flag;
	} cases[] = {
	    {'r', &Simon::SimonEngine::_dumpScripts},    {'o', &Simon::SimonEngine::_traceOpcodes},
	    {'a', &Simon::SimonEngine::_dumpVgaScripts}, {'g', &Simon::SimonEngine::_traceVga},
	    {'i', &Simon::SimonEngine::_dumpSprites},    {'d', &Simon::SimonEngine::_dumpImages},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((char)c.key);
		vm->*c.flag = 0;
		vm->_debugMode = 0;
		// The key is set again before each call, so the test does not depend on whether
		// handleKeyCommand() clears it. The three calls show no effect outside debug mode, then
		// on, then off.
		vm->_keyPressed = c.key;
		vm->handleKeyCommand();
		EXPECT_EQ(0, vm->*c.flag) << "only in debug mode";
		vm->_debugMode = 1;
		vm->_keyPressed = c.key;
		vm->handleKeyCommand();
		EXPECT_EQ(1, vm->*c.flag);
		vm->_keyPressed = c.key;
		vm->handleKeyCommand();
		EXPECT_EQ(0, vm->*c.flag);
	}

	// The opcode trace names each instruction a subroutine runs.
	FILE *trace = tmpfile();
	ASSERT_NE(nullptr, trace);
	FILE *old = vm->_dumpFile;
	// The trace goes to a temporary file, and the engine's own file is put back before this one is
	// closed, so the engine is never left with a closed stream.
	vm->_dumpFile = trace;
	vm->_traceOpcodes = 1;
	vm->startSubroutine(vm->getSubroutineByID(1));
	vm->_traceOpcodes = 0;
	vm->_dumpFile = old;
	// A stream that was written to must be flushed or repositioned before it is read.
	fflush(trace);
	rewind(trace);
	char text[4096] = {};
	// One byte is held back for the terminator, since fread adds none and strstr needs it.
	const size_t got = fread(text, 1, sizeof(text) - 1, trace);
	text[got] = 0;
	fclose(trace);
	EXPECT_NE(nullptr, strstr(text, "ZERO")) << text;
}

TEST_F(SimonDebuggerTest, ImageDumpsAreNewFilesUnderTheirFolder) {
	Simon::SimonEngine *vm = miniEngine(kRowDosCd);
	const std::string folder = _home->path() + "/dumps";
	// The engine is given a bare pointer, so the string behind it has to outlive the writes.
	vm->_dumpFolder = folder.c_str();
	byte palette[256 * 4];
	for (int i = 0; i < 256 * 4; i++)
		palette[i] = (byte)i;
	const byte pixels[6] = {1, 2, 3, 4, 5, 6};

	// A 3 x 2 picture: header, palette as B, G, R, 0, rows bottom-up padded to 4 bytes.
	ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
	const std::string path = folder + "/File1_Image2.bmp";
	vm->writeBmpFile(path.c_str(), 3, 2, pixels, palette);
	const std::string bmp = fileBytes(path);
	// 54 bytes of header and 256 * 4 of palette make 1078, and two rows of 3 pixels padded to 4
	// add 8. The test stops here if the file is short, because substr would throw beyond its end.
	ASSERT_EQ(1078u + 8, bmp.size());
	EXPECT_EQ("BM", bmp.substr(0, 2));
	EXPECT_EQ(3 * 2 + 1078, (uint8_t)bmp[2] | (uint8_t)bmp[3] << 8);
	// In a BMP header, width, height and bits per pixel begin at bytes 18, 22 and 28; the values
	// are small enough for the low byte to hold them.
	EXPECT_EQ(3, bmp[18]);
	EXPECT_EQ(2, bmp[22]);
	EXPECT_EQ(8, bmp[28]);
	// Colour 1 is palette bytes 4, 5, 6 and 7: the first three come out reversed and the fourth is
	// replaced by 0. The length is given because the expected text contains a zero byte.
	EXPECT_EQ(std::string("\x06\x05\x04\x00", 4), bmp.substr(54 + 4, 4)) << "colour 1 as B, G, R, 0";
	EXPECT_EQ(std::string("\x04\x05\x06", 3), bmp.substr(1078, 3)) << "the bottom row first";
	// The top row starts at 1082, 4 bytes after the bottom one, because of the padding.
	EXPECT_EQ(std::string("\x01\x02\x03", 3), bmp.substr(1082, 3));

	// An existing file is left alone, and so is the file a link points at.
	testing::internal::CaptureStdout();
	const byte other[6] = {9, 9, 9, 9, 9, 9};
	// Different pixels are used, so an overwrite would change the bytes compared below.
	vm->writeBmpFile(path.c_str(), 3, 2, other, palette);
	const std::string target = _home->path() + "/target";
	{ std::ofstream(target) << "mine"; }
	const std::string link = folder + "/File1_Image3.bmp";
	ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
	vm->writeBmpFile(link.c_str(), 3, 2, other, palette);
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(bmp, fileBytes(path));
	EXPECT_EQ("mine", fileBytes(target));
	EXPECT_NE(std::string::npos, printed.find("DUMP ERROR"));

	// A dump folder that is a link to a folder is not written through.
	const std::string real = _home->path() + "/real";
	ASSERT_EQ(0, mkdir(real.c_str(), 0755));
	const std::string linked = _home->path() + "/linked";
	ASSERT_EQ(0, symlink(real.c_str(), linked.c_str()));
	vm->_dumpFolder = linked.c_str();
	const byte image[] = {0x11, 0x22, 0x33, 0x44};
	testing::internal::CaptureStdout();
	vm->writeImageBmp((linked + "/File1_Image4.bmp").c_str(), image, image + sizeof(image), 2, 2, palette, 0);
	testing::internal::GetCapturedStdout();
	struct stat st;
	// The check looks in the real folder, where a write through the link would have ended up.
	EXPECT_NE(0, stat((real + "/File1_Image4.bmp").c_str(), &st));
}

} // End of namespace debugger_test
