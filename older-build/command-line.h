// The older build's start-up settings: its configuration file, its defaults with the
// save folder, and its command line.
#ifndef OLDER_BUILD_COMMAND_LINE_H
#define OLDER_BUILD_COMMAND_LINE_H

class GameDetector;

namespace OlderBuild {

// Read from the current folder.
extern const char kConfigFileName[];
// The program's version line for -v.
extern const char kVersionText[];
extern const char kFeaturesText[];

// Registers this build's configuration defaults and, as the default "savepath", the
// folder $HOME/.pellmar, created when missing (a failed creation ends the process with
// status 1; a HOME too long for a path is refused with a warning).
void registerDefaults();

// Writes what the arguments ask into the transient domain and may set the detector's
// target and script-dumping flag. A bad line prints the usage text and ends the process
// with status 1; -h, -v, -z and -t act and end it with status 0.
void parseCommandLine(GameDetector &detector, int argc, char **argv);

// The usage text on the standard output.
void printUsage();

} // End of namespace OlderBuild

#endif
