// Bundle archives: a shared cache of their directories and a reader of one entry's blocks.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_BNDMGR_H
#define SCUMM_IMUSE_DIGI_DIMUSE_BNDMGR_H

#include "common/str.h"
#include "common/types.h"
#include "scumm/file.h"

namespace Scumm {

class ScummEngine;

// The directories of up to four bundle files, each read once and shared by every reader.
class BundleDirCache {
public:
	// One directory record: the entry's name, its start in the file and its length (both cut
	// to the file when the directory says more).
	struct AudioTable {
		char filename[24];
		int32 offset;
		int32 size;
	};
	// The directory sorted by name, ignoring case.
	struct IndexNode {
		char filename[24];
		int32 index;
	};

	// Files open through the engine's data-file opener; without an engine, by the search path.
	explicit BundleDirCache(ScummEngine *vm);
	~BundleDirCache();

	// The slot 0..3 holding the file's directory, read on first use; -1 (after a warning) when
	// the directory is damaged. A missing file and a fifth file are fatal.
	int matchFile(const char *filename);
	AudioTable *getTable(int slot) { return _slots[slot].bundleTable; }
	int32 getNumFiles(int slot) const { return _slots[slot].numFiles; }
	IndexNode *getIndexTable(int slot) { return _slots[slot].indexTable; }
	bool isCompressed(int slot) const { return _slots[slot].compressedBun; }

	// Opens a data file of the game by name.
	bool openFile(ScummFile &file, const char *name);

private:
	BundleDirCache(const BundleDirCache &);
	BundleDirCache &operator=(const BundleDirCache &);

	struct Slot {
		Common::String fileName;
		AudioTable *bundleTable = nullptr;
		int32 numFiles = 0;
		bool compressedBun = false;
		IndexNode *indexTable = nullptr;
	};
	ScummEngine *_vm;
	Slot _slots[4];
};

// Reads one entry of one bundle: its block table and its blocks, the last one kept decoded.
class BundleMgr {
public:
	explicit BundleMgr(BundleDirCache *cache);
	~BundleMgr();

	// True when the bundle is open (already open: true, nothing changes). A missing file is
	// fatal with errorFlag, else a warning; a damaged directory gives false.
	bool open(const char *filename, bool &compressed, bool errorFlag);
	void close();
	bool isOpen() const { return _file.isOpen(); }

	// The open file at the named entry's start with its offset and size; null when the name
	// is not there (offset and size untouched).
	ScummFile *getFile(const char *filename, int32 &offset, int32 &size);

	// size bytes of the entry's data from offset (+ headerSize) in a new buffer *compFinal that
	// the caller frees; returns the bytes placed (0, and no buffer, when none can be).
	int32 decompressSampleByIndex(int32 index, int32 offset, int32 size, byte **compFinal, int headerSize, bool headerOutside);
	// As above for the named entry, with a header size of 0; 0 when the name is not there.
	int32 decompressSampleByName(const char *name, int32 offset, int32 size, byte **compFinal, bool headerOutside);
	int32 decompressCurrentSample(int32 offset, int32 size, byte **compFinal, int headerSize, bool headerOutside);

	// The entry's index by name, ignoring case; -1 for none.
	int32 findIndex(const char *name) const;
	int32 getNumFiles() const { return _numFiles; }

private:
	BundleMgr(const BundleMgr &);
	BundleMgr &operator=(const BundleMgr &);

	struct CompTable {
		int32 offset;
		int32 size;
		int32 codec;
	};

	bool loadCompTable(int32 index);

	BundleDirCache *_cache;
	BundleDirCache::AudioTable *_bundleTable;
	BundleDirCache::IndexNode *_indexTable;
	CompTable *_compTable;
	int32 _numFiles;
	int32 _numCompItems;
	int32 _curSample;
	ScummFile _file;
	bool _compTableLoaded;
	byte _compOutput[8192];
	byte *_compInput;
	int32 _outputSize;
	int32 _lastBlock;
};

} // End of namespace Scumm

#endif
