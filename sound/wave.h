// RIFF WAVE headers, and streams over WAV data (PCM or IMA ADPCM).
#ifndef SOUND_WAVE_H
#define SOUND_WAVE_H

#include "common/types.h"

class AudioStream;

namespace Common {
class SeekableReadStream;
}

// Parses a RIFF WAVE header from the stream's position. On success the stream stands
// at the first byte of the "data" chunk; size = its length in bytes (never more than
// the stream holds), rate = samples per second, flags = the kRaw... flags of the
// format. wavType (1 PCM, 17 IMA ADPCM) and blockAlign are stored where given, as soon
// as they are read. False with a warning for anything else; the stream is then left
// somewhere inside the header.
bool getWavInfo(Common::SeekableReadStream &stream, int &size, int &rate, byte &flags, uint16 *wavType = 0, int *blockAlign = 0);

// A new stream over the WAV file at the stream's position, or null. PCM data is copied
// into a buffer the stream owns; IMA ADPCM is decoded straight from the stream, which
// must then outlive the returned stream.
AudioStream *makeWAVStream(Common::SeekableReadStream &stream);

#endif
