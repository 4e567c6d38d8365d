// Save files: gzip streams in the game folder, safe replacement, refused names and
// damaged files.
#include "common/savefile.h"

#include "common/config-manager.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Common::ConfigManager;
using Common::DefaultSaveFileManager;
using Common::InSaveFile;
using Common::OutSaveFile;
using TestSupport::TempDir;

// Sets the transient "path" for one test.
class SaveFileTest : public testing::Test {
protected:
	void SetUp() override { setPath(_dir.path()); }
	void TearDown() override {
		// The configuration is one shared instance, so the path must not outlive the test. The key
		// is removed only if it is there.
		if (ConfigManager::instance().hasKey("path", ConfigManager::kTransientDomain))
			ConfigManager::instance().removeKey("path", ConfigManager::kTransientDomain);
	}
	void setPath(const std::string &path) {
		ConfigManager::instance().set("path", path.c_str(), ConfigManager::kTransientDomain);
	}

	// Opens, writes and finishes a save, and gives false if any of these steps fails. hasIoError
	// is asked after finalize, so an error that arises while finishing counts as well.
	bool save(const char *name, const std::string &data) {
		std::unique_ptr<OutSaveFile> out(_man.openForSaving(name));
		if (!out)
			return false;
		if (out->write(data.data(), (uint32)data.size()) != data.size())
			return false;
		return out->finalize() && !out->hasIoError();
	}

	std::string load(const char *name, bool *ioError = nullptr) {
		std::unique_ptr<InSaveFile> in(_man.openForLoading(name));
		if (!in)
			return "<none>";
		std::string result;
		char buf[1000];
		uint32 n;
		while ((n = in->read(buf, sizeof(buf))) > 0)
			result.append(buf, n);
		if (ioError)
			*ioError = in->hasIoError();
		return result;
	}

	TempDir _dir;
	DefaultSaveFileManager _man;
};

// Ten letters repeat, and the whole run shifts by one letter every 1000 bytes: byte 0 is 'a', byte
// 1000 is 'b'. This compresses well, yet a block read from the wrong thousand usually shows.
std::string pattern(size_t size) {
	std::string s(size, 0);
	for (size_t i = 0; i < size; i++)
		s[i] = (char)("abcdefghij"[i % 10] + (i / 1000) % 7);
	return s;
}

// Bytes that do not compress, so they reach the disk as they are written.
std::string noise(size_t size) {
	std::string s(size, 0);
	uint32 x = 12345;
	for (size_t i = 0; i < size; i++) {
		x = x * 1103515245 + 12345;
		// The top byte is used, since the low bits of this generator have short periods that could
		// compress.
		s[i] = (char)(x >> 24);
	}
	return s;
}

TEST_F(SaveFileTest, SavePathIsTheGamePath) {
	EXPECT_EQ(std::string(_man.getSavePath()), _dir.path());
	setPath("");
	EXPECT_STREQ(_man.getSavePath(), "");
}

TEST_F(SaveFileTest, WritesGzipAndReadsItBack) {
	std::string data = pattern(5000);
	ASSERT_TRUE(save("monkey.s01", data));
	std::string raw = _dir.readFile("monkey.s01");
	ASSERT_GE(raw.size(), 2u);
	// 0x1f 0x8b opens every gzip file. The cast matters where char is signed, as 0x8b would
	// otherwise compare as a negative number.
	EXPECT_EQ((byte)raw[0], 0x1f);
	EXPECT_EQ((byte)raw[1], 0x8b);
	EXPECT_LT(raw.size(), data.size());
	EXPECT_FALSE(_dir.exists("monkey.s01.tmp"));

	// Starts as true, so the check below also proves that load stored a result.
	bool ioError = true;
	EXPECT_EQ(load("monkey.s01", &ioError), data);
	EXPECT_FALSE(ioError);
}

// A file without the gzip signature is handed over byte for byte, so uncompressed saves remain
// readable.
TEST_F(SaveFileTest, PlainFileLoadsToo) {
	_dir.writeFile("plain.sav", "TQRL plain bytes");
	EXPECT_EQ(load("plain.sav"), "TQRL plain bytes");
}

TEST_F(SaveFileTest, MissingFileGivesNull) {
	EXPECT_EQ(_man.openForLoading("nothing.s00"), nullptr);
}

TEST_F(SaveFileTest, EmptyPathUsesTheCurrentFolder) {
	std::vector<char> cwd(4096);
	ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
	ASSERT_EQ(chdir(_dir.path().c_str()), 0);
	setPath("");
	// The result is kept and checked after the old folder is restored. Returning from the test
	// here would leave later tests running in the temporary folder.
	bool ok = save("here.s01", "x");
	EXPECT_EQ(chdir(cwd.data()), 0);
	EXPECT_TRUE(ok);
	EXPECT_TRUE(_dir.exists("here.s01"));
}

// The name must be a single path component. Dots inside a longer name are fine, as in "a..b", but
// "." and ".." themselves, an empty name and any slash are refused. A folder that already ends in
// a slash gets a second one, which does no harm in a path.
TEST(SavePath, Joining) {
	struct Case {
		const char *folder;
		const char *name;
		const char *path; // null: refused
	} cases[] = {
		{"", "a.s01", "a.s01"},
		{"/games/sky", "sky.001", "/games/sky/sky.001"},
		{"/games/sky/", "sky.001", "/games/sky//sky.001"},
		{"/games", "a..b", "/games/a..b"},
		{"/games", "..", nullptr},
		{"/games", ".", nullptr},
		{"/games", "../evil", nullptr},
		{"/games", "sub/x", nullptr},
		{"/games", "/etc/passwd", nullptr},
		{"", "x/", nullptr},
		{"/games", "", nullptr},
	};
	for (const Case &c : cases) {
		Common::String path;
		// Captured anew for each case, so a refusal must produce its own warning.
		testing::internal::CaptureStderr();
		bool ok = DefaultSaveFileManager::makeSavePath(c.folder, c.name, path);
		std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(ok, c.path != nullptr) << c.folder << " + " << c.name;
		if (c.path)
			EXPECT_STREQ(path.c_str(), c.path);
		else
			EXPECT_NE(err.find("WARNING: Refusing"), std::string::npos) << err;
	}
}

TEST(SavePath, LongPathsAreRefusedNotCut) {
	std::string folder = "/" + std::string(200, 'f');
	Common::String path;
	// The folder has 201 characters with its slash. 255 - 201 - 1 leaves 53 for the name, so the
	// joined path is exactly 255 long; one character more must be refused.
	std::string fits(255 - folder.size() - 1, 'n');
	EXPECT_TRUE(DefaultSaveFileManager::makeSavePath(folder.c_str(), fits.c_str(), path));
	EXPECT_EQ(path.size(), 255);
	std::string tooLong = fits + "x";
	testing::internal::CaptureStderr();
	EXPECT_FALSE(DefaultSaveFileManager::makeSavePath(folder.c_str(), tooLong.c_str(), path));
	testing::internal::GetCapturedStderr();
}

TEST_F(SaveFileTest, RefusedNamesOpenNothing) {
	// The save folder lies one level below the temporary one, so a file that escaped through "../"
	// would land where the checks below can see it.
	_dir.makeDir("game");
	setPath(_dir.file("game"));
	for (const char *name : {"../outside.s01", "..", "sub/x.s01"}) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(_man.openForSaving(name), nullptr) << name;
		EXPECT_EQ(_man.openForLoading(name), nullptr) << name;
		testing::internal::GetCapturedStderr();
	}
	EXPECT_FALSE(_dir.exists("outside.s01"));
	EXPECT_FALSE(_dir.exists("outside.s01.tmp"));
}

TEST_F(SaveFileTest, ZeroByteWriteIsNoError) {
	std::unique_ptr<OutSaveFile> out(_man.openForSaving("empty.s01"));
	ASSERT_TRUE(out);
	// A return of 0 is also how zlib's gzwrite signals failure, so an empty write has to be told
	// apart from an error. The stream must stay usable for the value written next.
	EXPECT_EQ(out->write("", 0), 0u);
	EXPECT_FALSE(out->hasIoError());
	out->writeUint32BE(0x54515240);
	EXPECT_TRUE(out->finalize());
	std::unique_ptr<InSaveFile> in(_man.openForLoading("empty.s01"));
	ASSERT_TRUE(in);
	EXPECT_EQ(in->readUint32BE(), 0x54515240u);
}

TEST_F(SaveFileTest, OldSaveStaysUntilTheNewOneIsComplete) {
	ASSERT_TRUE(save("slot.s01", "old save"));
	std::unique_ptr<OutSaveFile> out(_man.openForSaving("slot.s01"));
	ASSERT_TRUE(out);
	out->write("new save", 8);
	// Still open: the previous save is untouched.
	EXPECT_EQ(load("slot.s01"), "old save");
	EXPECT_TRUE(out->finalize());
	// Finishing must be repeatable, as the destructor still runs on a stream that was finalized by
	// hand.
	EXPECT_TRUE(out->finalize()); // a second call reports the same
	EXPECT_EQ(load("slot.s01"), "new save");
}

TEST_F(SaveFileTest, DestructorFinishesAnUnfinalizedSave) {
	{
		// The inner scope destroys the stream without a call to finalize, so the load afterwards
		// sees what the destructor left.
		std::unique_ptr<OutSaveFile> out(_man.openForSaving("slot.s02"));
		ASSERT_TRUE(out);
		out->write("kept", 4);
	}
	EXPECT_EQ(load("slot.s02"), "kept");
}

// Restores the file-size limit and SIGXFSZ.
struct FileSizeLimit {
	rlimit saved;
	void (*savedHandler)(int);
	explicit FileSizeLimit(rlim_t bytes) {
		getrlimit(RLIMIT_FSIZE, &saved);
		// By default SIGXFSZ ends the process. While it is ignored, a write beyond the limit
		// simply fails and the error reaches the stream.
		savedHandler = signal(SIGXFSZ, SIG_IGN);
		rlimit limit = saved;
		// Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise
		// the soft one again.
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~FileSizeLimit() {
		// The limit is lifted before the signal handler returns; in the other order a write in
		// between could kill the process.
		setrlimit(RLIMIT_FSIZE, &saved);
		signal(SIGXFSZ, savedHandler);
	}
};

TEST_F(SaveFileTest, FailedSaveIsReportedAndKeepsTheOldOne) {
	ASSERT_TRUE(save("slot.s03", "old save"));
	// Noise hardly compresses, so 200000 bytes are sure to pass the 4096-byte limit on disk.
	std::string big = noise(200000);
	// Both results leave the block and are checked once the limit is gone, as it applies to any
	// file the process writes, a test report included.
	bool finalized;
	bool ioError;
	{
		// A full disk, as far as this process can tell.
		FileSizeLimit limit(4096);
		std::unique_ptr<OutSaveFile> out(_man.openForSaving("slot.s03"));
		ASSERT_TRUE(out);
		out->write(big.data(), (uint32)big.size());
		finalized = out->finalize();
		ioError = out->hasIoError();
	}
	EXPECT_FALSE(finalized);
	EXPECT_TRUE(ioError);
	EXPECT_EQ(load("slot.s03"), "old save");
	EXPECT_FALSE(_dir.exists("slot.s03.tmp"));
}

TEST_F(SaveFileTest, FailedSaveInTheDestructorWarns) {
	ASSERT_TRUE(save("slot.s04", "old save"));
	std::string big = noise(200000);
	testing::internal::CaptureStderr();
	{
		// Must be declared before the stream. Locals are destroyed in reverse order, so the
		// stream's destructor finishes the save while the limit still holds, and only then is the
		// limit lifted.
		FileSizeLimit limit(4096);
		std::unique_ptr<OutSaveFile> out(_man.openForSaving("slot.s04"));
		ASSERT_TRUE(out);
		out->write(big.data(), (uint32)big.size());
	}
	// A destructor cannot return a result, so the warning is the only sign of the lost save.
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("WARNING: Could not save"), std::string::npos) << err;
	EXPECT_EQ(load("slot.s04"), "old save");
}

TEST_F(SaveFileTest, MissingFolderGivesNull) {
	setPath(_dir.file("no-such-folder"));
	EXPECT_EQ(_man.openForSaving("a.s01"), nullptr);
}

TEST_F(SaveFileTest, SkipMovesForward) {
	std::string data;
	// Each byte equals its position, so a value read back tells where the stream stands. Skipping
	// 10 gives 10; that read moves to 11, and skipping 50 more gives 61.
	for (int i = 0; i < 100; i++)
		data += (char)i;
	ASSERT_TRUE(save("skip.s01", data));
	std::unique_ptr<InSaveFile> in(_man.openForLoading("skip.s01"));
	ASSERT_TRUE(in);
	in->skip(10);
	EXPECT_EQ(in->readByte(), 10);
	in->skip(50);
	EXPECT_EQ(in->readByte(), 61);
	EXPECT_FALSE(in->hasIoError());
}

// No save is written here, yet all five slots come back marked. A mark therefore does not prove
// that a slot's file exists.
TEST_F(SaveFileTest, EveryListedSlotIsMarked) {
	bool marks[5] = {false, false, false, false, false};
	_man.listSavefiles("monkey.s", marks, 5);
	for (bool m : marks)
		EXPECT_TRUE(m);
}

TEST_F(SaveFileTest, DamagedFilesOpenAndThenReportAnError) {
	const std::string data = pattern(6000);
	ASSERT_TRUE(save("good.s01", data));
	const std::string good = _dir.readFile("good.s01");
	// Makes sure the offsets below hit the intended parts: n / 2 has to lie past the 10-byte
	// header and before the 8-byte trailer.
	ASSERT_GT(good.size(), 40u);
	const size_t n = good.size();

	struct Damage {
		const char *what;
		std::string bytes;
	};
	auto flip = [&](size_t at) {
		std::string s = good;
		// XOR with a nonzero value always changes the byte, whatever it held.
		s[at] = (char)(s[at] ^ 0x55);
		return s;
	};
	// A gzip file ends in a 4-byte checksum and a 4-byte length. Counted from the end, n - 6 falls
	// in the checksum and n - 2 in the length; byte 2 of the header is the compression method.
	std::vector<Damage> cases = {
		{"header only", good.substr(0, 10)},
		{"cut in the data", good.substr(0, n / 2)},
		{"cut in the trailer", good.substr(0, n - 3)},
		{"one byte short", good.substr(0, n - 1)},
		{"bad method", flip(2)},
		{"flipped data byte", flip(n / 2)},
		{"flipped checksum", flip(n - 6)},
		{"flipped length", flip(n - 2)},
	};
	for (const Damage &d : cases) {
		_dir.writeFile("bad.s01", d.bytes);
		std::unique_ptr<InSaveFile> in(_man.openForLoading("bad.s01"));
		// Damage does not keep the file from opening. It shows only through hasIoError once data
		// is read.
		ASSERT_TRUE(in) << d.what;
		// Twice the real size, so the read asks for more than there is and has to run into the end
		// of the stream.
		std::vector<char> buf(data.size() * 2);
		uint32 got = in->read(buf.data(), (uint32)buf.size());
		// The first read may return what it could decode without an error yet; the next one must
		// then report it. It reuses the buffer because only the count matters.
		if (!in->hasIoError())
			got += in->read(buf.data(), (uint32)buf.size());
		EXPECT_TRUE(in->hasIoError()) << d.what;
		EXPECT_LE(got, data.size()) << d.what;
		EXPECT_TRUE(in->eos()) << d.what;
		// A byte-by-byte reader stops too.
		std::unique_ptr<InSaveFile> again(_man.openForLoading("bad.s01"));
		ASSERT_TRUE(again);
		size_t bytes = 0;
		// The byte limit ends the loop even if eos never becomes true, so a fault shows as a
		// failed check and not as a hang.
		while (!again->eos() && bytes <= data.size() * 2) {
			again->readByte();
			bytes++;
		}
		// One extra byte is allowed, since the end may be noticed only by the read that goes past
		// it.
		EXPECT_LE(bytes, data.size() + 1) << d.what;
		EXPECT_TRUE(again->hasIoError()) << d.what;
	}
}

// A reader that takes exactly the bytes it expects stops before the trailer; readToEnd then
// tells a whole file from one whose check sum or trailer is wrong or cut.
TEST_F(SaveFileTest, ReadToEndChecksTheTrailer) {
	const std::string data = pattern(6000);
	ASSERT_TRUE(save("good.s02", data));
	const std::string good = _dir.readFile("good.s02");
	const size_t n = good.size();
	auto flip = [&](size_t at) {
		std::string s = good;
		s[at] = (char)(s[at] ^ 0x55);
		return s;
	};
	struct Case {
		const char *what;
		std::string bytes;
		bool whole;
	} cases[] = {
		{"whole", good, true},
		{"cut by 1", good.substr(0, n - 1), false},
		{"cut by 5", good.substr(0, n - 5), false},
		{"cut by 8", good.substr(0, n - 8), false},
		{"cut by 9", good.substr(0, n - 9), false},
		{"flipped checksum", flip(n - 6), false},
		{"flipped length", flip(n - 2), false},
	};
	// Cutting 8 bytes removes exactly the trailer, so all the data can still be read and readToEnd
	// has to notice the loss. Cutting 9 also takes the last byte of the compressed data.
	for (const Case &c : cases) {
		_dir.writeFile("checked.s02", c.bytes);
		std::unique_ptr<InSaveFile> in(_man.openForLoading("checked.s02"));
		ASSERT_TRUE(in) << c.what;
		// Exactly the size of the data, so the read has no reason to go on into the trailer.
		std::vector<char> buf(data.size());
		// zlib may see a bad sum while it reads the data itself; either way the file is refused.
		const bool whole = in->read(buf.data(), (uint32)buf.size()) == data.size() && in->readToEnd();
		EXPECT_EQ(whole, c.whole) << c.what;
	}
}

// A link planted at the temporary name is removed, not followed; a stale temporary file
// left by a killed program is replaced.
TEST_F(SaveFileTest, TheTemporaryFileIsNeverALink) {
	_dir.writeFile("victim", "keep me");
	// If saving wrote through this link, the text in "victim" would be replaced.
	ASSERT_EQ(symlink(_dir.file("victim").c_str(), _dir.file("slot.s03.tmp").c_str()), 0);
	ASSERT_TRUE(save("slot.s03", "the save"));
	EXPECT_EQ(_dir.readFile("victim"), "keep me");
	EXPECT_EQ(load("slot.s03"), "the save");
	EXPECT_FALSE(_dir.exists("slot.s03.tmp"));

	_dir.writeFile("slot.s03.tmp", "left by a kill");
	ASSERT_TRUE(save("slot.s03", "the next save"));
	EXPECT_EQ(load("slot.s03"), "the next save");
	EXPECT_FALSE(_dir.exists("slot.s03.tmp"));
}

} // End of anonymous namespace
