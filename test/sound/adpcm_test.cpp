// ADPCM streams: OKI and IMA decoding, block layout, carry-over between reads, limits.
#include "sound/adpcm.h"

#include "common/stream.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<int16> decodeAll(const std::vector<byte> &data, ADPCMType type, int channels, uint32 blockAlign, int chunk, uint32 size = 0xFFFFFFFF) {
	Common::MemoryReadStream stream(data.data(), (uint32)data.size());
	ADPCMInputStream adpcm(&stream, size == 0xFFFFFFFF ? (uint32)data.size() : size, type, channels, blockAlign);
	std::vector<int16> out;
	std::vector<int16> buf(chunk + 4, 0x5555);
	for (int guard = 0; guard < 100000 && !adpcm.isDrained(); ++guard) {
		std::fill(buf.begin(), buf.end(), 0x5555);
		const int n = adpcm.readBuffer(buf.data(), chunk);
		for (int i = n; i < chunk + 4; ++i)
			EXPECT_EQ(buf[i], 0x5555) << "written past the count";
		out.insert(out.end(), buf.begin(), buf.begin() + n);
		if (n == 0)
			break;
	}
	EXPECT_TRUE(adpcm.isDrained());
	return out;
}

std::vector<byte> imaBlock(int16 predictor, byte index, const std::vector<byte> &codes) {
	std::vector<byte> b = { (byte)(predictor & 0xFF), (byte)((uint16)predictor >> 8), index, 0 };
	b.insert(b.end(), codes.begin(), codes.end());
	return b;
}

TEST(OkiAdpcm, DecodesHighNibbleFirstWithTheOkiSteps) {
	// 7 gives +30 (480 out) and step index 8; then F gives -(15 x 34) / 8 = -63.
	EXPECT_EQ(decodeAll({ 0x7F }, kOkiAdpcm, 2, 0, 2), (std::vector<int16>{ 480, -528 }));
	// 1 first (+6), then F.
	const std::vector<int16> v = decodeAll({ 0x1F }, kOkiAdpcm, 2, 0, 2);
	EXPECT_EQ(v[0], 96);
	EXPECT_LT(v[1], 0);
}

TEST(OkiAdpcm, SaturatesAtTwelveBits) {
	std::vector<int16> up = decodeAll(std::vector<byte>(40, 0x77), kOkiAdpcm, 2, 0, 80);
	EXPECT_EQ(up.back(), 32767);
	std::vector<int16> down = decodeAll(std::vector<byte>(40, 0xFF), kOkiAdpcm, 2, 0, 80);
	EXPECT_EQ(down.back(), -32768);
}

TEST(OkiAdpcm, IsMonoAtTheDefaultRate) {
	const std::vector<byte> data(4, 0x11);
	Common::MemoryReadStream stream(data.data(), 4);
	ADPCMInputStream adpcm(&stream, 4, kOkiAdpcm, 2, 0);
	EXPECT_FALSE(adpcm.isStereo());
	EXPECT_EQ(adpcm.getRate(), 22050);
}

TEST(ImaAdpcm, CodesFromTheStartState) {
	// Code 0: 7 / 8 = 0, index stays 0; code 7: 15 x 7 / 8 = 13, index 8.
	const std::vector<int16> v = decodeAll(imaBlock(0, 0, { 0x70 }), kMsImaAdpcm, 1, 5, 2);
	EXPECT_EQ(v, (std::vector<int16>{ 0, 13 }));
	// Low nibble first: F then 1.
	const std::vector<int16> w = decodeAll(imaBlock(0, 0, { 0x1F }), kMsImaAdpcm, 1, 5, 2);
	EXPECT_EQ(w[0], -13);
}

TEST(ImaAdpcm, MonoBlocksRestartFromTheirHeaders) {
	std::vector<byte> data = imaBlock(1000, 0, std::vector<byte>(32, 0x00));
	const std::vector<byte> second = imaBlock(-2000, 0, std::vector<byte>(32, 0x00));
	data.insert(data.end(), second.begin(), second.end());
	const std::vector<int16> v = decodeAll(data, kMsImaAdpcm, 1, 36, 1000);
	ASSERT_EQ(v.size(), 128u);
	EXPECT_EQ(v[0], 1000);
	EXPECT_EQ(v[63], 1000);
	EXPECT_EQ(v[64], -2000);
	EXPECT_EQ(v[127], -2000);
}

TEST(ImaAdpcm, StereoBlocksKeepOnePredictorPerChannel) {
	// Headers left then right, then 4 code bytes of the left and 4 of the right.
	std::vector<byte> block = { 0xE8, 0x03, 0, 0, 0x18, 0xFC, 0, 0 }; // 1000, -1000
	const byte left[4] = { 0x07, 0x00, 0x00, 0x00 };                  // first left code 7
	const byte right[4] = { 0x8F, 0x88, 0x88, 0x88 };                 // the same, negated
	for (int g = 0; g < 2; ++g) {
		block.insert(block.end(), left, left + 4);
		block.insert(block.end(), right, right + 4);
	}
	Common::MemoryReadStream stream(block.data(), (uint32)block.size());
	ADPCMInputStream adpcm(&stream, (uint32)block.size(), kMsImaAdpcm, 2, (uint32)block.size(), 11025);
	EXPECT_TRUE(adpcm.isStereo());
	EXPECT_EQ(adpcm.getRate(), 11025);
	std::vector<int16> v(64);
	ASSERT_EQ(adpcm.readBuffer(v.data(), 64), 32);
	EXPECT_EQ(v[0], 1013);
	EXPECT_EQ(v[1], -1013);
	for (int i = 1; i < 8; ++i) {
		EXPECT_GT(v[2 * i], 1000) << i;
		EXPECT_LT(v[2 * i + 1], -1000) << i;
		EXPECT_EQ(v[2 * i], -v[2 * i + 1]) << i;
	}
	EXPECT_TRUE(adpcm.isDrained());
}

TEST(ImaAdpcm, BadStepIndexInAHeaderIsBroughtIntoRange) {
	// 200 is read as 88, the largest step: code 7 moves by 15 x 32767 / 8 and clips.
	const std::vector<int16> v = decodeAll(imaBlock(0, 200, { 0x77 }), kMsImaAdpcm, 1, 5, 2);
	EXPECT_EQ(v, (std::vector<int16>{ 32767, 32767 }));
}

TEST(ImaAdpcm, BlockSizeZeroIsFatal) {
	const byte data[4] = { 0 };
	Common::MemoryReadStream stream(data, 4);
	EXPECT_DEATH(ADPCMInputStream(&stream, 4, kMsImaAdpcm, 1, 0), "blockAlign isn't specifiled for MS ADPCM IMA");
}

TEST(Adpcm, AnyReadSizeGivesTheSameValues) {
	// Reads that end inside a byte, a block or a stereo group carry the rest over.
	const std::string noise = SoundTest::randomBytes(2 * 36 * 3, 7);
	std::vector<byte> data(noise.begin(), noise.end());
	struct Case {
		ADPCMType type;
		int channels;
		uint32 blockAlign;
	};
	const Case cases[] = { { kOkiAdpcm, 2, 0 }, { kMsImaAdpcm, 1, 36 }, { kMsImaAdpcm, 2, 72 }, { kMsImaAdpcm, 2, 76 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.type << " " << c.channels << " " << c.blockAlign);
		const std::vector<int16> whole = decodeAll(data, c.type, c.channels, c.blockAlign, 100000);
		EXPECT_GT(whole.size(), 100u);
		for (int chunk : { 1, 2, 3, 7, 15, 16, 17, 63 })
			EXPECT_EQ(decodeAll(data, c.type, c.channels, c.blockAlign, chunk), whole) << chunk;
	}
}

TEST(Adpcm, StopsAtTheEndOfTheSourceOrOfTheSize) {
	std::vector<byte> data = imaBlock(0, 0, std::vector<byte>(32, 0x11));
	// A size past the source's end stops at its end.
	EXPECT_EQ(decodeAll(data, kMsImaAdpcm, 1, 36, 1000, 0xFFFFFFF0).size(), 64u);
	// A size inside the data stops there, also within a block.
	EXPECT_EQ(decodeAll(data, kMsImaAdpcm, 1, 36, 1000, 14).size(), 20u);
	EXPECT_EQ(decodeAll(std::vector<byte>(10, 0x11), kOkiAdpcm, 2, 0, 1000, 3).size(), 6u);
	// A block header cut short ends the stream.
	EXPECT_EQ(decodeAll({ 1, 2, 3 }, kMsImaAdpcm, 1, 36, 1000).size(), 0u);
	EXPECT_EQ(decodeAll({ 1, 2, 3, 4, 5, 6, 7 }, kMsImaAdpcm, 2, 36, 1000).size(), 0u);
}

TEST(Adpcm, RandomBytesDecodeWithinBounds) {
	for (uint32 seed = 1; seed < 20; ++seed) {
		const std::string noise = SoundTest::randomBytes(1000 + seed * 37, seed);
		std::vector<byte> data(noise.begin(), noise.end());
		// Two samples a byte, less the block headers (4 bytes a channel, no samples).
		const int channels = 1 + seed % 2;
		const uint32 blockAlign = 8 + seed * 5;
		const size_t blocks = (data.size() + blockAlign - 1) / blockAlign;
		const std::vector<int16> ima = decodeAll(data, kMsImaAdpcm, channels, blockAlign, 333);
		EXPECT_LE(ima.size(), 2 * (data.size() - std::min(data.size(), (blocks - 1) * 4 * channels))) << seed;
		EXPECT_EQ(0u, ima.size() % channels) << seed;
		// Every nibble is a sample of 12 bits scaled up by 16; the top one saturates.
		const std::vector<int16> oki = decodeAll(data, kOkiAdpcm, 2, 0, 333);
		EXPECT_EQ(2 * data.size(), oki.size()) << seed;
		for (int16 v : oki)
			ASSERT_TRUE(v % 16 == 0 || v == 32767) << v << " " << seed;
	}
}

} // End of anonymous namespace
