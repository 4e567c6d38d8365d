// Tests of the handheld's platform pieces as far as a desktop machine has them.
#include "backends/gp2x/gp2x-platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

TEST(Gp2xPlatformTest, ProgramsRunWithoutAShellAndReportTheirStatus) {
	char *const trueArgs[] = {(char *)"/bin/true", nullptr};
	EXPECT_EQ(0, Gp2x::runProgram("/bin/true", trueArgs));
	char *const falseArgs[] = {(char *)"/bin/false", nullptr};
	EXPECT_EQ(1, Gp2x::runProgram("/bin/false", falseArgs));
	// Shell syntax is an ordinary argument: nothing is expanded or run.
	char *const shArgs[] = {(char *)"/bin/test", (char *)"$HOME", (char *)"=", (char *)"$HOME;false", nullptr};
	EXPECT_EQ(1, Gp2x::runProgram("/bin/test", shArgs));
	char *const missing[] = {(char *)"/no/such/program", nullptr};
	EXPECT_EQ(127, Gp2x::runProgram("/no/such/program", missing));
}

TEST(Gp2xPlatformTest, TheMenuIsAFixedPath) {
	EXPECT_STREQ("/usr/gp2x/gp2xmenu", Gp2x::kMenuProgram);
	EXPECT_STREQ("/usr/gp2x", Gp2x::kMenuFolder);
}

TEST(Gp2xPlatformTest, WithoutTheMenuProgramTheHandOffReturns) {
	if (access(Gp2x::kMenuProgram, X_OK) == 0)
		GTEST_SKIP() << "the console's menu program is installed here";
	char before[4096], after[4096];
	ASSERT_TRUE(getcwd(before, sizeof(before)));
	Gp2x::startMenuProgram();
	ASSERT_TRUE(getcwd(after, sizeof(after)));
	EXPECT_STREQ(before, after); // the folder is only changed when the menu can start
}

} // End of anonymous namespace
