// The game's data files: a one-byte XOR key and a sub-file range over a plain file.
#ifndef SCUMM_FILE_H
#define SCUMM_FILE_H

#include "common/file.h"
#include "common/types.h"

namespace Scumm {

// Every byte the engine reads from its index and resource files passes through one of
// these. Positions, sizes and the end test count inside the sub-file range when one is set.
class BaseScummFile : public Common::File {
public:
	// Writing is never allowed: fatal.
	uint32 write(const void *data, uint32 size) override = 0;

	// Every later read is XORed with this byte (0: none).
	virtual void setXorByte(byte value) = 0;
	// Opens a data file for reading and clears the range.
	virtual bool open(const char *filename) = 0;
	// The plain file's open, without its defaults, so that open(name) is always the one above.
	bool open(const char *filename, AccessMode mode, const char *directory) override {
		return Common::File::open(filename, mode, directory);
	}
	// Selects a file inside the open container; false when it is not there.
	virtual bool openSubFile(const char *filename) = 0;
	// End of the data file, of the range when one is set.
	virtual bool eof() const = 0;
	uint32 pos() const override = 0;
	uint32 size() const override = 0;
};

class ScummFile : public BaseScummFile {
public:
	ScummFile();

	bool hasIoError() const override { return _rangeFailed || Common::File::hasIoError(); }
	void clearIoError() override;
	uint32 read(void *data, uint32 size) override;
	// Outside the range sets the error flag and leaves the position where it was.
	void seek(int32 offs, int whence = SEEK_SET) override;
	uint32 write(const void *data, uint32 size) override;

	void setXorByte(byte value) override { _xorByte = value; }
	bool open(const char *filename) override;
	// Bundle container: a big-endian directory offset and length at 0, then 40-byte
	// entries of offset, length and a 32-byte name. A damaged directory gives false.
	bool openSubFile(const char *filename) override;
	bool eof() const override;
	uint32 pos() const override;
	uint32 size() const override;

	// Makes [start, start + len) of the open file the visible range (must lie in the file).
	void setSubfileRange(uint32 start, uint32 len);
	// The whole file again, from offset 0.
	void resetSubfile();

	byte xorByte() const { return _xorByte; }
	uint32 subFileStart() const { return _subFileStart; }
	uint32 subFileLen() const { return _subFileLen; }

private:
	byte _xorByte;
	uint32 _subFileStart;
	uint32 _subFileLen; // 0: no range
	bool _rangeFailed;  // a read or seek tried to leave the range
};

} // End of namespace Scumm

#endif
