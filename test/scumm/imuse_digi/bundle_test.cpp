// Bundle archives: directories in both forms, reads across blocks of every codec, the shared
// directory cache, and damaged directories and block tables.
#include "scumm/imuse_digi/dimuse_bndmgr.h"

#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/sounds.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Scumm;
using namespace ScummTestData;

namespace bundle_test {

// The bytes rise by one every three positions with 0 to 3 of noise on top, so byte 30 lies between
// 10 and 13, and they wrap past 255. A fixed seed gives the same bytes on every run.
std::string ramp(size_t n, unsigned seed) {
	std::mt19937 rng(seed);
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = (char)((i / 3) + (rng() % 4));
	return s;
}

// Each test gets its own fixture, so the directory cache starts with no file in it and the slots
// used by one test don't count in the next.
class BundleTest : public testing::Test {
protected:
	std::string write(const std::string &name, const std::string &data) {
		_dir.writeFile(name, data);
		return _dir.file(name);
	}
	// The manager allocates the output and the caller must release it with free. A null buffer
	// reads as an empty string, whatever count came back, so a refused read compares equal to "".
	std::string read(BundleMgr &mgr, int32 index, int32 offset, int32 size, int headerSize = 0, bool outside = false) {
		byte *buf = nullptr;
		const int32 n = mgr.decompressSampleByIndex(index, offset, size, &buf, headerSize, outside);
		std::string out(buf ? (const char *)buf : "", buf ? n : 0);
		free(buf);
		return out;
	}

	TestSupport::TempDir _dir;
	// Readers hold a pointer to this cache, so the managers that a test builds on it share its
	// slots.
	BundleDirCache _cache{nullptr};
};

} // End of namespace bundle_test

using namespace bundle_test;

TEST_F(BundleTest, PlainEntryOfEveryCodecReadsWholeAndInSlices) {
	// Expected bytes come from the builder's decoded output and not from the ramp, because ADPCM
	// blocks don't give back their exact input.
	std::vector<std::string> decoded;
	const std::vector<BundleEntry> entries = {
	    {"first.imx", ramp(100, 1), {1}},
	    {"MUSIC1.IMX", ramp(12 * 8192 - 500, 2), {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15}},
	};
	const std::string path = write("digmusic.bun", plainBundle(entries, &decoded));
	BundleMgr mgr(&_cache);
	// Starts at the opposite of the expected value, so the check below fails if open leaves it
	// unset.
	bool compressed = true;
	ASSERT_TRUE(mgr.open(path.c_str(), compressed, true));
	EXPECT_FALSE(compressed);
	EXPECT_EQ(mgr.getNumFiles(), 2);
	EXPECT_EQ(mgr.findIndex("music1.imx"), 1);
	const std::string &all = decoded[1];

	struct Slice {
		int32 offset, size;
	};
	// Whole; within one block; block 3 to block 5; beyond the last block (cut).
	const Slice slices[] = {{0, (int32)all.size()}, {8192 + 17, 100}, {3 * 8192 + 4000, 2 * 8192 + 10},
	                        {10 * 8192, 5 * 8192}, {11 * 8192 + 100, 300}};
	for (const Slice &s : slices) {
		// substr cuts a length that runs past the end, just as the reader must, but throws if the
		// offset itself is past the end; each offset in the table lies inside the entry.
		const std::string want = all.substr(s.offset, s.size);
		EXPECT_EQ(read(mgr, 1, s.offset, s.size), want) << s.offset << "+" << s.size;
	}
	// The header size shifts the read; with the header outside the skip is always removed.
	EXPECT_EQ(read(mgr, 1, 100, 50, 20), all.substr(120, 50));
	EXPECT_EQ(read(mgr, 1, 100, 50, 20, true), all.substr(120, 50));
}

TEST_F(BundleTest, ReadsPastTheEndGiveOnlyWhatTheEntryHolds) {
	std::vector<std::string> decoded;
	// 8492 bytes make one full block and a second of 300. A read of 1000 from 8392 can therefore
	// return only the last 100.
	const std::string path = write("b.bun", plainBundle({{"short.imx", ramp(8192 + 300, 3), {1}}}, &decoded));
	BundleMgr mgr(&_cache);
	bool compressed;
	ASSERT_TRUE(mgr.open(path.c_str(), compressed, true));
	// A short last block gives only its own bytes, with or without the header outside.
	for (bool outside : {false, true})
		EXPECT_EQ(read(mgr, 0, 8192 + 200, 1000, 0, outside), decoded[0].substr(8192 + 200)) << outside;
	// A read that starts past the last block gives nothing.
	EXPECT_EQ(read(mgr, 0, 5 * 8192, 100), "");
	// A negative offset is refused too, not clamped to the start of the entry.
	EXPECT_EQ(read(mgr, 0, -5, 100), "");
	// One reader serves one entry; an index outside the bundle gives nothing.
	EXPECT_EQ(read(mgr, 1, 0, 100), "");
	EXPECT_EQ(read(mgr, 7, 0, 100), "");
}

TEST_F(BundleTest, ByNameIgnoresCase) {
	std::vector<std::string> decoded;
	const std::string path = write("v.bun", plainBundle({{"zeta.wav", ramp(300, 1), {2}}, {"ALPHA.WAV", ramp(500, 2), {3}},
	                                                     {"mid.wav", ramp(200, 3), {1}}}, &decoded));
	BundleMgr mgr(&_cache);
	bool compressed;
	ASSERT_TRUE(mgr.open(path.c_str(), compressed, true));
	byte *buf = nullptr;
	const int32 n = mgr.decompressSampleByName("Alpha.Wav", 0, 500, &buf, false);
	EXPECT_EQ(std::string((const char *)buf, n), decoded[1]);
	free(buf);
	EXPECT_EQ(mgr.decompressSampleByName("none.wav", 0, 10, &buf, false), 0);
	// buf still held the pointer freed above, so this passes only if a failed lookup also writes
	// null to the output.
	EXPECT_EQ(buf, nullptr);
}

TEST_F(BundleTest, CompressedBundleDirectoryIsBigEndianWithLongNames) {
	const std::string name24(24, 'n'); // no zero: the name ends at its field
	const std::string path = write("musdisk1.bun", compressedBundle({{"song.map", "RMAPdata", {}},
	                                                                 {"song_reg001.mp3", std::string(70000, 'x'), {}},
	                                                                 {name24, "end", {}}}));
	BundleMgr mgr(&_cache);
	bool compressed = false;
	ASSERT_TRUE(mgr.open(path.c_str(), compressed, true));
	EXPECT_TRUE(compressed);
	int32 offset = -1, size = -1;
	ScummFile *f = mgr.getFile("SONG_REG001.MP3", offset, size);
	ASSERT_NE(f, nullptr);
	// The entry's data follows the 12 header bytes and the 8 bytes of song.map.
	EXPECT_EQ(offset, 12 + 8);
	EXPECT_EQ(size, 70000);
	// getFile leaves the file at the entry's first byte, so a caller can read on without seeking.
	EXPECT_EQ(f->pos(), 20u);
	// A name that fills its 24-byte field keeps 23 characters, so the lookup has to use the
	// shorter name.
	EXPECT_NE(mgr.getFile(std::string(23, 'n').c_str(), offset, size), nullptr);
	offset = size = 5;
	EXPECT_EQ(mgr.getFile("nothing", offset, size), nullptr);
	EXPECT_EQ(offset, 5);
}

TEST_F(BundleTest, ReadersOfOneFileShareItsDirectory) {
	const std::string a = write("a.bun", plainBundle({{"x.imx", "abc", {0}}}));
	const std::string b = write("b.bun", compressedBundle({{"y", "def", {}}}));
	// The first call loads the directory and takes a slot; later calls with the same path return
	// that slot.
	const int slot = _cache.matchFile(a.c_str());
	EXPECT_EQ(_cache.matchFile(a.c_str()), slot);
	// The directory is not read again: a changed file still shows the cached directory.
	write("a.bun", plainBundle({{"x.imx", "abc", {0}}, {"more.imx", "d", {0}}}));
	BundleMgr one(&_cache), two(&_cache);
	bool c1, c2;
	ASSERT_TRUE(one.open(a.c_str(), c1, true));
	ASSERT_TRUE(two.open(a.c_str(), c2, true));
	// The file on disk now lists two entries, so a count of one proves that the directory came
	// from the cache.
	EXPECT_EQ(one.getNumFiles(), 1);
	EXPECT_EQ(two.getNumFiles(), 1);
	EXPECT_NE(_cache.matchFile(b.c_str()), slot);
	EXPECT_TRUE(_cache.isCompressed(_cache.matchFile(b.c_str())));
}

TEST_F(BundleTest, FifthBundleFileStopsTheProgram) {
	for (int i = 0; i < 4; i++)
		_cache.matchFile(write("f" + std::to_string(i) + ".bun", compressedBundle({{"e", "1", {}}})).c_str());
	const std::string fifth = write("f4.bun", compressedBundle({{"e", "1", {}}}));
	EXPECT_DEATH(_cache.matchFile(fifth.c_str()), "Can't find free slot");
}

TEST_F(BundleTest, MissingBundle) {
	BundleMgr mgr(&_cache);
	bool compressed;
	// The last argument decides what a file that can't be opened does: false makes open return
	// false, true stops the program.
	EXPECT_FALSE(mgr.open(_dir.file("none.bun").c_str(), compressed, false));
	EXPECT_DEATH(mgr.open(_dir.file("none.bun").c_str(), compressed, true), "BundleMgr::open\\(\\) Can't open bundle file");
}

TEST_F(BundleTest, DamagedDirectoriesAreRefused) {
	// The tag is at byte 0, the directory offset at 4, the entry count at 8 and the data from 12.
	// Each case below replaces one of these fields or cuts the file short.
	const std::string good = plainBundle({{"x.imx", "abc", {0}}});
	struct Case {
		const char *what;
		std::string file;
	};
	const Case cases[] = {
	    {"truncated header", "LB8"},
	    {"no entries", good.substr(0, 8) + be32(0) + good.substr(12)},
	    {"count past the file", good.substr(0, 8) + be32(0x10000000) + good.substr(12)},
	    {"directory offset past the file", good.substr(0, 4) + be32(0xFFFFFF00) + good.substr(8)},
	};
	// These four files and cut.bun go through one cache that holds four, so a refused directory
	// must not keep its slot.
	for (const Case &c : cases) {
		BundleMgr mgr(&_cache);
		bool compressed;
		EXPECT_FALSE(mgr.open(write(std::string(c.what) + ".bun", c.file).c_str(), compressed, true)) << c.what;
	}
	// An entry that the directory places past the file is cut to the file.
	const std::string cut = good.substr(0, good.size() - 4) + be32(0x7FFFFFFF);
	BundleMgr mgr(&_cache);
	bool compressed;
	ASSERT_TRUE(mgr.open(write("cut.bun", cut).c_str(), compressed, true));
	int32 offset, size;
	ASSERT_NE(mgr.getFile("x.imx", offset, size), nullptr);
	// The size becomes the file's length less the entry's offset. Adding the stored size to the
	// offset would overflow 32 bits.
	EXPECT_EQ((size_t)(offset + size), cut.size());
}

TEST_F(BundleTest, DamagedBlockTablesStopTheProgram) {
	const std::string good = plainBundle({{"x.imx", ramp(9000, 1), {1}}});
	// The entry starts at 12: "COMP", count, 8 bytes, then rows of offset, size, codec.
	struct Case {
		const char *what;
		// A position in the whole file: the entry's 16-byte header runs from 12 to 27, so the
		// first row has its offset at 28 and its size at 32.
		size_t at;
		std::string bytes;
		const char *message;
	};
	const Case cases[] = {
	    {"wrong tag", 12, "PMOC", "Compressed sound 0 invalid \\(PMOC\\)"},
	    {"no blocks", 16, be32(0), "Compressed sound 0 invalid"},
	    {"more blocks than the entry holds", 16, be32(100000), "Compressed sound 0 invalid"},
	    {"block past the entry", 28, be32(0x7FFFFF00), "passes the entry"},
	    {"block size past the entry", 32, be32(0x7FFFFF00), "passes the entry"},
	};
	for (const Case &c : cases) {
		std::string file = good;
		// The replacement is as long as what it overwrites, so later fields stay in place.
		file.replace(c.at, c.bytes.size(), c.bytes);
		BundleDirCache cache(nullptr); // four files at most per cache
		BundleMgr mgr(&cache);
		bool compressed;
		// Opening reads only the bundle's directory, so it succeeds; the block table is checked
		// when a sample is decompressed.
		ASSERT_TRUE(mgr.open(write(std::string(c.what) + ".bun", file).c_str(), compressed, true));
		byte *buf = nullptr;
		// The death test runs the call in a child process, so buf stays null here and needs no
		// free.
		EXPECT_DEATH(mgr.decompressSampleByIndex(0, 0, 100, &buf, 0, false), c.message) << c.what;
	}
}
