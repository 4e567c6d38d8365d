// Palette indices to 16-bit pixels through a lookup table.
#include "backends/gp2x/pixel-convert.h"

#include "common/endian.h"

namespace Gp2x {

void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, const uint16 *lut) {
	for (int y = 0; y < height; ++y) {
		const byte *s = src;
		// Whole 16-bit stores: dst is at least 2-byte aligned.
		uint16 *d = (uint16 *)dst;
		int x = 0;
		// Eight indices read as two words (two loads instead of eight), each pixel named
		// on its own: a loop or an array here left GCC with variable shifts through the stack.
		for (; x + 8 <= width; x += 8) {
			const uint32 a = READ_LE_UINT32(s + x), b = READ_LE_UINT32(s + x + 4);
			d[x] = lut[a & 0xFF];
			d[x + 1] = lut[(a >> 8) & 0xFF];
			d[x + 2] = lut[(a >> 16) & 0xFF];
			d[x + 3] = lut[a >> 24];
			d[x + 4] = lut[b & 0xFF];
			d[x + 5] = lut[(b >> 8) & 0xFF];
			d[x + 6] = lut[(b >> 16) & 0xFF];
			d[x + 7] = lut[b >> 24];
		}
		for (; x < width; ++x)
			d[x] = lut[s[x]];
		src += srcPitch;
		dst += dstPitch;
	}
}

} // End of namespace Gp2x
