// The real pellmar program on a built Gobliiins folder: the detector offers it, the TOT
// chain runs headless to its end and the program ends cleanly.
#include "support/gob/gob_builder.h"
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

namespace program_test {

using namespace GobTest;

TEST(GobProgramTest, ABuiltGameRunsToItsEnd) {
	TestSupport::TempDir work, home, game;
	TotFile intro;
	ScriptAssembler &s = intro.script;
	s.block([&] {
		s.whileDo({var(30), op("<"), num(1000)}, [&] { s.assign(var(30), {var(30), op("+"), num(1)}); });
		s.cmd("keyFunc").w(100);
		s.loadTot("end");
	});
	TotFile end;
	end.script.block([&] { end.script.writeData(str("done.dat"), var(29), 8, 0); });
	StkWriter stk;
	stk.add("intro.tot", intro.build()).add("end.tot", end.build(), true);
	game.writeFile("intro.stk", toString(stk.build()));
	work.writeFile("gob.ini", "[pellmar]\n");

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
	std::vector<std::string> args = {PELLMAR_PROGRAM, "-c", work.file("gob.ini"), "-p", game.path() + "/", "gob1"};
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
	int status = 0;
	pid_t done = 0;
	for (int waited = 0; waited < 30000 && done == 0; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done == 0)
			usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		FAIL() << "the game did not end\n" << work.readFile("stderr.txt");
	}
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << work.readFile("stderr.txt");
	EXPECT_NE(work.readFile("stdout.txt").find("Unknown MD5"), std::string::npos) << work.readFile("stdout.txt");
	const std::string result = game.readFile("done.dat");
	ASSERT_EQ(result.size(), 8u) << work.readFile("stderr.txt");
	EXPECT_EQ((uint8_t)result[4] | ((uint8_t)result[5] << 8), 1000) << "the first TOT's count reached the second";
}

} // End of namespace program_test
