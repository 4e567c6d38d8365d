// Kyrandia shapes: the drawer with its pixel modes, the encoder, and the run-length, LCW
// and XOR-delta frame decoders.
#include "kyra/screen.h"

#include "common/debug.h"
#include "kyra/kyra.h"

#include <cassert>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

const int kShapeHeaderSize = 10;
const int kShapeColorTableSize = 16;
const int kDissolveOffsets[8] = {1, 3, 2, 5, 4, 3, 2, 1};

inline uint16 shapeRead16(const uint8 *p) {
	return (uint16)(p[0] | (p[1] << 8));
}

inline void shapeWrite16(uint8 *p, uint16 v) {
	p[0] = (uint8)(v & 0xFF);
	p[1] = (uint8)(v >> 8);
}

// What one drawShape call needs per pixel.
struct ShapeDrawState {
	// The tables are borrowed from the caller and may be null when the mode does not use them.
	const uint8 *remapTable;
	const uint8 *lookupTable;
	int lookupCount;
	const uint8 *blendIndex;
	const uint8 *blendTable;
	int layer;
	int dissolveOffset;
	// Points at a Screen member, so the dissolve pattern runs on from pixel to pixel and row to
	// row instead of starting again.
	int *accumulator;
	int increment;
	// Both row pointers are already moved to the first drawn column, so they take the same column
	// index as the destination row. They are set only for modes with bit 8.
	const uint8 *maskRow;
	const uint8 *backgroundRow;
};

// Each pass uses the last result as the next index, so two passes give table[table[c]]. A count of
// 0 returns c without touching the table, which may then be null.
inline uint8 lookupN(const ShapeDrawState &st, uint8 c) {
	for (int i = 0; i < st.lookupCount; ++i)
		c = st.lookupTable[c];
	return c;
}

// One unscaled row of a layered shape: where the mask puts the layer behind, the background
// page shows. Step 1 or -1 walks the source row from src. What the pixels read is held in
// locals: a byte stored to the page could otherwise be any of the state's fields, read again
// for every pixel.
// Lookups is the number of passes through the table, or -1 for the count in the state (the
// player's one pass is the common case: no loop for it).
template <int Step, int Lookups>
void drawLayeredRow(uint8 *dst, const uint8 *src, int numCols, const ShapeDrawState &st) {
	const uint8 *const mask = st.maskRow, *const behind = st.backgroundRow, *const table = st.lookupTable;
	const int layer = st.layer, lookups = st.lookupCount;
	for (int c = 0; c < numCols; ++c) {
		uint8 v = src[c * Step];
		// Zero is transparent and is tested before the mask, so the background is copied only
		// where the shape has a solid pixel.
		if (!v)
			continue;
		// Only the low three bits of the mask byte count as a layer. A value of 5 hides a shape on
		// layer 4 but not one on layer 5.
		if ((mask[c] & 7) > layer) {
			dst[c] = behind[c];
			continue;
		}
		if (Lookups == 1)
			v = table[v];
		else if (Lookups < 0)
			for (int i = 0; i < lookups; ++i)
				v = table[v];
		dst[c] = v;
	}
}

template <int Step>
void drawLayeredRow(uint8 *dst, const uint8 *src, int numCols, const ShapeDrawState &st, bool lookup) {
	// The choice is made once per row, so the pixel loop carries no test for it. Without lookup
	// the count is taken as 0, whatever the state holds.
	const int lookups = lookup ? st.lookupCount : 0;
	if (lookups <= 0)
		drawLayeredRow<Step, 0>(dst, src, numCols, st);
	else if (lookups == 1)
		drawLayeredRow<Step, 1>(dst, src, numCols, st);
	else
		drawLayeredRow<Step, -1>(dst, src, numCols, st);
}

// The index table picks one of up to 128 rows of 256 bytes, and the destination colour picks the
// entry: index 2 over colour 5 reads blendTable[517]. An index of 128 or more means the source
// colour is opaque and is written as it is.
inline uint8 blend(const ShapeDrawState &st, uint8 c, uint8 d) {
	const uint8 i = st.blendIndex[c];
	return i < 128 ? st.blendTable[i * 256 + d] : c;
}

// One dissolve step: true when the pixel is kept, false when it is replaced by the
// pixel offset bytes to its right.
inline bool dissolveKeeps(const ShapeDrawState &st) {
	// A carry out of the low byte marks a replaced pixel. From 0 with an increment of 100 the sums
	// are 100, 200 and 300: two pixels are kept, the third is replaced and 44 is carried on. An
	// increment of 256 replaces each pixel.
	const int s = *st.accumulator + st.increment;
	if ((s & 0xFF00) == 0) {
		*st.accumulator = s;
		return true;
	}
	*st.accumulator = s & 0xFF;
	return false;
}

// The colour written for source pixel c over destination dst (mask and background at
// the same place in st); false leaves the destination as it is.
inline bool shapePixel(int mode, ShapeDrawState &st, uint8 c, uint8 *dst, int column, uint8 &out) {
	const uint8 d = *dst;
	bool hidden = false;
	uint8 m = 0, k = 0;
	if (mode & 8) {
		m = st.maskRow[column];
		k = st.backgroundRow[column];
		hidden = (m & 7) > st.layer;
	}
	// The mode is a set of bits: 1 looks up, 2 dissolves, 4 remaps, 8 tests the layer mask and 16
	// blends with the destination. Bits 1 and 2 together do not combine but select the shadow,
	// which recolours the destination. The caller has already skipped zero source pixels.
	switch (mode) {
	case 0:
		out = c;
		break;
	case 1:
		out = lookupN(st, c);
		break;
	case 2:
		// The replacement is read from the page to the right of the pixel. Columns are drawn from
		// left to right, so this row's drawing has not reached that place yet.
		out = dissolveKeeps(st) ? c : dst[st.dissolveOffset];
		break;
	case 3:
	case 7:
		// The source colour is not used here: the shape serves only as a stencil, and the page's
		// own colour goes through the table.
		out = lookupN(st, d);
		break;
	case 4:
		out = st.remapTable[c];
		break;
	case 5:
		out = lookupN(st, st.remapTable[c]);
		break;
	case 6:
		out = dissolveKeeps(st) ? st.remapTable[c] : dst[st.dissolveOffset];
		break;
	case 8:
		out = hidden ? k : c;
		break;
	case 9:
		out = hidden ? k : lookupN(st, c);
		break;
	case 10:
		// A hidden pixel takes no dissolve step. It sets the accumulator to its mask layer, so the
		// pattern starts afresh from that value when the shape comes out from behind the
		// background.
		if (hidden) {
			out = k;
			*st.accumulator = m & 7;
		} else {
			out = dissolveKeeps(st) ? c : dst[st.dissolveOffset];
		}
		break;
	case 11:
	case 15:
		out = hidden ? k : lookupN(st, d);
		break;
	case 12:
		out = hidden ? k : st.remapTable[c];
		break;
	case 13:
		out = hidden ? k : lookupN(st, st.remapTable[c]);
		break;
	case 14:
		if (hidden) {
			out = k;
			*st.accumulator = m & 7;
		} else {
			const int s = *st.accumulator + st.increment;
			if ((s & 0xFF00) == 0) {
				*st.accumulator = s;
				out = st.remapTable[c];
			} else {
				*st.accumulator = s % 255;
				out = dst[st.dissolveOffset];
			}
		}
		break;
	case 16:
		out = blend(st, c, d);
		break;
	case 17:
		out = blend(st, lookupN(st, c), d);
		break;
	case 18:
		out = dissolveKeeps(st) ? c : blend(st, dst[st.dissolveOffset], d);
		break;
	case 19:
	case 23:
		out = blend(st, lookupN(st, d), d);
		break;
	case 20:
		out = blend(st, st.remapTable[c], d);
		break;
	case 21:
		out = blend(st, lookupN(st, st.remapTable[c]), d);
		break;
	case 22:
		out = blend(st, dissolveKeeps(st) ? st.remapTable[c] : dst[st.dissolveOffset], d);
		break;
	case 24:
		out = hidden ? blend(st, k, d) : blend(st, c, d);
		break;
	default:
		// A mode without a case of its own is drawn in the plain colour, with one warning for each
		// solid pixel.
		warning("unhandled ppc: %d", mode);
		out = c;
		break;
	}
	return true;
}

} // End of anonymous namespace

// With the CD feature set, shape data starts with two more bytes. Skipping them here lets the
// other methods use the same field offsets for both layouts.
const uint8 *Screen::shapeHeader(const uint8 *shapeData) const {
	if (shapeData && _vm && (_vm->features() & kKyraCD))
		return shapeData + 2;
	return shapeData;
}

// Turns the variable arguments into a ShapeArguments for drawShapeWith. Values carry no tags, so
// the caller must pass them in exactly the order of the tests below, and only those whose flag is
// set; one too many or too few shifts all that follow.
void Screen::drawShape(uint8 pageNum, const uint8 *shapeData, int x, int y, int sd, int flags, ...) {
	ShapeArguments args;
	va_list list;
	va_start(list, flags);
	if (flags & 0x8000)
		args.remapTable = va_arg(list, const uint8 *);
	if (flags & 0x100) {
		args.lookupTable = va_arg(list, const uint8 *);
		args.lookupCount = va_arg(list, int);
	}
	if (flags & 0x1000) {
		args.blendIndex = va_arg(list, const uint8 *);
		args.blendTable = va_arg(list, const uint8 *);
	}
	if (flags & 0x4000)
		args.increment = va_arg(list, int);
	if (flags & 0x800)
		args.layer = va_arg(list, int);
	if (flags & DSF_SCALE) {
		args.scaleX = va_arg(list, int);
		args.scaleY = va_arg(list, int);
	}
	va_end(list);
	drawShapeWith(pageNum, shapeData, x, y, sd, flags, args);
}

// Checks the arguments, fixes the pixel mode, decodes the shape to one byte per pixel, clips it,
// then draws row by row with the shortest loop the mode allows. Problems with the page, the
// dimension or the shape's sizes end the call before a pixel is written.
void Screen::drawShapeWith(uint8 pageNum, const uint8 *shapeData, int x, int y, int sd, int flags,
                           const ShapeArguments &args) {
	debug(9, "Screen::drawShape(%d, %p, %d, %d, %d, 0x%.04X, ...)", pageNum, (const void *)shapeData, x, y, sd, flags);
	if (!shapeData)
		return;
	if (!pageOk(pageNum)) {
		warning("Screen::drawShape: no page %d", pageNum);
		return;
	}
	const ScreenDim *dim = getScreenDim(sd);
	if (!dim) {
		warning("Screen::drawShape: no dimension %d", sd);
		return;
	}

	ShapeDrawState st;
	memset(&st, 0, sizeof(st));
	int scaleX = 256, scaleY = 256;
	if (flags & 0x8000)
		st.remapTable = args.remapTable;
	if (flags & 0x100) {
		st.lookupTable = args.lookupTable;
		st.lookupCount = args.lookupCount;
		// Clearing the flag as well as the count matters, because the mode is derived from flags
		// further down: mode 9 without a usable table becomes mode 8.
		if (st.lookupCount <= 0 || !st.lookupTable) {
			st.lookupCount = 0;
			flags &= ~0x100;
		}
	}
	if (flags & 0x1000) {
		st.blendIndex = args.blendIndex;
		st.blendTable = args.blendTable;
	}
	// Each dissolving draw moves on to the next of the eight offsets, so repeated draws of one
	// shape differ. The accumulator starts at 0, and the increment of 256 replaces each pixel
	// unless flag 0x4000 sets another; that test must therefore come after this block.
	if (flags & 0x200) {
		_drawShapeVar1 = (_drawShapeVar1 + 1) & 7;
		_drawShapeVar3 = kDissolveOffsets[_drawShapeVar1];
		_drawShapeVar4 = 0;
		_drawShapeVar5 = 256;
	}
	if (flags & 0x4000)
		_drawShapeVar5 = args.increment;
	if (flags & 0x800)
		st.layer = args.layer;
	if (flags & DSF_SCALE) {
		scaleX = args.scaleX;
		scaleY = args.scaleY;
	}

	// Flag bits 0x100 to 0x2000 become mode bits 1 to 32: flags 0x900 give mode 9, a layered shape
	// with lookup.
	const int ppc = (flags >> 8) & 0x3F;
	// Tables the mode needs but the caller did not give: the plain colour instead. The
	// shadow modes 7, 15 and 23 darken the destination and use no remap table.
	int mode = ppc;
	// True for modes such as 4, 5 and 6 but not 7, whose low bits make it a shadow.
	const bool remaps = (mode & 4) && (mode & 3) != 3;
	if ((remaps && !st.remapTable) || ((mode & 16) && (!st.blendIndex || !st.blendTable)) ||
	    ((mode & 8) && (!_shapePages[0] || !_shapePages[1]))) {
		warning("Screen::drawShape: pixel mode %d without its tables", ppc);
		mode = 0;
	}
	st.dissolveOffset = _drawShapeVar3;
	st.accumulator = &_drawShapeVar4;
	st.increment = _drawShapeVar5;

	// Fields from the header start: flags at 0, height at 2, width at 3, total size at 6 and
	// run-length size at 8. The 16-bit ones are stored low byte first.
	const uint8 *src = shapeHeader(shapeData);
	const int cdBytes = (int)(src - shapeData);
	const uint16 shapeFlags = shapeRead16(src);
	const int shapeHeight = src[2];
	const int shapeWidth = shapeRead16(src + 3);
	const int shapeSize = shapeRead16(src + 6);
	const int rlSize = shapeRead16(src + 8);

	// Scales come from scripts: a shape grows to at most a few pages.
	const int scaledHeight = (int)MIN<int64>(((int64)shapeHeight * scaleY) >> 8, 0x4000);
	const int scaledWidth = (int)MIN<int64>(((int64)shapeWidth * scaleX) >> 8, 0x4000);
	// This also turns away scales of zero or less, which keeps the divisions by scaleX and scaleY
	// further down valid.
	if (scaledHeight <= 0 || scaledWidth <= 0)
		return;
	if (flags & DSF_CENTER) {
		x -= scaledWidth >> 1;
		y -= scaledHeight >> 1;
	}

	const uint8 *colorTable = nullptr;
	int headerSize = kShapeHeaderSize;
	// With the colour table the pixel data starts 26 bytes after the header start instead of 10.
	if ((shapeFlags & 1) || (flags & 0x400)) {
		colorTable = src + kShapeHeaderSize;
		headerSize += kShapeColorTableSize;
	}
	// The stored size counts from the shape's first byte and bounds its data.
	const int dataSize = shapeSize - cdBytes - headerSize;
	if (dataSize < 0) {
		warning("Screen::drawShape: shape of %d bytes is shorter than its header", shapeSize);
		return;
	}
	// Bit 2 set means the run-length data is stored as it is. Otherwise it must first be unpacked
	// into the anim block, which has to hold all rlSize bytes.
	const bool packed = !(shapeFlags & 2);
	if (packed && (!_animBlockPtr || rlSize > _animBlockSize)) {
		warning("Screen::drawShape: %d bytes of run-length data do not fit the %d-byte anim block", rlSize, _animBlockSize);
		return;
	}
	const uint8 *decode = decodeShapePixels(shapeData, src, headerSize, dataSize, rlSize, packed,
	                                        (shapeFlags & 1) ? colorTable : nullptr, shapeWidth * shapeHeight);
	if (!decode)
		return;

	int left = dim->sx * 8;
	int right = (dim->sx * 8 + dim->w * 8) & 0xFFF8;
	int top = dim->sy;
	int bottom = dim->sy + dim->h;
	right = MIN(right, (int)SCREEN_W);
	bottom = MIN(bottom, (int)SCREEN_H);
	if (flags & DSF_WND_COORDS) {
		x += left;
		y += top;
	}

	// Only the dimension's right and bottom edges clip; a shape starting left of or
	// above the page loses its first columns or rows and is cut at the edge itself.
	auto clipAxis = [](int &pos, int extent, int limit, int &first, int &end) {
		end = extent;
		if (pos >= 0) {
			first = 0;
			if (pos + extent >= limit)
				end = limit - pos;
		} else {
			first = -pos;
			pos = 0;
			if (extent >= limit)
				end = limit;
		}
	};
	int firstCol, endCol, firstRow, endRow;
	clipAxis(x, scaledWidth, right, firstCol, endCol);
	clipAxis(y, scaledHeight, bottom, firstRow, endRow);
	if (firstCol >= endCol || firstRow >= endRow)
		return;
	// The page is the last word: nothing lands outside it.
	endCol = MIN(endCol, firstCol + (int)SCREEN_W - x);
	endRow = MIN(endRow, firstRow + (int)SCREEN_H - y);
	if (firstCol >= endCol || firstRow >= endRow)
		return;

	// The source column for each drawn column is worked out once and used for all rows. Clipping
	// to the page keeps numCols within the array. At scale 128 drawn column 3 reads source column
	// 6, or 13 when a 20-wide shape is flipped.
	int colIndex[SCREEN_W];
	const int numCols = endCol - firstCol;
	for (int c = 0; c < numCols; ++c) {
		int ci = scaleX == 256 ? firstCol + c : (int)(((int64)(firstCol + c) * 256) / scaleX);
		if (ci >= shapeWidth)
			ci = shapeWidth - 1;
		colIndex[c] = (flags & DSF_X_FLIPPED) ? shapeWidth - 1 - ci : ci;
	}

	notePageRect(pageNum, x, y, x + numCols, y + endRow - firstRow);
	uint8 *dstRow = _pages[pageNum] + y * SCREEN_W + x;
	const int pageOffset = y * SCREEN_W + x;
	for (int r = firstRow; r < endRow; ++r, dstRow += SCREEN_W) {
		int ri = scaleY == 256 ? r : (int)(((int64)r * 256) / scaleY);
		if (ri >= shapeHeight)
			ri = shapeHeight - 1;
		// The flip is applied after scaling, to the source row, so clipping works on screen
		// positions whether the shape is flipped or not.
		if (flags & DSF_Y_FLIPPED)
			ri = shapeHeight - 1 - ri;
		const uint8 *srcRow = decode + ri * shapeWidth;
		if (mode == 0) {
			for (int c = 0; c < numCols; ++c) {
				const uint8 v = srcRow[colIndex[c]];
				if (v)
					dstRow[c] = v;
			}
			continue;
		}
		if (mode & 8) {
			// The mask and background pages are laid out like the destination page, so the same
			// offset finds the matching pixel in each.
			const int rowOffset = pageOffset + (r - firstRow) * SCREEN_W;
			st.maskRow = _shapePages[0] + rowOffset;
			st.backgroundRow = _shapePages[1] + rowOffset;
		}
		// The modes of every character and item in a room, drawn at each pass of the main
		// loop's waits: the mode's test taken out of the pixel loop.
		if ((mode == 8 || mode == 9) && scaleX == 256) {
			// At full size the source columns are consecutive, so a start pointer and a step
			// replace colIndex. Flipped, the walk starts firstCol pixels in from the right end and
			// goes backwards.
			if (flags & DSF_X_FLIPPED)
				drawLayeredRow<-1>(dstRow, srcRow + shapeWidth - 1 - firstCol, numCols, st, mode == 9);
			else
				drawLayeredRow<1>(dstRow, srcRow + firstCol, numCols, st, mode == 9);
			continue;
		}
		if (mode == 8 || mode == 9) {
			for (int c = 0; c < numCols; ++c) {
				const uint8 v = srcRow[colIndex[c]];
				if (!v)
					continue;
				if ((st.maskRow[c] & 7) > st.layer)
					dstRow[c] = st.backgroundRow[c];
				else
					dstRow[c] = mode == 9 ? lookupN(st, v) : v;
			}
			continue;
		}
		for (int c = 0; c < numCols; ++c) {
			const uint8 v = srcRow[colIndex[c]];
			if (!v)
				continue;
			uint8 out;
			if (shapePixel(mode, st, v, dstRow + c, c, out))
				dstRow[c] = out;
		}
	}
}

// Returns one byte per pixel, taken from a small cache or decoded into its next slot in turn. The
// buffer belongs to the cache and lasts only until its slot is used again, so callers must not
// keep the pointer.
const uint8 *Screen::decodeShapePixels(const uint8 *shapeData, const uint8 *header, int headerSize, int dataSize,
                                       int rlSize, bool packed, const uint8 *colorTable, int bufSize) {
	const uint8 *rlData = header + headerSize;
	const size_t headerBytes = (size_t)(header + kShapeHeaderSize - shapeData);
	// The decoding reads the same bytes and stops at the same place when the bytes it
	// read before are the same: the header (sizes included) first, then the table and data.
	for (DecodedShape &d : _decodedShapes) {
		// headerSize is compared as well because a draw flag can move the start of the data while
		// the header bytes stay the same. Equal headers also mean equal stored sizes, so comparing
		// the remembered data stays within this shape's data.
		if (d.headerSize == headerSize && d.header.size() == headerBytes && (int)d.pixels.size() == bufSize &&
		    memcmp(d.header.data(), shapeData, headerBytes) == 0 && (d.table.empty() == !colorTable || d.data.empty()) &&
		    memcmp(d.data.data(), rlData, d.data.size()) == 0 &&
		    (d.table.empty() || memcmp(d.table.data(), colorTable, d.table.size()) == 0)) {
			if (d.shortAt >= 0)
				warning("Screen::drawShape: run-length data ends at %d of %d pixels", d.shortAt, bufSize);
			return d.pixels.data();
		}
	}
	DecodedShape &d = _decodedShapes[_nextDecodedShape];
	_nextDecodedShape = (_nextDecodedShape + 1) % kDecodedShapes;
	const uint8 *runs = rlData;
	int rlAvail = dataSize;
	uint32 consumed = 0;
	if (packed) {
		// The anim block is only scratch space here and loses what it held. consumed tells how
		// many packed bytes were read, which is the part a later comparison needs.
		rlAvail = (int)decodeFrame4(rlData, (uint32)dataSize, _animBlockPtr, (uint32)rlSize, &consumed);
		runs = _animBlockPtr;
	}
	// Filling with zeros first is what makes skipped runs transparent, and it leaves the rest
	// transparent when the data ends early.
	d.pixels.assign((size_t)bufSize, 0);
	d.shortAt = -1;
	uint8 *decode = d.pixels.data();
	int in = 0, out = 0;
	while (out < bufSize && in < rlAvail) {
		const uint8 v = runs[in++];
		// A nonzero byte is one pixel; a zero is followed by the number of transparent pixels to
		// skip. The bytes 5, 0, 3, 7 give the pixels 5, 0, 0, 0, 7.
		if (v) {
			decode[out++] = colorTable ? colorTable[v & 0x0F] : v;
		} else {
			if (in >= rlAvail)
				break;
			// out may pass bufSize here, but nothing is written before the loop condition tests it
			// again.
			out += runs[in++];
		}
	}
	if (!packed)
		consumed = (uint32)in;
	if (out < bufSize && in >= rlAvail && packed && rlAvail < rlSize) {
		// Remembered so that a later cache hit gives the same warning as this decoding; -1 means
		// there is nothing to report.
		d.shortAt = out;
		warning("Screen::drawShape: run-length data ends at %d of %d pixels", out, bufSize);
	}
	d.headerSize = headerSize;
	d.header.assign(shapeData, shapeData + headerBytes);
	d.data.assign(rlData, rlData + consumed);
	// With no data read no pixel was drawn, and the table was not looked at.
	if (colorTable && consumed)
		d.table.assign(colorTable, colorTable + kShapeColorTableSize);
	else
		d.table.clear();
	return decode;
}

// The signed command byte selects the action: positive copies that many source bytes, negative
// repeats the next byte, and zero repeats a byte with a 16-bit count. Counts are cut to the room
// left, and decoding stops quietly when the source runs out.
void Screen::decodeFrame3(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 size) {
	debug(9, "Screen::decodeFrame3(%p, %u, %p, %u)", (const void *)src, srcSize, (void *)dst, size);
	const uint8 *srcEnd = src + srcSize;
	uint8 *dstEnd = dst + size;
	while (dst < dstEnd && src < srcEnd) {
		const int8 code = (int8)*src++;
		if (code == 0) {
			if (srcEnd - src < 3)
				break;
			// This count is stored high byte first, unlike those in the other decoders: 0x01 0x2C
			// is 300.
			uint32 count = (uint32)((src[0] << 8) | src[1]);
			const uint8 value = src[2];
			src += 3;
			count = MIN<uint32>(count, (uint32)(dstEnd - dst));
			memset(dst, value, count);
			dst += count;
		} else if (code < 0) {
			if (src >= srcEnd)
				break;
			// The byte 0xFD is -3, so the next byte is written three times.
			uint32 count = (uint32)(-code);
			count = MIN<uint32>(count, (uint32)(dstEnd - dst));
			memset(dst, *src++, count);
			dst += count;
		} else {
			uint32 count = (uint32)code;
			count = MIN<uint32>(count, (uint32)(dstEnd - dst));
			count = MIN<uint32>(count, (uint32)(srcEnd - src));
			memcpy(dst, src, count);
			dst += count;
			src += count;
		}
	}
}

// Unpacks LCW data until the end marker, a full destination, or a command that is cut short or
// points outside the bytes written so far. Returns the number of bytes written; the caller
// compares it with the size it expected to notice a short result.
uint32 Screen::decodeFrame4(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 dstSize, uint32 *consumed) {
	debug(9, "Screen::decodeFrame4(%p, %u, %p, %u)", (const void *)src, srcSize, (void *)dst, dstSize);
	const uint8 *srcStart = src;
	const uint8 *srcEnd = src + srcSize;
	uint8 *dstOrig = dst;
	uint8 *dstEnd = dst + dstSize;
	while (dst < dstEnd && src < srcEnd) {
		const uint32 remaining = (uint32)(dstEnd - dst);
		const uint8 code = *src++;
		if (!(code & 0x80)) {
			if (src >= srcEnd)
				break;
			// Short copy from a distance back: 0x22 0x34 copies 5 bytes from 0x234, or 564, bytes
			// earlier.
			uint32 count = (code >> 4) + 3;
			const uint32 distance = ((code & 0x0F) << 8) | *src++;
			if (distance == 0 || distance > (uint32)(dst - dstOrig))
				break;
			count = MIN(count, remaining);
			// Copied one byte at a time going forward because the ranges may overlap: a distance
			// of 1 repeats the last byte. memcpy or memmove would not give that result.
			const uint8 *from = dst - distance;
			while (count--)
				*dst++ = *from++;
		} else if (code == 0x80) {
			break;
		} else if (code < 0xC0) {
			// Literal bytes: 0x83 copies the next three.
			uint32 count = code & 0x3F;
			count = MIN(count, remaining);
			count = MIN<uint32>(count, (uint32)(srcEnd - src));
			memcpy(dst, src, count);
			dst += count;
			src += count;
		} else if (code == 0xFE) {
			if (srcEnd - src < 3)
				break;
			uint32 count = (uint32)(src[0] | (src[1] << 8));
			const uint8 value = src[2];
			src += 3;
			count = MIN(count, remaining);
			memset(dst, value, count);
			dst += count;
		} else {
			uint32 count;
			if (code == 0xFF) {
				if (srcEnd - src < 2)
					break;
				count = (uint32)(src[0] | (src[1] << 8));
				src += 2;
			} else {
				// Codes 0xC0 to 0xFD hold lengths 3 to 64; 0xFF takes a 16-bit length instead.
				count = (code & 0x3F) + 3;
			}
			if (srcEnd - src < 2)
				break;
			// Unlike the short form, this position counts from the start of the destination. It
			// must lie before the current end, though the copy may run on into bytes it has just
			// written.
			const uint32 position = (uint32)(src[0] | (src[1] << 8));
			src += 2;
			if (position >= (uint32)(dst - dstOrig))
				break;
			count = MIN(count, remaining);
			const uint8 *from = dstOrig + position;
			while (count--)
				*dst++ = *from++;
		}
	}
	// Counts only the bytes read. When the destination fills up first, an end marker that follows
	// is left out.
	if (consumed)
		*consumed = (uint32)(src - srcStart);
	return (uint32)(dst - dstOrig);
}

// XORs the delta into dst, which must already hold the frame the delta was made against.
void Screen::decodeFrameDelta(uint8 *dst, uint32 dstSize, const uint8 *src, uint32 srcSize) {
	debug(9, "Screen::decodeFrameDelta(%p, %u, %p, %u)", (void *)dst, dstSize, (const void *)src, srcSize);
	decodeFrameDeltaPage(dst, dstSize, src, srcSize, 0);
}

void Screen::decodeFrameDeltaPage(uint8 *dst, uint32 dstSize, const uint8 *src, uint32 srcSize, int pitch) {
	debug(9, "Screen::decodeFrameDeltaPage(%p, %u, %p, %u, %d)", (void *)dst, dstSize, (const void *)src, srcSize, pitch);
	// pitch 0: one contiguous buffer. Otherwise the position is a column within a
	// pitch-wide row of a 320-wide page.
	const uint8 *srcEnd = src + srcSize;
	uint32 rowStart = 0;
	uint32 col = 0;
	const uint32 rowPitch = pitch > 0 ? (uint32)pitch : 0;
	auto offset = [&]() -> uint32 { return rowStart + col; };
	// Keeps col below the pitch by carrying whole rows into rowStart. With a pitch of 40, moving
	// 25 on from column 30 gives column 15 one page row, 320 bytes, lower.
	auto advance = [&](uint32 n) {
		if (!rowPitch) {
			col += n;
			return;
		}
		col += n;
		if (col >= rowPitch) {
			const uint32 rows = col / rowPitch;
			col -= rows * rowPitch;
			rowStart += rows * Screen::SCREEN_W;
		}
	};
	// Applies count bytes: value XOR, or XOR with the source when value is negative.
	auto xorBytes = [&](uint32 count, int value) -> bool {
		// A count that passes the end of a row is split there: 25 bytes from column 30 with a
		// pitch of 40 become 10 and then 15 on the next row.
		while (count) {
			uint32 n = count;
			if (rowPitch)
				n = MIN(n, rowPitch - col);
			const uint32 at = offset();
			// Written as a subtraction so that it cannot wrap around. A piece that does not fit is
			// not applied at all and ends the decoding; earlier pieces stay in place.
			if (at >= dstSize || n > dstSize - at)
				return false;
			if (value >= 0) {
				for (uint32 i = 0; i < n; ++i)
					dst[at + i] ^= (uint8)value;
			} else {
				if ((uint32)(srcEnd - src) < n)
					return false;
				for (uint32 i = 0; i < n; ++i)
					dst[at + i] ^= src[i];
				src += n;
			}
			advance(n);
			count -= n;
		}
		return true;
	};
	while (src < srcEnd) {
		const uint8 code = *src++;
		if (code == 0) {
			if (srcEnd - src < 2)
				return;
			const uint32 count = src[0];
			const uint8 value = src[1];
			src += 2;
			if (!xorBytes(count, value))
				return;
		} else if (code < 0x80) {
			if (!xorBytes(code, -1))
				return;
		} else if (code > 0x80) {
			// Skipped bytes keep the previous frame's pixels. 0x85 skips five.
			advance(code & 0x7F);
		} else {
			if (srcEnd - src < 2)
				return;
			const uint16 word = (uint16)(src[0] | (src[1] << 8));
			src += 2;
			if (word == 0)
				return;
			// The top two bits of the word select the action: 0x012C skips 300 bytes, 0x812C XORs
			// 300 bytes from the source, and 0xC12C XORs 300 bytes with the one value that
			// follows.
			if (!(word & 0x8000)) {
				advance(word);
			} else if (word & 0x4000) {
				if (src >= srcEnd)
					return;
				const uint8 value = *src++;
				if (!xorBytes(word & 0x3FFF, value))
					return;
			} else {
				if (!xorBytes(word & 0x3FFF, -1))
					return;
			}
		}
	}
}

// Changes only the height byte in the header, in place, and returns the old one. The pixel data is
// untouched, so a smaller height shows just the top rows.
int Screen::setNewShapeHeight(uint8 *shape, int height) {
	debug(9, "Screen::setNewShapeHeight(%p, %d)", (void *)shape, height);
	uint8 *header = (uint8 *)shapeHeader(shape);
	const int oldHeight = header[2];
	header[2] = (uint8)height;
	return oldHeight;
}

int Screen::setNewShapeHeight(uint8 *shape) {
	debug(9, "Screen::setNewShapeHeight(%p)", (void *)shape);
	uint8 *header = (uint8 *)shapeHeader(shape);
	const int oldHeight = header[2];
	// encodeShape stores the height twice; the copy at 5 is not changed by the other overload, so
	// it can restore the full height.
	header[2] = header[5];
	return oldHeight;
}

// Builds a shape from the current page in two passes, one to size the run-length data and one to
// write it, then tries to pack it. Flag 1 adds a colour table and flag 2 leaves the data unpacked.
// The caller owns the returned block, which comes from calloc.
uint8 *Screen::encodeShape(int x, int y, int w, int h, int flags) {
	debug(9, "Screen::encodeShape(%d, %d, %d, %d, %d)", x, y, w, h, flags);
	// The block is cut to the page.
	int skipX, skipY;
	if (!clipToPage(x, y, w, h, skipX, skipY)) {
		// A block wholly off the page becomes a shape of zero size. The position is still moved
		// onto the page so that srcBase points into it.
		w = 0;
		h = 0;
		x = MAX(0, MIN(x, (int)SCREEN_W - 1));
		y = MAX(0, MIN(y, (int)SCREEN_H - 1));
	}
	const uint8 *srcBase = _pages[_currentPage] + y * SCREEN_W + x;

	// Run-length size, row by row; zero runs in pairs of at most 255.
	int rlSize = 0;
	for (int j = 0; j < h; ++j) {
		const uint8 *row = srcBase + j * SCREEN_W;
		int i = 0;
		while (i < w) {
			if (row[i]) {
				++rlSize;
				++i;
				continue;
			}
			int run = 0;
			// Runs stop at the row end and at 255, the most a count byte holds: 300 zeros in a row
			// become 255 and 45, four bytes. The writing pass below must split them in the same
			// way, or the allocated size would be wrong.
			while (i < w && !row[i] && run < 255) {
				++run;
				++i;
			}
			rlSize += 2;
		}
	}

	const bool cd = _vm && (_vm->features() & kKyraCD);
	const int cdBytes = cd ? 2 : 0;
	const bool withTable = (flags & 1) != 0;
	int shapeSize = rlSize + kShapeHeaderSize + cdBytes + (withTable ? kShapeColorTableSize : 0);
	uint8 *newShape = (uint8 *)calloc(shapeSize + 16, 1);
	assert(newShape);

	uint8 *header = newShape + cdBytes;
	uint16 shapeFlags = (uint16)(flags & 3);
	header[2] = (uint8)h;
	shapeWrite16(header + 3, (uint16)w);
	header[5] = (uint8)h;
	shapeWrite16(header + 8, (uint16)rlSize);

	uint8 colorMap[256];
	memset(colorMap, 0, sizeof(colorMap));
	uint8 table[kShapeColorTableSize];
	memset(table, 0, sizeof(table));
	// Slot 0 stays free because a zero byte in the data means a transparent run, which leaves 15
	// slots for colours.
	int nextSlot = 1;

	uint8 *dataStart = header + kShapeHeaderSize + (withTable ? kShapeColorTableSize : 0);
	uint8 *dst = dataStart;
	for (int j = 0; j < h; ++j) {
		const uint8 *row = srcBase + j * SCREEN_W;
		int i = 0;
		while (i < w) {
			uint8 v = row[i];
			if (v) {
				if (withTable) {
					// A 0 in colorMap means the colour has not been met yet. New colours take
					// slots in the order they appear; once the table is full, further ones share
					// slot 1, the first colour found.
					if (!colorMap[v]) {
						if (nextSlot < kShapeColorTableSize) {
							table[nextSlot] = v;
							colorMap[v] = (uint8)nextSlot++;
						} else {
							colorMap[v] = 1;
						}
					}
					v = colorMap[v];
				}
				*dst++ = v;
				++i;
				continue;
			}
			int run = 0;
			while (i < w && !row[i] && run < 255) {
				++run;
				++i;
			}
			*dst++ = 0;
			*dst++ = (uint8)run;
		}
	}

	if (!(flags & 2)) {
		// Bit 2 marks the data as unpacked. It must be set wherever packing is not done or does
		// not pay, since drawShape relies on it to choose how to read the data.
		if (_animBlockSize < shapeSize) {
			shapeFlags |= 2;
		} else if (rlSize > 0) {
			memcpy(_animBlockPtr, dataStart, rlSize);
			// The encoder may need more room than the run-length stream itself.
			uint8 *encoded = (uint8 *)malloc(rlSize + rlSize / 63 + 16);
			assert(encoded);
			const int encodedSize = encodeShapeAndCalculateSize(_animBlockPtr, encoded, rlSize);
			// The packed form is kept only when it is smaller. The stored size shrinks by the
			// gain, while the block keeps its first length.
			if (encodedSize < rlSize) {
				memcpy(dataStart, encoded, encodedSize);
				shapeSize -= rlSize - encodedSize;
			} else {
				shapeFlags |= 2;
			}
			free(encoded);
		} else {
			shapeFlags |= 2;
		}
	}

	// Written last, because packing may have changed both the flags and the size.
	shapeWrite16(header, shapeFlags);
	shapeWrite16(header + 6, (uint16)shapeSize);
	if (withTable)
		memcpy(header + kShapeHeaderSize, table, kShapeColorTableSize);
	return newShape;
}

// The counterpart of decodeFrame4. At each position it takes a long run as a fill, otherwise the
// longest match found among earlier bytes, otherwise a literal. Returns the number of bytes
// written to dst, end marker included.
uint16 Screen::encodeShapeAndCalculateSize(const uint8 *src, uint8 *dst, int size) {
	debug(9, "Screen::encodeShapeAndCalculateSize(%p, %p, %d)", (const void *)src, (void *)dst, size);
	uint8 *out = dst;
	if (size <= 0) {
		*out++ = 0x80;
		return (uint16)(out - dst);
	}
	// Hash chains over three-byte prefixes keep the match search short.
	const int kHashSize = 4096;
	const int kMaxCandidates = 32;
	int head[kHashSize];
	for (int i = 0; i < kHashSize; ++i)
		head[i] = -1;
	int *prev = (int *)malloc(sizeof(int) * size);
	assert(prev);
	auto hashAt = [&](int p) -> int {
		return ((src[p] << 8) ^ (src[p + 1] << 4) ^ src[p + 2]) & (kHashSize - 1);
	};
	// Puts p at the head of its chain, so a search meets the nearest earlier position first. The
	// last two positions have no full prefix and are left out.
	auto insert = [&](int p) {
		if (p + 2 < size) {
			const int hsh = hashAt(p);
			prev[p] = head[hsh];
			head[hsh] = p;
		}
	};

	uint8 *literalCmd = nullptr;
	auto emitLiteral = [&](uint8 b) {
		// literalCmd points at the open literal command, whose count grows in place: three
		// literals give 0x83 and the bytes. A new command starts at 63, the most the six bits
		// hold, or after another kind of command has cleared the pointer.
		if (!literalCmd || (*literalCmd & 0x3F) >= 63) {
			literalCmd = out;
			*out++ = 0x80;
		}
		++*literalCmd;
		*out++ = b;
	};

	// The first byte has to be a literal, as there is nothing earlier to copy from.
	emitLiteral(src[0]);
	insert(0);
	int pos = 1;
	while (pos < size) {
		int run = 1;
		while (pos + run < size && src[pos + run] == src[pos] && run < 0xFFFF)
			++run;
		if (run > 64) {
			*out++ = 0xFE;
			*out++ = (uint8)(run & 0xFF);
			*out++ = (uint8)(run >> 8);
			*out++ = src[pos];
			literalCmd = nullptr;
			// Positions inside a fill or a match are indexed too, so that later matches can start
			// at them.
			for (int i = 0; i < run; ++i)
				insert(pos + i);
			pos += run;
			continue;
		}
		int bestLen = 0, bestPos = 0;
		if (pos + 2 < size) {
			int cand = head[hashAt(pos)];
			for (int n = 0; cand >= 0 && n < kMaxCandidates; ++n, cand = prev[cand]) {
				// Too far in for a 16-bit position and too far back for a 12-bit distance, so no
				// command can reach it.
				if (cand > 0xFFFF && pos - cand >= 4096)
					continue;
				int len = 0;
				// The match may run past pos into the bytes being encoded, which the decoder's
				// forward byte copy reproduces. Comparing from the first byte also sorts out
				// different prefixes with the same hash.
				while (pos + len < size && src[cand + len] == src[pos + len] && len < 0xFFFF)
					++len;
				if (len > bestLen) {
					bestLen = len;
					bestPos = cand;
				}
			}
		}
		const int distance = pos - bestPos;
		// The shortest fitting form wins. Length 5 at distance 564 becomes 0x22 0x34. Lengths 4 to
		// 64 can use three bytes with codes 0xC1 to 0xFD, which stay clear of 0xFE and 0xFF;
		// longer ones take five. A three-byte match too far back stays literal, as a three-byte
		// command would save nothing.
		if (bestLen >= 3 && bestLen <= 10 && distance < 4096) {
			*out++ = (uint8)(((bestLen - 3) << 4) | (distance >> 8));
			*out++ = (uint8)(distance & 0xFF);
		} else if (bestLen >= 4 && bestPos <= 0xFFFF && bestLen <= 64) {
			*out++ = (uint8)(0xC0 + bestLen - 3);
			*out++ = (uint8)(bestPos & 0xFF);
			*out++ = (uint8)(bestPos >> 8);
		} else if (bestLen > 64 && bestPos <= 0xFFFF) {
			*out++ = 0xFF;
			*out++ = (uint8)(bestLen & 0xFF);
			*out++ = (uint8)(bestLen >> 8);
			*out++ = (uint8)(bestPos & 0xFF);
			*out++ = (uint8)(bestPos >> 8);
		} else {
			emitLiteral(src[pos]);
			insert(pos);
			++pos;
			continue;
		}
		literalCmd = nullptr;
		for (int i = 0; i < bestLen; ++i)
			insert(pos + i);
		pos += bestLen;
	}
	*out++ = 0x80;
	free(prev);
	return (uint16)(out - dst);
}

} // End of namespace Kyra
