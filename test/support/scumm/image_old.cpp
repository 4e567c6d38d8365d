// SCUMM test data: the pictures of versions 1 and 2.
#include "support/scumm/image_old.h"

#include "support/scumm/blocks.h"

#include <algorithm>

namespace ScummTestData {

// The top bits choose the command: 0x80 with a slot and a 5-bit length for a common byte, 0x40
// with a 6-bit length for another byte, else a literal count; lengths are stored less one. With
// the common bytes 0, 1, 2, 3, the data 1, 1, 1, 9, 9, 9, 9 packs to A2 43 09 behind those four.
std::string c64Pack(const std::vector<uint8_t> &data, const uint8_t common[4]) {
	std::string out(reinterpret_cast<const char *>(common), 4);
	size_t i = 0;
	while (i < data.size()) {
		size_t run = 1;
		while (i + run < data.size() && data[i + run] == data[i] && run < 64)
			run++;
		int slot = -1;
		for (int c = 0; c < 4; c++)
			if (common[c] == data[i])
				slot = c;
		if (run >= 2 && slot >= 0) {
			// The slot takes two bits of the command and leaves five for the length; what is over
			// 32 is picked up by the next round.
			run = std::min<size_t>(run, 32);
			out += u8(0x80 | (slot << 5) | (run - 1));
			i += run;
		} else if (run >= 3) {
			out += u8(0x40 | (run - 1)) + u8(data[i]);
			i += run;
		} else {
			size_t n = 0;
			while (i + n < data.size() && n < 64 && !(i + n + 1 < data.size() && data[i + n] == data[i + n + 1]))
				n++;
			// A pair of a byte that is not common is too short for a run, yet stops the literal
			// loop at once. Taking one byte anyway keeps the outer loop moving.
			n = std::max<size_t>(n, 1);
			out += u8(n - 1);
			for (size_t k = 0; k < n; k++)
				out += u8(data[i + k]);
			i += n;
		}
	}
	return out;
}

// Two bits describe two pixels side by side, the leftmost pair in the top bits: x % 8 = 5 shifts
// by 2. Values 0 to 2 pick a room colour, and 3 picks the cell's own, of which only the low three
// bits count.
uint8_t C64Room::pixel(int x, int y) const {
	const int cell = y / 8 + (x / 8) * rows;
	const uint8_t line = charset[cells[cell] * 8 + y % 8];
	const int bits = (line >> (6 - 2 * ((x % 8) / 2))) & 3;
	return bits == 3 ? (cellColors[cell] & 7) : colors[bits];
}

std::string c64RoomBlock(const C64Room &room) {
	const std::string tables[4] = {c64Pack(room.charset, room.colors), c64Pack(room.cells, room.colors),
	                               c64Pack(room.cellColors, room.colors), c64Pack(room.maskCells, room.colors)};
	// Only the mask characters carry their unpacked length in front; the fifth offset leads to
	// that word, not to the packed bytes.
	const std::string maskBlock = le16(room.maskChars.size()) + c64Pack(room.maskChars, room.colors);
	std::string body;
	// The tables begin behind the sizes, the colours and five offset words, 16 bytes in all, plus
	// 4 for the header that oldBlock sets in front.
	uint32_t at = 20;
	std::string offsets;
	for (const std::string &t : tables) {
		offsets += le16(at);
		body += t;
		at += t.size();
	}
	offsets += le16(at);
	body += maskBlock;
	std::string head = u8(room.columns) + u8(room.rows) + std::string(reinterpret_cast<const char *>(room.colors), 4);
	return oldBlock(0x4F52, head + offsets + body);
}

std::string c64ObjectImage(const std::vector<uint8_t> &cells, const uint8_t common[4]) {
	return c64Pack(cells, common);
}

// The top bit marks literals here, the reverse of encodeMask. Only three equal bytes or more
// become a run, so 5, 5, 5, 7, 7 packs to 03 05 82 07 07.
std::string nesPack(const std::vector<uint8_t> &data) {
	std::string out;
	size_t i = 0;
	while (i < data.size()) {
		size_t run = 1;
		while (i + run < data.size() && data[i + run] == data[i] && run < 127)
			run++;
		if (run >= 3) {
			out += u8(run) + u8(data[i]);
			i += run;
			continue;
		}
		size_t n = 0;
		while (i + n < data.size() && n < 127 &&
		       !(i + n + 2 < data.size() && data[i + n] == data[i + n + 1] && data[i + n] == data[i + n + 2]))
			n++;
		out += u8(0x80 | n);
		for (size_t k = 0; k < n; k++)
			out += u8(data[i + k]);
		i += n;
	}
	return out;
}

std::string nesTileSet(const std::vector<uint8_t> &tiles, int count) {
	const std::string packed = u8(count & 0xFF) + nesPack(tiles);
	return le16(packed.size() + 2) + packed;
}

std::string nesRoomBlock(const NesRoom &room) {
	const std::string gfx = u8(room.tileSet) + std::string(reinterpret_cast<const char *>(room.palette), 16) +
	                        nesPack(room.tiles);
	const std::string attributes = nesPack(room.attributes);
	std::string masks = u8(room.maskCount);
	// Without masks the count byte stands alone, with no width and no packed data behind it.
	if (room.maskCount)
		masks += u8(room.maskWidth) + nesPack(room.masks);
	// Header: old-bundle size and tag, width, height, three unused bytes, then the offsets.
	const uint32_t gfxAt = 16, attrAt = gfxAt + gfx.size(), maskAt = attrAt + attributes.size();
	// These six words and the 4 bytes of size and tag make up the 16 at which the graphics begin.
	const std::string head = le16(room.width) + le16(16) + le16(0) + le16(gfxAt) + le16(attrAt) + le16(maskAt);
	return oldBlock(0x4F52, head + gfx + attributes + masks);
}

// Both streams use 0x80 for a repeat, but in the pixels it repeats each line's last colour and in
// the mask one byte. Two columns of 1, 1, 2, 2 give 21 22 84: the second column is all repeat.
// Colours must be below 16, as they share a byte with the run length.
std::string v2Image(const Picture &picture, const std::vector<std::vector<uint8_t>> &mask) {
	std::string out;
	// -1 equals no colour, so a line cannot be repeated before a run has set it.
	std::vector<int> remembered(picture.height, -1);
	// The pixels in stream order: each column top to bottom.
	std::vector<std::pair<int, int>> order;
	for (int x = 0; x < picture.width; x++)
		for (int y = 0; y < picture.height; y++)
			order.push_back({x, y});
	size_t i = 0;
	while (i < order.size()) {
		// A repeat run while every pixel is its line's remembered colour.
		size_t rep = 0;
		while (i + rep < order.size() && rep < 127) {
			const auto &p = order[i + rep];
			if (remembered[p.second] != picture.at(p.first, p.second))
				break;
			rep++;
		}
		if (rep >= 2) {
			out += u8(0x80 | rep);
			i += rep;
			continue;
		}
		const int color = picture.at(order[i].first, order[i].second);
		size_t run = 1;
		while (i + run < order.size() && run < 255 && picture.at(order[i + run].first, order[i + run].second) == color)
			run++;
		// A run may pass the foot of a column into the next, so every line it touches has to
		// remember the colour for later repeats to match.
		for (size_t k = 0; k < run; k++)
			remembered[order[i + k].second] = color;
		if (run <= 7)
			out += u8((run << 4) | color);
		else
			out += u8(color) + u8(run);
		i += run;
	}
	// The strips are joined first, so a mask run may cross from one strip into the next.
	std::vector<uint8_t> bytes;
	for (const std::vector<uint8_t> &strip : mask)
		bytes.insert(bytes.end(), strip.begin(), strip.end());
	i = 0;
	while (i < bytes.size()) {
		size_t run = 1;
		while (i + run < bytes.size() && run < 127 && bytes[i + run] == bytes[i])
			run++;
		if (run >= 2) {
			out += u8(0x80 | run) + u8(bytes[i]);
			i += run;
			continue;
		}
		size_t n = 1;
		while (i + n < bytes.size() && n < 127 && !(i + n + 1 < bytes.size() && bytes[i + n] == bytes[i + n + 1]))
			n++;
		out += u8(n);
		for (size_t k = 0; k < n; k++)
			out += u8(bytes[i + k]);
		i += n;
	}
	return out;
}

std::string v2Room(int width, int height, const std::string &image, const std::vector<std::string> &objectCodes) {
	std::string room(28 + 4 * objectCodes.size(), '\0');
	auto put16 = [&](size_t at, size_t v) {
		room[at] = (char)(v & 0xFF);
		room[at + 1] = (char)(v >> 8);
	};
	room[20] = (char)objectCodes.size();
	for (size_t i = 0; i < objectCodes.size(); i++) {
		// The size before appending is the offset of the block about to be added. With two objects
		// the header is 36 bytes long, and the word at 32 receives 36.
		put16(28 + 2 * objectCodes.size() + 2 * i, room.size());
		room += objectCodes[i];
	}
	put16(10, room.size());
	room += image;
	put16(0, room.size());
	put16(4, width);
	put16(6, height);
	return room;
}

std::string v2Room(const V2RoomSpec &spec) {
	const size_t n = spec.objects.size();
	std::string room(28 + 4 * n, '\0');
	auto put16 = [&](size_t at, size_t v) {
		room[at] = (char)(v & 0xFF);
		room[at + 1] = (char)(v >> 8);
	};
	put16(4, spec.width);
	put16(6, spec.height);
	room[20] = (char)n;
	room[22] = (char)spec.preloadSounds.size();
	room[23] = (char)spec.preloadScripts.size();
	for (uint8_t s : spec.preloadSounds)
		room += (char)s;
	for (uint8_t s : spec.preloadScripts)
		room += (char)s;
	// The offset has to stay below 256: 3 objects, 2 sounds and 1 script put the boxes at 28 + 12
	// + 3 = 43.
	room[21] = (char)room.size();
	room += (char)spec.boxes.size();
	for (const V2Box &b : spec.boxes) {
		room += (char)(b.top / 2);
		room += (char)(b.bottom / 2);
		for (int x : {b.upperLeft, b.upperRight, b.lowerLeft, b.lowerRight})
			room += (char)(x / 8);
		room += (char)b.mask;
		room += (char)b.flags;
	}
	// The route table: a row offset per box, then the rows.
	const size_t boxes = spec.boxes.size();
	// Row offsets are single bytes: three boxes give 0, 3, 6, and 16 boxes end at 240, the most
	// that fits. route needs a full row of entries for each box.
	for (size_t from = 0; from < boxes; from++)
		room += (char)(from * boxes);
	for (size_t from = 0; from < boxes; from++)
		for (size_t to = 0; to < boxes; to++)
			room += (char)spec.route[from][to];
	for (size_t i = 0; i < n; i++) {
		put16(28 + 2 * i, room.size());
		room += spec.objects[i].first;
	}
	for (size_t i = 0; i < n; i++) {
		put16(28 + 2 * n + 2 * i, room.size());
		room += spec.objects[i].second;
	}
	put16(24, room.size());
	room += spec.exitCode;
	put16(26, room.size());
	room += spec.entryCode;
	put16(10, room.size());
	room += spec.image;
	// The size comes last, once all parts are in place.
	put16(0, room.size());
	return room;
}

} // End of namespace ScummTestData
