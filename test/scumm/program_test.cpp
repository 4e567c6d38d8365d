// The real pellmar program on a built game folder: it starts the game, runs its frames, and
// ends on the quit that closing the window gives.
#include "support/scumm/game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#ifndef PELLMAR_PROGRAM
#error "PELLMAR_PROGRAM names the program under test (set in test/CMakeLists.txt)"
#endif

namespace {

using namespace ScummTestData;

TEST(ScummProgram, TheProgramRunsABuiltGame) {
	TestSupport::TempDir work, home, data;
	Game game(6);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
	game.addResource(kScriptResource, 1, 1, scriptBlock("boot"));
	for (const auto &f : game.files("tentacle", 0x69))
		data.writeFile(f.first, f.second);

	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		const std::string name = entry.substr(0, entry.find('='));
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + home.path());
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=dummy");
	std::vector<std::string> args = {PELLMAR_PROGRAM, "-c", work.file("pellmar.ini"), "-p", data.path(), "tentacle"};
	std::vector<char *> argv, envp;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string out = work.file("stdout.txt"), err = work.file("stderr.txt");
	const pid_t pid = fork();
	ASSERT_GE(pid, 0) << strerror(errno);
	if (pid == 0) {
		if (chdir(work.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	// The game runs its frames until the window is closed.
	usleep(1500 * 1000);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended early: " << work.readFile("stderr.txt");
	kill(pid, SIGTERM);
	pid_t done = 0;
	for (int waited = 0; waited < 30000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done == 0)
			usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		FAIL() << "the program did not end after SIGTERM";
	}
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << work.readFile("stderr.txt");
	EXPECT_NE(work.readFile("stdout.txt").find("Unknown MD5 ("), std::string::npos) << work.readFile("stdout.txt");
}

} // End of anonymous namespace
