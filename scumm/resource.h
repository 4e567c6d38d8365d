// Resource types, the resource manager and the search for tagged sub-blocks.
#ifndef SCUMM_RESOURCE_H
#define SCUMM_RESOURCE_H

#include "common/endian.h"
#include "common/types.h"

#include <vector>

namespace Scumm {

class ScummEngine;

enum ResType {
	rtFirst = 1,
	rtRoom = 1,
	rtScript = 2,
	rtCostume = 3,
	rtSound = 4,
	rtInventory = 5,
	rtCharset = 6,
	rtString = 7,
	rtVerb = 8,
	rtActorName = 9,
	rtBuffer = 10,
	rtScaleTable = 11,
	rtTemp = 12,
	rtFlObject = 13,
	rtMatrix = 14,
	rtBox = 15,
	rtObjectName = 16,
	rtRoomScripts = 17,
	rtRoomImage = 18,
	rtImage = 19,
	rtTalkie = 20,
	rtLast = 20,
	rtNumTypes = 21
};

// How a type's resources come into memory.
enum ResTypeMode {
	kDynamicResTypeMode = 0, // made at run time only
	kStaticResTypeMode = 1,  // read from the data files, reloaded on demand
	kSoundResTypeMode = 2    // read from the data files, stored in save games
};

// A block tag as the number its four bytes make read big-endian: 'ROOM' is
// makeTag('R','O','O','M').
constexpr uint32 makeTag(char a, char b, char c, char d) {
	return ((uint32)(byte)a << 24) | ((uint32)(byte)b << 16) | ((uint32)(byte)c << 8) | (uint32)(byte)d;
}

// The typed, numbered memory blocks of a game. A block is a 32-bit size, the payload and
// two spare zero bytes; addresses handed out are those of the payloads.
class ResourceManager {
public:
	explicit ResourceManager(ScummEngine *vm);
	// Frees every resource.
	~ResourceManager();

	ScummEngine *_vm;
	byte mode[rtNumTypes];            // ResTypeMode per type
	uint16 num[rtNumTypes];           // resources per type
	uint32 tags[rtNumTypes];          // block tag per type, makeTag form
	const char *typeNames[rtNumTypes];// directory name per type
	byte **address[rtNumTypes];       // num entries; null when not loaded
	byte *flags[rtNumTypes];          // bit 7 locked, bits 0-6 usage counter
	byte *roomno[rtNumTypes];         // room of each resource (modes 1 and 2)
	uint32 *roomoffs[rtNumTypes];     // offset in its room; 0xFFFFFFFF absent
	uint32 *globsize[rtNumTypes];     // sizes from the index (HE 70 and later)
	uint32 _allocatedSize;            // payload bytes of all blocks
	uint32 _maxHeapThreshold;         // expiry starts above this
	uint32 _minHeapThreshold;         // and frees down to this
	byte _expireCounter;              // frames; ages the counters when it wraps

	// A fresh zero-filled block; fatal when memory runs out.
	byte *createResource(int type, int idx, uint32 size);
	void nukeResource(int type, int idx);
	void lock(int type, int idx);
	void unlock(int type, int idx);
	bool isLocked(int type, int idx) const;
	bool isResourceLoaded(int type, int idx) const;
	// Replaces the usage counter, keeping the lock bit; the resource must exist.
	void setResourceCounter(int type, int idx, byte value) {
		flags[type][idx] = (flags[type][idx] & 0x80) | (value & 0x7F);
	}
	void increaseResourceCounter();
	// Frees least recently used resources until size more bytes fit the budget.
	void expireResources(uint32 size);
	// Every resource and every per-type table.
	void freeResources();
	void resourceStats();
	// Fatal "%s Illegal Glob type %s (%d) num %d" for a type outside 1-20 or a number
	// past the type's count.
	bool validateResource(const char *str, int type, int idx) const;
	bool isResourceInUse(int type, int idx) const;
	// The payload size stored in a block's header.
	static uint32 blockSize(const byte *payload) { return READ_LE_UINT32(payload - kBlockHeader); }
	// A block's memory starts with its payload size, little-endian.
	static const uint32 kBlockHeader = 4;

	// The block that holds p: its payload and payload size. False when p lies in no
	// resource of this manager.
	bool findBlock(const byte *p, const byte *&start, uint32 &size) const;
	// Grows whenever a block is made or freed: what was found in a block stays true while
	// it holds.
	uint32 blockChanges() const { return _blockChanges; }

private:
	ResourceManager(const ResourceManager &);
	ResourceManager &operator=(const ResourceManager &);

	// A loaded block by its payload's address.
	struct BlockEntry {
		const byte *start;
		byte type;
		uint16 idx;
	};
	// Every loaded block, in address order, kept as blocks are made and freed so that a
	// look-up is a binary search rather than a scan of every slot of every type.
	mutable std::vector<BlockEntry> _blocks;
	// The blocks findBlock found last, forgotten whenever a block is made or freed and each
	// checked to be still in its slot before it is trusted: a frame asks by turns for a few
	// blocks (a costume and the room, a verb's text twice). end: past the payload's spare bytes.
	struct RecentBlock {
		const byte *start, *end;
		byte type;
		uint16 idx;
	};
	static const int kRecentBlocks = 4;
	mutable RecentBlock _recent[kRecentBlocks] = {};
	mutable int _nextRecent = 0;
	void forgetRecentBlocks();
	uint32 _blockChanges = 0;

	// A type of its own, not a function pointer, so that the searches inline it.
	struct StartsAfter {
		bool operator()(const byte *p, const BlockEntry &e) const { return p < e.start; }
	};
	void addBlock(const byte *start, int type, int idx);
	void removeBlock(const byte *start);
	// Whether the entry is still the block its slot holds, with p inside.
	bool blockHolds(int type, int idx, const byte *p, const byte *&start, uint32 &size) const;
};

// The end of the memory that a search from p may read: the end of the resource that
// holds p, else null (memory of the caller's own, whose sizes are trusted).
const byte *searchLimit(const byte *p);

// Big-header sub-block of the block at searchin, within limit bytes from searchin
// (at most the block's own size). Null when absent; a sub-block size of 0 or less is
// fatal "(%s) Not found in %d... illegal block len %d".
const byte *findBigBlock(uint32 tag, const byte *searchin, uint32 limit);
// The scan behind it, over the sub-blocks from pos to end; *next is where a further
// search may go on.
const byte *scanBigBlocks(uint32 tag, const byte *pos, const byte *end, const byte **next);

// Small-header sub-block: the 4-character tag is asked for and its 2-character form
// searched; tags without a short form are never found.
const byte *findResourceSmall(uint32 tag, const byte *searchin);
// The 2-character form of a tag, 0 when it has none.
uint16 smallTagOf(uint32 tag);

// Walks the sub-blocks of one block, one tag at a time, never failing fatally.
class ResourceIterator {
public:
	ResourceIterator(const byte *searchin, bool smallHeader);
	// The next sub-block with this tag, null at the end or at a broken size.
	const byte *findNext(uint32 tag);

private:
	const byte *_ptr;
	uint32 _size;
	uint32 _pos;
	bool _smallHeader;
};

// A byte of a file in a message: itself when it is printable, else '?', so that no byte of a
// damaged file reaches the terminal as it is.
char shownByte(byte c);
// The tag's four characters (shown as shownByte shows them), in one static buffer that the next
// call overwrites.
const char *tagToString(uint32 tag);
// The display name of a type ("Room"), or its number in one static buffer.
const char *nameOfResType(int type);

} // End of namespace Scumm

#endif
