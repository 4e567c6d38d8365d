// Integer readers and writers, the line reader and the memory streams.
#include "common/stream.h"

#include <cassert>
#include <cstring>
#include <string>

namespace Common {

void WriteStream::writeUint16LE(uint16 value) {
	writeByte((byte)(value & 0xFF));
	writeByte((byte)(value >> 8));
}

void WriteStream::writeUint16BE(uint16 value) {
	writeByte((byte)(value >> 8));
	writeByte((byte)(value & 0xFF));
}

void WriteStream::writeUint32LE(uint32 value) {
	writeByte((byte)(value & 0xFF));
	writeByte((byte)((value >> 8) & 0xFF));
	writeByte((byte)((value >> 16) & 0xFF));
	writeByte((byte)(value >> 24));
}

void WriteStream::writeUint32BE(uint32 value) {
	writeByte((byte)(value >> 24));
	writeByte((byte)((value >> 16) & 0xFF));
	writeByte((byte)((value >> 8) & 0xFF));
	writeByte((byte)(value & 0xFF));
}

void WriteStream::writeString(const String &str) {
	write(str.c_str(), (uint32)str.size());
}

byte ReadStream::readByteSlow() {
	byte b = 0;
	read(&b, 1);
	return b;
}

namespace {

// n bytes in one read where the stream delivers them; the missing ones stay 0. A short
// read is asked again for the rest, as a byte-by-byte chain would.
inline void readInto(ReadStream &s, byte *b, uint32 n) {
	uint32 got = s.read(b, n);
	while (got < n) {
		const uint32 more = s.read(b + got, n - got);
		if (more == 0)
			break;
		got += more;
	}
}

} // End of anonymous namespace

uint16 ReadStream::readUint16LESlow() {
	byte b[2] = {0, 0};
	readInto(*this, b, 2);
	return (uint16)(b[0] | (b[1] << 8));
}

uint16 ReadStream::readUint16BESlow() {
	byte b[2] = {0, 0};
	readInto(*this, b, 2);
	return (uint16)((b[0] << 8) | b[1]);
}

uint32 ReadStream::readUint32LESlow() {
	byte b[4] = {0, 0, 0, 0};
	readInto(*this, b, 4);
	return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
}

uint32 ReadStream::readUint32BESlow() {
	byte b[4] = {0, 0, 0, 0};
	readInto(*this, b, 4);
	return ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | (uint32)b[3];
}

namespace {

// Both line readers share this loop so that their line ends and end-of-data rules
// cannot drift apart. Sink: bool full() const, void put(char).
template<class Sink>
bool readLineInto(SeekableReadStream &s, Sink &sink) {
	if (s.eos())
		return false;
	byte c = 0;
	s.read(&c, 1);
	// A memory stream is at its end right after its last byte, so that byte never
	// starts a line of its own; a file still has to fail a read first.
	if (s.eos() || s.hasIoError())
		return false;

	while (!s.eos() && !sink.full()) {
		if (s.hasIoError())
			return false;
		if (c == '\n' || c == 0)
			break;
		if (c == '\r') {
			byte c2 = 0;
			s.read(&c2, 1);
			if (c2 != '\n' && !s.eos())
				s.seek(-1, SEEK_CUR);
			break;
		}
		sink.put((char)c);
		c = 0;
		s.read(&c, 1);
	}
	return true;
}

struct BufferSink {
	char *buf;
	size_t bufSize;
	size_t n;
	bool full() const { return n + 1 >= bufSize; }
	void put(char c) { buf[n++] = c; }
};

struct StringSink {
	// Grows by doubling: String grows by a fixed step, which is quadratic for huge lines.
	std::string text;
	bool full() const { return false; }
	void put(char c) { text.push_back(c); }
};

} // End of anonymous namespace

char *SeekableReadStream::readLine(char *buf, size_t bufSize) {
	assert(buf && bufSize > 0);
	BufferSink sink = {buf, bufSize, 0};
	if (!readLineInto(*this, sink))
		return nullptr;
	buf[sink.n] = 0;
	return buf;
}

bool SeekableReadStream::readLine(String &line) {
	line.clear();
	StringSink sink;
	if (!readLineInto(*this, sink))
		return false;
	// No 0 byte can be in the text: it ends a line.
	if (!sink.text.empty())
		line = String(sink.text.data(), (int)sink.text.size());
	return true;
}

uint32 MemoryReadStream::read(void *data, uint32 size) {
	const uint32 pos = this->pos();
	uint32 n = size;
	if (n > _bufSize - pos)
		n = _bufSize - pos;
	if (n == 0)
		return 0;
	byte *out = (byte *)data;
	memcpy(out, _direct, n);
	if (_xorByte != 0) {
		for (uint32 i = 0; i < n; i++)
			out[i] ^= _xorByte;
	}
	_direct += n;
	updateDirect();
	return n;
}

void MemoryReadStream::seek(int32 offs, int whence) {
	const uint32 pos = this->pos();
	assert(pos <= _bufSize);
	// The position is worked out in unsigned arithmetic: a negative result wraps to a
	// huge value and fails the check below before any pointer moves.
	uint32 newPos = pos;
	switch (whence) {
	case SEEK_END:
		newPos = _bufSize - (uint32)offs;
		break;
	case SEEK_SET:
		newPos = (uint32)offs;
		break;
	case SEEK_CUR:
		newPos = pos + (uint32)offs;
		break;
	default:
		break;
	}
	{
		// The check keeps the name its failure message has always had.
		const uint32 _pos = newPos;
		assert(_pos <= _bufSize);
	}
	_direct = _ptrOrig + newPos;
	updateDirect();
}

uint32 MemoryWriteStream::write(const void *data, uint32 size) {
	uint32 n = size;
	if (n > _bufSize - _pos)
		n = _bufSize - _pos;
	if (n == 0)
		return 0;
	memcpy(_ptr, data, n);
	_pos += n;
	_ptr = _ptrOrig + _pos;
	return n;
}

} // End of namespace Common
