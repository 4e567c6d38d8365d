// SCUMM test data: a NES cartridge image laid out piece by piece.
#include "support/scumm/cartridge_nes.h"

#include "support/scumm/blocks.h"
#include "support/scumm/image_old.h"

namespace ScummTestData {

// Collects cartridge pieces, then joins them into one iNES image in the order they were added. A
// piece's offset stays 0 until the image is laid out, so tables that need offsets must be made
// after that. The free functions build the bytes of the single piece forms.
int Cartridge::add(int kind, int row, const std::string &bytes, int file) {
	pieces.push_back(CartridgePiece{kind, row, bytes, 0});
	// Room files count from 1, the array from 0.
	if (file)
		files[file - 1].push_back((int)pieces.size() - 1);
	return (int)pieces.size() - 1;
}

std::string Cartridge::image() {
	// iNES: signature, 8 x 16 KB of program, no character memory, mapper 1.
	std::string out = std::string("NES\x1A", 4) + u8(8) + u8(0) + u8(0x10) + std::string(9, '\0');
	for (CartridgePiece &p : pieces) {
		// Three filler bytes go before each piece, so the first one starts at 16 + 3 = 19.
		out += std::string(3, '\x55');
		p.offset = (uint32_t)out.size();
		out += p.bytes;
	}
	// The image has a fixed size of 131088 bytes; the pieces must fit, as resize also cuts.
	out.resize(16 + 8 * 16384, '\0');
	return out;
}

std::string nesLengthPiece(const std::string &body) {
	return le16(body.size() + 2) + body;
}

std::string nesMusicPiece(const std::string &header, const std::string &data) {
	// The count is in byte pairs, so the header needs an even length.
	return u8(2) + u8(100) + u8(header.size() / 2) + header + data + u8(0xFF);
}

std::string nesEffectPiece(int type, const std::vector<std::string> &commands) {
	std::string out = u8(type) + u8(10);
	for (const std::string &c : commands)
		out += c;
	return out + u8(0xFE);
}

std::string nesGraphicsPiece(int count, const std::vector<uint8_t> &tiles) {
	return u8(count) + nesPack(tiles);
}

std::string nesPrepositionPiece(const std::vector<std::string> &words) {
	std::string out;
	for (const std::string &w : words)
		out += w + std::string(1, '\0');
	return out;
}

} // End of namespace ScummTestData
