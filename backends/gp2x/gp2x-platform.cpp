// The SD-card remount and the hand-off to the console's menu program.
#include "backends/gp2x/gp2x-platform.h"

#include "common/debug.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Gp2x {

// Runs outside programs in two ways: as a child that is waited for, and in place of this process.
// The remount forks through runProgram() and only logs the outcome, while the menu hand-off calls
// exec directly, so nothing placed after a successful start would run.
const char kMenuFolder[] = "/usr/gp2x";
const char kMenuProgram[] = "/usr/gp2x/gp2xmenu";

int runProgram(const char *path, char *const argv[]) {
	pid_t pid = fork();
	if (pid < 0)
		return -1;
	if (pid == 0) {
		execv(path, argv);
		// After a failed exec the child is still a copy of this process; _exit() leaves without
		// running the copied exit handlers or flushing the copied stdio buffers.
		_exit(127);
	}
	int status = 0;
	pid_t done;
	// A signal can interrupt the wait; without the retry the child would be left unreaped.
	do {
		done = waitpid(pid, &status, 0);
	} while (done < 0 && errno == EINTR);
	if (done < 0 || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

void remountSdCard() {
#if PELLMAR_GP2X_HANDHELD
	static const char kMount[] = "/bin/mount";
	char *const argv[] = {
	    (char *)kMount, (char *)"-t", (char *)"vfat", (char *)"-o", (char *)"remount,sync,iocharset=utf8",
	    (char *)"/dev/mmcsd/disc0/part1", (char *)"/mnt/sd", nullptr};
	const int status = runProgram(kMount, argv);
	if (status != 0)
		warning("Remounting the SD card failed (status %d)", status);
	else
		debug(1, "SD card remounted");
#endif
}

void keepDesktopPointerAbsolute() {
#if !PELLMAR_GP2X_HANDHELD
	setenv("SDL_MOUSE_RELATIVE", "0", 0);
#endif
}

void startMenuProgram() {
	if (access(kMenuProgram, X_OK) != 0)
		return;
	if (chdir(kMenuFolder) != 0) {
		warning("Could not change to %s: %s", kMenuFolder, strerror(errno));
		return;
	}
	char *const argv[] = {(char *)kMenuProgram, nullptr};
	execv(kMenuProgram, argv);
	warning("Could not start %s: %s", kMenuProgram, strerror(errno));
}

} // End of namespace Gp2x
