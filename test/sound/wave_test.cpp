// WAV headers and streams: chunk walk, faults, PCM and IMA ADPCM files made by sox.
#include "sound/wave.h"

#include "common/stream.h"
#include "sound/audiostream.h"
#include "sound_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SoundTest::putLE16;
using SoundTest::putLE32;

// A RIFF WAVE file: fmt chunk of fmtLength (>= 16), then the given chunks as they are.
std::string wave(uint16 type, uint16 channels, uint32 rate, uint16 blockAlign, uint16 bits, const std::string &chunks, uint32 fmtLength = 16, int riffLength = -1) {
	std::string fmt;
	putLE16(fmt, type);
	putLE16(fmt, channels);
	putLE32(fmt, rate);
	// The bytes per second follow from the other fields: 22050 Hz with 4-byte blocks gives 88200.
	putLE32(fmt, rate * blockAlign);
	putLE16(fmt, blockAlign);
	putLE16(fmt, bits);
	// A length above 16 adds zero bytes after the known fields. One below 16 would cut into them,
	// hence the lower limit.
	fmt.resize(fmtLength, '\0');
	std::string body = "WAVEfmt ";
	putLE32(body, fmtLength);
	body += fmt;
	// An odd chunk is followed by a pad byte that its length field does not count.
	if (fmtLength & 1)
		body += '\0';
	body += chunks;
	std::string s = "RIFF";
	// The RIFF length covers all that follows it, from "WAVE" on: 4 + 8 + 16 = 28 for a plain fmt
	// chunk alone. A value of 0 or more replaces it, for files that lie about their size.
	putLE32(s, riffLength < 0 ? (uint32)body.size() : (uint32)riffLength);
	return s + body;
}

// The length field holds the size without the pad byte: "xyz" is stored with length 3 but takes 4
// bytes.
std::string chunk(const char *tag, const std::string &data, bool pad = true) {
	std::string s = tag;
	putLE32(s, (uint32)data.size());
	s += data;
	if (pad && (data.size() & 1))
		s += '\0';
	return s;
}

// What getWavInfo() returned and stored, with the stream position it left and the warnings it
// gave.
struct Info {
	bool ok;
	int size, rate;
	byte flags;
	uint16 type;
	int blockAlign;
	uint32 pos;
	std::string err;
};

Info parse(const std::string &file) {
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	// The start values are unlikely results, so an output that was never written is easy to tell
	// from a real one.
	Info i = { false, -1, -1, 0xEE, 0xEEEE, -1, 0, "" };
	testing::internal::CaptureStderr();
	i.ok = getWavInfo(stream, i.size, i.rate, i.flags, &i.type, &i.blockAlign);
	i.err = testing::internal::GetCapturedStderr();
	// Taken on failure too, so it marks the start of the sound only when ok is true.
	i.pos = stream.pos();
	return i;
}

TEST(GetWavInfo, ReadsFormatsAndStandsAtTheData) {
	// 12 bytes are a whole number of blocks in all four formats, whose block sizes are 4, 2, 1 and
	// 2, so nothing has to be rounded off.
	const std::string data = "0123456789ab";
	struct Case {
		uint16 channels, bits;
		byte flags;
	} cases[] = {
		{ 2, 16, kRaw16Bits | kRawLittleEndian | kRawStereo },
		{ 1, 16, kRaw16Bits | kRawLittleEndian },
		{ 1, 8, kRawUnsigned },
		{ 2, 8, kRawUnsigned | kRawStereo },
	};
	for (const Case &c : cases) {
		const std::string file = wave(1, c.channels, 22050, c.channels * c.bits / 8, c.bits, chunk("data", data));
		const Info i = parse(file);
		ASSERT_TRUE(i.ok);
		EXPECT_EQ(i.size, 12);
		EXPECT_EQ(i.rate, 22050);
		EXPECT_EQ(i.flags, c.flags);
		EXPECT_EQ(i.type, 1);
		// The stream must stand on the first data byte: the file has 56 bytes, so the position is
		// 44, and a player can read on from there.
		EXPECT_EQ(i.pos, file.size() - 12);
		EXPECT_EQ(i.err, "");
	}
}

TEST(GetWavInfo, WalksOverOtherChunksAndLongFmtChunks) {
	const std::string data = "abcd";
	// A LIST chunk, an 18-byte fmt chunk, and a chunk of odd length with its pad byte.
	const std::string files[] = {
		wave(1, 1, 11025, 2, 16, chunk("LIST", std::string(26, 'x')) + chunk("data", data)),
		wave(1, 1, 11025, 2, 16, chunk("data", data), 18),
		wave(1, 1, 11025, 2, 16, chunk("odd ", "xyz") + chunk("data", data)),
		wave(1, 1, 11025, 2, 16, chunk("data", data), 17),
	};
	// A walk that missed a pad byte would look for the next tag one byte early and never find
	// "data". Comparing the bytes at the final position proves that each chunk was stepped over in
	// full.
	for (const std::string &file : files) {
		const Info i = parse(file);
		ASSERT_TRUE(i.ok) << i.err;
		EXPECT_EQ(i.size, 4);
		EXPECT_EQ(file.substr(i.pos, 4), data);
	}
}

TEST(GetWavInfo, DataLengthIsBoundedByTheStream) {
	// Only the tag is passed in, so that a false length can follow by hand. The RIFF length of
	// 1000 also lies beyond the real end, which leaves the stream itself as the only true limit.
	std::string file = wave(1, 1, 11025, 2, 16, "data", 16, 1000);
	putLE32(file, 0x7FFFFFF0);
	file += "abcdef";
	const Info i = parse(file);
	ASSERT_TRUE(i.ok);
	// Six bytes really follow the header, so six is the answer, with a warning instead of a
	// refusal.
	EXPECT_EQ(i.size, 6);
	EXPECT_NE(i.err.find("'data' chunk of"), std::string::npos);
}

TEST(GetWavInfo, HeaderFaultsGiveTheirWarnings) {
	const std::string data = chunk("data", "abcd");
	// Rows that patch offset 16 change the fmt length, which follows "RIFF", its length, "WAVE"
	// and the fmt tag, four bytes each. Strings containing zero bytes are given an explicit size,
	// as they would otherwise end at the first zero. The RIFF length of 28 covers just the fmt
	// chunk, so the data chunk behind it is out of bounds.
	struct Case {
		std::string file;
		const char *warning;
	} cases[] = {
		{ "RIFX" + wave(1, 1, 11025, 2, 16, data).substr(4), "getWavInfo: No 'RIFF' header" },
		{ std::string("RIFF\x10\0\0\0WAVX", 12), "getWavInfo: No 'WAVE' header" },
		{ std::string("RIFF\x10\0\0\0WAVEfmtx", 16), "getWavInfo: No 'fmt' header" },
		{ wave(1, 1, 11025, 2, 16, data, 16).replace(16, 1, "\x0f"), "getWavInfo: 'fmt' header is too short" },
		{ wave(2, 1, 11025, 2, 16, data), "getWavInfo: only PCM or IMA ADPCM data is supported (type 2)" },
		{ wave(1, 1, 11025, 2, 12, data), "getWavInfo: unsupported bitsPerSample 12" },
		{ wave(1, 1, 11025, 2, 4, data), "getWavInfo: unsupported bitsPerSample 4" },
		{ wave(1, 3, 11025, 6, 16, data), "getWavInfo: unsupported number of channels 3" },
		{ wave(1, 1, 11025, 2, 16, chunk("LIST", "abcd")), "getWavInfo: Can't find 'data' chunk" },
		// The walk ends at the end given by the RIFF length.
		{ wave(1, 1, 11025, 2, 16, chunk("LIST", "abcd") + data, 16, 28), "getWavInfo: Can't find 'data' chunk" },
		// A chunk length that points far past the end.
		{ wave(1, 1, 11025, 2, 16, "LIST\xf0\xff\xff\xff" + data), "getWavInfo: Can't find 'data' chunk" },
		// An fmt length that points far past the end.
		{ wave(1, 1, 11025, 2, 16, data).replace(16, 4, std::string("\x00\xff\xff\xff", 4)), "getWavInfo: Can't find 'data' chunk" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.warning);
		const Info i = parse(c.file);
		EXPECT_FALSE(i.ok);
		// The full text is compared, so a second warning for the same fault would fail too.
		EXPECT_EQ(i.err, std::string("WARNING: ") + c.warning + "!\n");
	}
}

TEST(GetWavInfo, TypeAndBlockAlignAreStoredBeforeLaterFaults) {
	// Three channels are refused, yet the type and block size must already be stored by then. A
	// caller may therefore find both set although the result is false.
	const Info i = parse(wave(17, 3, 11025, 1024, 4, ""));
	EXPECT_FALSE(i.ok);
	EXPECT_EQ(i.type, 17);
	EXPECT_EQ(i.blockAlign, 1024);
}

TEST(GetWavInfo, TruncatedAndRandomFilesFailCleanly) {
	const std::string file = wave(1, 2, 22050, 4, 16, chunk("LIST", "abcdef") + chunk("data", std::string(40, 'd')));
	// The last 40 bytes are the sound itself, so each of these cuts ends inside the headers, the
	// longest one byte short of the full data length. Longer pieces are left out, since a
	// shortened data chunk is accepted.
	for (size_t len = 0; len < file.size() - 40; ++len) {
		const Info i = parse(file.substr(0, len));
		EXPECT_FALSE(i.ok) << len;
	}
	for (uint32 seed = 1; seed < 200; ++seed) {
		std::string junk = SoundTest::randomBytes(64 + seed % 50, seed);
		// Odd seeds get a real beginning up to and including the fmt tag, so the random bytes
		// reach the fmt fields and the chunk walk. Even seeds stay random from the first byte.
		if (seed % 2)
			junk.replace(0, 16, file.substr(0, 16));
		const Info info = parse(junk);
		// parse() read from a stream of its own, so the maker gets a new one standing at the
		// start.
		Common::MemoryReadStream stream((const byte *)junk.data(), (uint32)junk.size());
		testing::internal::CaptureStderr();
		std::unique_ptr<AudioStream> s(makeWAVStream(stream));
		testing::internal::GetCapturedStderr();
		// Without the RIFF header nothing is taken; with it, the stream is made exactly
		// when the header reads, and it plays no more than the bytes can hold (four
		// samples a byte at most, for IMA ADPCM).
		if (!(seed % 2)) {
			EXPECT_FALSE(info.ok) << seed;
			EXPECT_EQ(nullptr, s.get()) << seed;
		}
		if (!info.ok) {
			EXPECT_EQ(nullptr, s.get()) << seed;
		}
		if (s) {
			// The reported size may not exceed the file, whatever length the random bytes claim.
			EXPECT_LE(info.size, (int)junk.size()) << seed;
			EXPECT_LE(SoundTest::readAll(*s).size(), 4 * junk.size()) << seed;
		}
	}
}

// Found by fuzzing: 65535 channels of 65535 bits overflowed the block-size check.
TEST(GetWavInfo, HugeChannelAndBitCountsDoNotOverflow) {
	// The product of the two counts is 4294836225, above the 2147483647 that a signed 32-bit
	// number holds. The check must refuse the file without relying on a wrapped result.
	const byte file[] = {
		0x52, 0x49, 0x46, 0x46, 0x24, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74, 0x20,
		0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x22, 0x56, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
		0x00, 0x00, 0xFF, 0xFF, 0x64, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00,
	};
	Common::MemoryReadStream stream(file, sizeof(file));
	testing::internal::CaptureStderr();
	std::unique_ptr<AudioStream> s(makeWAVStream(stream));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(nullptr, s.get());
	// Any warning will do; its wording is left open here.
	EXPECT_NE(std::string::npos, err.find("WARNING: ")) << err;
}

// Runs sources through sox in a temporary directory. Each call of encode() overwrites both files
// there, but the result is returned as bytes and so outlives the next call.
class WavFileTest : public testing::Test {
protected:
	// Encodes the source with sox; the extra arguments set the output format.
	std::string encode(const std::vector<int16> &source, int rate, int channels, const std::string &args) {
		// These are EXPECT and not ASSERT because the fatal kind returns without a value, which a
		// function returning a string can't do. After a failure, whatever can be read from the
		// output file is returned.
		EXPECT_TRUE(SoundTest::writeBytes(_dir.file("src.wav"), SoundTest::wavFile(source, rate, channels)));
		// With -D sox adds no dither, which the exact comparison of 16-bit samples depends on.
		EXPECT_TRUE(SoundTest::runTool("sox -D '" + _dir.file("src.wav") + "' " + args + " '" + _dir.file("out.wav") + "'"));
		return SoundTest::readBytes(_dir.file("out.wav"));
	}

	TestSupport::TempDir _dir;
};

TEST_F(WavFileTest, PcmFilesPlayAsWritten) {
	for (int channels = 1; channels <= 2; ++channels) {
		const std::vector<int16> source = SoundTest::makeSignal(22050, channels, 0.3);
		const std::string file = encode(source, 22050, channels, "-b 16");
		Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
		std::unique_ptr<AudioStream> s(makeWAVStream(stream));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), 22050);
		EXPECT_EQ(s->isStereo(), channels == 2);
		// 16 bits in and 16 bits out lose nothing, so the samples have to be equal and not just
		// close.
		EXPECT_EQ(SoundTest::readAll(*s), source);
	}
	// 8-bit unsigned: within one step of 8 bits.
	const std::vector<int16> source = SoundTest::makeSignal(11025, 1, 0.3);
	const std::string file = encode(source, 11025, 1, "-b 8 -e unsigned");
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	std::unique_ptr<AudioStream> s(makeWAVStream(stream));
	ASSERT_TRUE(s);
	const std::vector<int16> v = SoundTest::readAll(*s);
	// Stops here on a length mismatch, as the loop below reads both vectors at the same index.
	ASSERT_EQ(v.size(), source.size());
	for (size_t i = 0; i < v.size(); ++i)
		ASSERT_NEAR(v[i], source[i], 256) << i;
}

TEST_F(WavFileTest, ImaAdpcmFilesKeepTheirRateAndChannels) {
	struct Case {
		int rate, channels;
	} cases[] = { { 22050, 1 }, { 11025, 1 }, { 22050, 2 }, { 11025, 2 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
		const std::vector<int16> source = SoundTest::makeSignal(c.rate, c.channels, 1.0);
		const std::string file = encode(source, c.rate, c.channels, "-e ima-adpcm");
		Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
		int blockAlign = 0;
		{
			// The header is read from a second stream, so the one that will be played still stands
			// at the start of the file.
			Common::MemoryReadStream header((const byte *)file.data(), (uint32)file.size());
			int size, rate;
			byte flags;
			uint16 type;
			ASSERT_TRUE(getWavInfo(header, size, rate, flags, &type, &blockAlign));
			EXPECT_EQ(type, 17);
		}
		std::unique_ptr<AudioStream> s(makeWAVStream(stream));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), c.rate);
		EXPECT_EQ(s->isStereo(), c.channels == 2);
		// A read size that is no power of two makes reads end in the middle of blocks, so the
		// decoder has to carry its state from one call to the next.
		const std::vector<int16> v = SoundTest::readAll(*s, 999 * c.channels);

		// Each block starts from its header's predictor, the block's first frame, and
		// gives the frames after it: 2 per code byte and channel.
		const int framesPerBlock = (blockAlign - 4 * c.channels) * 2 / c.channels;
		std::vector<int16> expected;
		const int sourceFrames = (int)source.size() / c.channels;
		for (int block = 0; (int)expected.size() < (int)v.size(); ++block) {
			for (int f = 1; f <= framesPerBlock; ++f) {
				// A block covers one source frame more than it plays, and f starts at 1 to leave
				// that first frame out. With 504 played frames, block 1 begins at source frame 505
				// and its first expected frame is 506.
				const int src = block * (framesPerBlock + 1) + f;
				for (int ch = 0; ch < c.channels; ++ch)
					expected.push_back(src < sourceFrames ? source[src * c.channels + ch] : 0);
			}
		}
		// The loop adds whole blocks, so it may run past what was played.
		expected.resize(v.size());
		// One frame lost per block is far below 1 percent at usual block sizes, so a larger gap
		// means that sound is missing.
		ASSERT_GT(v.size(), source.size() * 99 / 100);
		// ADPCM is lossy, so the noise level is limited and equal samples are not asked for.
		EXPECT_GT(SoundTest::snrDb(v, expected), 20.0);
		// Channels stay apart: the right chirp is not the left one.
		if (c.channels == 2) {
			EXPECT_GT(SoundTest::correlation(v, expected, 2, 0, 1), 0.99);
			// The expected signal with left and right exchanged. The left output has to match it
			// badly, which would not be so if the channels were mixed or swapped.
			std::vector<int16> swapped(expected);
			for (size_t i = 0; i + 1 < swapped.size(); i += 2)
				std::swap(swapped[i], swapped[i + 1]);
			EXPECT_LT(SoundTest::correlation(v, swapped, 2, 0, 0), 0.5);
		}
	}
}

// Two channels need 2 * 4 = 8 header bytes, exactly the block size given, so a block has no room
// for a single code byte. The 64 data bytes are eight such blocks, so the refusal can't come from
// a lack of data.
TEST(MakeWavStream, RefusesImaBlocksTooSmallForTheirHeaders) {
	const std::string file = wave(17, 2, 11025, 8, 4, chunk("data", std::string(64, 'x')));
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	testing::internal::CaptureStderr();
	EXPECT_EQ(makeWAVStream(stream), nullptr);
	testing::internal::GetCapturedStderr();
}

} // End of anonymous namespace
