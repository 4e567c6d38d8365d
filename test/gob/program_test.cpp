// The real pellmar program on a built Gobliiins folder: the detector offers it, the TOT
// chain runs headless to its end and the program ends cleanly.
#include "support/gob/gob2_adventure.h"
#include "support/gob/gob_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace program_test {

using namespace GobTest;

TEST(GobProgramTest, ABuiltGameRunsToItsEnd) {
	TestSupport::TempDir work, home, game;
	TotFile intro;
	ScriptAssembler &s = intro.script;
	s.block([&] {
		// The loop runs inside the script, counting variable 30 from its starting value up to
		// 1000, where the condition first fails.
		s.whileDo({var(30), op("<"), num(1000)}, [&] { s.assign(var(30), {var(30), op("+"), num(1)}); });
		s.cmd("keyFunc").w(100);
		s.loadTot("end");
	});
	TotFile end;
	// Writes 8 bytes from variable 29 on. Variables are 4 bytes each, so variable 30 fills bytes 4
	// to 7 of done.dat. The value was set by the first TOT and must survive the change to this
	// one.
	end.script.block([&] { end.script.writeData(str("done.dat"), var(29), 8, 0); });
	StkWriter stk;
	stk.add("intro.tot", intro.build()).add("end.tot", end.build(), true);
	game.writeFile("intro.stk", toString(stk.build()));
	work.writeFile("gob.ini", "[pellmar]\n");

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("gob.ini"), "-p", game.path() + "/", "gob1"};
	o.workDir = work.path();
	o.home = home.path();
	// The game has to end by itself here; the test below passes 1500 instead and ends the program
	// with SIGTERM.
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, -1);
	ASSERT_TRUE(run.ended) << "the game did not end\n"
	                       << run.err;
	EXPECT_TRUE(run.exitedWell) << run.err;
	EXPECT_NE(run.out.find("Unknown MD5"), std::string::npos) << run.out;
	const std::string result = game.readFile("done.dat");
	ASSERT_EQ(result.size(), 8u) << run.err;
	// Joins the low two bytes of variable 30, low byte first: 0xE8 | 0x03 << 8 is 1000.
	EXPECT_EQ((uint8_t)result[4] | ((uint8_t)result[5] << 8), 1000) << "the first TOT's count reached the second";
}

TEST(GobProgramTest, TheSecondGameRunsByItsNameUntilTheWindowCloses) {
	TestSupport::TempDir work, home, game;
	ASSERT_TRUE(writeGob2Adventure(game.path()));
	work.writeFile("gob.ini", "[pellmar]\n");

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("gob.ini"), "-p", game.path() + "/", "gob2"};
	o.workDir = work.path();
	o.home = home.path();
	// Its title waits for the player's choice.
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 1500);
	// Checked before the clean exit, since a program that had failed early would otherwise be
	// taken for one that was closed while waiting.
	ASSERT_TRUE(run.stillRunning) << "the game ended early\n" << run.err;
	ASSERT_TRUE(run.ended) << "the program did not end after SIGTERM";
	EXPECT_TRUE(run.exitedWell) << run.err;
	EXPECT_NE(run.out.find("Unknown MD5"), std::string::npos) << run.out;
}

} // End of namespace program_test
