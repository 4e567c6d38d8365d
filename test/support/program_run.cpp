// Runs a real program headless and captures what it prints.
#include "support/program_run.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace TestSupport {

namespace {

// SDL installs a SIGTERM handler when its event loop starts; from then on SIGTERM
// arrives as a quit event.
bool handlesTerm(pid_t pid) {
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, 7, "SigCgt:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
	}
	return false;
}

} // End of anonymous namespace

ProgramRun runProgram(const std::string &program, const TempDir &work, const std::string &home,
                      const std::vector<std::string> &args, bool terminate, int waitBeforeTermMs, int timeoutMs) {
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

	std::vector<std::string> argStrings{program};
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
	for (int waited = 0; waited < timeoutMs; waited += 10) {
		done = waitpid(pid, &status, WNOHANG);
		if (done != 0)
			break;
		if (terminate && waited >= waitBeforeTermMs && waited % 500 == 0 && handlesTerm(pid))
			kill(pid, SIGTERM);
		usleep(10000);
	}
	if (done == 0) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		ADD_FAILURE() << program << " did not end in time";
	}
	if (done > 0 && WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	run.out = work.readFile("stdout.txt");
	run.err = work.readFile("stderr.txt");
	return run;
}

} // End of namespace TestSupport
