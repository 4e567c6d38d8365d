// The older build's start-up settings: configuration file, defaults, save folder and the
// command-line parser, which writes straight into the transient domain.
#include "older-build/command-line.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "sound/mididrv.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace OlderBuild {

// Registers the default settings and turns the command line into overrides of them.
// parseCommandLine takes the arguments from last to first, findOption looks each option up in
// kOptions, and that table entry then decides whether a value is needed, how it is checked and
// where it goes. Most results are stored under the entry's key, while the target and the script
// dump switch go to the detector. Bad input ends in usageError, which exits the program, so the
// code after such a check can rely on it.
const char kConfigFileName[] = "pellmar-zoth.ini";
const char kVersionText[] = "Pellmar Qel. 0.4.1Z (" __DATE__ " " __TIME__ ")";
const char kFeaturesText[] = "MP3 zLib ";

namespace {

using Common::ConfigManager;
using Common::String;

// This text is fixed, not built from kOptions, so an option added to the table has to be added
// here by hand. The three v1 options are accepted but not listed.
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
	"  -o, --master-volume=NUM  Set the master volume, 0-255 (default: 192)\n"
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
	"                           atari, fmtowns, mac, pc, windows)\n"
	"  --savepath=PATH          Path to where savegames are stored\n"
	"  --multi-midi             Enable combination Adlib and native MIDI\n"
	"  --native-mt32            True Roland MT-32 (disable GM emulation)\n"
	"  --output-rate=RATE       Select output sample rate in Hz (e.g. 22050)\n"
	"  --aspect-ratio           Enable aspect ratio correction\n"
	"\n"
	"  --alt-intro              Use alternative intro for CD versions of Beneath a\n"
	"                           Steel Sky and Flight of the Amazon Queen\n"
	"  --demo-mode              Start demo mode of Maniac Mansion\n"
	"  --tempo=NUM              Set music tempo (in percent, 50-200) for SCUMM games\n"
	"                           (default: 100)\n"
	"  --talkspeed=NUM          Set talk speed for SCUMM games (default: 60)\n"
	"\n"
	"The meaning of boolean long options can be inverted by prefixing them with\n"
	"\"no-\", e.g. \"--no-aspect-ratio\".\n";

// The save folder path's buffer, terminator included.
const size_t kMaxSavePath = 4096;

// The codes this build's tables accept.
const char *const kLanguages[] = {"en", "de", "fr", "it", "pt", "es", "jp", "zh",
                                  "kr", "gb", "se", "hb", "ru", "cz", "nl"};
const char *const kPlatforms[] = {"1",        "2",       "3",      "amiga", "ami", "atari", "atari-st",
                                  "fmtowns",  "towns",   "macintosh", "mac", "pc", "dos",   "windows"};
const char *const kGraphicsModes[] = {"normal", "default", "1x", "2x", "3x", "2xsai", "super2xsai",
                                      "supereagle", "advmame2x", "advmame3x", "hq2x", "hq3x",
                                      "tv2x", "dotmatrix"};

// The kind steers both ends of the parsing: how findOption matches the long form, and whether
// parseCommandLine takes, requires or refuses a value.
enum Kind {
	kValue,    // a value is required
	kOptional, // no value at all is allowed
	kBoolean,  // on or off by the letter's case or the "no-" prefix
	kFlag      // acts and ends the program
};

// Selects the branch of the switch at the end of parseCommandLine. The entries from kHelp on print
// something and exit.
enum Store {
	kNothing,
	kText,
	kNumber,
	kBool,
	kDebugLevel,
	kDumpScripts,
	kHelp,
	kListTargets,
	kVersion,
	kListGames
};

// The test a value must pass before it is stored. It is not run when an optional value is left
// out.
enum Check { kAny, kMusicDriver, kGraphicsMode, kLanguage, kPlatform };

// One row of the option table. key is null where the switch in parseCommandLine stores nothing in
// the configuration; a row with kText, kNumber, kBool or kDebugLevel needs one.
struct Option {
	char letter;      // 0: long form only
	const char *name; // long form without "--" and "="
	Kind kind;
	Store store;
	const char *key;
	Check check;
};

// In the order they are tried.
const Option kOptions[] = {
	{'c', "config", kValue, kNothing, nullptr, kAny},
	{'b', "boot-param", kValue, kNumber, "boot_param", kAny},
	{'d', "debuglevel", kOptional, kDebugLevel, "debuglevel", kAny},
	{'e', "music-driver", kValue, kText, "music_driver", kMusicDriver},
	{0, "output-rate", kValue, kNumber, "output_rate", kAny},
	{'f', "fullscreen", kBoolean, kBool, "fullscreen", kAny},
	{'g', "gfx-mode", kValue, kText, "gfx_mode", kGraphicsMode},
	{'h', "help", kFlag, kHelp, nullptr, kAny},
	{'m', "music-volume", kValue, kNumber, "music_volume", kAny},
	{'n', "subtitles", kBoolean, kBool, "subtitles", kAny},
	{'o', "master-volume", kValue, kNumber, "master_volume", kAny},
	{'p', "path", kValue, kText, "path", kAny},
	{'q', "language", kValue, kText, "language", kLanguage},
	{'s', "sfx-volume", kValue, kNumber, "sfx_volume", kAny},
	{'r', "speech-volume", kValue, kNumber, "speech_volume", kAny},
	{'t', "list-targets", kFlag, kListTargets, nullptr, kAny},
	{'u', "dump-scripts", kBoolean, kDumpScripts, nullptr, kAny},
	{'v', "version", kFlag, kVersion, nullptr, kAny},
	{'x', "save-slot", kOptional, kNumber, "save_slot", kAny},
	{'z', "list-games", kFlag, kListGames, nullptr, kAny},
	{0, "cdrom", kValue, kNumber, "cdrom", kAny},
	{0, "joystick", kOptional, kNumber, "joystick_num", kAny},
	{0, "platform", kValue, kText, "platform", kPlatform},
	{0, "multi-midi", kBoolean, kBool, "multi_midi", kAny},
	{0, "native-mt32", kBoolean, kBool, "native_mt32", kAny},
	{0, "aspect-ratio", kBoolean, kBool, "aspect_ratio", kAny},
	{0, "savepath", kValue, kText, "savepath", kAny},
	{0, "tempo", kValue, kNumber, "tempo", kAny},
	{0, "talkspeed", kValue, kNumber, "talkspeed", kAny},
	{0, "demo-mode", kBoolean, kBool, "demo_mode", kAny},
	{0, "v1-korean-mode", kBoolean, kBool, "v1_korean_mode", kAny},
	{0, "v1-korean-only", kBoolean, kBool, "v1_korean_only", kAny},
	{0, "v1-highres-game", kBoolean, kBool, "v1_highres_game", kAny},
	{0, "alt-intro", kBoolean, kBool, "alt_intro", kAny},
};

// Doesn't return, so callers go on without an else: after the null test in parseCommandLine,
// option is known to be set.
PELLMAR_NORETURN void usageError() {
	printUsage();
	exit(1);
}

// N is deduced from the array, so a table can grow without a separate count. Case is ignored, but
// the value is later stored as it was typed: "EN" passes and stays "EN".
template<size_t N>
bool inTable(const char *const (&table)[N], const char *name) {
	for (const char *entry : table) {
		if (!strcasecmp(entry, name))
			return true;
	}
	return false;
}

bool passes(Check check, const String &value) {
	switch (check) {
	case kAny:
		return true;
	case kMusicDriver:
		return MidiDriver::parseMusicDriver(value) >= 0;
	case kGraphicsMode:
		return inTable(kGraphicsModes, value.c_str());
	case kLanguage:
		return inTable(kLanguages, value.c_str());
	case kPlatform:
		return inTable(kPlatforms, value.c_str());
	}
	return false;
}

// As atoi, without its undefined overflow: out-of-range numbers stop at the int limits.
int readNumber(const char *text) {
	// Parsing stops at the first character that isn't part of a number, and text without digits
	// gives 0: "12abc" is read as 12 and "abc" as 0, neither as an error.
	const long n = strtol(text, nullptr, 10);
	if (n > INT_MAX)
		return INT_MAX;
	if (n < INT_MIN)
		return INT_MIN;
	return (int)n;
}

// The option arg names and what follows its name in the argument; null when none does.
const Option *findOption(const char *arg, const char **attached, bool *on) {
	// In the short form the rest of the argument is the value, so "-x5" attaches "5". The table
	// holds lower-case letters, and an upper-case one finds the same row with on set to false:
	// "-F" is fullscreen switched off.
	if (arg[1] != '-') {
		// tolower is undefined for negative values other than EOF, which a plain char above 127
		// may be, hence the cast.
		const char letter = (char)tolower((unsigned char)arg[1]);
		for (const Option &o : kOptions) {
			if (o.letter && o.letter == letter) {
				*attached = arg + 2;
				*on = arg[1] == letter;
				return &o;
			}
		}
		return nullptr;
	}
	const char *rest = arg + 2;
	// A name that takes a value must be followed directly by "=", so "--tempo=150" attaches "150"
	// and a longer word that merely begins with "tempo" doesn't match. The others must match
	// whole; for a boolean, "--no-subtitles" matches after its first three characters are skipped,
	// with on set to false.
	for (const Option &o : kOptions) {
		const size_t n = strlen(o.name);
		if (o.kind == kValue || o.kind == kOptional) {
			if (!strncmp(rest, o.name, n) && rest[n] == '=') {
				*attached = rest + n + 1;
				return &o;
			}
		} else if (!strcmp(rest, o.name)) {
			*attached = "";
			*on = true;
			return &o;
		} else if (o.kind == kBoolean && !strncmp(rest, "no-", 3) && !strcmp(rest + 3, o.name)) {
			*attached = "";
			*on = false;
			return &o;
		}
	}
	return nullptr;
}

} // End of anonymous namespace

void registerDefaults() {
	ConfigManager &cm = ConfigManager::instance();
	cm.registerDefault("fullscreen", false);
	cm.registerDefault("aspect_ratio", false);
	cm.registerDefault("gfx_mode", "normal");
	cm.registerDefault("master_volume", 192);
	cm.registerDefault("music_volume", 192);
	cm.registerDefault("sfx_volume", 192);
	cm.registerDefault("speech_volume", 192);
	cm.registerDefault("multi_midi", false);
	cm.registerDefault("native_mt32", false);
	cm.registerDefault("cdrom", 0);
	cm.registerDefault("path", "");
	cm.registerDefault("savepath", "");
	cm.registerDefault("platform", 0);
	cm.registerDefault("language", "en");
	cm.registerDefault("subtitles", false);
	cm.registerDefault("boot_param", 0);
	// -1 keeps "no slot given" apart from slot 0, which is what "-x" without a number stores.
	cm.registerDefault("save_slot", -1);
	cm.registerDefault("object_labels", true);
	cm.registerDefault("demo_mode", false);
	cm.registerDefault("talkspeed", 60);
	cm.registerDefault("tempo", 0);
	cm.registerDefault("v1_korean_mode", false);
	cm.registerDefault("v1_korean_only", false);
	cm.registerDefault("v1_highres_game", false);
	cm.registerDefault("alt_intro", false);
	cm.registerDefault("debuglevel", 0);
	cm.registerDefault("joystick_num", -1);
	cm.registerDefault("confirm_exit", false);

	// An empty HOME names no folder: it must not become "/.pellmar".
	const char *home = getenv("HOME");
	if (!home || !*home)
		return;
	char saveDir[kMaxSavePath];
	const int len = snprintf(saveDir, sizeof(saveDir), "%s/%s", home, ".pellmar");
	// snprintf returns the length the whole path needs without its terminator, so 4095 still fits
	// and 4096 means it was cut. The added "/.pellmar" takes 9, which leaves HOME at most 4086
	// characters.
	if (len < 0 || (size_t)len >= sizeof(saveDir)) {
		// A cut path would name some other folder.
		warning("HOME is too long (%u characters); no save folder in it", (unsigned)strlen(home));
		return;
	}
	struct stat st;
	// Only a missing folder is created. Any other stat failure leaves things alone, while a failed
	// mkdir ends the program.
	if (stat(saveDir, &st) != 0 && errno == ENOENT) {
		if (mkdir(saveDir, 0755) != 0) {
			perror("mkdir");
			exit(1);
		}
	}
	// The second stat covers a folder that was there before as well as a new one. If it fails,
	// savepath keeps the empty default from above.
	if (stat(saveDir, &st) == 0)
		cm.registerDefault("savepath", saveDir);
}

void printUsage() {
	fputs(kUsageText, stdout);
	fflush(stdout);
}

// Because the walk runs backwards, an option repeated on the line ends with its leftmost value:
// "-m 10 -m 20" stores 20 first and then 10 over it. For the same reason an option that exits,
// such as "-h", acts before anything to its left has been looked at. pending holds at most one
// loose argument, waiting for the option to its left.
void parseCommandLine(GameDetector &detector, int argc, char **argv) {
	ConfigManager &cm = ConfigManager::instance();
	const String &transient = ConfigManager::kTransientDomain;
	String pending;
	bool hasPending = false;

	// Backwards: a value given as its own argument is met before its option.
	for (int i = argc - 1; i >= 1; --i) {
		const char *arg = argv[i];
		if (arg[0] != '-' || !strcmp(arg, "-")) {
			// Only the last argument can be the target, and this is tested before it is kept as a
			// value. A last argument that names no game may still belong to the option before it.
			if (i == argc - 1 && (cm.hasGameDomain(arg) || GameDetector::findGame(arg).gameid)) {
				detector.setTarget(arg);
				continue;
			}
			if (hasPending)
				usageError();
			pending = arg;
			hasPending = true;
			continue;
		}

		const char *attached = "";
		bool on = true;
		const Option *option = findOption(arg, &attached, &on);
		if (!option)
			usageError();

		String value;
		bool hasValue = false;
		if (option->kind == kValue || option->kind == kOptional) {
			// An attached value wins, but then a pending one has no owner and is an error. In "-d
			// 3 -f", "3" becomes pending after "-f" is done, and "-d" takes it. Clearing pending
			// matters, since the next option or the final check would otherwise reject it.
			if (*attached) {
				if (hasPending)
					usageError();
				value = attached;
				hasValue = true;
			} else if (hasPending) {
				value = pending;
				hasValue = true;
				pending.clear();
				hasPending = false;
			} else if (option->kind == kValue) {
				usageError();
			}
			if (hasValue && !passes(option->check, value))
				usageError();
		} else if (*attached || hasPending) {
			// Booleans and flags take no value, so "-fx" and a loose word after "-f" both end
			// here.
			usageError();
		}

		switch (option->store) {
		// The value has been consumed, so it can't be left pending, but nothing is stored here.
		case kNothing:
			break;
		case kText:
			cm.set(option->key, value, transient);
			break;
		case kNumber:
			// An optional value left out means 0.
			cm.setInt(option->key, hasValue ? readNumber(value.c_str()) : 0, transient);
			break;
		case kBool:
			cm.setBool(option->key, on, transient);
			break;
		// Without a value the configured level stays as it is, and the line printed shows the
		// level now in force, not necessarily one from this argument.
		case kDebugLevel: {
			if (hasValue)
				cm.setInt(option->key, readNumber(value.c_str()), transient);
			const int level = cm.getInt("debuglevel");
			if (level)
				printf("Debuglevel (from command line): %d\n", level);
			else
				printf("Debuglevel (from command line): 0 - Game only\n");
			break;
		}
		case kDumpScripts:
			detector._dumpScripts = on;
			break;
		// No break is needed here or in the cases like it, since exit doesn't return.
		case kHelp:
			printUsage();
			exit(0);
		case kListTargets:
			GameDetector::printTargetList();
			fflush(stdout);
			exit(0);
		case kVersion:
			printf("%s\n", kVersionText);
			printf("Features compiled in: %s\n", kFeaturesText);
			fflush(stdout);
			exit(0);
		case kListGames:
			GameDetector::printGameList();
			fflush(stdout);
			exit(0);
		}
	}

	// A loose argument with no option to its left is still waiting here, such as "foo" in "foo
	// -f".
	if (hasPending)
		usageError();
}

} // End of namespace OlderBuild
