// Files over stdio, the default search directories and case-insensitive opening.
#ifndef COMMON_FILE_H
#define COMMON_FILE_H

#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include <cstdio>

namespace Common {

// A seekable read stream and a write stream over one stdio handle. Reading without a
// directory searches the default directories in the order added, then the current
// directory; each place is tried with the name as given, in upper case, in lower case
// and capitalised. Using a closed file is a fatal error.
//
// A File owns its handle and is never copied. One made with new may be shared: each
// further owner calls incRef(), every owner calls decRef() instead of delete.
class File : public SeekableReadStream, public WriteStream {
public:
	enum AccessMode {
		kFileReadMode = 1,
		kFileWriteMode = 2
	};

	File();
	File(const File &) = delete;
	File &operator=(const File &) = delete;
	~File() override;

	bool hasIoError() const override { return _ioFailed; }
	void clearIoError() override { _ioFailed = false; }

	// True only once a read has tried to go past the last byte.
	bool eos() const override { return eof(); }
	// A short read sets the error flag.
	uint32 read(void *data, uint32 size) override;
	uint32 pos() const override;
	// The length in bytes; the position is kept. (uint32)-1 when it cannot be had.
	uint32 size() const override;
	// The C library's whence; a failed seek sets the error flag.
	void seek(int32 offs, int whence = SEEK_SET) override;

	// False (after a level-2 debug line) when no form of the name opens. Writing creates
	// the file under the name as passed, in directory or the current directory.
	virtual bool open(const char *filename, AccessMode mode = kFileReadMode, const char *directory = 0);
	// A failing close (buffered bytes not written) sets the error flag.
	virtual void close();
	// Returns the count written; a short write sets the error flag.
	uint32 write(const void *data, uint32 size) override;
	// A failing flush sets the error flag.
	void flush() override;

	bool isOpen() const { return _handle != nullptr; }
	bool eof() const;
	// The older build's line reader: the next text line in buffer, at most length - 1
	// characters and a NUL; the line end (LF, CR, CR LF or a NUL byte) is read but not
	// stored, and a longer line is left for the next call. Null when buffer is null,
	// length is 0 or the file is at its end. A closed file is a fatal error.
	char *gets(char *buffer, uint32 length);
	// The name given to the last successful open, as passed.
	const char *name() const { return _name.c_str(); }

	void incRef();
	// Deletes the object when the last reference goes.
	void decRef();

	static bool exists(const char *filename, const char *directory = 0);
	static void addDefaultDirectory(const String &directory);
	static void resetDefaultDirectories();

private:
	FILE *_handle;
	bool _ioFailed;
	int _refcount;
	String _name;
};

// Opens directory + "/" + filename (no separator added after ':', '/' or '\\'; an empty
// directory means the current one), trying the file-name part as given, upper case,
// lower case and capitalised. directory must not be null. Null when none opens.
FILE *fopenNoCase(const char *filename, const char *directory, const char *mode);

} // End of namespace Common

#endif
