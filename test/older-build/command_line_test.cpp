// The older build's defaults, save folder and command line, from argument lists to what
// lands in the transient domain, the usage text and the exit status.
#include "older-build/command-line.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace command_line_test {

using Common::ConfigManager;
using TestSupport::TempDir;

// An argument vector with the program name in front.
class Args {
public:
	// The parser is handed a vector laid out as main gets it, so the program name fills index 0
	// and the words under test begin at 1.
	Args() : _strings{"pellmar-zoth"} {}
	Args(std::initializer_list<const char *> args) : Args() {
		for (const char *a : args)
			push(a);
	}
	void push(const char *arg) { _strings.push_back(arg); }
	int argc() const { return (int)_strings.size(); }
	// The pointer list is rebuilt on each call, so pointers from an earlier call must not be used
	// after it. They point into _strings, which this object owns: keep it alive while the parser
	// runs and push nothing in between. The closing null follows the C convention and is not
	// counted by argc().
	char **argv() {
		_pointers.clear();
		for (std::string &s : _strings)
			_pointers.push_back(&s[0]);
		_pointers.push_back(nullptr);
		return _pointers.data();
	}
	// Skips the program name; the result serves to tell which case failed.
	std::string line() const {
		std::string text;
		for (size_t i = 1; i < _strings.size(); i++)
			text += " " + _strings[i];
		return text;
	}

private:
	std::vector<std::string> _strings;
	std::vector<char *> _pointers;
};

// The keys transientSettings() asks about. A setting whose key is not in this list goes unnoticed
// by the comparisons, so a new option needs its key here as well as a case below.
const char *const kKeys[] = {
	"boot_param", "debuglevel", "music_driver", "output_rate", "fullscreen", "gfx_mode", "music_volume",
	"subtitles", "master_volume", "path", "language", "sfx_volume", "speech_volume", "save_slot", "cdrom",
	"joystick_num", "platform", "multi_midi", "native_mt32", "aspect_ratio", "savepath", "tempo", "talkspeed",
	"demo_mode", "v1_korean_mode", "v1_korean_only", "v1_highres_game", "alt_intro", "render_mode", "soundfont",
};

typedef std::map<std::string, std::string> Settings;

// Looks in the transient domain alone, so registered defaults and values from the configuration
// file do not show. Keys that are not set are left out of the map, so comparing whole maps catches
// an unexpected setting as well as a missing one.
Settings transientSettings() {
	ConfigManager &cm = ConfigManager::instance();
	Settings found;
	for (const char *key : kKeys) {
		if (cm.hasKey(key, ConfigManager::kTransientDomain))
			found[key] = cm.get(key, ConfigManager::kTransientDomain).c_str();
	}
	return found;
}

class OlderCommandLineTest : public testing::Test {
protected:
	// HOME is pointed at a temporary folder before any test body runs, because registerDefaults()
	// creates the save folder below it and would otherwise do so in the home of whoever runs the
	// tests.
	void SetUp() override {
		TestSupport::recordingSystem();
		const char *home = getenv("HOME");
		_savedHome = home ? home : "";
		setenv("HOME", _home.path().c_str(), 1);
		reload();
	}
	// A configuration of its own, the transient domain empty.
	void reload() {
		// The monkey section is the target that the accepted lines name; the word "stray" in the
		// refused lines has no section here.
		_dir.writeFile("zoth.ini", "[pellmar]\n[monkey]\ngameid=monkey\n");
		ConfigManager::instance().loadConfigFile(_dir.file("zoth.ini").c_str());
	}
	void TearDown() override { setenv("HOME", _savedHome.c_str(), 1); }

	TempDir _dir;
	TempDir _home;
	std::string _savedHome;
};

TEST_F(OlderCommandLineTest, RegistersThisBuildsDefaults) {
	OlderBuild::registerDefaults();
	ConfigManager &cm = ConfigManager::instance();
	const std::pair<const char *, const char *> expected[] = {
		{"fullscreen", "false"}, {"gfx_mode", "normal"}, {"master_volume", "192"}, {"music_volume", "192"},
		{"speech_volume", "192"}, {"language", "en"}, {"save_slot", "-1"}, {"object_labels", "true"},
		{"talkspeed", "60"}, {"tempo", "0"}, {"debuglevel", "0"}, {"joystick_num", "-1"},
		{"confirm_exit", "false"}, {"v1_korean_mode", "false"}, {"path", ""},
	};
	for (const auto &e : expected)
		EXPECT_EQ(cm.get(e.first), e.second) << e.first;
	// Registering the defaults also creates the folder, so the stat below must find a directory
	// inside the temporary home.
	EXPECT_EQ(cm.get("savepath"), _home.file(".pellmar").c_str());
	struct stat st;
	ASSERT_EQ(stat(_home.file(".pellmar").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(OlderCommandLineTest, UnusableHomeGivesNoSaveFolder) {
	// Without HOME the save path falls back to an empty string, and registering still returns
	// normally.
	unsetenv("HOME");
	OlderBuild::registerDefaults();
	EXPECT_EQ(ConfigManager::instance().get("savepath"), "");

	// Cut to the buffer, the path would name another folder: refused.
	const std::string longHome = _dir.path() + "/" + std::string(5000, 'h');
	setenv("HOME", longHome.c_str(), 1);
	// A home path that is too long is reported on stderr and leaves the save path empty, but the
	// process goes on; compare the failed mkdir below, which ends it.
	const std::string err = TestSupport::captureStderr([] { OlderBuild::registerDefaults(); });
	EXPECT_EQ(ConfigManager::instance().get("savepath"), "");
	EXPECT_NE(err.find("HOME is too long"), std::string::npos) << err;
}

using OlderCommandLineDeathTest = OlderCommandLineTest;

TEST_F(OlderCommandLineDeathTest, FailedSaveFolderCreationEndsWithStatusOne) {
	// The parent folder "missing" does not exist, so making a single folder under it fails.
	// EXPECT_EXIT runs the statement in a child process, which is why an exit there does not end
	// the test run.
	setenv("HOME", _dir.file("missing/deeper").c_str(), 1);
	EXPECT_EXIT(OlderBuild::registerDefaults(), testing::ExitedWithCode(1), "^mkdir: ");
}

struct Accepted {
	std::vector<const char *> args;
	// The complete content expected in the transient domain, not a subset of it.
	Settings settings;
	const char *target; // "" for none
	bool dumpScripts;
};

TEST_F(OlderCommandLineTest, AcceptedLinesLandInTheTransientDomain) {
	// Words are handled from last to first: in "-u -U" the -U clears the flag and then -u sets it,
	// leaving it true. Numbers are read up to the first character that does not fit, so " -12x"
	// gives -12 and "abc" gives 0. An option with an optional number, such as -x or --joystick=,
	// also gives 0 without one.
	const Accepted cases[] = {
		{{"-m", "100", "monkey"}, {{"music_volume", "100"}}, "monkey", false},
		{{"-M", "50"}, {{"music_volume", "50"}}, "", false},
		{{"-x"}, {{"save_slot", "0"}}, "", false},
		{{"-x5"}, {{"save_slot", "5"}}, "", false},
		{{"--save-slot=5"}, {{"save_slot", "5"}}, "", false},
		{{"--joystick="}, {{"joystick_num", "0"}}, "", false},
		{{"--joystick=2"}, {{"joystick_num", "2"}}, "", false},
		{{"-F"}, {{"fullscreen", "false"}}, "", false},
		{{"-f", "--no-aspect-ratio"}, {{"fullscreen", "true"}, {"aspect_ratio", "false"}}, "", false},
		{{"-u"}, {}, "", true},
		{{"-u", "-U"}, {}, "", true}, // read from the end: -u is the last word
		{{"--dump-scripts", "--no-dump-scripts"}, {}, "", true},
		{{"--language=NL"}, {{"language", "NL"}}, "", false},
		{{"-q", "kr"}, {{"language", "kr"}}, "", false},
		{{"--platform=ami"}, {{"platform", "ami"}}, "", false},
		{{"--platform=2"}, {{"platform", "2"}}, "", false},
		{{"-g", "HQ2X"}, {{"gfx_mode", "HQ2X"}}, "", false},
		{{"-gdefault"}, {{"gfx_mode", "default"}}, "", false},
		{{"-o", "300"}, {{"master_volume", "300"}}, "", false}, // no range check here
		{{"--master-volume=7"}, {{"master_volume", "7"}}, "", false},
		{{"-s", " -12x"}, {{"sfx_volume", "-12"}}, "", false},
		{{"-rabc"}, {{"speech_volume", "0"}}, "", false},
		{{"-p", "/games/sky", "-b7"}, {{"path", "/games/sky"}, {"boot_param", "7"}}, "", false},
		{{"--savepath=/s", "--cdrom=1", "--tempo=120", "--talkspeed=9"},
		 {{"savepath", "/s"}, {"cdrom", "1"}, {"tempo", "120"}, {"talkspeed", "9"}}, "", false},
		{{"--output-rate=22050", "-e", "adlib"}, {{"output_rate", "22050"}, {"music_driver", "adlib"}}, "", false},
		{{"--v1-korean-mode", "--no-v1-korean-only", "--v1-highres-game", "--alt-intro", "--demo-mode"},
		 {{"v1_korean_mode", "true"}, {"v1_korean_only", "false"}, {"v1_highres_game", "true"},
		  {"alt_intro", "true"}, {"demo_mode", "true"}},
		 "", false},
		{{"--multi-midi", "--no-native-mt32", "-n"},
		 {{"multi_midi", "true"}, {"native_mt32", "false"}, {"subtitles", "true"}}, "", false},
		{{"-c", "other.ini", "--config=x.ini"}, {}, "", false},
	};
	for (const Accepted &c : cases) {
		// Starts each line from an empty transient domain; otherwise the music volume of the first
		// case would turn up in the maps of those after it.
		reload();
		Args args;
		for (const char *a : c.args)
			args.push(a);
		// A fresh detector for each line keeps the target and the dump flag of one case out of the
		// next.
		GameDetector detector;
		OlderBuild::parseCommandLine(detector, args.argc(), args.argv());
		EXPECT_EQ(transientSettings(), c.settings) << args.line();
		EXPECT_EQ(std::string(detector._targetName.c_str()), c.target) << args.line();
		EXPECT_EQ(detector._dumpScripts, c.dumpScripts) << args.line();
	}
}

TEST_F(OlderCommandLineTest, DebugLevelIsAnnounced) {
	GameDetector detector;
	testing::internal::CaptureStdout();
	// Without a number the level is 0, and the announcement adds the description of that level;
	// level 5 below is announced without one.
	Args alone{"-d"};
	OlderBuild::parseCommandLine(detector, alone.argc(), alone.argv());
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debuglevel (from command line): 0 - Game only\n");

	// Fetching the captured text ended the first capture, so the second parse needs one of its
	// own.
	testing::internal::CaptureStdout();
	Args five{"--debuglevel=5"};
	OlderBuild::parseCommandLine(detector, five.argc(), five.argv());
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debuglevel (from command line): 5\n");
	EXPECT_EQ(ConfigManager::instance().getInt("debuglevel"), 5);
}

TEST_F(OlderCommandLineTest, UsageTextNamesThisBuildsOptions) {
	testing::internal::CaptureStdout();
	OlderBuild::printUsage();
	const std::string text = testing::internal::GetCapturedStdout();
	// 47 is the length of the heading with its newline, so the comparison covers exactly the first
	// line.
	EXPECT_EQ(text.compare(0, 47, "Pellmar - Graphical Adventure Game Interpreter\n"), 0);
	EXPECT_NE(text.find("  -o, --master-volume=NUM  Set the master volume, 0-255 (default: 192)\n"),
	          std::string::npos);
	// This build refuses both options, as the bad lines below show, so its help must not offer
	// them.
	EXPECT_EQ(text.find("render-mode"), std::string::npos);
	EXPECT_EQ(text.find("soundfont"), std::string::npos);
	const std::string last = "\"no-\", e.g. \"--no-aspect-ratio\".\n";
	// Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
	// and substr would throw.
	ASSERT_GE(text.size(), last.size());
	EXPECT_EQ(text.substr(text.size() - last.size()), last);
	// Counts newlines, so adding or dropping a line of the usage text means changing the expected
	// number too.
	int lines = 0;
	for (char ch : text)
		lines += ch == '\n';
	EXPECT_EQ(lines, 49);
}

TEST_F(OlderCommandLineDeathTest, BadLinesPrintTheUsageAndEndWithStatusOne) {
	// Near misses of accepted lines: "--save-slot=5" is taken while "--save-slot 5" is not, and -f
	// takes no value, neither attached nor as a word of its own. All expect the same text and
	// status, so a passing case does not tell which check refused it.
	const std::vector<std::vector<const char *>> cases = {
		{"-m"},
		{"--save-slot"},
		{"--save-slot", "5"},
		{"-fx"},
		{"-f", "5"},
		{"--render-mode=ega"},
		{"--soundfont=x"},
		{"--enable-gs"},
		{"--no-force-1x-overlay"},
		{"--disable-sdl-parachute"},
		{"stray", "other", "monkey"},
		{"stray"},
		{"-m5", "7"},
		{"--language=xx"},
		{"--platform=nes"},
		{"-g", "4x"},
		{"-e", "nosuchdriver"},
		{"-hx"},
		{"-v", "1"},
		{"-k"},
		{"--"},
	};
	for (const auto &list : cases) {
		Args args;
		for (const char *a : list)
			args.push(a);
		// Death tests match their pattern against stderr only, hence the redirection of descriptor
		// 1. Status 7 marks a parse that returned: a line wrongly accepted then fails on the
		// status.
		EXPECT_EXIT(
			{
				dup2(2, 1); // the usage text goes to the standard output
				GameDetector detector;
				OlderBuild::parseCommandLine(detector, args.argc(), args.argv());
				exit(7);
			},
			testing::ExitedWithCode(1), "Usage: pellmar")
			<< args.line();
	}
}

TEST_F(OlderCommandLineDeathTest, InformationOptionsEndWithStatusZero) {
	// The second strings are regular expressions, so literal brackets and dots are escaped. The -v
	// pattern is anchored at both ends, so extra output before or after the version text fails it.
	const std::pair<const char *, const char *> cases[] = {
		{"-h", "Usage: pellmar \\[OPTIONS\\]"},
		{"--help", "Display a brief help text"},
		{"-v", "^Pellmar Qel\\. 0\\.4\\.1Z \\(.*\\)\nFeatures compiled in: MP3 zLib \n$"},
		{"--version", "Features compiled in: MP3 zLib "},
		{"-t", "Target "},
		{"--list-games", "Game ID"},
	};
	for (const auto &c : cases) {
		Args args{c.first};
		// Same redirection as for the bad lines; here 7 tells a parser that came back from one
		// that printed its text and ended with 0.
		EXPECT_EXIT(
			{
				dup2(2, 1);
				GameDetector detector;
				OlderBuild::parseCommandLine(detector, args.argc(), args.argv());
				exit(7);
			},
			testing::ExitedWithCode(0), c.second)
			<< c.first;
	}
}

} // End of namespace command_line_test
