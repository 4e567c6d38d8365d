// Palette indices to 16-bit pixels through a lookup table.
#include "backends/gp2x/pixel-convert.h"

#include "backends/gp2x/pixel-convert-wide.h"
#include "common/endian.h"
#include "common/scaler/scaler.h"

#include <cstring>

namespace Gp2x {

PixelTable::PixelTable() {
	memset(_first, 0, sizeof(_first));
	memset(_second, 0, sizeof(_second));
	memset(_lanes, 0, sizeof(_lanes));
	memset(_pixels, 0, sizeof(_pixels));
	memset(_low, 0, sizeof(_low));
	memset(_high, 0, sizeof(_high));
}

void PixelTable::set(int index, uint16 pixel) {
	// Laid out through memory, so a pair lands in the right order on either byte order.
	const uint16 first[2] = {pixel, 0}, second[2] = {0, pixel};
	memcpy(&_first[index], first, 4);
	memcpy(&_second[index], second, 4);
	for (int k = 0; k < 4; ++k) {
		uint16 lanes[4] = {0, 0, 0, 0};
		lanes[k] = pixel;
		memcpy(&_lanes[k][index], lanes, 8);
	}
	_pixels[index] = pixel;
	_low[index] = (byte)(pixel & 0xFF);
	_high[index] = (byte)(pixel >> 8);
}

namespace {

// One row of width indices at s to pixels at d, the last width % 16 of them known at
// compile time where Tail is one of 0 to 15 (-1: not). Inlined into the callers: a call for
// each row costs more than a narrow row's pixels. Words: four pixels a 64-bit store, put
// together from tables that hold each pixel in one of the four places, in place of pairs
// in 32-bit stores (fewer stores and ORs where words are 64 bits wide).
template <int Tail, bool Words>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void convertRow(const byte *s, uint8 *d, int width, const PixelTable &table) {
	const uint32 *f = table.first(), *g = table.second();
	const uint64 *l0 = table.lane(0), *l1 = table.lane(1), *l2 = table.lane(2), *l3 = table.lane(3);
	// Sixteen pixels a step. Half of the indices are read byte by byte and half taken out
	// of two words: the byte reads use load slots, the words' shifts arithmetic ones, and
	// mixing the two keeps both busy. Each pair is named on its own: a loop or an array
	// here left GCC with variable shifts through the stack.
	for (const byte *end = s + (width & ~15); s != end; s += 16, d += 32) {
		const uint32 a = loadLE32(s + 4), b = loadLE32(s + 12);
		if (Words) {
			store64(d, l0[s[0]] | l1[s[1]] | l2[s[2]] | l3[s[3]]);
			store64(d + 8, l0[a & 0xFF] | l1[(a >> 8) & 0xFF] | l2[(a >> 16) & 0xFF] | l3[a >> 24]);
			store64(d + 16, l0[s[8]] | l1[s[9]] | l2[s[10]] | l3[s[11]]);
			store64(d + 24, l0[b & 0xFF] | l1[(b >> 8) & 0xFF] | l2[(b >> 16) & 0xFF] | l3[b >> 24]);
		} else {
			store32(d, f[s[0]] | g[s[1]]);
			store32(d + 4, f[s[2]] | g[s[3]]);
			store32(d + 8, f[a & 0xFF] | g[(a >> 8) & 0xFF]);
			store32(d + 12, f[(a >> 16) & 0xFF] | g[a >> 24]);
			store32(d + 16, f[s[8]] | g[s[9]]);
			store32(d + 20, f[s[10]] | g[s[11]]);
			store32(d + 24, f[b & 0xFF] | g[(b >> 8) & 0xFF]);
			store32(d + 28, f[(b >> 16) & 0xFF] | g[b >> 24]);
		}
	}
	// The rest by the bits of the width: rectangles of a strip or two of eight pixels (and
	// one more on each side) are the common ones.
	const int tail = Tail >= 0 ? Tail : width & 15;
	if (tail & 8) {
		if (Words) {
			store64(d, l0[s[0]] | l1[s[1]] | l2[s[2]] | l3[s[3]]);
			store64(d + 8, l0[s[4]] | l1[s[5]] | l2[s[6]] | l3[s[7]]);
		} else {
			store32(d, f[s[0]] | g[s[1]]);
			store32(d + 4, f[s[2]] | g[s[3]]);
			store32(d + 8, f[s[4]] | g[s[5]]);
			store32(d + 12, f[s[6]] | g[s[7]]);
		}
		s += 8;
		d += 16;
	}
	if (tail & 4) {
		if (Words) {
			store64(d, l0[s[0]] | l1[s[1]] | l2[s[2]] | l3[s[3]]);
		} else {
			store32(d, f[s[0]] | g[s[1]]);
			store32(d + 4, f[s[2]] | g[s[3]]);
		}
		s += 4;
		d += 8;
	}
	if (tail & 2) {
		store32(d, f[s[0]] | g[s[1]]);
		s += 2;
		d += 4;
	}
	if (tail & 1)
		store16(d, table.pixel(*s));
}

template <int Tail, bool Words>
void convertRows(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                 const PixelTable &table) {
	for (int y = 0; y < height; ++y) {
		convertRow<Tail, Words>(src, dst, width, table);
		src += srcPitch;
		dst += dstPitch;
	}
}

// The rows' loop without the tests of their last pixels: one for each count of them.
template <bool Words>
void convertRowsByTail(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                       const PixelTable &table) {
	if (width <= 0)
		return;
	static void (*const kRows[16])(const byte *, uint32, uint8 *, uint32, int, int, const PixelTable &) = {
	    convertRows<0, Words>,  convertRows<1, Words>,  convertRows<2, Words>,  convertRows<3, Words>,
	    convertRows<4, Words>,  convertRows<5, Words>,  convertRows<6, Words>,  convertRows<7, Words>,
	    convertRows<8, Words>,  convertRows<9, Words>,  convertRows<10, Words>, convertRows<11, Words>,
	    convertRows<12, Words>, convertRows<13, Words>, convertRows<14, Words>, convertRows<15, Words>};
	kRows[width & 15](src, srcPitch, dst, dstPitch, width, height, table);
}

// Where words are 64 bits wide, the words path costs less; on 32-bit machines (the
// handheld) a 64-bit store is two anyway and the pairs' tables take a quarter of the cache.
const bool kWordsPay = sizeof(void *) >= 8;

} // End of anonymous namespace

void convert8To16Plain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                       const PixelTable &table) {
	convertRowsByTail<false>(src, srcPitch, dst, dstPitch, width, height, table);
}

void convert8To16Words(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                       const PixelTable &table) {
	convertRowsByTail<true>(src, srcPitch, dst, dstPitch, width, height, table);
}

namespace {

// Hands the stretch the game rows, each converted into the row it offers.
struct ConvertFeed {
	const byte *src;
	uint32 srcPitch;
	int width;
	const PixelTable *table;
	void (*convert)(const byte *, uint32, uint8 *, uint32, int, int, const PixelTable &);

	static const uint16 *row(void *context, int index, uint16 *scratch) {
		const ConvertFeed &f = *(const ConvertFeed *)context;
		f.convert(f.src + (uint32)index * f.srcPitch, 0, (uint8 *)scratch, 0, f.width, 1, *f.table);
		return scratch;
	}
	// The same by the plain or the words row, without a call for each.
	template <bool Words>
	static const uint16 *plainRow(void *context, int index, uint16 *scratch) {
		const ConvertFeed &f = *(const ConvertFeed *)context;
		if (f.width > 0)
			convertRow<-1, Words>(f.src + (uint32)index * f.srcPitch, (uint8 *)scratch, f.width, *f.table);
		return scratch;
	}
};

} // End of anonymous namespace

int convertAndStretchPlain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                           int firstGameRow, const PixelTable &table) {
	ConvertFeed feed = {src, srcPitch, width, &table, nullptr};
	return stretchRowsTo240Lines(dst, dstPitch, width, height, firstGameRow, ConvertFeed::plainRow<false>, &feed);
}

int convertAndStretchWords(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                           int firstGameRow, const PixelTable &table) {
	ConvertFeed feed = {src, srcPitch, width, &table, nullptr};
	return stretchRowsTo240Lines(dst, dstPitch, width, height, firstGameRow, ConvertFeed::plainRow<true>, &feed);
}

namespace {

// The conversion and the stretch of machines without the wide path.
void convertNotWide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                    const PixelTable &table) {
	(kWordsPay ? convert8To16Words : convert8To16Plain)(src, srcPitch, dst, dstPitch, width, height, table);
}

int convertAndStretchNotWide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                             int firstGameRow, const PixelTable &table) {
	return (kWordsPay ? convertAndStretchWords : convertAndStretchPlain)(src, srcPitch, dst, dstPitch, width, height,
	                                                                     firstGameRow, table);
}

const char *notWidePath() {
	return kWordsPay ? "words" : "plain";
}

} // End of anonymous namespace

#ifdef PELLMAR_WIDE_CONVERT_AVX512VBMI

namespace {

// The build checked its own processor; another one that lacks the instructions gets the
// plain path rather than a fault.
bool wideConvertRuns() {
	static const bool runs = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
	}();
	return runs;
}

} // End of anonymous namespace

void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                  const PixelTable &table) {
	if (wideConvertRuns())
		convert8To16Wide(src, srcPitch, dst, dstPitch, width, height, table.lowBytes(), table.highBytes());
	else
		convertNotWide(src, srcPitch, dst, dstPitch, width, height, table);
}

int convertAndStretch(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow,
                      const PixelTable &table) {
	if (!wideConvertRuns())
		return convertAndStretchNotWide(src, srcPitch, dst, dstPitch, width, height, firstGameRow, table);
	ConvertFeed feed = {src, srcPitch, width, &table, convert8To16};
	// Each five game rows from a multiple of five make six display rows of their own, so
	// the whole groups go to the wide path and the rows before and after them to the
	// common stretch, each part as the whole would have it.
	const int firstWhole = (firstGameRow + 4) / 5 * 5, endWhole = (firstGameRow + height) / 5 * 5;
	if (height <= 0 || endWhole - firstWhole < 5)
		return stretchRowsTo240Lines(dst, dstPitch, width, height, firstGameRow, ConvertFeed::row, &feed);
	const int base = realToAspect(firstGameRow);
	if (firstWhole > firstGameRow)
		stretchRowsTo240Lines(dst, dstPitch, width, firstWhole - firstGameRow, firstGameRow, ConvertFeed::row, &feed);
	const int skipped = firstWhole - firstGameRow;
	stretchGroupsWide(src + (uint32)skipped * srcPitch, srcPitch, dst + (uint32)(realToAspect(firstWhole) - base) * dstPitch,
	                  dstPitch, width, (endWhole - firstWhole) / 5, table.lowBytes(), table.highBytes(), gPixelFormat);
	if (firstGameRow + height > endWhole) {
		feed.src = src + (uint32)(endWhole - firstGameRow) * srcPitch;
		stretchRowsTo240Lines(dst + (uint32)(realToAspect(endWhole) - base) * dstPitch, dstPitch, width,
		                      firstGameRow + height - endWhole, endWhole, ConvertFeed::row, &feed);
	}
	return realToAspect(firstGameRow + height - 1) - base + 1;
}

const char *convert8To16Path() {
	return wideConvertRuns() ? "avx512vbmi" : notWidePath();
}

bool blockChecksums16(const byte *p, int pitch, uint32 *out) {
	if (!wideConvertRuns())
		return false;
	blockChecksums16Wide(p, pitch, out);
	return true;
}

#else

void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                  const PixelTable &table) {
	convertNotWide(src, srcPitch, dst, dstPitch, width, height, table);
}

int convertAndStretch(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow,
                      const PixelTable &table) {
	return convertAndStretchNotWide(src, srcPitch, dst, dstPitch, width, height, firstGameRow, table);
}

const char *convert8To16Path() {
	return notWidePath();
}

bool blockChecksums16(const byte *, int, uint32 *) {
	return false;
}

#endif

} // End of namespace Gp2x
