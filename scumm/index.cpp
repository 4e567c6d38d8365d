// The index file of versions 5 to 8 and of the HE games: table sizes, directories, global objects.
#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/object.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Every stored floating object of an HE 7.0 game has a place among these.
const int kStoredFlObjects = 100;

// The block comes from calloc, so it must be released with free. A count of zero still allocates
// one element, so an empty table is never null, and the object readers can take a null table to
// mean that MAXS has not been handled yet.
void *allocZeroed(size_t count, size_t size) {
	void *p = calloc(count ? count : 1, size);
	if (!p)
		error("Out of memory while allocating %d", (int)(count * size));
	return p;
}

// The comparison stops at the field's size because a name that fills the whole field has no
// terminator. Sorting and lookup both use this function and so agree on the order.
int compareObjectNames(const void *a, const void *b) {
	return strncmp(((const ObjectNameId *)a)->name, ((const ObjectNameId *)b)->name, sizeof(((ObjectNameId *)0)->name));
}

// Tests the four bytes from the highest down and stops at the first one outside 0x20 to 0x7E, so
// 0x00000041 fails at once although its last byte is a letter.
bool printableTag(uint32 tag) {
	for (int shift = 24; shift >= 0; shift -= 8) {
		const byte c = (byte)(tag >> shift);
		if (c < 0x20 || c > 0x7E)
			return false;
	}
	return true;
}

// A block tag in a message: its four characters when all are printable, else its number, so
// that no byte of a damaged file reaches the terminal as it is.
const char *tagName(uint32 tag) {
	// The buffer is shared between calls, so a number returned here lasts only until the next
	// unprintable tag is named. "0x" with eight digits and the terminator takes 11 of the 16
	// bytes.
	static char buf[16];
	if (printableTag(tag))
		return tagToString(tag);
	snprintf(buf, sizeof(buf), "0x%08X", tag);
	return buf;
}

} // End of anonymous namespace

// The payload of the index block the file stands in, after its header.
static byte *readIndexPayload(BaseScummFile &file, uint32 tag, uint32 size, uint32 &length) {
	// The size counts the 8-byte header, so a block of 8 bytes has an empty payload. The caller
	// must have refused anything smaller, as readIndexFile does, or this subtraction would wrap.
	length = size - 8;
	// Checked before allocating, so a damaged size cannot ask for a huge buffer. MIN keeps the
	// subtraction at zero or above when the position lies past the end. At position 900 of a
	// 1000-byte file, a payload of 100 bytes still fits and 101 does not.
	if (length > file.size() - MIN(file.pos(), file.size()))
		error("Index block '%s' of %u bytes passes the end of %s", tagName(tag), size, file.name());
	byte *buf = (byte *)allocZeroed(length, 1);
	if (file.read(buf, length) != length)
		error("Index block '%s' of %u bytes passes the end of %s", tagName(tag), size, file.name());
	// The caller owns the buffer and frees it.
	return buf;
}

// Version 5 walks the file twice, first for counts and then for contents; the others walk it once.
// In the second walk MAXS has to come before the directories and the object table, since their
// readers compare counts with tables that the MAXS case allocates.
void ScummEngine::readIndexFile() {
	debugChannel(DEBUG_GENERAL, "readIndexFile()");
	closeRoom();
	openRoom(0);

	if (_version == 5) {
		// Version 5's MAXS lacks the counts that its directories open with.
		for (;;) {
			uint32 start = _fileHandle->pos();
			uint32 tag = _fileHandle->readUint32BE();
			uint32 size = _fileHandle->readUint32BE();
			if (_fileHandle->hasIoError() || _fileHandle->eof())
				break;
			// Only these five blocks are looked into. The charset directory is left out because
			// version 5's MAXS does give the charset count.
			bool counted = tag == makeTag('D', 'O', 'B', 'J') || tag == makeTag('D', 'R', 'O', 'O') ||
			               tag == makeTag('D', 'S', 'C', 'R') || tag == makeTag('D', 'C', 'O', 'S') ||
			               tag == makeTag('D', 'S', 'O', 'U');
			// A counted block needs 10 bytes, 8 of header and 2 of count. A size of zero would
			// also send the seek below back to the same block for ever.
			if (size < (counted ? 10u : 8u))
				error("Index block '%s' at offset %u claims %u bytes", tagName(tag), start, size);
			if (counted) {
				int count = _fileHandle->readUint16LE();
				switch (tag) {
				// These counts must be set before the second walk reaches MAXS, because
				// checkIndexCounts and allocateArrays use them there.
				case makeTag('D', 'O', 'B', 'J'): _numGlobalObjects = count; break;
				case makeTag('D', 'R', 'O', 'O'): _numRooms = count; break;
				case makeTag('D', 'S', 'C', 'R'): _numScripts = count; break;
				case makeTag('D', 'C', 'O', 'S'): _numCostumes = count; break;
				default: _numSounds = count; break;
				}
			}
			// A size past the file ends the scan; start + size must not wrap back into it.
			if ((uint64)start + size > _fileHandle->size())
				break;
			_fileHandle->seek(start + size, SEEK_SET);
			if (_fileHandle->hasIoError())
				break;
		}
		// The scan normally ends by running off the file, which leaves the error flag set. Without
		// clearing it the loop below would stop at its first header.
		_fileHandle->clearIoError();
		_fileHandle->seek(0, SEEK_SET);
	}

	for (;;) {
		uint32 start = _fileHandle->pos();
		uint32 tag = _fileHandle->readUint32BE();
		uint32 size = _fileHandle->readUint32BE();
		// Failing to read another header is the normal end of the index, so it is no error here.
		if (_fileHandle->hasIoError())
			break;
		if (size < 8)
			error("Index block '%s' at offset %u claims %u bytes", tagName(tag), start, size);
		readIndexBlock(tag, size);
		// A reader that stops short leaves the rest of its block unread; one that runs on
		// has read the next block as its own.
		uint32 end = _fileHandle->pos();
		// Also catches reads that failed inside the block, which is why the block readers need not
		// check each read themselves. A block at offset 100 with 50 bytes may leave the position
		// at 150 at most. The last test keeps start + size within 32 bits for the seek below.
		if (_fileHandle->hasIoError() || end > (uint64)start + size || (uint64)start + size > 0xFFFFFFFFu)
			error("Index block '%s' at offset %u: its contents pass its %u bytes", tagName(tag), start, size);
		_fileHandle->seek(start + size, SEEK_SET);
	}

	closeRoom();
}

// Called with the file just behind the block's header. Subclasses handle their own tags first and
// pass the others on to this method. A case may leave part of its block unread, since
// readIndexFile seeks to the next one.
void ScummEngine::readIndexBlock(uint32 tag, uint32 size) {
	switch (tag) {
	// The room names only go to the debug output; nothing is stored. A room number of zero ends
	// the list, as does running out of payload.
	case makeTag('R', 'N', 'A', 'M'): {
		uint32 length;
		byte *buf = readIndexPayload(*_fileHandle, tag, size, length);
		Common::ByteReader r(buf, length);
		for (;;) {
			char name[100];
			int room;
			if (_heversion >= 80) {
				room = r.u16le();
				if (!room || r.failed())
					break;
				uint32 n = 0;
				// Characters beyond the 99th are still read but dropped, so the reader stays in
				// step with the next entry.
				for (byte c; (c = r.u8()) != 0 && !r.failed();)
					if (n < sizeof(name) - 1)
						name[n++] = (char)c;
				name[n] = 0;
			} else {
				room = r.u8();
				if (!room || r.failed())
					break;
				// Old room names are stored inverted.
				for (int i = 0; i < 9; i++)
					name[i] = (char)(r.u8() ^ 0xFF);
				name[9] = 0;
			}
			if (r.failed())
				break;
			debug(5, "Room %d: '%s'", room, name);
		}
		free(buf);
		break;
	}

	case makeTag('M', 'A', 'X', 'S'):
		// The header has already been read, so the block starts 8 bytes back. checkIndexCounts
		// adds the block size to this to find where MAXS must end.
		_maxsStart = _fileHandle->pos() - 8;
		// readMAXS sets and checks the counts, and only then can allocateArrays size the tables
		// from them.
		readMAXS(size);
		allocateArrays();
		break;

	// Several directories are known by two tags; both lead to the same resource type and the same
	// reader.
	case makeTag('D', 'R', 'O', 'O'):
	case makeTag('D', 'I', 'R', 'R'):
		readResTypeList(rtRoom, makeTag('R', 'O', 'O', 'M'), "room");
		break;
	case makeTag('D', 'S', 'C', 'R'):
	case makeTag('D', 'I', 'R', 'S'):
		readResTypeList(rtScript, makeTag('S', 'C', 'R', 'P'), "script");
		break;
	case makeTag('D', 'R', 'S', 'C'):
		readResTypeList(rtRoomScripts, makeTag('R', 'M', 'S', 'C'), "room script");
		break;
	case makeTag('D', 'S', 'O', 'U'):
	case makeTag('D', 'I', 'R', 'N'):
		readResTypeList(rtSound, makeTag('S', 'O', 'U', 'N'), "sound");
		break;
	case makeTag('D', 'C', 'O', 'S'):
	case makeTag('D', 'I', 'R', 'C'):
		readResTypeList(rtCostume, makeTag('C', 'O', 'S', 'T'), "costume");
		break;
	case makeTag('D', 'C', 'H', 'R'):
	case makeTag('D', 'I', 'R', 'F'):
		readResTypeList(rtCharset, makeTag('C', 'H', 'A', 'R'), "charset");
		break;
	case makeTag('D', 'I', 'R', 'I'):
		readResTypeList(rtRoomImage, makeTag('R', 'M', 'I', 'M'), "room image");
		break;
	case makeTag('D', 'I', 'R', 'M'):
		readResTypeList(rtImage, makeTag('A', 'W', 'I', 'Z'), "images");
		break;
	case makeTag('D', 'I', 'R', 'T'):
		readResTypeList(rtTalkie, makeTag('T', 'L', 'K', 'E'), "talkie");
		break;

	case makeTag('D', 'O', 'B', 'J'):
		debug(9, "found DOBJ block, reading object table");
		readGlobalObjects();
		break;

	case makeTag('A', 'A', 'R', 'Y'):
		readArrayFromIndexFile(size);
		break;

	case makeTag('S', 'V', 'E', 'R'):
		// Reading nothing is enough to skip a block, because readIndexFile moves to its end by the
		// size in the header.
		debug(0, "SVER index block not yet handled, skipping");
		break;
	case makeTag('I', 'N', 'I', 'B'):
		debug(2, "INIB index block not yet handled, skipping");
		break;
	case makeTag('L', 'E', 'C', 'F'):
		debug(2, "LECF index block not yet handled, skipping");
		break;

	default:
		// For an unprintable tag tagName gives the number, which the message would then show
		// twice.
		if (printableTag(tag))
			error("Bad ID %04X('%s') found in index file directory!", tag, tagName(tag));
		error("Bad ID %04X found in index file directory!", tag);
	}
}

void ScummEngine_v7::readIndexBlock(uint32 tag, uint32 size) {
	if (tag != makeTag('A', 'N', 'A', 'M')) {
		ScummEngine::readIndexBlock(tag, size);
		return;
	}
	debug(9, "found ANAM block, reading audio names");
	// The header takes 8 bytes and the count 2, so a smaller size would make size - 10 below wrap.
	if (size < 10)
		error("Index block 'ANAM' of %u bytes holds no count", size);
	int num = _fileHandle->readUint16LE();
	// Each name takes 9 bytes: a block of 28 bytes has 18 left after its count and holds two
	// names, not three.
	if ((uint32)num * 9 > size - 10)
		error("Index block 'ANAM' of %u bytes cannot hold %d names", size, num);
	char *names = (char *)allocZeroed((size_t)num * 9, 1);
	_fileHandle->read(names, num * 9);
	// With a player present the buffer is handed over and not freed here; without one it has no
	// other user.
	if (_imuseDigitalPlayer)
		_imuseDigitalPlayer->setAudioNames(num, names);
	else
		free(names);
}

void ScummEngine_v70he::readIndexBlock(uint32 tag, uint32 size) {
	if (tag == makeTag('D', 'I', 'S', 'K')) {
		if (size < 10)
			error("Index block 'DISK' of %u bytes holds no count", size);
		uint32 num = _fileHandle->readUint16LE();
		if (num > size - 10)
			error("Index block 'DISK' of %u bytes cannot hold %u disks", size, num);
		// Freeing the old table first lets a repeated block or a second reading of the index
		// replace it without a leak.
		free(_heDiskTable);
		_heDiskTable = (byte *)allocZeroed(num, 1);
		_heDiskTableSize = num;
		_fileHandle->read(_heDiskTable, num);
	} else if (tag == makeTag('D', 'L', 'F', 'L')) {
		if (size < 10)
			error("Index block 'DLFL' of %u bytes holds no count", size);
		uint32 num = _fileHandle->readUint16LE();
		if (num * 4 > size - 10)
			error("Index block 'DLFL' of %u bytes cannot hold %u offsets", size, num);
		free(_heRoomFileTable);
		// The table keeps the layout of the file, a 16-bit count and then 32-bit offsets, because
		// readRoomOffsets reads it in that form. Three rooms take 2 + 3 * 4 = 14 bytes.
		_heRoomFileTableSize = 2 + num * 4;
		_heRoomFileTable = (byte *)allocZeroed(_heRoomFileTableSize, 1);
		WRITE_LE_UINT16(_heRoomFileTable, num);
		_fileHandle->read(_heRoomFileTable + 2, num * 4);
	} else {
		ScummEngine::readIndexBlock(tag, size);
	}
}

// Fills the room number and offset of each resource of one type. The tag and the name serve only
// the messages; the tables themselves come from allocateArrays.
void ScummEngine::readResTypeList(int id, uint32 tag, const char *name) {
	debug(9, "readResTypeList(%s,%s,%s)", nameOfResType(id), tagToString(tag), name);

	int num = (_version == 8) ? (int)_fileHandle->readUint32LE() : _fileHandle->readUint16LE();
	// The count must match the allocated tables exactly, since the loops below write that many
	// entries. Missing tables mean that the directory came before MAXS.
	if (num != res.num[id] || !res.roomoffs[id])
		error("Invalid number of %ss (%d) in directory", name, num);

	// With small block headers each entry's room and offset stand together; otherwise all rooms
	// come first and then all offsets.
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		for (int i = 0; i < num; i++) {
			res.roomno[id][i] = _fileHandle->readByte();
			res.roomoffs[id][i] = _fileHandle->readUint32LE();
		}
		return;
	}

	for (int i = 0; i < num; i++)
		res.roomno[id][i] = _fileHandle->readByte();
	for (int i = 0; i < num; i++) {
		res.roomoffs[id][i] = _fileHandle->readUint32LE();
		// Keeps a second copy of the directory's own room offsets, as readRoomOffsets can replace
		// those in res.roomoffs with the ones from DLFL.
		if (id == rtRoom && _heversion >= 70 && _heRoomOffsets)
			_heRoomOffsets[i] = res.roomoffs[id][i];
	}
	// From HE 7.0 on the sizes follow as a third run. Three entries then take 3 + 12 + 12 = 27
	// bytes, the 9 bytes an entry that readMAXS passes to checkIndexCounts.
	if (_heversion >= 70)
		for (int i = 0; i < num; i++)
			res.globsize[id][i] = _fileHandle->readUint32LE();
}

void ScummEngine::readArrayFromIndexFile(uint32) {
	error("readArrayFromIndexFile() not supported in pre-V6 games");
}

// Has to run after the counts are set and before they size a table. The last two parameters are
// the bytes that one directory entry and one global object take in the file. A block size of zero
// means that the counts did not come from a MAXS block, so the test of its end is left out.
void ScummEngine::checkIndexCounts(int blockSize, uint32 dirEntry, uint32 objectEntry) {
	const uint32 fileSize = _fileHandle->size();
	if (blockSize && (_fileHandle->hasIoError() || (uint64)_fileHandle->pos() > (uint64)_maxsStart + (uint32)blockSize))
		error("Index block 'MAXS' at offset %u: its contents pass its %u bytes", _maxsStart, (uint32)blockSize);
	struct Count {
		const char *what;
		int32 n;
		uint32 entryBytes; // 0: a table of the running game only
	};
	const Count counts[] = {
	    {"global objects", _numGlobalObjects, objectEntry}, {"rooms", _numRooms, dirEntry},
	    {"scripts", _numScripts, dirEntry},                 {"sounds", _numSounds, dirEntry},
	    {"costumes", _numCostumes, dirEntry},               {"charsets", _numCharsets, dirEntry},
	    {"images", _numImages, dirEntry},                   {"talkies", _numTalkies, dirEntry},
	    {"variables", _numVariables, 0},                    {"bit variables", _numBitVariables, 0},
	    {"room variables", _numRoomVariables, 0},           {"local objects", _numLocalObjects, 0},
	    {"arrays", _numArray, 0},                           {"verbs", _numVerbs, 0},
	    {"new names", _newNameCount, 0},                    {"floating objects", _numFlObject, 0},
	    {"inventory slots", _numInventory, 0},
	};
	for (const Count &c : counts) {
		// A 32-bit count of 0x80000000 or more shows up here as negative. The product is taken in
		// 64 bits so that it cannot wrap: 1000 rooms at 5 bytes each need an index of at least
		// 5000 bytes. An entry size of zero leaves only the range test.
		if (c.n < 0 || c.n > 0xFFFF || (uint64)c.n * c.entryBytes > fileSize)
			error("The index asks for %d %s; %s of %u bytes cannot hold them", c.n, c.what, _fileHandle->name(),
			      fileSize);
	}
}

// The room byte of every global object, and the shadow palette, as readMAXS makes them.
static void makeMaxsTables(ScummEngine &vm, bool objectRooms, int shadowSize) {
	// Runs after checkIndexCounts, because the object count sizes the first table. Passing false
	// or zero leaves a null pointer in place of the old table.
	free(vm._objectRooms);
	vm._objectRooms = objectRooms ? (byte *)allocZeroed(vm._numGlobalObjects, 1) : nullptr;
	free(vm._shadowPalette);
	vm._shadowPalette = shadowSize ? (byte *)allocZeroed(shadowSize, 1) : nullptr;
	vm._shadowPaletteSize = shadowSize;
}

// The counts of rooms, scripts, costumes, sounds and global objects are already set by the first
// walk in readIndexFile. Values that are not used are still read, to keep the following ones in
// place.
void ScummEngine_v5::readMAXS(int blockSize) {
	debug(9, "ScummEngine_v5 readMAXS: MAXS has blocksize %d", blockSize);
	BaseScummFile &f = *_fileHandle;
	_numVariables = f.readUint16LE();
	f.readUint16LE();
	_numBitVariables = f.readUint16LE();
	_numLocalObjects = f.readUint16LE();
	f.readUint16LE();
	_numCharsets = f.readUint16LE();
	f.readUint16LE();
	f.readUint16LE();
	_numInventory = f.readUint16LE();

	// This MAXS does not hold these counts, so fixed ones are used.
	_numArray = 50;
	_numVerbs = 100;
	_newNameCount = 150;
	_numFlObject = 50;
	_numGlobalScripts = 200;
	// A directory entry is a room byte and a 4-byte offset; an object is one byte for owner and
	// state and 4 for its classes.
	checkIndexCounts(blockSize, 5, 5);
	makeMaxsTables(*this, false, 256);
}

void ScummEngine_v6::readMAXS(int blockSize) {
	debug(0, "ScummEngine_v6 readMAXS: MAXS has blocksize %d", blockSize);
	BaseScummFile &f = *_fileHandle;
	_numVariables = f.readUint16LE();
	f.readUint16LE();
	_numBitVariables = f.readUint16LE();
	_numLocalObjects = f.readUint16LE();
	_numArray = f.readUint16LE();
	f.readUint16LE();
	_numVerbs = f.readUint16LE();
	_numFlObject = f.readUint16LE();
	_numInventory = f.readUint16LE();
	_numRooms = f.readUint16LE();
	_numScripts = f.readUint16LE();
	_numSounds = f.readUint16LE();
	_numCharsets = f.readUint16LE();
	_numCostumes = f.readUint16LE();
	_numGlobalObjects = f.readUint16LE();

	_newNameCount = 50;
	_numGlobalScripts = 200;
	// An HE 7.0 directory entry adds its size; its objects their owner and room bytes.
	checkIndexCounts(blockSize, _heversion >= 70 ? 9 : 5, _heversion >= 70 ? 7 : 5);
	// HE 7.0 itself gets both tables, earlier versions only the palette and later ones only the
	// room bytes.
	makeMaxsTables(*this, _heversion >= 70, _heversion <= 70 ? 256 : 0);
}

void ScummEngine_v7::readMAXS(int blockSize) {
	debug(9, "ScummEngine_v7 readMAXS: MAXS has blocksize %d", blockSize);
	BaseScummFile &f = *_fileHandle;
	// The counts begin 100 bytes into the payload.
	f.seek(50 + 50, SEEK_CUR);
	_numVariables = f.readUint16LE();
	_numBitVariables = f.readUint16LE();
	f.readUint16LE();
	_numGlobalObjects = f.readUint16LE();
	_numLocalObjects = f.readUint16LE();
	_newNameCount = f.readUint16LE();
	_numVerbs = f.readUint16LE();
	_numFlObject = f.readUint16LE();
	_numInventory = f.readUint16LE();
	_numArray = f.readUint16LE();
	_numRooms = f.readUint16LE();
	_numScripts = f.readUint16LE();
	_numSounds = f.readUint16LE();
	_numCharsets = f.readUint16LE();
	_numCostumes = f.readUint16LE();

	_numGlobalScripts = (_gameId == GID_FT && (_gameFeatures & GF_DEMO_VERSION)) ? 300 : 2000;
	// An object takes 6 bytes here: state, room and 4 bytes of classes. Its owner is not stored.
	checkIndexCounts(blockSize, 5, 6);
	makeMaxsTables(*this, true, 2048);
}

// Every count is 32 bits wide here, and the order differs from version 7, so the two lists of
// reads cannot be shared.
void ScummEngine_v8::readMAXS(int blockSize) {
	debug(9, "ScummEngine_v8 readMAXS: MAXS has blocksize %d", blockSize);
	BaseScummFile &f = *_fileHandle;
	f.seek(50 + 50, SEEK_CUR);
	_numVariables = f.readUint32LE();
	_numBitVariables = f.readUint32LE();
	f.readUint32LE();
	_numScripts = f.readUint32LE();
	_numSounds = f.readUint32LE();
	_numCharsets = f.readUint32LE();
	_numCostumes = f.readUint32LE();
	_numRooms = f.readUint32LE();
	f.readUint32LE();
	_numGlobalObjects = f.readUint32LE();
	f.readUint32LE();
	_numLocalObjects = f.readUint32LE();
	_newNameCount = f.readUint32LE();
	_numFlObject = f.readUint32LE();
	_numInventory = f.readUint32LE();
	_numArray = f.readUint32LE();
	_numVerbs = f.readUint32LE();

	_numGlobalScripts = 2000;
	// Its 32-bit counts can be anything: an object's entry is its 40-byte name and 6 bytes.
	checkIndexCounts(blockSize, 5, 46);
	makeMaxsTables(*this, true, 2048);
}

void ScummEngine::allocateArrays() {
	// 32-bit counts of a version 8 MAXS can be anything: the tables they size must exist.
	const int32 counts[] = {_numGlobalObjects, _numLocalObjects, _numInventory, _newNameCount, _numVerbs,
	                        _numVariables, _numBitVariables, _numRoomVariables, _numArray};
	for (int32 c : counts)
		if (c < 0 || c > 0xFFFFFF)
			error("The index asks for a table of %d entries", c);

	// Drops the tables of an earlier index before new ones are made. The object rooms and the
	// shadow palette are not made here, since readMAXS has already done so.
	freeArrays();
	_objectOwners = (byte *)allocZeroed(_numGlobalObjects, 1);
	_objectStates = (byte *)allocZeroed(_numGlobalObjects, 1);
	_objectClasses = (uint32 *)allocZeroed(_numGlobalObjects, sizeof(uint32));
	_newNames = (uint16 *)allocZeroed(_newNameCount, sizeof(uint16));
	_inventory = (uint16 *)allocZeroed(_numInventory, sizeof(uint16));
	_verbs = (VerbSlot *)allocZeroed(_numVerbs, sizeof(VerbSlot));
	_objs = (ObjectData *)allocZeroed(_numLocalObjects, sizeof(ObjectData));
	_roomVars = (int32 *)allocZeroed(_numRoomVariables, sizeof(int32));
	_globalVars = (int32 *)allocZeroed(_numVariables, sizeof(int32));
	// Eight bit variables share a byte, rounded up: 4096 of them take 512 bytes and 4097 take 513.
	_bitVars = (byte *)allocZeroed((_numBitVariables + 7) / 8, 1);
	if (_heversion >= 60)
		_arraySlot = (byte *)allocZeroed(_numArray, 1);
	if (_heversion >= 70)
		_storedFlObjects = (ObjectData *)allocZeroed(kStoredFlObjects, sizeof(ObjectData));

	// Stands in for a block tag with the types that have none of their own, such as verbs, strings
	// and inventory.
	const uint32 none = makeTag('N', 'O', 'N', 'E');
	allocResTypeData(rtCostume, (_gameFeatures & GF_AKOS_COSTUMES) ? makeTag('A', 'K', 'O', 'S') : makeTag('C', 'O', 'S', 'T'),
	                 _numCostumes, "costume", kStaticResTypeMode);
	allocResTypeData(rtRoom, makeTag('R', 'O', 'O', 'M'), _numRooms, "room", kStaticResTypeMode);
	// Room images and room scripts belong to rooms, so both tables take the room count.
	allocResTypeData(rtRoomImage, makeTag('R', 'M', 'I', 'M'), _numRooms, "room image", kStaticResTypeMode);
	allocResTypeData(rtRoomScripts, makeTag('R', 'M', 'S', 'C'), _numRooms, "room script", kStaticResTypeMode);
	allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), _numSounds, "sound", kSoundResTypeMode);
	allocResTypeData(rtScript, makeTag('S', 'C', 'R', 'P'), _numScripts, "script", kStaticResTypeMode);
	allocResTypeData(rtCharset, makeTag('C', 'H', 'A', 'R'), _numCharsets, "charset", kStaticResTypeMode);
	allocResTypeData(rtObjectName, none, _newNameCount, "new name", kDynamicResTypeMode);
	allocResTypeData(rtInventory, none, _numInventory, "inventory", kDynamicResTypeMode);
	allocResTypeData(rtTemp, none, 10, "temp", kDynamicResTypeMode);
	allocResTypeData(rtScaleTable, none, 5, "scale table", kDynamicResTypeMode);
	allocResTypeData(rtActorName, none, _numActors, "actor name", kDynamicResTypeMode);
	allocResTypeData(rtVerb, none, _numVerbs, "verb", kDynamicResTypeMode);
	allocResTypeData(rtString, none, _numArray, "array", kDynamicResTypeMode);
	allocResTypeData(rtFlObject, none, _numFlObject, "flobject", kDynamicResTypeMode);
	allocResTypeData(rtMatrix, none, 10, "boxes", kDynamicResTypeMode);
	allocResTypeData(rtImage, makeTag('A', 'W', 'I', 'Z'), _numImages, "images", kStaticResTypeMode);
	allocResTypeData(rtTalkie, makeTag('T', 'L', 'K', 'E'), _numTalkies, "talkie", kStaticResTypeMode);
}

// The file holds one packed byte for each object and then, after all of these, the 32-bit class
// words.
void ScummEngine::readGlobalObjects() {
	int num = _fileHandle->readUint16LE();
	if (num != _numGlobalObjects || !_objectOwners)
		error("The index's object table holds %d objects, the game %d", num, _numGlobalObjects);

	byte *bytes = (byte *)allocZeroed(num, 1);
	_fileHandle->read(bytes, num);
	for (int i = 0; i < num; i++) {
		// The low four bits are the owner and the high four the state: 0x2F gives owner 15 and
		// state 2.
		_objectOwners[i] = bytes[i] & 0x0F;
		_objectStates[i] = bytes[i] >> 4;
	}
	free(bytes);
	for (int i = 0; i < num; i++)
		_objectClasses[i] = _fileHandle->readUint32LE();
}

// States and rooms are whole bytes here, each in a run of its own, followed by the class words.
void ScummEngine_v7::readGlobalObjects() {
	int num = _fileHandle->readUint16LE();
	if (num != _numGlobalObjects || !_objectOwners || !_objectRooms)
		error("The index's object table holds %d objects, the game %d", num, _numGlobalObjects);

	_fileHandle->read(_objectStates, num);
	_fileHandle->read(_objectRooms, num);
	// The file gives no owners, so every object starts with 0xFF.
	memset(_objectOwners, 0xFF, num);
	for (int i = 0; i < num; i++)
		_objectClasses[i] = _fileHandle->readUint32LE();
}

// Each object's fields stand together in this version, so they are read object by object. The
// names go into a separate map that objectIdByName searches.
void ScummEngine_v8::readGlobalObjects() {
	int num = (int)_fileHandle->readUint32LE();
	if (num != _numGlobalObjects || !_objectOwners || !_objectRooms)
		error("The index's object table holds %d objects, the game %d", num, _numGlobalObjects);

	// The map is made with new[], unlike the tables from allocZeroed, so it needs delete[] and not
	// free.
	delete[] _objectIDMap;
	_objectIDMap = new ObjectNameId[num ? num : 1];
	_objectIDMapSize = num;
	for (int i = 0; i < num; i++) {
		_fileHandle->read(_objectIDMap[i].name, sizeof(_objectIDMap[i].name));
		// The sort below moves the entries, so each keeps its place in the file as its id. The
		// state, room, class and owner tables stay in file order and are indexed by that id.
		_objectIDMap[i].id = i;
		_objectStates[i] = _fileHandle->readByte();
		_objectRooms[i] = _fileHandle->readByte();
		_objectClasses[i] = _fileHandle->readUint32LE();
		_objectOwners[i] = 0xFF;
	}
	// objectIdByName uses a binary search, which works only on a map sorted with the same
	// comparison.
	qsort(_objectIDMap, num, sizeof(ObjectNameId), compareObjectNames);
}

// Gives the object's id, or -1 when the name is unknown or no map has been read. If several
// objects share a name, which of them is found is left open.
int ScummEngine_v8::objectIdByName(const char *name) const {
	if (!_objectIDMap || _objectIDMapSize <= 0)
		return -1;
	ObjectNameId key;
	memset(&key, 0, sizeof(key));
	// A name longer than the field is cut to its size and so matches on its first 40 characters. A
	// shorter one ends at the zeros set above.
	memcpy(key.name, name, MIN(strlen(name), sizeof(key.name)));
	const ObjectNameId *found =
	    (const ObjectNameId *)bsearch(&key, _objectIDMap, _objectIDMapSize, sizeof(ObjectNameId), compareObjectNames);
	return found ? found->id : -1;
}

} // End of namespace Scumm
