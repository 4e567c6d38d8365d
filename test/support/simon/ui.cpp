// Simon test data: icon files of the PC, Simon 2 and the Amiga, subtitle charsets and
// save files, written from the formats alone.
#include "support/simon/simon_data.h"

#include <cstdio>
#include <cstdlib>

namespace SimonData {

namespace {

// Column by column, two rows a byte (the upper row in the high nibble).
std::string nibbleColumns(const std::vector<uint8_t> &pixels, int width, int height) {
	// Two rows share each output byte, so an odd height cannot be coded. A 24 x 24 icon gives 288
	// bytes and a 20 x 20 one gives 200.
	if ((int)pixels.size() != width * height || height % 2)
		builderMisuse("an icon's pixels do not fill it");
	std::string out;
	for (int x = 0; x < width; x++)
		for (int y = 0; y < height; y += 2)
			out += (char)(((pixels[y * width + x] & 15) << 4) | (pixels[(y + 1) * width + x] & 15));
	return out;
}

} // End of anonymous namespace

// Greedy coder: at each position it takes a run if the next unit is equal, otherwise a literal
// stretch. With unit 1, the bytes AAAB become FE 41 00 42, since 257 - 3 = 254 = 0xFE and a lone
// literal has the control byte 0. Bytes left over after the last whole unit are dropped, so the
// length should be a multiple of unit.
std::string iconRuns(const std::string &bytes, int unit) {
	std::string out;
	const size_t units = bytes.size() / unit;
	size_t i = 0;
	while (i < units) {
		size_t same = 1;
		// The limit of 129 keeps the control byte at 257 - 129 = 128 or more, clear of the literal
		// range 0 to 127.
		while (i + same < units && same < 129 && bytes.compare((i + same) * unit, unit, bytes, i * unit, unit) == 0)
			same++;
		if (same >= 2) {
			out += (char)(257 - same);
			out += bytes.substr(i * unit, unit);
			i += same;
			continue;
		}
		// The unit at i is known to differ from its successor here, so the literal starts with one
		// unit. It then grows until the next unit would open a run of two, or until 128 units,
		// whose control byte is 127.
		size_t n = 1;
		while (i + n < units && n < 128 &&
		       !(i + n + 1 < units && bytes.compare((i + n + 1) * unit, unit, bytes, (i + n) * unit, unit) == 0))
			n++;
		out += (char)(n - 1);
		out += bytes.substr(i * unit, n * unit);
		i += n;
	}
	return out;
}

// Offsets count from the start of the file, so the first icon lies right behind the table at two
// bytes per icon. They are 16 bits wide, so table and data together have to stay within 64 KB.
std::string pcIconFile(const std::vector<IconDef> &icons) {
	std::string table, data;
	const uint32_t base = (uint32_t)icons.size() * 2;
	for (const IconDef &icon : icons) {
		putLE16(table, base + (uint32_t)data.size());
		data += iconRuns(nibbleColumns(icon.pixels, 24, 24));
	}
	return table + data;
}

// Each icon takes two consecutive table words, one per layer, hence four table bytes an icon. The
// second offset must be taken after the first layer is appended, because it is read from the
// current data size.
std::string simon2IconFile(const std::vector<IconDef> &icons) {
	std::string table, data;
	const uint32_t base = (uint32_t)icons.size() * 4;
	for (const IconDef &icon : icons) {
		putLE16(table, base + (uint32_t)data.size());
		data += iconRuns(nibbleColumns(icon.pixels, 20, 20));
		putLE16(table, base + (uint32_t)data.size());
		// An absent second layer is still written, as 400 zero pixels, so that every icon keeps
		// its pair of offsets.
		data += iconRuns(nibbleColumns(icon.second.empty() ? std::vector<uint8_t>(400, 0) : icon.second, 20, 20));
	}
	return table + data;
}

std::string amigaIconFile(const std::vector<IconDef> &icons) {
	std::string table, data;
	const uint32_t base = (uint32_t)icons.size() * 4;
	for (const IconDef &icon : icons) {
		if (icon.pixels.size() != 24 * 24)
			builderMisuse("an Amiga icon is 24 x 24");
		putBE32(table, base + (uint32_t)data.size());
		// Four planes of 72 bytes, one for each bit of the pixel value, lowest bit first. A pixel
		// of value 5 at x 10, y 2 sets bit 0x20 in byte 7 of planes 0 and 2, which are bytes 7 and
		// 151 here.
		std::string planes(288, '\0');
		for (int y = 0; y < 24; y++)
			for (int x = 0; x < 24; x++)
				for (int k = 0; k < 4; k++)
					if (icon.pixels[y * 24 + x] & (1 << k))
						planes[72 * k + y * 3 + x / 8] |= (char)(0x80 >> (x % 8));
		// The unit is three bytes, one 24-pixel row of one plane, so runs repeat whole rows and
		// not single bytes.
		data += iconRuns(planes, 3);
	}
	return table + data;
}

// Chooses the file name and the encoder together. The editions without a case of their own are the
// Simon 1 ones on DOS and Windows and the demo, and they share the PC form.
std::pair<std::string, std::string> iconFileOf(int edition, const std::vector<IconDef> &icons) {
	switch (edition) {
	case kFeeble:
		return {"", ""};
	case kSimon1Amiga:
		return {"icon.pkd", amigaIconFile(icons)};
	case kSimon1Acorn:
		return {"ICONDATA", pcIconFile(icons)};
	case kSimon2Floppy:
	case kSimon2Talkie: {
		// Simon 2's icons are 20 x 20: larger ones lose their right and lower edges.
		std::vector<IconDef> small;
		for (const IconDef &icon : icons) {
			// The copy keeps the second layer as it is, so a layer that is given must already hold
			// 400 pixels; only the first layer is cut or padded to 20 x 20.
			IconDef s2 = icon;
			s2.width = s2.height = 20;
			s2.pixels.assign(400, 0);
			for (int y = 0; y < 20 && y < icon.height; y++)
				for (int x = 0; x < 20 && x < icon.width; x++)
					s2.pixels[y * 20 + x] = icon.pixels[y * icon.width + x];
			small.push_back(s2);
		}
		return {"ICON.DAT", simon2IconFile(small)};
	}
	default:
		return {"ICON.DAT", pcIconFile(icons)};
	}
}

namespace {

// Overwrites the four offset bytes of an image entry in place, so the buffer must already reach at
// + 4. The rest of the entry is left alone.
void putEntry(ZoneGame g, std::string &s, size_t at, uint32_t offset) {
	if (g == kZoneFeeble) {
		for (int i = 0; i < 4; i++)
			s[at + i] = (char)(offset >> (8 * i));
	} else {
		for (int i = 0; i < 4; i++)
			s[at + i] = (char)(offset >> (24 - 8 * i));
	}
}

} // End of anonymous namespace

// Glyph offsets are fixed while the glyphs are gathered, which works because the table size is
// constant: 48 + 96 * 4 = 432. The first glyph therefore starts at byte 432, and codes without a
// glyph keep an all-zero record.
CharsetFile charsetImageFile(ZoneGame g, const std::map<int, GlyphDef> &glyphs) {
	// Entries 0-5, the font table of codes 32-127 from byte 48, the glyphs, the images.
	std::string s(48 + 96 * 4, '\0');
	std::string data;
	const uint32_t glyphBase = (uint32_t)s.size();
	for (const auto &g2 : glyphs) {
		const int code = g2.first;
		if (code < 32 || code > 127)
			builderMisuse("a subtitle glyph code past 32-127");
		const GlyphDef &glyph = g2.second;
		if ((int)glyph.pixels.size() != glyph.width * glyph.height)
			builderMisuse("a glyph's pixels do not fill it");
		// Four bytes a code: 'A' (65) has its record at 48 + 33 * 4 = 180. The offset is low byte
		// first whatever the game, unlike the image entries, and has only 16 bits.
		const uint32_t at = 48 + (code - 32) * 4;
		const uint32_t offset = glyphBase + (uint32_t)data.size();
		s[at] = (char)(offset & 0xFF);
		s[at + 1] = (char)(offset >> 8);
		s[at + 2] = (char)glyph.height;
		s[at + 3] = (char)glyph.width;
		data.append(glyph.pixels.begin(), glyph.pixels.end());
	}
	s += data;
	CharsetFile out;
	// Each image's offset is the size before its space is appended, so these steps must stay in
	// this order.
	out.image1 = (uint32_t)s.size();
	s.append(8000, '\0');
	out.image2 = (uint32_t)s.size();
	s.append(4000, '\0');
	// Image entries are eight bytes each, so images 1 and 2 have theirs at bytes 8 and 16.
	putEntry(g, s, 8, out.image1);
	putEntry(g, s, 16, out.image2);
	out.bytes = s;
	return out;
}

CharsetFile amigaCharsetImageFile(const std::map<int, GlyphDef> &glyphs) {
	std::string s(8 + 41 * 128, '\0');
	for (const auto &g2 : glyphs) {
		const int code = g2.first;
		const GlyphDef &glyph = g2.second;
		// Codes start at 33 here. The records begin at byte 8, so the image entries written below
		// at bytes 8 and 16 fall inside the record of code 0, which no accepted glyph can occupy.
		if (code < 33 || code > 127 || glyph.height > 9 || glyph.width > 32)
			builderMisuse("an Amiga glyph past its record");
		const size_t record = 8 + 41 * (size_t)code;
		for (int y = 0; y < glyph.height; y++)
			for (int x = 0; x < glyph.width; x++)
				if (glyph.pixels[y * glyph.width + x])
					s[record + y * 4 + x / 8] |= (char)(0x80 >> (x % 8));
		s[record + 40] = (char)glyph.width;
	}
	CharsetFile out;
	out.image1 = (uint32_t)s.size();
	s.append(8000, '\0');
	out.image2 = (uint32_t)s.size();
	s.append(4000, '\0');
	putEntry(kZoneSimon1, s, 8, out.image1);
	putEntry(kZoneSimon1, s, 16, out.image2);
	out.bytes = s;
	return out;
}

// Writes the fields strictly in sequence, without tags or lengths for the optional parts. A reader
// has to know from its own items which parts follow, so hasRoom, hasObject and hasUserFlags must
// match the game's items or everything behind them shifts.
std::string saveFile(const SaveDef &save) {
	// A longer name is cut and a shorter one padded with zeros, so the fields behind it start at a
	// fixed place.
	std::string out = save.name.substr(0, save.nameLength);
	out.resize(save.nameLength, '\0');
	// The count is written as the caller set it and is not derived from the items listed.
	putBE32(out, save.itemCount);
	putBE32(out, save.marker);
	putBE32(out, 0);
	putBE32(out, 0);
	putBE32(out, (uint32_t)save.events.size());
	for (const auto &e : save.events) {
		putBE32(out, e.first);
		putBE16(out, e.second);
	}
	for (const SavedItemDef &item : save.items) {
		putBE16(out, item.parent);
		putBE16(out, item.sibling);
		// The state goes before the class flags, which is not the order of the struct's fields.
		putBE16(out, (uint16_t)item.state);
		putBE16(out, item.classFlags);
		if (item.hasRoom)
			putBE16(out, item.linkMask);
		if (item.hasObject) {
			putBE32(out, item.properties);
			// The index moves only on set bits: properties 0x12 has bits 1 and 4, which take
			// values[0] and values[1]. A missing value is written as 0 so that the word count
			// still matches the bits. Bit 0 and the bits from 16 up bring no word.
			size_t k = 0;
			for (int bit = 1; bit < 16; bit++)
				if (item.properties & (1u << bit))
					putBE16(out, k < item.values.size() ? (uint16_t)item.values[k++] : 0);
		}
		if (item.hasUserFlags)
			for (int16_t f : item.userFlags)
				putBE16(out, (uint16_t)f);
	}
	for (uint16_t v : save.variables)
		putBE16(out, v);
	for (uint16_t v : save.slots)
		putBE16(out, v);
	for (uint16_t v : save.flags)
		putBE16(out, v);
	if (save.feeble)
		for (uint16_t v : save.flags3)
			putBE16(out, v);
	return out;
}

} // End of namespace SimonData
