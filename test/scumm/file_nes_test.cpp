// The NES cartridge image served as the index and room files, by tables the test supplies.
#include "scumm/file_nes.h"
#include "scumm/resource.h"

#include "scumm_fixture.h"
#include "support/scumm/cartridge_nes.h"

#include <functional>
#include <memory>

namespace ScummTest {
namespace file_nes_test {

using namespace ScummTestData;

// The engine's tables for a built cartridge: every release reads the same places.
class Tables {
public:
	// Builds the tables in a fixed order: size the rows, fill them from the pieces, then take
	// pointers to them. The lists and _tables point into _kinds, so its vectors must not be
	// resized once those pointers exist.
	Tables(const Cartridge &cart, const std::string &md5) : _md5(md5) {
		// Row counts indexed by piece kind. Kind 0 is unused, and the 55 rows of kind 2 leave room
		// for row numbers 1 to 54.
		static const int rows[15] = {0, 1, 55, 179, 82, 25, 40, 2, 2, 2, 2, 2, 2, 1, 1};
		for (int k = 1; k <= 14; k++)
			_kinds[k].assign(rows[k], Scumm::NesPiece());
		for (const CartridgePiece &p : cart.pieces) {
			// The at call throws if a piece names a row beyond its kind's count, so a badly built
			// cartridge stops here.
			Scumm::NesPiece &e = _kinds[p.kind].at(p.row);
			for (int r = 0; r < 4; r++) {
				e.offset[r] = p.offset;
				// Lengths are kept in 16 bits, so a piece must stay below 65536 bytes.
				e.length[r] = (uint16_t)p.bytes.size();
			}
			// The entry carries its own kind besides lying in that kind's table. The damage cases
			// change this field alone and leave the entry where it is.
			e.kind = (uint32_t)p.kind;
		}
		// A list holds pointers to the rows themselves, in the order in which the cartridge names
		// the pieces of that file.
		for (int f = 0; f < 54; f++) {
			for (int i : cart.files[f])
				_lists[f].push_back(&_kinds[cart.pieces[i].kind][cart.pieces[i].row]);
			// The null ends the list: _tables.files passes a bare pointer with no count.
			_lists[f].push_back(nullptr);
		}
		// Zeroing comes first so that the md5 slots not set below stay null. With the digest in
		// slot 0 alone, a match yields release 0.
		memset(&_tables, 0, sizeof(_tables));
		// Points into _md5, so that string must stay unchanged for as long as the tables are in
		// use.
		_tables.md5[0] = _md5.c_str();
		_tables.globalData = _kinds[kPieceGlobal].data();
		_tables.rooms = _kinds[kPieceRoom].data();
		_tables.scripts = _kinds[kPieceScript].data();
		_tables.sounds = _kinds[kPieceSound].data();
		_tables.costumes = _kinds[kPieceCostume].data();
		_tables.roomGraphics = _kinds[kPieceRoomGraphics].data();
		_tables.costumeGraphics = _kinds[kPieceCostumeGraphics].data();
		_tables.spritePalettes = _kinds[kPieceSpritePalettes].data();
		_tables.spriteDescriptions = _kinds[kPieceSpriteDescriptions].data();
		_tables.spriteLengths = _kinds[kPieceSpriteLengths].data();
		_tables.spriteOffsets = _kinds[kPieceSpriteOffsets].data();
		_tables.spriteData = _kinds[kPieceSpriteData].data();
		_tables.charset = _kinds[kPieceCharset].data();
		_tables.prepositions = _kinds[kPiecePrepositions].data();
		for (int f = 0; f < 54; f++)
			_tables.files[f] = _lists[f].data();
	}
	const Scumm::NesCartridgeTables *get() const { return &_tables; }
	// Gives write access to one entry. The lists and _tables refer to the same entry, so a change
	// made here is seen by a reader of the installed tables.
	Scumm::NesPiece &piece(int kind, int row) { return _kinds[kind].at(row); }

private:
	std::string _md5;
	std::vector<Scumm::NesPiece> _kinds[15];
	// Null-ended piece lists, one for each room file, with pointers into _kinds.
	std::vector<const Scumm::NesPiece *> _lists[54];
	Scumm::NesCartridgeTables _tables;
};

// A cartridge with every kind of piece: rooms 1 to 54, one file each; file 2 also holds a
// room tile set and a script, file 3 both sound forms and a costume, file 54 the sprite
// tables, the costume tiles, palettes, charset and prepositions.
Cartridge sampleCartridge() {
	Cartridge c;
	// The tests address pieces by the order of these calls: 0 is the global data, 1 to 54 the
	// rooms, 55 the tile set, 56 the script, 57 and 58 the sounds, 59 the costume, 60 to 69 the
	// sprite tables, 70 the costume tiles, 71 the charset and 72 the prepositions. A call added in
	// the middle shifts those numbers. The 775 bytes of 0x21 are read later as owner 1 and state
	// 2.
	c.add(kPieceGlobal, 0, std::string(775, '\x21'), 0);
	// Lengths vary with the room, so a wrong room or offset shows. Room 4 holds 4 + 4 = 8 bytes,
	// 10 with its length word, which is the 000A that the damage test expects.
	for (int r = 1; r <= 54; r++)
		c.add(kPieceRoom, r, nesLengthPiece(std::string((size_t)(4 + r % 9), (char)r)), r);
	// Two tiles of 16 bytes each make up the 32 bytes.
	c.add(kPieceRoomGraphics, 0, nesGraphicsPiece(2, std::vector<uint8_t>(32, 0x3C)), 2);
	c.add(kPieceScript, 5, nesLengthPiece("script five"), 2);
	c.add(kPieceSound, 0, nesMusicPiece("abcd", "music"), 3);
	c.add(kPieceSound, 1, nesEffectPiece(4, {std::string("\x05wxyz", 5), "\x20q"}), 3);
	c.add(kPieceCostume, 4, "costume four", 3);
	for (int set = 0; set < 2; set++) {
		c.add(kPieceSpriteDescriptions, set, "desc", 54);
		c.add(kPieceSpriteLengths, set, "lens", 54);
		c.add(kPieceSpriteOffsets, set, "offs", 54);
		c.add(kPieceSpriteData, set, "data", 54);
		c.add(kPieceSpritePalettes, set, std::string(16, (char)(0x10 + set)), 54);
	}
	std::vector<uint8_t> tiles(4096);
	// Gives 64 stretches of 64 equal bytes, with values 0 to 63, so the piece has long runs and
	// still changes along its length.
	for (size_t i = 0; i < tiles.size(); i++)
		tiles[i] = (uint8_t)(i / 64);
	// 4096 bytes are 256 tiles, a count that does not fit in a byte and is written as 0.
	c.add(kPieceCostumeGraphics, 0, nesGraphicsPiece(0, tiles), 54);
	c.add(kPieceCharset, 0, std::string(144, '\x7E'), 54);
	c.add(kPiecePrepositions, 0, nesPrepositionPiece({"in", "with", "on", "to"}), 54);
	return c;
}

class ScummNesCartridge : public ScummFixture {
protected:
	// Takes the installed pointer back while _tables still exists, so a later test does not start
	// with the tables of this one.
	void TearDown() override {
		Scumm::setNesCartridgeTables(nullptr);
		ScummFixture::TearDown();
	}
	// The image in the folder, the tables installed, the cartridge opened.
	std::unique_ptr<Scumm::ScummNESFile> openCartridge(Cartridge &cart, const char *name = "cart.prg",
	                                                   std::function<void(Tables &)> damage = nullptr) {
		// The image is written before md5Of is asked about that name, and the digest then goes
		// into the tables. A cartridge damaged beforehand is therefore still recognised, and its
		// damage shows when a sub-file is opened.
		_game->writeFile(name, cart.image());
		_tables.reset(new Tables(cart, md5Of(name)));
		// Table damage is applied before the tables are installed and does not touch the digest,
		// so opening the cartridge still succeeds.
		if (damage)
			damage(*_tables);
		Scumm::setNesCartridgeTables(_tables->get());
		std::unique_ptr<Scumm::ScummNESFile> f(new Scumm::ScummNESFile());
		EXPECT_TRUE(f->open(_game->file(name).c_str()));
		EXPECT_EQ(f->_ROMset, 0);
		f->setXorByte(0xFF);
		return f;
	}
	static std::string contents(Scumm::ScummNESFile &f) {
		std::string out(f.size(), '\0');
		f.seek(0, SEEK_SET);
		EXPECT_EQ(f.read(&out[0], f.size()), f.size());
		return out;
	}
	// Reads a little-endian word: the bytes 0x43 0x46 give 0x4643. The casts keep bytes above 0x7F
	// from being sign-extended where char is signed.
	static uint16_t word(const std::string &s, size_t at) { return (uint8_t)s[at] | ((uint8_t)s[at + 1] << 8); }
	std::unique_ptr<Tables> _tables;
};

TEST_F(ScummNesCartridge, IndexRecordsEveryPieceFileAndOffset) {
	Cartridge cart = sampleCartridge();
	auto f = openCartridge(cart);
	ASSERT_TRUE(f->openSubFile("00.LFL"));
	const std::string index = contents(*f);
	// The size is the sum of the blocks checked below: 2 bytes of magic, 775 objects, then for
	// rooms, costumes, scripts and sounds a block of file numbers followed by a block of two-byte
	// offsets. With 55, 80, 200 and 100 entries the blocks start at 777, 832, 942, 1022, 1182,
	// 1382, 1782 and 1882, and end at 2082.
	ASSERT_EQ(index.size(), 2082u);
	EXPECT_EQ(word(index, 0), 0x4643);
	EXPECT_EQ(index.substr(2, 775), std::string(775, '\x21'));
	// Room 2 opens file 2; its tile set (slot 37) and script 5 follow it.
	const uint32_t room2 = cart.pieces[2].bytes.size();
	// The tile set takes two bytes more in the file than in the cartridge, because a length word
	// is put before it. Rooms and scripts already carry theirs and are counted as they are.
	const uint32_t gfx = cart.pieces[55].bytes.size() + 2;
	EXPECT_EQ((uint8_t)index[777 + 2], 2);
	EXPECT_EQ(word(index, 832 + 2 * 2), 0);
	EXPECT_EQ((uint8_t)index[942 + 37], 2);
	EXPECT_EQ(word(index, 1022 + 2 * 37), room2);
	EXPECT_EQ((uint8_t)index[1182 + 5], 2);
	EXPECT_EQ(word(index, 1382 + 2 * 5), room2 + gfx);
	// The sounds of file 3 and the costume after them.
	const uint32_t room3 = cart.pieces[3].bytes.size();
	EXPECT_EQ((uint8_t)index[1782 + 1], 3);
	// Sound 1 lies behind the room and sound 0, whose size again grows by the added length word.
	EXPECT_EQ(word(index, 1882 + 2 * 1), room3 + cart.pieces[57].bytes.size() + 2);
	EXPECT_EQ((uint8_t)index[942 + 4], 3);
	// Costume slots carry the sprite tables, palettes, charset and prepositions.
	for (int slot : {25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 77, 78})
		EXPECT_EQ((uint8_t)index[942 + slot], 54) << slot;
	// The two sprite sets give ten pieces, and the costume tiles, charset and prepositions three
	// more, which fill the 13 slots above. Slot 34 lies between them and stays 0.
	EXPECT_EQ((uint8_t)index[942 + 34], 0);
}

TEST_F(ScummNesCartridge, RoomFilesArePiecesInListOrderThenD1F5) {
	Cartridge cart = sampleCartridge();
	auto f = openCartridge(cart);
	ASSERT_TRUE(f->openSubFile("02.LFL"));
	// The room and the script are copied unchanged. The tile set gets a length word that counts
	// itself: a piece of n bytes is preceded by n + 2.
	std::string want = cart.pieces[2].bytes + le16(cart.pieces[55].bytes.size() + 2) + cart.pieces[55].bytes +
	                   cart.pieces[56].bytes + "\xD1\xF5";
	EXPECT_EQ(contents(*f), want);

	ASSERT_TRUE(f->openSubFile("03.LFL"));
	want = cart.pieces[3].bytes;
	// Both sounds and the costume get the added length word, unlike the room before them.
	for (int i : {57, 58, 59})
		want += le16(cart.pieces[i].bytes.size() + 2) + cart.pieces[i].bytes;
	EXPECT_EQ(contents(*f), want + "\xD1\xF5");

	ASSERT_TRUE(f->openSubFile("54.LFL"));
	const std::string file54 = contents(*f);
	// The preposition list: always 42 bytes, a blank entry first.
	const std::string prepositions = le16(42) + std::string(" \0\0\0\0\0\0\0", 8) + std::string(" in\0\0\0\0\0", 8) +
	                                 std::string(" with\0\0\0", 8) + std::string(" on\0\0\0\0\0", 8) +
	                                 std::string(" to\0\0\0\0\0", 8);
	// Protects the substr below, whose start would wrap round if the file were shorter than 44
	// bytes: the 42 of the list and the two end bytes.
	ASSERT_GE(file54.size(), 44u);
	EXPECT_EQ(file54.substr(file54.size() - 44), prepositions + "\xD1\xF5");
	// A tile count of 0 is 256 tiles: the whole set is copied.
	const std::string &tiles = cart.pieces[70].bytes;
	// Searches for the piece with its length word at whatever place it has, so the check does not
	// depend on the order of the other pieces in file 54.
	EXPECT_NE(file54.find(le16(tiles.size() + 2) + tiles), std::string::npos);

	EXPECT_FALSE(f->openSubFile("55.LFL"));
	EXPECT_DEATH(f->write("x", 1), "ScummNESFile does not support writing!");
}

TEST_F(ScummNesCartridge, DamagedCartridgesAndTablesAreFatal) {
	struct Case {
		const char *what;
		std::function<void(Cartridge &)> cart;
		std::function<void(Tables &)> tables;
		const char *file;
		const char *message;
	};
	// The cartridge cases patch pieces by their number in sampleCartridge. In the first, room 4
	// has a stored length of 0x0A, and flipping the lowest bit makes it 0x0B: the message gives
	// the stored value first and the measured one second. The table cases leave the cartridge
	// whole and change one entry's kind or offset.
	const Case cases[] = {
	    {"room length", [](Cartridge &c) { c.pieces[4].bytes[0] ^= 1; }, nullptr, "04.LFL",
	     "length mismatch while extracting room/script resource \\(was 000B, should be 000A\\)"},
	    {"sound type", [](Cartridge &c) { c.pieces[57].bytes[1] = 11; }, nullptr, "03.LFL",
	     "unknown sound type 2/11 detected"},
	    // Music without its end marker stops at the piece's length instead of running on.
	    {"music end", [](Cartridge &c) { c.pieces[57].bytes.back() = 'z'; }, nullptr, "03.LFL",
	     "length mismatch while extracting sound resource"},
	    {"effect end", [](Cartridge &c) { c.pieces[58].bytes.back() = 0x30; }, nullptr, "03.LFL",
	     "length mismatch while extracting sound resource"},
	    // Runs of length 0 cover nothing: the piece's length bounds them.
	    {"empty runs", [](Cartridge &c) { c.pieces[55].bytes = u8(2) + std::string(40, '\0'); }, nullptr, "02.LFL",
	     "length mismatch while extracting graphics resource"},
	    {"more tiles than runs", [](Cartridge &c) { c.pieces[55].bytes[0] = 3; }, nullptr, "02.LFL",
	     "length mismatch while extracting graphics resource"},
	    {"global data in a room file", nullptr,
	     [](Tables &t) { t.piece(kPieceRoom, 7).kind = 1; }, "00.LFL", "Unindexed entry found!"},
	    {"unknown kind", nullptr, [](Tables &t) { t.piece(kPieceRoom, 7).kind = 15; }, "07.LFL",
	     "unknown resource type 15 specified!"},
	    {"past the image", nullptr, [](Tables &t) { t.piece(kPieceCostume, 4).offset[0] = 0x7FFFFFF0; }, "03.LFL",
	     "passes the end of the cartridge image"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new folder for each case, so that cart.prg is not left over from the one before.
		_game.reset(new TestSupport::TempDir());
		Cartridge cart = sampleCartridge();
		if (c.cart)
			c.cart(cart);
		// This has to succeed even for a damaged cartridge, since the digest is taken from the
		// damaged image. The failure is expected from openSubFile alone.
		auto f = openCartridge(cart, "cart.prg", c.tables);
		EXPECT_DEATH(f->openSubFile(c.file), c.message);
	}
}

TEST_F(ScummNesCartridge, UnknownOrTablelessCartridgesEndClearly) {
	Cartridge cart = sampleCartridge();
	// No tables are installed at this point, so there is no digest to match and opening itself is
	// fatal.
	_game->writeFile("other.prg", cart.image() + "x");
	Scumm::ScummNESFile f;
	EXPECT_DEATH(f.open(_game->file("other.prg").c_str()), "Unsupported Maniac Mansion ROM, md5: [0-9a-f]{32}");

	// A recognised release whose piece lists this build lacks.
	_game->writeFile("known.prg", cart.image());
	Scumm::NesCartridgeTables digestsOnly;
	// Zeroing leaves the piece tables and file lists null. With just a digest in slot 2, open
	// recognises release 2, and the missing lists are reported when a sub-file is asked for.
	memset(&digestsOnly, 0, sizeof(digestsOnly));
	const std::string md5 = md5Of("known.prg");
	digestsOnly.md5[2] = md5.c_str();
	Scumm::setNesCartridgeTables(&digestsOnly);
	Scumm::ScummNESFile g;
	ASSERT_TRUE(g.open(_game->file("known.prg").c_str()));
	EXPECT_EQ(g._ROMset, 2);
	EXPECT_DEATH(g.openSubFile("00.LFL"), "Maniac Mansion \\(Sweden\\): the cartridge's piece tables are not part");
}

TEST_F(ScummNesCartridge, EngineReadsItsIndexFromTheCartridge) {
	Cartridge cart = sampleCartridge();
	const char *name = "Maniac Mansion (U).prg";
	_game->writeFile(name, cart.image());
	Tables tables(cart, md5Of(name));
	Scumm::setNesCartridgeTables(tables.get());
	set("platform", "nes");
	Scumm::ScummEngine *e = create("maniac");
	ASSERT_NE(e, nullptr);
	withoutConsole(e);
	e->_numActors = 13;
	testing::internal::CaptureStdout();
	e->readIndexFile();
	EXPECT_NE(testing::internal::GetCapturedStdout().find("NES V1 game detected"), std::string::npos);
	EXPECT_EQ(e->_numGlobalObjects, 775);
	// The object byte is 0x21: the low four bits give owner 1, the high four give state 2.
	EXPECT_EQ(e->_objectOwners[3], 1);
	EXPECT_EQ(e->_objectStates[3], 2);
	// The same 80 costume slots that make the index blocks at 942 and 1022 so long.
	EXPECT_EQ(e->res.num[Scumm::rtCostume], 80);
	EXPECT_EQ(e->res.roomno[Scumm::rtCostume][37], 2);
	EXPECT_EQ(e->res.roomno[Scumm::rtScript][5], 2);
	// The offset counts the room, the tile set and the length word added before the tile set, as
	// in the raw index.
	EXPECT_EQ(e->res.roomoffs[Scumm::rtScript][5], cart.pieces[2].bytes.size() + cart.pieces[55].bytes.size() + 2);
}

} // End of namespace file_nes_test
} // End of namespace ScummTest
