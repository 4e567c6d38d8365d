// The real pellmar program on a built Kyrandia folder: the launcher's detector offers it,
// the engine boots into its main loop and the window's quit ends the program cleanly.
#include "support/kyra/kyra_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

TEST(KyraProgramTest, ABuiltFolderRunsUntilTheWindowCloses) {
	TestSupport::TempDir work, home, game;
	// The built check file has no released digest: the engine runs as an unknown floppy
	// edition, with a table file made for one.
	ASSERT_TRUE(KyraTest::writeEditionFolder(game.path(), KyraTest::EditionFolder{0x10001, "GEMCUT.EMC"}));
	work.writeFile("kyra.ini", "[pellmar]\n");

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("kyra.ini"), "-p", game.path() + "/", "-e", "null", "kyra1"};
	o.workDir = work.path();
	o.home = home.path();
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 1500);
	ASSERT_TRUE(run.stillRunning) << "the game ended early\n"
	                              << run.err;
	ASSERT_TRUE(run.ended) << "the program did not end after SIGTERM";
	EXPECT_TRUE(run.exitedWell) << run.err;
	EXPECT_NE(run.out.find("Unknown MD5"), std::string::npos) << run.out;
}

} // End of anonymous namespace
