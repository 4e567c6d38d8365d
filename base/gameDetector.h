// The game detector: the command line, the configuration defaults, the chosen target,
// its game row and the plugin that serves it.
#ifndef BASE_GAMEDETECTOR_H
#define BASE_GAMEDETECTOR_H

#include "base/plugins.h"
#include "common/str.h"

class Engine;
class OSystem;

namespace Audio {
class Mixer;
}

class GameDetector {
public:
	// Registers every configuration default, and as the default "savepath" the folder
	// $HOME/.pellmar, which it creates when missing (a failed creation ends the process
	// with status 1).
	GameDetector();
	// A program variant's defaults (and save folder) in place of those.
	explicit GameDetector(void (*registerDefaults)());
	// The main program's defaults and save folder.
	static void registerMainDefaults();

	// Turns the arguments into settings of the transient domain, written only once the
	// whole line is accepted; may set the target, gDebugLevel and the two flags. A bad
	// line prints the usage text and ends the process with status 1; --help, --version,
	// --list-games and --list-targets act and end it with status 0.
	void parseCommandLine(int argc, char **argv);

	// Makes name the target and the active configuration domain (created when missing).
	void setTarget(const Common::String &name);
	// True when a game can be started for the current target; writes the completed
	// "path" into the transient domain. Failures are warnings.
	bool detectMain();
	// Finds the game row and the plugin for the target.
	bool resolveGame();
	// Why target cannot start, for the player ("" when an engine knows its game): a
	// domain whose game id (its "gameid", else its name) no engine has.
	static Common::String startProblem(const Common::String &target);

	// The games of every loaded plugin, and the configured targets, on the standard output.
	static void printGameList();
	static void printTargetList();
	// The usage text on the standard output.
	static void printUsage();

	// The first plugin, in registry order, with a row for gameName (ignoring case); the
	// empty row when none has one. *plugin receives the plugin, and is left alone then.
	static GameSettings findGame(const Common::String &gameName, const Plugin **plugin = 0);
	// A new mixer over the platform's audio callback.
	static Audio::Mixer *createMixer();

	// The chosen plugin's engine for this game; _plugin must be set.
	Engine *createEngine(OSystem *system);

	Common::String _targetName; // the chosen target (a configuration domain); empty: none
	GameSettings _game;         // the game row found for the target
	const Plugin *_plugin = nullptr;
	bool _dumpScripts = false;    // -u: the SCUMM engine dumps its scripts
	bool _force1xOverlay = false; // --force-1x-overlay: the GUI overlay at scale 1
	// Why the last target given to detectMain could not start; the launcher shows it and
	// clears it.
	Common::String _startProblem;
};

#endif
