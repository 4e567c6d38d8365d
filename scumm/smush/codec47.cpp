// SMUSH codec 47 decoder.
#include "scumm/smush/codec47.h"

#include "common/debug.h"
#include "common/endian.h"
#include "scumm/bomp.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Entries 1 to 247 of the motion vectors (x, y); entry 0 is (0, 0), 248 to 255 unused.
const int8 kMotionVectors[247][2] = {
    {-1, -43}, {6, -43}, {-9, -42}, {13, -41}, {-16, -40}, {19, -39}, {-23, -36}, {26, -34}, {-2, -33}, {4, -33},
    {-29, -32}, {-9, -32}, {11, -31}, {-16, -29}, {32, -29}, {18, -28}, {-34, -26}, {-22, -25}, {-1, -25}, {3, -25},
    {-7, -24}, {8, -24}, {24, -23}, {36, -23}, {-12, -22}, {13, -21}, {-38, -20}, {0, -20}, {-27, -19}, {-4, -19},
    {4, -19}, {-17, -18}, {-8, -17}, {8, -17}, {18, -17}, {28, -17}, {39, -17}, {-12, -15}, {12, -15}, {-21, -14},
    {-1, -14}, {1, -14}, {-41, -13}, {-5, -13}, {5, -13}, {21, -13}, {-31, -12}, {-15, -11}, {-8, -11}, {8, -11},
    {15, -11}, {-2, -10}, {1, -10}, {31, -10}, {-23, -9}, {-11, -9}, {-5, -9}, {4, -9}, {11, -9}, {42, -9},
    {6, -8}, {24, -8}, {-18, -7}, {-7, -7}, {-3, -7}, {-1, -7}, {2, -7}, {18, -7}, {-43, -6}, {-13, -6},
    {-4, -6}, {4, -6}, {8, -6}, {-33, -5}, {-9, -5}, {-2, -5}, {0, -5}, {2, -5}, {5, -5}, {13, -5},
    {-25, -4}, {-6, -4}, {-3, -4}, {3, -4}, {9, -4}, {-19, -3}, {-7, -3}, {-4, -3}, {-2, -3}, {-1, -3},
    {0, -3}, {1, -3}, {2, -3}, {4, -3}, {6, -3}, {33, -3}, {-14, -2}, {-10, -2}, {-5, -2}, {-3, -2},
    {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {3, -2}, {5, -2}, {7, -2}, {14, -2}, {19, -2},
    {25, -2}, {43, -2}, {-7, -1}, {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1},
    {10, -1}, {-5, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {7, 0},
    {-10, 1}, {-7, 1}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {-43, 2},
    {-25, 2}, {-19, 2}, {-14, 2}, {-5, 2}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
    {3, 2}, {5, 2}, {7, 2}, {10, 2}, {14, 2}, {-33, 3}, {-6, 3}, {-4, 3}, {-2, 3}, {-1, 3},
    {0, 3}, {1, 3}, {2, 3}, {4, 3}, {19, 3}, {-9, 4}, {-3, 4}, {3, 4}, {7, 4}, {25, 4},
    {-13, 5}, {-5, 5}, {-2, 5}, {0, 5}, {2, 5}, {5, 5}, {9, 5}, {33, 5}, {-8, 6}, {-4, 6},
    {4, 6}, {13, 6}, {43, 6}, {-18, 7}, {-2, 7}, {0, 7}, {2, 7}, {7, 7}, {18, 7}, {-24, 8},
    {-6, 8}, {-42, 9}, {-11, 9}, {-4, 9}, {5, 9}, {11, 9}, {23, 9}, {-31, 10}, {-1, 10}, {2, 10},
    {-15, 11}, {-8, 11}, {8, 11}, {15, 11}, {31, 12}, {-21, 13}, {-5, 13}, {5, 13}, {41, 13}, {-1, 14},
    {1, 14}, {21, 14}, {-12, 15}, {12, 15}, {-39, 17}, {-28, 17}, {-18, 17}, {-8, 17}, {8, 17}, {17, 18},
    {-4, 19}, {0, 19}, {4, 19}, {27, 19}, {38, 20}, {-13, 21}, {12, 22}, {-36, 23}, {-24, 23}, {-8, 24},
    {7, 24}, {-3, 25}, {1, 25}, {22, 25}, {34, 26}, {-18, 28}, {-32, 29}, {16, 29}, {-11, 31}, {9, 32},
    {29, 32}, {-4, 33}, {2, 33}, {-26, 34}, {23, 36}, {-19, 39}, {16, 40}};

// Row 0 holds x and row 1 holds y of 16 points. Points 0 to 11 run clockwise round the 4x4 block
// from the top left corner, and 12 to 15 are its four inner pixels.
const byte kBorder4[2][16] = {{0, 1, 2, 3, 3, 3, 3, 2, 1, 0, 0, 0, 1, 2, 2, 1},
                              {0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 2, 1, 1, 1, 2, 2}};
// Here all 16 points lie on the edge of the 8x8 block, clockwise from the top left corner, so
// class 4 of borderClass() occurs only for the small glyphs.
const byte kBorder8[2][16] = {{0, 2, 5, 7, 7, 7, 7, 7, 7, 5, 2, 0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 1, 3, 4, 6, 7, 7, 7, 7, 6, 4, 3, 1}};

// The edge a border point lies on: 0 top, 1 bottom, 2 left, 3 right, 4 inside.
int borderClass(int col, int row, int param) {
	// Rows are tested before columns, so a corner counts as top or bottom, not as left or right.
	if (row == 0)
		return 0;
	if (row == param - 1)
		return 1;
	if (col == 0)
		return 2;
	if (col == param - 1)
		return 3;
	return 4;
}

const int kCodec47SkipSize = 32896;
const int kCodec47HeaderSize = 26;

} // End of anonymous namespace

Codec47Decoder::Codec47Decoder()
    : _deltaSize(0), _deltaBuf(nullptr), _curBuf(nullptr), _prevSeqNb(-1), _lastTableWidth(-1), _src(nullptr),
      _srcEnd(nullptr), _failed(false), _fillColours(nullptr), _d_pitch(0), _offset1(0), _offset2(0),
      _frameSize(0), _width(0), _height(0), _bufferSize(0), _margin(0) {
	_deltaBufs[0] = _deltaBufs[1] = nullptr;
	// The glyph arrays live as long as the object; deinit() leaves them alone, and init() refills
	// them for a new size.
	_bigGlyphs = new Glyph[256];
	_smallGlyphs = new Glyph[256];
	memset(_bigGlyphs, 0, sizeof(Glyph) * 256);
	memset(_smallGlyphs, 0, sizeof(Glyph) * 256);
	memset(_motionOffsets, 0, sizeof(_motionOffsets));
}

Codec47Decoder::~Codec47Decoder() {
	deinit();
	delete[] _bigGlyphs;
	delete[] _smallGlyphs;
}

void Codec47Decoder::init(int width, int height) {
	deinit();
	_width = width;
	_height = height;
	_frameSize = width * height;
	// Blocks cover whole 8-pixel rows, and vectors reach 43 rows and columns away: each
	// buffer gets the rows of its last block row and a margin on both sides.
	_bufferSize = width * (((height + 7) / 8) * 8) + 8;
	// A vector can reach 43 rows up or down, so 44 rows plus 64 bytes leave space for its column
	// part too.
	_margin = 44 * width + 64;
	// A margin lies before each of the three buffers and one after the last. At 320 x 200 a buffer
	// takes 64008 bytes and a margin 14144, 248600 in all.
	_deltaSize = 3 * _bufferSize + 4 * _margin;
	_deltaBuf = (byte *)calloc((size_t)_deltaSize, 1);
	if (!_deltaBuf)
		error("unable to allocate decoder buffer");
	_deltaBufs[0] = _deltaBuf + _margin;
	_deltaBufs[1] = _deltaBufs[0] + _bufferSize + _margin;
	_curBuf = _deltaBufs[1] + _bufferSize + _margin;
	// With -1 here, a frame numbered 0 counts as the successor of the last one.
	_prevSeqNb = -1;
	// The pixel sets must exist before makeTables(), which turns them into frame offsets.
	makeTablesInterpolation(4);
	makeTablesInterpolation(8);
	makeTables(width);
}

void Codec47Decoder::deinit() {
	// Without this reset, a later makeTables() for the same width would return early.
	_lastTableWidth = -1;
	free(_deltaBuf);
	_deltaBuf = nullptr;
	_deltaSize = 0;
	_deltaBufs[0] = _deltaBufs[1] = _curBuf = nullptr;
}

// Builds 256 glyphs from pairs of points: the high four bits of the glyph number choose one end of
// a line, the low four the other. The line and the pixels on one side of it form set 1, the rest
// form set 2.
void Codec47Decoder::makeTablesInterpolation(int param) {
	const byte(*border)[16];
	Glyph *table;
	if (param == 4) {
		border = kBorder4;
		table = _smallGlyphs;
	} else if (param == 8) {
		border = kBorder8;
		table = _bigGlyphs;
	} else {
		error("Codec47Decoder::makeTablesInterpolation: unknown param %d", param);
	}
	for (int g = 0; g < 256; g++) {
		Glyph &rec = table[g];
		rec.count1 = rec.count2 = 0;
		const int a = g >> 4, b = g & 15;
		const int ax = border[0][a], ay = border[1][a], bx = border[0][b], by = border[1][b];
		const int ca = borderClass(ax, ay, param), cb = borderClass(bx, by, param);
		bool mask[64] = {};
		const int dy = by > ay ? by - ay : ay - by, dx = bx > ax ? bx - ax : ax - bx;
		// Stepping along the longer of the two distances leaves no gaps in the line.
		const int n = dy > dx ? dy : dx;
		for (int t = 0; t <= n; t++) {
			int col = ax, row = ay;
			// Both ends can be the same point. The loop then runs once on that point, and the
			// division by n is avoided.
			if (n > 0) {
				// Goes from point b at t = 0 to point a at t = n, with n / 2 added to round. For
				// small glyph 0x05, from (3, 2) to (0, 0), the points are (3, 2), (2, 1), (1, 1)
				// and (0, 0).
				col = (bx * (n - t) + ax * t + n / 2) / n;
				row = (by * (n - t) + ay * t + n / 2) / n;
			}
			mask[row * param + col] = true;
			// The first matching case decides the side, so the order counts. A line from left to
			// right, or from the top to anywhere but the bottom, takes the pixels above it. Glyph
			// 0x05 does so, and both its sets end up with 8 pixels.
			if ((ca == 2 && cb == 3) || (cb == 2 && ca == 3) || (ca == 0 && cb != 1) || (cb == 0 && ca != 1)) {
				for (int r = 0; r < row; r++)
					mask[r * param + col] = true;
			} else if ((ca == 1 && cb != 0) || (cb == 1 && ca != 0)) {
				// The line touches the bottom but not the top: the pixels below it are taken.
				for (int r = row + 1; r < param; r++)
					mask[r * param + col] = true;
			} else if ((ca == 2 && cb != 3) || (cb == 2 && ca != 3)) {
				// Left here are lines from the left edge to that same edge or to an inner point:
				// the pixels to their left are taken.
				for (int c = 0; c < col; c++)
					mask[row * param + c] = true;
			} else if ((ca == 0 && cb == 1) || (cb == 0 && ca == 1) || (ca == 3 && cb != 2) || (cb == 3 && ca != 2)) {
				// Lines from top to bottom, and those from the right edge to itself or an inner
				// point, take the pixels to their right. Two inner points match no case and give
				// the bare line.
				for (int c = col + 1; c < param; c++)
					mask[row * param + c] = true;
			}
		}
		// A pixel goes into exactly one of the sets, so count1 + count2 is the pixel count of the
		// block, 16 or 64.
		for (int p = param * param - 1; p >= 0; p--) {
			if (mask[p])
				rec.pixels1[rec.count1++] = (byte)p;
			else
				rec.pixels2[rec.count2++] = (byte)p;
		}
	}
}

void Codec47Decoder::makeTables(int width) {
	// Offsets depend on nothing but the row width, so a repeated call for the same width costs
	// nothing.
	if (width == _lastTableWidth)
		return;
	_lastTableWidth = width;
	_motionOffsets[0] = 0;
	// The first vector, (-1, -43), becomes -1 - 43 * 320 = -13761 at width 320. Codes from 248 up
	// have other meanings, and their entries stay 0.
	for (int i = 1; i < 256; i++)
		_motionOffsets[i] = i <= 247 ? (int16)(kMotionVectors[i - 1][0] + width * kMotionVectors[i - 1][1]) : 0;
	for (int g = 0; g < 256; g++) {
		Glyph &s = _smallGlyphs[g];
		// Pixel 6 of a 4x4 block is row 1, column 2, so its offset is width + 2. The 8x8 sets
		// below split the number by 8 instead.
		for (int i = 0; i < s.count1; i++)
			s.offsets1[i] = (uint16)((s.pixels1[i] >> 2) * width + (s.pixels1[i] & 3));
		for (int i = 0; i < s.count2; i++)
			s.offsets2[i] = (uint16)((s.pixels2[i] >> 2) * width + (s.pixels2[i] & 3));
		Glyph &b = _bigGlyphs[g];
		for (int i = 0; i < b.count1; i++)
			b.offsets1[i] = (uint16)((b.pixels1[i] >> 3) * width + (b.pixels1[i] & 7));
		for (int i = 0; i < b.count2; i++)
			b.offsets2[i] = (uint16)((b.pixels2[i] >> 3) * width + (b.pixels2[i] & 7));
	}
}

// Rows of both blocks lie _d_pitch apart, which decode2() sets before any block is decoded.
void Codec47Decoder::copyBlock(byte *d, const byte *s, int size) {
	for (int y = 0; y < size; y++, d += _d_pitch, s += _d_pitch)
		memcpy(d, s, (size_t)size);
}

void Codec47Decoder::fillBlock(byte *d, byte colour, int size) {
	for (int y = 0; y < size; y++, d += _d_pitch)
		memset(d, colour, (size_t)size);
}

// The two sets cover the block without overlap, so no old pixel shows through. The block size
// follows from the glyph set passed in.
void Codec47Decoder::paintGlyph(byte *d, const Glyph &g, byte c1, byte c2) {
	for (int i = 0; i < g.count1; i++)
		d[g.offsets1[i]] = c1;
	for (int i = 0; i < g.count2; i++)
		d[g.offsets2[i]] = c2;
}

// The smallest block, 2x2, where splitting ends: code 255 supplies the four pixels themselves.
void Codec47Decoder::level3(byte *d) {
	const byte code = nextByte();
	if (_failed)
		return;
	if (code < 248) {
		copyBlock(d, d + _offset1 + _motionOffsets[code], 2);
	} else if (code == 255) {
		// Separate declarators are evaluated left to right, which keeps the bytes in stream order.
		// All four are read before any is stored, so a payload that ends here leaves the block
		// untouched.
		const byte p0 = nextByte(), p1 = nextByte(), p2 = nextByte(), p3 = nextByte();
		if (_failed)
			return;
		d[0] = p0;
		d[1] = p1;
		d[_d_pitch] = p2;
		d[_d_pitch + 1] = p3;
	} else if (code == 254) {
		const byte c = nextByte();
		if (!_failed)
			fillBlock(d, c, 2);
	} else if (code == 252) {
		copyBlock(d, d + _offset2, 2);
	} else {
		// Codes 248 to 251 pick one of four header colours. This size has no glyph case, so code
		// 253 also comes here and uses index 5, header byte 13.
		fillBlock(d, _fillColours[code - 248], 2);
	}
}

void Codec47Decoder::level2(byte *d) {
	const byte code = nextByte();
	if (_failed)
		return;
	if (code < 248) {
		copyBlock(d, d + _offset1 + _motionOffsets[code], 4);
	} else if (code == 255) {
		// The quarters follow in the stream as top left, top right, bottom left, bottom right,
		// each with its own sub-blocks, so the calls must keep this order. Once the data has run
		// out, the remaining calls fail at their first byte and draw nothing.
		level3(d);
		level3(d + 2);
		level3(d + 2 * _d_pitch);
		level3(d + 2 * _d_pitch + 2);
	} else if (code == 254) {
		const byte c = nextByte();
		if (!_failed)
			fillBlock(d, c, 4);
	} else if (code == 253) {
		const byte g = nextByte(), c1 = nextByte(), c2 = nextByte();
		if (!_failed)
			paintGlyph(d, _smallGlyphs[g], c1, c2);
	} else if (code == 252) {
		copyBlock(d, d + _offset2, 4);
	} else {
		fillBlock(d, _fillColours[code - 248], 4);
	}
}

// Entry point for an 8x8 block. One code either settles the whole block or, as 255, passes its
// quarters to level2(), which may in turn split them through level3().
void Codec47Decoder::level1(byte *d) {
	const byte code = nextByte();
	if (_failed)
		return;
	if (code < 248) {
		copyBlock(d, d + _offset1 + _motionOffsets[code], 8);
	} else if (code == 255) {
		level2(d);
		level2(d + 4);
		level2(d + 4 * _d_pitch);
		level2(d + 4 * _d_pitch + 4);
	} else if (code == 254) {
		const byte c = nextByte();
		if (!_failed)
			fillBlock(d, c, 8);
	} else if (code == 253) {
		const byte g = nextByte(), c1 = nextByte(), c2 = nextByte();
		if (!_failed)
			paintGlyph(d, _bigGlyphs[g], c1, c2);
	} else if (code == 252) {
		copyBlock(d, d + _offset2, 8);
	} else {
		fillBlock(d, _fillColours[code - 248], 8);
	}
}

void Codec47Decoder::decode2(byte *dst) {
	_d_pitch = _width;
	// Rounded up, so a height of 100 gives 13 block rows; the buffer size allows for the extra
	// lines. After a failed read the blocks not reached keep the old content of the buffer.
	const int blocksWide = (_width + 7) / 8, blocksHigh = (_height + 7) / 8;
	for (int by = 0; by < blocksHigh && !_failed; by++)
		for (int bx = 0; bx < blocksWide && !_failed; bx++)
			level1(dst + by * 8 * _width + bx * 8);
}

bool Codec47Decoder::decode(byte *dst, const byte *src, uint32 srcSize) {
	if (!_deltaBuf)
		return true;
	if (srcSize >= (uint32)kCodec47HeaderSize) {
		// Worked out anew for each frame, because the rotation at the end exchanges the buffer
		// pointers.
		_offset1 = (int32)(_deltaBufs[1] - _curBuf);
		_offset2 = (int32)(_deltaBufs[0] - _curBuf);
		const int32 seqNb = READ_LE_UINT16(src);
		const byte mode = src[2], rotation = src[3], flags = src[4];
		// Frame 0 starts a sequence: both reference buffers get a plain colour from the header,
		// and resetting _prevSeqNb makes the test of follows below succeed.
		if (seqNb == 0) {
			makeTables(_width);
			memset(_deltaBufs[0], src[12], (size_t)_bufferSize);
			memset(_deltaBufs[1], src[13], (size_t)_bufferSize);
			_prevSeqNb = -1;
		}
		const byte *data = src + kCodec47HeaderSize, *end = src + srcSize;
		// A payload shorter than the skipped part is treated as having no data, instead of moving
		// data beyond end.
		if (flags & 1)
			data = end - data >= kCodec47SkipSize ? data + kCodec47SkipSize : end;
		const uint32 avail = (uint32)(end - data);
		const bool follows = seqNb == _prevSeqNb + 1;
		switch (mode) {
		case 0:
			memcpy(_curBuf, data, (size_t)(avail < (uint32)_frameSize ? avail : (uint32)_frameSize));
			break;
		case 1:
			error("codec47: not implemented decode1 proc");
		case 2:
			// These blocks refer to earlier frames, so they are decoded only when the frame
			// directly follows the last one. Otherwise _curBuf is delivered as it stands.
			if (follows) {
				_fillColours = src + 8; // code c reads byte 8 + (c - 248)
				_src = data;
				_srcEnd = end;
				_failed = false;
				decode2(_curBuf);
			}
			break;
		case 3:
			memcpy(_curBuf, _deltaBufs[1], (size_t)_frameSize);
			break;
		case 4:
			memcpy(_curBuf, _deltaBufs[0], (size_t)_frameSize);
			break;
		case 5: {
			// The header states the unpacked size; it is cut to one frame so that the output stays
			// within the buffer.
			uint32 n = READ_LE_UINT32(src + 14);
			if (n > (uint32)_frameSize)
				n = (uint32)_frameSize;
			if (n > 0 && avail > 0)
				bompDecodeLine(_curBuf, data, (int)n, end);
			break;
		}
		default:
			break;
		}
		// Must come before the rotation, after which _curBuf points to a different buffer.
		memcpy(dst, _curBuf, (size_t)_frameSize);
		if (follows) {
			// Rotation 1 makes the new frame the previous one and keeps the older one. Rotation 2
			// also moves the previous frame to the older place and reuses the oldest buffer for
			// the next frame. With other values the next frame is built over this one.
			if (rotation == 1) {
				byte *t = _curBuf;
				_curBuf = _deltaBufs[1];
				_deltaBufs[1] = t;
			} else if (rotation == 2) {
				byte *t = _deltaBufs[0];
				_deltaBufs[0] = _deltaBufs[1];
				_deltaBufs[1] = _curBuf;
				_curBuf = t;
			}
		}
		// Stored for frames out of order as well: after 5, frame 9 does not follow, but 10 then
		// does.
		_prevSeqNb = seqNb;
		return true;
	}
	// A payload too short for a header leaves the sequence number and the buffer order as they
	// are.
	memcpy(dst, _curBuf, (size_t)_frameSize);
	return true;
}

} // End of namespace Scumm
