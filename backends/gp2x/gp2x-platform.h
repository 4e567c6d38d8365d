// The handheld's own pieces outside SDL: the SD-card remount at start and the hand-off
// to the console's menu program at quit. Desktop builds leave out the remount.
#ifndef BACKENDS_GP2X_GP2X_PLATFORM_H
#define BACKENDS_GP2X_GP2X_PLATFORM_H

// Build with PELLMAR_GP2X_HANDHELD=1 for the console itself.
#ifndef PELLMAR_GP2X_HANDHELD
#define PELLMAR_GP2X_HANDHELD 0
#endif

namespace Gp2x {

// The console's menu program; never taken from the environment or the configuration.
extern const char kMenuFolder[];
extern const char kMenuProgram[];

// Runs the program at path with argv (argv[0] included, null-terminated), without a
// shell, and waits for it: its exit status, 127 when it could not be started, -1 when
// it could not be forked or did not exit normally.
int runProgram(const char *path, char *const argv[]);

// Remounts the SD card for synchronous writes and UTF-8 names (handheld build only;
// does nothing elsewhere). Failures are logged; the program goes on either way.
void remountSdCard();

// A desktop's mouse keeps moving the pointer to where it is, in a window and in full
// screen alike. SDL hides its own cursor for the program's, and a hidden cursor with the
// input grabbed (as full screen grabs it) makes SDL report relative motion, which moves the
// pointer by steps of its own instead. Desktop builds ask SDL for absolute motion (unless
// the user's environment says otherwise), before SDL starts; the handheld has no mouse.
void keepDesktopPointerAbsolute();

// Replaces the process with the menu program. Returns only when it cannot be started
// (it is missing, as on any desktop, or the folder change or exec failed).
void startMenuProgram();

} // End of namespace Gp2x

#endif
