// Humongous: the index blocks of HE 7.0 and later (table sizes by class, room offsets,
// global objects) and the payload sizes of sound resources.
#include "he_fixture.h"

#include "scumm/resource.h"
#include "scumm/sound.h"
#include "support/scumm/speech.h"

namespace ScummTest {
namespace he_index_test {

using namespace ScummTestData;

// Checks what the engine takes from a Humongous index and from sound resources, using small games
// built in memory. smallHE gives two rooms and one script, and each test changes that description
// before any file is written. The index tests pass it to openWith, which writes the files, creates
// the engine and runs only readIndexFile, so no scene is entered. The sound tests use startBuilt
// instead and then ask for sizes by sound number. Malformed input is expected to end the process,
// so those checks are death tests.
class HEIndex : public HEFixture {
protected:
	static Game smallHE(int he) {
		Game game(6, he);
		addHERoom(game, 1, 320, 200);
		addHERoom(game, 2, 320, 200);
		game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		return game;
	}
	// The game's files with blocks added at the end of its index; its engine with the index read.
	Scumm::ScummEngine *openWith(const Game &game, const char *gameid, const std::string &tail = "") {
		_game.reset(new TestSupport::TempDir());
		Files files = game.files(gameid);
		// Only the index file gets the tail, byte for byte at its end, so a block given there is
		// read after the game's own blocks.
		for (auto &f : files)
			if (f.first == game.indexName(gameid))
				f.second += tail;
		writeFiles(files);
		Scumm::ScummEngine *e = create(gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->_numActors = 13;
		e->readIndexFile();
		return e;
	}
};

TEST_F(HEIndex, EachClassReadsItsOwnMaxsForm) {
	struct Case {
		const char *gameid;
		int he;
		int bitVariables; // -1: not from the block
		int verbs;        // -1: not from the block
		int globalScripts;
		// With spriteCounts the sprites, local scripts and heap size come from the block; without
		// it they must stay at 0, 60 and 0. With paletteCounts the palettes, unknown count and
		// talkies come from it, otherwise they are 0.
		bool spriteCounts, paletteCounts;
	};
	const Case cases[] = {
		{"puttzoo", 72, 1024, 77, 200, false, false},   {"pajama", 80, 1024, 77, 200, false, false},
		{"baseball", 90, -1, -1, 200, true, false},     {"freddi4", 98, -1, -1, 2048, true, false},
		{"football", 99, -1, -1, 2048, true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		Game game = smallHE(c.he);
		// The sizes differ from the values expected when a field is not read, so a field taken
		// from the wrong place shows up: 44 local scripts against 60, for example.
		game.sizes.roomVariables = 1024;
		game.sizes.verbs = 77;
		game.sizes.arrays = 33;
		game.sizes.images = 12;
		game.sizes.sprites = 300;
		game.sizes.localScripts = 44;
		game.sizes.heapKb = 2000;
		game.sizes.palettes = 5;
		game.sizes.unknownCount = 6;
		game.sizes.talkies = 7;
		game.objects[30] = GlobalObject{};
		Scumm::ScummEngine *e = openWith(game, c.gameid);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->_numRoomVariables, 1024);
		// Where the form does not supply the value, the test only requires that the block's number
		// did not get in, and pins no default.
		if (c.bitVariables != -1)
			EXPECT_EQ(e->_numBitVariables, c.bitVariables);
		else
			EXPECT_NE(e->_numBitVariables, 1024);
		if (c.verbs != -1)
			EXPECT_EQ(e->_numVerbs, c.verbs);
		else
			EXPECT_NE(e->_numVerbs, 77);
		EXPECT_EQ(e->_numArray, 33);
		EXPECT_EQ(e->_numImages, 12);
		// Counts are the highest number plus one, since entry 0 is included: object 30 gives 31,
		// rooms 1 and 2 give 3.
		EXPECT_EQ(e->_numGlobalObjects, 31);
		EXPECT_EQ(e->_numRooms, 3);
		EXPECT_EQ(e->_newNameCount, 10);
		EXPECT_EQ(e->_numGlobalScripts, c.globalScripts);
		EXPECT_EQ(e->_numSprites, c.spriteCounts ? 300 : 0);
		EXPECT_EQ(e->_numLocalScripts, c.spriteCounts ? 44 : 60);
		EXPECT_EQ(e->_HEHeapSize, c.spriteCounts ? 2000 : 0);
		EXPECT_EQ(e->_numPalettes, c.paletteCounts ? 5 : 0);
		EXPECT_EQ(e->_numUnk, c.paletteCounts ? 6 : 0);
		EXPECT_EQ(e->_numTalkies, c.paletteCounts ? 7 : 0);
		ASSERT_NE(e->_objectRooms, nullptr);
	}
}

TEST_F(HEIndex, GlobalObjectsComeInFourTables) {
	Game game = smallHE(72);
	// The values reach the top bit of their fields: class 0x80000001 needs all 32 bits, and owner
	// 0xFF below must not turn negative.
	game.objects[5] = GlobalObject{3, 2, 1, 0x80000001u, ""};
	game.objects[9] = GlobalObject{0xFF, 7, 2, 0x10u, ""};
	Scumm::ScummEngine *e = openWith(game, "puttzoo");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_objectOwners[5], 3);
	EXPECT_EQ(e->_objectStates[5], 2);
	EXPECT_EQ(e->_objectRooms[5], 1);
	EXPECT_EQ(e->_objectClasses[5], 0x80000001u);
	EXPECT_EQ(e->_objectOwners[9], 0xFF);
	EXPECT_EQ(e->_objectStates[9], 7);
	EXPECT_EQ(e->_objectRooms[9], 2);
	EXPECT_EQ(e->_objectClasses[9], 0x10u);

	// A second table whose count differs from the table sizes ends the game.
	std::string dobj = le16(3) + std::string(3 * 3 + 3 * 4, '\0');
	// The block is well formed for its own count: 2 bytes of count, then 3 objects with three
	// single bytes and one 32-bit class each, 23 bytes in all. Only the count of 3 is wrong.
	EXPECT_DEATH(openWith(game, "puttzoo", block("DOBJ", dobj)), "num == _numGlobalObjects");
}

TEST_F(HEIndex, RoomOffsetsComeFromTheDlflTableAndStayInsideTheRoomTable) {
	Game game = smallHE(72);
	struct Case {
		std::string dlfl;
		uint32 room1; // afterwards; 0xEEEE: left as it was
	};
	// 400 entries against a table for 3 rooms: the surplus must be dropped. Entry i holds 1000 +
	// i, so room 1 gets 1001.
	std::string many = le16(400);
	for (int i = 0; i < 400; i++)
		many += le32(1000 + i);
	// Entries are indexed by room from 0, so in the last case room 1 takes the second offset, 6. A
	// count of 0 writes nothing.
	const Case cases[] = {{many, 1001}, {le16(0), 0xEEEE}, {le16(2) + le32(5) + le32(6), 6}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.dlfl.size());
		Scumm::ScummEngine *e = openWith(game, "puttzoo", block("DLFL", c.dlfl));
		ASSERT_NE(e, nullptr);
		// The marker goes in after openWith has read the index, so what is checked afterwards
		// comes from the direct call alone.
		e->res.roomoffs[Scumm::rtRoom][1] = 0xEEEE;
		e->readRoomOffsets();
		EXPECT_EQ(e->res.roomoffs[Scumm::rtRoom][1], c.room1);
	}
}

TEST_F(HEIndex, SoundSizesAreThePayloadOfEachForm) {
	struct Case {
		std::string sound;
		int size;
	};
	const Case cases[] = {
		// The resource keeps what the SOUN block holds: a DIGI block, HSHD first, or a WAVE file.
		{block("SOUN", heDigital("DIGI", squareWave(1000), 11025, true)), 1000},
		{heDigital("SOUN", squareWave(300), 11025, true), 300},
		{heDigital("SOUN", squareWave(200), 11025, false), 200},
		{block("SOUN", wavPcm8(squareWave(123), 11025)), 123},
	};
	Game game = smallHE(72);
	// Sounds are numbered from 1, so case i is sound i + 1 here and in the check below.
	for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++)
		game.addResource(kSoundResource, i + 1, 1, cases[i].sound);
	Scumm::ScummEngine_v72he *e = static_cast<Scumm::ScummEngine_v72he *>(startBuilt(game, "puttzoo"));
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++)
		EXPECT_EQ(e->getSoundResourceSize(i + 1), cases[i].size) << i;

	// Numbers past the sounds are tracks of the music file; one it lacks has no size.
	e->_fileBaseName = "puttzoo";
	// The file has to exist before readHEMusicTable runs, and its name starts with the base name
	// set above. It holds track 4001 only.
	_game->writeFile("puttzoo.he4", he4File({{4001, squareWave(3000)}}, 72));
	e->_soundFrontEnd->readHEMusicTable();
	EXPECT_EQ(e->getSoundResourceSize(4001), 3000);
	EXPECT_EQ(e->getSoundResourceSize(4002), 0);
}

TEST_F(HEIndex, SoundBlocksThatLeaveTheirResourceAreRefused) {
	struct Case {
		std::string sound;
		const char *message;
	};
	std::string longSdat = heDigital("SOUN", squareWave(100), 11025);
	// The SDAT length sits in the 4 bytes just before the 100 samples. 0x10000 is the 65536 named
	// in the message, far more than the resource holds.
	longSdat.replace(longSdat.size() - 100 - 4, 4, be32(0x10000));
	std::string longHshd = heDigitalBody(squareWave(10), 11025);
	// Offset 4 is the length of the leading HSHD block. At 0x7FFFFFF0, 16 short of 2^31, stepping
	// over it leads far outside the resource, so SDAT is not found.
	longHshd.replace(4, 4, be32(0x7FFFFFF0));
	// The last case has a RIFF length that fits its 4 bytes, but the form type is "junk" where
	// WAVE belongs.
	const Case cases[] = {
		{longSdat, "the SDAT block of sound 1 claims 65536 bytes"},
		{block("SOUN", longHshd), "sound 1 has no SDAT block"},
		{block("SOUN", "RIFF" + le32(4) + "junk"), "getSoundResourceSize: Not a valid WAV file"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Game game = smallHE(72);
		game.addResource(kSoundResource, 1, 1, c.sound);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine_v72he *e = static_cast<Scumm::ScummEngine_v72he *>(startBuilt(game, "puttzoo"));
		ASSERT_NE(e, nullptr);
		withoutConsole(e);
		// The death happens in a child process, so the loop goes on to the next case.
		EXPECT_DEATH(e->getSoundResourceSize(1), c.message);
	}
}

} // End of namespace he_index_test
} // End of namespace ScummTest
