// Bundle block codecs: every codec against blocks encoded by the test data builder, the LZ
// corner cases, damaged blocks that must stay inside their buffers, and the 12-bit unpacker.
#include "scumm/imuse_digi/dimuse_codecs.h"

#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/sounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Scumm;
using namespace ScummTestData;

namespace codecs_test {

// Decodes a block as the bundle reader does: its own buffer with one zero byte after it.
std::string decode(int codec, const std::string &block) {
	std::vector<byte> in(block.begin(), block.end());
	in.push_back(0);
	std::vector<byte> out(BundleCodecs::kBlockSize + 16, 0xEE);
	const int32 n = BundleCodecs::decompressCodec(codec, in.data(), out.data(), (int32)block.size());
	EXPECT_LE(n, BundleCodecs::kBlockSize);
	for (size_t i = BundleCodecs::kBlockSize; i < out.size(); i++)
		EXPECT_EQ(out[i], 0xEE) << "codec " << codec << " wrote past its output at " << i;
	return std::string((const char *)out.data(), n);
}

std::string noise(size_t n, unsigned seed, int alphabet = 256) {
	std::mt19937 rng(seed);
	std::string s(n, '\0');
	for (char &c : s)
		c = (char)(rng() % alphabet);
	return s;
}

// Sound-like bytes: runs and slow ramps, so LZ finds short and long references.
std::string soundLike(size_t n) {
	std::string s;
	for (size_t i = 0; s.size() < n; i++)
		s += std::string(1 + i % 7, (char)(i * 3)) + noise(i % 5, (unsigned)i, 8);
	return s.substr(0, n);
}

} // End of namespace codecs_test

using namespace codecs_test;

TEST(BundleCodecs, EveryBlockCodecDecodesWhatTheBuilderEncoded) {
	struct Case {
		int codec;
		size_t length;
	};
	const Case cases[] = {{0, 8192}, {1, 8192}, {2, 8192}, {3, 8192}, {4, 8192}, {5, 8192}, {6, 8192}, {10, 8192},
	                      {11, 8192}, {12, 8192}, {1, 100}, {4, 1200}, {5, 1200}, {6, 1200}, {10, 1202},
	                      {11, 601}, {12, 13}, {5, 24}, {11, 36}, {3, 2}};
	for (const Case &c : cases) {
		const std::string data = c.length > 1000 ? soundLike(c.length) : noise(c.length, (unsigned)c.codec * 7 + 1);
		std::string expected;
		const std::string block = encodeBlock(c.codec, data, &expected);
		EXPECT_EQ(decode(c.codec, block), expected) << "codec " << c.codec << ", " << c.length << " bytes";
	}
}

TEST(BundleCodecs, LzReferenceForms) {
	// Control bits are taken from the lowest up; data bytes follow the control word.
	struct Case {
		const char *what;
		std::string block;
		std::string expected;
	};
	const Case cases[] = {
	    // literal 'a', short reference (bits 0 0 1 1: count 6, distance 1), end marker
	    {"distance 1, count 6 repeats the last byte", le16(0x1 | 0x0 << 1 | 0x0 << 2 | 0x1 << 3 | 0x1 << 4 | 0x2 << 5 | 0x0 << 7) +
	         "a" + std::string("\xFF", 1) + std::string("\x00\xF0\x00", 3), "aaaaaaa"},
	    // literals 'x','y', long reference of low nibble 0 followed by 5: count 3 from distance 2
	    {"long count 3 with a non-zero byte copies 3", le16(0x1 | 0x1 << 1 | 0x2 << 2 | 0x2 << 4) + "xy" +
	         std::string("\xFE\xF0\x05", 3) + std::string("\x00\xF0\x00", 3), "xyxyx"},
	    // a long reference of low nibble 0 followed by 0 ends the block at once
	    {"end marker", le16(0x1 | 0x2 << 1) + "q" + std::string("\x00\xF0\x00", 3) + "zzzz", "q"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(1, c.block), c.expected) << c.what;
}

TEST(BundleCodecs, LzControlWordReloadsBeforeTheStepsData) {
	// 16 literals use a whole control word; the 16th bit's byte comes after the next word.
	std::string block = le16(0xFFFF);
	for (int i = 0; i < 15; i++)
		block += (char)('a' + i);
	block += le16(0x1 | 0x4); // next word: literal then end marker (bits 1, 0 1)
	block += "p";             // the 16th literal
	block += "Q";             // the literal of the new word
	block += std::string("\x00\xF0\x00", 3);
	EXPECT_EQ(decode(1, block), "abcdefghijklmnopQ");
}

TEST(BundleCodecs, DamagedLzStaysInItsBuffers) {
	struct Case {
		const char *what;
		std::string block;
	};
	std::string endless = le16(0);
	for (int i = 0; i < 3000; i++)
		endless += std::string("\x00\x0F", 2) + le16(0); // long references of count 18, never ending
	const Case cases[] = {
	    {"a reference before the start", le16(0x2) + std::string("\x00\x0F", 2)},
	    {"output beyond 8192 bytes", std::string("\x01\x00", 2) + "a" + endless},
	    {"input ends inside a reference", le16(0x0) + "\x01"},
	    {"one byte", "\x01"},
	};
	for (const Case &c : cases) {
		for (int codec : {1, 2, 3, 4, 5, 6, 10, 11, 12})
			decode(codec, c.block); // bounds are checked inside decode
		SUCCEED() << c.what;
	}
	// Random blocks of every codec, sized near the limits.
	for (unsigned seed = 0; seed < 40; seed++) {
		for (int codec : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15})
			decode(codec, noise(seed * 257 % 9000, seed));
	}
}

TEST(BundleCodecs, TwelveBitCodecsOnLengthsThatAreMultiplesOfTwelve) {
	// The rearrangements reach one byte past such lengths; the output must not change there.
	for (size_t n : {12u, 24u, 8184u}) {
		for (int codec : {4, 5, 6, 10, 11, 12}) {
			const std::string data = noise(n, (unsigned)(n + codec));
			std::string expected;
			EXPECT_EQ(decode(codec, encodeBlock(codec, data, &expected)), expected) << codec << " " << n;
		}
	}
}

TEST(BundleCodecs, AdpcmMonoAndStereoFromSeeds) {
	const std::vector<int16_t> wave = squareWaveSamples(4096, 40, 9000);
	for (int channels : {1, 2}) {
		std::string expected;
		const std::string block = adpcmEncode(wave, channels, &expected);
		const std::string out = decode(channels == 1 ? 13 : 15, block);
		ASSERT_EQ(out.size(), 8192u);
		EXPECT_EQ(out, expected) << channels << " channels";
	}
}

TEST(BundleCodecs, AdpcmRawBytesComeFirst) {
	const std::string raw = noise(100, 5);
	// 4096 - 50 samples remain: an even count; with 2 channels and an odd remainder the first
	// channel gets one more.
	for (size_t rawSize : {100u, 102u}) {
		for (int channels : {1, 2}) {
			std::string expected;
			const std::vector<int16_t> wave = squareWaveSamples(4096, 30, 5000);
			const std::string block = adpcmEncodeWithRaw(noise(rawSize, 9), wave, channels, &expected);
			EXPECT_EQ(decode(channels == 1 ? 13 : 15, block), expected) << rawSize << " raw, " << channels << " channels";
		}
	}
}

TEST(BundleCodecs, AdpcmWidthTableRunsFromTwoToSeven) {
	BundleCodecs::initializeImcTables();
	EXPECT_EQ(BundleCodecs::imcBitWidth(0), 2);
	EXPECT_EQ(BundleCodecs::imcBitWidth(88), 7);
	for (int i = 1; i < 89; i++)
		EXPECT_GE(BundleCodecs::imcBitWidth(i), BundleCodecs::imcBitWidth(i - 1));
}

TEST(BundleCodecs, AdpcmRawLengthPastTheBlockIsCut) {
	const std::string block = be16(0xFFFE) + noise(300, 3);
	const std::string out = decode(13, block);
	EXPECT_EQ(out.substr(0, 300), block.substr(2, 300));
}

TEST(BundleCodecsDeath, UnknownCodecsStopTheProgram) {
	for (int codec : {7, 8, 9, 14, 16, 255}) {
		byte in[4] = {0, 0, 0, 0}, out[8192];
		EXPECT_DEATH(BundleCodecs::decompressCodec(codec, in, out, 3), "Unknown codec");
	}
}

TEST(BundleCodecs, Unpack12BitSamples) {
	struct Case {
		std::string in;
		std::string out;
	};
	const Case cases[] = {
	    {std::string("\x00\x08\x00", 3), std::string("\x00\x00\x80\x00", 4)},
	    {std::string("\x00\x08\x00\x11\x22", 5), std::string("\x00\x00\x80\x00", 4)},
	    {std::string("\xFF\xFF\xFF", 3), std::string("\x7F\xF0\x7F\xF0", 4)},
	    {std::string("\x01", 1), ""},
	};
	for (const Case &c : cases) {
		byte *dst = nullptr;
		const int32 n = BundleCodecs::unpack12BitSamples((const byte *)c.in.data(), &dst, (int32)c.in.size());
		EXPECT_EQ(std::string((const char *)dst, n), c.out);
		free(dst);
	}
	// The builder's packed form unpacks to the samples' upper 12 bits.
	const std::vector<int16_t> samples = {-32768, 32767, 0, 16, -16, 1234};
	const std::string packed = pack12(samples);
	byte *dst = nullptr;
	const int32 n = BundleCodecs::unpack12BitSamples((const byte *)packed.data(), &dst, (int32)packed.size());
	ASSERT_EQ(n, 12);
	for (size_t i = 0; i < samples.size(); i++)
		EXPECT_EQ((int16_t)((dst[2 * i] << 8) | dst[2 * i + 1]), (int16_t)(samples[i] & ~0xF)) << i;
	free(dst);
}
