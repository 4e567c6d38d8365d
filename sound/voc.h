// Creative Voice (VOC) files: their PCM data collected into one buffer.
#ifndef SOUND_VOC_H
#define SOUND_VOC_H

#include "common/types.h"

class AudioStream;

namespace Common {
class ReadStream;
}

// Hz for a VOC time constant: 0xA5/0xA6 give 11025, 0xD2/0xD3 give 22050, else
// 1000000 / (256 - timeConstant).
int getSampleRateFromVOCRate(int timeConstant);

// Reads a VOC file from the stream's position and returns the unsigned 8-bit data of
// all its sound blocks in one buffer from malloc (the caller frees it with free), or
// null. size = total bytes, rate = the rate of the last sound block, loops = the count
// of a repeat block when there is one, beginLoop and endLoop = the size after the
// latest sound block. A damaged or truncated file keeps the data read before the damage.
byte *loadVOCFromStream(Common::ReadStream &stream, int &size, int &rate, int &loops, int &beginLoop, int &endLoop);
byte *loadVOCFromStream(Common::ReadStream &stream, int &size, int &rate);

// A new stream (unsigned 8-bit mono, owning its buffer) over the VOC file at the
// stream's position, or null when it holds no sound data.
AudioStream *makeVOCStream(Common::ReadStream &stream);

#endif
