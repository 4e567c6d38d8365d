// The debugger console: its commands run as typed lines through the console, with their
// output read back; the debug text and the ways the console is asked for.
#include "common/endian.h"
#include "sword2/console.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2/resman.h"
#include "sword2/sound.h"

#include "support/readable_console.h"
#include "support/sword2/graphics.h"
#include "support/sword2/panel.h"
#include "sword2_fixture.h"

#include <algorithm>
#include <string>

namespace Sword2Test {
namespace debugger_test {

using namespace Sword2Data;

// Runs a typed line directly and hands back what it printed, by replacing the console with one
// whose text can be read. It also opens up the inherited release flag to the tests.
class LineDebugger : public Sword2::Debugger {
public:
	explicit LineDebugger(Sword2::Sword2Engine *vm) : Debugger(vm) {
		// The base constructor has already made a console, which must go before its pointer is
		// overwritten. Afterwards _console and _readable point to the same object, the second with
		// the type that offers mark and since.
		delete _console;
		_console = _readable = new TestSupport::ReadableConsole();
	}
	// The output of one line, with the console's line breaks taken out (it also breaks
	// lines wider than its window).
	std::string run(const char *line, bool *keepOpen = nullptr) {
		// The mark is taken before the line runs, so the result holds this command's output and
		// nothing printed earlier.
		const int mark = _readable->mark();
		const bool open = executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		std::string out = _readable->since(mark);
		// Separate output lines end up joined without a blank, which is why expected strings below
		// run together, as in "0  (Start 949)1  (Start 950)".
		out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
		return out;
	}
	bool released() const { return _releaseRequested; }

private:
	TestSupport::ReadableConsole *_readable;
};

class Sword2DebuggerTest : public Sword2Fixture {
protected:
	// Resource 600 is there for the commands that load, inspect and remove resources, and 340 is a
	// font for the debug text. The debugger is swapped after two cycles, so settings made on it
	// before that would be lost.
	void begin() {
		Game g = smallGame();
		addControlPanel(g);
		g.add(600, kWav, "sound", Bytes(10, 0));
		g.add(340, kAnimation, "debug font", fontPayload());
		start(g);
		cycles(2);
		// The engine's own debugger, whose console can be read; the engine deletes it.
		delete _engine->_debugger;
		_engine->_debugger = _debugger = new LineDebugger(_engine.get());
	}
	std::string run(const char *line) { return _debugger->run(line); }
	LineDebugger *_debugger = nullptr;
};

TEST_F(Sword2DebuggerTest, HelpListsTheCommandsInLinesOf74Columns) {
	begin();
	// "are:continue" and "walkgridmouse" are places where the output breaks its line and run has
	// taken the break out.
	EXPECT_EQ(run("help"),
	          // A line ends (its last blank dropped) before the name that would pass column 74.
	          "Commands are:continue exit quit q help mem res reslist starts start s info walkgridmouse player "
	          "reslook cur runlist kill nuke var rect clear debugondebugoff saverest timeon timeoff text showvar "
	          "hidevar version animtesttexttest linetest events sfx english finnish polish");
}

TEST_F(Sword2DebuggerTest, MemResAndReslistListWhatIsLoaded) {
	begin();
	const std::string mem = run("mem");
	EXPECT_EQ(mem.compare(0, 44, "     size id  res  type                 name"), 0);
	EXPECT_NE(mem.find(std::string(75, '-')), std::string::npos);
	EXPECT_NE(mem.find("GLOBAL_VAR_FILE      globals"), std::string::npos);
	EXPECT_NE(mem.find("GAME_OBJECT          george"), std::string::npos);

	EXPECT_EQ(run("res"), "players.clu          HD" + std::to_string(_engine->_resman->totalResFiles()) + " resources");
	// The globals and the player are held open.
	const std::string held = run("reslist");
	EXPECT_NE(held.find("1   : globals"), std::string::npos);
	EXPECT_NE(held.find("refCount: 1"), std::string::npos);
	// A lower limit may lengthen the list but must not shorten it.
	EXPECT_GE(run("reslist 0").size(), held.size());
}

TEST_F(Sword2DebuggerTest, StartsListAndStartRunsAChecked) {
	begin();
	EXPECT_EQ(run("starts"), "0  (Start 949)1  (Start 950)");
	// The game registers two starts, 0 and 1, so -1 and 2 are the nearest numbers outside on
	// either side.
	EXPECT_EQ(run("start -1"), "Not a legal start position");
	EXPECT_EQ(run("start 2"), "Not a legal start position");
	EXPECT_EQ(run("start"), "Usage: start number");
	EXPECT_EQ(run("start 1"), "Running start 1");
	// The chosen start takes effect as the game runs, so the run list is checked after two cycles.
	cycles(2);
	EXPECT_EQ(_engine->_logic->currentRunList(), (uint32)kBootRunList);
}

TEST_F(Sword2DebuggerTest, VariablesAreShownChangedAndWatchedInsideTheTable) {
	begin();
	_engine->_logic->writeVar(1234, 5);
	EXPECT_EQ(run("var 1234"), "5");
	EXPECT_EQ(run("var 1234 -7"), "was 5, now -7");
	EXPECT_EQ(_engine->_logic->readVar(1234), -7);
	EXPECT_EQ(run("var"), "Usage: var number value");
	const std::string outside = run("var 99999 1");
	EXPECT_NE(outside.find("No such variable 99999"), std::string::npos);
	EXPECT_NE(run("var -1").find("No such variable -1"), std::string::npos);
	EXPECT_NE(run("showvar 1400").find("No such variable 1400"), std::string::npos);

	// Fifteen variables, 100 to 114, fill the watch-list completely.
	for (int i = 0; i < 15; i++)
		EXPECT_EQ(run(("showvar " + std::to_string(100 + i)).c_str()), "var(" + std::to_string(100 + i) + ") added to the watch-list");
	// The list is full here, yet the answer is about the duplicate: that check has to come before
	// the one for free space.
	EXPECT_EQ(run("showvar 100"), "var(100) already in the watch-list!");
	EXPECT_EQ(run("showvar 200"), "Sorry - no more allowed - hide one or extend the system watch-list");
	EXPECT_EQ(run("hidevar 300"), "Sorry - can't find var(300) in the list");
	// Variable 104 sits in the middle of the list; the slot it gives up must be usable again for
	// 200.
	EXPECT_EQ(run("hidevar 104"), "var(104) removed from watch-list");
	EXPECT_EQ(run("showvar 200"), "var(200) added to the watch-list");
}

TEST_F(Sword2DebuggerTest, KillAndNukeRemoveResourcesThatAreNotHeld) {
	begin();
	// Opening and closing leaves the resource in memory with nobody holding it, the state in which
	// kill may remove it. The second kill then finds it gone, while resource 1, the globals, is
	// refused because it is held.
	_engine->_resman->openResource(600);
	_engine->_resman->closeResource(600);
	EXPECT_EQ(run("kill 1"), "Resource 1 is open - cannot remove");
	EXPECT_EQ(run("kill 600"), "Trashed 600");
	EXPECT_EQ(run("kill 600"), "Resource 600 is not in memory");
	// Resource numbers start at 0, so the highest legal one in the message is the total less one.
	const int total = (int)_engine->_resman->totalResFiles();
	EXPECT_EQ(run("kill 99999"), "Illegal resource 99999. There are " + std::to_string(total) + " resources, 0-" +
	                                 std::to_string(total - 1) + ".");
	EXPECT_EQ(run("reslook 600"), "unrecognised fileType 11");
	EXPECT_EQ(run("reslook 8"), "<game object> george");
	EXPECT_EQ(run("reslook 599"), "599 is a null & void resource number");
	// Loads 600 once more, so that nuke has at least one resource it is free to remove.
	_engine->_resman->openResource(600);
	_engine->_resman->closeResource(600);
	const std::string nuke = run("nuke");
	EXPECT_EQ(nuke.rfind("Killing all resources except variable file and player object", 0), 0u);
	EXPECT_NE(nuke.find("Nuked"), std::string::npos);
	EXPECT_NE(nuke.find("Expelled"), std::string::npos);
	// The globals must survive, since the engine keeps using them after the command.
	EXPECT_TRUE(_engine->_resman->resList()[1].ptr != nullptr);
}

TEST_F(Sword2DebuggerTest, SwitchesAndTheLeavingCommands) {
	begin();
	const struct {
		const char *line, *first, *second;
	} toggles[] = {
		{"info", "Info text on", "Info Text off"},
		{"walkgrid", "Walk-grid display on", "Walk-grid display off"},
		{"mouse", "Mouse marker on", "Mouse marker off"},
		{"player", "Player feet marker on", "Player feet marker off"},
		{"text", "Text numbers on", "Text numbers off"},
		{"sfx", "SFX logging activated", "SFX logging deactivated"},
		{"saverest", "Enabled S&R logic_script stability checking", "Disabled S&R logic_script stability checking"},
		{"rect", "Mouse rectangles enabled", "Mouse rectangles disabled"},
	};
	// Each switch is thrown twice, which checks both messages and leaves it as it was for the
	// commands that follow.
	for (const auto &t : toggles) {
		EXPECT_EQ(run(t.line), t.first);
		EXPECT_EQ(run(t.line), t.second);
	}
	EXPECT_EQ(run("timeon 90"), "Timer display on");
	EXPECT_EQ(run("debugon"), "Enabled all on-screen debug info");
	EXPECT_TRUE(_debugger->_showTimer);
	EXPECT_EQ(run("debugoff"), "Disabled all on-screen debug info");
	// The timer is not among the displays debugoff turns off: it stays on while the info text
	// goes.
	EXPECT_TRUE(_debugger->_showTimer);
	EXPECT_FALSE(_debugger->_showInfo);
	// The test commands need start points 32 and 33 that this game does not register.
	EXPECT_NE(run("animtest 5").find("Start point 32 is not registered"), std::string::npos);
	EXPECT_NE(run("linetest 1 2").find("Start point 33 is not registered"), std::string::npos);
	EXPECT_EQ(run("texttest"), "Usage: texttest value");
	EXPECT_EQ(run("nosuch"), "Unknown command or variable");
	// Starts as true so that the false below can only come from the command, which asks for the
	// console to close.
	bool open = true;
	_debugger->run("q", &open);
	EXPECT_FALSE(open);
	EXPECT_TRUE(_debugger->released());
}

TEST_F(Sword2DebuggerTest, TheDebugTextShowsWhatIsSwitchedOn) {
	begin();
	run("timeon 90");
	run("info");
	run("showvar 1001");
	_debugger->makeDebugText();
	// Blocks are counted up to the first zero entry; the limit is tested first, so a full array is
	// not read past its end.
	int blocks = 0;
	while (blocks < Sword2::Debugger::kMaxDebugBlocks && _debugger->_debugBlocks[blocks])
		blocks++;
	// Timer (2), clicks, mouse, player, four counts, seven lists, two largest, one watch, memory.
	EXPECT_GE(blocks, 20);
	_debugger->clearDebugText();
	EXPECT_EQ(_debugger->_debugBlocks[0], 0);
	// The output is not compared; the command only has to run through.
	run("events");
	EXPECT_EQ(run("cur"), "No screen");
	EXPECT_EQ(run("runlist").compare(0, 20, "Runlist number 1008 "), 0);
}

TEST_F(Sword2DebuggerTest, KeysAskForTheConsole) {
	// Each key gets a game of its own, because a console already attached by the first key would
	// hide a second key that does nothing.
	for (uint16 ch : {(uint16)'#', (uint16)'~'}) {
		SCOPED_TRACE(ch);
		Game g = smallGame();
		start(g);
		cycles(1);
		EXPECT_FALSE(_engine->_debugger->isAttached());
		_system.pushKey(ch, ch);
		// The key is only queued above; the engine has to run before it can react to it.
		cycles(2);
		EXPECT_TRUE(_engine->_debugger->isAttached());
		_engine.reset();
	}
}

} // namespace debugger_test
} // End of namespace Sword2Test
