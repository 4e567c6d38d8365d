// The game detector: the command line, the configuration defaults, finding a game over
// the plugins and making its engine and mixer.
#include "base/gameDetector.h"

#include "base/engine.h"
#include "common/version.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/map.h"
#include "common/system.h"
#include "common/util.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

using Common::ConfigManager;
using Common::String;

// The text is kept by hand beside kOptions and registerMainDefaults: a new option needs a row
// there and a line here, and the volume default of 192 and the talk speed of 60 are repeated in
// both places.
const char kUsageText[] =
	"Pellmar - Graphical Adventure Game Interpreter\n"
	"Usage: pellmar [OPTIONS]... [GAME]\n"
	"  -v, --version            Display Pellmar version information and exit\n"
	"  -h, --help               Display a brief help text and exit\n"
	"  -z, --list-games         Display list of supported games and exit\n"
	"  -t, --list-targets       Display list of configured targets and exit\n"
	"\n"
	"  -c, --config=CONFIG      Use alternate configuration file\n"
	"  -p, --path=PATH          Path to where the game is installed\n"
	"  -x, --save-slot[=NUM]    Save game slot to load (default: autosave)\n"
	"  -f, --fullscreen         Force full-screen mode\n"
	"  -F, --no-fullscreen      Force windowed mode\n"
	"  -g, --gfx-mode=MODE      Select graphics scaler (normal,2x,3x,2xsai,\n"
	"                           super2xsai,supereagle,advmame2x,advmame3x,hq2x,\n"
	"                           hq3x,tv2x,dotmatrix)\n"
	"  -e, --music-driver=MODE  Select music driver (see README for details)\n"
	"  -q, --language=LANG      Select language (en,de,fr,it,pt,es,jp,zh,kr,se,gb,\n"
	"                           hb,ru,cz)\n"
	"  -m, --music-volume=NUM   Set the music volume, 0-255 (default: 192)\n"
	"  -s, --sfx-volume=NUM     Set the sfx volume, 0-255 (default: 192)\n"
	"  -r, --speech-volume=NUM  Set the speech volume, 0-255 (default: 192)\n"
	"  -n, --subtitles          Enable subtitles (use with games that have voice)\n"
	"  -b, --boot-param=NUM     Pass number to the boot script (boot param)\n"
	"  -d, --debuglevel=NUM     Set debug verbosity level\n"
	"  -u, --dump-scripts       Enable script dumping if a directory called 'dumps'\n"
	"                           exists in the current directory\n"
	"\n"
	"  --cdrom=NUM              CD drive to play CD audio from (default: 0 = first\n"
	"                           drive)\n"
	"  --joystick[=NUM]         Enable input with joystick (default: 0 = first\n"
	"                           joystick)\n"
	"  --platform=WORD          Specify version of game (allowed values: amiga,\n"
	"                           atari, c64, fmtowns, nes, mac, pc, windows)\n"
	"  --savepath=PATH          Path to where savegames are stored\n"
	"  --soundfont=FILE         Select the SoundFont for MIDI playback (only\n"
	"                           supported by some MIDI drivers)\n"
	"  --multi-midi             Enable combination Adlib and native MIDI\n"
	"  --native-mt32            True Roland MT-32 (disable GM emulation)\n"
	"  --enable-gs              Enable Roland GS mode for MIDI playback\n"
	"  --output-rate=RATE       Select output sample rate in Hz (e.g. 22050)\n"
	"  --aspect-ratio           Enable aspect ratio correction\n"
	"  --render-mode=MODE       Enable additional render modes (cga, ega, hercGreen,\n"
	"                           hercAmber, amiga)\n"
	"  --force-1x-overlay       Make inner GUI 320x200\n"
	"\n"
	"  --alt-intro              Use alternative intro for CD versions of Beneath a\n"
	"                           Steel Sky and Flight of the Amazon Queen\n"
	"  --talkspeed=NUM          Set talk speed for games (default: 60)\n"
	"  --demo-mode              Start demo mode of Maniac Mansion\n"
	"  --tempo=NUM              Set music tempo (in percent, 50-200) for SCUMM games\n"
	"                           (default: 100)\n"
	"\n"
	"The meaning of boolean long options can be inverted by prefixing them with\n"
	"\"no-\", e.g. \"--no-aspect-ratio\".\n";

// Longest values taken from the environment, terminator included.
const size_t kMaxSavePathEnv = 1024;
// The terminator counts, so a HOME of 4095 characters is accepted and one of 4096 is refused.
const size_t kMaxHomeEnv = 4096;

// The kind also decides how a long name is matched: the first two kinds need "=" right after the
// name, the last two must match the whole argument.
enum OptionKind {
	kRequired, // needs a value
	kOptional, // a missing value becomes the option's default
	kBoolean,  // no value: lower-case letter or plain name true, else false
	kCommand   // no value: acts and ends the program
};

// Chosen per row of kOptions and carried out by passesCheck, which judges the text but does not
// change it.
enum ValueCheck {
	kCheckNone,
	kCheckInteger,
	kCheckMusicDriver,
	kCheckGfxMode,
	kCheckLanguage,
	kCheckPlatform,
	kCheckRenderMode,
	kCheckVolume,     // a decimal integer of 0 to 255
	kCheckOutputRate, // a decimal rate the mixer plays at (0: the platform's own)
	kCheckTempo       // a leading number in decimal, 0x-hexadecimal or octal, rewritten in decimal
};

// Stored settings wait until the whole line has been accepted. The other actions take effect as
// soon as their argument is reached, when the arguments to its left have not been read yet.
enum OptionAction {
	kStore,         // into the settings under the option's key
	kConfigFile,    // chosen before parsing; nothing to do here
	kSetDebugLevel,
	kSetDumpScripts,
	kSetForce1x,
	kShowHelp,
	kShowVersion,
	kListGames,
	kListTargets
};

// The rows of kOptions fill these fields by position, so a field added or moved here means
// changing every row.
struct Option {
	char letter;      // short form, 0 for long only
	const char *name; // long form, without "--" and "="
	OptionKind kind;
	ValueCheck check;
	OptionAction action;
	const char *key;          // the setting for kStore
	// Goes through the same check as a typed value, so it has to satisfy the row's own ValueCheck.
	const char *defaultValue; // for kOptional
};

// In the order they are tried.
const Option kOptions[] = {
	{'c', "config", kRequired, kCheckNone, kConfigFile, nullptr, nullptr},
	{'b', "boot-param", kRequired, kCheckInteger, kStore, "boot_param", nullptr},
	{'d', "debuglevel", kOptional, kCheckNone, kSetDebugLevel, nullptr, "0"},
	{'e', "music-driver", kRequired, kCheckMusicDriver, kStore, "music_driver", nullptr},
	{0, "output-rate", kRequired, kCheckOutputRate, kStore, "output_rate", nullptr},
	{'f', "fullscreen", kBoolean, kCheckNone, kStore, "fullscreen", nullptr},
	{'g', "gfx-mode", kRequired, kCheckGfxMode, kStore, "gfx_mode", nullptr},
	{'h', "help", kCommand, kCheckNone, kShowHelp, nullptr, nullptr},
	{'m', "music-volume", kRequired, kCheckVolume, kStore, "music_volume", nullptr},
	{'n', "subtitles", kBoolean, kCheckNone, kStore, "subtitles", nullptr},
	{'p', "path", kRequired, kCheckNone, kStore, "path", nullptr},
	{'q', "language", kRequired, kCheckLanguage, kStore, "language", nullptr},
	{'s', "sfx-volume", kRequired, kCheckVolume, kStore, "sfx_volume", nullptr},
	{'r', "speech-volume", kRequired, kCheckVolume, kStore, "speech_volume", nullptr},
	{'t', "list-targets", kCommand, kCheckNone, kListTargets, nullptr, nullptr},
	{'u', "dump-scripts", kBoolean, kCheckNone, kSetDumpScripts, nullptr, nullptr},
	{'v', "version", kCommand, kCheckNone, kShowVersion, nullptr, nullptr},
	{'x', "save-slot", kOptional, kCheckInteger, kStore, "save_slot", "0"},
	{'z', "list-games", kCommand, kCheckNone, kListGames, nullptr, nullptr},
	{0, "cdrom", kRequired, kCheckInteger, kStore, "cdrom", nullptr},
	{0, "joystick", kOptional, kCheckInteger, kStore, "joystick_num", "0"},
	{0, "platform", kRequired, kCheckPlatform, kStore, "platform", nullptr},
	{0, "soundfont", kRequired, kCheckNone, kStore, "soundfont", nullptr},
	{0, "disable-sdl-parachute", kBoolean, kCheckNone, kStore, "disable_sdl_parachute", nullptr},
	{0, "multi-midi", kBoolean, kCheckNone, kStore, "multi_midi", nullptr},
	{0, "native-mt32", kBoolean, kCheckNone, kStore, "native_mt32", nullptr},
	{0, "enable-gs", kBoolean, kCheckNone, kStore, "enable_gs", nullptr},
	{0, "aspect-ratio", kBoolean, kCheckNone, kStore, "aspect_ratio", nullptr},
	{0, "render-mode", kRequired, kCheckRenderMode, kStore, "render_mode", nullptr},
	{0, "force-1x-overlay", kBoolean, kCheckNone, kSetForce1x, nullptr, nullptr},
	{0, "savepath", kRequired, kCheckNone, kStore, "savepath", nullptr},
	{0, "talkspeed", kRequired, kCheckInteger, kStore, "talkspeed", nullptr},
	{0, "tempo", kRequired, kCheckTempo, kStore, "tempo", nullptr},
	{0, "demo-mode", kBoolean, kCheckNone, kStore, "demo_mode", nullptr},
	{0, "alt-intro", kBoolean, kCheckNone, kStore, "alt_intro", nullptr},
};

// Holds one value per key. As the arguments are read from right to left, the leftmost of two equal
// options is stored last and wins: -m10 -m20 gives a music volume of 10.
typedef Common::Map<String, String, Common::IgnoreCaseComparator> SettingsMap;

// Says what was wrong on the error stream, then the usage text, and ends the program.
PELLMAR_NORETURN void commandLineError(const String &what, const char *arg) {
	fprintf(stderr, "%s: %s\n", what.c_str(), arg);
	fflush(stderr);
	GameDetector::printUsage();
	exit(1);
}

// The whole text read by a base-10 conversion: leading blanks and a sign allowed. The
// number must also fit an int, as every setting is read back with getInt.
bool isDecimalInteger(const char *text, long lo = INT_MIN, long hi = INT_MAX) {
	char *end = nullptr;
	// strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
	// otherwise refuse a good number.
	errno = 0;
	const long n = strtol(text, &end, 10);
	// Refuses text without digits, text with anything after the number ("12x") and numbers too big
	// even for a long.
	if (end == text || *end != 0 || errno == ERANGE)
		return false;
	// Both bounds are inclusive. Where long has 64 bits, 3000000000 gets past strtol and is
	// stopped here.
	return n >= lo && n <= hi;
}

// A number at the start of the text, in decimal, 0x-hexadecimal or leading-zero octal.
bool beginsWithNumber(const char *text) {
	char *end = nullptr;
	// Base 0 lets the prefix choose the number system. What follows the number is ignored, so
	// "150%" passes here although isDecimalInteger would refuse it.
	strtol(text, &end, 0);
	return end != text;
}

// The names "normal" and "default" are accepted without asking the platform. Other names must be
// in its list, which ends at an entry with a null name; a null list leaves just those two.
bool isKnownGraphicsMode(const char *name) {
	if (!strcasecmp(name, "normal") || !strcasecmp(name, "default"))
		return true;
	const OSystem::GraphicsMode *mode = OSystem::instance()->getSupportedGraphicsModes();
	for (; mode && mode->name; ++mode) {
		if (!strcasecmp(mode->name, name))
			return true;
	}
	return false;
}

bool passesCheck(ValueCheck check, const String &value) {
	switch (check) {
	case kCheckNone:
		return true;
	case kCheckTempo:
		return beginsWithNumber(value.c_str());
	case kCheckInteger:
		return isDecimalInteger(value.c_str());
	case kCheckVolume:
		return isDecimalInteger(value.c_str(), 0, 255);
	case kCheckOutputRate:
		// The range test has to come first: atoi is undefined for numbers an int cannot hold. A
		// rate of 0 skips the mixer's test, since it stands for the platform's own rate.
		return isDecimalInteger(value.c_str(), 0, INT_MAX) &&
		       (atoi(value.c_str()) == 0 || Audio::Mixer::isPlayableRate(atoi(value.c_str())));
	case kCheckMusicDriver:
		return MidiDriver::parseMusicDriver(value) >= 0;
	case kCheckGfxMode:
		return isKnownGraphicsMode(value.c_str());
	case kCheckLanguage:
		return Common::parseLanguage(value) != Common::kLanguageUnknown;
	case kCheckPlatform:
		return Common::parsePlatform(value) != Common::kPlatformUnknown;
	// The default render mode doubles as the answer for a refusal, so text that parses to it is
	// not accepted on the command line.
	case kCheckRenderMode:
		return Common::parseRenderMode(value) != Common::kRenderModeDefault;
	}
	// Reached when check holds none of the listed values. Without a default case, compilers can
	// warn when a new ValueCheck is not handled above.
	return false;
}

// A number clamped to the int range; 0 when the text does not begin with one.
int leadingNumber(const char *text, int base) {
	long n = strtol(text, nullptr, base);
	// These limits matter where long is wider than int: "99999999999" becomes 2147483647. Where
	// both have the same size, strtol has already stopped at the same bounds.
	if (n > INT_MAX)
		return INT_MAX;
	if (n < INT_MIN)
		return INT_MIN;
	return (int)n;
}

String decimalText(int n) {
	// The longest text of a 32-bit int, "-2147483648", takes 12 bytes with its terminator.
	char buf[16];
	snprintf(buf, sizeof(buf), "%d", n);
	return String(buf);
}

// The environment's save folder, when usable.
void collectSavePathFromEnvironment(SettingsMap &settings) {
	// An unset and an empty variable are treated alike: no "savepath" is stored, and the setting
	// comes from the configuration or its default.
	const char *dir = getenv("PELLMAR_SAVEPATH");
	if (!dir || !*dir)
		return;
	const size_t len = strlen(dir);
	if (len >= kMaxSavePathEnv) {
		warning("PELLMAR_SAVEPATH is too long (%u characters); ignored", (unsigned)len);
		return;
	}
	settings["savepath"] = dir;
}

void printVersion() {
	printf("%s\n", gFullVersionText);
	printf("Features compiled in: %s\n", gFeaturesText);
}

} // End of anonymous namespace

GameDetector::GameDetector() : GameDetector(registerMainDefaults) {
}

// Only the defaults of the given function are registered. A variant that wants the main ones as
// well has to call registerMainDefaults from it.
GameDetector::GameDetector(void (*registerDefaults)()) {
	registerDefaults();
	_game = GameSettings();
	_plugin = nullptr;
	_dumpScripts = false;
	_force1xOverlay = false;
}

void GameDetector::registerMainDefaults() {
	ConfigManager &cm = ConfigManager::instance();

	cm.registerDefault("fullscreen", false);
	cm.registerDefault("aspect_ratio", false);
	cm.registerDefault("gfx_mode", "normal");
	cm.registerDefault("render_mode", "default");
	cm.registerDefault("music_volume", 192);
	cm.registerDefault("sfx_volume", 192);
	cm.registerDefault("speech_volume", 192);
	cm.registerDefault("multi_midi", false);
	cm.registerDefault("native_mt32", false);
	cm.registerDefault("enable_gs", false);
	cm.registerDefault("cdrom", 0);
	cm.registerDefault("path", "");
	// Stays the default unless the folder under HOME is found or made below.
	cm.registerDefault("savepath", "");
	cm.registerDefault("platform", 0);
	cm.registerDefault("language", "en");
	cm.registerDefault("speech_mute", false);
	cm.registerDefault("subtitles", false);
	cm.registerDefault("boot_param", 0);
	// The value -1 tells "no slot given" apart from slot 0, which is what -x without a number
	// stores.
	cm.registerDefault("save_slot", -1);
	cm.registerDefault("object_labels", true);
	cm.registerDefault("talkspeed", 60);
	cm.registerDefault("demo_mode", false);
	cm.registerDefault("tempo", 0);
	cm.registerDefault("v1_korean_mode", false);
	cm.registerDefault("v1_korean_only", false);
	cm.registerDefault("v1_highres_game", false);
	cm.registerDefault("alt_intro", false);
	// As with the save slot, -1 differs from 0, the first joystick.
	cm.registerDefault("joystick_num", -1);
	cm.registerDefault("confirm_exit", false);
	cm.registerDefault("disable_sdl_parachute", false);

	// An empty HOME names no folder; it must not turn into "/.pellmar".
	const char *home = getenv("HOME");
	if (home && *home) {
		const size_t len = strlen(home);
		if (len >= kMaxHomeEnv) {
			warning("HOME is too long (%u characters); no save folder in it", (unsigned)len);
		} else {
			String saveDir(home);
			saveDir += "/.pellmar";
			struct stat st;
			// The folder is created only when it does not exist. After another failure, such as a
			// parent folder that may not be searched, nothing is created and "savepath" keeps its
			// empty default.
			if (stat(saveDir.c_str(), &st) != 0 && errno == ENOENT) {
				if (mkdir(saveDir.c_str(), 0755) != 0) {
					// The folder's name, not only the system's reason: HOME may be missing
					// or ~/.pellmar a dangling link.
					fprintf(stderr, "mkdir %s: %s\n", saveDir.c_str(), strerror(errno));
					exit(1);
				}
			}
			// Asked again because the folder may have been made just now; this one test serves
			// both a found and a new folder.
			if (stat(saveDir.c_str(), &st) == 0)
				cm.registerDefault("savepath", saveDir);
		}
	}
}

void GameDetector::printUsage() {
	fputs(kUsageText, stdout);
	fflush(stdout);
}

// Walks from the last argument to the first with room for one waiting word. In "pellmar -p /games
// GAME", a known GAME becomes the target, "/games" waits, and -p then takes it as its value. The
// plugins must be loaded before the call, because the last word is looked up among their games and
// --list-games prints them.
void GameDetector::parseCommandLine(int argc, char **argv) {
	SettingsMap settings;
	String pending;
	bool hasPending = false;
	// The last argument, a word that names no target and no game, while it waits as the
	// pending value: if nothing takes it, it was meant as the game to start.
	bool pendingIsUnknownGame = false;
	// Both calls end the program, so the second is reached only when the waiting word was not the
	// last argument. In the first case the message names the waiting word and ignores arg.
	auto pendingError = [&](const char *arg) {
		if (pendingIsUnknownGame)
			commandLineError("Unknown game or target", pending.c_str());
		commandLineError("Unexpected argument", arg);
	};

	// Done before the arguments are read, so that --savepath replaces the value from the
	// environment.
	collectSavePathFromEnvironment(settings);

	// Backwards: a value given as its own argument is met before its option.
	for (int i = argc - 1; i >= 1; --i) {
		const char *arg = argv[i];
		assert(arg);

		// A lone "-" counts as a word, having no option letter. A negative number of its own is
		// read as an option, so it must be attached to its option: --boot-param=-1 or -b-1.
		if (arg[0] != '-' || !strcmp(arg, "-")) {
			// An empty word names no target (and no configuration domain may be asked for one).
			if (*arg && i == argc - 1 && (ConfigManager::instance().hasGameDomain(arg) || findGame(arg).gameid)) {
				// Takes effect at once, unlike the settings. The word does not become a waiting
				// value, so an option to its left cannot claim it.
				setTarget(arg);
				continue;
			}
			// Only one word can wait. In "pellmar foo bar" with bar unknown, bar is waiting when
			// foo is reached, and the message is about bar.
			if (hasPending)
				pendingError(arg);
			pending = arg;
			hasPending = true;
			pendingIsUnknownGame = i == argc - 1;
			continue;
		}

		const bool isLong = arg[1] == '-';
		// The cast keeps a character above 127 from reaching tolower as a negative number, for
		// which it is undefined.
		const char letter = (char)tolower((unsigned char)arg[1]);
		// False for a capital letter, which turns a boolean option off: -f stores "true" for
		// fullscreen and -F stores "false". For the other kinds the case of the letter makes no
		// difference.
		const bool lowerLetter = !isLong && arg[1] == letter;
		// The lone "-" was handled above, so the argument has at least two characters and rest
		// points at worst to its terminator.
		const char *rest = arg + 2;

		const Option *option = nullptr;
		const char *attached = "";
		bool boolValue = true;
		for (const Option &o : kOptions) {
			if (!isLong) {
				// Rows with letter 0 have no short form and are passed over.
				if (o.letter && o.letter == letter) {
					option = &o;
					attached = rest;
					boolValue = lowerLetter;
				}
			} else if (o.kind == kRequired || o.kind == kOptional) {
				const size_t n = strlen(o.name);
				// Requiring "=" straight after the name keeps "--paths=x" from being taken for
				// "path".
				if (!strncmp(rest, o.name, n) && rest[n] == '=') {
					option = &o;
					attached = rest + n + 1;
				}
			} else if (!strcmp(rest, o.name)) {
				option = &o;
				boolValue = true;
			} else if (o.kind == kBoolean && !strncmp(rest, "no-", 3) && !strcmp(rest + 3, o.name)) {
				// Only boolean options can be inverted this way; "--no-help" matches no row and
				// ends as an unknown option.
				option = &o;
				boolValue = false;
			}
			if (option)
				break;
		}
		if (!option)
			commandLineError("Unknown option", arg);

		if (option->kind == kBoolean || option->kind == kCommand) {
			// Only short forms can get here with text attached, as in "-fx"; long names of these
			// kinds were compared whole.
			if (*attached)
				commandLineError("Option takes no value", arg);
			// The waiting word stands right after an option that takes no value, so nothing
			// further left may claim it.
			if (hasPending)
				pendingError(pending.c_str());
		}

		String value;
		if (option->kind == kRequired || option->kind == kOptional) {
			// With a value attached, as in "-p/games foo", the waiting word has no owner.
			if (*attached && hasPending)
				pendingError(pending.c_str());
			value = *attached ? String(attached) : pending;
			// Emptied even when the value was attached, so that the next option to the left starts
			// with no waiting word.
			pending.clear();
			hasPending = false;
			pendingIsUnknownGame = false;
			// An empty argument, as in -p "", counts as a missing value too.
			if (value.isEmpty()) {
				if (option->kind == kRequired)
					commandLineError("Option needs a value", arg);
				value = option->defaultValue;
			}
			if (!passesCheck(option->check, value))
				commandLineError(String("Bad value for ") + arg, value.c_str());
			// Tempo accepts other number systems than the plain decimal the settings are read back
			// in, so "0x64" is stored as "100".
			if (option->check == kCheckTempo)
				value = decimalText(leadingNumber(value.c_str(), 0));
		} else if (option->kind == kBoolean) {
			// The text form is for the stored settings; the two flags below take boolValue
			// directly.
			value = boolValue ? "true" : "false";
		}

		switch (option->action) {
		case kStore:
			settings[option->key] = value;
			break;
		case kConfigFile:
			break;
		case kSetDebugLevel:
			// The row has no check, so text without a leading number, such as "abc", gives level
			// 0.
			gDebugLevel = leadingNumber(value.c_str(), 10);
			printf("Debuglevel (from command line): %d\n", gDebugLevel);
			break;
		case kSetDumpScripts:
			_dumpScripts = boolValue;
			break;
		case kSetForce1x:
			_force1xOverlay = boolValue;
			break;
		case kShowHelp:
			printUsage();
			// exit does not return, so this case and those below need no break. The settings
			// gathered so far are dropped.
			exit(0);
		case kShowVersion:
			printVersion();
			fflush(stdout);
			exit(0);
		case kListGames:
			printGameList();
			fflush(stdout);
			exit(0);
		case kListTargets:
			printTargetList();
			fflush(stdout);
			exit(0);
		}
	}

	// No option stood to the left of the waiting word. This is where "pellmar foo" ends when foo
	// is neither a target nor a game.
	if (hasPending)
		pendingError(pending.c_str());

	ConfigManager &cm = ConfigManager::instance();
	for (SettingsMap::const_iterator it = settings.begin(); it != settings.end(); ++it)
		cm.set(it->_key, it->_value, ConfigManager::kTransientDomain);
}

// Sets both together, because resolveGame reads "gameid" from the active domain and falls back to
// _targetName; changing one alone would mix two targets.
void GameDetector::setTarget(const Common::String &name) {
	_targetName = name;
	ConfigManager::instance().setActiveDomain(name);
}

void GameDetector::printGameList() {
	printf("Game ID              Full Title                                            \n"
	       "-------------------- ------------------------------------------------------\n");
	const PluginList &plugins = PluginManager::instance().getPlugins();
	for (const Plugin *plugin : plugins) {
		GameList games = plugin->getSupportedGames();
		for (const GameSettings &game : games) {
			// The empty row has a null gameid, which printf must not be given as a string.
			if (game.gameid)
				printf("%-20s %s\n", game.gameid, game.description ? game.description : "");
		}
	}
}

void GameDetector::printTargetList() {
	printf("Target               Description                                           \n"
	       "-------------------- ------------------------------------------------------\n");
	const ConfigManager::DomainMap &domains = ConfigManager::instance().getGameDomains();
	for (ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		String description = it->_value.get("description");
		if (description.isEmpty()) {
			// A target without a description of its own borrows the game's title when its name is
			// also a game id; otherwise the column stays blank.
			GameSettings game = findGame(it->_key);
			if (game.gameid && game.description)
				description = game.description;
		}
		printf("%-20s %s\n", it->_key.c_str(), description.c_str());
	}
}

bool GameDetector::resolveGame() {
	ConfigManager &cm = ConfigManager::instance();
	// The "gameid" setting lets a target have a free name: a target "mygame-de" with gameid
	// "mygame" starts mygame. Without it, the target's name must itself be a game id.
	String gameName = cm.hasKey("gameid") ? cm.get("gameid") : _targetName;

	printf("Looking for %s\n", gameName.c_str());
	// On failure _game becomes the empty row but _plugin keeps its earlier value, so success is
	// read from _game.gameid.
	_game = findGame(gameName, &_plugin);
	if (_game.gameid) {
		printf("Trying to start game '%s'\n", _game.description ? _game.description : "");
		return true;
	}
	printf("Failed game detection\n");
	return false;
}

bool GameDetector::detectMain() {
	if (_targetName.isEmpty()) {
		warning("No game was specified...");
		return false;
	}
	if (!resolveGame()) {
		warning("%s is an invalid target. Use the --list-targets option to list targets", _targetName.c_str());
		// Set only for a named target that no engine knows; with no target at all the launcher
		// gets no text.
		_startProblem = startProblem(_targetName);
		return false;
	}

	ConfigManager &cm = ConfigManager::instance();
	String path = cm.get("path");
	if (path.isEmpty()) {
		warning("No path was provided. Assuming the data files are in the current directory");
	} else {
		// The path is not empty here, so the index is valid. "/games/x" becomes "/games/x/", while
		// a path already ending in either kind of slash is left as it is. An engine keeps the path
		// it finds when it is made, so this has to happen before createEngine.
		const char last = path[path.size() - 1];
		if (last != '/' && last != '\\') {
			path += '/';
			cm.set("path", path, ConfigManager::kTransientDomain);
		}
	}
	return true;
}

String GameDetector::startProblem(const String &target) {
	ConfigManager &cm = ConfigManager::instance();
	// Looks at the named target, not the active domain, so it can be asked about any target. The
	// empty name is ruled out first, as no domain may be asked for it.
	const bool domain = !target.isEmpty() && cm.hasGameDomain(target);
	const String gameid = domain && cm.hasKey("gameid", target) ? cm.get("gameid", target) : target;
	if (findGame(gameid).gameid)
		return String();
	String text = "Cannot start " + target + ": no engine knows the game id '" + gameid + "'.";
	// The advice is added only for a configured target, since a bare game id has no entry to edit.
	if (domain)
		text += " Correct it with Edit Game, or add the game again.";
	return text;
}

GameSettings GameDetector::findGame(const Common::String &gameName, const Plugin **plugin) {
	const PluginList &plugins = PluginManager::instance().getPlugins();
	for (const Plugin *p : plugins) {
		GameSettings game = p->findGame(gameName.c_str());
		if (game.gameid) {
			// Callers that want just the row, such as startProblem, pass no place for the plugin.
			if (plugin)
				*plugin = p;
			return game;
		}
	}
	return GameSettings();
}

// The caller receives ownership; an engine that takes the mixer deletes it in its destructor.
Audio::Mixer *GameDetector::createMixer() {
	return new Audio::Mixer();
}

Engine *GameDetector::createEngine(OSystem *system) {
	// resolveGame must have found a game first, normally through detectMain. The result can still
	// be null, as a StaticPlugin without a factory function returns null.
	assert(_plugin);
	return _plugin->createInstance(this, system);
}
