// Room sub-blocks: where the current room's header, image, code, local scripts and palettes
// lie, and the copies of its walk boxes, box matrix and scale slots.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// Upper bound that setLocalScriptOffset puts on a slot before indexing _localScriptOffsets, so it
// must not exceed that array's length.
const int kLocalScriptSlots = 1024;

// Bytes of a block's payload, counted by the game's header style.
uint32 payloadSize(const ScummEngine &vm, const byte *payload) {
	// With small headers getResourceDataSize takes the block's start, 6 bytes before the payload;
	// with 8-byte headers it takes the payload itself. The pointer must not be null.
	return (uint32)vm.getResourceDataSize((vm._gameFeatures & GF_SMALL_BLOCK_HEADER) ? payload - 6 : payload);
}

} // End of anonymous namespace

// Local script n's code starts at offset; numbers outside the table are skipped.
static void setLocalScriptOffset(ScummEngine &vm, int number, uint32 offset) {
	// Local scripts are numbered after the global ones: with 200 global scripts, script 203 lands
	// in slot 3, and a number below 200 gives a negative slot.
	const int slot = number - vm._numGlobalScripts;
	if (slot < 0 || slot >= kLocalScriptSlots) {
		// A stray number costs one script and a warning, not the whole room; the table is left as
		// it was.
		warning("Room %d: local script %d lies outside the local scripts", vm._roomResource, number);
		return;
	}
	vm._localScriptOffsets[slot] = offset;
}

// Stores places as offsets from a resource's start, not as pointers, so they keep their meaning
// when the resource is fetched at another address. Must run before resetRoomSubBlocks, which looks
// at the palette offsets set here.
void ScummEngine::initRoomSubBlocks() {
	// Zero stands for "no such block"; without this a room lacking one would keep the previous
	// room's offset.
	_ENCD_offs = _EXCD_offs = 0;
	_EPAL_offs = _CLUT_offs = _PALS_offs = 0;
	memset(_extraBoxFlags, 0, sizeof(_extraBoxFlags));

	const byte *roomptr = getResourceAddress(rtRoom, _roomResource);
	if (!roomptr)
		error("Room %d: data not found (scumm/room.cpp:%d)", _roomResource, 1);
	const byte *roomResPtr = roomptr;
	if (_version == 8) {
		roomResPtr = getResourceAddress(rtRoomScripts, _roomResource);
		if (!roomResPtr)
			error("Room %d: data not found (scumm/room.cpp:%d)", _roomResource, 2);
		// Fetched again in case the call for the room scripts moved the room.
		roomptr = getResourceAddress(rtRoom, _roomResource);
	}

	// The header's fields must lie inside its block.
	const byte *rmhd = findResourceData(makeTag('R', 'M', 'H', 'D'), roomptr);
	// One more than the highest index read from the header: byte 20 (the transparent colour) in
	// version 8, byte 8 in version 7, byte 4 before that.
	const uint32 need = _version == 8 ? 21 : _version == 7 ? 9 : 5;
	if (!rmhd || getResourceDataSize((_gameFeatures & GF_SMALL_BLOCK_HEADER) ? rmhd - 6 : rmhd) < (int)need)
		error("Room %d: no room header", _roomResource);
	if (_version == 8) {
		// Versions 7 and 8 start their sizes 4 bytes into the header; version 8 stores them as 32
		// bits, which is why a negative result is possible and tested below.
		_roomWidth = (int32)READ_LE_UINT32(rmhd + 4);
		_roomHeight = (int32)READ_LE_UINT32(rmhd + 8);
		_roomObjectCount = rmhd[12];
	} else if (_version == 7) {
		_roomWidth = READ_LE_UINT16(rmhd + 4);
		_roomHeight = READ_LE_UINT16(rmhd + 6);
		_roomObjectCount = rmhd[8];
	} else {
		_roomWidth = READ_LE_UINT16(rmhd);
		_roomHeight = READ_LE_UINT16(rmhd + 2);
		_roomObjectCount = rmhd[4];
	}
	if (_roomWidth < 0 || _roomWidth > maxRoomWidth())
		error("Room %d is %d pixels wide; the screen buffers hold rooms of at most %d", _roomResource, _roomWidth,
		      maxRoomWidth());
	if (_roomHeight < 0 || _roomHeight > 4096)
		error("Room %d is %d lines high", _roomResource, _roomHeight);

	// The background image sits in a different container in each layout; 0 is stored when it isn't
	// found.
	if (_version == 8) {
		const byte *image = getObjectImage(roomptr, 1);
		_IM00_offs = image ? (uint32)(image - roomptr) : 0;
	} else if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		const byte *image = findResourceData(makeTag('I', 'M', '0', '0'), roomptr);
		_IM00_offs = image ? (uint32)(image - roomptr) : 0;
	} else if (_heversion >= 70) {
		// From HE 7.0 on this offset counts from the room image resource, not from the room.
		const byte *roomImage = getResourceAddress(rtRoomImage, _roomResource);
		const byte *image = roomImage ? findResource(makeTag('I', 'M', '0', '0'), roomImage) : nullptr;
		_IM00_offs = image ? (uint32)(image - roomImage) : 0;
	} else {
		// Here the offset leads to the header of IM00 inside RMIM, whereas the small-header branch
		// stores the place of the payload.
		const byte *rmim = findResource(makeTag('R', 'M', 'I', 'M'), roomptr);
		const byte *image = rmim ? findResource(makeTag('I', 'M', '0', '0'), rmim) : nullptr;
		_IM00_offs = image ? (uint32)(image - roomptr) : 0;
	}

	const byte *ptr = findResourceData(makeTag('E', 'X', 'C', 'D'), roomResPtr);
	if (ptr) {
		// Counted from roomResPtr, which in version 8 is the room scripts resource; code that
		// turns it back into a pointer must use the same base. The same goes for _ENCD_offs and
		// the local scripts.
		_EXCD_offs = (uint32)(ptr - roomResPtr);
		if (_dumpScripts)
			dumpResource("exit-", _roomResource, ptr - _resourceHeaderSize);
	}
	ptr = findResourceData(makeTag('E', 'N', 'C', 'D'), roomResPtr);
	if (ptr) {
		_ENCD_offs = (uint32)(ptr - roomResPtr);
		if (_dumpScripts)
			dumpResource("entry-", _roomResource, ptr - _resourceHeaderSize);
	}

	// Both bases are fetched afresh before the script search, and the script offsets below are
	// measured from this roomResPtr.
	roomptr = getResourceAddress(rtRoom, _roomResource);
	roomResPtr = _version == 8 ? getResourceAddress(rtRoomScripts, _roomResource) : roomptr;
	// Slots the new room doesn't fill must read 0 rather than point at the last room's scripts.
	memset(_localScriptOffsets, 0, sizeof(_localScriptOffsets));
	char dumpName[32];
	snprintf(dumpName, sizeof(dumpName), "room-%d-", _roomResource);

	// A small-header LSCR block is a 6-byte header, a one-byte number and then the code: for a
	// block at 1000 the number is at 1006 and the stored offset is 1007.
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		ResourceIterator localScripts(roomResPtr, true);
		while ((ptr = localScripts.findNext(makeTag('L', 'S', 'C', 'R'))) != nullptr) {
			// An empty block has no number byte to read.
			if (getResourceDataSize(ptr) < 1)
				continue;
			const int id = ptr[6];
			setLocalScriptOffset(*this, id, (uint32)(ptr + 6 + 1 - roomResPtr));
			if (_dumpScripts)
				dumpResource(dumpName, id, ptr, -1);
		}
	} else {
		// From HE 9.0 on scripts can also come in LSC2 blocks with a 32-bit number. This pass runs
		// before the LSCR one, so if both carry the same number the LSCR offset wins.
		if (_heversion >= 90) {
			ResourceIterator lsc2(roomResPtr, false);
			while ((ptr = lsc2.findNext(makeTag('L', 'S', 'C', '2'))) != nullptr) {
				if (getResourceDataSize(ptr + 8) < 4)
					continue;
				const int id = (int)READ_LE_UINT32(ptr + 8);
				// checkRange takes the upper bound first, then the lower one.
				checkRange(_numGlobalScripts + _numLocalScripts, _numGlobalScripts, id, "Invalid local script %d");
				setLocalScriptOffset(*this, id, (uint32)(ptr + 8 + 4 - roomResPtr));
				if (_dumpScripts)
					dumpResource(dumpName, id, ptr, -1);
			}
		}
		ResourceIterator localScripts(roomResPtr, false);
		while ((ptr = localScripts.findNext(makeTag('L', 'S', 'C', 'R'))) != nullptr) {
			// The number must lie inside the block and its resource.
			const uint32 size = (uint32)getResourceDataSize(ptr + 8) + 8;
			int id;
			uint32 offset;
			// The number takes 4 bytes in version 8, 2 in version 7 and 1 before that, and offset
			// steps over it to the code. Since size includes the 8-byte header, the smallest
			// usable blocks are 12, 10 and 9 bytes.
			if (_version == 8) {
				if (size < 12)
					continue;
				id = (int)READ_LE_UINT32(ptr + 8);
				checkRange(_numGlobalScripts + _numLocalScripts, _numGlobalScripts, id, "Invalid local script %d");
				offset = 4;
			} else if (_version == 7) {
				if (size < 10)
					continue;
				id = READ_LE_UINT16(ptr + 8);
				checkRange(_numGlobalScripts + _numLocalScripts, _numGlobalScripts, id, "Invalid local script %d");
				offset = 2;
			} else {
				if (size < 9)
					continue;
				// There is no checkRange for the one-byte form; setLocalScriptOffset alone turns
				// away numbers below the first local script.
				id = ptr[8];
				offset = 1;
			}
			setLocalScriptOffset(*this, id, (uint32)(ptr + 8 + offset - roomResPtr));
			if (_dumpScripts)
				dumpResource(dumpName, id, ptr, -1);
		}
	}

	ptr = findResourceData(makeTag('E', 'P', 'A', 'L'), roomptr);
	if (ptr)
		_EPAL_offs = (uint32)(ptr - roomptr);
	ptr = findResourceData(makeTag('C', 'L', 'U', 'T'), roomptr);
	if (ptr)
		_CLUT_offs = (uint32)(ptr - roomptr);
	if (_version >= 6) {
		// Unlike the EPAL and CLUT offsets, which lead to the payload, this one leads to the
		// block's header.
		ptr = findResource(makeTag('P', 'A', 'L', 'S'), roomptr);
		if (ptr)
			_PALS_offs = (uint32)(ptr - roomptr);
	}

	// Stays 255 when the room has no TRNS block or an empty one.
	byte transColor = 255;
	if (_version == 8) {
		// Byte 20 is covered by the header size demanded above.
		transColor = rmhd[20];
	} else {
		ptr = findResourceData(makeTag('T', 'R', 'N', 'S'), roomptr);
		if (ptr && payloadSize(*this, ptr) >= 1)
			transColor = ptr[0];
	}

	if (_heversion == 70) {
		// The identity map comes first so that a short REMP block leaves the remaining colours
		// mapped to themselves: with 16 bytes of payload, entries 16 to 255 keep their own number.
		for (int i = 0; i < 256; i++)
			_he70PaletteMap[i] = (byte)i;
		ptr = findResourceData(makeTag('R', 'E', 'M', 'P'), roomptr);
		if (ptr)
			memcpy(_he70PaletteMap, ptr, MIN<uint32>(256, payloadSize(*this, ptr)));
	}

	// Comes last because it needs both the image offset and the transparent colour worked out
	// above.
	gdi.roomChanged(getResourceAddress(rtRoom, _roomResource), _IM00_offs, transColor);
}

// Rebuilds what is copied out of the room: walk boxes go to rtMatrix 2, the box matrix to rtMatrix
// 1, scale entries to rtScaleTable. Old copies are dropped first, so a room without a block ends
// up with none instead of its predecessor's.
void ScummEngine::resetRoomSubBlocks() {
	memset(_extraBoxFlags, 0, sizeof(_extraBoxFlags));
	res.nukeResource(rtMatrix, 1);
	res.nukeResource(rtMatrix, 2);

	const byte *roomptr = getResourceAddress(rtRoom, _roomResource);
	if (!roomptr)
		error("Room %d: data not found (scumm/room.cpp:%d)", _roomResource, 3);

	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		// Small-header rooms keep boxes and matrix in one BOXD block: a count byte, the box
		// records (18 bytes each in version 3, otherwise 20), then the matrix. findResourceSmall
		// returns the block's start, hence the 6 added to reach the payload.
		const byte *ptr = findResourceSmall(makeTag('B', 'O', 'X', 'D'), roomptr);
		if (ptr) {
			const uint32 size = (uint32)getResourceDataSize(ptr);
			// Kept as an offset because createResource may move the room; each memcpy below asks
			// for the room's address again.
			const uint32 at = (uint32)(ptr + 6 - roomptr);
			// The box count comes from the block: the copies stay inside it.
			uint32 boxes = size ? (uint32)ptr[6] * (_version == 3 ? 18 : 20) + 1 : 0;
			// With 3 boxes in version 4 the boxes take 3 * 20 + 1 = 61 bytes; from a 70-byte
			// payload the other 9 become the matrix. A count too large for the block gives all of
			// it to the boxes and creates no matrix.
			boxes = MIN(boxes, size);
			if (boxes) {
				byte *copy = res.createResource(rtMatrix, 2, boxes);
				memcpy(copy, getResourceAddress(rtRoom, _roomResource) + at, boxes);
			}
			if (size > boxes) {
				byte *copy = res.createResource(rtMatrix, 1, size - boxes);
				memcpy(copy, getResourceAddress(rtRoom, _roomResource) + at + boxes, size - boxes);
			}
		}
	} else {
		// With 8-byte headers the boxes and the matrix have a block each; the order of the tags
		// matters, since index 0 is stored as rtMatrix 2 and index 1 as rtMatrix 1.
		static const uint32 kTags[2] = {makeTag('B', 'O', 'X', 'D'), makeTag('B', 'O', 'X', 'M')};
		for (int i = 0; i < 2; i++) {
			const byte *ptr = findResourceData(kTags[i], getResourceAddress(rtRoom, _roomResource));
			if (!ptr)
				continue;
			const int size = getResourceDataSize(ptr);
			if (size <= 0)
				continue;
			const uint32 at = (uint32)(ptr - getResourceAddress(rtRoom, _roomResource));
			byte *copy = res.createResource(rtMatrix, i == 0 ? 2 : 1, size);
			memcpy(copy, getResourceAddress(rtRoom, _roomResource) + at, size);
		}
	}

	// Clearing starts at 1, in step with the slots filled below.
	for (int i = 1; i < res.num[rtScaleTable]; i++)
		res.nukeResource(rtScaleTable, i);

	roomptr = getResourceAddress(rtRoom, _roomResource);
	const byte *scal = findResourceData(makeTag('S', 'C', 'A', 'L'), roomptr);
	if (scal) {
		const bool wide = _version == 8;
		const uint32 size = payloadSize(*this, scal);
		// Up to four entries of four numbers, 16 bits each or 32 in version 8. A cut-off entry
		// ends the loop: 20 bytes of 8-byte entries fill slots 1 and 2, as slot 3 would need 24.
		for (int slot = 1; slot < res.num[rtScaleTable] && slot <= 4; slot++) {
			const uint32 at = (slot - 1) * (wide ? 16 : 8);
			if (at + (wide ? 16 : 8) > size)
				break;
			int v[4];
			for (int k = 0; k < 4; k++)
				v[k] = wide ? (int)READ_LE_UINT32(scal + at + 4 * k) : READ_LE_UINT16(scal + at + 2 * k);
			// An all-zero entry before version 8 means an unused slot, so the slot stays empty;
			// the slots after it are still read.
			if (!wide && !v[0] && !v[1] && !v[2] && !v[3])
				continue;
			// The data store each pair the other way round from the arguments, so v[1] goes before
			// v[0] and v[3] before v[2].
			setScaleSlot(slot, 0, v[1], v[0], 0, v[3], v[2]);
		}
	}

	if (_version >= 4 && _heversion <= 60) {
		const byte *cycl = findResourceData(makeTag('C', 'Y', 'C', 'L'), roomptr);
		if (cycl)
			initColorCycles(cycl);
	}

	if (_heversion >= 80) {
		const byte *pold = findResourceData(makeTag('P', 'O', 'L', 'D'), roomptr);
		// The cast relies on engines with _heversion 80 or more being built as ScummEngine_v70he
		// or a class derived from it.
		if (pold)
			static_cast<ScummEngine_v70he *>(this)->_wiz->polygonLoad(pold);
	}

	// Uses the offsets initRoomSubBlocks left behind; a room with neither block keeps the palette
	// in force.
	if (_PALS_offs || _CLUT_offs)
		setCurrentPalette(0);
}

// ---- the old bundle of versions 1 to 3 ----

namespace {

// A field of the old room header; 0 when the room is too short for it.
uint32 oldHeaderField(const byte *room, uint32 size, uint32 at, int bits) {
	// In a 21-byte room the 8-bit field at 20 is still read, but a 16-bit field at 20 would need
	// 22 bytes and gives 0.
	if (at + bits / 8 > size)
		return 0;
	return bits == 8 ? room[at] : READ_LE_UINT16(room + at);
}

} // End of anonymous namespace

// Old rooms have no tagged blocks: fields sit at fixed places and the offsets found there count
// from the room's start. Short rooms yield zeros through oldHeaderField, which the later steps
// take as "absent".
void ScummEngine_v3old::initRoomSubBlocks() {
	_ENCD_offs = _EXCD_offs = 0;
	_EPAL_offs = _CLUT_offs = _PALS_offs = 0;
	memset(_localScriptOffsets, 0, sizeof(_localScriptOffsets));

	const byte *roomptr = getResourceAddress(rtRoom, _roomResource);
	if (!roomptr)
		error("Room %d: data not found (scumm/room.cpp:%d)", _roomResource, 4);
	const uint32 size = ResourceManager::blockSize(roomptr);

	if (_version == 1) {
		if (_gamePlatform == Common::kPlatformNES) {
			const uint32 tiles = oldHeaderField(roomptr, size, 4, 16);
			// Sizes are in tiles of 8 pixels, and a room narrower than 32 tiles is widened to 256:
			// 28 tiles give 256 rather than 224, while 64 give 512.
			_roomWidth = tiles < 32 ? 256 : (int32)tiles * 8;
			_roomHeight = (int32)oldHeaderField(roomptr, size, 6, 16) * 8;
		} else {
			// One byte each, in units of 8 pixels: 40 becomes 320.
			_roomWidth = (int32)oldHeaderField(roomptr, size, 4, 8) * 8;
			_roomHeight = (int32)oldHeaderField(roomptr, size, 5, 8) * 8;
		}
	} else {
		_roomWidth = oldHeaderField(roomptr, size, 4, 16);
		_roomHeight = oldHeaderField(roomptr, size, 6, 16);
	}
	if (_roomWidth > maxRoomWidth())
		error("Room %d is %d pixels wide; the screen buffers hold rooms of at most %d", _roomResource, _roomWidth,
		      maxRoomWidth());

	_IM00_offs = _version == 1 ? 0 : oldHeaderField(roomptr, size, 10, 16);
	_roomObjectCount = oldHeaderField(roomptr, size, 20, 8);
	// Version 3 gives the box offset at 21 two bytes instead of one, which pushes each later field
	// back by one and makes the header 29 bytes long instead of 28.
	if (_version <= 2) {
		_EXCD_offs = oldHeaderField(roomptr, size, 24, 16);
		_ENCD_offs = oldHeaderField(roomptr, size, 26, 16);
	} else {
		_EXCD_offs = oldHeaderField(roomptr, size, 25, 16);
		_ENCD_offs = oldHeaderField(roomptr, size, 27, 16);
	}

	uint32 firstLocalScript = 0;
	if (_version <= 2) {
		// The sounds and scripts to preload, sounds first.
		const uint32 sounds = oldHeaderField(roomptr, size, 22, 8);
		const uint32 scripts = oldHeaderField(roomptr, size, 23, 8);
		// The list follows the header and the two object tables, 2 bytes per object in each: with
		// 5 objects it starts at 28 + 20 = 48.
		const uint32 list = 28 + 4 * _roomObjectCount;
		for (uint32 i = 0; i < sounds + scripts; i++) {
			const uint32 number = oldHeaderField(roomptr, size, list + i, 8);
			// Zero entries and numbers beyond the resource table are passed over.
			const int type = i < sounds ? rtSound : rtScript;
			if (number && (int)number < res.num[type])
				ensureResourceLoaded(type, number);
			// Loading a sound or script may move the room, so the pointer is renewed before the
			// next read.
			roomptr = getResourceAddress(rtRoom, _roomResource);
		}
	} else {
		// Version 3 steps over its two lists without preloading. With 4 objects and list lengths
		// of 2 and 1, the script table starts at 29 + 16 + 3 = 48.
		uint32 at = 29 + 4 * _roomObjectCount + oldHeaderField(roomptr, size, 23, 8) + oldHeaderField(roomptr, size, 24, 8);
		for (;;) {
			// Records are a one-byte number and a 16-bit offset: bytes 205, 0x34, 0x12 put script
			// 205 at 0x1234. Number 0 ends the table, and so does the room's end, where
			// oldHeaderField returns 0.
			const uint32 number = oldHeaderField(roomptr, size, at, 8);
			if (!number || at + 3 > size)
				break;
			const uint32 offset = READ_LE_UINT16(roomptr + at + 1);
			// Remembered for the dump below, where it can mark the end of the entry or exit code.
			if (!firstLocalScript)
				firstLocalScript = offset;
			setLocalScriptOffset(*this, number, offset);
			at += 3;
		}
	}

	if (_dumpScripts) {
		// The code has no header of its own: it runs up to the next part the room lists.
		auto dumpCode = [&](const char *tag, uint32 from, uint32 next) {
			const uint32 room = ResourceManager::blockSize(roomptr);
			if (!from || from >= room)
				return;
			uint32 end = room;
			// With exit code at 500, entry code at 620 and the first script at 700, the exit dump
			// covers 500 to 620 and the entry dump 620 to 700. A zero or a part lying before the
			// code never shortens it.
			for (uint32 candidate : {next, firstLocalScript})
				if (candidate > from && candidate < end)
					end = candidate;
			dumpResource(tag, _roomResource, roomptr + from, (int)(end - from));
		};
		dumpCode("exit-", _EXCD_offs, _ENCD_offs);
		dumpCode("entry-", _ENCD_offs, 0);
	}

	// The old rooms supply no transparent colour, so 255 is passed.
	gdi.roomChanged(getResourceAddress(rtRoom, _roomResource), _IM00_offs, 255);
}

// Does the work of the base version for rooms without tagged blocks, finding boxes and matrix by
// arithmetic on the header's fields.
void ScummEngine_v3old::resetRoomSubBlocks() {
	if (_version == 1)
		_roomColorMap[0] = 0;
	res.nukeResource(rtMatrix, 1);
	res.nukeResource(rtMatrix, 2);
	// Leaves with the previous room's box copies already dropped and makes no new ones.
	if (_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64)
		return;

	const byte *roomptr = getResourceAddress(rtRoom, _roomResource);
	if (!roomptr)
		error("Room %d: data not found (scumm/room.cpp:%d)", _roomResource, 5);
	const uint32 size = ResourceManager::blockSize(roomptr);
	// An offset of 0, or one past the room's end, means no boxes and no matrix.
	const uint32 at = oldHeaderField(roomptr, size, 21, _version <= 2 ? 8 : 16);
	if (at && at < size) {
		const uint32 n = roomptr[at];
		// A count byte plus 8 or 18 bytes per box: 5 boxes in version 2 make 41 bytes. The cut at
		// the room's end also keeps the subtraction in the matrix clamp below from wrapping.
		uint32 boxes = MIN(n * (_version <= 2 ? 8 : 18) + 1, size - at);
		byte *copy = res.createResource(rtMatrix, 2, boxes);
		// createResource may move the room, so its address is taken after the allocation.
		roomptr = getResourceAddress(rtRoom, _roomResource);
		memcpy(copy, roomptr + at, boxes);

		// The matrix follows the boxes but stores no length. Up to version 2 it is computed, 5
		// boxes giving 30 bytes; in version 3 it runs to the background image, so boxes ending at
		// 850 and an image at 900 give 50.
		uint32 matrix;
		if (_version <= 2)
			matrix = n * (n + 1);
		else {
			const uint32 image = oldHeaderField(roomptr, size, 10, 16);
			matrix = image > at + boxes ? image - (at + boxes) : 0;
		}
		matrix = MIN(matrix, size - (at + boxes));
		if (matrix) {
			copy = res.createResource(rtMatrix, 1, matrix);
			roomptr = getResourceAddress(rtRoom, _roomResource);
			memcpy(copy, roomptr + at + boxes, matrix);
		}
	}

	// No scale entries are read from old rooms; this only removes those of the room before.
	for (int i = 1; i < res.num[rtScaleTable]; i++)
		res.nukeResource(rtScaleTable, i);
}

} // End of namespace Scumm
