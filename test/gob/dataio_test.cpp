// Data files: STK archives and their chunk slots, loose files, and the LZSS unpacker.
#include "gob_fixture.h"

#include "support/test_util.h"

namespace dataio_test {

using namespace GobTest;

// Writes small archives and loose files into a temporary directory, opens them through the data_
// functions and compares what comes back; the unpacker is also fed streams held in memory. A
// handle tells its source: loose files use 0 to 29, chunks start at 50. The open files and the
// search directories are global, so each test starts with a reset and clears both at its end.
class GobDataTest : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		Gob::gob_resetState();
		Common::File::addDefaultDirectory((_dir.path() + "/").c_str());
	}
	void TearDown() override {
		Gob::gob_resetState();
		Common::File::resetDefaultDirectories();
	}
	void write(const std::string &name, const Bytes &data) { _dir.writeFile(name, toString(data)); }
	// A failed read, reported by a negative count, comes back as an empty string, just like the
	// end of the data.
	std::string read(int16_t handle, int16_t size) {
		std::string buf(size, '\0');
		const int16_t n = Gob::data_readData(handle, (byte *)&buf[0], size);
		buf.resize(n < 0 ? 0 : n);
		return buf;
	}
	// The caller owns the buffer and releases it with free. The text "<null>" keeps a failure
	// apart from an empty chunk.
	std::string whole(const char *name) {
		int32 size = 0;
		byte *data = Gob::data_getData(name, &size);
		std::string s = data ? std::string((const char *)data, size) : std::string("<null>");
		free(data);
		return s;
	}

	TestSupport::TempDir _dir;
};

// Seven of each 35 bytes are noise and the other 28 follow an 11-letter cycle, so a packer meets
// both literals and matches. The same seed gives the same bytes.
Bytes pattern(size_t n, uint32_t seed) {
	Bytes b(n);
	for (size_t i = 0; i < n; i++) {
		seed = seed * 1103515245 + 12345;
		b[i] = (uint8_t)((i / 7) % 5 == 0 ? (seed >> 16) : 'a' + (i % 11));
	}
	return b;
}

TEST_F(GobDataTest, ChunksReadLikeFilesAndNamesIgnoreCase) {
	StkWriter stk;
	stk.add("FIRST.TXT", toBytes("first chunk")).add("second.bin", toBytes("0123456789"));
	write("game.stk", stk.build());
	Gob::data_dataFileOpen("game"); // ".stk" is added to a name without a dot

	const int16_t h = Gob::data_openData("first.txt");
	EXPECT_EQ(h, 50);
	EXPECT_EQ(read(h, 5), "first");
	const int16_t h2 = Gob::data_openData("SECOND.BIN");
	EXPECT_EQ(h2, 51);
	EXPECT_EQ(read(h2, 3), "012");
	EXPECT_EQ(read(h, 100), " chunk") << "reading past the end gives only what is left";
	EXPECT_EQ(read(h, 100), "");
	Gob::data_seekData(h2, 7, 2); // from 2 sets the position as from 0 does
	EXPECT_EQ(read(h2, 10), "789");
	// Position 1 from the start, then 2 further to 3, where "34" begins.
	Gob::data_seekData(h2, 1, 0);
	Gob::data_seekData(h2, 2, 1);
	EXPECT_EQ(read(h2, 2), "34");
	Gob::data_closeData(h);
	Gob::data_closeData(h2);
	EXPECT_EQ(Gob::data_getDataSize("second.bin"), 10);
	EXPECT_EQ(Gob::data_readChunk(3, nullptr, 1), -2);
	EXPECT_EQ(Gob::data_seekChunk(3, 0, 0), -1);
	EXPECT_EQ(Gob::data_freeChunk(3), 1);
}

TEST_F(GobDataTest, FourOpenChunksSendTheFifthToALooseFile) {
	StkWriter a, b;
	for (const char *n : {"A1", "A2", "A3", "A4", "SHARED"})
		a.add(n, toBytes(std::string("archive a ") + n));
	b.add("ONLYB", toBytes("archive b"));
	write("a.stk", a.build());
	write("b.stk", b.build());
	write("shared", toBytes("loose file"));
	Gob::data_dataFileOpen("a.stk");
	Gob::data_dataFileOpen("b.stk");
	for (const char *n : {"A1", "A2", "A3", "A4"})
		EXPECT_GE(Gob::data_openData(n), 50);
	// Four chunks of a.stk are open, so its SHARED cannot be opened and the loose file of that
	// name is taken.
	const int16_t loose = Gob::data_openData("shared");
	ASSERT_GE(loose, 0);
	EXPECT_LT(loose, 30);
	EXPECT_EQ(read(loose, 20), "loose file");
	EXPECT_EQ(Gob::data_openData("ONLYB"), -1) << "a full archive ends the search";
	Gob::data_closeData(loose);
	// The lowest slot is free again and serves the next open, even for A4, which is still open
	// under another handle.
	Gob::data_closeData(50);
	EXPECT_EQ(Gob::data_openData("A4"), 50);
	Gob::data_closeDataFile(); // b, the last one opened
	Gob::data_closeDataFile();
	EXPECT_EQ(Gob::data_openData("A1"), -1);
	Gob::data_closeDataFile(); // nothing open: nothing happens
}

TEST_F(GobDataTest, PackedChunksUnpackWhole) {
	// 70000 does not fit 16 bits, so a size cut to a word would show.
	const Bytes raw = pattern(70000, 3);
	StkWriter stk;
	stk.add("PACKED.TOT", raw, true).add("PLAIN", toBytes("plain"));
	write("p.stk", stk.build());
	Gob::data_dataFileOpen("p.stk");
	EXPECT_EQ(Gob::data_getDataSize("packed.tot"), 70000) << "the unpacked size, not the stored one";
	EXPECT_EQ(whole("packed.tot"), toString(raw));
	EXPECT_EQ(whole("plain"), "plain");
	byte *none = Gob::data_getUnpackedData("plain");
	EXPECT_EQ(none, nullptr);
	EXPECT_EXIT(Gob::data_getDataSize("missing"), testing::ExitedWithCode(1), "data_getDataSize: Can't find data\\(missing\\)");
}

TEST_F(GobDataTest, DamagedArchivesAreRefused) {
	Bytes counted = StkWriter().add("A", toBytes("abc")).build();
	set16(counted, 0, 5000);
	write("count.stk", counted);
	EXPECT_EXIT(Gob::data_dataFileOpen("count.stk"), testing::ExitedWithCode(1), "directory of 5000 chunks passes the end");

	Bytes beyond = StkWriter().add("GOOD", toBytes("good")).add("BAD", toBytes("bad")).build();
	// The directory follows the 2-byte count with 22 bytes a chunk, and the offset sits 17 bytes
	// into an entry, so the second one is at byte 41.
	set32(beyond, 2 + 22 + 17, 100000); // the second chunk's offset
	write("beyond.stk", beyond);
	const std::string err = TestSupport::captureStderr([] { Gob::data_dataFileOpen("beyond.stk"); });
	EXPECT_NE(err.find("chunk BAD (3 bytes at 100000) passes the end of the file"), std::string::npos) << err;
	// Only the bad entry is lost; the chunk before it still reads.
	EXPECT_EQ(whole("good"), "good");
	EXPECT_EQ(Gob::data_getChunk("BAD"), -1);

	Bytes bomb = StkWriter().add("BOMB", lzssPack(Bytes(100, 0)), true).build();
	// The packed chunk now claims 4 GB from its few bytes.
	const size_t data = 2 + 22;
	// With one directory entry the data starts at byte 24, and a packed chunk opens with its
	// unpacked size in 4 bytes.
	bomb[data + 0] = bomb[data + 1] = bomb[data + 2] = bomb[data + 3] = 0xFF;
	write("bomb.stk", bomb);
	// Drops beyond.stk to free its slot. The refused count.stk was opened only in a child process
	// and holds no slot here.
	Gob::data_closeDataFile();
	Gob::data_dataFileOpen("bomb.stk");
	TestSupport::captureStderr([&] { EXPECT_EQ(whole("bomb"), "<null>"); });

	EXPECT_EXIT(Gob::data_dataFileOpen("nothere.stk"), testing::ExitedWithCode(1), "Can't open nothere.stk data file");
	write("x.stk", StkWriter().build());
	Gob::data_dataFileOpen("x.stk"); // bomb, x and x fill the three slots
	Gob::data_dataFileOpen("x.stk");
	EXPECT_EXIT(Gob::data_dataFileOpen("x.stk"), testing::ExitedWithCode(1), "Data file slots are full");
}

TEST_F(GobDataTest, LzssRoundTrips) {
	struct Case {
		const char *name;
		Bytes raw;
		bool literalsOnly;
	} cases[] = {
		{"empty", Bytes(), false},
		{"one byte", Bytes(1, 'q'), false},
		{"spaces come from the start window", Bytes(40, ' '), false},
		{"long runs repeat what was just written", Bytes(5000, 'z'), false},
		{"mixed text and noise", pattern(20000, 9), false},
		{"literals only", pattern(300, 4), true},
		{"past the window's reach", pattern(9000, 1), false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes packed = lzssPack(c.raw, c.literalsOnly);
		ASSERT_EQ(Gob::unpackedSize(packed.data(), (uint32)packed.size()), (int32)c.raw.size());
		// One byte more than the data needs serves as a guard.
		Bytes out(c.raw.size() + 1, 0xEE);
		EXPECT_EQ(Gob::unpackData(packed.data(), (uint32)packed.size(), out.data(), (uint32)c.raw.size()),
		          (int32)c.raw.size());
		EXPECT_EQ(Bytes(out.begin(), out.end() - 1), c.raw);
		EXPECT_EQ(out.back(), 0xEE) << "nothing is written past U";
	}
}

TEST_F(GobDataTest, LzssStopsExactlyAtItsSize) {
	// A reference of 18 spaces where only 5 bytes are wanted.
	const Bytes stream = {5, 0, 0, 0, 0x00, 0x00, 0x0F};
	// After the 4-byte size, flag byte 0 makes the first item a reference; the 15 in its last byte
	// plus 3 gives the length of 18.
	Bytes out(8, 0xEE);
	EXPECT_EQ(Gob::unpackData(stream.data(), (uint32)stream.size(), out.data(), 5), 5);
	EXPECT_EQ(toString(Bytes(out.begin(), out.begin() + 6)), "     \xEE");
}

TEST_F(GobDataTest, LzssRefusesDishonestSizes) {
	Bytes out(64);
	// Three bytes can hold a flag byte and one reference of at most 18 bytes, far from 200, so the
	// size alone is enough to refuse it.
	const Bytes tooBig = {200, 0, 0, 0, 0xFF, 'a', 'b'}; // 200 bytes from 3 stream bytes
	EXPECT_EQ(Gob::unpackedSize(tooBig.data(), (uint32)tooBig.size()), -1);
	EXPECT_EQ(Gob::unpackData(tooBig.data(), (uint32)tooBig.size(), out.data(), 64), -1);
	// 10 is within that reach, but the flags call for eight literals and the stream ends after
	// two.
	const Bytes truncated = {10, 0, 0, 0, 0xFF, 'a', 'b'}; // 10 bytes wanted, 2 literals there
	EXPECT_EQ(Gob::unpackData(truncated.data(), (uint32)truncated.size(), out.data(), 64), -1);
	// This stream is complete with its ten literals; only the destination of 9 bytes is too short.
	const Bytes tooSmallDest = {10, 0, 0, 0, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 'i', 'j'};
	EXPECT_EQ(Gob::unpackData(tooSmallDest.data(), (uint32)tooSmallDest.size(), out.data(), 9), -1);
	// Three bytes cannot even hold the 4-byte size.
	EXPECT_EQ(Gob::unpackedSize(tooBig.data(), 3), -1);
}

TEST_F(GobDataTest, LooseFilesOpenAndRunOutOfHandles) {
	write("loose.dat", toBytes("loose"));
	EXPECT_EQ(Gob::data_getDataSize("loose.dat"), 5);
	EXPECT_EQ(whole("LOOSE.DAT"), "loose");
	std::vector<int16_t> handles;
	// Opening the same file again gives a new handle each time, until 0 to 29 are used up.
	for (int i = 0; i < 30; i++)
		handles.push_back(Gob::data_openData("loose.dat"));
	EXPECT_EQ(handles.back(), 29);
	EXPECT_EQ(Gob::data_openData("loose.dat"), -1);
	for (int16_t h : handles)
		Gob::data_closeData(h);
	EXPECT_EQ(Gob::data_openData("missing.dat"), -1);
}

} // End of namespace dataio_test
