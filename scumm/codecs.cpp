// The strip codecs of room and object images and the run-length codes of their masks.
//
// Every decoder reads no further than the end of its image's data: where the stream runs
// out, decoding stops and the pixels not reached keep their value.
#include "common/debug.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cassert>

namespace Scumm {

namespace {

// A byte stream that knows its end.
struct StripBytes {
	const byte *p;
	const byte *end;
	// False at the end leaves b as it was, so callers must test the result before using the byte.
	bool take(byte &b) {
		if (p >= end)
			return false;
		b = *p++;
		return true;
	}
};

// Where pixels go: column order (each column top to bottom) or row order.
struct StripWriter {
	byte *dst;
	int pitch;
	int height;
	int width;
	bool columns;
	int x = 0, y = 0;
	// Full is judged on the outer coordinate alone, since the inner one wraps to 0 in advance().
	// For a strip 8 wide in column order, that is x reaching 8.
	bool done() const { return columns ? x >= width : y >= height; }
	byte *at() const { return dst + y * pitch + x; }
	void advance() {
		if (columns) {
			if (++y == height) {
				y = 0;
				x++;
			}
		} else if (++x == width) {
			x = 0;
			y++;
		}
	}
	// Writes one pixel unless it is skipped; false once the strip is full.
	bool put(byte value, bool skip = false) {
		// The pixel that fills the strip is still written although the result is false. Run loops
		// can therefore use the result as their condition without losing the last pixel, and a run
		// longer than the space left is cut off. A skipped pixel advances the position just the
		// same.
		if (done())
			return false;
		if (!skip)
			*at() = value;
		advance();
		return !done();
	}
};

// Reader A: a register filled a byte at a time below the bits already held, LSB first.
struct BitRegisterA {
	StripBytes in;
	uint32 bits;
	int cl;
	void fill() {
		byte b;
		// At most one byte comes in per call, and only while 8 bits or fewer are held: 1 to 8 bits
		// become 9 to 16, enough for the largest palette value. At the end of the data the
		// register stays as it is, and read() still hands out the remaining bits.
		if (cl <= 8 && in.take(b)) {
			bits |= (uint32)b << cl;
			cl += 8;
		}
	}
	// False when the data ran out before n bits were there.
	bool read(int n, uint32 &value) {
		if (cl < n)
			return false;
		value = bits & ((1u << n) - 1);
		bits >>= n;
		cl -= n;
		return true;
	}
};

// Reader B: one byte at a time, LSB first.
struct BitReaderB {
	StripBytes in;
	// Starting at 128 makes the first bit() shift the mask to 256, which loads the first byte.
	unsigned mask = 128;
	byte current = 0;
	bool bit(bool &value) {
		mask <<= 1;
		if (mask == 256) {
			if (!in.take(current))
				return false;
			mask = 1;
		}
		value = (current & mask) != 0;
		return true;
	}
	bool read(int n, uint32 &value) {
		value = 0;
		for (int i = 0; i < n; i++) {
			bool b;
			if (!bit(b))
				return false;
			// The first bit read is the lowest of the value: 1, 0, 1, 0 gives 5.
			value |= (uint32)b << i;
		}
		return true;
	}
};

// One run-length stream of mask bytes: a count byte, then one repeated value (bit 7 of the
// count set) or count literal values; a count of 0 stands for 256.
struct MaskRuns {
	StripBytes in;
	int left = 0;
	bool repeat = false;
	byte value = 0;
	bool next(byte &out) {
		// The state lasts between calls, so a run may go on over any number of rows. For example,
		// 0x83 0xFF gives 0xFF three times, while 0x02 0x0F 0xF0 gives 0x0F and then 0xF0.
		if (left == 0) {
			byte count;
			if (!in.take(count))
				return false;
			repeat = (count & 0x80) != 0;
			left = count & 0x7F;
			if (left == 0)
				left = 256;
			// A repeated value is read once, here, and kept in value. Literal values are read one
			// per call below.
			if (repeat && !in.take(value))
				return false;
		}
		if (!repeat && !in.take(value))
			return false;
		left--;
		out = value;
		return true;
	}
};

} // End of anonymous namespace

// Picks the decoder from the code in the first byte. The result is true for the codecs that skip
// pixels of _keyColor, leaving what dst held there, and false for those that write every pixel
// they reach.
bool Gdi::decompressBitmap(byte *dst, int dstPitch, const byte *src, int numLinesToProcess, const byte *end) {
	// A height of 0 must not get through: in column order StripWriter compares y with the height
	// only after counting it up, so it would never move to the next column.
	assert(numLinesToProcess);
	// An end given by the caller comes first, then the one searchLimit finds. With neither, the
	// bound lies so far off that a filled strip is what normally ends the decoding.
	if (!end) {
		end = searchLimit(src);
		if (!end)
			end = src + 0x7FFFFFF;
	}
	if (src >= end)
		return false;

	// Images of these games have no code byte, so src is passed on with its first byte unread.
	if (_vm->_gameFeatures & GF_16_COLOURS) {
		decodeStrip16Colour(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	}

	// Only the 16-colour, basic and complex decoders add this offset to the mapped colour; the
	// others use _colorMap alone.
	_colorOffset = (_vm->_gamePlatform == Common::kPlatformAmiga && _vm->_version >= 4) ? 16 : 0;
	const byte code = *src++;
	switch (code) {
	case 1:
		decodeStripRaw(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 2:
		decodeStripRuns(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 3:
		decodeStripNibbles(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 4:
		decodeStripLocalPalette(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 7:
		decodeStripDelta(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 8:
		decodeStrip3DO(dst, dstPitch, src, numLinesToProcess, true, end);
		return true;
	case 9:
		decodeStrip3DO(dst, dstPitch, src, numLinesToProcess, false, end);
		return false;
	case 10:
		decodeStrip16Colour(dst, dstPitch, src, numLinesToProcess, end);
		return false;
	case 0:
	case 5:
	case 6:
		error("Gdi::decompressBitmap: default case %d", code);
	default:
		break;
	}

	// From here the last decimal digit is the width of a palette value in bits and the rest picks
	// the codec. Code 84 gives 4 bits, mask 0x0F and family 8, the complex codec with
	// transparency.
	_paletteBits = code % 10;
	_paletteMask = (_paletteBits == 0 || _paletteBits == 9) ? 0 : (byte)(0xFF >> (8 - _paletteBits));
	switch (code / 10) {
	case 1:
		decodeStripBasicV(dst, dstPitch, src, numLinesToProcess, false, end);
		return false;
	case 2:
		decodeStripBasicH(dst, dstPitch, src, numLinesToProcess, false, end);
		return false;
	case 3:
		decodeStripBasicV(dst, dstPitch, src, numLinesToProcess, true, end);
		return true;
	case 4:
		decodeStripBasicH(dst, dstPitch, src, numLinesToProcess, true, end);
		return true;
	case 6:
	case 10:
		decodeStripComplex(dst, dstPitch, src, numLinesToProcess, false, end);
		return false;
	case 8:
	case 12:
		decodeStripComplex(dst, dstPitch, src, numLinesToProcess, true, end);
		return true;
	case 13:
		decodeStripHE(dst, dstPitch, src, 8, numLinesToProcess, false, end);
		return false;
	case 14:
		decodeStripHE(dst, dstPitch, src, 8, numLinesToProcess, true, end);
		return true;
	default:
		error("Gdi::decompressBitmap: default case %d", code / 10);
	}
}

void Gdi::decodeStrip16Colour(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	StripBytes in{src, end};
	StripWriter out{dst, dstPitch, height, 8, true};
	while (!out.done()) {
		byte b, n, c;
		if (!in.take(b))
			return;
		// The top bits of b choose one of three runs. Here the length is in bits 4 to 6 and the
		// colour in the low four: 0x35 is three pixels of colour 5. A length of 0 means that the
		// next byte holds it, so 0x05 0x14 is twenty pixels of colour 5.
		if (!(b & 0x80)) {
			n = b >> 4;
			if (!n && !in.take(n))
				return;
			byte colour = (byte)(_colorMap[b & 15] + _colorOffset);
			for (int i = 0; i < n && out.put(colour); i++) {
			}
		} else if (b & 0x40) {
			// Two colours alternate, starting with the high nibble: 0xC4 0x12 gives 1, 2, 1, 2.
			// The colour byte comes before the optional length byte, so these two reads must keep
			// their order.
			n = b & 63;
			if (!in.take(c))
				return;
			if (!n && !in.take(n))
				return;
			const byte even = (byte)(_colorMap[c >> 4] + _colorOffset);
			const byte odd = (byte)(_colorMap[c & 15] + _colorOffset);
			for (int i = 0; i < n && out.put((i & 1) ? odd : even); i++) {
			}
		} else {
			n = b & 63;
			if (!n && !in.take(n))
				return;
			// Repeats the pixel to the left. In column 0 that pixel belongs to the strip before,
			// which must already be drawn in dst; the leftmost strip has none and takes 0. The
			// source is read before put() can refuse, hence the separate test of done().
			for (int i = 0; i < n && !out.done(); i++)
				out.put((out.x > 0 || !_leftmostStrip) ? out.at()[-1] : 0);
		}
	}
}

// The bytes go to dst as they are, without _colorMap. The game's feature flag decides between
// column and row order.
void Gdi::decodeStripRaw(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	StripBytes in{src, end};
	StripWriter out{dst, dstPitch, height, 8, (_vm->_gameFeatures & GF_V3_256_COLOURS) != 0};
	byte b;
	while (!out.done() && in.take(b))
		out.put(b);
}

void Gdi::decodeStripRuns(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	StripBytes in{src, end};
	StripWriter out{dst, dstPitch, height, 8, true};
	byte n, c;
	while (!out.done() && in.take(n) && in.take(c)) {
		// The count byte is one less than the length: 0 gives one pixel and 255 gives 256.
		for (int i = 0; i <= n && out.put(_colorMap[c]); i++) {
		}
	}
}

void Gdi::decodeStripNibbles(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	BitReaderB in{{src, end}};
	StripWriter out{dst, dstPitch, height, 8, true};
	uint32 bank = 0, k, c;
	// The 4-bit command holds a kind in its upper two bits and a count in its lower two. 0 to 3
	// repeat one colour 2 to 5 times, 4 to 7 bring 1 to 4 separate colours, and 8 to 11 choose the
	// bank of 16 that later colours are taken from. 12 to 15 write nothing.
	while (!out.done() && in.read(4, k)) {
		if (k <= 3) {
			if (!in.read(4, c))
				return;
			for (uint32 i = 0; i < (k & 3) + 2 && out.put(_colorMap[16 * bank + c]); i++) {
			}
		} else if (k <= 7) {
			for (uint32 i = 0; i < (k & 3) + 1 && !out.done(); i++) {
				if (!in.read(4, c))
					return;
				out.put(_colorMap[16 * bank + c]);
			}
		} else if (k <= 11) {
			if (!in.read(4, bank))
				return;
		}
	}
}

void Gdi::decodeStripLocalPalette(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	StripBytes in{src, end};
	StripWriter out{dst, dstPitch, height, 8, true};
	byte n;
	// The whole table must lie within the data, as the lookups below are not checked against the
	// end.
	if (!in.take(n) || end - in.p < n)
		return;
	const byte *table = in.p;
	in.p += n;
	byte c, d;
	while (!out.done() && in.take(c)) {
		// Values below n are indices into the table. The others are run lengths counted from n:
		// with n = 16, a byte of 18 repeats the next byte's colour three times.
		if (c < n) {
			out.put(_colorMap[table[c]]);
			continue;
		}
		if (!in.take(d))
			return;
		for (int i = 0; i < c - n + 1 && out.put(_colorMap[d]); i++) {
		}
	}
}

void Gdi::decodeStripDelta(byte *dst, int dstPitch, const byte *src, int height, const byte *end) {
	StripBytes first{src, end};
	byte colour;
	if (!first.take(colour))
		return;
	// The reader starts from a copy of first, already moved past the colour byte.
	BitReaderB in{first};
	StripWriter out{dst, dstPitch, height, 8, true};
	int step = 1;
	while (out.put(_colorMap[colour])) {
		// Counts the ones before a zero, up to three. None keeps the colour.
		int ones = 0;
		bool bit = true;
		while (ones < 3) {
			if (!in.bit(bit))
				return;
			if (!bit)
				break;
			ones++;
		}
		// One bit set turns the direction of change round, two keep it, because step always holds
		// the opposite of the last move. From 10 with step 1, a single one gives 11 and step -1;
		// two ones then give 12, and another single one goes back to 11.
		if (ones == 1) {
			colour = (byte)(colour + step);
			step = -step;
		} else if (ones == 2) {
			colour = (byte)(colour - step);
		} else if (ones == 3) {
			uint32 value;
			if (!in.read(8, value))
				return;
			colour = (byte)value;
			step = 1;
		}
	}
}

void Gdi::decodeStrip3DO(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end) {
	StripBytes in{src, end};
	StripWriter out{dst, dstPitch, height, 8, false};
	byte b, c;
	while (!out.done() && in.take(b)) {
		int n = b / 2 + 1;
		if (b & 1) {
			if (!in.take(c))
				return;
			// Transparency compares the index from the stream with _keyColor, before _colorMap is
			// applied.
			for (int i = 0; i < n && out.put(_colorMap[c], transparent && c == _keyColor); i++) {
			}
		} else {
			for (int i = 0; i < n && !out.done(); i++) {
				if (!in.take(c))
					return;
				out.put(_colorMap[c], transparent && c == _keyColor);
			}
		}
	}
}

namespace {

// The bit stream shared by the two basic codecs; columns picks the pixel order.
void decodeBasic(const Gdi &gdi, byte *dst, int dstPitch, const byte *src, int height, bool transparent,
                 const byte *end, bool columns) {
	StripBytes head{src, end};
	byte colour, first;
	if (!head.take(colour) || !head.take(first))
		return;
	// The register starts with the second byte as its 8 bits, and its stream goes on from the
	// third.
	BitRegisterA in{head, first, 8};
	StripWriter out{dst, dstPitch, height, 8, columns};
	int step = -1;
	for (;;) {
		in.fill();
		if (!out.put((byte)(gdi._colorMap[colour] + gdi._colorOffset), transparent && colour == gdi._keyColor))
			return;
		uint32 bit;
		if (!in.read(1, bit))
			return;
		// Codes after each pixel: 0 keeps the colour, 10 brings a new palette value, 110 moves by
		// step, and 111 turns step round first. From colour 10 with step -1, 110 gives 9 and a
		// following 111 gives 10.
		if (!bit)
			continue;
		if (!in.read(1, bit))
			return;
		if (bit) {
			if (!in.read(1, bit))
				return;
			if (bit)
				step = -step;
			colour = (byte)(colour + step);
		} else {
			// Up to two bits are gone since the last fill, so the register is topped up before the
			// wider read. A new value also resets step to -1.
			in.fill();
			uint32 value;
			if (!in.read(gdi._paletteBits, value))
				return;
			colour = (byte)value;
			step = -1;
		}
	}
}

} // End of anonymous namespace

void Gdi::decodeStripBasicV(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end) {
	decodeBasic(*this, dst, dstPitch, src, height, transparent, end, true);
}

void Gdi::decodeStripBasicH(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end) {
	decodeBasic(*this, dst, dstPitch, src, height, transparent, end, false);
}

void Gdi::decodeStripComplex(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end) {
	StripBytes head{src, end};
	byte colour, first;
	if (!head.take(colour) || !head.take(first))
		return;
	BitRegisterA in{head, first, 8};
	StripWriter out{dst, dstPitch, height, 8, false};
	for (;;) {
		in.fill();
		if (!out.put((byte)(_colorMap[colour] + _colorOffset), transparent && colour == _keyColor))
			return;
		// Runs stay in this inner loop and read the next code at once. Breaking out leads to the
		// outer put(), which writes one more pixel.
		for (;;) {
			uint32 bit;
			if (!in.read(1, bit))
				return;
			if (!bit)
				break;
			if (!in.read(1, bit))
				return;
			if (!bit) {
				in.fill();
				uint32 value;
				if (!in.read(_paletteBits, value))
					return;
				colour = (byte)value;
				break;
			}
			uint32 d;
			if (!in.read(3, d))
				return;
			// The three bits stand for a change of -4 to 3, so 6 adds 2. A change of 0 would be
			// the same as the plain 0 code, and 4 marks a run instead.
			if (d != 4) {
				colour = (byte)(colour + (int)d - 4);
				break;
			}
			// A run of the current colour, its length in the next 8 bits.
			in.fill();
			if (in.cl < 8)
				return;
			int run = in.bits & 0xFF;
			if (!run)
				run = 256;
			for (int i = 0; i < run; i++)
				if (!out.put((byte)(_colorMap[colour] + _colorOffset), transparent && colour == _keyColor))
					return;
			in.bits >>= 8;
			in.cl -= 8;
			byte b;
			// The 8 bits of the run length are replaced at once, since the loop reads the next
			// code without passing the fill() at its top.
			if (in.in.take(b)) {
				in.bits |= (uint32)b << in.cl;
				in.cl += 8;
			}
		}
	}
}

void Gdi::decodeStripHE(byte *dst, int dstPitch, const byte *src, int width, int height, bool transparent,
                        const byte *end) {
	// No entry is 0, as an unchanged colour has its own one-bit code; indices from 4 up are
	// therefore one higher than a plain subtraction of 4 would give.
	static const int kDeltas[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
	// Resolves a null end itself, as decompressBitmap does, so it can be called directly.
	// _paletteBits and _paletteMask must then be set beforehand, because it only reads them.
	if (!end) {
		end = searchLimit(src);
		if (!end)
			end = src + 0x7FFFFFF;
	}
	StripBytes in{src, end};
	byte colour, b0, b1, b2;
	if (!in.take(colour) || !in.take(b0) || !in.take(b1) || !in.take(b2))
		return;
	uint32 bits = b0 | (b1 << 8) | ((uint32)b2 << 16);
	int shift = 24;
	auto fill = [&](int n) {
		byte b;
		// Unlike BitRegisterA, this loads a byte only when fewer than n bits are left. Each take()
		// must follow a successful fill() of the same size.
		if (shift < n && in.take(b)) {
			bits |= (uint32)b << shift;
			shift += 8;
		}
		return shift >= n;
	};
	auto take = [&](int n) {
		uint32 v = bits & ((1u << n) - 1);
		bits >>= n;
		shift -= n;
		return v;
	};
	StripWriter out{dst, dstPitch, height, width, false};
	for (;;) {
		if (!out.put(_colorMap[colour], transparent && colour == _keyColor))
			return;
		if (!fill(1))
			return;
		if (!take(1))
			continue;
		if (!fill(1))
			return;
		if (!take(1)) {
			if (!fill(_paletteBits))
				return;
			colour = (byte)(bits & _paletteMask);
			take(_paletteBits);
		} else {
			if (!fill(3))
				return;
			colour = (byte)(colour + kDeltas[take(3)]);
		}
	}
}

void Gdi::decodeMaskStrip(byte *dst, const byte *src, int height, const byte *end) {
	MaskRuns in{{src, end ? end : src + 0x7FFFFFF}};
	byte value;
	// Each mask byte covers one row of the strip, and the same strip's next row lies _numStrips
	// bytes further on. Rows past the end of the data keep their old mask.
	for (int line = 0; line < height && in.next(value); line++, dst += _numStrips)
		*dst = value;
}

void Gdi::decodeMaskStripOr(byte *dst, const byte *src, int height, const byte *end) {
	MaskRuns in{{src, end ? end : src + 0x7FFFFFF}};
	byte value;
	// Bits already set in the mask stay set; this only adds to them.
	for (int line = 0; line < height && in.next(value); line++, dst += _numStrips)
		*dst |= value;
}

void Gdi::decodeMaskStripTmsk(byte *dst, const byte *tmsk, const byte *src, int height, const byte *tmskEnd,
                              const byte *end) {
	MaskRuns mask{{src, end ? end : src + 0x7FFFFFF}};
	MaskRuns cut{{tmsk, tmskEnd ? tmskEnd : tmsk + 0x7FFFFFF}};
	byte m, t;
	// The new bits are added first and the cut is applied last, so it also clears bits that were
	// there before: 0x0F with m = 0xF0 and t = 0x3C becomes 0xC3. If either stream runs out, the
	// row is left untouched.
	for (int line = 0; line < height && mask.next(m) && cut.next(t); line++, dst += _numStrips)
		*dst = (byte)((*dst | m) & ~t);
}

} // End of namespace Scumm
