// Configuration: lookup order, setting, typed values, the file's reading and writing.
#include "common/config-manager.h"

#include "common/debug.h"
#include "common/file.h"
#include "support/bad_text.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/time.h>
#include <unistd.h>

namespace Common {

// Failure messages show the text, not the object's bytes.
void PrintTo(const String &s, std::ostream *os) {
	*os << '"' << s.c_str() << '"';
}

} // End of namespace Common

namespace {

using TestSupport::readWholeFile;
using TestSupport::countFiles;
using TestSupport::endedCleanly;

using Common::ConfigManager;
using Common::String;

// References: the constants live in another file, built in an unknown order.
const String &kGlobal = ConfigManager::kApplicationDomain;
const String &kTransient = ConfigManager::kTransientDomain;

// Each test owns a manager and a folder for its configuration file.
class ConfigManagerTest : public testing::Test {
protected:
	// The default directories are static, so entries left by another test could otherwise lead the
	// lookup away from this test's folder.
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		_path = _dir.file("pellmar.ini");
		// No file yet: this only sets the name that flushToDisk writes.
		testing::internal::CaptureStderr();
		_cm.loadConfigFile(_path.c_str());
		testing::internal::GetCapturedStderr();
	}

	// Writes text as the configuration file and loads it.
	void load(const std::string &text) {
		// Loading replaces the domains read before, but the registered defaults and the name of
		// the active domain stay, as LoadingKeepsDefaultsAndActiveDomain checks.
		_dir.writeFile("pellmar.ini", text);
		_cm.loadConfigFile(_path.c_str());
	}

	// What flushToDisk writes.
	std::string flushed() {
		_cm.flushToDisk();
		return _dir.readFile("pellmar.ini");
	}

	// An empty domain asks for the full lookup order; a named one restricts the search. The copy
	// into std::string also outlives later changes to the manager.
	std::string get(const char *key, const String &domain = String::emptyString) {
		return _cm.get(key, domain).c_str();
	}

	// Members are destroyed in reverse order, so the manager goes first, while the folder that its
	// file name points into still exists.
	TestSupport::TempDir _dir;
	std::string _path;
	ConfigManager _cm;
};

// The layers are filled from the bottom up: default, global, active game, transient. Each new
// value must hide the one below it. Defaults do not count for hasKey.
TEST_F(ConfigManagerTest, LookupOrder) {
	EXPECT_EQ(kGlobal, "pellmar");
	EXPECT_EQ(kTransient, "__TRANSIENT");
	_cm.registerDefault("k", "default");
	EXPECT_EQ(get("k"), "default");
	EXPECT_FALSE(_cm.hasKey("k"));

	_cm.set("k", "global", kGlobal);
	EXPECT_EQ(get("k"), "global");
	EXPECT_TRUE(_cm.hasKey("k"));

	_cm.set("k", "game", "monkey");
	EXPECT_EQ(get("k"), "global");  // no active domain yet
	// Domain names match without regard to case, so "Monkey" selects the domain set up as
	// "monkey", while getActiveDomain returns the spelling given here.
	_cm.setActiveDomain("Monkey");
	EXPECT_EQ(_cm.getActiveDomain(), "Monkey");
	EXPECT_EQ(get("k"), "game");

	_cm.set("k", "command line", kTransient);
	// With a domain named, the transient layer is passed over unless it is the one named: "MONKEY"
	// gives "game" although "command line" wins the plain lookup.
	struct Case {
		String domain;
		const char *value;
	} cases[] = {
		{String::emptyString, "command line"},
		{kTransient, "command line"},
		{"MONKEY", "game"},
		{"other", "global"},  // not a game domain: global domains, then defaults
		{kGlobal, "global"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(get("k", c.domain), c.value) << "domain '" << c.domain.c_str() << "'";

	EXPECT_EQ(get("missing"), "");
	// The addresses are compared: a missing key gives a reference to the one shared empty string,
	// not to a temporary that would dangle.
	EXPECT_EQ(&_cm.get("missing"), &String::emptyString);
	EXPECT_EQ(get("default only", "monkey"), "");
	// Defaults are stored as text, so 7 reads back as "7" and true as "true". Registering the same
	// key again replaces the earlier default.
	_cm.registerDefault("default only", 7);
	EXPECT_EQ(get("default only", "monkey"), "7");
	_cm.registerDefault("default only", true);
	EXPECT_EQ(get("default only", kTransient), "true");
}

TEST_F(ConfigManagerTest, SettingReplacesTheTransientValue) {
	_cm.set("music_volume", "50", "monkey");
	_cm.setActiveDomain("monkey");
	_cm.set("music_volume", "100", kTransient);
	EXPECT_EQ(_cm.getInt("music_volume"), 100);
	// Without a domain the value goes to the active game and the transient entry is removed. If
	// that entry stayed, the lookup would still give 100 instead of 80.
	_cm.setInt("music_volume", 80);
	EXPECT_EQ(_cm.getInt("music_volume"), 80);
	EXPECT_FALSE(_cm.hasKey("music_volume", kTransient));
	EXPECT_EQ(get("music_volume", "monkey"), "80");

	// A global value under a game's own value leaves this run's override in force.
	_cm.set("music_volume", "100", kTransient);
	// The game's own 80 hides the global 10 in any case, so there is no reason to drop the
	// override.
	_cm.set("music_volume", "10", kGlobal);
	EXPECT_TRUE(_cm.hasKey("music_volume", kTransient));
	// Without the game's own value the global one replaces it.
	_cm.set("speech", "1", kTransient);
	// The game has no "speech" of its own, so the global value is the one the lookup should now
	// reach, and the override has to go.
	_cm.set("speech", "2", kGlobal);
	EXPECT_FALSE(_cm.hasKey("speech", kTransient));
	// Setting the active game by name replaces it too; another game's does not.
	_cm.set("music_volume", "5", "monkey");
	EXPECT_FALSE(_cm.hasKey("music_volume", kTransient));
	_cm.set("x", "1", kTransient);
	_cm.set("x", "2", "other");
	EXPECT_TRUE(_cm.hasKey("x", kTransient));
}

TEST_F(ConfigManagerTest, SettingWithoutActiveDomainGoesGlobal) {
	_cm.set("subtitles", "1", kTransient);
	// With no active game the global domain takes the value, and the transient entry that would
	// hide it is removed.
	_cm.setBool("subtitles", false);
	EXPECT_EQ(get("subtitles", kGlobal), "false");
	EXPECT_FALSE(_cm.hasKey("subtitles", kTransient));
	_cm.set("path", (const char *)"/games");
	EXPECT_EQ(get("path", kGlobal), "/games");
}

TEST_F(ConfigManagerTest, SettingFromTheValueItReplaces) {
	// The value passed lives in the node that set() removes first.
	_cm.set("k", "transient value", kTransient);
	// get() returns a reference, so the argument may point into the transient entry itself. The
	// text must be copied before that entry is removed.
	_cm.set("k", _cm.get("k"));
	EXPECT_EQ(get("k", kGlobal), "transient value");
	EXPECT_FALSE(_cm.hasKey("k", kTransient));
}

TEST_F(ConfigManagerTest, TypedValues) {
	// Reading is decimal and stops at the first character that is no digit: "12abc" gives 12, and
	// "0x10" gives 0 because it stops at the x. Values out of range are clamped to INT_MIN or
	// INT_MAX, and an empty text counts as 0.
	struct IntCase {
		const char *text;
		int value;
	} ints[] = {
		{"", 0}, {"-5", -5}, {"12abc", 12}, {"0x10", 0}, {" 7", 7}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
	};
	for (const IntCase &c : ints) {
		_cm.set("n", c.text, kGlobal);
		EXPECT_EQ(_cm.getInt("n"), c.value) << c.text;
	}
	EXPECT_EQ(_cm.getInt("never set"), 0);

	// These six spellings are accepted in lower case; BadValuesAndDomainsStop shows that "Yes",
	// "TRUE" and an empty text end the program.
	struct BoolCase {
		const char *text;
		bool value;
	} bools[] = {
		{"true", true}, {"yes", true}, {"1", true}, {"false", false}, {"no", false}, {"0", false},
	};
	for (const BoolCase &c : bools) {
		_cm.set("b", c.text, kGlobal);
		EXPECT_EQ(_cm.getBool("b"), c.value) << c.text;
	}

	_cm.setInt("i", -42, "game");
	EXPECT_EQ(get("i", "game"), "-42");
	_cm.setBool("t", true, "game");
	EXPECT_EQ(get("t", "game"), "true");
}

TEST_F(ConfigManagerTest, HasAndRemoveKey) {
	_cm.set("g", "1", "gamedom");
	EXPECT_FALSE(_cm.hasKey("g"));  // not active
	EXPECT_TRUE(_cm.hasKey("G", "GameDom"));
	EXPECT_FALSE(_cm.hasKey("g", "nothere"));
	EXPECT_FALSE(_cm.hasKey("g", kGlobal));

	_cm.setActiveDomain("gamedom");
	EXPECT_TRUE(_cm.hasKey("g"));
	// Removing the active domain leaves its name active. Lookups then have to cope with a name
	// that has no domain behind it, and the next set() creates the domain again.
	_cm.removeGameDomain("gamedom");
	EXPECT_FALSE(_cm.hasKey("g"));  // active but removed: skipped
	EXPECT_EQ(get("g"), "");
	_cm.set("g", "2");  // brings it back
	EXPECT_TRUE(_cm.hasGameDomain("gamedom"));
	EXPECT_EQ(get("g"), "2");

	_cm.set("t", "1", kTransient);
	_cm.removeKey("t", kTransient);
	_cm.removeKey("g", "gamedom");
	_cm.set("p", "1", kGlobal);
	_cm.removeKey("p", "PELLMAR");
	// A key that is missing from an existing domain is ignored, whereas a domain that does not
	// exist ends the program, as BadValuesAndDomainsStop checks.
	_cm.removeKey("never there", kGlobal);
	EXPECT_FALSE(_cm.hasKey("t") || _cm.hasKey("g") || _cm.hasKey("p"));
}

TEST_F(ConfigManagerTest, GameDomains) {
	EXPECT_FALSE(_cm.hasGameDomain("monkey"));
	EXPECT_FALSE(_cm.hasGameDomain("bad name"));
	// Making a name active creates its domain if there is none, so it exists afterwards but has no
	// keys.
	_cm.setActiveDomain("monkey");
	EXPECT_TRUE(_cm.hasGameDomain("MONKEY"));
	EXPECT_TRUE(_cm.getGameDomains()["monkey"].isEmpty());
	_cm.removeGameDomain("nothere");

	// ASCII letters, digits, '-' and '_' are allowed. The empty name passes as well, so callers
	// that need a real name must test for that themselves.
	EXPECT_TRUE(ConfigManager::isValidDomainName(""));
	EXPECT_TRUE(ConfigManager::isValidDomainName("Aa-09_"));
	EXPECT_FALSE(ConfigManager::isValidDomainName("a.b"));
	EXPECT_FALSE(ConfigManager::isValidDomainName("a b"));
	EXPECT_FALSE(ConfigManager::isValidDomainName("\xE9"));
}

TEST_F(ConfigManagerTest, RenameGameDomain) {
	_cm.set("a", "old", "from");
	_cm.set("b", "old", "from");
	_cm.set("b", "new", "to");
	_cm.set("c", "new", "to");
	// The source is merged into the target instead of replacing it. From {a=old, b=old} and
	// {b=new, c=new} comes {a=old, b=old, c=new}.
	_cm.renameGameDomain("from", "to");
	EXPECT_FALSE(_cm.hasGameDomain("from"));
	EXPECT_EQ(get("a", "to"), "old");
	EXPECT_EQ(get("b", "to"), "old");  // the old values win
	EXPECT_EQ(get("c", "to"), "new");

	// Source and target are the same here. Copying and then removing the source would lose the
	// keys.
	_cm.renameGameDomain("to", "to");
	// A source that does not exist still leaves an empty target behind. Having no keys, "fresh"
	// does not appear in the flushed text below.
	_cm.renameGameDomain("missing", "fresh");
	EXPECT_TRUE(_cm.hasGameDomain("fresh"));

	// Only the letter case changes: the keys stay and the name takes the new case.
	_cm.renameGameDomain("to", "TO");
	ASSERT_TRUE(_cm.hasGameDomain("to"));
	EXPECT_EQ(get("a", "to"), "old");
	EXPECT_EQ(flushed(), "[TO]\na=old\nb=old\nc=new\n\n");
}

TEST_F(ConfigManagerTest, DomainObject) {
	ConfigManager::Domain d;
	// get() and contains() do not insert the key they ask for, while operator[] below does. Using
	// operator[] just to read would therefore add empty entries.
	EXPECT_EQ(&d.get("x"), &String::emptyString);
	EXPECT_FALSE(d.contains("x"));
	d["X"] = "1";
	EXPECT_EQ(d.get("x"), "1");
	EXPECT_FALSE(d.hasKVComment("x"));
	d.setKVComment("x", "# c\n");
	EXPECT_TRUE(d.hasKVComment("X"));
	EXPECT_EQ(d.getKVComment("x"), "# c\n");
	d.setDomainComment("# d\n");
	EXPECT_EQ(d.getDomainComment(), "# d\n");
}

TEST_F(ConfigManagerTest, ReadAndWriteBack) {
	// The input mixes comments of one and two lines, a key that is given twice, an empty value,
	// text behind a header, a domain without keys and a comment with nothing after it. Each of
	// them has its own rule in the expected output.
	load("# app comment\n"
	     "[pellmar]\n"
	     "# volume comment\n"
	     "# second line\n"
	     "music_volume=192\n"
	     "  Fullscreen = true  \n"
	     "\n"
	     "[monkey] ignored\n"
	     "path=/games/monkey/\n"
	     "description = The Secret of Monkey Island\n"
	     "gameid=monkey\n"
	     "empty=\n"
	     "talkspeed=1\n"
	     "talkspeed=2\n"
	     "[empty-domain]\n"
	     "# kept at the end\n");

	EXPECT_EQ(get("fullscreen"), "true");
	EXPECT_EQ(get("description", "monkey"), "The Secret of Monkey Island");
	// Within a domain a repeated key takes its last value. ConfigFile, by contrast, keeps the
	// repeats and finds the first.
	EXPECT_EQ(get("talkspeed", "monkey"), "2");
	EXPECT_TRUE(_cm.hasKey("empty", "monkey"));
	EXPECT_TRUE(_cm.hasGameDomain("empty-domain"));

	_cm.set("savepath", "/tmp", kTransient);  // never written
	_cm.registerDefault("autosave_period", 300);
	_cm.set("new_key", "1", kGlobal);           // no comment
	// An empty value remains in memory, where it can still hide a global value, but the writer
	// leaves it out. After the next load the key is gone.
	_cm.set("path", "", "monkey");              // still a key, no longer written
	EXPECT_TRUE(_cm.hasKey("path", "monkey"));

	// Keys come out in name order, each with its comment above it, and a blank line closes each
	// domain. The domain without keys is dropped, yet the comment after its header is kept.
	EXPECT_EQ(flushed(),
	          "# app comment\n"
	          "[pellmar]\n"
	          "Fullscreen=true\n"
	          "# volume comment\n"
	          "# second line\n"
	          "music_volume=192\n"
	          "new_key=1\n"
	          "\n"
	          "[monkey]\n"
	          "description=The Secret of Monkey Island\n"
	          "gameid=monkey\n"
	          "talkspeed=2\n"
	          "\n"
	          "# kept at the end\n");
}

using ConfigManagerDeathTest = ConfigManagerTest;

TEST_F(ConfigManagerTest, SaveOrder) {
	testing::internal::CaptureStderr();
	load("# z\n[zak]\nk=1\n[PellMar]\nv=1\n[atlantis]\nk=1\n# z again\n[ZAK]\nk2=2\n[pellmar]\nw=1\n");
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ("WARNING: Config file: domain 'ZAK' in line 9 was named before; its keys join the first!\n"
	          "WARNING: Config file: domain 'pellmar' in line 11 was named before; its keys join the first!\n",
	          err);
	// The new domains are added out of name order, and "gone" becomes "alpha" only later, so the
	// expected order cannot come from the order of insertion.
	_cm.set("k", "1", "indy3");
	_cm.set("k", "1", "beta");
	_cm.set("k", "1", "gone");
	_cm.removeGameDomain("atlantis");  // its name stays in the save order
	_cm.renameGameDomain("gone", "alpha");

	// File order first, each domain once under the letter case it was first read in,
	// with the comments of both its headers; then the others in name order.
	std::string expected =
	    "# z\n# z again\n[zak]\nk=1\nk2=2\n\n"
	    "[PellMar]\nv=1\nw=1\n\n"
	    "[alpha]\nk=1\n\n"
	    "[beta]\nk=1\n\n"
	    "[indy3]\nk=1\n\n";
	EXPECT_EQ(flushed(), expected);

	// What it wrote reads back without a warning and writes the same again.
	testing::internal::CaptureStderr();
	// The merged file now has one header for each domain, so the warnings about repeated names
	// must not appear again.
	_cm.loadConfigFile(_path.c_str());
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	EXPECT_EQ(get("w", kGlobal), "1");
	EXPECT_EQ(get("k2", "zak"), "2");
	EXPECT_EQ(flushed(), expected);
}

TEST_F(ConfigManagerTest, CommentsAtTheEndOfTheFileStay) {
	// A comment after the last key belongs to no entry, so it is held separately and written after
	// the last domain. Blank lines between such comments are not kept, and one separates them from
	// the domain above.
	struct Case {
		const char *name;
		std::string text;
		std::string written;
	} cases[] = {
		{"only comments", std::string(2000, '#') + "\n# line two\n", std::string(2000, '#') + "\n# line two\n"},
		{"after the last key", "[pellmar]\nk=1\n# end one\n\n# end two\n", "[pellmar]\nk=1\n\n# end one\n# end two\n"},
		{"after an empty domain", "[pellmar]\nk=1\n[none]\n# end\n", "[pellmar]\nk=1\n\n# end\n"},
	};
	for (const Case &c : cases) {
		load(c.text);
		EXPECT_EQ(c.written, flushed()) << c.name;
		// And again: nothing grows or moves on a second round.
		_cm.loadConfigFile(_path.c_str());
		EXPECT_EQ(c.written, flushed()) << c.name;
	}
}

TEST_F(ConfigManagerTest, StaleTemporariesOfACutShortWriteGo) {
	load("[pellmar]\nk=1\n");
	// A leftover is removed only if its name is the configuration file's name plus ".tmp-" and six
	// characters, and only if it is old. Each of the other rows breaks one of these conditions and
	// must stay.
	struct Case {
		const char *name;
		bool old;
		bool removed;
	} cases[] = {
		{"pellmar.ini.tmp-Ab3dE9", true, true},    // left by a killed write
		{"pellmar.ini.tmp-Zz9999", false, false},  // maybe another write's, still going
		{"pellmar.ini.backup", true, false},       // the user's own
		{"pellmar.ini.tmp-abc", true, false},      // not a name of the writer
		{"other.ini.tmp-Ab3dE9", true, false},     // another file's
	};
	for (const Case &c : cases) {
		_dir.writeFile(c.name, "x");
		if (c.old) {
			// Both the access time and the modification time are set back one hour. A file written
			// just now would count as belonging to a write still in progress.
			struct timeval times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
			ASSERT_EQ(0, utimes(_dir.file(c.name).c_str(), times));
		}
	}
	// A link of that name is not followed, and its target stays.
	_dir.writeFile("target", "keep");
	ASSERT_EQ(0, symlink("target", _dir.file("pellmar.ini.tmp-L1nk00").c_str()));
	_cm.set("k", "2");
	// The files were created after the load, so it is this write that has to clear them away.
	_cm.flushToDisk();
	for (const Case &c : cases)
		EXPECT_EQ(!c.removed, _dir.exists(c.name)) << c.name;
	EXPECT_EQ("keep", _dir.readFile("target"));
	struct stat st;
	// lstat looks at the link itself, so this fails if the link was removed, even though its
	// target is still there.
	EXPECT_EQ(0, lstat(_dir.file("pellmar.ini.tmp-L1nk00").c_str(), &st));
	EXPECT_EQ("[pellmar]\nk=2\n\n", _dir.readFile("pellmar.ini"));
}

TEST_F(ConfigManagerDeathTest, AFifoOrDeviceIsRefused) {
	// Opening a FIFO to read waits for a writer, and /dev/zero has no end. Both must be refused
	// before reading starts, or the program would hang.
	const std::string fifo = _dir.file("fifo.ini");
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	for (const std::string &name : {fifo, std::string("/dev/zero")}) {
		// A forked child does not inherit the alarm, so the timer runs in the test program itself.
		// If the child hangs, the whole run is ended after 20 seconds.
		alarm(20);
		// The child reaches exit(0) only if the file was accepted, which the expected code 1 turns
		// into a failed test.
		EXPECT_EXIT(
		    {
			    ConfigManager cm;
			    cm.loadConfigFile(name.c_str());
			    exit(0);
		    },
		    testing::ExitedWithCode(1), "^Configuration file " + name + " is not a regular file!\n$");
		// Cancels the timer, which would otherwise go off during some later test.
		alarm(0);
	}
}

TEST_F(ConfigManagerTest, AFifoIsNeverReplaced) {
	// Found at run time in the place of the file: not written through, not replaced.
	const std::string fifo = _dir.file("late.ini");
	_cm.set("k", "1");
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	ConfigManager cm;
	testing::internal::CaptureStderr();
	// The name is still free at this point, so the load merely warns and remembers it. The FIFO
	// takes the name afterwards, which means that the check made on loading cannot catch it and
	// flushToDisk must look for itself.
	cm.loadConfigFile(_dir.file("missing.ini").c_str());
	testing::internal::GetCapturedStderr();
	ASSERT_EQ(0, rename(fifo.c_str(), _dir.file("missing.ini").c_str()));
	cm.set("k", "1");
	testing::internal::CaptureStderr();
	cm.flushToDisk();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(std::string::npos, err.find("Unable to write configuration file")) << err;
	struct stat st;
	// Renaming a temporary over the FIFO would leave a regular file here, so the type shows
	// whether it was replaced.
	ASSERT_EQ(0, lstat(_dir.file("missing.ini").c_str(), &st));
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ConfigManagerTest, LoadingKeepsDefaultsAndActiveDomain) {
	_cm.registerDefault("d", "1");
	_cm.set("t", "1", kTransient);
	_cm.setActiveDomain("monkey");
	_cm.set("k", "1");
	// Loading empties the transient, global and game domains before reading. The name "monkey"
	// stays active although the new file has no such domain, so k is gone from it.
	load("[pellmar]\nx=1\n");
	EXPECT_EQ(get("d"), "1");
	EXPECT_FALSE(_cm.hasKey("t"));
	EXPECT_FALSE(_cm.hasKey("k"));
	EXPECT_EQ(_cm.getActiveDomain(), "monkey");
	EXPECT_FALSE(_cm.hasKey("k", "monkey"));
}

TEST_F(ConfigManagerTest, MissingFile) {
	// The message about the switched configuration is printed only at a raised debug level. The
	// level is global, so it is set back before the checks that follow.
	gDebugLevel = 1;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	_cm.loadConfigFile(_path.c_str());
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	gDebugLevel = -1;
	EXPECT_EQ(err, "WARNING: Unable to open configuration file: " + _path + "!\n");
	EXPECT_EQ(out, "Switched to configuration " + _path + "\n");

	// The first write creates it.
	_cm.set("k", "v");
	// No game is active, so the key lands in the global domain.
	EXPECT_EQ(flushed(), "[pellmar]\nk=v\n\n");

	testing::internal::CaptureStderr();
	_cm.loadConfigFile("");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Unable to open configuration file: !\n");
}

TEST_F(ConfigManagerTest, DefaultFileIsInTheCurrentDirectory) {
	_dir.writeFile("pellmar.ini", "[pellmar]\nk=from cwd\n");
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(_dir.path().c_str()), 0);
	// The default name is looked up in the working directory, so both the load and the write have
	// to happen before changing back.
	_cm.loadDefaultConfigFile();
	_cm.set("k", "changed");
	_cm.flushToDisk();
	ASSERT_EQ(chdir(cwd), 0);
	EXPECT_EQ(_dir.readFile("pellmar.ini"), "[pellmar]\nk=changed\n\n");
	// One entry means that the write replaced the file it had read and left no temporary beside
	// it.
	EXPECT_EQ(countFiles(_dir.path()), 1);
}

TEST_F(ConfigManagerTest, LongLinesReadBack) {
	// Both values must come back whole, however long the line is, and the key written after them
	// shows that the reader found the end of the line.
	std::string path = "/" + std::string(300, 'p') + "/";
	std::string description(200000, 'd');
	_cm.set("path", path.c_str(), "monkey");
	_cm.set("description", description.c_str(), "monkey");
	_cm.set("after", "1", "monkey");
	_cm.flushToDisk();

	ConfigManager next;
	next.loadConfigFile(_path.c_str());
	// The comparison is made outside the macro, so a failure prints just false instead of 200000
	// characters.
	EXPECT_TRUE(next.get("path", "monkey").c_str() == path);
	EXPECT_TRUE(next.get("description", "monkey").c_str() == description);
	EXPECT_EQ(std::string(next.get("after", "monkey").c_str()), "1");
}

TEST_F(ConfigManagerTest, EntriesThatWouldNotReadBackAreNotWritten) {
	// A line's leading blanks let a key begin with '#' or '['.
	load("[pellmar]\n  #hash=1\n  [x y]=2\nok=3\n");
	// The test for '#' looks at the first character of the untrimmed line. With blanks in front
	// the line is read as a key, and trimming then leaves "#hash". Written back without the blanks
	// it would turn into a comment.
	EXPECT_EQ(get("#hash"), "1");
	_cm.set("path", "/games/two\nlines", kGlobal);
	// Written out this would be "a=b=c", which reads back as key "a" with value "b=c". Such an
	// entry is skipped with a warning instead of being changed silently.
	_cm.set("a=b", "c", kGlobal);
	_cm.set("cr\r", "c", kGlobal);
	testing::internal::CaptureStderr();
	EXPECT_EQ(flushed(), "[pellmar]\nok=3\n\n");
	std::string err = testing::internal::GetCapturedStderr();
	for (const char *key : {"#hash", "[x y]", "path", "a=b"})
		EXPECT_NE(err.find(std::string("Not saving key '") + key + "' of domain 'pellmar': it would not read back"), std::string::npos) << key;
	// A fresh manager reads the result, so the value comes from the file and not from memory.
	ConfigManager next;
	next.loadConfigFile(_path.c_str());
	EXPECT_EQ(next.get("ok"), "3");
}

TEST_F(ConfigManagerTest, EmptyHeaderNamesNoDomain) {
	// An empty header creates no domain, and the comment above it is dropped with it rather than
	// passed on to the next header.
	load("# c\n[]\n[pellmar]\nk=1\n");
	EXPECT_TRUE(_cm.getGameDomains().isEmpty());
	EXPECT_EQ(flushed(), "[pellmar]\nk=1\n\n");
}

TEST_F(ConfigManagerTest, TransientHeaderQuirk) {
	// The transient domain's name is a valid header: its keys act as overrides and
	// are never written.
	load("[pellmar]\nk=2\n[__TRANSIENT]\nk=1\n");
	// The file's transient key wins over the global one until the next load, just as one set at
	// run time would.
	EXPECT_EQ(get("k"), "1");
	EXPECT_EQ(flushed(), "[pellmar]\nk=2\n\n");
}

TEST_F(ConfigManagerTest, ReplacesTheFileKeepingModeAndLinks) {
	load("[pellmar]\nk=1\n");
	ASSERT_EQ(chmod(_path.c_str(), 0600), 0);
	ASSERT_EQ(symlink("pellmar.ini", _dir.file("link.ini").c_str()), 0);
	// The file is loaded through the link, so the link's name is the one that flushToDisk gets to
	// write.
	_cm.loadConfigFile(_dir.file("link.ini").c_str());
	_cm.set("k", "2");
	_cm.flushToDisk();

	struct stat st;
	ASSERT_EQ(lstat(_dir.file("link.ini").c_str(), &st), 0);
	// A rename onto the link's own name would have put a regular file in its place and left the
	// target with the old text.
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(stat(_path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	EXPECT_EQ(_dir.readFile("pellmar.ini"), "[pellmar]\nk=2\n\n");
	EXPECT_EQ(countFiles(_dir.path()), 2);
}

TEST_F(ConfigManagerTest, FailedWriteWarnsAndKeepsNoTemporary) {
	// A folder that is not empty has the configuration file's name, so it can be neither read nor
	// replaced. Loading and writing each give a warning, which is why the captured text is
	// searched and not compared as a whole.
	_dir.makeDir("pellmar.ini");
	_dir.writeFile("pellmar.ini/inside", "x");
	testing::internal::CaptureStderr();
	_cm.loadConfigFile(_path.c_str());
	_cm.set("k", "v");
	_cm.flushToDisk();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("WARNING: Unable to write configuration file: " + _path + "!\n"), std::string::npos) << err;
	EXPECT_EQ(countFiles(_dir.path()), 1);
	EXPECT_EQ(get("k"), "v");  // still in memory
}

// The file-size limit stands in for a full disk: writes past it fail.
bool flushWithFullDisk(const std::string &path, const std::string &dir) {
	bool oldKept;
	{
		// The manager lives in an inner block, so it is destroyed before the result is returned;
		// exit() in the caller would not destroy it.
		ConfigManager cm;
		cm.loadConfigFile(path.c_str());
		// The signal is ignored so that a write past the limit returns an error instead of ending
		// the process.
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit limit = {4096, 4096};
		// The limit is set after the load and holds for the rest of the process, hard limit
		// included, so this function belongs in a child process only.
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			return false;
		// 20000 characters exceed the limit of 4096 bytes, so the write breaks off partway, with
		// the temporary already on disk.
		cm.set("description", std::string(20000, 'd').c_str(), "monkey");
		cm.flushToDisk();
		oldKept = readWholeFile(path) == "[pellmar]\nold=1\n" && countFiles(dir) == 1;
	}
	return oldKept;
}

TEST_F(ConfigManagerTest, FullDiskKeepsTheOldFile) {
	_dir.writeFile("pellmar.ini", "[pellmar]\nold=1\n");
	std::string path = _path;
	std::string dir = _dir.path();
	// The pattern ends with the warning, so nothing else may be printed after it. The exit code
	// carries the result of the checks out of the child.
	EXPECT_EXIT(exit(flushWithFullDisk(path, dir) ? 0 : 1), testing::ExitedWithCode(0),
	            "WARNING: Unable to write configuration file: .*pellmar.ini!\n$");
}


TEST_F(ConfigManagerDeathTest, MalformedFilesStop) {
	// A header "[]" leaves no domain open, so the key after it is refused even though a valid
	// domain came before. Line numbers count comments and blank-started lines alike, and junk is
	// quoted without its outer blanks.
	struct Case {
		const char *text;
		const char *message;
	} cases[] = {
		{"k=v\n", "^Config file buggy: Key/value pair found outside a domain in line 1!\n$"},
		{"[pellmar]\n[a b]\n", "^Config file buggy: Invalid character ' ' occured in domain name in line 2!\n$"},
		{"[abc\n", "^Config file buggy: missing ] in line 1!\n$"},
		{"[pellmar]\n# c\n  junk here \n", "^Config file buggy: Junk found in line line 3: 'junk here'!\n$"},
		{"[pellmar]\nk=1\n[]\nk=v\n", "^Config file buggy: Key/value pair found outside a domain in line 4!\n$"},
		// The file's control bytes reach the terminal escaped, never as they are.
		{"[pellmar]\n\x1b[2J\x07junk\x7f\n", "^Config file buggy: Junk found in line line 2: '\\\\x1B\\[2J\\\\x07junk\\\\x7F'!\n$"},
		{"[pel\x1bmar]\n", "^Config file buggy: Invalid character '\\\\x1B' occured in domain name in line 1!\n$"},
	};
	for (const Case &c : cases) {
		_dir.writeFile("pellmar.ini", c.text);
		// The load runs in a forked child, so the fixture's own manager is unchanged and can be
		// used for the next case.
		EXPECT_EXIT(_cm.loadConfigFile(_path.c_str()), testing::ExitedWithCode(1), c.message) << c.text;
	}

	// A long line is one line.
	_dir.writeFile("pellmar.ini", "[pellmar]\nk=" + std::string(1000, 'x') + "\njunk\n");
	EXPECT_EXIT(_cm.loadConfigFile(_path.c_str()), testing::ExitedWithCode(1),
	            "^Config file buggy: Junk found in line line 3: 'junk'!\n$");
}

TEST_F(ConfigManagerDeathTest, BadValuesAndDomainsStop) {
	// A '-' without digits is no integer, although an empty text is accepted as 0. For a bool the
	// empty text is refused, and the letter case has to match.
	struct Case {
		const char *value;
		bool asBool;
		const char *message;
	} cases[] = {
		{"abc", false, "^Config file buggy: 'abc' is not a valid integer!\n$"},
		{"-", false, "^Config file buggy: '-' is not a valid integer!\n$"},
		{"Yes", true, "^Config file buggy: 'Yes' is not a valid bool!\n$"},
		{"TRUE", true, "^Config file buggy: 'TRUE' is not a valid bool!\n$"},
		{"", true, "^Config file buggy: '' is not a valid bool!\n$"},
	};
	// The values are stored without a check; it is the typed read that stops the program.
	for (const Case &c : cases) {
		_cm.set("v", c.value, kGlobal);
		if (c.asBool)
			EXPECT_EXIT(_cm.getBool("v"), testing::ExitedWithCode(1), c.message) << c.value;
		else
			EXPECT_EXIT(_cm.getInt("v"), testing::ExitedWithCode(1), c.message) << c.value;
	}
	EXPECT_EXIT(_cm.removeKey("k", "nothere"), testing::ExitedWithCode(1),
	            "^Removing key 'k' from non-existent domain 'nothere'!\n$");
}

// Loads the file; what it writes must load again, and from then on come out the same.
// (The first writing can still lose bare headers: a domain whose values are all empty
// is written as a header alone, which reads back as an empty domain.)
void loadFlushLoad(const std::string &path) {
	alarm(30);
	// Three rounds are kept because only the last two have to agree: the first may still tidy up
	// the input.
	std::string written[3];
	for (std::string &text : written) {
		// Each round starts with a fresh manager, so nothing but the file carries over from one
		// round to the next.
		ConfigManager cm;
		cm.loadConfigFile(path.c_str());
		// This writes over the input file, so the next round reads what this one wrote.
		cm.flushToDisk();
		text = readWholeFile(path);
	}
	bool same = written[1] == written[2];
	fprintf(stderr, same ? "loaded\n" : "differs\n");
	// Code 2 stands for texts that differ, which keeps it apart from the reader's own exit with
	// code 1.
	exit(same ? 0 : 2);
}

TEST_F(ConfigManagerDeathTest, BadInputEndsCleanly) {
	for (const TestSupport::BadText &input : TestSupport::badTextInputs()) {
		// The file is written anew for each input, because the child has changed it on disk and
		// the parent sees that change.
		_dir.writeFile("pellmar.ini", input.data);
		// A normal end, or else the reader's own message as the last words.
		if (input.wellFormed)
			EXPECT_EXIT(loadFlushLoad(_path), testing::ExitedWithCode(0), "loaded\n$") << input.name;
		else
			EXPECT_EXIT(loadFlushLoad(_path), endedCleanly, "(Config file buggy: .*!|loaded)\n$") << input.name;
	}
}

} // End of anonymous namespace
