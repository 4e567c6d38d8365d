// Broken Sword 2: the memory blocks that hold loaded resources, and the 32-bit encoded
// pointers into them that scripts keep on their stack.
#include "sword2/memory.h"

#include "common/debug.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// An encoded pointer keeps its offset in the low 22 bits, so only the first 4194304 bytes of a
// block can be named.
const uint32 kOffsetMask = 0x3FFFFF;

} // End of anonymous namespace

// _idStackPtr counts the free ids, and the next one to hand out lies just below it. The sorted
// list points into _memBlocks, whose entries stay put while that list is shuffled.
MemoryManager::MemoryManager(Sword2Engine *vm) : _vm(vm), _blockCount(0), _totalAllocated(0), _idStackPtr(kMaxMemoryBlocks) {
	for (int i = 0; i < kMaxMemoryBlocks; i++) {
		_memBlocks[i].id = (int16)i;
		_memBlocks[i].resourceId = -1;
		_memBlocks[i].ptr = nullptr;
		_memBlocks[i].size = 0;
		_sortedBlocks[i] = nullptr;
		// Ids are handed out from the top of the stack: 0, 1, 2 ...
		_idStack[i] = (int16)(kMaxMemoryBlocks - 1 - i);
	}
}

MemoryManager::~MemoryManager() {
	for (int i = 0; i < kMaxMemoryBlocks; i++)
		free(_memBlocks[i].ptr);
}

// Binary search, which relies on the first _blockCount entries being in address order. A block's
// end is exclusive: 16 bytes at 1000 hold 1000 to 1015. The result is a position in the sorted
// list, not an id.
int16 MemoryManager::findContaining(const byte *ptr) const {
	int lo = 0, hi = _blockCount - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		const MemBlock *b = _sortedBlocks[mid];
		if (ptr < b->ptr)
			hi = mid - 1;
		else if (ptr >= b->ptr + b->size)
			lo = mid + 1;
		else
			return (int16)mid;
	}
	return -1;
}

int16 MemoryManager::findStart(const byte *ptr) const {
	const int16 idx = findContaining(ptr);
	if (idx != -1 && _sortedBlocks[idx]->ptr == ptr)
		return idx;
	// A block of size 0 contains nothing but still starts somewhere.
	for (int i = 0; i < _blockCount; i++)
		if (_sortedBlocks[i]->ptr == ptr)
			return (int16)i;
	return -1;
}

int16 MemoryManager::findInsertionPointInIndex(const byte *ptr) const {
	if (_blockCount == 0)
		return 0;
	int lo = 0, hi = _blockCount - 1, mid = 0;
	while (lo <= hi) {
		mid = (lo + hi) / 2;
		if (ptr == _sortedBlocks[mid]->ptr)
			return -1;
		if (ptr < _sortedBlocks[mid]->ptr)
			hi = mid - 1;
		else
			lo = mid + 1;
	}
	// The search stops beside the gap, on either side of it. With starts 100, 200 and 300, both
	// 250 and 350 end at mid 2; 250 goes in at 2, 350 at 3.
	return (int16)(_sortedBlocks[mid]->ptr < ptr ? mid + 1 : mid);
}

byte *MemoryManager::memAlloc(uint32 size, int16 resourceId) {
	if (_idStackPtr <= 0)
		error("Out of memory blocks: %d resources are loaded", (int)_blockCount);
	const int16 id = _idStack[--_idStackPtr];

	// A block of 0 bytes still needs an address of its own.
	byte *ptr = (byte *)malloc(size ? size : 1);
	if (!ptr)
		error("Out of memory: could not allocate %u bytes for resource %d", size, (int)resourceId);

	MemBlock &b = _memBlocks[id];
	b.id = id;
	b.resourceId = resourceId;
	b.ptr = ptr;
	b.size = size;

	const int16 idx = findInsertionPointInIndex(ptr);
	assert(idx != -1);
	memmove(&_sortedBlocks[idx + 1], &_sortedBlocks[idx], (_blockCount - idx) * sizeof(MemBlock *));
	_sortedBlocks[idx] = &b;
	_blockCount++;
	_totalAllocated += size;
	return ptr;
}

void MemoryManager::memRelease(byte *ptr) {
	const int16 idx = ptr ? findStart(ptr) : -1;
	if (idx == -1) {
		warning("Freeing non-allocated pointer %p", (void *)ptr);
		return;
	}
	MemBlock *b = _sortedBlocks[idx];
	// The id goes on top of the stack, so the next memAlloc reuses it. An encoded pointer
	// therefore has a meaning only while its block lives.
	_idStack[_idStackPtr++] = b->id;
	free(b->ptr);
	b->ptr = nullptr;
	_totalAllocated -= b->size;
	b->size = 0;
	_blockCount--;
	memmove(&_sortedBlocks[idx], &_sortedBlocks[idx + 1], (_blockCount - idx) * sizeof(MemBlock *));
}

int32 MemoryManager::encodePtr(byte *ptr) {
	if (!ptr)
		return 0;
	const int16 idx = findContaining(ptr);
	assert(idx != -1);
	const MemBlock *b = _sortedBlocks[idx];
	const uint32 id = (uint32)b->id;
	assert(id < 0x03ff);
	const uint32 offset = (uint32)(ptr - b->ptr);
	assert(offset <= kOffsetMask);
	assert(offset < b->size);
	// Adding 1 to the id keeps 0 free to mean null, even for the first byte of block 0. Id 2 with
	// offset 5 gives 3 * 4194304 + 5 = 12582917.
	return (int32)(((id + 1) << 22) | offset);
}

byte *MemoryManager::decodePtr(int32 n) {
	return decodePtr(n, 1);
}

byte *MemoryManager::decodePtr(int32 n, uint32 size) {
	if (n == 0)
		return nullptr;
	// The shift must be unsigned: from id 511 on, the encoded value has its top bit set and is
	// negative as an int32.
	const uint32 top = (uint32)n >> 22;
	if (top == 0 || top > kMaxMemoryBlocks)
		return nullptr;
	const MemBlock &b = _memBlocks[top - 1];
	const uint32 offset = (uint32)n & kOffsetMask;
	// Testing the offset first keeps b.size - offset from wrapping, and no sum can overflow. In a
	// 16-byte block, offset 12 allows 4 bytes but not 5.
	if (!b.ptr || offset >= b.size || size > b.size - offset)
		return nullptr;
	return b.ptr + offset;
}

uint32 MemoryManager::bytesAfter(int32 n) const {
	const uint32 top = (uint32)n >> 22;
	if (n == 0 || top == 0 || top > kMaxMemoryBlocks)
		return 0;
	const MemBlock &b = _memBlocks[top - 1];
	const uint32 offset = (uint32)n & kOffsetMask;
	return b.ptr && offset < b.size ? b.size - offset : 0;
}

uint32 MemoryManager::blockSize(const byte *ptr) const {
	const int16 idx = ptr ? findStart(ptr) : -1;
	return idx == -1 ? 0 : _sortedBlocks[idx]->size;
}

} // End of namespace Sword2
