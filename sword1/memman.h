// Broken Sword 1: the memory of the resources, with the list of blocks no user holds.
#ifndef SWORD1_MEMMAN_H
#define SWORD1_MEMMAN_H

#include "common/types.h"

namespace Sword1 {

enum {
	kMemGone = 0,     // no memory
	kMemFreeable = 1, // in memory, on the free list
	kMemLocked = 2    // in memory, in use
};

struct ResourceHandle {
	byte *data;
	uint32 size; // bytes allocated; kept after the block is released
	uint32 users;
	uint16 condition;
	ResourceHandle *next, *prev; // free-list links
};

class MemMan {
public:
	// Released blocks beyond this total are dropped, oldest first.
	static const uint32 kMemoryLimit = 0x600000;

	MemMan();
	~MemMan();

	// Allocates size bytes for the handle; tag is kept with the block for blockTag().
	void alloc(ResourceHandle *handle, uint32 size, uint16 condition, uint32 tag = 0);
	// kMemFreeable or kMemLocked only; anything else is fatal.
	void setCondition(ResourceHandle *handle, uint16 condition);
	// Frees the handle's block at once.
	void release(ResourceHandle *handle);
	// Frees every block of the free list.
	void flush();
	void clearHandle(ResourceHandle *handle);

	uint32 allocated() const { return _alloced; }

	// The size and tag of a block made by alloc, from its data pointer.
	static uint32 blockSize(const void *data);
	static uint32 blockTag(const void *data);

private:
	void addToFreeList(ResourceHandle *handle);
	void removeFromFreeList(ResourceHandle *handle);
	void trimToLimit();
	void freeOldest();

	uint32 _alloced;
	ResourceHandle *_memListFree;    // newest
	ResourceHandle *_memListFreeEnd; // oldest
};

} // End of namespace Sword1

#endif
