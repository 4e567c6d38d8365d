// Integer reads and writes, the line readers and the memory streams.
#include "common/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps embedded zeros and adds no terminator.
std::vector<byte> bytesOf(const std::string &s) {
	return std::vector<byte>(s.begin(), s.end());
}

// Reads every line with the buffer form; an entry per non-null result.
std::vector<std::string> bufferLines(Common::SeekableReadStream &s, size_t bufSize) {
	std::vector<std::string> lines;
	std::vector<char> buf(bufSize);
	// Bounds the loop, so a reader that never reports the end makes a test fail instead of hang.
	for (int guard = 0; guard < 1000; guard++) {
		if (!s.readLine(buf.data(), bufSize))
			break;
		lines.push_back(buf.data());
	}
	return lines;
}

std::vector<std::string> stringLines(Common::SeekableReadStream &s) {
	std::vector<std::string> lines;
	Common::String line;
	for (int guard = 0; guard < 1000; guard++) {
		if (!s.readLine(line)) {
			// A failed read must also empty the string, so that no caller takes the previous line
			// for a new one.
			EXPECT_TRUE(line.isEmpty());
			break;
		}
		// Built with the explicit size, so a zero byte wrongly kept inside a line would show.
		lines.push_back(std::string(line.c_str(), line.size()));
	}
	return lines;
}

TEST(ReadStream, IntegerReadsInBothByteOrders) {
	const byte data[] = {1, 2, 0, 0, 1, 2, 0xFF, 0xFE, 0x80, 0, 0, 0};
	Common::MemoryReadStream s(data, sizeof(data));
	// Big-endian puts the first byte on top: 1 * 256 + 2 = 258. Read again as little-endian, the
	// same bytes give 1 + 2 * 256 = 513.
	EXPECT_EQ(s.readUint16BE(), 258);
	s.seek(0);
	EXPECT_EQ(s.readUint16LE(), 513);
	// Goes on at position 2 with the bytes 0, 0, 1, 2. The same four as little-endian are 1 << 16
	// plus 2 << 24.
	EXPECT_EQ(s.readUint32BE(), 258u);
	s.seek(2);
	EXPECT_EQ(s.readUint32LE(), 0x02010000u);
	// The bytes 0xFF, 0xFE form 0xFFFE, which is -2 as a signed 16-bit value.
	EXPECT_EQ(s.readSint16BE(), -2);
	s.seek(6);
	EXPECT_EQ(s.readSint16LE(), (int16)0xFEFF);
	s.seek(8);
	EXPECT_EQ(s.readSint32LE(), 0x80);
	s.seek(8);
	EXPECT_EQ(s.readSint32BE(), (int32)0x80000000);
	EXPECT_TRUE(s.eos());
}

TEST(ReadStream, ReadsPastTheEndGiveZero) {
	const byte data[] = {0xAB, 0xCD};
	Common::MemoryReadStream s(data, sizeof(data));
	EXPECT_EQ(s.readByte(), 0xAB);
	EXPECT_EQ(s.readByte(), 0xCD);
	EXPECT_EQ(s.readByte(), 0);
	// A read past the end does not move the position.
	EXPECT_EQ(s.pos(), 2u);
	s.seek(1);
	// The missing bytes of a cut integer read as 0.
	EXPECT_EQ(s.readUint32BE(), 0xCD000000u);
	EXPECT_FALSE(s.hasIoError());
}

TEST(MemoryReadStream, ReadIsClippedAndXored) {
	const byte data[] = {1, 2, 3, 4, 5};
	Common::MemoryReadStream s(data, sizeof(data));
	byte out[8] = {0};
	EXPECT_EQ(s.read(out, 3), 3u);
	EXPECT_FALSE(s.eos());
	// Only two of the eight bytes asked for are left, and the return value says so.
	EXPECT_EQ(s.read(out, 8), 2u);
	EXPECT_EQ(out[0], 4);
	EXPECT_EQ(out[1], 5);
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.read(out, 8), 0u);

	s.seek(0);
	// From here on each byte delivered is XORed with 0xFF, so 1 arrives as 0xFE.
	s.setEnc(0xFF);
	EXPECT_EQ(s.read(out, 2), 2u);
	EXPECT_EQ(out[0], 0xFE);
	EXPECT_EQ(out[1], 0xFD);
	EXPECT_EQ(s.readByte(), 0xFC);
	// The caller's buffer is never changed.
	EXPECT_EQ(data[0], 1);
}

// Delivers at most one byte per read(), as a slow source may; the end is its size.
class TrickleStream : public Common::ReadStream {
public:
	// Keeps only the pointer, so the data must outlive the stream.
	TrickleStream(const byte *data, uint32 size) : _data(data), _size(size) {}
	// True as soon as the last byte is out, without a further read having to fail first.
	bool eos() const override { return _pos == _size; }
	// Returning fewer bytes than asked is not the end here; a caller has to repeat the call until
	// it gets 0 or eos() is true.
	uint32 read(void *data, uint32 size) override {
		calls++;
		if (size == 0 || _pos == _size)
			return 0;
		*(byte *)data = _data[_pos++];
		return 1;
	}
	int calls = 0;

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos = 0;
};

TEST(ReadStream, IntegersFromShortReadsAreWhole) {
	const byte data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
	TrickleStream s(data, sizeof(data));
	// Takes four separate reads. An integer reader that trusted a single read() would get only
	// 0x12.
	EXPECT_EQ(s.readUint32BE(), 0x12345678u);
	EXPECT_EQ(s.readUint16LE(), 0xBC9A);
	// One byte left: the rest of the integer reads as 0.
	EXPECT_EQ(s.readUint32LE(), 0xDEu);
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.readUint16BE(), 0);
}

TEST(MemoryReadStream, IntegerReadsFollowSeeksXorAndTheEnd) {
	const byte data[] = {1, 2, 3, 4, 5, 6};
	Common::MemoryReadStream s(data, sizeof(data));
	EXPECT_EQ(s.readUint16BE(), 0x0102);
	EXPECT_EQ(s.pos(), 2u);
	byte out[2];
	EXPECT_EQ(s.read(out, 1), 1u);
	EXPECT_EQ(out[0], 3);
	// Follows a plain read of one byte, so integer reads and read() must share one position: bytes
	// 4 and 5 give 0x0504.
	EXPECT_EQ(s.readUint16LE(), 0x0504);
	EXPECT_EQ(s.readUint32BE(), 0x06000000u); // cut at the end
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.readByte(), 0);

	// XORed bytes from the current position on, for the integer readers too.
	s.seek(1);
	s.setEnc(0xFF);
	// Starts at the second byte: 2 ^ 0xFF = 0xFD and 3 ^ 0xFF = 0xFC. Each byte is changed before
	// the integer is put together.
	EXPECT_EQ(s.readUint16BE(), 0xFDFC);
	EXPECT_EQ(s.readByte(), 0xFB);
	// A value of 0 turns the XOR off again, so the last two bytes arrive as stored.
	s.setEnc(0);
	EXPECT_EQ(s.readUint16LE(), 0x0605);
	EXPECT_TRUE(s.eos());
	// Two bytes before the end is position 4, where 5 and 6 are left; the upper half of the
	// integer reads as 0.
	s.seek(2, SEEK_END);
	EXPECT_EQ(s.readUint32LE(), 0x0605u);
	s.seek(-1, SEEK_CUR);
	EXPECT_EQ(s.readByte(), 6);
}

TEST(MemoryReadStream, SeekEndCountsBackwards) {
	byte data[10] = {0};
	Common::MemoryReadStream s(data, sizeof(data));
	// The cases run in order on one stream, so the SEEK_CUR rows build on the row before: 3 + 4 =
	// 7, then 7 - 7 = 0. For SEEK_END a positive offset goes backwards, unlike fseek: 10 - 2 = 8.
	// The unknown whence in the last row leaves the position at 10.
	struct Case {
		int32 offs;
		int whence;
		uint32 expected;
	} cases[] = {
	    {2, SEEK_END, 8}, {0, SEEK_END, 10}, {10, SEEK_END, 0}, {3, SEEK_SET, 3},
	    {4, SEEK_CUR, 7}, {-7, SEEK_CUR, 0}, {10, SEEK_SET, 10}, {5, 99, 10},
	};
	for (const Case &c : cases) {
		s.seek(c.offs, c.whence);
		EXPECT_EQ(s.pos(), c.expected) << "seek(" << c.offs << ", " << c.whence << ")";
	}
	s.seek(0, SEEK_END);
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(s.size(), 10u);
}

TEST(MemoryReadStreamDeathTest, SeekOutsideTheBlockAsserts) {
	byte data[10] = {0};
	// The assertion has only an upper bound, yet it catches -1 as well, because the unsigned
	// position wraps to a huge value.
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.seek(-1, SEEK_SET);
	    },
	    "_pos <= _bufSize");
	// Position 10, right behind the last byte, is allowed; 11 is the first that is not.
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.seek(11);
	    },
	    "_pos <= _bufSize");
	// As the offset is subtracted from the size, -1 points to 11, past the end.
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.seek(-1, SEEK_END);
	    },
	    "_pos <= _bufSize");
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.seek(-1, SEEK_CUR);
	    },
	    "_pos <= _bufSize");
}

TEST(SeekableReadStreamDeathTest, ReadLineNeedsABuffer) {
	const byte data[] = {'a', '\n'};
	char buf[4];
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.readLine(nullptr, 4);
	    },
	    "buf && bufSize > 0");
	EXPECT_DEATH(
	    {
		    Common::MemoryReadStream s(data, sizeof(data));
		    s.readLine(buf, 0);
	    },
	    "buf && bufSize > 0");
}

// Line ends over a memory stream: both readers give the same lines.
TEST(SeekableReadStream, LineEndsOverMemory) {
	// A line ends at CR LF, CR, LF or a zero byte, and CR LF counts once: "\r\r\n" is two empty
	// lines, not three. A CR as the very last byte still ends its line although nothing follows
	// it. The input with a zero byte needs its length given, as the string would otherwise stop
	// there.
	struct Case {
		std::string input;
		std::vector<std::string> lines;
	} cases[] = {
	    {"ab\r\ncd\n", {"ab", "cd"}},
	    {"ab\rcd\n", {"ab", "cd"}},
	    {"ab\ncd\r", {"ab", "cd"}},
	    {std::string("ab\0cd\n", 6), {"ab", "cd"}},
	    {"\n\nx\n", {"", "", "x"}},
	    {"\r\r\n", {"", ""}},
	    // A memory stream is at its end right after its last byte, which is dropped.
	    {"ab", {"a"}},
	    {"a", {}},
	    {"", {}},
	    {"ab\nc", {"ab"}},
	};
	for (const Case &c : cases) {
		std::vector<byte> data = bytesOf(c.input);
		Common::MemoryReadStream s1(data.data(), (uint32)data.size());
		EXPECT_EQ(bufferLines(s1, 256), c.lines) << "input of " << c.input.size() << " bytes";
		// The first reader has used up its stream, so the second form gets a fresh one over the
		// same bytes.
		Common::MemoryReadStream s2(data.data(), (uint32)data.size());
		EXPECT_EQ(stringLines(s2), c.lines) << "input of " << c.input.size() << " bytes";
	}
}

TEST(SeekableReadStream, BufferFormCutsLongLines) {
	std::vector<byte> data = bytesOf("abcdef\nxy\n");
	Common::MemoryReadStream s(data.data(), (uint32)data.size());
	// Room for three characters and the terminator.
	char buf[4];
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_STREQ(buf, "abc");
	// d was consumed by the cut; reading goes on at e.
	EXPECT_EQ(s.pos(), 4u);
	// The rest of the cut line comes back as a line of its own, with nothing to tell the caller
	// that it isn't a new one.
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_STREQ(buf, "ef");
	ASSERT_NE(s.readLine(buf, sizeof(buf)), nullptr);
	EXPECT_STREQ(buf, "xy");
	EXPECT_EQ(s.readLine(buf, sizeof(buf)), nullptr);

	// A one-byte buffer stores nothing and still eats a byte per call.
	s.seek(0);
	char one[1];
	ASSERT_NE(s.readLine(one, 1), nullptr);
	EXPECT_STREQ(one, "");
	EXPECT_EQ(s.pos(), 1u);
}

TEST(SeekableReadStream, StringFormReadsLinesOfAnyLength) {
	std::string longLine(300000, 'k');
	// Marks a position, so a chunk that is lost, doubled or moved while the long line is put
	// together makes the comparison fail.
	longLine[1000] = 'X';
	std::string input = longLine + "\r\n" + std::string(256, 'z') + "\nend\n";
	std::vector<byte> data = bytesOf(input);
	Common::MemoryReadStream s(data.data(), (uint32)data.size());
	Common::String line;
	ASSERT_TRUE(s.readLine(line));
	ASSERT_EQ(line.size(), (int)longLine.size());
	EXPECT_EQ(std::string(line.c_str()), longLine);
	// If the LF of the first line end had been left behind, an empty line would appear here
	// instead.
	ASSERT_TRUE(s.readLine(line));
	EXPECT_EQ(std::string(line.c_str()), std::string(256, 'z'));
	ASSERT_TRUE(s.readLine(line));
	EXPECT_EQ(line, "end");
	EXPECT_FALSE(s.readLine(line));
	EXPECT_TRUE(line.isEmpty());
}

TEST(SeekableReadStream, StringFormOnDataWithoutLineEnds) {
	std::vector<byte> data(1 << 20);
	// Gives bytes from 32 to 121, so no CR, LF or zero ever ends the line.
	for (size_t i = 0; i < data.size(); i++)
		data[i] = (byte)(' ' + i % 90);
	Common::MemoryReadStream s(data.data(), (uint32)data.size());
	Common::String line;
	ASSERT_TRUE(s.readLine(line));
	// One short of the data, because the last byte of an unfinished line is dropped.
	EXPECT_EQ(line.size(), (int)data.size() - 1);
	EXPECT_FALSE(s.readLine(line));
}

// Reports an error after a given number of bytes, to drive the readers' error exits.
class FailingStream : public Common::SeekableReadStream {
public:
	// Bytes before position failAfter are delivered normally. The text is copied, so a temporary
	// may be passed.
	FailingStream(const std::string &data, uint32 failAfter) : _data(data), _pos(0), _failAfter(failAfter), _failed(false) {}
	bool hasIoError() const override { return _failed; }
	void clearIoError() override { _failed = false; }
	// Never reports the end, so a reader can stop only at a line end or on an error.
	bool eos() const override { return false; }
	uint32 read(void *data, uint32 size) override {
		uint32 n = 0;
		while (n < size && _pos < _failAfter && _pos < _data.size())
			((byte *)data)[n++] = (byte)_data[_pos++];
		// Any short read counts as an error, whether it hit failAfter or ran out of data.
		if (n < size)
			_failed = true;
		return n;
	}
	uint32 pos() const override { return _pos; }
	uint32 size() const override { return (uint32)_data.size(); }
	// A negative offset with SEEK_CUR works through unsigned wraparound. SEEK_END is ignored.
	void seek(int32 offs, int whence) override {
		if (whence == SEEK_CUR)
			_pos += offs;
		else if (whence == SEEK_SET)
			_pos = offs;
	}

private:
	std::string _data;
	uint32 _pos;
	uint32 _failAfter;
	bool _failed;
};

TEST(SeekableReadStream, ErrorsEndLineReading) {
	char buf[16];
	Common::String line = "old";
	// 0 fails on the very first byte and 3 after "abc". In both cases the incomplete line is
	// discarded, and the string form also clears what line held before.
	for (uint32 failAfter : {0u, 3u}) {
		FailingStream a("abcdef\n", failAfter);
		EXPECT_EQ(a.readLine(buf, sizeof(buf)), nullptr) << failAfter;
		FailingStream b("abcdef\n", failAfter);
		EXPECT_FALSE(b.readLine(line)) << failAfter;
		EXPECT_TRUE(line.isEmpty());
	}
	// The limit lies beyond the data, so the LF is reached before any read comes up short.
	FailingStream ok("abcdef\n", 100);
	EXPECT_TRUE(ok.readLine(line));
	EXPECT_EQ(line, "abcdef");
}

TEST(WriteStream, IntegerWritesAndClipping) {
	byte buf[16];
	memset(buf, 0xEE, sizeof(buf));
	// The stream gets 14 of the 16 bytes; the last two keep 0xEE and show any write beyond its
	// block.
	Common::MemoryWriteStream w(buf, 14);
	w.writeByte(0x11);
	w.writeUint16LE(0x2233);
	w.writeUint16BE(0x4455);
	w.writeUint32LE(0x66778899);
	w.writeUint32BE(0xAABBCCDD);
	// The integers take 13 bytes and the empty string adds none. The "x" goes into the 14th
	// without a terminator and fills the block.
	w.writeString(Common::String());
	w.writeString("x");
	const byte expected[] = {0x11, 0x33, 0x22, 0x44, 0x55, 0x99, 0x88, 0x77, 0x66, 0xAA, 0xBB, 0xCC, 0xDD, 'x', 0xEE, 0xEE};
	EXPECT_EQ(memcmp(buf, expected, sizeof(buf)), 0);
	// Full: nothing more lands, not even past the block.
	w.writeUint32LE(0x01020304);
	EXPECT_EQ(buf[14], 0xEE);

	Common::MemoryWriteStream w2(buf, 10);
	EXPECT_EQ(w2.write("123456", 6), 6u);
	// Only four of the ten bytes fit. They are written, and the count returned is the only sign of
	// the cut, since clipping does not raise an I/O error.
	EXPECT_EQ(w2.write("abcdefghij", 10), 4u);
	EXPECT_EQ(w2.write("z", 1), 0u);
	EXPECT_EQ(memcmp(buf, "123456abcd", 10), 0);
	EXPECT_FALSE(w2.hasIoError());
}

TEST(WriteStream, WrittenIntegersReadBack) {
	// 2 + 2 + 4 + 4 bytes fill the block exactly. A byte order swapped in both reader and writer
	// would pass here; the fixed bytes in the test above rule that out.
	byte buf[12];
	Common::MemoryWriteStream w(buf, sizeof(buf));
	w.writeUint16BE(0xBEEF);
	w.writeUint16LE(0xCAFE);
	w.writeUint32BE(0xDEADBEEF);
	w.writeUint32LE(0x01234567);
	Common::MemoryReadStream r(buf, sizeof(buf));
	EXPECT_EQ(r.readUint16BE(), 0xBEEF);
	EXPECT_EQ(r.readUint16LE(), 0xCAFE);
	EXPECT_EQ(r.readUint32BE(), 0xDEADBEEFu);
	EXPECT_EQ(r.readUint32LE(), 0x01234567u);
}

} // End of anonymous namespace
