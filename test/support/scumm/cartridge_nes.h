// SCUMM test data: a NES cartridge image (iNES header, then the game's pieces) and where
// each piece lies, for the tables the cartridge is read by.
#ifndef TEST_SUPPORT_SCUMM_CARTRIDGE_NES_H
#define TEST_SUPPORT_SCUMM_CARTRIDGE_NES_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// Piece kinds as the tables number them.
enum CartridgeKind {
	kPieceGlobal = 1,
	kPieceRoom,
	kPieceScript,
	kPieceSound,
	kPieceCostume,
	kPieceRoomGraphics,
	kPieceCostumeGraphics,
	kPieceSpritePalettes,
	kPieceSpriteDescriptions,
	kPieceSpriteLengths,
	kPieceSpriteOffsets,
	kPieceSpriteData,
	kPieceCharset,
	kPiecePrepositions
};

struct CartridgePiece {
	int kind;
	int row;           // its number within its kind
	std::string bytes; // as the cartridge holds it
	uint32_t offset = 0; // in the image, once laid out
};

class Cartridge {
public:
	// A piece of the kind; file: the room file (1 to 54) that lists it, 0 none.
	int add(int kind, int row, const std::string &bytes, int file);
	// The iNES header and the pieces one after the other; sets their offsets.
	std::string image();

	std::vector<CartridgePiece> pieces;
	std::vector<int> files[54]; // indices into pieces
};

// Piece forms: a room or script begins with its own length word (counting itself).
std::string nesLengthPiece(const std::string &body);
// Music: 2, 100, a count c, 2c bytes, then data ending with 0xFF.
std::string nesMusicPiece(const std::string &header, const std::string &data);
// An effect: type (0, 1 or 4), 10, then commands below 16 with 4 bytes and others with 1,
// ended by 0xFE.
std::string nesEffectPiece(int type, const std::vector<std::string> &commands);
// Tiles: the count (0 = 256), then the tile bytes packed.
std::string nesGraphicsPiece(int count, const std::vector<uint8_t> &tiles);
// The zero-terminated words of the preposition list.
std::string nesPrepositionPiece(const std::vector<std::string> &words);

} // End of namespace ScummTestData

#endif
