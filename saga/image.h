// The background image format of scenes, masks, panels and other full pictures.
#ifndef SAGA_IMAGE_H
#define SAGA_IMAGE_H

#include "common/types.h"

#include <cstddef>

namespace Saga {

enum {
	kImageHeaderSize = 8,
	kImagePaletteSize = 768,
	kImageDataOffset = kImageHeaderSize + kImagePaletteSize, // 776
	// The largest picture decoded: well above the 640x480 screens, far below memory.
	kImageMaxPixels = 2048 * 2048
};

// Decodes a picture resource (16-bit header words big-endian when bigEndian) into a
// new block of width x height bytes (free it with free()); flip turns it upside down.
// 0, or -1 on a coding error, a zero or oversized size. A resource of 776 bytes or
// less ends the program.
int decodeImage(const byte *image, size_t imageSize, bool bigEndian, bool flip, byte *&outBuffer,
                size_t &outBufferLength, int &width, int &height);
// The 768-byte palette of a picture resource; null when it is too short for one.
const byte *imagePaletteOf(const byte *image, size_t imageSize);
// 0, or -1 when the stream would pass either end or holds an invalid mark.
int unpackImageRLE(const byte *in, size_t inLength, byte *out, size_t outLength);
// Rows of four interleaved rows into plain rows; -1 for no rows.
int unbankBGImage(byte *dst, const byte *src, int columns, int scanlines);
int flipImageRows(byte *image, int columns, int scanlines);

} // End of namespace Saga

#endif
