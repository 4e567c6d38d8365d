// Humongous: the index blocks whose layout is their own (table sizes, room offsets, global
// objects) and the payload size of a sound resource.
#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/util.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "sound/wave.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

byte *zeroedBytes(size_t count) {
	byte *p = (byte *)calloc(count ? count : 1, 1);
	if (!p)
		error("Out of memory while allocating %d", (int)count);
	return p;
}

// The fields every HE form shares up to the global objects; the room count (#3) is left to the
// caller, which decides whether it also gives the bit variables.
void readCommonMaxs(ScummEngine_v72he &e, BaseScummFile &f, int *roomVars, int *verbs) {
	e._numVariables = f.readUint16LE();
	f.readUint16LE();
	*roomVars = f.readUint16LE();
	e._numLocalObjects = f.readUint16LE();
	e._numArray = f.readUint16LE();
	f.readUint16LE();
	*verbs = f.readUint16LE();
	e._numFlObject = f.readUint16LE();
	e._numInventory = f.readUint16LE();
	e._numRooms = f.readUint16LE();
	e._numScripts = f.readUint16LE();
	e._numSounds = f.readUint16LE();
	e._numCharsets = f.readUint16LE();
	e._numCostumes = f.readUint16LE();
	e._numGlobalObjects = f.readUint16LE();
	e._numImages = f.readUint16LE();
}

void finishMaxs(ScummEngine_v72he &e, int blockSize, int globalScripts) {
	e._newNameCount = 10;
	// Directory entries hold room, offset and size; objects state, owner, room and classes.
	e.checkIndexCounts(blockSize, 9, 7);
	free(e._objectRooms);
	e._objectRooms = zeroedBytes(e._numGlobalObjects);
	free(e._shadowPalette);
	e._shadowPalette = nullptr;
	e._shadowPaletteSize = 0;
	e._numGlobalScripts = globalScripts;
}

} // End of anonymous namespace

void ScummEngine_v72he::readMAXS(int blockSize) {
	debug(0, "ScummEngine_v72he readMAXS: MAXS has blocksize %d", blockSize);
	int roomVars, verbs;
	readCommonMaxs(*this, *_fileHandle, &roomVars, &verbs);
	_numRoomVariables = _numBitVariables = roomVars;
	_numVerbs = verbs;
	finishMaxs(*this, blockSize, 200);
}

namespace {

// The fields HE 9.0 adds after the images.
void readHE90Maxs(ScummEngine_v72he &e, BaseScummFile &f) {
	int roomVars, verbs;
	readCommonMaxs(e, f, &roomVars, &verbs);
	e._numRoomVariables = roomVars;
	e._numSprites = f.readUint16LE();
	e._numLocalScripts = f.readUint16LE();
	e._HEHeapSize = f.readUint16LE();
}

} // End of anonymous namespace

void ScummEngine_v90he::readMAXS(int blockSize) {
	debug(0, "ScummEngine_v90he readMAXS: MAXS has blocksize %d", blockSize);
	readHE90Maxs(*this, *_fileHandle);
	finishMaxs(*this, blockSize, (_gameFeatures & GF_HE_98_PLUS) ? 2048 : 200);
}

void ScummEngine_v99he::readMAXS(int blockSize) {
	debug(0, "ScummEngine_v99he readMAXS: MAXS has blocksize %d", blockSize);
	readHE90Maxs(*this, *_fileHandle);
	_numPalettes = _fileHandle->readUint16LE();
	_numUnk = _fileHandle->readUint16LE();
	_numTalkies = _fileHandle->readUint16LE();
	finishMaxs(*this, blockSize, 2048);
}

void ScummEngine_v70he::readRoomOffsets() {
	debug(9, "readRoomOffsets()");
	if (!_heRoomFileTable || !res.roomoffs[rtRoom] || _heRoomFileTableSize < 2)
		return;
	// The DLFL count may exceed the room table MAXS sized: the rooms past it have no entry.
	const uint32 num = READ_LE_UINT16(_heRoomFileTable);
	const uint32 stored = MIN<uint32>(num, (_heRoomFileTableSize - 2) / 4);
	for (uint32 i = 0; i < stored && i < (uint32)res.num[rtRoom]; i++)
		res.roomoffs[rtRoom][i] = READ_LE_UINT32(_heRoomFileTable + 2 + 4 * i);
}

void ScummEngine_v70he::readGlobalObjects() {
	const int num = _fileHandle->readUint16LE();
	if (num != _numGlobalObjects || !_objectStates || !_objectOwners || !_objectRooms || !_objectClasses)
		error("readGlobalObjects: num == _numGlobalObjects failed (%d, %d)", num, _numGlobalObjects);
	_fileHandle->read(_objectStates, num);
	_fileHandle->read(_objectOwners, num);
	_fileHandle->read(_objectRooms, num);
	for (int i = 0; i < num; i++)
		_objectClasses[i] = _fileHandle->readUint32LE();
}

int ScummEngine_v72he::getSoundResourceSize(int id) {
	if (id > _numSounds) {
		int offset, size;
		if (_soundFrontEnd && _soundFrontEnd->getHEMusicDetails(id, offset, size))
			return size;
		debug(0, "getSoundResourceSize: musicID %d not found", id);
		return 0;
	}

	const byte *ptr = getResourceAddress(rtSound, id);
	if (!ptr)
		return 0;
	// The sound's whole block, its header included: the resource's payload address.
	const uint32 total = ResourceManager::blockSize(ptr);

	if (total >= 4 && READ_BE_UINT32(ptr) == makeTag('R', 'I', 'F', 'F')) {
		Common::MemoryReadStream stream(ptr, total);
		int size = 0, rate = 0;
		byte flags = 0;
		if (!getWavInfo(stream, size, rate, flags))
			error("getSoundResourceSize: Not a valid WAV file");
		return size;
	}

	// Every step stays inside the resource.
	uint32 pos;
	if (total >= 8 && READ_BE_UINT32(ptr) == makeTag('H', 'S', 'H', 'D')) {
		pos = READ_BE_UINT32(ptr + 4);
	} else {
		if (total < 16)
			error("getSoundResourceSize: sound %d of %u bytes has no SDAT block", id, total);
		pos = 8 + READ_BE_UINT32(ptr + 12);
	}
	if (pos <= total && total - pos >= 8 && READ_BE_UINT32(ptr + pos) == makeTag('S', 'B', 'N', 'G')) {
		const uint32 size = READ_BE_UINT32(ptr + pos + 4);
		pos = size > total - pos ? total : pos + size;
	}
	if (pos > total || total - pos < 8 || READ_BE_UINT32(ptr + pos) != makeTag('S', 'D', 'A', 'T'))
		error("getSoundResourceSize: sound %d has no SDAT block", id);
	const uint32 size = READ_BE_UINT32(ptr + pos + 4);
	if (size < 8 || size > total - pos)
		error("getSoundResourceSize: the SDAT block of sound %d claims %u bytes", id, size);
	return (int)(size - 8);
}

} // End of namespace Scumm
