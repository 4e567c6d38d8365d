// SCUMM room sub-blocks: the header, image, code, local scripts, transparent colour, walk
// boxes and matrix of an entered room, per version and header style, and damaged rooms.
#include "scumm/resource.h"
#include "support/scumm/image.h"
#include "support/scumm/image_old.h"
#include "support/scumm/objects.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace room_blocks_test {

using namespace ScummTestData;

class ScummRoomBlocks : public ScummFixture {
protected:
	// The bytes of a resource, or "<absent>".
	std::string resourceBytes(int type, int idx) {
		const byte *p = _engine->getResourceAddress(type, idx);
		if (!p)
			return "<absent>";
		return std::string((const char *)p, _engine->getResourceSize(type, idx));
	}
	// An engine of an old-bundle game with the tables a room's blocks go into, no index read.
	Scumm::ScummEngine *oldBundleEngine(const char *gameid) {
		_game->writeFile("00.LFL", "x");
		Scumm::ScummEngine *e = create(gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		e->allocResTypeData(Scumm::rtRoom, 0, 10, "room", 0);
		e->allocResTypeData(Scumm::rtMatrix, 0, 10, "boxes", 0);
		e->allocResTypeData(Scumm::rtScaleTable, 0, 5, "scale table", 0);
		e->_numGlobalScripts = 200;
		return e;
	}
	// A room resource of the engine made of the bytes, entered without its index.
	void putRoom(Scumm::ScummEngine *e, const std::string &room) {
		byte *p = e->res.createResource(Scumm::rtRoom, 1, (uint32)room.size());
		memcpy(p, room.data(), room.size());
		e->_roomResource = 1;
	}
};

// A local script block of the version: its number, then the code.
std::string localScript(int version, int number, const std::string &code) {
	if (version == 8)
		return block("LSCR", le32(number) + code);
	if (version == 7)
		return block("LSCR", le16(number) + code);
	return block("LSCR", u8(number) + code);
}

TEST_F(ScummRoomBlocks, EveryVersionFindsItsBlocks) {
	struct Case {
		int version;
		const char *gameid;
		int localScript;
	};
	const Case cases[] = {{5, "monkey2", 201}, {6, "tentacle", 230}, {7, "ft", 2010}, {8, "comi", 2011}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Game game(c.version);
		// The room's entry code runs: it starts by ending, in each version's own opcode.
		const std::string stop = c.version == 5 ? "\xA0" : c.version == 8 ? "\x7B" : "\x65";
		std::string code = block("EXCD", stop + "exit code") + block("ENCD", stop + "entry code") +
		                   localScript(c.version, c.localScript, "first") +
		                   localScript(c.version, c.localScript, "second, the later one") +
		                   localScript(c.version, c.localScript + 1, "other");
		std::string room;
		if (c.version == 8)
			room = roomHeader(8, 640, 480, 3, 0, 17) +
			       block("IMAG", block("WRAP", block("OFFS", le32(8)) + block("SMAP", "")));
		else
			room = roomHeader(c.version, 960, 144, 3) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(960, 144), 1)), 1) +
			       trnsBlock(17);
		room += block("BOXD", "the boxes") + block("BOXM", "the matrix");
		// Three objects, their images in the room, their code with the room's code.
		for (int n = 10; n < 13; n++) {
			ObjectSpec o;
			o.number = n;
			o.name = "obj" + std::to_string(n);
			room += objectImage(c.version, o);
			code += objectCode(c.version, o);
			game.objects[n] = GlobalObject{15, 0, 1, 0, o.name};
		}
		if (c.version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", code));
		else
			room += code;
		game.addRoom(1, 1, room);
		Scumm::ScummEngine *e = startBuilt(game, c.gameid);
		withoutConsole(e);
		e->startScene(1);

		EXPECT_EQ(e->_roomWidth, c.version == 8 ? 640 : 960);
		EXPECT_EQ(e->_roomHeight, c.version == 8 ? 480 : 144);
		EXPECT_EQ(e->_roomObjectCount, 3);
		EXPECT_EQ(e->whereIsObject(11), 1);
		EXPECT_EQ(e->gdi._keyColor, 17);
		const byte *scripts = e->getResourceAddress(c.version == 8 ? Scumm::rtRoomScripts : Scumm::rtRoom, 1);
		ASSERT_NE(e->_EXCD_offs, 0u);
		ASSERT_NE(e->_ENCD_offs, 0u);
		EXPECT_EQ(std::string((const char *)scripts + e->_EXCD_offs + stop.size(), 9), "exit code");
		EXPECT_EQ(std::string((const char *)scripts + e->_ENCD_offs + stop.size(), 10), "entry code");
		const uint32 later = e->_localScriptOffsets[c.localScript - e->_numGlobalScripts];
		const uint32 other = e->_localScriptOffsets[c.localScript + 1 - e->_numGlobalScripts];
		EXPECT_EQ(std::string((const char *)scripts + later, 6), "second");
		EXPECT_EQ(std::string((const char *)scripts + other, 5), "other");
		if (c.version != 8) {
			const byte *im = e->getResourceAddress(Scumm::rtRoom, 1) + e->_IM00_offs;
			EXPECT_EQ(std::string((const char *)im, 4), "IM00");
		}
		EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), "the boxes");
		EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 1), "the matrix");
		// The z-planes are sized for the room.
		EXPECT_EQ(e->gdi._numZBuffer, 1);
	}
}

TEST_F(ScummRoomBlocks, RoomsWithoutOptionalBlocks) {
	Game game(6);
	game.addRoom(1, 1, minimalRoom(6, 320, 144));
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	withoutConsole(e);
	e->_localScriptOffsets[5] = 99;
	e->startScene(1);
	EXPECT_EQ(e->gdi._keyColor, 255); // no TRNS
	EXPECT_EQ(e->_EXCD_offs, 0u);
	EXPECT_EQ(e->_ENCD_offs, 0u);
	EXPECT_EQ(e->_CLUT_offs, 0u);
	EXPECT_EQ(e->_PALS_offs, 0u);
	EXPECT_EQ(e->_localScriptOffsets[5], 0u);
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 1), "<absent>");
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), "<absent>");
}

TEST_F(ScummRoomBlocks, DamagedRooms) {
	struct Case {
		const char *what;
		std::string extra;
	};
	// Version 6 local script numbers are bytes; those below the local range and an empty
	// LSCR are skipped; short SCAL, TRNS and CYCL blocks are read no further than their ends.
	const Case cases[] = {
		{"a global script number", block("LSCR", u8(3) + "x")},
		{"an empty local script", block("LSCR", "")},
		{"a short SCAL", block("SCAL", le16(1) + le16(2))},
		{"an empty TRNS", block("TRNS", "")},
		{"a CYCL without its end", block("CYCL", u8(1) + le16(0))},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_game.reset(new TestSupport::TempDir());
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 144) + c.extra);
		Scumm::ScummEngine *e = startBuilt(game, "tentacle");
		withoutConsole(e);
		e->startScene(1);
		EXPECT_EQ(e->gdi._keyColor, 255);
		for (uint32 offset : e->_localScriptOffsets)
			EXPECT_EQ(offset, 0u);
	}

	// Version 7 numbers are range-tested.
	_game.reset(new TestSupport::TempDir());
	Game game(7);
	game.addRoom(1, 1, minimalRoom(7, 320, 144) + localScript(7, 5, "code"));
	Scumm::ScummEngine *e = startBuilt(game, "ft");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Invalid local script 5");

	// A header too short for its fields.
	_game.reset(new TestSupport::TempDir());
	Game shortHeader(6);
	shortHeader.addRoom(1, 1, block("RMHD", le16(320)));
	e = startBuilt(shortHeader, "tentacle");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Room 1: no room header");

	// Version 8 z-plane counts come from the header.
	_game.reset(new TestSupport::TempDir());
	Game planes(8);
	planes.addRoom(1, 1, block("RMHD", le32(800) + le32(320) + le32(144) + le32(0) + le32(0xFFFFFFFF) + le32(0)) +
	                         block("IMAG", block("WRAP", block("OFFS", le32(8)) + block("SMAP", ""))));
	planes.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
	e = startBuilt(planes, "comi");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Room 1 has 9 z-planes; 1 to 8 are possible");
}

TEST_F(ScummRoomBlocks, SmallHeaderRooms) {
	Game game(5);
	game.addRoom(1, 1, minimalRoom(5, 320, 144));
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	withoutConsole(e);
	e->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER;
	e->_resourceHeaderSize = 6;
	e->_version = 4;

	// Two boxes of 20 bytes and the count, then the matrix, in one BX block.
	const std::string boxes = u8(2) + std::string(40, 'b');
	const std::string room =
		smallBlock("RO", smallBlock("HD", le16(640) + le16(144) + le16(7)) + smallBlock("BM", "picture") +
		                     smallBlock("EX", "exit") + smallBlock("EN", "entry") + smallBlock("LS", u8(210) + "local") +
		                     smallBlock("LS", u8(250) + "another") + smallBlock("BX", boxes + "matrix"));
	putRoom(e, room);
	e->initRoomSubBlocks();
	e->resetRoomSubBlocks();
	const byte *p = e->getResourceAddress(Scumm::rtRoom, 1);
	EXPECT_EQ(e->_roomWidth, 640);
	EXPECT_EQ(e->_roomObjectCount, 7);
	EXPECT_EQ(std::string((const char *)p + e->_IM00_offs, 7), "picture");
	EXPECT_EQ(std::string((const char *)p + e->_EXCD_offs, 4), "exit");
	EXPECT_EQ(std::string((const char *)p + e->_ENCD_offs, 5), "entry");
	EXPECT_EQ(std::string((const char *)p + e->_localScriptOffsets[210 - e->_numGlobalScripts], 5), "local");
	EXPECT_EQ(std::string((const char *)p + e->_localScriptOffsets[250 - e->_numGlobalScripts], 7), "another");
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), boxes);
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 1), "matrix");

	// A block whose size passes the room copies no more than the room holds.
	putRoom(e, smallBlock("RO", smallBlock("HD", le16(320) + le16(144) + le16(0)) + le32(5000) + "BX" + u8(1) + "bbb"));
	e->initRoomSubBlocks();
	e->resetRoomSubBlocks();
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), u8(1) + "bbb");

	// A box count past the block copies no more than the block holds.
	putRoom(e, smallBlock("RO", smallBlock("HD", le16(320) + le16(144) + le16(0)) + smallBlock("BX", u8(60) + "bb")));
	e->initRoomSubBlocks();
	e->resetRoomSubBlocks();
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), u8(60) + "bb");
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 1), "<absent>");
}

TEST_F(ScummRoomBlocks, OldBundleRooms) {
	Scumm::ScummEngine *e = oldBundleEngine("indy3");
	ASSERT_NE(e, nullptr);

	// Version 3: width and height in pixels, the image offset at 10, objects at 20, boxes
	// at 21 (16 bits), two list lengths at 23 and 24, exit and entry code at 25 and 27,
	// then the local scripts (number, offset) ended by 0.
	std::string header(29, '\0');
	auto put16 = [&](size_t at, unsigned v) {
		header[at] = (char)(v & 0xFF);
		header[at + 1] = (char)(v >> 8);
	};
	const unsigned boxesAt = 40, imageAt = 40 + 1 + 18 + 5;
	put16(4, 320);
	put16(6, 144);
	put16(10, imageAt);
	header[20] = 0;
	put16(21, boxesAt);
	header[23] = 1;
	header[24] = 2;
	put16(25, 300);
	put16(27, 310);
	std::string room = header + "abc" + u8(205) + le16(400) + u8(206) + le16(410) + u8(0);
	room.resize(boxesAt, 'p');
	room += u8(1) + std::string(18, 'b') + "mtrix" + "image";
	// The size at 0 counts the whole room.
	room[0] = (char)(room.size() & 0xFF);
	room[1] = (char)(room.size() >> 8);
	putRoom(e, room);
	e->initRoomSubBlocks();
	e->resetRoomSubBlocks();
	EXPECT_EQ(e->_roomWidth, 320);
	EXPECT_EQ(e->_roomHeight, 144);
	EXPECT_EQ(e->_IM00_offs, imageAt);
	EXPECT_EQ(e->_EXCD_offs, 300u);
	EXPECT_EQ(e->_ENCD_offs, 310u);
	EXPECT_EQ(e->_localScriptOffsets[5], 400u);
	EXPECT_EQ(e->_localScriptOffsets[6], 410u);
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), u8(1) + std::string(18, 'b'));
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 1), "mtrix");

	// A room shorter than its header reads nothing past its end.
	putRoom(e, std::string("\x08\x00\x00\x00\x40\x01\x90\x00", 8));
	e->initRoomSubBlocks();
	e->resetRoomSubBlocks();
	EXPECT_EQ(e->_roomWidth, 320);
	EXPECT_EQ(e->_EXCD_offs, 0u);
	EXPECT_EQ(resourceBytes(Scumm::rtMatrix, 2), "<absent>");
}

// With script dumping on, an old-bundle room's exit and entry code are written out, each as
// long as the next part the room lists: the entry code, the first local script or the end.
TEST_F(ScummRoomBlocks, OldBundleRoomsDumpTheirExitAndEntryCode) {
	struct Case {
		const char *gameid;
		size_t exitAt, entryAt; // header fields
		bool localScripts;
	};
	for (const Case &c : {Case{"indy3", 25, 27, true}, Case{"zak", 24, 26, false}}) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = oldBundleEngine(c.gameid);
		ASSERT_NE(e, nullptr);
		std::string room(29, '\0');
		auto put16 = [&](size_t at, unsigned v) {
			room[at] = (char)(v & 0xFF);
			room[at + 1] = (char)(v >> 8);
		};
		put16(4, 320);
		put16(6, 128);
		put16(c.exitAt, 100);
		put16(c.entryAt, 110);
		if (c.localScripts)
			room += u8(205) + le16(150) + u8(0);
		room.resize(100, 'h');
		room += std::string(10, 'x') + std::string(40, 'n');
		room.resize(200, 'l');
		if (!c.localScripts) {
			// Version 2 rooms hold their picture, after the code here.
			put16(10, 200);
			room += v2Image(Picture(320, 128), std::vector<std::vector<uint8_t>>(40, std::vector<uint8_t>(128, 0)));
		}
		put16(0, (unsigned)room.size());
		putRoom(e, room);
		auto work = inDumpFolder([&] {
			e->_dumpScripts = true;
			e->initRoomSubBlocks();
		});
		EXPECT_EQ(work->readFile("dumps/exit-1.dmp"), room.substr(100, 10));
		// The entry code of version 2 runs to the room's end, as nothing is listed after it.
		EXPECT_EQ(work->readFile("dumps/entry-1.dmp"), c.localScripts ? room.substr(110, 40) : room.substr(110));
	}
}

} // End of namespace room_blocks_test
} // End of namespace ScummTest
