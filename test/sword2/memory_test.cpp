// The memory blocks and their encoded pointers.
#include "sword2/memory.h"

#include <gtest/gtest.h>

namespace Sword2Test {
namespace {

using Sword2::MemoryManager;

// An encoded pointer holds the block's id plus one from bit 22 up and the offset below it. Block c
// has id 2, so its byte 5 gives (3 << 22) | 5. The added one keeps 0 free for null.
TEST(Sword2MemoryTest, IdsAreHandedOutFromZeroAndReusedAtOnce) {
	MemoryManager mem(nullptr);
	byte *a = mem.memAlloc(100, 1);
	byte *b = mem.memAlloc(200, 2);
	byte *c = mem.memAlloc(300, 3);
	EXPECT_EQ(mem.encodePtr(a), 1 << 22);
	EXPECT_EQ(mem.encodePtr(b), 2 << 22);
	EXPECT_EQ(mem.encodePtr(c + 5), (3 << 22) | 5);
	EXPECT_EQ(mem.blockCount(), 3);
	EXPECT_EQ(mem.totalAllocated(), 600u);
	mem.memRelease(b);
	EXPECT_EQ(mem.totalAllocated(), 400u);
	// The new block takes id 1, just given up by b, and not the unused id 3.
	byte *d = mem.memAlloc(10, 4);
	EXPECT_EQ(mem.encodePtr(d), 2 << 22);
	EXPECT_EQ(mem.memBlocks()[1].resourceId, 4);
	EXPECT_EQ(mem.encodePtr(nullptr), 0);
	EXPECT_EQ(mem.decodePtr(0), nullptr);
}

TEST(Sword2MemoryTest, PointersDecodeInsideTheirBlockOnly) {
	MemoryManager mem(nullptr);
	byte *a = mem.memAlloc(64, 1);
	const int32 last = mem.encodePtr(a + 63);
	EXPECT_EQ(mem.decodePtr(last), a + 63);
	const int32 base = mem.encodePtr(a);
	struct Case {
		int32 n;
		uint32 size;
		bool ok;
	};
	// A range must end within the 64 bytes: 60 + 4 fits, 61 + 4 does not. 1000u << 22 is negative
	// as an int32, so the id has to be taken out without its sign.
	const Case cases[] = {
	    {base, 64, true},      {base, 65, false},          {base + 60, 4, true}, {base + 61, 4, false},
	    {base + 64, 1, false}, {(int32)(2u << 22), 1, false}, // a free id
	    {(int32)(1000u << 22), 1, false},                      // past the 999 blocks
	    {(int32)(1023u << 22), 1, false},
	    {0x3FFFFF, 1, false}, // id 0 is no pointer
	};
	for (const Case &c : cases)
		EXPECT_EQ(mem.decodePtr(c.n, c.size) != nullptr, c.ok) << std::hex << c.n << " " << c.size;
	EXPECT_EQ(mem.bytesAfter(base + 10), 54u);
	EXPECT_EQ(mem.bytesAfter(base + 64), 0u);
	mem.memRelease(a);
	EXPECT_EQ(mem.decodePtr(base), nullptr);
}

TEST(Sword2MemoryTest, APointerPastTheEndDoesNotEncode) {
	MemoryManager mem(nullptr);
	byte *a = mem.memAlloc(16, 1);
	// Offsets 0 to 15 belong to the block. Encoding stops the program here, while decoding a bad
	// value returns null.
	EXPECT_DEATH(mem.encodePtr(a + 16), "idx != -1");
}

TEST(Sword2MemoryTest, FreeingAnUnknownPointerOnlyWarns) {
	MemoryManager mem(nullptr);
	byte *a = mem.memAlloc(16, 1);
	testing::internal::CaptureStderr();
	// Only the exact start of a block frees it; an address inside changes neither the count nor
	// the total.
	mem.memRelease(a + 1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Freeing non-allocated pointer"), std::string::npos);
	EXPECT_EQ(mem.blockCount(), 1);
	EXPECT_EQ(mem.totalAllocated(), 16u);
	EXPECT_EQ(mem.blockSize(a), 16u);
	EXPECT_EQ(mem.blockSize(a + 1), 0u);
}

TEST(Sword2MemoryTest, ManyBlocksStaySortedForTheSearches) {
	MemoryManager mem(nullptr);
	std::vector<byte *> blocks;
	for (int i = 0; i < 300; i++)
		blocks.push_back(mem.memAlloc(8 + i % 7, (int16)i));
	// Releases 100 of the 300 blocks from all over the list, so the remaining ones must still be
	// found after many removals.
	for (int i = 0; i < 300; i += 3)
		mem.memRelease(blocks[i]);
	for (int i = 0; i < 300; i++) {
		if (i % 3 == 0)
			continue;
		// Sizes run from 8 to 14, so offset 4 lies inside even the smallest block and tests a
		// search by range, not by start address.
		const int32 n = mem.encodePtr(blocks[i] + 4);
		EXPECT_EQ(mem.decodePtr(n), blocks[i] + 4);
		EXPECT_EQ(mem.blockSize(blocks[i]), (uint32)(8 + i % 7));
	}
}

} // End of anonymous namespace
} // End of namespace Sword2Test
