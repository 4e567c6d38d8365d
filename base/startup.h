// Start-up and the main loop: from the raw command line to the platform's quit.
#ifndef BASE_STARTUP_H
#define BASE_STARTUP_H

#include "common/debug.h"
#include "common/str.h"

class GameDetector;
class OSystem;

// The launcher dialog, which the GUI provides: runs it modally over detector (choosing
// a game calls detector.setTarget) and returns its result, -1 when the user quit it.
typedef int (*LauncherDialogFunc)(GameDetector &detector);
// Null (the start) means no launcher is built in: with no game to run, start-up says
// so and ends.
void setLauncherDialog(LauncherDialogFunc func);

// What a program variant does its own way at start-up; null members keep the main
// program's.
struct StartupVariant {
	const char *configFile; // read from the current folder
	void (*registerDefaults)();
	void (*parseCommandLine)(GameDetector &detector, int argc, char **argv);
};
// Null (the start): the main program's start-up.
void setStartupVariant(const StartupVariant *variant);

// Fatal error when the build's byte order is not the machine's.
void checkEndianness();
// Colours 0 to 15 of the game screen's palette: the sixteen standard PC colours.
void setupDefaultPalette(OSystem *system);

// The configuration file named by the last -c/-C/--config= argument; empty for none.
// "-c NAME" and "--config= NAME" name the argument that follows, as the parser reads it.
Common::String findConfigFileArgument(int argc, char **argv);
// Loads that file (or "pellmar.ini"), so that later writes go to the same file; reads
// the debug level and stores the version and the autosave period default.
void loadConfiguration(int argc, char **argv);

// Shows the launcher; false when the user quit it or there is no launcher.
bool runLauncher(GameDetector &detector, OSystem *system);
// Runs the detected game from engine creation to deletion; the engine's result, 0 when
// no engine could be made.
int runGame(GameDetector &detector, OSystem *system);
// Starts the named game, or the launcher when none is named, and goes on alternating
// between them until the launcher is left or a game ends with 0.
void runMainLoop(GameDetector &detector, OSystem *system);

// The whole program; leaves through the platform's quit.
PELLMAR_NORETURN void pellmarMain(int argc, char **argv);

#endif
