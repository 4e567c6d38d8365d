// The data disk: dinner table, file loading and unpacking, the cache lists; synthetic disks
// and the real release.
#include "sky/disk.h"

#include "common/file.h"
#include "common/md5.h"
#include "sky/rnc_deco.h"
#include "sky/sky.h"
#include "support/temp_dir.h"

#include "disk_builder.h"
#include "rnc_writer.h"
#include "sky_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using Sky::Disk;
using Sky::SkyEngine;
using SkyTest::DiskBuilder;
typedef std::vector<byte> Bytes;

// A data file header for a packed or stored block of total size total.
Bytes header(bool packed, uint32 total, uint16 width = 0, uint16 height = 0) {
	Bytes h(22, 0);
	h[0] = packed ? 0x80 : 0;
	h[1] = (byte)(total >> 16);
	h[6] = (byte)width;
	h[8] = (byte)height;
	h[10] = (byte)(width * height);
	h[12] = (byte)total;
	h[13] = (byte)(total >> 8);
	return h;
}

// A packed file: header, then the RNC stream of body.
Bytes packedFile(const std::string &body, bool headerCounted = true) {
	SkyTest::RncWriter w;
	w.block({{body, 0, 0}});
	Bytes unpacked(body.begin(), body.end());
	Bytes file = header(true, (uint32)body.size() + (headerCounted ? 22 : 0));
	Bytes stream = w.finish(unpacked);
	file.insert(file.end(), stream.begin(), stream.end());
	return file;
}

class DiskTest : public testing::Test {
protected:
	void SetUp() override { Common::File::resetDefaultDirectories(); }
	void TearDown() override {
		SkyEngine::freeAllItems();
		Common::File::resetDefaultDirectories();
	}
	Disk *open(const std::string &dir) {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((dir + "/").c_str());
		return new Disk((dir + "/").c_str());
	}
};

TEST_F(DiskTest, LoadsStoredAndPackedFiles) {
	TestSupport::TempDir dir;
	DiskBuilder b;
	Bytes stored = header(false, 30);
	stored.resize(30, 0x42);
	b.add(100, stored);
	b.add(2149, packedFile("packed with header"));
	b.add(101, packedFile("packed, header dropped", false), 0x400000);
	Bytes flaggedStored = packedFile("stays packed");
	b.add(102, flaggedStored, 0x800000);
	b.add(103, Bytes{0x80, 1, 2}); // too short for a header: returned as stored
	b.write(dir);

	std::unique_ptr<Disk> disk(open(dir.path()));
	EXPECT_EQ(disk->entryCount(), 5u);
	EXPECT_EQ(disk->findGameVersion(), 0u);

	byte *d = disk->loadFile(100);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 30u);
	EXPECT_EQ(Bytes(d, d + 30), stored);
	free(d);

	d = disk->loadFile(2149);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 22u + 18);
	EXPECT_EQ(d[0], 0x80);
	EXPECT_EQ(std::string((char *)d + 22, 18), "packed with header");
	free(d);

	d = disk->loadFile(101);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 22u);
	EXPECT_EQ(std::string((char *)d, 22), "packed, header dropped");
	free(d);

	// Bit 23 keeps a file as stored, unless it holds an RNC stream (see the next test).
	d = disk->loadFile(102);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(std::string((char *)d + 22, 12), "stays packed");
	free(d);

	d = disk->loadFile(103);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 3u);
	free(d);

	EXPECT_EQ(disk->loadFile(9999), nullptr);
	EXPECT_TRUE(disk->hasFile(2149));
	EXPECT_FALSE(disk->hasFile(9999));
}

TEST_F(DiskTest, AStoredFlagOnANonPackedBlockReturnsItAsStored) {
	TestSupport::TempDir dir;
	DiskBuilder b;
	Bytes looksPacked = header(true, 1000);
	looksPacked.resize(40, 7); // bit 7 set but no RNC stream behind the header
	b.add(1, looksPacked, 0x800000);
	b.write(dir);
	std::unique_ptr<Disk> disk(open(dir.path()));
	byte *d = disk->loadFile(1);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 40u);
	EXPECT_EQ(Bytes(d, d + 40), looksPacked);
	free(d);
}

// The packed mark with no stream behind the header: a file that claims its own stored size
// is a small stored file (the release has 26) and loads quietly; any other claim is damage.
TEST_F(DiskTest, APackedMarkWithoutAStreamWarnsOnlyWhenTheClaimDiffers) {
	const struct {
		uint32 claim, stored;
		bool warns;
	} cases[] = { { 54, 54, false }, { 152, 152, false }, { 60, 50, true }, { 40, 50, true } };
	for (const auto &c : cases) {
		TestSupport::TempDir dir;
		DiskBuilder b;
		Bytes file = header(true, c.claim);
		file.resize(c.stored, 0x2f);
		b.add(60502, file);
		b.write(dir);
		std::unique_ptr<Disk> disk(open(dir.path()));
		testing::internal::CaptureStderr();
		byte *d = disk->loadFile(60502);
		const std::string said = testing::internal::GetCapturedStderr();
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(disk->lastLoadSize(), c.stored);
		EXPECT_EQ(Bytes(d, d + c.stored), file);
		EXPECT_EQ(c.warns, said.find("packed data are corrupt") != std::string::npos) << c.claim << " " << said;
		free(d);
	}
}

TEST_F(DiskTest, BadPackedFilesAreReportedAndStayInsideTheirBlocks) {
	TestSupport::TempDir dir;
	DiskBuilder b;
	// The RNC stream promises more than the data header made room for.
	Bytes tooLong = packedFile(std::string(200, 'x'));
	tooLong[12] = 40;
	tooLong[13] = 0;
	b.add(1, tooLong);
	// A damaged packed CRC.
	Bytes badCrc = packedFile("crc");
	badCrc[22 + 14] ^= 0xFF;
	b.add(2, badCrc);
	// A header that says packed, with no RNC signature: returned as stored.
	Bytes noSig = header(true, 60);
	noSig.resize(50, 1);
	b.add(3, noSig);
	// An expected size smaller than the header.
	Bytes tiny = packedFile("abc");
	tiny[12] = 5;
	b.add(4, tiny);
	b.write(dir);
	std::unique_ptr<Disk> disk(open(dir.path()));

	// Headers that disagree, or a stream that fails its CRC: the block comes back as it is
	// stored, and nothing is allocated for what the headers claim.
	byte *d = disk->loadFile(1);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), (uint32)tooLong.size());
	EXPECT_EQ(Bytes(d, d + tooLong.size()), tooLong);
	free(d);

	d = disk->loadFile(2);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), (uint32)badCrc.size());
	free(d);

	d = disk->loadFile(3);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(disk->lastLoadSize(), 50u);
	EXPECT_EQ(Bytes(d, d + 50), noSig);
	free(d);

	d = disk->loadFile(4);
	ASSERT_NE(d, nullptr);
	free(d);
}

// Both headers' sizes are checked against the block before anything is allocated for them.
TEST_F(DiskTest, HugeClaimsOfSmallBlocksAllocateNothing) {
	TestSupport::TempDir dir;
	DiskBuilder b;
	struct Case {
		uint16 file;
		uint32 fileHeaderClaim; // 24 bits
		uint32 streamClaim;     // the RNC header's unpacked length
	};
	const Case cases[] = {
		{ 1, 0xFFFFFF, 0 },          // the data header alone
		{ 2, 0xFFFFFF, 0xFFFFFF - 22 }, // both agree on 16 MB, the stream is 4 bytes
		{ 3, 40, 0x7FFFFFF0 },       // the stream alone
	};
	std::vector<Bytes> blocks;
	for (const Case &c : cases) {
		Bytes f = packedFile("tiny");
		f[1] = (byte)(c.fileHeaderClaim >> 16);
		f[12] = (byte)c.fileHeaderClaim;
		f[13] = (byte)(c.fileHeaderClaim >> 8);
		if (c.streamClaim) {
			for (int i = 0; i < 4; ++i)
				f[22 + 4 + i] = (byte)(c.streamClaim >> (24 - 8 * i));
		}
		blocks.push_back(f);
		b.add(c.file, f);
	}
	b.write(dir);
	std::unique_ptr<Disk> disk(open(dir.path()));
	for (size_t i = 0; i < blocks.size(); ++i) {
		SCOPED_TRACE(i);
		byte *d = disk->loadFile(cases[i].file);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(disk->lastLoadSize(), (uint32)blocks[i].size());
		EXPECT_EQ(Bytes(d, d + blocks[i].size()), blocks[i]);
		free(d);
	}
}

TEST_F(DiskTest, GameVersionFromTheEntryCount) {
	struct Case {
		uint32 entries;
		uint32 dskSize;
		uint32 version;
	} cases[] = {
		{243, 16, 109}, {247, 16, 267}, {1404, 16, 288}, {1413, 16, 303}, {1445, 16, 331},
		{1445, 8830435, 348}, {1711, 16, 365}, {5097, 16, 372}, {5099, 16, 368}, {5098, 16, 0},
	};
	for (const Case &c : cases) {
		TestSupport::TempDir dir;
		DiskBuilder b;
		b.setEntryCount(c.entries);
		b.write(dir);
		ASSERT_EQ(truncate(dir.file("sky.dsk").c_str(), c.dskSize), 0);
		std::unique_ptr<Disk> disk(open(dir.path()));
		EXPECT_EQ(disk->findGameVersion(), c.version) << c.entries << " entries";
	}
}

TEST_F(DiskTest, PositionUnitsOf16ButOf8InVersion331) {
	for (bool v331 : {false, true}) {
		TestSupport::TempDir dir;
		DiskBuilder b;
		Bytes marker = header(false, 22);
		Bytes first(256, 0), second(16, 0);
		first[128] = 0xAA;
		b.add(1, first);
		b.add(2, second);
		// The entry of file 3 points at unit 16: byte 256 in general, byte 128 in 331.
		b.add(3, marker);
		b.setEntryCount(v331 ? 1445 : 1404);
		b.write(dir);
		// Rewrite entry 3's position as 16 units with bit 23.
		std::string dnr = dir.readFile("sky.dnr");
		dnr[4 + 16 + 2] = 16;
		dnr[4 + 16 + 3] = 0;
		dnr[4 + 16 + 4] = (char)0x80;
		dnr[4 + 16 + 5] = 1;
		dnr[4 + 16 + 6] = 0;
		dnr[4 + 16 + 7] = 0;
		dir.writeFile("sky.dnr", dnr);
		std::unique_ptr<Disk> disk(open(dir.path()));
		EXPECT_EQ(disk->findGameVersion(), v331 ? 331u : 288u);
		byte *d = disk->loadFile(3);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d[0], v331 ? 0xAA : 0x00);
		free(d);
	}
}

TEST_F(DiskTest, FatalErrorsOfTheTwoFiles) {
	TestSupport::TempDir dir;
	EXPECT_DEATH(open(dir.path()), "Could not open .*sky.dnr");
	dir.writeFile("sky.dnr", std::string(4, '\0'));
	EXPECT_DEATH(open(dir.path()), "Error reading from sky.dnr");
	dir.writeFile("sky.dnr", std::string("\x02\0\0\0", 4) + std::string(12, '\1'));
	EXPECT_DEATH(open(dir.path()), "entriesRead != dinnerTableEntries. \\[1/2\\]");
	dir.writeFile("sky.dnr", std::string("\xFF\xFF\xFF\xFF", 4) + std::string(8, '\1'));
	EXPECT_DEATH(open(dir.path()), "entriesRead != dinnerTableEntries. \\[1/-1\\]");
	dir.writeFile("sky.dnr", std::string("\x01\0\0\0", 4) + std::string(8, '\1'));
	EXPECT_DEATH(open(dir.path()), "Error opening .*sky.dsk");
}

// A data file shorter than its directory promises ends the program at start, naming the
// file; one byte less than the last entry needs is already too short.
TEST_F(DiskTest, ShortDataFileIsFatalAtStart) {
	TestSupport::TempDir dir;
	DiskBuilder b;
	Bytes data = header(false, 100);
	data.resize(100, 9);
	b.add(7, data);
	b.add(8, packedFile(std::string(300, 'p')));
	b.write(dir);
	const off_t whole = (off_t)dir.readFile("sky.dsk").size();
	std::unique_ptr<Disk> disk(open(dir.path()));
	byte *d = disk->loadFile(8);
	EXPECT_NE(d, nullptr);
	free(d);
	for (off_t size : {whole - 1, (off_t)150, (off_t)50, (off_t)0}) {
		ASSERT_EQ(truncate(dir.file("sky.dsk").c_str(), size), 0);
		EXPECT_DEATH(open(dir.path()), "sky.dsk is damaged or cut short: file [78] ends at byte") << size;
	}
}

class CacheTest : public DiskTest {
protected:
	void SetUp() override {
		DiskTest::SetUp();
		DiskBuilder b;
		for (uint16 n : {10, 11, 12, 13, 14, 0x7FF, 4096 + 20})
			b.add(n, Bytes(8, (byte)n));
		b.write(_dir);
		_disk.reset(open(_dir.path()));
	}
	void TearDown() override {
		_disk.reset();
		DiskTest::TearDown();
	}
	std::vector<uint32> loaded() const {
		std::vector<uint32> v;
		for (uint32 i = 0; i < Disk::kMaxCachedFiles && _disk->loadedFilesList()[i]; i++)
			v.push_back(_disk->loadedFilesList()[i]);
		return v;
	}

	TestSupport::TempDir _dir;
	std::unique_ptr<Disk> _disk;
};

TEST_F(CacheTest, CacheChipLoadsTheListIntoItemSlots) {
	const uint16 list[] = {10, 0x8000 | 11, 0x7FF, 4096 + 20, 0};
	_disk->fnCacheChip(list, 5);
	EXPECT_EQ(loaded(), (std::vector<uint32>{10, 11, 4096 + 20}));
	EXPECT_NE(SkyEngine::fetchItem(10), nullptr);
	EXPECT_NE(SkyEngine::fetchItem(11), nullptr);
	EXPECT_EQ(SkyEngine::fetchItemSize(11), 8u);
	EXPECT_EQ(SkyEngine::fetchItem(0x7FF), nullptr);
	EXPECT_NE(SkyEngine::fetchItem(20), nullptr) << "slot is the low 11 bits";

	// A second list drops what it does not name and keeps the rest in place.
	void *kept = SkyEngine::fetchItem(11);
	const uint16 next[] = {11, 12, 0};
	_disk->fnCacheChip(next, 3);
	EXPECT_EQ(loaded(), (std::vector<uint32>{11, 12}));
	EXPECT_EQ(SkyEngine::fetchItem(10), nullptr);
	EXPECT_EQ(SkyEngine::fetchItem(11), kept);
}

TEST_F(CacheTest, CacheFastWaitsForTheNextCacheChip) {
	const uint16 fast[] = {13, 0};
	_disk->fnCacheFast(fast, 2);
	EXPECT_TRUE(loaded().empty());
	EXPECT_EQ(SkyEngine::fetchItem(13), nullptr);
	const uint16 chip[] = {14, 0};
	_disk->fnCacheChip(chip, 2);
	EXPECT_EQ(loaded(), (std::vector<uint32>{13, 14}));
	_disk->fnCacheFast(nullptr, 0);
}

TEST_F(CacheTest, MiniLoadFlushAndReload) {
	_disk->fnMiniLoad(12);
	_disk->fnMiniLoad(12);
	EXPECT_EQ(loaded(), (std::vector<uint32>{12}));
	_disk->fnFlushBuffers();
	EXPECT_TRUE(loaded().empty());
	EXPECT_EQ(SkyEngine::fetchItem(12), nullptr);

	uint32 list[Disk::kMaxCachedFiles] = {10, 13, 0x8000 | 14, 0};
	_disk->fnMiniLoad(11);
	_disk->reloadFileList(list);
	EXPECT_EQ(loaded(), (std::vector<uint32>{10, 13, 0x8000 | 14}));
	EXPECT_EQ(SkyEngine::fetchItem(11), nullptr);
	EXPECT_NE(SkyEngine::fetchItem(14), nullptr);
}

TEST_F(CacheTest, ListsThatOverflowAreCut) {
	std::vector<uint16> many(100, 10);
	for (size_t i = 0; i < many.size(); i++)
		many[i] = (uint16)(10 + i % 5);
	many.push_back(0);
	_disk->fnCacheChip(many.data(), (uint32)many.size());
	EXPECT_EQ(loaded().size(), 5u);
	// A list that runs to the end of what may be read ends there.
	const uint16 unterminated[] = {12, 13};
	_disk->fnCacheChip(unterminated, 2);
	_disk->fnCacheFast(many.data(), (uint32)many.size());
	_disk->fnCacheChip(unterminated, 2);
	EXPECT_LE(loaded().size(), 5u);
}

// ---- the real release ----

TEST_F(DiskTest, RealDataEveryRncStreamUnpacksWithBothCrcs) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::vector<SkyTest::DnrEntry> entries = SkyTest::readDinnerTable(data);
	ASSERT_EQ(entries.size(), 5097u);
	std::vector<unsigned char> dsk = SkyTest::readWholeFile(data + "sky.dsk");
	Sky::RncUnpacker rnc;
	int streams = 0;
	std::vector<byte> out;
	for (const SkyTest::DnrEntry &e : entries) {
		const uint32 size = e.flags & 0x3FFFFF;
		ASSERT_LE((size_t)e.position + size, dsk.size()) << "file " << e.fileNr;
		const byte *block = dsk.data() + e.position;
		if (size < 40 || !(block[0] & 0x80) || memcmp(block + 22, "RNC\1", 4))
			continue;
		const uint32 unpackedLen = (uint32)block[26] << 24 | block[27] << 16 | block[28] << 8 | block[29];
		out.assign(unpackedLen, 0);
		EXPECT_EQ(rnc.unpackM1(block + 22, size - 22, out.data(), unpackedLen), (int32)unpackedLen) << "file " << e.fileNr;
		streams++;
	}
	// 4,764 streams of files flagged packed and the 4 flagged stored.
	EXPECT_EQ(streams, 4764 + 4);
}

// The largest packed file of the release unpacks to the same bytes as it always has: any
// change to the unpacker must keep this digest.
TEST_F(DiskTest, RealDataLargestFileUnpacksToItsKnownDigest) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::unique_ptr<Disk> disk(open(data));
	byte *d = disk->loadFile(59595);
	ASSERT_NE(d, nullptr);
	ASSERT_EQ(disk->lastLoadSize(), 998476u);
	Common::MD5Context ctx;
	Common::md5_begin(&ctx);
	Common::md5_add(&ctx, d, disk->lastLoadSize());
	byte digest[16];
	Common::md5_end(&ctx, digest);
	free(d);
	char hex[33];
	for (int i = 0; i < 16; i++)
		snprintf(hex + 2 * i, 3, "%02x", digest[i]);
	EXPECT_STREQ(hex, "dfc803d2698a7bdd5c39fe62076f533d");
}

TEST_F(DiskTest, RealDataEveryFileLoads) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::unique_ptr<Disk> disk(open(data.substr(0, data.size() - 1)));
	EXPECT_EQ(disk->findGameVersion(), 372u);
	std::vector<SkyTest::DnrEntry> entries = SkyTest::readDinnerTable(data);
	std::vector<unsigned char> dsk = SkyTest::readWholeFile(data + "sky.dsk");
	uint64 total = 0;
	int unpacked = 0;
	for (const SkyTest::DnrEntry &e : entries) {
		byte *d = disk->loadFile((uint16)e.fileNr);
		ASSERT_NE(d, nullptr) << "file " << e.fileNr;
		const uint32 stored = e.flags & 0x3FFFFF;
		const byte *block = dsk.data() + e.position;
		if (stored >= 40 && (block[0] & 0x80) && !memcmp(block + 22, "RNC", 3)) {
			// The size the data header announces is what came out, header kept or not.
			const uint32 announced = (uint32)block[1] << 16 | block[12] | block[13] << 8;
			EXPECT_EQ(disk->lastLoadSize(), announced) << "file " << e.fileNr;
			const uint32 rncLength = (uint32)block[26] << 24 | block[27] << 16 | block[28] << 8 | block[29];
			EXPECT_EQ(announced, rncLength + ((e.flags & 0x400000) ? 0 : 22)) << "file " << e.fileNr;
			if (!(e.flags & 0x400000)) {
				EXPECT_EQ(memcmp(d, block, 22), 0) << "file " << e.fileNr << ": header kept";
			}
			unpacked++;
		} else {
			EXPECT_EQ(disk->lastLoadSize(), stored);
			EXPECT_EQ(memcmp(d, block, stored), 0) << "file " << e.fileNr;
		}
		total += disk->lastLoadSize();
		free(d);
	}
	EXPECT_EQ(unpacked, 4764 + 4);
	EXPECT_GT(total, 72395713u) << "unpacking makes the disk larger";

	// The four files flagged stored but holding a packed 10x8 sprite come out unpacked.
	for (uint16 nr : {2134, 2135, 2136, 10347}) {
		byte *d = disk->loadFile(nr);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(disk->lastLoadSize(), 102u) << "file " << nr;
		EXPECT_EQ(d[6] | d[8] << 8, 10 | 8 << 8);
		EXPECT_NE(memcmp(d + 22, "RNC", 3), 0);
		free(d);
	}
}

// Corrupted copies of real files: a small disk of real packed files, and a cut dinner table.
TEST_F(DiskTest, RealDataCorruptedCopies) {
	SKIP_WITHOUT_SKY_DATA(data);
	std::vector<SkyTest::DnrEntry> entries = SkyTest::readDinnerTable(data);
	std::vector<unsigned char> dsk = SkyTest::readWholeFile(data + "sky.dsk");
	DiskBuilder b;
	int taken = 0;
	for (const SkyTest::DnrEntry &e : entries) {
		const uint32 size = e.flags & 0x3FFFFF;
		const byte *block = dsk.data() + e.position;
		if (taken == 8 || size < 200 || size > 20000 || !(block[0] & 0x80) || (e.flags & 0xC00000))
			continue;
		Bytes file(block, block + size);
		switch (taken % 4) {
		case 0: file[22 + 18 + size / 3] ^= 0x10; break;            // damaged coded data, CRC caught
		case 1: file[22 + 18 + size / 3] ^= 0x10;                   // damaged, CRC made right
			{
				const uint16 crc = SkyTest::crc16(&file[40], size - 40);
				file[22 + 14] = (byte)(crc >> 8);
				file[22 + 15] = (byte)crc;
			}
			break;
		case 2: file[22 + 8] = 0x7F; break;                          // packed length past the block
		case 3: file[22 + 4] = 0x7F; break;                          // unpacked length past the buffer
		}
		b.add((uint16)(100 + taken), file);
		taken++;
	}
	ASSERT_EQ(taken, 8);
	TestSupport::TempDir dir;
	b.write(dir);
	std::unique_ptr<Disk> disk(open(dir.path()));
	for (uint16 nr = 100; nr < 108; nr++) {
		byte *d = disk->loadFile(nr);
		ASSERT_NE(d, nullptr);
		// Whatever came out, every byte of the announced size is readable.
		uint32 sum = 0;
		for (uint32 i = 0; i < disk->lastLoadSize(); i++)
			sum += d[i];
		(void)sum;
		free(d);
	}

	std::vector<unsigned char> dnr = SkyTest::readWholeFile(data + "sky.dnr");
	dnr.resize(1000);
	SkyTest::writeWholeFile(dir.file("sky.dnr"), dnr);
	EXPECT_DEATH(open(dir.path()), "entriesRead != dinnerTableEntries. \\[124/5097\\]");
}

} // End of anonymous namespace
