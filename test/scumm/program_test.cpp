// The real pellmar program on a built game folder: it starts the game, runs its frames, and
// ends on the quit that closing the window gives.
#include "support/scumm/game.h"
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

using namespace ScummTestData;

TEST(ScummProgram, TheProgramRunsABuiltGame) {
	TestSupport::TempDir work, home, data;
	Game game(6);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
	game.addResource(kScriptResource, 1, 1, scriptBlock("\x65") /* o6_stopObjectCode */);
	for (const auto &f : game.files("tentacle", 0x69))
		data.writeFile(f.first, f.second);

	TestSupport::ProgramOptions o;
	o.args = {"-c", work.file("pellmar.ini"), "-p", data.path(), "tentacle"};
	o.workDir = work.path();
	o.home = home.path();
	const TestSupport::ProgramRun run = TestSupport::runProgram(PELLMAR_PROGRAM, o, 1500);
	// The game runs its frames until the window is closed.
	ASSERT_TRUE(run.stillRunning) << "ended early: " << run.err;
	ASSERT_TRUE(run.ended) << "the program did not end after SIGTERM";
	EXPECT_TRUE(run.exitedWell) << run.err;
	EXPECT_NE(run.out.find("Unknown MD5 ("), std::string::npos) << run.out;
}

} // End of anonymous namespace
