// The real program started in a child process on the dummy SDL drivers, for the tests that
// run it end to end: its output, whether it was still running and how it ended.
#ifndef TEST_SUPPORT_PROGRAM_RUN_H
#define TEST_SUPPORT_PROGRAM_RUN_H

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

struct ProgramOptions {
	std::vector<std::string> args; // after the program's own name
	std::string workDir;           // its current folder; stdout.txt and stderr.txt go there
	std::string home;              // its HOME
	std::vector<std::string> env;  // NAME=VALUE over the dummy SDL drivers and the test's own
};

struct ProgramRun {
	bool started = false;
	bool stillRunning = false; // when it was asked to end
	bool ended = false;        // by itself or after SIGTERM, within 30 seconds
	bool exitedWell = false;   // with status 0
	int status = -1;           // its exit status; -1 when it did not exit by itself
	std::string out, err;
};

// Runs the program for runMs milliseconds (sooner once `enough`, asked every 100 ms, says
// so) and then sends SIGTERM, as closing the window does, once SDL's event loop catches it. With runMs below 0 it is left to
// end by itself. A program that has not ended 30 seconds later is killed.
ProgramRun runProgram(const char *program, const ProgramOptions &options, int runMs,
                      const std::function<bool()> &enough = nullptr);

} // End of namespace TestSupport

#endif
