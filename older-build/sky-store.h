// The Beneath a Steel Sky compacts compiled into pellmar-zoth: seven section lists of object
// references, handed to the engine through its item slots 119 to 125, and the version-288
// adjustment. The objects come from the "sky.cpt" found when the program was built.
#ifndef OLDER_BUILD_SKY_STORE_H
#define OLDER_BUILD_SKY_STORE_H

#include "common/types.h"

#include <cstddef>

namespace Sky {

class CompactSource;

// A compact record as this build holds it: the game's 16-bit fields in their order, with the
// get-to table, the graphics program and the extended record as references (object numbers).
struct CompactRecord {
	uint16 logic, status, sync, screen, place;
	uint16 spare10;
	uint32 getToTable;
	uint16 xCoord, yCoord, frame, cursorText, mouseOn, mouseOff, mouseClick, mouseRelX, mouseRelY;
	uint16 mouseSizeX, mouseSizeY, actionScript, upFlag, downFlag, getToFlag, flag, mood;
	uint16 spare50;
	uint32 grafixProg;
	uint16 grafixProgPos, frameOffset, mode;
	uint16 spare62;
	uint16 baseSub, baseSubOffset;
	uint32 extCompact;
};
static_assert(sizeof(CompactRecord) == 72, "a compact record is 72 bytes");
static_assert(offsetof(CompactRecord, getToTable) == 12, "the get-to table reference at bytes 12 to 15");
static_assert(offsetof(CompactRecord, cursorText) == 22 && offsetof(CompactRecord, mouseClick) == 28 &&
                  offsetof(CompactRecord, actionScript) == 38 && offsetof(CompactRecord, baseSub) == 64,
              "the fields the version-288 adjustment writes");

enum {
	kStoreSections = 7,
	kFirstSectionSlot = 119,
	// The words of the engine's record that this one holds; the rest are the extended record.
	kRecordWords = 29
};

// The byte offset in a record of the engine's word w (0 to 28); words 5 and 23 are references.
inline int recordFieldOffset(int w) {
	if (w <= 4)
		return 2 * w;
	if (w == 5)
		return 12;
	if (w <= 22)
		return 16 + 2 * (w - 6);
	if (w == 23)
		return 52;
	if (w <= 26)
		return 56 + 2 * (w - 24);
	return 64 + 2 * (w - 27);
}
inline bool recordFieldIsReference(int w) {
	return w == 5 || w == 23;
}

// Entries per section list.
extern const uint16 kSectionEntries[kStoreSections];

// Program-wide static initialisation (before main): fills the section lists and assembles the
// record whose reference comes from a variable.
void buildCompactTables();
// The version-288 adjustment, in place; only for a game of that version, after the item slots.
void initCompactData();

// Data written by older-build/tools/make-sky-store.cpp when the program is built.
namespace StoreData {

enum ObjectKind { kRecord, kExtended, kTable };
// Numbered from 1; 0 is no object.
struct Object {
	void *data;
	uint16 bytes;
	uint8 kind;
	uint16 id;   // the id the engine knows it by
	uint16 type; // the engine's type word
};
extern Object objects[];
extern const uint32 objectCount;

// Every list of the data, the sections' entries first, in index order.
struct Entry {
	uint32 object; // 0: empty, or copied from a variable
	const char *name;
};
extern const uint16 listCount;
extern const uint16 listLengths[];
extern const Entry *const lists[];

// The program's reference variables (object numbers), the entries copied from them, and the
// records whose reference (at byte offset) one of them gives.
extern uint32 variables[];
struct Copy {
	uint16 id;
	uint16 variable;
};
extern const Copy copies[];
extern const uint32 copyCount;
struct Assembly {
	uint32 record;
	uint16 offset;
	uint16 variable;
};
extern const Assembly assemblies[];
extern const uint32 assemblyCount;

// The version-288 adjustment: blocks of bytes, one after another in blockBytes, and 16-bit
// fields, each at a byte offset of an object.
struct Block {
	uint32 object;
	uint16 offset, bytes;
};
extern const byte blockBytes[];
extern const Block blocks[];
extern const uint32 blockCount;
struct Field {
	uint32 object;
	uint16 offset, value;
};
extern const Field fields[];
extern const uint32 fieldCount;

extern const uint16 saveIds[];
extern const uint32 saveIdCount;
extern const byte resetData[];
extern const uint32 resetDataSize;
// Why there are no objects (no "sky.cpt", or one that could not be read); null with them.
extern const char *const missingReason;

} // End of namespace StoreData

} // End of namespace Sky

namespace OlderBuild {

// What the engine takes its compacts from.
Sky::CompactSource &skyStore();

} // End of namespace OlderBuild

#endif
