// The debugger console's commands on a built game, run as typed lines with their output
// read back.
#include "kyra/debugger.h"

#include "kyra/kyra.h"
#include "kyra_fixture.h"
#include "support/readable_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// Types console lines into a debugger attached to a started floppy game and compares the printed
// replies with the state the engine is left in. LineDebugger swaps the base class's console for
// one that can be read back. The fixture starts the game first, builds the debugger on that
// engine, and drops the debugger before its own teardown. Tests send lines through run and look
// past the text at the engine behind _vm, so a refused command must also leave that state alone.
class LineDebugger : public Kyra::Debugger {
public:
	explicit LineDebugger(Kyra::KyraEngine *vm) : Debugger(vm) {
		// The base class's console is freed before its pointer is overwritten. _readable names the
		// same new object as _console, so this class must not delete it a second time.
		delete _console;
		_console = _readable = new TestSupport::ReadableConsole();
	}
	// Returns only what this line printed: the mark is taken before the command runs, so replies
	// to earlier commands stay out. keepOpen receives executeLine's result, which is false after
	// commands that close the console.
	std::string run(const char *line, bool *keepOpen = nullptr) {
		const int mark = _readable->mark();
		const bool open = executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		return _readable->since(mark);
	}
	bool detachAsked() const { return _releaseRequested; }

private:
	TestSupport::ReadableConsole *_readable;
};

class DebuggerTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_vm = startGame(KyraTest::floppyEdition());
		_debugger.reset(new LineDebugger(_vm));
	}
	void TearDown() override {
		_debugger.reset();
		EngineFixture::TearDown();
	}

	Kyra::KyraEngine *_vm = nullptr;
	std::unique_ptr<LineDebugger> _debugger;
};

TEST_F(DebuggerTest, HelpListsCommandsInShortLines) {
	const std::string out = _debugger->run("help");
	ASSERT_EQ(out.compare(0, 13, "Commands are:"), 0) << out;
	// The heading is 13 characters long; starting at 14 also skips the one character after it.
	std::istringstream lines(out.substr(14));
	std::string line, all;
	while (std::getline(lines, line)) {
		EXPECT_LE(line.size(), 38u) << line;
		all += line;
	}
	for (const char *name : {"continue", "exit", "quit", "help", "enter", "rooms", "flags", "toggleflag", "queryflag",
	                         "timers", "settimercountdown", "give"})
		EXPECT_NE(all.find(name), std::string::npos) << name;
	EXPECT_LT(all.find("quit"), all.find("help")) << "in registration order";
}

TEST_F(DebuggerTest, FlagCommands) {
	EXPECT_EQ(_debugger->run("toggleflag 30"), "Flag 30 is now 1\n");
	EXPECT_EQ(_vm->queryGameFlag(30), 1);
	EXPECT_EQ(_debugger->run("toggleflag 30"), "Flag 30 is now 0\n");
	EXPECT_EQ(_debugger->run("queryflag 30"), "Flag 30 is 0\n");
	EXPECT_EQ(_debugger->run("queryflag"), "Syntax: queryflag <flag>\n");
	// Flags end at 423, so 424 is the first number refused. A find result of 0 means the reply
	// begins with this text; what follows is left open.
	EXPECT_EQ(_debugger->run("toggleflag 424").find("There is no flag 424"), 0u);
	// The refused toggle must not have landed on flag 0 instead.
	EXPECT_EQ(_vm->queryGameFlag(0), 0);
	_vm->setGameFlag(11);
	const std::string flags = _debugger->run("flags");
	// Numbers are padded to three columns, hence the blank after 11.
	EXPECT_NE(flags.find("(11 ): 1"), std::string::npos) << flags;
	EXPECT_NE(flags.find("(423): 0"), std::string::npos);
}

TEST_F(DebuggerTest, TimerCommands) {
	EXPECT_EQ(_debugger->run("settimercountdown 19 -1"), "Timer 19 now has countdown -1\n");
	EXPECT_EQ(_vm->_timers[19].countdown, -1);
	EXPECT_EQ(_debugger->run("settimercountdown 34 5").find("There is no timer 34"), 0u);
	EXPECT_EQ(_debugger->run("settimercountdown 3"), "Syntax: settimercountdown <timer> <countdown>\n");
	const std::string timers = _debugger->run("timers");
	EXPECT_NE(timers.find("Timer 19: Active: Yes Countdown: -1\n"), std::string::npos) << timers;
	// 33 is the last timer, which matches the refusal of 34 above.
	EXPECT_NE(timers.find("Timer 33"), std::string::npos);
}

TEST_F(DebuggerTest, EnterAndRooms) {
	bool open = true;
	_debugger->run("enter 8", &open);
	EXPECT_FALSE(open);
	EXPECT_TRUE(_debugger->detachAsked());
	EXPECT_EQ(_vm->_currentRoom, 8);
	// A room whose only exit is the west one: direction 2.
	_vm->_roomTable[12].eastExit = 0xFFFF;
	_debugger->run("enter 12");
	EXPECT_EQ(_vm->_currentRoom, 12);
	EXPECT_EQ(_vm->_currentCharacter->facing, 2);
	EXPECT_EQ(_debugger->run("enter 400").find("There is no room 400"), 0u);
	EXPECT_EQ(_vm->_currentRoom, 12);
	const std::string rooms = _debugger->run("rooms");
	// The room number fills three columns and the name ten.
	EXPECT_NE(rooms.find("4  : GEMCUT    "), std::string::npos) << rooms;
	EXPECT_NE(rooms.find("Current room: 12\n"), std::string::npos);
}

TEST_F(DebuggerTest, GiveAndLeave) {
	_debugger->run("give 3");
	EXPECT_EQ(_vm->_itemInHand, 3);
	EXPECT_EQ(_debugger->run("give 500"), "There is no item 500\n");
	EXPECT_EQ(_vm->_itemInHand, 3);
	// Starts as true so that the false below can only come from the command.
	bool open = true;
	_debugger->run("exit", &open);
	EXPECT_FALSE(open);
	EXPECT_TRUE(_debugger->detachAsked());
}

} // End of anonymous namespace
