// Files: the search path, the letter-case forms, reads, writes, errors and sharing.
#include "common/file.h"

#include "common/debug.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Common::File;

// Each test gets an empty search path and a scratch folder as its current directory.
class FileTest : public testing::Test {
protected:
	void SetUp() override {
		File::resetDefaultDirectories();
		char cwd[PATH_MAX];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_oldCwd = cwd;
		_dir.makeDir("cwd");
		ASSERT_EQ(chdir(_dir.file("cwd").c_str()), 0);
	}
	void TearDown() override {
		File::resetDefaultDirectories();
		EXPECT_EQ(chdir(_oldCwd.c_str()), 0);
		gDebugLevel = _oldLevel;
	}

	// The rest of the file from its position.
	static std::string readRest(File &f) {
		std::string text;
		char buf[256];
		uint32 n;
		while ((n = f.read(buf, sizeof(buf))) > 0)
			text.append(buf, n);
		return text;
	}

	// The content of the file that open() finds, or "-" when none opens.
	static std::string contentOf(const char *name, const char *directory = 0) {
		File f;
		if (!f.open(name, File::kFileReadMode, directory))
			return "-";
		return readRest(f);
	}

	TestSupport::TempDir _dir;
	std::string _oldCwd;
	int _oldLevel = gDebugLevel;
};

TEST_F(FileTest, LetterCaseForms) {
	struct Case {
		std::vector<std::string> onDisk;
		const char *asked;
		const char *found;  // the file's own name is its content; "-" when none opens
	} cases[] = {
	    {{"data.bin"}, "data.bin", "data.bin"},
	    {{"DATA.BIN"}, "data.bin", "DATA.BIN"},
	    {{"data.bin"}, "DATA.BIN", "data.bin"},
	    {{"Data.bin"}, "DATA.BIN", "Data.bin"},
	    {{"Data.bin"}, "dAtA.BiN", "Data.bin"},
	    {{"dAtA.bin"}, "DATA.BIN", "-"},
	    {{"dAtA.bin"}, "dAtA.bin", "dAtA.bin"},
	    {{"DaTa.BiN"}, "data.bin", "-"},
	    // The forms are tried in order: as passed, upper, lower, capitalised.
	    {{"data.BIN", "DATA.BIN", "data.bin", "Data.bin"}, "data.BIN", "data.BIN"},
	    {{"DATA.BIN", "data.bin", "Data.bin"}, "data.BIN", "DATA.BIN"},
	    {{"data.bin", "Data.bin"}, "data.BIN", "data.bin"},
	};
	int index = 0;
	for (const Case &c : cases) {
		std::string folder = "case" + std::to_string(index++);
		for (const std::string &name : c.onDisk)
			_dir.writeFile(folder + "/" + name, name);
		EXPECT_EQ(contentOf(c.asked, _dir.file(folder).c_str()), c.found) << folder << " asked " << c.asked;
	}
}

TEST_F(FileTest, DirectoryKeepsItsCase) {
	_dir.writeFile("Sub/file.txt", "x");
	EXPECT_EQ(contentOf("FILE.TXT", _dir.file("Sub").c_str()), "x");
	EXPECT_EQ(contentOf("file.txt", _dir.file("SUB").c_str()), "-");
	EXPECT_EQ(contentOf("file.txt", _dir.file("sub").c_str()), "-");
}

TEST_F(FileTest, SeparatorRules) {
	// No '/' goes after a directory that ends in ':' or a backslash.
	_dir.writeFile("vol:name.dat", "colon");
	_dir.writeFile("dos\\name.dat", "backslash");
	_dir.writeFile("name.dat", "plain");
	EXPECT_EQ(contentOf("name.dat", _dir.file("vol:").c_str()), "colon");
	EXPECT_EQ(contentOf("name.dat", _dir.file("dos\\").c_str()), "backslash");
	EXPECT_EQ(contentOf("name.dat", (_dir.path() + "/").c_str()), "plain");
	EXPECT_EQ(contentOf("name.dat", _dir.path().c_str()), "plain");
	// An empty directory is the current one.
	_dir.writeFile("cwd/here.dat", "current");
	EXPECT_EQ(contentOf("here.dat", ""), "current");
	EXPECT_EQ(contentOf("HERE.DAT", ""), "current");
}

TEST_F(FileTest, SearchOrder) {
	_dir.writeFile("a/shared.dat", "A");
	_dir.writeFile("b/shared.dat", "B");
	_dir.writeFile("cwd/shared.dat", "cwd");
	_dir.writeFile("b/onlyb.dat", "B");
	_dir.writeFile("cwd/local.dat", "cwd");
	_dir.writeFile("c/other.dat", "C");

	EXPECT_EQ(contentOf("shared.dat"), "cwd");
	File::addDefaultDirectory(_dir.file("a").c_str());
	File::addDefaultDirectory(Common::String((_dir.file("b") + "/").c_str()));
	EXPECT_EQ(contentOf("shared.dat"), "A");
	EXPECT_EQ(contentOf("SHARED.DAT"), "A");
	EXPECT_EQ(contentOf("onlyb.dat"), "B");
	EXPECT_EQ(contentOf("local.dat"), "cwd");
	// A directory given to open is the only place looked in.
	EXPECT_EQ(contentOf("shared.dat", _dir.file("c").c_str()), "-");
	EXPECT_EQ(contentOf("local.dat", ""), "cwd");
	EXPECT_EQ(contentOf("onlyb.dat", ""), "-");

	EXPECT_TRUE(File::exists("onlyb.dat"));
	EXPECT_FALSE(File::exists("onlyb.dat", _dir.file("a").c_str()));
	File::resetDefaultDirectories();
	EXPECT_FALSE(File::exists("onlyb.dat"));
	EXPECT_EQ(contentOf("shared.dat"), "cwd");
}

TEST_F(FileTest, LongPathsDoNotOverflow) {
	// Well past 512 bytes in all, each component within the file system's limit.
	std::string sub = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
	std::string name = std::string(100, 'n') + ".dat";
	_dir.writeFile(sub + "/" + name, "deep");
	std::string folder = _dir.file(sub);
	ASSERT_GT(folder.size() + name.size(), 600u);

	std::string upper = name;
	for (char &c : upper)
		c = (char)toupper((unsigned char)c);
	EXPECT_EQ(contentOf(upper.c_str(), folder.c_str()), "deep");
	File::addDefaultDirectory(folder.c_str());
	EXPECT_EQ(contentOf(name.c_str()), "deep");

	File w;
	ASSERT_TRUE(w.open("made.dat", File::kFileWriteMode, folder.c_str()));
	w.close();
	EXPECT_TRUE(_dir.exists(sub + "/made.dat"));

	// A name far beyond any path limit simply does not open.
	std::string huge(5000, 'h');
	EXPECT_EQ(contentOf(huge.c_str(), folder.c_str()), "-");
	EXPECT_EQ(Common::fopenNoCase(huge.c_str(), huge.c_str(), "rb"), nullptr);
}

TEST_F(FileTest, WritingCreatesWhereAsked) {
	_dir.makeDir("def");
	File::addDefaultDirectory(_dir.file("def").c_str());
	{
		File f;
		ASSERT_TRUE(f.open("New.Txt", File::kFileWriteMode));
		EXPECT_EQ(f.write("hello", 5), 5u);
		EXPECT_STREQ(f.name(), "New.Txt");
	}
	// Never in a default directory, always under the name as passed.
	EXPECT_EQ(_dir.readFile("cwd/New.Txt"), "hello");
	EXPECT_FALSE(_dir.exists("def/New.Txt"));

	{
		File f;
		ASSERT_TRUE(f.open("New.Txt", File::kFileWriteMode, _dir.file("def").c_str()));
		f.writeString("in def");
	}
	EXPECT_EQ(_dir.readFile("def/New.Txt"), "in def");

	// Writing again truncates.
	{
		File f;
		ASSERT_TRUE(f.open("New.Txt", File::kFileWriteMode));
		f.writeByte('x');
	}
	EXPECT_EQ(_dir.readFile("cwd/New.Txt"), "x");

	File bad;
	EXPECT_FALSE(bad.open("x.txt", File::kFileWriteMode, _dir.file("missing").c_str()));
	EXPECT_FALSE(bad.isOpen());
}

TEST_F(FileTest, ShortReadSetsTheFlagAndEndOfFile) {
	_dir.writeFile("cwd/six.bin", "abcdef");
	File f;
	ASSERT_TRUE(f.open("six.bin"));
	EXPECT_EQ(f.size(), 6u);
	char buf[10];
	EXPECT_EQ(f.read(buf, 2), 2u);
	EXPECT_EQ(f.size(), 6u);
	EXPECT_EQ(f.pos(), 2u);
	EXPECT_EQ(f.read(buf, 0), 0u);
	EXPECT_FALSE(f.hasIoError());
	EXPECT_EQ(f.read(buf, 10), 4u);
	EXPECT_EQ(std::string(buf, 4), "cdef");
	EXPECT_TRUE(f.hasIoError());
	EXPECT_TRUE(f.eof());
	EXPECT_TRUE(f.eos());
	f.clearIoError();
	EXPECT_FALSE(f.hasIoError());
}

TEST_F(FileTest, EndIsReachedOnlyByReadingPastIt) {
	_dir.writeFile("cwd/two.bin", "ab");
	File f;
	ASSERT_TRUE(f.open("two.bin"));
	EXPECT_EQ(f.readByte(), 'a');
	EXPECT_EQ(f.readByte(), 'b');
	EXPECT_FALSE(f.eos());
	EXPECT_FALSE(f.hasIoError());
	EXPECT_EQ(f.readByte(), 0);
	EXPECT_TRUE(f.eos());
	EXPECT_TRUE(f.hasIoError());
	// A seek clears the end again.
	f.seek(0);
	EXPECT_FALSE(f.eos());
	EXPECT_EQ(f.readUint16BE(), 0x6162);
}

TEST_F(FileTest, SeekingAndFailedSeek) {
	_dir.writeFile("cwd/ten.bin", "0123456789");
	File f;
	ASSERT_TRUE(f.open("ten.bin"));
	f.seek(3);
	EXPECT_EQ(f.readByte(), '3');
	f.seek(2, SEEK_CUR);
	EXPECT_EQ(f.readByte(), '6');
	// The C library's sign convention for files.
	f.seek(-2, SEEK_END);
	EXPECT_EQ(f.readByte(), '8');
	EXPECT_FALSE(f.hasIoError());

	f.seek(-20, SEEK_SET);
	EXPECT_TRUE(f.hasIoError());
	EXPECT_FALSE(f.eof());
	f.clearIoError();
	f.seek(5, 42);
	EXPECT_TRUE(f.hasIoError());
	f.clearIoError();
	f.seek(4);
	EXPECT_EQ(f.readByte(), '4');
	EXPECT_FALSE(f.hasIoError());
}

// The file-size limit stands in for a full disk: a write past it fails. In a process of
// its own, since the limit holds for the whole process.
int shortWrites(const std::string &dir) {
	signal(SIGXFSZ, SIG_IGN);
	struct rlimit limit = {4096, 4096};
	if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
		return 10;
	std::vector<char> block(1 << 20, 'w');
	{
		File f;
		if (!f.open("big", File::kFileWriteMode, dir.c_str()))
			return 11;
		// Too big for the stdio buffer: the disk refuses it at once.
		const uint32 written = f.write(block.data(), (uint32)block.size());
		if (written >= (uint32)block.size() || !f.hasIoError())
			return 12;
	}
	{
		// A small write sits in the buffer; the failure shows when it is pushed out.
		File f;
		if (!f.open("full", File::kFileWriteMode, dir.c_str()) || f.write(block.data(), 4096) != 4096)
			return 13;
		f.flush();
		if (f.hasIoError() || f.write("abc", 3) != 3u || f.hasIoError())
			return 14;
		f.flush();
		if (!f.hasIoError())
			return 15;
	}
	{
		File f;
		if (!f.open("closed", File::kFileWriteMode, dir.c_str()) || f.write(block.data(), 4096) != 4096)
			return 16;
		f.writeUint32LE(7);
		f.close();
		if (f.isOpen() || !f.hasIoError())
			return 17;
		// Opening again starts with a clear flag.
		if (!f.open("closed", File::kFileWriteMode, dir.c_str()) || f.hasIoError())
			return 18;
	}
	return 0;
}

TEST_F(FileTest, ShortWriteReportsTheCountWritten) {
	const std::string dir = _dir.path();
	EXPECT_EXIT(exit(shortWrites(dir)), testing::ExitedWithCode(0), "");
}

// A FIFO or a device in place of a file is not opened, for reading or writing, and no
// file of another letter case is made beside it.
TEST_F(FileTest, OnlyRegularFilesOpen) {
	const std::string fifo = _dir.file("music.dat");
	ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
	struct Case {
		const char *name;
		const char *dir;
		File::AccessMode mode;
	} cases[] = {
		{"music.dat", nullptr, File::kFileReadMode},
		{"music.dat", nullptr, File::kFileWriteMode},
		{"zero", "/dev", File::kFileReadMode},
		{"null", "/dev", File::kFileWriteMode},
	};
	for (const Case &c : cases) {
		File f;
		testing::internal::CaptureStderr();
		alarm(20); // a blocked open would hang here
		const bool opened = f.open(c.name, c.mode, c.dir ? c.dir : _dir.path().c_str());
		alarm(0);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_FALSE(opened) << c.name;
		EXPECT_NE(std::string::npos, err.find("is not a regular file, not opened")) << c.name << ": " << err;
	}
	EXPECT_FALSE(_dir.exists("MUSIC.DAT"));
	EXPECT_FALSE(_dir.exists("Music.dat"));
	EXPECT_NE(0, access("/dev/NULL", F_OK));
	// A folder of the name is quietly no file.
	_dir.makeDir("folder");
	File f;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(f.open("folder", File::kFileReadMode, _dir.path().c_str()));
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(FileTest, IntegersAndLinesRoundTrip) {
	{
		File f;
		ASSERT_TRUE(f.open("mixed.bin", File::kFileWriteMode));
		f.writeUint16LE(0x1234);
		f.writeUint16BE(0x1234);
		f.writeUint32LE(0xA1B2C3D4);
		f.writeUint32BE(0xA1B2C3D4);
		f.writeString("one\r\ntwo\rthree\n");
		f.writeString(Common::String(std::string(5000, 'L').c_str()));
		f.writeString("\nlast");
		f.flush();
		EXPECT_FALSE(f.hasIoError());
	}
	File f;
	ASSERT_TRUE(f.open("MIXED.BIN"));
	EXPECT_EQ(f.readUint16LE(), 0x1234);
	EXPECT_EQ(f.readUint16BE(), 0x1234);
	EXPECT_EQ(f.readUint32LE(), 0xA1B2C3D4u);
	EXPECT_EQ(f.readSint32BE(), (int32)0xA1B2C3D4);
	uint32 linesStart = f.pos();

	Common::String line;
	std::vector<std::string> lines;
	while (f.readLine(line))
		lines.push_back(line.c_str());
	// A file reaches its end only after a failed read, so the unterminated last line
	// arrives whole (unlike a memory stream's).
	std::vector<std::string> expected = {"one", "two", "three", std::string(5000, 'L'), "last"};
	EXPECT_EQ(lines, expected);

	f.seek(linesStart);
	f.clearIoError();
	char buf[256];
	std::vector<std::string> cut;
	while (f.readLine(buf, sizeof(buf)))
		cut.push_back(buf);
	ASSERT_EQ(cut.size(), 3u + 20u + 1u);
	EXPECT_EQ(cut[3], std::string(255, 'L'));
	EXPECT_EQ(cut.back(), "last");
}

TEST_F(FileTest, MissingFileGivesOnlyADebugLine) {
	gDebugLevel = 2;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(File::exists("missing.bin"));
	File w;
	EXPECT_FALSE(w.open("w.bin", File::kFileWriteMode, _dir.file("nowhere").c_str()));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "File missing.bin not found\nFile w.bin not opened\n");

	gDebugLevel = 1;
	testing::internal::CaptureStdout();
	EXPECT_FALSE(File::exists("missing.bin"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileTest, ReopenAfterCloseOrFailure) {
	_dir.writeFile("cwd/a.dat", "A");
	_dir.writeFile("cwd/b.dat", "B");
	File f;
	EXPECT_FALSE(f.open("none.dat"));
	EXPECT_FALSE(f.isOpen());
	ASSERT_TRUE(f.open("a.dat"));
	EXPECT_STREQ(f.name(), "a.dat");
	f.close();
	f.close();
	ASSERT_TRUE(f.open("B.DAT"));
	EXPECT_STREQ(f.name(), "B.DAT");
	EXPECT_EQ(readRest(f), "B");
}

class CountedFile : public File {
public:
	explicit CountedFile(int *deleted) : _deleted(deleted) {}
	~CountedFile() override { (*_deleted)++; }

private:
	int *_deleted;
};

TEST_F(FileTest, LastReferenceDeletes) {
	_dir.writeFile("cwd/track.dat", "music");
	int deleted = 0;
	CountedFile *f = new CountedFile(&deleted);
	ASSERT_TRUE(f->open("track.dat"));
	f->incRef();
	f->incRef();
	f->decRef();
	f->decRef();
	EXPECT_EQ(deleted, 0);
	EXPECT_TRUE(f->isOpen());
	f->decRef();
	EXPECT_EQ(deleted, 1);
}

TEST_F(FileTest, DeletingThroughABaseClosesTheFile) {
	int deleted = 0;
	Common::SeekableReadStream *s = new CountedFile(&deleted);
	delete s;
	EXPECT_EQ(deleted, 1);
	Common::WriteStream *w = new CountedFile(&deleted);
	delete w;
	EXPECT_EQ(deleted, 2);
}

using FileDeathTest = FileTest;

TEST_F(FileDeathTest, ClosedFileIsFatal) {
	struct Case {
		const char *message;
		void (*use)(File &);
	} cases[] = {
	    {"^File::eof: File is not open!!\n$", [](File &f) { f.eof(); }},
	    {"^File::eof: File is not open!!\n$", [](File &f) { f.eos(); }},
	    {"^File::pos: File is not open!!\n$", [](File &f) { f.pos(); }},
	    {"^File::size: File is not open!!\n$", [](File &f) { f.size(); }},
	    {"^File::seek: File is not open!!\n$", [](File &f) { f.seek(0); }},
	    {"^File::read: File is not open!!\n$", [](File &f) { char c; f.read(&c, 1); }},
	    {"^File::read: File is not open!!\n$", [](File &f) { f.readByte(); }},
	    {"^File::write: File is not open!!\n$", [](File &f) { f.write("x", 1); }},
	    {"^File::write: File is not open!!\n$", [](File &f) { f.writeUint16LE(1); }},
	};
	for (const Case &c : cases) {
		EXPECT_EXIT(
		    {
			    File f;
			    c.use(f);
		    },
		    testing::ExitedWithCode(1), c.message);
	}
}

TEST_F(FileDeathTest, OpeningWronglyIsFatal) {
	_dir.writeFile("cwd/a.dat", "A");
	EXPECT_EXIT(
	    {
		    File f;
		    if (f.open("a.dat"))
			    f.open("b.dat");
	    },
	    testing::ExitedWithCode(1), "^File::open: This file object already is opened \\(a.dat\\), won't open 'b.dat'!\n$");
	EXPECT_EXIT(
	    {
		    File f;
		    f.open("");
	    },
	    testing::ExitedWithCode(1), "^File::open: No filename was specified!!\n$");
	EXPECT_EXIT(
	    {
		    File f;
		    f.open(nullptr);
	    },
	    testing::ExitedWithCode(1), "^File::open: No filename was specified!!\n$");
	EXPECT_DEATH(
	    {
		    File f;
		    f.open("a.dat", (File::AccessMode)3);
	    },
	    "mode == kFileReadMode \\|\\| mode == kFileWriteMode");
}

} // End of anonymous namespace
