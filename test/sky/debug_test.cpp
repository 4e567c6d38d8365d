// The trace printers and the debugger console: its commands run as typed lines with their
// output read back, the console opened from the frame hook and by a fatal error.
#include "sky/debug.h"
#include "sky/debugger.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/timer.h"
#include "gui/console.h"
#include "sky/compact.h"
#include "sky/grid.h"
#include "sky/logic.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "support/temp_dir.h"
#include "support/readable_console.h"

#include "sky_data.h"
#include "sky_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

using TestSupport::ReadableConsole;

TEST(SkyTrace, LinesAtDebugLevelSix) {
	const int oldLevel = gDebugLevel;
	struct Case {
		int level;
		std::string expected;
	} cases[] = {{6, "LOGIC: Logic::script\nSCRIPT: push_variable logic_list_no\n\nSCRIPT: call_mcode 3 436\n\n"
	                 "SCRIPT: pop_var man_loc3\n\nMCODE: fn_printf(1, -2, 3)\n"},
	             {5, ""}};
	for (const Case &c : cases) {
		gDebugLevel = c.level;
		testing::internal::CaptureStdout();
		Sky::Debug::logic(1);
		const uint16 pushOperand = 8; // variable 2 as a byte offset
		Sky::Debug::script(0, &pushOperand, 1);
		const uint16 callOperands[2] = {3, 436};
		Sky::Debug::script(11, callOperands, 2);
		const uint16 popOperand = 836 * 4;
		Sky::Debug::script(6, &popOperand, 1);
		Sky::Debug::mcode(114, 1, (uint32)-2, 3);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.level;
	}
	gDebugLevel = oldLevel;
}

TEST(SkyTrace, ScriptVariableNames) {
	EXPECT_STREQ(Sky::Debug::scriptVarName(0), "result");
	EXPECT_STREQ(Sky::Debug::scriptVarName(1), "screen");
	EXPECT_STREQ(Sky::Debug::scriptVarName(836), "man_loc3");
	EXPECT_STREQ(Sky::Debug::scriptVarName(500), "var500");
	EXPECT_EQ(Sky::Debug::scriptVarName(837), nullptr);
	EXPECT_EQ(Sky::Debug::findScriptVar("screen"), 1);
	EXPECT_EQ(Sky::Debug::findScriptVar("Screen"), -1) << "names are matched exactly";
	EXPECT_EQ(Sky::Debug::findScriptVar("linc_digit_9"), 655);
	EXPECT_EQ(Sky::Debug::findMcode("fn_cache_chip"), 0);
	EXPECT_EQ(Sky::Debug::findMcode("fn_printf"), 114);
	EXPECT_EQ(Sky::Debug::findMcode("fn_nothing"), -1);
}

// The engine's debugger with its lines run directly and its output kept readable.
class LineDebugger : public Sky::Debugger {
public:
	explicit LineDebugger(Sky::SkyEngine *engine)
	    : Debugger(engine->logic(), engine->mouse(), engine->screen(), engine->compact()) {
		delete _console;
		_console = _readable = new ReadableConsole();
	}
	std::string run(const char *line, bool *keepOpen = nullptr) {
		const int mark = _readable->mark();
		const bool open = executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		return _readable->since(mark);
	}

private:
	ReadableConsole *_readable;
};

// A key pressed and held: the console ignores keys while it slides down, so only the
// held key's repeat reaches it.
void holdKey(TestSupport::RecordingSystem *system, uint16 ascii) {
	OSystem::Event down;
	down.type = OSystem::kEventKeyDown;
	down.kbd.keycode = ascii;
	down.kbd.ascii = ascii;
	down.kbd.flags = 0;
	system->pushEvent(down);
}

// Every name of a list command, one per line, as the console prints them.
template <typename NameOf>
std::string nameLines(uint32 count, NameOf nameOf) {
	std::string out;
	for (uint32 i = 0; i < count; i++)
		out += std::string(nameOf(i)) + "\n";
	return out;
}

bool endsWith(const std::string &text, const std::string &tail) {
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class SkyDebuggerTest : public testing::Test {
protected:
	void SetUp() override {
		_data = SkyTest::skyDataDir();
		if (_data.empty())
			return;
		_gui = &TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
		_linked.reset(new TestSupport::TempDir());
		for (const char *name : {"sky.dnr", "sky.dsk", "sky.cpt"})
			EXPECT_EQ(symlink((_data + name).c_str(), _linked->file(name).c_str()), 0);
		Common::ConfigManager::instance().set("path", (_linked->path() + "/").c_str(),
		                                      Common::ConfigManager::kTransientDomain);
		_engine.reset(new Sky::SkyEngine(_detector.get(), &_system));
		EXPECT_EQ(_engine->init(*_detector), 0);
		_system.pushKey(27, 27); // no intro
		_engine->startGame();
		_debugger.reset(new LineDebugger(_engine.get()));
	}
	void TearDown() override {
		if (_data.empty())
			return;
		_debugger.reset();
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Common::ConfigManager::instance().removeKey("path", Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
	}
	std::string _data;
	// The process's platform, where the GUI (the console) reads its events.
	TestSupport::RecordingSystem *_gui = nullptr;
	SkyTest::TickingSystem _system;
	std::unique_ptr<TestSupport::TempDir> _home, _linked;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Sky::SkyEngine> _engine;
	std::unique_ptr<LineDebugger> _debugger;
};

#define SKIP_WITHOUT_DATA() \
	if (_data.empty())      \
	GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)"

TEST_F(SkyDebuggerTest, HelpAndInfo) {
	SKIP_WITHOUT_DATA();
	EXPECT_EQ(_debugger->run("help"),
	          "Commands are:\nexit help info showgrid reloadgrid\ncompact logiccmd scriptvar section\n");
	Sky::SkyEngine::_systemVars.flags |= Sky::kFlagAllowSpeech;
	Sky::SkyEngine::_systemVars.flags &= ~Sky::kFlagAllowText;
	EXPECT_EQ(_debugger->run("info"), "Beneath a Steel Sky version: 0.0372\nSpeech: on\nText  : off\n");
	EXPECT_EQ(_debugger->run("nonsense"), "Unknown command or variable\n");
}

TEST_F(SkyDebuggerTest, Compacts) {
	SKIP_WITHOUT_DATA();
	Sky::Compact *foster = _engine->compact()->fetchCpt(Sky::kCptFoster);
	char expected[512];
	snprintf(expected, sizeof(expected),
	         "------Compact 3 ('foster')------\nlogic      : %d\nstatus     : %d\nsync       : %d\nscreen     : %d\n"
	         "x/y        : %d/%d\nplace cpt  : %d\ngetToFlag  : %d\nmode       : %d\n",
	         foster->logic, foster->status, foster->sync, foster->screen, foster->xCoord, foster->yCoord, foster->place,
	         foster->getToFlag, foster->mode);
	EXPECT_EQ(_debugger->run("compact foster"), expected);
	EXPECT_EQ(_debugger->run("compact"), "Example: compact foster\n");
	EXPECT_EQ(_debugger->run("compact Foster"), "Unknown compact: 'Foster'\n");
	EXPECT_EQ(_debugger->run("compact data_0"), "Unknown compact: 'data_0'\n") << "only compacts 0-179";
	const std::string list = _debugger->run("compact list");
	EXPECT_EQ(list.compare(0, 22, "UNDEFINED\njoey\njoey_pa"), 0) << list.substr(0, 40);
	EXPECT_NE(list.find("\nforklift2_cdt\n"), std::string::npos);
}

TEST_F(SkyDebuggerTest, ScriptVariablesAndMcodes) {
	SKIP_WITHOUT_DATA();
	EXPECT_EQ(_debugger->run("scriptvar screen 12"), "screen = 12\n");
	EXPECT_EQ(Sky::Logic::_scriptVariables[Sky::kVarScreen], 12u);
	EXPECT_EQ(_debugger->run("scriptvar screen"), "screen = 12\n");
	EXPECT_EQ(_debugger->run("scriptvar screen x"), "screen = 0\n") << "a number that does not parse is 0";
	EXPECT_EQ(_debugger->run("scriptvar"), "Example: scriptvar lamb_friend <value>\n");
	EXPECT_EQ(_debugger->run("scriptvar nothing 3"), "Unknown ScriptVar: 'nothing'\n");
	// The lists are longer than the console's ring: what it still holds is their end.
	const std::string vars = _debugger->run("scriptvar list");
	EXPECT_GT(std::count(vars.begin(), vars.end(), '\n'), 400);
	EXPECT_TRUE(endsWith(nameLines(Sky::Debug::kNumScriptVarNames, Sky::Debug::scriptVarName), vars))
	    << vars.substr(0, 80);
	EXPECT_TRUE(endsWith(vars, "\nman_loc3\n"));

	testing::internal::CaptureStdout();
	EXPECT_EQ(_debugger->run("logiccmd fn_printf 42"), "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "fnPrintf: 42\n");
	_debugger->run("logiccmd fn_random 0");
	EXPECT_EQ(Sky::Logic::_scriptVariables[Sky::kVarRnd], 0u) << "a missing argument is 0, the mask then too";
	EXPECT_EQ(_debugger->run("logiccmd"), "Example: logiccmd fn_printf 42\n");
	EXPECT_EQ(_debugger->run("logiccmd fn_none"), "Unknown function: 'fn_none'\n");
	const std::string mcodes = _debugger->run("logiccmd list");
	EXPECT_EQ(mcodes, nameLines(Sky::Logic::kNumMcodes, Sky::Logic::mcodeName));
	EXPECT_EQ(std::count(mcodes.begin(), mcodes.end(), '\n'), 115);
}

TEST_F(SkyDebuggerTest, Sections) {
	SKIP_WITHOUT_DATA();
	EXPECT_EQ(_debugger->run("section"), "Example: section 4\n");
	for (const char *bad : {"7", "-1"})
		EXPECT_EQ(_debugger->run((std::string("section ") + bad).c_str()), std::string("Unknown section '") + bad + "'\n");
	Sky::Compact *foster = _engine->compact()->fetchCpt(Sky::kCptFoster);
	foster->megaSet = 144;
	EXPECT_EQ(_debugger->run("section 6"), "");
	EXPECT_EQ(_engine->logic()->currentSection(), 4u) << "section 6 enters section 4";
	EXPECT_EQ(foster->baseSub, 115);
	EXPECT_EQ(foster->logic, 1);
	EXPECT_EQ(foster->megaSet, 0);
	EXPECT_EQ(_debugger->run("section 1"), "");
	EXPECT_EQ(_engine->logic()->currentSection(), 1u);
	EXPECT_EQ(foster->baseSub, 103);
	for (int frame = 0; frame < 20; frame++)
		_engine->runFrame();
	EXPECT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
}

TEST_F(SkyDebuggerTest, WalkGridOverlay) {
	SKIP_WITHOUT_DATA();
	EXPECT_EQ(_debugger->run("reloadgrid"), "Grid reloaded\n");
	EXPECT_EQ(_debugger->run("showgrid"), "Show grid: On\n");
	EXPECT_TRUE(_debugger->showGrid());
	EXPECT_EQ(_debugger->run("showgrid"), "Show grid: Off\n");
	EXPECT_FALSE(_debugger->showGrid());
	for (const byte *b = _engine->screen()->blockGrid(); b < _engine->screen()->blockGrid() + 480; b++)
		ASSERT_TRUE(*b & Sky::Screen::kBlockRedraw) << "switching it off redraws every block";
}

TEST_F(SkyDebuggerTest, TheConsoleOpensAtTheFrame) {
	SKIP_WITHOUT_DATA();
	Sky::Debugger *debugger = _engine->debugger();
	ASSERT_NE(debugger, nullptr);
	EXPECT_FALSE(debugger->isAttached());
	// The keys that ask for the console; the frame after the one that takes the key up
	// opens it (Escape, held until the console has slid down, closes it again).
	struct Key {
		uint16 ascii;
		byte flags;
	} keys[] = {{'d', OSystem::kKeyFlagCtrl}, {'`', 0}, {'~', 0}, {'#', 0}};
	for (const Key &k : keys) {
		_system.pushKey(k.ascii, k.ascii, k.flags);
		_engine->runFrame(); // the key is read at the end of the frame
		holdKey(_gui, 27);
		_engine->runFrame(); // and taken up by the next one
		EXPECT_TRUE(debugger->isAttached()) << k.ascii;
		EXPECT_EQ(_gui->events.size(), 1u) << "the console opens at the frame after";
		_engine->runFrame();
		EXPECT_TRUE(_gui->events.empty()) << "the console ran " << k.ascii;
		EXPECT_TRUE(debugger->isAttached()) << "Escape closes the console, the debugger stays attached";
	}
	// "exit" closes the console (and detaches once it has closed).
	EXPECT_FALSE(debugger->runLine("exit"));
}

TEST_F(SkyDebuggerTest, TheGridShowsInTheFrames) {
	SKIP_WITHOUT_DATA();
	// The engine's own debugger: its switch makes the frames outline the walk grid.
	Sky::Debugger *debugger = _engine->debugger();
	_engine->runFrame();
	int before = 0;
	for (int i = 0; i < 320 * 192; i++)
		before += _system.screen[i] == 255;
	// Its command, as the console would run it.
	debugger->runLine("showgrid");
	EXPECT_TRUE(debugger->showGrid());
	_engine->runFrame();
	int after = 0;
	for (int i = 0; i < 320 * 192; i++)
		after += _system.screen[i] == 255;
	EXPECT_GT(after, before + 100);
	debugger->runLine("showgrid");
	EXPECT_FALSE(debugger->showGrid());
}

TEST_F(SkyDebuggerTest, AFatalErrorOpensTheConsole) {
	SKIP_WITHOUT_DATA();
	// The console opens on the message; Escape closes it again.
	holdKey(_gui, 27);
	testing::internal::CaptureStdout();
	char out[1024];
	_engine->formatErrorMessage("It broke", out);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("It broke\n"), std::string::npos);
	EXPECT_STREQ(out, "It broke");
	EXPECT_TRUE(_gui->events.empty()) << "the console ran and took the key";
	EXPECT_TRUE(_engine->debugger()->isAttached());
	// Once attached, a further error does not open it again.
	holdKey(_gui, 27);
	_engine->formatErrorMessage("Again", out);
	EXPECT_FALSE(_gui->events.empty());
	_gui->events.clear();
}

} // End of anonymous namespace

namespace {

// Seeded clicks and pointer moves on the virtual clock, for the play after a jump.
void clickAtRandom(SkyTest::TickingSystem &system, std::mt19937 &rng) {
	system.afterTick = [&system, &rng]() {
		if (system.events.size() > 2 || rng() % 3)
			return;
		const int x = (int)(rng() % 320), y = (int)(rng() % 200), kind = (int)(rng() % 100);
		system.pushMouse(OSystem::kEventMouseMove, x, y);
		if (kind < 40) {
			system.pushMouse(OSystem::kEventLButtonDown, x, y);
			system.pushMouse(OSystem::kEventLButtonUp, x, y);
		} else if (kind < 50) {
			system.pushMouse(OSystem::kEventRButtonDown, x, y);
			system.pushMouse(OSystem::kEventRButtonUp, x, y);
		}
	};
}

} // End of anonymous namespace

// A player jumps to a section and plays on: clicks anywhere must not end the program. The
// game may end on its own terms (Foster dies and the player picks quit on the death screen).
TEST_F(SkyDebuggerTest, PlayGoesOnAfterEachSectionJump) {
	SKIP_WITHOUT_DATA();
	for (const char *section : {"1", "4", "2", "3", "5", "6", "0"}) {
		for (unsigned seed = 1; seed <= 6; seed++) {
			SCOPED_TRACE(std::string("section ") + section + " seed " + std::to_string(seed));
			_debugger.reset();
			_engine.reset();
			_engine.reset(new Sky::SkyEngine(_detector.get(), &_system));
			ASSERT_EQ(_engine->init(*_detector), 0);
			_system.pushKey(27, 27);
			_engine->startGame();
			_debugger.reset(new LineDebugger(_engine.get()));
			EXPECT_EQ(_debugger->run((std::string("section ") + section).c_str()), "");
			const uint32 expected = section[0] == '6' ? 4u : (uint32)(section[0] - '0');
			EXPECT_EQ(_engine->logic()->currentSection(), expected);
			std::mt19937 rng(seed);
			clickAtRandom(_system, rng);
			for (int frame = 0; frame < 1500 && !Sky::SkyEngine::_systemVars.quitGame; frame++)
				_engine->runFrame();
			_system.afterTick = nullptr;
			if (Sky::SkyEngine::_systemVars.quitGame)
				continue;
			// still playing: the logic moves on
			const uint32 before = _system.getMillis();
			for (int frame = 0; frame < 10; frame++)
				_engine->runFrame();
			EXPECT_GT(_system.getMillis(), before);
		}
	}
}
