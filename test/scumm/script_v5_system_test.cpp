// SCUMM versions 3 to 5: the sound, save/load, variable-file and system opcodes.
#include "common/savefile.h"

#include "script_fixture.h"

#include <string>

namespace ScummTest {
namespace script_v5_system_test {

using namespace ScummTestData;

// Each test runs a script that uses the sound, save, variable-file or system opcodes, then checks
// the result globals or the engine's flags. The fixture adds nothing of its own: a test either
// builds a version 5 game with startV5 or puts its script into an older engine from oldEngine. Bad
// sub-opcodes come last in their tests, under EXPECT_DEATH.
class ScummV5System : public ScriptFixture {};

TEST_F(ScummV5System, SaveLoadGameResults) {
	struct Case {
		int a;
		bool fileThere;
		int result;
	};
	// The upper bits choose the operation and the low five bits hold the slot, counted from 0. So
	// 0xC2 is operation 0xC0 on 2 + 1, slot 3, and answers 6 or 7 depending on whether the file
	// exists. Likewise 0x85 saves to slot 6 and 0x46 tries to load slot 7.
	const Case cases[] = {
		{0x00, false, 100}, // the number of slots
		{0x20, false, 1},
		{0xC2, false, 7},   // slot 3 has no file
		{0xC2, true, 6},
		{0x85, false, 0},   // a save
		{0x46, false, 5},   // a load of a slot without a file
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.a);
		V5Script s;
		s.ins("o5_getAnimCounter", {result(100), byteOp(lit(c.a))}).ins("o5_stopObjectCode", {});
		// Version 3: this row is the save and load opcode.
		Scumm::ScummEngine_v5 *e = oldEngine("loom", false);
		putScript(e, 2, s.code());
		if (c.fileThere) {
			char name[256];
			// The engine forms the name, so the file is the one the opcode looks for. One byte of
			// content will do, because the query asks whether the file is there.
			e->makeSavegameName(name, 3, false);
			Common::OutSaveFile *f = e->getSaveFileManager()->openForSaving(name);
			ASSERT_NE(f, nullptr);
			f->write("x", 1);
			EXPECT_TRUE(f->finalize());
			delete f;
		}
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.result);
	}

	// Indy 3 has no save-name dialog of its own.
	Scumm::ScummEngine_v5 *e = oldEngine("indy3", false);
	// The operand 0x20 that gives 1 for Loom above must give 0 here.
	V5Script s;
	s.ins("o5_getAnimCounter", {result(100), byteOp(lit(0x20))}).ins("o5_stopObjectCode", {});
	putScript(e, 2, s.code());
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0);

	V5Script bad;
	// The operation 0x60 is not a known one; the message prints it in decimal as 96.
	bad.ins("o5_getAnimCounter", {result(100), byteOp(lit(0x60))});
	putScript(e, 3, bad.code());
	EXPECT_DEATH(e->runScript(3, false, false, nullptr), "o5_saveLoadGame: unknown subopcode 96");
}

TEST_F(ScummV5System, SoundQueriesAndVariableFiles) {
	// The first variable-file list ends with 0x1F and the second with 0. A list read too short or
	// too long would make the script continue at a wrong byte, so global 102 is the proof that
	// both were consumed whole.
	V5Script s;
	s.ins("o5_isSoundRunning", {result(100), byteOp(lit(0))})
	    .ins("o5_isSoundRunning", {result(101), byteOp(lit(5))})
	    .ins("o5_startSound", {byteOp(lit(5))})
	    .ins("o5_startMusic", {byteOp(lit(6))})
	    .ins("o5_stopSound", {byteOp(lit(5))})
	    .ins("o5_stopMusic", {})
	    .ins("o5_saveLoadVars", {rawByte(1)})
	    .raw(u8(1) + le16(100) + le16(110) + u8(2) + u8(3) + u8(4) + u8(3) + std::string("vars.sav", 9) + u8(0x1F))
	    .ins("o5_saveLoadVars", {rawByte(2)})
	    .raw(u8(9) + u8(0))
	    .ins("o5_move", {result(102), wordOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine_v5 *e = startV5({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	// Any nonzero value will do; it lets the reset to 0 be seen.
	e->_globalVars[e->VAR_MUSIC_TIMER] = 44;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 0);
	EXPECT_EQ(global(e, 101), 0);
	EXPECT_EQ(global(e, e->VAR_MUSIC_TIMER), 0) << "a started sound restarts the music timer";
	EXPECT_EQ(global(e, 102), 1) << "the variable-file operands are passed over";
}

TEST_F(ScummV5System, SystemOps) {
	V5Script quit;
	// Quitting sets a request flag and returns, so the test can go on and read it.
	quit.ins("o5_systemOps", {rawByte(3)}).ins("o5_stopObjectCode", {});
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine_v5 *e = startV5({{2, quit.code()}});
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	EXPECT_TRUE(e->_quitRequested);

	// A boot script that restarts the game is refused instead of recursing without end.
	V5Script restart;
	// Installed as script 1, this runs from runBootscript, and its restart leads back to the boot
	// script. The second restart arrives while the first is still in progress and must end with
	// the error.
	restart.ins("o5_systemOps", {rawByte(1)}).ins("o5_stopObjectCode", {});
	_game.reset(new TestSupport::TempDir());
	e = startV5({{1, restart.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runBootscript(), "restart: the game restarted again while restarting");

	V5Script bad;
	bad.ins("o5_systemOps", {rawByte(4)});
	_game.reset(new TestSupport::TempDir());
	e = startV5({{2, bad.code()}});
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "o5_systemOps: unknown subopcode 4");
}

} // End of namespace script_v5_system_test
} // End of namespace ScummTest
