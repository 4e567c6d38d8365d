// Kyrandia data files: PAK archives and the loose-file-first lookup over them.
#ifndef KYRA_RESOURCE_H
#define KYRA_RESOURCE_H

#include "common/list.h"
#include "common/str.h"
#include "common/types.h"

namespace Kyra {

class KyraEngine;

// One member of an archive's directory.
struct PakChunk {
	Common::String _name;
	uint32 _start; // offset of the data from the archive's start
	uint32 _size;
};

// A PAK archive: the directory is read once, a member's bytes on demand (the file is
// opened again for every read, so only the directory stays in memory).
//
// Layout (little-endian): a 32-bit offset of the first member's data, then pairs of a
// NUL-terminated name and the 32-bit offset of the next member's data (0: up to the
// archive's end). An empty name, an offset of 0 or one equal to the archive size ends
// the directory.
class PAKFile {
public:
	explicit PAKFile(const Common::String &file);
	~PAKFile();

	// The directory was read.
	bool isOpen() const { return _open; }
	// A new malloc'd buffer with the member's data (empty, not null, for a member of
	// size 0); null when the name is not listed, the archive no longer opens or reads short.
	uint8 *getFile(const char *file);
	// 0 when the name is not listed.
	uint32 getFileSize(const char *file);
	// getFile, but null without reopening the archive when the member is empty or absent.
	uint8 *getNonEmptyFile(const char *file);

	const Common::List<PakChunk *> &chunks() const { return _files; }
	const Common::String &filename() const { return _filename; }

private:
	PAKFile(const PAKFile &);
	PAKFile &operator=(const PAKFile &);

	const PakChunk *findChunk(const char *file) const;
	void readDirectory(const uint8 *buf, uint32 bufSize, uint32 fileSize, bool &needMore);

	bool _open;
	Common::String _filename;
	Common::List<PakChunk *> _files;
};

struct PakFileEntry {
	PAKFile *_file; // owned
	char _filename[32 + 1]; // the name as given, cut to 32 bytes
};

// Every data file is read by name through fileData: a loose file first, then the open
// archives in opening order.
class Resource {
public:
	// Opens the edition's archive list (none for the demo).
	explicit Resource(KyraEngine *engine);
	~Resource();

	// Adds an archive unless one of that name is open; an archive that does not open is
	// kept empty under its name. Always true.
	bool loadPakFile(const Common::String &filename);
	// Closes the first archive of that name (ignoring case); nothing when none is open.
	void unloadPakFile(const Common::String &filename);
	bool isInPakList(const Common::String &filename) const;

	// A new malloc'd buffer with the whole file, *size its length; null when the file is
	// found nowhere, is empty or reads short.
	uint8 *fileData(const char *file, uint32 *size);

	const Common::List<PakFileEntry> &pakFiles() const { return _pakfiles; }

	// The archive lists of the two editions.
	static const char *const kFloppyPakFiles[];
	static const int kFloppyPakFilesCount;
	static const char *const kCDPakFiles[];
	static const int kCDPakFilesCount;

private:
	Resource(const Resource &);
	Resource &operator=(const Resource &);

	KyraEngine *_engine;
	Common::List<PakFileEntry> _pakfiles;
};

} // End of namespace Kyra

#endif
