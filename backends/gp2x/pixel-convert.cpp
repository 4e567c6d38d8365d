// Palette indices to 16-bit pixels through a lookup table.
#include "backends/gp2x/pixel-convert.h"

#include "common/endian.h"

#include <cstring>

namespace Gp2x {

void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, const uint16 *lut) {
	for (int y = 0; y < height; ++y) {
		const byte *s = src;
		uint8 *d = dst;
		int x = 0;
		// Eight indices read as two words: two loads for eight instead of eight.
		for (; x + 8 <= width; x += 8) {
			const uint32 in[2] = {READ_LE_UINT32(s), READ_LE_UINT32(s + 4)};
			uint16 out[8];
			for (int k = 0; k < 8; ++k)
				out[k] = lut[(in[k >> 2] >> (8 * (k & 3))) & 0xFF];
			memcpy(d, out, sizeof(out));
			s += 8;
			d += 16;
		}
		for (; x + 4 <= width; x += 4) {
			uint16 out[4] = {lut[s[0]], lut[s[1]], lut[s[2]], lut[s[3]]};
			memcpy(d, out, sizeof(out));
			s += 4;
			d += 8;
		}
		for (; x < width; ++x) {
			uint16 p = lut[*s++];
			memcpy(d, &p, 2);
			d += 2;
		}
		src += srcPitch;
		dst += dstPitch;
	}
}

} // End of namespace Gp2x
