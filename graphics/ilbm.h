// Decoder of chunky IFF pictures ("FORM" files of type "PBM ") into 8-bit surfaces.
#ifndef GRAPHICS_ILBM_H
#define GRAPHICS_ILBM_H

#include "common/types.h"

namespace Common {
class ReadStream;
}

namespace Graphics {

struct Surface;

// Reads a "PBM " form (one byte per pixel, big-endian IFF) and returns when its chunks
// exactly fill the form. surface is created at the header's width x height, 1 byte per
// pixel, and gets the body's pixels row after row; pixels the body does not reach stay
// 0 and body data beyond them is dropped. palette is set to null, then to a malloc'ed
// block of 3 x 2^planes bytes (R, G, B per colour) at the header; the caller frees it
// with free() and the surface with surface.free(). Bit-plane files, unknown chunks,
// chunks that pass their size or the form's, and input that ends early are fatal
// errors.
void decodeILBM(Common::ReadStream &input, Surface &surface, byte *&palette);

// The four characters of an IFF tag, most significant byte first. The text lives in
// one static buffer that the next call overwrites.
const char *tag2str(uint32 tag);

} // End of namespace Graphics

#endif
