// Simon engine: the game rows, the editions' file names and the script world's records.
#ifndef SIMON_INTERN_H
#define SIMON_INTERN_H

#include "common/types.h"
#include "common/util.h"

namespace Simon {

enum GameType {
	GType_SIMON1 = 0,
	GType_SIMON2 = 1,
	GType_FF = 2 // The Feeble Files
};

enum GameFeatures {
	kFeatureTalkie = 1 << 0,        // CD edition with speech
	kFeatureSeparateFiles = 1 << 1, // no game archive: tables, texts and VGA files are loose
	kFeaturePacked = 1 << 2         // Amiga edition whose VGA files are packed
};

// What a file of a game row is, for detection.
enum GameFileKind {
	GAME_BASEFILE = 1,
	GAME_ICONFILE = 2,
	GAME_GMEFILE = 4,
	GAME_STRFILE = 8,
	GAME_TBLFILE = 16
};

struct GameFileDescription {
	const char *fileName; // lower case
	uint16 fileType;      // a GameFileKind
};

// One row of the detection table.
struct GameDescription {
	const char *name;        // the game list id the row reports
	int gameType;            // a GameType
	int gameId;              // ties the row to its checksum rows; unique per row
	const char *description;
	int filesCount;
	const GameFileDescription *filesDescriptions;
	uint32 features;         // GameFeatures bits
	Common::Language language;
	Common::Platform platform;
};

// One checksum row: the MD5 of the first 5000 bytes of a file of a game id.
struct GameMD5 {
	int id;
	const char *md5;      // 32 lower-case hex digits
	const char *filename; // lower case
	bool caseSensitive;   // probe the name as written through the search path
};

// The tables a probe walks; the program's own unless a caller brings others.
struct DetectionTables {
	const GameDescription *games;
	int gameCount;
	const GameMD5 *md5s;
	int md5Count;
};

// The names of an edition's files; an empty name means the edition has no such file.
struct GameFileNames {
	const char *gme_filename;
	const char *wav_filename;
	const char *voc_filename;
	const char *mp3_filename;
	const char *vorbis_filename;
	const char *flac_filename;
	const char *voc_effects_filename;
	const char *mp3_effects_filename;
	const char *vorbis_effects_filename;
	const char *flac_effects_filename;
	const char *gamepc_filename;
};

// Links between records in the item heap are byte offsets into it; this one is none.
const uint32 kNoRecord = 0xFFFFFFFF;

// One world item: 20 bytes of the item heap.
struct Item {
	uint16 parent;   // item numbers, 0 = none
	uint16 child;
	uint16 sibling;
	int16 noun;
	int16 adjective;
	int16 state;
	uint16 classFlags;
	uint16 unused;
	uint32 children; // offset of the newest child record, kNoRecord when none
};

enum ChildType {
	kRoomType = 1,
	kObjectType = 2,
	kPlayerType = 3,
	kUserFlagType = 9
};

// The head of every child record.
struct Child {
	uint32 next; // offset of the next child record of the item, kNoRecord at the end
	uint16 type;
	uint16 pad;
};

// Type 1: a room, its subroutine and up to six exits (2-bit states in the mask).
struct RoomChild : Child {
	uint16 subroutineId;
	uint16 linkMask;
	uint16 exits[6]; // one item number per non-zero slot, in slot order
};

// Type 2: an object, its description and its properties.
struct ObjectChild : Child {
	uint16 stringId;
	uint16 pad2;
	uint32 properties; // bits 0-15 have a value each, bits 16-31 are plain flags
	int16 values[16];  // one per set bit among 0-15, in rising bit order
};

// Type 9: four user flags.
struct UserFlagChild : Child {
	int16 userFlags[4];
};

// Bytes of the item heap each record takes.
enum {
	kItemRecordSize = 20,
	kPlayerChildSize = 8,
	kUserFlagChildSize = 16,
	kRoomChildBaseSize = 14,  // plus 2 per exit
	kObjectChildBaseSize = 18 // plus 2 per valued property
};

// A subroutine: 8 bytes of the tables heap.
struct Subroutine {
	uint16 id;
	uint16 first; // offset of the first line from this record, 0 = no line
	uint32 next;  // tables-heap offset of the next subroutine, kNoRecord at the end
};

// A line's header; subroutine 0's lines carry the sentence they answer. The compiled
// code follows the header directly.
struct SubroutineLine {
	uint16 next; // offset of the next line from the subroutine record, 0 = last
	int16 verb;
	int16 noun1;
	int16 noun2;
};

enum {
	kSubroutineLineSmallSize = 2,
	kSubroutineLineBigSize = 8
};

// A timed call of a subroutine.
struct TimeEvent {
	uint32 time; // seconds counted from _baseTime
	uint16 subroutineId;
	TimeEvent *next;
};

// A zone's three VGA files in VGA memory, null while not loaded; sizes in bytes.
struct VgaZoneEntry {
	byte *scriptFile;
	byte *imageFile;
	byte *soundFile;
	uint32 scriptSize;
	uint32 imageSize;
	uint32 soundSize;
};

enum {
	kVgaZoneCount = 450,
	kSpriteCount = 180,
	kDelayCount = 95,
	kWaitCount = 30,
	kHitAreaCount = 90,
	kWindowTableCount = 32,
	kPathTableCount = 100,
	kScratchSize = 3000
};

// One animated sprite; id 0 ends the list.
struct VgaSpriteSlot {
	uint16 id;
	uint16 image;
	uint16 palette;
	int16 x, y; // Simon 1 and 2: x in 8-pixel columns
	uint16 flags;
	uint16 priority;
	uint16 windowNum; // bit 15: moved by a priority change since the last redraw
	uint16 zone;
};

// A sleeping animation script; delay 0 ends the list. A null script is Simon 2's scroll step.
struct VgaDelay {
	uint16 delay;
	const byte *script;
	uint16 spriteId;
	uint16 zone;
};

// A script waiting for an ident; ident 0 ends the list.
struct VgaWait {
	uint16 ident;
	const byte *script;
	uint16 spriteId;
	uint16 zone;
};

// A window of the image clipping table: x and width in 16-pixel units, y and height in lines.
struct VgaWindow {
	uint16 x, y, width, height;
};

// One image being drawn: the operands, the image's size and what clipping kept.
struct ImageDrawState {
	int image;
	uint flags;
	int x, y;     // Simon 1 and 2: x in 8-pixel columns
	byte palette; // palette x 16
	int width, height;        // Simon 1 and 2: width in 16-pixel units
	int drawWidth, drawHeight; // Simon 1 and 2: first in 8-pixel columns, then in source bytes
	int skipColumns, skipRows;
	const byte *source;
	const byte *sourceEnd; // the image file's end (or the mirroring scratch block's)
};

struct IconArray;

// A text window: a rectangle of the screen with a text cursor.
struct TextWindowRecord {
	uint8 mode;  // 0 free, 2 in use
	uint8 flags; // 0x08: restore the background on closing; 0x10: clearing restores it
	uint16 x;      // left edge in 8-pixel columns
	uint16 y;      // top edge in pixels
	uint16 width;  // in 8-pixel columns
	uint16 height; // in 8-pixel text rows
	uint16 textColumn; // cursor column (counted from the right edge in Hebrew)
	uint16 textRow;
	uint8 textColumnOffset; // pixel offset of the cursor within its column
	uint8 textLength;       // characters on the current row
	uint8 textMaxLength;    // characters per row
	uint8 fillColour;
	uint8 textColour;
	IconArray *iconArray; // owned; null when the window shows none
};

enum {
	kTextWindowCount = 16,
	kWindowSlotCount = 8,
	kIconArrayEntries = 64
};

// An item's children shown as icons in a window.
struct IconArray {
	int16 line; // the first icon row shown
	Item *item;
	struct Entry {
		Item *item; // null ends the entries
		int16 hitArea;
	} entries[kIconArrayEntries + 1];
	int16 upArrow, downArrow; // hit-area numbers, -1 none
	uint16 classMask;         // 0 shows every child
};

// Where the script's print opcodes put a text.
struct TextLocation {
	int16 x, y, width;
};

// One screen rectangle the player can point at; flags 0 is a free entry.
struct HitArea {
	uint16 x, y, width, height;
	uint16 flags;
	uint16 id;
	TextWindowRecord *window;
	Item *item;
	uint16 verb;
	uint16 priority;
};

} // End of namespace Simon

#endif
