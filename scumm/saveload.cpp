// Resources in the saved state: the run-time resources (and HE's saved sound resources) written
// whole, the data-file ones reloaded from the game; older files' per-index scheme.
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"

#include <cstring>

namespace Scumm {

namespace {

// A saved resource above this is damage, not data: nothing the game makes at run time comes
// near it, and the handheld could not hold it.
const uint32 kMaxSavedResourceSize = 16 * 1024 * 1024;

// Static types come back from the game's data files, so they are left out. The save loop and the
// older-version load loop both use this test, and the older loop depends on it to expect records
// for the right types.
bool storedInState(const ResourceManager &res, int type) {
	return res.mode[type] != kStaticResTypeMode && type != rtTemp && type != rtBuffer;
}

} // End of anonymous namespace

void ScummEngine::loadResourceBytes(Serializer *s, int type, int idx, uint32 size) {
	byte *ptr = res.createResource(type, idx, size);
	s->loadBytes(ptr, size);
	if (type == rtInventory) {
		// Read before the range test, so the stream stays in step even when idx has no inventory
		// slot.
		const uint16 obj = s->loadUint16();
		if (idx < _numInventory)
			_inventory[idx] = obj;
	}
}

// Each type is written as its number, then an index and payload for each resource in memory, then
// 0xFFFF; one more 0xFFFF ends the types. Inventory item 3 of 5 bytes gives 3, the 32-bit size 5,
// five bytes, its object number.
void ScummEngine::saveOrLoadResources(Serializer *s) {
	if (s->isSaving()) {
		for (int type = rtFirst; type <= rtLast; type++) {
			if (!storedInState(res, type))
				continue;
			s->saveUint16((uint16)type);
			for (int idx = 0; idx < res.num[type]; idx++) {
				if (res.address[type][idx]) {
					s->saveUint16((uint16)idx);
					saveResource(s, type, idx);
				}
			}
			s->saveUint16(0xFFFF);
		}
		s->saveUint16(0xFFFF);
		return;
	}

	if (s->getVersion() >= 26) {
		uint16 type;
		while (!s->failed() && (type = s->loadUint16()) != 0xFFFF) {
			if (type < rtFirst || type > rtLast) {
				s->fail("a saved resource has no such type");
				return;
			}
			uint16 idx;
			while (!s->failed() && (idx = s->loadUint16()) != 0xFFFF) {
				// Checked before idx reaches the resource tables.
				if (idx >= res.num[type]) {
					s->fail("a saved resource number is out of range");
					return;
				}
				loadResource(s, type, idx);
			}
		}
		return;
	}

	// Before version 26 no type or index is stored: records are matched by position alone, from
	// index 1, so this order and these skips decide which resource each record fills.
	for (int type = rtFirst; type <= rtLast && !s->failed(); type++) {
		if (!storedInState(res, type) || (_version < 6 && type == rtObjectName))
			continue;
		for (int idx = 1; idx < res.num[type] && !s->failed(); idx++)
			saveLoadResource(s, type, idx);
	}
}

void ScummEngine::saveResource(Serializer *s, int type, int idx) {
	// loadResource must make the same choice, or it would misread what follows. Other sounds write
	// no payload; their index alone records that they were in memory.
	const bool heSound = _heversion >= 60 && idx == 1 && res.mode[type] == kSoundResTypeMode;
	if (res.mode[type] != kDynamicResTypeMode && !heSound)
		return;
	const byte *ptr = res.address[type][idx];
	assert(ptr);
	const uint32 size = ResourceManager::blockSize(ptr);
	s->saveUint32(size);
	s->saveBytes(ptr, size);
	if (type == rtInventory)
		s->saveUint16(idx < _numInventory ? _inventory[idx] : 0);
	if (type == rtObjectName)
		s->saveUint16(idx < _newNameCount ? _newNames[idx] : 0);
}

void ScummEngine::loadResource(Serializer *s, int type, int idx) {
	const bool heSound = _heversion >= 60 && idx == 1 && res.mode[type] == kSoundResTypeMode;
	if (res.mode[type] == kDynamicResTypeMode || heSound) {
		const uint32 size = s->loadUint32();
		if (s->failed())
			return;
		// Zero is an error here, since only resources in memory get a record; in saveLoadResource
		// it marks an empty slot.
		if (size == 0 || size > kMaxSavedResourceSize) {
			s->fail("a saved resource has no sane size");
			return;
		}
		loadResourceBytes(s, type, idx, size);
		if (type == rtObjectName) {
			const uint16 obj = s->loadUint16();
			if (idx < _newNameCount)
				_newNames[idx] = obj;
		}
	} else if (res.mode[type] == kSoundResTypeMode) {
		ensureResourceLoaded(type, idx);
	}
}

void ScummEngine::saveLoadResource(Serializer *s, int type, int idx) {
	if (res.mode[type] == kDynamicResTypeMode) {
		const uint32 size = s->loadUint32();
		if (s->failed() || size == 0)
			return;
		if (size > kMaxSavedResourceSize) {
			s->fail("a saved resource has no sane size");
			return;
		}
		loadResourceBytes(s, type, idx, size);
		if (type == rtObjectName && s->getVersion() >= 25 && idx < _newNameCount)
			_newNames[idx] = s->loadUint16();
	} else if (res.mode[type] == kSoundResTypeMode && s->getVersion() >= 23) {
		// From version 23 each sound index has a 16-bit flag instead of bytes; non-zero means load
		// it from the game.
		if (s->loadUint16() && !s->failed())
			ensureResourceLoaded(type, idx);
	}
}

} // End of namespace Scumm
