// The data disk: the dinner table "sky.dnr", the data file "sky.dsk" and the file caches.
#ifndef SKY_DISK_H
#define SKY_DISK_H

#include "common/file.h"
#include "common/str.h"
#include "common/types.h"
#include "sky/rnc_deco.h"

#include <vector>

namespace Sky {

class Disk {
public:
	enum { kMaxCachedFiles = 60 };

	// Reads the dinner table and opens the data file; fatal errors when either is missing or
	// the table is short.
	explicit Disk(const Common::String &gameDataPath);
	// Frees every cached file and closes both files.
	~Disk();

	// A malloc'd block the caller frees, unpacked when packed; null when the number is not
	// in the dinner table. Its size is lastLoadSize() (the block may be a little longer).
	byte *loadFile(uint16 fileNr);
	// The same, for the script interpreter's modules.
	byte *loadScriptFile(uint16 fileNr) { return loadFile(fileNr); }
	uint32 lastLoadSize() const { return _lastLoadSize; }

	bool hasFile(uint16 fileNr) const { return findEntry(fileNr) != nullptr; }
	// The game version from the table's entry count; 0 for a count that names none.
	uint32 findGameVersion() const { return _gameVersion; }
	uint32 entryCount() const { return _entryCount; }
	// File number of dinner-table entry i (i < entryCount()).
	uint16 entryFileNr(uint32 i) const;

	// Cache lists. list points at words of a compact; listLen is how many words may be
	// read there; a list that reaches listLen ends as if a 0 followed.
	// Appends the list to the build list and loads the cache to match it.
	void fnCacheChip(const uint16 *list, uint32 listLen);
	// Replaces the build list with the list (null: no change); loads nothing.
	void fnCacheFast(const uint16 *list, uint32 listLen);
	// Frees cached files the build list does not name, loads the ones it adds.
	void fnCacheFiles();
	// Loads one file into its item slot and keeps it in the cache list.
	void fnMiniLoad(uint16 fileNr);
	// Frees every file of the cache list.
	void fnFlushBuffers();
	// The cache list of a restored game (kMaxCachedFiles numbers, 0-terminated when shorter).
	void reloadFileList(const uint32 *list);
	// kMaxCachedFiles numbers, 0-terminated when shorter: what a save game stores.
	const uint32 *loadedFilesList() const { return _loadedFiles; }

private:
	Disk(const Disk &);
	Disk &operator=(const Disk &);

	const byte *findEntry(uint16 fileNr) const;
	// Where an entry's data starts in the data file.
	uint32 entryPosition(const byte *entry) const;
	// Loads a file into item slot fileNr & 0x7FF; false when it cannot be loaded there.
	bool loadIntoItem(uint16 fileNr);
	void computeGameVersion();

	uint32 _lastLoadSize;
	uint32 _entryCount;
	std::vector<byte> _dinnerTable; // _entryCount entries of 8 bytes
	Common::File _dataFile;
	Common::File _dnrFile;
	RncUnpacker _rncDecoder;
	uint16 _pendingFiles[kMaxCachedFiles];
	uint32 _loadedFiles[kMaxCachedFiles];
	uint32 _gameVersion;
};

} // End of namespace Sky

#endif
