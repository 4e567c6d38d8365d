// Data files: loose files and STK archive chunks behind small integer handles, and the
// LZSS unpacker of packed chunks.
#include "gob/dataio.h"

#include "common/debug.h"
#include "common/file.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Gob {

// Serves game data by name or by handle, whether it lies in a loose file or inside an open
// archive. Opening an archive loads its directory into a table; a name found there gets a chunk
// handle, which keeps its own position within the one file its archive's chunks share. The read,
// seek and close calls try a handle as a chunk first and as a loose file second. Whole-file
// loading combines these steps and sends packed chunks through the LZSS decoder. All state is
// global, so data_reset must run before the first archive is opened: it sets the markers that mean
// "closed".
char data_gamePath[512];

namespace {

Common::File dataFiles[kMaxDataFiles];

// A null table marks a free archive slot. Archives take the lowest free slot and are closed from
// the highest, so the occupied slots have no gaps and lookups may stop at the first null.
ChunkDesc *dataFileTables[kMaxArchives];
int16 dataFileChunkCounts[kMaxArchives];
int16 dataFileHandles[kMaxArchives];
// These four arrays are indexed by archive * kMaxChunksOpen + slot. A position of -1 means the
// slot is free; otherwise it counts from the start of the chunk, not of the archive.
int32 chunkPos[kMaxArchives * kMaxChunksOpen];
int32 chunkOffset[kMaxArchives * kMaxChunksOpen];
int32 chunkSize[kMaxArchives * kMaxChunksOpen];
// Set while the archive's file position matches this chunk's offset plus position, so that
// consecutive reads need no seek. At most one chunk per archive may have it set.
byte isCurrent[kMaxArchives * kMaxChunksOpen];
// A second result of data_getChunkSize: the stored size of the packed chunk it last measured, or
// -1 after one that is not packed or has a short header.
int32 packedSize = -1;

const int kPieceSize = 16384;

// Handle 62 is 50 + 10 * 1 + 2: archive 1, slot 2. Slots 4 to 9 of each ten are never valid, and a
// freed slot fails the position test.
bool isChunkHandle(int16 handle) {
	if (handle < kChunkHandleBase || handle >= kChunkHandleBase + 10 * kMaxArchives)
		return false;
	const int slot = (handle - kChunkHandleBase) % 10;
	const int archive = (handle - kChunkHandleBase) / 10;
	return slot < kMaxChunksOpen && dataFileTables[archive] && chunkPos[archive * kMaxChunksOpen + slot] != -1;
}

bool isFileHandle(int16 handle) { return handle >= 0 && handle < kMaxDataFiles && dataFiles[handle].isOpen(); }

// The directory entry of a name in the open archives, searched as the chunk lookup does.
const ChunkDesc *findChunk(const char *name, int *archiveOut) {
	for (int archive = 0; archive < kMaxArchives; archive++) {
		if (!dataFileTables[archive])
			return nullptr;
		for (int16 i = 0; i < dataFileChunkCounts[archive]; i++) {
			if (!strcasecmp(name, dataFileTables[archive][i].chunkName)) {
				*archiveOut = archive;
				return &dataFileTables[archive][i];
			}
		}
	}
	return nullptr;
}

// Must run before anything else moves the archive's file position; a chunk still marked current
// would then read from the wrong place.
void uncurrent(int archive) {
	for (int s = 0; s < kMaxChunksOpen; s++)
		isCurrent[archive * kMaxChunksOpen + s] = 0;
}

} // End of anonymous namespace

void data_reset() {
	for (int i = 0; i < kMaxDataFiles; i++)
		if (dataFiles[i].isOpen())
			dataFiles[i].close();
	for (int a = 0; a < kMaxArchives; a++) {
		free(dataFileTables[a]);
		dataFileTables[a] = nullptr;
		dataFileChunkCounts[a] = 0;
		dataFileHandles[a] = -1;
	}
	for (int i = 0; i < kMaxArchives * kMaxChunksOpen; i++) {
		chunkPos[i] = -1;
		chunkOffset[i] = chunkSize[i] = 0;
		isCurrent[i] = 0;
	}
	packedSize = -1;
}

// Checks only the range, so the object returned may be a closed file.
Common::File *file_getHandle(int16 handle) {
	if (handle < 0 || handle >= kMaxDataFiles)
		return nullptr;
	return &dataFiles[handle];
}

// The handle is the index of the first closed entry. Only that entry is tried: a failed open
// returns -1 at once. Any mode other than 1 opens for writing, in data_gamePath when that is set.
int16 file_open(const char *path, int16 mode) {
	for (int16 i = 0; i < kMaxDataFiles; i++) {
		if (dataFiles[i].isOpen())
			continue;
		const Common::File::AccessMode m = mode == 1 ? Common::File::kFileReadMode : Common::File::kFileWriteMode;
		const char *dir = (m == Common::File::kFileWriteMode && data_gamePath[0]) ? data_gamePath : nullptr;
		if (dataFiles[i].open(path, m, dir))
			return i;
		return -1;
	}
	return -1;
}

void data_dataFileOpen(const char *src) {
	char path[128];
	snprintf(path, sizeof(path), "%s", src);
	if (!strchr(path, '.') && strlen(path) + 4 < sizeof(path))
		strcat(path, ".stk");

	int archive = 0;
	while (archive < kMaxArchives && dataFileTables[archive])
		archive++;
	if (archive == kMaxArchives)
		error("data_dataFileOpen: Data file slots are full\n");
	// The archive's file occupies one of the loose-file handles for as long as the archive is
	// open.
	const int16 handle = file_open(path, 1);
	if (handle < 0)
		error("data_dataFileOpen: Can't open %s data file\n", path);
	Common::File &file = dataFiles[handle];
	const uint32 fileSize = file.size();

	byte countBytes[2] = {0, 0};
	file.read(countBytes, 2);
	const uint32 count = countBytes[0] | (countBytes[1] << 8);
	// The directory must lie inside the file before anything is made for it.
	if (fileSize == (uint32)-1 || fileSize < 2 || count > (fileSize - 2) / kStkEntrySize) {
		file.close();
		error("data_dataFileOpen: %s: directory of %u chunks passes the end of the file (%u bytes)", path, count,
		      fileSize);
	}
	debug(7, "DataChunks: %d [for %s]", (int)count, path);
	// The extra byte keeps an empty directory from asking for zero bytes, where malloc may return
	// null and look like a failure.
	byte *dir = (byte *)malloc(count * kStkEntrySize + 1);
	ChunkDesc *table = (ChunkDesc *)calloc(count ? count : 1, sizeof(ChunkDesc));
	if (!dir || !table || file.read(dir, count * kStkEntrySize) != count * kStkEntrySize) {
		free(dir);
		free(table);
		file.close();
		error("data_dataFileOpen: %s: directory cannot be read", path);
	}
	int16 kept = 0;
	for (uint32 i = 0; i < count; i++) {
		const byte *e = dir + i * kStkEntrySize;
		// A refused entry leaves kept unchanged, so the next entry overwrites it and the table has
		// no holes.
		ChunkDesc &c = table[kept];
		memcpy(c.chunkName, e, 13);
		c.chunkName[13] = 0; // a name without its terminator is cut at 13 characters
		// An entry is 13 bytes of name, 4 of size, 4 of offset (both little-endian) and 1 packed
		// flag, 22 in all.
		c.size = e[13] | (e[14] << 8) | (e[15] << 16) | ((uint32)e[16] << 24);
		c.offset = e[17] | (e[18] << 8) | (e[19] << 16) | ((uint32)e[20] << 24);
		c.packed = e[21] ? 1 : 0;
		debug(7, "%d: %s %d", (int)i, c.chunkName, (int)c.size);
		// A chunk outside the file, or too large for the signed positions, is refused.
		if (c.offset > fileSize || c.size > fileSize - c.offset || c.size > 0x7FFFFFFF) {
			warning("data_dataFileOpen: %s: chunk %s (%u bytes at %u) passes the end of the file, ignored", path,
			        c.chunkName, c.size, c.offset);
			continue;
		}
		kept++;
	}
	free(dir);
	dataFileTables[archive] = table;
	dataFileChunkCounts[archive] = kept;
	dataFileHandles[archive] = handle;
	for (int s = 0; s < kMaxChunksOpen; s++) {
		chunkPos[archive * kMaxChunksOpen + s] = -1;
		isCurrent[archive * kMaxChunksOpen + s] = 0;
	}
}

void data_closeDataFile() {
	for (int archive = kMaxArchives - 1; archive >= 0; archive--) {
		if (!dataFileTables[archive])
			continue;
		free(dataFileTables[archive]);
		dataFileTables[archive] = nullptr;
		dataFileChunkCounts[archive] = 0;
		// Chunk handles still held for this archive stop being valid here.
		for (int s = 0; s < kMaxChunksOpen; s++)
			chunkPos[archive * kMaxChunksOpen + s] = -1;
		if (dataFileHandles[archive] >= 0 && dataFiles[dataFileHandles[archive]].isOpen())
			dataFiles[dataFileHandles[archive]].close();
		dataFileHandles[archive] = -1;
		return;
	}
}

// Claims a free slot and starts it at position 0. When several archives hold the name, the lowest
// slot wins, and case is ignored.
int16 data_getChunk(const char *name) {
	for (int archive = 0; archive < kMaxArchives; archive++) {
		if (!dataFileTables[archive])
			return -1;
		int slot = 0;
		while (slot < kMaxChunksOpen && chunkPos[archive * kMaxChunksOpen + slot] != -1)
			slot++;
		if (slot == kMaxChunksOpen)
			return -1;
		for (int16 i = 0; i < dataFileChunkCounts[archive]; i++) {
			const ChunkDesc &c = dataFileTables[archive][i];
			if (strcasecmp(name, c.chunkName))
				continue;
			const int k = archive * kMaxChunksOpen + slot;
			// The file may stand anywhere, so the first read has to seek.
			isCurrent[k] = 0;
			chunkSize[k] = (int32)c.size;
			chunkOffset[k] = (int32)c.offset;
			chunkPos[k] = 0;
			return (int16)(kChunkHandleBase + archive * 10 + slot);
		}
	}
	return -1;
}

// Returns 0 for any handle in the chunk range, even one already freed, and 1 for others, which
// tells data_closeData to try a loose file.
int16 data_freeChunk(int16 handle) {
	if (handle >= kChunkHandleBase && handle < kChunkHandleBase + 10 * kMaxArchives &&
	    (handle - kChunkHandleBase) % 10 < kMaxChunksOpen) {
		const int archive = (handle - kChunkHandleBase) / 10;
		const int slot = (handle - kChunkHandleBase) % 10;
		chunkPos[archive * kMaxChunksOpen + slot] = -1;
		return 0;
	}
	return 1;
}

// Returns -2 when the handle is no open chunk, which data_readData takes as a cue to try a loose
// file; 0 means the end of the chunk or nothing requested.
int16 data_readChunk(int16 handle, byte *buf, int16 size) {
	if (!isChunkHandle(handle))
		return -2;
	const int archive = (handle - kChunkHandleBase) / 10;
	const int k = archive * kMaxChunksOpen + (handle - kChunkHandleBase) % 10;
	Common::File &file = dataFiles[dataFileHandles[archive]];
	if (size <= 0 || chunkPos[k] >= chunkSize[k] || chunkPos[k] < 0)
		return 0;
	if (!isCurrent[k]) {
		uncurrent(archive);
		debug(7, "seek: %ld, %ld", (long)chunkOffset[k], (long)chunkPos[k]);
		file.seek(chunkOffset[k] + chunkPos[k], SEEK_SET);
		isCurrent[k] = 1;
	}
	// Cut to what is left, as the bytes after the chunk belong to something else in the archive.
	int32 n = size;
	if (n > chunkSize[k] - chunkPos[k])
		n = chunkSize[k] - chunkPos[k];
	n = (int32)file.read(buf, (uint32)n);
	// Moves in step with the file position, so the chunk stays current.
	chunkPos[k] += n;
	return (int16)n;
}

// Only from == 1 is relative to the current position; other values count from the chunk's start. A
// position past the end is kept, and reads there give 0 bytes.
int16 data_seekChunk(int16 handle, int32 pos, int16 from) {
	if (!isChunkHandle(handle))
		return -1;
	const int archive = (handle - kChunkHandleBase) / 10;
	const int k = archive * kMaxChunksOpen + (handle - kChunkHandleBase) % 10;
	isCurrent[k] = 0;
	int32 p = from == 1 ? chunkPos[k] + pos : pos;
	if (p < 0)
		p = 0; // a position before the chunk reads as its start
	chunkPos[k] = p;
	return (int16)p;
}

int32 data_getChunkSize(const char *name) {
	int archive = 0;
	const ChunkDesc *c = findChunk(name, &archive);
	if (!c)
		return -1;
	if (!c->packed) {
		packedSize = -1;
		return (int32)c->size;
	}
	// Reading the header moves the shared file position, so chunks being read from this archive
	// must seek again.
	uncurrent(archive);
	Common::File &file = dataFiles[dataFileHandles[archive]];
	file.seek(c->offset, SEEK_SET);
	byte head[4] = {0, 0, 0, 0};
	if (c->size < 4 || file.read(head, 4) != 4) {
		warning("data_getChunkSize: packed chunk %s is shorter than its header", name);
		packedSize = -1;
		return -1;
	}
	packedSize = (int32)c->size;
	// The mask keeps the announced size non-negative, so -1 can only mean failure.
	return (int32)(head[0] | (head[1] << 8) | (head[2] << 16) | ((uint32)head[3] << 24)) & 0x7FFFFFFF;
}

byte *data_getUnpackedData(const char *name) {
	const int32 unpacked = data_getChunkSize(name);
	if (unpacked == -1 || packedSize == -1)
		return nullptr;
	const int32 stored = packedSize;
	// Tested before allocating, so a damaged header cannot demand a huge block: 104 stored bytes
	// allow at most 100 * 9 = 900.
	if (stored < 4 || (uint64)unpacked > (uint64)(stored - 4) * kLzssMaxRatio) {
		warning("data_getUnpackedData: %s: %d bytes cannot unpack from %d", name, unpacked, stored);
		return nullptr;
	}
	const int16 handle = data_getChunk(name);
	if (handle < 0)
		return nullptr;
	byte *result = (byte *)malloc(unpacked ? unpacked : 1);
	byte *packed = (byte *)malloc(stored);
	if (!result || !packed) {
		free(result);
		free(packed);
		data_freeChunk(handle);
		return nullptr;
	}
	const int32 got = data_readPieces(handle, packed, stored);
	data_freeChunk(handle);
	if (got != stored || unpackData(packed, (uint32)stored, result, (uint32)unpacked) < 0) {
		warning("data_getUnpackedData: packed chunk %s is damaged", name);
		free(packed);
		free(result);
		return nullptr;
	}
	free(packed);
	return result;
}

int16 data_openData(const char *name, int16 mode) {
	if (mode != 1)
		return file_open(name, mode);
	const int16 handle = data_getChunk(name);
	if (handle >= 0)
		return handle;
	return file_open(name, mode);
}

int16 data_readData(int16 handle, byte *buf, int16 size) {
	const int16 res = data_readChunk(handle, buf, size);
	if (res >= 0)
		return res;
	if (!isFileHandle(handle) || size <= 0)
		return 0;
	return (int16)dataFiles[handle].read(buf, (uint32)size);
}

// Handle reads take an int16 size, so larger amounts are split: 40000 bytes are read as 16384,
// 16384 and 7232. A short total means the data ended or a read failed.
int32 data_readPieces(int16 handle, byte *buf, int32 size, int16 pieceSize) {
	int32 got = 0;
	while (got < size) {
		const int16 piece = (int16)(size - got > pieceSize ? pieceSize : size - got);
		const int16 n = data_readData(handle, buf + got, piece);
		if (n <= 0)
			break;
		got += n;
	}
	return got;
}

void data_seekData(int16 handle, int32 pos, int16 from) {
	// The chunk position comes back cut to int16, so 65535 looks like -1; the handle is therefore
	// tested as well.
	if (data_seekChunk(handle, pos, from) != -1 || isChunkHandle(handle))
		return;
	if (!isFileHandle(handle))
		return;
	dataFiles[handle].seek(pos, from);
}

void data_closeData(int16 handle) {
	if (data_freeChunk(handle) == 0)
		return;
	if (isFileHandle(handle))
		dataFiles[handle].close();
}

int32 data_getDataSize(const char *name) {
	const int32 chunk = data_getChunkSize(name);
	if (chunk >= 0)
		return chunk;
	Common::File file;
	if (file.open(name, Common::File::kFileReadMode)) {
		const uint32 size = file.size();
		file.close();
		// Also rejects the size 0xFFFFFFFF, which data_dataFileOpen treats as a failure.
		if (size <= 0x7FFFFFFF)
			return (int32)size;
	}
	error("data_getDataSize: Can't find data(%s)", name);
}

// The caller must free the block. sizeOut is left untouched when null is returned.
byte *data_getData(const char *name, int32 *sizeOut) {
	int archive = 0;
	const ChunkDesc *chunk = findChunk(name, &archive);
	if (chunk && chunk->packed) {
		// A packed chunk that cannot be unpacked is not read as stored bytes.
		byte *data = data_getUnpackedData(name);
		if (data && sizeOut)
			*sizeOut = data_getChunkSize(name);
		return data;
	}
	const int32 size = data_getDataSize(name);
	byte *block = (byte *)malloc(size ? size : 1);
	if (!block)
		return nullptr;
	const int16 handle = data_openData(name, 1);
	if (handle < 0) {
		free(block);
		return nullptr;
	}
	const int32 got = data_readPieces(handle, block, size);
	data_closeData(handle);
	if (got < size)
		memset(block + got, 0, size - got); // a file that shrank reads as zeros
	if (sizeOut)
		*sizeOut = size;
	return block;
}

int32 unpackedSize(const byte *src, uint32 srcSize) {
	if (!src || srcSize < 4)
		return -1;
	const uint32 u = src[0] | (src[1] << 8) | (src[2] << 16) | ((uint32)src[3] << 24);
	if ((uint64)u > (uint64)(srcSize - 4) * kLzssMaxRatio || u > 0x7FFFFFFF)
		return -1;
	return (int32)u;
}

// On -1 after decoding has begun, dest may already hold part of the output.
int32 unpackData(const byte *src, uint32 srcSize, byte *dest, uint32 destSize) {
	const int32 total = unpackedSize(src, srcSize);
	if (total < 0 || (uint32)total > destSize)
		return -1;
	if (total == 0)
		return 0;
	byte window[kLzssWindow];
	// The starting window is part of the format, since references may reach bytes not yet written:
	// 4078 spaces, then 18 zeros, with writing starting at 4078.
	memset(window, 0x20, kLzssWindow - 18);
	memset(window + kLzssWindow - 18, 0, 18);
	uint32 writePos = kLzssWindow - 18;
	const byte *in = src + 4;
	const byte *end = src + srcSize;
	byte *out = dest;
	byte *outEnd = dest + total;
	uint32 flags = 0;
	while (out < outEnd) {
		flags >>= 1;
		// The 0xFF00 set on loading acts as a counter: bit 8 stays set through seven shifts and
		// clears on the eighth, when a new flag byte is due. Flags are used from the lowest bit; 1
		// is a literal, 0 a reference.
		if (!(flags & 0x100)) {
			if (in >= end)
				return -1;
			flags = *in++ | 0xFF00;
		}
		if (flags & 1) {
			if (in >= end)
				return -1;
			const byte b = *in++;
			*out++ = b;
			window[writePos] = b;
			writePos = (writePos + 1) & (kLzssWindow - 1);
		} else {
			if (end - in < 2)
				return -1;
			const uint32 b0 = in[0], b1 = in[1];
			in += 2;
			// The offset is an absolute window position, not a distance back. Bytes 0x34 0x52 give
			// offset 0x534 and length 2 + 3 = 5.
			uint32 offset = b0 | ((b1 & 0xF0) << 4);
			uint32 length = (b1 & 0x0F) + 3;
			// The last reference may run past the announced size; the excess is dropped.
			if (length > (uint32)(outEnd - out))
				length = (uint32)(outEnd - out);
			// Must copy byte by byte, because a reference may overlap its own output: an offset
			// one behind writePos repeats the last byte.
			for (uint32 i = 0; i < length; i++) {
				const byte b = window[(offset + i) & (kLzssWindow - 1)];
				*out++ = b;
				window[writePos] = b;
				writePos = (writePos + 1) & (kLzssWindow - 1);
			}
		}
	}
	return total;
}

} // End of namespace Gob
