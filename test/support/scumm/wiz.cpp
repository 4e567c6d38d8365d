// SCUMM test data: HE Wiz images.
#include "support/scumm/wiz.h"

#include "support/scumm/blocks.h"

#include <random>

namespace ScummTestData {

// Builds Wiz test images from the inside out. A scene generator or the caller fills a picture with
// colour numbers, the row encoder turns each line into run-length codes, and the state builder
// puts the pixels and any requested tables into tagged blocks that the AWIZ and MULT builders
// nest. The two scenes depend only on their arguments, as each call seeds its own generator.
// Nothing is kept between calls, so the builders can run in any order.
WizPicture wizSpanScene(int w, int h, int transparent, unsigned seed) {
	std::mt19937 rng(seed);
	WizPicture p = wizPicture(w, h, [](int, int) { return 0; });
	size_t i = 0;
	while (i < p.pixels.size()) {
		const int kind = rng() % 4;
		const size_t len = 4 + rng() % 60;
		// Draws of the generator must keep their number and order: one more or fewer changes each
		// later pixel for the same seed. Kind 3 also draws a colour here, though its pixels draw
		// their own.
		const uint8_t c = kind == 0 ? (uint8_t)transparent : (uint8_t)(16 + rng() % 200);
		// Spans run on over row ends, and the last one is cut at the picture's end.
		for (size_t k = 0; k < len && i < p.pixels.size(); k++, i++)
			p.pixels[i] = kind == 3 ? (uint8_t)(16 + rng() % 200) : c;
	}
	return p;
}

WizPicture wizCartoonScene(int w, int h, int transparent, unsigned seed) {
	std::mt19937 rng(seed);
	WizPicture p = wizPicture(w, h, [&](int, int) { return transparent; });
	// Clips to the picture, so shapes and panels may hang over its edges.
	auto put = [&](int x, int y, int c) {
		if (x >= 0 && y >= 0 && x < w && y < h)
			p.pixels[(size_t)y * w + x] = (uint8_t)c;
	};
	// Grass: a flat green with scattered darker blades.
	const int ground = h * 3 / 4;
	for (int y = ground; y < h; y++)
		for (int x = 0; x < w; x++)
			put(x, y, rng() % 23 == 0 ? 41 : 40);
	// Shapes: ellipses, each filled in bands of three shades, a two-pixel dark outline and a
	// one-pixel soft edge.
	for (int s = 0; s < 14; s++) {
		const int cx = (int)(rng() % w), cy = (int)(rng() % h);
		const int rx = 20 + (int)(rng() % 110), ry = 20 + (int)(rng() % 90);
		const int colour = 64 + 8 * (int)(rng() % 20);
		for (int y = cy - ry - 2; y <= cy + ry + 2; y++)
			for (int x = cx - rx - 2; x <= cx + rx + 2; x++) {
				// Squared distance from the centre against the squared radius; a pixel's
				// width there is about e.
				const int64_t dx = x - cx, dy = y - cy;
				// The ellipse equation multiplied by both squared radii, so no fractions arise: v
				// equals R on the edge. For radii 20 and 30, R is 360000 and e is 36000, and the
				// fill ends at 288000.
				const int64_t v = dx * dx * ry * ry + dy * dy * rx * rx, R = (int64_t)rx * rx * ry * ry;
				const int64_t e = 2 * R / (rx < ry ? rx : ry);
				if (v <= R - 2 * e)
					put(x, y, colour + ((y - cy + ry) / 12) % 3);
				else if (v <= R)
					put(x, y, 16);
				else if (v <= R + e)
					put(x, y, 17 + (x + y) % 2);
			}
	}
	// Detailed panels: noise, drawn as literals.
	for (int s = 0; s < 3; s++) {
		const int px = (int)(rng() % w), py = (int)(rng() % h);
		for (int y = py; y < py + 50; y++)
			for (int x = px; x < px + 70; x++)
				put(x, y, 200 + (int)(rng() % 40));
	}
	return p;
}

// The low bits tell the codes apart: 1 skip, 10 run, 00 literal. With 5 transparent, the row 5 5 5
// 9 9 7 gives 07, 06 09, 00 07.
std::string wizRleRow(const std::vector<uint8_t> &row, int transparent) {
	std::string out;
	std::string literal;
	auto flushLiteral = [&]() {
		while (!literal.empty()) {
			const size_t k = literal.size() < 64 ? literal.size() : 64;
			out += (char)((k - 1) << 2);
			out += literal.substr(0, k);
			literal.erase(0, k);
		}
	};
	size_t i = 0;
	while (i < row.size()) {
		size_t r = 1;
		while (i + r < row.size() && row[i + r] == row[i])
			r++;
		// A lone pixel joins the literal, even one of the transparent colour.
		if (r < 2) {
			literal += (char)row[i];
			if (literal.size() == 64)
				flushLiteral();
			i++;
			continue;
		}
		// Pending literals must go out before the run, or the pixels would change places.
		flushLiteral();
		const uint8_t c = row[i];
		size_t left = r;
		while (left) {
			if (c == transparent) {
				const size_t k = left < 127 ? left : 127;
				// At most 127 pixels, as (127 << 1) | 1 is 255 and fills the byte; runs and
				// literals stop at 64.
				out += (char)((k << 1) | 1);
				left -= k;
			} else {
				const size_t k = left < 64 ? left : 64;
				out += (char)(((k - 1) << 2) | 2);
				out += (char)c;
				left -= k;
			}
		}
		i += r;
	}
	flushLiteral();
	return out;
}

std::string wizRleLines(const WizPicture &pic, int transparent) {
	std::string out;
	for (int y = 0; y < pic.h; y++) {
		std::vector<uint8_t> row(pic.pixels.begin() + (size_t)y * pic.w, pic.pixels.begin() + (size_t)(y + 1) * pic.w);
		bool allClear = true;
		for (uint8_t c : row)
			allClear = allClear && c == transparent;
		// A wholly transparent line has no codes, just a count of zero.
		const std::string codes = allClear ? std::string() : wizRleRow(row, transparent);
		out += le16((unsigned)codes.size()) + codes;
	}
	return out;
}

std::string wizStateBlocks(const WizState &s) {
	const int w = s.wizhWidth >= 0 ? s.wizhWidth : s.picture.w;
	const int h = s.wizhHeight >= 0 ? s.wizhHeight : s.picture.h;
	std::string out = block("WIZH", le32(s.compression) + le32(w) + le32(h));
	if (s.rgbs) {
		std::string pal(s.palette.begin(), s.palette.end());
		if (pal.empty())
			pal.assign(768, '\0');
		out += block("RGBS", pal);
	}
	if (s.spot)
		out += block("SPOT", le32((uint32_t)s.spotX) + le32((uint32_t)s.spotY));
	if (s.rmap) {
		std::string table;
		if (s.remap.empty()) {
			for (int i = 0; i < 256; i++)
				table += (char)i;
		} else {
			table.assign(s.remap.begin(), s.remap.end());
		}
		out += block("RMAP", (s.rmapMarked ? std::string("\x01\x23\x45\x67", 4) : le32(0)) + table);
	}
	if (s.trns)
		out += block("TRNS", "");
	if (s.xmap)
		out += block("XMAP", std::string(s.xmapTable.begin(), s.xmapTable.end()));
	// An empty override counts as none, and the picture is then encoded.
	std::string pixels = s.wizdOverride;
	if (pixels.empty()) {
		if (s.compression == 1) {
			pixels = wizRleLines(s.picture, s.transparent);
		} else if (s.compression == 2) {
			for (uint8_t c : s.picture.pixels)
				pixels += std::string(1, (char)c) + '\x7F';
		} else {
			pixels.assign(s.picture.pixels.begin(), s.picture.pixels.end());
		}
	}
	return out + block("WIZD", pixels);
}

std::string awizImage(const WizState &state) {
	return block("AWIZ", wizStateBlocks(state));
}

std::string multImage(const std::vector<WizState> &states, const std::string &defaults) {
	std::string images;
	std::vector<uint32_t> at;
	const size_t offsSize = 8 + 4 * states.size();
	for (const WizState &s : states) {
		// Offsets include the OFFS block itself: with two states the first is 8 + 2 * 4 = 16, the
		// second 16 plus the first image's size.
		at.push_back((uint32_t)(offsSize + images.size()));
		images += awizImage(s);
	}
	std::string offs;
	for (uint32_t a : at)
		offs += le32(a);
	std::string body;
	if (!defaults.empty())
		body += block("DEFA", defaults);
	body += block("WRAP", block("OFFS", offs) + images);
	return block("MULT", body);
}

std::vector<uint8_t> wizPalette(uint8_t (*r)(int), uint8_t (*g)(int), uint8_t (*b)(int)) {
	std::vector<uint8_t> pal(768);
	for (int i = 0; i < 256; i++) {
		pal[3 * i] = r(i);
		pal[3 * i + 1] = g(i);
		pal[3 * i + 2] = b(i);
	}
	return pal;
}

std::string costumeWithRgbs(const std::vector<uint8_t> &palette) {
	return block("AKOS", block("AKHD", std::string(18, '\0')) + block("RGBS", std::string(palette.begin(), palette.end())));
}

} // End of namespace ScummTestData
