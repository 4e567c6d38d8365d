// Byte streams: the read and write interfaces and the streams over memory blocks.
#ifndef COMMON_STREAM_H
#define COMMON_STREAM_H

#include "common/str.h"
#include "common/types.h"

#include <cstddef>
#include <cstdio>

namespace Common {

// Root of every stream; the error flag is sticky until clearIoError().
class Stream {
public:
	virtual ~Stream() {}

	// True after a read, write or seek of the stream failed.
	virtual bool hasIoError() const { return false; }
	virtual void clearIoError() {}
};

// A sink of bytes. The integer writers are chains of one-byte write() calls.
class WriteStream : virtual public Stream {
public:
	// Returns the number of bytes actually written (fewer when the sink is full).
	virtual uint32 write(const void *data, uint32 size) = 0;
	// Pushes buffered bytes on; nothing to do for unbuffered sinks.
	virtual void flush() {}

	void writeByte(byte value) { write(&value, 1); }
	void writeUint16LE(uint16 value);
	void writeUint16BE(uint16 value);
	void writeUint32LE(uint32 value);
	void writeUint32BE(uint32 value);
	// The bytes of str, no terminator and no line break.
	void writeString(const String &str);
};

// A source of bytes. Each integer reader asks read() for all its bytes at once (and again
// after a short read), or takes them from the stream's memory; past the end of the data
// the missing bytes read as 0.
class ReadStream : virtual public Stream {
public:
	// Where "the end" lies is up to each stream: a memory stream is at its end when the
	// position reaches the size, a file only after a read tried to pass the last byte.
	virtual bool eos() const = 0;
	// Returns the number of bytes delivered, fewer than asked at the end of the data.
	virtual uint32 read(void *data, uint32 size) = 0;

	// Where the stream lets them (a memory stream), the integer readers take their bytes
	// straight from memory; otherwise they go through read().
	byte readByte() {
		if (_directLeft >= 1) {
			_directLeft -= 1;
			return *_direct++;
		}
		return readByteSlow();
	}
	uint16 readUint16LE() {
		if (_directLeft >= 2) {
			const uint16 v = (uint16)(_direct[0] | (_direct[1] << 8));
			takeDirect(2);
			return v;
		}
		return readUint16LESlow();
	}
	uint16 readUint16BE() {
		if (_directLeft >= 2) {
			const uint16 v = (uint16)((_direct[0] << 8) | _direct[1]);
			takeDirect(2);
			return v;
		}
		return readUint16BESlow();
	}
	uint32 readUint32LE() {
		if (_directLeft >= 4) {
			const uint32 v = (uint32)_direct[0] | ((uint32)_direct[1] << 8) | ((uint32)_direct[2] << 16) | ((uint32)_direct[3] << 24);
			takeDirect(4);
			return v;
		}
		return readUint32LESlow();
	}
	uint32 readUint32BE() {
		if (_directLeft >= 4) {
			const uint32 v = ((uint32)_direct[0] << 24) | ((uint32)_direct[1] << 16) | ((uint32)_direct[2] << 8) | (uint32)_direct[3];
			takeDirect(4);
			return v;
		}
		return readUint32BESlow();
	}
	int16 readSint16LE() { return (int16)readUint16LE(); }
	int16 readSint16BE() { return (int16)readUint16BE(); }
	int32 readSint32LE() { return (int32)readUint32LE(); }
	int32 readSint32BE() { return (int32)readUint32BE(); }

protected:
	// The bytes at _direct that the integer readers may take without read(), moving
	// _direct on; a stream that offers them keeps both up to date. None by default.
	const byte *_direct = nullptr;
	uint32 _directLeft = 0;

private:
	void takeDirect(uint32 n) {
		_direct += n;
		_directLeft -= n;
	}
	byte readByteSlow();
	uint16 readUint16LESlow();
	uint16 readUint16BESlow();
	uint32 readUint32LESlow();
	uint32 readUint32BESlow();
};

class SeekableReadStream : public ReadStream {
public:
	virtual uint32 pos() const = 0;
	virtual uint32 size() const = 0;
	// whence is SEEK_SET, SEEK_CUR or SEEK_END; see each stream for SEEK_END's sign.
	virtual void seek(int32 offs, int whence = SEEK_SET) = 0;

	// Reads one line into buf, at most bufSize - 1 bytes and a terminating 0. A line
	// ends at LF, CR LF, a lone CR (the byte after it is read again) or a 0 byte; the
	// end is not stored. A longer line is cut: the next call goes on after the byte
	// that did not fit, which is lost. Null at the end of the data or on an error.
	virtual char *readLine(char *buf, size_t bufSize);

	// The same line reader without a length limit: the whole line goes into line.
	// False (with line empty) where the buffer form returns null.
	bool readLine(String &line);
};

// A seekable stream over a byte block that the caller owns and keeps alive.
class MemoryReadStream : public SeekableReadStream {
public:
	MemoryReadStream(const byte *buf, uint32 len)
	    : _ptrOrig(buf), _bufSize(len), _xorByte(0) {
		_direct = buf;
		_directLeft = len;
	}

	// Every byte read from now on is XORed with value (0: none).
	void setEnc(byte value) {
		_xorByte = value;
		updateDirect();
	}

	bool eos() const override { return pos() == _bufSize; }
	uint32 read(void *data, uint32 size) override;
	uint32 pos() const override { return (uint32)(_direct - _ptrOrig); }
	uint32 size() const override { return _bufSize; }
	// SEEK_END counts offs backwards from the end: seek(2, SEEK_END) on 10 bytes goes
	// to 8. A position outside the block is an assertion failure.
	void seek(int32 offs, int whence = SEEK_SET) override;

private:
	// _direct is the read position; the integer readers may take the rest of the block
	// straight unless the bytes are to be XORed.
	void updateDirect() { _directLeft = _xorByte ? 0 : _bufSize - pos(); }

	const byte *_ptrOrig;
	uint32 _bufSize;
	byte _xorByte;
};

// A write stream into a caller-owned block; bytes that do not fit are dropped.
class MemoryWriteStream : public WriteStream {
public:
	MemoryWriteStream(byte *buf, uint32 len) : _ptr(buf), _ptrOrig(buf), _bufSize(len), _pos(0) {}

	uint32 write(const void *data, uint32 size) override;

private:
	byte *_ptr;
	byte *_ptrOrig;
	uint32 _bufSize;
	uint32 _pos;
};

} // End of namespace Common

#endif
