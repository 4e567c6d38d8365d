// Room objects: the local object table filled from a room's code and image blocks in every
// version's layout, floating objects from other rooms, the draw queue, drawing objects over
// their strips, and the blast objects of version 6 and later.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

// The fields of a header that the data may cut short: a field past its end reads 0.
struct HeaderFields {
	// May be null when a block is absent; the readers then return 0, so callers can build one
	// without testing first.
	const byte *p;
	uint32 size;
	uint32 u8(uint32 at) const { return p && at < size ? p[at] : 0; }
	// Both bytes must be present: with a size of 10, reading at 9 gives 0 and not half a value.
	uint32 u16(uint32 at) const { return p && at + 2 <= size ? READ_LE_UINT16(p + at) : 0; }
	// Sign-extends, so 0xFFF8 becomes -8; needed for positions left of or above the room's origin.
	int32 s16(uint32 at) const { return (int16)u16(at); }
	int32 s32(uint32 at) const { return p && at + 4 <= size ? (int32)READ_LE_UINT32(p + at) : 0; }
};

} // End of anonymous namespace

// The bytes of a whole block from its start, bounded by its resource.
uint32 ScummEngine::wholeBlockSize(const byte *block) const {
	// A null block counts as 0 bytes, which lets a HeaderFields built from it read zeros.
	if (!block)
		return 0;
	// getResourceDataSize leaves the header out, so it is added back. In these formats the
	// function takes the block's start, otherwise the payload 8 bytes further on; a 100-byte
	// payload there makes a 108-byte block.
	if (_gameFeatures & (GF_OLD_BUNDLE | GF_SMALL_BLOCK_HEADER))
		return (uint32)getResourceDataSize(block) + _resourceHeaderSize;
	return (uint32)getResourceDataSize(block + 8) + 8;
}

// The payload of a sub-block with its bounded size; null when absent.
static const byte *payloadOf(ScummEngine &vm, uint32 tag, const byte *block, uint32 &size) {
	// The size is set to 0 for a missing block, so it can be used even when the result is null.
	const byte *p = block ? vm.findResourceData(tag, block) : nullptr;
	size = p ? (uint32)vm.getResourceDataSize((vm._gameFeatures & GF_SMALL_BLOCK_HEADER) ? p - 6 : p) : 0;
	return p;
}

// Returns a cleared slot, or -1 when the table is full. Slot 0 is never given out, because 0 means
// "no parent" in a parent field and "nothing" in the draw queue. The slot isn't reserved: it still
// counts as free until the caller stores a number in it.
int ScummEngine::findFreeLocalObjectSlot() {
	for (int i = 1; i < _numLocalObjects; i++) {
		if (!_objs[i].number) {
			memset(&_objs[i], 0, sizeof(_objs[i]));
			return i;
		}
	}
	return -1;
}

int ScummEngine::getObjectIdFromOBIM(const byte *obim) {
	// The number follows the 6-byte header, so the block needs at least 8 bytes. In the other
	// formats it comes from IMHD, and a missing IMHD yields 0.
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
		return wholeBlockSize(obim) >= 8 ? READ_LE_UINT16(obim + 6) : 0;
	uint32 size;
	const byte *imhd = payloadOf(*this, makeTag('I', 'M', 'H', 'D'), obim, size);
	const HeaderFields f{imhd, size};
	return (int)f.u16(_version == 7 ? 4 : 0);
}

// Version 8 image headers begin with the object's name instead of a number, so the number is
// looked up in the index by that name.
int ScummEngine_v8::getObjectIdFromOBIM(const byte *obim) {
	uint32 size;
	const byte *imhd = payloadOf(*this, makeTag('I', 'M', 'H', 'D'), obim, size);
	// The name need not end inside the header: at most 40 bytes, within the block.
	char name[41];
	// The 41st byte stays zero, which terminates even a name of the full 40 bytes.
	memset(name, 0, sizeof(name));
	if (imhd)
		memcpy(name, imhd, MIN<uint32>(40, size));
	const int id = objectIdByName(name);
	if (id < 0) {
		warning("Object name '%s' is not in the index", name);
		return 0;
	}
	return id;
}

// Gives 0 for an object that isn't in the local table as well as for one without an image header.
int ScummEngine::getObjectImageCount(int object) {
	const int slot = getObjectIndex(object);
	if (slot < 0)
		return 0;
	uint32 size;
	const byte *imhd = payloadOf(*this, makeTag('I', 'M', 'H', 'D'), getObjectImageBlock(&_objs[slot]), size);
	if (!imhd)
		return 0;
	const HeaderFields f{imhd, size};
	if (_version == 8)
		return f.s32(44);
	return (int)f.u16(_version == 7 ? 6 : 2);
}

// Turns an object's image block into the picture for one state. Returns null for a state the block
// doesn't have, except in the two oldest formats, which hold a single picture and ignore the
// state.
const byte *ScummEngine::getObjectImage(const byte *ptr, int state) {
	if (_gameFeatures & GF_OLD_BUNDLE)
		return ptr;
	// Steps over the 6-byte header and the 2-byte object number.
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
		return ptr + 8;
	if (_version == 8) {
		const byte *imag = findResource(makeTag('I', 'M', 'A', 'G'), ptr);
		const byte *wrap = imag ? findResource(makeTag('W', 'R', 'A', 'P'), imag) : nullptr;
		const byte *offs = wrap ? findResource(makeTag('O', 'F', 'F', 'S'), wrap) : nullptr;
		// The state comes from the scripts: its entry must lie in the table and in the block.
		const byte *limit = searchLimit(ptr);
		// Entries start right after the 8-byte OFFS header with state 1, so state n lies at 4 + 4
		// * n: state 3 is read at 16 and needs a table of at least 20 bytes. A null limit skips
		// the test against the enclosing resource.
		if (!offs || state < 1 || (uint32)(4 + 4 * state) + 4 > READ_BE_UINT32(offs + 4) ||
		    (limit && offs + 8 + 4 * state > limit))
			return nullptr;
		// The stored value counts from the OFFS block itself: 500 means the image starts 500 bytes
		// after offs.
		const uint32 at = READ_LE_UINT32(offs + 4 + 4 * state);
		if (limit && at > (uint32)(limit - offs))
			return nullptr;
		const byte *image = offs + at;
		// At least 8 bytes must remain, enough for the width and height drawBlastObject reads from
		// there.
		return (limit && limit - image < 8) ? nullptr : image;
	}
	// States 0 to 15 map to one hexadecimal digit in the tag, so state 10 looks for IM0A.
	if (state < 0 || state > 15)
		return nullptr;
	return findResource(makeTag('I', 'M', '0', "0123456789ABCDEF"[state]), ptr);
}

// ---- loading ----

void ScummEngine::loadRoomObjects() {
	// Works in three steps: the code blocks claim slots and supply numbers, the image blocks are
	// matched to them by number, and setupRoomObject then reads the remaining fields. It uses the
	// count initRoomSubBlocks read from the room header.
	const byte *room = getResourceAddress(rtRoom, _roomResource);
	if (_roomObjectCount == 0)
		return;
	// Equality is too many as well, because slot 0 stays unused: a table of 200 holds 199 objects.
	if (_roomObjectCount >= _numLocalObjects)
		error("More than %d objects in room %d", _numLocalObjects, _roomResource);

	if (_gameFeatures & GF_OLD_BUNDLE) {
		loadOldBundleObjects(room);
		return;
	}

	const bool smallHeader = (_gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
	const byte *searchStart = room;
	// Version 8 keeps object code in the room scripts resource, so OBCDoffset counts from there;
	// setupRoomObject falls back on the same base.
	if (_version == 8) {
		searchStart = getResourceAddress(rtRoomScripts, _roomResource);
		if (!searchStart)
			error("Room %d: no room scripts", _roomResource);
	}

	ResourceIterator codes(searchStart, smallHeader);
	for (int i = 0; i < _roomObjectCount; i++) {
		const int slot = findFreeLocalObjectSlot();
		if (slot < 0)
			error("More than %d objects in room %d", _numLocalObjects, _roomResource);
		ObjectData &od = _objs[slot];
		const byte *obcd = codes.findNext(makeTag('O', 'B', 'C', 'D'));
		if (!obcd)
			error("Room %d missing object code block(s)", _roomResource);
		od.OBCDoffset = (uint32)(obcd - searchStart);
		if (smallHeader) {
			// The number must be stored within this pass, or findFreeLocalObjectSlot would give
			// out the same slot again.
			od.number = (uint16)HeaderFields{obcd, wholeBlockSize(obcd)}.u16(6);
		} else {
			uint32 size;
			const byte *cdhd = payloadOf(*this, makeTag('C', 'D', 'H', 'D'), obcd, size);
			if (!cdhd)
				error("Room %d missing CDHD blocks(s)", _roomResource);
			od.number = (uint16)HeaderFields{cdhd, size}.u16(_version >= 7 ? 4 : 0);
		}
		if (_dumpScripts && !smallHeader) {
			const byte *verb = findResource(makeTag('V', 'E', 'R', 'B'), obcd);
			if (verb) {
				char name[32];
				snprintf(name, sizeof(name), "roomobj-%d-", _roomResource);
				dumpResource(name, od.number, verb);
			}
		}
	}

	// From HE 7.0 on OBIMoffset counts from the room image resource instead of the room.
	const byte *imageRoom = _heversion >= 70 ? getResourceAddress(rtRoomImage, _roomResource) : room;
	if (!imageRoom)
		error("Room %d missing image blocks(s)", _roomResource);
	ResourceIterator images(imageRoom, smallHeader);
	for (int i = 0; i < _roomObjectCount; i++) {
		const byte *obim = images.findNext(makeTag('O', 'B', 'I', 'M'));
		if (!obim)
			error("Room %d missing image blocks(s)", _roomResource);
		const int id = getObjectIdFromOBIM(obim);
		// Matching by number means the images needn't come in the order of the code blocks. An id
		// of 0 can touch only free slots, and those are wiped before they are given out.
		for (int j = 1; j < _numLocalObjects; j++)
			if (_objs[j].number == id)
				_objs[j].OBIMoffset = (uint32)(obim - imageRoom);
	}

	// Floating objects are passed over: their offsets refer to their own rtFlObject resource, not
	// to this room.
	for (int i = 1; i < _numLocalObjects; i++)
		if (_objs[i].number && !_objs[i].flObjectIndex)
			setupRoomObject(&_objs[i], room);
}

void ScummEngine::loadOldBundleObjects(const byte *room) {
	// Two tables of offsets after the header: the images of all objects, then their code.
	const uint32 roomSize = wholeBlockSize(room);
	const uint32 tables = (_version <= 2) ? 28 : 29;
	for (int i = 0; i < _roomObjectCount; i++) {
		const int slot = findFreeLocalObjectSlot();
		if (slot < 0)
			error("More than %d objects in room %d", _numLocalObjects, _roomResource);
		ObjectData &od = _objs[slot];
		const HeaderFields f{room, roomSize};
		// With 3 objects in version 2 the image table starts at 28 and the code table at 34, so
		// object 1 reads its offsets at 30 and 36.
		od.OBIMoffset = f.u16(tables + 2 * i);
		od.OBCDoffset = f.u16(tables + 2 * _roomObjectCount + 2 * i);
		// Checked before setupRoomObject adds the code offset to the room's address and reads from
		// there.
		if (od.OBCDoffset >= roomSize || od.OBIMoffset >= roomSize)
			error("Room %d: object %d lies outside the room", _roomResource, i);
		setupRoomObject(&od, room);
	}
}

// Fills an object's fields from its code block and, in later versions, its image header. room is
// the base of OBIMoffset and searchptr that of OBCDoffset; for a floating object both are its own
// resource. OBCDoffset must already be set.
void ScummEngine::setupRoomObject(ObjectData *od, const byte *room, const byte *searchptr) {
	assert(room);
	if (!searchptr)
		searchptr = _version == 8 ? getResourceAddress(rtRoomScripts, _roomResource) : room;
	const byte *obcd = searchptr + od->OBCDoffset;

	if (_gameFeatures & (GF_SMALL_BLOCK_HEADER | GF_OLD_BUNDLE)) {
		const HeaderFields c{obcd, wholeBlockSize(obcd)};
		const bool c64 = _gamePlatform == Common::kPlatformC64;
		if ((_gameFeatures & GF_OLD_BUNDLE) && (_version <= 2 || c64)) {
			const int d = c64 ? -1 : 0; // the C64 record has a one-byte number
			od->number = (uint16)(c64 ? c.u8(4) : c.u16(4));
			// Positions and sizes are bytes counting units of 8 pixels.
			od->x = (int16)(c.u8(7 + d) * 8);
			// One byte holds two fields: 0x8A gives y = 10 * 8 = 80 and, from its top bit, parent
			// state 8. That 8 is the bit topOfParentChain compares in versions 1 and 2.
			od->y = (int16)((c.u8(8 + d) & 0x7F) * 8);
			od->parentState = (byte)((c.u8(8 + d) & 0x80) ? 8 : 0);
			od->width = (uint16)(c.u8(9 + d) * 8);
			od->parent = (byte)c.u8(10 + d);
			od->walkX = (int16)(c.u8(11 + d) * 8);
			od->walkY = (int16)((c.u8(12 + d) & 0x1F) * 8);
			// The height shares its byte with the direction in the low three bits: 0x4A means
			// height 72 and direction 2.
			od->height = (uint16)(c.u8(13 + d) & 0xF8);
			od->direction = (byte)(c.u8(13 + d) & 7);
			if (c64)
				od->flags = (byte)c.u8(5);
		} else {
			// Old-bundle version 3 lies two bytes before versions 3 and 4.
			const int d = (_gameFeatures & GF_OLD_BUNDLE) ? -2 : 0;
			od->number = (uint16)c.u16(6 + d);
			od->x = (int16)(c.u8(9 + d) * 8);
			od->y = (int16)((c.u8(10 + d) & 0x7F) * 8);
			// The top bit stands for state 1 here, to suit the wider mask of 15 used from version
			// 3 on.
			od->parentState = (byte)((c.u8(10 + d) & 0x80) ? 1 : 0);
			od->width = (uint16)(c.u8(11 + d) * 8);
			od->parent = (byte)c.u8(12 + d);
			// The walk position is a signed 16-bit value taken as it is, not a count of 8-pixel
			// units.
			od->walkX = (int16)c.s16(13 + d);
			od->walkY = (int16)c.s16(15 + d);
			od->height = (uint16)(c.u8(17 + d) & 0xF8);
			od->direction = (byte)(c.u8(17 + d) & 7);
		}
		return;
	}

	// The default that drawObject later hands to the drawing code; version 8 and HE 6.0 and later
	// may replace it from the image header.
	od->flags = 1;
	uint32 cdhdSize;
	const byte *cdhd = payloadOf(*this, makeTag('C', 'D', 'H', 'D'), obcd, cdhdSize);
	if (!cdhd)
		error("Room %d missing CDHD blocks(s)", _roomResource);
	const HeaderFields c{cdhd, cdhdSize};
	uint32 imhdSize = 0;
	const byte *imhd = nullptr;
	// Offset 0 means no image. The image header's fields then read as 0, which in versions 7 and 8
	// leaves the width 0, and drawObject skips such an object.
	if (od->OBIMoffset) {
		// Objects of the current room find their image in the room image resource from HE 7.0 on.
		// While a floating object is being loaded its flObjectIndex is still 0, so comparing room
		// with the room's address is what keeps it on its own copy.
		const byte *imageBase = _heversion >= 70 && !od->flObjectIndex && room == getResourceAddress(rtRoom, _roomResource)
		                            ? getResourceAddress(rtRoomImage, _roomResource)
		                            : room;
		if (imageBase)
			imhd = payloadOf(*this, makeTag('I', 'M', 'H', 'D'), imageBase + od->OBIMoffset, imhdSize);
	}
	const HeaderFields i{imhd, imhdSize};

	// Versions 5 and 6 keep the parent state in one byte: 0x80 is state 1.
	auto parentState = [](uint32 b) { return (byte)(b == 0x80 ? 1 : (b & 0xF)); };
	// Versions 7 and 8 take position and size from the image header and only number and parent
	// from the code header; earlier versions take them from the code header.
	if (_version == 8) {
		od->number = (uint16)c.u16(4);
		od->parent = (byte)c.u8(6);
		od->parentState = (byte)c.u8(7);
		od->x = (int16)i.s32(48);
		od->y = (int16)i.s32(52);
		od->width = (uint16)i.s32(56);
		od->height = (uint16)i.s32(60);
		od->direction = (byte)angleToQuadrant(1, i.s32(64));
		// The flag byte at 68 is consulted only when the field at 40 holds 801; bit 0x10 then
		// clears flags.
		if (i.s32(40) == 801)
			od->flags = (i.u8(68) & 0x10) ? 0 : 1;
	} else if (_version == 7) {
		od->number = (uint16)c.u16(4);
		od->parent = (byte)c.u8(6);
		od->parentState = (byte)c.u8(7);
		od->x = (int16)i.s16(8);
		od->y = (int16)i.s16(10);
		od->width = (uint16)i.u16(12);
		od->height = (uint16)i.u16(14);
		od->direction = (byte)i.u8(19);
	} else if (_version == 6) {
		// Version 6 stores positions and sizes in pixels, 16 bits each.
		od->number = (uint16)c.u16(0);
		od->x = (int16)c.s16(2);
		od->y = (int16)c.s16(4);
		od->width = (uint16)c.u16(6);
		od->height = (uint16)c.u16(8);
		od->parentState = parentState(c.u8(10));
		od->parent = (byte)c.u8(11);
		od->direction = (byte)c.u8(16);
		// Without an image header the default of 1 stays, instead of the 0 a missing field would
		// read as.
		if (_heversion >= 60 && imhd)
			od->flags = (byte)(i.u8(6) & 1);
	} else {
		// Here they are single bytes in units of 8 pixels, so an x of 20 means 160, while the walk
		// position is 16 bits in pixels.
		od->number = (uint16)c.u16(0);
		od->x = (int16)(c.u8(2) * 8);
		od->y = (int16)(c.u8(3) * 8);
		od->width = (uint16)(c.u8(4) * 8);
		od->height = (uint16)(c.u8(5) * 8);
		od->parentState = parentState(c.u8(6));
		od->parent = (byte)c.u8(7);
		od->walkX = (int16)c.s16(8);
		od->walkY = (int16)c.s16(10);
		od->direction = (byte)c.u8(12);
	}
	// Marks the object as belonging to the room; loadFlObject therefore has to set the index after
	// this call.
	od->flObjectIndex = 0;
}

// Finds an object's code and image blocks in a given room, as chosen by mask. The results point
// into resources, so a caller that allocates afterwards must turn them into offsets first. A
// missing object returns false in old-bundle games and is a fatal error in the others.
bool ScummEngine::findObjectInRoom(FindObjectInRoom *fo, byte mask, int object, int room) {
	memset(fo, 0, sizeof(*fo));

	if (mask & kFindObjectLocal) {
		const int slot = getObjectIndex(object);
		// An object already in the local table answers without touching the room; fo->roomptr
		// stays null on this path.
		if (slot > 0) {
			assert(_version >= 6);
			if (mask & kFindObjectCode) {
				fo->obcd = getOBCDFromObject(object);
				assert(fo->obcd);
				uint32 size;
				fo->cdhd = payloadOf(*this, makeTag('C', 'D', 'H', 'D'), fo->obcd, size);
				assert(fo->cdhd);
			}
			if (mask & kFindObjectImage) {
				fo->obim = getObjectImageBlock(&_objs[slot]);
				assert(fo->obim);
			}
			return true;
		}
	}

	fo->roomptr = getResourceAddress(rtRoom, room);
	if (!fo->roomptr)
		error("findObjectInRoom: failed getting roomptr to %d", room);
	const byte *roomptr = fo->roomptr;

	int count;
	// The count comes from the header of the room asked for, as _roomObjectCount describes only
	// the current one.
	if (_gameFeatures & GF_OLD_BUNDLE) {
		count = (int)HeaderFields{roomptr, wholeBlockSize(roomptr)}.u8(20);
	} else {
		uint32 size;
		const byte *rmhd = payloadOf(*this, makeTag('R', 'M', 'H', 'D'), roomptr, size);
		const HeaderFields h{rmhd, size};
		count = _version == 8 ? h.s32(12) : (int)h.u16(_version == 7 ? 8 : 4);
	}
	if (count == 0)
		error("findObjectInRoom: No object found in room %d", room);
	if (count < 0 || count > _numLocalObjects)
		error("findObjectInRoom: More (%d) than %d objects in room %d", count, _numLocalObjects, room);

	if (_gameFeatures & GF_OLD_BUNDLE) {
		const uint32 roomSize = wholeBlockSize(roomptr);
		const HeaderFields f{roomptr, roomSize};
		const uint32 tables = _version <= 2 ? 28 : 29;
		for (int i = 0; i < count; i++) {
			const uint32 code = f.u16(tables + 2 * count + 2 * i);
			// The number takes bytes 4 and 5 of the record, so 6 bytes must lie inside the room;
			// other entries are passed over.
			if (code + 6 > roomSize)
				continue;
			if (READ_LE_UINT16(roomptr + code + 4) == object) {
				if (mask & kFindObjectCode) {
					fo->obcd = roomptr + code;
					fo->cdhd = fo->obcd + 10;
				}
				if (mask & kFindObjectImage) {
					const uint32 image = f.u16(tables + 2 * i);
					// An image offset outside the room leaves obim null, and loadFlObject then
					// copies no image.
					fo->obim = image < roomSize ? roomptr + image : nullptr;
				}
				return true;
			}
		}
		return false;
	}

	const bool smallHeader = (_gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
	// Walks at most count blocks. Small-header games have no CDHD, so cdhd stays null for them and
	// the number is read straight from the code block.
	if (mask & kFindObjectCode) {
		const byte *searchptr = roomptr;
		if (_version == 8) {
			searchptr = getResourceAddress(rtRoomScripts, room);
			assert(searchptr);
		}
		ResourceIterator codes(searchptr, smallHeader);
		for (int i = 0;; i++) {
			if (i == count)
				error("findObjectInRoom: Object %d not found in room %d", object, room);
			const byte *obcd = codes.findNext(makeTag('O', 'B', 'C', 'D'));
			if (!obcd)
				error("findObjectInRoom: Not enough code blocks in room %d", room);
			int id;
			const byte *cdhd = nullptr;
			if (smallHeader) {
				id = (int)HeaderFields{obcd, wholeBlockSize(obcd)}.u16(6);
			} else {
				uint32 size;
				cdhd = payloadOf(*this, makeTag('C', 'D', 'H', 'D'), obcd, size);
				id = (int)HeaderFields{cdhd, size}.u16(_version >= 7 ? 4 : 0);
			}
			if (id == object) {
				fo->obcd = obcd;
				fo->cdhd = cdhd;
				break;
			}
		}
	}
	if (mask & kFindObjectImage) {
		// From HE 7.0 on the object images lie beside the background in the room image.
		const byte *imageRoom = _heversion >= 70 ? getResourceAddress(rtRoomImage, room) : roomptr;
		if (!imageRoom)
			error("findObjectInRoom: Not enough image blocks in room %d", room);
		ResourceIterator images(imageRoom, smallHeader);
		for (int i = 0;; i++) {
			if (i == count)
				error("findObjectInRoom: Object %d image not found in room %d", object, room);
			const byte *obim = images.findNext(makeTag('O', 'B', 'I', 'M'));
			if (!obim)
				error("findObjectInRoom: Not enough image blocks in room %d", room);
			// Compared by number through getObjectIdFromOBIM, since an image needn't have the same
			// position in the room as its code block.
			if (getObjectIdFromOBIM(obim) == object) {
				fo->obim = obim;
				break;
			}
		}
	}
	return true;
}

// ---- floating objects ----

int ScummEngine::findFlObjectSlot() {
	// Index 0 is left out because a flObjectIndex of 0 marks an ordinary room object. Running out
	// of slots is fatal, so callers needn't test the result.
	for (int i = 1; i < _numFlObject; i++)
		if (!getResourceAddress(rtFlObject, i))
			return i;
	error("findFlObjectSlot: Out of FLObject slots");
}

// Brings an object from another room into the local table by copying its code and image blocks
// into one rtFlObject resource, which no longer depends on that room. Does nothing when the object
// is already there.
void ScummEngine::loadFlObject(int object, int room) {
	if (getObjectIndex(object) >= 0)
		return;
	// An object put aside by clearRoomObjects returns through restoreSavedFlObjects; loading it
	// here too would leave it in the table twice.
	for (int i = 0; i < _numStoredFlObjects && _storedFlObjects; i++)
		if (_storedFlObjects[i].number == object)
			return;

	FindObjectInRoom fo;
	findObjectInRoom(&fo, kFindObjectCode | kFindObjectImage, object, room);
	const int slot = findFreeLocalObjectSlot();
	if (slot < 0)
		error("loadFlObject: Local Object Table overflow");
	if (_dumpScripts && fo.obcd) {
		const byte *verb = findResource(makeTag('V', 'E', 'R', 'B'), fo.obcd);
		if (verb) {
			char name[32];
			snprintf(name, sizeof(name), "roomobj-%d-", room);
			dumpResource(name, object, verb);
		}
	}

	// Both sizes come from the blocks: no more than their resources hold.
	const uint32 n = fo.obcd ? wholeBlockSize(fo.obcd) : 0;
	const uint32 m = fo.obim ? wholeBlockSize(fo.obim) : 0;
	// Turned into an offset before the allocation below, and measured from the resource the code
	// came from, the room scripts in version 8.
	const uint32 codeAt = fo.obcd ? (uint32)(fo.obcd - getResourceAddress(_version == 8 ? rtRoomScripts : rtRoom, room)) : 0;
	const uint32 imageAt = fo.obim ? (uint32)(fo.obim - fo.roomptr) : 0;

	// Only locks set here are released at the end, so a room that was locked beforehand stays
	// locked.
	const bool lockRoom = !res.isLocked(rtRoom, room);
	const bool lockScripts = _version == 8 && !res.isLocked(rtRoomScripts, room);
	if (lockRoom)
		res.lock(rtRoom, room);
	if (lockScripts)
		res.lock(rtRoomScripts, room);

	const int index = findFlObjectSlot();
	// Layout: an 8-byte header, the code, then the image. With 120 bytes of code and 500 of image
	// the resource takes 628 bytes, the code at 8 and the image at 128.
	byte *fl = res.createResource(rtFlObject, index, n + m + 8);
	assert(fl);
	// The allocation may have moved nothing locked; fetch the rooms again all the same.
	const byte *codeBase = getResourceAddress(_version == 8 ? rtRoomScripts : rtRoom, room);
	const byte *imageBase = getResourceAddress(rtRoom, room);
	// The copy gets a block header of its own, with tag and total size in big-endian order like
	// the blocks of the later formats.
	WRITE_BE_UINT32(fl, makeTag('F', 'L', 'O', 'B'));
	WRITE_BE_UINT32(fl + 4, n + m + 8);
	if (n)
		memcpy(fl + 8, codeBase + codeAt, n);
	if (m)
		memcpy(fl + 8 + n, imageBase + imageAt, m);

	if (lockRoom)
		res.unlock(rtRoom, room);
	if (lockScripts)
		res.unlock(rtRoomScripts, room);

	ObjectData &od = _objs[slot];
	// Both offsets now count from the copy, which is why it is passed to setupRoomObject as both
	// room and searchptr.
	od.OBCDoffset = 8;
	od.OBIMoffset = n + 8;
	setupRoomObject(&od, fl, fl);
	// Must follow setupRoomObject, which resets the index to 0 in the formats with 8-byte headers.
	od.flObjectIndex = (byte)index;
}

// min and max are object numbers, both included. Freeing the resource goes together with clearing
// number and index, so no slot is left naming a resource that is gone.
void ScummEngine::nukeFlObjects(int min, int max) {
	debug(0, "nukeFlObjects(%d,%d)", min, max);
	for (int i = 0; i < _numLocalObjects - 1; i++) {
		ObjectData &od = _objs[i];
		if (od.flObjectIndex && od.number >= min && od.number <= max) {
			res.nukeResource(rtFlObject, od.flObjectIndex);
			od.number = 0;
			od.flObjectIndex = 0;
		}
	}
}

// Empties the local table, where number 0 marks a slot as free. Room objects go, unlocked floating
// objects go with their resource, and locked ones survive: before HE 7.0 in their slot, from then
// on through the stored list. Small-header games simply clear each number.
void ScummEngine::clearRoomObjects() {
	if (!_objs)
		return;
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		for (int i = 0; i < _numLocalObjects; i++)
			_objs[i].number = 0;
		return;
	}

	_numStoredFlObjects = 0;
	for (int i = 0; i < _numLocalObjects; i++) {
		ObjectData &od = _objs[i];
		if (!od.number)
			continue;
		if (!od.flObjectIndex) {
			od.number = 0;
		} else if (res.isLocked(rtFlObject, od.flObjectIndex)) {
			if (_heversion >= 70) {
				// The saved record keeps its flObjectIndex, and the resource isn't freed, so the
				// object can be put back later without loading it again.
				saveFlObjectForTransition(i);
				od.number = 0;
				od.flObjectIndex = 0;
			}
		} else {
			res.nukeResource(rtFlObject, od.flObjectIndex);
			od.number = 0;
			od.flObjectIndex = 0;
		}
	}
}

// The list has room for 100 records; one more is fatal.
void ScummEngine::saveFlObjectForTransition(int slot) {
	if (!_storedFlObjects || _numStoredFlObjects >= 100)
		error("Too many flobjects saved on room transition.");
	_storedFlObjects[_numStoredFlObjects++] = _objs[slot];
}

// Puts the saved records back into whatever slots are free, so an object may return with a
// different slot number than it had. Their resources stayed loaded in the meantime.
void ScummEngine::restoreSavedFlObjects() {
	for (int i = 0; i < _numStoredFlObjects && _storedFlObjects; i++) {
		const int slot = findFreeLocalObjectSlot();
		if (slot < 0)
			error("More than %d objects in room %d", _numLocalObjects, _roomResource);
		_objs[slot] = _storedFlObjects[i];
	}
	_numStoredFlObjects = 0;
}

// The drawing code looks at the state in the local table, and a newly filled slot has state 0,
// which drawLocalObject skips. Copying the states from getState is what makes loaded objects
// visible.
void ScummEngine::syncLocalObjectStates() {
	for (int i = 1; i < _numLocalObjects; i++)
		if (_objs[i].number)
			_objs[i].state = (byte)getState(_objs[i].number);
}

// ---- the draw queue ----

void ScummEngine::queueObjectForDrawing(int slot) {
	if (_objectDrawQueueCount >= kObjectDrawQueueSize)
		error("Draw Object Que overflow");
	// Stored as a byte, so a slot number must stay below 256.
	_objectDrawQueue[_objectDrawQueueCount++] = (byte)slot;
}

// Blanks the entries instead of closing the gap, which keeps the others in order;
// drawQueuedObjects skips zeros.
void ScummEngine::removeObjectFromDrawQueue(int slot) {
	for (int i = 0; i < _objectDrawQueueCount; i++)
		if (_objectDrawQueue[i] == slot)
			_objectDrawQueue[i] = 0;
}

void ScummEngine::clearDrawObjectQueue() {
	_objectDrawQueueCount = 0;
}

// Draws in the order of queueing, so later objects cover earlier ones. The argument 0 draws every
// visible strip of each object.
void ScummEngine::drawQueuedObjects() {
	for (int i = 0; i < _objectDrawQueueCount; i++)
		if (_objectDrawQueue[i])
			drawObject(_objectDrawQueue[i], 0);
	clearDrawObjectQueue();
}

void ScummEngine::clearDrawQueues() {
	clearDrawObjectQueue();
}

// Each override empties its parent's queues first and then its own.
void ScummEngine_v6::clearDrawQueues() {
	ScummEngine::clearDrawQueues();
	// Queued blast objects are simply forgotten; putting back the background beneath them is the
	// work of removeBlastObjects.
	_blastObjectQueuePos = 0;
}

void ScummEngine_v70he::clearDrawQueues() {
	ScummEngine_v6::clearDrawQueues();
	_wiz->deleteLocalPolygons();
	if (_heversion >= 80)
		_wiz->clearWizBuffer();
}

// ---- drawing ----

void ScummEngine::drawRoomObjects(int arg) {
	// Only bit 8 of the state counts as visible up to version 2; later versions look at the low
	// four bits.
	const int mask = _version <= 2 ? 8 : 15;
	if (!_objs)
		return;
	if (_heversion >= 60) {
		// Runs from the last slot to the first, so lower slots end up on top. Two passes put the
		// floating objects over those of the room.
		for (int i = _numLocalObjects - 1; i > 0; i--)
			if (_objs[i].number && (_objs[i].state & mask) && !_objs[i].flObjectIndex)
				drawLocalObject(i, arg);
		for (int i = _numLocalObjects - 1; i > 0; i--)
			if (_objs[i].number && (_objs[i].state & mask) && _objs[i].flObjectIndex)
				drawLocalObject(i, arg);
	} else if (_gameId == GID_SAMNMAX) {
		// This game draws in ascending order and without the mask; drawLocalObject still leaves
		// out objects in state 0.
		for (int i = 1; i < _numLocalObjects; i++)
			if (_objs[i].number)
				drawLocalObject(i, arg);
	} else {
		for (int i = _numLocalObjects - 1; i > 0; i--)
			if (_objs[i].number && (_objs[i].state & mask))
				drawLocalObject(i, arg);
	}
}

// Follows the parents upward and returns the slot of the topmost, which is the object itself when
// it has no parent. Returns -1 when the object must not be shown.
int ScummEngine::topOfParentChain(int slot) const {
	const int mask = _version <= 2 ? 8 : 15;
	// The parent byte comes from the data: it must name a used slot, and a chain that
	// loops ends after as many links as there are slots.
	int current = slot;
	for (int links = 0; links < _numLocalObjects; links++) {
		const ObjectData &od = _objs[current];
		if (!od.parent)
			return current;
		if (od.parent >= _numLocalObjects || !_objs[od.parent].number)
			return -1;
		// A child is visible only while its parent is in the state it names: a child with
		// parentState 1 is hidden when its parent's state is 0. The test is repeated at each link,
		// so one mismatch anywhere above hides the object.
		if ((_objs[od.parent].state & mask) != od.parentState)
			return -1;
		current = od.parent;
	}
	return -1;
}

void ScummEngine::drawLocalObject(int slot, int arg) {
	if (slot < 1 || slot >= _numLocalObjects)
		return;
	const ObjectData &od = _objs[slot];
	if (!od.number || !od.state)
		return;
	const int top = topOfParentChain(slot);
	if (top < 0)
		return;
	// An object without a parent is its own top, so from version 7 on this skips floating objects
	// themselves as well as what hangs from them.
	if (_version >= 7 && _objs[top].flObjectIndex)
		return;
	drawObject(slot, arg);
}

// Draws the visible strips of an object, a strip being 8 pixels wide. arg narrows the choice: 0
// means all visible strips, a positive number that many at the left edge, a negative number that
// many at the right edge.
void ScummEngine::drawObject(int slot, int arg) {
	if (_skipObjectDrawing)
		return;
	// When the whole background is being redrawn, strips outside the chosen edge would lose the
	// object, so the restriction is dropped.
	if (_bgNeedsRedraw)
		arg = 0;
	ObjectData &od = _objs[slot];
	if (!od.number)
		return;
	checkRange(_numGlobalObjects - 1, 0, od.number, "Object %d out of range in drawObject");

	// Rounds down to a multiple of 8 and writes it back to the object: 77 becomes 72 for good.
	od.height &= 0xFFF8;
	const int xpos = od.x / 8;
	const int ypos = od.y;
	const int width = od.width / 8;
	const int height = od.height;
	if (width == 0 || xpos > _lastVisibleStrip || xpos + width < _firstVisibleStrip)
		return;

	const byte *ptr = getObjectImageBlock(&od);
	// Old-bundle images have no header or states, so their pointer is used as it is.
	if (ptr && !(_gameFeatures & GF_OLD_BUNDLE))
		ptr = getObjectImage(ptr, getState(od.number));
	if (!ptr)
		return;

	// x ends as the first strip drawn and numstrip as their number. With strips 10 to 49 visible,
	// an object at strip 8 and 6 wide gives x = 10 and numstrip = 4, and x - xpos = 2 skips its
	// two hidden columns.
	int x = 0xFFFF, numstrip = 0;
	for (int a = _firstVisibleStrip; a <= _lastVisibleStrip; a++) {
		if (a < xpos || a >= xpos + width)
			continue;
		// With arg = 2 only the first two visible strips pass; with arg = -1 the next test leaves
		// just the last one.
		if (arg > 0 && _firstVisibleStrip + arg <= a)
			continue;
		if (arg < 0 && a <= _lastVisibleStrip + arg)
			continue;
		if (a >= 0 && a < kUsageStrips)
			setGfxUsageBit(a, kUsageBitDirty);
		if (a < x)
			x = a;
		numstrip++;
	}
	if (!numstrip || height <= 0)
		return;

	byte flags = (byte)(od.flags | Gdi::kDrawObjectImage);
	// In these two games an object's class can force drawing into all mask planes.
	if ((_gameId == GID_SAMNMAX && getClass(od.number, 22)) || (_gameId == GID_FT && getClass(od.number, 31)))
		flags |= Gdi::kDrawMaskAllPlanes;
	// From HE 7.0 on an image without an SMAP block goes to drawBMAPObject instead, which gets the
	// position and size in pixels and not the strip range.
	if (_heversion < 70 || findResource(makeTag('S', 'M', 'A', 'P'), ptr))
		gdi.drawBitmap(ptr, &_virtScreens[kMainVirtScreen], x, ypos, width * 8, height, x - xpos, numstrip, flags);
	else
		gdi.drawBMAPObject(ptr, &_virtScreens[kMainVirtScreen], slot, od.x, od.y, od.width, od.height);
}

// Marks the strips the object covers for redrawing. Setting _bgNeedsRedraw also makes drawObject
// ignore its strip restriction, and that happens even for an object of width 0.
void ScummEngine::markObjectRectAsDirty(int object) {
	for (int i = 1; i < _numLocalObjects; i++) {
		if (_objs[i].number != object)
			continue;
		if (_objs[i].width) {
			const int first = MAX(_objs[i].x / 8, _firstVisibleStrip);
			// One past the last strip to mark, clipped to the visible range.
			const int last = MIN(_objs[i].x / 8 + _objs[i].width / 8, _lastVisibleStrip + 1);
			for (int s = first; s < last; s++)
				if (s >= 0 && s < kUsageStrips)
					setGfxUsageBit(s, kUsageBitDirty);
		}
		_bgNeedsRedraw = true;
		return;
	}
}

// ---- blast objects ----

void ScummEngine_v6::enqueueObject(int object, int x, int y, int width, int height, int scaleX, int scaleY, int image,
                                   int mode) {
	if (_blastObjectQueuePos >= kBlastObjectQueueSize)
		error("enqueueObject: overflow");
	// The object must already be in the local table, because its slot supplies the default size
	// below.
	const int slot = getObjectIndex(object);
	assert(slot >= 0);
	BlastObject &eo = _blastObjectQueue[_blastObjectQueuePos++];
	eo.number = (uint16)object;
	eo.rect.left = (int16)x;
	// The rectangle is stored in the coordinates of the virtual screen, so the screen's top line
	// is added to y.
	eo.rect.top = (int16)(y + _screenTopLine);
	// A width or height of 0 stands for the object's own size.
	eo.rect.right = (int16)(eo.rect.left + (width ? width : _objs[slot].width));
	eo.rect.bottom = (int16)(eo.rect.top + (height ? height : _objs[slot].height));
	eo.scaleX = (int16)scaleX;
	eo.scaleY = (int16)scaleY;
	eo.image = (uint16)image;
	eo.mode = (int16)mode;
}

// Leaves the queue as it is, because removeBlastObjects needs the same rectangles later to restore
// the background. Later entries are drawn over earlier ones.
void ScummEngine_v6::drawBlastObjects() {
	for (int i = 0; i < _blastObjectQueuePos; i++)
		drawBlastObject(&_blastObjectQueue[i]);
}

void ScummEngine_v6::drawBlastObject(BlastObject *eo) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	checkRange(_numGlobalObjects - 1, 30, eo->number, "Illegal Blast object %d");
	const int slot = getObjectIndex(eo->number);
	if (slot < 0)
		error("drawBlastObject: getObjectIndex on BlastObject %d failed", eo->number);
	const byte *block = getObjectImageBlock(&_objs[slot]);
	if (!block)
		error("BlastObject object %d image not found", eo->number);

	const byte *img = getObjectImage(block, eo->image);
	const byte *bitmap;
	int width, height;
	// Version 8 images start directly with a 32-bit width and height, followed by the bitmap;
	// earlier ones wrap it in a BOMP block with a 10-byte header holding 16-bit sizes.
	if (_version == 8) {
		assert(img);
		const byte *limit = searchLimit(img);
		if (limit && limit - img < 8)
			error("object %d is not a blast object", eo->number);
		width = (int)READ_LE_UINT32(img);
		height = (int)READ_LE_UINT32(img + 4);
		bitmap = img + 8;
	} else {
		// A missing image falls back on image 1 of the same object.
		if (!img)
			img = getObjectImage(block, 1);
		assert(img);
		uint32 size;
		const byte *bomp = payloadOf(*this, makeTag('B', 'O', 'M', 'P'), img, size);
		if (!bomp || size < 10)
			error("object %d is not a blast object", eo->number);
		width = READ_LE_UINT16(bomp + 2);
		height = READ_LE_UINT16(bomp + 4);
		bitmap = bomp + 10;
	}

	BompDrawData bdd;
	memset(&bdd, 0, sizeof(bdd));
	bdd.dst = *vs;
	bdd.dst.pixels = vs->getPixels(0, 0);
	bdd.x = eo->rect.left;
	bdd.y = eo->rect.top;
	bdd.srcwidth = width;
	bdd.srcheight = height;
	bdd.dataptr = bitmap;
	bdd.scale_x = (byte)eo->scaleX;
	bdd.scale_y = (byte)eo->scaleY;
	bdd.maskPtr = nullptr;
	// The shadow mode applies only when both scales are 255; a scaled object is drawn with mode 0.
	bdd.shadowMode = (eo->scaleX == 255 && eo->scaleY == 255) ? eo->mode : 0;
	drawBomp(bdd, false);

	markRectAsDirty(kMainVirtScreen, bdd.x, bdd.x + width, bdd.y, bdd.y + height, 0);
}

// Undoes drawBlastObjects: restores the background under each queued rectangle, then empties the
// queue. It must run before the queue is cleared by other means, or the rectangles are lost.
void ScummEngine_v6::removeBlastObjects() {
	for (int i = 0; i < _blastObjectQueuePos; i++)
		removeBlastObject(&_blastObjectQueue[i]);
	_blastObjectQueuePos = 0;
}

void ScummEngine_v6::removeBlastObject(BlastObject *eo) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	Common::Rect r = eo->rect;
	// Clipped to the screen first; an object wholly outside it leaves an empty rectangle and
	// nothing to restore.
	r.left = MAX<int16>(r.left, 0);
	r.top = MAX<int16>(r.top, 0);
	r.right = MIN<int16>(r.right, (int16)vs->w);
	r.bottom = MIN<int16>(r.bottom, (int16)vs->h);
	if (r.top >= r.bottom || r.left >= r.right)
		return;

	int left = r.left / 8;
	// A scroll position that isn't a multiple of 8 shifts the picture against the strips, so the
	// right edge is moved by the remainder: a right edge of 100 with a remainder of 4 gives 104 /
	// 8 = strip 13.
	int right = (r.right + (vs->scrollX & 7)) / 8;
	left = MAX(left, 0);
	right = MIN(right, gdi._numStrips - 1);
	// right is included in the loop, which is why it was limited to the last strip, _numStrips -
	// 1.
	for (int i = left; i <= right; i++)
		gdi.resetBackground(r.top, r.bottom, i);
	markRectAsDirty(kMainVirtScreen, r, kUsageBitRestored);
}

} // End of namespace Scumm
