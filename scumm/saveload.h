// Save-game files of the SCUMM engine: the leading header and the information block, as the
// save and load choosers and the debugger read them.
#ifndef SCUMM_SAVELOAD_H
#define SCUMM_SAVELOAD_H

#include "common/types.h"

namespace Scumm {

// The first 44 bytes of a save file, in the machine's byte order (little-endian here).
struct SaveGameHeader {
	uint32 type;    // "TQRL" as four ASCII bytes
	uint32 size;    // 0
	uint32 version; // format version, 7 to 62; files of the other byte order hold it swapped
	char name[32];  // the save's name, zero-terminated
};

enum {
	kSaveGameHeaderSize = 44,
	kMinSavegameVersion = 7,
	// Thumbnail and information blocks appear from these versions.
	kFirstThumbnailVersion = 52,
	kFirstInfoVersion = 56,
	kInfoBlockSize = 26,
	// A thumbnail block's header; the pixels follow.
	kThumbnailHeaderSize = 14,
	// A thumbnail the reader accepts at most: the biggest the back end makes is 160 x 120.
	kMaxThumbnailSide = 640
};

// What an information block holds.
struct SaveInfo {
	uint32 date;     // day << 24, month (1-12) << 16, full year in the low 16 bits; local time
	uint16 time;     // hour << 8, minute
	uint32 playtime; // seconds played
};

} // End of namespace Scumm

#endif
