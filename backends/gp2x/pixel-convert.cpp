// Palette indices to 16-bit pixels through a lookup table.
#include "backends/gp2x/pixel-convert.h"

#include "common/endian.h"

#include <cstring>

namespace Gp2x {

namespace {

inline void put16(uint8 *d, uint16 v) {
	memcpy(d, &v, 2);
}

} // End of anonymous namespace

void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, const uint16 *lut) {
	for (int y = 0; y < height; ++y) {
		const byte *s = src;
		uint8 *d = dst;
		int x = 0;
		// Sixteen pixels a step, half of their indices read byte by byte and half taken out
		// of two words: the byte reads use load slots, the words' shifts use arithmetic ones,
		// and mixing the two keeps both busy. Each pixel is named on its own: a loop or an
		// array here left GCC with variable shifts through the stack.
		for (; x + 16 <= width; x += 16) {
			const uint32 a = READ_LE_UINT32(s + 4), b = READ_LE_UINT32(s + 12);
			put16(d, lut[s[0]]);
			put16(d + 2, lut[s[1]]);
			put16(d + 4, lut[s[2]]);
			put16(d + 6, lut[s[3]]);
			put16(d + 8, lut[a & 0xFF]);
			put16(d + 10, lut[(a >> 8) & 0xFF]);
			put16(d + 12, lut[(a >> 16) & 0xFF]);
			put16(d + 14, lut[a >> 24]);
			put16(d + 16, lut[s[8]]);
			put16(d + 18, lut[s[9]]);
			put16(d + 20, lut[s[10]]);
			put16(d + 22, lut[s[11]]);
			put16(d + 24, lut[b & 0xFF]);
			put16(d + 26, lut[(b >> 8) & 0xFF]);
			put16(d + 28, lut[(b >> 16) & 0xFF]);
			put16(d + 30, lut[b >> 24]);
			s += 16;
			d += 32;
		}
		for (; x < width; ++x) {
			put16(d, lut[*s++]);
			d += 2;
		}
		src += srcPitch;
		dst += dstPitch;
	}
}

} // End of namespace Gp2x
