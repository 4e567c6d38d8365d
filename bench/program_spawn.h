// The real programs started by the benchmarks, as the player starts them, on the dummy SDL
// drivers: a scratch home and work folder, the child's status fields, and its end.
#ifndef BENCH_PROGRAM_SPAWN_H
#define BENCH_PROGRAM_SPAWN_H

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Bench {

// A scratch folder for the program's home and work folder, removed afterwards.
struct Scratch {
	Scratch() {
		char pattern[] = "/tmp/pellmar-program-bench-XXXXXX";
		const char *made = mkdtemp(pattern);
		path = made ? made : "";
	}
	~Scratch() {
		if (!path.empty()) {
			const std::string command = "rm -rf '" + path + "'";
			if (system(command.c_str()) != 0)
				fprintf(stderr, "could not remove %s\n", path.c_str());
		}
	}
	std::string path;
};

// Starts program with args (after its name) and the NAME=VALUE settings env, its output
// thrown away; -1 when it could not be forked.
inline pid_t spawnProgram(const char *program, const Scratch &scratch, const std::vector<std::string> &args,
                          const std::vector<std::string> &env = {}) {
	const pid_t pid = fork();
	if (pid == 0) {
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		setenv("HOME", scratch.path.c_str(), 1);
		for (const std::string &e : env)
			putenv(strdup(e.c_str()));
		if (chdir(scratch.path.c_str()) != 0)
			_exit(126);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		dup2(null, 2);
		std::vector<char *> argv;
		argv.push_back(const_cast<char *>(program));
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		execv(program, argv.data());
		_exit(127);
	}
	return pid;
}

// A number from /proc/<pid>/status, such as VmHWM in kB; -1 when it cannot be read.
inline long statusField(pid_t pid, const char *field, int base = 10) {
	char name[64];
	snprintf(name, sizeof(name), "/proc/%d/status", (int)pid);
	FILE *f = fopen(name, "r");
	if (!f)
		return -1;
	char line[256];
	long value = -1;
	const size_t len = strlen(field);
	while (fgets(line, sizeof(line), f))
		if (!strncmp(line, field, len) && line[len] == ':') {
			value = strtol(line + len + 1, nullptr, base);
			break;
		}
	fclose(f);
	return value;
}

inline bool catchesTerm(pid_t pid) {
	const long caught = statusField(pid, "SigCgt", 16);
	return caught > 0 && (caught & (1L << (SIGTERM - 1)));
}

// Ends the program as closing the window does, once SDL listens for it; false when it
// did not end by itself within ten seconds (it is killed then).
inline bool terminate(pid_t pid) {
	for (int i = 0; i < 10000 && !catchesTerm(pid); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	kill(pid, SIGTERM);
	int status = 0;
	for (int i = 0; i < 10000; i++) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	kill(pid, SIGKILL);
	waitpid(pid, &status, 0);
	return false;
}

} // End of namespace Bench

#endif
