// The appendable ring-buffer stream: formats by flag, wrapping, and appends that do not fit.
#include "scumm/music_stream.h"
#include "sound/audiostream.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ScummTest {
namespace music_stream_test {

std::unique_ptr<Scumm::AppendableAudioStream> make(byte flags, uint32 len) {
	TestSupport::recordingSystem(); // the mutex's platform
	return std::unique_ptr<Scumm::AppendableAudioStream>(Scumm::makeAppendableAudioStream(22050, flags, len));
}

void append(Scumm::AppendableAudioStream &s, const std::string &bytes) {
	s.append((const byte *)bytes.data(), (uint32)bytes.size());
}

std::vector<int16> read(Scumm::AppendableAudioStream &s, int n) {
	std::vector<int16> out(n);
	out.resize(s.readBuffer(out.data(), n));
	return out;
}

TEST(AppendableStream, SampleFormatsByFlag) {
	struct Case {
		byte flags;
		std::string bytes;
		std::vector<int16> samples;
		bool stereo;
	};
	const Case cases[] = {
		{0, "\x01\xFF", {0x0100, -256}, false},
		{kRawUnsigned, std::string("\x80\x00", 2), {0, -32768}, false},
		{kRaw16Bits, "\x12\x34", {0x1234}, false},
		{kRaw16Bits | kRawLittleEndian, "\x12\x34", {0x3412}, false},
		{kRaw16Bits | kRawUnsigned, std::string("\x80\x00", 2), {0}, false},
		{kRaw16Bits | kRawUnsigned | kRawLittleEndian, std::string("\x00\x80", 2), {0}, false},
		{kRawStereo, "\x01\x02", {0x0100, 0x0200}, true},
		{0x0F, std::string("\x00\x80\x01\x80", 4), {0, 1}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((int)c.flags);
		auto s = make(c.flags, 16);
		EXPECT_EQ(s->isStereo(), c.stereo);
		EXPECT_EQ(s->getRate(), 22050);
		append(*s, c.bytes);
		EXPECT_EQ(read(*s, 8), c.samples);
	}
}

TEST(AppendableStream, EmptyDrainedAndFinished) {
	auto s = make(0, 8);
	EXPECT_TRUE(read(*s, 4).empty());
	EXPECT_TRUE(s->isDrained());
	EXPECT_FALSE(s->isFinished());
	append(*s, "ab");
	s->finish();
	EXPECT_FALSE(s->isFinished()) << "still draining";
	EXPECT_EQ(read(*s, 4).size(), 2u);
	EXPECT_TRUE(s->isFinished());
}

TEST(AppendableStream, AppendsThatFitAndThoseThatDoNot) {
	// A whole buffer fits when the positions stand at its start.
	auto s = make(0, 8);
	append(*s, "abcdefgh");
	EXPECT_EQ(read(*s, 8).size(), 8u);
	// Empty again, but at the end: the same append would wrap onto the reader (A).
	append(*s, "ABCDEFGH");
	EXPECT_TRUE(s->isDrained());
	// A shorter one wraps to the start; the reader follows it round.
	append(*s, "1234");
	EXPECT_EQ(read(*s, 2).size(), 2u);
	append(*s, "5678"); // ends exactly at the buffer's end
	EXPECT_EQ(read(*s, 2).size(), 2u);
	std::vector<int16> rest = read(*s, 8);
	EXPECT_EQ(rest.size(), 4u);
	EXPECT_EQ(rest[0], '5' << 8);
}

TEST(AppendableStream, TheWriterBehindTheReaderStopsOneShort) {
	auto s = make(0, 8);
	append(*s, "abcdef");
	EXPECT_EQ(read(*s, 4).size(), 4u); // reader 4, writer 6
	append(*s, "gh");                   // writer at the end
	append(*s, "ij");                   // wraps to 2
	append(*s, "k");                    // writer 3, one short of the reader: accepted
	append(*s, "l");                    // would end on the reader: dropped
	std::vector<int16> out = read(*s, 16);
	std::string text;
	for (int16 v : out)
		text += (char)(v >> 8);
	EXPECT_EQ(text, "efghijk") << "a read across the wrap gives both pieces in order";
}

} // End of namespace music_stream_test
} // End of namespace ScummTest
