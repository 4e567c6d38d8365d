// The game-object records of Beneath a Steel Sky, laid over the 16-bit words of a compact.
#ifndef SKY_STRUC_H
#define SKY_STRUC_H

#include "common/types.h"

namespace Sky {

// One of the four size sets of a walking object (14 words).
struct MegaSet {
	uint16 gridWidth;    // walk-grid width in cells, minus one
	uint16 collOffset;   // collision box
	uint16 collWidth;
	uint16 sideDistance; // x distance at which two objects touch side by side
	uint16 walkUp;       // walk animation compacts
	uint16 walkDown;
	uint16 walkLeft;
	uint16 walkRight;
	uint16 standUp;      // stand sequence compacts
	uint16 standDown;
	uint16 standLeft;
	uint16 standRight;
	uint16 standTalk;
	uint16 turnTable;    // id of a TurnTable compact
};

// Per current direction (0-4) the turn animation to each direction, 0 for none.
struct TurnTable {
	uint16 turnTable[5][5];
};

// The full object record; a compact may stop before its later words.
struct Compact {
	uint16 logic;       // 0  logic mode 0-16
	uint16 status;      // 1  layer bits, drawing, mouse, collision, logic, grid
	uint16 sync;        // 2
	uint16 screen;      // 3
	uint16 place;       // 4
	uint16 getToTable;  // 5
	uint16 xCoord;      // 6
	uint16 yCoord;      // 7
	uint16 frame;       // 8  item slot in bits 6-15, frame in bits 0-5
	uint16 cursorText;  // 9
	uint16 mouseOn;     // 10
	uint16 mouseOff;    // 11
	uint16 mouseClick;  // 12
	int16 mouseRelX;    // 13
	int16 mouseRelY;    // 14
	uint16 mouseSizeX;  // 15
	uint16 mouseSizeY;  // 16
	uint16 actionScript;// 17
	uint16 upFlag;      // 18
	uint16 downFlag;    // 19
	uint16 getToFlag;   // 20
	uint16 flag;        // 21
	uint16 mood;        // 22
	uint16 grafixProgId;  // 23
	uint16 grafixProgPos; // 24
	uint16 frameOffset; // 25
	uint16 mode;        // 26 script level 0, 4, 8, 12
	uint16 baseSub;     // 27
	uint16 baseSubOffset;
	uint16 actionSub;
	uint16 actionSubOffset;
	uint16 getToSub;
	uint16 getToSubOffset;
	uint16 extraSub;
	uint16 extraSubOffset; // 34
	uint16 dir;         // 35 0 up, 1 down, 2 left, 3 right, 4 talk
	uint16 stopScript;  // 36
	uint16 miniBump;    // 37
	uint16 leaving;     // 38
	uint16 atWatch;     // 39
	uint16 atWas;       // 40
	uint16 alt;         // 41
	uint16 request;     // 42
	uint16 spare43;     // 43
	uint16 speechColour;// 44
	uint16 speechTextId;// 45
	uint16 speechTime;  // 46
	uint16 walkAnimIndex; // 47
	uint16 turnProg;    // 48
	uint16 turnProgPos; // 49
	uint16 waitingFor;  // 50
	uint16 routeTargetX;// 51
	uint16 routeTargetY;// 52
	uint16 routeData;   // 53
	uint16 megaSet;     // 54 0, 144, 288 or 432
	MegaSet megaSet0;   // 55
	MegaSet megaSet1;   // 69
	MegaSet megaSet2;   // 83
	MegaSet megaSet3;   // 97
};

static_assert(sizeof(MegaSet) == 14 * 2, "size set is 14 words");
static_assert(sizeof(TurnTable) == 25 * 2, "turn table is 25 words");
static_assert(sizeof(Compact) == 111 * 2, "the full record is 111 words");

enum {
	kCompactWords = 111,
	kStatusLayerMask = 0x07,
	kStatusBackground = 0x01,
	kStatusForeground = 0x02,
	kStatusSorted = 0x04,
	kStatusRecreate = 0x08,
	kStatusMouse = 0x10,
	kStatusCollision = 0x20,
	kStatusLogic = 0x40,
	kStatusGrid = 0x80,
	kStatusNoMask = 0x200
};

// Sprite data header (the data file header): 22 bytes, little-endian.
enum {
	kDataFileHeaderSize = 22,
	kHeaderFlag = 0,       // byte: bit 7 packed
	kHeaderWidth = 6,      // frame width in pixels
	kHeaderHeight = 8,     // frame height
	kHeaderFrameSize = 10, // frame size in bytes
	kHeaderTotalSize = 12,
	kHeaderOffsetX = 16,   // signed
	kHeaderOffsetY = 18    // signed
};

} // End of namespace Sky

#endif
