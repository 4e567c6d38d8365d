// Runs a real program headless: a temporary home and working folder, the dummy SDL
// drivers, its output captured.
#ifndef TEST_SUPPORT_PROGRAM_RUN_H
#define TEST_SUPPORT_PROGRAM_RUN_H

#include <string>
#include <vector>

namespace TestSupport {

class TempDir;

struct ProgramRun {
	int status = -1; // exit status; -1 when it did not exit normally
	std::string out;
	std::string err;
};

// Runs program with args in work, HOME set to home and no PELLMAR_SAVEPATH; gives up
// (and kills it) after timeoutMs. With terminate the program gets SIGTERM once SDL's
// event loop catches it (as closing the window quits it), waitBeforeTermMs after start.
ProgramRun runProgram(const std::string &program, const TempDir &work, const std::string &home,
                      const std::vector<std::string> &args, bool terminate = false, int waitBeforeTermMs = 0,
                      int timeoutMs = 60000);

} // End of namespace TestSupport

#endif
