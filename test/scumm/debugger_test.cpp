// The SCUMM debugger console: each command run as a typed line with its output read back,
// its refusals of bad arguments, the debug channels and the console's sound pause.
#include "common/file.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/music.h"
#include "scumm/resource.h"
#include "scumm/sound.h"

#include "scumm_fixture.h"
#include "support/line_debugger.h"
#include "support/scumm/boxes.h"
#include "support/scumm/costume.h"
#include "support/scumm/image.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace ScummTest {
namespace debugger_test {

using namespace ScummTestData;

// Runs the real ScummDebugger on typed lines: run() comes from LineDebugger, and the small methods
// here open up members that the tests could not otherwise reach.
class Console : public TestSupport::LineDebugger<Scumm::ScummDebugger, Scumm::ScummEngine> {
public:
	explicit Console(Scumm::ScummEngine *vm) : LineDebugger(vm) {}
	// Tells whether a command asked to leave the console. It is separate from run()'s keepOpen
	// answer, so tests of leaving commands check both.
	bool released() const { return _releaseRequested; }
	int framesToOpen() const { return _framesToOpen; }
	// Calls the open and close hooks directly, with no typed line, so that their effect on the
	// sound can be seen by itself.
	void open() { onConsoleOpen(); }
	void shut() { onConsoleClose(); }
};

// A music player that records what it is asked.
class RecordingMusic : public Scumm::MusicEngine {
public:
	// The log is held by reference: the caller's vector must be alive whenever the player is
	// called.
	explicit RecordingMusic(std::vector<std::string> &log) : _log(log) {}
	void setMusicVolume(int) override {}
	void startSound(int sound) override { _log.push_back("start " + std::to_string(sound)); }
	void stopSound(int sound) override { _log.push_back("stop " + std::to_string(sound)); }
	void stopAllSounds() override { _log.push_back("stop all"); }
	// Reports 0 for each sound, so as far as the console can tell nothing is playing.
	int getSoundStatus(int) const override { return 0; }

private:
	std::vector<std::string> &_log;
};

// A typed line and what the console shows for it.
struct Line {
	// Plain pointers that own nothing. A c_str() of a temporary is fine inside the braces of an
	// expectLines call, as the temporary lives until that call returns; it would dangle in a list
	// stored first and used later.
	const char *input;
	const char *output;
};

// Starts a small version 5 game with two rooms, one object and one script, enters room 1 and puts
// a console on it. Each test gets a fresh engine, so it may write to the engine's fields directly
// to set the scene.
class ScummDebuggerTest : public ScummFixture {
protected:
	// Runs the lines in order on the same console. What one line changes is still there for the
	// next, so the order of a list is part of the test.
	void expectLines(const std::vector<Line> &lines) {
		for (const Line &l : lines) {
			SCOPED_TRACE(l.input);
			EXPECT_EQ(run(l.input), l.output);
		}
	}
	void SetUp() override {
		ScummFixture::SetUp();
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addRoom(2, 1, minimalRoom(5, 320, 200));
		// A boot script that stops at once (0xA0), for the restart.
		game.addResource(kScriptResource, 1, 1, scriptBlock("\xA0"));
		game.objects[5] = GlobalObject{1, 0, 1, 0, "thing"};
		CostumeSpec costume;
		// Sixteen palette entries, each colour mapped to itself.
		for (int i = 0; i < 16; i++)
			costume.palette.push_back((uint8_t)i);
		game.addResource(kCostumeResource, 3, 1, costumeBlock(kCostumeBig, costume));
		// Ten costumes make 0 to 9 the accepted numbers, although only costume 3 has data. The
		// actor test relies on 10 being the first one refused.
		game.count[kCostumeResource] = 10;
		game.count[kSoundResource] = 5;
		e = startBuilt(game, "monkey2");
		withoutConsole(e);
		// Many expected messages name room 1 as the current room, and so depend on this scene.
		e->startScene(1);
		// Makes actor 1 the ego. The room command moves that actor along, and the pickup command
		// makes it the owner.
		e->_globalVars[e->VAR_EGO] = 1;
		// A wide console, so that no output line is broken.
		_system->initSize(640, 480, 1);
		console.reset(new Console(e));
	}
	// The console keeps a pointer to the engine, so it has to go before the fixture takes down the
	// rest.
	void TearDown() override {
		console.reset();
		ScummFixture::TearDown();
	}
	// When keepOpen is given, it receives whether the console stays open after the line. Callers
	// preset it to the opposite of what they expect, so a value that was never written shows up.
	std::string run(const char *line, bool *keepOpen = nullptr) { return console->run(line, keepOpen); }

	Scumm::ScummEngine *e = nullptr;
	std::unique_ptr<Console> console;
};



TEST_F(ScummDebuggerTest, LeavingCommandsCloseTheConsole) {
	for (const char *line : {"continue", "exit", "quit"}) {
		bool open = true;
		run(line, &open);
		EXPECT_FALSE(open) << line;
		EXPECT_TRUE(console->released()) << line;
	}
	// The variables: the frame countdown, and the engine's.
	EXPECT_EQ(run("scumm_gameid"), "(byte)scumm_gameid = 1\n");
	EXPECT_EQ(run("scumm_vars[7] 42"), "(int)scumm_vars[7] = 42\n");
	EXPECT_EQ(e->_globalVars[7], 42);
	// With 800 elements the valid indexes are 0 to 799, so 800 is the first one refused.
	EXPECT_EQ(run("scumm_vars[800]"), "scumm_vars[800] is out of range (array is 800 elements big)\n");
	EXPECT_EQ(run("scumm_gamename"), "(string)scumm_gamename = monkey2\n");
	EXPECT_EQ(run("debug_countdown 3"), "(int)debug_countdown = 3\n");
	// The typed value must arrive in the debugger's own countdown as well as in the echoed text.
	EXPECT_EQ(console->framesToOpen(), 3);
	EXPECT_EQ(run("scumm_speed 2"), "bytescumm_speed = 2\n");
	EXPECT_EQ(e->_speedMode, 2);
}

TEST_F(ScummDebuggerTest, HelpListsCommandsAndVariablesIn38Columns) {
	const std::string help = run("help");
	std::istringstream lines(help);
	std::string line, names;
	// Joins the output lines with single spaces and drops the headings. The expected string then
	// fixes the names and their order, but not where the lines break; the width is checked
	// separately for each line.
	while (std::getline(lines, line)) {
		EXPECT_LE(line.size(), 38u) << line;
		if (!line.empty() && line != "Commands are:" && line != "Variables are:")
			names += line + " ";
	}
	EXPECT_EQ(names, "continue exit quit restart actor actors box matrix camera room objects object script scr "
	                 "scripts importres loadgame savegame level debug help show hide imuse "
	                 "debug_countdown scumm_speed scumm_room scumm_roomresource scumm_vars scumm_bits scumm_gamename "
	                 "scumm_exename scumm_gameid ");
	EXPECT_EQ(help.compare(0, 14, "Commands are:\n"), 0);
	EXPECT_NE(help.find("\n\nVariables are:\n"), std::string::npos);
	// No drafts outside Loom.
	EXPECT_EQ(help.find("drafts"), std::string::npos);
	EXPECT_EQ(run("drafts"), "Unknown command or variable\n");
}

// The lines build on each other: SCRIPTS and SMUSH go on, SCRIPTS goes off, the unknown name
// changes nothing, and the last line switches SMUSH off. That is why the mask must be 0
// afterwards. The mixed spellings show that case does not matter in channel names.
TEST_F(ScummDebuggerTest, DebugChannelsAreSwitchedByName) {
	expectLines({{"debug", "No debug flags are enabled\nAvailable Channels: SCRIPTS, OPCODES, IMUSE, RESOURCE, VARS, "
	                       "ACTORS, SOUND, INSANE, SMUSH,\n"},
	             {"debug +scripts", "Enable Track script execution\n"},
	             {"debug +SMUSH", "Enable Track SMUSH\n"},
	             {"debug", "SCRIPTS - Track script execution\nSMUSH - Track SMUSH\n"},
	             {"debug -Scripts", "Disable Track script execution\n"},
	             {"debug +nothing", "Unknown flag. Type 'Debug ?' for syntax\n"},
	             {"debug ?", "Syntax: Debug +CHANNEL, or Debug -CHANNEL\nAvailable Channels: SCRIPTS, OPCODES, IMUSE, "
	                         "RESOURCE, VARS, ACTORS, SOUND, INSANE, SMUSH,\nUnknown flag. Type 'Debug ?' for syntax\n"},
	             // Another first character: the rest names a channel to switch off.
	             {"debug xSMUSH", "Syntax: Debug +CHANNEL, or Debug -CHANNEL\nAvailable Channels: SCRIPTS, OPCODES, IMUSE, "
	                              "RESOURCE, VARS, ACTORS, SOUND, INSANE, SMUSH,\nDisable Track SMUSH\n"}});
	EXPECT_EQ(e->_debugChannelMask, 0u);
	run("debug +scripts");
	EXPECT_EQ(e->_debugChannelMask, (uint32)Scumm::DEBUG_SCRIPTS);
	run("debug +opcodes");
	// Switching the channel must also update the separate flag _traceOpcodes; the mask alone would
	// not be enough.
	EXPECT_TRUE(e->_traceOpcodes) << "the interpreter traces opcodes while the channel is on";
	run("debug -opcodes");
	EXPECT_FALSE(e->_traceOpcodes);
}

TEST_F(ScummDebuggerTest, ChannelLinesPrintWhenSwitchedOnOrAtLevelNine) {
	// gDebugLevel is global and outlives the engine of this test, so it is saved here and put back
	// at the end.
	const int oldLevel = gDebugLevel;
	struct Case {
		uint32 mask;
		int level;
		int channel;
		bool prints;
	};
	// A line prints if its channel's bit is in the mask or the level is at least 9. For example,
	// mask DEBUG_SOUND at level 5 prints nothing for DEBUG_SCRIPTS, as the bit is another
	// channel's and 5 is too low. Levels 8 and 9 with an empty mask test the boundary.
	const Case cases[] = {
	    {0, -1, Scumm::DEBUG_SCRIPTS, false}, {Scumm::DEBUG_SCRIPTS, -1, Scumm::DEBUG_SCRIPTS, true},
	    {Scumm::DEBUG_SOUND, 5, Scumm::DEBUG_SCRIPTS, false}, {0, 8, Scumm::DEBUG_ACTORS, false},
	    {0, 9, Scumm::DEBUG_ACTORS, true}, {0, 9, Scumm::DEBUG_GENERAL, true},
	    {Scumm::DEBUG_SCRIPTS | Scumm::DEBUG_SOUND, -1, Scumm::DEBUG_SOUND, true},
	    // The general channel has no switch.
	    {0xFFFFFFFE, -1, Scumm::DEBUG_GENERAL, false},
	};
	for (const Case &c : cases) {
		e->_debugChannelMask = c.mask;
		gDebugLevel = c.level;
		testing::internal::CaptureStdout();
		// The argument itself contains format codes. They must come out as plain text: if the
		// finished line were used as a format again, %s and %n would read arguments that do not
		// exist.
		Scumm::debugChannel(c.channel, "line %d with %s", 7, "%s%n");
		const std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(out, c.prints ? "line 7 with %s%n\n" : "") << c.mask << " " << c.level;
	}
	gDebugLevel = oldLevel;
	e->_debugChannelMask = 0;
}

TEST_F(ScummDebuggerTest, LevelShowsAndSetsTheDebugLevel) {
	const int oldLevel = gDebugLevel;
	// Starts from debugging switched off, so that the first line has a known answer whatever level
	// the program was started with.
	e->_debugModeOn = 0;
	expectLines({{"level", "Debugging is not enabled at this time\n"},
	             {"level 5", "Debug level set to level 5\n"},
	             {"level", "Debugging is currently set at level 5\n"},
	             {"level -1", "Debugging is now disabled\n"},
	             {"level", "Debugging is not enabled at this time\n"}});
	// Switching off stores -1 rather than 0, so 0 remains usable as a level.
	EXPECT_EQ(gDebugLevel, -1);
	gDebugLevel = oldLevel;
}

TEST_F(ScummDebuggerTest, ShowAndHideSwitchTheInterpretersTraces) {
	// Both "sta" and "stack" are accepted for the stack, but "hexes" is not taken for "hex". A
	// second parameter gets the syntax line.
	expectLines({{"show hex", "Script hex dumping on\n"},
	             {"show stack", "Stack tracing on\n"},
	             {"show", "Syntax: show <parameter>\n"},
	             {"show hex sta", "Syntax: show <parameter>\n"},
	             {"show hexes", "Unknown show parameter 'hexes'\nParameters are 'hex' for hex dumping and 'sta' for stack "
	                            "tracing\n"}});
	// Both flags are on at this point, which gives the hide commands below something to switch
	// off.
	EXPECT_TRUE(e->_hexdumpScripts);
	EXPECT_TRUE(e->_dumpStackTrace);
	expectLines({{"hide hex", "Script hex dumping off\n"},
	             {"hide sta", "Stack tracing off\n"},
	             {"hide", "Syntax: hide <parameter>\n"},
	             {"hide x", "Unknown hide parameter 'x'\nParameters are 'hex' to turn off hex dumping and 'sta' to turn "
	                        "off stack tracing\n"}});
	EXPECT_FALSE(e->_hexdumpScripts);
	EXPECT_FALSE(e->_dumpStackTrace);
}

TEST_F(ScummDebuggerTest, ActorCommands) {
	Scumm::Actor &a = e->_actors[2];
	a._room = 1;
	a._pos = Common::Point(50, 60);
	// Serves as the format string for outOfRange: the %d stays open for the refused number, while
	// the upper bound is already filled in.
	const std::string range = "Actor %d is out of range (range: 1 - " + std::to_string(e->_numActors) + ")\n";
	auto outOfRange = [&](int n) {
		char buf[80];
		snprintf(buf, sizeof(buf), range.c_str(), n);
		return std::string(buf);
	};
	EXPECT_EQ(run("actor"), "Syntax: actor <actornum> <command> <parameter>\n");
	EXPECT_EQ(run("actor 2"), "Syntax: actor <actornum> <command> <parameter>\n");
	EXPECT_EQ(run("actor 0 x 5"), outOfRange(0));
	// The actor count itself is refused, as the last actor has the number one below it.
	EXPECT_EQ(run(("actor " + std::to_string(e->_numActors) + " x 5").c_str()), outOfRange(e->_numActors));
	EXPECT_EQ(run("actor -3 x 5"), outOfRange(-3));

	expectLines({{"actor 2 animvar 4 77", "Actor[2].animVar[4] = 77\n"},
	             {"actor 2 animvar 27 1", "Animation variable 27 is out of range (range: 0 - 26)\n"},
	             {"actor 2 ignoreboxes 1", "Actor[2].ignoreBoxes = 1\n"},
	             {"actor 2 x 120", "Actor[2].x = 120\n"},
	             {"actor 2 y 90", "Actor[2].y = 90\n"},
	             {"actor 2 _elevation 12", "Actor[2]._elevation = 12\n"},
	             {"actor 2 costume 3", "Actor[2].costume = 3\n"},
	             {"actor 2 costume 10", "Costume not changed as 10 exceeds max of 10\n"},
	             {"actor 2 costume -1", "Costume not changed as -1 exceeds max of 10\n"},
	             {"actor 2 fly", "Unknown actor command 'fly'\nUse <ignoreboxes |costume> as command\n"}});
	// Reads the actor's fields directly, to show that the commands changed them and did not just
	// print an answer. Costume 3 also proves that the refused 10 and -1 after it left the costume
	// alone.
	EXPECT_EQ(a.getAnimVar(4), 77);
	EXPECT_TRUE(a._ignoreBoxes);
	EXPECT_EQ(a._pos.x, 120);
	EXPECT_EQ(a._pos.y, 90);
	EXPECT_EQ(a._elevation, 12);
	EXPECT_EQ(a._costume, 3);
	EXPECT_TRUE(e->_fullRedraw);
	// Compares just the 16 characters of the label, so the test does not depend on which name the
	// actor has.
	EXPECT_EQ(run("actor 2 name").compare(0, 16, "Name of actor 2:"), 0);
}

TEST_F(ScummDebuggerTest, TheActorTableListsVisibleActors) {
	Scumm::Actor &a = e->_actors[3];
	a._visible = true;
	a._pos = Common::Point(100, 120);
	a._costume = 4;
	a._facing = 90;
	// The class column shows only the low byte in hexadecimal: 0x1234 is printed as $34.
	e->_objectClasses[3] = 0x1234;
	const std::string rule = "+-----------------------------------------------------+\n";
	const std::string out = run("actors");
	char row[100];
	// Values set above are written out as numbers; the width, box, scale and the like are taken
	// from the actor, so the row does not depend on their defaults.
	snprintf(row, sizeof(row), "| 3| 100| 120|%3d|   0|  4|%3d|%3d|%3d|%3d|%3d| 90|$34|\n", (int)a._width, a._walkbox,
	         a._moving, a._forceClip, a._frame, a._scalex);
	EXPECT_EQ(out, rule + "|# |  x |  y | w |elev|cos|box|mov| zp|frm|scl|dir|cls|\n"
	                      "+--+----+----+---+----+---+---+---+---+---+---+---+---+\n" +
	                   row + rule);
}

TEST_F(ScummDebuggerTest, BoxesArePrintedAndDrawn) {
	// A rectangle from (10,20) to (30,40), both corners included. Its flags, mask and scale differ
	// from each other, so a mix-up in the printed line would show.
	BoxSpec b = rectBox(10, 20, 30, 40);
	b.flags = 0x40;
	b.mask = 2;
	b.scale = 255;
	const std::string data = boxData(kBoxesV5, {rectBox(0, 0, 8, 8), b});
	byte *p = e->res.createResource(Scumm::rtMatrix, 2, (uint32)data.size());
	memcpy(p, data.data(), data.size());
	// Drops the old matrix before createBoxMatrix builds one from the two new boxes, which were
	// put in matrix resource 2.
	e->res.nukeResource(Scumm::rtMatrix, 1);
	e->createBoxMatrix();
	ASSERT_EQ(e->getNumBoxes(), 2);

	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	// Clears the band first, so a pixel of colour 13 can only come from the box command.
	memset(vs.pixels, 0, vs.pitch * vs.h);
	EXPECT_EQ(run("box 1"), "1: [10 x 20] [10 x 40] [30 x 20] [30 x 40], flags=0x40, mask=2, scale=255\n");
	// Filled in colour 13, corners included; nothing outside.
	EXPECT_EQ(*vs.getPixels(10, 20), 13);
	// The far corner belongs to the box: x 30 and y 40 are filled, while x 31 and y 41 below must
	// still be 0.
	EXPECT_EQ(*vs.getPixels(30, 40), 13);
	EXPECT_EQ(*vs.getPixels(20, 30), 13);
	EXPECT_EQ(*vs.getPixels(9, 30), 0);
	EXPECT_EQ(*vs.getPixels(31, 30), 0);
	EXPECT_EQ(*vs.getPixels(20, 41), 0);

	// Each argument is checked by itself, so one bad number does not stop the next from being
	// reported. With two boxes, 2 is the first invalid number.
	EXPECT_EQ(run("box 2 -1"), "2 is not a valid box!\n-1 is not a valid box!\n");
	const std::string all = run("box");
	EXPECT_EQ(all.compare(0, 13, "\nWalk boxes:\n"), 0);
	EXPECT_NE(all.find("0: [0 x 0] [0 x 8] [8 x 0] [8 x 8]"), std::string::npos);

	// Box 0 reaches no other box; box 1 reaches itself.
	EXPECT_EQ(run("matrix"), "Walk matrix:\n0:\n1: [1-1=>1]\n");
}

TEST_F(ScummDebuggerTest, ABoxFarOffTheScreenDrawsNothing) {
	// The four corners lie far outside the screen, but the box covers all of it. Its sides are
	// 60000 long, more than a signed 16-bit number can hold, so widths must not be computed in
	// that type.
	const std::string data = boxData(kBoxesV5, {BoxSpec{-30000, -30000, 30000, -30000, 30000, 30000, -30000, 30000}});
	byte *p = e->res.createResource(Scumm::rtMatrix, 2, (uint32)data.size());
	memcpy(p, data.data(), data.size());
	e->res.nukeResource(Scumm::rtMatrix, 1);
	e->createBoxMatrix();
	const std::string out = run("box 0");
	EXPECT_EQ(out.compare(0, 3, "0: "), 0);
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	// The fill is clipped to the band: its first and its last pixel both get colour 13.
	EXPECT_EQ(*vs.getPixels(0, 0), 13);
	EXPECT_EQ(*vs.getPixels(vs.w - 1, vs.h - 1), 13);
}

TEST_F(ScummDebuggerTest, CameraAndRoom) {
	// The four points have different values, so that swapping two of them would change the printed
	// line.
	e->camera._cur = Common::Point(160, 100);
	e->camera._target = Common::Point(200, 100);
	e->camera._speedSum = Common::Point(3, 4);
	e->camera._previous = Common::Point(150, 99);
	EXPECT_EQ(run("camera"), "Camera: cur (160,100) - dest (200,100) - accel (3,4) -- last (150,99)\n");

	bool open = false;
	EXPECT_EQ(run("room", &open), "Current room: 1 [1] - use 'room <roomnum>' to switch\n");
	EXPECT_TRUE(open);
	// A refused room number leaves the console open; only a successful switch, as below, closes
	// it.
	EXPECT_EQ(run("room 99", &open), "Room 99 is out of range (range: 0 - " + std::to_string(e->_numRooms - 1) + ")\n");
	EXPECT_TRUE(open);
	EXPECT_EQ(run("room 2", &open), "");
	EXPECT_FALSE(open);
	EXPECT_EQ(e->_currentRoom, 2);
	// The ego goes to the new room too. It is actor 1, through the variable set in SetUp.
	EXPECT_EQ(e->_actors[1]._room, 2);
}

TEST_F(ScummDebuggerTest, ObjectCommands) {
	const std::string range = "Object 0 is out of range (range: 1 - " + std::to_string(e->_numGlobalObjects) + ")\n";
	// States are 0 to 255, so 256 is the first one refused. The two failed pickups at the end must
	// leave the object where it is, as the pickup below starts from there.
	expectLines({{"object", "Syntax: object <objectnum> <command> <parameter>\n"},
	             {"object 5", "Syntax: object <objectnum> <command> <parameter>\n"},
	             {"object 0 state 1", range.c_str()},
	             {"object 5 state", "Syntax: object <objectnum> <command> <parameter>\n"},
	             {"object 5 state 256", "State 256 is out of range (range: 0 - 255)\n"},
	             {"object 5 state 3", ""},
	             {"object 5 throw", "Unknown object command 'throw'\nUse <pickup | state> as command\n"},
	             // Not in the room: refused, not taken from a room that does not hold it.
	             {"object 5 pickup", "Object 5 is not in room 1\n"},
	             {"object 5 pickup 2", "Object 5 is not in room 2\n"}});
	EXPECT_EQ(e->getState(5), 3);
	EXPECT_TRUE(e->_bgNeedsRedraw);

	// One already carried goes to the ego.
	e->_inventory[0] = 5;
	// Clears the owner first, so that owner 1 afterwards can only come from the pickup command.
	e->putOwner(5, 0);
	EXPECT_EQ(run("object 5 pickup"), "");
	EXPECT_EQ(e->getOwner(5), 1);

	const std::string list = run("objects");
	EXPECT_EQ(list.compare(0, 24, "Objects in current room\n"), 0);
	EXPECT_NE(list.find("|num |  x |  y |width|height|state|fl|\n"), std::string::npos);
}

TEST_F(ScummDebuggerTest, ScriptCommands) {
	// Fills a slot by hand instead of starting a script, which gives each column of the table a
	// known value. The offset is printed as five hexadecimal digits: 0x1234 becomes 01234.
	e->vm.slot[3].number = 77;
	e->vm.slot[3].codeOffset = 0x1234;
	e->vm.slot[3].status = 2;
	e->vm.slot[3].where = 2;
	e->vm.slot[3].freezeCount = 1;
	const std::string rule = "+-----------------------------------+\n";
	EXPECT_EQ(run("scripts"), rule + "|# | num|offst|sta|typ|fr|rec|fc|cut|\n+--+----+-----+---+---+--+---+--+---+\n" +
	                              "| 3|  77|01234|  2|  2| 0|  0| 1|  0|\n" + rule);

	// A number above the global scripts belongs to a room's local scripts. Room 1 has no such
	// script, so starting it must be refused with a message.
	const std::string local = std::to_string(e->_numGlobalScripts + 5);
	expectLines({{"script", "Syntax: script <scriptnum> <command>\n"},
	             {"scr 77", "Syntax: script <scriptnum> <command>\n"},
	             {"script 77 jump", "Unknown script command 'jump'\nUse <kill/stop | run/start> as command\n"},
	             {"script 77 kill", ""},
	             {"script 0 run", "Script 0 is not in room 1\n"}});
	// Killing script 77 frees its slot, which shows as number 0.
	EXPECT_EQ(e->vm.slot[3].number, 0);
	EXPECT_EQ(run(("script " + local + " start").c_str()), "Script " + local + " is not in room 1\n");
}

TEST_F(ScummDebuggerTest, ImportresReadsAScriptBlockFromAFile) {
	// A tag, a big-endian size and the data. The size counts its own header: 4 + 4 + 4 bytes make
	// 0x0C. The explicit lengths are needed because the strings contain zero bytes.
	const std::string block = std::string("SCRP") + std::string("\0\0\0\x0C", 4) + std::string("\x80\xA0\0\0", 4);
	_game->writeFile("patch.scr", block);
	// Claims 256 bytes, but the file holds the 8 of the header and one more.
	_game->writeFile("short.scr", std::string("SCRP") + std::string("\0\0\x01\0", 4) + "x");
	// Claims 2 bytes, less than its own 8-byte header. Checking only that the size fits within the
	// file would let this one through.
	_game->writeFile("tiny.scr", std::string("SCRP") + std::string("\0\0\0\x02", 4));
	const std::string patch = _game->file("patch.scr");
	const std::string shortFile = _game->file("short.scr");
	expectLines({{"importres", "Syntax: importres <restype> <filename> <resnum>\n"},
	             {"importres scr x", "Syntax: importres <restype> <filename> <resnum>\n"},
	             {"importres costume x 1", "Unknown importres type 'costume'\n"},
	             {"importres scr /nonexistent/file 1", "Could not open file /nonexistent/file\n"},
	             {"importres scr x 100000", ("Script 100000 is out of range (range: 0 - " +
	                                         std::to_string(e->res.num[Scumm::rtScript] - 1) + ")\n").c_str()}});
	EXPECT_EQ(run(("importres scr " + shortFile + " 1").c_str()),
	          "Block size 256 of " + shortFile + " does not fit its 9 bytes\n");
	EXPECT_EQ(run(("importres scr " + _game->file("tiny.scr") + " 1").c_str()),
	          "Block size 2 of " + _game->file("tiny.scr") + " does not fit its 8 bytes\n");
	EXPECT_EQ(run(("importres scrp " + patch + " 1").c_str()), "");
	const byte *p = e->res.address[Scumm::rtScript][1];
	ASSERT_NE(p, nullptr);
	// The whole block is stored, tag and size included.
	EXPECT_EQ(memcmp(p, block.data(), block.size()), 0);
}

TEST_F(ScummDebuggerTest, SaveAndLoadAreRequestedForTheGame) {
	bool open = false;
	EXPECT_EQ(run("loadgame", &open), "Syntax: loadgame <slotnum>\n");
	EXPECT_TRUE(open);
	EXPECT_EQ(run("savegame 3", &open), "Syntax: savegame <slotnum> <name>\n");
	EXPECT_EQ(run("savegame -1 x", &open), "Slot -1 is out of range (range: 0 - 255)\n");
	// None of the refused lines may leave a request behind.
	EXPECT_EQ(e->_pendingSaveLoad, 0);

	// Saving happens when the game runs again: the console stays.
	EXPECT_EQ(run("savegame 3 Docks", &open), "");
	EXPECT_TRUE(open);
	EXPECT_FALSE(console->released());
	// A request of 1 means save and 2 means load. The command only notes the request with its slot
	// and name.
	EXPECT_EQ(e->_pendingSaveLoad, 1);
	EXPECT_EQ(e->_pendingSlot, 3);
	EXPECT_STREQ(e->_pendingSaveName, "Docks");

	// Loading replaces the save still waiting from above, and unlike saving it closes the console.
	EXPECT_EQ(run("loadgame 4", &open), "");
	EXPECT_FALSE(open);
	EXPECT_TRUE(console->released());
	EXPECT_EQ(e->_pendingSaveLoad, 2);
	EXPECT_EQ(e->_pendingSlot, 4);
}

TEST_F(ScummDebuggerTest, ImuseWithoutAndWithAPlayer) {
	// Removes the player and clears the pointers to one, so that the command finds nothing to play
	// on.
	delete e->_musicPlayer;
	e->_musicPlayer = nullptr;
	e->_imusePlayer = nullptr;
	e->_imuseDigitalPlayer = nullptr;
	EXPECT_EQ(run("imuse play 1"), "No iMuse engine is active.\n");

	std::vector<std::string> log;
	e->_musicPlayer = new RecordingMusic(log);
	// Five sounds counting 0, so 1 to 4 can be played and 5 is the first one past the end.
	e->_numSounds = 5;
	// Sounds 1 to 4 already loaded: the test is about which of them is picked.
	for (int i = 1; i < 5; i++)
		e->res.createResource(Scumm::rtSound, i, 4);
	expectLines({{"imuse", "Available iMuse commands:\n  panic - Stop all music tracks\n  play # - Play a music "
	                       "resource\n  stop # - Stop a music resource\n"},
	             {"imuse panic", "AAAIIIEEEEEE!\nShutting down all music tracks\n"},
	             {"imuse play", "Specify a music resource # from 1-255.\n"},
	             {"imuse play 0", "Specify a music resource # from 1-255.\n"},
	             // Past the sound count: refused, not ended in the resource check.
	             {"imuse play 5", "Specify a music resource # from 1-255.\n"},
	             {"imuse play 400", "Specify a music resource # from 1-255.\n"},
	             {"imuse stop", "Specify a music resource # or \"all\".\n"},
	             {"imuse stop 3", "Attempted to stop music 3.\n"},
	             {"imuse stop all", "Shutting down all music tracks.\n"}});
	// Three entries, from panic, "stop 3" and "stop all". The refused play lines must not reach
	// the player.
	EXPECT_EQ(log, (std::vector<std::string>{"stop all", "stop 3", "stop all"}));

	// A random song is one of the sounds there are.
	for (int i = 0; i < 20; i++) {
		// Twenty rounds, as each draw is random. The log is emptied each time, so that it holds at
		// most the start of this round.
		log.clear();
		const std::string out = run("imuse play random");
		EXPECT_EQ(out.compare(0, 26, "Selecting from 5 songs...\n"), 0);
		// A draw need not start a sound; the range is checked only when the console says that one
		// was started.
		if (out.find("Attempted to start music") != std::string::npos) {
			ASSERT_EQ(log.size(), 1u);
			// Skips the six characters of "start ", so "start 3" gives 3.
			const int sound = atoi(log[0].c_str() + 6);
			EXPECT_GE(sound, 1);
			EXPECT_LE(sound, 4);
		}
	}
}

TEST_F(ScummDebuggerTest, TheConsolePausesSoundWhileOpen) {
	Scumm::Sound *sound = e->_soundFrontEnd;
	// Tries both earlier states: closing must restore what was there before, so a sound already
	// paused stays paused.
	for (bool before : {false, true}) {
		sound->_paused = before;
		console->open();
		EXPECT_TRUE(sound->_paused);
		console->shut();
		EXPECT_EQ(sound->_paused, before);
	}
}

TEST_F(ScummDebuggerTest, RestartLeavesTheConsole) {
	// A marker in a script variable: finding 0 there afterwards shows that the restart really
	// cleared the engine's state.
	e->_globalVars[700] = 9;
	bool open = true;
	run("restart", &open);
	EXPECT_FALSE(open);
	EXPECT_TRUE(console->released());
	EXPECT_EQ(e->_globalVars[700], 0);
}

TEST_F(ScummDebuggerTest, TheEgoMustBeMapped) {
	// 0xFF marks a variable the game does not have. The command must stop with an error rather
	// than use it as an index. The death test runs it in a child process, so this engine is not
	// harmed.
	e->VAR_EGO = 0xFF;
	EXPECT_DEATH(run("room 2"), "Illegal access to variable _vm->VAR_EGO");
}

class ScummLoomDrafts : public ScummDebuggerTest {
protected:
	void SetUp() override {
		ScummDebuggerTest::SetUp();
		e->_gameId = Scumm::GID_LOOM;
		// The console from the base SetUp was made while the game was still Monkey Island 2, where
		// drafts is unknown. A new one is made now that the id is Loom's, so that it has the
		// command.
		console.reset(new Console(e));
	}
};

TEST_F(ScummLoomDrafts, DraftsAreListedLearnedAndRepaired) {
	EXPECT_NE(run("help").find("drafts"), std::string::npos);
	// Draft 0 "Opening": notes e, d, c, g (values 2, 1, 0, 4), known.
	e->_globalVars[50] = 2 | (1 << 3) | (0 << 6) | (4 << 9) | 0x2000;
	e->_globalVars[51] = 15162;
	// Spoils the second draft's number, which should be 15676. The list marks it with "!", and
	// "drafts fix" must put it back.
	e->_globalVars[53] = 99;
	const std::string list = run("drafts");
	std::istringstream lines(list);
	std::string first, second;
	std::getline(lines, first);
	std::getline(lines, second);
	EXPECT_EQ(first, "50 Opening       edcg K  15162");
	// Variable 52 is still 0: four times note value 0 gives cccc, and without 0x2000 there is no
	// K.
	EXPECT_EQ(second, "52 Straw to Gold cccc       99 !");

	EXPECT_EQ(run("drafts learn"), "Learned all drafts and notes.\n");
	EXPECT_EQ(e->_globalVars[52] & 0x2000, 0x2000);
	EXPECT_EQ(e->_globalVars[50 + 72], 8);
	EXPECT_EQ(run("drafts fix"),
	          "An attempt has been made to repair\nthe internal drafts data structure.\nContinue on your own risk.\n");
	EXPECT_EQ(e->_globalVars[53], 15676);
	EXPECT_EQ(e->_globalVars[81], 84);
}

// The VARS channel switched on in the console shows the scripts' variable reads and writes
// without a debug level.
TEST_F(ScummDebuggerTest, TheVariablesChannelTracesReadsAndWrites) {
	const int oldLevel = gDebugLevel;
	// With the level at -1 the lines can only come from the channel being switched on.
	gDebugLevel = -1;
	run("debug +vars");
	testing::internal::CaptureStdout();
	e->writeVar(100, 5);
	const int value = e->readVar(100);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(value, 5);
	EXPECT_EQ(out, "writeVar(100, 5)\nreadvar(100)\n");
	run("debug -vars");
	testing::internal::CaptureStdout();
	// The same read again with the channel off: nothing may be printed.
	e->readVar(100);
	out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "");
	gDebugLevel = oldLevel;
}

} // End of namespace debugger_test
} // End of namespace ScummTest
