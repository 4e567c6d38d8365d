// The game detector: configuration defaults, the home save folder, the command line,
// the listings and the pre-flight check of a target.
#include "base/gameDetector.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::Args;

using Common::ConfigManager;
using TestSupport::TempDir;

// The temporary HOME of this test program. A plain pointer: a death test's child must
// not remove the folder when it exits.
TempDir *s_home = nullptr;

// Every GameDetector of this test program makes its save folder under a temporary
// HOME, never in the real one.
class TemporaryHome : public testing::Environment {
public:
	// Runs before the first test. The save path variable is removed as well, because a value from
	// the user's own environment would change what the parser stores.
	void SetUp() override {
		s_home = new TempDir();
		setenv("HOME", s_home->path().c_str(), 1);
		unsetenv("PELLMAR_SAVEPATH");
	}
	// Deleting the object by hand is what removes the folder, as nothing else owns it.
	void TearDown() override {
		delete s_home;
		s_home = nullptr;
	}
};

// The variable exists for its initialiser, which registers the environment before main() starts
// the tests. The test library takes ownership of the object, so it must not be deleted here.
testing::Environment *const kTemporaryHome = testing::AddGlobalTestEnvironment(new TemporaryHome);

// The second game has no description on purpose: the listings and detectMain() must print an empty
// title for it instead of failing on the null pointer.
const GameSettings kDetectorGames[] = {
	{"fakequest", "Fake Quest", 0},
	{"plainquest", nullptr, 0},
};

// Stands in where a descriptor needs a factory; the tests here stop before an engine is created.
Engine *createNoEngine(GameDetector *, OSystem *) {
	return nullptr;
}

// Runs on every loadPlugins() call, so it builds a new descriptor each time. The last argument is
// null because these tests do not detect games in folders.
void Engine_DETECTOR_registerPlugin() {
	GameList games;
	for (const GameSettings &g : kDetectorGames)
		games.push_back(g);
	providePluginDescriptor(new PluginDescriptor("Detector Engine", games, createNoEngine, nullptr));
}

const PluginManager::RegisterFunc kDetectorEngines[] = {Engine_DETECTOR_registerPlugin, nullptr};

// Three kinds of target: one with its own game id and description, one whose game id no plugin
// knows, and one without a game id, whose domain name serves as the id.
const char kTargetsIni[] =
	"[pellmar]\n"
	"[mytarget]\n"
	"gameid=fakequest\n"
	"description=My Target\n"
	"[other]\n"
	"gameid=nosuch\n"
	"[fakequest]\n"
	"path=/games/fq\n";

// Every key the parser may write into the transient domain, and a few it must not.
const char *const kParserKeys[] = {
	"boot_param", "music_driver", "output_rate", "fullscreen", "gfx_mode", "music_volume", "subtitles", "path",
	"language", "sfx_volume", "speech_volume", "save_slot", "cdrom", "joystick_num", "platform", "soundfont",
	"disable_sdl_parachute", "multi_midi", "native_mt32", "enable_gs", "aspect_ratio", "render_mode", "savepath",
	"talkspeed", "tempo", "demo_mode", "alt_intro", "config", "debuglevel", "dump_scripts", "force_1x_overlay",
};

// Asks for the transient domain by name, so registered defaults and values from the file do not
// show up. A key missing from kParserKeys goes unnoticed, so a new option's key has to be added
// there.
std::map<std::string, std::string> transientSettings() {
	ConfigManager &cm = ConfigManager::instance();
	std::map<std::string, std::string> found;
	for (const char *key : kParserKeys) {
		if (cm.hasKey(key, ConfigManager::kTransientDomain))
			found[key] = cm.get(key, ConfigManager::kTransientDomain).c_str();
	}
	return found;
}

// Each test starts from a configuration of its own, the detector's plugins loaded.
class GameDetectorTest : public testing::Test {
protected:
	// The debug level and HOME are saved because tests here change both, and TearDown puts them
	// back. The plugins are loaded before any detector looks up a game id.
	void SetUp() override {
		TestSupport::recordingSystem();
		PluginManager::instance().loadPlugins(kDetectorEngines);
		_savedDebugLevel = gDebugLevel;
		const char *home = getenv("HOME");
		_savedHome = home ? home : "";
		loadConfig(kTargetsIni);
	}
	void TearDown() override {
		gDebugLevel = _savedDebugLevel;
		setenv("HOME", _savedHome.c_str(), 1);
		unsetenv("PELLMAR_SAVEPATH");
		PluginManager::instance().unloadAllPlugins();
	}
	// Tests also call this between the rows of a table: loading a file starts the configuration
	// afresh, so transient keys stored by the row before do not appear in the next comparison.
	void loadConfig(const std::string &ini) {
		_dir.writeFile("test.ini", ini);
		ConfigManager::instance().loadConfigFile(_dir.file("test.ini").c_str());
	}

	TempDir _dir;
	int _savedDebugLevel = -1;
	std::string _savedHome;
};

// ---- defaults and the home save folder ----

TEST_F(GameDetectorTest, RegistersTheDefaults) {
	GameDetector detector;
	ConfigManager &cm = ConfigManager::instance();
	const std::pair<const char *, const char *> expected[] = {
		{"fullscreen", "false"}, {"gfx_mode", "normal"}, {"render_mode", "default"}, {"music_volume", "192"},
		{"language", "en"}, {"save_slot", "-1"}, {"object_labels", "true"}, {"talkspeed", "60"},
		{"joystick_num", "-1"}, {"path", ""},
	};
	// Reading without naming a domain falls back to the registered defaults. The file does set a
	// path, but only under [fakequest], which is not active here, so the empty default shows.
	for (const auto &e : expected)
		EXPECT_EQ(cm.get(e.first), e.second) << e.first;
	EXPECT_TRUE(detector._targetName.isEmpty());
	EXPECT_EQ(detector._game.gameid, nullptr);
	EXPECT_EQ(detector._plugin, nullptr);
	EXPECT_FALSE(detector._dumpScripts);
	EXPECT_FALSE(detector._force1xOverlay);
}

TEST_F(GameDetectorTest, MakesTheSaveFolderInHome) {
	TempDir home;
	// Must come before the detector is built, since its constructor is what reads HOME and makes
	// the folder.
	setenv("HOME", home.path().c_str(), 1);
	{
		GameDetector detector;
		struct stat st;
		ASSERT_EQ(stat(home.file(".pellmar").c_str(), &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(ConfigManager::instance().get("savepath"), home.file(".pellmar").c_str());
	}
	// A folder that is already there is used as it is.
	home.writeFile(".pellmar/keep.txt", "x");
	GameDetector again;
	EXPECT_TRUE(home.exists(".pellmar/keep.txt"));
	EXPECT_EQ(ConfigManager::instance().get("savepath"), home.file(".pellmar").c_str());
}

TEST_F(GameDetectorTest, UnusableHomeGivesNoSaveFolder) {
	// Each detector registers the empty default before looking at HOME.
	unsetenv("HOME");
	{
		GameDetector detector;
		EXPECT_EQ(ConfigManager::instance().get("savepath"), "");
	}

	struct stat st;
	// Joined to an empty HOME, the folder name would become "/.pellmar". Noting whether the
	// machine already has one keeps the later check from blaming the detector for it.
	const bool rootHadOne = stat("/.pellmar", &st) == 0;
	setenv("HOME", "", 1);
	{
		GameDetector detector;
		EXPECT_EQ(ConfigManager::instance().get("savepath"), "");
	}
	if (!rootHadOne) {
		EXPECT_NE(stat("/.pellmar", &st), 0) << "an empty HOME made /.pellmar";
	}

	// One slash and 5,000 letters make the 5,001 characters that the warning must report.
	const std::string longHome = "/" + std::string(5000, 'h');
	setenv("HOME", longHome.c_str(), 1);
	testing::internal::CaptureStderr();
	{
		GameDetector detector;
		EXPECT_EQ(ConfigManager::instance().get("savepath"), "");
	}
	EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: HOME is too long (5001 characters)"),
	          std::string::npos);
}

using GameDetectorDeathTest = GameDetectorTest;

// Neither "missing" nor "deeper" exists, and mkdir makes one level only, so it fails with "No such
// file or directory". The detector is built inside the child process because its constructor is
// what exits.
TEST_F(GameDetectorDeathTest, FailedSaveFolderCreationEndsWithStatusOne) {
	const std::string home = _dir.file("missing/deeper");
	setenv("HOME", home.c_str(), 1);
	EXPECT_EXIT({ GameDetector detector; }, testing::ExitedWithCode(1),
	            "^mkdir " + home + "/.pellmar: No such file or directory\n$");
}

TEST_F(GameDetectorDeathTest, ADanglingSaveFolderLinkIsNamed) {
	const std::string home = _dir.file("home");
	_dir.makeDir("home");
	// The link points at nothing, so there is no folder to use, yet the name is taken: mkdir does
	// not follow the link and reports "File exists". Without the link in place the folder would
	// simply be created.
	ASSERT_EQ(0, symlink("nowhere", (home + "/.pellmar").c_str()));
	setenv("HOME", home.c_str(), 1);
	EXPECT_EXIT({ GameDetector detector; }, testing::ExitedWithCode(1), "^mkdir " + home + "/.pellmar: File exists\n$");
}

// ---- the command line ----

struct ParseCase {
	Args args;
	// The whole map is compared, so a key the parser stores beyond these fails the row just as a
	// missing one does.
	std::map<std::string, std::string> transient;
	const char *target; // "" for none
	bool dumpScripts;
	bool force1x;
};

// The parser walks from the last argument to the first. With "-m 10 -m 20" it stores 20 and then
// overwrites it with 10, which is why the leftmost wins. With "-p /games/x" it meets the value
// first and holds it until it reaches -p. The tempo rows show the number's base following its
// prefix: "0x64" is 100, "010" is octal 8, and "120abc" stops at 120.
TEST_F(GameDetectorTest, ParsesArgumentsIntoTheTransientDomain) {
	ParseCase cases[] = {
		{{}, {}, "", false, false},
		// A value as its own argument waits for its option.
		{{"-p", "/games/x"}, {{"path", "/games/x"}}, "", false, false},
		{{"-p/games/x"}, {{"path", "/games/x"}}, "", false, false},
		{{"--path=/games/x"}, {{"path", "/games/x"}}, "", false, false},
		{{"--path=", "/games/x"}, {{"path", "/games/x"}}, "", false, false},
		// The leftmost repetition wins.
		{{"-m", "10", "-m", "20"}, {{"music_volume", "10"}}, "", false, false},
		{{"-s5", "-r", "6", "--output-rate=22050", "--cdrom=1", "--talkspeed=90"},
		 {{"sfx_volume", "5"}, {"speech_volume", "6"}, {"output_rate", "22050"}, {"cdrom", "1"}, {"talkspeed", "90"}},
		 "", false, false},
		{{"-b", " -5"}, {{"boot_param", " -5"}}, "", false, false},
		{{"-x"}, {{"save_slot", "0"}}, "", false, false},
		{{"-x3"}, {{"save_slot", "3"}}, "", false, false},
		{{"--save-slot=", "4"}, {{"save_slot", "4"}}, "", false, false},
		{{"--save-slot="}, {{"save_slot", "0"}}, "", false, false},
		{{"--joystick="}, {{"joystick_num", "0"}}, "", false, false},
		{{"--joystick=2"}, {{"joystick_num", "2"}}, "", false, false},
		// Booleans: lower-case letter or plain name true, upper case or "no-" false.
		{{"-f"}, {{"fullscreen", "true"}}, "", false, false},
		{{"--fullscreen"}, {{"fullscreen", "true"}}, "", false, false},
		{{"-F"}, {{"fullscreen", "false"}}, "", false, false},
		{{"--no-fullscreen"}, {{"fullscreen", "false"}}, "", false, false},
		{{"-n", "--aspect-ratio", "--no-multi-midi", "--native-mt32", "--enable-gs"},
		 {{"subtitles", "true"}, {"aspect_ratio", "true"}, {"multi_midi", "false"}, {"native_mt32", "true"},
		  {"enable_gs", "true"}},
		 "", false, false},
		{{"-N", "--disable-sdl-parachute", "--demo-mode", "--no-alt-intro"},
		 {{"subtitles", "false"}, {"disable_sdl_parachute", "true"}, {"demo_mode", "true"}, {"alt_intro", "false"}},
		 "", false, false},
		{{"-u"}, {}, "", true, false},
		{{"--dump-scripts"}, {}, "", true, false},
		{{"-U"}, {}, "", false, false},
		{{"--no-dump-scripts"}, {}, "", false, false},
		{{"--force-1x-overlay"}, {}, "", false, true},
		{{"--no-force-1x-overlay"}, {}, "", false, false},
		// Checked values, stored as given.
		{{"-e", "ADLIB", "-gNORMAL", "-q", "kr"}, {{"music_driver", "ADLIB"}, {"gfx_mode", "NORMAL"}, {"language", "kr"}},
		 "", false, false},
		{{"-g", "2x"}, {{"gfx_mode", "2x"}}, "", false, false},
		{{"--platform=amiga", "--render-mode=hercGreen"}, {{"platform", "amiga"}, {"render_mode", "hercGreen"}},
		 "", false, false},
		{{"--soundfont=a.sf2", "--savepath=/saves"}, {{"soundfont", "a.sf2"}, {"savepath", "/saves"}}, "", false,
		 false},
		// The tempo's leading number, in decimal.
		{{"--tempo=0x64"}, {{"tempo", "100"}}, "", false, false},
		{{"--output-rate=0"}, {{"output_rate", "0"}}, "", false, false},
		{{"--output-rate=65535"}, {{"output_rate", "65535"}}, "", false, false},
		{{"-m0", "-s255"}, {{"music_volume", "0"}, {"sfx_volume", "255"}}, "", false, false},
		{{"-x-1"}, {{"save_slot", "-1"}}, "", false, false},
		{{"--tempo=010"}, {{"tempo", "8"}}, "", false, false},
		{{"--tempo=120abc"}, {{"tempo", "120"}}, "", false, false},
		// The configuration file is chosen before parsing: nothing is stored.
		{{"-cother.ini"}, {}, "", false, false},
		{{"-c", "other.ini"}, {}, "", false, false},
		{{"--config=other.ini", "-f"}, {{"fullscreen", "true"}}, "", false, false},
		// The last word names a target: a configured one or a known game id.
		{{"mytarget"}, {}, "mytarget", false, false},
		{{"-m", "5", "mytarget"}, {{"music_volume", "5"}}, "mytarget", false, false},
		{{"fakequest"}, {}, "fakequest", false, false},
		{{"FAKEQUEST"}, {}, "FAKEQUEST", false, false},
	};
	for (ParseCase &c : cases) {
		// Without a fresh load, the settings of earlier rows would still be in the transient
		// domain and break the exact comparison.
		loadConfig(kTargetsIni);
		GameDetector detector;
		detector.parseCommandLine(c.args.argc(), c.args.argv());
		const std::string line = c.args.line();
		EXPECT_EQ(transientSettings(), c.transient) << line;
		// The target keeps the spelling of the command line: "FAKEQUEST" is accepted as a game id
		// but is not turned into lower case.
		EXPECT_EQ(detector._targetName, c.target) << line;
		EXPECT_EQ(detector._dumpScripts, c.dumpScripts) << line;
		EXPECT_EQ(detector._force1xOverlay, c.force1x) << line;
		// An empty string marks a row without a target, for which the active domain is not
		// checked.
		if (*c.target) {
			EXPECT_EQ(ConfigManager::instance().getActiveDomain(), c.target) << line;
		}
	}
}

TEST_F(GameDetectorTest, BareGameIdGetsAnEmptyDomain) {
	loadConfig("[pellmar]\n");
	// Makes sure the domain is really absent beforehand; otherwise the last check would pass even
	// if the parser created nothing.
	ASSERT_FALSE(ConfigManager::instance().hasGameDomain("plainquest"));
	GameDetector detector;
	Args args{"plainquest"};
	detector.parseCommandLine(args.argc(), args.argv());
	EXPECT_EQ(detector._targetName, "plainquest");
	EXPECT_TRUE(ConfigManager::instance().hasGameDomain("plainquest"));
}

TEST_F(GameDetectorTest, DebugLevelOption) {
	const struct {
		Args args;
		int level;
		const char *printed;
	} cases[] = {
		{{"-d"}, 0, "Debuglevel (from command line): 0\n"},
		{{"-d", "3"}, 3, "Debuglevel (from command line): 3\n"},
		{{"--debuglevel=7"}, 7, "Debuglevel (from command line): 7\n"},
	};
	// Each row is copied because the table is const, while parseWithOutputOnStderr() and its like
	// need an Args they may change.
	for (auto c : cases) {
		// Starts from a value that no row expects, so that the plain "-d" row proves level 0 was
		// set and not just left over.
		gDebugLevel = -1;
		GameDetector detector;
		testing::internal::CaptureStdout();
		detector.parseCommandLine(c.args.argc(), c.args.argv());
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
		EXPECT_EQ(gDebugLevel, c.level);
		// The level goes straight into gDebugLevel and must leave no trace in the configuration.
		EXPECT_TRUE(transientSettings().empty());
	}
}

// The command line beats the environment, so "/opt/saves" wins over "/env/saves". An empty
// variable counts as unset and stores nothing.
TEST_F(GameDetectorTest, SavePathFromTheEnvironment) {
	const struct {
		const char *env; // null: unset
		Args args;
		const char *savepath; // null: not in the transient domain
	} cases[] = {
		{"/env/saves", {}, "/env/saves"},
		{"/env/saves", {"--savepath=/opt/saves"}, "/opt/saves"},
		{"", {}, nullptr},
		{nullptr, {}, nullptr},
	};
	for (auto c : cases) {
		if (c.env)
			setenv("PELLMAR_SAVEPATH", c.env, 1);
		else
			unsetenv("PELLMAR_SAVEPATH");
		loadConfig(kTargetsIni);
		GameDetector detector;
		detector.parseCommandLine(c.args.argc(), c.args.argv());
		// A copy, because indexing the map with a missing key inserts an empty entry. The rows
		// that expect no save path therefore use count() instead.
		std::map<std::string, std::string> settings = transientSettings();
		if (c.savepath)
			EXPECT_EQ(settings["savepath"], c.savepath) << (c.env ? c.env : "(unset)");
		else
			EXPECT_EQ(settings.count("savepath"), 0u) << (c.env ? c.env : "(unset)");
	}

	// Far too long for a path: ignored with a warning.
	const std::string longPath(5000, 's');
	setenv("PELLMAR_SAVEPATH", longPath.c_str(), 1);
	loadConfig(kTargetsIni);
	GameDetector detector;
	// The overlong variable is examined even when there are no options at all, so an empty command
	// line is enough to bring out the warning.
	Args none{};
	testing::internal::CaptureStderr();
	detector.parseCommandLine(none.argc(), none.argv());
	EXPECT_NE(testing::internal::GetCapturedStderr().find("PELLMAR_SAVEPATH is too long"), std::string::npos);
	EXPECT_EQ(transientSettings().count("savepath"), 0u);
}

// Runs the parser with the standard output sent to the error stream, where the death
// test's pattern looks.
void parseWithOutputOnStderr(GameDetector &detector, Args &args) {
	// Text still buffered must leave by the old standard output. Flushed after the switch, it
	// would land in the error stream and could upset a pattern anchored with "^".
	fflush(stdout);
	// Descriptor 1 stays redirected afterwards, so call this only inside a death test, where the
	// child process ends with the parser.
	dup2(2, 1);
	detector.parseCommandLine(args.argc(), args.argv());
}

TEST_F(GameDetectorDeathTest, BadCommandLinesPrintTheUsageAndEndWithStatusOne) {
	const struct {
		// Several rows sit one step past a limit that ParsesArgumentsIntoTheTransientDomain
		// accepts: volume 255 passes and 256 fails, rate 65535 passes and 65536 fails. In "-h foo"
		// the walk from the end judges "foo" first, so the run ends with an error and the help is
		// never reached.
		Args args;
		const char *message;
	} cases[] = {
		{{"--bogus"}, "Unknown option: --bogus"},
		{{"-k"}, "Unknown option: -k"},
		{{"--"}, "Unknown option: --"},
		{{"--save-slot"}, "Unknown option: --save-slot"},
		{{"--no-help"}, "Unknown option: --no-help"},
		{{"--no-path=x"}, "Unknown option: --no-path=x"},
		{{"-fx"}, "Option takes no value: -fx"},
		{{"-hx"}, "Option takes no value: -hx"},
		{{"-m"}, "Option needs a value: -m"},
		{{"--path="}, "Option needs a value: --path="},
		{{"-m", "10x"}, "Bad value for -m: 10x"},
		// The volumes are 0 to 255, and every number fits an int.
		{{"-m", "256"}, "Bad value for -m: 256"},
		{{"-s-1"}, "Bad value for -s-1: -1"},
		{{"-r99999999999"}, "Bad value for -r99999999999: 99999999999"},
		{{"--talkspeed=99999999999"}, "Bad value for --talkspeed=99999999999: 99999999999"},
		{{"--output-rate=fast"}, "Bad value for --output-rate=fast: fast"},
		// Rates the mixer cannot play at (SDL's audio thread would never end at quit).
		{{"--output-rate=2147483647"}, "Bad value for --output-rate=2147483647: 2147483647"},
		{{"--output-rate=65536"}, "Bad value for --output-rate=65536: 65536"},
		{{"--output-rate=-8000"}, "Bad value for --output-rate=-8000: -8000"},
		{{"--joystick=abc"}, "Bad value for --joystick=abc: abc"},
		{{"--tempo=abc"}, "Bad value for --tempo=abc: abc"},
		{{"-xabc"}, "Bad value for -xabc: abc"},
		{{"--save-slot=1st"}, "Bad value for --save-slot=1st: 1st"},
		{{"--render-mode=default"}, "Bad value for --render-mode=default: default"},
		{{"-q", "xx"}, "Bad value for -q: xx"},
		{{"--platform=zzz"}, "Bad value for --platform=zzz: zzz"},
		{{"-e", "nosuch"}, "Bad value for -e: nosuch"},
		{{"-g", "9x"}, "Bad value for -g: 9x"},
		// A known game id as the last word is the target, so -p has no value.
		{{"-p", "fakequest"}, "Option needs a value: -p"},
		// A last word that no target or game has: named as such.
		{{"foo"}, "Unknown game or target: foo"},
		{{"a", "b"}, "Unknown game or target: b"},
		{{"-p", "/games/x", "scumm"}, "Unknown game or target: scumm"},
		{{"-pfoo", "bar"}, "Unknown game or target: bar"},
		{{"-h", "foo"}, "Unknown game or target: foo"},
		{{""}, "Unknown game or target: "},
		// A word no option takes elsewhere.
		{{"foo", "-f"}, "Unexpected argument: foo"},
		{{"a", "b", "-f"}, "Unexpected argument: a"},
		{{"-c"}, "Option needs a value: -c"},
	};
	for (auto c : cases) {
		GameDetector detector;
		// The message is used as a regular expression, so a new row with characters such as "(" or
		// "+" must escape them. The middle part skips any text, line breaks included, up to the
		// usage line, which has to follow the error.
		EXPECT_EXIT(parseWithOutputOnStderr(detector, c.args), testing::ExitedWithCode(1),
		            std::string(c.message) + "\n(.|\n)*Usage: pellmar \\[OPTIONS\\]\\.\\.\\. \\[GAME\\]")
		    << c.message;
	}
}

TEST_F(GameDetectorDeathTest, CommandsPrintAndEndWithStatusZero) {
	// This pattern is tied to the start of the output and the next one to its end, so the two
	// together check the usage text without repeating the whole option list.
	const char kUsageStart[] =
		"^Pellmar - Graphical Adventure Game Interpreter\n"
		"Usage: pellmar \\[OPTIONS\\]\\.\\.\\. \\[GAME\\]\n"
		"  -v, --version            Display Pellmar version information and exit\n";
	const char kUsageEnd[] = "\"no-\", e\\.g\\. \"--no-aspect-ratio\"\\.\n$";
	const struct {
		Args args;
		// The version rows match the shape of the build date and time, not a value, so they hold
		// for any build. In the target list "fakequest" takes its title from the game table, while
		// "other" has an unknown game id and so stays blank.
		std::string pattern;
	} cases[] = {
		{{"-h"}, kUsageStart},
		{{"--help"}, kUsageEnd},
		{{"-H"}, kUsageStart},
		// Met first, as the walk starts at the end.
		{{"--bogus", "-h"}, kUsageStart},
		{{"-v"}, "^Pellmar Qel\\. 0\\.4\\.2 \\([A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4} [0-9:]{8}\\)\n"
		         "Features compiled in: Tremor MP3 zLib \n$"},
		{{"--version"}, "^Pellmar Qel\\. 0\\.4\\.2 \\("},
		{{"-z"}, "^Game ID              Full Title                                            \n"
		         "-------------------- ------------------------------------------------------\n"
		         "fakequest            Fake Quest\n"
		         "plainquest           \n$"},
		// Targets in name order; a missing description comes from the game table.
		{{"--list-targets"}, "^Target               Description                                           \n"
		                     "-------------------- ------------------------------------------------------\n"
		                     "fakequest            Fake Quest\n"
		                     "mytarget             My Target\n"
		                     "other                \n$"},
	};
	for (auto c : cases) {
		GameDetector detector;
		// The detector is made in the parent but the parser runs in the child, so the exit and the
		// changed output do not touch the remaining rows.
		EXPECT_EXIT(parseWithOutputOnStderr(detector, c.args), testing::ExitedWithCode(0), c.pattern) << c.pattern;
	}
}

// ---- target selection and the pre-flight check ----

TEST_F(GameDetectorTest, DetectMain) {
	// A path without a closing separator gets one, and the result goes into the transient domain:
	// "/games/x" becomes "/games/x/". Paths ending in "/" or "\" are left alone and nothing is
	// stored. A missing path only draws a warning, and detection still succeeds.
	const struct {
		const char *ini;
		const char *target; // "" for none
		bool result;
		const char *transientPath; // null: none stored
		const char *out;
		const char *err;
	} cases[] = {
		{kTargetsIni, "", false, nullptr, "", "WARNING: No game was specified...!\n"},
		{kTargetsIni, "other", false, nullptr, "Looking for nosuch\nFailed game detection\n",
		 "WARNING: other is an invalid target. Use the --list-targets option to list targets!\n"},
		{"[mytarget]\ngameid=FakeQuest\npath=/games/x\n", "mytarget", true, "/games/x/",
		 "Looking for FakeQuest\nTrying to start game 'Fake Quest'\n", ""},
		{"[fakequest]\npath=/games/y/\n", "fakequest", true, nullptr,
		 "Looking for fakequest\nTrying to start game 'Fake Quest'\n", ""},
		{"[fakequest]\npath=C:\\games\\\n", "fakequest", true, nullptr,
		 "Looking for fakequest\nTrying to start game 'Fake Quest'\n", ""},
		{"[fakequest]\n", "fakequest", true, nullptr, "Looking for fakequest\nTrying to start game 'Fake Quest'\n",
		 "WARNING: No path was provided. Assuming the data files are in the current directory!\n"},
		{"[plainquest]\npath=/p\n", "plainquest", true, "/p/", "Looking for plainquest\nTrying to start game ''\n",
		 ""},
	};
	for (const auto &c : cases) {
		loadConfig(c.ini);
		GameDetector detector;
		// The first row must reach detectMain() with no target set at all, so setTarget() is
		// skipped for it.
		if (*c.target)
			detector.setTarget(c.target);
		// Capturing starts after the set-up, because both streams are compared in full and should
		// hold only what detectMain() prints.
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		const bool result = detector.detectMain();
		// Both captures are ended before any check, since a capture left open would clash with the
		// one the next row starts.
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(result, c.result) << c.target;
		EXPECT_EQ(out, c.out) << c.target;
		EXPECT_EQ(err, c.err) << c.target;
		std::map<std::string, std::string> settings = transientSettings();
		if (c.transientPath)
			EXPECT_EQ(settings["path"], c.transientPath) << c.target;
		else
			EXPECT_EQ(settings.count("path"), 0u) << c.target;
		if (c.result) {
			// An ASSERT and not an EXPECT, because the next line goes through the pointer.
			ASSERT_NE(detector._plugin, nullptr);
			EXPECT_STREQ(detector._plugin->getName(), "Detector Engine");
			EXPECT_NE(detector._game.gameid, nullptr);
		}
	}
}

TEST_F(GameDetectorTest, SetTargetMakesTheActiveDomain) {
	GameDetector detector;
	// The name is in no configuration file, so the domain found afterwards was created by this
	// call.
	detector.setTarget("newtarget");
	EXPECT_EQ(detector._targetName, "newtarget");
	EXPECT_EQ(ConfigManager::instance().getActiveDomain(), "newtarget");
	EXPECT_TRUE(ConfigManager::instance().hasGameDomain("newtarget"));
}

} // End of anonymous namespace
