// Seeds of the fuzz targets of SCUMM versions 1 to 4: indexes, C64 disks, the NES cartridge,
// pictures and costumes, from the SCUMM test data builder.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/cartridge_nes.h"
#include "support/scumm/disk_c64.h"
#include "support/scumm/image.h"
#include "support/scumm/image_old.h"
#include "support/scumm/index_old.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

std::vector<uint8_t> pattern(size_t n, uint32_t seed, int modulo = 256) {
	std::vector<uint8_t> out(n);
	for (size_t i = 0; i < n; i++) {
		seed = seed * 1103515245u + 12345u;
		out[i] = (uint8_t)((seed >> 16) % modulo);
	}
	return out;
}

OldIndex oldTables(int objects, int rooms, int costumes, int scripts, int sounds) {
	auto entries = [](int count) {
		std::vector<OldEntry> out(count);
		for (int i = 0; i < count; i++)
			out[i] = OldEntry{(uint8_t)(i % 7), (uint16_t)(i + 1 == count ? 0xFFFF : 100 + i)};
		return out;
	};
	OldIndex index;
	for (int i = 0; i < objects; i++)
		index.objects.push_back(OldIndex::Object{(uint8_t)(i % 16), (uint8_t)(i / 16 % 16), (uint32_t)i * 0x10101 & 0xFFFFFF});
	index.rooms = entries(rooms);
	index.costumes = entries(costumes);
	index.scripts = entries(scripts);
	index.sounds = entries(sounds);
	return index;
}

// The first byte picks the game and platform as the target does: Maniac Mansion on the PC,
// NES and C64, Zak McKracken on the C64, Indiana Jones 3 on the PC and FM Towns, Monkey Island.
FuzzSeeds::Seeds indexOldSeeds(const std::string &) {
	OldIndex v4 = oldTables(25, 10, 7, 15, 4);
	v4.roomNames = {{1, "first"}, {2, "second"}};
	return {
	    {"maniac-classic", u8(0) + classicV1Index(oldTables(800, 55, 35, 200, 100), 0x0A31)},
	    {"maniac-enhanced", u8(0) + enhancedV2Index(oldTables(40, 6, 5, 9, 3))},
	    {"maniac-nes", u8(1) + classicV1Index(oldTables(775, 55, 80, 200, 100), 0x4643)},
	    {"maniac-c64", u8(2) + classicV1Index(oldTables(256, 55, 25, 160, 70), 0x0132)},
	    {"zak-c64", u8(3) + classicV1Index(oldTables(775, 59, 38, 155, 127), 0x0132)},
	    {"indy3", u8(4) + oldBundleV3Index(oldTables(30, 8, 4, 12, 6))},
	    {"indy3-towns", u8(5) + smallBlockV4Index(oldTables(30, 8, 4, 12, 6))},
	    {"monkey", u8(6) + smallBlockV4Index(v4)},
	};
}

// Byte 0 the game (bit 0 Maniac Mansion), bytes 1 and 2 where disk 1 ends, byte 3 the first
// room read; then the two disks. Rooms 1 to 4 lie on track 1, the rest nowhere, so the disks
// can stop after a few sectors.
FuzzSeeds::Seeds c64DiskSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	for (const bool maniac : {true, false}) {
		C64Game game(maniac);
		for (size_t r = 0; r < game.roomTracks.size(); r++) {
			game.roomTracks[r] = r >= 1 && r <= 4 ? 1 : 0;
			game.roomSectors[r] = (uint8_t)(game.roomDisks[r] == '1' ? 8 + 3 * r : 3 * r);
		}
		const std::string disk1 = game.disk1().substr(0, 21 * 256), disk2 = game.disk2().substr(0, 16 * 256);
		const size_t body = disk1.size() + disk2.size();
		uint32_t split = (uint32_t)((disk1.size() * 65536 + body - 1) / body);
		while (split * body / 65536 < disk1.size())
			split++;
		seeds.push_back({maniac ? "maniac" : "zak",
		                 u8(maniac) + u8(split >> 8) + u8(split & 0xFF) + u8(1) + disk1 + disk2});
	}
	return seeds;
}

// A graphics piece of exactly length bytes: the tile count, then literal runs covering the tiles.
std::string exactGraphicsPiece(int tiles, int length) {
	const int total = 16 * tiles, used = length - 1;
	const int ones = used - 1 - total, rest = total - ones;
	std::string out = u8(tiles);
	const std::vector<uint8_t> bytes = pattern((size_t)total, (uint32_t)length);
	for (int i = 0; i < ones; i++)
		out += u8(0x81) + u8(bytes[i]);
	out += u8(0x80 | rest) + std::string(bytes.begin() + ones, bytes.end());
	return out;
}

// The cartridge as the target's piece table reads it: each piece at its fixed place.
FuzzSeeds::Seeds nesCartSeeds(const std::string &) {
	Cartridge header;
	std::string image = header.image().substr(0, 16);
	image.resize(2414, '\x55');
	auto put = [&](uint32_t offset, const std::string &bytes) { image.replace(offset, bytes.size(), bytes); };
	const std::vector<uint8_t> global = pattern(775, 3);
	put(16, std::string(global.begin(), global.end()));
	for (int r = 1; r <= 54; r++)
		put(791 + (r - 1) * 8, nesLengthPiece(std::string(6, (char)r)));
	put(1300, exactGraphicsPiece(2, 60));
	put(1400, exactGraphicsPiece(2, 60));
	for (int i = 1; i <= 4; i++)
		put(1500 + i * 10, nesLengthPiece(std::string(8, (char)(0x40 + i))));
	for (int i = 0; i < 4; i++)
		put(1600 + i * 40, nesMusicPiece(std::string("\x01\x02", 2), std::string(34, (char)(0x10 + i))));
	put(1800, std::string(20, '\x02'));
	put(2100, exactGraphicsPiece(4, 100));
	const std::vector<uint8_t> charset = pattern(144, 9);
	put(2200, std::string(charset.begin(), charset.end()));
	put(2400, nesPrepositionPiece({"in", "with", "on", "to"}));
	return {{"cartridge", image}, {"other-rooms", u8(7) + image.substr(1)}};
}

// Byte 0 the form (version 2, C64 or NES; room or object), byte 1 the first strip, byte 2
// the strips drawn (or the object's size); then the picture.
FuzzSeeds::Seeds imageOldSeeds(const std::string &) {
	Picture room(320, 128);
	for (int y = 0; y < 128; y++)
		for (int x = 0; x < 320; x++)
			room.at(x, y) = (uint8_t)((x / 8 + y / 16) % 5 ? x / 20 : 7);
	std::vector<std::vector<uint8_t>> mask(40, std::vector<uint8_t>(128, 0));
	mask[3].assign(128, 0xF0);
	Picture object(24, 16);
	for (int i = 0; i < 24 * 16; i++)
		object.pixels[i] = (uint8_t)(i % 7);

	C64Room c64;
	c64.columns = 40;
	c64.rows = 16;
	c64.colors[0] = 6;
	c64.colors[1] = 9;
	c64.colors[2] = 13;
	c64.charset = pattern(2048, 1);
	c64.cells = pattern(640, 2);
	c64.cellColors = pattern(640, 3, 16);
	c64.maskCells = pattern(640, 4, 4);
	c64.maskChars = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF0, 0x0F, 0x3C, 0x00, 0x00, 0x00, 0x00,
	                 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};

	NesRoom nes;
	nes.width = 30;
	nes.tileSet = 3;
	for (int i = 0; i < 16; i++)
		nes.palette[i] = (uint8_t)(0x10 + i);
	nes.tiles = pattern(16 * 30, 5, 48);
	nes.attributes = pattern(64, 6);
	nes.maskCount = 1;
	nes.maskWidth = 4;
	nes.masks = pattern(64, 7);

	const uint8_t common[4] = {0, 1, 2, 3};
	const std::string strips = u8(0) + u8(39);
	return {
	    {"v2-room", u8(0) + strips + v2Image(room, mask)},
	    {"v2-object", u8(1) + u8(2) + u8(1) + v2Image(object, std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(16, 0x0F)))},
	    {"c64-room", u8(2) + strips + c64RoomBlock(c64).substr(4)},
	    {"c64-object", u8(3) + u8(2) + u8(1) + c64ObjectImage(pattern(6 * 3, 8), common)},
	    {"nes-room", u8(4) + strips + nesRoomBlock(nes).substr(4)},
	};
}

// Byte 0: bit 0 the NES, bits 1-4 the costume, bits 5-7 walking and facing; byte 1 the frame,
// byte 2 the animation step; then the costume (for the NES also cut into its sprite tables).
FuzzSeeds::Seeds costumeOldSeeds(const std::string &) {
	// C64: the look-up chain from limb 0, frame 0 to a 2 x 3 picture; the other limbs to none.
	std::string base(0x100, '\0');
	base[0x10] = 8;
	for (int l = 1; l < 8; l++)
		base[0x10 + l] = 9;
	base[0x18] = 12;
	base[0x19] = 13;
	base[0x1C] = 40;
	base[0x1D] = 41;
	base[40] = 50;
	base[41] = 60;
	base[52] = 0x60;
	std::string picture = u8(2) + u8(3) + u8(1) + u8(5) + std::string(2, '\0');
	for (int i = 0; i < 6; i++)
		picture += u8((i * 0x5B + 0x1B) & 0xFF);
	base.replace(0x60, picture.size(), picture);
	base[0x80 + 40] = 0;
	base[0x80 + 8] = (char)0x80;
	const std::string c64 = std::string(4, '\0') + u8(3) + le16(0x10) + le16(0x80) + base;

	// NES: animation 1 shows entries 0 and 1; the sprite tables follow in the other quarters.
	std::string table(48, '\0');
	table[2] = 48;
	table[3] = 2;
	table += std::string("\x00\x01", 2);
	std::string nes = le16(table.size() + 2) + table;
	nes.resize(64, '\0');
	nes += le16(0) + le16(0) + le16(0) + le16(2) + std::string(56, '\0');
	nes += std::string("\x00\x00\x01\x01", 4) + std::string(60, '\0');
	nes += std::string("\x04\x05\x11\x82\x05\xF2\x00\x06\x00\x7C\x05\x03", 12) + std::string(52, '\0');
	return {{"c64-standing", u8(4 << 1) + u8(0) + u8(0) + c64},
	        {"c64-walking", u8(4 << 1 | 0x20 | 0x40) + u8(1) + u8(1) + c64},
	        {"nes", u8(1 | 1 << 1) + u8(1) + u8(0) + nes}};
}

PELLMAR_FUZZ_SEEDS(scumm_index_old, indexOldSeeds);
PELLMAR_FUZZ_SEEDS(scumm_c64_disk, c64DiskSeeds);
PELLMAR_FUZZ_SEEDS(scumm_nes_cart, nesCartSeeds);
PELLMAR_FUZZ_SEEDS(scumm_image_old, imageOldSeeds);
PELLMAR_FUZZ_SEEDS(scumm_costume_old, costumeOldSeeds);

} // End of anonymous namespace
