// Bundle archives: directories read once into a shared cache, entries read block by block.
#include "scumm/imuse_digi/dimuse_bndmgr.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/imuse_digi/dimuse_codecs.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

namespace Scumm {

namespace {

const uint32 kTagLB23 = 0x4C423233;
const uint32 kTagCOMP = 0x434F4D50;

// Bundle headers, directories and block tables store their numbers most significant byte first, so
// the bytes are joined by hand to give the same value on every host. The bytes 4C 42 32 33 become
// 0x4C423233, which is kTagLB23.
uint32 be32(const byte *p) {
	return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3];
}

} // End of anonymous namespace

// Keeps up to four bundle directories in memory, so that several BundleMgr readers of one archive
// parse it once. A slot counts as taken as soon as its bundleTable is set. Its tables stay
// allocated until the cache is destroyed, and readers only borrow them, so the cache must outlive
// its readers.
BundleDirCache::BundleDirCache(ScummEngine *vm) : _vm(vm) {
}

BundleDirCache::~BundleDirCache() {
	for (Slot &s : _slots) {
		free(s.bundleTable);
		free(s.indexTable);
	}
}

// Without an engine the name is opened directly as a path; closing first lets the same ScummFile
// be used again.
bool BundleDirCache::openFile(ScummFile &file, const char *name) {
	if (_vm)
		return _vm->openFile(file, name, false);
	file.close();
	return file.open(name);
}

// Returns the slot holding the directory of filename, reading it on the first request. A file that
// can't be opened, or a fifth bundle, is fatal, while a damaged header or directory gives -1. A
// slot is written only after the whole directory has been read, so a failed read leaves it free.
int BundleDirCache::matchFile(const char *filename) {
	int freeSlot = -1;
	for (int i = 0; i < 4; i++) {
		if (!_slots[i].bundleTable) {
			if (freeSlot == -1)
				freeSlot = i;
		} else if (!strcasecmp(filename, _slots[i].fileName.c_str())) {
			return i;
		}
	}

	ScummFile file;
	if (!openFile(file, filename))
		error("BundleDirCache::matchFile() Can't open bundle file: %s", filename);
	if (freeSlot == -1)
		error("BundleDirCache::matchFileFile() Can't find free slot for file bundle dir cache");

	const uint32 fileSize = file.size();
	byte header[12];
	if (fileSize < 12 || file.read(header, 12) != 12) {
		warning("BundleDirCache::matchFile() bundle file %s: header truncated (%u bytes)", filename, fileSize);
		return -1;
	}
	const bool compressed = be32(header) == kTagLB23;
	const uint32 dirOffset = be32(header + 4);
	const uint32 numFiles = be32(header + 8);
	// A record is the name followed by a 4-byte offset and a 4-byte size: 24 + 8 bytes in a
	// compressed bundle, 12 + 8 otherwise.
	const uint32 record = compressed ? 32 : 20;
	// Dividing the room left, rather than multiplying the count, keeps a huge numFiles from
	// wrapping around. With 1000 bytes in the file, a directory at 900 and 20-byte records, at
	// most 5 entries pass.
	if (numFiles == 0 || dirOffset > fileSize || numFiles > (fileSize - dirOffset) / record) {
		warning("BundleDirCache::matchFile() bundle file %s: directory of %u entries at %u passes the file's end (%u bytes)",
		        filename, numFiles, dirOffset, fileSize);
		return -1;
	}
	std::vector<byte> dir(numFiles * record);
	file.seek(dirOffset, SEEK_SET);
	if (file.read(dir.data(), (uint32)dir.size()) != dir.size()) {
		warning("BundleDirCache::matchFile() bundle file %s: directory unreadable", filename);
		return -1;
	}

	Slot &slot = _slots[freeSlot];
	slot.bundleTable = (AudioTable *)calloc(numFiles, sizeof(AudioTable));
	slot.indexTable = (IndexNode *)calloc(numFiles, sizeof(IndexNode));
	if (!slot.bundleTable || !slot.indexTable)
		error("BundleDirCache::matchFile() out of memory for %u entries of %s", numFiles, filename);
	slot.fileName = filename;
	slot.numFiles = (int32)numFiles;
	slot.compressedBun = compressed;

	Common::ByteReader r(dir.data(), (uint32)dir.size());
	for (uint32 i = 0; i < numFiles; i++) {
		AudioTable &e = slot.bundleTable[i];
		if (compressed) {
			r.bytes(e.filename, 24);
			e.filename[23] = 0; // a name without its zero ends at the field
		} else {
			// 8 bytes of name and 4 of extension, zero-padded: "name.ext".
			char raw[12];
			r.bytes(raw, 12);
			// Zero bytes are skipped, so "TALK" padded to 8 and "IMX" padded to 4 give "TALK.IMX".
			// The longest result is 13 characters and its zero, well within the 24-byte field.
			int len = 0;
			for (int j = 0; j < 8; j++) {
				if (raw[j])
					e.filename[len++] = raw[j];
			}
			e.filename[len++] = '.';
			for (int j = 8; j < 12; j++) {
				if (raw[j])
					e.filename[len++] = raw[j];
			}
			e.filename[len] = 0;
		}
		const uint32 offset = r.u32be();
		const uint32 size = r.u32be();
		// An entry that the directory places past the file is cut to what the file holds.
		e.offset = (int32)MIN<uint32>(offset, fileSize);
		// Uses the offset already cut above, so the subtraction can't go below zero. In a
		// 1000-byte file, offset 900 with size 200 keeps 100 bytes, and offset 1200 becomes 1000
		// with size 0.
		e.size = (int32)MIN<uint32>(size, fileSize - (uint32)e.offset);
		memcpy(slot.indexTable[i].filename, e.filename, 24);
		slot.indexTable[i].index = (int32)i;
	}
	// The order must be that of strcasecmp, because BundleMgr::findIndex searches this table by
	// halves with the same comparison. bundleTable keeps the directory order, and index leads back
	// to it.
	std::sort(slot.indexTable, slot.indexTable + numFiles, [](const IndexNode &a, const IndexNode &b) {
		return strcasecmp(a.filename, b.filename) < 0;
	});
	return freeSlot;
}

BundleMgr::BundleMgr(BundleDirCache *cache)
    : _cache(cache), _bundleTable(nullptr), _indexTable(nullptr), _compTable(nullptr), _numFiles(0), _numCompItems(0),
      _curSample(-1), _compTableLoaded(false), _compInput(nullptr), _outputSize(0), _lastBlock(-1) {
	memset(_compOutput, 0, sizeof(_compOutput));
}

BundleMgr::~BundleMgr() {
	close();
	_file.close();
}

// If a file is already open this returns at once and leaves compressed untouched, so close() must
// come before switching to another bundle.
bool BundleMgr::open(const char *filename, bool &compressed, bool errorFlag) {
	if (_file.isOpen())
		return true;
	if (!_cache->openFile(_file, filename)) {
		if (errorFlag)
			error("BundleMgr::open() Can't open bundle file: %s", filename);
		warning("BundleMgr::open() Can't open bundle file: %s", filename);
		return false;
	}
	const int slot = _cache->matchFile(filename);
	if (slot < 0) {
		_file.close();
		return false;
	}
	compressed = _cache->isCompressed(slot);
	_numFiles = _cache->getNumFiles(slot);
	_bundleTable = _cache->getTable(slot);
	_indexTable = _cache->getIndexTable(slot);
	// The block state belongs to the previous file; a kept _lastBlock could pass off its decoded
	// bytes as a block of this one.
	_compTableLoaded = false;
	_outputSize = 0;
	_lastBlock = -1;
	return true;
}

void BundleMgr::close() {
	if (_file.isOpen())
		_file.close();
	// These two tables belong to the cache and are only forgotten here, unlike _compTable and
	// _compInput, which are freed.
	_bundleTable = nullptr;
	_indexTable = nullptr;
	_numFiles = 0;
	_numCompItems = 0;
	_compTableLoaded = false;
	_lastBlock = -1;
	_outputSize = 0;
	// Unbinds the reader from its entry, so that the next decompression may choose another.
	_curSample = -1;
	free(_compTable);
	_compTable = nullptr;
	free(_compInput);
	_compInput = nullptr;
}

// Returns the entry's position in _bundleTable, not in the sorted table, or -1. Case is ignored;
// among names equal in that sense, whichever the search meets first is returned.
int32 BundleMgr::findIndex(const char *name) const {
	if (!_indexTable || !name)
		return -1;
	int32 lo = 0, hi = _numFiles - 1;
	while (lo <= hi) {
		const int32 mid = lo + (hi - lo) / 2;
		const int cmp = strcasecmp(name, _indexTable[mid].filename);
		if (cmp == 0)
			return _indexTable[mid].index;
		if (cmp < 0)
			hi = mid - 1;
		else
			lo = mid + 1;
	}
	return -1;
}

// Hands out the reader's own file, placed at the start of the entry. The caller must not delete
// it, and later reads through this object move its position.
ScummFile *BundleMgr::getFile(const char *filename, int32 &offset, int32 &size) {
	const int32 index = findIndex(filename);
	if (index < 0)
		return nullptr;
	offset = _bundleTable[index].offset;
	size = _bundleTable[index].size;
	_file.seek(offset, SEEK_SET);
	return &_file;
}

// Reads the block table of one compressed entry: a 16-byte header with tag and block count, then
// 16 bytes per block. Any damage is fatal.
bool BundleMgr::loadCompTable(int32 index) {
	const BundleDirCache::AudioTable &entry = _bundleTable[index];
	byte header[16];
	_file.seek(entry.offset, SEEK_SET);
	// An entry under 16 bytes leaves the header zeroed and fails the tag test, so entry.size - 16
	// below is never negative.
	uint32 got = entry.size >= 16 ? _file.read(header, 16) : 0;
	if (got != 16)
		memset(header, 0, sizeof(header));
	const uint32 tag = be32(header);
	if (tag != kTagCOMP)
		error("BundleMgr::loadCompTable() Compressed sound %d invalid (%s)", index, tagToString(tag));
	const uint32 count = be32(header + 4);
	if (count == 0 || count > (uint32)(entry.size - 16) / 16)
		error("BundleMgr::loadCompTable() Compressed sound %d invalid (%s): %u blocks in %d bytes", index,
		      tagToString(tag), count, entry.size);

	std::vector<byte> rows(count * 16);
	if (_file.read(rows.data(), (uint32)rows.size()) != rows.size())
		error("BundleMgr::loadCompTable() Compressed sound %d invalid (%s): block table unreadable", index, tagToString(tag));
	free(_compTable);
	_compTable = (CompTable *)malloc(count * sizeof(CompTable));
	if (!_compTable)
		error("BundleMgr::loadCompTable() out of memory for %u blocks", count);
	int32 maxSize = 0;
	Common::ByteReader r(rows.data(), (uint32)rows.size());
	for (uint32 i = 0; i < count; i++) {
		CompTable &row = _compTable[i];
		const uint32 offset = r.u32be();
		const uint32 size = r.u32be();
		row.codec = r.s32be();
		r.u32be();
		// Block offsets count from the start of the entry, not of the bundle, so each block is
		// checked against the entry's size.
		if (offset > (uint32)entry.size || size > (uint32)entry.size - offset)
			error("BundleMgr::loadCompTable() Compressed sound %d invalid (%s): block %u at %u of %u bytes passes the entry's %d",
			      index, tagToString(tag), i, offset, size, entry.size);
		row.offset = (int32)offset;
		row.size = (int32)size;
		maxSize = MAX(maxSize, row.size);
	}
	_numCompItems = (int32)count;
	free(_compInput);
	// One buffer serves all blocks, so it fits the largest; the extra byte takes the zero written
	// after the packed data.
	_compInput = (byte *)malloc(maxSize + 1);
	if (!_compInput)
		error("BundleMgr::loadCompTable() out of memory for a block of %d bytes", maxSize);
	return true;
}

// Decodes the blocks that cover the requested range and returns the number of bytes copied, which
// may be less than size near the end. On success the caller owns *compFinal and must release it
// with free(); when 0 is returned it is null.
int32 BundleMgr::decompressSampleByIndex(int32 index, int32 offset, int32 size, byte **compFinal, int headerSize, bool headerOutside) {
	*compFinal = nullptr;
	if (index < 0 || index >= _numFiles) {
		warning("BundleMgr::decompressSampleByIndex() entry %d is not in the bundle (%d entries)", index, _numFiles);
		return 0;
	}
	if (!_file.isOpen())
		error("BundleMgr::decompressSampleByIndex() File is not open!");
	// The first entry asked for binds the reader until close(), since the block table and the
	// decoded block are kept for one entry only.
	if (_curSample == -1)
		_curSample = index;
	if (_curSample != index) {
		warning("BundleMgr::decompressSampleByIndex() entry %d asked of the reader of entry %d", index, _curSample);
		return 0;
	}
	if (!_compTableLoaded) {
		_compTableLoaded = loadCompTable(index);
		if (!_compTableLoaded)
			return 0;
	}
	if (offset < 0 || size <= 0 || headerSize < 0)
		return 0;

	// Each block but a short one unpacks to 8192 bytes. Offset 8000, size 1000 and no header cover
	// blocks 0 and 1: skip is 8000, block 0 gives 192 bytes and block 1 the other 808. The sum is
	// 64-bit so that it can't overflow.
	const int64 start = (int64)offset + headerSize;
	int64 first = start / 8192;
	int64 last = (start + size - 1) / 8192;
	if (last >= _numCompItems)
		last = _numCompItems - 1;
	if (first > last)
		return 0; // the read starts past the last block

	// Held so that a fatal codec error mid-read (a return in the fuzz harness) frees it.
	std::unique_ptr<byte, void (*)(void *)> holder((byte *)malloc((size_t)(last - first + 1) * 8192), free);
	byte *result = holder.get();
	if (!result)
		error("BundleMgr::decompressSampleByIndex() out of memory for %d bytes", size);
	int32 skip = (int32)(start % 8192);
	int32 wanted = size;
	int32 copied = 0;
	const BundleDirCache::AudioTable &entry = _bundleTable[index];
	for (int32 i = (int32)first; i <= (int32)last; i++) {
		// Consecutive small reads often fall in the same block, so the last one decoded stays in
		// _compOutput and isn't unpacked again.
		if (i != _lastBlock) {
			const CompTable &row = _compTable[i];
			_compInput[row.size] = 0;
			_file.seek(entry.offset + row.offset, SEEK_SET);
			const uint32 got = _file.read(_compInput, row.size);
			if (got != (uint32)row.size)
				memset(_compInput + got, 0, row.size - got);
			_outputSize = BundleCodecs::decompressCodec(row.codec, _compInput, _compOutput, row.size);
			if (_outputSize > 8192)
				error("_outputSize: %d", _outputSize);
			_lastBlock = i;
		}
		int32 n = _outputSize;
		if (headerOutside)
			n -= skip;
		else if (headerSize != 0 && skip >= headerSize)
			n -= skip;
		if (n + skip > 8192)
			n = 8192 - skip;
		// A short block gives only what it decoded, never stale bytes of an earlier one.
		n = MIN(n, _outputSize - skip);
		// Happens when skip lies beyond the end of a short block: skip 6000 in a block of 5000
		// bytes gives -1000, and nothing is copied from it.
		if (n < 0)
			n = 0;
		if (n > wanted)
			n = wanted;
		memcpy(result + copied, _compOutput + skip, n);
		copied += n;
		wanted -= n;
		if (wanted == 0)
			break;
		// Only the first block is entered partway; the following ones are read from their start.
		skip = 0;
	}
	if (copied == 0)
		return 0;
	*compFinal = holder.release();
	return copied;
}

int32 BundleMgr::decompressSampleByName(const char *name, int32 offset, int32 size, byte **compFinal, bool headerOutside) {
	*compFinal = nullptr;
	if (!_file.isOpen())
		error("BundleMgr::decompressSampleByName() File is not open!");
	const int32 index = findIndex(name);
	if (index < 0) {
		debug(2, "BundleMgr::decompressSampleByName() Failed finding voice %s", name);
		return 0;
	}
	return decompressSampleByIndex(index, offset, size, compFinal, 0, headerOutside);
}

// Continues with the entry bound by an earlier call. Before any such call _curSample is -1, which
// ends in a warning and 0.
int32 BundleMgr::decompressCurrentSample(int32 offset, int32 size, byte **compFinal, int headerSize, bool headerOutside) {
	return decompressSampleByIndex(_curSample, offset, size, compFinal, headerSize, headerOutside);
}

} // End of namespace Scumm
