// SCUMM test data: the pictures of versions 1 and 2 (C64 cells, NES tiles, version 2 column
// streams), written from their layouts.
#ifndef TEST_SUPPORT_SCUMM_IMAGE_OLD_H
#define TEST_SUPPORT_SCUMM_IMAGE_OLD_H

#include "support/scumm/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// C64 packing: the four common bytes, then runs of a common byte, runs of another byte and
// literal stretches.
std::string c64Pack(const std::vector<uint8_t> &data, const uint8_t common[4]);

// A C64 room: cells in columns (cell of column s, row y at y + s * rows).
struct C64Room {
	int columns = 0, rows = 0;
	uint8_t colors[4] = {0, 1, 2, 3};
	std::vector<uint8_t> charset;   // 2048 bytes: 256 characters of 8 lines, 2 bits a pixel
	std::vector<uint8_t> cells, cellColors, maskCells;
	std::vector<uint8_t> maskChars; // 8 bytes a character, stored inverted
	// The pixel at (x, y) as the format defines it.
	uint8_t pixel(int x, int y) const;
};
// The room block: old-bundle header, sizes, colours, five table offsets, the packed tables.
std::string c64RoomBlock(const C64Room &room);
// An object: characters, colours and mask characters of w/8 x h/8 cells, row by row, packed.
std::string c64ObjectImage(const std::vector<uint8_t> &cells, const uint8_t common[4]);

// NES packing: (0x80 | n) and n literal bytes, or n and one byte repeated n times.
std::string nesPack(const std::vector<uint8_t> &data);
// A tile set: its length word (counting itself), the tile count (0 = 256) and the packed tiles.
std::string nesTileSet(const std::vector<uint8_t> &tiles, int count);

struct NesRoom {
	int width = 0;                  // in tiles
	int tileSet = 0;
	uint8_t palette[16] = {};
	std::vector<uint8_t> tiles;     // 16 rows of width tiles
	std::vector<uint8_t> attributes; // as many as the room stores (64, 32 in rooms 28 wide)
	int maskCount = 0;              // 0: no masks
	int maskWidth = 0;
	std::vector<uint8_t> masks;     // 16 rows of maskWidth bytes
};
std::string nesRoomBlock(const NesRoom &room);

// Version 2: colour commands down each column, column after column (set and repeat runs),
// then the mask stream strip by strip. mask holds width / 8 strips of height bytes.
std::string v2Image(const Picture &picture, const std::vector<std::vector<uint8_t>> &mask);

// A version 2 room: its header (size, width, height, image offset, object count, the objects'
// image offsets, all 0, and code offsets), the objects' code blocks, then the image.
std::string v2Room(int width, int height, const std::string &image, const std::vector<std::string> &objectCodes);

// A whole version 2 room: the header, the sound and script numbers to preload, the walk
// boxes (8 bytes each: upper and lower y in 2-line units, the four x in 8-pixel units, mask,
// flags) with their route table, each object's image and code, the exit and entry code and
// the room's image. The boxes' offset is one byte: they follow the header's lists.
struct V2Box {
	int top, bottom;                         // pixels, even
	int upperLeft, upperRight, lowerLeft, lowerRight; // pixels, multiples of 8
	uint8_t mask = 0, flags = 0;
};
struct V2RoomSpec {
	int width = 320, height = 128;
	std::string image;
	std::vector<std::pair<std::string, std::string>> objects; // (image, code block)
	std::vector<V2Box> boxes;
	// route[from][to]: the next box on the way
	std::vector<std::vector<uint8_t>> route;
	std::string exitCode, entryCode;
	std::vector<uint8_t> preloadSounds, preloadScripts;
};
std::string v2Room(const V2RoomSpec &room);

} // End of namespace ScummTestData

#endif
