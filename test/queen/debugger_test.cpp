// The debugger console's commands, run as typed lines, with their output read back.
#include "queen/debugger.h"

#include "gui/console.h"
#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/sound.h"
#include "support/readable_console.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace QueenTest;

namespace {

using TestSupport::ReadableConsole;

// The engine's debugger with its lines run directly and its output kept readable.
class LineDebugger : public Queen::Debugger {
public:
	explicit LineDebugger(Queen::QueenEngine *vm)
	    : Debugger(vm) {
		// The base class has already made a console; it is deleted before its pointer is
		// overwritten. _readable points to the same new object and is kept for mark() and since().
		delete _console;
		_console = _readable = new ReadableConsole();
	}
	// The output of one line, and whether the console would stay open.
	std::string run(const char *line, bool *keepOpen = nullptr) {
		// Taken before the line runs, so the result leaves out the output of earlier lines.
		const int mark = _readable->mark();
		const bool open = executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		return _readable->since(mark);
	}

private:
	ReadableConsole *_readable;
};

class QueenDebugger : public ::testing::Test {
protected:
	// The folder must exist before the engine opens it, and the debugger needs the engine. start()
	// and one loop step bring the game into its first room, so the commands have live bobs, items
	// and a current room to work on.
	void SetUp() override {
		folder.reset(new GameFolder(smallWorldEntries(smallWorld(), "CEM10")));
		harness.reset(new EngineHarness(folder->dir.path()));
		harness->engine->logic()->start();
		harness->engine->mainLoopStep();
		debugger.reset(new LineDebugger(harness->engine));
	}
	void TearDown() override {
		// Goes first because it was built on the harness's engine. The folder is left to the
		// fixture's destructor, after the engine is gone.
		debugger.reset();
		harness.reset();
	}
	Queen::QueenEngine *vm() { return harness->engine; }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
	std::unique_ptr<LineDebugger> debugger;
};

} // End of anonymous namespace

TEST_F(QueenDebugger, Help) {
	EXPECT_EQ("Commands are:\nexit help areas asm bob bobs gs info\nitems room song\n", debugger->run("help"));
}

TEST_F(QueenDebugger, AreasToggle) {
	EXPECT_EQ("Room areas display on\n", debugger->run("areas"));
	// The printed text and the flag are checked together, as a command could report a change
	// without making it.
	EXPECT_EQ(Queen::Debugger::DBG_AREAS, debugger->flags());
	EXPECT_EQ("Room areas display off\n", debugger->run("areas"));
	EXPECT_EQ(0, debugger->flags());
}

TEST_F(QueenDebugger, Bob) {
	const struct {
		const char *line;
		const char *out;
	} cases[] = {
	    {"bob 64 x 10", "Bob 64 is out of range (range: 0 - 64)\n"},
	    {"bob -1 x 10", "Bob -1 is out of range (range: 0 - 64)\n"},
	    {"bob 3", "Usage: bob bobnum command parameter\n"},
	    {"bob 3 x 10", "bob[3].x = 10\n"},
	    {"bob 3 y", "bob[3].y = 0\n"},
	    {"bob 3 frame 44", "bob[3].frameNum = 44\n"},
	    {"bob 3 speed 6", "bob[3].speed = 6\n"},
	    {"bob 3 fly", "Unknown bob command 'fly'\n"},
	};
	// The lines share one debugger and engine, so their effects add up; the slot is read
	// afterwards to show that the values were really stored.
	for (const auto &c : cases)
		EXPECT_EQ(c.out, debugger->run(c.line)) << c.line;
	// A pointer to the live slot, not a snapshot: the toggle further down shows through it.
	const Queen::BobSlot *bob = vm()->graphics()->bob(3);
	EXPECT_EQ(10, bob->x);
	EXPECT_EQ(44, bob->frameNum);
	EXPECT_EQ(6, bob->speed);
	// Saved first, because the command flips the field. The expected text prints the opposite of
	// this value.
	const bool active = bob->active;
	EXPECT_EQ(std::string("bob[3].active = ") + (active ? "0" : "1") + "\n", debugger->run("bob 3 toggle"));
	EXPECT_NE(active, bob->active);
}

TEST_F(QueenDebugger, BobsTable) {
	Queen::BobSlot *bob = vm()->graphics()->bob(0);
	const std::string out = debugger->run("bobs");
	char row[64];
	// The expected row is made from the slot's present values, so the test doesn't depend on where
	// the bob stands.
	snprintf(row, sizeof(row), "|%2d|%3d|%3d|%1d|%3d|%3d|%1d|%1d|%3d|%3d|", 0, bob->x, bob->y, bob->xflip, bob->scale,
	         bob->frameNum, bob->animating, bob->moving, bob->endx, bob->endy);
	EXPECT_EQ(0u, out.find("+--------------------------------+\n|# |  x|  y|f|scl|frm|a|m| ex| ey|\n"
	                       "+--+---+---+-+---+---+-+-+---+---+\n"));
	EXPECT_NE(std::string::npos, out.find(row)) << out;
	EXPECT_NE(std::string::npos, out.rfind("+--------------------------------+\n"));
}

TEST_F(QueenDebugger, GameState) {
	vm()->logic()->gameState(5, 12);
	// With one argument the command only reads; the check below confirms that slot 5 still holds
	// 12.
	EXPECT_EQ("GAMESTATE[5] is 12\n", debugger->run("gs 5"));
	EXPECT_EQ(12, vm()->logic()->gameState(5));
	EXPECT_EQ("GAMESTATE[5] was 12 now 3\n", debugger->run("gs 5 3"));
	EXPECT_EQ(3, vm()->logic()->gameState(5));
	EXPECT_EQ("Usage: gs slotnum value\n", debugger->run("gs"));
	// Slot 211 is the first one past the end, and it is refused even though a value is given.
	EXPECT_EQ("GAMESTATE[211] is out of range (range: 0 - 210)\n", debugger->run("gs 211 1"));
}

TEST_F(QueenDebugger, InfoItemsSong) {
	EXPECT_EQ("Version: CEM10\nAudio compression: 1\n", debugger->run("info"));
	// A negative name marks an item as not enabled. Without one at the start, the loop below could
	// pass with a command that does nothing.
	ASSERT_LT(vm()->logic()->itemData(3)->name, 0);
	EXPECT_EQ("Enabled all inventory items\n", debugger->run("items"));
	// Items are numbered from 1, so the loop includes itemDataCount() itself.
	for (int i = 1; i <= vm()->logic()->itemDataCount(); ++i)
		EXPECT_GT(vm()->logic()->itemData(i)->name, 0) << i;
	EXPECT_EQ("Playing song 3\n", debugger->run("song 3"));
	EXPECT_EQ(3, vm()->sound()->lastOverride());
	EXPECT_EQ("Usage: song songnum\n", debugger->run("song"));
	EXPECT_EQ("Usage: asm smnum\n", debugger->run("asm"));
}

TEST_F(QueenDebugger, RoomSwitchClosesTheConsole) {
	bool open = false;
	EXPECT_EQ("Current room: 1 (ROOMA), use 'room <roomnum>' to switch\n", debugger->run("room", &open));
	EXPECT_TRUE(open);
	EXPECT_EQ("Room 9 is out of range (range: 1 - 3)\n", debugger->run("room 9", &open));
	EXPECT_TRUE(open);
	// A valid switch prints nothing and closes the console, while the query and the refused number
	// leave it open.
	EXPECT_EQ("", debugger->run("room 2", &open));
	EXPECT_FALSE(open);
	// The command only requests the room; the next pass of the main loop enters it.
	vm()->mainLoopStep();
	EXPECT_EQ(2, vm()->logic()->currentRoom());
	// Joe enters by the room's first object (object 4): from its walk-off point, on his
	// way to the object or there
	const Queen::BobSlot *joe = vm()->graphics()->bob(0);
	const Queen::WalkOffData *entry = vm()->logic()->walkOffPointForObject(4);
	const Queen::ObjectData *door = vm()->logic()->objectData(4);
	ASSERT_NE(nullptr, entry);
	EXPECT_TRUE(joe->active);
	// The two points may lie either way round, so the smaller x is the lower limit. With the entry
	// at 200 and the door at 160, for example, 160 to 200 is accepted.
	EXPECT_GE(joe->x, (int16)MIN(entry->x, door->x));
	EXPECT_LE(joe->x, (int16)MAX(entry->x, door->x));
}

TEST_F(QueenDebugger, AFatalErrorOpensTheConsole) {
	// the engine's own debugger: the message goes to the standard output and the
	// console runs (Escape closes it here)
	// the console opens on the message; Escape, held until the console has slid
	// down, closes it
	OSystem::Event escape;
	escape.type = OSystem::kEventKeyDown;
	escape.kbd.keycode = 27;
	escape.kbd.ascii = 27;
	// Queued before the error, since formatErrorMessage() runs the console and returns only once
	// it has closed.
	harness->system.pushEvent(escape);
	testing::internal::CaptureStdout();
	char out[1024];
	vm()->formatErrorMessage("It broke", out);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("It broke"));
	EXPECT_STREQ("It broke", out);
	// An empty queue shows that the console really read the key and did not return without
	// opening.
	EXPECT_TRUE(harness->system.events.empty());
	EXPECT_FALSE(vm()->debugger()->isAttached());
}

TEST_F(QueenDebugger, ExitAndAttach) {
	bool open = true;
	debugger->run("exit", &open);
	// The exit command shows up in two ways: executeLine() reports that the console should close,
	// and the debugger is detached.
	EXPECT_FALSE(open);
	EXPECT_FALSE(debugger->isAttached());
	debugger->attach();
	EXPECT_TRUE(debugger->isAttached());
}
