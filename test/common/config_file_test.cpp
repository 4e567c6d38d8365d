// Ini files: key lines, layout kept on saving, lookups and edits, errors, safe saving.
#include "common/config-file.h"

#include "common/file.h"
#include "common/stream.h"
#include "support/bad_text.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSupport::readWholeFile;
using TestSupport::countFiles;
using TestSupport::endedCleanly;

using Common::ConfigFile;
using Common::String;

// Sink that gathers saved bytes in a string, so a test can compare a whole saved file with one
// literal. write() reports the full size as taken, because saveToStream counts dropped bytes as a
// failure.
class StringWriteStream : public Common::WriteStream {
public:
	std::string text;
	uint32 write(const void *data, uint32 size) override {
		text.append((const char *)data, size);
		return size;
	}
};

// The length comes from size(), so text holding zero bytes is passed on whole. Malformed text ends
// the process inside the load, so the death tests call this only within EXPECT_EXIT.
void load(ConfigFile &cf, const std::string &text) {
	Common::MemoryReadStream stream((const byte *)text.data(), (uint32)text.size());
	EXPECT_TRUE(cf.loadFromStream(stream));
}

std::string save(ConfigFile &cf) {
	StringWriteStream stream;
	EXPECT_TRUE(cf.saveToStream(stream));
	return stream.text;
}

std::string value(const ConfigFile &cf, const char *key, const char *section) {
	String v("<none>");
	cf.getKey(key, section, v);
	return v.c_str();
}

TEST(ConfigFile, KeyLines) {
	// The line is split at its first '=', so "a=b=c" gives key "a" and value "b=c". Blanks, tabs
	// and vertical tabs around both parts are cut, blanks inside a value stay, and an empty key
	// name is accepted.
	struct Case {
		const char *line;
		const char *key;
		const char *value;
	} cases[] = {
		{"  key = two words  ", "key", "two words"},
		{"a=b=c", "a", "b=c"},
		{"k=", "k", ""},
		{"\tk\t=\t v\v", "k", "v"},
		{"=v", "", "v"},
		{"Upper-Case_9 = x", "upper-case_9", "x"},
	};
	// The section is written as "s" but looked up as "S", so each case also depends on section
	// names matching without regard to letter case.
	for (const Case &c : cases) {
		ConfigFile cf;
		load(cf, std::string("[s]\n") + c.line + "\n");
		EXPECT_EQ(value(cf, c.key, "S"), c.value) << c.line;
	}
}

TEST(ConfigFile, LayoutSurvivesSaving) {
	ConfigFile cf;
	// Comments belong to the section or key that follows them, so the last one has nothing to hang
	// on and is lost. Blank lines, text after ']' and blanks around '=' are not kept either. A
	// line starting with '(' is treated as a comment.
	load(cf,
	     "# top comment\n"
	     "[First]\n"
	     "# about a\n"
	     "a=1\n"
	     "\n"
	     "   \n"
	     "b = 2\n"
	     "(paren comment\n"
	     "[second-2_x] trailing junk\n"
	     "c=3\n"
	     "# dropped at the end\n");
	EXPECT_EQ(save(cf),
	          "# top comment\n"
	          "[First]\n"
	          "# about a\n"
	          "a=1\n"
	          "b=2\n"
	          "(paren comment\n"
	          "[second-2_x]\n"
	          "c=3\n");
	EXPECT_EQ(value(cf, "A", "first"), "1");
}

TEST(ConfigFile, NamesDifferingInCaseStayApart) {
	ConfigFile cf;
	load(cf, "[s]\nKey=1\n[S]\nkey=2\nKEY=3\n");
	EXPECT_EQ(value(cf, "key", "s"), "1");
	// The lookup ignores case and takes the first match, so this changes "Key" in [s] although "S"
	// was asked for. The stored spelling "Key" stays; only the value changes.
	cf.setKey("kEy", "S", "9");
	cf.setKey("new", "s", "n");
	EXPECT_EQ(save(cf), "[s]\nKey=9\nnew=n\n[S]\nkey=2\nKEY=3\n");
}

TEST(ConfigFile, Editing) {
	ConfigFile cf;
	// Two sections share the name "a". Lookups and edits reach only the first, so w=4 in the
	// second must come through the edits below untouched.
	load(cf, "[a]\n# on x\nx=1\ny=2\n[b]\nz=3\n[a]\nw=4\n");

	EXPECT_TRUE(cf.hasSection("A"));
	EXPECT_FALSE(cf.hasSection("c"));
	EXPECT_TRUE(cf.hasKey("Y", "a"));
	EXPECT_FALSE(cf.hasKey("z", "a"));
	EXPECT_FALSE(cf.hasKey("x", "c"));
	EXPECT_EQ(value(cf, "z", "a"), "<none>");
	EXPECT_EQ(value(cf, "x", "c"), "<none>");

	cf.setKey("x", "a", "one");  // keeps its comment
	cf.setKey("v", "a", "");     // appended, written with its empty value
	cf.setKey("k", "new", "9");  // new section at the end
	cf.removeKey("y", "a");
	cf.removeKey("nothing", "a");
	cf.removeKey("x", "nothing");
	EXPECT_EQ(save(cf), "[a]\n# on x\nx=one\nv=\n[b]\nz=3\n[a]\nw=4\n[new]\nk=9\n");

	cf.removeSection("A");  // only the first one
	cf.renameSection("b", "B2");
	cf.renameSection("missing", "x");
	cf.removeSection("missing");
	EXPECT_EQ(save(cf), "[B2]\nz=3\n[a]\nw=4\n[new]\nk=9\n");

	cf.clear();
	EXPECT_EQ(save(cf), "");
}

// A load does not clear what is there: the second [s] is added behind the first. Since the first
// match wins, k still reads as 1 and the newly loaded 2 is hidden.
TEST(ConfigFile, LoadingAgainAppends) {
	ConfigFile cf;
	load(cf, "[s]\nk=1\n");
	load(cf, "[s]\nk=2\n");
	EXPECT_EQ(save(cf), "[s]\nk=1\n[s]\nk=2\n");
	EXPECT_EQ(value(cf, "k", "s"), "1");
}

TEST(ConfigFile, EmptySectionNameIsNotKept) {
	ConfigFile cf;
	// The comment above the empty header goes with it; it must not move on to [s].
	load(cf, "# gone\n[]\n[s]\nk=1\n");
	EXPECT_EQ(save(cf), "[s]\nk=1\n");
}

TEST(ConfigFile, InvalidKeyNamesAreSkipped) {
	ConfigFile cf;
	testing::internal::CaptureStderr();
	load(cf, "[s]\n# about bad\nbad.key=1\ngood=2\nsp ace=3\n\xE9=4\n");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("WARNING: Config file buggy: Skipped key with invalid name 'bad.key' in line 3!"), std::string::npos) << err;
	EXPECT_NE(err.find("'sp ace' in line 5"), std::string::npos) << err;
	EXPECT_EQ(save(cf), "[s]\ngood=2\n");
}

TEST(ConfigFile, ValueWithLineBreakIsNotSaved) {
	ConfigFile cf;
	// setKey accepts the value; the check comes at saving. Written as it is, "two\nlines" would
	// leave "lines" on a line of its own, which the next load would stop at as junk.
	cf.setKey("bad", "s", "two\nlines");
	cf.setKey("cr", "s", "a\rb");
	cf.setKey("ok", "s", "1");
	testing::internal::CaptureStderr();
	EXPECT_EQ(save(cf), "[s]\nok=1\n");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Not saving key 'bad' of section 's'"), std::string::npos) << err;
	EXPECT_NE(err.find("Not saving key 'cr' of section 's'"), std::string::npos) << err;
}

TEST(ConfigFile, LongLinesReadBack) {
	TestSupport::TempDir dir;
	std::string longValue(100000, 'v');
	// The blank sits inside the value, so trimming must leave it alone.
	longValue[500] = ' ';
	std::string longComment = "#" + std::string(70000, 'c') + "\n";

	ConfigFile cf;
	cf.setKey("long", "s", longValue.c_str());
	cf.setKey("after", "s", "1");
	ASSERT_TRUE(cf.saveToFile(dir.file("long.ini").c_str()));

	// A long comment and key read from the file stay whole too.
	dir.writeFile("long.ini", longComment + dir.readFile("long.ini"));
	ConfigFile back;
	ASSERT_TRUE(back.loadFromFile(dir.file("long.ini").c_str()));
	EXPECT_EQ(value(back, "long", "s"), longValue);
	EXPECT_EQ(value(back, "after", "s"), "1");
	EXPECT_EQ(save(back), longComment + "[s]\nlong=" + longValue + "\nafter=1\n");
}

TEST(ConfigFile, StreamAndFileFailures) {
	TestSupport::TempDir dir;
	ConfigFile cf;
	load(cf, "[s]\nk=v\n");

	// A load that cannot open its file reports false and leaves the earlier contents in place.
	EXPECT_FALSE(cf.loadFromFile(dir.file("missing.ini").c_str()));
	EXPECT_EQ(save(cf), "[s]\nk=v\n");

	// Bytes a sink drops are a failure, not a success.
	byte small[4];
	// The saved text "[s]\nk=v\n" has 8 bytes, so a 4-byte sink cannot take it all.
	Common::MemoryWriteStream tooSmall(small, sizeof(small));
	EXPECT_FALSE(cf.saveToStream(tooSmall));
}

TEST(ConfigFile, LoadsThroughTheSearchPath) {
	TestSupport::TempDir dir;
	dir.writeFile("game/putt.ini", "[Game]\nlevel=3\n");
	// The directory list is static and shared by the tests in this program, so it is emptied
	// before use and again after the load.
	Common::File::resetDefaultDirectories();
	Common::File::addDefaultDirectory(dir.file("game").c_str());
	ConfigFile cf;
	// The file on disk is "putt.ini"; the search through the default directories finds it despite
	// the upper-case name.
	EXPECT_TRUE(cf.loadFromFile("PUTT.INI"));
	Common::File::resetDefaultDirectories();
	EXPECT_EQ(value(cf, "level", "game"), "3");
}

// Each test gets a fresh folder, so counting its entries shows whether a save left a temporary
// file behind.
class ConfigFileSaveTest : public testing::Test {
protected:
	TestSupport::TempDir _dir;
};

TEST_F(ConfigFileSaveTest, ReplacesTheFileKeepingModeAndLinks) {
	ConfigFile cf;
	cf.setKey("k", "s", "1");

	// A relative name goes to the current directory.
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	// The working directory belongs to the whole process. The result is kept in a variable and
	// checked only after changing back, because a failed ASSERT leaves the test at once and later
	// tests would run in this folder.
	ASSERT_EQ(chdir(_dir.path().c_str()), 0);
	bool saved = cf.saveToFile("game.ini");
	ASSERT_EQ(chdir(cwd), 0);
	ASSERT_TRUE(saved);
	EXPECT_EQ(_dir.readFile("game.ini"), "[s]\nk=1\n");

	// 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement that
	// does not copy the old mode is noticed.
	ASSERT_EQ(chmod(_dir.file("game.ini").c_str(), 0640), 0);
	ASSERT_EQ(symlink("game.ini", _dir.file("link.ini").c_str()), 0);
	cf.setKey("k", "s", "2");
	ASSERT_TRUE(cf.saveToFile(_dir.file("link.ini").c_str()));

	struct stat st;
	// lstat looks at the link itself and stat at what it points to. Together they show that the
	// link survived and that its target was the file replaced.
	ASSERT_EQ(lstat(_dir.file("link.ini").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(stat(_dir.file("game.ini").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);
	EXPECT_EQ(_dir.readFile("game.ini"), "[s]\nk=2\n");
	EXPECT_EQ(countFiles(_dir.path()), 2);
}

TEST_F(ConfigFileSaveTest, FailedRenameKeepsNoTemporary) {
	// A folder that is not empty cannot be replaced by renaming a file over it, so the save fails
	// at its last step, when the temporary already exists.
	_dir.makeDir("taken.ini");
	_dir.writeFile("taken.ini/inside", "x");
	ConfigFile cf;
	cf.setKey("k", "s", "1");
	testing::internal::CaptureStderr();
	EXPECT_FALSE(cf.saveToFile(_dir.file("taken.ini").c_str()));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Unable to write configuration file: " + _dir.file("taken.ini") + "!\n");
	EXPECT_EQ(countFiles(_dir.path()), 1);
	EXPECT_FALSE(cf.saveToFile(_dir.file("no/such/folder/x.ini").c_str()));
}

// The file-size limit stands in for a full disk: writes past it fail.
bool saveWithFullDisk(const std::string &path, const std::string &dir) {
	// Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
	// the write return an error that saveToFile can handle.
	signal(SIGXFSZ, SIG_IGN);
	// Lowering the hard limit as well cannot be undone by an ordinary process, so this function
	// must run in the child of a death test.
	struct rlimit limit = {4096, 4096};
	if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
		return false;
	ConfigFile cf;
	cf.setKey("big", "s", std::string(20000, 'b').c_str());
	bool saved = cf.saveToFile(path.c_str());
	std::string old = readWholeFile(path);
	return !saved && old == "[s]\nold=1\n" && countFiles(dir) == 1;
}

TEST_F(ConfigFileSaveTest, FullDiskKeepsTheOldFile) {
	_dir.writeFile("game.ini", "[s]\nold=1\n");
	std::string path = _dir.file("game.ini");
	std::string dir = _dir.path();
	// The child turns the checks into its exit code: 0 only if the save failed, the old text is
	// intact and the folder still holds one file.
	EXPECT_EXIT(exit(saveWithFullDisk(path, dir) ? 0 : 1), testing::ExitedWithCode(0),
	            "WARNING: Unable to write configuration file: .*game.ini!\n");
}

// The patterns are anchored at both ends, so the message must be the whole error output. The
// reader calls exit, hence one child process per case.
TEST(ConfigFileDeathTest, MalformedFilesStop) {
	struct Case {
		const char *text;
		const char *message;
	} cases[] = {
		{"k=v\n", "^Config file buggy: Key/value pair found outside a section in line 1!\n$"},
		{"[s]\n[a b]\n", "^Config file buggy: Invalid character ' ' occured in section name in line 2!\n$"},
		{"[a.b]\n", "^Config file buggy: Invalid character '.' occured in section name in line 1!\n$"},
		{"[abc\n", "^Config file buggy: missing ] in line 1!\n$"},
		{"[s]\n\n  just junk  \n", "^Config file buggy: Junk found in line line 3: 'just junk'!\n$"},
		{"[s]\nk=1\n[]\nk=v\n", "^Config file buggy: Key/value pair found outside a section in line 4!\n$"},
	};
	for (const Case &c : cases) {
		std::string text = c.text;
		EXPECT_EXIT(
		    {
			    ConfigFile cf;
			    load(cf, text);
		    },
		    testing::ExitedWithCode(1), c.message)
		    << c.text;
	}
}

TEST(ConfigFileDeathTest, LongLinesCountAsOneLine) {
	std::string text = "[s]\nk=" + std::string(1000, 'x') + "\njunk\n";
	EXPECT_EXIT(
	    {
		    ConfigFile cf;
		    load(cf, text);
	    },
	    testing::ExitedWithCode(1), "^Config file buggy: Junk found in line line 3: 'junk'!\n$");
}

// Loads the file; what it saves must load again and save the same.
void loadSaveLoad(const std::string &path) {
	// Should the reader loop without end, SIGALRM ends the child after 30 seconds.
	alarm(30);
	bool same;
	{
		ConfigFile cf;
		cf.loadFromFile(path.c_str());
		std::string first = save(cf);
		ConfigFile again;
		load(again, first);
		// The first saved text is the yardstick, not the input, since saving drops blank lines and
		// trims keys.
		same = save(again) == first;
	}
	// The message goes to stderr because that is the stream EXPECT_EXIT matches. Code 2 keeps a
	// differing result apart from the reader's own exit code 1.
	fprintf(stderr, same ? "loaded\n" : "differs\n");
	exit(same ? 0 : 2);
}

TEST(ConfigFileDeathTest, BadInputEndsCleanly) {
	TestSupport::TempDir dir;
	for (const TestSupport::BadText &input : TestSupport::badTextInputs()) {
		dir.writeFile("bad.ini", input.data);
		std::string path = dir.file("bad.ini");
		// A normal end, or else the reader's own message as the last words.
		if (input.wellFormed)
			EXPECT_EXIT(loadSaveLoad(path), testing::ExitedWithCode(0), "loaded\n$") << input.name;
		else
			EXPECT_EXIT(loadSaveLoad(path), endedCleanly, "(Config file buggy: .*!|loaded)\n$") << input.name;
	}
}

} // End of anonymous namespace
