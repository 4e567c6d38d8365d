// Broken Sword 2 test data: screens with their layers, palettes and masks, animations in
// each compression, fonts and the messages text.
#include "support/sword2/graphics.h"

#include <cstdlib>
#include <stdexcept>

namespace Sword2Data {

// Turns plain pictures into the payloads of screens, animations, fonts, pointers and icons.
// encodeRuns packs the sorted layers, masks and compressed frames, with the two Rle functions
// supplying the form of its raw pixels, while layerData has a copy and skip form of its own. The
// payload builders take offsets from the size reached so far, so sections must be appended in the
// order in which they are counted. The grid palette and gridMatch share one split of the colour
// number, three bits red, three green and two blue, and must change together.
Bytes gridPalette() {
	Bytes p;
	for (int i = 0; i < 256; i++) {
		// Colour 200 is 6, 2 and 0 in its three parts, which gives 216, 72, 0.
		put8(p, (i >> 5) * 36);
		put8(p, ((i >> 2) & 7) * 36);
		put8(p, (i & 3) * 85);
		put8(p, 0);
	}
	return p;
}

namespace {

// The nearest of the levels 0, step, 2 step ... to v.
int nearestLevel(int v, int step, int levels) {
	int best = 0;
	for (int l = 1; l < levels; l++)
		if (abs(v - l * step) < abs(v - best * step))
			best = l;
	return best;
}

} // End of anonymous namespace

uint8_t gridMatch(uint8_t r, uint8_t g, uint8_t b) {
	return (uint8_t)((nearestLevel(r, 36, 8) << 5) | (nearestLevel(g, 36, 8) << 2) | nearestLevel(b, 85, 4));
}

Bytes gridMatchTable() {
	Bytes t(64 * 64 * 64);
	for (int r = 0; r < 64; r++)
		for (int g = 0; g < 64; g++)
			for (int b = 0; b < 64; b++)
				t[r * 4096 + g * 64 + b] = gridMatch((uint8_t)(r << 2), (uint8_t)(g << 2), (uint8_t)(b << 2));
	return t;
}

namespace {

// The packets of the run-length forms; raw pixels go through emit.
template<class EmitRaw>
Bytes encodeRuns(const Bytes &pixels, EmitRaw emitRaw) {
	Bytes out;
	size_t i = 0;
	const size_t n = pixels.size();
	// Fill and raw packets alternate, and a 0 stands for a missing fill. 5 5 5 7 8 8 becomes 3 5,
	// 1 7, 2 8. The data may end after either kind, and no pixels give no bytes.
	while (i < n) {
		// fill: a run of two or more of one colour
		size_t run = 1;
		while (i + run < n && run < 255 && pixels[i + run] == pixels[i])
			run++;
		if (run >= 2) {
			put8(out, (uint32_t)run);
			put8(out, pixels[i]);
			i += run;
		} else {
			put8(out, 0);
		}
		if (i >= n)
			break;
		// raw: up to the next run of two
		size_t raw = 0;
		// Raw can be empty when a run goes on past 255: 300 pixels of colour 9 give 255 9, 0, 45
		// 9.
		while (i + raw < n && raw < 255 && !(i + raw + 1 < n && pixels[i + raw] == pixels[i + raw + 1]))
			raw++;
		put8(out, (uint32_t)raw);
		emitRaw(out, &pixels[i], raw);
		i += raw;
	}
	return out;
}

} // End of anonymous namespace

Bytes encodeRle256(const Bytes &pixels) {
	return encodeRuns(pixels, [](Bytes &out, const uint8_t *p, size_t n) { out.insert(out.end(), p, p + n); });
}

Bytes encodeRle16(const Bytes &pixels, const Bytes &colourTable) {
	// The position must fit four bits, so the table may have at most 16 colours. Fill packets
	// store the colour itself and do not come through here.
	auto index = [&](uint8_t colour) -> uint8_t {
		for (size_t i = 0; i < colourTable.size(); i++)
			if (colourTable[i] == colour)
				return (uint8_t)i;
		throw std::invalid_argument("a colour outside the colour table");
	};
	return encodeRuns(pixels, [&](Bytes &out, const uint8_t *p, size_t n) {
		for (size_t i = 0; i < n; i += 2)
			put8(out, (uint32_t)(index(p[i]) << 4 | (i + 1 < n ? index(p[i + 1]) : 0)));
	});
}

Bytes layerData(const Picture &p, bool rawLines) {
	Bytes head;
	put16(head, p.w);
	put16(head, p.h);
	Bytes lines;
	std::vector<uint32_t> offsets;
	const uint32_t tableEnd = 4 + 4 * (uint32_t)p.h;
	for (int y = 0; y < p.h; y++) {
		int first = 0;
		while (first < p.w && !p.at(first, y))
			first++;
		if (first == p.w) {
			// Offset 0 marks a line with nothing to show; it cannot be mistaken for a real one, as
			// those start behind the table.
			offsets.push_back(0);
			continue;
		}
		offsets.push_back(tableEnd + (uint32_t)lines.size());
		if (rawLines) {
			// A packet count of 0 marks a raw line running to the right edge. A packed line has at
			// least one packet, as it starts on a pixel that shows.
			put16(lines, 0);
			put16(lines, (uint32_t)first);
			for (int x = first; x < p.w; x++)
				put8(lines, p.at(x, y));
			continue;
		}
		// copy and skip packets from the first pixel that shows
		Bytes packets;
		uint32_t count = 0;
		int x = first;
		while (x < p.w) {
			int n = 0;
			while (x + n < p.w && p.at(x + n, y) && n < 255)
				n++;
			put8(packets, (uint32_t)n);
			for (int k = 0; k < n; k++)
				put8(packets, p.at(x + k, y));
			x += n;
			count++;
			if (x >= p.w)
				break;
			int skip = 0;
			while (x + skip < p.w && !p.at(x + skip, y) && skip < 255)
				skip++;
			// A gap that reaches the right edge is left out.
			if (x + skip >= p.w)
				break;
			put8(packets, (uint32_t)skip);
			x += skip;
			count++;
		}
		put16(lines, count);
		put16(lines, (uint32_t)first);
		append(lines, packets);
	}
	Bytes b = head;
	for (uint32_t o : offsets)
		put32(b, o);
	append(b, lines);
	return b;
}

Bytes screenPayload(const Location &l) {
	// Nine offsets from resource offset 44, then the sections in order.
	Bytes body;
	// A slot left at 0 means that the section is absent.
	uint32_t offsets[9] = {};
	const uint32_t base = 36;
	auto place = [&](int slot, const Bytes &section) {
		offsets[slot] = base + (uint32_t)body.size();
		append(body, section);
	};
	place(0, l.palette);
	// Slots 1 and 2 are for these and 4 and 5 for the foreground ones, so each list may hold two
	// at most.
	for (size_t i = 0; i < l.bgParallax.size(); i++)
		place(1 + (int)i, layerData(l.bgParallax[i]));
	Bytes screen;
	put16(screen, l.background.w);
	put16(screen, l.background.h);
	put16(screen, (uint32_t)l.layers.size());
	append(screen, l.backgroundData.empty() ? layerData(l.background) : l.backgroundData);
	place(3, screen);
	for (size_t i = 0; i < l.fgParallax.size(); i++)
		place(4 + (int)i, layerData(l.fgParallax[i]));
	// Layer headers, then each layer's run-length data.
	Bytes headers, data;
	// The headers must be the next thing appended to body, or this place and the data offsets
	// built on it would be wrong.
	const uint32_t headersAt = base + (uint32_t)body.size();
	const uint32_t dataAt = headersAt + 16 * (uint32_t)l.layers.size();
	for (const SortedLayer &s : l.layers) {
		const Bytes rle = encodeRle256(s.picture.pixels);
		put16(headers, s.x);
		put16(headers, s.y);
		put16(headers, s.picture.w);
		put16(headers, s.picture.h);
		put32(headers, (uint32_t)rle.size());
		put32(headers, dataAt + (uint32_t)data.size());
		append(data, rle);
	}
	offsets[6] = headersAt;
	append(body, headers);
	append(body, data);
	place(7, l.matchTable);
	// Without a mask, slot 8 stays 0.
	if (!l.mask.pixels.empty())
		place(8, encodeRle256(l.mask.pixels));
	Bytes b;
	for (uint32_t o : offsets)
		put32(b, o);
	append(b, body);
	return b;
}

Bytes animationBytes(const Animation &a) {
	Bytes b;
	put8(b, a.compression);
	put16(b, (uint32_t)a.frames.size());
	put16(b, a.feetStartX);
	put16(b, a.feetStartY);
	put8(b, a.feetStartDir);
	put16(b, a.feetEndX);
	put16(b, a.feetEndY);
	put8(b, a.feetEndDir);
	put16(b, a.blend);
	const size_t table = b.size();
	// The frame table is reserved now and filled in below, since a frame's offset is known only
	// after the packed frames before it.
	b.resize(table + 9 * a.frames.size());
	if (a.compression == 2)
		append(b, a.colourTable);
	for (size_t i = 0; i < a.frames.size(); i++) {
		const Frame &f = a.frames[i];
		Bytes data;
		// Bit 4 of a frame's type selects the 256-colour packing for that frame, whatever the
		// animation's compression is.
		if ((f.type & 4) || a.compression == 1)
			data = encodeRle256(f.picture.pixels);
		else if (a.compression == 2)
			data = encodeRle16(f.picture.pixels, a.colourTable);
		else
			data = f.picture.pixels;
		const uint32_t at = (uint32_t)b.size();
		put32(b, (uint32_t)data.size());
		put16(b, f.picture.w);
		put16(b, f.picture.h);
		append(b, data);
		// the table entry: position, offset from the end of the resource header, flags
		Bytes entry;
		put16(entry, (uint16_t)f.x);
		put16(entry, (uint16_t)f.y);
		put32(entry, at);
		put8(entry, f.type);
		std::copy(entry.begin(), entry.end(), b.begin() + table + 9 * i);
	}
	return b;
}

int fontGlyphWidth(uint8_t ch) {
	// Widths run from 6 to 10: "A", 65, gets 6 and "B" gets 7.
	return ch == ' ' ? 8 : 6 + ch % 5;
}

Bytes fontPayload() {
	Animation a;
	// Frame numbers are the character less 32, so "A" is frame 33.
	for (int ch = 32; ch < 128; ch++) {
		Frame f;
		f.picture = Picture((uint16_t)fontGlyphWidth((uint8_t)ch), kFontGlyphHeight);
		if (ch != ' ') {
			for (int y = 0; y < kFontGlyphHeight; y++)
				for (int x = 0; x < f.picture.w; x++)
					f.picture.at(x, y) = (x == 0 || y == 0 || x == f.picture.w - 1 || y == kFontGlyphHeight - 1) ? 200 : 193;
		}
		a.frames.push_back(f);
	}
	return animationBytes(a);
}

Bytes messagesPayload(const std::string &saveWord) {
	// Sized for the highest line used, 451. Lines not set below still get an offset and an empty
	// text.
	std::vector<std::pair<uint16_t, std::string>> lines(452);
	lines[1].second = saveWord;
	lines[54].second = "Broken Sword II";
	lines[451].second = "Broken Sword II (Demo)";
	lines[382].second = "Cannot open the saved game";
	lines[383].second = "The saved game is incompatible";
	lines[385].second = "The saved game could not be read";
	lines[386].second = "Cannot create the save file";
	lines[388].second = "The game could not be saved";
	return textPayload(lines);
}

Bytes shapePayload(const Shape &s) {
	Bytes b;
	put8(b, 0);
	put8(b, (uint32_t)s.frames.size());
	put8(b, (uint8_t)s.hotX);
	put8(b, (uint8_t)s.hotY);
	put8(b, s.w);
	put8(b, s.h);
	Bytes frames;
	const uint32_t tableEnd = 6 + 4 * (uint32_t)s.frames.size();
	for (const Picture &p : s.frames) {
		put32(b, tableEnd + (uint32_t)frames.size());
		size_t i = 0;
		while (i < p.pixels.size()) {
			// Bytes from 184 up are pixels and lower ones are skip counts, hence the limit of 183:
			// 200 hidden pixels give 183 and 17. Runs cross line ends, and the last one is written
			// too.
			if (p.pixels[i] >= 184) {
				put8(frames, p.pixels[i++]);
				continue;
			}
			size_t run = 0;
			while (i + run < p.pixels.size() && p.pixels[i + run] < 184 && run < 183)
				run++;
			put8(frames, (uint32_t)run);
			i += run;
		}
	}
	append(b, frames);
	return b;
}

Shape plainShape(uint8_t w, uint8_t h, int count, int8_t hotX, int8_t hotY) {
	Shape s;
	s.w = w;
	s.h = h;
	s.hotX = hotX;
	s.hotY = hotY;
	for (int i = 0; i < count; i++)
		s.frames.push_back(Picture(w, h, (uint8_t)(184 + i)));
	return s;
}

Bytes iconPayload(uint8_t grey, uint8_t coloured) {
	// The grey picture comes first and the coloured one second, each 35 x 30, 1050 bytes.
	Bytes b(35 * 30, grey);
	b.insert(b.end(), 35 * 30, coloured);
	return b;
}

} // End of namespace Sword2Data
