// SCUMM room files: every naming scheme, keys and bundles; opening rooms; the room change.
#include "scumm/actor.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace {

using namespace ScummTestData;

// Builds small games in a temporary folder, creates an engine on them and checks that resources
// come back byte for byte and that the right data file is opened for a room. twoRoomGame lays out
// the content several tests share and expectEveryResource holds the matching expectations, so the
// two must change together. Asking for a resource's address loads it on demand through its room's
// file. openRoom keeps its state in _fileHandle, _fileOffset and res.roomoffs, and closeRoom drops
// the room and its offsets, so tests that swap a disk file call it before opening again.
std::string roomHeader(int width, int height) {
	return block("RMHD", le16(width) + le16(height) + le16(0));
}

// Rooms 1 and 2 on disks 1 and 2 (HE 7.0: both on 1), scripts 3 and 5 and a sound in them.
Game twoRoomGame(int version, int he = 0) {
	Game game(version, he);
	const int disk2 = (he >= 70 && he < 98) ? 1 : 2;
	game.addRoom(1, 1, roomHeader(640, 200));
	game.addRoom(2, disk2, roomHeader(320, 144) + block("BOXD", "boxes"));
	game.addResource(kScriptResource, 3, 1, scriptBlock("first script"));
	game.addResource(kScriptResource, 5, 2, scriptBlock("second script, longer"));
	game.addResource(kCostumeResource, 1, 2, block(version >= 7 || he ? "AKOS" : "COST", "costume"));
	return game;
}

// The address is asked for first because that call loads the resource; the size is read
// afterwards. The explicit length keeps zero bytes inside the data, and a missing resource gives a
// readable mismatch instead of a null read.
std::string resourceBytes(Scumm::ScummEngine *e, int type, int idx) {
	const byte *p = e->getResourceAddress(type, idx);
	if (!p)
		return "<absent>";
	return std::string((const char *)p, e->getResourceSize(type, idx));
}

// The expected bytes include the block headers, as the engine keeps them with the data. Script 4
// was never added, though 3 and 5 exist, so a gap in the numbering must give no address.
void expectEveryResource(Scumm::ScummEngine *e, const Game &game) {
	EXPECT_EQ(resourceBytes(e, Scumm::rtRoom, 1), block("ROOM", roomHeader(640, 200)));
	EXPECT_EQ(resourceBytes(e, Scumm::rtRoom, 2), block("ROOM", roomHeader(320, 144) + block("BOXD", "boxes")));
	EXPECT_EQ(resourceBytes(e, Scumm::rtScript, 3), scriptBlock("first script"));
	EXPECT_EQ(resourceBytes(e, Scumm::rtScript, 5), scriptBlock("second script, longer"));
	EXPECT_EQ(resourceBytes(e, Scumm::rtCostume, 1), block(game.version() >= 7 || game.heVersion() ? "AKOS" : "COST", "costume"));
	EXPECT_EQ(resourceBytes(e, Scumm::rtScript, 4), "<absent>");
}

class ScummRooms : public ScummFixture {};

TEST_F(ScummRooms, EveryVersionLoadsItsResourcesByteForByte) {
	struct Case {
		int version, he;
		const char *gameid;
		uint8_t key;
		std::vector<std::pair<std::string, std::string>> renames; // built name -> released name
	};
	// samnmax renames only its disk 2 file, so one game can mix two naming schemes and the name
	// has to be settled per file.
	const Case cases[] = {
		{5, 0, "monkey2", 0x69, {}},
		{5, 0, "atlantis", 0, {{"atlantis.000", "fate.000"}, {"atlantis.001", "fate.001"}, {"atlantis.002", "fate.002"}}},
		{6, 0, "tentacle", 0x3C, {}},
		{6, 0, "samnmax", 0x69, {{"samnmax.002", "samnmax.sm2"}}},
		{7, 0, "ft", 0, {}},
		{7, 0, "dig", 0, {{"dig.la2", "dig.002"}}},
		{8, 0, "comi", 0, {}},
		{6, 61, "puttmoon", 0x69, {}},
		{6, 70, "activity", 0x69, {}},
		{6, 71, "freddi", 0, {{"freddi.he0", "Freddi Fish (0)"}, {"freddi.he1", "Freddi Fish (1)"}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		// A new folder for each case keeps the files of one game from being found by the next.
		_game.reset(new TestSupport::TempDir());
		Game game = twoRoomGame(c.version, c.he);
		for (auto f : game.files(c.gameid, c.key)) {
			for (const auto &r : c.renames)
				if (f.first == r.first)
					f.first = r.second;
			_game->writeFile(f.first, f.second);
		}
		Scumm::ScummEngine *e = create(c.gameid);
		ASSERT_NE(e, nullptr);
		// These are set by hand because the index is read straight after create().
		e->VAR_CURRENTDISK = 42;
		e->_numActors = 13;
		e->readIndexFile();
		expectEveryResource(e, game);
		// The key was passed only to files(), never to the engine, so a match shows that the
		// engine arrived at it without the test's help.
		EXPECT_EQ(e->_dataFileKey, c.key);
	}
}

TEST_F(ScummRooms, ABundleHoldsEveryFile) {
	Game game = twoRoomGame(5);
	Files members = game.files("atlantis", 0x69);
	_game->writeFile("Fate of Atlantis Data", bundle(members));
	set("platform", "macintosh");
	Scumm::ScummEngine *e = create("atlantis");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->_containerFile, "Fate of Atlantis Data");
	// The bundle itself goes by a substitute name, hence an index here, while its members keep the
	// atlantis names, hence the -1 below.
	EXPECT_EQ(e->_substResFileNameIndex, 0);
	e->_numActors = 13;
	e->readIndexFile();
	expectEveryResource(e, game);
	EXPECT_EQ(e->_substResFileNameIndexBundle, -1);
}

TEST_F(ScummRooms, ABundleOfSubstituteNames) {
	Game game = twoRoomGame(5);
	Files members;
	// substr(8) drops the eight letters of "atlantis", so atlantis.001 becomes fate.001.
	for (auto f : game.files("atlantis", 0))
		members.push_back(std::make_pair("fate" + f.first.substr(8), f.second));
	_game->writeFile("Fate of Atlantis Data", bundle(members));
	set("platform", "macintosh");
	Scumm::ScummEngine *e = create("atlantis");
	ASSERT_NE(e, nullptr);
	e->_numActors = 13;
	e->readIndexFile();
	expectEveryResource(e, game);
	EXPECT_EQ(e->_substResFileNameIndexBundle, 10);
}

TEST_F(ScummRooms, ARoomOfItsOwnFile) {
	Game game(6);
	game.addSeparateRoom(1, roomHeader(320, 200));
	game.addRoom(2, 1, roomHeader(320, 144));
	Scumm::ScummEngine *e = openBuilt(game, "tentacle", 0x69);
	ASSERT_NE(e, nullptr);
	// All ones marks a room with a file of its own; room 2 still loads from its disk file.
	EXPECT_EQ(e->res.roomoffs[Scumm::rtRoom][1], 0xFFFFFFFFu);
	EXPECT_EQ(resourceBytes(e, Scumm::rtRoom, 1), block("ROOM", roomHeader(320, 200)));
	EXPECT_EQ(resourceBytes(e, Scumm::rtRoom, 2), block("ROOM", roomHeader(320, 144)));
}

TEST_F(ScummRooms, OpeningTheOpenRoomDoesNothing) {
	Game game = twoRoomGame(6);
	// Room 3 shares disk 1 with room 1, so opening either one reads the offsets of both.
	game.addRoom(3, 1, roomHeader(320, 200));
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	e->openRoom(1);
	EXPECT_TRUE(e->_fileHandle->isOpen());
	EXPECT_NE(e->res.roomoffs[Scumm::rtRoom][3], 0u); // read with room 1's table
	// Room 3 lies in the open file: only the offset moves, even with the file closed behind.
	e->_fileHandle->close();
	// The closed handle is the probe: had openRoom opened the file again, isOpen would be true.
	e->openRoom(3);
	EXPECT_FALSE(e->_fileHandle->isOpen());
	EXPECT_EQ(e->_fileOffset, e->res.roomoffs[Scumm::rtRoom][3]);
	e->openRoom(3);
	EXPECT_FALSE(e->_fileHandle->isOpen());
	// closeRoom forgets the room, so the next open reads the file again.
	e->_lastLoadedRoom = 3;
	// The handle was closed above, so it is opened by hand to give closeRoom an open file to
	// close.
	e->_fileHandle->open(_game->file("tentacle.001").c_str());
	e->closeRoom();
	EXPECT_EQ(e->_lastLoadedRoom, -1);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtRoom][3], 0u);
	e->openRoom(3);
	EXPECT_TRUE(e->_fileHandle->isOpen());
}

TEST_F(ScummRooms, OffsetTablesNamingUnknownRoomsAreIgnored) {
	Game game = twoRoomGame(6);
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	// Disk 1 lists room 200 of a game with 3 rooms, and room 1.
	std::string table = u8(2) + u8(200) + le32(77) + u8(1) + le32(24);
	std::string disk = block("LECF", block("LOFF", table));
	_game->writeFile("tentacle.001", disk);
	e->closeRoom();
	e->openRoom(1);
	// An entry is a room byte and a 32-bit offset. The five bytes for room 200 must be stepped
	// over without storing 77, which would land outside the room table, and the next entry then
	// gives room 1 its 24.
	EXPECT_EQ(e->_fileOffset, 24u);
}

TEST_F(ScummRooms, AnOffsetOf8IsNoRoom) {
	Game game = twoRoomGame(6);
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	// Offset 8 is just past the LECF header, where the LOFF block itself starts, so no room can
	// lie there.
	_game->writeFile("tentacle.001", block("LECF", block("LOFF", u8(1) + u8(1) + le32(8))));
	e->closeRoom();
	// EXPECT_DEATH runs its statement in a child process, so the fatal error does not end the test
	// program.
	EXPECT_DEATH(e->openRoom(1), "Room 1 not in tentacle.001");
}

TEST_F(ScummRooms, HeDisksChooseTheirFiles) {
	_game->writeFile("lost.he0", "index");
	Scumm::ScummEngine *e = create("lost");
	ASSERT_NE(e, nullptr);
	// The HE 9.8 index readers come later: set up what they would read.
	e->allocResTypeData(Scumm::rtRoom, Scumm::makeTag('R', 'O', 'O', 'M'), 3, "room", Scumm::kStaticResTypeMode);
	// The table is indexed by room. calloc leaves entry 0 at 0, which selects the index file
	// lost.he0; 1 and 2 select lost.(a) and lost.(b).
	e->_heDiskTable = (byte *)calloc(3, 1);
	e->_heDiskTableSize = 3;
	e->_heDiskTable[1] = 1;
	e->_heDiskTable[2] = 2;
	_game->writeFile("lost.(a)", block("LECF", ""));
	_game->writeFile("lost.(b)", block("LECF", ""));
	struct Case {
		int room;
		const char *file;
	};
	for (const Case &c : {Case{0, "lost.he0"}, Case{1, "lost.(a)"}, Case{2, "lost.(b)"}}) {
		e->closeRoom();
		e->openRoom(c.room);
		EXPECT_STREQ(e->_fileHandle->name(), c.file);
	}
}

TEST_F(ScummRooms, AMissingFileEndsTheGame) {
	Game game = twoRoomGame(6);
	Scumm::ScummEngine *e = openBuilt(game, "tentacle");
	ASSERT_NE(e, nullptr);
	// The file is removed only after the game has opened, so the failure comes from loading room 2
	// and not from startup.
	remove(_game->file("tentacle.002").c_str());
	// The key is queued beforehand because the message waits for input inside the call below.
	_system->pushKey(27, 27); // closes the message
	EXPECT_DEATH(e->getResourceAddress(Scumm::rtRoom, 2), "Cannot find file: 'tentacle.002'");
}

TEST_F(ScummRooms, Version8AsksForTheDiscUntilQuit) {
	Game game = twoRoomGame(8);
	_game->writeFile("comi.la0", "");
	writeFiles(game.files("comi"));
	Scumm::ScummEngine *e = create("comi");
	ASSERT_NE(e, nullptr);
	e->VAR_CURRENTDISK = 42;
	e->_numActors = 13;
	e->readIndexFile();
	remove(_game->file("comi.la2").c_str());
	_system->pushKey(27, 27); // "Quit"
	EXPECT_DEATH(e->getResourceAddress(Scumm::rtRoom, 2), "Cannot find file: 'comi.la2'");
	EXPECT_EQ(e->_globalVars[42], 0);
}

} // End of anonymous namespace
} // End of namespace ScummTest
