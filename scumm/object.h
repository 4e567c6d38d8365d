// Objects: the local object record.
#ifndef SCUMM_OBJECT_H
#define SCUMM_OBJECT_H

#include "common/types.h"

namespace Scumm {

// One object of the current room.
struct ObjectData {
	uint32 OBIMoffset; // image block from the start of the room resource; 0 none
	uint32 OBCDoffset; // code block; 8 for a floating object
	int16 walkX, walkY;
	uint16 number;     // 0: slot free
	int16 x, y;
	uint16 width, height;
	byte direction;
	byte parent;
	byte parentState;
	byte state;
	byte flObjectIndex; // floating-object resource, 0: the room's own
	byte flags;
};

// The blocks of an object found in a room; pointers into resources.
struct FindObjectInRoom {
	const byte *cdhd;
	const byte *obcd;
	const byte *obim;
	const byte *roomptr;
};

enum {
	kFindObjectCode = 1,
	kFindObjectImage = 2,
	kFindObjectLocal = 4 // from the local table when the object is there
};

} // End of namespace Scumm

#endif
