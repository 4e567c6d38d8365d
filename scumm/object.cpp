// Objects: owners, states, classes and rooms of every object; lookup in the room and the
// inventory; positions, directions and distances; the object under a point; inventory
// slots; names.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

// Small-header games keep four classes under other bits.
int mapClass(const ScummEngine &vm, int cls) {
	if (!(vm._gameFeatures & GF_SMALL_BLOCK_HEADER))
		return cls;
	// The moved classes share a bit with their targets: in these games class 32 is kept as 24, so
	// setting either one sets both.
	switch (cls) {
	case 29:
		return 18;
	case 30:
		return 19;
	case 31:
		return 23;
	case 32:
		return 24;
	default:
		return cls;
	}
}

} // End of anonymous namespace

// ---- state, owner, class, room ----

int ScummEngine::getClass(int object, int cls) {
	// Asked for every object and actor on every frame: the checks' calls only when they fail.
	if (object < 0 || object > _numGlobalObjects - 1)
		checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in getClass");
	// Bit 7 is dropped, so 0x85 asks for class 5. Classes 1 to 32 use bits 0 to 31, and the
	// unsigned 1 below keeps the shift for class 32 well defined.
	cls &= 0x7F;
	if (cls < 1 || cls > 32)
		checkRange(32, 1, cls, "Class %d out of range in getClass");
	cls = mapClass(*this, cls);
	return (_objectClasses[object] & (1u << (cls - 1))) != 0;
}

void ScummEngine::putClass(int object, int cls, bool set) {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in putClass");
	cls &= 0x7F;
	checkRange(32, 1, cls, "Class %d out of range in putClass");
	cls = mapClass(*this, cls);
	if (set)
		_objectClasses[object] |= 1u << (cls - 1);
	else
		_objectClasses[object] &= ~(1u << (cls - 1));
	// Up to version 4 the numbers below _numActors stand for actors too, so the actor is told of
	// the change. It gets the class after mapping, not the number the caller passed.
	if (_version <= 4 && object >= 1 && object < _numActors)
		derefActor(object, "putClass")->classChanged(cls, set);
}

int ScummEngine::getOwner(int object) const {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in getOwner");
	return _objectOwners[object];
}

void ScummEngine::putOwner(int object, int owner) {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in putOwner");
	checkRange(0xFF, 0, owner, "Owner %d out of range in putOwner");
	_objectOwners[object] = (byte)owner;
}

int ScummEngine::getState(int object) {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in getState");
	return _objectStates[object];
}

void ScummEngine::putState(int object, int state) {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in putState");
	checkRange(0xFF, 0, state, "State %d out of range in putState");
	_objectStates[object] = (byte)state;
}

int ScummEngine::getObjectRoom(int object) const {
	checkRange(_numGlobalObjects - 1, 0, object, "Object %d out of range in getObjectRoom");
	// The room table may be absent; room 0 is the answer then.
	return _objectRooms ? _objectRooms[object] : 0;
}

// An object that is not in the room's table keeps its old state as well, since the early return
// comes before putState.
void ScummEngine::setObjectState(int object, int state, int x, int y) {
	const int slot = getObjectIndex(object);
	if (slot < 0) {
		debug(0, "setObjectState: no such object %d", object);
		return;
	}
	// x alone decides whether the object moves: either of the two special values keeps its place,
	// whatever y is. Positions come in units of 8 pixels, so 10 becomes 80.
	if (x != 0x7FFFFFFF && x != -1) {
		_objs[slot].x = (int16)(x * 8);
		_objs[slot].y = (int16)(y * 8);
	}
	queueObjectForDrawing(slot);
	if (_version >= 7) {
		// 255 steps to the next image and wraps to 1: with 3 images, state 3 becomes 4 and then 1.
		if (state == 255) {
			state = getState(object) + 1;
			if (state > getObjectImageCount(object))
				state = 1;
		} else if (state == 254) {
			state = (int)_randomSource.getRandomNumber(getObjectImageCount(object));
		}
	}
	putState(object, state);
}

void ScummEngine::setOwnerOf(int object, int owner) {
	const int arg = _version >= 6 ? object : 0;
	if (owner == 0) {
		// This must come before putOwner, because removeObjectFromOwner uses the current owner to
		// tell a room object from an inventory item.
		removeObjectFromOwner(object);
		if (_runningScriptSlot != 0xFF) {
			const ScriptSlot &ss = vm.slot[_runningScriptSlot];
			if (ss.where == WIO_INVENTORY && ss.number < _numInventory && _inventory[ss.number] == object) {
				// The owner and the inventory script are dealt with before stopObjectCode ends the
				// running script. The return keeps the inventory script from running a second time
				// below.
				putOwner(object, 0);
				runInventoryScript(arg);
				stopObjectCode();
				return;
			}
		}
	}
	putOwner(object, owner);
	runInventoryScript(arg);
}

// ---- lookup ----

int ScummEngine::getObjectIndex(int object) const {
	if (object < 1 || !_objs)
		return -1;
	// Slot 0 is left out, so a valid index is at least 1. If a number occurs twice, the highest
	// slot wins.
	for (int i = _numLocalObjects - 1; i > 0; i--)
		if (_objs[i].number == object)
			return i;
	return -1;
}

// Gives 0 for the inventory, 1 for an object of the room itself, 4 for one with its own rtFlObject
// resource, and -1 when it is in none of these. The owner decides where to look: an object owned
// by _roomOwnerCode is not searched for in the inventory.
int ScummEngine::whereIsObject(int object) const {
	if (object < 1 || object >= _numGlobalObjects || !_objectOwners)
		return -1;
	if (_objectOwners[object] == _roomOwnerCode) {
		const int slot = getObjectIndex(object);
		if (slot < 0)
			return -1;
		return _objs[slot].flObjectIndex ? 4 : 1;
	}
	for (int i = 0; i < _numInventory && _inventory; i++)
		if (_inventory[i] == object)
			return 0;
	return -1;
}

uint32 ScummEngine::getObjectCodeOffset(int object) {
	if (getOwner(object) != _roomOwnerCode)
		return 0;
	const int slot = getObjectIndex(object);
	if (slot < 0)
		return 0;
	// A floating object's code starts 8 bytes into its own resource, after that resource's header;
	// for the others the offset counts from the start of the room's resource.
	return _objs[slot].flObjectIndex ? 8 : _objs[slot].OBCDoffset;
}

// The pointer leads into the resource that holds the block: the inventory copy, the floating
// object or the room. Callers must not keep it past a point where that resource may be freed, and
// must expect null.
byte *ScummEngine::getOBCDFromObject(int object) {
	if (getOwner(object) != _roomOwnerCode) {
		for (int i = 0; i < _numInventory && _inventory; i++)
			if (_inventory[i] == object)
				return getResourceAddress(rtInventory, i);
		return nullptr;
	}
	const int slot = getObjectIndex(object);
	if (slot < 0)
		return nullptr;
	const ObjectData &od = _objs[slot];
	if (od.flObjectIndex) {
		assert(od.OBCDoffset == 8);
		byte *fl = getResourceAddress(rtFlObject, od.flObjectIndex);
		return fl ? fl + od.OBCDoffset : nullptr;
	}
	byte *room = getResourceAddress(_version == 8 ? rtRoomScripts : rtRoom, _roomResource);
	return room ? room + od.OBCDoffset : nullptr;
}

const byte *ScummEngine::getObjectImageBlock(const ObjectData *od) {
	if (od->flObjectIndex) {
		const byte *fl = getResourceAddress(rtFlObject, od->flObjectIndex);
		return fl ? findResource(makeTag('O', 'B', 'I', 'M'), fl) : nullptr;
	}
	// Offset 0 marks an object without an image; without this test the start of the room would be
	// taken for an image block.
	if (!od->OBIMoffset)
		return nullptr;
	const byte *room = getResourceAddress(_heversion >= 70 ? rtRoomImage : rtRoom, _roomResource);
	return room ? room + od->OBIMoffset : nullptr;
}

// ---- positions and directions ----

int ScummEngine::getObjectOrActorXY(int object, int &x, int &y) {
	// Numbers below _numActors are actors, the rest objects. On -1 the caller must not use x and
	// y, as they may not have been set.
	if (object < _numActors) {
		Actor *a = derefActorSafe(object, "getObjectOrActorXY");
		return a ? a->getActorXYPos(x, y) : -1;
	}
	switch (whereIsObject(object)) {
	case -1:
		return -1;
	case 0: {
		// A carried object has no place of its own, so it takes the position of the actor that
		// owns it. An owner outside the actor range has no position to give.
		const int owner = getOwner(object);
		if (owner < 1 || owner >= _numActors)
			return -1;
		Actor *a = derefActorSafe(owner, "getObjectOrActorXY(2)");
		return a ? a->getActorXYPos(x, y) : -1;
	}
	default: {
		int dir;
		getObjectXYPos(object, x, y, dir);
		return 0;
	}
	}
}

// The object must be in the room's table, or the assert fails. Before version 6 the stored walk
// point is used; later versions add the current image's hot spot to the object's position. Without
// an image header x, y and dir stay as they were, which is why getObjX, getObjY and getObjNewDir
// set them to 0 first.
void ScummEngine::getObjectXYPos(int object, int &x, int &y, int &dir) {
	const int slot = getObjectIndex(object);
	assert(slot >= 0);
	const ObjectData &od = _objs[slot];

	if (_version < 6) {
		x = od.walkX;
		y = od.walkY;
	} else {
		const byte *obim = getObjectImageBlock(&od);
		const byte *imhd = obim ? findResourceData(makeTag('I', 'M', 'H', 'D'), obim) : nullptr;
		if (!imhd) {
			debug(1, "getObjectXYPos: Can't find object %d", object);
			return;
		}
		const int size = getResourceDataSize(imhd);
		// The hot spot of the current image; the state comes from the scripts, the image
		// count from the header.
		int image = MAX(getState(object) - 1, 0);
		const int images = _version == 8 ? (size >= 48 ? (int)READ_LE_UINT32(imhd + 44) : 0)
		                                 : (size >= (_version == 7 ? 8 : 4) ? READ_LE_UINT16(imhd + (_version == 7 ? 6 : 2)) : 0);
		// States 0 and 1 both mean image 0, and a state beyond the count falls back to the last
		// image. With a count of 0 the index is 0, and the size test below decides.
		if (image >= images)
			image = MAX(images - 1, 0);
		int at, wide;
		if (_version == 8) {
			const uint32 headerVersion = size >= 44 ? READ_LE_UINT32(imhd + 40) : 0;
			if (headerVersion == 800)
				at = 68;
			else if (headerVersion == 801)
				at = 72;
			else
				error("Unsupported image header version %d\n", headerVersion);
			at += 8 * image;
			wide = 4;
		} else {
			// The hot spots are 4-byte pairs here and 8-byte pairs in version 8. Image 2 is at 22
			// + 8 = 30 in version 7, at 18 + 8 = 26 in version 6, and at 68 + 16 = 84 under header
			// version 800.
			at = (_version == 7 ? 22 : 18) + 4 * image;
			wide = 2;
		}
		int hx = 0, hy = 0;
		// A pair that does not fit in the header leaves the hot spot at 0, so the object's own
		// position is returned.
		if (at + 2 * wide <= size) {
			hx = wide == 4 ? (int32)READ_LE_UINT32(imhd + at) : (int16)READ_LE_UINT16(imhd + at);
			hy = wide == 4 ? (int32)READ_LE_UINT32(imhd + at + wide) : (int16)READ_LE_UINT16(imhd + at + wide);
		}
		x = od.x + hx;
		y = od.y + hy;
	}
	dir = _version == 8 ? quadrantToAngle(true, od.direction) : oldDirToNewDir(od.direction & 3);
}

// Actor number 0 gives 0, while an object that is nowhere gives -1, so the two cases can be told
// apart. getObjY follows the same rules.
int ScummEngine::getObjX(int object) {
	if (object < _numActors) {
		if (object < 1)
			return 0;
		return derefActor(object, "getObjX")->_pos.x;
	}
	if (whereIsObject(object) == -1)
		return -1;
	int x = 0, y = 0;
	getObjectOrActorXY(object, x, y);
	return x;
}

int ScummEngine::getObjY(int object) {
	if (object < _numActors) {
		if (object < 1)
			return 0;
		return derefActor(object, "getObjY")->_pos.y;
	}
	if (whereIsObject(object) == -1)
		return -1;
	int x = 0, y = 0;
	getObjectOrActorXY(object, x, y);
	return y;
}

int ScummEngine::getObjNewDir(int object) {
	if (object < _numActors)
		return derefActor(object, "getObjNewDir")->_facing;
	// An object outside the room has no place to face from.
	if (getObjectIndex(object) == -1)
		return 0;
	int x, y, dir = 0;
	getObjectXYPos(object, x, y, dir);
	return dir;
}

int ScummEngine::getObjectOldDirection(int object) {
	return angleToOldDirection(getObjNewDir(object));
}

// ---- distances ----

int ScummEngine::getPointDistance(int x1, int y1, int x2, int y2) const {
	// Scripts of HE 7.2 on push any 32-bit point: the distance saturates.
	const int64 dx = (int64)x1 - x2, dy = (int64)y1 - y2;
	// The distance is the longer of the two axis distances, not the straight line: (0, 0) to (30,
	// 40) gives 40.
	return (int)MIN<int64>(MAX(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy), 0x7FFFFFFF);
}

int ScummEngine::getObjActToObjActDist(int a, int b) {
	Actor *acta = a < _numActors ? derefActorSafe(a, "getObjActToObjActDist") : nullptr;
	Actor *actb = b < _numActors ? derefActorSafe(b, "getObjActToObjActDist(2)") : nullptr;
	// Two actors together in a room other than the current one count as touching, without a look
	// at their positions.
	if (acta && actb && acta->_room == actb->_room && acta->_room && acta->_room != _currentRoom)
		return 0;

	int x, y, x2, y2;
	if (getObjectOrActorXY(a, x, y) == -1)
		return 0xFF;
	if (getObjectOrActorXY(b, x2, y2) == -1)
		return 0xFF;
	// The target passes through the actor's clampToWalkBox before measuring. This happens only
	// with the actor first and the object second, so swapping the arguments can change the result.
	if (acta && !actb) {
		int box;
		acta->clampToWalkBox(x2, y2, box);
	}
	// The early versions measure in units of 8 pixels across and 2 down: 80 pixels across count
	// 10, but 40 down count 20.
	if (_version <= 2) {
		x /= 8;
		x2 /= 8;
		y /= 2;
		y2 /= 2;
	}
	return getPointDistance(x, y, x2, y2);
}

// Either end is an object or actor number, or a plain point in the two values; for a number the
// second value is ignored. An end without a position gives -1, unlike the 0xFF of
// getObjActToObjActDist.
int ScummEngine::getDistanceBetween(bool isObject1, int a, int b, bool isObject2, int c, int d) {
	int x, y, x2, y2;
	int scale1 = 255, scale2 = 255;
	if (isObject1) {
		if (getObjectOrActorXY(a, x, y) == -1)
			return -1;
		if (a < _numActors) {
			Actor *act = derefActorSafe(a, "getDistanceBetween_is_obj_1");
			if (act)
				scale1 = act->_scalex;
		}
	} else {
		x = a;
		y = b;
	}
	if (isObject2) {
		if (getObjectOrActorXY(c, x2, y2) == -1)
			return -1;
		if (c < _numActors) {
			Actor *act = derefActorSafe(c, "getDistanceBetween_is_obj_2");
			if (act)
				scale2 = act->_scalex;
		}
	} else {
		x2 = c;
		y2 = d;
	}
	// Scales that sum to less than 2 would divide by 0.
	const int mean = MAX((scale1 + scale2) / 2, 1);
	// Dividing by the mean scale lengthens the distance between shrunken actors: 50 pixels between
	// two actors of scale 127 become 50 * 255 / 127 = 100. A plain point or object counts as 255,
	// which on both ends leaves the distance unchanged. The product is 64-bit because the distance
	// may already be at the int limit.
	return (int)MIN<int64>((int64)getPointDistance(x, y, x2, y2) * 0xFF / mean, 0x7FFFFFFF);
}

// ---- the object under a point ----

int ScummEngine::findObject(int x, int y) {
	// The part of the parent's state compared with parentState: bit 3 alone up to version 2, the
	// low four bits later.
	const int mask = _version <= 2 ? 8 : 15;
	for (int i = 1; i < _numLocalObjects; i++) {
		const ObjectData &od = _objs[i];
		if (!od.number || getClass(od.number, 32))
			continue;
		if (_version <= 2) {
			const bool c64Maniac = _gamePlatform == Common::kPlatformC64 && _gameId == GID_MANIAC;
			if (c64Maniac ? (od.flags == 0 && (od.state & 2)) : (od.state & 2) != 0)
				continue;
		}

		// The parent must be a used slot in the required state; a looping chain ends.
		int current = i;
		bool rejected = false;
		for (int links = 0; _objs[current].parent; links++) {
			const ObjectData &cur = _objs[current];
			// A chain of distinct slots cannot have more links than there are slots, so reaching
			// that number means a loop, and the object is rejected.
			if (links >= _numLocalObjects || cur.parent >= _numLocalObjects || !_objs[cur.parent].number ||
			    (_objs[cur.parent].state & mask) != cur.parentState) {
				rejected = true;
				break;
			}
			current = cur.parent;
		}
		if (rejected)
			continue;

		// A polygon hit returns at once, and a miss still falls through to the rectangle. Lower
		// slots are tried first, so they win where objects overlap.
		if (_heversion >= 70 && static_cast<ScummEngine_v70he *>(this)->_wiz->polygonHit(od.number, x, y))
			return od.number;
		// The left and top edges belong to the object, the right and bottom ones do not: x 80 with
		// width 16 covers 80 to 95.
		if (od.x <= x && x < od.x + od.width && od.y <= y && y < od.y + od.height)
			return od.number;
	}
	return 0;
}

// ---- the inventory ----

int ScummEngine::findInventory(int owner, int index) {
	// index counts from 1, up to getInventoryCount. The increment is last in the condition, so
	// only the owner's items advance the count.
	int count = 1;
	for (int i = 0; i < _numInventory && _inventory; i++) {
		const int obj = _inventory[i];
		if (obj && getOwner(obj) == owner && count++ == index)
			return obj;
	}
	return 0;
}

int ScummEngine::getInventoryCount(int owner) {
	int count = 0;
	for (int i = 0; i < _numInventory && _inventory; i++) {
		const int obj = _inventory[i];
		if (obj && getOwner(obj) == owner)
			count++;
	}
	return count;
}

int ScummEngine::findFreeInventorySlot() {
	for (int i = 0; i < _numInventory; i++)
		if (!_inventory[i])
			return i;
	error("Inventory full, %d max items", _numInventory);
}

void ScummEngine::addObjectToInventory(int object, int room) {
	debug(1, "Adding object %d from room %d into inventory", object, room);

	const byte *code;
	uint32 length;
	// A floating object's resource has an 8-byte header, then the code block with its tag and a
	// big-endian length. Other objects are looked up in the given room, where the form of the
	// length depends on the game's block headers.
	if (whereIsObject(object) == 4) {
		const int slot = getObjectIndex(object);
		const byte *fl = getResourceAddress(rtFlObject, _objs[slot].flObjectIndex);
		assert(fl);
		code = fl + 8;
		length = READ_BE_UINT32(code + 4);
	} else {
		FindObjectInRoom fo;
		findObjectInRoom(&fo, kFindObjectCode, object, room);
		code = fo.obcd;
		assert(code);
		if (_gameFeatures & GF_OLD_BUNDLE)
			length = READ_LE_UINT16(code);
		else if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
			length = READ_LE_UINT32(code);
		else
			length = READ_BE_UINT32(code + 4);
	}
	// The length comes from the block: the copy stays inside its resource.
	const byte *limit = searchLimit(code);
	if (limit && length > (uint32)(limit - code))
		length = (uint32)(limit - code);

	const int slot = findFreeInventorySlot();
	_inventory[slot] = (uint16)object;
	// The allocation may expire the room: copy from a locked source.
	const int type = whereIsObject(object) == 4 ? rtFlObject : (_version == 8 ? rtRoomScripts : rtRoom);
	const int idx = type == rtFlObject ? _objs[getObjectIndex(object)].flObjectIndex : room;
	const byte *base = getResourceAddress(type, idx);
	// The position is kept as an offset because the base address is fetched again after the
	// allocation, when the old pointer may no longer hold.
	const uint32 at = base ? (uint32)(code - base) : 0;
	// A resource that was already locked is left so; unlocking it at the end would undo a lock
	// that someone else still relies on.
	const bool lock = base && !res.isLocked(type, idx);
	if (lock)
		res.lock(type, idx);
	byte *copy = res.createResource(rtInventory, slot, length);
	assert(copy);
	base = getResourceAddress(type, idx);
	memcpy(copy, base ? base + at : code, length);
	if (lock)
		res.unlock(type, idx);
}

void ScummEngine::removeObjectFromOwner(int object) {
	// Scripts of the object stop first, before the block that holds their code is freed.
	stopObjectScript(object);

	if (getOwner(object) == _roomOwnerCode) {
		for (int i = 0; i < _numLocalObjects; i++) {
			if (_objs[i].number != object)
				continue;
			// The room's own objects stay in the table, as their data belongs to the room. Only
			// floating ones lose their resource and slot, and the index must be used for the
			// release before it is cleared.
			if (!_objs[i].flObjectIndex)
				break;
			res.nukeResource(rtFlObject, _objs[i].flObjectIndex);
			_objs[i].number = 0;
			_objs[i].flObjectIndex = 0;
		}
		return;
	}

	for (int i = 0; i < _numInventory; i++) {
		if (_inventory[i] != object)
			continue;
		if (whereIsObject(object) == 0) {
			res.nukeResource(rtInventory, i);
			_inventory[i] = 0;
		}
		// One pass: a gap moves up one slot per removal.
		for (int j = 0; j < _numInventory - 1; j++) {
			// With items 5, 0, 7, 8 the first swap gives 5, 7, 0, 8 and the next 5, 7, 8, 0. The
			// item order is kept, which findInventory's index depends on.
			if (!_inventory[j] && _inventory[j + 1]) {
				_inventory[j] = _inventory[j + 1];
				_inventory[j + 1] = 0;
				// The slot's code block moves down with it.
				SWAP(res.address[rtInventory][j], res.address[rtInventory][j + 1]);
				SWAP(res.flags[rtInventory][j], res.flags[rtInventory][j + 1]);
			}
		}
		break;
	}
}

// ---- names ----

const byte *ScummEngine::getObjOrActorName(int object) {
	if (object < _numActors)
		return derefActor(object, "getObjOrActorName")->getActorName();

	// A name given by setObjectName comes before the one in the object's code block.
	for (int i = 0; i < _newNameCount && _newNames; i++) {
		if (_newNames[i] == object) {
			debug(5, "Found new name for object %d at _newNames[%d]", object, i);
			return getResourceAddress(rtObjectName, i);
		}
	}

	const byte *obcd = getOBCDFromObject(object);
	if (!obcd)
		return nullptr;
	const byte *limit = searchLimit(obcd);
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		// The byte at this place is the name's offset from the start of the block. The block must
		// reach past it before it can be read.
		const int at = _version <= 2 ? 14 : (_gameFeatures & GF_OLD_BUNDLE) ? 16 : 18;
		if (limit && limit - obcd <= at)
			return nullptr;
		const byte *name = obcd + obcd[at];
		// The offset and the name come from the data: the name must end inside its block.
		if (limit && (name >= limit || !memchr(name, 0, limit - name)))
			return nullptr;
		return name;
	}
	// Blocks with full headers keep the name in an OBNA chunk. It too must have its ending zero
	// before the limit, or callers would read on beyond the resource.
	const byte *obna = findResourceData(makeTag('O', 'B', 'N', 'A'), obcd);
	if (obna && limit && !memchr(obna, 0, limit - obna))
		return nullptr;
	return obna;
}

void ScummEngine::setObjectName(int object) {
	if (object < _numActors)
		error("Can't set actor %d name with new-name-of", object);

	// The old name goes first, so an object has one entry at most and renaming it works even when
	// the table is full. The slot index is shared by _newNames and the rtObjectName resources, so
	// both change together.
	for (int i = 0; i < _newNameCount; i++) {
		if (_newNames[i] == object) {
			res.nukeResource(rtObjectName, i);
			_newNames[i] = 0;
		}
	}
	for (int i = 0; i < _newNameCount; i++) {
		if (_newNames[i] == 0) {
			loadPtrToResource(rtObjectName, i, nullptr);
			_newNames[i] = (uint16)object;
			runInventoryScript(0);
			return;
		}
	}
	error("New name of %d overflows name table (max = %d)", object, _newNameCount);
}

} // End of namespace Scumm
