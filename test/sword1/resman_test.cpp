// Sword1 resources: the description, clusters, users and the memory limit.
#include "world.h"

#include "sword1/memman.h"
#include "sword1/message.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Sword1Data;

namespace {

// Tests the resource manager and the memory manager on tiny resource sets written to a temporary
// folder. A test fills a ResourceSet, writes it through the fixture, which renews the search
// folder, and builds a ResMan from the description found there; tests of damaged input write their
// own files instead. A resource's handle counts its users, and its condition goes from locked to
// freeable at the last close and to gone on a flush. Stops are checked as death tests, and the
// memory manager tests at the end need no files.
struct ResFixture : public testing::Test {
	void SetUp() override {
		TestSupport::recordingSystem();
		Sword1Test::boxesToStderr();
	}
	void write(const ResourceSet &set) {
		set.write(dir.path());
		// The old folder has to go first: reset(new ...) alone would build the new one while the
		// old one still existed.
		search.reset();
		search.reset(new Sword1Test::SearchFolder(dir.path()));
	}
	TestSupport::TempDir dir;
	std::unique_ptr<Sword1Test::SearchFolder> search;
};

// Two opens need two closes before the block becomes freeable. Freeable is not gone: the data
// stays until a flush or the memory limit takes it.
TEST_F(ResFixture, OpenTwiceCloseTwiceKeepsTheResourceInMemory) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1, 2, 3, 4});
	write(set);
	Sword1::ResMan res("swordres.rif");
	res.resOpen(id(1, 0, 0));
	res.resOpen(id(1, 0, 0));
	EXPECT_EQ(res.fetchRes(id(1, 0, 0))[2], 3);
	EXPECT_EQ(Sword1::ResMan::resSize(res.fetchRes(id(1, 0, 0))), 4u);
	res.resClose(id(1, 0, 0));
	res.resClose(id(1, 0, 0));
	EXPECT_EQ(res.handleOf(id(1, 0, 0))->condition, Sword1::kMemFreeable);
	EXPECT_EQ(res.handleOf(id(1, 0, 0))->users, 0u);
	res.flush();
	EXPECT_EQ(res.handleOf(id(1, 0, 0))->condition, Sword1::kMemGone);
}

TEST_F(ResFixture, AFreeableResourceOpensAgainWithoutReading) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{9});
	write(set);
	Sword1::ResMan res("swordres.rif");
	res.resOpen(id(1, 0, 0));
	res.resClose(id(1, 0, 0));
	writeFile(dir.path() + "/scripts.clu", Bytes{5}); // what a read would now see
	res.resOpen(id(1, 0, 0));
	EXPECT_EQ(res.fetchRes(id(1, 0, 0))[0], 9);
	res.resClose(id(1, 0, 0));
}

TEST_F(ResFixture, NineClustersCloseTheOldestFile) {
	ResourceSet set;
	for (uint32_t c = 1; c <= 9; c++)
		set.add(id(c, 0, 0), Bytes{(uint8_t)c});
	write(set);
	Sword1::ResMan res("swordres.rif");
	for (uint32_t c = 1; c <= 9; c++) {
		res.resOpen(id(c, 0, 0));
		EXPECT_EQ(res.fetchRes(id(c, 0, 0))[0], c);
	}
	EXPECT_EQ(res.openClusterCount(), 8u);
	for (uint32_t c = 1; c <= 9; c++)
		res.resClose(id(c, 0, 0));
	// Without the flush the freeable blocks would satisfy the next open from memory. Now cluster 1
	// must be read again, after nine clusters have shared eight open files.
	res.flush();
	res.resOpen(id(1, 0, 0));
	EXPECT_EQ(res.fetchRes(id(1, 0, 0))[0], 1);
	res.resClose(id(1, 0, 0));
}

TEST_F(ResFixture, PanelIdsAreRemappedUnlessGroupFiveHoldsTwentyNine) {
	struct Case {
		uint32_t groupSize;
		uint32_t asked;
		uint32_t read;
	};
	const Case cases[] = {
		{27, id(4, 5, 3), id(4, 5, 1)},   // the built-in table
		{27, id(4, 5, 0), id(4, 0, 1)},
		{27, id(4, 5, 30), id(4, 5, 30)}, // past the table: as asked
		{29, id(4, 5, 3), id(4, 5, 3)},   // the table is the identity
	};
	for (const Case &c : cases) {
		ResourceSet set;
		set.reserve(4, 5, c.groupSize < 31 ? 31 : c.groupSize);
		if (c.groupSize == 29)
			set.reserve(4, 5, 29);
		// 27 only stands for a size other than 29: those cases get resources 0 to 30, so that
		// number 30, past the table, can be opened.
		for (uint32_t r = 0; r < (c.groupSize == 29 ? 29u : 31u); r++)
			set.add(id(4, 5, r), Bytes{(uint8_t)r, 5});
		set.add(id(4, 0, 1), Bytes{1, 0});
		set.add(id(4, 0, 2), Bytes{2, 0});
		write(set);
		Sword1::ResMan res("swordres.rif");
		// Each resource holds its own number and group, so two bytes tell which id was really
		// read: asking for 04050000 must give 1 and 0, the contents of 04000001.
		const byte *data = res.resOpenAndFetch(c.asked);
		EXPECT_EQ(data[0], c.read & 0xFF) << std::hex << c.asked;
		EXPECT_EQ(data[1], (c.read >> 16) & 0xFF) << std::hex << c.asked;
		res.resClose(c.asked);
	}
}

TEST_F(ResFixture, ClosingWithoutUsersWarnsAndChangesNothing) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1});
	write(set);
	Sword1::ResMan res("swordres.rif");
	testing::internal::CaptureStderr();
	res.resClose(id(1, 0, 0));
	// 16777216 is 0x01000000: cluster 1 in the top byte, group 0 in the next, resource 0 in the
	// low half.
	EXPECT_NE(testing::internal::GetCapturedStderr().find("unlocking object with refCount 0. Id: 16777216"),
	          std::string::npos);
	EXPECT_EQ(res.handleOf(id(1, 0, 0))->condition, Sword1::kMemGone);
}

TEST_F(ResFixture, FramesOutsideTheResourceStop) {
	ResourceSet set;
	set.add(id(1, 0, 0), frameResource({solidFrame(2, 2, 5), solidFrame(1, 1, 6)}));
	Bytes bad = frameResource({solidFrame(2, 2, 5)});
	set32(bad, 24, 5000); // the frame's offset past the end
	set.add(id(1, 0, 1), bad);
	// Holds a frame count of 200 and no offsets after it: the 20-byte header and the 4-byte count
	// are the 24 bytes in the message.
	Bytes shortTable = withHeader("Sprite", Bytes{200, 0, 0, 0});
	set.add(id(1, 0, 2), shortTable);
	write(set);
	Sword1::ResMan res("swordres.rif");
	byte *frames = res.resOpenAndFetch(id(1, 0, 0));
	uint32_t left = 0;
	// A frame is a 16-byte header followed by its pixels, so byte 16 is the only pixel of the 1 by
	// 1 frame and 17 bytes are left from its start.
	EXPECT_EQ(res.fetchFrame(frames, 1, &left)[16], 6);
	EXPECT_EQ(left, 17u);
	EXPECT_DEATH(res.fetchFrame(frames, 2), "fetchFrame:: frame 2 doesn't exist in resource.");
	EXPECT_DEATH(res.fetchFrame(res.resOpenAndFetch(id(1, 0, 1)), 0), "resource 01000001: frame 0 at offset 5000 lies outside");
	EXPECT_DEATH(res.fetchFrame(res.resOpenAndFetch(id(1, 0, 2)), 3), "frame table of 200 frames runs past its 24 bytes");
}

TEST_F(ResFixture, IdsOutsideTheDescriptionStopNamingTheId) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1});
	write(set);
	Sword1::ResMan res("swordres.rif");
	// EXPECT_DEATH runs its statement in a child process, so the same ResMan serves the next
	// check. The patterns are regular expressions, hence the escaped brackets.
	EXPECT_DEATH(res.resOpen(id(1, 0, 1)), "Resource id 16777217 \\(01000001\\) is not in the resource description");
	EXPECT_DEATH(res.resOpen(id(1, 3, 0)), "\\(01030000\\) is not in the resource description");
	EXPECT_DEATH(res.resOpen(id(9, 0, 0)), "\\(09000000\\) is not in the resource description");
	EXPECT_DEATH(res.resOpen(0), "\\(00000000\\) is not in the resource description");
	EXPECT_DEATH(res.openScript(0x5000000), "Script id 83886080 not found.");
}

TEST_F(ResFixture, DamagedDescriptionsStopWithTheirPlace) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1, 2});
	set.add(id(2, 1, 0), Bytes{1, 2});
	const Bytes good = set.description();
	struct Case {
		const char *what;
		size_t cut;       // keep this many bytes (0: all)
		size_t at;        // and write value at this offset
		uint32_t value;
		const char *message;
	};
	// The messages give the counts in decimal. 0x40000000 is a telling one: times 4 in 32 bits it
	// wraps to 0, so a size check on that product would let it through.
	const Case cases[] = {
		{"empty", 1, 0, 0, "cluster count 0 past the file's end"},
		{"huge cluster count", 0, 0, 0x40000000, "cluster count 1073741824 past the file's end"},
		{"huge group count", 0, 44, 0x7FFFFFFF, "cluster 1: group count 2147483647 past the file's end"},
		{"truncated resources", good.size() - 3, 0, 2, "cluster 2, group 1: resource table past the file's end"},
	};
	for (const Case &c : cases) {
		Bytes bytes = good;
		if (c.cut)
			bytes.resize(c.cut);
		// The one-byte file has no room for a 32-bit value, so the "empty" case is cut but not
		// written to, and its count is reported as 0.
		if (bytes.size() >= c.at + 4)
			set32(bytes, c.at, c.value);
		writeFile(dir.path() + "/swordres.rif", bytes);
		Sword1Test::SearchFolder folder(dir.path());
		EXPECT_DEATH(Sword1::ResMan("swordres.rif"), c.message) << c.what;
	}
}

TEST_F(ResFixture, AClusterNameWithAFolderIsRefused) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1});
	Bytes rif = set.description();
	// The first cluster's name starts at offset 8. Only four letters change, so "scripts" becomes
	// "../xpts".
	memcpy(&rif[8], "../x", 4);
	writeFile(dir.path() + "/swordres.rif", rif);
	Sword1Test::SearchFolder folder(dir.path());
	EXPECT_DEATH(Sword1::ResMan("swordres.rif"), "cluster 1: the file name \"../xpts\" is not a plain name");
}

TEST_F(ResFixture, MissingFilesShowTheDialogTextBeforeStopping) {
	Sword1Test::SearchFolder folder(dir.path());
	// The hook is set inside the death statement, so it changes in the child process only and
	// later tests keep theirs.
	EXPECT_DEATH(
	    {
		    Sword1::messageBoxHook = [](const char *text) { fprintf(stderr, "BOX[%s]", text); };
		    Sword1::ResMan res("swordres.rif");
	    },
	    "BOX\\[Couldn't open CLU description 'swordres.rif'\n\nIf you are running from CD");
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes{1});
	writeFile(dir.path() + "/swordres.rif", set.description());
	// The constructor gets by with the description alone; the cluster file is first needed by
	// resOpen, which is where its absence stops the program.
	Sword1::ResMan res("swordres.rif");
	EXPECT_DEATH(res.resOpen(id(1, 0, 0)), "Couldn't open game cluster file 'scripts.CLU'");
}

TEST_F(ResFixture, AReadPastTheClusterFileStops) {
	ResourceSet set;
	set.add(id(1, 0, 0), Bytes(10, 1));
	write(set);
	writeFile(dir.path() + "/scripts.clu", Bytes(4, 1));
	Sword1::ResMan res("swordres.rif");
	EXPECT_DEATH(res.resOpen(id(1, 0, 0)), "Can't read 10 bytes from offset 0 from cluster file scripts");
}

// ---- the memory manager ----

struct Blocks {
	Sword1::MemMan mem;
	Sword1::ResourceHandle h[4];
	// Handles are cleared before their first alloc. The destructor releases all four, so release
	// has to accept a cleared handle that never got a block.
	Blocks() {
		for (auto &handle : h)
			mem.clearHandle(&handle);
	}
	~Blocks() {
		for (auto &handle : h)
			mem.release(&handle);
	}
};

TEST(Sword1MemManTest, TheLimitReleasesTheOldestFreeableBlocks) {
	const uint32_t limit = Sword1::MemMan::kMemoryLimit;
	struct Case {
		uint32_t last;       // size of the block that pushes the total
		bool oldestKept;     // block 0 (freed first) survives
		bool secondKept;     // block 1 survives
	};
	// The two freeable blocks hold 200 bytes. With limit - 199 the total is limit + 1, and
	// dropping block 0 brings it to limit - 99, so block 1 stays. With limit the total is limit +
	// 200; dropping one block still leaves 100 too many, so both go.
	const Case cases[] = {
		{limit - 200, true, true},  // exactly the limit
		{limit - 199, false, true}, // one byte more: the oldest goes
		{limit, false, false},      // far over: both go
	};
	for (const Case &c : cases) {
		Blocks b;
		b.mem.alloc(&b.h[0], 100, Sword1::kMemLocked);
		b.mem.alloc(&b.h[1], 100, Sword1::kMemLocked);
		b.mem.setCondition(&b.h[0], Sword1::kMemFreeable);
		b.mem.setCondition(&b.h[1], Sword1::kMemFreeable);
		b.mem.alloc(&b.h[2], c.last, Sword1::kMemLocked);
		EXPECT_EQ(b.h[0].data != nullptr, c.oldestKept) << c.last;
		EXPECT_EQ(b.h[1].data != nullptr, c.secondKept) << c.last;
		EXPECT_EQ(b.h[0].condition, c.oldestKept ? Sword1::kMemFreeable : Sword1::kMemGone);
	}
}

TEST(Sword1MemManTest, LockedBlocksAreNeverTaken) {
	Blocks b;
	b.mem.alloc(&b.h[0], 100, Sword1::kMemLocked);
	b.mem.setCondition(&b.h[0], Sword1::kMemFreeable);
	b.mem.setCondition(&b.h[0], Sword1::kMemLocked); // locked again before any trimming
	// Nothing is freeable here, so the total ends 100 bytes above the limit: the limit trims
	// freeable blocks but does not refuse an alloc.
	b.mem.alloc(&b.h[1], Sword1::MemMan::kMemoryLimit, Sword1::kMemLocked);
	EXPECT_NE(b.h[0].data, nullptr);
	EXPECT_EQ(b.mem.allocated(), Sword1::MemMan::kMemoryLimit + 100);
}

TEST(Sword1MemManTest, IllegalConditionsStop) {
	Blocks b;
	b.mem.alloc(&b.h[0], 4, Sword1::kMemLocked);
	for (uint16_t condition : {0, 3})
		EXPECT_DEATH(b.mem.setCondition(&b.h[0], condition), "program tried to set illegal memory condition");
}

} // End of anonymous namespace
