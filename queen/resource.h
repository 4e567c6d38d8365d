// The Queen data file: its version, its entry table and the entries it hands out.
#ifndef QUEEN_RESOURCE_H
#define QUEEN_RESOURCE_H

#include "common/file.h"
#include "common/types.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace Queen {

// A name of more than 4 characters ending in ext (".cut" or ".dog"), any case.
inline bool hasFileExtension(const char *name, const char *ext) {
	const size_t len = strlen(name);
	return len > 4 && !strcasecmp(name + len - 4, ext);
}

// One row of the entry table.
struct ResourceEntry {
	char filename[13]; // upper case, zero-terminated
	uint8 bundle;      // kept, not used
	uint32 offset;     // byte offset in the data file
	uint32 size;       // bytes
};

// Reads the lines of a loaded text file, lines separated by CR LF.
class TextLineReader {
public:
	// Takes over buffer (allocated with new[]).
	TextLineReader(uint8 *buffer, uint32 size);
	~TextLineReader();

	// The next line, zero-terminated; "" once the text is used up.
	char *nextLine();
	// True once every line has been read.
	bool atEnd() const { return _current >= _size; }

private:
	TextLineReader(const TextLineReader &);
	TextLineReader &operator=(const TextLineReader &);

	uint8 *_buffer; // size + 1 bytes: the text and a terminating zero
	uint32 _size;
	uint32 _current;
};

class Resource {
public:
	// Opens "queen.1c" or "queen.1" through the file search path and loads the entry
	// table; ends the program with error() when neither can be used.
	Resource();
	~Resource();

	// A new buffer with the entry's bytes from skipBytes on (new[], or malloc() when
	// useMalloc); *size, when given, receives the entry size minus skipBytes. The entry
	// must exist (callers that may miss a file ask fileExists first).
	uint8 *loadFile(const char *filename, uint32 skipBytes = 0, uint32 *size = nullptr, bool useMalloc = false);

	bool fileExists(const char *filename) const { return resourceEntry(filename) != nullptr; }
	// The first bytes of an entry, at most count of them; 0 when there is no such entry.
	uint32 readFileStart(const char *filename, uint8 *buf, uint32 count);

	// For ".SB" entries: the open data file positioned at the entry, or null when there
	// is none; *size receives the entry size. The resource keeps the file.
	Common::File *giveCompressedSound(const char *filename, uint32 *size);

	// The table row for the name (any case), or null.
	const ResourceEntry *resourceEntry(const char *filename) const;

	// 'E', 'F', 'G', 'H', 'I' or 'S'; 'E' for any other language letter.
	char getLanguage() const;
	uint8 compression() const { return _compression; }
	const char *versionString() const { return _versionString; }
	uint32 entryCount() const { return _resourceEntries; }
	bool isDemo() const;
	bool isInterview() const;

	enum {
		COMPRESSION_NONE = 0,
		COMPRESSION_MP3 = 1,
		COMPRESSION_OGG = 2,
		COMPRESSION_FLAC = 3
	};

	// One compiled-in data version: the size of its "queen.1" and where its table
	// starts in "queen.tbl".
	struct DetectedGameVersion {
		const char *version;
		uint32 tableOffset;
		uint32 dataFileSize;
	};
	// The first row for that size of "queen.1", or null.
	static const DetectedGameVersion *detectGameVersion(uint32 size);

private:
	Resource(const Resource &);
	Resource &operator=(const Resource &);

	void readTableFile(const DetectedGameVersion *gameVersion);
	// Reads the count and the rows from the stream's position; fileName names the stream.
	void readTableEntries(Common::File *file, const char *fileName);
	void checkJASVersion();
	void checkEntryBounds();

	std::unique_ptr<Common::File> _resourceFile;
	uint8 _compression;
	char _versionString[6];
	uint32 _resourceEntries;
	std::unique_ptr<ResourceEntry[]> _resourceTable;
};

} // End of namespace Queen

#endif
