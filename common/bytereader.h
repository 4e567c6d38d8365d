// A bounds-checked reader over bytes it does not own, for untrusted data.
//
// The error is sticky: after the first read that would pass the end every later
// read returns 0 and does not move, so a record is read in straight lines and
// checked once with failed().
#ifndef COMMON_BYTEREADER_H
#define COMMON_BYTEREADER_H

#include "common/types.h"

#include <cstring>

namespace Common {

class ByteReader {
public:
	ByteReader() : _data(nullptr), _size(0), _pos(0), _failed(false) {}
	ByteReader(const void *data, uint32 size) : _data((const byte *)data), _size(data ? size : 0), _pos(0), _failed(false) {}

	uint32 size() const { return _size; }
	uint32 offset() const { return _pos; }
	uint32 remaining() const { return _size - _pos; }
	bool failed() const { return _failed; }
	bool atEnd() const { return _pos >= _size; }
	// The bytes from the current offset on, or null at the end.
	const byte *current() const { return _pos < _size ? _data + _pos : nullptr; }
	const byte *data() const { return _data; }

	// Marks the reader failed unless n more bytes remain; true when they do.
	bool need(uint32 n) {
		if (_failed || n > _size - _pos) {
			_failed = true;
			return false;
		}
		return true;
	}

	byte u8() { return need(1) ? _data[_pos++] : 0; }
	int8 s8() { return (int8)u8(); }
	uint16 u16le() {
		if (!need(2))
			return 0;
		uint16 v = (uint16)(_data[_pos] | (_data[_pos + 1] << 8));
		_pos += 2;
		return v;
	}
	uint16 u16be() {
		if (!need(2))
			return 0;
		uint16 v = (uint16)((_data[_pos] << 8) | _data[_pos + 1]);
		_pos += 2;
		return v;
	}
	uint32 u32le() {
		if (!need(4))
			return 0;
		const byte *b = _data + _pos;
		_pos += 4;
		return (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
	}
	uint32 u32be() {
		if (!need(4))
			return 0;
		const byte *b = _data + _pos;
		_pos += 4;
		return ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | (uint32)b[3];
	}
	int16 s16le() { return (int16)u16le(); }
	int16 s16be() { return (int16)u16be(); }
	int32 s32le() { return (int32)u32le(); }
	int32 s32be() { return (int32)u32be(); }

	// Copies n bytes out; on failure the destination is zero-filled.
	bool bytes(void *dst, uint32 n) {
		if (!need(n)) {
			memset(dst, 0, n);
			return false;
		}
		memcpy(dst, _data + _pos, n);
		_pos += n;
		return true;
	}
	void skip(uint32 n) {
		if (need(n))
			_pos += n;
	}
	// Moves to an absolute offset; past the end fails the reader.
	void seek(uint32 off) {
		if (_failed)
			return;
		if (off > _size)
			_failed = true;
		else
			_pos = off;
	}
	// A sub-view of the next n bytes; its reader cannot pass its end.
	ByteReader take(uint32 n) {
		if (!need(n)) {
			ByteReader r;
			r._failed = true;
			return r;
		}
		ByteReader r(_data + _pos, n);
		_pos += n;
		return r;
	}
	// A view of [off, off + n) of the whole buffer, independent of the position.
	ByteReader sub(uint32 off, uint32 n) const {
		ByteReader r;
		if (off > _size || n > _size - off)
			r._failed = true;
		else
			r = ByteReader(_data + off, n);
		return r;
	}

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos;
	bool _failed;
};

} // End of namespace Common

#endif
