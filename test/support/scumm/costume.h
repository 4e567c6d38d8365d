// SCUMM test data: classic costumes (formats 0x57 to 0x61) in each header style, with their
// animation definitions, command bytes, limb picture tables and column RLE pictures.
#ifndef TEST_SUPPORT_SCUMM_COSTUME_H
#define TEST_SUPPORT_SCUMM_COSTUME_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// One limb picture: width x height colour indices row by row (0 transparent). Format 0x57
// pictures are 2-bit values whose width is a multiple of 8, drawn in pixel pairs (only the
// even pixels are stored).
struct CostumePicture {
	int width = 0, height = 0;
	int relX = 0, relY = 0, moveX = 0, moveY = 0;
	std::vector<uint8_t> pixels;
	// Formats 0x60 and 0x61: take the data of picture ex2 of limb ex1 (0xFF 0xFF: own data).
	int ex1 = 0xFF, ex2 = 0xFF;
	// Raw data in place of the encoded pixels, when not empty.
	std::string raw;
};

// A limb's part of one animation: the command index (-1: the limb is cleared), the number of
// further commands of its loop, and whether it plays once.
struct CostumeAnimLimb {
	int limb = 0;
	int command = -1;
	int length = 0;
	bool once = false;
};

enum CostumeHeader {
	kCostumeBig,       // version 5: COST, 8-byte header; offsets count from 2 bytes into the block
	kCostumeBigV6,     // version 6: the header table 8 bytes into the block, 6 bytes of its own
	kCostumeSmall,     // versions 3 and 4: 6-byte header
	kCostumeOldBundle  // versions 1 to 3: 4-byte header, a 1-byte palette
};

struct CostumeSpec {
	int version = 5;         // one-byte command indexes and masks up to 3 (masks 1 byte in 1)
	int format = 0x58;       // 0x57, 0x58, 0x59, 0x60, 0x61
	bool mirror = false;     // every direction drawn mirrored
	int numAnim = -1;        // -1: the highest animation given
	std::vector<uint8_t> palette; // numColors entries (old bundle: its first byte only)
	std::vector<uint8_t> commands;
	std::vector<std::vector<CostumePicture>> limbs; // per limb, its pictures
	std::map<int, std::vector<CostumeAnimLimb>> anims; // animation number (frame x 4 + direction)
};

// The whole costume block as the resource holds it.
std::string costumeBlock(CostumeHeader header, const CostumeSpec &spec);
// A version 6 costume of 16 colours (32 to 47) whose one picture stands in every direction
// and in frames 1 to 6.
std::string oneFigureCostume(const CostumePicture &picture);
// The column-by-column runs of a picture: 16 colours (colourBits 4) or 32 (5).
std::string encodeCostumeRle(const std::vector<uint8_t> &pixels, int width, int height, int colourBits);
// Format 0x57 data: 8-pixel columns of pair bytes (the left pair in the top bits) in runs
// and literals.
std::string encodeCostumeV1(const std::vector<uint8_t> &pixels, int width, int height);

} // End of namespace ScummTestData

#endif
