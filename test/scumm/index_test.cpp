// SCUMM index files of versions 5 to 8 and HE: table sizes, directories, objects, bad blocks.
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v7.h"

#include "scumm_fixture.h"

#include <functional>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// A room with a header, and a script in it.
void addRoomAndScript(Game &game, int room, int disk, int script) {
	// The numbers given also set the directory lengths, since a directory runs up to its highest
	// number: script 7 makes eight entries, 0 to 7, and those never added are marked absent.
	game.addRoom(room, disk, block("RMHD", le16(320) + le16(200) + le16(0)));
	game.addResource(kScriptResource, script, room, scriptBlock(std::string("\x01\x02\x03", 3)));
}

class ScummIndex : public ScummFixture {
protected:
	// The game's disks and this index in a fresh folder; the index read as start-up reads it,
	// which the death test that calls this expects to end the program.
	void readIndexOf(const Game &game, const char *gameid, const std::string &index) {
		// The index is passed apart from the game, so a test can alter its bytes while the disks
		// stay whole. The files must be written before create(), and the actor count is set before
		// the direct read.
		_game.reset(new TestSupport::TempDir());
		_game->writeFile(game.indexName(gameid), index);
		for (int d : game.disks())
			_game->writeFile(game.diskName(gameid, d), game.disk(d));
		Scumm::ScummEngine *e = create(gameid);
		e->_numActors = 13;
		e->readIndexFile();
	}
};

TEST_F(ScummIndex, Version5CountsComeFromTheDirectories) {
	Game game(5);
	addRoomAndScript(game, 1, 1, 3);
	addRoomAndScript(game, 2, 2, 7);
	// Object 999 is the only one given, so the table must run to 1000 entries. Its class mask sets
	// the highest and the lowest of 32 bits, which a narrower field would not keep.
	game.objects[999] = GlobalObject{5, 3, 0, 0x80000001u, ""};
	game.sizes.variables = 900;
	game.sizes.bitVariables = 4000;
	game.sizes.localObjects = 180;
	game.sizes.inventory = 70;
	game.roomNames[1] = "beach";
	Scumm::ScummEngine *e = openBuilt(game, "monkey2", 0x69);
	ASSERT_NE(e, nullptr);

	EXPECT_EQ(e->_numVariables, 900);
	EXPECT_EQ(e->_numBitVariables, 4000);
	EXPECT_EQ(e->_numLocalObjects, 180);
	EXPECT_EQ(e->_numInventory, 70);
	EXPECT_EQ(e->_numCharsets, 9);
	EXPECT_EQ(e->_numArray, 50);
	EXPECT_EQ(e->_numVerbs, 100);
	EXPECT_EQ(e->_newNameCount, 150);
	EXPECT_EQ(e->_numFlObject, 50);
	EXPECT_EQ(e->_numGlobalScripts, 200);
	EXPECT_EQ(e->_shadowPaletteSize, 256);
	// MAXS has no field for these: the directories and DOBJ tell them.
	EXPECT_EQ(e->_numRooms, 3);
	EXPECT_EQ(e->_numScripts, 8);
	EXPECT_EQ(e->_numGlobalObjects, 1000);
	EXPECT_EQ(e->_objectOwners[999], 5);
	EXPECT_EQ(e->_objectStates[999], 3);
	EXPECT_EQ(e->_objectClasses[999], 0x80000001u);

	EXPECT_EQ(e->res.num[Scumm::rtScript], 8);
	EXPECT_EQ(e->res.roomno[Scumm::rtScript][7], 2);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtScript][7], game.resourceOffset(kScriptResource, 7));
	EXPECT_EQ(e->res.roomoffs[Scumm::rtScript][0], 0xFFFFFFFFu);
	EXPECT_EQ(e->res.roomno[Scumm::rtRoom][2], 2);
	EXPECT_EQ(e->res.tags[Scumm::rtCostume], Scumm::makeTag('C', 'O', 'S', 'T'));
	EXPECT_EQ(e->res.mode[Scumm::rtSound], Scumm::kSoundResTypeMode);
	EXPECT_EQ(e->_dataFileKey, 0x69);
	EXPECT_EQ(e->_lastLoadedRoom, -1);
}

TEST_F(ScummIndex, Version6TablesAndObjects) {
	Game game(6);
	addRoomAndScript(game, 1, 1, 2);
	game.sizes.arrays = 77;
	game.sizes.verbs = 123;
	game.sizes.flObjects = 33;
	game.objects[20] = GlobalObject{2, 15, 0, 4, ""};
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_numArray, 77);
	EXPECT_EQ(e->_numVerbs, 123);
	EXPECT_EQ(e->_numFlObject, 33);
	EXPECT_EQ(e->_newNameCount, 50);
	EXPECT_EQ(e->_numGlobalObjects, 21);
	EXPECT_EQ(e->_objectOwners[20], 2);
	EXPECT_EQ(e->_objectStates[20], 15);
	EXPECT_EQ(e->_objectRooms, nullptr);
	// The string, verb and actor name tables take their lengths from the array, verb and actor
	// counts, so 77, 123 and 13 must reappear here.
	EXPECT_EQ(e->res.num[Scumm::rtString], 77);
	EXPECT_EQ(e->res.num[Scumm::rtVerb], 123);
	EXPECT_EQ(e->res.num[Scumm::rtActorName], 13);
}

TEST_F(ScummIndex, Version7GlobalScriptsByRelease) {
	// The plain release must run first: the demo round sets target_md5 and the detection tables,
	// and nothing in the loop puts them back.
	for (bool demo : {false, true}) {
		Game game(7);
		addRoomAndScript(game, 1, 1, 2);
		game.objects[4] = GlobalObject{0, 6, 9, 0x10, ""};
		game.audioNames = {"MUSIC1", "MUSIC2"};
		_game.reset(new TestSupport::TempDir());
		if (demo) {
			set("target_md5", "ftdemo");
			static const Scumm::ScummGameEntry demoRows[] = {
				{"ftdemo", "Full Throttle (PC Demo)", Scumm::GID_FT, 7, 0, 0, 0x2000e, Common::kPlatformPC},
				{nullptr, nullptr, 0, 0, 0, 0, 0, -1}};
			// Rows and tables are static because setDetectionTables() receives an address, and
			// both must outlive this block when openBuilt() creates the engine below.
			static Scumm::DetectionTables tables = Scumm::builtinDetectionTables();
			tables.md5Variants = demoRows;
			Scumm::setDetectionTables(&tables);
		}
		Scumm::ScummEngine *e = openBuilt(game, "ft");
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_numGlobalScripts, demo ? 300 : 2000);
		EXPECT_EQ(e->_shadowPaletteSize, 2048);
		// The object was given owner 0, yet version 7 must report 0xFF; its state, room and
		// classes come through as given.
		EXPECT_EQ(e->_objectOwners[4], 0xFF);
		EXPECT_EQ(e->_objectStates[4], 6);
		EXPECT_EQ(e->_objectRooms[4], 9);
		EXPECT_EQ(e->_objectClasses[4], 0x10u);
	}
}

TEST_F(ScummIndex, Version8NamesAreFoundAfterTheSort) {
	Game game(8);
	addRoomAndScript(game, 1, 1, 2);
	// The ids do not follow the alphabet, so sorting by name moves the entries: apple, object 2,
	// must end in slot 1. A lookup has to return the id stored with the name, since the slot no
	// longer matches it.
	game.objects[1] = GlobalObject{0, 1, 1, 0, "zebra"};
	game.objects[2] = GlobalObject{0, 2, 1, 0, "apple"};
	game.objects[3] = GlobalObject{0, 3, 2, 7, "mango"};
	game.sizes.variables = 1500;
	Scumm::ScummEngine_v8 *e = static_cast<Scumm::ScummEngine_v8 *>(openBuilt(game, "comi"));
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_numVariables, 1500);
	EXPECT_EQ(e->_numGlobalObjects, 4);
	EXPECT_EQ(e->objectIdByName("zebra"), 1);
	EXPECT_EQ(e->objectIdByName("apple"), 2);
	EXPECT_EQ(e->objectIdByName("mango"), 3);
	EXPECT_EQ(e->objectIdByName("pear"), -1);
	EXPECT_STREQ(e->_objectIDMap[1].name, "apple");
	EXPECT_EQ(e->_objectRooms[3], 2);
	EXPECT_EQ(e->_objectClasses[3], 7u);
}

TEST_F(ScummIndex, HeRoomDirectoryFillsBothTables) {
	Game game(6, 70);
	addRoomAndScript(game, 1, 1, 2);
	addRoomAndScript(game, 2, 1, 3);
	game.sizes.roomVariables = 0;
	Scumm::ScummEngine *e = openBuilt(game, "activity");
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->_heRoomOffsets, nullptr);
	EXPECT_EQ(e->_heRoomOffsets[2], 8u);
	// The size recorded for the script covers its whole block, not just the three bytes inside.
	EXPECT_EQ(e->res.globsize[Scumm::rtScript][3], (uint32)scriptBlock("\x01\x02\x03").size());
	EXPECT_EQ(e->_heDiskTableSize, 3u);
	EXPECT_EQ(e->_heDiskTable[2], 1);
	// Two bytes of count and four for each of the entries 0 to 2, 14 in all.
	EXPECT_EQ(e->_heRoomFileTableSize, 2u + 3 * 4);
	ASSERT_NE(e->_objectRooms, nullptr);
	EXPECT_EQ(e->_shadowPaletteSize, 256);
}

TEST_F(ScummIndex, SkippedBlocksLeaveTheNextOneIntact) {
	Game game(6);
	addRoomAndScript(game, 1, 1, 2);
	// The extra blocks lead the index, so MAXS comes after them. Their contents have 7, 17 and 0
	// bytes; a skip that is off by one byte would misread the next tag and never reach the 800
	// variables expected below.
	game.extraIndexBlocks = {block("SVER", "version"), block("INIB", std::string(17, 'i')), block("LECF", "")};
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_numVariables, 800);
}

TEST_F(ScummIndex, BitVariablesFitTheirCount) {
	Game game(6);
	addRoomAndScript(game, 1, 1, 2);
	game.sizes.bitVariables = 9; // two bytes, not one
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	// The last variable, number 8, lies in byte (9 - 1) / 8 = 1. Dividing 9 by 8 without rounding
	// up would give one byte, and this write would pass the end.
	e->_bitVars[(e->_numBitVariables - 1) / 8] |= 1;
	EXPECT_EQ(e->_bitVars[1], 1);
}

TEST_F(ScummIndex, RestartReadsTheIndexAgain) {
	Game game(6);
	addRoomAndScript(game, 1, 1, 2);
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	// The script is loaded here so that there is something to drop. After the second read it must
	// be gone, and that is checked before the next getResourceAddress(), which loads it again on
	// demand.
	e->getResourceAddress(Scumm::rtScript, 2);
	e->allocateArrays();
	e->readIndexFile();
	EXPECT_EQ(e->res.num[Scumm::rtScript], 3);
	EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtScript, 2));
	EXPECT_NE(e->getResourceAddress(Scumm::rtScript, 2), nullptr);
}

TEST_F(ScummIndex, BadIndexesGiveTheirMessages) {
	struct Case {
		const char *what;
		std::function<void(Game &)> damage;
		const char *message;
	};
	// A tag reads as a big-endian number, printed without leading zeros: the bytes 01 02 1B 5B
	// give 1021B5B. Sizes include the eight-byte header, so a claim of 4 is impossible, while MAXS
	// at 12 has room for two 16-bit fields and fails on the third.
	const std::vector<Case> cases = {
		{"unknown tag", [](Game &g) { g.extraIndexBlocks = {block("ZZZZ", "")}; },
		 "Bad ID 5A5A5A5A\\('ZZZZ'\\) found in index file directory!"},
		// A tag of control bytes is named by its number only: the terminal gets none of them.
		{"unprintable tag", [](Game &g) { g.extraIndexBlocks = {block(std::string("\x01\x02\x1B[", 4), "")}; },
		 "Bad ID 1021B5B found in index file directory!"},
		{"unprintable block below its header", [](Game &g) { g.extraIndexBlocks = {blockWithSize(std::string("\x1B[2J", 4), 4, "")}; },
		 "Index block '0x1B5B324A' at offset 0 claims 4 bytes"},
		{"block below its header", [](Game &g) { g.extraIndexBlocks = {blockWithSize("SVER", 4, "")}; },
		 "Index block 'SVER' at offset 0 claims 4 bytes"},
		{"MAXS cut short", [](Game &g) { g.extraIndexBlocks = {blockWithSize("MAXS", 12, le16(1) + le16(2))}; },
		 "Index block 'MAXS' at offset 0: its contents pass its 12 bytes"},
	};
	for (const Case &c : cases) {
		Game game(6);
		addRoomAndScript(game, 1, 1, 2);
		c.damage(game);
		_game.reset(new TestSupport::TempDir());
		EXPECT_DEATH(openBuilt(game, "tentacle"), c.message) << c.what;
	}
}

TEST_F(ScummIndex, CountsMustFitTheirBlocks) {
	struct Case {
		int version, he;
		const char *gameid;
		std::string block;
		const char *message;
	};
	// DLFL with a count of 2 and one 32-bit offset is 8 + 2 + 4 = 14 bytes, one offset short. DIRS
	// and DOBJ are long enough for their counts and fail because the game's own counts differ:
	// script 2 makes three scripts, not 5, and no objects were given.
	const Case cases[] = {
		{7, 0, "ft", block("ANAM", le16(3) + std::string(18, 'n')), "Index block 'ANAM' of 28 bytes cannot hold 3 names"},
		{6, 70, "activity", block("DISK", le16(5) + "ab"), "Index block 'DISK' of 12 bytes cannot hold 5 disks"},
		{6, 70, "activity", block("DLFL", le16(2) + le32(0)), "Index block 'DLFL' of 14 bytes cannot hold 2 offsets"},
		{6, 70, "activity", block("DLFL", ""), "Index block 'DLFL' of 8 bytes holds no count"},
		{6, 0, "tentacle", block("DIRS", le16(5) + std::string(25, '\0')), "Invalid number of scripts \\(5\\) in directory"},
		{6, 0, "tentacle", block("DOBJ", le16(9) + std::string(9, '\0') + std::string(36, '\0')),
		 "The index's object table holds 9 objects, the game 0"},
	};
	for (const Case &c : cases) {
		Game game(c.version, c.he);
		addRoomAndScript(game, 1, 1, 2);
		game.extraIndexBlocks = {c.block};
		game.writeRoomNames = false;
		// The damaged block goes last, behind the tables it is checked against.
		std::string index = game.index();
		// index() puts the extra block first, so cutting its length off the front and appending it
		// moves it to the end without leaving a second copy.
		index = index.substr(c.block.size()) + c.block;
		EXPECT_DEATH(readIndexOf(game, c.gameid, index), c.message);
	}
}

TEST_F(ScummIndex, Version5BlocksBelowTheirCountAreFatal) {
	Game game(5);
	addRoomAndScript(game, 1, 1, 2);
	// Version 5 takes its counts from the directories, so a DSCR of header alone, 8 bytes, has no
	// count to give and must stop the read.
	game.extraIndexBlocks = {block("DSCR", "")};
	_game.reset(new TestSupport::TempDir());
	EXPECT_DEATH(openBuilt(game, "monkey2"), "Index block 'DSCR' at offset 0 claims 8 bytes");
}

TEST_F(ScummIndex, Version5SizesThatWrapPastFourGigabytesAreFatal) {
	// The second block's end, 9 + 0xFFFFFFF7, wraps to 0: the scan must not go back.
	Game game(5);
	addRoomAndScript(game, 1, 1, 2);
	// The first block is valid and 9 bytes long, eight of header and one of contents. It puts the
	// second at offset 9, the start from which 0xFFFFFFF7 reaches exactly 2^32.
	game.extraIndexBlocks = {block("RNAM", std::string(1, '\0')), blockWithSize("RNAM", 0xFFFFFFF7u, "")};
	_game.reset(new TestSupport::TempDir());
	EXPECT_DEATH(openBuilt(game, "monkey2"), "Index block 'RNAM' of 4294967287 bytes passes the end");
}

// The index of the game with a MAXS field (its byte offset in the block's payload) replaced.
std::string withMaxsField(const Game &game, size_t at, const std::string &value) {
	// The payload starts 8 bytes after the tag, so version 8's global object field, at 136, is
	// written 144 bytes from it. The value replaces as many bytes as it holds, which keeps block
	// sizes and later offsets unchanged. An index with no MAXS comes back as it was.
	std::string index = game.index();
	const size_t maxs = index.find("MAXS");
	if (maxs == std::string::npos)
		return index;
	index.replace(maxs + 8 + at, value.size(), value);
	return index;
}

TEST_F(ScummIndex, CountsTheFileCannotHoldAreRefusedBeforeTheirTablesAreMade) {
	struct Case {
		const char *what;
		int version, he;
		const char *gameid;
		size_t at;
		std::string value;
		const char *message;
	};
	// Version 8's fields are 32 bits after 100 bytes of texts; version 6's 16 bits from the start.
	const Case cases[] = {
	    {"version 8, 2^31 - 1 global objects", 8, 0, "comi", 100 + 4 * 9, le32(0x7FFFFFFF),
	     "The index asks for 2147483647 global objects; .* of [0-9]+ bytes cannot hold them"},
	    {"version 8, 2^24 - 1 global objects", 8, 0, "comi", 100 + 4 * 9, le32(0xFFFFFF),
	     "The index asks for 16777215 global objects"},
	    {"version 8, a negative variable count", 8, 0, "comi", 100, le32(0x80000000u),
	     "The index asks for -2147483648 variables"},
	    {"version 8, 2^20 verbs", 8, 0, "comi", 100 + 4 * 16, le32(1u << 20), "The index asks for 1048576 verbs"},
	    {"version 8, more rooms than the file has bytes", 8, 0, "comi", 100 + 4 * 7, le32(60000),
	     "The index asks for 60000 rooms"},
	    {"version 6, more global objects than the file has bytes", 6, 0, "tentacle", 2 * 14, le16(65535),
	     "The index asks for 65535 global objects"},
	    {"HE 7.2, more scripts than the file has bytes", 6, 72, "puttzoo", 2 * 10, le16(65535),
	     "The index asks for 65535 scripts"},
	};
	// A table made before the count is checked would be a large allocation: the sanitizer of the
	// test's child refuses any above 64 MB, and the child would die with its report instead.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The threadsafe style starts the child as a new run of the program, so it reads ASAN_OPTIONS
	// at its own start and takes the limit, while this process keeps the options it began with.
	// The old text stays in front, and is put back after the loop.
	const std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
	setenv("ASAN_OPTIONS", (asan + ":max_allocation_size_mb=64:allocator_may_return_null=0").c_str(), 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Game game(c.version, c.he);
		addRoomAndScript(game, 1, 1, 2);
		if (c.version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		EXPECT_DEATH(readIndexOf(game, c.gameid, withMaxsField(game, c.at, c.value)), c.message);
	}
	setenv("ASAN_OPTIONS", asan.c_str(), 1);
}

} // End of anonymous namespace
} // End of namespace ScummTest
