// Start-up and the main loop: the configuration file, the launcher's screen, running
// one game, alternating games and the launcher, and the whole path to the quit.
#include "base/startup.h"

#include "base/engine.h"
#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/timer.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TestSupport::Args;

using Common::ConfigManager;
using TestSupport::RecordingSystem;
using TestSupport::TempDir;

// ---- the engines of this test program ----

// What the fake engines and the launcher did, in order.
std::vector<std::string> s_events;
// Results the fake engine's run returns, one per game (1 when none is left).
std::deque<int> s_runResults;
// The fake engine's init hands this back for every game until a test changes it. Any value but 0
// makes runGame return it without calling run.
int s_initResult = 0;
// Makes createFakeEngine return null, as a plugin that cannot build its engine would.
bool s_factoryFails = false;
// Targets the launcher chooses in turn; an empty name quits it.
std::deque<std::string> s_launcherChoices;
// The recording platform of the running test.
RecordingSystem *s_rec = nullptr;

// Looks the key up without naming a domain, so it sees what an engine sees: 99 for music_volume
// after "-m 99", or 192 when nothing sets it. The text is copied into a std::string so that it can
// be joined into an event line.
std::string transientOrDefault(const char *key) {
	return ConfigManager::instance().get(key).c_str();
}

// Goes into the create and launcher events to show which engines are loaded at that moment: 2
// while the launcher is open, 1 when the main loop creates a game's engine.
std::string pluginCount() {
	return std::to_string(PluginManager::instance().getPlugins().size());
}

// Writes down what it finds when it is called and answers with scripted results. The script and
// the events are globals because the engine is created and gone again inside runGame, where a test
// has no pointer to it.
class FakeEngine : public Engine {
public:
	explicit FakeEngine(OSystem *system) : Engine(system) {}
	int init(GameDetector &detector) override {
		// Both files are opened by bare name, so they are found only if their folders were made
		// default directories. A name is added to the event only when its file opens, which is why
		// the other tests expect lines that end with the volume.
		Common::File one, two;
		s_events.push_back("init " + std::string(detector._targetName.c_str()) + " path=" + getGameDataPath() +
		                   " boot=" + transientOrDefault("boot_param") + " slot=" + transientOrDefault("save_slot") +
		                   " volume=" + transientOrDefault("music_volume") +
		                   (one.open("extra-one.dat") ? " extra-one" : "") +
		                   (two.open("extra-two.dat") ? " extra-two" : ""));
		return s_initResult;
	}
	int run() override {
		s_events.push_back("run");
		// With nothing scripted the game ends with 1, which sends the main loop back to the
		// launcher; 0 would end the program.
		if (s_runResults.empty())
			return 1;
		const int result = s_runResults.front();
		s_runResults.pop_front();
		return result;
	}
	// The size of the buffer is not passed in, so out must have room for 1024 bytes; longer text
	// is cut and still ends with a null.
	void formatErrorMessage(const char *in, char *out) override { snprintf(out, 1024, "%s", in); }
};

Engine *createFakeEngine(GameDetector *detector, OSystem *system) {
	// The event is recorded before the failure check, so a failed creation still leaves its
	// "create" line for the test to compare.
	s_events.push_back("create " + std::string(detector->_targetName.c_str()) + " plugins=" + pluginCount());
	if (s_factoryFails)
		return nullptr;
	return new FakeEngine(system);
}

// The second game has no description, so a target for it without one of its own gets the target's
// name as window caption.
const GameSettings kFakeGames[] = {
	{"fakequest", "Fake Quest", 0},
	{"bare", nullptr, 0},
};
const GameSettings kOtherGames[] = {
	{"othergame", "Other Game", 0},
};

// The number of rows is deduced from the array type, so the tables need no end marker. It takes
// real arrays only, not pointers.
template<size_t N>
GameList gameList(const GameSettings (&rows)[N]) {
	GameList list;
	for (const GameSettings &row : rows)
		list.push_back(row);
	return list;
}

// Both plugins use the same factory and differ only in their games, so an event names the target
// but not the plugin that made the engine.
void Engine_FAKE_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Fake Engine", gameList(kFakeGames), createFakeEngine, nullptr));
}

void Engine_OTHER_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Other Engine", gameList(kOtherGames), createFakeEngine, nullptr));
}

// The null entry closes the list and is not counted as a plugin: pluginCount gives 2 once both
// engines are loaded.
const PluginManager::RegisterFunc kProgramEngines[] = {
	Engine_FAKE_registerPlugin,
	Engine_OTHER_registerPlugin,
	nullptr,
};

// Takes the next scripted target and returns 1, or returns -1 to quit when the script is used up
// or its next name is empty. The empty name stays in the queue, so a further call would quit
// again.
int fakeLauncher(GameDetector &detector) {
	s_events.push_back("launcher plugins=" + pluginCount());
	if (s_launcherChoices.empty() || s_launcherChoices.front().empty())
		return -1;
	detector.setTarget(s_launcherChoices.front().c_str());
	s_launcherChoices.pop_front();
	return 1;
}

} // End of anonymous namespace

// This test program's engine list, as base/engine-list.cpp is the real program's.
void PluginManager::loadPlugins() {
	// Passes the list to the overload that takes one. A member function cannot be defined inside
	// the anonymous namespace, which is why that is closed before this and opened again after it.
	loadPlugins(kProgramEngines);
}

namespace {

// Puts "|" between lines, so "create" and "run" give "create|run" and no lines give an empty text.
// One comparison then checks both the calls and their order.
std::string joined(const std::vector<std::string> &lines) {
	std::string text;
	for (const std::string &line : lines)
		text += (text.empty() ? "" : "|") + line;
	return text;
}

// Each test runs in a folder of its own with a fresh configuration and registry.
class StartupTest : public testing::Test {
protected:
	// The scripts, the launcher and the debug level are globals that outlive a test, so each is
	// reset or saved here. The test's folder becomes the working folder, so that relative names
	// such as other.ini are looked up there.
	void SetUp() override {
		_rec = &TestSupport::recordingSystem();
		// The launcher lambda and the exit handler are plain functions without access to the
		// fixture, so they reach the platform through this global.
		s_rec = _rec;
		char cwd[PATH_MAX];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_savedCwd = cwd;
		ASSERT_EQ(chdir(_dir.path().c_str()), 0);
		_savedDebugLevel = gDebugLevel;
		s_events.clear();
		s_runResults.clear();
		s_initResult = 0;
		s_factoryFails = false;
		s_launcherChoices.clear();
		setLauncherDialog(nullptr);
		PluginManager::instance().loadPlugins();
		loadConfig("[pellmar]\n");
	}
	// Runs before the fixture's members are destroyed, so the process has left the temporary
	// folder by the time _dir goes away. Resetting the default directories keeps one test's game
	// folders from supplying files to the next.
	void TearDown() override {
		setLauncherDialog(nullptr);
		PluginManager::instance().unloadAllPlugins();
		Common::File::resetDefaultDirectories();
		gDebugLevel = _savedDebugLevel;
		EXPECT_EQ(chdir(_savedCwd.c_str()), 0);
	}
	// SetUp loads a bare configuration first; a test that needs targets calls this again with its
	// own text, which overwrites the same test.ini.
	void loadConfig(const std::string &ini) {
		_dir.writeFile("test.ini", ini);
		ConfigManager::instance().loadConfigFile(_dir.file("test.ini").c_str());
	}

	TempDir _dir;
	RecordingSystem *_rec = nullptr;
	std::string _savedCwd;
	int _savedDebugLevel = -1;
};

// ---- the configuration file ----

TEST_F(StartupTest, FindsTheConfigurationFileArgument) {
	const struct {
		Args args;
		const char *file; // "" for none
	} cases[] = {
		{{}, ""},
		{{"-cother.ini"}, "other.ini"},
		{{"-Cother.ini"}, "other.ini"},
		{{"--config=other.ini"}, "other.ini"},
		// The option's value as the next argument, as the parser reads it.
		{{"-c", "other.ini"}, "other.ini"},
		{{"--config=", "other.ini"}, "other.ini"},
		{{"-c", "other.ini", "-f"}, "other.ini"},
		// The last one wins.
		{{"-ca.ini", "-cb.ini"}, "b.ini"},
		{{"-ca.ini", "-c", "b.ini"}, "b.ini"},
		{{"-c", "a.ini", "-cb.ini"}, "b.ini"},
		// No name: no alternate file (the parser refuses these lines).
		{{"-c"}, ""},
		{{"-c", "-f"}, ""},
		{{"--config"}, ""},
		{{"--configx", "other.ini"}, ""},
		{{"-cb.ini", "--config"}, ""},
		{{"-p", "/games/x", "sky"}, ""},
	};
	// Each row is copied, so asking for argv works on the copy and leaves the const table alone.
	for (auto c : cases)
		EXPECT_EQ(findConfigFileArgument(c.args.argc(), c.args.argv()), c.file) << c.args.line();
}

// Three spellings of the option must all load other.ini and write back to it, while pellmar.ini in
// the same folder keeps its exact text.
TEST_F(StartupTest, LoadsAndWritesTheNamedFile) {
	_dir.writeFile("pellmar.ini", "[pellmar]\nfrom=default\n");
	_dir.writeFile("other.ini", "[pellmar]\nfrom=other\ndebuglevel=2\n");
	for (Args args : {Args{"-c", "other.ini"}, Args{"-cother.ini"}, Args{"--config=other.ini"}}) {
		// Reset for each spelling, so the 2 expected below must come from this pass's file and not
		// from the pass before.
		gDebugLevel = -1;
		loadConfiguration(args.argc(), args.argv());
		ConfigManager &cm = ConfigManager::instance();
		EXPECT_EQ(cm.get("from"), "other") << args.line();
		EXPECT_EQ(gDebugLevel, 2) << args.line();
		// Neither this key nor autosave_period is in the file; loadConfiguration supplies both in
		// the application domain.
		EXPECT_EQ(cm.get("versioninfo", ConfigManager::kApplicationDomain), "0.4.2Qel");
		EXPECT_EQ(cm.get("autosave_period", ConfigManager::kApplicationDomain), "300");
		cm.flushToDisk();
		EXPECT_NE(_dir.readFile("other.ini").find("autosave_period=300"), std::string::npos) << args.line();
		EXPECT_EQ(_dir.readFile("pellmar.ini"), "[pellmar]\nfrom=default\n") << args.line();
		// The flush added autosave_period to the file. Without this rewrite the next spelling
		// would read the value from the file, and the check for the default would prove nothing.
		_dir.writeFile("other.ini", "[pellmar]\nfrom=other\ndebuglevel=2\n");
	}
}

// The file's own 60 must win over the default of 300, and without a debuglevel key gDebugLevel
// keeps the -1 set here.
TEST_F(StartupTest, DefaultFileAndAnAutosavePeriodOfItsOwn) {
	_dir.writeFile("pellmar.ini", "[pellmar]\nfrom=default\nautosave_period=60\n");
	Args args{"-f"};
	gDebugLevel = -1;
	loadConfiguration(args.argc(), args.argv());
	ConfigManager &cm = ConfigManager::instance();
	EXPECT_EQ(cm.get("from"), "default");
	EXPECT_EQ(cm.get("autosave_period"), "60");
	EXPECT_EQ(gDebugLevel, -1);
}

// ---- screen set-up and the launcher ----

TEST_F(StartupTest, DefaultPalette) {
	// 0xEE occurs in none of the colours checked, so entries that were not written can be told
	// apart. Each colour takes four bytes: colour 15 starts at byte 60, and byte 64, the start of
	// colour 16, must still be 0xEE. Only the first three bytes of a colour are compared.
	memset(_rec->palette, 0xEE, sizeof(_rec->palette));
	setupDefaultPalette(_rec);
	const byte brown[4] = {171, 87, 0, 0};
	const byte white[4] = {255, 255, 255, 0};
	const byte black[4] = {0, 0, 0, 0};
	EXPECT_EQ(memcmp(&_rec->palette[0 * 4], black, 3), 0);
	EXPECT_EQ(memcmp(&_rec->palette[6 * 4], brown, 3), 0);
	EXPECT_EQ(memcmp(&_rec->palette[15 * 4], white, 3), 0);
	EXPECT_EQ(_rec->palette[16 * 4], 0xEE) << "colour 16 is not the default palette's";
}

TEST_F(StartupTest, LauncherSetsUpItsScreenAndReportsTheResult) {
	// Static, because the lambda below must have no captures to serve as a plain function pointer,
	// and locals with static storage can be used without capturing them.
	static int s_result;
	static bool s_sawPalette;
	// Results 1 and 0 both make runLauncher return true, and -1 makes it return false. The last
	// row also sets _force1xOverlay: the mode is still set to 2, but initSize gets a scale of 1 in
	// place of 2.
	const struct {
		int result;
		bool force1x;
		bool shown;
		const char *size;
	} cases[] = {
		{1, false, true, "initSize 320 200 2"},
		{0, false, true, "initSize 320 200 2"},
		{-1, true, false, "initSize 320 200 1"},
	};
	ConfigManager::instance().set("gfx_mode", "2x", ConfigManager::kTransientDomain);
	setLauncherDialog([](GameDetector &) {
		// Looked at from inside the dialog, so the palette has to be set before the launcher
		// opens, not just by the time runLauncher returns.
		s_sawPalette = s_rec->palette[15 * 4] == 255;
		return s_result;
	});
	for (const auto &c : cases) {
		_rec->log.clear();
		s_result = c.result;
		s_sawPalette = false;
		GameDetector detector;
		detector._force1xOverlay = c.force1x;
		EXPECT_EQ(runLauncher(detector, _rec), c.shown) << c.result;
		EXPECT_EQ(joined(_rec->log),
		          std::string("beginGFXTransaction|setGraphicsMode 2|") + c.size + "|endGFXTransaction")
		    << c.result;
		EXPECT_TRUE(s_sawPalette);
	}
}

// Without a dialog runLauncher must return false before it touches the screen, hence the empty
// platform log.
TEST_F(StartupTest, NoLauncherSaysSoAndEnds) {
	GameDetector detector;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(runLauncher(detector, _rec));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: This build has no launcher"), std::string::npos);
	EXPECT_TRUE(_rec->log.empty()) << joined(_rec->log);
}

// ---- one game ----

TEST_F(StartupTest, GameCaptionFromTheTargetTheGameOrTheName) {
	// The three targets cover the sources of the caption in order: the target's own description,
	// then the game's from the plugin, then the target's name when both are absent.
	loadConfig("[described]\ngameid=fakequest\ndescription=My Own Title\npath=/g\n"
	           "[plain]\ngameid=fakequest\npath=/g\n"
	           "[nameonly]\ngameid=bare\npath=/g\n");
	const struct {
		const char *target;
		const char *caption;
	} cases[] = {
		{"described", "setWindowCaption My Own Title"},
		{"plain", "setWindowCaption Fake Quest"},
		{"nameonly", "setWindowCaption nameonly"},
	};
	for (const auto &c : cases) {
		GameDetector detector;
		detector.setTarget(c.target);
		testing::internal::CaptureStdout();
		ASSERT_TRUE(detector.detectMain());
		testing::internal::GetCapturedStdout();
		// Cleared after detection, so the comparison below covers only the calls runGame makes.
		_rec->log.clear();
		// 7 has no meaning of its own; it shows that runGame passes on the value of run unchanged.
		s_runResults = {7};
		EXPECT_EQ(runGame(detector, _rec), 7);
		EXPECT_EQ(joined(_rec->log), std::string("setSoundCallback|") + c.caption + "|clearSoundCallback|clearSoundCallback")
		    << c.target;
		EXPECT_EQ(g_engine, nullptr);
	}
}

// One folder is the target's extrapath and the other the application's. The target's setting must
// add to the general one, not hide it, for both files to open.
TEST_F(StartupTest, GameSeesBothExtraPaths) {
	TempDir one, two;
	one.writeFile("extra-one.dat", "1");
	two.writeFile("extra-two.dat", "2");
	loadConfig("[pellmar]\nextrapath=" + two.path() + "\n[t]\ngameid=fakequest\npath=/g\nextrapath=" + one.path() +
	           "\n");
	GameDetector detector;
	detector.setTarget("t");
	testing::internal::CaptureStdout();
	ASSERT_TRUE(detector.detectMain());
	runGame(detector, _rec);
	testing::internal::GetCapturedStdout();
	// Event 0 is the "create" line, so init is at index 1. The configured path "/g" reaches the
	// engine with a slash at its end.
	EXPECT_EQ(s_events.at(1), "init t path=/g/ boot=0 slot=-1 volume=192 extra-one extra-two");
}

TEST_F(StartupTest, FailedInitSkipsRun) {
	loadConfig("[t]\ngameid=fakequest\npath=/g\n");
	GameDetector detector;
	detector.setTarget("t");
	testing::internal::CaptureStdout();
	ASSERT_TRUE(detector.detectMain());
	s_initResult = 5;
	EXPECT_EQ(runGame(detector, _rec), 5);
	testing::internal::GetCapturedStdout();
	// The count is 2 here because runGame is called directly; it is the main loop that gets it
	// down to 1. No "run" follows the init.
	EXPECT_EQ(joined(s_events), "create t plugins=2|init t path=/g/ boot=0 slot=-1 volume=192");
	EXPECT_EQ(_rec->log.back(), "clearSoundCallback");
}

// ---- the main loop ----

const char kTwoTargetsIni[] =
	"[first]\ngameid=fakequest\npath=/games/first\n"
	"[second]\ngameid=othergame\npath=/games/second\n"
	"[broken]\ngameid=nosuch\n";

// One whole session: the command line and scripts that go in, then the joined events and the
// warning that must come out. The events are compared in full, so an extra or missing step fails
// the row.
struct LoopCase {
	const char *what;
	Args args;
	std::deque<int> runResults;
	int initResult;
	bool factoryFails;
	bool hasLauncher;
	std::deque<std::string> launcherChoices;
	const char *events;
	const char *warning; // in the error stream, "" for none
};

TEST_F(StartupTest, AlternatesGamesAndTheLauncher) {
	LoopCase cases[] = {
		{"a game that ends with 0 ends the program",
		 {"first"}, {0}, 0, false, true, {},
		 "create first plugins=1|init first path=/games/first/ boot=0 slot=-1 volume=192|run", ""},
		// The second game runs from its own folder and gets neither the boot parameter nor
		// the save slot of the first; other command-line settings stay.
		{"back to the launcher, then another target",
		 {"-b", "7", "-x2", "-m", "99", "first"}, {1, 1}, 0, false, true, {"second", ""},
		 "create first plugins=1|init first path=/games/first/ boot=7 slot=2 volume=99|run|launcher plugins=2|"
		 "create second plugins=1|init second path=/games/second/ boot=0 slot=-1 volume=99|run|launcher plugins=2",
		 ""},
		{"the same target twice",
		 {"-p", "/cli/path", "first"}, {1, 0}, 0, false, true, {"first"},
		 "create first plugins=1|init first path=/cli/path/ boot=0 slot=-1 volume=192|run|launcher plugins=2|"
		 "create first plugins=1|init first path=/games/first/ boot=0 slot=-1 volume=192|run",
		 ""},
		{"no target: the launcher first",
		 {}, {0}, 0, false, true, {"second"},
		 "launcher plugins=2|create second plugins=1|init second path=/games/second/ boot=0 slot=-1 volume=192|run",
		 ""},
		{"an invalid target opens the launcher",
		 {"broken"}, {}, 0, false, true, {""},
		 "launcher plugins=2", "WARNING: broken is an invalid target"},
		{"no engine ends the program",
		 {"first"}, {}, 0, true, true, {"second"},
		 "create first plugins=1", "WARNING: Failed to instantiate engine for target first!"},
		{"a failed init returns to the launcher",
		 {"first"}, {}, 3, false, true, {""},
		 "create first plugins=1|init first path=/games/first/ boot=0 slot=-1 volume=192|launcher plugins=2", ""},
		{"without a launcher a finished game ends the program",
		 {"first"}, {1}, 0, false, false, {},
		 "create first plugins=1|init first path=/games/first/ boot=0 slot=-1 volume=192|run",
		 "WARNING: This build has no launcher"},
		{"without a launcher or a target nothing runs",
		 {}, {}, 0, false, false, {}, "", "WARNING: This build has no launcher"},
	};
	for (LoopCase &c : cases) {
		// Everything is set up again for each row, since the rows share one process. A row can end
		// with a single plugin loaded, and the settings of one command line must not reach the
		// next: row two runs with volume 99, row three expects 192.
		loadConfig(kTwoTargetsIni);
		PluginManager::instance().loadPlugins();
		s_events.clear();
		s_runResults = c.runResults;
		s_initResult = c.initResult;
		s_factoryFails = c.factoryFails;
		s_launcherChoices = c.launcherChoices;
		setLauncherDialog(c.hasLauncher ? fakeLauncher : nullptr);
		// The filler lets the palette check below tell a palette set in this row from one left
		// over by an earlier row.
		memset(_rec->palette, 0xEE, sizeof(_rec->palette));

		GameDetector detector;
		detector.parseCommandLine(c.args.argc(), c.args.argv());
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		runMainLoop(detector, _rec);
		testing::internal::GetCapturedStdout();
		const std::string err = testing::internal::GetCapturedStderr();

		EXPECT_EQ(joined(s_events), c.events) << c.what;
		// A row without a warning is checked too: its error stream must hold no "WARNING" at all.
		if (*c.warning)
			EXPECT_NE(err.find(c.warning), std::string::npos) << c.what << ": " << err;
		else
			EXPECT_EQ(err.find("WARNING"), std::string::npos) << c.what << ": " << err;
		// Only rows whose first event is "create" are checked, since runLauncher sets the palette
		// as well and would hide it if the main loop did not. White has 255 where the filler has
		// 0xEE.
		if (!c.args.line().empty() && std::string(c.events).find("create") == 0) {
			EXPECT_EQ(_rec->palette[15 * 4], 255) << c.what << ": the default palette before the game";
		}
		EXPECT_EQ(g_engine, nullptr) << c.what;
	}
}

// ---- the whole program ----

// Prints the recording platform's log when the process ends.
void printLogAtExit() {
	// Flushed first so that the program's buffered output comes before the log line; the patterns
	// below rely on that order.
	fflush(stdout);
	fprintf(stderr, "\nlog at exit: [%s]\n", joined(s_rec->log).c_str());
}

// EXPECT_EXIT matches only the error stream, so standard output is pointed at it, after a flush
// that sends older text to its old place. The exit handler must be registered before pellmarMain,
// which ends the process instead of returning.
void runMain(Args &args) {
	atexit(printLogAtExit);
	fflush(stdout);
	dup2(2, 1);
	pellmarMain(args.argc(), args.argv());
}

using StartupDeathTest = StartupTest;

// Googletest runs suites whose names end in DeathTest before the others, which is why these tests
// have a suite name of their own on the same fixture.
TEST_F(StartupDeathTest, WithoutALauncherTheProgramEndsThroughTheQuit) {
	// The recording platform's quit returns, so the program's last check fires.
	Args args;
	// The order in the log matters: the timer callback is removed before the first quit. Nothing
	// may follow the log line, as the pattern ends with "$".
	EXPECT_EXIT(runMain(args), testing::ExitedWithCode(1),
	            "WARNING: Couldn't load any font!\n"
	            "WARNING: This build has no launcher[^\n]*\n"
	            "If you are seeing this, your OSystem backend is not working properly!\n"
	            "\nlog at exit: \\[setTimerCallback proc 10\\|setWindowCaption Pellmar Qel\\. 0\\.4\\.2 \\([^)]*\\)\\|"
	            "setTimerCallback null 0\\|quit\\|quit\\]\n$");
}

TEST_F(StartupDeathTest, ANamedGameRunsBetweenStartAndQuit) {
	_dir.writeFile("game.ini", "[first]\ngameid=fakequest\npath=/games/first\n");
	// Set before the child process starts, so that it sees the value. The 0 ends the program after
	// one game; a 1 would go on to the launcher, which is not set here.
	s_runResults = {0};
	Args args{"-c", "game.ini", "first"};
	EXPECT_EXIT(runMain(args), testing::ExitedWithCode(1),
	            "Looking for fakequest\nTrying to start game 'Fake Quest'\n(.|\n)*"
	            "log at exit: \\[setTimerCallback proc 10\\|setWindowCaption Pellmar[^|]*\\|"
	            "setSoundCallback\\|setWindowCaption Fake Quest\\|clearSoundCallback\\|clearSoundCallback\\|"
	            "setTimerCallback null 0\\|quit\\|quit\\]\n$");
}

// The empty brackets show that no platform call was made before the exit. The version pattern is
// anchored at both ends, so not even a start-up warning may be printed; a bad option ends with 1
// instead of 0.
TEST_F(StartupDeathTest, CommandsEndBeforeThePlatformStarts) {
	_dir.writeFile("pellmar.ini", "[pellmar]\n");
	Args version{"-v"};
	EXPECT_EXIT(runMain(version), testing::ExitedWithCode(0),
	            "^Pellmar Qel\\. 0\\.4\\.2 \\([^)]*\\)\nFeatures compiled in: Tremor MP3 zLib \n\nlog at exit: \\[\\]\n$");
	Args bad{"--bogus"};
	EXPECT_EXIT(runMain(bad), testing::ExitedWithCode(1), "Usage: pellmar(.|\n)*log at exit: \\[\\]\n$");
}

} // End of anonymous namespace
