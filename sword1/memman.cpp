// Broken Sword 1: the memory of the resources, with the list of blocks no user holds.
#include "sword1/memman.h"

#include "common/debug.h"
#include "common/endian.h"

#include <cstdlib>
#include <cstring>

namespace Sword1 {

namespace {

// Each block carries its size and tag in front of the bytes handed out, so that a reader
// given only the data pointer can keep inside it.
const uint32 kBlockHead = 8;

} // End of anonymous namespace

// The two end pointers are null together whenever the list is empty, which is what stops the loops
// in trimToLimit and flush.
MemMan::MemMan() : _alloced(0), _memListFree(nullptr), _memListFreeEnd(nullptr) {
}

MemMan::~MemMan() {
	// Locked blocks are not on the free list, so flush leaves them and their bytes still count
	// here.
	flush();
	if (_alloced)
		warning("deleting MemMan, still %d bytes alloced\n", (int)_alloced);
}

// The pointer must be one that alloc stored in a handle: the size lies 8 bytes before it and the
// tag 4 bytes before it.
uint32 MemMan::blockSize(const void *data) {
	return READ_LE_UINT32((const byte *)data - kBlockHead);
}

uint32 MemMan::blockTag(const void *data) {
	return READ_LE_UINT32((const byte *)data - kBlockHead + 4);
}

// Zeroing also sets kMemGone and drops the links, so a handle that owns a block or is on the free
// list must not come here.
void MemMan::clearHandle(ResourceHandle *handle) {
	memset(handle, 0, sizeof(ResourceHandle));
}

void MemMan::alloc(ResourceHandle *handle, uint32 size, uint16 condition, uint32 tag) {
	_alloced += size;
	// Adding the header to a size above 0xFFFFFFF7 would wrap, 0xFFFFFFF8 giving 0, so such sizes
	// take the error path.
	byte *block = size <= 0xFFFFFFFFu - kBlockHead ? (byte *)malloc(size + kBlockHead) : nullptr;
	if (!block)
		error("MemMan::alloc(): Can't alloc %d bytes of memory.", (int)size);
	WRITE_LE_UINT32(block, size);
	WRITE_LE_UINT32(block + 4, tag);
	handle->data = block + kBlockHead;
	handle->condition = condition;
	handle->size = size;
	if (condition == kMemFreeable) {
		warning("%d Bytes alloced as FREEABLE.", (int)size);
		addToFreeList(handle);
	} else if (handle->next || handle->prev) {
		removeFromFreeList(handle);
	}
	trimToLimit();
}

// The caller must check that the list is not empty. Unlinking moves _memListFreeEnd to the next
// oldest block, so the callers' loops advance.
void MemMan::freeOldest() {
	ResourceHandle *oldest = _memListFreeEnd;
	free(oldest->data - kBlockHead);
	oldest->data = nullptr;
	oldest->condition = kMemGone;
	_alloced -= oldest->size;
	removeFromFreeList(oldest);
}

void MemMan::trimToLimit() {
	// Locked blocks count towards the total but cannot be dropped, so it may stay above the limit.
	while (_alloced > kMemoryLimit && _memListFreeEnd)
		freeOldest();
}

void MemMan::setCondition(ResourceHandle *handle, uint16 condition) {
	if (condition != kMemFreeable && condition != kMemLocked)
		error("MemMan::setCondition: program tried to set illegal memory condition");
	if (handle->condition == condition)
		return;
	handle->condition = condition;
	if (condition == kMemLocked)
		removeFromFreeList(handle);
	else
		addToFreeList(handle);
}

void MemMan::release(ResourceHandle *handle) {
	if (handle->condition == kMemGone)
		return;
	_alloced -= handle->size;
	removeFromFreeList(handle);
	free(handle->data - kBlockHead);
	handle->data = nullptr;
	handle->condition = kMemGone;
}

void MemMan::flush() {
	while (_memListFreeEnd)
		freeOldest();
	if (_alloced)
		warning("MemMan::flush: Something's wrong: still %d bytes alloced", (int)_alloced);
}

void MemMan::addToFreeList(ResourceHandle *handle) {
	// A lone entry has no links, so only the head test can spot it.
	if (handle->next || handle->prev || _memListFree == handle) {
		warning("addToFreeList: mem block is already in freeList");
		return;
	}
	handle->prev = nullptr;
	handle->next = _memListFree;
	if (_memListFree)
		_memListFree->prev = handle;
	_memListFree = handle;
	if (!_memListFreeEnd)
		_memListFreeEnd = handle;
}

// A handle that is not listed has null links and matches neither end, so release can pass a locked
// one without effect on the list.
void MemMan::removeFromFreeList(ResourceHandle *handle) {
	if (_memListFree == handle)
		_memListFree = handle->next;
	if (_memListFreeEnd == handle)
		_memListFreeEnd = handle->prev;
	if (handle->next)
		handle->next->prev = handle->prev;
	if (handle->prev)
		handle->prev->next = handle->next;
	handle->next = handle->prev = nullptr;
}

} // End of namespace Sword1
