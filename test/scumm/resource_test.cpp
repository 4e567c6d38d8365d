// SCUMM resource manager: counters, locks, expiry, the sub-block searches and bad blocks.
#include "common/endian.h"
#include "scumm/resource.h"

#include "scumm_fixture.h"

#include <cstring>
#include <vector>

namespace ScummTest {
namespace {

using namespace ScummTestData;
using Scumm::makeTag;

// Builds small games on disk, opens them and works on the engine's resource manager directly.
// Resources come either from the built files, loaded when first asked for, or from store(), which
// puts chosen bytes into a temporary resource so that a search can be run over them.
class ScummResources : public ScummFixture {
protected:
	// One room and scripts 1 to 6, script i holding 10 * i bytes of 's'. Other tests count on
	// this: number 7 is the first illegal script, and the dump test expects 20 bytes in script 2.
	Scumm::ScummEngine *engine(const char *gameid = "tentacle", int version = 6, int he = 0) {
		Game game(version, he);
		game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
		for (int i = 1; i <= 6; i++)
			game.addResource(kScriptResource, i, 1, scriptBlock(std::string(10 * i, 's')));
		return openBuilt(game, gameid);
	}
	// A resource holding these bytes.
	const byte *store(Scumm::ScummEngine *e, int idx, const std::string &bytes) {
		// The manager owns the memory. The pointer stays good until the resource is nuked,
		// replaced by another store() at the same index, or dropped with its type.
		byte *p = e->res.createResource(Scumm::rtTemp, idx, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
		return p;
	}
};

TEST_F(ScummResources, CountersLocksAndSizes) {
	Scumm::ScummEngine *e = engine();
	Scumm::ResourceManager &res = e->res;
	uint32 before = res._allocatedSize;
	byte *p = res.createResource(Scumm::rtScript, 2, 100);
	// Just the 100 bytes asked for are counted, not the manager's own bytes around them.
	EXPECT_EQ(res._allocatedSize, before + 100);
	EXPECT_EQ(Scumm::ResourceManager::blockSize(p), 100u);
	// A new block starts with counter 1 and no lock.
	EXPECT_EQ(res.flags[Scumm::rtScript][2], 1);
	for (int i = 0; i < 100; i++)
		ASSERT_EQ(p[i], 0);

	res.setResourceCounter(Scumm::rtScript, 2, 5);
	res.lock(Scumm::rtScript, 2);
	EXPECT_TRUE(res.isLocked(Scumm::rtScript, 2));
	EXPECT_EQ(res.flags[Scumm::rtScript][2] & 0x7F, 5);
	res.increaseResourceCounter();
	// The flag byte holds the counter in its low seven bits and the lock in 0x80. Ageing takes the
	// counter from 5 to 6 and must leave the lock bit alone.
	EXPECT_EQ(res.flags[Scumm::rtScript][2], 0x80 | 6);
	res.unlock(Scumm::rtScript, 2);
	EXPECT_EQ(res.flags[Scumm::rtScript][2], 6);
	res.lock(Scumm::rtScript, 2);
	// Nuking works on a locked block too, and clears the lock with the counter, so the next block
	// at this number starts unlocked.
	res.nukeResource(Scumm::rtScript, 2);
	EXPECT_EQ(res.flags[Scumm::rtScript][2], 0);
	EXPECT_EQ(res._allocatedSize, before);

	// Counters 0 and 127 stay where they are.
	res.createResource(Scumm::rtScript, 3, 1);
	res.setResourceCounter(Scumm::rtScript, 3, 0);
	res.increaseResourceCounter();
	EXPECT_EQ(res.flags[Scumm::rtScript][3], 0);
	// 127 is the most that seven bits hold. One more would give 0x80, which reads as a lock with
	// counter 0.
	res.setResourceCounter(Scumm::rtScript, 3, 127);
	res.increaseResourceCounter();
	EXPECT_EQ(res.flags[Scumm::rtScript][3], 127);
}

TEST_F(ScummResources, ExpiryFreesTheLeastRecentlyUsed) {
	Scumm::ScummEngine *e = engine();
	Scumm::ResourceManager &res = e->res;
	res._maxHeapThreshold = res._minHeapThreshold = 0xFFFFFFFF; // nothing goes while they are made
	struct Held {
		int type, idx, counter;
		bool locked;
		bool expected; // still there afterwards
	};
	const Held held[] = {
		{Scumm::rtScript, 1, 0, false, true},   // never asked for since loading
		{Scumm::rtScript, 2, 1, false, true},   // asked for since the last ageing
		{Scumm::rtScript, 3, 40, true, true},   // locked
		{Scumm::rtScript, 4, 30, false, false}, // the oldest
		{Scumm::rtScript, 5, 20, false, true},
		{Scumm::rtCharset, 1, 20, false, false}, // equal to script 5: the higher type goes
		{Scumm::rtTemp, 1, 90, false, true},    // made at run time: never expired
	};
	for (const Held &h : held) {
		res.createResource(h.type, h.idx, 100000);
		// A new block has counter 1, so the wanted age has to be set after it is made.
		res.setResourceCounter(h.type, h.idx, h.counter);
		if (h.locked)
			res.lock(h.type, h.idx);
	}
	res._maxHeapThreshold = res._allocatedSize;
	// Room for 150000 bytes has to be made from blocks of 100000, so one is not enough and exactly
	// two go. Script 4 is first with counter 30; script 5 and charset 1 then tie at 20, and the
	// tie decides the second.
	res._minHeapThreshold = res._allocatedSize - 150000;
	res._expireCounter = 0xFF; // no ageing on the way in
	// The heap stands exactly at its maximum, so the one byte asked for takes it over and starts
	// the expiry.
	res.expireResources(1);
	for (const Held &h : held)
		EXPECT_EQ(res.isResourceLoaded(h.type, h.idx), h.expected) << h.type << "/" << h.idx;
}

TEST_F(ScummResources, WithinOneTypeTheLowerIndexGoesFirst) {
	Scumm::ScummEngine *e = engine();
	Scumm::ResourceManager &res = e->res;
	res._maxHeapThreshold = res._minHeapThreshold = 0xFFFFFFFF;
	for (int i : {2, 5}) {
		res.createResource(Scumm::rtScript, i, 1000);
		res.setResourceCounter(Scumm::rtScript, i, 10);
	}
	// One byte over the limit: freeing either 1000-byte block is enough, so the tie at counter 10
	// decides which one stays.
	res._maxHeapThreshold = res._minHeapThreshold = res._allocatedSize - 1;
	res._expireCounter = 0xFF;
	res.expireResources(0);
	EXPECT_FALSE(res.isResourceLoaded(Scumm::rtScript, 2));
	EXPECT_TRUE(res.isResourceLoaded(Scumm::rtScript, 5));
}

TEST_F(ScummResources, BadNumbersAreFatal) {
	// EXPECT_DEATH runs its statement in a child process, so the engine here is unchanged from one
	// check to the next.
	Scumm::ScummEngine *e = engine();
	EXPECT_DEATH(e->getResourceAddress(Scumm::rtScript, 7), "getResourceAddress Illegal Glob type Script \\(2\\) num 7");
	// 21 is the number of types itself, the first value past the last type.
	EXPECT_DEATH(e->res.lock(21, 0), "Locking Illegal Glob type NumTypes \\(21\\) num 0");
	EXPECT_DEATH(e->res.isResourceLoaded(0, 0), "isResourceLoaded Illegal Glob type 0 \\(0\\) num 0");
	EXPECT_DEATH(e->res.createResource(Scumm::rtScript, -1, 1), "allocating Illegal Glob type Script \\(2\\) num -1");
	// A string number from a script, past the table.
	EXPECT_DEATH(e->res.nukeResource(Scumm::rtScript, 7), "nukeResource Illegal Glob type Script \\(2\\) num 7");
	// The size is printed as a signed number: 0xFFFFFFFB is 4294967291, or -5 in 32 bits.
	EXPECT_DEATH(e->res.createResource(Scumm::rtScript, 1, 0xFFFFFFFB), "Out of memory while allocating -5");
	EXPECT_DEATH(e->allocResTypeData(Scumm::rtScript, 0, 8000, "script", 1), "Too many scripts \\(8000\\) in directory");
}

TEST_F(ScummResources, OldGamesKeepARunningScript) {
	_game->writeFile("00.LFL", std::string("\xCE\xF5\0\0\0\0", 6));
	Scumm::ScummEngine *e = create("maniac");
	ASSERT_NE(e, nullptr);
	e->allocResTypeData(Scumm::rtScript, 0, 10, "script", 1);
	byte *first = e->res.createResource(Scumm::rtScript, 4, 10);
	first[0] = 42;
	// The second call asks for 20 bytes but gets the block made with 10. A script that is running
	// reads from that memory, so it must neither move nor be cleared.
	EXPECT_EQ(e->res.createResource(Scumm::rtScript, 4, 20), first);
	EXPECT_EQ(first[0], 42);
}

TEST_F(ScummResources, He80StringNumbersLoseTheirArrayBits) {
	_game->writeFile("pajama.he0", "x");
	Scumm::ScummEngine *e = create("pajama");
	ASSERT_NE(e, nullptr);
	e->allocResTypeData(Scumm::rtString, 0, 10, "array", 0);
	byte *p = e->res.createResource(Scumm::rtString, 5, 4);
	// The number passed is 0x33539005. The table has 10 entries, so the lookup works only if the
	// upper bits are dropped and 5 is left.
	EXPECT_EQ(e->getResourceAddress(Scumm::rtString, 5 | 0x33539000), p);
}

TEST_F(ScummResources, HighRoomNumbersGoThroughTheRoomMap) {
	Game game(5);
	game.addRoom(1, 1, block("RMHD", le16(320) + le16(200) + le16(0)));
	game.addRoom(2, 1, block("RMHD", le16(640) + le16(200) + le16(0)));
	Scumm::ScummEngine *e = openBuilt(game, "monkey2");
	ASSERT_NE(e, nullptr);
	// Room 130 is 128 + 2, so entry 2 of the map is used and leads to room 1. Room 2 exists as
	// well, so that a lookup that merely dropped the 128 would load the wrong room and be noticed.
	e->_roomNumberMap[2] = 1;
	e->ensureResourceLoaded(Scumm::rtRoom, 130);
	EXPECT_TRUE(e->res.isResourceLoaded(Scumm::rtRoom, 1));
	EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtRoom, 2));
}

TEST_F(ScummResources, LoadingChecksTheBlockAgainstTheFile) {
	Game game(6);
	game.addRoom(1, 1, block("RMHD", ""));
	// The block claims 2147483632 bytes and has five. The claim must be checked before anything of
	// that size is read.
	game.addResource(kScriptResource, 1, 1, blockWithSize("SCRP", 0x7FFFFFF0, "short"));
	game.addResource(kScriptResource, 2, 1, block("COST", "wrong tag"));
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->getResourceAddress(Scumm::rtScript, 1), "Cannot read resource script 1: 2147483632 bytes");
	// The offsets in this message follow from the blocks built above, so adding to or resizing
	// those changes the expected text.
	EXPECT_DEATH(e->getResourceAddress(Scumm::rtScript, 2), "script 2 not in room 1 at 30\\+29 in file tentacle.001");
}

TEST_F(ScummResources, SubBlockSearchInBigHeaders) {
	Scumm::ScummEngine *e = engine();
	std::string room = block("ROOM", block("RMHD", "hd") + block("CYCL", "first") + block("CYCL", "second"));
	const byte *p = store(e, 1, room);
	// findResource gives the start of the block's header, and findResourceData the payload 8 bytes
	// further on, past the tag and the size.
	const byte *cycl = e->findResource(makeTag('C', 'Y', 'C', 'L'), p);
	ASSERT_NE(cycl, nullptr);
	EXPECT_EQ(std::string((const char *)cycl + 8, 5), "first");
	const byte *data = e->findResourceData(makeTag('C', 'Y', 'C', 'L'), p);
	EXPECT_EQ(data, cycl + 8);
	// With big headers this takes the payload pointer and looks back at the header for the size.
	EXPECT_EQ(e->getResourceDataSize(data), 5);
	EXPECT_EQ(e->findResource(makeTag('B', 'O', 'X', 'D'), p), nullptr);
	EXPECT_EQ(e->findResourceData(makeTag('B', 'O', 'X', 'D'), p), nullptr);

	// The iterator keeps its place, so the same tag asked for again gives the next block, and null
	// after the last. findResource with a pointer starts over and would give the first again.
	Scumm::ResourceIterator it(p, false);
	EXPECT_EQ(it.findNext(makeTag('C', 'Y', 'C', 'L')), cycl);
	const byte *second = it.findNext(makeTag('C', 'Y', 'C', 'L'));
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(std::string((const char *)second + 8, 6), "second");
	EXPECT_EQ(it.findNext(makeTag('C', 'Y', 'C', 'L')), nullptr);
}

TEST_F(ScummResources, SubBlockSearchInSmallHeaders) {
	_game->writeFile("000.LFL", "x");
	Scumm::ScummEngine *e = create("monkey");
	ASSERT_NE(e, nullptr);
	e->allocResTypeData(Scumm::rtTemp, 0, 10, "temp", 0);
	std::string room = smallBlock("RO", smallBlock("HD", "hd") + smallBlock("BX", "boxes") + smallBlock("RO", "x"));
	const byte *p = store(e, 1, room);
	// The caller still asks by the long tag, and the search turns it into the two-letter one in
	// the data: BOXD finds "BX". The header is 6 bytes here, so the payload starts at 6.
	const byte *boxd = Scumm::findResourceSmall(makeTag('B', 'O', 'X', 'D'), p);
	ASSERT_NE(boxd, nullptr);
	EXPECT_EQ(std::string((const char *)boxd + 6, 5), "boxes");
	EXPECT_EQ(e->findResourceData(makeTag('B', 'O', 'X', 'D'), p), boxd + 6);
	// With small headers this takes the start of the block, not its payload as with big ones.
	EXPECT_EQ(e->getResourceDataSize(boxd), 5);
	// ROOM has no short form, even though a block tagged "RO" is there.
	EXPECT_EQ(Scumm::findResourceSmall(makeTag('R', 'O', 'O', 'M'), p), nullptr);
	Scumm::ResourceIterator it(p, true);
	EXPECT_EQ(it.findNext(makeTag('B', 'O', 'X', 'D')), boxd);
}

TEST_F(ScummResources, SearchesStayInsideTheirResource) {
	Scumm::ScummEngine *e = engine();
	// The block claims far more than was read: the scan ends at the resource's end.
	std::string selfNesting = blockWithSize("ROOM", 0x7FFFFFFF, block("RMHD", "") + blockWithSize("RMHD", 0x10000000, ""));
	// The bytes are in a resource, so the search can learn their true end from the manager and
	// need not believe the 0x7FFFFFFF in the header.
	const byte *p = store(e, 1, selfNesting);
	EXPECT_EQ(e->findResource(makeTag('B', 'O', 'X', 'D'), p), nullptr);
	Scumm::ResourceIterator it(p, false);
	EXPECT_NE(it.findNext(makeTag('R', 'M', 'H', 'D')), nullptr);
	EXPECT_EQ(it.findNext(makeTag('B', 'O', 'X', 'D')), nullptr);

	// A header cut by the end of the resource.
	const byte *q = store(e, 2, blockWithSize("ROOM", 100, "RMH"));
	EXPECT_EQ(e->findResource(makeTag('R', 'M', 'H', 'D'), q), nullptr);
	Scumm::ResourceIterator cut(q, false);
	EXPECT_EQ(cut.findNext(makeTag('R', 'M', 'H', 'D')), nullptr);

	// A block of the caller's own memory is trusted to its size.
	std::string own = block("ROOM", block("RMHD", "x"));
	EXPECT_NE(e->findResource(makeTag('R', 'M', 'H', 'D'), (const byte *)own.data()), nullptr);
	// The block is 17 bytes long and its inner header takes bytes 8 to 15. A limit of 12 cuts that
	// header, so it does not count as found.
	EXPECT_EQ(Scumm::findBigBlock(makeTag('R', 'M', 'H', 'D'), (const byte *)own.data(), 12), nullptr);
}

// The block that holds a pointer, asked for blocks in turn, after blocks come and go and
// for memory of no block.
TEST_F(ScummResources, TheBlockThatHoldsAPointer) {
	Scumm::ScummEngine *e = engine();
	Scumm::ResourceManager &res = e->res;
	// Nothing expires while the blocks are asked for.
	res._maxHeapThreshold = res._minHeapThreshold = 0x7FFFFFFF;
	std::vector<const byte *> blocks;
	// The order fixes the indices used below: 0 to 5 are the scripts, 6 to 8 the temporary blocks,
	// 9 the room.
	for (int i = 1; i <= 6; i++)
		blocks.push_back(e->getResourceAddress(Scumm::rtScript, i));
	for (int i = 1; i <= 3; i++)
		blocks.push_back(store(e, i, std::string((size_t)(7 * i), 't')));
	blocks.push_back(e->getResourceAddress(Scumm::rtRoom, 1));
	struct Case {
		const char *what;
		int at; // from the payload; negative from its end, -1 the last spare byte
	};
	const Case cases[] = {{"the first byte", 0}, {"the second byte", 1}, {"the last byte", -3}, {"the spare bytes", -1}};
	// Asks for one block through several pointers into it. An ASSERT in here leaves just this
	// lambda, and the test goes on with its next step.
	auto expectFound = [&](const byte *b, const char *when) {
		SCOPED_TRACE(when);
		const uint32 size = Scumm::ResourceManager::blockSize(b);
		for (const Case &c : cases) {
			// Two spare bytes follow the payload, and negative positions count back from their
			// end. For a 10-byte block, -3 is byte 9, the last of the payload, and -1 is byte 11,
			// the last spare one.
			const byte *p = c.at >= 0 ? b + c.at : b + size + 2 + c.at;
			if (p >= b + size + 2)
				continue;
			const byte *start = nullptr;
			uint32 got = 0;
			ASSERT_TRUE(res.findBlock(p, start, got)) << c.what;
			EXPECT_EQ(start, b) << c.what;
			EXPECT_EQ(got, size) << c.what;
			// A pointer to a spare byte still belongs to the block, but the limit for searches is
			// the end of the payload.
			EXPECT_EQ(Scumm::searchLimit(p), b + size) << c.what;
		}
	};
	// Each block after each other one, backwards and forwards.
	for (int pass = 0; pass < 2; pass++)
		for (size_t i = 0; i < blocks.size(); i++)
			expectFound(blocks[pass ? blocks.size() - 1 - i : i], "in turn");

	// A freed block is no longer found; a new one at its number is, and the others stay.
	res.nukeResource(Scumm::rtScript, 3);
	const byte *start = nullptr;
	uint32 size = 0;
	const byte *again = e->getResourceAddress(Scumm::rtScript, 3);
	expectFound(again, "reloaded");
	res.nukeResource(Scumm::rtTemp, 2);
	const byte *grown = store(e, 2, std::string(500, 'g'));
	expectFound(grown, "made again larger");
	expectFound(blocks[0], "an older block");
	expectFound(blocks[6], "the first temporary block");

	// Memory of the caller's own lies in no block.
	const std::string own(64, 'o');
	EXPECT_FALSE(res.findBlock((const byte *)own.data() + 10, start, size));
	// Null means that no limit is known, and the searches then go by the size in the block's own
	// header.
	EXPECT_EQ(Scumm::searchLimit((const byte *)own.data()), nullptr);

	// A type registered again forgets its blocks.
	e->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", 0);
	const byte *fresh = store(e, 1, std::string(3, 'f'));
	expectFound(fresh, "after the type was registered again");
	expectFound(again, "a script after the temporary blocks went");

	// A slot emptied behind the manager's back, just after its block was found: the block is
	// no longer found, and the others still are.
	byte *held = res.address[Scumm::rtTemp][1];
	expectFound(fresh, "just before its slot is emptied");
	res.address[Scumm::rtTemp][1] = nullptr;
	EXPECT_FALSE(res.findBlock(fresh + 1, start, size));
	expectFound(again, "a script after a slot was emptied");
	// Put back so that the block has its owner again and can be freed with the rest.
	res.address[Scumm::rtTemp][1] = held;
}

TEST_F(ScummResources, IllegalBlockLengthsAreFatal) {
	Scumm::ScummEngine *e = engine();
	// A scan steps from block to block by their lengths, so a length of 0 would keep it on the
	// same block for good.
	const byte *p = store(e, 1, block("ROOM", blockWithSize("RMHD", 0, "")));
	EXPECT_DEATH(e->findResource(makeTag('B', 'O', 'X', 'D'), p), "\\(BOXD\\) Not found in 0... illegal block len 0");
	// Read as a signed number, 0x80000000 is -2147483648, which would step the scan backwards.
	const byte *q = store(e, 2, block("ROOM", blockWithSize("RMHD", 0x80000000, "")));
	EXPECT_DEATH(e->findResource(makeTag('B', 'O', 'X', 'D'), q), "illegal block len -2147483648");
	// The iterator stops instead.
	Scumm::ResourceIterator it(q, false);
	EXPECT_EQ(it.findNext(makeTag('B', 'O', 'X', 'D')), nullptr);
}

TEST_F(ScummResources, LaterHeSearchesGoOnFromTheLastFind) {
	_game->writeFile("activity.he0", "x");
	Scumm::ScummEngine *e = create("activity");
	ASSERT_NE(e, nullptr);
	e->allocResTypeData(Scumm::rtTemp, 0, 10, "temp", 0);
	const byte *p = store(e, 1, block("WRAP", block("OFFS", "o") + block("AWIZ", "1") + block("AWIZ", "2")));
	const byte *first = e->findResource(makeTag('A', 'W', 'I', 'Z'), p);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first[8], '1');
	// A null pointer means going on after the last find. That place is kept in the engine between
	// calls, so another search put between these lines would change what they return.
	const byte *next = e->findResource(makeTag('A', 'W', 'I', 'Z'), nullptr);
	ASSERT_NE(next, nullptr);
	EXPECT_EQ(next[8], '2');
	EXPECT_EQ(e->findResource(makeTag('A', 'W', 'I', 'Z'), nullptr), nullptr);
}

TEST_F(ScummResources, TagsAndTypeNames) {
	EXPECT_STREQ(Scumm::tagToString(makeTag('R', 'O', 'O', 'M')), "ROOM");
	// A damaged file's control bytes never reach a message as they are.
	EXPECT_STREQ(Scumm::tagToString(0x1B5B32FF), "?[2?");
	EXPECT_STREQ(Scumm::nameOfResType(Scumm::rtRoomScripts), "RoomScripts");
	// A number that is no type gives its own digits as the name, so messages about bad types can
	// still be put together.
	EXPECT_STREQ(Scumm::nameOfResType(99), "99");
}

TEST_F(ScummResources, CharsetColoursComeFromTheCharset) {
	Game game(6);
	game.addRoom(1, 1, block("RMHD", ""));
	std::string colours;
	for (int i = 1; i <= 15; i++)
		colours += u8(i * 10);
	// Six other bytes come before the colours in the payload, so colour i is its byte 5 + i, and
	// it goes to entry i. The values run from 10 to 150 and fit a byte.
	game.addResource(kCharsetResource, 2, 1, block("CHAR", std::string(6, 'c') + colours));
	// Five bytes of payload end before the first colour would start.
	game.addResource(kCharsetResource, 3, 1, block("CHAR", "short"));
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	e->loadCharset(2);
	for (int i = 1; i <= 15; i++)
		EXPECT_EQ(e->_charsetData[2][i], i * 10);
	e->loadCharset(3); // too short: what is there, then zeros
	EXPECT_EQ(e->_charsetData[3][15], 0);
	EXPECT_DEATH(e->loadCharset(9), "Value 9 is out of bounds \\(1,8\\) \\(Loading illegal charset 9\\)");
	EXPECT_DEATH(e->loadCharset(40), "Loading illegal charset 40");
	EXPECT_DEATH(e->nukeCharset(0), "Nuking illegal charset 0");
}

TEST_F(ScummResources, DumpedScriptsGoToTheDumpFolder) {
	Scumm::ScummEngine *e = engine();
	auto work = inDumpFolder([&] {
		// Set before script 2 is first asked for, since that request loads the script and writes
		// the dump. The dump holds the whole block with its header, not just the 20 bytes.
		e->_dumpScripts = true;
		e->getResourceAddress(Scumm::rtScript, 2);
	});
	EXPECT_EQ(work->readFile("dumps/script-2.dmp"), scriptBlock(std::string(20, 's')));
}

} // End of anonymous namespace
} // End of namespace ScummTest
