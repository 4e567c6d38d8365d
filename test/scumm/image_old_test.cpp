// SCUMM pictures of versions 1 and 2: C64 cell rooms and objects, NES tile rooms, version 2
// column streams through their strip table.
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_v5.h"

#include "old_fixture.h"
#include "support/scumm/assembler.h"
#include "support/scumm/image_old.h"
#include "support/scumm/index_old.h"

#include <cstring>

namespace ScummTest {
namespace image_old_test {

using namespace ScummTestData;

// Height of the version 2 rooms drawn here. A room of 129 lines is among those that must be
// refused.
const int kHeight = 128;

// Bytes of a simple random sequence.
std::vector<uint8_t> noise(size_t n, uint32_t seed, int modulo = 256) {
	// The same seed gives the same bytes again, so a test can rebuild its data later instead of
	// keeping it. With a modulo the values run from 0 to modulo - 1.
	std::vector<uint8_t> out(n);
	for (size_t i = 0; i < n; i++) {
		seed = seed * 1103515245u + 12345u;
		// The low bits of such a generator repeat after short periods, so the byte is taken from
		// bit 16 upwards.
		out[i] = (uint8_t)((seed >> 16) % modulo);
	}
	return out;
}

// Enters rooms of the old formats and reads back the pixels and mask bytes that drawing leaves. A
// test calls enter first, then change, which prepares the picture's tables, and then drawRoom;
// both later steps use the offset that enter stored.
class ScummOldImages : public ScummOldFixture {
protected:
	Scumm::ScummEngine *enter(const char *gameid, const char *platform, const std::string &room, int width,
	                          int height, uint32_t imageOffset = 0) {
		_imageOffset = imageOffset;
		return enterOld(gameid, platform, room, width, height);
	}
	void change(Scumm::ScummEngine *e) {
		e->gdi.roomChanged(e->getResourceAddress(Scumm::rtRoom, 1), _imageOffset, 0);
	}
	static const byte *resource(Scumm::ScummEngine *e, int type, int idx, const std::string &data) {
		return putResource(e, type, idx, data);
	}
	// Coordinates count from the top left of the main virtual screen's back buffer. As drawRoom
	// puts each strip at its own place, they are room coordinates as well.
	static byte backPixel(Scumm::ScummEngine *e, int x, int y) {
		Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		return vs->backPixels[y * vs->pitch + x];
	}
	// One mask byte covers the eight pixels of one line in one strip.
	static byte mask(Scumm::ScummEngine *e, int strip, int line) { return *e->gdi.getMaskBuffer(strip, line, 1); }
	// 0xEE marks pixels that were not drawn. The version 1 and 2 pictures here use colours below
	// 16, so it can't be mistaken for one of theirs.
	static void clearBack(Scumm::ScummEngine *e) {
		Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		memset(vs->backPixels, 0xEE, (size_t)vs->pitch * vs->h);
	}
	// The strip number is passed both as the place on the screen and as the first strip of the
	// picture, so a part of the room lands where the whole room would have put it.
	void drawRoom(Scumm::ScummEngine *e, int strip, int count) {
		Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		e->gdi.drawBitmap(e->getResourceAddress(Scumm::rtRoom, 1) + _imageOffset, vs, strip, 0, e->_roomWidth,
		                  e->_roomHeight, strip, count, 0);
	}
	// The C64 Zak McKracken room entered as the room change enters it, then drawn whole.
	Scumm::ScummEngine *enterC64Room(const ScummTestData::C64Room &r) {
		Scumm::ScummEngine *e = enter("zak", "c64", ScummTestData::c64RoomBlock(r), 320, 128);
		EXPECT_EQ(e->_version, 1);
		// These two calls stand in for change(): the picture's tables must come from the engine's
		// own way of entering a room, which the tests using this helper rely on.
		e->initRoomSubBlocks();
		e->resetRoomSubBlocks();
		clearBack(e);
		// The flag asks for every strip, as the callers compare all 320 columns.
		e->_fullRedraw = true;
		e->redrawBackgroundStrips();
		return e;
	}
	// Bytes from the start of the room resource to its picture: 0 for the C64 and NES rooms, and
	// the size of the block in front for version 2.
	uint32_t _imageOffset = 0;
};

// ---- version 2 ----

// A picture with runs across column and strip borders, stretches that repeat the line's last
// colour, and one lone pixel per column.
Picture v2Picture(int width, int height, uint32_t seed) {
	// The outer loop goes over x, so a column that copies the one to its left finds it finished,
	// lone pixel included.
	Picture p(width, height);
	std::vector<uint8_t> r = noise((size_t)width * height, seed, 16);
	for (int x = 0; x < width; x++)
		for (int y = 0; y < height; y++) {
			// Five of every fifteen columns are copies: 5 to 9, 20 to 24 and so on.
			if ((x / 5) % 3 == 1 && x > 0)
				p.at(x, y) = p.at(x - 1, y);
			else
				p.at(x, y) = (uint8_t)(((x * 3) / 11 + (y / 9)) % 16);
			// The row of the lone pixel moves down by 7 with each column and wraps round: at
			// height 128 it is row 70 in column 10 and row 12 in column 20.
			if (y == (x * 7) % height)
				p.at(x, y) = r[(size_t)x * height + y];
		}
	return p;
}

// Holds one vector for each strip with one byte for each line. The upper half is constant, which
// gives long runs; the lower half is noise with hardly any, so both kinds of data pass through the
// coder.
std::vector<std::vector<uint8_t>> v2Mask(int strips, int height, uint32_t seed) {
	std::vector<std::vector<uint8_t>> m(strips);
	for (int s = 0; s < strips; s++) {
		m[s] = noise(height, seed + s);
		for (int y = 0; y < height / 2; y++)
			m[s][y] = (uint8_t)(s & 1 ? 0xFF : 0x0F);
	}
	return m;
}

TEST_F(ScummOldImages, Version2RoomDrawsFromAnyStartStrip) {
	const int width = 320, height = kHeight;
	const Picture picture = v2Picture(width, height, 7);
	const auto maskData = v2Mask(width / 8, height, 11);
	// The block in front takes 4 bytes of header and 7 of text, which is the image offset of 11
	// passed below.
	const std::string room = oldBlock(0x4F52, "padding") + v2Image(picture, maskData);
	Scumm::ScummEngine *e = enter("zak", nullptr, room, width, height, 11);
	change(e);

	// A run crossing a strip border continues from what the table recorded for the strip.
	for (int start : {0, 1, 7, 23, 39}) {
		SCOPED_TRACE(start);
		clearBack(e);
		// Strip 0 starts a draw of the whole room. The other starts draw a single strip into a
		// cleared buffer, so nothing decoded just before it can help.
		const int count = start == 0 ? 40 : 1;
		drawRoom(e, start, count);
		for (int x = 8 * start; x < 8 * (start + count); x++)
			for (int y = 0; y < height; y++)
				ASSERT_EQ(backPixel(e, x, y), picture.at(x, y)) << x << "," << y;
		for (int s = start; s < start + count; s++)
			for (int y = 0; y < height; y++)
				ASSERT_EQ(mask(e, s, y), maskData[s][y]) << s << "," << y;
		// Nothing beside the strips drawn.
		if (start > 0) {
			// The last pixel of the strip to the left, x = 55 for strip 7, must still hold the
			// fill value.
			EXPECT_EQ(backPixel(e, 8 * start - 1, 0), 0xEE);
		}
	}
}

// The draw begins at strip 1 of the object, so the decoder has to work through strip 0 without
// showing it. The room's strip table, built by change, belongs to a different picture and must not
// be used for this one.
TEST_F(ScummOldImages, Version2ObjectDecodesFromItsStart) {
	const Picture room = v2Picture(320, kHeight, 3);
	const std::string roomData = oldBlock(0x4F52, "") + v2Image(room, v2Mask(40, kHeight, 1));
	Scumm::ScummEngine *e = enter("zak", nullptr, roomData, 320, kHeight, 4);
	change(e);
	const Picture object = v2Picture(24, 16, 99);
	const auto objectMask = v2Mask(3, 16, 5);
	const byte *image = resource(e, Scumm::rtTemp, 1, v2Image(object, objectMask));
	clearBack(e);
	// Strips 1 and 2 of the object at buffer strips 5 and 6, line 8.
	e->gdi.drawBitmap(image, &e->_virtScreens[Scumm::kMainVirtScreen], 5, 8, 24, 16, 1, 2, Scumm::Gdi::kDrawObjectImage);
	for (int x = 0; x < 16; x++)
		for (int y = 0; y < 16; y++)
			ASSERT_EQ(backPixel(e, 40 + x, 8 + y), object.at(8 + x, y)) << x << "," << y;
	// Strips 5 and 6 cover the pixels 40 to 55, so 39 and 56 are the nearest ones on either side
	// that must stay untouched.
	EXPECT_EQ(backPixel(e, 39, 8), 0xEE);
	EXPECT_EQ(backPixel(e, 56, 8), 0xEE);
	for (int y = 0; y < 16; y++) {
		EXPECT_EQ(mask(e, 5, 8 + y), objectMask[1][y]);
		EXPECT_EQ(mask(e, 6, 8 + y), objectMask[2][y]);
	}
}

TEST_F(ScummOldImages, Version2BadRoomsAreRefused) {
	const Picture picture = v2Picture(64, 32, 1);
	const std::string image = v2Image(picture, v2Mask(8, 32, 1));
	struct Case {
		int width, height;
		std::string data;
		const char *message;
	};
	// Two cases have a size that is refused, 968 pixels being 121 strips. The other two keep the
	// right size and lose data; a single missing byte at the end is enough.
	const Case cases[] = {
	    {968, 32, image, "Version 2 room of 968 x 32 pixels"},
	    {64, 129, image, "Version 2 room of 64 x 129 pixels"},
	    {64, 32, image.substr(0, image.size() / 2), "Version 2 room image ends inside its data"},
	    {64, 32, image.substr(0, image.size() - 1), "Version 2 room image ends inside its data"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		// Each room is entered 32 lines high. The height under test goes to generateStripTable
		// alone, so the refusal comes from there.
		Scumm::ScummEngine *e = enter("zak", nullptr, oldBlock(0x4F52, "") + c.data, c.width, 32, 4);
		// EXPECT_DEATH runs the statement in a child process, so the loop goes on after the error.
		// The 4 skips the header of the empty block before the picture.
		EXPECT_DEATH(e->gdi.generateStripTable(e->getResourceAddress(Scumm::rtRoom, 1) + 4, c.width, c.height, nullptr),
		             c.message);
	}
}

// ---- C64 ----

C64Room c64Room(int columns, int rows, uint32_t seed) {
	C64Room r;
	r.columns = columns;
	r.rows = rows;
	r.colors[0] = 6;
	r.colors[1] = 9;
	r.colors[2] = 13;
	r.colors[3] = 0;
	// 2048 bytes are 256 characters of 8 lines, so each byte of the random cells names a character
	// that exists.
	r.charset = noise(2048, seed);
	const size_t cells = (size_t)columns * rows;
	r.cells = noise(cells, seed + 1);
	r.cellColors = noise(cells, seed + 2, 16);
	// The values 0 to 3 match the four mask characters below, 32 bytes at 8 bytes each.
	r.maskCells = noise(cells, seed + 3, 4);
	r.maskChars = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF0, 0x0F, 0x3C,
	               0x00, 0x00, 0x00, 0x00, 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81,
	               0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
	return r;
}

TEST_F(ScummOldImages, C64RoomCellsDrawAndMaskInverted) {
	const C64Room r = c64Room(40, 16, 21);
	Scumm::ScummEngine *e = enter("maniac", "c64", c64RoomBlock(r), 320, 128);
	change(e);
	drawRoom(e, 0, 40);
	for (int x = 0; x < 320; x++)
		for (int y = 0; y < 128; y++)
			ASSERT_EQ(backPixel(e, x, y), r.pixel(x, y)) << x << "," << y;
	for (int s = 0; s < 40; s++)
		for (int y = 0; y < 128; y++) {
			const int chr = r.maskCells[y / 8 + s * r.rows];
			// A mask character byte 0xFF hides nothing.
			ASSERT_EQ(mask(e, s, y), (byte)~r.maskChars[chr * 8 + y % 8]) << s << "," << y;
		}

	// Zak's colour change takes colours 1 and 2 from the room colour map.
	e->_roomColorMap[0] = 255;
	e->_roomColorMap[1] = 4;
	e->_roomColorMap[2] = 5;
	// The strip is drawn again without another change(), so the colours must be taken from the map
	// when drawing.
	drawRoom(e, 3, 1);
	for (int x = 24; x < 32; x++)
		for (int y = 0; y < 128; y++) {
			const int cell = y / 8 + 3 * r.rows;
			// A character byte holds four pairs of bits, the leftmost in the top bits, and each
			// pair colours two pixels. For x % 8 = 5 the pair is number 2 and the shift 6 - 4 = 2.
			const int bits = (r.charset[r.cells[cell] * 8 + y % 8] >> (6 - 2 * ((x % 8) / 2))) & 3;
			// Pairs 1 and 2 follow the map, pair 0 keeps the room's first colour, and pair 3 takes
			// the low three bits of the cell's own colour.
			const byte want = bits == 0 ? r.colors[0] : bits == 1 ? 4 : bits == 2 ? 5 : (r.cellColors[cell] & 7);
			ASSERT_EQ(backPixel(e, x, y), want) << x << "," << y;
		}
}

TEST_F(ScummOldImages, C64ObjectCellsDraw) {
	const C64Room r = c64Room(40, 16, 5);
	Scumm::ScummEngine *e = enter("maniac", "c64", c64RoomBlock(r), 320, 128);
	change(e);
	// A 3 x 2 cell object: characters, colours, mask characters, row by row.
	const int cols = 3, rows = 2;
	// Three tables of six bytes each follow one another. Unlike the room's they run row by row:
	// the cell in row 1, column 2 has its character at index 5 (15), its colour at 11 (6) and its
	// mask character at 17 (0).
	std::vector<uint8_t> cells = {10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 1, 0};
	const byte *image = resource(e, Scumm::rtTemp, 1, c64ObjectImage(cells, r.colors));
	clearBack(e);
	e->gdi.drawBitmap(image, &e->_virtScreens[Scumm::kMainVirtScreen], 10, 16, 24, 16, 0, 3,
	                  Scumm::Gdi::kDrawObjectImage);
	for (int x = 0; x < 24; x++)
		for (int y = 0; y < 16; y++) {
			const int col = x / 8, row = y / 8;
			const int bits = (r.charset[cells[row * cols + col] * 8 + y % 8] >> (6 - 2 * ((x % 8) / 2))) & 3;
			const byte want = bits == 3 ? (cells[(row + rows) * cols + col] & 7) : r.colors[bits];
			ASSERT_EQ(backPixel(e, 80 + x, 16 + y), want) << x << "," << y;
		}
	// The mask table starts after 2 * rows rows of cells. The object's mask is inverted just as
	// the room's is.
	for (int s = 0; s < 3; s++)
		for (int y = 0; y < 16; y++)
			ASSERT_EQ(mask(e, 10 + s, 16 + y), (byte)~r.maskChars[cells[(y / 8 + 2 * rows) * cols + s] * 8 + y % 8]);
}

TEST_F(ScummOldImages, C64RoomsThatDoNotFitAreRefused) {
	struct Case {
		std::string room;
		const char *message;
	};
	C64Room big = c64Room(80, 60, 1);
	C64Room manyMasks = c64Room(4, 4, 1);
	manyMasks.maskChars.assign(4100, 0);
	const std::string good = c64RoomBlock(c64Room(4, 4, 1));
	// The first two rooms are whole but too large for the tables; the last two are a small good
	// room cut off in its packed data and in its header.
	const Case cases[] = {
	    {c64RoomBlock(big), "80 x 60 cells does not fit"},
	    {c64RoomBlock(manyMasks), "4100 bytes of mask characters do not fit"},
	    {good.substr(0, good.size() - 3), "C64 packed picture ends inside its data"},
	    {good.substr(0, 15), "C64 room: its header is cut short"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Scumm::ScummEngine *e = enter("maniac", "c64", c.room, 32, 32);
		EXPECT_DEATH(change(e), c.message);
	}
	Scumm::ScummEngine *e = enter("maniac", "c64", good, 32, 32);
	change(e);
	// The room itself is good and already entered, so the refusal concerns the object's size, 40 x
	// 18 cells.
	EXPECT_DEATH(e->gdi.unpackC64Object(e->getResourceAddress(Scumm::rtRoom, 1), 320, 144),
	             "C64 object of 320 x 144 pixels does not fit");
}

// ---- NES ----

class ScummNesImages : public ScummOldImages {
protected:
	// The base set as costume 37 and the room's set as 37 + tileSet.
	Scumm::ScummEngine *enterNes(const NesRoom &room, const std::vector<uint8_t> &baseTiles, int baseCount,
	                             const std::vector<uint8_t> &roomTiles) {
		// The order matters: the base set must be in place before decodeNESBaseTiles, and the
		// room's set before the change() that follows in the test, which adds it behind the base
		// tiles.
		Scumm::ScummEngine *e = enter("maniac", "nes", nesRoomBlock(room), room.width * 8, 128);
		resource(e, Scumm::rtCostume, 37, nesTileSet(baseTiles, baseCount));
		if (room.tileSet)
			resource(e, Scumm::rtCostume, 37 + room.tileSet, nesTileSet(roomTiles, (int)roomTiles.size() / 16));
		e->decodeNESBaseTiles();
		return e;
	}
	// Makes a room without masks that uses tile set 3, which is costume 40. A test that wants
	// masks adds them itself.
	static NesRoom nesRoom(int width, uint32_t seed) {
		NesRoom r;
		r.width = width;
		r.tileSet = 3;
		for (int i = 0; i < 16; i++)
			r.palette[i] = (uint8_t)(0x10 + i);
		// These three are the colour numbers that loading a room translates. The fourth entry,
		// 0x13, is one that passes unchanged.
		r.palette[0] = 0x0D;
		r.palette[1] = 0x1D;
		r.palette[2] = 0x00;
		r.tiles = noise((size_t)16 * width, seed, 48);
		// A room 28 tiles wide brings 32 attribute bytes, the other widths 64.
		r.attributes = noise(width == 28 ? 32 : 64, seed + 1);
		return r;
	}
};

TEST_F(ScummNesImages, RoomTilesPalettesAndMasks) {
	NesRoom r = nesRoom(30, 9);
	r.maskCount = 1;
	r.maskWidth = 4;
	r.masks = noise(16 * 4, 77);
	// 20 base tiles and 28 of the room's own make 48, so all the tile numbers that nesRoom
	// produces refer to loaded tiles.
	const std::vector<uint8_t> base = noise(16 * 20, 1), own = noise(16 * 28, 2);
	Scumm::ScummEngine *e = enterNes(r, base, 20, own);
	EXPECT_EQ(e->_nesBaseTiles, 20);
	change(e);
	EXPECT_EQ(e->_nesFirstStrip, 1);
	// 0x0D and 0x1D become 0x00; 0x00 becomes 0x1D.
	EXPECT_EQ(e->_nesPalette[0][0], 0x00);
	EXPECT_EQ(e->_nesPalette[0][1], 0x00);
	EXPECT_EQ(e->_nesPalette[0][2], 0x1D);
	EXPECT_EQ(e->_nesPalette[0][3], 0x13);
	// The room's set follows the base set in the pattern table.
	EXPECT_EQ(0, memcmp(e->_nesPatternTable[1], base.data(), base.size()));
	EXPECT_EQ(0, memcmp(e->_nesPatternTable[1] + 20 * 16, own.data(), own.size()));

	drawRoom(e, 0, 30);
	for (int s = 0; s < 30; s++) {
		// The room's tiles begin at column 2 of the tile table, so the attributes are looked up
		// two columns further on.
		const int x = s + 2;
		for (int y = 0; y < 128; y++) {
			const int row = y / 8;
			const int p = (r.attributes[((row << 2) & 0x30) | ((x >> 2) & 15)] >> (((row & 2) << 1) | (x & 2))) & 3;
			const byte *tile = e->_nesPatternTable[1] + r.tiles[row * 30 + s] * 16;
			const byte c0 = tile[y % 8], c1 = tile[y % 8 + 8];
			for (int j = 0; j < 8; j++) {
				// A tile has two planes of 8 bytes. The first gives the low bit of a pixel, the
				// second the high bit, and the leftmost pixel is in bit 7.
				const int bits = ((c0 >> (7 - j)) & 1) | (((c1 >> (7 - j)) & 1) << 1);
				// The attribute bits choose one of four groups of four colours, the tile bits the
				// colour within the group.
				ASSERT_EQ(backPixel(e, 8 * s + j, y), e->_nesPalette[0][bits | (p << 2)]) << s << "," << y;
			}
			// The room's mask has one bit for each tile, lowest bit first: strip 10 is bit 2 of
			// byte 1. Where it is set the mask byte marks the tile's pixels that are not colour 0;
			// elsewhere it is 0.
			const bool keep = (r.masks[row * 4 + (s >> 3)] >> (s & 7)) & 1;
			ASSERT_EQ(mask(e, s, y), keep ? (byte)(c0 | c1) : 0) << s << "," << y;
		}
	}
}

TEST_F(ScummNesImages, RoomWidthDecidesFirstStripAndAttributes) {
	struct Case {
		int width;
		int firstStrip;
	};
	for (const Case &c : {Case{28, 2}, Case{32, 0}, Case{60, 0}}) {
		SCOPED_TRACE(c.width);
		NesRoom r = nesRoom(c.width, c.width);
		Scumm::ScummEngine *e = enterNes(r, noise(32, 1), 2, noise(32, 2));
		// A fill value shows which attribute bytes change() leaves alone.
		memset(e->gdi._nesAttributes, 0xAB, 64);
		change(e);
		EXPECT_EQ(e->_nesFirstStrip, c.firstStrip);
		// k counts the room's bytes and moves on only when one is compared, so in the narrow room
		// byte 8 is expected at index 16.
		for (int i = 0, k = 0; i < 64; i++) {
			// A room 28 tiles wide leaves every second group of 8 untouched.
			if (c.width == 28 && (i / 8) % 2 == 1)
				EXPECT_EQ(e->gdi._nesAttributes[i], 0xAB) << i;
			else
				EXPECT_EQ(e->gdi._nesAttributes[i], r.attributes[k++]) << i;
		}
		// Each row of the table has two empty columns, then the room's tiles, then an empty column
		// again.
		EXPECT_EQ(e->gdi._nesTiles[5][0], 0);
		EXPECT_EQ(e->gdi._nesTiles[5][1], 0);
		EXPECT_EQ(e->gdi._nesTiles[5][2], r.tiles[5 * c.width]);
		EXPECT_EQ(e->gdi._nesTiles[5][c.width + 2], 0);
		EXPECT_FALSE(e->gdi._nesHasMasks);
	}
}

TEST_F(ScummNesImages, BadRoomsAndTileSetsAreRefused) {
	NesRoom wide = nesRoom(61, 1);
	NesRoom badSet = nesRoom(30, 1);
	// Set 40 would be costume 77, which is not loaded. The other rooms use set 3, the costume 40
	// put in place in the loop.
	badSet.tileSet = 40;
	const std::string good = nesRoomBlock(nesRoom(30, 1));
	struct Case {
		std::string room;
		const char *message;
	};
	const Case cases[] = {
	    {nesRoomBlock(wide), "NES room 1 is 61 tiles wide"},
	    {nesRoomBlock(badSet), "uses tile set 40"},
	    {good.substr(0, good.size() - 4), "ends inside its data|a table lies past its end"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Scumm::ScummEngine *e = enter("maniac", "nes", c.room, 240, 128);
		resource(e, Scumm::rtCostume, 37, nesTileSet(noise(32, 1), 2));
		resource(e, Scumm::rtCostume, 40, nesTileSet(noise(32, 1), 2));
		e->decodeNESBaseTiles();
		EXPECT_DEATH(change(e), c.message);
	}

	// A tile set larger than the table fills it and stops.
	Scumm::ScummEngine *e = enter("maniac", "nes", good, 240, 128);
	resource(e, Scumm::rtCostume, 37, nesTileSet(noise(16 * 200, 1), 200));
	resource(e, Scumm::rtCostume, 40, nesTileSet(noise(16 * 100, 3), 100));
	e->decodeNESBaseTiles();
	change(e);
	const std::vector<uint8_t> tail = noise(16 * 100, 3);
	// The table holds 256 tiles, so after 200 base tiles there is space for the first 56 of the
	// room's 100. The same seed rebuilds the bytes to compare with.
	EXPECT_EQ(0, memcmp(e->_nesPatternTable[1] + 200 * 16, tail.data(), 56 * 16));
}

TEST_F(ScummNesImages, CostumeSetsTakeTheirTablesTilesAndPalette) {
	Scumm::ScummEngine *e = enterNes(nesRoom(30, 1), noise(32, 1), 2, noise(32, 2));
	const std::vector<uint8_t> tiles = noise(16 * 256, 8);
	// The length in front counts its own two bytes, so 16 colours give 18. The string needs its
	// explicit length because its first byte is zero.
	std::string palette = le16(18) + std::string("\x00\x1D\x0D\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11", 16);
	// The resources of the two sets alternate: set 1 uses 26, 28 and so on up to 36, set 0 the odd
	// numbers from 25 to 35. The letters a to d show which resource ended up in which table.
	for (int i = 0; i < 4; i++)
		resource(e, Scumm::rtCostume, 26 + 2 * i, le16(6) + std::string(1, (char)('a' + i)) + "bcd");
	resource(e, Scumm::rtCostume, 34, nesTileSet(tiles, 0));
	resource(e, Scumm::rtCostume, 36, palette);
	e->loadNESCostumeSet(1);
	EXPECT_EQ(e->_nesCostumeSet, 1);
	EXPECT_EQ(e->_nesCostumeDescriptors[0], 'a');
	EXPECT_EQ(e->_nesCostumeData[0], 'd');
	// The length of 6 stored in front less its own two bytes.
	EXPECT_EQ(e->_nesCostumeDataSize, 4u);
	// A count of 0 is 256 tiles: the whole table.
	EXPECT_EQ(0, memcmp(e->_nesPatternTable[0], tiles.data(), 4096));
	// In a costume palette 0x00 and 0x1D change places and 0x0D stays as it is, whereas a room
	// palette turns 0x0D into 0x00.
	EXPECT_EQ(e->_nesPalette[1][0], 0x1D);
	EXPECT_EQ(e->_nesPalette[1][1], 0x00);
	EXPECT_EQ(e->_nesPalette[1][2], 0x0D);
	EXPECT_DEATH(e->loadNESCostumeSet(2), "NES costume set 2 does not exist");
}


// A version 1 room entered and redrawn shows its picture, which its own tables hold.
TEST_F(ScummOldImages, AVersionOneRoomIsDrawnWhenTheRoomIs) {
	const C64Room r = c64Room(40, 16, 21);
	// Neither change() nor drawRoom() is called, so this covers the engine's own path from
	// entering a room to its picture.
	Scumm::ScummEngine *e = enterC64Room(r);
	for (int x = 0; x < 320; x++)
		for (int y = 0; y < 128; y++)
			ASSERT_EQ(backPixel(e, x, y), r.pixel(x, y)) << x << "," << y;
}

// Zak McKracken's version 1 colour change: the room script's colour operation takes colours
// 1 and 2 of the room picture from its two values once the room is drawn again.
TEST_F(ScummOldImages, TheRoomColourChangeOfVersionOneReachesThePicture) {
	const C64Room r = c64Room(40, 16, 21);
	Scumm::ScummEngine *e = enterC64Room(r);
	// Checks that the room starts in its own colours, before the script changes them.
	ASSERT_EQ(backPixel(e, 0, 0), r.pixel(0, 0));

	// o2_roomOps with the room-colour sub-operation 2 and the colours 4 and 5.
	OldScript s;
	s.ins("o2_roomOps", {vb(4), vb(5), oldByte(2)}).ins("o5_stopObjectCode", {});
	// The script table is allocated with this count, which has to exceed the script number 20 used
	// below.
	e->_numScripts = 30;
	e->allocResTypeData(Scumm::rtScript, 0, e->_numScripts, "script", 0);
	resource(e, Scumm::rtScript, 20, oldBlock(0x4353, s.code()));
	e->runScript(20, false, false, nullptr);
	// The script just asks for a redraw; the new colours reach the back buffer with the next
	// redrawBackgroundStrips.
	EXPECT_TRUE(e->_fullRedraw);
	e->redrawBackgroundStrips();
	int changed = 0;
	for (int x = 0; x < 320; x++)
		for (int y = 0; y < 128; y++) {
			const int cell = y / 8 + (x / 8) * r.rows;
			const int bits = (r.charset[r.cells[cell] * 8 + y % 8] >> (6 - 2 * ((x % 8) / 2))) & 3;
			const byte want = bits == 0 ? r.colors[0] : bits == 1 ? 4 : bits == 2 ? 5 : (r.cellColors[cell] & 7);
			ASSERT_EQ(backPixel(e, x, y), want) << x << "," << y;
			// Counts the pixels that use the two changed colours, so that a picture without them
			// can't pass.
			changed += bits == 1 || bits == 2;
		}
	EXPECT_GT(changed, 0);
}


// The NES built-in cursor is tile 250 of the costume tiles in the costume set's colours.
TEST_F(ScummNesImages, TheBuiltInCursorTakesTheCostumeColours) {
	Scumm::ScummEngine *e = enterNes(nesRoom(30, 1), noise(32, 1), 2, noise(32, 2));
	const std::vector<uint8_t> tiles = noise(16 * 256, 9);
	const std::string colours("\x00\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2E\x2F\x30", 16);
	// Set 0 takes the odd numbers: 25 to 31 here, the tiles at 33 and the colours at 35.
	for (int i = 0; i < 4; i++)
		resource(e, Scumm::rtCostume, 25 + 2 * i, le16(6) + "abcd");
	resource(e, Scumm::rtCostume, 33, nesTileSet(tiles, 0));
	resource(e, Scumm::rtCostume, 35, le16(18) + colours);
	e->loadNESCostumeSet(0);
	for (int idx : {0, 3}) {
		SCOPED_TRACE(idx);
		// showBuiltinCursor belongs to the version 5 engine class, hence the cast.
		static_cast<Scumm::ScummEngine_v5 *>(e)->showBuiltinCursor(idx);
		ASSERT_EQ(_system->cursorW, 8u);
		ASSERT_EQ(_system->cursorH, 8u);
		int wrong = 0;
		for (int i = 0; i < 8; i++)
			for (int j = 0; j < 8; j++) {
				const int c0 = (tiles[250 * 16 + i] >> (7 - j)) & 1, c1 = (tiles[250 * 16 + i + 8] >> (7 - j)) & 1;
				// Cursor 3 uses the second group of four colours: tile bits of 2 give entry 6,
				// which is colour 0x26. Cursor 0 uses the first group, whose entry 0 is the one
				// that gets swapped.
				const int entry = (c0 | (c1 << 1)) | (idx == 3 ? 4 : 0);
				// The loader swaps colour numbers 0 and 0x1D.
				const byte want = entry == 0 ? 0x1D : (byte)colours[entry];
				wrong += _system->cursor[i * 8 + j] != want;
			}
		EXPECT_EQ(wrong, 0);
	}
}

} // End of namespace image_old_test
} // End of namespace ScummTest
