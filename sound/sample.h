// Sample arithmetic shared by the decoders, the converters and the synthesisers.
#ifndef SOUND_SAMPLE_H
#define SOUND_SAMPLE_H

#include "common/types.h"
#include "common/util.h"

namespace Audio {

// v held to the range of a signed 16-bit sample, so a loud sum saturates instead of
// wrapping round to the other rail.
inline int16 clampSample(int64 v) {
	return (int16)CLIP<int64>(v, -32768, 32767);
}

} // End of namespace Audio

#endif
