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

} // End of namespace Scumm

#endif
