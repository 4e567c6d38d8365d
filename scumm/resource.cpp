// The resource manager, the engine's loading of resources and the search for tagged sub-blocks.
#include "scumm/resource.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/util.h"
#include "scumm/charset.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"
#include "scumm/sound.h"
#include "scumm/util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// A block's memory: the payload size, the payload, two spare bytes.
const uint32 kBlockHeader = ResourceManager::kBlockHeader;
// blockHolds counts these bytes as part of the block, so a pointer just past the payload is still
// traced to it.
const uint32 kBlockSpare = 2;
// Larger blocks cannot be allocated with their header on the handheld or anywhere else.
const uint32 kMaxBlockSize = 0x7FFFFFF0;

// Addresses given out point at the payload; free needs the start of the allocation, which lies
// before the size.
byte *blockMemory(byte *payload) {
	return payload - kBlockHeader;
}

// Indexed by type number, with the last entry for rtNumTypes, so the order must follow the type
// numbers.
const char *const kResTypeDisplayNames[] = {
	nullptr, "Room", "Script", "Costume", "Sound", "Inventory", "Charset", "String", "Verb", "ActorName",
	"Buffer", "ScaleTable", "Temp", "FlObject", "Matrix", "Box", "ObjectName", "RoomScripts", "RoomImage",
	"Image", "Talkie", "NumTypes"
};

struct SmallTag {
	uint32 tag;
	char small[3];
};

// Several tags may share a small one: IM00 and SMAP both become BM.
const SmallTag kSmallTags[] = {
	{makeTag('I', 'M', '0', '0'), "BM"}, {makeTag('S', 'M', 'A', 'P'), "BM"}, {makeTag('O', 'B', 'C', 'D'), "OC"},
	{makeTag('E', 'N', 'C', 'D'), "EN"}, {makeTag('E', 'X', 'C', 'D'), "EX"}, {makeTag('R', 'M', 'H', 'D'), "HD"},
	{makeTag('B', 'O', 'X', 'D'), "BX"}, {makeTag('S', 'C', 'A', 'L'), "SA"}, {makeTag('E', 'P', 'A', 'L'), "SP"},
	{makeTag('C', 'Y', 'C', 'L'), "CC"}, {makeTag('O', 'B', 'I', 'M'), "OI"}, {makeTag('L', 'S', 'C', 'R'), "LS"},
	{makeTag('C', 'L', 'U', 'T'), "PA"}
};

// The end of a search from p: where its resource ends, else as far as the block says.
const byte *searchEnd(const byte *p, uint32 ownSize) {
	// Memory the manager does not own has no limit, and there the stated size alone bounds the
	// search.
	const byte *limit = searchLimit(p);
	if (limit && ownSize > (uint32)(limit - p))
		return limit;
	return p + ownSize;
}

} // End of anonymous namespace

// ---- the manager ----

ResourceManager::ResourceManager(ScummEngine *vm) : _vm(vm) {
	memset(mode, 0, sizeof(mode));
	memset(num, 0, sizeof(num));
	memset(tags, 0, sizeof(tags));
	memset(typeNames, 0, sizeof(typeNames));
	memset(address, 0, sizeof(address));
	memset(flags, 0, sizeof(flags));
	memset(roomno, 0, sizeof(roomno));
	memset(roomoffs, 0, sizeof(roomoffs));
	memset(globsize, 0, sizeof(globsize));
	_allocatedSize = 0;
	_maxHeapThreshold = 0;
	_minHeapThreshold = 0;
	_expireCounter = 0;
}

ResourceManager::~ResourceManager() {
	freeResources();
}

// The unsigned compare refuses negative indices too, and a type never registered holds zero
// entries, so any index into it stops here.
bool ResourceManager::validateResource(const char *str, int type, int idx) const {
	if (type < rtFirst || type > rtLast || (uint)idx >= (uint)num[type])
		error("%s Illegal Glob type %s (%d) num %d", str, nameOfResType(type), type, idx);
	return true;
}

byte *ResourceManager::createResource(int type, int idx, uint32 size) {
	debugChannel(DEBUG_RESOURCE, "res.createResource(%s,%d,%d)", nameOfResType(type), idx, size);
	validateResource("allocating", type, idx);

	// Reloading a running script, sound or costume could disturb what is running.
	if (_vm->_version <= 2 && (type == rtScript || type == rtSound || type == rtCostume) && address[type][idx])
		return address[type][idx];

	// The old block goes first, so that its size no longer counts when expireResources measures
	// the heap.
	nukeResource(type, idx);
	expireResources(size);

	// The cap also keeps the sum with header and spare bytes from wrapping in 32 bits.
	if (size > kMaxBlockSize)
		error("Out of memory while allocating %d", size);
	byte *mem = (byte *)calloc(size + kBlockHeader + kBlockSpare, 1);
	if (!mem)
		error("Out of memory while allocating %d", size);

	// Only payload sizes are counted; nukeResource takes off the same figure.
	_allocatedSize += size;
	WRITE_LE_UINT32(mem, size);
	address[type][idx] = mem + kBlockHeader;
	addBlock(mem + kBlockHeader, type, idx);
	// The low seven bits are an age, 1 being fresh and 0 an empty slot; bit 7 is the lock.
	flags[type][idx] = 1;
	return mem + kBlockHeader;
}

// Checks neither the lock nor whether the block is in use, so callers must know that it is no
// longer needed.
void ResourceManager::nukeResource(int type, int idx) {
	if (!address[type])
		return;
	// Script numbers reach here unchecked: a bad one stops with the resource's name.
	validateResource("nukeResource", type, idx);
	byte *ptr = address[type][idx];
	if (!ptr)
		return;
	debugChannel(DEBUG_RESOURCE, "nukeResource(%s,%d)", nameOfResType(type), idx);
	address[type][idx] = nullptr;
	flags[type][idx] = 0;
	removeBlock(ptr);
	// The size is read from the memory in front of the payload, so this has to precede free.
	_allocatedSize -= blockSize(ptr);
	free(blockMemory(ptr));
}

void ResourceManager::lock(int type, int idx) {
	validateResource("Locking", type, idx);
	// A single bit, not a count: one unlock undoes any number of locks.
	flags[type][idx] |= 0x80;
}

void ResourceManager::unlock(int type, int idx) {
	validateResource("Unlocking", type, idx);
	flags[type][idx] &= ~0x80;
}

bool ResourceManager::isLocked(int type, int idx) const {
	validateResource("isLocked", type, idx);
	return (flags[type][idx] & 0x80) != 0;
}

bool ResourceManager::isResourceLoaded(int type, int idx) const {
	validateResource("isResourceLoaded", type, idx);
	return address[type] && address[type][idx] != nullptr;
}

void ResourceManager::increaseResourceCounter() {
	for (int type = rtFirst; type <= rtLast; type++) {
		if (!flags[type])
			continue;
		for (int idx = num[type] - 1; idx >= 0; idx--) {
			byte counter = flags[type][idx] & 0x7F;
			// Ageing stops at 0x7F, since one more would run into the lock bit; 0 is skipped as an
			// empty slot.
			if (counter && counter < 0x7F)
				setResourceCounter(type, idx, counter + 1);
		}
	}
}

void ResourceManager::expireResources(uint32 size) {
	// The mark 0xFF means the blocks have been aged, so further calls with it in place do not age
	// them again here.
	if (_expireCounter != 0xFF) {
		_expireCounter = 0xFF;
		increaseResourceCounter();
	}

	// Widened to 64 bits so that a huge size cannot wrap and seem to fit.
	if ((uint64)size + _allocatedSize < _maxHeapThreshold)
		return;

	uint32 before = _allocatedSize;
	for (;;) {
		// Starting at 2 spares blocks fetched since the last ageing, whose age is 1. Among equals
		// the last one scanned wins, which is the highest type and then the lowest index.
		int bestType = 0, bestIdx = 0, bestCounter = 2;
		for (int type = rtFirst; type <= rtLast; type++) {
			// Dynamic types are not loaded from files, so an evicted block could not be brought
			// back.
			if (mode[type] == kDynamicResTypeMode || !address[type])
				continue;
			for (int idx = num[type] - 1; idx >= 0; idx--) {
				byte f = flags[type][idx];
				if (address[type][idx] && !(f & 0x80) && (f & 0x7F) >= bestCounter && !isResourceInUse(type, idx)) {
					bestType = type;
					bestIdx = idx;
					bestCounter = f & 0x7F;
				}
			}
		}
		// With nothing left to evict the allocation goes ahead anyway, above the threshold.
		if (!bestType)
			break;
		nukeResource(bestType, bestIdx);
		// Eviction starts at the upper threshold but runs down to the lower: with 500 and 400, 480
		// in use and 50 asked, it goes on until 350 or less remain.
		if ((uint64)size + _allocatedSize <= _minHeapThreshold)
			break;
	}
	increaseResourceCounter();
	debugChannel(DEBUG_RESOURCE, "Expired resources, mem %d -> %d", before, _allocatedSize);
}

void ResourceManager::freeResources() {
	for (int type = rtFirst; type <= rtLast; type++) {
		// Blocks go before the arrays, since nukeResource finds them through address and flags.
		if (address[type])
			for (int idx = num[type] - 1; idx >= 0; idx--)
				nukeResource(type, idx);
		free(address[type]);
		free(flags[type]);
		free(roomno[type]);
		free(roomoffs[type]);
		free(globsize[type]);
		address[type] = nullptr;
		flags[type] = nullptr;
		roomno[type] = nullptr;
		roomoffs[type] = nullptr;
		globsize[type] = nullptr;
		num[type] = 0;
	}
}

void ResourceManager::resourceStats() {
	uint32 lockedSize = 0, lockedNum = 0;
	for (int type = rtFirst; type <= rtLast; type++) {
		if (!address[type])
			continue;
		for (int idx = num[type] - 1; idx >= 0; idx--) {
			if (address[type][idx] && (flags[type][idx] & 0x80)) {
				lockedSize += blockSize(address[type][idx]);
				lockedNum++;
			}
		}
	}
	debug(1, "Total allocated size=%d, locked=%d(%d)", _allocatedSize, lockedSize, lockedNum);
}

bool ResourceManager::isResourceInUse(int type, int idx) const {
	validateResource("isResourceInUse", type, idx);
	switch (type) {
	// A room's scripts and image share its number and stay with it.
	case rtRoom:
	case rtRoomScripts:
	case rtRoomImage:
		return _vm->_roomResource == (byte)idx;
	case rtScript:
		return _vm->isScriptInUse(idx);
	case rtCostume:
		return _vm->isCostumeInUse(idx);
	case rtSound:
		return _vm->_soundFrontEnd && _vm->_soundFrontEnd->isSoundInUse(idx);
	case rtCharset:
		return _vm->_charset && _vm->_charset->getCurID() == idx;
	// Types not listed depend on their lock bit and age alone.
	default:
		return false;
	}
}

void ResourceManager::forgetRecentBlocks() {
	// addBlock and removeBlock call this when they change the list, so a cached range does not
	// outlive its block.
	for (RecentBlock &r : _recent)
		r = RecentBlock();
	// Refilled from the first slot: which slot a block lands in, and so how long the next
	// look-ups scan, then depends on the look-ups since and not on all those before.
	_nextRecent = 0;
}

void ResourceManager::addBlock(const byte *start, int type, int idx) {
	// calloc may hand out an address the list still holds from a dropped block; the old entry must
	// not stay beside the new one.
	removeBlock(start);
	++_blockChanges;
	forgetRecentBlocks();
	BlockEntry e = {start, (byte)type, (uint16)idx};
	// Inserted in order of start address, which the binary searches rely on.
	_blocks.insert(std::upper_bound(_blocks.begin(), _blocks.end(), start, StartsAfter()), e);
}

void ResourceManager::removeBlock(const byte *start) {
	// upper_bound gives the first entry past start, so a match can only be the one before it; an
	// unknown address changes nothing.
	auto it = std::upper_bound(_blocks.begin(), _blocks.end(), start, StartsAfter());
	if (it != _blocks.begin() && (it - 1)->start == start) {
		_blocks.erase(it - 1);
		++_blockChanges;
		forgetRecentBlocks();
	}
}

bool ResourceManager::blockHolds(int type, int idx, const byte *p, const byte *&start, uint32 &size) const {
	if (!address[type] || idx >= num[type])
		return false;
	const byte *b = address[type][idx];
	// The spare bytes count as inside but not in the size: a payload of 10 accepts offsets 0 to 11
	// and reports 10.
	if (!b || p < b || p >= b + blockSize(b) + kBlockSpare)
		return false;
	start = b;
	size = blockSize(b);
	return true;
}

bool ResourceManager::findBlock(const byte *p, const byte *&start, uint32 &size) const {
	// Each cached range is checked against the address table, in case its slot was given another
	// block.
	for (const RecentBlock &r : _recent) {
		if (p >= r.start && p < r.end && address[r.type] && r.idx < num[r.type] && address[r.type][r.idx] == r.start) {
			start = r.start;
			size = (uint32)(r.end - r.start) - kBlockSpare;
			return true;
		}
	}
	// Blocks never overlap: the one that may hold p is the last that starts at or before it.
	for (;;) {
		// Starts 100 and 200 with p at 150 give the entry at 100; blockHolds then tells whether p
		// lies in it or in the gap behind.
		auto it = std::upper_bound(_blocks.begin(), _blocks.end(), p, StartsAfter());
		if (it == _blocks.begin())
			return false;
		--it;
		const BlockEntry e = *it;
		if (address[e.type] && e.idx < num[e.type] && address[e.type][e.idx] == e.start) {
			if (!blockHolds(e.type, e.idx, p, start, size))
				return false;
			_recent[_nextRecent] = {start, start + size + kBlockSpare, e.type, e.idx};
			_nextRecent = (_nextRecent + 1) % kRecentBlocks;
			return true;
		}
		// A slot whose block was replaced behind the manager's back: forget the old one.
		_blocks.erase(it);
	}
}

// Null when there is no current engine or p lies in no managed block. The result is the payload's
// end, so it can lie before a p in the spare bytes.
const byte *searchLimit(const byte *p) {
	const ScummEngine *vm = g_currentScummEngine;
	const byte *start;
	uint32 size;
	if (vm && vm->res.findBlock(p, start, size))
		return start + size;
	return nullptr;
}

// ---- tag search ----

// Big-header sub-blocks from pos to end: the first with the tag, and in *next where the
// scan may go on after it.
const byte *scanBigBlocks(uint32 tag, const byte *pos, const byte *end, const byte **next) {
	// A block is a four-byte tag and a big-endian length that counts those 8 bytes too, so adding
	// it leads to the next sibling.
	while (end - pos >= 8) {
		int32 len = (int32)READ_BE_UINT32(pos + 4);
		// The tag is tested before the length is judged: a match with a bad length is still
		// returned, and then nothing follows it.
		if (READ_BE_UINT32(pos) == tag) {
			*next = (len > 0 && (uint32)len <= (uint32)(end - pos)) ? pos + len : end;
			return pos;
		}
		// A length of zero or less would never move the scan forward.
		if (len <= 0)
			error("(%s) Not found in %d... illegal block len %d", tagToString(tag), 0, len);
		if ((uint32)len > (uint32)(end - pos))
			break;
		pos += len;
	}
	*next = end;
	return nullptr;
}

// limit is the number of bytes the caller knows to be readable; the block list is not asked. A
// stated size below 8 ends before the first sub-block and finds nothing.
const byte *findBigBlock(uint32 tag, const byte *searchin, uint32 limit) {
	if (limit < 8)
		return nullptr;
	const byte *next;
	return scanBigBlocks(tag, searchin + 8, searchin + MIN(READ_BE_UINT32(searchin + 4), limit), &next);
}

// The first letter goes in the low byte to match READ_LE_UINT16: BM becomes 0x4D42. Zero means the
// tag has no small form.
uint16 smallTagOf(uint32 tag) {
	for (const SmallTag &t : kSmallTags)
		if (t.tag == tag)
			return (uint16)((byte)t.small[0] | ((byte)t.small[1] << 8));
	return 0;
}

const byte *findResourceSmall(uint32 tag, const byte *searchin) {
	uint16 smallTag = smallTagOf(tag);
	if (!smallTag)
		return nullptr;
	assert(searchin);
	// The small header is a four-byte little-endian size and a two-byte tag; a managed block
	// without room for it is not read.
	const byte *limit = searchLimit(searchin);
	if (limit && limit - searchin < 6)
		return nullptr;

	const byte *end = searchEnd(searchin, READ_LE_UINT32(searchin));
	const byte *pos = searchin + 6;
	while (end - pos >= 6) {
		if (READ_LE_UINT16(pos + 4) == smallTag)
			return pos;
		int32 len = (int32)READ_LE_UINT32(pos);
		if (len <= 0)
			error("(%s) Not found in %d... illegal block len %d", tagToString(tag), 0, len);
		if ((uint32)len > (uint32)(end - pos))
			break;
		pos += len;
	}
	return nullptr;
}

ResourceIterator::ResourceIterator(const byte *searchin, bool smallHeader)
    : _ptr(searchin), _size(0), _pos(0), _smallHeader(smallHeader) {
	assert(searchin);
	// On a block too short for its header _size stays 0, and findNext returns null at once.
	const byte *limit = searchLimit(searchin);
	if (limit && limit - searchin < (smallHeader ? 6 : 8))
		return;
	uint32 own = smallHeader ? READ_LE_UINT32(searchin) : READ_BE_UINT32(searchin + 4);
	_size = (uint32)(searchEnd(searchin, own) - searchin);
	_pos = smallHeader ? 6 : 8;
}

const byte *ResourceIterator::findNext(uint32 tag) {
	uint16 smallTag = _smallHeader ? smallTagOf(tag) : 0;
	const uint32 header = _smallHeader ? 6 : 8;
	// The first test guards the second: where _pos is past _size the unsigned difference would
	// wrap.
	while (_pos < _size && _size - _pos >= header) {
		const byte *p = _ptr + _pos;
		uint32 size = _smallHeader ? READ_LE_UINT32(p) : READ_BE_UINT32(p + 4);
		// Unlike the scans above, a bad size ends the walk quietly.
		if (size == 0 || (size & 0x80000000))
			return nullptr;
		// Moved on before the compare, so the next call resumes after a match. An oversized block
		// is cut: at 80 of 100 with size 50, _pos becomes 100.
		_pos = size > _size - _pos ? _size : _pos + size;
		if (_smallHeader ? (smallTag && READ_LE_UINT16(p + 4) == smallTag) : READ_BE_UINT32(p) == tag)
			return p;
	}
	return nullptr;
}

char shownByte(byte c) {
	return c >= 0x20 && c < 0x7F ? (char)c : '?';
}

// The buffer is shared by all calls, so copy or print the text before asking again; two results in
// one message would read alike.
const char *tagToString(uint32 tag) {
	static char buf[5];
	buf[0] = shownByte((byte)(tag >> 24));
	buf[1] = shownByte((byte)(tag >> 16));
	buf[2] = shownByte((byte)(tag >> 8));
	buf[3] = shownByte((byte)tag);
	buf[4] = 0;
	return buf;
}

const char *nameOfResType(int type) {
	static char buf[16];
	if (type >= rtFirst && type <= rtNumTypes)
		return kResTypeDisplayNames[type];
	snprintf(buf, sizeof(buf), "%d", type);
	return buf;
}

// ---- the engine's side ----

void ScummEngine::allocResTypeData(int id, uint32 tag, int n, const char *name, int m) {
	debug(9, "allocResTypeData(%s/%s,%s,%d,%d)", nameOfResType(id), name, tagToString(tag), n, m);
	assert(id >= 0 && id < (int)(((int)(sizeof(res.mode) / sizeof(res.mode[0])))));
	if (n >= 8000)
		error("Too many %ss (%d) in directory", name, n);
	if (n < 0)
		n = 0;

	// A restart registers every type again: what the old registration held goes first.
	if (res.address[id])
		for (int idx = res.num[id] - 1; idx >= 0; idx--)
			res.nukeResource(id, idx);
	free(res.address[id]);
	free(res.flags[id]);
	free(res.roomno[id]);
	free(res.roomoffs[id]);
	free(res.globsize[id]);
	res.address[id] = nullptr;
	res.flags[id] = res.roomno[id] = nullptr;
	res.roomoffs[id] = res.globsize[id] = nullptr;

	res.mode[id] = m;
	res.num[id] = n;
	res.tags[id] = tag;
	res.typeNames[id] = name;
	// At least one element, since calloc may return null for none and null means an unregistered
	// type here.
	res.address[id] = (byte **)calloc(n ? n : 1, sizeof(byte *));
	res.flags[id] = (byte *)calloc(n ? n : 1, 1);
	// Types without a file behind them get no room table, and loadResource refuses a type that
	// lacks one.
	if (m != kDynamicResTypeMode) {
		res.roomno[id] = (byte *)calloc(n ? n : 1, 1);
		res.roomoffs[id] = (uint32 *)calloc(n ? n : 1, sizeof(uint32));
	}
	if (_heversion >= 70) {
		res.globsize[id] = (uint32 *)calloc(n ? n : 1, sizeof(uint32));
		if (id == rtRoom) {
			free(_heRoomOffsets);
			_heRoomOffsets = (uint32 *)calloc(n ? n : 1, sizeof(uint32));
		}
	}
	if (!res.address[id] || !res.flags[id])
		error("Out of memory while allocating %d", n);
}

// The pointer belongs to the manager: a later load may evict the block unless it is locked or in
// use.
byte *ScummEngine::loadedResourceAddress(int type, int idx) {
	res.validateResource("getResourceAddress", type, idx);
	if (!res.address[type]) {
		debugChannel(DEBUG_RESOURCE, "getResourceAddress(%s,%d), res.address[type] == NULL", nameOfResType(type), idx);
		return nullptr;
	}
	if (res.mode[type] != kDynamicResTypeMode && !res.address[type][idx])
		ensureResourceLoaded(type, idx);

	byte *ptr = res.address[type][idx];
	if (!ptr) {
		debugChannel(DEBUG_RESOURCE, "getResourceAddress(%s,%d) == NULL", nameOfResType(type), idx);
		return nullptr;
	}
	// A fetch makes the block fresh again, which puts off its eviction.
	res.setResourceCounter(type, idx, 1);
	if (debugChannelOn(DEBUG_RESOURCE))
		debugChannel(DEBUG_RESOURCE, "getResourceAddress(%s,%d) == %p", nameOfResType(type), idx, (const void *)ptr);
	return ptr;
}

void ScummEngine::ensureResourceLoaded(int type, int idx) {
	debugChannel(DEBUG_RESOURCE, "ensureResourceLoaded(%s,%d)", nameOfResType(type), idx);

	// Numbers above 127 are aliases: 0x85 is looked up as entry 5.
	if (type == rtRoom && idx > 127 && _version <= 6 && _heversion < 72)
		idx = _roomNumberMap[idx & 0x7F];

	// Index 0 stands for no resource, except among charsets.
	if (idx == 0 && type != rtCharset)
		return;
	if (idx >= 0 && idx < res.num[type] && res.address[type] && res.address[type][idx])
		return;

	loadResource(type, idx);

	if (_version == 5 && type == rtRoom && idx == _roomResource)
		VAR(VAR_ROOM_FLAG) = 1;
}

int ScummEngine::getResourceRoomNr(int type, int idx) {
	if (type == rtRoom && _heversion < 70)
		return idx;
	return res.roomno[type][idx];
}

int ScummEngine::loadResource(int type, int idx) {
	debugChannel(DEBUG_RESOURCE, "loadResource(%s,%d)", nameOfResType(type), idx);

	if (type == rtCharset && (_gameFeatures & GF_SMALL_BLOCK_HEADER)) {
		loadCharset(idx);
		return 1;
	}

	// The directory holds no room for an index outside it: the message names the room the
	// request came from.
	if (type < rtFirst || type > rtLast || idx < 0 || idx >= res.num[type] || !res.roomno[type])
		error("%s %d undefined %d %d", type >= rtFirst && type <= rtLast && res.typeNames[type] ? res.typeNames[type] : nameOfResType(type),
		      idx, type >= rtFirst && type <= rtLast ? res.num[type] : 0, _roomResource);
	int roomNr = getResourceRoomNr(type, idx);
	// Room 0 in the directory means the current room.
	if (roomNr == 0)
		roomNr = _roomResource;

	uint32 fileOffs;
	if (type == rtRoom) {
		if (_version == 8)
			fileOffs = 8;
		else if (_heversion < 70)
			fileOffs = 0;
		else
			fileOffs = _heRoomOffsets ? _heRoomOffsets[idx] : 0;
	} else {
		fileOffs = res.roomoffs[type][idx];
		// This offset marks an entry without data: nothing is loaded and the slot stays as it is.
		if (fileOffs == 0xFFFFFFFF)
			return 0;
	}

	openRoom(roomNr);
	_fileHandle->seek(fileOffs + _fileOffset, SEEK_SET);

	uint32 size;
	// The branches that go on to the read below peek at the size and seek back, because the loaded
	// block keeps its header and the searches read it there.
	if (_gameFeatures & GF_OLD_BUNDLE) {
		if (_version == 3 && type == rtSound && _gamePlatform != Common::kPlatformAmiga)
			return readSoundResourceSmallHeader(type, idx);
		size = _fileHandle->readUint16LE();
		_fileHandle->seek(-2, SEEK_CUR);
	} else if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		if (_version == 4)
			_fileHandle->seek(8, SEEK_CUR);
		size = _fileHandle->readUint32LE();
		_fileHandle->readUint16LE();
		_fileHandle->seek(-6, SEEK_CUR);
		if (type == rtSound && _gamePlatform != Common::kPlatformAmiga && _gamePlatform != Common::kPlatformFMTowns)
			return readSoundResourceSmallHeader(type, idx);
	} else {
		if (type == rtSound)
			return readSoundResource(type, idx);
		uint32 tag = _fileHandle->readUint32BE();
		if (tag != res.tags[type] && _heversion < 70)
			error("%s %d not in room %d at %d+%d in file %s", res.typeNames[type], idx, roomNr, _fileOffset,
			      fileOffs, _fileHandle->name());
		size = _fileHandle->readUint32BE();
		_fileHandle->seek(-8, SEEK_CUR);
	}

	// The size comes from the file: it must fit what is left of it.
	uint32 here = _fileHandle->pos();
	uint32 total = _fileHandle->size();
	// here is compared first so that total - here cannot wrap.
	if (_fileHandle->hasIoError() || here > total || size > total - here)
		error("Cannot read resource %s %d: %u bytes at offset %u of %s, which holds %u",
		      res.typeNames[type], idx, size, here, _fileHandle->name(), total);

	byte *ptr = res.createResource(type, idx, size);
	_fileHandle->read(ptr, size);

	if (_dumpScripts && type == rtScript)
		dumpResource("script-", idx, ptr, -1);

	if (_fileHandle->hasIoError()) {
		// A block filled in part must not stay in its slot, where it would count as loaded.
		res.nukeResource(type, idx);
		error("Cannot read resource");
	}
	return 1;
}

uint32 ScummEngine::getResourceSize(int type, int idx) {
	const byte *ptr = getResourceAddress(type, idx);
	return ptr ? ResourceManager::blockSize(ptr) : 0;
}

const byte *ScummEngine::getStringAddress(int i) {
	return getResourceAddress(rtString, i);
}

const byte *ScummEngine_v6::getStringAddress(int i) {
	const byte *addr = getResourceAddress(rtString, i);
	// Past the array header: type, dimensions. A block too short for it holds no text.
	if (!addr || getResourceSize(rtString, i) <= 6)
		return nullptr;
	return addr + 6;
}

const byte *ScummEngine::getStringAddressVar(int i) {
	return getStringAddress(readVar(i));
}

void ScummEngine::loadPtrToResource(int type, int idx, const byte *source) {
	// The old block is freed before the copy, so source must not point into it.
	res.nukeResource(type, idx);

	int len = resourceStringLength(source) + 1;
	if (len <= 0)
		return;

	byte *alloced = res.createResource(type, idx, len);
	if (!source) {
		// With no source the text is taken from the running script, leaving _scriptPointer after
		// the last byte copied.
		alloced[0] = fetchScriptByte();
		for (int i = 1; i < len; i++)
			alloced[i] = *_scriptPointer++;
	} else {
		memcpy(alloced, source, len);
	}
}

void ScummEngine::loadCharset(int no) {
	debugChannel(DEBUG_GENERAL, "loadCharset(%d)", no);

	if (_heversion >= 70 && _numCharsets == 1) {
		debug(0, "Not loading charset as it doesn't seem to exist?");
		return;
	}
	if (_gameId == GID_ATLANTIS && no == 0)
		no = 1;

	// The number comes from the scripts: one past the table is an illegal charset too.
	checkRange(MIN(_numCharsets - 1, (int)sizeof(_charsetData) / 16 - 1), 1, no, "Loading illegal charset %d");

	const byte *ptr = getResourceAddress(rtCharset, no);
	if (!ptr) {
		warning("Charset %d is missing", no);
		return;
	}
	uint32 size = ResourceManager::blockSize(ptr);
	// Bytes 14 to 28 fill entries 1 to 15 and entry 0 is left alone; bytes past a short block read
	// as 0.
	for (int i = 0; i < 15; i++)
		_charsetData[no][i + 1] = (uint32)(14 + i) < size ? ptr[14 + i] : 0;
	if (size < 29)
		warning("Charset %d holds only %u bytes", no, size);
}

void ScummEngine::nukeCharset(int no) {
	checkRange(_numCharsets - 1, 1, no, "Nuking illegal charset %d");
	res.nukeResource(rtCharset, no);
}

const byte *ScummEngine::findResource(uint32 tag, const byte *searchin) {
	debugChannel(DEBUG_RESOURCE, "findResource(%s, %lx)", tagToString(tag), (unsigned long)(uintptr_t)searchin);

	const byte *pos, *end;
	if (searchin) {
		// A block too short for its own header holds nothing.
		const byte *limit = searchLimit(searchin);
		if (limit && limit - searchin < 8)
			return nullptr;
		end = searchEnd(searchin, READ_BE_UINT32(searchin + 4));
		pos = searchin + 8;
	} else {
		// Null means go on where the last search stopped, so the block searched then must still be
		// loaded. Calling with the block and then with null walks the sub-blocks of one tag.
		assert(_heversion >= 70);
		pos = _findResourceLastPos;
		end = _findResourceLastEnd;
		if (!pos || !end)
			return nullptr;
	}
	_findResourceLastEnd = end;
	return scanBigBlocks(tag, pos, end, &_findResourceLastPos);
}

const byte *ScummEngine::findResourceData(uint32 tag, const byte *block) {
	if (_gameFeatures & GF_OLD_BUNDLE)
		error("findResourceData must not be used in GF_OLD_BUNDLE games");
	const byte *found = (_gameFeatures & GF_SMALL_BLOCK_HEADER) ? findResourceSmall(tag, block) : findResource(tag, block);
	return found ? found + _resourceHeaderSize : nullptr;
}

int ScummEngine::getResourceDataSize(const byte *block) const {
	if (!block)
		return 0;
	int64 size;
	const byte *header, *payload;
	// In the older formats block points at the header itself, otherwise at the payload, with the
	// size in the four bytes before it.
	if (_gameFeatures & (GF_OLD_BUNDLE | GF_SMALL_BLOCK_HEADER)) {
		header = block;
		payload = block + _resourceHeaderSize;
		size = (_gameFeatures & GF_OLD_BUNDLE) ? (int64)READ_LE_UINT16(block) : (int64)READ_LE_UINT32(block);
	} else {
		header = block - 4;
		payload = block;
		size = READ_BE_UINT32(block - 4);
	}
	// Stated sizes include the header: 108 with a header of 8 leaves 100. A size below the header
	// goes negative and is returned as 0.
	size -= _resourceHeaderSize;
	// The size comes from the file: no more than its resource holds after the header.
	const byte *limit = searchLimit(header);
	if (limit && size > limit - payload)
		size = limit - payload;
	return size < 0 ? 0 : (int)size;
}

void ScummEngine::dumpResource(const char *tag, int idx, const byte *ptr, int length) {
	uint32 size;
	// A negative length asks for the size stated in the block's own header.
	if (length >= 0)
		size = length;
	else if (_gameFeatures & GF_OLD_BUNDLE)
		size = READ_LE_UINT16(ptr);
	else if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
		size = READ_LE_UINT32(ptr);
	else
		size = READ_BE_UINT32(ptr + 4);

	// A header larger than the block it heads is written only as far as the block goes.
	const byte *limit = searchLimit(ptr);
	if (limit && size > (uint32)(limit - ptr))
		size = (uint32)(limit - ptr);

	char name[256];
	snprintf(name, sizeof(name), "dumps/%s%d.dmp", tag, idx);
	Common::File out;
	if (!out.open(name, Common::File::kFileWriteMode))
		return;
	out.write(ptr, size);
	out.close();
}

} // End of namespace Scumm
