// The C64 releases' two disk images served as the index and room files.
#include "scumm/file_c64.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"

#include "scumm_fixture.h"
#include "support/scumm/disk_c64.h"

#include <functional>
#include <memory>

namespace ScummTest {
namespace file_c64_test {

using namespace ScummTestData;

// Both images go through the same two steps in these tests: openDisks writes and opens them, and
// contents reads back whichever sub-file was opened last. The file object keeps one disk current
// at a time, so the tests also watch _openedDisk as sub-files change.
class ScummC64Disks : public ScummFixture {
protected:
	// The disks written to the game folder and opened as the engine opens its container.
	std::unique_ptr<Scumm::ScummC64File> openDisks(const C64Game &game, const std::string &disk1,
	                                               const std::string &disk2) {
		_game->writeFile("one.d64", disk1);
		_game->writeFile("two.d64", disk2);
		// The real paths go in here, so the open call below succeeds with a name that openDisks
		// never wrote.
		std::unique_ptr<Scumm::ScummC64File> f(
		    new Scumm::ScummC64File(_game->file("one.d64").c_str(), _game->file("two.d64").c_str(), game.maniac));
		// EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
		// in a function that returns something.
		EXPECT_TRUE(f->open("ignored"));
		f->setXorByte(0xFF);
		return f;
	}
	// Reads the current sub-file from its start, wherever earlier reads left the position. An
	// empty sub-file gives an empty string.
	static std::string contents(Scumm::ScummC64File &f) {
		std::string out(f.size(), '\0');
		f.seek(0, SEEK_SET);
		EXPECT_EQ(f.read(&out[0], f.size()), f.size());
		return out;
	}
};

TEST_F(ScummC64Disks, IndexIsTheDirectoryAfterTheC64Magic) {
	struct Case {
		bool maniac;
		uint32_t length;
	};
	// The lengths include the two magic bytes, 0x32 then 0x01, so the directory itself is 1186
	// bytes in the first case and 1912 in the second.
	for (const Case &c : {Case{true, 1188}, Case{false, 1914}}) {
		SCOPED_TRACE(c.maniac);
		C64Game game(c.maniac);
		auto f = openDisks(game, game.disk1(), game.disk2());
		// Opening ends with disk 2 current. The index lies on disk 1, so opening 00.LFL has to
		// switch back.
		EXPECT_EQ(f->_openedDisk, 2);
		ASSERT_TRUE(f->openSubFile("00.LFL"));
		EXPECT_EQ(f->_openedDisk, 1);
		EXPECT_EQ(f->size(), c.length);
		EXPECT_EQ(contents(*f), le16(0x0132) + game.directory());
		// The room tables must match the directory, since later room names are turned into a disk
		// place through them.
		EXPECT_EQ(f->_roomTracks[6], game.roomTracks[6]);
		EXPECT_EQ(f->_roomSectors[6], game.roomSectors[6]);
	}
}

TEST_F(ScummC64Disks, RoomFilesComeFromTheirDiskAndSectors) {
	C64Game game(true);
	auto f = openDisks(game, game.disk1(), game.disk2());
	ASSERT_TRUE(f->openSubFile("00.LFL"));
	struct Case {
		const char *name;
		int room;
		int disk;
	};
	// The order makes the disk change between most neighbours: 2, 1, 2, 2, 1. The lower-case
	// 04.lfl shows that the case of the name does not matter.
	for (const Case &c : {Case{"05.LFL", 5, 2}, Case{"04.lfl", 4, 1}, Case{"51.LFL", 51, 2}, Case{"53.LFL", 53, 2},
	                      Case{"54.LFL", 54, 1}}) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(f->openSubFile(c.name));
		EXPECT_EQ(f->_openedDisk, c.disk);
		std::string want;
		// A room file is its resources one after another in list order, with nothing between them.
		// A room without resources leaves this string empty.
		for (const std::string &res : game.roomResources[c.room])
			want += C64Game::resource(res);
		EXPECT_EQ(contents(*f), want);
	}
	// Rooms 53 and 54 hold nothing.
	ASSERT_TRUE(f->openSubFile("53.LFL"));
	// An empty room still opens with success, with a size of 0.
	EXPECT_EQ(f->size(), 0u);
	// Back to the index: disk 1 again.
	ASSERT_TRUE(f->openSubFile("05.LFL"));
	ASSERT_TRUE(f->openSubFile("00.LFL"));
	EXPECT_EQ(f->_openedDisk, 1);
	// A room number past 54 is refused with false, while a damaged room ends the program, as
	// DamagedDisksAreFatal shows.
	EXPECT_FALSE(f->openSubFile("55.LFL"));
	// Reading past the generated file is an I/O error, not a stray read.
	f->seek(0, SEEK_END);
	byte b;
	EXPECT_EQ(f->read(&b, 1), 0u);
	EXPECT_TRUE(f->hasIoError());
	EXPECT_DEATH(f->write("x", 1), "ScummC64File does not support writing!");
}

TEST_F(ScummC64Disks, DamagedDisksAreFatal) {
	struct Case {
		const char *what;
		// Gets the game and both finished images by reference. It may patch the bytes directly, or
		// change the game's tables and build the images again.
		std::function<void(C64Game &, std::string &, std::string &)> damage;
		const char *room; // null: the damage shows on opening
		// Matched as a regular expression, which is why the parentheses in the disk 3 case are
		// escaped.
		const char *message;
	};
	const Case cases[] = {
	    {"disk 1 signature", [](C64Game &, std::string &d1, std::string &) { d1[0] = 0; }, nullptr,
	     "signature not found in disk 1!"},
	    {"disk 2 signature", [](C64Game &, std::string &, std::string &d2) { d2[1] = 0; }, nullptr,
	     "signature not found in disk 2!"},
	    {"short disk 1", [](C64Game &, std::string &d1, std::string &) { d1.resize(100); }, nullptr,
	     "directory of disk 1 is cut short"},
	    {"track 36",
	     [](C64Game &g, std::string &d1, std::string &d2) {
		     // A D64 has 35 tracks, so 36 is the first outside. The sector 4 in the message is the
		     // room's unchanged sector. Both images were built before this call, so they must be
		     // rebuilt to carry the new track.
		     g.roomTracks[4] = 36;
		     d1 = g.disk1();
		     d2 = g.disk2();
	     },
	     "04.LFL", "room 4 lies at track 36, sector 4, outside the disk"},
	    {"sector 21 on track 1",
	     [](C64Game &g, std::string &d1, std::string &d2) {
		     // Sectors count from 0 and track 1 has 21 of them, 0 to 20, so 21 is one too far.
		     g.roomTracks[4] = 1;
		     g.roomSectors[4] = 21;
		     d1 = g.disk1();
		     d2 = g.disk2();
	     },
	     "04.LFL", "room 4 lies at track 1, sector 21, outside the disk"},
	    {"disk 3",
	     [](C64Game &g, std::string &d1, std::string &d2) {
		     // The disk is stored as a character, hence '3' and not 3.
		     g.roomDisks[4] = '3';
		     d1 = g.disk1();
		     d2 = g.disk2();
	     },
	     "04.LFL", "wrong disk \\(3\\)"},
	    {"length below 2",
	     [](C64Game &g, std::string &d1, std::string &) {
		     // Changes two bytes of the finished image: the length word at the start of room 4. A
		     // length of 1 is less than the word's own two bytes.
		     D64Image image;
		     image.writeAt(0, d1);
		     image.write(g.roomTracks[4], g.roomSectors[4], le16(1));
		     d1 = image.bytes();
	     },
	     "04.LFL", "resource 0 of room 4 has length 1"},
	    {"past the end",
	     [](C64Game &g, std::string &d1, std::string &) {
		     // Leaves the first 5 bytes of room 4 on the disk, so the room starts inside the image
		     // and runs out of it. The expected message leaves the resource number open.
		     d1.resize(D64Image::offsetOf(g.roomTracks[4], g.roomSectors[4]) + 5);
	     },
	     "04.LFL", "of room 4 lies past the end of disk 1"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		C64Game game(true);
		std::string d1 = game.disk1(), d2 = game.disk2();
		c.damage(game, d1, d2);
		// Without a room name the failure belongs to opening, so openDisks itself runs inside the
		// death test. The other cases must get through both the opening and the index before the
		// room fails.
		if (!c.room) {
			EXPECT_DEATH(openDisks(game, d1, d2), c.message);
			continue;
		}
		auto f = openDisks(game, d1, d2);
		ASSERT_TRUE(f->openSubFile("00.LFL"));
		EXPECT_DEATH(f->openSubFile(c.room), c.message);
	}
}

TEST_F(ScummC64Disks, EngineReadsItsIndexFromTheDisks) {
	C64Game game(true);
	_game->writeFile("maniac1.d64", game.disk1());
	_game->writeFile("maniac2.d64", game.disk2());
	set("platform", "c64");
	Scumm::ScummEngine *e = create("maniac");
	ASSERT_NE(e, nullptr);
	// The platform setting has to lead to the C64 engine class, not just to some engine.
	ASSERT_NE(dynamic_cast<Scumm::ScummEngine_c64 *>(e), nullptr);
	withoutConsole(e);
	e->_numActors = 13;
	// The capture must start before the index is read, because the detection message is printed
	// during that call.
	testing::internal::CaptureStdout();
	e->readIndexFile();
	EXPECT_NE(testing::internal::GetCapturedStdout().find("C64 V1 game detected"), std::string::npos);
	EXPECT_EQ(e->_numGlobalObjects, 256);
	// One directory byte holds both values: owner in the low four bits, state in the high four. A
	// byte of 0x21 would give owner 1 and state 2.
	EXPECT_EQ(e->_objectOwners[7], game.objects[7] & 15);
	EXPECT_EQ(e->_objectStates[7], game.objects[7] >> 4);
	EXPECT_EQ(e->res.num[Scumm::rtCostume], 25);
	EXPECT_EQ(e->res.roomno[Scumm::rtScript][9], game.scriptRooms[9]);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtScript][9], game.scriptOffsets[9]);
	EXPECT_EQ(e->res.roomoffs[Scumm::rtSound][3], game.soundOffsets[3]);
}

} // End of namespace file_c64_test
} // End of namespace ScummTest
