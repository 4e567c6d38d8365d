// Saga test data: containers, pictures, scene and chapter resources, game folders.
#include "support/saga/saga_builder.h"

#include "common/md5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace SagaData {

// Builds the bytes of a Saga game's data files in memory and writes them out as a folder that
// tests can open. The make and encode functions each turn a small spec into one resource or
// container, mostly through Bytes, which applies the chosen byte order. GameBuilder keeps
// resources by file name and number, starts from a default set for its game row, and packs the
// containers only when fileBytes is asked, so whatever was put before that call counts.
// ScriptAssembler and ModuleCode produce script byte code whose jumps stay open until code() fills
// them in.
Bytes &Bytes::u16le(int v) {
	_s += (char)(v & 0xFF);
	_s += (char)((v >> 8) & 0xFF);
	return *this;
}

Bytes &Bytes::u16be(int v) {
	_s += (char)((v >> 8) & 0xFF);
	_s += (char)(v & 0xFF);
	return *this;
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
Bytes &Bytes::u32le(uint32_t v) {
	u16le((int)(v & 0xFFFF));
	return u16le((int)(v >> 16));
}

Bytes &Bytes::u32be(uint32_t v) {
	u16be((int)(v >> 16));
	return u16be((int)(v & 0xFFFF));
}

// Follows the byte order this Bytes was made with. The le and be forms ignore it and serve the
// fields whose order is the same in every release.
Bytes &Bytes::u16(int v) {
	return _be ? u16be(v) : u16le(v);
}

Bytes &Bytes::u32(uint32_t v) {
	return _be ? u32be(v) : u32le(v);
}

// Lays out the resource bytes from offset 0, then a table of offset and size pairs, then a trailer
// of eight bytes. For "ab" and "cde" the table holds (0, 2) and (2, 3), starts at offset 5, and
// the file is 5 + 16 + 8 = 29 bytes long.
std::string makeRsc(const std::vector<std::string> &resources, bool bigEndian) {
	Bytes data(bigEndian), table(bigEndian);
	for (const std::string &r : resources) {
		table.u32((uint32_t)data.size()).u32((uint32_t)r.size());
		data.raw(r);
	}
	// Taken before the table is appended, because from then on data.size() no longer tells where
	// the table starts.
	const uint32_t tableOffset = (uint32_t)data.size();
	data.raw(table.str());
	// A reader starts from these last eight bytes, so nothing may be appended to the container
	// after them.
	data.u32(tableOffset).u32((uint32_t)resources.size());
	return data.str();
}

// A resource's number is its place in the table, so gaps between the map's keys become empty
// resources. Keys 0 and 3 give four entries, of which 1 and 2 have size 0.
std::string makeRsc(const std::map<uint32_t, std::string> &resources, bool bigEndian) {
	std::vector<std::string> list;
	// An empty map has no last key to read; it yields a container with an empty table.
	if (!resources.empty())
		list.resize(resources.rbegin()->first + 1);
	for (const auto &r : resources)
		list[r.first] = r.second;
	return makeRsc(list, bigEndian);
}

// Makes a Macintosh resource fork: header, data area, then a map that finds each resource by type
// and id. The resources of one type must lie together in the map, so the types are gathered first
// and the resources are scanned once for each type.
std::string makeResourceFork(const std::vector<MacResource> &resources) {
	// Types in order of first appearance.
	std::vector<uint32_t> types;
	for (const MacResource &r : resources) {
		bool known = false;
		for (uint32_t t : types)
			known |= t == r.type;
		if (!known)
			types.push_back(r.type);
	}
	Bytes data(true);
	std::vector<uint32_t> dataOffsets;
	// Each offset counts from the start of the data area and points at the four-byte length before
	// the bytes.
	for (const MacResource &r : resources) {
		dataOffsets.push_back((uint32_t)data.size());
		data.u32((uint32_t)r.data.size()).raw(r.data);
	}
	// The map: header copy (16), next handle (4), file ref (2), attributes, type list
	// offset, name list offset; then the type list, the reference lists.
	const uint32_t typeListOffset = 28;
	// Two bytes for the count and eight for each type. Reference list offsets count from the start
	// of the type list, so they begin at this size.
	const uint32_t typeListSize = 2 + 8 * (uint32_t)types.size();
	Bytes typeList(true), refs(true);
	// The format stores counts less one, here and for the resources of each type below.
	typeList.u16((int)types.size() - 1);
	for (uint32_t t : types) {
		int count = 0;
		// With two types the list takes 18 bytes. The first type's references start at 18, and if
		// it has one resource, whose reference takes 12 bytes, the second type's start at 30.
		const uint32_t refOffset = typeListSize + (uint32_t)refs.size();
		for (size_t i = 0; i < resources.size(); i++) {
			if (resources[i].type != t)
				continue;
			count++;
			// The name offset 0xFFFF means the resource has no name. The next field shares its top
			// byte with the attributes, so just 24 bits are left for the data offset.
			refs.u16(resources[i].id).u16(0xFFFF).u32(dataOffsets[i] & 0xFFFFFF).u32(0);
		}
		typeList.u32(t).u16(count - 1).u16((int)refOffset);
	}
	const uint32_t mapLength = typeListOffset + (uint32_t)typeList.size() + (uint32_t)refs.size();
	const uint32_t dataOffset = 256;
	const uint32_t mapOffset = dataOffset + (uint32_t)data.size();
	Bytes fork(true);
	fork.u32(dataOffset).u32(mapOffset).u32((uint32_t)data.size()).u32(mapLength);
	// The header fields fill 16 bytes; padding brings the data area to the offset announced above.
	fork.zeros(dataOffset - fork.size());
	fork.raw(data.str());
	fork.u32(dataOffset).u32(mapOffset).u32((uint32_t)data.size()).u32(mapLength);
	// These fields complete the 28 bytes that typeListOffset counts on. There are no names, so the
	// name list offset is simply the end of the map.
	fork.u32(0).u16(0).u16(0).u16((int)typeListOffset).u16((int)mapLength);
	fork.raw(typeList.str()).raw(refs.str());
	return fork.str();
}

// Wraps the two forks of a Macintosh file behind a 128-byte header: the name, the type and creator
// codes, and the fork lengths at offset 83. Either fork may be empty.
std::string makeMacBinary(const std::string &dataFork, const std::string &resourceFork, const std::string &name) {
	Bytes header(true);
	header.u8(0).u8((int)name.size());
	std::string n = name.substr(0, 63);
	n.resize(63, '\0');
	header.raw(n);
	header.raw("APPLSAGA");
	header.zeros(83 - header.size());
	header.u32((uint32_t)dataFork.size()).u32((uint32_t)resourceFork.size());
	header.zeros(128 - header.size());
	std::string file = header.str() + dataFork;
	// The resource fork has to start at a multiple of 128. A data fork of 130 bytes gets 126 bytes
	// of padding; the outer remainder keeps one of 256 bytes from getting another 128.
	file.append((128 - dataFork.size() % 128) % 128, '\0');
	return file + resourceFork;
}

std::string makePatchTable(const std::vector<std::pair<uint32_t, uint32_t>> &pairs, bool bigEndian) {
	Bytes b(bigEndian);
	for (const auto &p : pairs)
		b.u32(p.first).u32(p.second);
	return b.str();
}

// Reorders the picture so that four rows form a bank, in which the four pixels of one column
// follow each other. The height is rounded up to a multiple of four and the added rows stay 0.
std::vector<uint8_t> bankRows(const std::vector<uint8_t> &pixels, int width, int height) {
	const int rounded = (height + 3) & ~3;
	std::vector<uint8_t> banked((size_t)width * rounded, 0);
	// At width 320 the pixel x = 2, y = 5 lies in bank 1 and goes to 1 * 4 * 320 + 4 * 2 + 1 =
	// 1289.
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			banked[(size_t)(y / 4) * 4 * width + 4 * x + (y % 4)] = pixels[(size_t)y * width + x];
	return banked;
}

namespace {

// Runs of one byte from p.
size_t sameRun(const std::vector<uint8_t> &in, size_t p, size_t limit) {
	// The byte at p counts itself, so p must lie inside the input and the result is at least 1.
	size_t n = 1;
	while (p + n < in.size() && n < limit && in[p + n] == in[p])
		n++;
	return n;
}

// The longest earlier copy of the bytes at p (overlap allowed) among a few distances.
void bestCopy(const std::vector<uint8_t> &in, size_t p, size_t &distance, size_t &length) {
	// The order must stay ascending, because the search stops at the first distance that reaches
	// before the input's start. The largest, 4095, is also the most that the long copy's 12 bits
	// can hold.
	static const size_t kDistances[] = { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 64, 128, 255, 256, 512, 1024, 2048, 4095 };
	distance = 0;
	length = 0;
	for (size_t d : kDistances) {
		if (d > p)
			break;
		size_t n = 0;
		// The source may run past p into bytes the copy itself produces, which is how a short
		// pattern repeats. The limit of 255 is what the long form's single length byte holds.
		while (p + n < in.size() && n < 255 && in[p + n] == in[p + n - d])
			n++;
		// On equal lengths the nearer distance stays, which is more likely to fit the short form's
		// one byte.
		if (n > length) {
			length = n;
			distance = d;
		}
	}
}

// How many 8-byte masks of two colours start at p (at most 16), and the colours.
size_t twoColourMasks(const std::vector<uint8_t> &in, size_t p, uint8_t &a, uint8_t &b) {
	a = in[p];
	bool haveB = false;
	b = a;
	size_t masks = 0;
	// Whole groups of eight bytes are needed, so a tail of fewer than eight is left to the other
	// kinds.
	while (masks < 16 && p + (masks + 1) * 8 <= in.size()) {
		bool fits = true;
		for (size_t i = 0; i < 8 && fits; i++) {
			const uint8_t v = in[p + masks * 8 + i];
			if (v == a)
				continue;
			// The first byte that differs from a becomes the second colour for this group and
			// those after it.
			if (!haveB) {
				haveB = true;
				b = v;
			} else if (v != b) {
				fits = false;
			}
		}
		if (!fits)
			break;
		masks++;
	}
	// One colour alone counts as no masks. If the second colour first turned up in the group that
	// failed, the earlier groups still count and their masks have no bit set.
	return haveB ? masks : 0;
}

// Writes the bytes from start up to end as they are, and nothing when the two are equal. Up to 63
// bytes take one code byte; longer stretches take a code with a 12-bit count. So 4100 bytes become
// 2F FF with 4095 bytes, then C5 with the last five.
void flushLiterals(std::string &out, const std::vector<uint8_t> &in, size_t start, size_t end) {
	while (start < end) {
		const size_t n = end - start;
		if (n <= 63) {
			out += (char)(0xC0 | n);
			out.append((const char *)&in[start], n);
			return;
		}
		const size_t chunk = n > 4095 ? 4095 : n;
		out += (char)(0x20 | (chunk >> 8));
		out += (char)(chunk & 0xFF);
		out.append((const char *)&in[start], chunk);
		start += chunk;
	}
}

} // End of anonymous namespace

// Packs greedily: at each position it compares a fill, a copy of earlier output and two-colour
// masks by bytes produced per byte written, and takes the best. Bytes that no kind improves wait
// as literals between literalStart and p until the next code or the end.
std::string encodeRLE(const std::vector<uint8_t> &in) {
	std::string out;
	size_t p = 0, literalStart = 0;
	while (p < in.size()) {
		// A fill's count is stored less 3 in six bits, so 63 + 3 = 66 is the longest.
		const size_t fill = sameRun(in, p, 66);
		size_t distance, copy;
		bestCopy(in, p, distance, copy);
		uint8_t a, b;
		const size_t masks = twoColourMasks(in, p, a, b);

		// Bytes produced per byte written, for each kind that applies.
		double best = 1.0;
		int kind = 0;
		// A run that starts here is a fill; its continuation copies from one byte back.
		if (fill >= 3 && (p == 0 || in[p - 1] != in[p])) {
			// A value no other gain reaches; together with kind 1 it keeps copies and masks from
			// replacing the fill.
			best = 1e9;
			kind = 1;
		} else if (fill >= 3 && fill / 2.0 > best) {
			best = fill / 2.0;
			kind = 1;
		}
		if (copy >= 3 && kind != 1) {
			// The short form has one byte for the distance and three bits for the length less 3,
			// hence the limits 255 and 10. It costs two bytes, the long form three: 10 bytes from
			// 8 back gain 5.0, while 12 bytes gain 4.0.
			const bool shortCopy = distance <= 255 && copy <= 10;
			const double gain = shortCopy ? copy / 2.0 : copy / 3.0;
			if (gain > best) {
				best = gain;
				kind = shortCopy ? 2 : 3;
			}
		}
		// The code takes one byte, the two colours two more, and each mask one. A single mask
		// gains 8 / 4 = 2.0, sixteen gain 128 / 19, about 6.7.
		if (masks >= 1 && kind != 1 && (masks * 8.0) / (masks + 3) > best) {
			best = (masks * 8.0) / (masks + 3);
			kind = 4;
		}
		if (kind == 0) {
			p++;
			continue;
		}
		// The waiting literals stand before p in the picture, so they must be written before the
		// code for p.
		flushLiterals(out, in, literalStart, p);
		switch (kind) {
		case 1:
			// Fill: a run of five bytes 07 becomes 82 07.
			out += (char)(0x80 | (fill - 3));
			out += (char)in[p];
			p += fill;
			break;
		case 2:
			// Short copy: six bytes from 4 back become 58 04, as (6 - 3) << 3 is 0x18.
			out += (char)(0x40 | ((copy - 3) << 3));
			out += (char)distance;
			p += copy;
			break;
		case 3:
			// Long copy: 200 bytes from 512 back become 12 00 C8.
			out += (char)(0x10 | (distance >> 8));
			out += (char)(distance & 0xFF);
			out += (char)copy;
			p += copy;
			break;
		default:
			// Masks: the count less one, the colour for clear bits, the colour for set bits, then
			// a byte for each eight pixels.
			out += (char)(0x30 | (masks - 1));
			out += (char)a;
			out += (char)b;
			for (size_t m = 0; m < masks; m++) {
				// The first pixel ends up in the top bit. With a = 10 and b = 200, the pixels 10
				// 200 200 10 10 10 10 10 give 0x60.
				uint8_t bits = 0;
				for (size_t i = 0; i < 8; i++)
					bits = (uint8_t)((bits << 1) | (in[p + m * 8 + i] == b && a != b ? 1 : 0));
				out += (char)bits;
			}
			p += masks * 8;
			break;
		}
		literalStart = p;
	}
	// The loop ends with p at the input's end, so this writes the literals still waiting there.
	flushLiterals(out, in, literalStart, p);
	return out;
}

// Makes a picture resource: an eight-byte header, a palette of 768 bytes, then the banked and
// packed pixels, which therefore start at offset 776. The pixels must number width times height;
// upsideDown stores the bottom row first.
std::string makeImage(int width, int height, const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &palette,
                      bool bigEndian, bool upsideDown) {
	std::vector<uint8_t> rows = pixels;
	if (upsideDown)
		for (int y = 0; y < height; y++)
			memcpy(&rows[(size_t)y * width], &pixels[(size_t)(height - 1 - y) * width], width);
	Bytes b(bigEndian);
	b.u16(width).u16(height).u16(0).u16(0);
	std::string pal(palette.begin(), palette.end());
	// A shorter palette is filled up with zeros and a longer one cut, since the pixels must start
	// at a fixed offset.
	pal.resize(768, '\0');
	b.raw(pal);
	b.raw(encodeRLE(bankRows(rows, width, height)));
	return b.str();
}

// Paints bands of eight rows that cycle through four textures, with the seed choosing the first:
// seed 1 starts with the two-colour band. The same size and seed give the same pixels, so a test
// can make the picture again for comparison.
std::vector<uint8_t> patternPixels(int width, int height, int seed) {
	std::vector<uint8_t> p((size_t)width * height);
	uint32_t state = (uint32_t)seed * 2654435761u + 1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8_t v;
			switch ((y / 8 + seed) % 4) {
			case 0: // flat bands
				v = (uint8_t)(seed + y / 8);
				break;
			case 1: // two colours
				v = (uint8_t)(((x * 7 + y * 3) % 5 < 2) ? 10 : 200);
				break;
			case 2: // gradient
				v = (uint8_t)(x / 3 + y);
				break;
			default: // noise
				state = state * 1103515245u + 12345u;
				v = (uint8_t)(state >> 16);
				break;
			}
			p[(size_t)y * width + x] = v;
		}
	}
	return p;
}

// Gives 256 colours of three bytes whose values wrap at 256. For seed 2, byte 10 is 10 * 5 + 2 *
// 31 = 112.
std::vector<uint8_t> rampPalette(int seed) {
	std::vector<uint8_t> p(768);
	for (int i = 0; i < 768; i++)
		p[i] = (uint8_t)((i * 5 + seed * 31) & 0xFF);
	return p;
}

// Makes a font whose glyphs stand side by side in one wide bitmap: a row holds a few bytes of each
// glyph, and a table tells at which byte a glyph begins. The reversed order changes just these
// positions; the tables stay indexed by character code.
std::string makeFont(int height, const std::map<int, GlyphSpec> &glyphs, bool bigEndian, bool reversed) {
	// Offsets first: code order, or its reverse.
	std::map<int, int> offsets;
	int rowLength = 0;
	std::vector<int> order;
	for (const auto &g : glyphs)
		order.push_back(g.first);
	if (reversed)
		order.assign(order.rbegin(), order.rend());
	// Glyphs take whole bytes. Widths 5 and 9 take one and two, so their offsets are 0 and 1 and a
	// row is 3 bytes long.
	for (int c : order) {
		offsets[c] = rowLength;
		rowLength += glyphs.at(c).width > 0 ? (glyphs.at(c).width - 1) / 8 + 1 : 0;
	}
	int charWidth = 0;
	for (const auto &g : glyphs)
		charWidth = std::max(charWidth, g.second.width);
	Bytes b(bigEndian);
	b.u16(height).u16(charWidth).u16(rowLength);
	// Codes without a glyph still need an entry in every table; they get offset 0 and width 0.
	for (int c = 0; c < 256; c++)
		b.u16(offsets.count(c) ? offsets[c] : 0);
	for (int c = 0; c < 256; c++)
		b.u8(glyphs.count(c) ? glyphs.at(c).width : 0);
	for (int c = 0; c < 256; c++)
		b.u8(0);
	for (int c = 0; c < 256; c++)
		b.u8(glyphs.count(c) ? glyphs.at(c).tracking : 0);
	std::string rows((size_t)rowLength * height, '\0');
	for (const auto &g : glyphs) {
		// A five-pixel row 10110 is shifted left by 8 - 5 = 3 bits and stored as B0.
		const int bytes = g.second.width > 0 ? (g.second.width - 1) / 8 + 1 : 0;
		// Rows beyond the font's height are dropped, and rows the glyph does not give stay blank.
		for (int r = 0; r < height && r < (int)g.second.rows.size(); r++) {
			// Left-aligned in its bytes: pixel 0 is the top bit of the first byte.
			const uint64_t bits = (uint64_t)g.second.rows[r] << (bytes * 8 - g.second.width);
			for (int k = 0; k < bytes; k++)
				rows[(size_t)r * rowLength + offsets[g.first] + k] = (char)((bits >> ((bytes - 1 - k) * 8)) & 0xFF);
		}
	}
	return b.str() + rows;
}

// Gives the codes 33 to 126 and 160 to 255 five-pixel patterns computed from code and row, with a
// step of 6. For code 65 the top row is (65 * 3) & 0x1F = 3.
std::map<int, GlyphSpec> standardGlyphs(int height) {
	std::map<int, GlyphSpec> glyphs;
	for (int c = 33; c < 256; c++) {
		if (c >= 127 && c < 160)
			continue;
		GlyphSpec g;
		g.width = 5;
		g.tracking = 6;
		for (int r = 0; r < height; r++)
			g.rows.push_back((uint32_t)((c * (r + 3)) ^ (r * 7)) & 0x1F);
		glyphs[c] = g;
	}
	// The space has no pixels and takes no bytes in the font's rows; it only advances by 3.
	glyphs[32] = GlyphSpec{ 0, 3, {} };
	return glyphs;
}

// The long form has 16 bits for the row, the short form one byte. The choice is made once for the
// whole stream, and rowEnd follows it too.
FrameStream &FrameStream::start(int x, int y) {
	_b.u8(0x0F).u16(x);
	if (_long)
		_b.u16(y);
	else
		_b.u8(y);
	_b.zeros(9);
	return *this;
}

// The low six bits hold the count less one, so the list must have 1 to 64 bytes; longLiteral has a
// 16-bit count for more.
FrameStream &FrameStream::literal(const std::vector<uint8_t> &bytes) {
	_b.u8(0x40 | (int)(bytes.size() - 1));
	for (uint8_t v : bytes)
		_b.u8(v);
	return *this;
}

FrameStream &FrameStream::longLiteral(const std::vector<uint8_t> &bytes) {
	_b.u8(0x10).u16((int)bytes.size());
	for (uint8_t v : bytes)
		_b.u8(v);
	return *this;
}

// Takes 1 to 64 pixels, as the count less one goes into six bits; longFill has a 16-bit count.
FrameStream &FrameStream::fill(int count, int value) {
	_b.u8(0x80 | (count - 1)).u8(value);
	return *this;
}

FrameStream &FrameStream::longFill(int count, int value) {
	_b.u8(0x20).u16(count).u8(value);
	return *this;
}

FrameStream &FrameStream::rowEnd(int dx, int dy) {
	_b.u8(0x2F).u16(dx);
	if (_long)
		_b.u16(dy);
	else
		_b.u8(dy);
	return *this;
}

FrameStream &FrameStream::reposition(int offset) {
	_b.u8(0x30).u16(offset);
	return *this;
}

FrameStream &FrameStream::skip(int count) {
	_b.u8(0xC0 | (count - 1));
	return *this;
}

FrameStream &FrameStream::noop() {
	_b.u8(0x1F).zeros(3);
	return *this;
}

FrameStream &FrameStream::end() {
	_b.u8(0x3F);
	return *this;
}

// Encodes a complete picture as one frame, row by row, so no pixel depends on what was on the
// screen before. The row 5 5 7 7 7 0 becomes the literal 5 5, a fill of three 7s and a fill of one
// 0.
std::string fullFrame(const std::vector<uint8_t> &pixels, int width, int height, bool longForm) {
	FrameStream f(longForm);
	f.start(0, 0);
	for (int y = 0; y < height; y++) {
		if (y > 0)
			f.rowEnd(0, longForm ? y : y & 0xFF);
		int x = 0;
		while (x < width) {
			const uint8_t v = pixels[(size_t)y * width + x];
			int run = 1;
			while (x + run < width && pixels[(size_t)y * width + x + run] == v)
				run++;
			if (run >= 3 || v == 0) {
				// Fills write 0, literals would leave it.
				if (run > 64)
					f.longFill(run, v);
				else
					f.fill(run, v);
				x += run;
				continue;
			}
			std::vector<uint8_t> lit;
			// Stops before a zero or a run of three, which the fill above handles. The first pixel
			// has just failed both tests, so the literal gets at least one byte and the loop moves
			// on.
			while (x < width && lit.size() < 64) {
				const uint8_t w = pixels[(size_t)y * width + x];
				if (w == 0 || (x + 2 < width && pixels[(size_t)y * width + x + 1] == w && pixels[(size_t)y * width + x + 2] == w))
					break;
				lit.push_back(w);
				x++;
			}
			f.literal(lit);
		}
	}
	f.end();
	return f.str();
}

std::string makeAnimation(int width, int height, const std::vector<std::string> &frames, int loopByte, bool bigEndian,
                          int startOffset) {
	Bytes b(bigEndian);
	// Two fields keep one byte order in every release: the leading number is little-endian and the
	// start offset big-endian. The frame count is a single byte, so 255 frames are the most.
	b.u16le(0x4E41).u16(width).u16(height).u8(0).u8(0).u8((int)frames.size()).u8(loopByte).u16be(startOffset);
	for (const std::string &f : frames)
		b.raw(f);
	return b.str();
}

std::string makeCutawayTable(const std::vector<std::vector<int>> &rows) {
	Bytes b(false);
	for (const auto &r : rows)
		for (int v : r)
			b.u16le(v);
	return b.str();
}

// Writes pairs of counts, transparent pixels and then visible ones, followed by the visible bytes.
// 0 0 0 7 8 becomes 03 02 07 08. A count stops at 255, so 300 zeros and a 7 become FF 00 2D 01 07.
std::string encodeSpriteRLE(const std::vector<uint8_t> &pixels) {
	std::string out;
	size_t p = 0;
	while (p < pixels.size()) {
		int transparent = 0;
		while (p < pixels.size() && pixels[p] == 0 && transparent < 255) {
			transparent++;
			p++;
		}
		std::string literal;
		while (p < pixels.size() && pixels[p] != 0 && literal.size() < 255)
			literal += (char)pixels[p++];
		out += (char)transparent;
		out += (char)literal.size();
		out += literal;
	}
	return out;
}

// Writes a count, an offset for each sprite and then the sprites, each behind its anchor and size.
// The big form doubles the width of all these fields but the count; in the small one sizes must
// fit a byte and offsets 16 bits.
std::string makeSpriteList(const std::vector<SpriteSpec> &sprites, bool big, bool bigEndian) {
	Bytes header(bigEndian);
	std::string images;
	const size_t headerSize = 2 + sprites.size() * (big ? 4 : 2);
	header.u16((int)sprites.size());
	for (const SpriteSpec &s : sprites) {
		// Offsets count from the start of the list: two small sprites have a header of 6 bytes, so
		// the first lies at 6.
		const uint32_t offset = (uint32_t)(headerSize + images.size());
		if (big)
			header.u32(offset);
		else
			header.u16((int)offset);
		Bytes image(bigEndian);
		if (big)
			image.u16(s.xAlign).u16(s.yAlign).u16(s.width).u16(s.height);
		else
			image.u8(s.xAlign).u8(s.yAlign).u8(s.width).u8(s.height);
		images += image.str() + encodeSpriteRLE(s.pixels);
	}
	return header.str() + images;
}

std::string pcmBytes(const std::vector<int16_t> &samples, bool bigEndian) {
	Bytes b(bigEndian);
	for (int16_t v : samples)
		b.u16((uint16_t)v);
	return b.str();
}

std::string makeWav(const std::vector<int16_t> &samples, int rate, int channels) {
	const std::string data = pcmBytes(samples, false);
	Bytes b(false);
	// The RIFF size leaves out its own first eight bytes: 36 bytes of headers remain, plus the
	// samples.
	b.raw("RIFF").u32((uint32_t)(36 + data.size())).raw("WAVE");
	b.raw("fmt ").u32(16).u16(1).u16((uint16_t)channels).u32((uint32_t)rate).u32((uint32_t)(rate * channels * 2));
	b.u16((uint16_t)(channels * 2)).u16(16);
	b.raw("data").u32((uint32_t)data.size()).raw(data);
	return b.str();
}

// Makes a MIDI file of one track that holds one note for the given ticks. The division is 96 ticks
// to a quarter note and no tempo is set, so at MIDI's default tempo 96 ticks last half a second.
std::string makeSmf(int ticks, int note) {
	Bytes track(true);
	track.u8(0).u8(0x90).u8(note).u8(100);
	// The delta as a variable-length number.
	std::string delta;
	int t = ticks;
	// Seven bits go in each byte, the lowest group last, and all but the last byte have the top
	// bit set. 96 is the one byte 60; 960 becomes 87 40.
	delta.insert(delta.begin(), (char)(t & 0x7F));
	while (t >>= 7)
		delta.insert(delta.begin(), (char)(0x80 | (t & 0x7F)));
	track.raw(delta).u8(0x80).u8(note).u8(0).u8(0).u8(0xFF).u8(0x2F).u8(0);
	Bytes b(true);
	b.raw("MThd").u32(6).u16(0).u16(1).u16(96).raw("MTrk").u32((uint32_t)track.size()).raw(track.str());
	return b.str();
}

std::string makeVoc(const std::vector<uint8_t> &samples, int rate) {
	Bytes b(false);
	b.raw(std::string("Creative Voice File\x1A", 20)).u16(0x1A).u16(0x010A).u16(0x1129);
	// The block's length also counts the two bytes for rate and codec that precede the samples.
	const uint32_t length = (uint32_t)samples.size() + 2;
	b.u8(1).u8(length & 0xFF).u8((length >> 8) & 0xFF).u8((length >> 16) & 0xFF);
	// The rate is stored as a byte: for 11025 it is 256 - 90 = 166.
	b.u8((uint8_t)(256 - 1000000 / rate)).u8(0);
	b.raw(std::string(samples.begin(), samples.end())).u8(0);
	return b.str();
}

// Makes a rectangle of one colour whose leftmost column is 0, which sprites treat as transparent.
// A width of 8 thus shows 7 columns, and colour 0 gives a sprite that is wholly unseen.
SpriteSpec blockSprite(int width, int height, int color, int xAlign, int yAlign) {
	SpriteSpec s{ xAlign, yAlign, width, height, std::vector<uint8_t>((size_t)width * height, (uint8_t)color) };
	for (int y = 0; y < height; y++)
		s.pixels[(size_t)y * width] = 0;
	return s;
}

// Each record must have four pairs, first frame and frame count, one for each direction; it takes
// 16 bytes.
std::string makeFrameList(const std::vector<FrameRecord> &records, bool bigEndian) {
	Bytes b(bigEndian);
	for (const FrameRecord &r : records)
		for (int slot = 0; slot < 4; slot++)
			b.u16(r[slot].first).u16(r[slot].second);
	return b.str();
}

std::vector<FrameRecord> standardFrames() {
	std::vector<FrameRecord> records;
	for (int t = 0; t < 8; t++)
		records.push_back(FrameRecord(4, { t, 1 }));
	// Record 1 runs through frames 1 to 3 in every direction, where the other records hold a
	// single frame.
	records[1] = FrameRecord(4, { 1, 3 });
	return records;
}

std::string makeIhnmActor(const IhnmActorSpec &a) {
	Bytes b(false);
	b.zeros(5).u8(a.flags).u16(a.nameIndex).u32(a.scene).u16(a.x).u16(a.y).u16(a.z);
	b.zeros(8).u32(a.spriteList).u32(a.frameList).u32(a.script).zeros(12);
	b.u8(a.speechColor).u8(a.action).u8(a.facing).u8(0);
	std::string s = b.str();
	// The fields above fill 54 bytes. Callers join several actors by adding their strings, so each
	// record has to be exactly 228 bytes long.
	s.resize(228, '\0');
	if (a.brokenOffset)
		s[a.brokenOffset] = 1;
	return s;
}

std::string makeIhnmObject(int nameIndex, int scene, int x, int y, int image, int script, int frameList) {
	Bytes b(false);
	b.zeros(5).u8(0).u16(nameIndex).u32(scene).u16(x).u16(y).u16(0).zeros(8).u32(image).u32(frameList).u32(script);
	b.zeros(12).u16(1);
	return b.str();
}

std::string makeLUT(const std::vector<int> &descriptions, bool bigEndian) {
	Bytes b(bigEndian);
	for (int d : descriptions)
		b.u16(d);
	return b.str();
}

// A raw description in the spec replaces the record entirely, and the list's number is then not
// used.
std::string makeSceneDescription(const SceneSpec &spec, int listResource, bool bigEndian) {
	if (!spec.rawDescription.empty())
		return spec.rawDescription;
	Bytes b(bigEndian);
	b.u16(spec.flags).u16(listResource).u16(spec.minScaleRow).u16(spec.fullScaleRow);
	b.u16(spec.module).u16(spec.sceneScript).u16(spec.startScript).u16(spec.music);
	return b.str();
}

std::string makeResourceList(const std::vector<std::pair<int, int>> &entries, bool bigEndian) {
	Bytes b(bigEndian);
	for (const auto &e : entries)
		b.u16(e.first).u16(e.second);
	return b.str();
}

std::string makeHitZone(int flags, int verb, int name, int script, const std::vector<std::vector<int>> &areas,
                        bool bigEndian) {
	Bytes b(bigEndian);
	b.u8(flags).u8((int)areas.size()).u8(verb).u8(0).u16(name).u16(script);
	for (const auto &a : areas) {
		// An area is a flat list of x and y, so a rectangle's four numbers count as two points.
		// This count is little-endian in every release, while the coordinates follow the given
		// order.
		b.u16le((int)a.size() / 2);
		for (int v : a)
			b.u16(v);
	}
	return b.str();
}

std::string makeObjectMap(const std::vector<std::string> &zones, bool bigEndian) {
	Bytes b(bigEndian);
	b.u16((int)zones.size());
	for (const std::string &z : zones)
		b.raw(z);
	return b.str();
}

std::string makeEntryList(const std::vector<Entry> &entries, bool bigEndian) {
	Bytes b(bigEndian);
	for (const Entry &e : entries)
		b.u16(e.x).u16(e.y).u16(e.z).u16(e.facing);
	return b.str();
}

// Makes a directory of eight bytes for each tile, followed by the pixel rows. A row of 32 pixels,
// where negative values are transparent, is stored as pairs of skip and run with the run's pixels,
// and closed by the number of pixels left.
std::string makeIsoTiles(const std::vector<IsoTileSpec> &tiles, bool bigEndian) {
	std::string streams;
	std::vector<size_t> offsets;
	const size_t directory = tiles.size() * 8;
	for (const IsoTileSpec &t : tiles) {
		offsets.push_back(directory + streams.size());
		std::vector<int> pixels = t.pixels;
		// A tile without pixels becomes a solid block in colour 50 of its own height.
		if (pixels.empty())
			pixels.assign((size_t)32 * t.height, 50);
		for (int y = 0; y < t.height; y++) {
			const int *row = &pixels[(size_t)y * 32];
			int c = 0;
			while (c < 32) {
				int skip = 0;
				while (c + skip < 32 && row[c + skip] < 0)
					skip++;
				// Transparent pixels at the row's end are not written as a skip; the closing byte
				// accounts for them.
				if (c + skip >= 32)
					break;
				int run = 0;
				while (c + skip + run < 32 && row[c + skip + run] >= 0)
					run++;
				streams += (char)skip;
				streams += (char)run;
				for (int i = 0; i < run; i++)
					streams += (char)row[c + skip + i];
				c += skip + run;
			}
			// After a skip of 4 and a run of 10 this is 18; a wholly transparent row is just the
			// byte 32.
			streams += (char)(32 - c);
		}
	}
	Bytes b(bigEndian);
	for (size_t i = 0; i < tiles.size(); i++)
		b.u8(tiles[i].height).u8(tiles[i].attributes).u16((int)offsets[i]).u16(tiles[i].terrainMask)
		    .u8(tiles[i].terrainKinds).u8(0);
	return b.str() + streams;
}

std::string makeIsoPlatforms(const std::vector<IsoPlatformSpec> &platforms, bool bigEndian) {
	Bytes b(bigEndian);
	for (const IsoPlatformSpec &p : platforms) {
		b.u16(p.metaTile).u16(p.height).u16(p.highestPixel).u8(p.rowMask).u8(p.columnMask);
		for (int u = 0; u < 8; u++)
			for (int v = 0; v < 8; v++)
				b.u16(p.tiles[u][v]);
	}
	return b.str();
}

std::string makeIsoTileMap(int edgeType, const std::vector<std::vector<int>> &metaTiles, bool bigEndian) {
	Bytes b(bigEndian);
	b.u8(edgeType).u8(0);
	for (int u = 0; u < 16; u++)
		for (int v = 0; v < 16; v++)
			b.u16(metaTiles[u][v]);
	return b.str();
}

std::string makeIsoTileMap(int edgeType, int metaTile, bool bigEndian) {
	return makeIsoTileMap(edgeType, std::vector<std::vector<int>>(16, std::vector<int>(16, metaTile)), bigEndian);
}

std::string makeIsoMetaTiles(const std::vector<IsoMetaTileSpec> &metaTiles, bool bigEndian) {
	Bytes b(bigEndian);
	for (const IsoMetaTileSpec &m : metaTiles) {
		b.u16(m.highestPlatform).u16(m.highestPixel);
		for (int level = 0; level < 16; level++)
			b.u16(m.stack[level]);
	}
	return b.str();
}

// Writes the object count, records of 14 bytes and then the state data as 16-bit values.
// stateOffset counts bytes from the start of that data: with one object, offset 0 is stored as 14.
std::string makeIsoMulti(const std::vector<IsoMultiSpec> &objects, const std::vector<int> &stateData, bool bigEndian) {
	Bytes b(bigEndian);
	b.u16((int)objects.size());
	// Stored offsets count from two bytes before the end of the records.
	const int base = (int)(2 + objects.size() * 14) - 2;
	for (const IsoMultiSpec &m : objects)
		b.u32(0).u16(m.stateOffset + base).u8(m.u).u8(m.v).u8(m.h).u8(m.uSize).u8(m.vSize).u8(m.stateCount)
		    .u8(m.currentState).u8(0);
	for (int value : stateData)
		b.u16(value);
	return b.str();
}

// Makes a small isometric world: flat ground of one meta tile, except at map cell (7, 7), where
// the second one has a ridge of higher tiles along u = 4 and a door of two states.
std::vector<std::pair<int, std::string>> isoPlainResources(bool bigEndian) {
	std::vector<IsoTileSpec> tiles(4);
	tiles[2].pixels.assign(32 * 16, 50);
	tiles[3].pixels.assign(32 * 24, 60);
	tiles[3].height = 24;
	tiles[3].terrainKinds = 0x33;
	tiles[3].terrainMask = 0xFFFF;
	tiles[3].attributes = 9;
	std::vector<IsoPlatformSpec> platforms(2);
	for (int u = 0; u < 8; u++)
		for (int v = 0; v < 8; v++) {
			platforms[0].tiles[u][v] = 2;
			platforms[1].tiles[u][v] = u == 4 ? 3 : 2;
		}
	// These are the door's cells: its position 62 is 7 * 8 + 6, so map cell 7 and tile 6, and
	// vSize 2 reaches v = 7. They must agree with the values given to the door below.
	platforms[1].tiles[6][6] = (int16_t)0x8000;
	platforms[1].tiles[6][7] = (int16_t)(0x8000 | (1 << 11));
	std::vector<IsoMetaTileSpec> metas(2);
	metas[1].stack[0] = 1;
	std::vector<std::vector<int>> map(16, std::vector<int>(16, 0));
	map[7][7] = 1;
	IsoMultiSpec door;
	door.u = 62;
	door.v = 62;
	door.vSize = 2;
	door.stateCount = 2;
	// The door's state data holds tile 2 twice for its first state and tile 3 twice for its
	// second.
	return { { kIsoTypeImages, makeIsoTiles(tiles, bigEndian) },
		     { kIsoTypeMap, makeIsoTileMap(3, map, bigEndian) },
		     { kIsoTypePlatforms, makeIsoPlatforms(platforms, bigEndian) },
		     { kIsoTypeMetaTiles, makeIsoMetaTiles(metas, bigEndian) },
		     { kIsoTypeMulti, makeIsoMulti({ door }, { 2, 2, 3, 3 }, bigEndian) } };
}

// Gives each of the 15 pieces a solid block in its own colour, 120 + i, without blockSprite's
// transparent column, so every pixel of the rectangle is visible.
std::vector<SpriteSpec> puzzlePieceSprites() {
	// Width and height: one more than the outline's largest x and y.
	static const int kSizes[15][2] = { { 16, 63 }, { 40, 48 }, { 40, 47 }, { 40, 32 }, { 24, 47 },
		                               { 48, 32 }, { 56, 32 }, { 32, 48 }, { 32, 63 }, { 48, 32 },
		                               { 32, 48 }, { 32, 48 }, { 40, 48 }, { 48, 47 }, { 32, 32 } };
	std::vector<SpriteSpec> sprites;
	for (int i = 0; i < 15; i++) {
		SpriteSpec s{ 0, 0, kSizes[i][0], kSizes[i][1],
			          std::vector<uint8_t>((size_t)kSizes[i][0] * kSizes[i][1], (uint8_t)(120 + i)) };
		sprites.push_back(s);
	}
	return sprites;
}

// Offsets count from the start of the table, and each string ends in a zero byte. For "ab" and "c"
// the table takes 4 bytes and holds 4 and 7.
std::string makeStrings(const std::vector<std::string> &strings, bool bigEndian) {
	Bytes table(bigEndian);
	std::string text;
	const size_t start = strings.size() * 2;
	for (const std::string &s : strings) {
		table.u16((int)(start + text.size()));
		text += s;
		text += '\0';
	}
	return table.str() + text;
}

std::string makeMetaResource(const MetaSpec &m) {
	Bytes b(false);
	b.u16(m.sceneIndex).u16(m.objectCount).u32(m.objectsStrings).u32(m.inventorySprites).u32(m.mainSprites);
	b.u32(m.objects).u16(m.actorCount).u32(m.actorsStrings).u32(m.actors).u32(m.protagonistPortraits);
	b.u32(0).u16(0).u16(m.protagonistStateCount).u32(m.protagonistStates).u32(m.cutawayList).u32(m.songTable);
	return b.str();
}

namespace {

std::vector<FileSpec> iteFiles(bool music, bool sounds, const char *suffix) {
	const std::string s(suffix);
	std::vector<FileSpec> f = { { "ite" + s + ".rsc", kResource }, { "scripts" + s + ".rsc", kScript } };
	if (sounds)
		f.push_back({ "sounds" + s + ".rsc", kSound });
	// Without a separate sounds file the voices file takes both roles, so that fileOf(kSound)
	// still finds one.
	f.push_back({ "voices" + s + ".rsc", sounds ? kVoice : kSound | kVoice });
	if (music)
		f.push_back({ "music" + s + ".rsc", kMusic });
	return f;
}

std::vector<FileSpec> ihnmFiles(bool withVoices4) {
	std::vector<FileSpec> f = { { "musicfm.res", kMusicFM }, { "musicgm.res", kMusicGM }, { "scream.res", kResource },
		                        { "patch.re_", kPatch | kResource }, { "scripts.res", kScript }, { "sfx.res", kSound },
		                        { "voicess.res", kVoice } };
	for (int i = 1; i <= 6; i++)
		if (i != 4 || withVoices4)
			f.push_back({ "voices" + std::to_string(i) + ".res", kVoice });
	return f;
}

std::vector<std::string> namesOf(const std::vector<FileSpec> &files) {
	std::vector<std::string> n;
	for (const FileSpec &f : files)
		n.push_back(f.name);
	return n;
}

// Lists the releases the builder can imitate. Rows must be added in the order of their numbers,
// because the constructor uses the row number as an index.
std::vector<GameRow> buildRows() {
	std::vector<GameRow> rows;
	auto ite = [&](int row, int id, std::vector<FileSpec> files, bool be, bool mac, int lut) {
		GameRow r{ row, "ite", id, false, be, mac, files, namesOf(files), 32, lut, {}, row == 0 ? 146 : 216,
			       row == 0 ? 8 : 35, 0, 0 };
		r.fonts = row == 0 ? std::vector<int>{ 0, 1 } : row <= 7 ? std::vector<int>{ 2, 0 } : std::vector<int>{ 2, 0, 1 };
		r.language = row == 12 || row == 14 ? 1 : 0;
		static const int features[16] = { 0, 0xF, 0x7, 0x5, 0x7, 0xE, 0xE, 0x6, 0x6, 0x6, 0x6, 0x4, 0x4, 0x4, 0, 0 };
		r.features = features[row];
		rows.push_back(r);
	};
	ite(0, 0, { { "ite.rsc", kResource }, { "scripts.rsc", kScript }, { "voices.rsc", kSound | kVoice } }, false, false, 318);
	// Adds a file to the hashed ones that is no resource file; fileBytes gives it filler.
	rows.back().md5Files.push_back("ite.dmo");
	ite(1, 13, iteFiles(true, true, "d"), true, true, 1806);
	// The demos' files are "ited.rsc", "scriptsd.rsc" and so on.
	ite(2, 10, iteFiles(true, true, "d"), true, true, 1806);
	ite(3, 3, { { "ITE Resources.bin", kResource | kMacBinary }, { "ITE Scripts.bin", kScript | kMacBinary },
	            { "ITE Sounds.bin", kSound | kMacBinary }, { "ITE Music.bin", kMusicGM | kMacBinary },
	            { "ITE Voices.bin", kVoice | kMacBinary } },
	    true, true, 1806);
	ite(4, 6, { { "ite.rsc", kResource }, { "scripts.rsc", kScript }, { "sounds.rsc", kSound },
	            { "Inherit the Earth Voices", kVoice }, { "music.rsc", kMusic } },
	    true, true, 1806);
	ite(5, 11, iteFiles(true, true, "d"), false, false, 1806);
	ite(6, 12, iteFiles(false, true, "d"), false, false, 1806);
	ite(7, 9, iteFiles(false, true, "d"), false, false, 1806);
	ite(8, 8, { { "ite.rsc", kResource }, { "scripts.rsc", kScript }, { "sounds.rsc", kSound },
	            { "Inherit the Earth Voices", kVoice | kSwapEndian }, { "music.rsc", kMusic } },
	    false, false, 1806);
	ite(9, 7, iteFiles(true, true, ""), false, false, 1806);
	ite(10, 5, iteFiles(false, true, ""), false, false, 1806);
	ite(11, 2, iteFiles(false, true, ""), false, false, 1806);
	ite(12, 18, iteFiles(false, true, ""), false, false, 1806);
	ite(13, 4, iteFiles(false, true, ""), false, false, 1806);
	ite(14, 14, iteFiles(false, false, ""), false, false, 1806);
	ite(15, 1, iteFiles(false, false, ""), false, false, 1806);
	auto ihnm = [&](int row, int id, std::vector<FileSpec> files, int start) {
		GameRow r{ row, "ihnm", id, true, false, false, files, namesOf(files), start, 1272, {}, 29, 21, 0, 0 };
		r.fonts = row == 16 ? std::vector<int>{ 2, 3, 4 } : std::vector<int>{ 2, 3, 4, 5, 6, 7, 8 };
		static const int languages[6] = { 0, 0, 1, 5, 21, 2 };
		// Row numbers of IHNM start at 16, so the language table is indexed from there.
		r.language = languages[row - 16];
		rows.push_back(r);
	};
	ihnm(16, 21, { { "scream.res", kResource }, { "scripts.res", kScript }, { "sfx.res", kSound }, { "voicesd.res", kVoice } }, 0);
	ihnm(17, 22, ihnmFiles(true), 151);
	ihnm(18, 23, ihnmFiles(false), 151);
	ihnm(19, 24, ihnmFiles(true), 151);
	ihnm(20, 25, ihnmFiles(true), 151);
	ihnm(21, 26, ihnmFiles(false), 151);
	return rows;
}

} // End of anonymous namespace

// The table is built on first use and then shared, so references to it stay valid for the whole
// run.
const std::vector<GameRow> &gameRows() {
	static const std::vector<GameRow> rows = buildRows();
	return rows;
}

// Hashes at most the first 5000 bytes; shorter data is hashed whole. Changes beyond that point do
// not alter the result.
std::string md5First5000(const std::string &data) {
	Common::MD5Context ctx;
	Common::md5_begin(&ctx);
	Common::md5_add(&ctx, (const byte *)data.data(), (uint32)(data.size() < 5000 ? data.size() : 5000));
	byte digest[16];
	Common::md5_end(&ctx, digest);
	char text[33];
	// Each call writes two digits and a terminator that the next call overwrites. The last
	// terminator lands at text[32], which is why the buffer has 33 bytes.
	for (int i = 0; i < 16; i++)
		snprintf(text + i * 2, 3, "%02x", digest[i]);
	return text;
}

namespace {

// The chapters' descriptions, chapters 0 to 8.
const int kChapterMeta[9] = { 0, 326, 517, 677, 805, 968, 1165, 0, 1271 };

} // End of anonymous namespace

// Fills in a default set of resources for the row, which later calls of put may replace. Free
// numbers start at 1300 or 1900, above the fixed ones used here, such as the scene tables at 1272
// and 1806. A row outside the table throws.
GameBuilder::GameBuilder(int row) : _row(gameRows().at(row)), _nextId(_row.ihnm ? 1300 : 1900) {
	if (_row.ihnm) {
		put(kResource, 1, std::string((const char *)rampPalette(3).data(), 768));
		// Chapters 0 to 8 have their effect tables at sound resources 300 to 308; fileBytes writes
		// this list into the sound file.
		_fxTables.assign(9, 0);
		for (int c = 0; c < 9; c++)
			_fxTables[c] = 300 + c;
	}
	// Empty until addModule replaces it with the real table.
	put(kResource, _row.moduleLUT, std::string());
	// Verb v's name is string v - 1; IHNM's panel captions reach string 9, its verbs 17.
	std::vector<std::string> mainStrings = { "Pick Up", "Look At", "Walk to", "Talk to", "Open", "Close", "Give", "Use" };
	if (_row.ihnm) {
		for (int v = 9; v <= 18; v++)
			mainStrings.push_back("verb " + std::to_string(v));
	} else {
		// The names of ITE's two known objects (name indexes 8 and 9).
		mainStrings.push_back("the rope");
		mainStrings.push_back("the key");
	}
	put(kResource, _row.mainStrings, makeStrings(mainStrings, _row.bigEndian));
	// Sprites: ITE's main list and its four known actors (protagonist, two followers,
	// the dragon), IHNM's two interface lists.
	std::vector<SpriteSpec> actorFrames;
	for (int f = 0; f < 8; f++)
		actorFrames.push_back(blockSprite(8, 16, 100 + f, -4, -16));
	if (_row.ihnm) {
		putSprites(13, { blockSprite(4, 4, 7), blockSprite(4, 4, 8) });
		putSprites(14, { blockSprite(6, 6, 9), blockSprite(6, 6, 10) });
	} else {
		const bool demo = row == 0;
		std::vector<SpriteSpec> main;
		for (int i = 0; i < 12; i++)
			main.push_back(blockSprite(10, 10, 30 + i, -5, -10));
		putSprites(demo ? 5 : 6, main);
		put(kResource, demo ? 9 : 36, makeStrings({ "Rif", "Eeah", "Okk", "dragon" }, _row.bigEndian));
		const int frameLists[4] = { 135, 177, 143, 213 };
		const int spriteLists[4] = { 37, 45, 48, 121 };
		for (int i = 0; i < 4; i++) {
			put(kResource, frameLists[i], makeFrameList(standardFrames(), _row.bigEndian));
			putSprites(spriteLists[i], actorFrames);
		}
	}
	addInterface(row == 0);
	addMusic();
	for (size_t i = 0; i < _row.fonts.size(); i++)
		put(kResource, _row.fonts[i], makeFont(8 + (int)i, standardGlyphs(8 + (int)i), _row.bigEndian));
	// Every file holds at least one resource.
	for (const FileSpec &f : _row.files) {
		// A resource 0 that is already there stays, such as a font in ITE's main file.
		if (_resources[f.name].count(0))
			continue;
		_resources[f.name][0] = std::string(16, 'x');
		// A patch file's last resource is its table of patched resources: none.
		if (f.type & kPatch)
			_resources[f.name][1] = std::string();
	}
}

void GameBuilder::addInterface(bool demo) {
	const bool be = _row.bigEndian;
	const int w = _row.ihnm ? 640 : 320, h = _row.ihnm ? 152 : 52;
	auto panel = [&](int width, int height, int color) {
		return makeImage(width, height, std::vector<uint8_t>((size_t)width * height, (uint8_t)color), rampPalette(0), be);
	};
	// Main, conversation and option panel pictures, the panel's verb sprites and, for
	// ITE, the protagonist's portraits.
	const int pictures[3] = { _row.ihnm ? 9 : (demo ? 2 : 3), _row.ihnm ? 10 : (demo ? 3 : 4),
		                      _row.ihnm ? 15 : (demo ? 3 : 5) };
	put(kResource, pictures[0], panel(w, h, kMainPanelColor));
	put(kResource, pictures[1], panel(w, h, kConversePanelColor));
	// In the demo the conversation and option panels share resource 3, and a second put would
	// replace the first picture.
	if (pictures[2] != pictures[1])
		put(kResource, pictures[2], panel(_row.ihnm ? 640 : 304, _row.ihnm ? 480 : 184, kOptionPanelColor));
	std::vector<SpriteSpec> verbs;
	for (int i = 0; i < 16; i++)
		verbs.push_back(blockSprite(_row.ihnm ? 100 : 50, _row.ihnm ? 25 : 9, kVerbSpriteColor + i));
	if (!_row.ihnm)
		putSprites(demo ? 6 : 7, verbs);
	// Stored here for ITE alone; IHNM's portraits belong to a chapter and come from addChapter.
	std::vector<SpriteSpec> portraits;
	for (int i = 0; i < 4; i++)
		portraits.push_back(blockSprite(_row.ihnm ? 60 : 38, _row.ihnm ? 60 : 38, kPortraitColor + i));
	if (!_row.ihnm)
		putSprites(demo ? 80 : 125, portraits);
	else
		putSprites(12, verbs);
	// ITE's map of the world, IHNM's boss screen.
	if (_row.ihnm)
		put(kResource, 19, makeImage(640, 480, patternPixels(640, 480, 19), rampPalette(19), be, true));
	else if (!demo)
		put(kResource, 1686, makeImage(320, 200, patternPixels(320, 200, 86), rampPalette(86), be));
}

void GameBuilder::addMusic() {
	// ITE: MIDI songs 9 to 34 in the main file where nothing else is, or digital tracks in
	// the music file; IHNM: songs 0 to 9 in both music files.
	if (_row.ihnm) {
		// Song id lasts 96 * (id + 1) ticks, so a test can tell the ten songs apart by length.
		for (const FileSpec &f : _row.files)
			if (f.type & (kMusicFM | kMusicGM))
				for (int id = 0; id < 10; id++)
					_resources[f.name][id] = makeSmf(96 * (id + 1));
		return;
	}
	// The 26 silent tracks match the 26 MIDI songs, 9 to 34.
	for (const FileSpec &f : _row.files)
		if (f.type & kMusic)
			for (int id = 0; id < 26; id++)
				_resources[f.name][id] = std::string(2000, '\0');
	const std::string &main = fileOf(kResource)->name;
	// Numbers already in use are passed over: in the demo resource 9 holds the actors' names.
	for (int id = 9; id <= 34; id++)
		if (!_resources[main].count(id))
			_resources[main][id] = makeSmf(96);
}

// Returns the first file of the row that has one of the wanted types. The flags that only tell how
// a file is stored do not count as a match, and patch files are passed over unless asked for, so
// plain resources go to the main file. It throws instead of returning null, which lets callers use
// the result directly.
const FileSpec *GameBuilder::fileOf(int fileType) const {
	for (const FileSpec &f : _row.files)
		if (f.type & fileType & ~(kMacBinary | kSwapEndian | kPatch))
			if (!(f.type & kPatch) || (fileType & kPatch))
				return &f;
	throw std::runtime_error("no file of that type");
}

// Replaces any resource of that number, which is how a test overrides a default.
void GameBuilder::put(int fileType, uint32_t id, const std::string &data) {
	_resources[fileOf(fileType)->name][id] = data;
}

// Needed where several files have the same type, as the two music files do. Resources under a name
// that is not in the row's list are kept but not written to the folder.
void GameBuilder::putIn(const std::string &fileName, uint32_t id, const std::string &data) {
	_resources[fileName][id] = data;
}

// Returns null when the file or the number is absent. The pointer leads into the builder, so a
// later put of the same number changes what it shows.
const std::string *GameBuilder::get(const std::string &fileName, uint32_t id) const {
	auto f = _resources.find(fileName);
	if (f == _resources.end())
		return nullptr;
	auto r = f->second.find(id);
	return r == f->second.end() ? nullptr : &r->second;
}

// Stores the scene and enters its description into the table of scenes at the given number;
// numbers skipped get 0. The table itself becomes a resource in fileBytes.
uint32_t GameBuilder::addScene(int number, const SceneSpec &spec) {
	const uint32_t descId = addSceneAt(allocate(), spec);
	if ((int)_lut.size() <= number)
		_lut.resize(number + 1, 0);
	_lut[number] = (int)descId;
	return descId;
}

void GameBuilder::putSprites(uint32_t id, const std::vector<SpriteSpec> &sprites) {
	put(kResource, id, makeSpriteList(sprites, _row.ihnm || _row.macintosh, _row.bigEndian));
}

// Stores a scene under a chosen description number without entering it in the scene table. Each
// part gets a new number, the list ties numbers to types, and the description names the list. A
// raw list replaces the generated one, though the parts are still stored.
uint32_t GameBuilder::addSceneAt(uint32_t descriptionResource, const SceneSpec &spec) {
	const bool be = _row.bigEndian;
	std::vector<std::pair<int, int>> list;
	for (const auto &r : spec.resources) {
		const uint32_t id = allocate();
		put(kResource, id, r.second);
		// The spec gives type and data, the list wants the resource number first and then the
		// type.
		list.push_back({ (int)id, r.first });
	}
	const uint32_t listId = allocate();
	put(kResource, listId, spec.rawList.empty() ? makeResourceList(list, be) : spec.rawList);
	put(kResource, descriptionResource, makeSceneDescription(spec, (int)listId, be));
	return descriptionResource;
}

// Adds what the game shows before play, and the scene it starts in. IHNM has three pictures at 30,
// 32 and 34 with their animations at 31, 33 and 35, and then chapter 8; ITE has nine scenes at
// fixed resource numbers.
void GameBuilder::addIntro() {
	const bool be = _row.bigEndian;
	const int w = _row.ihnm ? 640 : 320, h = _row.ihnm ? 480 : 200;
	auto picture = [&](int seed) { return makeImage(w, h, patternPixels(w, h, seed), rampPalette(seed), be); };
	// A small animation: frames that each paint a band of the picture.
	auto animation = [&](int seed, int frames) {
		std::vector<std::string> list;
		for (int f = 0; f < frames; f++) {
			FrameStream s(longFrames());
			// Each frame starts one pixel further right than the last, so successive frames
			// differ.
			s.start(10 + f, 20).fill(8, seed + f).rowEnd(0, 1).literal({ 1, 2, 3 }).end();
			list.push_back(s.str());
		}
		return makeAnimation(w, h, list, 0, be);
	};
	if (_row.ihnm) {
		for (int i = 0; i < 3; i++) {
			put(kResource, 30 + 2 * i, picture(40 + i));
			put(kResource, 31 + 2 * i, animation(40 + i, 3));
		}
		MetaSpec m = addChapter(8, 3);
		SceneSpec first;
		first.resources.push_back({ 2, makeImage(640, 304, patternPixels(640, 304, 99), rampPalette(99), be) });
		if ((int)_lut.size() <= m.sceneIndex)
			_lut.resize(m.sceneIndex + 1, 0);
		addScene(m.sceneIndex, first);
		return;
	}
	const uint32_t numbers[9] = { 1538, 1542, 1545, 1548, 1551, 1556, 1560, 1564, 1567 };
	for (int i = 0; i < 9; i++) {
		SceneSpec s;
		s.resources.push_back({ 2, picture(60 + i) });
		if (i == 0)
			for (int a = 0; a < 6; a++)
				s.resources.push_back({ 14 + a, animation(a * 10, 2) });
		if (i == 5) {
			s.resources.push_back({ 3, makeImage(w, 137, std::vector<uint8_t>((size_t)w * 137, 0x12), rampPalette(0), be) });
			s.resources.push_back({ 14, animation(77, 4) });
		}
		if (i == 6 || i == 7)
			s.resources.push_back({ 14, animation(88, 2) });
		// The Macintosh release numbers these two lower.
		addSceneAt(_row.macintosh ? numbers[i] - 2 : numbers[i], s);
	}
	SceneSpec first;
	first.resources.push_back({ 2, makeImage(320, 137, patternPixels(320, 137, 99), rampPalette(99), be) });
	addScene(_row.startScene, first);
}

// Stores a module's code, strings and optional voices under consecutive script numbers, and writes
// the whole module table anew. The entry size of the latest call holds for all entries and must be
// at least 6, the size of the three numbers.
void GameBuilder::addModule(int number, const ModuleSpec &module, int lutEntrySize) {
	const bool be = _row.bigEndian;
	// Module numbers that were skipped get an entry of three zeros.
	if ((int)_modules.size() <= number)
		_modules.resize(number + 1, std::vector<int>{ 0, 0, 0 });
	const uint32_t code = _nextScriptId++, strings = _nextScriptId++;
	const uint32_t voices = module.voices.empty() ? 0 : _nextScriptId++;
	put(kScript, code, module.code);
	put(kScript, strings, makeStrings(module.strings, be));
	if (voices) {
		Bytes v(be);
		for (int s : module.voices)
			v.u16(s);
		put(kScript, voices, v.str());
	}
	_modules[number] = { (int)code, (int)strings, (int)voices };
	_moduleLUTEntrySize = lutEntrySize;
	Bytes lut(be);
	for (const auto &m : _modules) {
		lut.u16(m[0]).u16(m[1]).u16(m[2]);
		lut.zeros((size_t)lutEntrySize - 6);
	}
	put(kResource, _row.moduleLUT, lut.str());
}

// Pushes the arguments last to first, so the first one is on top of the stack when the function
// runs: { song, 1 } pushes 1 and then the song.
void callFunction(ScriptAssembler &a, const char *function, const std::vector<int> &args, bool keepResult) {
	for (auto it = args.rbegin(); it != args.rend(); ++it)
		a.constint(*it);
	a.ccall(function, (int)args.size(), keepResult);
}

void protagonistSays(ScriptAssembler &a, int s) {
	a.strlit(s).speak(1, 1, 0);
}

// Entries are numbered in the order of these calls, starting at 0. The address is noted before
// opEnter is written, so a call of the entry runs that opcode first.
ScriptAssembler &ModuleCode::entry() {
	_entries.push_back(_a.here());
	return _a.enter(0);
}

// Writes one entry for two verbs: take removes the object, plays the effect and says string 1;
// look says string 2; other verbs do nothing. The module's strings must supply both. Its label
// names are fixed, so use it once in a ModuleCode.
void ModuleCode::takeEntry(int take, int look, int object, int effect) {
	ScriptAssembler &a = entry();
	unlessAction(a, take, "notTaken");
	callFunction(a, "sfTakeObject", { object });
	callFunction(a, "sfPlaySound", { effect });
	protagonistSays(a, 1);
	a.op("opReturnV");
	a.label("notTaken");
	unlessAction(a, look, "done");
	protagonistSays(a, 2);
	a.label("done").op("opReturnV");
}

// Resolves the jumps at this point, so every label used must have been placed by now; otherwise it
// throws. The code is little-endian.
ModuleSpec ModuleCode::module(int staticSize, const std::vector<std::string> &strings) const {
	ModuleSpec m;
	m.code = makeModule(_entries, staticSize, _a.code(), false);
	m.strings = strings;
	return m;
}

// Compares the action that started the script with the verb and jumps to the label when they
// differ; otherwise the code that follows runs.
void unlessAction(ScriptAssembler &a, int verb, const std::string &label) {
	// The thread's own variables are address space 4; the action is its third word.
	const int threadSpace = 4, actionOffset = 4;
	a.var("opGetInt", threadSpace, actionOffset).constint(verb).op("opEq").jump("opJmpFalseV", label);
}

std::vector<uint8_t> paintPicture(int width, int height, const std::function<int(int, int)> &color) {
	std::vector<uint8_t> p((size_t)width * height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			p[(size_t)y * width + x] = (uint8_t)color(x, y);
	return p;
}

// The period is the length of one half wave. With 20 at 22050 samples a second a full wave takes
// 40 samples, about 551 Hz. The sound starts on the low half.
std::vector<int16_t> squareWave(int samples, int period) {
	std::vector<int16_t> s((size_t)samples);
	for (int i = 0; i < samples; i++)
		s[(size_t)i] = (i / period) % 2 ? 9000 : -9000;
	return s;
}

std::string makeModule(const std::vector<int> &entryOffsets, int staticSize, const std::string &code, bool bigEndian) {
	Bytes b(bigEndian);
	// The third field is where the entry table starts, right after these five fields of two bytes
	// each.
	b.u16((int)entryOffsets.size()).u16(0).u16(10).u16(0).u16(staticSize);
	for (int offset : entryOffsets)
		b.u16(offset).u16(offset);
	return b.str() + code;
}

namespace {

// The position is the opcode, so a name must not move. Null marks numbers that opcode() cannot
// give out.
const char *const kMnemonics[88] = {
	nullptr, "opNextBlock", "opDup", "opDrop", "opZero", "opOne", "opConstint", nullptr, "opStrlit", nullptr,
	nullptr, "opGetFlag", "opGetInt", nullptr, nullptr, "opPutFlag", "opPutInt", nullptr, nullptr, "opPutFlagV",
	"opPutIntV", nullptr, nullptr, "opCall", "opCcall", "opCcallV", "opEnter", "opReturn", "opReturnV", "opJmp",
	"opJmpTrueV", "opJmpFalseV", "opJmpTrue", "opJmpFalse", "opJmpSwitch", nullptr, "opJmpRandom", "opNegate",
	"opNot", "opCompl", "opIncV", "opDecV", "opPostInc", "opPostDec", "opAdd", "opSub", "opMul", "opDiv", "opMod",
	nullptr, nullptr, "opEq", "opNe", "opGt", "opLt", "opGe", "opLe", nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr, "opRsh", "opLsh", "opAnd", "opOr", "opXor", "opLAnd", "opLOr", "opLXor", nullptr, nullptr, nullptr,
	nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "opSpeak", "opDialogBegin",
	"opDialogEnd", "opReply", "opAnimate"
};

// The position is the function number that scripts store. Where a name occurs twice, as sfNull
// does, the search in functionNumber gives the first.
const char *const kIteFunctions[78] = {
	"sfPutString", "sfWait", "sfTakeObject", "sfIsCarried", "sfStatusBar", "sfMainMode", "sfScriptWalkTo",
	"sfScriptDoAction", "sfSetActorFacing", "sfStartBgdAnim", "sfStopBgdAnim", "sfLockUser", "sfPreDialog",
	"sfKillActorThreads", "sfFaceTowards", "sfSetFollower", "sfScriptGotoScene", "sfSetObjImage", "sfSetObjName",
	"sfGetObjImage", "sfGetNumber", "sfScriptOpenDoor", "sfScriptCloseDoor", "sfSetBgdAnimSpeed", "SF_cycleColors",
	"sfDoCenterActor", "sfStartBgdAnimSpeed", "sfScriptWalkToAsync", "sfEnableZone", "sfSetActorState",
	"sfScriptMoveTo", "sfSceneEq", "sfDropObject", "sfFinishBgdAnim", "sfSwapActors", "sfSimulSpeech", "sfScriptWalk",
	"sfCycleFrames", "sfSetFrame", "sfSetPortrait", "sfSetProtagPortrait", "sfChainBgdAnim", "sfScriptSpecialWalk",
	"sfPlaceActor", "sfCheckUserInterrupt", "sfScriptWalkRelative", "sfScriptMoveRelative", "sfSimulSpeech2",
	"sfPlacard", "sfPlacardOff", "sfSetProtagState", "sfResumeBgdAnim", "sfThrowActor", "sfWaitWalk",
	"sfScriptSceneID", "sfChangeActorScene", "sfScriptClimb", "sfSetDoorState", "sfSetActorZ", "sfScriptText",
	"sfGetActorX", "sfGetActorY", "sfEraseDelta", "sfPlayMusic", "sfPickClimbOutPos", "sfTossRif", "sfShowControls",
	"sfShowMap", "sfPuzzleWon", "sfEnableEscape", "sfPlaySound", "sfPlayLoopedSound", "sfGetDeltaFrame", "sfNull",
	"sfNull",
	"sfRand", "sfFadeMusic", "sfPlayVoice"
};

// IHNM rows that differ from ITE's, the rest as in ITE for rows below 64.
const std::map<int, std::string> &ihnmOwnRows() {
	// From 64 on, this map is the only source of IHNM's numbers; below that it overrides single
	// rows.
	static const std::map<int, std::string> rows = {
		{ 0, "sfNull" }, { 11, "sfNull" }, { 48, "sfPsychicProfile" }, { 49, "sfPsychicProfileOff" },
		{ 64, "sfNull" }, { 65, "sfEnableEscape" }, { 66, "sfPlaySound" }, { 67, "sfPlayLoopedSound" },
		{ 68, "sfGetDeltaFrame" }, { 69, "sfNull" }, { 70, "sfNull" }, { 71, "sfRand" }, { 72, "sfFadeMusic" },
		{ 73, "sfNull" }, { 74, "sfSetChapterPoints" }, { 75, "sfSetPortraitBgColor" }, { 76, "sfScriptStartCutAway" },
		{ 77, "sfReturnFromCutAway" }, { 78, "sfEndCutAway" }, { 79, "sfGetMouseClicks" }, { 80, "sfResetMouseClicks" },
		{ 81, "sfWaitFrames" }, { 82, "sfScriptFade" }, { 83, "sfScriptStartVideo" }, { 84, "sfScriptReturnFromVideo" },
		{ 85, "sfScriptEndVideo" }, { 86, "sfSetActorZ" }, { 87, "sf87" }, { 88, "sf88" }, { 89, "sf89" },
		{ 90, "sfVstopFX" }, { 91, "sfVstopLoopedFX" }, { 92, "sfNull" }, { 93, "sfDemoIsInteractive" },
		{ 94, "sfVsetTrack" }, { 95, "sfGetPoints" }, { 96, "sfSetGlobalFlag" }, { 97, "sfClearGlobalFlag" },
		{ 98, "sfTestGlobalFlag" }, { 99, "sfSetPoints" }, { 100, "sfSetSpeechBox" }, { 101, "sfDebugShowData" },
		{ 102, "sfWaitFramesEsc" }, { 103, "sf103" }, { 104, "sfDisableAbortSpeeches" }
	};
	return rows;
}

} // End of anonymous namespace

int ScriptAssembler::opcode(const std::string &mnemonic) {
	for (int i = 0; i < 88; i++)
		if (kMnemonics[i] && mnemonic == kMnemonics[i])
			return i;
	throw std::runtime_error("no opcode " + mnemonic);
}

int ScriptAssembler::functionNumber(bool ihnm, const std::string &name) {
	if (ihnm) {
		// IHNM's own rows come first: sfSetActorZ gives 86 here, although ITE's list has it at 58.
		for (const auto &r : ihnmOwnRows())
			if (r.second == name)
				return r.first;
		// An ITE name whose row IHNM replaced must not be found: sfPlacard stands at 48, which
		// belongs to sfPsychicProfile here, so asking for it throws.
		for (int i = 0; i < 64; i++)
			if (name == kIteFunctions[i] && !ihnmOwnRows().count(i))
				return i;
	} else {
		for (int i = 0; i < 78; i++)
			if (name == kIteFunctions[i])
				return i;
	}
	throw std::runtime_error("no script function " + name);
}

ScriptAssembler &ScriptAssembler::byte8(int v) {
	_code += (char)(v & 0xFF);
	return *this;
}

ScriptAssembler &ScriptAssembler::word(int v) {
	_code += (char)(v & 0xFF);
	_code += (char)((v >> 8) & 0xFF);
	return *this;
}

// Notes where the address belongs and leaves two zero bytes for it, so a jump may name a label
// that is placed later.
void ScriptAssembler::target(const std::string &label) {
	_fixups.push_back({ _code.size(), label });
	word(0);
}

ScriptAssembler &ScriptAssembler::op(const std::string &mnemonic) {
	return byte8(opcode(mnemonic));
}

ScriptAssembler &ScriptAssembler::constint(int value) {
	return op("opConstint").word(value);
}

ScriptAssembler &ScriptAssembler::strlit(int value) {
	return op("opStrlit").word(value);
}

ScriptAssembler &ScriptAssembler::var(const std::string &mnemonic, int mode, int offset) {
	return op(mnemonic).byte8(mode).word(offset);
}

ScriptAssembler &ScriptAssembler::jump(const std::string &mnemonic, const std::string &label) {
	op(mnemonic);
	target(label);
	return *this;
}

ScriptAssembler &ScriptAssembler::call(int argc, const std::string &label) {
	op("opCall").byte8(argc).byte8(2);
	target(label);
	return *this;
}

// opCcall keeps the function's result on the stack and opCcallV does not; choose the first only if
// the code that follows uses the value.
ScriptAssembler &ScriptAssembler::ccall(const std::string &function, int argc, bool keepResult) {
	return op(keepResult ? "opCcall" : "opCcallV").byte8(argc).word(functionNumber(_ihnm, function));
}

ScriptAssembler &ScriptAssembler::enter(int bytes) {
	return op("opEnter").word(bytes);
}

// Writes the number of cases, a value and target for each, and the fallback's target last, which
// the count does not include.
ScriptAssembler &ScriptAssembler::switchJump(const std::vector<std::pair<int, std::string>> &cases,
                                             const std::string &fallback) {
	op("opJmpSwitch").word((int)cases.size());
	for (const auto &c : cases) {
		word(c.first);
		target(c.second);
	}
	target(fallback);
	return *this;
}

// The count and total are written as given and not derived from the pairs, so the caller must keep
// them in agreement.
ScriptAssembler &ScriptAssembler::randomJump(int count, int total, const std::vector<std::pair<int, std::string>> &pairs) {
	op("opJmpRandom").word(count).word(total);
	for (const auto &p : pairs) {
		word(p.first);
		target(p.second);
	}
	return *this;
}

ScriptAssembler &ScriptAssembler::speak(int strings, int actor, int flags) {
	return op("opSpeak").byte8(strings).word(actor).byte8(flags).word(0);
}

// The last word exists only when bit 0 of the flags is set; writing it without that bit would
// shift all code after it.
ScriptAssembler &ScriptAssembler::reply(int reply, int flags, int bit) {
	op("opReply").byte8(reply).byte8(flags);
	if (flags & 1)
		word(bit);
	return *this;
}

ScriptAssembler &ScriptAssembler::animate(int d) {
	return op("opAnimate").word(0).word(0).byte8(d);
}

// Names are shared by the whole assembler, across entries. Placing a name again moves it, and
// every jump to it then goes to the later place.
ScriptAssembler &ScriptAssembler::label(const std::string &name) {
	_labels[name] = here();
	return *this;
}

int ScriptAssembler::address(const std::string &label) const {
	auto it = _labels.find(label);
	if (it == _labels.end())
		throw std::runtime_error("label never placed: " + label);
	return it->second;
}

// Fills the addresses into a copy, low byte first, and leaves the assembler as it was, so more
// code may be added and code() called again. A jump to a label never placed throws.
std::string ScriptAssembler::code() const {
	std::string code = _code;
	for (const auto &f : _fixups) {
		const int a = address(f.second);
		code[f.first] = (char)(a & 0xFF);
		code[f.first + 1] = (char)((a >> 8) & 0xFF);
	}
	return code;
}

// Adds a minimal IHNM chapter, with all its resources and the description that names them, and
// returns that description. It does not add the scene itself; the caller must do so. It needs an
// IHNM row, since only those have effect tables.
MetaSpec GameBuilder::addChapter(int chapter, int sceneIndex) {
	MetaSpec m;
	m.sceneIndex = sceneIndex;
	m.objectCount = 0;
	m.objectsStrings = (int32_t)allocate();
	put(kResource, m.objectsStrings, makeStrings({ "object" }, _row.bigEndian));
	m.actorsStrings = (int32_t)allocate();
	put(kResource, m.actorsStrings, makeStrings({ "actor" }, _row.bigEndian));
	m.cutawayList = (int32_t)allocate();
	// One row of zeros stands for a chapter without cutaways.
	put(kResource, m.cutawayList, std::string(14, '\0'));
	m.songTable = (int32_t)allocate();
	put(kResource, m.songTable, Bytes(false).u32(1).u32(2).str());
	// Two actors (the protagonist first), one object, two protagonist states.
	m.actorCount = 2;
	m.actors = (int32_t)allocate();
	// Both actors use the same frames and sprites.
	const int32_t frames = (int32_t)allocate(), sprites = (int32_t)allocate();
	put(kResource, frames, makeFrameList(standardFrames(), false));
	std::vector<SpriteSpec> actorFrames;
	for (int f = 0; f < 8; f++)
		actorFrames.push_back(blockSprite(12, 24, 110 + f, -6, -24));
	putSprites(sprites, actorFrames);
	IhnmActorSpec protagonist;
	protagonist.flags = 0x01;
	protagonist.spriteList = sprites;
	protagonist.frameList = frames;
	protagonist.speechColor = 253;
	IhnmActorSpec other;
	other.nameIndex = 0;
	other.scene = sceneIndex;
	other.x = 400;
	other.y = 400;
	other.spriteList = sprites;
	other.frameList = frames;
	put(kResource, m.actors, makeIhnmActor(protagonist) + makeIhnmActor(other));
	m.objectCount = 1;
	m.objects = (int32_t)allocate();
	put(kResource, m.objects, makeIhnmObject(0, sceneIndex, 100, 100, 0, 0));
	m.protagonistStateCount = 2;
	m.protagonistStates = (int32_t)allocate();
	put(kResource, m.protagonistStates, makeFrameList({ FrameRecord(4, { 0, 1 }), FrameRecord(4, { 1, 3 }) }, false));
	m.mainSprites = (int32_t)allocate();
	putSprites(m.mainSprites, { blockSprite(10, 10, 60), blockSprite(10, 10, 61) });
	m.inventorySprites = (int32_t)allocate();
	putSprites(m.inventorySprites, { blockSprite(10, 10, 62) });
	m.protagonistPortraits = (int32_t)allocate();
	std::vector<SpriteSpec> portraits;
	for (int i = 0; i < 4; i++)
		portraits.push_back(blockSprite(60, 60, kPortraitColor + i));
	putSprites(m.protagonistPortraits, portraits);
	put(kResource, kChapterMeta[chapter], makeMetaResource(m));
	put(kSound, _fxTables[chapter], Bytes(false).u16le(1).u16le(64).str());
	// Speech tables lie at 23 to 28 for chapters 1 to 6 and at 22 for chapter 8; other chapters
	// get none.
	if (chapter >= 1 && chapter <= 6)
		put(kResource, 22 + chapter, Bytes(false).u16le(0).str());
	else if (chapter == 8)
		put(kResource, 22, Bytes(false).u16le(0).str());
	return m;
}

// Makes the contents of one file from the present state, without changing the builder. Raw bytes
// given for a name win over all else; otherwise the resources are copied, the generated tables
// added, and the result packed as the release stores it.
std::string GameBuilder::fileBytes(const std::string &name) const {
	auto raw = _raw.find(name);
	if (raw != _raw.end())
		return raw->second;
	int type = 0;
	for (const FileSpec &f : _row.files)
		if (f.name == name)
			type = f.type;
	if (type == 0)
		return std::string(64, 'd'); // a hashed file that is not a resource file
	std::map<uint32_t, std::string> resources;
	auto found = _resources.find(name);
	if (found != _resources.end())
		resources = found->second;
	// The scene table goes into the main file only, and only once a scene was added.
	if ((type & kResource) && !(type & kPatch) && fileOf(kResource)->name == name && !_lut.empty()) {
		// The Macintosh release numbers its late resources two lower.
		const uint32_t lut = _row.macintosh && _row.sceneLUT > 1537 ? _row.sceneLUT - 2 : _row.sceneLUT;
		// A table the test has put at this number itself is kept. For the Macintosh 1806 becomes
		// 1804.
		if (!resources.count(lut))
			resources[lut] = makeLUT(_lut, _row.bigEndian);
	}
	if (_row.ihnm && (type & kSound)) {
		Bytes ids(false);
		for (int id : _fxTables)
			ids.u16le(id);
		if (!resources.count(265))
			resources[265] = ids.str();
	}
	// The swap flag reverses the game's own order: a little-endian game's voices file that has it
	// is written big-endian.
	const bool be = _row.bigEndian != ((type & kSwapEndian) != 0);
	if (!(type & kMacBinary))
		return makeRsc(resources, be);
	// Macintosh MIDI songs are single resources of the resource fork, with the song number as id,
	// and the data fork stays empty.
	if (type & kMusicGM) {
		std::vector<MacResource> midi;
		for (const auto &r : resources)
			midi.push_back({ kMidiType, (uint16_t)r.first, r.second });
		return makeMacBinary(std::string(), makeResourceFork(midi), name);
	}
	return makeMacBinary(makeRsc(resources, be), makeResourceFork({ { 0x54455854, 128, "text" } }), name);
}

// Hashes the files as they are now, so call it after the last change. Each line ends with the
// name, which may contain spaces.
std::string GameBuilder::md5Rows() const {
	std::string rows;
	for (const std::string &name : _row.md5Files)
		rows += std::to_string(_row.gameId) + " " + md5First5000(fileBytes(name)) + " " + name + "\n";
	return rows;
}

// Writes into a folder that must already exist, and throws if a file cannot be opened. Names in
// both lists are written twice with the same bytes.
void GameBuilder::writeTo(const std::string &dir, bool withoutMd5) const {
	auto write = [&](const std::string &name, const std::string &data) {
		const std::string path = dir + "/" + name;
		FILE *f = fopen(path.c_str(), "wb");
		if (!f)
			throw std::runtime_error("cannot write " + path);
		fwrite(data.data(), 1, data.size(), f);
		fclose(f);
	};
	for (const std::string &name : _row.md5Files)
		write(name, fileBytes(name));
	for (const FileSpec &f : _row.files)
		write(f.name, fileBytes(f.name));
	for (const auto &raw : _raw)
		write(raw.first, raw.second);
	// A checksum file given as raw bytes was written just above and must not be replaced.
	if (!withoutMd5 && !_raw.count("saga-md5.txt"))
		write("saga-md5.txt", md5Rows());
}

} // End of namespace SagaData
