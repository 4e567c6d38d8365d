// The row packer of the Humongous saved screen rectangles: runs and literals of 1 to 128 bytes.
#ifndef SCUMM_HE_SCREEN_PACK_H
#define SCUMM_HE_SCREEN_PACK_H

#include "common/types.h"

namespace Scumm {

// One row of len bytes packed into dst (null: only counted); the byte count. simd false takes
// the word-at-a-time path that every build has (the handheld's), true the SSE2 one where the
// build has SSE2 (elsewhere the same as false). Both give the same bytes.
int heScreenPackRow(byte *dst, const byte *src, int len, bool simd);

} // End of namespace Scumm

#endif
