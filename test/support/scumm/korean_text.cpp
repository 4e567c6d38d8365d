// SCUMM test data: the Korean overlay's font files and subtitle files.
#include "support/scumm/korean_text.h"

namespace ScummTestData {

std::string overlayFontFile(unsigned width, unsigned height, unsigned count) {
	// Width and height have one byte each, so neither may exceed 255.
	std::string out = {'\0', '\0', (char)width, (char)height};
	// Rows are rounded up to whole bytes: a width of 12 takes 2.
	const unsigned rowBytes = (width + 7) / 8;
	for (unsigned i = 0; i < count; i++) {
		for (unsigned row = 0; row < height; row++) {
			// Glyph 0x0123 has a first row of 0x23 bytes and a second of 0x01 bytes; indices above
			// 0xFFFF would not survive.
			const char value = row == 0 ? (char)(i & 0xFF) : row == 1 ? (char)(i >> 8) : (char)0xFF;
			out.append(rowBytes, value);
		}
	}
	return out;
}

unsigned overlayGlyphIndex(const unsigned char *glyph, unsigned width) {
	const unsigned rowBytes = (width + 7) / 8;
	// The glyph must start past the 4-byte file header, and width must be the one the font was
	// made with, or the second row is missed.
	return glyph[0] | (glyph[rowBytes] << 8);
}

std::string subtitleFile(const std::vector<std::pair<std::string, std::string>> &pairs, const std::string &lineEnd) {
	std::string out;
	for (const auto &p : pairs)
		out += p.first + lineEnd + p.second + lineEnd;
	return out;
}

} // End of namespace ScummTestData
