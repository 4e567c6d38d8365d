// SMUSH codec 37 decoder.
#include "scumm/smush/codec37.h"

#include "common/debug.h"
#include "common/endian.h"
#include "scumm/bomp.h"

#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// Sets 1 and 2: entries 1 to 126; the rest of each set follows from them.
const int8 kVectorSet1[126][2] = {
    {-8, -29}, {8, -29}, {-18, -25}, {17, -25}, {0, -23}, {-6, -22}, {6, -22}, {-13, -19}, {12, -19}, {0, -18},
    {25, -18}, {-25, -17}, {-5, -17}, {5, -17}, {-10, -15}, {10, -15}, {0, -14}, {-4, -13}, {4, -13}, {19, -13},
    {-19, -12}, {-8, -11}, {-2, -11}, {0, -11}, {2, -11}, {8, -11}, {-15, -10}, {-4, -10}, {4, -10}, {15, -10},
    {-6, -9}, {-1, -9}, {1, -9}, {6, -9}, {-29, -8}, {-11, -8}, {-8, -8}, {-3, -8}, {3, -8}, {8, -8},
    {11, -8}, {29, -8}, {-5, -7}, {-2, -7}, {0, -7}, {2, -7}, {5, -7}, {-22, -6}, {-9, -6}, {-6, -6},
    {-3, -6}, {-1, -6}, {1, -6}, {3, -6}, {6, -6}, {9, -6}, {22, -6}, {-17, -5}, {-7, -5}, {-4, -5},
    {-2, -5}, {0, -5}, {2, -5}, {4, -5}, {7, -5}, {17, -5}, {-13, -4}, {-10, -4}, {-5, -4}, {-3, -4},
    {-1, -4}, {0, -4}, {1, -4}, {3, -4}, {5, -4}, {10, -4}, {13, -4}, {-8, -3}, {-6, -3}, {-4, -3},
    {-3, -3}, {-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3}, {4, -3}, {6, -3}, {8, -3}, {-11, -2},
    {-7, -2}, {-5, -2}, {-3, -2}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {3, -2}, {5, -2},
    {7, -2}, {11, -2}, {-9, -1}, {-6, -1}, {-4, -1}, {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1},
    {2, -1}, {3, -1}, {4, -1}, {6, -1}, {9, -1}, {-31, 0}, {-23, 0}, {-18, 0}, {-14, 0}, {-11, 0},
    {-7, 0}, {-5, 0}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}};
// As in the first set, the stored vectors point up, or left along the same row. vectorOf() negates
// them for the down and right half, so only half of the table is kept.
const int8 kVectorSet2[126][2] = {
    {-6, -22}, {6, -22}, {-13, -19}, {12, -19}, {0, -18}, {-5, -17}, {5, -17}, {-10, -15}, {10, -15}, {0, -14},
    {-4, -13}, {4, -13}, {19, -13}, {-19, -12}, {-8, -11}, {-2, -11}, {0, -11}, {2, -11}, {8, -11}, {-15, -10},
    {-4, -10}, {4, -10}, {15, -10}, {-6, -9}, {-1, -9}, {1, -9}, {6, -9}, {-11, -8}, {-8, -8}, {-3, -8},
    {0, -8}, {3, -8}, {8, -8}, {11, -8}, {-5, -7}, {-2, -7}, {0, -7}, {2, -7}, {5, -7}, {-22, -6},
    {-9, -6}, {-6, -6}, {-3, -6}, {-1, -6}, {1, -6}, {3, -6}, {6, -6}, {9, -6}, {22, -6}, {-17, -5},
    {-7, -5}, {-4, -5}, {-2, -5}, {-1, -5}, {0, -5}, {1, -5}, {2, -5}, {4, -5}, {7, -5}, {17, -5},
    {-13, -4}, {-10, -4}, {-5, -4}, {-3, -4}, {-2, -4}, {-1, -4}, {0, -4}, {1, -4}, {2, -4}, {3, -4},
    {5, -4}, {10, -4}, {13, -4}, {-8, -3}, {-6, -3}, {-4, -3}, {-3, -3}, {-2, -3}, {-1, -3}, {0, -3},
    {1, -3}, {2, -3}, {3, -3}, {4, -3}, {6, -3}, {8, -3}, {-11, -2}, {-7, -2}, {-5, -2}, {-4, -2},
    {-3, -2}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {3, -2}, {4, -2}, {5, -2}, {7, -2},
    {11, -2}, {-9, -1}, {-6, -1}, {-5, -1}, {-4, -1}, {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1},
    {2, -1}, {3, -1}, {4, -1}, {5, -1}, {6, -1}, {9, -1}, {-23, 0}, {-18, 0}, {-14, 0}, {-11, 0},
    {-7, 0}, {-5, 0}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}};

// Entry i of vector set index.
void vectorOf(int index, int i, int &x, int &y) {
	// Set 0 is a 16 x 16 grid: the low four bits of i pick x and the high four pick y. Entry 0x1A
	// has x = kSteps[10] = -3 and y = kSteps[1] = 1.
	if (index == 0) {
		static const int8 kSteps[16] = {0, 1, 2, 3, 5, 8, 13, 21, -1, -2, -3, -5, -8, -13, -17, -21};
		x = kSteps[i & 15];
		y = kSteps[i >> 4];
		return;
	}
	const int8(*set)[2] = index == 1 ? kVectorSet1 : kVectorSet2;
	// Entries 127 and 254 are not in the arrays: they go straight up and straight down by this
	// many rows.
	const int edge = index == 1 ? 31 : 23;
	if (i == 0) {
		x = y = 0;
	} else if (i <= 126) {
		x = set[i - 1][0];
		y = set[i - 1][1];
	} else if (i == 127) {
		x = 0;
		y = -edge;
	} else if (i <= 253) {
		// 128 + k mirrors 126 - k.
		x = -set[126 - (i - 128) - 1][0];
		// Entry 128 negates set[125], (-1, 0), to (1, 0), and entry 253 negates set[0], so the
		// index into the array runs backwards and stays within 0 to 125.
		y = -set[126 - (i - 128) - 1][1];
	} else {
		x = 0;
		y = edge;
	}
}

// The item stream of mode 1: a run byte h gives (h >> 1) + 1 items, one repeated value
// when h is odd, literal bytes when it is even. Runs carry over between blocks.
struct RunItems {
	const byte *p, *end;
	// Items still to come from the current run; at 0 the next call reads a new run byte.
	int left = 0;
	bool fill = false;
	byte value = 0;
	bool failed = false;

	RunItems(const byte *src, const byte *e) : p(src), end(e) {}
	// Tells, when asked before next(), whether the coming item repeats a fill run that has already
	// begun. The first item of a fill run does not count.
	bool inFill() const { return left > 0 && fill; }
	byte next() {
		// Run byte 5 gives (5 >> 1) + 1 = 3 copies of the byte after it, run byte 4 gives 3
		// literal bytes. When the data ends, failed is set and stays set, and the 0 returned is
		// only a filler.
		if (left == 0) {
			if (p >= end) {
				failed = true;
				return 0;
			}
			const byte h = *p++;
			left = (h >> 1) + 1;
			fill = (h & 1) != 0;
			if (fill) {
				if (p >= end) {
					failed = true;
					return 0;
				}
				value = *p++;
			}
		}
		left--;
		if (fill)
			return value;
		if (p >= end) {
			failed = true;
			return 0;
		}
		return *p++;
	}
};

} // End of anonymous namespace

Codec37Decoder::Codec37Decoder()
    : _deltaSize(0), _deltaBuf(nullptr), _offsetTable(nullptr), _curtable(0), _tableLastPitch(-1),
      _tableLastIndex(-1), _frameSize(0), _width(0), _height(0), _pitch(0), _rows(0), _prevDelta(0) {
	_deltaBufs[0] = _deltaBufs[1] = nullptr;
}

Codec37Decoder::~Codec37Decoder() {
	deinit();
}

void Codec37Decoder::init(int width, int height) {
	deinit();
	_width = width;
	_height = height;
	_pitch = ((width + 3) / 4) * 4;
	_rows = ((height + 3) / 4) * 4;
	_frameSize = _pitch * _rows;
	// Two frames are used, but the area has room for three and four margins: one margin lies
	// before buffer 0, two lie between the buffers, and a margin plus a frame follow buffer 1.
	_deltaSize = _frameSize * 3 + kMargin * 4;
	// The zero fill matters, because a first frame that copies blocks reads the other buffer
	// before anything was decoded into it.
	_deltaBuf = (byte *)calloc((size_t)_deltaSize, 1);
	if (!_deltaBuf)
		error("unable to allocate decoder buffer");
	_deltaBufs[0] = _deltaBuf + kMargin;
	_deltaBufs[1] = _deltaBuf + _frameSize + kMargin * 3;
	// One offset for each code from 0 to 254. Code 255 has no entry and must be handled before a
	// lookup.
	_offsetTable = new int16[255];
	_curtable = 0;
	// Forgetting the old pitch and set makes the next maketable() fill the newly allocated table
	// instead of returning early.
	_tableLastPitch = -1;
	_tableLastIndex = -1;
}

// Works on a decoder that holds no buffers too, so init() and the destructor call it without a
// check. Clearing _deltaBuf is what turns isReady() false.
void Codec37Decoder::deinit() {
	delete[] _offsetTable;
	_offsetTable = nullptr;
	_tableLastPitch = -1;
	_tableLastIndex = -1;
	free(_deltaBuf);
	_deltaBuf = nullptr;
	_deltaSize = 0;
	_deltaBufs[0] = _deltaBufs[1] = nullptr;
}

void Codec37Decoder::maketable(int pitch, int index) {
	// The table depends on pitch and set alone, so frames that keep the same set reuse it. The
	// table must have been allocated by init().
	if (_tableLastPitch == pitch && _tableLastIndex == index)
		return;
	_tableLastPitch = pitch;
	_tableLastIndex = index;
	for (int i = 0; i < 255; i++) {
		int x, y;
		vectorOf(index, i, x, y);
		// A vector becomes one byte distance: (8, -29) at pitch 320 gives 8 - 29 * 320 = -9272.
		_offsetTable[i] = (int16)(x + y * pitch);
	}
}

void Codec37Decoder::copyBlock(byte *dst, int32 offset) {
	// dst + _prevDelta is the same position in the other buffer, so _prevDelta must match the
	// buffer dst lies in.
	const byte *src = dst + _prevDelta + offset;
	// The last byte read is src + 3 * _pitch + 3, so the whole block is tested, not just its
	// corner. The limits are those of the entire area, which lets a vector near the picture edge
	// read from a margin.
	if (src < _deltaBuf || src + 3 * _pitch + 4 > _deltaBuf + _deltaSize)
		src = dst + _prevDelta;
	for (int y = 0; y < 4; y++) {
		memcpy(dst, src, 4);
		dst += _pitch;
		src += _pitch;
	}
}

// Zeroes all of the area except len bytes at from, the other buffer and the margins included, so
// nothing of earlier frames can be copied after a full picture.
void Codec37Decoder::clearOutside(byte *from, uint32 len) {
	memset(_deltaBuf, 0, (size_t)(from - _deltaBuf));
	byte *after = from + len;
	memset(after, 0, (size_t)(_deltaBuf + _deltaSize - after));
}

void Codec37Decoder::proc1(byte *dst, const byte *src, const byte *end) {
	RunItems items(src, end);
	for (int by = 0; by < _rows / 4; by++) {
		byte *row = dst + by * 4 * _pitch;
		for (int bx = 0; bx < _pitch / 4; bx++) {
			byte *block = row + bx * 4;
			// Has to be asked before next(), which changes the run state. Codes and pixels share
			// one item stream: run byte 39 followed by 255 gives 20 items, of which the first is a
			// code, the next 16 are its pixels and the last 3 are blocks copied unchanged.
			const bool continues = items.inFill();
			const byte code = items.next();
			if (items.failed)
				return;
			if (continues && code == 255) {
				// Code 255 has no vector: the block stays as the frame before showed it.
				copyBlock(block, 0);
			} else if (code == 255) {
				// If the data ends within the block, its remaining pixels become 0 and decoding
				// stops there.
				for (int i = 0; i < 16; i++)
					block[(i >> 2) * _pitch + (i & 3)] = items.next();
				if (items.failed)
					return;
			} else {
				copyBlock(block, _offsetTable[code]);
			}
		}
	}
}

void Codec37Decoder::proc3(byte *dst, const byte *src, const byte *end, bool skips, bool fills) {
	const int blocksWide = _pitch / 4, blocks = blocksWide * (_rows / 4);
	int skipLeft = 0;
	for (int b = 0; b < blocks; b++) {
		byte *block = dst + (b / blocksWide) * 4 * _pitch + (b % blocksWide) * 4;
		// Pending skips are used up before the end of data is tested, so a skip count may be the
		// last byte of the payload.
		if (skipLeft > 0) {
			skipLeft--;
			copyBlock(block, 0);
			continue;
		}
		// Blocks not reached when the data runs out keep what this buffer held before.
		if (src >= end)
			return;
		const byte code = *src++;
		if (code == 0 && skips) {
			if (src >= end)
				return;
			// The count excludes the current block: code 0 followed by 4 leaves five blocks as
			// they were in the previous frame.
			skipLeft = *src++;
			copyBlock(block, 0);
		} else if (code == 255) {
			if (end - src < 16)
				return;
			for (int y = 0; y < 4; y++, src += 4)
				memcpy(block + y * _pitch, src, 4);
		} else if (code == 254 && fills) {
			// One colour for each of the four rows; code 253 below takes a single colour for the
			// whole block.
			if (end - src < 4)
				return;
			for (int y = 0; y < 4; y++)
				memset(block + y * _pitch, *src++, 4);
		} else if (code == 253 && fills) {
			if (src >= end)
				return;
			const byte c = *src++;
			for (int y = 0; y < 4; y++)
				memset(block + y * _pitch, c, 4);
		} else {
			// Codes 253 and 254 arrive here as ordinary vectors when fills is off, and so does
			// code 0 when skips is off; its vector is (0, 0).
			copyBlock(block, _offsetTable[code]);
		}
	}
}

void Codec37Decoder::decode(byte *dst, const byte *src, uint32 srcSize) {
	if (!_deltaBuf)
		return;
	if (srcSize >= 16) {
		const byte mode = src[0], set = src[1];
		const uint16 seq = READ_LE_UINT16(src + 2);
		const uint32 decodedSize = READ_LE_UINT32(src + 4);
		const byte flags = src[12];
		const byte *data = src + 16, *end = src + srcSize;
		if (set <= 2 && mode <= 4) {
			maketable(_pitch, set);
			// Modes 0 and 2 hold a full picture and stay in the current buffer. The others switch
			// buffers unless seq is even and flag bit 0 is set; then the same buffer is rebuilt
			// from the same reference.
			if (mode == 1 || mode == 3 || mode == 4) {
				if ((seq & 1) || !(flags & 1))
					_curtable ^= 1;
			}
			byte *cur = _deltaBufs[_curtable];
			// Taken after the switch above, since it is the distance from the buffer now being
			// written to the one read from.
			_prevDelta = (int32)(_deltaBufs[_curtable ^ 1] - cur);
			// Bytes from cur to the end of the area, which caps the size that the payload states
			// for itself.
			const uint32 room = (uint32)(_deltaBuf + _deltaSize - cur);
			switch (mode) {
			case 0: {
				uint32 n = decodedSize < room ? decodedSize : room;
				if (n > (uint32)(end - data))
					n = (uint32)(end - data);
				clearOutside(cur, n);
				memcpy(cur, data, n);
				break;
			}
			case 1:
				proc1(cur, data, end);
				break;
			case 2: {
				const uint32 n = decodedSize < room ? decodedSize : room;
				if (n > 0 && data < end)
					bompDecodeLine(cur, data, (int)n, end);
				clearOutside(cur, n);
				break;
			}
			default:
				proc3(cur, data, end, mode == 4, (flags & 4) != 0);
				break;
			}
		}
	}
	// Rejected payloads come here as well and deliver the buffer unchanged. The copy goes row by
	// row because _pitch may exceed _width: a frame 10 wide is stored 12 wide.
	const byte *cur = _deltaBufs[_curtable];
	for (int y = 0; y < _height; y++)
		memcpy(dst + y * _width, cur + y * _pitch, (size_t)_width);
}

} // End of namespace Scumm
