// SMUSH codec 1: run-length rows, colour 0 transparent.
#include "scumm/smush/codec1.h"

#include "common/bytereader.h"

namespace Scumm {

// Draws each row from its own run-length line, led by a 16-bit little-endian byte count, and clips
// runs at width; pixels of value 0 leave dst as it was.
void smushDecodeCodec1(byte *dst, const byte *src, int left, int top, int width, int height, int pitch,
                       uint32 srcSize) {
	Common::ByteReader r(src, srcSize);
	for (int y = 0; y < height && !r.failed(); y++) {
		const uint16 lineSize = r.u16le();
		Common::ByteReader line = r.take(lineSize);
		byte *out = dst + (top + y) * pitch + left;
		int x = 0;
		while (x < width && !line.atEnd() && !line.failed()) {
			const byte code = line.u8();
			// Code 0x07 gives length 4 with the low bit set, so one value byte fills four pixels;
			// 0x06 copies four separate bytes.
			const int len = (code >> 1) + 1;
			if (code & 1) {
				const byte value = line.u8();
				for (int i = 0; i < len && x < width; i++, x++)
					if (value)
						out[x] = value;
			} else {
				for (int i = 0; i < len && x < width && !line.atEnd(); i++, x++) {
					const byte value = line.u8();
					if (value)
						out[x] = value;
				}
			}
		}
	}
}

} // End of namespace Scumm
