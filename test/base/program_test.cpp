// The real pellmar program, run headless with a temporary home and working folder.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

using TestSupport::TempDir;

struct ProgramRun {
	int status = -1; // exit status; -1 when it did not exit normally
	std::string out;
	std::string err;
};

// Whether the process has a handler for SIGTERM: SDL installs one when its event loop
// starts, after which SIGTERM arrives as a quit event.
bool catchesTerm(pid_t pid) {
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, 7, "SigCgt:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
	}
	return false;
}

// Runs the program in work with HOME set to home, the dummy SDL drivers and no
// PELLMAR_SAVEPATH; gives up (and kills it) after a minute. With closeLauncher the
// program is asked to quit (a quit event, as closing the window gives) once its event
// loop runs: with no game named it waits in the launcher.
ProgramRun runProgram(const TempDir &work, const std::string &home, const std::vector<std::string> &args,
                      bool closeLauncher = false) {
	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		if (name != "HOME" && name != "PELLMAR_SAVEPATH" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home);
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=dummy");

	std::vector<std::string> argStrings{PELLMAR_PROGRAM};
	argStrings.insert(argStrings.end(), args.begin(), args.end());
	std::vector<char *> argv, envp;
	for (std::string &a : argStrings)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string outFile = work.file("stdout.txt");
	const std::string errFile = work.file("stderr.txt");
	const pid_t pid = fork();
	if (pid < 0) {
		ADD_FAILURE() << "fork: " << strerror(errno);
		return ProgramRun();
	}
	if (pid == 0) {
		if (chdir(work.path().c_str()) != 0 || !freopen(outFile.c_str(), "w", stdout) ||
		    !freopen(errFile.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}

	ProgramRun run;
	int status = 0;
	pid_t done = 0;
	for (int waited = 0; waited < 60000; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done != 0)
			break;
		if (closeLauncher && waited % 500 == 0 && catchesTerm(pid))
			kill(pid, SIGTERM);
		usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		ADD_FAILURE() << "the program did not end within a minute";
	}
	if (done > 0 && WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	run.out = work.readFile("stdout.txt");
	run.err = work.readFile("stderr.txt");
	return run;
}

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

class ProgramTest : public testing::Test {
protected:
	TempDir _home;
	TempDir _work;
};

TEST_F(ProgramTest, WithoutAGameTheLauncherOpensAndQuitsCleanly) {
	ProgramRun run = runProgram(_work, _home.path(), {}, true);
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_FALSE(contains(run.err, "no launcher")) << run.err;
	struct stat st;
	EXPECT_EQ(stat(_home.file(".pellmar").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ProgramTest, VersionHelpAndBadOptions) {
	const struct {
		std::vector<std::string> args;
		int status;
		const char *out;
		const char *err;
	} cases[] = {
		{{"--version"}, 0, "Pellmar Qel. 0.4.2 (", ""},
		{{"-h"}, 0, "Usage: pellmar [OPTIONS]... [GAME]\n", ""},
		{{"--bogus"}, 1, "Usage: pellmar [OPTIONS]... [GAME]\n", "Unknown option: --bogus"},
		{{"-m", "loud"}, 1, "Usage: pellmar [OPTIONS]... [GAME]\n", "Bad value for -m: loud"},
	};
	for (const auto &c : cases) {
		ProgramRun run = runProgram(_work, _home.path(), c.args);
		EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
		EXPECT_TRUE(contains(run.out, c.out)) << c.args[0] << ": " << run.out;
		EXPECT_TRUE(contains(run.err, c.err)) << c.args[0] << ": " << run.err;
		EXPECT_FALSE(contains(run.err, "no launcher")) << c.args[0] << ": the program went on";
	}
}

TEST_F(ProgramTest, ReadsTheConfigurationFileNamedOnTheCommandLine) {
	_work.writeFile("other.ini", "[pellmar]\n[mygame]\ngameid=nosuch\ndescription=My Game\n");
	_work.writeFile("pellmar.ini", "[pellmar]\n[defaultgame]\ndescription=Default\n");

	ProgramRun list = runProgram(_work, _home.path(), {"-c", "other.ini", "--list-targets"});
	EXPECT_EQ(list.status, 0) << list.err;
	EXPECT_TRUE(contains(list.out, "\nmygame               My Game\n")) << list.out;
	EXPECT_FALSE(contains(list.out, "defaultgame")) << list.out;

	// A configured target whose game no engine knows: detection fails, then the launcher
	// opens.
	ProgramRun run = runProgram(_work, _home.path(), {"-c", "other.ini", "mygame"}, true);
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_TRUE(contains(run.out, "Looking for nosuch\nFailed game detection\n")) << run.out;
	EXPECT_TRUE(contains(run.err, "WARNING: mygame is an invalid target")) << run.err;
	EXPECT_EQ(_work.readFile("pellmar.ini"), "[pellmar]\n[defaultgame]\ndescription=Default\n");
}

TEST_F(ProgramTest, HomeWhereNoSaveFolderCanBeMade) {
	ProgramRun run = runProgram(_work, _home.file("missing/deeper"), {});
	EXPECT_EQ(run.status, 1);
	EXPECT_TRUE(contains(run.err, "mkdir " + _home.file("missing/deeper") + "/.pellmar: No such file or directory")) << run.err;
}

// Start and quit, over and over: a target whose data files are missing quits right after
// the timer thread started. Under the sanitizers (the thread sanitizer runs this too) a
// timer call that outlives the timer manager shows up as a report.
TEST(ProgramThreadTest, StartsAndQuitsManyTimes) {
	TempDir home, work, empty;
	for (int i = 0; i < 25; i++) {
		ProgramRun run = runProgram(work, home.path(), {"-F", "-p", empty.path(), "ft"});
		ASSERT_GE(run.status, 0) << "run " << i << ": " << run.err;
		ASSERT_FALSE(contains(run.err, "Sanitizer")) << "run " << i << ": " << run.err;
		ASSERT_TRUE(contains(run.err, "Failed to instantiate engine for target ft")) << run.err;
	}
}

} // End of anonymous namespace
