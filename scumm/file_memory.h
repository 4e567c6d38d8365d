// A data file generated in memory (from a cartridge or disk images), read through the file key.
#ifndef SCUMM_FILE_MEMORY_H
#define SCUMM_FILE_MEMORY_H

#include "common/debug.h"
#include "common/types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

class GeneratedFile {
public:
	GeneratedFile() {}
	~GeneratedFile() { drop(); }
	GeneratedFile(const GeneratedFile &) = delete;
	GeneratedFile &operator=(const GeneratedFile &) = delete;

	// Takes the buffer (allocated with malloc).
	void replace(byte *data, uint32 size) {
		drop();
		_data = data;
		_size = size;
	}
	void drop() {
		free(_data);
		_data = nullptr;
		_size = _pos = 0;
		_failed = false;
	}
	bool empty() const { return !_data; }
	uint32 read(void *out, uint32 count) {
		const uint32 n = count > _size - _pos ? _size - _pos : count;
		byte *dst = (byte *)out;
		for (uint32 i = 0; i < n; i++)
			dst[i] = _data[_pos + i] ^ _xorByte;
		_pos += n;
		if (n < count)
			_failed = true;
		return n;
	}
	// A position outside the file sets the error flag and keeps the old one.
	void seek(int32 offs, int whence) {
		int64 target = whence == SEEK_CUR ? (int64)_pos + offs : whence == SEEK_END ? (int64)_size + offs : offs;
		if (target < 0 || target > (int64)_size) {
			_failed = true;
			return;
		}
		_pos = (uint32)target;
	}
	bool eof() const { return _pos >= _size; }
	uint32 pos() const { return _pos; }
	uint32 size() const { return _size; }
	void setXorByte(byte value) { _xorByte = value; }
	bool failed() const { return _failed; }
	void clearFailed() { _failed = false; }

private:
	byte *_data = nullptr;
	uint32 _size = 0;
	uint32 _pos = 0;
	byte _xorByte = 0;
	bool _failed = false;
};

// A malloc'd copy of the bytes, as GeneratedFile::replace takes them.
template<class Bytes>
byte *copyOut(const Bytes &bytes) {
	byte *p = (byte *)malloc(bytes.size() ? bytes.size() : 1);
	if (!p)
		error("Out of memory while allocating %d", (int)bytes.size());
	if (bytes.size())
		memcpy(p, bytes.data(), bytes.size());
	return p;
}

// The key every generated file is stored under; the engine's reads remove it again.
const byte kGeneratedFileKey = 0xFF;

// The room number of an LFL name: the two characters before its last dot; -1 when absent.
inline int lflNumber(const char *name) {
	const char *dot = strrchr(name, '.');
	if (!dot || dot - name < 2 || dot[-2] < '0' || dot[-2] > '9' || dot[-1] < '0' || dot[-1] > '9')
		return -1;
	return (dot[-2] - '0') * 10 + (dot[-1] - '0');
}

} // End of namespace Scumm

#endif
