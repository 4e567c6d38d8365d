// Pictures larger than the display shown whole: block averages of 16-bit pixels.
#include "common/scaler/scaler.h"

#include "common/scaler/intern.h"

#include <cassert>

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

void reduceIndexed2x(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                     const uint32 *quarterLut) {
	(gPixelFormat == 565 ? reduceIndexed2xTemplate<565> : reduceIndexed2xTemplate<555>)(src, srcPitch, dst, dstPitch, dstWidth,
	                                                                                   dstHeight, quarterLut);
}
