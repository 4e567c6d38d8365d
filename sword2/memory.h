// Broken Sword 2: the memory blocks that hold loaded resources, and the 32-bit encoded
// pointers into them that scripts keep on their stack.
#ifndef SWORD2_MEMORY_H
#define SWORD2_MEMORY_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// One block: its id is its index in the table.
struct MemBlock {
	int16 id;
	int16 resourceId; // resource number given at allocation
	byte *ptr;  // null while the id is free
	uint32 size;
};

class MemoryManager {
public:
	enum { kMaxMemoryBlocks = 999 };

	explicit MemoryManager(Sword2Engine *vm);
	// Frees every block still live.
	~MemoryManager();

	// A new block of size bytes; running out of ids or memory is fatal.
	byte *memAlloc(uint32 size, int16 resourceId);
	// Frees the block that starts at ptr; anything else only warns.
	void memRelease(byte *ptr);

	// 0 for null; else (id + 1) << 22 | offset. ptr must lie inside a live block.
	int32 encodePtr(byte *ptr);
	// The address an encoded pointer names, null for 0 or for a pointer whose block is
	// gone or whose offset lies past the block.
	byte *decodePtr(int32 n);
	// The same, and null unless size bytes from that address lie inside the block.
	byte *decodePtr(int32 n, uint32 size);

	// The bytes from the address n names to the end of its block, 0 for a bad pointer.
	uint32 bytesAfter(int32 n) const;

	// The size of the live block that starts at ptr, 0 when none does.
	uint32 blockSize(const byte *ptr) const;

	// For the debugger's block list and the debug text.
	const MemBlock *memBlocks() const { return _memBlocks; }
	int16 blockCount() const { return _blockCount; }
	uint32 totalAllocated() const { return _totalAllocated; }

private:
	// Index in _sortedBlocks of the block holding ptr, -1 when none.
	int16 findContaining(const byte *ptr) const;
	// Index of the block starting exactly at ptr, -1 when none.
	int16 findStart(const byte *ptr) const;
	// Where a block starting at ptr goes in _sortedBlocks; -1 when one starts there.
	int16 findInsertionPointInIndex(const byte *ptr) const;

	[[maybe_unused]] Sword2Engine *_vm;
	MemBlock _memBlocks[kMaxMemoryBlocks];
	MemBlock *_sortedBlocks[kMaxMemoryBlocks];
	int16 _blockCount;
	uint32 _totalAllocated;
	int16 _idStack[kMaxMemoryBlocks];
	int16 _idStackPtr;
};

} // End of namespace Sword2

#endif
