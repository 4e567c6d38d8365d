// Log line formats, the debug level and the fatal path.
#include "common/debug.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TestSupport::DebugLevelGuard;

// Each check captures stderr or stdout around a logging call and compares the whole text, so the
// prefix, the closing '!' and the newline all count. Warnings and errors are expected on stderr,
// debug lines on stdout. The fatal cases run in a death-test child process, so hooks installed
// there never reach the other tests.
TEST(Logging, WarningFormatAndReturn) {
	testing::internal::CaptureStderr();
	warning("volume %d of %s", 3, "music");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: volume 3 of music!\n");
}

TEST(Logging, DebugLevels) {
	DebugLevelGuard guard;
	struct Case {
		int level;
		int messageLevel;
		bool printed;
	} cases[] = {
		{-1, 0, false}, {0, 0, true}, {0, 1, false}, {2, 1, true}, {2, 2, true}, {2, 3, false},
	};
	// A message prints when its level is not above gDebugLevel: at 2, message level 2 prints and 3
	// does not, while -1 silences even level 0.
	for (const Case &c : cases) {
		gDebugLevel = c.level;
		testing::internal::CaptureStdout();
		debug(c.messageLevel, "line %d", c.messageLevel);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(out, c.printed ? "line " + std::to_string(c.messageLevel) + "\n" : "")
		    << "debug level " << c.level << ", message level " << c.messageLevel;
	}
}

TEST(Logging, PlainDebugAlwaysPrints) {
	DebugLevelGuard guard;
	gDebugLevel = -1;
	testing::internal::CaptureStdout();
	debug("always %s", "here");
	debugPrintLine("raw");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "always here\nraw\n");
}

TEST(Logging, LongMessagesAreCut) {
	std::string longText(1500, 'x');
	testing::internal::CaptureStderr();
	warning("%s", longText.c_str());
	// The cut applies to the formatted text alone: 1023 of the 1500 characters stay, and the
	// prefix and "!\n" are still added in full.
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: " + std::string(1023, 'x') + "!\n");
}

void formatWithState(const char *message, char *out, size_t outSize) {
	snprintf(out, outSize, "%s (room 7)", message);
}

// Writes to stderr because EXPECT_EXIT matches only that stream. It returns, so the exit code 1
// must come from error() itself.
void quitToMenu() {
	fputs("menu\n", stderr);
}

TEST(LoggingDeathTest, ErrorPrintsAndExitsWithOne) {
	EXPECT_EXIT(error("cannot open %s", "sky.cpt"), testing::ExitedWithCode(1), "^cannot open sky.cpt!\n$");
}

TEST(LoggingDeathTest, ErrorLetsTheEngineRewriteAndThePlatformQuit) {
	EXPECT_EXIT(
	    {
		    Common::setErrorFormatter(formatWithState);
		    Common::setErrorQuit(quitToMenu);
		    error("script %d", 12);
	    },
	    testing::ExitedWithCode(1), "^script 12 \\(room 7\\)!\nmenu\n$");
}

TEST(LoggingDeathTest, LongErrorIsCut) {
	std::string longText(1500, 'y');
	EXPECT_EXIT(error("%s", longText.c_str()), testing::ExitedWithCode(1), "^y{1023}!\n$");
}

} // End of anonymous namespace
