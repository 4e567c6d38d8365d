// The index files of versions 1 to 4 and the separate charset files of versions 3 and 4.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// The counts a classic version 1 index leaves out: they belong to the game and platform.
struct ClassicCounts {
	int globalObjects, rooms, costumes, scripts, sounds;
};

ClassicCounts classicCounts(int gameId, Common::Platform platform) {
	if (gameId == GID_MANIAC) {
		if (platform == Common::kPlatformC64)
			return {256, 55, 25, 160, 70};
		if (platform == Common::kPlatformNES)
			return {775, 55, 80, 200, 100};
		return {800, 55, 35, 200, 100};
	}
	if (platform == Common::kPlatformC64)
		return {775, 59, 38, 155, 127};
	return {775, 61, 37, 155, 120};
}

// An old directory offset; 0xFFFF marks an absent resource.
uint32 oldOffset(uint16 value) {
	return value == 0xFFFF ? 0xFFFFFFFF : value;
}

// A two-letter block id as a little-endian 16-bit read gives it.
constexpr uint16 id2(char a, char b) {
	return (uint16)((byte)a | ((byte)b << 8));
}

// A version 4 charset is never near this large; a bigger size field is damage.
const uint32 kMaxCharsetSize = 0x100000;

// A two-letter block id in a message: its letters when both are printable, else its number, so
// that no byte of a damaged file reaches the terminal as it is.
const char *idName(uint16 id) {
	static char buf[8];
	const byte a = (byte)(id & 0xFF), b = (byte)(id >> 8);
	if (a >= 0x20 && a <= 0x7E && b >= 0x20 && b <= 0x7E)
		snprintf(buf, sizeof(buf), "%c%c", a, b);
	else
		snprintf(buf, sizeof(buf), "0x%04X", id);
	return buf;
}

} // End of anonymous namespace

void ScummEngine_v4::readMAXS(int) {
	_numVariables = 800;
	_numBitVariables = 4096;
	_numLocalObjects = 200;
	_numArray = 50;
	_numVerbs = 100;
	_newNameCount = 50;
	_numCharsets = 9;
	_numInventory = 80;
	_numGlobalScripts = 200;
	_numFlObject = 50;

	free(_objectRooms);
	_objectRooms = nullptr;
	free(_shadowPalette);
	_shadowPalette = (byte *)calloc(256, 1);
	if (!_shadowPalette)
		error("Out of memory while allocating %d", 256);
	_shadowPaletteSize = 256;
}

void ScummEngine_v4::readGlobalObjects() {
	const int num = _fileHandle->readUint16LE();
	if (num != _numGlobalObjects || !_objectOwners)
		error("The index's object table holds %d objects, the game %d", num, _numGlobalObjects);
	for (int i = 0; i != num; i++) {
		byte bits[3];
		_fileHandle->read(bits, 3);
		_objectClasses[i] = bits[0] | (bits[1] << 8) | (bits[2] << 16);
		const byte ownerState = _fileHandle->readByte();
		_objectOwners[i] = ownerState & 0x0F;
		_objectStates[i] = ownerState >> 4;
	}
}

void ScummEngine_v4::readIndexFile() {
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);

	BaseScummFile &f = *_fileHandle;
	const uint32 fileSize = f.size();

	// The counts open their directories; everything is sized before anything is read.
	for (;;) {
		const uint32 start = f.pos();
		const uint32 size = f.readUint32LE();
		const uint16 id = f.readUint16LE();
		if (f.hasIoError() || f.eof())
			break;
		// A size that does not even cover its header would never move the scan on.
		if (size < 6)
			error("Index block %s at offset %u claims %u bytes", idName(id), start, size);
		int count = -1;
		if (id == id2('0', 'C') || id == id2('0', 'N') || id == id2('0', 'O') || id == id2('0', 'R') ||
		    id == id2('0', 'S')) {
			if (size < 8)
				error("Index block %s at offset %u is too short for its count", idName(id), start);
			count = f.readUint16LE();
		}
		switch (id) {
		case id2('0', 'C'): _numCostumes = count; break;
		case id2('0', 'N'): _numSounds = count; break;
		case id2('0', 'O'): _numGlobalObjects = count; break;
		case id2('0', 'R'): _numRooms = count; break;
		case id2('0', 'S'): _numScripts = count; break;
		default: break;
		}
		if ((uint64)start + size >= fileSize)
			break;
		f.seek(start + size, SEEK_SET);
	}
	f.clearIoError();
	f.seek(0, SEEK_SET);
	readMAXS(0);
	checkIndexCounts(0, 5, 4);
	allocateArrays();

	for (;;) {
		const uint32 start = f.pos();
		const uint32 size = f.readUint32LE();
		if (f.hasIoError() || f.eof() || size < 6)
			break;
		const uint16 id = f.readUint16LE();
		if (f.hasIoError())
			break;
		switch (id) {
		case id2('0', 'C'): readResTypeList(rtCostume, makeTag('C', 'O', 'S', 'T'), "costume"); break;
		case id2('0', 'N'): readResTypeList(rtSound, makeTag('S', 'O', 'U', 'N'), "sound"); break;
		case id2('0', 'R'): readResTypeList(rtRoom, makeTag('R', 'O', 'O', 'M'), "room"); break;
		case id2('0', 'S'): readResTypeList(rtScript, makeTag('S', 'C', 'R', 'P'), "script"); break;
		case id2('0', 'O'): readGlobalObjects(); break;
		case id2('R', 'N'):
			for (;;) {
				const int room = f.readByte();
				if (!room || f.hasIoError())
					break;
				char name[10];
				for (int i = 0; i < 9; i++)
					name[i] = (char)(f.readByte() ^ 0xFF);
				name[9] = 0;
				debug(5, "Room %d: '%s'", room, name);
			}
			break;
		default:
			if (_gameId == GID_INDY3 && _gamePlatform == Common::kPlatformFMTowns) {
				closeRoom();
				return;
			}
			error("Bad ID %s found in directory!", idName(id));
		}
		if (f.hasIoError() || f.pos() > (uint64)start + size)
			error("Index block %s at offset %u: its contents pass its %u bytes", idName(id), start, size);
		if ((uint64)start + size >= fileSize)
			break;
		f.seek(start + size, SEEK_SET);
	}
	closeRoom();
}

// The charset file holds its size and the charset; `wide` files give a 32-bit size to
// which 11 bytes are added.
static void readCharsetFile(ScummEngine &vm, int no, const char *name, bool wide) {
	ScummFile file;
	if (!vm.openFile(file, name, false))
		error("loadCharset(%d): Missing file charset: %s", no, name);
	const uint32 field = wide ? file.readUint32LE() : file.readUint16LE();
	if (file.hasIoError())
		error("loadCharset(%d): %s holds no size", no, name);
	const uint32 room = file.size() - file.pos();
	if (field > room || field > kMaxCharsetSize)
		error("loadCharset(%d): %s holds %u bytes, its size says %u", no, name, room, field);
	// Whatever of the 11 extra bytes lies past the file's end stays zero.
	const uint32 size = wide ? field + 11 : field;
	byte *data = vm.res.createResource(rtCharset, no, size);
	memset(data, 0, size);
	file.read(data, MIN(size, room));
	file.close();
}

void ScummEngine_v4::loadCharset(int no) {
	memset(_charsetData, 0, sizeof(_charsetData));
	checkRange(4, 0, no, "Loading illegal charset %d");
	closeRoom();
	char name[16];
	snprintf(name, sizeof(name), "%03d.LFL", 900 + no);
	readCharsetFile(*this, no, name, true);
}

void ScummEngine_v3::readRoomOffsets() {
}

void ScummEngine_v3::loadCharset(int no) {
	memset(_charsetData, 0, sizeof(_charsetData));
	checkRange(2, 0, no, "Loading illegal charset %d");
	closeRoom();
	char name[16];
	snprintf(name, sizeof(name), "%02d.LFL", 99 - no);
	readCharsetFile(*this, no, name, false);
}

void ScummEngine_v3old::readResTypeList(int id, uint32 tag, const char *name) {
	debug(9, "readResTypeList(%s,%s,%s)", nameOfResType(id), tagToString(tag), name);
	BaseScummFile &f = *_fileHandle;
	const int num = f.readByte();
	if (num == 0xFF)
		error("Too many %ss (%d) in directory", name, num);
	if (num != res.num[id] || !res.roomoffs[id])
		error("Invalid number of %ss (%d) in directory", name, num);

	if (id == rtRoom) {
		for (int i = 0; i < num; i++)
			res.roomno[id][i] = (byte)i;
		f.seek(num, SEEK_CUR);
	} else {
		for (int i = 0; i < num; i++)
			res.roomno[id][i] = f.readByte();
	}
	for (int i = 0; i < num; i++)
		res.roomoffs[id][i] = oldOffset(f.readUint16LE());
}

// The first pass of the version 2 and 3 old tables: their counts, the objects' entries
// being objectBytes long.
static void countOldTables(ScummEngine &vm, int objectBytes) {
	BaseScummFile &f = *vm._fileHandle;
	vm._numGlobalObjects = f.readUint16LE();
	f.seek(vm._numGlobalObjects * objectBytes, SEEK_CUR);
	vm._numRooms = f.readByte();
	f.seek(vm._numRooms * 3, SEEK_CUR);
	vm._numCostumes = f.readByte();
	f.seek(vm._numCostumes * 3, SEEK_CUR);
	vm._numScripts = f.readByte();
	f.seek(vm._numScripts * 3, SEEK_CUR);
	vm._numSounds = f.readByte();
	f.clearIoError();
	f.seek(0, SEEK_SET);
}

// The rest of a version 2 or 3 old index, once its counts are known; the objects' entries are
// objectBytes long, the directories' 3.
static void readOldTables(ScummEngine &vm, int objectBytes) {
	vm.readMAXS(0);
	vm.checkIndexCounts(0, 3, objectBytes);
	vm.allocateArrays();
	vm._fileHandle->readUint16LE();
	vm.readGlobalObjects();
	vm.readResTypeList(rtRoom, makeTag('R', 'O', 'O', 'M'), "room");
	vm.readResTypeList(rtCostume, makeTag('C', 'O', 'S', 'T'), "costume");
	vm.readResTypeList(rtScript, makeTag('S', 'C', 'R', 'P'), "script");
	vm.readResTypeList(rtSound, makeTag('S', 'O', 'U', 'N'), "sound");
}

void ScummEngine_v3old::readIndexFile() {
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);

	const uint16 magic = _fileHandle->readUint16LE();
	if (magic != 0x0100)
		error("The magic id doesn't match (0x%X)", magic);
	countOldTables(*this, 4);
	readOldTables(*this, 4);
	closeRoom();
}

void ScummEngine_v2::readIndexFile() {
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);

	BaseScummFile &f = *_fileHandle;
	const uint16 magic = f.readUint16LE();
	switch (magic) {
	case 0x0100:
		printf("Enhanced V2 game detected\n");
		countOldTables(*this, 1);
		readOldTables(*this, 1);
		closeRoom();
		return;
	case 0x0A31:
		printf("Classic V1 game detected\n");
		break;
	case 0x0132:
		printf("C64 V1 game detected\n");
		break;
	case 0x4643:
		if (_gamePlatform != Common::kPlatformNES)
			error("Use maniac target");
		printf("NES V1 game detected\n");
		break;
	default:
		error("Unknown magic id (0x%X) - this version is unsupported", magic);
	}
	fflush(stdout);
	_version = 1;

	const ClassicCounts counts = classicCounts(_gameId, (Common::Platform)_gamePlatform);
	_numGlobalObjects = counts.globalObjects;
	_numRooms = counts.rooms;
	_numCostumes = counts.costumes;
	_numScripts = counts.scripts;
	_numSounds = counts.sounds;

	f.seek(0, SEEK_SET);
	readMAXS(0);
	checkIndexCounts(0, 3, 1);
	allocateArrays();
	f.readUint16LE();
	for (int i = 0; i < _numGlobalObjects; i++) {
		const byte ownerState = f.readByte();
		_objectOwners[i] = ownerState & 0x0F;
		_objectStates[i] = ownerState >> 4;
	}

	for (int i = 0; i < _numRooms; i++)
		res.roomno[rtRoom][i] = (byte)i;
	f.seek(_numRooms, SEEK_CUR);
	for (int i = 0; i < _numRooms; i++)
		res.roomoffs[rtRoom][i] = oldOffset(f.readUint16LE());

	const int types[] = {rtCostume, rtScript, rtSound};
	for (int type : types) {
		const int num = res.num[type];
		for (int i = 0; i < num; i++)
			res.roomno[type][i] = f.readByte();
		for (int i = 0; i < num; i++)
			res.roomoffs[type][i] = oldOffset(f.readUint16LE());
	}
	if (f.hasIoError())
		error("The index file %s ends inside its tables", f.name());
	closeRoom();
}

void ScummEngine_v2::readGlobalObjects() {
	const int num = _fileHandle->readUint16LE();
	if (num != _numGlobalObjects || !_objectOwners)
		error("The index's object table holds %d objects, the game %d", num, _numGlobalObjects);
	for (int i = 0; i < num; i++) {
		const byte ownerState = _fileHandle->readByte();
		_objectOwners[i] = ownerState & 0x0F;
		_objectStates[i] = ownerState >> 4;
	}
}

void ScummEngine_v2::loadCharset(int) {
	// Versions 1 and 2 draw text with built-in fonts.
}

} // End of namespace Scumm
