// Readers of the chunk trees of the SMUSH formats: a 4-byte type, a big-endian 4-byte size,
// then the data, whose numbers are little-endian. Read from a file or from memory.
#ifndef SCUMM_SMUSH_CHUNK_H
#define SCUMM_SMUSH_CHUNK_H

#include "common/str.h"
#include "common/types.h"

namespace Scumm {

class ScummFile;

class Chunk {
public:
	enum SeekDirection { seekStart = 0, seekEnd = 1, seekCurrent = 2 };

	virtual ~Chunk() {}
	virtual uint32 getType() const = 0;
	// Data bytes; the 8 header bytes are not counted.
	virtual uint32 getSize() const = 0;
	// The sub-chunk at the current position, owned by the caller; the position moves past
	// it. A sub-chunk whose header or data would pass this chunk's end is fatal.
	virtual Chunk *subBlock() = 0;
	// File readers: moves the shared file back to this reader's position.
	virtual void reseek() = 0;
	virtual bool eos() const = 0;
	virtual uint32 tell() const = 0;
	// Only the position moves; outside [0, size] is fatal. Returns true.
	virtual bool seek(int32 delta, int direction = seekCurrent) = 0;
	// count > 0 bytes, all within the data, else fatal.
	virtual bool read(void *buffer, uint32 count) = 0;
	virtual int8 getChar() = 0;
	virtual uint8 getByte() = 0;
	virtual int16 getShort() = 0;
	virtual uint16 getWord() = 0;
	virtual uint32 getDword() = 0;
};

// The position logic every reader shares.
class BaseChunk : public Chunk {
public:
	uint32 getType() const override { return _type; }
	uint32 getSize() const override { return _size; }
	bool eos() const override { return _curPos >= _size; }
	uint32 tell() const override { return _curPos; }
	bool seek(int32 delta, int direction = seekCurrent) override;

protected:
	BaseChunk() : _type(0), _size(0), _curPos(0) {}
	// The sub-chunk header at the position: checks that it and its data lie inside.
	void checkSubBlock(uint32 subSize) const;

	uint32 _type;
	uint32 _size;
	uint32 _curPos;
};

class FileChunk : public BaseChunk {
public:
	// Opens the game data file name (fatal when missing) and reads the chunk at offset,
	// which must lie wholly in the file.
	FileChunk(const Common::String &name, int32 offset = 0);
	// A chunk of a file another reader owns; used by subBlock.
	FileChunk(ScummFile *file, int32 offset);
	~FileChunk() override;

	Chunk *subBlock() override;
	void reseek() override;
	bool read(void *buffer, uint32 count) override;
	int8 getChar() override;
	uint8 getByte() override;
	int16 getShort() override;
	uint16 getWord() override;
	uint32 getDword() override;

private:
	FileChunk(const FileChunk &);
	FileChunk &operator=(const FileChunk &);
	void readHeader(int32 offset);

	ScummFile *_data;
	bool _deleteData;
	uint32 _offset; // file offset of the first data byte
};

class MemoryChunk : public BaseChunk {
public:
	// data must hold the 8 header bytes and the size that they give; not owned.
	explicit MemoryChunk(byte *data);

	Chunk *subBlock() override;
	void reseek() override {}
	bool read(void *buffer, uint32 count) override;
	int8 getChar() override;
	uint8 getByte() override;
	int16 getShort() override;
	uint16 getWord() override;
	uint32 getDword() override;

private:
	byte *_data;
};

// The four characters of a chunk type in a static buffer that each call overwrites.
const char *chunkTypeName(uint32 type);

} // End of namespace Scumm

#endif
