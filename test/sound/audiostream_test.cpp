// Raw memory streams: sample formats, loops, ownership; the compressed-file lookup.
#include "sound/audiostream.h"

#include "common/file.h"
#include "sound_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads up to n values into a buffer with 8 spare slots, all preset to 0x5555. Every slot from the
// returned count on must still hold that mark, so a stream that writes more than it reports fails
// here, whether inside the request or just past it. The result is cut to the returned count, so an
// empty vector means the stream had nothing left.
std::vector<int16> readValues(AudioStream &stream, int n) {
	std::vector<int16> out(n + 8, 0x5555);
	const int got = stream.readBuffer(out.data(), n);
	for (int i = got; i < n + 8; ++i)
		EXPECT_EQ(out[i], 0x5555) << "value written past the count at " << i;
	out.resize(got);
	return out;
}

// One row of the format table: raw input bytes and the 16-bit values expected from them,
// interleaved left then right for stereo.
struct FormatCase {
	const char *name;
	byte flags;
	std::vector<byte> bytes;
	std::vector<int16> values;
};

// An 8-bit sample becomes the high byte of the output, and unsigned data has its top bit flipped:
// 0xFF gives 0xFF00 ^ 0x8000 = 0x7F00 = 32512. 16-bit data is big-endian unless kRawLittleEndian
// is set, so 0x12 0x34 reads as 0x1234 or 0x3412.
TEST(RawMemoryStream, ConvertsEverySampleFormat) {
	const FormatCase cases[] = {
		{ "unsigned 8-bit", kRawUnsigned, { 0x80, 0xFF, 0x00 }, { 0, 32512, -32768 } },
		{ "signed 8-bit", 0, { 0x80, 0x7F, 0x01 }, { -32768, 32512, 256 } },
		{ "signed 16-bit BE", kRaw16Bits, { 0x12, 0x34, 0xFF, 0xFE }, { 0x1234, -2 } },
		{ "signed 16-bit LE", kRaw16Bits | kRawLittleEndian, { 0x12, 0x34, 0xFE, 0xFF }, { 0x3412, -2 } },
		{ "unsigned 16-bit BE", kRaw16Bits | kRawUnsigned, { 0x80, 0x00, 0x00, 0x00 }, { 0, -32768 } },
		{ "unsigned 16-bit LE", kRaw16Bits | kRawUnsigned | kRawLittleEndian, { 0x00, 0x80, 0xFF, 0xFF }, { 0, 32767 } },
		// Byte order means nothing for 8-bit data.
		{ "unsigned 8-bit LE flag", kRawUnsigned | kRawLittleEndian, { 0x81 }, { 256 } },
		{ "stereo unsigned 8-bit", kRawStereo | kRawUnsigned, { 0x00, 0xFF, 0x80, 0x81 }, { -32768, 32512, 0, 256 } },
		{ "stereo signed 16-bit LE", kRawStereo | kRaw16Bits | kRawLittleEndian, { 1, 0, 2, 0, 3, 0, 4, 0 }, { 1, 2, 3, 4 } },
	};
	for (const FormatCase &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<AudioStream> s(makeRawMemoryStream(11025, c.flags, c.bytes.data(), (uint32)c.bytes.size(), 0, 0));
		EXPECT_EQ(s->isStereo(), (c.flags & kRawStereo) != 0);
		EXPECT_EQ(s->getRate(), 11025);
		EXPECT_FALSE(s->isDrained());
		// 100 is more than any row holds, so one read must both return the whole row and drain the
		// stream.
		EXPECT_EQ(readValues(*s, 100), c.values);
		EXPECT_TRUE(s->isDrained());
		EXPECT_TRUE(s->isFinished());
		EXPECT_EQ(readValues(*s, 10).size(), 0u);
	}
}

TEST(RawMemoryStream, ReadsInPiecesAsAsked) {
	std::vector<byte> data(12);
	for (int i = 0; i < 12; ++i)
		data[i] = (byte)(0x80 + i);
	std::unique_ptr<AudioStream> s(makeRawMemoryStream(8000, kRawStereo | kRawUnsigned, data.data(), 12, 0, 0));
	// Counts are in values, not frames: 6 values are 3 stereo frames. Byte 0x80 + i comes out as i
	// x 256, and the last read asks for 4 values but only 2 of the 12 remain.
	EXPECT_EQ(readValues(*s, 6), (std::vector<int16>{ 0, 256, 512, 768, 1024, 1280 }));
	EXPECT_EQ(readValues(*s, 4), (std::vector<int16>{ 1536, 1792, 2048, 2304 }));
	EXPECT_EQ(readValues(*s, 4), (std::vector<int16>{ 2560, 2816 }));
}

TEST(RawMemoryStream, EmptyBufferIsFinishedAtOnce) {
	byte dummy = 0;
	std::unique_ptr<AudioStream> s(makeRawMemoryStream(22050, kRawUnsigned, &dummy, 0, 0, 0));
	EXPECT_TRUE(s->isDrained());
	EXPECT_TRUE(s->isFinished());
	EXPECT_EQ(readValues(*s, 16).size(), 0u);
}

TEST(RawMemoryStream, LoopPlaysWholeBufferThenLoopRegionForEver) {
	std::vector<byte> data(1000);
	for (int i = 0; i < 1000; ++i)
		data[i] = (byte)i;
	// The last two arguments are the loop's start and length, so bytes 100 to 149 repeat once all
	// 1000 have played.
	std::unique_ptr<AudioStream> s(makeRawMemoryStream(11025, kRawUnsigned, data.data(), 1000, 100, 50));

	// One call crosses the end of the buffer and goes on from the loop start.
	std::vector<int16> v = readValues(*s, 1120);
	ASSERT_EQ(v.size(), 1120u);
	// The expected value is worked out as for any unsigned 8-bit sample; i = 300 wraps to byte 44,
	// giving 0x2C00 ^ 0x8000 = -21504.
	for (int i = 0; i < 1000; ++i)
		ASSERT_EQ(v[i], (int16)((uint16)((byte)i << 8) ^ 0x8000)) << i;
	// 120 values are two full rounds of the 50-byte loop and 20 values of a third.
	for (int i = 0; i < 120; ++i)
		ASSERT_EQ(v[1000 + i], (int16)((uint16)((byte)(100 + i % 50) << 8) ^ 0x8000)) << i;

	// 37 does not divide 50, so these reads start at shifting places in the loop and often cross
	// its end. The first starts at offset 20 and wraps after 30 values.
	for (int round = 0; round < 20; ++round) {
		v = readValues(*s, 37);
		ASSERT_EQ(v.size(), 37u);
		EXPECT_FALSE(s->isDrained());
		EXPECT_FALSE(s->isFinished());
	}
}

TEST(RawMemoryStream, PartialFramesAreNeverRead) {
	// 16-bit mono of 5 bytes: two values; the odd byte stays unread and nothing hangs.
	const byte mono16[5] = { 0, 1, 0, 2, 9 };
	std::unique_ptr<AudioStream> a(makeRawMemoryStream(8000, kRaw16Bits, mono16, 5, 0, 0));
	EXPECT_EQ(readValues(*a, 10), (std::vector<int16>{ 1, 2 }));
	EXPECT_TRUE(a->isDrained());

	// 16-bit stereo of 6 bytes: one whole frame.
	const byte stereo16[6] = { 0, 1, 0, 2, 0, 3 };
	// Six bytes hold three values, or one and a half frames; the third value has no right-hand
	// partner and is dropped.
	std::unique_ptr<AudioStream> b(makeRawMemoryStream(8000, kRaw16Bits | kRawStereo, stereo16, 6, 0, 0));
	EXPECT_EQ(readValues(*b, 10), (std::vector<int16>{ 1, 2 }));
	EXPECT_TRUE(b->isDrained());

	// A loop that reaches past the buffer is cut at its end; one of odd length in 16-bit
	// data loops over whole values.
	std::vector<byte> *heap = new std::vector<byte>{ 0, 1, 0, 2, 0, 3, 0, 4 };
	// Loop positions are in bytes: start 4 is the third value, and the length of 100 is cut to the
	// 4 bytes left, so 3, 4 repeats.
	std::unique_ptr<AudioStream> c(makeRawMemoryStream(8000, kRaw16Bits, heap->data(), 8, 4, 100));
	EXPECT_EQ(readValues(*c, 8), (std::vector<int16>{ 1, 2, 3, 4, 3, 4, 3, 4 }));
	// The length of 3 bytes is rounded down to one 16-bit value, so only the value at byte 2
	// repeats.
	std::unique_ptr<AudioStream> d(makeRawMemoryStream(8000, kRaw16Bits, heap->data(), 8, 2, 3));
	EXPECT_EQ(readValues(*d, 6), (std::vector<int16>{ 1, 2, 3, 4, 2, 2 }));
	// A loop starting past the end is no loop.
	std::unique_ptr<AudioStream> e(makeRawMemoryStream(8000, kRaw16Bits, heap->data(), 8, 8, 4));
	// Start 8 equals the buffer size, which leaves nothing to repeat: the 4 values play once
	// although 6 were asked for.
	EXPECT_EQ(readValues(*e, 6).size(), 4u);
	EXPECT_TRUE(e->isFinished());
	// These streams were made without kRawAutoFree, so the test owns the buffer. They go first so
	// that none outlives the data it was built on.
	c.reset();
	d.reset();
	e.reset();
	delete heap;
}

TEST(RawMemoryStream, AutoFreeOwnsTheBuffer) {
	// Under the leak checker a buffer that is not freed fails the run.
	byte *data = (byte *)malloc(64);
	memset(data, 0x80, 64);
	AudioStream *s = makeRawMemoryStream(8000, kRawUnsigned | kRawAutoFree, data, 64, 0, 0);
	EXPECT_EQ(readValues(*s, 64).size(), 64u);
	// Deleting the stream has to release the block as well; a free() here would release it twice.
	delete s;
}

// openStreamFile is given bare names, which are found through the default directories. That list
// is shared by the whole process, so it is reset before and after each test.
class OpenStreamFileTest : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(_dir.path().c_str());
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	TestSupport::TempDir _dir;
};

// An .ogg file that exists but cannot be decoded must not end the search; the .mp3 of the same
// base name is tried next.
TEST_F(OpenStreamFileTest, FallsBackToMp3WhenTheOggFileIsNotVorbis) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 1, 0.5);
	ASSERT_TRUE(SoundTest::writeBytes(_dir.file("src.wav"), SoundTest::wavFile(source, 22050, 1)));
	ASSERT_TRUE(SoundTest::runTool("lame -t --cbr -b 64 -m m '" + _dir.file("src.wav") + "' '" + _dir.file("speech.mp3") + "'"));
	_dir.writeFile("speech.ogg", "this is not an Ogg Vorbis file at all");

	std::unique_ptr<AudioStream> s(AudioStream::openStreamFile("speech"));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getRate(), 22050);
	EXPECT_FALSE(s->isStereo());
	// Half a second at 22050 Hz is 11025 values. The bound is looser because an MP3 round trip
	// need not keep the exact length.
	EXPECT_GT(SoundTest::readAll(*s).size(), 10000u);
}

// Both files come from one stereo source, but lame's "-m m" makes the MP3 mono, so the channel
// count shows which file was opened.
TEST_F(OpenStreamFileTest, PrefersOggVorbis) {
	const std::vector<int16> source = SoundTest::makeSignal(11025, 2, 0.5);
	ASSERT_TRUE(SoundTest::writeBytes(_dir.file("src.wav"), SoundTest::wavFile(source, 11025, 2)));
	ASSERT_TRUE(SoundTest::runTool("oggenc -Q -o '" + _dir.file("music.ogg") + "' '" + _dir.file("src.wav") + "'"));
	ASSERT_TRUE(SoundTest::runTool("lame -t --cbr -b 64 -m m '" + _dir.file("src.wav") + "' '" + _dir.file("music.mp3") + "'"));

	std::unique_ptr<AudioStream> s(AudioStream::openStreamFile("music"));
	ASSERT_TRUE(s);
	// The Vorbis file is the stereo one.
	EXPECT_TRUE(s->isStereo());
	EXPECT_EQ(s->getRate(), 11025);
}

TEST_F(OpenStreamFileTest, NoFileOrTooLongANameGivesNull) {
	EXPECT_EQ(AudioStream::openStreamFile("missing"), nullptr);
	const std::string longName(1018, 'a');
	EXPECT_EQ(AudioStream::openStreamFile(longName.c_str()), nullptr);
	// 1017 characters still fit.
	const std::string fits(1017, 'b');
	// The name is accepted, but the directory is empty in this test, so the result is still null.
	EXPECT_EQ(AudioStream::openStreamFile(fits.c_str()), nullptr);
}

} // End of anonymous namespace
