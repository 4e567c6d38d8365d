// SCUMM test data: AKOS costumes (header, palette, animations, command stream, pictures and
// the HE tables) and the picture encoders of codecs 1 and 16.
#ifndef TEST_SUPPORT_SCUMM_AKOS_H
#define TEST_SUPPORT_SCUMM_AKOS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

// One limb of an animation definition: type 1, 4 and 5 carry no range.
struct AkosLimb {
	int limb;
	int type;
	uint16_t start = 0, length = 0;
};

// One picture: its AKCI record and its data in the costume's codec.
struct AkosPictureData {
	int width, height;
	int relX = 0, relY = 0, moveX = 0, moveY = 0;
	std::string data;
};

struct AkosCostume {
	int flags = 0;   // bit 0 always mirrored, bit 1 eight directions
	int codec = 1;
	std::vector<uint8_t> palette; // AKPL
	std::string rgbs;             // RGBS payload, written when not empty
	// Per animation its definition (akosAnimation); empty: none (offset 0).
	std::vector<std::string> animations;
	std::string aksq;
	std::vector<AkosPictureData> pictures;
	std::vector<uint16_t> akfo;    // written when not empty
	std::vector<uint32_t> akct;    // written when not empty
	std::vector<std::pair<uint32_t, uint32_t>> akst; // {sequence start, AKCT offset}
	std::vector<std::vector<uint16_t>> aksf;         // {start, AKFO offset, AKFO count}
	int numAnimations = -1;        // AKHD's count; -1: the animations given

	// The whole "AKOS" block.
	std::string build() const;
};

// An AKCH definition: the limb mask, then each limb's type and range.
std::string akosAnimation(const std::vector<AkosLimb> &limbs);

// AKSQ pieces: a picture number (one byte below 128, else 0x8000 | n big-endian), and a
// command with its operand bytes.
std::string akosPictureCode(int number);
std::string akosCommand(uint16_t code, const std::string &operands = "");
// One picture of a complex command: x and y offsets, then the number (one or two bytes).
std::string akosComplexPicture(int x, int y, int number);

// Codec 1: column by column from the top, runs of colour << (8 - colourBits) | length.
std::string encodeAkosCodec1(const std::vector<uint8_t> &pixels, int width, int height, int colourBits);
// Codec 16: bits per colour, the first colour, then the bit stream of changes, literals and
// repeats, row by row.
std::string encodeAkosCodec16(const std::vector<uint8_t> &pixels, int width, int height, int bitsPerColour);

} // End of namespace ScummTestData

#endif
