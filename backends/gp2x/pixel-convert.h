// Palette indices to 16-bit pixels, the conversion at the heart of each screen update.
#ifndef BACKENDS_GP2X_PIXEL_CONVERT_H
#define BACKENDS_GP2X_PIXEL_CONVERT_H

#include "common/types.h"

namespace Gp2x {

// Converts width x height indices at src to 16-bit pixels at dst through lut (256
// entries). Pitches in bytes; dst need only be 2-byte aligned.
void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, const uint16 *lut);

} // End of namespace Gp2x

#endif
