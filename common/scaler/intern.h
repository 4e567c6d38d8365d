// Per-format channel masks and carry-free pixel averages shared by the scaler code.
#ifndef COMMON_SCALER_INTERN_H
#define COMMON_SCALER_INTERN_H

#include "common/endian.h"
#include "common/types.h"

#include <cstring>

template <int Format>
struct ColorMasks;

template <>
struct ColorMasks<565> {
	static const uint32 kHalf = 0x7BEF;        // (p >> 1) with the bits that crossed a channel cleared
	static const uint32 kLowBits = 0x0821;     // lowest bit of each channel
	static const uint32 kQuarterHigh = 0xE79C; // all but the two lowest bits of each channel
	static const uint32 kQuarterLow = 0x1863;  // the two lowest bits of each channel
	static const uint32 kRedMask = 0xF800, kGreenMask = 0x07E0, kBlueMask = 0x001F;
};

template <>
struct ColorMasks<555> {
	static const uint32 kHalf = 0x3DEF;
	static const uint32 kLowBits = 0x0421;
	static const uint32 kQuarterHigh = 0x739C;
	static const uint32 kQuarterLow = 0x0C63;
	static const uint32 kRedMask = 0x7C00, kGreenMask = 0x03E0, kBlueMask = 0x001F;
};

// Two pixels in one 32-bit word get the masks doubled.
inline uint32 doubleMask(uint32 m) {
	return m | (m << 16);
}

// (a + b) / 2 per channel.
template <int Format>
inline uint32 interpolate2(uint32 a, uint32 b) {
	typedef ColorMasks<Format> M;
	return ((a >> 1) & M::kHalf) + ((b >> 1) & M::kHalf) + (a & b & M::kLowBits);
}

// (a + b + c + d) / 4 per channel.
template <int Format>
inline uint32 interpolate4(uint32 a, uint32 b, uint32 c, uint32 d) {
	typedef ColorMasks<Format> M;
	uint32 high = ((a & M::kQuarterHigh) >> 2) + ((b & M::kQuarterHigh) >> 2) + ((c & M::kQuarterHigh) >> 2) + ((d & M::kQuarterHigh) >> 2);
	uint32 low = (((a & M::kQuarterLow) + (b & M::kQuarterLow) + (c & M::kQuarterLow) + (d & M::kQuarterLow)) >> 2) & M::kQuarterLow;
	return high + low;
}

// Each of the dstWidth x dstHeight output pixels the average of a 2x2 source block.
template <int Format>
void reduceBy2Blocks(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight) {
	for (int y = 0; y < dstHeight; ++y) {
		const uint8 *r0 = src + (uint32)y * 2 * srcPitch;
		const uint8 *r1 = r0 + srcPitch;
		uint8 *d = dst + (uint32)y * dstPitch;
		for (int x = 0; x < dstWidth; ++x) {
			const uint32 a = load16(r0 + x * 4), b = load16(r0 + x * 4 + 2);
			const uint32 c = load16(r1 + x * 4), e = load16(r1 + x * 4 + 2);
			store16(d + x * 2, (uint16)interpolate4<Format>(a, b, c, e));
		}
	}
}

#endif
