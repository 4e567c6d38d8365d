// SCUMM script machine: slots, nesting, the frame pass, delays and freezes, variables,
// the value stack, cut-scenes, inline strings, sentences and checked code fetches.
#include "script_fixture.h"

#include <cstdlib>
#include <vector>

namespace ScummTest {
namespace script_test {

using namespace ScummTestData;

// The platform that, after a number of screen updates, sends the quit event.
class QuitAfter : public TestSupport::RecordingSystem {
public:
	// quitAfter has to be set before the engine runs. The test for equality sends the event once,
	// even if more updates follow.
	size_t frames = 0, quitAfter = 4;
	void updateScreen() override {
		RecordingSystem::updateScreen();
		if (++frames == quitAfter) {
			Event quit;
			quit.type = kEventQuit;
			pushEvent(quit);
		}
	}
};

// A string of one zero byte, which is opcode 0x00, o5_stopObjectCode. The length is given because
// a literal "\0" would be taken as an empty string.
std::string stop() {
	return std::string(1, '\0');
}

class ScummScripts : public ScriptFixture {};

TEST_F(ScummScripts, ABuiltGameBootsAndItsScriptsRunOncePerFrameInSlotOrder) {
	// Local 0 (0x4000) of the boot script holds _bootParameter. Scripts 2 and 3 run up to their
	// first breakHere inside the start instructions, so global 110 goes 0, 2, 23 before it is
	// copied to global 101.
	V5Script boot;
	boot.ins("o5_move", {result(100), wordOp(var(0x4000))}) // the boot parameter
	    .ins("o5_startScript", {byteOp(lit(2)), list({})})
	    .ins("o5_startScript", {byteOp(lit(3)), list({})})
	    .ins("o5_move", {result(101), wordOp(var(110))}) // both ran nested, at once
	    .ins("o5_stopObjectCode", {});
	QuitAfter clock;
	// Three frames also keep the check within an int: 23 grows to 2323, 232323 and 23232323. A
	// fourth pass would give 2323232323, more than a 32-bit int can hold.
	clock.quitAfter = 3;
	Scumm::ScummEngine_v5 *e =
	    startV5({{1, boot.code()}, {2, tickingScript(2)}, {3, tickingScript(3)}}, "", "monkey2", &clock);
	ASSERT_NE(e, nullptr);
	e->_bootParameter = 77;
	EXPECT_EQ(e->run(), 0);
	EXPECT_EQ(global(e, 100), 77);
	EXPECT_EQ(global(e, 101), 23);
	// The boot, then one pass for each frame shown: 2 before 3 each time.
	const int passes = (int)clock.frames;
	// One pass multiplies by 10 and adds a digit twice, first 2 and then 3, which together is
	// times 100 plus 23. The reverse slot order would append 32.
	int expected = 23;
	for (int i = 0; i < passes; i++)
		expected = expected * 100 + 23;
	EXPECT_EQ(global(e, 110), expected);
	EXPECT_TRUE(e->isScriptRunning(2));
	EXPECT_FALSE(e->isScriptRunning(1));
}

// The platform that notes the clock at every screen update, and quits after 20 of them.
class FrameStamps : public TestSupport::RecordingSystem {
public:
	std::vector<uint32> stamps;
	void updateScreen() override {
		RecordingSystem::updateScreen();
		// Noted after the base class has handled the update. Differences between neighbouring
		// stamps are the frame lengths that the test checks.
		stamps.push_back(millis);
		if (stamps.size() == 20) {
			Event quit;
			quit.type = kEventQuit;
			pushEvent(quit);
		}
	}
};

TEST_F(ScummScripts, TheBootScriptSetsTheFrameLengthAndQuits) {
	V5Script boot;
	// The script writes variable 19 by number, so the test asserts that VAR_TIMER_NEXT has that
	// index before it runs the game. Four ticks of 15 ms give the 60 ms expected between stamps.
	boot.ins("o5_move", {result(19), wordOp(lit(4))}) // VAR_TIMER_NEXT: four 15 ms ticks a frame
	    .ins("o5_breakHere", {})
	    .ins("o5_breakHere", {})
	    .ins("o5_breakHere", {})
	    .ins("o5_systemOps", {rawByte(3)}) // quit
	    .ins("o5_stopObjectCode", {});
	FrameStamps clock;
	Scumm::ScummEngine_v5 *e = startV5({{1, boot.code()}}, "", "monkey2", &clock);
	ASSERT_NE(e, nullptr);
	ASSERT_EQ(e->VAR_TIMER_NEXT, 19);
	EXPECT_EQ(e->run(), 0);
	// The script's three frames, then the quit: well before the platform's own. The first
	// frame waits for nothing; the others last the ticks the script asked for.
	ASSERT_GE(clock.stamps.size(), 3u);
	// The platform quits only at its twentieth update, so fewer than six stamps show that the
	// script's own quit ended the run.
	EXPECT_LT(clock.stamps.size(), 6u);
	// At least three stamps are asserted above, so this compares at least one pair. The pair 0 and
	// 1 is left out.
	for (size_t i = 2; i < clock.stamps.size(); i++)
		EXPECT_EQ(clock.stamps[i] - clock.stamps[i - 1], 60u) << "frame " << i;
}

TEST_F(ScummScripts, DelaysPauseForTheirTicks) {
	V5Script s;
	// The operand is three bytes, lowest first: 0x2C, 0x01, 0x00 make 0x00012C, which is 300.
	s.ins("o5_delay", {rawByte(0x2C), rawByte(0x01), rawByte(0x00)}) // 300 ticks
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// Brings the delay from 300 to 0, which still counts as waiting. The script resumes only once
	// a further tick takes it below 0.
	e->decreaseScriptDelay(300);
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 0) << "a delay that reaches exactly 0 waits one more count-down";
	e->decreaseScriptDelay(1);
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(ScummScripts, FreezesSkipSlotsUntilUnfrozen) {
	struct Case {
		bool resistant;
		int flag;
		bool frozen;
	};
	// Flag 1 passes over a script started as freeze-resistant, while 0x80 freezes it as well.
	const Case cases[] = {{false, 1, true}, {true, 1, false}, {true, 0x80, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flag);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v5 *e = startV5({{2, tickingScript(2)}});
		ASSERT_NE(e, nullptr);
		e->runScript(2, c.resistant, false, nullptr);
		e->freezeScripts(c.flag);
		e->freezeScripts(c.flag);
		// The script already ran once in runScript, so the global is cleared before each pass. It
		// then reads 2 if the pass ran the script and 0 if it was skipped.
		e->_globalVars[110] = 0;
		e->runAllScripts();
		EXPECT_EQ(global(e, 110), c.frozen ? 0 : 2);
		// Two freezes need two unfreezes.
		e->unfreezeScripts();
		e->_globalVars[110] = 0;
		e->runAllScripts();
		EXPECT_EQ(global(e, 110), c.frozen ? 0 : 2);
		e->unfreezeScripts();
		e->_globalVars[110] = 0;
		e->runAllScripts();
		EXPECT_EQ(global(e, 110), 2);
	}
}

TEST_F(ScummScripts, StartingAndStoppingScripts) {
	// 4 starts 5, which stops 4: 4 is not resumed and 5 ends the turn.
	V5Script four, five, self;
	four.ins("o5_startScript", {byteOp(lit(5)), list({})})
	    .ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	five.ins("o5_stopScript", {byteOp(lit(4))}).ins("o5_move", {result(101), wordOp(lit(1))}).ins("o5_stopObjectCode", {});
	// 6 counts its starts; a plain restart stops the running instance first.
	self.ins("o5_increment", {result(102)}).ins("o5_breakHere", {}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{4, four.code()}, {5, five.code()}, {6, self.code()}});
	ASSERT_NE(e, nullptr);
	// Script 5 runs nested inside 4 and stops it. Global 100 stays 0 because control does not
	// return to the code behind 4's start instruction, and with no script left to resume the
	// current slot becomes 0xFF.
	e->runScript(4, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0);
	EXPECT_EQ(global(e, 101), 1);
	EXPECT_EQ(e->_runningScriptSlot, 0xFF);
	EXPECT_FALSE(e->isScriptInUse(4));

	// The third argument decides about a running instance: false replaces it, true starts another
	// beside it. That gives one live copy after two plain starts and two after the recursive one,
	// while global 102 counts all three starts.
	e->runScript(6, false, false, nullptr);
	e->runScript(6, false, false, nullptr);
	int live = 0;
	for (int i = 0; i < Scumm::NUM_SCRIPT_SLOT; i++)
		live += e->vm.slot[i].number == 6 && e->vm.slot[i].status != Scumm::kScriptDead;
	EXPECT_EQ(live, 1);
	e->runScript(6, false, true, nullptr);
	live = 0;
	for (int i = 0; i < Scumm::NUM_SCRIPT_SLOT; i++)
		live += e->vm.slot[i].number == 6 && e->vm.slot[i].status != Scumm::kScriptDead;
	EXPECT_EQ(live, 2);
	EXPECT_EQ(global(e, 102), 3);
}

TEST_F(ScummScripts, AScriptStartedDuringThePassRunsOnceThatFrame) {
	V5Script starter, late;
	// Script 3 is left waiting at its breakHere. Starting it again without the recursive flag
	// replaces that instance, and the new one counts once at its start, so the global goes 1, 2,
	// 3.
	starter.label("loop")
	    .ins("o5_startScript", {byteOp(lit(3)), list({})})
	    .ins("o5_breakHere", {})
	    .ins("o5_jumpRelative", {jump("loop")});
	late.ins("o5_increment", {result(100)}).ins("o5_breakHere", {}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, starter.code()}, {3, late.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 1);
	// Each pass restarts 3 in a higher slot; it must run only from that start.
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 2);
	e->runAllScripts();
	EXPECT_EQ(global(e, 100), 3);
}

TEST_F(ScummScripts, AMovedScriptGoesOnAtTheSameOffset) {
	V5Script s;
	s.ins("o5_move", {result(100), wordOp(lit(1))})
	    .ins("o5_breakHere", {})
	    .ins("o5_move", {result(101), wordOp(lit(2))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// The resource manager moves the block: a copy elsewhere, the old memory freed.
	byte *old = e->res.address[Scumm::rtScript][2];
	const uint32 size = Scumm::ResourceManager::blockSize(old);
	// The stored address lies 4 bytes inside its allocation, and 2 more bytes follow the block:
	// hence size + 6, the source old - 4 and the new address copy + 4. calloc matches the free
	// used on such blocks.
	byte *copy = (byte *)calloc(size + 6, 1);
	memcpy(copy, old - 4, size + 6);
	e->res.address[Scumm::rtScript][2] = copy + 4;
	free(old - 4);
	// The script has to resume from its saved offset applied to the new address. A pointer kept
	// from before the move would read freed memory.
	e->runAllScripts();
	EXPECT_EQ(global(e, 101), 2);
}

TEST_F(ScummScripts, LocalScriptsEntryAndExitCode) {
	V5Script local, entry, exitCode_;
	local.ins("o5_move", {result(100), wordOp(var(0x4001))}).ins("o5_stopObjectCode", {});
	entry.ins("o5_move", {result(101), wordOp(lit(5))}).ins("o5_stopObjectCode", {});
	exitCode_.ins("o5_move", {result(102), wordOp(lit(6))}).ins("o5_stopObjectCode", {});
	V5Script entryScript;
	entryScript.ins("o5_increment", {result(103)}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5(
	    {{7, entryScript.code()}},
	    localScriptV5(200, local.code()) + entryCode(entry.code()) + exitCode(exitCode_.code()));
	ASSERT_NE(e, nullptr);
	// Both variables name the same script, so entering the room once raises global 103 to 2. The
	// room's own entry code runs as well and sets global 101.
	e->_globalVars[e->VAR_ENTRY_SCRIPT] = 7;
	e->_globalVars[e->VAR_ENTRY_SCRIPT2] = 7;
	e->startScene(1);
	EXPECT_EQ(global(e, 101), 5);
	EXPECT_EQ(global(e, 103), 2);
	// The array has the full argument count, with the rest zero. Entry 1 becomes local 1 (0x4001),
	// which the local script copies to global 100.
	int args[Scumm::NUM_SCRIPT_ARGS] = {0, 42};
	e->runScript(200, false, false, args);
	EXPECT_EQ(global(e, 100), 42);
	// Leaving room 1 runs its exit code. Its local scripts go with it, so number 200, which ran a
	// moment ago, is now an error.
	e->startScene(2);
	EXPECT_EQ(global(e, 102), 6);
	EXPECT_DEATH(e->runScript(200, false, false, nullptr), "Local script 200 is not in room 2");
	EXPECT_DEATH(e->runScript(200 + 2000, false, false, nullptr), "Local script 2200 is not in room 2");
}

TEST_F(ScummScripts, ObjectCodeFindsItsVerb) {
	V5Script look, any;
	look.ins("o5_move", {result(100), wordOp(var(0x4000))}).ins("o5_stopObjectCode", {});
	any.ins("o5_move", {result(101), wordOp(lit(9))}).ins("o5_stopObjectCode", {});
	V5Script start;
	// Verb 3 has its own entry and gets 11 as local 0. Verb 8 has none, so the entry for 0xFF
	// answers for it and sets global 101.
	start.ins("o5_startObject", {wordOp(lit(40)), byteOp(lit(3)), list({lit(11)})})
	    .ins("o5_startObject", {wordOp(lit(40)), byteOp(lit(8)), list({})})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, start.code()}}, objectCodeV5(40, {{3, look.code()}, {0xFF, any.code()}}));
	ASSERT_NE(e, nullptr);
	e->startScene(1);
	// Registers the object by hand in slot 1, pointing at the OBCD block found in the loaded room.
	// The room must be loaded first, since the offset is searched for in its resource.
	placeRoomObject(e, 1, 40, offsetInRoom(e, "OBCD"));
	EXPECT_NE(e->getVerbEntrypoint(40, 3), 0);
	EXPECT_EQ(e->getVerbEntrypoint(41, 3), 0);
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 11);
	EXPECT_EQ(global(e, 101), 9);
}

TEST_F(ScummScripts, AVerbTableWithoutItsEndIsBounded) {
	// A VERB block of entries with no closing 0 verb, at the end of the room.
	const std::string table = u8(4) + le16(100) + u8(5) + le16(100);
	// Both the object block and the verb table are last in their containers, so a search that went
	// on past the table would leave the room's data.
	const std::string obcd = block("OBCD", block("CDHD", le16(40)) + block("VERB", table));
	Scumm::ScummEngine_v5 *e = startV5({}, obcd);
	ASSERT_NE(e, nullptr);
	e->startScene(1);
	placeRoomObject(e, 1, 40, offsetInRoom(e, "OBCD"));
	// Verb 9 matches neither entry, so the search has to pass both and stop at the block's end.
	// The answer 0 means that there is no code for the verb.
	EXPECT_EQ(e->getVerbEntrypoint(40, 9), 0);
}

TEST_F(ScummScripts, SmallHeaderVerbTablesGiveTheirOffsets) {
	for (bool oldBundle : {false, true}) {
		SCOPED_TRACE(oldBundle);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v5 *e = oldEngine("indy3", oldBundle);
		const std::string obcd = objectCodeSmall(40, {{2, "ab"}, {7, "cd"}}, oldBundle);
		byte *p = e->res.createResource(Scumm::rtInventory, 1, (uint32)obcd.size());
		memcpy(p, obcd.data(), obcd.size());
		// Object 40 is made an inventory item: slot 1 names it and its owner is 1, so its code is
		// taken from inventory resource 1 without a room.
		e->_inventory[1] = 40;
		e->_objectOwners[40] = 1;
		// The two starts differ by the 2 bytes between a 4-byte and a 6-byte block header. The
		// table itself takes 7 bytes: two entries of one verb byte and a 16-bit offset, then the
		// closing 0. Verb 2's code follows at + 7, and verb 7's behind the two bytes "ab" at + 9.
		const int tableStart = oldBundle ? 17 : 19;
		EXPECT_EQ(e->getVerbEntrypoint(40, 2), tableStart + 7);
		EXPECT_EQ(e->getVerbEntrypoint(40, 7), tableStart + 9);
		EXPECT_EQ(e->getVerbEntrypoint(40, 3), 0);
	}
}

TEST_F(ScummScripts, VariablesOfEachForm) {
	Scumm::ScummEngine_v5 *e = startV5({{2, stop()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	e->_runningScriptSlot = 1; // a current slot for the locals
	struct Case {
		uint var;
		int value;
		int readBack;
	};
	// The top bits choose the kind: none for a global, 0x4000 for a local, 0x8000 for a bit. A bit
	// keeps only whether the value was zero, so writing 2 reads back as 1.
	const Case cases[] = {
	    {100, -5, -5},
	    {0x4000 | 3, 9, 9},
	    {0x4000 | 20, 4, 4},
	    {0x8000 | 77, 2, 1},
	    {0x8000 | 78, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.var);
		e->writeVar(c.var, c.value);
		EXPECT_EQ(e->readVar(c.var), c.readBack);
	}
	EXPECT_EQ(e->vm.localvar[1][3], 9);
	// Bit 77 is stored in byte 9 (77 >> 3) at position 5 (77 & 7).
	EXPECT_EQ((e->_bitVars[77 >> 3] >> (77 & 7)) & 1, 1);

	// The bits of a global in old bundles: bit (v & 15) of global (v >> 4) & 255.
	e->_gameFeatures |= Scumm::GF_OLD_BUNDLE;
	// Names bit 5 of global 120, so that global becomes 1 << 5 = 32. The flag is cleared again
	// afterwards because the later checks need the separate bit array.
	e->writeVar(0x8000 | (120 << 4) | 5, 1);
	EXPECT_EQ(global(e, 120), 32);
	EXPECT_EQ(e->readVar(0x8000 | (120 << 4) | 5), 1);
	e->_gameFeatures &= ~Scumm::GF_OLD_BUNDLE;

	// Few locals: only the low 4 bits count.
	e->_gameFeatures |= Scumm::GF_SHORT_LOCAL_INDEX;
	// 0x13 & 15 is 3, the local that received 9 in the table above.
	EXPECT_EQ(e->readVar(0x4000 | 0x13), 9);
	e->_gameFeatures &= ~Scumm::GF_SHORT_LOCAL_INDEX;

	// Locals run from 0 to 20 here, so 21 is the first bad index; 800 and 2048 below are likewise
	// one past the end. The message is a regular expression, which is why its parentheses are
	// escaped.
	EXPECT_DEATH(e->readVar(0x4000 | 21), "Local variable 21 out of range\\(r\\)");
	EXPECT_DEATH(e->writeVar(0x4000 | 21, 0), "Local variable 21 out of range\\(w\\)");
	EXPECT_DEATH(e->readVar(800), "Variable 800 out of range\\(r\\)");
	EXPECT_DEATH(e->writeVar(0x8000 | 2048, 1), "Bit variable 2048 out of range\\(w\\)");
	// 0x1000 sets a high bit that belongs to none of the variable kinds.
	EXPECT_DEATH(e->readVar(0x1000), "Illegal varbits \\(r\\)");
	EXPECT_DEATH(e->writeVar(0x1000, 0), "Illegal varbits \\(w\\)");
	// With this version number local 25 is valid, though 21 was refused above. The field is put
	// back to 0 afterwards.
	e->_heversion = 80;
	e->writeVar(0x4000 | 25, 3);
	EXPECT_EQ(e->readVar(0x4000 | 25), 3);
	e->_heversion = 0;
}

TEST_F(ScummScripts, IndexedVariablesAddTheirIndex) {
	// readVar(0x2000 + 10) then 0x2003: global 10 + value of global 3; then 0x0007: global 17.
	V5Script a;
	// The raw word after an instruction is the index of its variable operand, not a new opcode.
	// With global 120 = 3 the first move reads global 110 + 3 = 113. The second has the plain
	// index 7 and reads 117. The last writes to 130 + 3 = 133.
	a.ins("o5_move", {result(100), wordOp(var(0x2000 | 110))})
	    .raw(le16(0x2000 | 120))
	    .ins("o5_move", {result(101), wordOp(var(0x2000 | 110))})
	    .raw(le16(7))
	    .ins("o5_move", {result(Indexed{130, 120, true}), wordOp(lit(55))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, a.code()}});
	ASSERT_NE(e, nullptr);
	e->_globalVars[120] = 3;
	e->_globalVars[113] = 31;
	e->_globalVars[117] = 71;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 31);
	EXPECT_EQ(global(e, 101), 71);
	EXPECT_EQ(global(e, 133), 55);
}

TEST_F(ScummScripts, SubtitlesAndTextSpeedFollowTheSettings) {
	Scumm::ScummEngine_v5 *e = startV5({{2, stop()}});
	ASSERT_NE(e, nullptr);
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	ASSERT_NE(e->VAR_HIDE_SUBTITLES, 0xFF);
	const uint hide = e->VAR_HIDE_SUBTITLES;
	// The variable is the setting turned round: subtitles on reads as 0, and writing 1 switches
	// the setting off.
	cm.setBool("subtitles", true);
	EXPECT_EQ(e->readVar(hide), 0);
	// A current slot with a script number other than 1, since writes to a subtitle variable can
	// depend on which script makes them.
	e->_runningScriptSlot = 1;
	e->vm.slot[1].number = 5;
	e->writeVar(hide, 1);
	EXPECT_FALSE(cm.getBool("subtitles"));
	EXPECT_EQ(e->readVar(hide), 1);

	set("talkspeed", "5");
	// The player's setting wins over the script's value: 9 is written, but the 5 from the settings
	// is stored.
	e->writeVar(e->VAR_CHARINC, 9);
	EXPECT_EQ(global(e, e->VAR_CHARINC), 5);
	set("talkspeed", "12");
	e->writeVar(e->VAR_CHARINC, 9);
	EXPECT_EQ(global(e, e->VAR_CHARINC), 5) << "a setting outside 0..9 keeps the old value";
}

TEST_F(ScummScripts, TheBootScriptCannotTurnSubtitlesOn) {
	// Below HE 7.4 the boot script's write of the subtitle variable is ignored.
	Scumm::ScummEngine_v5 *e = startV5({{1, stop()}});
	ASSERT_NE(e, nullptr);
	// The index is assigned by hand so that reads and writes of variable 150 are treated as the
	// subtitle variable.
	e->VAR_SHOW_SUBTITLES = 150;
	Common::ConfigManager::instance().setBool("subtitles", false);
	e->runScript(1, false, false, nullptr);
	// The boot script has already ended, so slot 1 is made current by hand. Changing only its
	// number from 1 to 2 then turns the ignored write into one that counts.
	e->_runningScriptSlot = 1;
	e->vm.slot[1].number = 1;
	e->writeVar(150, 1);
	EXPECT_FALSE(Common::ConfigManager::instance().getBool("subtitles"));
	e->vm.slot[1].number = 2;
	e->writeVar(150, 1);
	EXPECT_TRUE(Common::ConfigManager::instance().getBool("subtitles"));
	EXPECT_EQ(e->readVar(150), 1);
}

TEST_F(ScummScripts, TheValueStack) {
	Scumm::ScummEngine_v5 *e = startV5({});
	ASSERT_NE(e, nullptr);
	e->push(3);
	e->push(-4);
	EXPECT_EQ(e->pop(), -4);
	EXPECT_EQ(e->pop(), 3);
	// The error names the handler and the number of the current opcode, so one is set for the
	// message to be predictable. Both pushed values are gone by now, and the pop finds the stack
	// empty.
	e->_opcode = 0xAC;
	EXPECT_DEATH(e->pop(), "No items on stack to pop\\(\\) for o5_expression \\(0xAC\\)");
}

// A cut-scene whose override skips a wait loop; the start and end scripts note their argument.
struct CutsceneGame {
	std::map<int, std::string> scripts;
	CutsceneGame() {
		V5Script main, startScript, endScript;
		// beginOverride with 1 records the place of the jump behind it and steps over that jump,
		// so normal play enters the endless wait loop. Only a skip resumes at the jump, which
		// leads to "skipped". There the script copies the override variable, closes the override
		// with 0 and ends the cut-scene.
		main.ins("o5_cutscene", {list({lit(7)})})
		    .ins("o5_beginOverride", {rawByte(1)})
		    .ins("o5_jumpRelative", {jump("skipped")})
		    .label("wait")
		    .ins("o5_breakHere", {})
		    .ins("o5_jumpRelative", {jump("wait")})
		    .label("skipped")
		    .ins("o5_move", {result(130), wordOp(var(5))}) // VAR_OVERRIDE
		    .ins("o5_beginOverride", {rawByte(0)})
		    .ins("o5_endCutscene", {})
		    .ins("o5_stopObjectCode", {});
		// Each of the two scripts copies local 0, where the cut-scene passes the 7 from its own
		// argument list.
		startScript.ins("o5_move", {result(131), wordOp(var(0x4000))}).ins("o5_stopObjectCode", {});
		endScript.ins("o5_move", {result(132), wordOp(var(0x4000))}).ins("o5_stopObjectCode", {});
		scripts = {{2, main.code()}, {3, startScript.code()}, {4, endScript.code()}};
	}
};

TEST_F(ScummScripts, SkippingACutsceneResumesBehindItsOverride) {
	Scumm::ScummEngine_v5 *e = startV5(CutsceneGame().scripts);
	ASSERT_NE(e, nullptr);
	e->_globalVars[e->VAR_CUTSCENE_START_SCRIPT] = 3;
	e->_globalVars[e->VAR_CUTSCENE_END_SCRIPT] = 4;
	// Sets the skip key to 27, the code pushed as a key event further down.
	e->_globalVars[e->VAR_CUTSCENEEXIT_KEY] = 27;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 131), 7);
	// Two passes keep the script in its wait loop; without a skip it would stay there.
	e->runAllScripts();
	e->runAllScripts();
	EXPECT_TRUE(e->isScriptRunning(2));
	EXPECT_EQ(global(e, 130), 0);

	// The skip key, as the player presses it.
	_system->pushKey(27, 27);
	e->pollInputEvents();
	// The key reaches the cut-scene code through ordinary input handling. That sets VAR_OVERRIDE
	// and moves the script's position, but the script itself runs only in the next pass.
	e->processKeyboardInput(false);
	EXPECT_EQ(global(e, e->VAR_OVERRIDE), 1);
	e->runAllScripts();
	EXPECT_EQ(global(e, 130), 1);
	EXPECT_EQ(global(e, 132), 7);
	EXPECT_EQ(e->vm.cutSceneStackPointer, 0);
	EXPECT_FALSE(e->isScriptRunning(2));
}

TEST_F(ScummScripts, CutsceneFaultsChangeNothing) {
	Scumm::ScummEngine_v5 *e = startV5(CutsceneGame().scripts);
	ASSERT_NE(e, nullptr);
	// An end without a begin keeps level 0.
	e->endCutscene();
	EXPECT_EQ(e->vm.cutSceneStackPointer, 0);
	// Without an override point a skip does nothing.
	e->abortCutscene();
	EXPECT_EQ(global(e, e->VAR_OVERRIDE), 0);
}

TEST_F(ScummScripts, AnOverrideSlotTakenByAnotherScriptIsNotRevived) {
	std::map<int, std::string> scripts = CutsceneGame().scripts;
	scripts[6] = tickingScript(6);
	Scumm::ScummEngine_v5 *e = startV5(scripts);
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// For level 1 the cut-scene remembers a slot, not a script number, so a different script may
	// occupy that slot later.
	const int slot = e->vm.cutSceneScript[1];
	ASSERT_GT(slot, 0);
	// Cleared by hand because stopScript refuses a script whose override is still active, as
	// CutsceneAndStopErrors shows.
	e->vm.slot[slot].cutsceneOverride = 0;
	e->stopScript(2);
	e->runScript(6, false, false, nullptr);
	// The test means something only if script 6 received the very slot that script 2 gave up.
	ASSERT_EQ(e->vm.slot[slot].number, 6);
	const uint32 offset = e->vm.slot[slot].codeOffset;
	// The skip must notice that the slot has changed hands. Both the new script's offset and
	// VAR_OVERRIDE stay as they were.
	e->abortCutscene();
	EXPECT_EQ(e->vm.slot[slot].codeOffset, offset);
	EXPECT_EQ(global(e, e->VAR_OVERRIDE), 0);
}

TEST_F(ScummScripts, CutsceneAndStopErrors) {
	V5Script deep, active;
	// Opens a cut-scene and then starts itself again without ending it, so each nested run adds a
	// level until the stack is full.
	deep.ins("o5_cutscene", {list({})}).insOp(0x4A, {byteOp(lit(2)), list({})}); // recursive
	active.ins("o5_cutscene", {list({})}).ins("o5_breakHere", {}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{2, deep.code()}, {3, active.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, true, nullptr), "Cutscene stack overflow");
	e->runScript(3, false, false, nullptr);
	EXPECT_DEATH(e->stopScript(3), "Script 3 stopped with active cutscene/override");
}

TEST_F(ScummScripts, SlotAndNestingLimits) {
	V5Script wait;
	wait.ins("o5_breakHere", {}).ins("o5_stopObjectCode", {});
	V5Script recurse;
	recurse.insOp(0x4A, {byteOp(lit(3)), list({})}).ins("o5_stopObjectCode", {}); // recursive start of itself
	Scumm::ScummEngine_v5 *e = startV5({{2, wait.code()}, {3, recurse.code()}});
	ASSERT_NE(e, nullptr);
	// The death test runs in a child process, so the nested starts take no slots here and the loop
	// below begins with an empty table.
	EXPECT_DEATH(e->runScript(3, false, true, nullptr), "Too many nested scripts");
	// Each copy waits at its breakHere and keeps its slot. The message speaks of 80, but 79
	// running copies already leave none for the next start.
	for (int i = 0; i < 79; i++)
		e->runScript(2, false, true, nullptr);
	EXPECT_DEATH(e->runScript(2, false, true, nullptr), "Too many scripts running, 80 max");
}

TEST_F(ScummScripts, BadCodeStopsWithTheScriptAndOffset) {
	struct Case {
		const char *name;
		std::string code;
		const char *message;
	};
	V5Script offEnd, badJump, backJump, runaway;
	offEnd.ins("o5_move", {result(100), wordOp(lit(1))}); // no end
	// Jump distances are signed 16-bit: 0x4000 goes 16384 bytes forward, 0x8000 goes 32768 back.
	// Both land outside this short script.
	badJump.ins("o5_jumpRelative", {rawWord(0x4000)});
	backJump.ins("o5_jumpRelative", {rawWord(0x8000)});
	runaway.label("x").ins("o5_jumpRelative", {jump("x")});
	// 0x1A is followed by only the first of the two bytes that name the result variable.
	std::string truncated = std::string(1, (char)0x1A) + std::string(1, (char)100); // o5_move cut in its operand
	const Case cases[] = {
	    {"runs off its end", offEnd.code(), "Script 2 reads past its code at offset 0x"},
	    {"jumps past its end", badJump.code(), "Script 2 reads past its code at offset 0x"},
	    {"jumps before its start", backJump.code(), "Script 2 reads past its code at offset 0x"},
	    {"ends inside an operand", truncated, "Script 2 reads past its code at offset 0x"},
	    {"never yields", runaway.code(), "Script 2 at offset 0x8 ran 10000000 opcodes without a break"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		_game.reset(new TestSupport::TempDir());
		// A new engine in a new folder for each case, as startV5 writes the game with that case's
		// script. The runaway script reports offset 0x8 because its code starts behind an 8-byte
		// block header.
		Scumm::ScummEngine_v5 *e = startV5({{2, c.code}});
		ASSERT_NE(e, nullptr);
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummScripts, InlineStrings) {
	V5Script s;
	// Lengths are given because the data holds zero bytes. In the first string 0xFF 0x04 takes the
	// next two bytes as its operand, so the zero in 0x05 0x00 does not end it: the length is 6 and
	// the last zero is the end. The 12 for "longer text" counts its own closing zero.
	s.raw(std::string("\x41\xFF\x04\x05\x00\x42\x00", 7)).raw(std::string("longer text", 12)).raw(stop());
	Scumm::ScummEngine_v5 *e = startV5({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	// The script made current by hand, at its first byte.
	e->_runningScriptSlot = 1;
	e->vm.slot[1].status = Scumm::kScriptRunning;
	e->vm.slot[1].number = 2;
	e->vm.slot[1].where = Scumm::kWhereGlobal;
	e->vm.slot[1].codeOffset = 8;
	// The base address must be found before the position is restored, since the code pointer is
	// the base plus codeOffset. The 8 skips the block header.
	e->getScriptBaseAddress();
	e->restoreScriptPosition();
	// Measuring does not move the code pointer: the copy that follows still reads the same string.
	EXPECT_EQ(e->resourceStringLength(nullptr), 6);
	byte buf[16];
	e->copyScriptString(buf, sizeof(buf));
	EXPECT_EQ(memcmp(buf, "\x41\xFF\x04\x05\x00\x42\x00", 7), 0);
	// A string longer than the buffer is cut; the code pointer passes all of it.
	byte small[6];
	e->copyScriptString(small, sizeof(small));
	EXPECT_EQ(std::string((const char *)small), "long");
	// This zero is the stop byte behind the second string, so the copy passed over the whole text
	// although only "long" was kept.
	EXPECT_EQ(e->fetchScriptByte(), 0);

	// A string that runs off the code's end.
	V5Script open;
	open.raw("abc");
	_game.reset(new TestSupport::TempDir());
	e = startV5({{3, open.code()}});
	ASSERT_NE(e, nullptr);
	// The second engine knows nothing of the first one's slots, so a current script is set up
	// again, this time over text with no closing zero.
	e->_runningScriptSlot = 1;
	e->vm.slot[1].status = Scumm::kScriptRunning;
	e->vm.slot[1].number = 3;
	e->vm.slot[1].where = Scumm::kWhereGlobal;
	e->vm.slot[1].codeOffset = 8;
	e->getScriptBaseAddress();
	e->restoreScriptPosition();
	EXPECT_DEATH(e->resourceStringLength(nullptr), "Script 3 reads past its code");
}

TEST_F(ScummScripts, SentencesQueueAndRunTheSentenceScript) {
	V5Script sentence;
	sentence.ins("o5_move", {result(100), wordOp(var(0x4000))})
	    .ins("o5_move", {result(101), wordOp(var(0x4001))})
	    .ins("o5_move", {result(102), wordOp(var(0x4002))})
	    .ins("o5_increment", {result(103)})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{9, sentence.code()}});
	ASSERT_NE(e, nullptr);
	e->_globalVars[e->VAR_SENTENCE_SCRIPT] = 9;
	// Queues verbs 10 to 16 for a queue of six. Verb 16 finds no room, so the newest entry kept is
	// verb 15, and that one runs first.
	for (int i = 0; i < 7; i++)
		e->doSentence(10 + i, 40, 0);
	EXPECT_EQ(e->_sentenceNum, Scumm::NUM_SENTENCE) << "the seventh is dropped";
	e->runPendingSentenceScript();
	EXPECT_EQ(global(e, 100), 15);
	EXPECT_EQ(global(e, 101), 40);
	EXPECT_EQ(global(e, 102), 0);
	// A frozen newest sentence waits.
	e->_sentence[e->_sentenceNum - 1].freezeCount = 1;
	e->runPendingSentenceScript();
	EXPECT_EQ(global(e, 103), 1);
	// A sentence of an object with itself is dropped.
	e->_sentenceNum = 0;
	e->doSentence(3, 40, 40);
	e->runPendingSentenceScript();
	EXPECT_EQ(global(e, 103), 1);
	EXPECT_EQ(e->_sentenceNum, 0);
}

TEST_F(ScummScripts, TheInputAndInventoryScriptsGetTheirArguments) {
	V5Script input;
	input.ins("o5_move", {result(100), wordOp(var(0x4000))})
	    .ins("o5_move", {result(101), wordOp(var(0x4001))})
	    .ins("o5_move", {result(102), wordOp(var(0x4002))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = startV5({{9, input.code()}});
	ASSERT_NE(e, nullptr);
	e->_globalVars[e->VAR_VERB_SCRIPT] = 9;
	// The three arguments arrive as locals 0, 1 and 2 in the order given.
	e->runInputScript(1, 33, 2);
	EXPECT_EQ(global(e, 100), 1);
	EXPECT_EQ(global(e, 101), 33);
	EXPECT_EQ(global(e, 102), 2);
	// The same script now serves as the inventory script. Global 101 held 33 from the first call,
	// so its 0 shows that an argument not supplied arrives as zero.
	e->_globalVars[e->VAR_INVENTORY_SCRIPT] = 9;
	e->runInventoryScript(4);
	EXPECT_EQ(global(e, 100), 4);
	EXPECT_EQ(global(e, 101), 0);
}

TEST_F(ScummScripts, OpcodeNamesOfEveryVersionClass) {
	for (const char *gameid : {"indy3", "monkey"}) {
		SCOPED_TRACE(gameid);
		_game.reset(new TestSupport::TempDir());
		// Indy3 gets the old-bundle form and monkey the small-header form; both must give the same
		// names for these opcodes. The high numbers include operand bits: 0x81 is o5_putActor with
		// bit 0x80 set.
		Scumm::ScummEngine_v5 *e = oldEngine(gameid, std::string(gameid) == "indy3");
		EXPECT_STREQ(e->getOpcodeDesc(0x00), "o5_stopObjectCode");
		EXPECT_STREQ(e->getOpcodeDesc(0x80), "o5_breakHere");
		EXPECT_STREQ(e->getOpcodeDesc(0xAC), "o5_expression");
		EXPECT_STREQ(e->getOpcodeDesc(0x81), "o5_putActor");
		EXPECT_STREQ(e->getOpcodeDesc(0xFF), "o5_drawBox");
	}
	Scumm::ScummEngine_v5 *e = startV5({});
	ASSERT_NE(e, nullptr);
	// These two names are checked on the version 5 engine only.
	EXPECT_STREQ(e->getOpcodeDesc(0xD8), "o5_printEgo");
	EXPECT_STREQ(e->getOpcodeDesc(0x4C), "o5_soundKludge");
}

} // End of namespace script_test
} // End of namespace ScummTest
