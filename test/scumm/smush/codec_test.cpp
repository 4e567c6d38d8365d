// SMUSH frame codecs 1, 37 and 47 on frames built by the test's own encoders and on
// hand-made payloads: every mode, the buffer switches and rotations, vector sets, glyphs,
// and truncated or hostile payloads that must stay inside their buffers.
#include "scumm/smush/codec1.h"
#include "scumm/smush/codec37.h"
#include "scumm/smush/codec47.h"
#include "support/scumm/blocks.h"
#include "support/scumm/smush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ScummTest {
namespace codec_test {

using namespace ScummTestData;

// A picture with flat areas, edges and noise, different for each seed.
Pixels picture(int width, int height, int seed) {
	Pixels p((size_t)width * height);
	uint32_t r = 12345u + (uint32_t)seed * 7919u;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++) {
			r = r * 1103515245u + 12345u;
			uint8_t v;
			if (((x + seed * 8) / 16 + y / 16) % 3 == 0)
				v = (uint8_t)(20 + seed);
			else if (y % 32 < 8)
				v = (uint8_t)(x + seed);
			else
				v = (uint8_t)(r >> 24);
			p[(size_t)y * width + x] = v;
		}
	return p;
}

std::vector<byte> bytesOf(const std::string &s) {
	return std::vector<byte>(s.begin(), s.end());
}

// ---- codec 1 ----

TEST(SmushCodec1, RowsLandAtTheirPlaceAndZeroIsTransparent) {
	Pixels image = picture(20, 6, 1);
	image[3] = 0; // one transparent literal
	for (int x = 8; x < 14; x++)
		image[2 * 20 + x] = 0; // a transparent filled run
	const std::vector<byte> data = bytesOf(codec1Encode(image, 20, 6));
	std::vector<byte> screen(40 * 10, 0xEE);
	Scumm::smushDecodeCodec1(screen.data(), data.data(), 5, 3, 20, 6, 40, (uint32)data.size());
	for (int y = 0; y < 10; y++)
		for (int x = 0; x < 40; x++) {
			const bool inside = x >= 5 && x < 25 && y >= 3 && y < 9;
			const byte want = inside && image[(y - 3) * 20 + x - 5] ? image[(y - 3) * 20 + x - 5] : 0xEE;
			ASSERT_EQ(screen[y * 40 + x], want) << x << "," << y;
		}
}

TEST(SmushCodec1, RunsStopAtTheRowAndTheData) {
	// One row whose filled run claims 128 pixels, and a second row count past the data.
	const std::string data = le16(2) + "\xFF\x07" + le16(200) + "\x01\x09";
	std::vector<byte> screen(16 * 3, 0);
	Scumm::smushDecodeCodec1(screen.data(), (const byte *)data.data(), 2, 0, 4, 2, 16, (uint32)data.size());
	for (int x = 0; x < 16; x++)
		EXPECT_EQ(screen[x], x >= 2 && x < 6 ? 7 : 0) << x;
	for (int x = 0; x < 16; x++)
		EXPECT_EQ(screen[32 + x], 0) << x;
}

// ---- codec 37 ----

class SmushCodec37 : public testing::Test {
protected:
	void SetUp() override { _codec.init(kW, kH); }
	Pixels decode(const std::string &payload) {
		Pixels out((size_t)kW * kH, 0xCD);
		_codec.decode(out.data(), (const byte *)payload.data(), (uint32)payload.size());
		return out;
	}
	static const int kW = 64, kH = 48;
	Scumm::Codec37Decoder _codec;
};

TEST_F(SmushCodec37, EncodedSequencesDecodeFrameByFrame) {
	std::vector<Pixels> frames = {picture(kW, kH, 0), picture(kW, kH, 1), picture(kW, kH, 1), picture(kW, kH, 2)};
	for (int x = 0; x < 12; x++)
		frames[2][(size_t)5 * kW + x] ^= 0x55; // a few changed blocks
	Pixels prev;
	for (size_t i = 0; i < frames.size(); i++) {
		EXPECT_EQ(decode(codec37Encode(prev, frames[i], kW, kH, (int)i)), frames[i]) << "frame " << i;
		prev = frames[i];
	}
}

// Mode 0 writes one buffer and clears the rest of the area, the other buffer included; a
// flipping frame of unchanged blocks then shows the raw picture again.
TEST_F(SmushCodec37, RawFramesClearTheOtherBuffer) {
	const Pixels a = picture(kW, kH, 3), b = picture(kW, kH, 4);
	decode(codec37Header(0, 0, 0, (uint32)a.size(), 0) + std::string(a.begin(), a.end()));
	const int blocks = (kW / 4) * (kH / 4);
	EXPECT_EQ(decode(codec37Header(3, 0, 1, 0, 0) + std::string((size_t)blocks, '\0')), a);
	// Half a picture: the rest of its buffer is cleared too, and skipped blocks show that.
	decode(codec37Header(0, 0, 0, (uint32)b.size() / 2, 0) + std::string(b.begin(), b.end()));
	Pixels half = b;
	std::fill(half.begin() + half.size() / 2, half.end(), 0);
	EXPECT_EQ(decode(codec37Header(4, 0, 1, 0, 0) + u8(0) + u8(255) + std::string((size_t)blocks, '\0')), half);
}

TEST_F(SmushCodec37, Mode2IsOneRunLengthLine) {
	Pixels a((size_t)kW * kH, 9);
	for (int i = 100; i < 300; i++)
		a[i] = (uint8_t)i;
	EXPECT_EQ(decode(codec37Header(2, 0, 0, (uint32)a.size(), 0) + bompEncode(a)), a);
	EXPECT_EQ(_codec.currentBuffer(), 0);
}

TEST_F(SmushCodec37, HoldFlagAndSequenceNumberChooseTheBuffer) {
	struct Case {
		int sequence, flags;
		bool flips;
	} cases[] = {{2, 1, false}, {3, 1, true}, {2, 0, true}, {3, 0, true}};
	const int blocks = (kW / 4) * (kH / 4);
	for (const Case &c : cases) {
		const int before = _codec.currentBuffer();
		// Mode 1: one filled run of code 0 over every block.
		std::string items;
		for (int left = blocks; left > 0; left -= 128)
			items += u8((unsigned)(((left > 128 ? 128 : left) - 1) << 1 | 1)) + u8(0);
		decode(codec37Header(1, 0, c.sequence, 0, c.flags) + items);
		EXPECT_EQ(_codec.currentBuffer() != before, c.flips) << c.sequence << " " << c.flags;
	}
}

// Mode 1 items: a literal run of codes, a raw block of 16 pixels spread over two runs, and
// a fill run whose value continues into the next block as its motion code.
TEST_F(SmushCodec37, Mode1RunsCarryOverBlocks) {
	const Pixels a = picture(kW, kH, 5);
	decode(codec37Header(0, 0, 0, (uint32)a.size(), 0) + std::string(a.begin(), a.end()));
	std::string items;
	items += u8(0 << 1) + u8(255);                   // block 0: raw
	items += u8(7 << 1 | 1) + u8(7);                 // its first 8 pixels colour 7
	items += u8(7 << 1) + std::string(8, '\x08');    // then 8 pixels colour 8
	items += u8(2 << 1 | 1) + u8(17);                // blocks 1 to 3: vector (1, 1)
	const int blocks = (kW / 4) * (kH / 4);
	for (int left = blocks - 4; left > 0; left -= 128)
		items += u8((unsigned)(((left > 128 ? 128 : left) - 1) << 1 | 1)) + u8(0);
	const Pixels out = decode(codec37Header(1, 0, 1, 0, 0) + items);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(out[(size_t)(i / 4) * kW + i % 4], i < 8 ? 7 : 8) << i;
	for (int x = 4; x < 16; x++)
		EXPECT_EQ(out[(size_t)2 * kW + x], a[(size_t)3 * kW + x + 1]) << x;
	EXPECT_EQ(out[(size_t)20 * kW + 20], a[(size_t)20 * kW + 20]);
}

TEST_F(SmushCodec37, SkipRunsAndFillCodes) {
	const Pixels a = picture(kW, kH, 6);
	decode(codec37Header(0, 0, 0, (uint32)a.size(), 0) + std::string(a.begin(), a.end()));
	const int blocks = (kW / 4) * (kH / 4);
	// Mode 4, fills on: a skip of exactly one block, a fill, four row fills, a raw block.
	std::string data = u8(0) + u8(0) + u8(253) + u8(42) + u8(254) + "\x01\x02\x03\x04" + u8(255) +
	                   std::string(16, '\x05') + u8(0) + u8((unsigned)(blocks - 5));
	Pixels out = decode(codec37Header(4, 0, 1, 0, 4) + data);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(out[(size_t)y * kW + x], a[(size_t)y * kW + x]);
			EXPECT_EQ(out[(size_t)y * kW + 4 + x], 42);
			EXPECT_EQ(out[(size_t)y * kW + 8 + x], y + 1);
			EXPECT_EQ(out[(size_t)y * kW + 12 + x], 5);
		}
	}
	EXPECT_EQ(out[(size_t)40 * kW + 40], a[(size_t)40 * kW + 40]);

	// Fills off: 253 and 254 are motion codes of vector set 0, (-13, -21) and (-17, -21).
	decode(codec37Header(0, 0, 0, (uint32)a.size(), 0) + std::string(a.begin(), a.end()));
	std::string codes((size_t)blocks, '\0');
	const int block = 6 * (kW / 4) + 5; // at (20, 24)
	codes[block] = (char)253;
	codes[block + 1] = (char)254;
	out = decode(codec37Header(3, 0, 1, 0, 0) + codes);
	EXPECT_EQ(out[(size_t)24 * kW + 20], a[(size_t)3 * kW + 7]);
	EXPECT_EQ(out[(size_t)24 * kW + 24], a[(size_t)3 * kW + 7]);
}

TEST_F(SmushCodec37, VectorSetsGiveTheirOffsets) {
	struct Case {
		int set, code, x, y;
	} cases[] = {{0, 17, 1, 1}, {0, 0, 0, 0}, {0, 254, -17, -21}, {1, 1, -8, -29}, {1, 127, 0, -31},
	             {1, 128, 1, 0}, {1, 253, 8, 29}, {1, 254, 0, 31}, {2, 126, -1, 0}, {2, 127, 0, -23},
	             {2, 130, 3, 0}, {2, 254, 0, 23}};
	for (const Case &c : cases) {
		_codec.maketable(64, c.set);
		EXPECT_EQ(_codec.offsetTable()[c.code], c.x + 64 * c.y) << c.set << " " << c.code;
	}
}

// What the decoder cannot take leaves the picture as it was: unknown modes and vector
// sets, payloads cut anywhere, decoded sizes past the area, vectors on a wide frame.
TEST_F(SmushCodec37, HostilePayloadsStayInBounds) {
	const Pixels a = picture(kW, kH, 7);
	decode(codec37Header(0, 0, 0, (uint32)a.size(), 0) + std::string(a.begin(), a.end()));
	EXPECT_EQ(decode(codec37Header(5, 0, 1, 0, 0) + std::string(100, '\x11')), a);
	EXPECT_EQ(decode(codec37Header(3, 3, 1, 0, 0) + std::string(1000, '\x11')), a);
	EXPECT_EQ(decode("\x03\x00"), a);
	const std::string full = codec37Encode(a, picture(kW, kH, 8), kW, kH, 1);
	for (size_t cut = 16; cut < full.size(); cut += 37)
		decode(full.substr(0, cut));
	decode(codec37Header(0, 0, 0, 0xFFFFFFFFu, 0) + "abc");
	decode(codec37Header(2, 0, 0, 0xFFFFFFFFu, 0) + "\xFF\x01");
	decode(codec37Header(1, 1, 1, 0, 0) + std::string(600, '\xFF'));

	Scumm::Codec37Decoder wide;
	wide.init(1280, 16);
	Pixels out(1280 * 16);
	std::string codes(80 * 4, '\x01'); // vector (1, 0) of set 1: (-8, -29)
	wide.decode(out.data(), (const byte *)(codec37Header(3, 1, 1, 0, 0) + codes).data(), (uint32)codes.size() + 16);
}

// ---- codec 47 ----

class SmushCodec47 : public testing::Test {
protected:
	void SetUp() override { _codec.init(kW, kH); }
	Pixels decode(const std::string &payload) {
		Pixels out((size_t)kW * kH, 0xCD);
		_codec.decode(out.data(), (const byte *)payload.data(), (uint32)payload.size());
		return out;
	}
	std::string raw(const Pixels &p, int seq = 0) {
		return codec47Header(seq, 0, 2, 0) + std::string(p.begin(), p.end());
	}
	static const int kW = 64, kH = 48;
	Scumm::Codec47Decoder _codec;
};

TEST_F(SmushCodec47, EncodedSequencesDecodeFrameByFrame) {
	std::vector<Pixels> frames = {picture(kW, kH, 0), picture(kW, kH, 1), picture(kW, kH, 1), picture(kW, kH, 2)};
	for (int x = 0; x < 12; x++)
		frames[2][(size_t)9 * kW + x] ^= 0x33;
	Pixels prev;
	for (size_t i = 0; i < frames.size(); i++) {
		EXPECT_EQ(decode(codec47Encode(prev, frames[i], kW, kH, (int)i)), frames[i]) << "frame " << i;
		prev = frames[i];
	}
}

TEST_F(SmushCodec47, GlyphSetsFollowTheirEdge) {
	struct Case {
		int size, glyph;
		std::vector<int> first;
	} cases[] = {
	    {4, 0x00, {0}},                              // both ends at the top-left corner
	    {4, 0x03, {3, 2, 1, 0}},                     // along the top row
	    {4, 0x06, {15, 11, 10, 7, 6, 5, 3, 2, 1, 0}}, // the diagonal, filled toward the right
	    {4, 0x55, {11}},                             // a point to itself
	    {8, 0x00, {0}},
	    {8, 0x03, {7, 6, 5, 4, 3, 2, 1, 0}},
	};
	for (const Case &c : cases) {
		const Scumm::Codec47Decoder::Glyph &g = c.size == 4 ? _codec.smallGlyph(c.glyph) : _codec.bigGlyph(c.glyph);
		std::vector<int> first(g.pixels1, g.pixels1 + g.count1);
		EXPECT_EQ(first, c.first) << c.size << " " << c.glyph;
		EXPECT_EQ(g.count1 + g.count2, c.size * c.size);
	}
	EXPECT_DEATH(_codec.makeTablesInterpolation(5), "Codec47Decoder::makeTablesInterpolation: unknown param 5");
}

// Block codes at every level: fills from the header's colours, a glyph in two colours, a
// copy of the older frame, and the 2x2 code 253 that fills with header byte 13.
TEST_F(SmushCodec47, BlockCodesOfEveryLevel) {
	const Pixels older = picture(kW, kH, 3), prev = picture(kW, kH, 4);
	decode(raw(older));
	decode(raw(prev, 1)); // now older is buffer 0 and prev buffer 1
	const Pixels colours = {60, 61, 62, 63, 64, 65, 66, 67};
	std::string data = u8(249);                           // block 0: fill colour 61
	data += u8(253) + u8(0x06) + u8(1) + u8(2);           // block 1: big glyph 6
	data += u8(252);                                      // block 2: older frame
	data += u8(255) + u8(254) + u8(90) + u8(255) + u8(253) + u8(255) + "\x01\x02\x03\x04" + u8(250) + u8(0) +
	        u8(0) + u8(251); // block 3: a fill, four 2x2, a copy, a fill
	const int blocks = (kW / 8) * (kH / 8);
	data += std::string((size_t)blocks - 4, '\0');
	const Pixels out = decode(codec47Header(2, 2, 0, 0, colours) + data);
	EXPECT_EQ(out[0], 61);
	EXPECT_EQ(out[(size_t)7 * kW + 7], 61);
	EXPECT_EQ(out[8], 1);                  // the glyph's first set holds the top-left
	EXPECT_EQ(out[(size_t)7 * kW + 8], 2); // and not the bottom-left
	EXPECT_EQ(out[(size_t)3 * kW + 16 + 5], older[(size_t)3 * kW + 16 + 5]);
	EXPECT_EQ(out[24], 90);
	EXPECT_EQ(out[28], 65); // 2x2 code 253
	EXPECT_EQ(out[(size_t)kW + 29], 65);
	EXPECT_EQ(out[30], 1);
	EXPECT_EQ(out[(size_t)kW + 31], 4);
	EXPECT_EQ(out[(size_t)2 * kW + 28], 62);
	EXPECT_EQ(out[(size_t)2 * kW + 30], prev[(size_t)2 * kW + 30]);
	EXPECT_EQ(out[(size_t)6 * kW + 30], 63);
	EXPECT_EQ(out[(size_t)20 * kW + 20], prev[(size_t)20 * kW + 20]);
}

TEST_F(SmushCodec47, SequenceNumbersGateDecodingAndRotation) {
	const Pixels a = picture(kW, kH, 5), b = picture(kW, kH, 6);
	decode(raw(a));
	const byte *b0 = _codec.buffer(0), *b1 = _codec.buffer(1), *b2 = _codec.buffer(2);
	// Skipping a number: not decoded, not rotated, but the new reference.
	const std::string fill = std::string((size_t)(kW / 8) * (kH / 8), '\xF8');
	const Pixels shown = decode(codec47Header(3, 2, 2, 0, {77}) + fill);
	EXPECT_EQ(_codec.buffer(0), b0);
	EXPECT_EQ(_codec.buffer(2), b2);
	EXPECT_NE(shown, Pixels((size_t)kW * kH, 77));
	// Three rotations of 2 give each buffer its first role back.
	for (int seq = 4; seq < 7; seq++)
		decode(codec47Header(seq, 2, 2, 0, {77}) + fill);
	EXPECT_EQ(_codec.buffer(0), b0);
	EXPECT_EQ(_codec.buffer(1), b1);
	EXPECT_EQ(_codec.buffer(2), b2);
	// Rotation 1 swaps the current and the previous buffer.
	decode(codec47Header(7, 3, 1, 0));
	EXPECT_EQ(_codec.buffer(1), b2);
	EXPECT_EQ(_codec.buffer(2), b1);
	// Sequence 0 clears both references with header bytes 12 and 13 and always decodes.
	Pixels colours(8, 0);
	colours[4] = 33;
	colours[5] = 44;
	EXPECT_EQ(decode(codec47Header(0, 4, 0, 0, colours)), Pixels((size_t)kW * kH, 33));
	EXPECT_EQ(decode(codec47Header(1, 3, 0, 0, colours)), Pixels((size_t)kW * kH, 44));
	// Mode 5: a run-length line; flag bit 0 skips 32,896 bytes unread.
	EXPECT_EQ(decode(codec47Header(2, 5, 0, 0, {}, (uint32)b.size()) + bompEncode(b)), b);
	EXPECT_EQ(decode(codec47Header(3, 0, 0, 1) + std::string(32896, '\x01') + std::string(b.begin(), b.end())), b);
	EXPECT_DEATH(decode(codec47Header(4, 1, 0, 0)), "codec47: not implemented decode1 proc");
}

// Vectors 43 rows up from the top block row, a height that is no multiple of 8, payloads
// cut anywhere and oversized run-length lines: all stay inside the decoder's buffers.
TEST(SmushCodec47Bounds, HostilePayloadsStayInBounds) {
	Scumm::Codec47Decoder codec;
	codec.init(384, 242);
	Pixels out(384 * 242);
	const Pixels a = picture(384, 242, 9);
	const std::string first = codec47Header(0, 0, 2, 0) + std::string(a.begin(), a.end());
	codec.decode(out.data(), (const byte *)first.data(), (uint32)first.size());
	EXPECT_EQ(out, a);
	const int blocks = 48 * 31;
	const std::string up = codec47Header(1, 2, 2, 0) + std::string((size_t)blocks, '\x01');
	codec.decode(out.data(), (const byte *)up.data(), (uint32)up.size());
	const std::string down = codec47Header(2, 2, 2, 0) + std::string((size_t)blocks, '\xF6');
	codec.decode(out.data(), (const byte *)down.data(), (uint32)down.size());
	const std::string split = codec47Header(3, 2, 2, 0) + std::string((size_t)blocks * 21, '\xFF');
	for (size_t cut = 0; cut < split.size(); cut += split.size() / 7)
		codec.decode(out.data(), (const byte *)split.data(), (uint32)cut);
	const std::string bomp = codec47Header(4, 5, 0, 0, {}, 0xFFFFFFFFu) + "\xFF\x01";
	codec.decode(out.data(), (const byte *)bomp.data(), (uint32)bomp.size());
	const std::string skipped = codec47Header(5, 0, 0, 1) + "abc";
	codec.decode(out.data(), (const byte *)skipped.data(), (uint32)skipped.size());
}

} // End of namespace codec_test
} // End of namespace ScummTest
