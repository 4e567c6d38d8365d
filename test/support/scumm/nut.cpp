// SCUMM test data: NUT font files (the ANIM container with one frame per character).
#include "support/scumm/nut.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

namespace {

// Chunks of the ANIM container count only their payload in the size.
std::string nutChunk(const std::string &tag, const std::string &payload) {
	return tag + be32((uint32_t)payload.size()) + payload;
}

} // End of anonymous namespace

NutGlyph nutGlyph(int codec, int width, int height, uint8_t value) {
	NutGlyph g;
	g.codec = codec;
	g.width = width;
	g.height = height;
	g.pixels.assign((size_t)width * height, value);
	return g;
}

std::string nutImage(const NutGlyph &g) {
	std::string out;
	for (int y = 0; y < g.height; y++) {
		std::string row;
		const uint8_t *p = g.pixels.data() + (size_t)y * g.width;
		if (g.codec == 1) {
			for (int x = 0; x < g.width; x += 128) {
				const int n = g.width - x < 128 ? g.width - x : 128;
				row += u8((unsigned)(n - 1) << 1);
				row.append((const char *)p + x, n);
			}
		} else {
			row = le16(0) + le16(g.width - 1) + std::string((const char *)p, g.width);
		}
		out += le16((unsigned)row.size()) + row;
	}
	return out;
}

std::string nutFont(const std::vector<NutGlyph> &glyphs, const std::vector<std::string> &images) {
	std::string body = nutChunk("AHDR", le16(0) + le16((unsigned)glyphs.size()) + std::string(2, '\0'));
	for (size_t i = 0; i < glyphs.size(); i++) {
		const NutGlyph &g = glyphs[i];
		const std::string image = i < images.size() && !images[i].empty() ? images[i] : nutImage(g);
		const std::string fobj = le16(g.codec) + le16((uint16_t)g.xoffs) + le16((uint16_t)g.yoffs) + le16(g.width) +
		                         le16(g.height) + le32(0) + image;
		body += nutChunk("FRME", nutChunk("FOBJ", fobj));
	}
	return "ANIM" + be32((uint32_t)body.size()) + body;
}

} // End of namespace ScummTestData
