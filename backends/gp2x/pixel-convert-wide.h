// The wide paths of the conversion, the stretch and the dirty-block checksums, built only
// where the build found the compiler and the processor able to run them
// (PELLMAR_WIDE_CONVERT_AVX512VBMI).
#ifndef BACKENDS_GP2X_PIXEL_CONVERT_WIDE_H
#define BACKENDS_GP2X_PIXEL_CONVERT_WIDE_H

#include "common/types.h"

namespace Gp2x {

#ifdef PELLMAR_WIDE_CONVERT_AVX512VBMI

// convert8To16 with 256-entry tables of the pixels' low and high bytes.
void convert8To16Wide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                      const byte *low, const byte *high);

// The aspect stretch of groups of five game rows of indices, each to six display rows
// from dst on, in pixel format 565 or 555: the same pixels as stretchRowsTo240Lines gives
// from the converted rows when their first is a multiple of five.
void stretchGroupsWide(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int groups,
                       const byte *low, const byte *high, int format);

// The dirty-block checksums of the 16 neighbouring 8x8 blocks at p (rows pitch apart).
void blockChecksums16Wide(const byte *p, int pitch, uint32 *out);

#endif

} // End of namespace Gp2x

#endif
