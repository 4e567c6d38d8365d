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
		// Eight indices read as two words (two loads instead of eight), each pixel named
		// on its own: a loop or an array here left GCC with variable shifts through the stack.
		for (; x + 8 <= width; x += 8) {
			const uint32 a = READ_LE_UINT32(s), b = READ_LE_UINT32(s + 4);
			put16(d, lut[a & 0xFF]);
			put16(d + 2, lut[(a >> 8) & 0xFF]);
			put16(d + 4, lut[(a >> 16) & 0xFF]);
			put16(d + 6, lut[a >> 24]);
			put16(d + 8, lut[b & 0xFF]);
			put16(d + 10, lut[(b >> 8) & 0xFF]);
			put16(d + 12, lut[(b >> 16) & 0xFF]);
			put16(d + 14, lut[b >> 24]);
			s += 8;
			d += 16;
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
