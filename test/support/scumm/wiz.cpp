// SCUMM test data: HE Wiz images.
#include "support/scumm/wiz.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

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
		if (r < 2) {
			literal += (char)row[i];
			if (literal.size() == 64)
				flushLiteral();
			i++;
			continue;
		}
		flushLiteral();
		const uint8_t c = row[i];
		size_t left = r;
		while (left) {
			if (c == transparent) {
				const size_t k = left < 127 ? left : 127;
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
