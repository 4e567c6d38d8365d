// The RNC method-1 unpacker over streams built by the test, good and broken.
#include "sky/rnc_deco.h"

#include "rnc_writer.h"
#include "sky_data.h"

#include "common/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Sky::RncUnpacker;
using SkyTest::RncWriter;
typedef RncWriter::Step Step;

std::vector<byte> bytesOf(const char *s) {
	return std::vector<byte>(s, s + strlen(s));
}

TEST(RncTest, Crc16OfAbc) {
	RncUnpacker rnc;
	const byte abc[] = {'a', 'b', 'c'};
	EXPECT_EQ(rnc.crc16(abc, 3), 0x9738);
	EXPECT_EQ(rnc.crc16(abc, 0), 0);
}

TEST(RncTest, UnpacksRunsAndReferences) {
	struct Case {
		const char *name;
		std::vector<std::vector<Step>> blocks;
	} cases[] = {
		{"one literal run", {{{"Beneath a Steel Sky", 0, 0}}}},
		{"distance 1 repeats the last byte", {{{"ab", 1, 5}, {"", 0, 0}}}},
		{"overlapping copy", {{{"xyz", 3, 10}, {"!", 0, 0}}}},
		{"empty literal runs", {{{"", 0, 0}}}},
		{"long literal", {{{std::string(3000, 'q') + "end", 0, 0}}}},
		{"two blocks", {{{"first", 5, 5}, {"", 0, 0}}, {{"second", 2, 4}, {"x", 0, 0}}}},
		{"far reference", {{{std::string(2000, 'a') + "marker", 2006, 2006}, {"", 0, 0}}}},
		// Copies and runs of up to 16 bytes whose distance is 8 or just above, with room
		// after them and at the very end of the output.
		{"short copies near their source",
		 {{{"0123456789abcdefghij", 8, 16}, {"k", 9, 16}, {"lmnopqrstuvwxyz!", 15, 16}, {"?", 16, 16}, {"", 8, 9}, {"", 0, 0}}}},
		{"short literal runs", {{{"0123456789abcdef", 3, 4}, {"x", 0, 0}}, {{"ghijklmnopqrstuv", 0, 0}}}},
	};
	for (const Case &c : cases) {
		RncWriter w;
		std::vector<byte> expected;
		for (const auto &b : c.blocks) {
			w.block(b);
			SkyTest::expand(expected, b);
		}
		std::vector<byte> stream = w.finish(expected);
		std::vector<byte> out(expected.size() + 16, 0xEE);
		RncUnpacker rnc;
		EXPECT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), (uint32)out.size()),
		          (int32)expected.size())
		    << c.name;
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << c.name;
		EXPECT_EQ(out[expected.size()], 0xEE) << c.name << ": wrote past the unpacked length";
	}
}

TEST(RncTest, DistanceOneLengthFiveWritesThePreviousByteFiveTimes) {
	RncWriter w;
	w.block({{"k", 1, 5}, {"", 0, 0}});
	std::vector<byte> expected = bytesOf("kkkkkk");
	std::vector<byte> stream = w.finish(expected);
	std::vector<byte> out(6);
	RncUnpacker rnc;
	ASSERT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), 6), 6);
	EXPECT_EQ(out, expected);
}

TEST(RncTest, ATableCountOfZeroKeepsThePreviousBlocksTables) {
	RncWriter w;
	w.block({{"abc", 3, 3}, {"", 0, 0}});
	w.block({{"de", 5, 2}, {"f", 0, 0}}, true);
	std::vector<byte> expected;
	SkyTest::expand(expected, {{"abc", 3, 3}, {"", 0, 0}});
	SkyTest::expand(expected, {{"de", 5, 2}, {"f", 0, 0}});
	std::vector<byte> stream = w.finish(expected);
	std::vector<byte> out(expected.size());
	RncUnpacker rnc;
	ASSERT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), (uint32)out.size()),
	          (int32)expected.size());
	EXPECT_EQ(out, expected);
}

TEST(RncTest, TablesDoNotCarryOverFromAnEarlierStream) {
	RncUnpacker rnc;
	RncWriter good;
	good.block({{"abc", 0, 0}});
	std::vector<byte> stream = good.finish(bytesOf("abc"));
	std::vector<byte> out(3);
	ASSERT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), 3), 3);

	RncWriter keep;
	keep.block({{"abc", 0, 0}}, true);
	stream = keep.finish(bytesOf("abc"));
	EXPECT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), 3), RncUnpacker::kCorruptStream);
}

TEST(RncTest, RefusesOtherMethodsWithoutTouchingTheOutput) {
	RncWriter w;
	w.block({{"abc", 0, 0}});
	for (int method : {0, 2}) {
		std::vector<byte> stream = w.finish(bytesOf("abc"), method);
		std::vector<byte> out(8, 0x55);
		RncUnpacker rnc;
		EXPECT_EQ(rnc.unpackM1(stream.data(), (uint32)stream.size(), out.data(), 8), RncUnpacker::kNotPacked);
		EXPECT_EQ(out, std::vector<byte>(8, 0x55));
	}
	const byte junk[] = "not packed at all";
	byte out[4];
	RncUnpacker rnc;
	EXPECT_EQ(rnc.unpackM1(junk, sizeof(junk), out, 4), RncUnpacker::kNotPacked);
	EXPECT_EQ(rnc.unpackM1(junk, 3, out, 4), RncUnpacker::kNotPacked);
}

TEST(RncTest, BadCrcs) {
	RncWriter w;
	w.block({{"hello", 5, 5}, {"", 0, 0}});
	std::vector<byte> expected = bytesOf("hellohello");
	std::vector<byte> stream = w.finish(expected);
	RncUnpacker rnc;

	// Packed CRC: refused before anything is written.
	std::vector<byte> badPacked = stream;
	badPacked[14] ^= 0x01;
	std::vector<byte> out(expected.size(), 0x77);
	EXPECT_EQ(rnc.unpackM1(badPacked.data(), (uint32)badPacked.size(), out.data(), (uint32)out.size()),
	          RncUnpacker::kPackedCrcError);
	EXPECT_EQ(out, std::vector<byte>(expected.size(), 0x77));

	// Unpacked CRC: the whole output is written, then refused.
	std::vector<byte> badUnpacked = stream;
	badUnpacked[12] ^= 0x80;
	EXPECT_EQ(rnc.unpackM1(badUnpacked.data(), (uint32)badUnpacked.size(), out.data(), (uint32)out.size()),
	          RncUnpacker::kUnpackedCrcError);
	EXPECT_EQ(out, expected);
}

// Rewrites the header's lengths and packed CRC so that only the property under test is wrong.
std::vector<byte> withHeader(const std::vector<byte> &coded, uint32 unpackedLen, uint16 unpackedCrc) {
	std::vector<byte> s = {'R', 'N', 'C', 1};
	RncWriter::putBE32(s, unpackedLen);
	RncWriter::putBE32(s, (uint32)coded.size());
	RncWriter::putBE16(s, unpackedCrc);
	RncWriter::putBE16(s, SkyTest::crc16(coded.data(), coded.size()));
	s.push_back(0);
	s.push_back(1);
	s.insert(s.end(), coded.begin(), coded.end());
	return s;
}

TEST(RncTest, CorruptStreamsStayInsideTheirBuffers) {
	RncUnpacker rnc;
	struct Case {
		const char *name;
		std::vector<byte> stream;
		uint32 outSize;
		int32 result;
	};
	std::vector<Case> cases;

	{	// A back reference before the start of the output.
		RncWriter w;
		w.block({{"ab", 3, 4}, {"", 0, 0}});
		cases.push_back({"distance before the output start", withHeader(w.coded(), 6, 0), 6, RncUnpacker::kCorruptStream});
	}
	{	// A copy that runs past the unpacked length.
		RncWriter w;
		w.block({{"ab", 1, 50}, {"", 0, 0}});
		cases.push_back({"copy past the unpacked length", withHeader(w.coded(), 10, 0), 64, RncUnpacker::kCorruptStream});
	}
	{	// A literal run longer than the packed data.
		RncWriter w;
		w.block({{"abcdef", 0, 0}});
		std::vector<byte> coded = w.coded();
		coded.resize(coded.size() - 4);
		cases.push_back({"literal past the packed data", withHeader(coded, 6, 0), 6, RncUnpacker::kCorruptStream});
	}
	{	// Unpacked length larger than the caller's buffer.
		RncWriter w;
		w.block({{"abcdef", 0, 0}});
		cases.push_back({"output too small", w.finish(bytesOf("abcdef")), 5, RncUnpacker::kCorruptStream});
	}
	{	// Seventeen used codes.
		RncWriter w;
		w.putBits(17, 5);
		for (int s = 0; s < 17; s++)
			w.putBits(5, 4);
		cases.push_back({"too many codes", withHeader(w.coded(), 4, 0), 4, RncUnpacker::kCorruptStream});
	}
	{	// One code of length 1 (bit pattern 0): a 1 bit matches nothing.
		RncWriter w;
		w.putBits(1, 5);
		w.putBits(1, 4);
		w.putBits(0, 5);
		w.putBits(0, 5);
		w.putBits(1, 16);
		w.putBits(1, 1);
		cases.push_back({"no matching code", withHeader(w.coded(), 4, 0), 4, RncUnpacker::kCorruptStream});
	}
	{	// Packed length past the end of the input.
		RncWriter w;
		w.block({{"abc", 0, 0}});
		std::vector<byte> s = w.finish(bytesOf("abc"));
		s.resize(s.size() - 1);
		cases.push_back({"truncated input", s, 3, RncUnpacker::kPackedCrcError});
	}
	for (Case &c : cases) {
		std::vector<byte> out(c.outSize);
		EXPECT_EQ(rnc.unpackM1(c.stream.data(), (uint32)c.stream.size(), out.data(), c.outSize), c.result) << c.name;
	}
}

TEST(RncTest, RandomDamageNeverLeavesTheBuffers) {
	std::vector<Step> steps = {{"The quick brown fox", 4, 9}, {"jumps over", 12, 30}, {"the lazy dog", 0, 0}};
	RncWriter w;
	w.block(steps);
	w.block(steps);
	std::vector<byte> expected;
	SkyTest::expand(expected, steps);
	SkyTest::expand(expected, steps);
	const std::vector<byte> coded = w.coded();
	std::mt19937 rng(1234);
	RncUnpacker rnc;
	int succeeded = 0;
	for (int round = 0; round < 3000; round++) {
		std::vector<byte> damaged = coded;
		const int flips = 1 + (int)(rng() % 4);
		for (int f = 0; f < flips; f++)
			damaged[rng() % damaged.size()] ^= (byte)(1 << (rng() % 8));
		// The packed CRC is made right, so the decoder itself meets the damage.
		std::vector<byte> s = withHeader(damaged, (uint32)expected.size(), SkyTest::crc16(expected.data(), expected.size()));
		std::vector<byte> out(expected.size());
		const int32 r = rnc.unpackM1(s.data(), (uint32)s.size(), out.data(), (uint32)out.size());
		EXPECT_TRUE(r == (int32)expected.size() || r == RncUnpacker::kUnpackedCrcError || r == RncUnpacker::kCorruptStream);
		if (r > 0) {
			EXPECT_EQ(out, expected);
			succeeded++;
		}
	}
	EXPECT_LT(succeeded, 3000);
}

// A stream of one long repeat of the literal (7 bytes), with the leeway given.
std::vector<byte> repeatStream(const char *literal, byte leeway, std::vector<byte> &expected) {
	std::vector<Step> steps = {{literal, 7, 2000}, {"done", 0, 0}};
	RncWriter w;
	w.block(steps);
	SkyTest::expand(expected, steps);
	std::vector<byte> stream = w.finish(expected);
	stream[16] = leeway;
	return stream;
}

TEST(RncTest, UnpacksInPlace) {
	std::vector<byte> expected;
	const std::vector<byte> stream = repeatStream("inplace", 8, expected);

	// The packed data at the start of the output area, where the output would overrun them
	// at once: they are moved to the end of the leeway first.
	const uint32 area = (uint32)expected.size() + 8;
	std::vector<byte> buf(area);
	memcpy(buf.data(), stream.data(), stream.size());
	RncUnpacker rnc;
	ASSERT_EQ(rnc.unpackM1(buf.data(), (uint32)stream.size(), buf.data(), area), (int32)expected.size());
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin()));

	// Without room for the leeway the stream is refused.
	memcpy(buf.data(), stream.data(), stream.size());
	EXPECT_EQ(rnc.unpackM1(buf.data(), (uint32)stream.size(), buf.data(), area - 1), RncUnpacker::kCorruptStream);
}

// A separate output whose room ends just below the packed data, closer than the leeway
// (as two buffers of the heap may lie): nothing is in place, so the stream unpacks.
TEST(RncTest, PackedDataJustPastTheOutputAreNotInPlace) {
	std::vector<byte> expected;
	const std::vector<byte> stream = repeatStream("apart, ", 255, expected);
	ASSERT_LT(stream.size(), 200u);

	const uint32 room = (uint32)expected.size();
	std::vector<byte> buf(room + stream.size());
	memcpy(buf.data() + room, stream.data(), stream.size());
	RncUnpacker rnc;
	ASSERT_EQ(rnc.unpackM1(buf.data() + room, (uint32)stream.size(), buf.data(), room), (int32)expected.size());
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin()));
	EXPECT_TRUE(std::equal(stream.begin(), stream.end(), buf.begin() + room)) << "the packed data were moved";
}

} // End of anonymous namespace

namespace rnc_test {

// Every RNC-packed file of the freeware data disk, unpacked: the MD5 of all their bytes
// in file order, as this unpacker has always produced them.
TEST(RncDataTest, EveryPackedFileOfTheDataDiskUnpacksToTheSameBytes) {
	const std::string dir = SkyTest::skyDataDir();
	if (dir.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found";
	const std::vector<unsigned char> dnr = SkyTest::readWholeFile(dir + "sky.dnr");
	const std::vector<unsigned char> dsk = SkyTest::readWholeFile(dir + "sky.dsk");
	ASSERT_GE(dnr.size(), 4u);
	const uint32 n = (uint32)(dnr[0] | dnr[1] << 8 | dnr[2] << 16 | dnr[3] << 24);
	ASSERT_LE(4 + 8 * (size_t)n, dnr.size());
	Sky::RncUnpacker rnc;
	Common::MD5Context ctx;
	Common::md5_begin(&ctx);
	int files = 0;
	uint64 total = 0;
	std::vector<byte> out;
	for (uint32 i = 0; i < n; ++i) {
		const unsigned char *e = &dnr[4 + 8 * i];
		uint32 pos = e[2] | e[3] << 8 | e[4] << 16;
		if (pos & 0x800000)
			pos = (pos & 0x7FFFFF) * 16;
		const uint32 flags = e[5] | e[6] << 8 | e[7] << 16;
		const uint32 size = flags & 0x3FFFFF;
		if ((flags & 0x800000) || size <= 22 + RncUnpacker::kHeaderSize || (uint64)pos + size > dsk.size())
			continue;
		const byte *packed = &dsk[pos + 22];
		if (!(dsk[pos] & 0x80) || memcmp(packed, "RNC", 3) != 0)
			continue;
		const uint32 unpacked = (uint32)packed[4] << 24 | packed[5] << 16 | packed[6] << 8 | packed[7];
		out.assign(unpacked, 0);
		ASSERT_EQ((int32)unpacked, rnc.unpackM1(packed, size - 22, out.data(), unpacked)) << "file " << i;
		Common::md5_add(&ctx, out.data(), unpacked);
		++files;
		total += unpacked;
	}
	byte digest[16];
	Common::md5_end(&ctx, digest);
	char hex[33];
	for (int i = 0; i < 16; ++i)
		snprintf(hex + i * 2, 3, "%02x", digest[i]);
	EXPECT_EQ(4764, files);
	EXPECT_EQ(112252448u, total);
	EXPECT_STREQ("97d07c27023174dabe1d63b300bdc432", hex);
}

} // namespace rnc_test
