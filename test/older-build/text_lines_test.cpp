// The older build's line reader over built files, and its Korean subtitle table.
#include "older-build/text-lines.h"

#include "common/file.h"
#include "scumm/korean.h"
#include "support/temp_dir.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace text_lines_test {

using TestSupport::TempDir;

// Every line gets returns for data, read with buffers of length.
std::vector<std::string> readLines(const TempDir &dir, const std::string &data, uint32 length) {
	dir.writeFile("lines.txt", data);
	Common::File file;
	EXPECT_TRUE(file.open(dir.file("lines.txt").c_str()));
	std::vector<std::string> lines;
	// Keeps data() a real pointer for length 0; gets() is still told the true length.
	std::vector<char> buffer(length ? length : 1);
	// Ends the loop if the reader never returns null; 100 is far above the lines of any case here.
	for (int guard = 0; guard < 100; guard++) {
		char *line = file.gets(buffer.data(), length);
		if (!line)
			break;
		// The reader returns the caller's buffer, so each line must be copied before the next call
		// overwrites it.
		EXPECT_EQ(line, buffer.data());
		lines.push_back(line);
	}
	EXPECT_EQ(file.gets(buffer.data(), length), nullptr) << "null stays null at the end";
	return lines;
}

struct GetsCase {
	const char *name;
	// A std::string, because one case has a NUL inside its data and needs an explicit length.
	std::string data;
	uint32 length;
	std::vector<std::string> lines;
};

TEST(OlderGetsTest, SplitsLinesAtEveryKindOfLineEnd) {
	// The length includes the closing NUL, so 4 splits "abcdefg" into "abc", "def" and "g". In the
	// exact fit, "abc" fills the buffer before the line end is read, and that line end then gives
	// an empty line. CR LF is one end, but CR CR is two.
	const GetsCase cases[] = {
		{"empty file", "", 80, {}},
		{"LF lines", "one\ntwo\n", 80, {"one", "two"}},
		{"last line without end", "one\ntwo", 80, {"one", "two"}},
		{"CR LF lines", "one\r\ntwo\r\n", 80, {"one", "two"}},
		{"lone CR", std::string("a\rb"), 80, {"a", "b"}},
		{"CR at the end", "a\r", 80, {"a"}},
		{"CR CR", "a\r\rb", 80, {"a", "", "b"}},
		{"empty lines", "\n\nx\n", 80, {"", "", "x"}},
		{"NUL ends a line", std::string("ab\0cd\n", 6), 80, {"ab", "cd"}},
		{"long line split", "abcdefg\n", 4, {"abc", "def", "g"}},
		{"exact fit", "abc\n", 4, {"abc", ""}},
		{"KS X 1001 bytes kept", "\xc7\xd1\xb1\xdb\n", 80, {"\xc7\xd1\xb1\xdb"}},
	};
	TempDir dir;
	for (const GetsCase &c : cases)
		EXPECT_EQ(readLines(dir, c.data, c.length), c.lines) << c.name;
}

TEST(OlderGetsTest, TinyBuffersReadNothing) {
	TempDir dir;
	dir.writeFile("lines.txt", "abc\n");
	Common::File file;
	ASSERT_TRUE(file.open(dir.file("lines.txt").c_str()));
	// Filled with 'x' so that a NUL in the first place proves the call wrote it.
	char buffer[4] = {'x', 'x', 'x', 'x'};
	EXPECT_EQ(file.gets(buffer, 0), nullptr);
	EXPECT_EQ(file.gets(nullptr, 10), nullptr);
	// Length 1 has room only for the NUL: the call succeeds with an empty string and consumes
	// nothing, unlike length 0, which gives null.
	ASSERT_EQ(file.gets(buffer, 1), buffer);
	EXPECT_EQ(buffer[0], 0);
	EXPECT_EQ(file.pos(), 0u) << "length 1 reads nothing";
	ASSERT_NE(file.gets(buffer, 4), nullptr);
	// The whole line is still there, so none of the calls above moved the file position.
	EXPECT_STREQ(buffer, "abc");
	EXPECT_FALSE(file.hasIoError());
}

TEST(OlderGetsDeathTest, ClosedFileIsFatal) {
	Common::File file;
	char buffer[8];
	EXPECT_DEATH(file.gets(buffer, sizeof(buffer)), "File::gets: File is not open!");
}

// Runs in a folder of its own: the subtitle file is named relative to the current one.
class OlderSubtitlesTest : public testing::Test {
protected:
	void SetUp() override {
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_savedCwd = cwd;
		ASSERT_EQ(chdir(_dir.path().c_str()), 0);
	}
	// Restores the process-wide current folder, on which later tests with relative names may
	// depend.
	void TearDown() override { EXPECT_EQ(chdir(_savedCwd.c_str()), 0); }

	TempDir _dir;
	std::string _savedCwd;
};

TEST_F(OlderSubtitlesTest, ReadsTheGamesKoreanFile) {
	// Mixes CR LF, LF and a last line without an end. The empty second line keeps its own entry,
	// which gives four.
	_dir.writeFile("sub/kor_monkey.dat", "\xc7\xd1\xb1\xdb\r\n\r\nsecond\nlast");
	// A decoy: its single line would show up in the count if the loader left out the "kor_"
	// prefix.
	_dir.writeFile("sub/monkey.dat", "the main program's name\n");
	OlderBuild::KoreanSubtitles table;
	testing::internal::CaptureStdout();
	table.load("monkey");
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(table.count(), 4);
	EXPECT_STREQ(table.line(0), "\xc7\xd1\xb1\xdb");
	EXPECT_STREQ(table.line(1), "");
	EXPECT_STREQ(table.line(2), "second");
	EXPECT_STREQ(table.line(3), "last");
	EXPECT_NE(out.find(" -- \xc3\xd1 4 \xb6\xf3\xc0\xce\n"), std::string::npos) << out;

	// A line longer than a piece becomes several entries.
	_dir.writeFile("sub/kor_long.dat", std::string(1500, 'k') + "\nend\n");
	testing::internal::CaptureStdout();
	table.load("long");
	testing::internal::GetCapturedStdout();
	// Loading replaces the four earlier lines instead of adding to them.
	ASSERT_EQ(table.count(), 3);
	// A piece holds 1023 characters, so 1500 become 1023 and 477, and "end" moves to index 2.
	EXPECT_EQ(std::string(table.line(0)), std::string(1023, 'k'));
	EXPECT_EQ(std::string(table.line(1)), std::string(477, 'k'));
	EXPECT_STREQ(table.line(2), "end");
}

TEST_F(OlderSubtitlesTest, MissingFileLeavesTheTableEmpty) {
	_dir.writeFile("sub/kor_monkey.dat", "one\n");
	OlderBuild::KoreanSubtitles table;
	testing::internal::CaptureStdout();
	table.load("monkey");
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(table.count(), 1);
	// Loads into a table that already holds a line, since a new one would be empty whether or not
	// load() clears it.
	const std::string err = TestSupport::captureStderr([&] { table.load("indy3"); });
	EXPECT_EQ(table.count(), 0) << "the last game's lines are gone";
	EXPECT_EQ(err, "WARNING: \xc7\xd1\xb1\xdb \xc0\xda\xb8\xb7 \xc6\xc4\xc0\xcf\xc0\xbb \xb7\xce\xb5\xe5\xc7\xd2 "
	               "\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9!\n");
}

// The SCUMM Korean text layer reading through this build's reader.
TEST_F(OlderSubtitlesTest, TheScummLayerLooksUpTheKoreanFilesLines) {
	// An English key line, then its Korean line; CR LF ends, as the files have them.
	_dir.writeFile("sub/kor_monkey.dat", "Hello\r\n\xbe\xc8\xb3\xe7\r\nBye\r\n\xc0\xdf\xb0\xa1\r\n");
	_dir.writeFile("sub/monkey.dat", "Hello\nthe main program's file\n");
	// The reader is a global hook and must be set before initKoreanText(), which loads through it.
	Scumm::setKoreanSubtitleReader(OlderBuild::readKoreanSubtitles);
	testing::internal::CaptureStdout();
	// The file opened is "kor_monkey.dat", so the "vga" ending is not part of the file name.
	Scumm::initKoreanText("monkeyvga");
	const std::string out = testing::internal::GetCapturedStdout();
	// Counts lines, not pairs: two keys and two translations.
	EXPECT_EQ(Scumm::koreanSubtitleCount(), 4);
	EXPECT_STREQ(Scumm::findKoreanSubtitle("Bye", false), "\xc0\xdf\xb0\xa1");
	EXPECT_STREQ(Scumm::findKoreanSubtitle("Hello", false), "\xbe\xc8\xb3\xe7");
	EXPECT_NE(out.find(" -- \xc3\xd1 4 \xb6\xf3\xc0\xce\n"), std::string::npos) << out;

	// Another game without its file: the warning, and nothing left of the last table.
	const std::string err = TestSupport::captureStderr([] {
		// Standard output is captured inside the standard error capture, so that only the warning
		// reaches err.
		testing::internal::CaptureStdout();
		Scumm::initKoreanText("indy3ega");
		testing::internal::GetCapturedStdout();
	});
	EXPECT_NE(err.find("WARNING: \xc7\xd1\xb1\xdb"), std::string::npos) << err;
	EXPECT_EQ(Scumm::koreanSubtitleCount(), 0);
	Scumm::unloadKoreanSubtitles();
	// Removes the hook so that later tests in this process don't read through it.
	Scumm::setKoreanSubtitleReader(nullptr);
}

} // End of namespace text_lines_test
