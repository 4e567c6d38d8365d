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

byte ReadStream::readByte() {
	byte b = 0;
	read(&b, 1);
	return b;
}

uint16 ReadStream::readUint16LE() {
	uint16 a = readByte();
	uint16 b = readByte();
	return (uint16)(a | (b << 8));
}

uint16 ReadStream::readUint16BE() {
	uint16 a = readByte();
	uint16 b = readByte();
	return (uint16)((a << 8) | b);
}

uint32 ReadStream::readUint32LE() {
	uint32 b0 = readByte();
	uint32 b1 = readByte();
	uint32 b2 = readByte();
	uint32 b3 = readByte();
	return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

uint32 ReadStream::readUint32BE() {
	uint32 b0 = readByte();
	uint32 b1 = readByte();
	uint32 b2 = readByte();
	uint32 b3 = readByte();
	return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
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
	uint32 n = size;
	if (n > _bufSize - _pos)
		n = _bufSize - _pos;
	if (n == 0)
		return 0;
	byte *out = (byte *)data;
	memcpy(out, _ptr, n);
	if (_xorByte != 0) {
		for (uint32 i = 0; i < n; i++)
			out[i] ^= _xorByte;
	}
	_ptr += n;
	_pos += n;
	return n;
}

void MemoryReadStream::seek(int32 offs, int whence) {
	assert(_pos <= _bufSize);
	// The position is worked out in unsigned arithmetic: a negative result wraps to a
	// huge value and fails the check below before any pointer moves.
	uint32 newPos = _pos;
	switch (whence) {
	case SEEK_END:
		newPos = _bufSize - (uint32)offs;
		break;
	case SEEK_SET:
		newPos = (uint32)offs;
		break;
	case SEEK_CUR:
		newPos = _pos + (uint32)offs;
		break;
	default:
		break;
	}
	_pos = newPos;
	assert(_pos <= _bufSize);
	_ptr = _ptrOrig + _pos;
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
