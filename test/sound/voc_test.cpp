// VOC files: header checks, the block types, damaged files, and files made by sox.
#include "sound/voc.h"

#include "common/stream.h"
#include "sound/audiostream.h"
#include "sound_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using SoundTest::putLE16;

// Builds the 26 bytes in front of the first block: 19 of name, the mark, then offset, version and
// check code of two bytes each. The default offset of 26 is therefore the true one. A negative
// checkCode asks for the one that fits the version.
std::string header(uint16 version = 0x010A, int checkCode = -1, uint16 offset = 26, char mark = 0x1A) {
	std::string s = "Creative Voice File";
	s += mark;
	putLE16(s, offset);
	putLE16(s, version);
	// The fitting code is the inverted version plus 0x1234, cut to 16 bits: for 0x010A that is
	// 0xFEF5 + 0x1234 = 0x11129, stored as 0x1129.
	putLE16(s, checkCode < 0 ? (uint16)(~version + 0x1234) : (uint16)checkCode);
	return s;
}

// A block is a type byte, a length of three bytes with the lowest first, and the body. The length
// counts the body alone, so 300 bytes give 2C 01 00.
std::string block(byte type, const std::string &body) {
	std::string s(1, (char)type);
	s += (char)(body.size() & 0xFF);
	s += (char)((body.size() >> 8) & 0xFF);
	s += (char)((body.size() >> 16) & 0xFF);
	return s + body;
}

// The two parameter bytes belong to the body, so the block length is the data size plus 2: 100
// data bytes give a length of 102.
std::string soundBlock(byte timeConstant, const std::string &data, byte packing = 0) {
	return block(1, std::string(1, (char)timeConstant) + std::string(1, (char)packing) + data);
}

// The outcome of one load, held by value so that no test has to free the loader's buffer.
struct Loaded {
	std::vector<byte> data;
	bool null;
	int size, rate, loops, beginLoop, endLoop;
	std::string err;
};

// Runs the loader over a file in memory and keeps its warnings for exact comparison. The buffer is
// copied using the size the loader reported, then released with free().
Loaded load(const std::string &file) {
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	// The numbers start at -1, so a value the loader never stored stands out from a real 0.
	Loaded l = { {}, true, -1, -1, -1, -1, -1, "" };
	testing::internal::CaptureStderr();
	byte *p = loadVOCFromStream(stream, l.size, l.rate, l.loops, l.beginLoop, l.endLoop);
	l.err = testing::internal::GetCapturedStderr();
	l.null = p == nullptr;
	if (p) {
		l.data.assign(p, p + l.size);
		free(p);
	}
	return l;
}

// The plain rule is 1000000 / (256 - constant): 0x9C is 156 and gives 1000000 / 100 = 10000. The
// two usual rates can't be hit that way, as 0xA5 gives 10989 and 0xA6 gives 11111, so both
// neighbours must come out as 11025. In the same way 21739 and 22222 become 22050.
TEST(Voc, RateFromTimeConstant) {
	EXPECT_EQ(getSampleRateFromVOCRate(0xA5), 11025);
	EXPECT_EQ(getSampleRateFromVOCRate(0xA6), 11025);
	EXPECT_EQ(getSampleRateFromVOCRate(0xD2), 22050);
	EXPECT_EQ(getSampleRateFromVOCRate(0xD3), 22050);
	EXPECT_EQ(getSampleRateFromVOCRate(0x9C), 10000);
	EXPECT_EQ(getSampleRateFromVOCRate(0x83), 8000);
	EXPECT_EQ(getSampleRateFromVOCRate(0xFF), 1000000);
}

// The two blocks have different time constants, and the rate of the last one is reported for the
// whole sound. With no repeat blocks, both loop points stand at the end, 100 + 50 = 150.
TEST(Voc, SoundBlocksAreJoined) {
	const std::string file = header() + soundBlock(0xA5, std::string(100, 'a')) + soundBlock(0xD2, std::string(50, 'b')) + block(0, "");
	const Loaded l = load(file);
	ASSERT_FALSE(l.null);
	EXPECT_EQ(l.size, 150);
	EXPECT_EQ(l.rate, 22050);
	EXPECT_EQ(l.beginLoop, 150);
	EXPECT_EQ(l.endLoop, 150);
	EXPECT_EQ(std::string(l.data.begin(), l.data.end()), std::string(100, 'a') + std::string(50, 'b'));
	EXPECT_EQ(l.err, "");
}

TEST(Voc, VtlkPrefixIsSkipped) {
	// Eight bytes stand before the real header here. The file ends in a single zero byte, because
	// the end block is accepted without length bytes.
	const Loaded l = load("VTLKxxxx" + header() + soundBlock(0x83, "abc") + std::string(1, '\0'));
	ASSERT_FALSE(l.null);
	EXPECT_EQ(l.rate, 8000);
	EXPECT_EQ(l.size, 3);
	// Only the name is spoilt, with a digit 1 in place of the l; substr(19) appends the rest of a
	// good header after it.
	const std::string bad = "VTLKxxxxCreative Voice Fi1e" + header().substr(19);
	Common::MemoryReadStream stream((const byte *)bad.data(), (uint32)bad.size());
	int size, rate;
	// The death test runs the call in a child process, so size and rate are never set in this one.
	EXPECT_DEATH(loadVOCFromStream(stream, size, rate), "loadVOCFromStream: Invalid header");
}

// Block 6 opens a repeated part and carries the count in two bytes; block 7 closes it and has no
// body. The count comes back as stored, and the data is not multiplied: three loops still give 2
// bytes.
TEST(Voc, RepeatBlocks) {
	std::string count;
	putLE16(count, 3);
	const Loaded l = load(header() + block(6, count) + soundBlock(0xA5, "xy") + block(7, "") + block(0, ""));
	ASSERT_FALSE(l.null);
	EXPECT_EQ(l.loops, 3);
	EXPECT_EQ(l.size, 2);
	// Wrong lengths are refused.
	EXPECT_TRUE(load(header() + soundBlock(0xA5, "xy") + block(6, "abc")).null);
	// The sound read before the faulty block is given up as well, whereas an unknown block type
	// keeps it.
	EXPECT_TRUE(load(header() + soundBlock(0xA5, "xy") + block(7, "a")).null);
}

// A file without sound has a good header but no data, so the size must be stored as 0 and not left
// at -1.
TEST(Voc, EmptyFirstBlockGivesNoSound) {
	const Loaded l = load(header() + block(0, ""));
	EXPECT_TRUE(l.null);
	EXPECT_EQ(l.size, 0);
	// The stream maker must pass the null on instead of returning a stream with nothing in it.
	const std::string file = header() + block(0, "");
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	EXPECT_EQ(makeVOCStream(stream), nullptr);
}

// Type 3 stops the walk for good: the valid block after it is not read, so "efgh" must be missing.
// The load still counts as a success.
TEST(Voc, UnknownBlockEndsTheLoadKeepingTheDataBefore) {
	const Loaded l = load(header() + soundBlock(0xA5, "abcd") + block(3, "xxx") + soundBlock(0xA5, "efgh"));
	ASSERT_FALSE(l.null);
	EXPECT_EQ(std::string(l.data.begin(), l.data.end()), "abcd");
	EXPECT_EQ(l.err, "WARNING: Invalid code in VOC file : 3!\n");
}

// Unlike an unknown type, an unsupported packing costs only its own block. The walk goes on, and
// "plain" becomes the whole sound.
TEST(Voc, PackedDataIsSkipped) {
	const Loaded l = load(header() + soundBlock(0xA5, "packed", 1) + soundBlock(0xA5, "plain") + block(0, ""));
	ASSERT_FALSE(l.null);
	EXPECT_EQ(std::string(l.data.begin(), l.data.end()), "plain");
	EXPECT_EQ(l.err, "WARNING: VOC file packing 1 unsupported!\n");
}

TEST(Voc, HeaderFaultsAreRefused) {
	// Each row spoils one thing. The check code 0x1128 is one below the 0x1129 that fits version
	// 0x010A, while version 0x0200 gets its fitting code, so that the version itself is what gets
	// refused.
	struct Case {
		std::string file;
		const char *warning;
	} cases[] = {
		{ "Creat", "loadVOCFromStream: Invalid header" },
		{ "Creative Voice", "loadVOCFromStream: Invalid header" },
		{ "VTLKxxxxCreative Voice File", "loadVOCFromStream: Invalid header" },
		{ "RIFF....WAVEfmt Creative Voice File", "loadVOCFromStream: Invalid header" },
		{ header(0x010A, 0x1128) + soundBlock(0xA5, "ab"), "loadVOCFromStream: check code 0x1128 does not match version 0x010A" },
		{ header(0x0200) + soundBlock(0xA5, "ab"), "loadVOCFromStream: unknown version 0x0200" },
		{ header(0x0114, -1, 28) + soundBlock(0xA5, "ab"), "loadVOCFromStream: first block at offset 28, not 26" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.warning);
		const Loaded l = load(c.file);
		EXPECT_TRUE(l.null);
		// Comparing the whole text also proves that a fault gives one warning and no more.
		EXPECT_EQ(l.err, std::string("WARNING: ") + c.warning + "!\n");
	}
	// A file that starts like one but is no Creative Voice File is fatal.
	const std::string bad = "Creative Vo1ce File" + header().substr(19) + soundBlock(0xA5, "ab");
	Common::MemoryReadStream stream((const byte *)bad.data(), (uint32)bad.size());
	int size, rate;
	EXPECT_DEATH(loadVOCFromStream(stream, size, rate), "loadVOCFromStream: Invalid header");
	// Version 0x0100 with 0x1133 passes; a wrong end-of-text mark is only noted.
	EXPECT_FALSE(load(header(0x0100) + soundBlock(0xA5, "ab")).null);
	// 0x111F is what the formula gives for version 0x0114. It is written out because the mark is
	// the last parameter and needs the others before it.
	EXPECT_FALSE(load(header(0x0114, 0x111F, 26, 'x') + soundBlock(0xA5, "ab")).null);
}

TEST(Voc, DamagedBlocksKeepWhatWasRead) {
	// A block that claims 16 MB and holds 10 bytes.
	std::string claim = header();
	// Written by hand because block() would store the true length. The three 0xFF bytes claim
	// 16777215, followed by the time constant, the packing byte and ten data bytes.
	claim += '\x01';
	claim += "\xff\xff\xff";
	claim += "\xa5";
	// Added as a char, since a string literal holding only a zero byte would append nothing.
	claim += '\0';
	claim += "0123456789";
	Loaded l = load(claim);
	ASSERT_FALSE(l.null);
	EXPECT_EQ(l.size, 10);
	EXPECT_NE(l.err.find("cut short"), std::string::npos);

	// A sound block too short for its two parameter bytes.
	l = load(header() + soundBlock(0xA5, "ab") + block(1, "x") + soundBlock(0xA5, "cd"));
	// The short block ends the load: "ab" stays and "cd" is never reached.
	EXPECT_EQ(l.size, 2);

	// Every truncation of a valid file loads without harm.
	const std::string file = header() + soundBlock(0xA5, std::string(40, 'a')) + block(6, "\x02") + soundBlock(0xD2, "bb") + block(0, "");
	// The results are not compared; the loop checks that every length from 0 up returns at all.
	for (size_t len = 0; len < file.size(); ++len)
		load(file.substr(0, len));
}

// The seed fixes the lengths and is printed on failure, so a failing round can be run again alone.
// The part after the header is 20 to 219 bytes long.
TEST(Voc, RandomBytesAfterAValidHeader) {
	for (uint32 seed = 1; seed < 300; ++seed) {
		const std::string junk = header() + SoundTest::randomBytes(20 + seed % 200, seed);
		const std::string noise = SoundTest::randomBytes(30, seed);
		const Loaded fromJunk = load(junk);
		const Loaded fromNoise = load(noise);
		// Bytes without the header are refused with a message; after it, no more
		// sound comes out than the file holds.
		EXPECT_TRUE(fromNoise.null) << seed;
		EXPECT_NE(std::string::npos, fromNoise.err.find("WARNING: ")) << seed;
		if (!fromJunk.null) {
			// A buffer and a size of 0 must not come together; an empty result has to be null.
			EXPECT_GT(fromJunk.size, 0) << seed;
			EXPECT_LE(fromJunk.size, (int)junk.size()) << seed;
		}
		Common::MemoryReadStream stream((const byte *)junk.data(), (uint32)junk.size());
		testing::internal::CaptureStderr();
		std::unique_ptr<AudioStream> s(makeVOCStream(stream));
		testing::internal::GetCapturedStderr();
		// The stream maker and the loader have to agree on the same bytes: both give something or
		// both give null.
		EXPECT_EQ(fromJunk.null, s == nullptr) << seed;
		if (s) {
			EXPECT_LE(SoundTest::readAll(*s).size(), junk.size()) << seed;
		}
	}
}

// The -D switch turns off sox's dithering, which would add noise to the 8-bit samples. One 8-bit
// step is 256 in 16-bit values, hence the tolerance.
TEST(Voc, FilesMadeBySoxPlayAtTheirRate) {
	TestSupport::TempDir dir;
	for (int rate : { 11025, 8000, 22050 }) {
		SCOPED_TRACE(rate);
		const std::vector<int16> source = SoundTest::makeSignal(rate, 1, 0.4);
		ASSERT_TRUE(SoundTest::writeBytes(dir.file("src.wav"), SoundTest::wavFile(source, rate, 1)));
		ASSERT_TRUE(SoundTest::runTool("sox -D '" + dir.file("src.wav") + "' -b 8 -e unsigned '" + dir.file("out.voc") + "'"));
		const std::string file = SoundTest::readBytes(dir.file("out.voc"));
		Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
		std::unique_ptr<AudioStream> s(makeVOCStream(stream));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), rate);
		EXPECT_FALSE(s->isStereo());
		const std::vector<int16> v = SoundTest::readAll(*s);
		// This has to stop the test on a mismatch, because the loop below indexes both vectors up
		// to v.size().
		ASSERT_EQ(v.size(), source.size());
		for (size_t i = 0; i < v.size(); ++i)
			ASSERT_NEAR(v[i], source[i], 256) << i;
	}
}

} // End of anonymous namespace
