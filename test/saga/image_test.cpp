// The background image codec: each kind of run, banked rows, flipping and bad streams.
#include "saga/image.h"

#include "support/saga/saga_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds hand-written run streams to the decoder, then takes whole images through encoding and
// back, checking return codes and bytes. This helper fills its output with 0xEE before the call,
// so a zero in the result was written by the decoder, and hands the status back through its last
// argument. The tests go from single runs to row unbanking, then to complete images with header
// and palette. A decoded picture is released with free by the test that asked for it.
std::vector<uint8_t> unpack(const std::vector<uint8_t> &in, size_t outLength, int &result) {
	std::vector<uint8_t> out(outLength, 0xEE);
	result = Saga::unpackImageRLE(in.data(), in.size(), out.data(), out.size());
	return out;
}

// A mark's high bits choose the run and its low bits give a count. 0x80 fills 0 + 3 bytes. 0x48
// copies 1 + 3 = 4 bytes from one back, so the copy reads bytes it has just written. 0x30 takes
// one mask byte: 0xA5 is 10100101, read from the top bit, where a 1 picks the second colour.
TEST(SagaImage, RunKinds) {
	struct Case {
		const char *what;
		std::vector<uint8_t> in;
		std::vector<uint8_t> out;
	} cases[] = {
		{ "empty literal uses only the mark", { 0xC0, 0xC2, 5, 6 }, { 5, 6, 0, 0 } },
		{ "fill run of three", { 0x80, 7 }, { 7, 7, 7, 0 } },
		{ "short back-copy repeats one byte", { 0xC1, 9, 0x48, 1 }, { 9, 9, 9, 9, 9, 0 } },
		{ "two colours by mask bits", { 0x30, 1, 2, 0xA5 }, { 2, 1, 2, 1, 1, 2, 1, 2 } },
		{ "long literal", { 0x20, 3, 4, 5, 6 }, { 4, 5, 6 } },
		{ "long back-copy", { 0xC2, 1, 2, 0x10, 2, 4 }, { 1, 2, 1, 2, 1, 2 } },
		{ "a last single byte is ignored", { 0xC1, 3, 0x80 }, { 3, 0, 0 } },
	};
	for (const Case &c : cases) {
		int result;
		const std::vector<uint8_t> out = unpack(c.in, c.out.size(), result);
		EXPECT_EQ(0, result) << c.what;
		EXPECT_EQ(c.out, out) << c.what;
	}
}

// Each row breaks one limit while the others hold: 0x21, 0 asks for 256 literal bytes with one
// present but room for 300, and 0x33 needs four mask bytes, whose 32 pixels would fit in 64.
TEST(SagaImage, BadStreamsFail) {
	struct Case {
		const char *what;
		std::vector<uint8_t> in;
		size_t outLength;
	} cases[] = {
		{ "invalid mark", { 0x05, 0 }, 4 },
		{ "literal past the input", { 0xC5, 1, 2 }, 8 },
		{ "literal past the output", { 0xC3, 1, 2, 3 }, 2 },
		{ "fill past the output", { 0x81, 4 }, 3 },
		{ "back-copy before the start", { 0xC1, 1, 0x40, 2 }, 8 },
		{ "long back-copy before the start", { 0x10, 1, 3 }, 8 },
		{ "long literal past the input", { 0x21, 0, 1 }, 300 },
		{ "two colours past the output", { 0x31, 1, 2, 0xFF, 0xFF }, 8 },
		{ "two colours past the input", { 0x33, 1, 2, 0xFF }, 64 },
	};
	for (const Case &c : cases) {
		int result;
		unpack(c.in, c.outLength, result);
		EXPECT_EQ(-1, result) << c.what;
	}
}

TEST(SagaImage, UnbankTakesFourRowsPerBlockAndTheRemainder) {
	// Width 2, height 6: block 0 holds rows 0-3, block 1 rows 4 and 5.
	std::vector<uint8_t> src = { 0, 10, 20, 30, 1, 11, 21, 31, 40, 50, 0, 0, 41, 51, 0, 0 };
	// A block is stored column by column: 0, 10, 20, 30 is column 0 of rows 0 to 3. The last block
	// is padded to four rows, so the source has 16 bytes for 12 pixels.
	std::vector<uint8_t> dst(12, 0xEE);
	EXPECT_EQ(0, Saga::unbankBGImage(dst.data(), src.data(), 2, 6));
	EXPECT_EQ((std::vector<uint8_t>{ 0, 1, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51 }), dst);
	EXPECT_EQ(-1, Saga::unbankBGImage(dst.data(), src.data(), 2, 0));
}

TEST(SagaImage, EncodedPicturesDecodeBack) {
	struct Case {
		int w, h;
		bool bigEndian, flip;
	} cases[] = { { 320, 137, false, false }, { 17, 6, true, false }, { 640, 480, false, true }, { 3, 1, false, false } };
	for (const Case &c : cases) {
		// Heights 137, 6 and 1 leave one, two and one rows after the full blocks of four; 480
		// leaves none.
		const std::vector<uint8_t> pixels = SagaData::patternPixels(c.w, c.h, c.w);
		const std::vector<uint8_t> palette = SagaData::rampPalette(4);
		const std::string image = SagaData::makeImage(c.w, c.h, pixels, palette, c.bigEndian, c.flip);
		byte *out = nullptr;
		size_t length = 0;
		int w = 0, h = 0;
		ASSERT_EQ(0, Saga::decodeImage((const byte *)image.data(), image.size(), c.bigEndian, c.flip, out, length, w, h))
		    << c.w << "x" << c.h;
		ASSERT_EQ(c.w, w);
		ASSERT_EQ(c.h, h);
		ASSERT_EQ((size_t)c.w * c.h, length);
		EXPECT_EQ(pixels, std::vector<uint8_t>(out, out + length)) << c.w << "x" << c.h;
		const byte *pal = Saga::imagePaletteOf((const byte *)image.data(), image.size());
		ASSERT_NE(nullptr, pal);
		EXPECT_EQ(0, memcmp(pal, palette.data(), 768));
		free(out);
	}
}

TEST(SagaImage, TheEncoderUsesEveryKindOfRun) {
	const std::string stream = SagaData::encodeRLE(SagaData::bankRows(SagaData::patternPixels(64, 64, 1), 64, 64));
	bool seen[6] = {};
	// Walk the marks as the decoder does.
	for (size_t p = 0; p + 1 < stream.size();) {
		const uint8_t m = (uint8_t)stream[p++];
		if ((m & 0xC0) == 0xC0) {
			seen[0] = true;
			p += m & 0x3F;
		} else if ((m & 0xC0) == 0x80) {
			seen[1] = true;
			p += 1;
		} else if ((m & 0xC0) == 0x40) {
			seen[2] = true;
			p += 1;
		} else if ((m & 0xF0) == 0x20) {
			seen[3] = true;
			// The length has 12 bits, the mark's low nibble above the next byte: 0x21, 0x04 steps
			// over that byte and 260 literals.
			p += 1 + (((m & 0x0F) << 8) | (uint8_t)stream[p]);
		} else if ((m & 0xF0) == 0x30) {
			seen[4] = true;
			p += 2 + (m & 0x0F) + 1;
		} else {
			seen[5] = true;
			p += 2;
		}
	}
	for (int k = 0; k < 6; k++)
		EXPECT_TRUE(seen[k]) << "run kind " << k;
}

TEST(SagaImage, HeaderChecks) {
	// Height 0 and a size beyond what is decoded: -1; a tiny resource ends the program.
	std::string header(780, '\0');
	header[0] = 10;
	int w, h;
	byte *out;
	size_t length;
	EXPECT_EQ(-1, Saga::decodeImage((const byte *)header.data(), header.size(), false, false, out, length, w, h));
	header[2] = 1;
	header[0] = (char)0xFF;
	header[1] = (char)0xFF;
	header[2] = (char)0xFF;
	header[3] = (char)0xFF;
	EXPECT_EQ(-1, Saga::decodeImage((const byte *)header.data(), header.size(), false, false, out, length, w, h));
	// out had no value before these calls, so the decoder itself must set it to null on failure.
	EXPECT_EQ(nullptr, out);
	// The palette ends at byte 776, where the run stream would begin: 775 bytes cannot hold it,
	// while decodeImage given 776 has no stream left and exits.
	EXPECT_EQ(nullptr, Saga::imagePaletteOf((const byte *)header.data(), 775));
	EXPECT_NE(nullptr, Saga::imagePaletteOf((const byte *)header.data(), 776));
	EXPECT_EXIT(Saga::decodeImage((const byte *)header.data(), 776, false, false, out, length, w, h),
	            ::testing::ExitedWithCode(1), "decodeBGImage\\(\\) Image size is way too small \\(776\\)");
}

TEST(SagaImage, StreamEndingEarlyLeavesZeros) {
	// 8x4: one fill run of three, then a lone mark.
	std::string image(776, '\0');
	image[0] = 8;
	image[2] = 4;
	image += std::string("\x80\x09\x80", 3);
	byte *out;
	size_t length;
	int w, h;
	ASSERT_EQ(0, Saga::decodeImage((const byte *)image.data(), image.size(), false, false, out, length, w, h));
	ASSERT_EQ(32u, length);
	// Banked: the three bytes are column 0 of rows 0 to 2.
	std::vector<uint8_t> expected(32, 0);
	// Unbanking puts column 0 of row r at 8 * r: 0, 8 and 16.
	expected[0] = expected[8] = expected[16] = 9;
	EXPECT_EQ(expected, std::vector<uint8_t>(out, out + length));
	free(out);
}

} // End of anonymous namespace
