// Save files: gzip streams in the game's folder, opened by name through the manager.
#ifndef COMMON_SAVEFILE_H
#define COMMON_SAVEFILE_H

#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

namespace Common {

// A save file open for reading.
class InSaveFile : public ReadStream {
public:
	// Moves forward by offset bytes; a failed skip sets the error flag.
	virtual void skip(uint32 offset) = 0;
	// Reads whatever is left of the file and reports whether the file was whole: false when
	// a read failed, or a compressed file's check sum or trailer is wrong or cut short.
	// Readers call it after the last field they need, so damage behind it is not missed.
	virtual bool readToEnd() { return !hasIoError(); }
};

// A save file open for writing. Nothing replaces the slot's previous file until
// finalize() succeeds.
class OutSaveFile : public WriteStream {
public:
	// Completes the file and puts it in place of the old one. False when any write
	// failed or the file could not be completed; the old file then stays as it was.
	// The destructor finalizes a file that nobody finalized (and warns on failure).
	[[nodiscard]] virtual bool finalize() = 0;
};

class SaveFile : public InSaveFile, public OutSaveFile {};

// A save file over one zlib gzip handle. Reading also accepts plain files. Writing goes
// to "<name>.tmp" in the same folder, renamed over "<name>" by finalize().
class GzipSaveFile : public SaveFile {
public:
	// Opens path for reading; null when it cannot be opened.
	static GzipSaveFile *openForReading(const String &path);
	// Opens a temporary file beside path for writing; null when that fails.
	static GzipSaveFile *openForWriting(const String &path);

	~GzipSaveFile() override;

	bool hasIoError() const override { return _ioError; }
	void clearIoError() override { _ioError = false; }

	// True at the end of the data, and after a read error (so read loops end).
	bool eos() const override;
	// Bytes delivered; 0 and the error flag on a damaged or truncated file.
	uint32 read(void *data, uint32 size) override;
	void skip(uint32 offset) override;
	bool readToEnd() override;
	// Bytes written; fewer than asked sets the error flag. Writing 0 bytes is no error.
	uint32 write(const void *data, uint32 size) override;
	bool finalize() override;

private:
	GzipSaveFile(void *fh, int fd, const String &tempPath, const String &finalPath);
	GzipSaveFile(const GzipSaveFile &);
	GzipSaveFile &operator=(const GzipSaveFile &);

	void *_fh; // the gzFile; null once closed
	int _fd;   // writing: the temporary file, kept open to sync it before the rename
	bool _ioError;
	bool _writing;
	bool _finalized;
	bool _finalizedOk;
	bool _readFailed;
	// Check sum and length of what was read, against the gzip trailer at the end.
	uint32 _readCrc;
	uint32 _readLength;
	String _tempPath;
	String _finalPath;
};

class SaveFileManager {
public:
	virtual ~SaveFileManager() {}

	// Null when the name is refused or the file cannot be made. The caller owns the file.
	virtual OutSaveFile *openForSaving(const char *filename) = 0;
	// Null when the name is refused or the file cannot be opened.
	virtual InSaveFile *openForLoading(const char *filename) = 0;
	// Marks num slots; callers try each candidate and treat a failed open as empty.
	virtual void listSavefiles(const char *prefix, bool *marks, int num) = 0;

	// The folder of the running game (the setting "path"); "" when it has none.
	virtual const char *getSavePath() const;
};

// Save files live in getSavePath(); names are plain file names.
class DefaultSaveFileManager : public SaveFileManager {
public:
	OutSaveFile *openForSaving(const char *filename) override;
	InSaveFile *openForLoading(const char *filename) override;
	// Marks every slot as present without looking at the folder.
	void listSavefiles(const char *prefix, bool *marks, int num) override;

	// The longest joined folder and name accepted, in characters.
	enum { kMaxPathLength = 255 };

	// Joins folder and name ("/" between them unless folder is empty). False, with a
	// warning, when the name is empty, ".", "..", holds a "/", or the joined path is
	// longer than kMaxPathLength.
	static bool makeSavePath(const char *folder, const char *filename, String &path);
};

} // End of namespace Common

#endif
