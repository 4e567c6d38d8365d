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
	for (int y = 0; y < dstHeight; ++y) {
		const byte *r0 = src + (uint32)y * 2 * srcPitch;
		const byte *r1 = r0 + srcPitch;
		uint8 *d = dst + (uint32)y * dstPitch;
		int x = 0;
		// Two output pixels at a time: one 32-bit store.
		for (; x + 2 <= dstWidth; x += 2) {
			const byte *p = r0 + x * 2, *q = r1 + x * 2;
			const uint32 s0 = quarterLut[p[0]] + quarterLut[p[1]] + quarterLut[q[0]] + quarterLut[q[1]];
			const uint32 s1 = quarterLut[p[2]] + quarterLut[p[3]] + quarterLut[q[2]] + quarterLut[q[3]];
			const uint32 high = (s0 >> 16) | (s1 & 0xFFFF0000);
			const uint32 lows = (s0 & 0xFFFF) | (s1 << 16);
			store32(d + x * 2, high + ((lows >> 2) & low));
		}
		if (x < dstWidth) {
			const byte *p = r0 + x * 2, *q = r1 + x * 2;
			const uint32 s = quarterLut[p[0]] + quarterLut[p[1]] + quarterLut[q[0]] + quarterLut[q[1]];
			store16(d + x * 2, (uint16)((s >> 16) + (((s & 0xFFFF) >> 2) & M::kQuarterLow)));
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
