// The game's data files: a one-byte XOR key and a sub-file range over a plain file.
#include "scumm/file.h"

#include "common/debug.h"

#include <cassert>
#include <cstring>
#include <strings.h>

namespace Scumm {

ScummFile::ScummFile() : _xorByte(0), _subFileStart(0), _subFileLen(0), _rangeFailed(false) {
}

void ScummFile::clearIoError() {
	_rangeFailed = false;
	Common::File::clearIoError();
}

bool ScummFile::open(const char *filename) {
	if (!Common::File::open(filename))
		return false;
	// A range left from the file opened before would otherwise shift every position in the new
	// one. The XOR byte is kept.
	resetSubfile();
	return true;
}

void ScummFile::setSubfileRange(uint32 start, uint32 len) {
	uint64 fileSize = Common::File::size();
	assert(start <= fileSize);
	// Added in 64 bits, since a 32-bit sum could wrap round and pass the test.
	assert((uint64)start + len <= fileSize);
	_subFileStart = start;
	_subFileLen = len;
	seek(0, SEEK_SET);
}

void ScummFile::resetSubfile() {
	// Cleared before the seek, which then goes to the start of the whole file.
	_subFileStart = 0;
	_subFileLen = 0;
	seek(0, SEEK_SET);
}

uint32 ScummFile::write(const void *, uint32) {
	error("ScummFile does not support writing!");
}

bool ScummFile::eof() const {
	return _subFileLen ? pos() >= _subFileLen : Common::File::eof();
}

uint32 ScummFile::pos() const {
	return Common::File::pos() - _subFileStart;
}

uint32 ScummFile::size() const {
	return _subFileLen ? _subFileLen : Common::File::size();
}

void ScummFile::seek(int32 offs, int whence) {
	if (!_subFileLen) {
		Common::File::seek(offs, whence);
		return;
	}
	// Offsets come from the game's index: a target outside the range is bad data.
	int64 target;
	if (whence == SEEK_SET)
		target = (int64)_subFileStart + offs;
	else if (whence == SEEK_CUR)
		target = (int64)Common::File::pos() + offs;
	else
		target = (int64)_subFileStart + _subFileLen + offs;
	// The end itself is allowed: with start 100 and length 50, offset 50 moves to 150, but 51
	// fails.
	if (target < _subFileStart || target > (int64)_subFileStart + _subFileLen) {
		_rangeFailed = true;
		return;
	}
	Common::File::seek((int32)target, SEEK_SET);
}

uint32 ScummFile::read(void *data, uint32 count) {
	if (_subFileLen) {
		uint32 curPos = pos();
		if (curPos > _subFileLen) {
			_rangeFailed = true;
			return 0;
		}
		// With 10 bytes left, a request for 20 returns 10 and sets the error flag. The test above
		// keeps the subtraction from wrapping.
		if (count > _subFileLen - curPos) {
			count = _subFileLen - curPos;
			_rangeFailed = true;
		}
	}
	uint32 got = Common::File::read(data, count);
	if (_xorByte) {
		byte *p = (byte *)data;
		// Only the bytes really read are changed; the rest of the buffer is left alone.
		for (uint32 i = 0; i < got; i++)
			p[i] ^= _xorByte;
	}
	return got;
}

bool ScummFile::openSubFile(const char *filename) {
	assert(isOpen());
	// The directory is read without a key, so a caller that needs one must set it after this call.
	setXorByte(0);
	resetSubfile();
	clearIoError();

	uint64 fileSize = Common::File::size();
	uint32 dirOffset = readUint32BE();
	uint32 dirLength = readUint32BE();
	if (hasIoError() || (uint64)dirOffset + dirLength > fileSize || dirLength % 40 != 0)
		return false;

	for (uint32 i = 0; i < dirLength / 40; i++) {
		seek(dirOffset + 40 * i, SEEK_SET);
		uint32 fileOffset = readUint32BE();
		uint32 fileLength = readUint32BE();
		char name[33];
		read(name, 32);
		name[32] = 0;
		// One bad entry ahead of the wanted name rejects the container; entries after a match are
		// not looked at.
		if (hasIoError() || !name[0] || (uint64)fileOffset + fileLength > fileSize) {
			clearIoError();
			return false;
		}
		// Upper and lower case count as equal.
		if (!strcasecmp(name, filename)) {
			setSubfileRange(fileOffset, fileLength);
			return true;
		}
	}
	return false;
}

} // End of namespace Scumm
