// SCUMM test data: strip and mask encoders, image blocks in every directory form, and the room
// blocks around them.
#include "support/scumm/image.h"

#include "support/scumm/blocks.h"

#include <algorithm>
#include <cassert>

namespace ScummTestData {

namespace {

// Bits packed from the least significant bit of each byte on.
class LsbBits {
public:
	// The lowest bit of value goes out first, and a new byte starts whenever the bit count reaches
	// a multiple of 8. So put(3, 2) followed by put(0, 1) yields the bits 1, 1, 0 and the byte
	// 0x03. Bits of value above n are dropped silently.
	void put(uint32_t value, int n) {
		for (int i = 0; i < n; i++) {
			if (_count % 8 == 0)
				_bytes.push_back('\0');
			if ((value >> i) & 1)
				_bytes.back() = (char)(_bytes.back() | (1 << (_count % 8)));
			_count++;
		}
	}
	// Zero bytes pad a short stream up to atLeast; a longer one is returned whole.
	std::string bytes(size_t atLeast = 0) const {
		std::string out = _bytes;
		if (out.size() < atLeast)
			out.resize(atLeast, '\0');
		return out;
	}

private:
	std::string _bytes;
	int _count = 0;
};

// The strip comes in row by row, 8 pixels to a row, and goes out with pixel (x, y) at x * height +
// y, the order the vertical codecs walk.
std::vector<uint8_t> columnOrder(const std::vector<uint8_t> &strip, int height) {
	std::vector<uint8_t> out;
	for (int x = 0; x < 8; x++)
		for (int y = 0; y < height; y++)
			out.push_back(strip[(size_t)y * 8 + x]);
	return out;
}

// The result is at least 1 while i is inside seq, so callers that advance by it always make
// progress. The limit is the longest run the caller's length field can hold.
int runLength(const std::vector<uint8_t> &seq, size_t i, size_t limit) {
	size_t j = i;
	while (j < seq.size() && seq[j] == seq[i] && j - i < limit)
		j++;
	return (int)(j - i);
}

// The length is stored less one, which is why a run may reach 256 and still fit a byte: five
// pixels of colour 7 become 04 07.
std::string encodeRuns(const std::vector<uint8_t> &seq) {
	std::string out;
	for (size_t i = 0; i < seq.size();) {
		int n = runLength(seq, i, 256);
		out += u8(n - 1) + u8(seq[i]);
		i += n;
	}
	return out;
}

// Only the low nibble of a colour is written with each command; the high nibble is a bank that
// starts at 0 and changes by command 8. Commands 0 to 3 are runs of 2 to 5 and 4 is a single
// pixel. Three pixels of 0x12 give the nibbles 8, 1, 1, 2, which pack to 18 21.
std::string encodeNibbles(const std::vector<uint8_t> &seq) {
	LsbBits bits;
	int bank = 0;
	for (size_t i = 0; i < seq.size();) {
		if (seq[i] >> 4 != bank) {
			bank = seq[i] >> 4;
			bits.put(8, 4);
			bits.put(bank, 4);
		}
		int n = runLength(seq, i, 5);
		if (n >= 2) {
			bits.put(n - 2, 4);
			bits.put(seq[i] & 15, 4);
		} else {
			bits.put(4, 4);
			bits.put(seq[i] & 15, 4);
		}
		i += n;
	}
	return bits.bytes();
}

// The table lists the colours in order of first appearance. A byte below n is then an index into
// it, and a byte above n is a run followed by the colour itself. For 5, 5, 5, 9 the output is 02
// 05 09 04 05 01: two colours, a run of 3 as 2 + 3 - 1, then index 1.
std::string encodeLocalPalette(const std::vector<uint8_t> &seq) {
	std::vector<uint8_t> table;
	for (uint8_t v : seq)
		if (std::find(table.begin(), table.end(), v) == table.end())
			table.push_back(v);
	assert(table.size() < 200);
	const int n = (int)table.size();
	std::string out = u8(n);
	for (uint8_t v : table)
		out += u8(v);
	for (size_t i = 0; i < seq.size();) {
		// The limit keeps n + run - 1 at 255 or less, whatever the size of the table.
		int run = runLength(seq, i, 256 - n);
		if (run >= 2) {
			out += u8(n + run - 1) + u8(seq[i]);
		} else {
			out += u8((int)(std::find(table.begin(), table.end(), seq[i]) - table.begin()));
			run = 1;
		}
		i += run;
	}
	return out;
}

// After a small move, step is the opposite of that move, so the short code 1, 0 means going back
// and 1, 1, 0 means going on in the same direction. From 10, the pixels 11, 10, 9 give 1,0 then
// 1,0 then 1,1,0, the byte 0x35. The first pixel is stored whole, so seq must not be empty.
std::string encodeDelta(const std::vector<uint8_t> &seq) {
	LsbBits bits;
	uint8_t colour = seq[0];
	int step = 1;
	for (size_t i = 1; i < seq.size(); i++) {
		const uint8_t next = seq[i];
		if (next == colour) {
			bits.put(0, 1);
		} else if (next == (uint8_t)(colour + step)) {
			bits.put(1, 1);
			bits.put(0, 1);
			colour = next;
			step = -step;
		} else if (next == (uint8_t)(colour - step)) {
			bits.put(3, 2);
			bits.put(0, 1);
			colour = next;
		} else {
			bits.put(7, 3);
			bits.put(next, 8);
			colour = next;
			// A literal colour resets the direction; a reader has to do the same or later steps go
			// the wrong way.
			step = 1;
		}
	}
	return u8(seq[0]) + bits.bytes();
}

// The lowest bit of the control byte tells a run (1) from literals (0), and the seven bits above
// hold the length less one, hence the limit of 128. The pixels 4, 4, 4, 9 become 05 04 00 09.
std::string encode3DO(const std::vector<uint8_t> &seq) {
	std::string out;
	for (size_t i = 0; i < seq.size();) {
		int n = runLength(seq, i, 128);
		if (n >= 2) {
			out += u8(2 * (n - 1) + 1) + u8(seq[i]);
			i += n;
			continue;
		}
		size_t j = i;
		// Literals stop in front of a pixel that equals its successor, so that the pair can open a
		// run.
		while (j < seq.size() && j - i < 128 && (j + 1 >= seq.size() || seq[j + 1] != seq[j]))
			j++;
		if (j == i)
			j = i + 1;
		out += u8(2 * ((int)(j - i) - 1));
		for (size_t k = i; k < j; k++)
			out += u8(seq[k]);
		i = j;
	}
	return out;
}

// Runs up to 7 share one byte with the colour: three pixels of 5 are 0x35. Longer ones leave the
// upper nibble 0 as the sign that a length byte follows, so twenty pixels of 5 are 05 14. Only the
// low four bits of a colour survive.
std::string encode16Colour(const std::vector<uint8_t> &seq) {
	std::string out;
	for (size_t i = 0; i < seq.size();) {
		int n = runLength(seq, i, 255);
		if (n <= 7)
			out += u8((n << 4) | (seq[i] & 15));
		else
			out += u8(seq[i] & 15) + u8(n);
		i += n;
	}
	return out;
}

// A new colour: bits 1, 0 and the colour.
void putColour(LsbBits &bits, uint8_t colour, int paletteBits) {
	// A wider colour would lose its upper bits in put and decode as a different one.
	assert(colour < (1u << paletteBits));
	bits.put(1, 1);
	bits.put(0, 1);
	bits.put(colour, paletteBits);
}

// The same colour is one 0 bit; a small step is 1, 1 and its three-bit code (-1: none).
void putChange(LsbBits &bits, uint8_t next, uint8_t colour, int stepCode, int paletteBits) {
	if (next == colour) {
		bits.put(0, 1);
	} else if (stepCode >= 0) {
		bits.put(3, 2);
		bits.put(stepCode, 3);
	} else {
		putColour(bits, next, paletteBits);
	}
}

// Here step is the direction of the last small move, unlike in encodeDelta: 1, 1, 0 goes on and 1,
// 1, 1 turns round. From 10, the pixels 9, 8, 9 give 110, 110, 111 in stream order, the bytes DB
// 01. A new colour sets the direction back to -1.
std::string encodeBasic(const std::vector<uint8_t> &seq, int paletteBits) {
	LsbBits bits;
	uint8_t colour = seq[0];
	int step = -1;
	for (size_t i = 1; i < seq.size(); i++) {
		const uint8_t next = seq[i];
		if (next == colour) {
			bits.put(0, 1);
		} else if (next == (uint8_t)(colour + step)) {
			bits.put(3, 2);
			bits.put(0, 1);
			colour = next;
		} else if (next == (uint8_t)(colour - step)) {
			bits.put(3, 2);
			bits.put(1, 1);
			step = -step;
			colour = next;
		} else {
			putColour(bits, next, paletteBits);
			colour = next;
			step = -1;
		}
	}
	return u8(seq[0]) + bits.bytes(1);
}

std::string encodeComplex(const std::vector<uint8_t> &rows, int paletteBits) {
	LsbBits bits;
	uint8_t colour = rows[0];
	for (size_t i = 1; i < rows.size(); i++) {
		// i is the next pixel to describe; pixel i - 1 is written.
		int same = runLength(rows, i, 255);
		// Step code 4 would stand for a difference of 0, which the single 0 bit already covers, so
		// it is free to announce a run with an 8-bit length. Twenty more pixels of the current
		// colour are written as 3 in two bits, 4 in three and 20 in eight.
		if (rows[i] == colour && same >= 4) {
			bits.put(3, 2);
			bits.put(4, 3);
			bits.put(same, 8);
			// The loop's own increment then lands on the first pixel behind the run.
			i += same - 1;
			if (i + 1 >= rows.size())
				break;
			// The pixel after the run needs a command of its own.
			continue;
		}
		const uint8_t next = rows[i];
		const int d = (int)next - (int)colour;
		// Differences -4 to 3 map to codes 0 to 7 with 4 left out: -1 is 3 and 1 is 5. A
		// difference of +4 has no code here and is written as a new colour.
		putChange(bits, next, colour, d >= -4 && d <= 3 && d != 0 ? d + 4 : -1, paletteBits);
		colour = next;
	}
	return u8(rows[0]) + bits.bytes(1);
}

// The step code is the index in kDeltas, which has no entry for 0; so +1 is code 4 and +4 is code
// 7, both different from encodeComplex, and there is no run command. At least three bytes of bits
// follow the first colour, padded with zeros.
std::string encodeHE(const std::vector<uint8_t> &rows, int paletteBits) {
	static const int kDeltas[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
	LsbBits bits;
	uint8_t colour = rows[0];
	for (size_t i = 1; i < rows.size(); i++) {
		const uint8_t next = rows[i];
		const int d = (int)next - (int)colour;
		int index = -1;
		for (int k = 0; k < 8; k++)
			if (kDeltas[k] == d)
				index = k;
		putChange(bits, next, colour, index, paletteBits);
		colour = next;
	}
	return u8(rows[0]) + bits.bytes(3);
}

} // End of anonymous namespace

std::vector<uint8_t> Picture::strip(int s) const {
	std::vector<uint8_t> out;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < 8; x++)
			out.push_back(at(8 * s + x, y));
	return out;
}

// The generator is seeded only by seed and works in wrapping 32-bit arithmetic, so the same
// arguments give the same picture on each run. Of 16 draws, 9 keep the colour, 4 move it by -2 to
// 2 and 3 pick any colour.
Picture testPicture(int width, int height, int bits, uint32_t seed) {
	Picture p(width, height);
	const int top = bits >= 8 ? 256 : 1 << bits;
	uint32_t state = seed * 2654435761u + 1;
	auto random = [&]() {
		state = state * 1103515245u + 12345u;
		return (state >> 16) & 0x7FFF;
	};
	int colour = (int)(random() % top);
	for (int i = 0; i < width * height; i++) {
		const uint32_t r = random() % 16;
		if (r < 9) {
			// the same colour: runs
		} else if (r < 13) {
			// Adding top before the remainder keeps the sum from going negative: with 16 colours,
			// 0 moved by -2 becomes 14.
			colour = (colour + (int)(random() % 5) - 2 + top) % top;
		} else {
			colour = (int)(random() % top);
		}
		p.pixels[i] = (uint8_t)colour;
	}
	return p;
}

Picture figurePicture(int colours) {
	Picture p(40, 80);
	for (int y = 0; y < 80; y++)
		for (int x = 0; x < 40; x++) {
			// Half the width of the figure around column 20: head, neck, trunk with arms, legs. A
			// half of 14 covers columns 6 to 33.
			const int half = y < 16 ? 6 : y < 20 ? 3 : y < 50 ? 14 : 11;
			const bool clear = x < 20 - half || x >= 20 + half || (y >= 26 && y < 50 && (x == 10 || x == 29)) ||
			                   (y >= 52 && x >= 18 && x < 22);
			// The remainder plus 1 never gives 0, which is kept for clear pixels. With 16 colours,
			// (20, 30) is 1 + (4 + 4) % 15 = 9. colours must be at least 2, or the divisor is 0.
			p.at(x, y) = clear ? 0 : (uint8_t)(1 + (y / 7 + x / 5 + (y > 40 ? 3 : 0)) % (colours - 1));
		}
	return p;
}

std::string encodeStrip(int code, const std::vector<uint8_t> &strip, int height, bool v3Columns) {
	assert(strip.size() == (size_t)8 * height);
	const std::vector<uint8_t> columns = columnOrder(strip, height);
	// Codec 0 returns before the code byte is put in front, the one case without it.
	if (code == 0)
		return encode16Colour(columns);
	std::string out = u8(code);
	switch (code) {
	case 1:
		for (uint8_t v : v3Columns ? columns : strip)
			out += u8(v);
		return out;
	case 2:
		return out + encodeRuns(columns);
	case 3:
		return out + encodeNibbles(columns);
	case 4:
		return out + encodeLocalPalette(columns);
	case 7:
		return out + encodeDelta(columns);
	case 8:
	case 9:
		return out + encode3DO(strip);
	case 10:
		return out + encode16Colour(columns);
	default:
		break;
	}
	// From here the ones digit is the number of colour bits and the rest the family: 64 is family
	// 6 with 4 bits, 108 is family 10 with 8. The single codes up to 10 have to be handled before
	// this split.
	const int bits = code % 10;
	switch (code / 10) {
	case 1:
	case 3:
		return out + encodeBasic(columns, bits);
	case 2:
	case 4:
		return out + encodeBasic(strip, bits);
	case 6:
	case 8:
	case 10:
	case 12:
		return out + encodeComplex(strip, bits);
	case 13:
	case 14:
		return out + encodeHE(strip, bits);
	default:
		assert(!"no such codec");
		return out;
	}
}

// Each code listed here must have a case in encodeStrip. Codec 0 is not among them, so a test of
// it has to ask for it separately.
std::vector<int> allStripCodes() {
	std::vector<int> codes = {1, 2, 3, 4, 7, 8, 9, 10};
	for (int family : {10, 20, 30, 40, 60, 80, 100, 120, 130, 140})
		for (int bits = 4; bits <= 8; bits++)
			codes.push_back(family + bits);
	return codes;
}

// The top bit marks a repeat and the low seven bits hold the count, so both kinds stop at 127.
// Pairs stay among the literals; only three equal bytes or more become a repeat. The column 0, 0,
// FF, FF, FF gives 02 00 00 83 FF.
std::string encodeMask(const std::vector<uint8_t> &column) {
	std::string out;
	for (size_t i = 0; i < column.size();) {
		int n = runLength(column, i, 127);
		if (n >= 3) {
			out += u8(0x80 | n) + u8(column[i]);
			i += n;
			continue;
		}
		size_t j = i;
		while (j < column.size() && j - i < 127 && runLength(column, j, 3) < 3)
			j++;
		if (j == i)
			j = i + 1;
		out += u8((int)(j - i));
		for (size_t k = i; k < j; k++)
			out += u8(column[k]);
		i = j;
	}
	return out;
}

// Only whole strips are encoded; columns beyond the last multiple of 8 are left out.
std::vector<std::string> encodePicture(const Picture &picture, int code, bool v3Columns) {
	std::vector<std::string> strips;
	for (int s = 0; s < picture.width / 8; s++)
		strips.push_back(encodeStrip(code, picture.strip(s), picture.height, v3Columns));
	return strips;
}

std::string imageBlock(ImageForm form, const std::vector<std::string> &strips,
                       const std::vector<std::vector<std::string>> &planes) {
	const uint32_t n = (uint32_t)strips.size();
	std::string data;
	std::vector<uint32_t> offsets;

	if (form == kBigImage || form == kV8Image) {
		// Strip offsets count from the start of the SMAP block, its 8-byte header included. Two
		// strips of 10 and 6 bytes lie at 16 and 26.
		uint32_t at = 8 + 4 * n;
		for (const std::string &s : strips) {
			offsets.push_back(at);
			at += (uint32_t)s.size();
		}
		std::string dir;
		for (uint32_t o : offsets)
			dir += le32(o);
		for (const std::string &s : strips)
			dir += s;
		const std::string smap = block("SMAP", dir);
		if (form == kBigImage) {
			std::string out = smap;
			for (size_t p = 0; p < planes.size() && p < 4; p++) {
				std::string body;
				uint32_t mat = 8 + 2 * n;
				std::string masks;
				for (uint32_t s = 0; s < n; s++) {
					const std::string &m = s < planes[p].size() ? planes[p][s] : std::string();
					// An offset of 0 says that the strip has no mask; a plane with fewer entries
					// than there are strips gets 0 for the rest.
					body += le16(m.empty() ? 0 : mat);
					masks += m;
					mat += (uint32_t)m.size();
				}
				out += block(std::string("ZP0") + (char)('1' + p), body + masks);
			}
			return out;
		}
		// Version 8: 24 bytes whose BE32 at 12 leads to the plane offsets behind the strips.
		std::string out = std::string(12, '\0') + be32((uint32_t)smap.size()) + std::string(8, '\0') + smap;
		const uint32_t z = (uint32_t)out.size();
		std::string zdir = le32(0);
		std::vector<std::string> planeBlocks;
		// The first plane lies behind the zero word and one offset word for each plane plus the
		// text mask: with two planes that is z + 16.
		uint32_t planeAt = z + 4 + 4 * (uint32_t)(planes.size() + 1);
		for (size_t p = 0; p < planes.size(); p++) {
			std::string body;
			uint32_t mat = 8 + 4 * n;
			std::string masks;
			for (uint32_t s = 0; s < n; s++) {
				const std::string &m = s < planes[p].size() ? planes[p][s] : std::string();
				body += le32(m.empty() ? 0 : mat);
				masks += m;
				mat += (uint32_t)m.size();
			}
			planeBlocks.push_back(std::string(8, '\0') + body + masks);
		}
		std::string offs;
		offs += le32(0); // plane 0 is the text mask
		for (const std::string &pb : planeBlocks) {
			// Offsets are stored relative to z + 16, so with two planes the first one is written
			// as 0.
			offs += le32(planeAt - z - 16);
			planeAt += (uint32_t)pb.size();
		}
		out += zdir + offs;
		for (const std::string &pb : planeBlocks)
			out += pb;
		return out;
	}

	// The small-header forms: a directory of lengths and offsets, the planes chained behind.
	const bool sixteen = form == kSixteenImage;
	const uint32_t headerSize = sixteen ? 2 + 2 * n : 4 + 4 * n;
	uint32_t at = headerSize;
	std::string dir;
	for (const std::string &s : strips) {
		dir += sixteen ? le16(at) : le32(at);
		at += (uint32_t)s.size();
	}
	// After the loop, at is the length of directory and strips together, and as the first word it
	// leads to the first plane. In the LE32 form, three strips of 5 bytes have offsets 16, 21 and
	// 26, and the first word is 31.
	std::string out = (sixteen ? le16(at) : le32(at)) + dir;
	for (const std::string &s : strips)
		out += s;
	for (const std::vector<std::string> &plane : planes) {
		std::string body;
		uint32_t mat = 2 + 2 * n;
		std::string masks;
		for (uint32_t s = 0; s < n; s++) {
			const std::string &m = s < plane.size() ? plane[s] : std::string();
			body += le16(m.empty() ? 0 : mat);
			masks += m;
			mat += (uint32_t)m.size();
		}
		// By now mat has grown to the size of the whole plane, its own length word included, so
		// adding it to the plane's start gives the next plane.
		out += le16(mat) + body + masks;
	}
	// A length of 0 ends the chain of planes.
	return out + le16(0);
}

std::string bmapBlock(const Picture &picture, int code) {
	std::vector<uint8_t> rows(picture.pixels.begin(), picture.pixels.end());
	// Codes 150 to 159 store a single colour, the first pixel's, for the whole background; the
	// other pixels are ignored.
	if (code / 10 == 15)
		return block("BMAP", u8(code) + u8(rows[0]));
	return block("BMAP", u8(code) + encodeHE(rows, code % 10));
}

std::string tmskBlock(const std::vector<std::string> &columns) {
	std::string body;
	uint32_t at = 8 + 2 * (uint32_t)columns.size();
	std::string data;
	for (const std::string &c : columns) {
		body += le16(c.empty() ? 0 : at);
		data += c;
		at += (uint32_t)c.size();
	}
	return block("TMSK", body + data);
}

// zplanes and keyColor reach the block only in version 8, which also widens the sizes to 32 bits.
std::string roomHeader(int version, int width, int height, int objects, int zplanes, int keyColor) {
	if (version == 8)
		return block("RMHD", le32(800) + le32(width) + le32(height) + le32(objects) + le32(zplanes) + u8(keyColor) +
		                         std::string(3, '\0'));
	if (version == 7)
		return block("RMHD", le32(700) + le16(width) + le16(height) + le16(objects));
	return block("RMHD", le16(width) + le16(height) + le16(objects));
}

std::string roomImageV5(const std::string &image, int planes) {
	return block("RMIM", block("RMIH", le16(planes - 1)) + block("IM00", image));
}

std::string minimalRoom(int version, int width, int height) {
	if (version == 8)
		return roomHeader(8, width, height, 0, 0);
	// The pixels start at 0, so with raw codec 1 each strip is its code byte and 8 * height zeros.
	Picture flat(width, height);
	return roomHeader(version, width, height) + roomImageV5(imageBlock(kBigImage, encodePicture(flat, 1)), 1);
}

std::string clutBlock(const std::vector<uint8_t> &rgb) {
	std::string body;
	for (int i = 0; i < 768; i++)
		body += u8(i < (int)rgb.size() ? rgb[i] : 0);
	return block("CLUT", body);
}

std::string palsBlock(const std::vector<std::vector<uint8_t>> &palettes) {
	// OFFS offsets count from the OFFS payload; each palette is an APAL payload.
	const uint32_t offsSize = 8 + 4 * (uint32_t)palettes.size();
	uint32_t at = offsSize - 8;
	std::string offsets, bodies;
	for (const std::vector<uint8_t> &p : palettes) {
		// The extra 8 steps over the APAL header to the colours. With two palettes the offsets are
		// 16 and 792, a block of 776 bytes apart.
		offsets += le32(at + 8);
		std::string pal;
		for (int i = 0; i < 768; i++)
			pal += u8(i < (int)p.size() ? p[i] : 0);
		bodies += block("APAL", pal);
		at += 8 + 768;
	}
	return block("PALS", block("WRAP", block("OFFS", offsets) + bodies));
}

// Rate and flags go out high byte first. The closing 0 stands where the next record's index would
// be, so a record with index 0 would end the list early.
std::string cyclBlock(const std::vector<CycleRecord> &records) {
	std::string body;
	for (const CycleRecord &r : records)
		body += u8(r.index) + le16(0) + u8(r.rate >> 8) + u8(r.rate) + u8(r.flags >> 8) + u8(r.flags) + u8(r.start) +
		        u8(r.end);
	return block("CYCL", body + u8(0));
}

std::string trnsBlock(int colour) {
	return block("TRNS", u8(colour) + u8(0));
}

// Sixteen values are written whatever slots holds; missing slots or values are 0 and surplus ones
// are dropped.
std::string scalBlock(const std::vector<std::vector<int>> &slots, bool wide) {
	std::string body;
	for (int s = 0; s < 4; s++)
		for (int k = 0; k < 4; k++) {
			const int v = s < (int)slots.size() && k < (int)slots[s].size() ? slots[s][k] : 0;
			body += wide ? le32(v) : le16(v);
		}
	return block("SCAL", body);
}

} // End of namespace ScummTestData
