// SCUMM data files: the XOR key, sub-file ranges and bundle containers.
#include "scumm/file.h"
#include "support/scumm/blocks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// Each test writes its bytes into a temporary folder through path and opens the result. The folder
// belongs to the fixture, so the files last as long as the test.
class ScummFileTest : public testing::Test {
protected:
	std::string path(const std::string &name, const std::string &data) {
		_dir.writeFile(name, data);
		return _dir.file(name);
	}
	// The string is cut to the number of bytes delivered, so a short read shows as a short string
	// and not as trailing zeros.
	std::string readAll(Scumm::ScummFile &f, uint32_t n) {
		std::string out(n, '\0');
		out.resize(f.read(&out[0], n));
		return out;
	}
	TestSupport::TempDir _dir;
};

TEST_F(ScummFileTest, TheKeyScramblesEveryByte) {
	Scumm::ScummFile f;
	ASSERT_TRUE(f.open(path("a", scramble("LECF header", 0x69)).c_str()));
	f.setXorByte(0x69);
	EXPECT_EQ(readAll(f, 11), "LECF header");
	f.seek(0, SEEK_SET);
	// The key may change while the file is open. Zero leaves bytes as stored, which shows that the
	// key acts on reading and not on the file.
	f.setXorByte(0);
	EXPECT_EQ(readAll(f, 4), scramble("LECF", 0x69));
	f.seek(0, SEEK_SET);
	f.setXorByte(0x69);
	// The key also applies to the integer readers: 4C 45 43 46 are the letters LECF.
	EXPECT_EQ(f.readUint32BE(), 0x4C454346u);
}

TEST_F(ScummFileTest, ARangeIsAFileOfItsOwn) {
	Scumm::ScummFile f;
	ASSERT_TRUE(f.open(path("a", "0123456789").c_str()));
	// The range covers the bytes "3456". Positions and sizes count from its start, so position 0
	// is byte 3 of the file.
	f.setSubfileRange(3, 4);
	EXPECT_EQ(f.pos(), 0u);
	EXPECT_EQ(f.size(), 4u);
	EXPECT_EQ(readAll(f, 2), "34");
	EXPECT_FALSE(f.eof());
	EXPECT_FALSE(f.hasIoError());
	// The last bytes: what is left, with the error flag up.
	EXPECT_EQ(readAll(f, 5), "56");
	EXPECT_TRUE(f.hasIoError());
	EXPECT_TRUE(f.eof());
	f.clearIoError();

	f.seek(1, SEEK_SET);
	EXPECT_EQ(readAll(f, 1), "4");
	// The read before this ended at position 2, so one step on is position 3, the "6".
	f.seek(1, SEEK_CUR);
	EXPECT_EQ(readAll(f, 1), "6");
	f.seek(-1, SEEK_END);
	EXPECT_EQ(readAll(f, 1), "6");

	f.resetSubfile();
	EXPECT_EQ(f.pos(), 0u);
	EXPECT_EQ(f.size(), 10u);
	f.seek(8, SEEK_SET);
	EXPECT_EQ(f.pos(), 8u);
}

TEST_F(ScummFileTest, SeeksOutsideTheRangeFailWithoutMoving) {
	Scumm::ScummFile f;
	ASSERT_TRUE(f.open(path("a", "0123456789").c_str()));
	f.setSubfileRange(3, 4);
	f.seek(2, SEEK_SET);
	// In the whole file these would be bytes 8 and 2, which exist. They are refused because they
	// lie outside the range.
	for (int32 bad : {5, -1}) {
		f.seek(bad, SEEK_SET);
		EXPECT_TRUE(f.hasIoError()) << bad;
		EXPECT_EQ(f.pos(), 2u);
		f.clearIoError();
	}
	f.seek(4, SEEK_SET); // the end itself is inside
	EXPECT_FALSE(f.hasIoError());
	EXPECT_TRUE(f.eof());
}

TEST_F(ScummFileTest, WritingIsFatal) {
	Scumm::ScummFile f;
	EXPECT_DEATH(f.write("x", 1), "ScummFile does not support writing!");
}

TEST_F(ScummFileTest, BundleMembersAreFoundIgnoringCase) {
	std::string data = bundle({{"MONKEY.000", "index bytes"}, {"monkey.001", "room bytes!"}});
	Scumm::ScummFile f;
	ASSERT_TRUE(f.open(path("Monkey Island Data", data).c_str()));
	// A key set beforehand lets the check below see that openSubFile drops it to 0.
	f.setXorByte(0x69);
	ASSERT_TRUE(f.openSubFile("monkey.000"));
	EXPECT_EQ(f.xorByte(), 0);
	EXPECT_EQ(f.size(), 11u);
	EXPECT_EQ(readAll(f, 100), "index bytes");
	// The lookup starts again from the whole container, although a range is set by the member
	// opened before.
	ASSERT_TRUE(f.openSubFile("MONKEY.001"));
	EXPECT_EQ(readAll(f, 4), "room");
	EXPECT_FALSE(f.openSubFile("monkey.002"));
}

TEST_F(ScummFileTest, DamagedDirectoriesAreRefused) {
	// A valid 40-byte entry: offset 8, length 1 and a 32-byte name.
	const std::string entry = be32(8) + be32(1) + fixed("a", 32);
	struct Case {
		const char *what;
		std::string data;
	};
	// The header gives the directory's offset and length. A length of 41 is no multiple of 40. The
	// wrapping cases look small after 32-bit addition: 0xFFFFFFF0 + 0x20 is 0x10, and 0xFFFFFFFF +
	// 2 is 1, so a check of the plain sum would let them pass.
	const Case cases[] = {
		{"41-byte directory", be32(9) + be32(41) + "x" + entry + "y"},
		{"directory past the end", be32(9) + be32(400) + "x" + entry},
		{"offset and length wrapping", be32(0xFFFFFFF0) + be32(0x20) + entry},
		{"entry past the end", be32(8) + be32(40) + be32(8) + be32(1000) + fixed("a", 32)},
		{"entry wrapping", be32(8) + be32(40) + be32(0xFFFFFFFF) + be32(2) + fixed("a", 32)},
		{"empty name", be32(8) + be32(40) + be32(8) + be32(1) + fixed("", 32)},
		{"too short for a directory", "abc"},
	};
	for (const Case &c : cases) {
		Scumm::ScummFile f;
		// Opening the container succeeds even with a damaged directory. The refusal comes with the
		// lookup of a member.
		ASSERT_TRUE(f.open(path("bundle", c.data).c_str()));
		EXPECT_FALSE(f.openSubFile("a")) << c.what;
	}
}

} // End of anonymous namespace
} // End of namespace ScummTest
