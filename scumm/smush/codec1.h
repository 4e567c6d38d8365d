// SMUSH codec 1 (also numbered 3): run-length rows, used by the videos' frame objects and
// the NUT fonts' glyphs.
#ifndef SCUMM_SMUSH_CODEC1_H
#define SCUMM_SMUSH_CODEC1_H

#include "common/types.h"

namespace Scumm {

// Decodes a codec-1 image of width x height at (left, top) of dst: per row a 16-bit
// little-endian byte count, then runs: a code with its low bit set repeats the next byte
// (code >> 1) + 1 times, a clear one copies (code >> 1) + 1 bytes; 0 values leave the pixel
// alone. Nothing is read past srcSize bytes of src, nothing written outside the rows given.
void smushDecodeCodec1(byte *dst, const byte *src, int left, int top, int width, int height, int pitch,
                       uint32 srcSize);

} // End of namespace Scumm

#endif
