// The real program in a child process: a clean environment, its output in files, SIGTERM.
#include "support/program_run.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program as a child process and reports how it ended. runProgram prepares the arguments
// and environment, forks, and has the child send its output to files before the exec. The parent
// polls until the time is up, asks for an end with SIGTERM and kills as a last resort. The output
// files are read back only after the child has been reaped.
extern char **environ;

namespace TestSupport {

namespace {

std::string nameOf(const std::string &entry) {
	return entry.substr(0, entry.find('='));
}

std::string readAll(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The test's environment without what would reach outside the test's folders.
std::vector<std::string> childEnvironment(const ProgramOptions &o) {
	std::vector<std::string> env;
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e), name = nameOf(entry);
		if (name != "HOME" && name.compare(0, 4, "SDL_") != 0 && name != "PELLMAR_SAVEPATH")
			env.push_back(entry);
	}
	env.push_back("HOME=" + o.home);
	env.push_back("SDL_VIDEODRIVER=dummy");
	env.push_back("SDL_AUDIODRIVER=dummy");
	// An extra entry replaces those of the same name, so SDL_AUDIODRIVER=disk in o.env drops the
	// dummy entry added above instead of leaving two.
	for (const std::string &extra : o.env) {
		for (auto it = env.begin(); it != env.end();)
			it = nameOf(*it) == nameOf(extra) ? env.erase(it) : it + 1;
		env.push_back(extra);
	}
	return env;
}

// Whether the process catches SIGTERM yet: SDL turns it into a quit event once it runs.
bool catchesTerm(pid_t pid) {
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	// On Linux, SigCgt is a hexadecimal mask with signal n at bit n - 1: SIGTERM is 15, so 0x4000
	// means it is caught.
	while (std::getline(in, line))
		if (line.compare(0, 7, "SigCgt:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
	return false;
}

// Waits up to ms for the child's end; true when it ended.
bool waitForEnd(pid_t pid, int ms, int &status) {
	for (int waited = 0; waited < ms; waited += 10) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			return true;
		usleep(10000);
	}
	return false;
}

} // End of anonymous namespace

ProgramRun runProgram(const char *program, const ProgramOptions &options, int runMs,
                      const std::function<bool()> &enough) {
	std::vector<std::string> args = {program};
	args.insert(args.end(), options.args.begin(), options.args.end());
	std::vector<std::string> env = childEnvironment(options);
	// These point into args and env, so neither vector may change before the exec.
	std::vector<char *> argv, envp;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);

	const std::string out = options.workDir + "/stdout.txt", err = options.workDir + "/stderr.txt";
	ProgramRun run;
	const pid_t pid = fork();
	if (pid < 0)
		return run;
	if (pid == 0) {
		// _exit leaves without flushing stdio buffers copied from the parent; 126 or 127 then
		// becomes the child's status.
		if (chdir(options.workDir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	run.started = true;
	int status = 0;
	bool ended = false;
	if (runMs >= 0) {
		for (int waited = 0; waited < runMs && !ended; waited += 100) {
			if (enough && enough())
				break;
			usleep(100 * 1000);
			ended = waitpid(pid, &status, WNOHANG) == pid;
		}
		run.stillRunning = !ended;
		// SIGTERM before a handler is installed would end the child at once and leave run.status
		// at -1. After about 10 seconds without one it is sent anyway.
		for (int waited = 0; !ended && waited < 10000 && !catchesTerm(pid); waited += 10) {
			usleep(10000);
			ended = waitpid(pid, &status, WNOHANG) == pid;
		}
		if (!ended)
			kill(pid, SIGTERM);
	}
	if (!ended)
		ended = waitForEnd(pid, 30000, status);
	if (!ended) {
		// The second call reaps the killed child; ended stays false, so its status is not
		// reported.
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
	run.ended = ended;
	if (ended && WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	run.exitedWell = run.status == 0;
	run.out = readAll(out);
	run.err = readAll(err);
	return run;
}

} // End of namespace TestSupport
