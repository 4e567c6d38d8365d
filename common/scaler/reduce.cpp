// Pictures larger than the display shown whole: block averages of 16-bit pixels.
#include "common/scaler/scaler.h"

#include "common/scaler/intern.h"

#include <cassert>
#include <cstring>

namespace {

// Any factor: each channel summed over the block and divided, fractions dropped.
template <int Format>
void reduceByNTemplate(int n, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight) {
	typedef ColorMasks<Format> M;
	const uint32 area = (uint32)(n * n);
	for (int y = 0; y < dstHeight; ++y) {
		uint8 *d = dst + (uint32)y * dstPitch;
		for (int x = 0; x < dstWidth; ++x) {
			uint32 r = 0, g = 0, b = 0;
			for (int j = 0; j < n; ++j) {
				const uint8 *row = src + (uint32)(y * n + j) * srcPitch + (uint32)x * n * 2;
				for (int i = 0; i < n; ++i) {
					const uint32 p = load16(row + i * 2);
					r += p & M::kRedMask;
					g += p & M::kGreenMask;
					b += p & M::kBlueMask;
				}
			}
			store16(d + x * 2, (uint16)(((r / area) & M::kRedMask) | ((g / area) & M::kGreenMask) | ((b / area) & M::kBlueMask)));
		}
	}
}

template <int Format>
void reduceIndexed2xTemplate(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                             const uint32 *quarterLut) {
	typedef ColorMasks<Format> M;
	const uint32 low = doubleMask(M::kQuarterLow);
	const uint32 *lut = quarterLut;
	for (int y = 0; y < dstHeight; ++y) {
		const byte *p = src + (uint32)y * 2 * srcPitch;
		const byte *q = p + srcPitch;
		uint8 *d = dst + (uint32)y * dstPitch;
		int x = 0;
		// Four output pixels a step, as two 32-bit stores: half the loop's own steps and
		// address sums of two at a time.
		for (; x + 4 <= dstWidth; x += 4, p += 8, q += 8, d += 8) {
			const uint32 s0 = lut[p[0]] + lut[p[1]] + lut[q[0]] + lut[q[1]];
			const uint32 s1 = lut[p[2]] + lut[p[3]] + lut[q[2]] + lut[q[3]];
			const uint32 s2 = lut[p[4]] + lut[p[5]] + lut[q[4]] + lut[q[5]];
			const uint32 s3 = lut[p[6]] + lut[p[7]] + lut[q[6]] + lut[q[7]];
			store32(d, ((s0 >> 16) | (s1 & 0xFFFF0000)) + ((((s0 & 0xFFFF) | (s1 << 16)) >> 2) & low));
			store32(d + 4, ((s2 >> 16) | (s3 & 0xFFFF0000)) + ((((s2 & 0xFFFF) | (s3 << 16)) >> 2) & low));
		}
		for (; x < dstWidth; ++x, p += 2, q += 2, d += 2) {
			const uint32 s = lut[p[0]] + lut[p[1]] + lut[q[0]] + lut[q[1]];
			store16(d, (uint16)((s >> 16) + (((s & 0xFFFF) >> 2) & M::kQuarterLow)));
		}
	}
}

// Two output pixels from the sum of one 64-bit word: the pair's quarters in its low half,
// their lowest bits in its high half, so a pair costs one shift, mask and add where the
// 32-bit sums take nine steps to put together.
template <int Format>
void reduceIndexed2xPairsTemplate(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                                  const uint64 *even, const uint64 *odd) {
	typedef ColorMasks<Format> M;
	const uint32 low = doubleMask(M::kQuarterLow);
	const uint64 *e = even, *o = odd;
	auto pair = [low](uint64 s) { return (uint32)s + ((uint32)(s >> 34) & low); };
	for (int y = 0; y < dstHeight; ++y) {
		const byte *p = src + (uint32)y * 2 * srcPitch;
		const byte *q = p + srcPitch;
		uint8 *d = dst + (uint32)y * dstPitch;
		int x = 0;
		// Eight output pixels a step. A quarter of the indices are taken out of words and
		// the rest read byte by byte: the byte reads and the table reads share the load
		// slots, which the words' shifts leave to them.
		for (; x + 8 <= dstWidth; x += 8, p += 16, q += 16, d += 16) {
			const uint32 a = loadLE32(p), b = loadLE32(q + 4), c = loadLE32(p + 8), f = loadLE32(q + 12);
			store32(d, pair(e[a & 0xFF] + e[(a >> 8) & 0xFF] + e[q[0]] + e[q[1]] + o[(a >> 16) & 0xFF] + o[a >> 24] + o[q[2]] +
			                o[q[3]]));
			store32(d + 4, pair(e[p[4]] + e[p[5]] + e[b & 0xFF] + e[(b >> 8) & 0xFF] + o[p[6]] + o[p[7]] + o[(b >> 16) & 0xFF] +
			                    o[b >> 24]));
			store32(d + 8, pair(e[c & 0xFF] + e[(c >> 8) & 0xFF] + e[q[8]] + e[q[9]] + o[(c >> 16) & 0xFF] + o[c >> 24] +
			                    o[q[10]] + o[q[11]]));
			store32(d + 12, pair(e[p[12]] + e[p[13]] + e[f & 0xFF] + e[(f >> 8) & 0xFF] + o[p[14]] + o[p[15]] +
			                     o[(f >> 16) & 0xFF] + o[f >> 24]));
		}
		for (; x + 2 <= dstWidth; x += 2, p += 4, q += 4, d += 4)
			store32(d, pair(e[p[0]] + e[p[1]] + e[q[0]] + e[q[1]] + o[p[2]] + o[p[3]] + o[q[2]] + o[q[3]]));
		if (x < dstWidth)
			store16(d, (uint16)pair(e[p[0]] + e[p[1]] + e[q[0]] + e[q[1]]));
	}
}

} // End of anonymous namespace

int displayReduction(int width, int height, int displayWidth, int displayHeight) {
	assert(displayWidth > 0 && displayHeight > 0);
	int n = 1;
	while (width > displayWidth * n || height > displayHeight * n)
		++n;
	return n;
}

void reduceBlocks(int factor, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight) {
	assert(factor >= 1);
	const bool is565 = gPixelFormat == 565;
	if (factor == 1) {
		for (int y = 0; y < dstHeight; ++y)
			memcpy(dst + (uint32)y * dstPitch, src + (uint32)y * srcPitch, (size_t)dstWidth * 2);
	} else if (factor == 2) {
		(is565 ? reduceBy2Blocks<565> : reduceBy2Blocks<555>)(src, srcPitch, dst, dstPitch, dstWidth, dstHeight);
	} else if (is565) {
		reduceByNTemplate<565>(factor, src, srcPitch, dst, dstPitch, dstWidth, dstHeight);
	} else {
		reduceByNTemplate<555>(factor, src, srcPitch, dst, dstPitch, dstWidth, dstHeight);
	}
}

uint32 quarterLutEntry(uint16 pixel) {
	if (gPixelFormat == 565)
		return (((pixel & ColorMasks<565>::kQuarterHigh) >> 2) << 16) | (pixel & ColorMasks<565>::kQuarterLow);
	return (((pixel & ColorMasks<555>::kQuarterHigh) >> 2) << 16) | (pixel & ColorMasks<555>::kQuarterLow);
}

QuarterTable::QuarterTable() {
	memset(_packed, 0, sizeof(_packed));
	memset(_even, 0, sizeof(_even));
	memset(_odd, 0, sizeof(_odd));
}

void QuarterTable::set(int index, uint16 pixel) {
	const uint32 entry = quarterLutEntry(pixel);
	_packed[index] = entry;
	// The quarters in bits 0-15 and the lowest bits in 32-47 for the first pixel of a pair,
	// 16 bits up for the second: no sum of four carries out of its field.
	_even[index] = (entry >> 16) | (uint64)(entry & 0xFFFF) << 32;
	_odd[index] = _even[index] << 16;
}

void reduceIndexed2xPlain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                          const QuarterTable &table) {
	(gPixelFormat == 565 ? reduceIndexed2xTemplate<565> : reduceIndexed2xTemplate<555>)(src, srcPitch, dst, dstPitch, dstWidth,
	                                                                                   dstHeight, table.packed());
}

void reduceIndexed2xPairs(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                          const QuarterTable &table) {
	(gPixelFormat == 565 ? reduceIndexed2xPairsTemplate<565> : reduceIndexed2xPairsTemplate<555>)(
	    src, srcPitch, dst, dstPitch, dstWidth, dstHeight, table.even(), table.odd());
}

void reduceIndexed2x(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                     const QuarterTable &table) {
	// A 64-bit sum is two steps where words are 32 bits wide (the handheld): there the
	// 32-bit sums cost less.
	if (sizeof(void *) >= 8)
		reduceIndexed2xPairs(src, srcPitch, dst, dstPitch, dstWidth, dstHeight, table);
	else
		reduceIndexed2xPlain(src, srcPitch, dst, dstPitch, dstWidth, dstHeight, table);
}
