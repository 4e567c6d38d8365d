// SCUMM test data: charset resources (CHAR blocks, version 3 fonts) and two-byte font files.
#include "support/scumm/charset.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

// Writes fonts in three layouts: a CHAR block with glyphs packed bit by bit, a version 3 font with
// 8 bytes a character, and a two-byte font whose glyphs carry their own index. The solid glyphs
// made here can fill the map that the CHAR writer takes, where a code without an entry gets no
// glyph.
CharGlyph solidGlyph(int width, int height, uint8_t value, int offsX, int offsY) {
	CharGlyph g;
	g.width = width;
	g.height = height;
	g.offsX = offsX;
	g.offsY = offsY;
	g.pixels.assign((size_t)width * height, value);
	return g;
}

std::string charBlock(int bpp, int fontHeight, int numChars, const std::map<int, CharGlyph> &glyphs,
                      const std::vector<uint8_t> &colours) {
	std::string table = u8(bpp) + u8(fontHeight) + le16(numChars);
	std::string data;
	// Offsets count from the bpp byte: 4 bytes of table header and 4 for each character put the
	// first glyph of a 128-character set at 516.
	const uint32_t dataStart = 4 + 4 * numChars;
	for (int c = 0; c < numChars; c++) {
		auto it = glyphs.find(c);
		if (it == glyphs.end()) {
			table += le32(0);
			continue;
		}
		table += le32(dataStart + (uint32_t)data.size());
		const CharGlyph &g = it->second;
		data += u8(g.width) + u8(g.height) + u8((uint8_t)g.offsX) + u8((uint8_t)g.offsY);
		// One continuous stream of bpp-bit values, rows not padded.
		uint32_t acc = 0;
		int bits = 0;
		for (uint8_t v : g.pixels) {
			acc = (acc << bpp) | (v & ((1u << bpp) - 1));
			bits += bpp;
			// The count meets 8 exactly only when bpp divides 8, so bpp must be 1, 2, 4 or 8.
			if (bits == 8) {
				data += (char)acc;
				acc = 0;
				bits = 0;
			}
		}
		// Leftover bits move to the top of the last byte: six 1-bit pixels of value 1 end as 0xFC.
		if (bits)
			data += (char)(acc << (8 - bits));
	}
	std::string head = le32(0) + le16(0);
	// A colour that is not given falls back to its entry number, 1 to 15.
	for (int i = 0; i < 15; i++)
		head += u8(i < (int)colours.size() ? colours[i] : i + 1);
	return block("CHAR", head + table + data);
}

std::string v3Charset(int fontHeight, const std::vector<uint8_t> &widths, const std::vector<std::vector<uint8_t>> &glyphs) {
	std::string out = le32(0) + u8((unsigned)widths.size()) + u8(fontHeight);
	for (uint8_t w : widths)
		out += u8(w);
	for (size_t i = 0; i < widths.size(); i++) {
		std::vector<uint8_t> rows = i < glyphs.size() ? glyphs[i] : std::vector<uint8_t>();
		// Short or absent glyphs are filled with blank rows, since each character takes 8 bytes.
		rows.resize(8, 0);
		for (uint8_t r : rows)
			out += u8(r);
	}
	return out;
}

std::string doubleByteFont(int shadowKind, int width, int height, int count) {
	std::string out = u8(0) + u8(shadowKind) + u8(width) + u8(height);
	const int rowBytes = (width + 7) / 8;
	for (int i = 0; i < count; i++) {
		for (int row = 0; row < height; row++) {
			for (int b = 0; b < rowBytes; b++) {
				// Glyph 300 starts its first row with 0x2C and its second with 0x01; a font one
				// row high holds the low byte only.
				if (b == 0 && row == 0)
					out += (char)(i & 0xFF);
				else if (b == 0 && row == 1)
					out += (char)(i >> 8);
				else
					out += (char)0xFF;
			}
		}
	}
	return out;
}

} // End of namespace ScummTestData
