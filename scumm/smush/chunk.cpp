// SMUSH chunk readers over game data files and memory.
#include "scumm/smush/chunk.h"

#include "common/debug.h"
#include "common/endian.h"
#include "scumm/file.h"
#include "scumm/scumm.h"

#include <cstring>

namespace Scumm {

// Walks nested chunks through readers that each keep their own position and hand out sub-chunks as
// new readers. File readers of one tree share a single ScummFile and read wherever it stands,
// while seek and subBlock advance only the reader's own position. So after a seek, or after
// another reader has used the file, reseek must come before the next read. Memory readers index
// the caller's buffer directly and need no such step. Requests outside a chunk's data end in
// error().
const char *chunkTypeName(uint32 type) {
	static char name[5];
	name[0] = (char)(type >> 24);
	name[1] = (char)(type >> 16);
	name[2] = (char)(type >> 8);
	name[3] = (char)type;
	name[4] = 0;
	return name;
}

bool BaseChunk::seek(int32 delta, int direction) {
	switch (direction) {
	case seekStart:
		if (delta < 0)
			error("invalid seek request");
		_curPos = (uint32)delta;
		break;
	case seekEnd:
		if (delta > 0 || (uint32)-(int64)delta > _size)
			error("invalid seek request");
		_curPos = (uint32)((int64)_size + delta);
		break;
	// The addition is modulo 2^32, so a negative delta moves back: 100 with -20 gives 80, while
	// -101 wraps to a huge position that the check below refuses. It also restores subBlock's
	// advances of 2 GB or more, which arrive here as negative numbers.
	case seekCurrent:
		_curPos += (uint32)delta;
		break;
	default:
		break;
	}
	if (_curPos > _size)
		error("invalid seek request : %d > %d (delta == %d)", (int)_curPos, (int)_size, (int)delta);
	return true;
}

// Counted in 64 bits: a size near 4 GB must not wrap the parent's advance back into
// its own data, which would loop a frame forever.
void BaseChunk::checkSubBlock(uint32 subSize) const {
	const uint64 end = (uint64)_curPos + 8 + subSize;
	if (end > _size)
		error("invalid seek request : %llu > %d (sub-chunk of %u bytes at %d)", (unsigned long long)end,
		      (int)_size, subSize, (int)_curPos);
}

// ---- file readers ----

FileChunk::FileChunk(const Common::String &name, int32 offset) : _data(nullptr), _deleteData(true), _offset(0) {
	_data = new ScummFile();
	if (!g_currentScummEngine || !g_currentScummEngine->openFile(*_data, name.c_str(), false))
		error("FileChunk: Unable to open file %s", name.c_str());
	if (offset < 0 || (uint64)offset + 8 > _data->size())
		error("FileChunk: %s has no chunk at offset %d", name.c_str(), (int)offset);
	readHeader(offset);
	// Only a chunk opened by name is measured against the file; a sub-chunk is measured against
	// its parent in subBlock.
	if ((uint64)_offset + _size > _data->size())
		error("FileChunk: chunk %s of %u bytes at %d passes the end of %s (%u bytes)", chunkTypeName(_type),
		      _size, (int)offset, name.c_str(), _data->size());
}

FileChunk::FileChunk(ScummFile *file, int32 offset) : _data(file), _deleteData(false), _offset(0) {
	readHeader(offset);
}

FileChunk::~FileChunk() {
	if (_deleteData)
		delete _data;
}

// Leaves the file on the first data byte, offset + 8, so a new reader can read at once without
// reseek.
void FileChunk::readHeader(int32 offset) {
	_data->seek(offset, SEEK_SET);
	byte header[8];
	if (_data->read(header, 8) != 8)
		error("FileChunk: chunk header at %d cut short", (int)offset);
	_type = READ_BE_UINT32(header);
	_size = READ_BE_UINT32(header + 4);
	_offset = _data->pos();
	_curPos = 0;
}

Chunk *FileChunk::subBlock() {
	if ((uint64)_curPos + 8 > _size)
		error("invalid seek request : %d > %d (sub-chunk header at %d)", (int)_curPos + 8, (int)_size,
		      (int)_curPos);
	// The new reader seeks to an absolute offset, so this works wherever the shared file stands,
	// but leaves the file at the sub-chunk's data. With _offset 8, _curPos 0 and a sub-chunk of
	// 100 bytes, the file ends at 16 and this reader's position at 108. The sub-chunk borrows the
	// file, so the reader that opened it must outlive it.
	FileChunk *sub = new FileChunk(_data, (int32)(_offset + _curPos));
	const uint32 subSize = sub->getSize();
	// The same condition makes checkSubBlock fatal, so the new reader is released before that
	// call.
	if ((uint64)_curPos + 8 + subSize > _size)
		delete sub;
	checkSubBlock(subSize);
	seek(subSize + 8, seekCurrent);
	return sub;
}

void FileChunk::reseek() {
	_data->seek((int32)(_offset + _curPos), SEEK_SET);
}

// The bounds check uses _curPos but the bytes come from the file's own position; the two agree
// only if nothing else moved the file since the last reseek or read.
bool FileChunk::read(void *buffer, uint32 count) {
	if (count == 0 || (uint64)_curPos + count > _size)
		error("invalid buffer read request");
	if (_data->read(buffer, count) != count)
		error("invalid buffer read request");
	_curPos += count;
	return true;
}

int8 FileChunk::getChar() {
	return (int8)getByte();
}

uint8 FileChunk::getByte() {
	if ((uint64)_curPos + 1 > _size)
		error("invalid byte read request");
	byte b;
	if (_data->read(&b, 1) != 1)
		error("invalid byte read request");
	_curPos++;
	return b;
}

int16 FileChunk::getShort() {
	return (int16)getWord();
}

uint16 FileChunk::getWord() {
	if ((uint64)_curPos + 2 > _size)
		error("invalid word read request");
	byte b[2];
	if (_data->read(b, 2) != 2)
		error("invalid word read request");
	_curPos += 2;
	return READ_LE_UINT16(b);
}

uint32 FileChunk::getDword() {
	if ((uint64)_curPos + 4 > _size)
		error("invalid dword read request");
	byte b[4];
	if (_data->read(b, 4) != 4)
		error("invalid dword read request");
	_curPos += 4;
	return READ_LE_UINT32(b);
}

// ---- memory readers ----

MemoryChunk::MemoryChunk(byte *data) : _data(nullptr) {
	if (data == nullptr)
		error("Chunk() called with NULL pointer");
	_type = READ_BE_UINT32(data);
	_size = READ_BE_UINT32(data + 4);
	_data = data + 8;
	_curPos = 0;
}

Chunk *MemoryChunk::subBlock() {
	if ((uint64)_curPos + 8 > _size)
		error("invalid seek request : %d > %d (sub-chunk header at %d)", (int)_curPos + 8, (int)_size,
		      (int)_curPos);
	// The size is checked straight from the header bytes, before a reader exists. That reader
	// points into the same memory without copying, so the buffer must outlive it.
	checkSubBlock(READ_BE_UINT32(_data + _curPos + 4));
	MemoryChunk *sub = new MemoryChunk(_data + _curPos);
	seek(sub->getSize() + 8, seekCurrent);
	return sub;
}

bool MemoryChunk::read(void *buffer, uint32 count) {
	if (count == 0 || (uint64)_curPos + count > _size)
		error("invalid buffer read request");
	memcpy(buffer, _data + _curPos, count);
	_curPos += count;
	return true;
}

int8 MemoryChunk::getChar() {
	if (_curPos >= _size)
		error("invalid char read request");
	return (int8)_data[_curPos++];
}

uint8 MemoryChunk::getByte() {
	if (_curPos >= _size)
		error("invalid byte read request");
	return _data[_curPos++];
}

int16 MemoryChunk::getShort() {
	// seek and the reads keep _curPos at or below _size, so this subtraction can't wrap.
	if (_size - _curPos < 2)
		error("invalid int16 read request");
	return (int16)getWord();
}

uint16 MemoryChunk::getWord() {
	if (_size - _curPos < 2)
		error("invalid word read request");
	const uint16 v = (uint16)(_data[_curPos] | (_data[_curPos + 1] << 8));
	_curPos += 2;
	return v;
}

uint32 MemoryChunk::getDword() {
	if (_size - _curPos < 4)
		error("invalid dword read request");
	const uint32 v = (uint32)_data[_curPos] | ((uint32)_data[_curPos + 1] << 8) | ((uint32)_data[_curPos + 2] << 16) |
	                 ((uint32)_data[_curPos + 3] << 24);
	_curPos += 4;
	return v;
}

} // End of namespace Scumm
