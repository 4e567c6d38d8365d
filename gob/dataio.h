// Data files: loose files and STK archive chunks behind small integer handles, and the
// LZSS unpacker of packed chunks.
#ifndef GOB_DATAIO_H
#define GOB_DATAIO_H

#include "common/types.h"

namespace Common {
class File;
}

namespace Gob {

enum {
	kMaxDataFiles = 30,    // loose-file handles 0-29
	kMaxArchives = 3,
	kMaxChunksOpen = 4,    // per archive
	kChunkHandleBase = 50, // 50 + 10 x archive + slot
	kStkEntrySize = 22,
	kLzssWindow = 4096,
	// A reference of 2 bytes gives at most 18, so no honest stream grows beyond 9 times
	// its size.
	kLzssMaxRatio = 9
};

struct ChunkDesc {
	char chunkName[16]; // at most 12 characters
	uint32 size;        // stored size
	uint32 offset;      // from the start of the archive
	byte packed;
};

// The game folder, where data files are written (empty: the current folder).
extern char data_gamePath[512];

// Closes every file and archive and forgets them; a new engine starts here.
void data_reset();

// Opens an STK archive into the next free slot (".stk" added to a name without a dot).
// Fatal when all slots are used, the file cannot be opened or its directory is damaged.
void data_dataFileOpen(const char *name);
// Closes the archive in the highest occupied slot; nothing when none is open.
void data_closeDataFile();

// Mode 1: a chunk first, then a loose file; other modes a loose file. -1 on failure.
int16 data_openData(const char *name, int16 mode = 1);
int16 data_readData(int16 handle, byte *buf, int16 size);
// Reads up to size bytes in pieces of pieceSize; the count read.
int32 data_readPieces(int16 handle, byte *buf, int32 size, int16 pieceSize = 16384);
void data_seekData(int16 handle, int32 pos, int16 from);
void data_closeData(int16 handle);
// The unpacked size of a chunk, else the loose file's size; fatal when neither exists.
int32 data_getDataSize(const char *name);
// The whole contents (unpacked) in a new malloc block; null when it cannot be had. size
// (when given) receives the block's size.
byte *data_getData(const char *name, int32 *size = nullptr);

int16 data_getChunk(const char *name);
int16 data_freeChunk(int16 handle);
int16 data_readChunk(int16 handle, byte *buf, int16 size);
int16 data_seekChunk(int16 handle, int32 pos, int16 from);
int32 data_getChunkSize(const char *name);
byte *data_getUnpackedData(const char *name);

// Unpacks srcSize bytes of packed data (LE32 size U, then the stream) into dest, which
// holds destSize bytes. U, or -1 when U does not fit dest, passes 9 times the stream's
// size or the stream ends before U bytes.
int32 unpackData(const byte *src, uint32 srcSize, byte *dest, uint32 destSize);
// The size U a packed block announces, or -1 when it cannot be honest (too short, or
// over 9 times its stream).
int32 unpackedSize(const byte *src, uint32 srcSize);

Common::File *file_getHandle(int16 handle);
int16 file_open(const char *path, int16 mode);

} // End of namespace Gob

#endif
