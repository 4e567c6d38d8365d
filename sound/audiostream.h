// The stream interface every sound reaches the mixer through, and raw PCM streams.
#ifndef SOUND_AUDIOSTREAM_H
#define SOUND_AUDIOSTREAM_H

#include "common/types.h"

namespace Common {
class File;
}

// Raw sample flags, shared by makeRawMemoryStream, Mixer::playRaw and the VOC/WAV loaders.
enum {
	kRawUnsigned = 0x01,      // silence is 0x80 / 0x8000; without it two's complement
	kRaw16Bits = 0x02,        // 16-bit samples; without it 8-bit
	kRawLittleEndian = 0x04,  // 16-bit samples are little-endian; ignored for 8-bit data
	kRawStereo = 0x08,        // interleaved stereo, left first
	kRawReverseStereo = 0x10, // left and right swapped when mixed (mixer only)
	kRawAutoFree = 0x20,      // the stream frees the buffer with free() when deleted
	kRawLoop = 0x40           // the sound loops (Mixer::playRaw only)
};

// A source of signed 16-bit samples. Counts are individual values, not frames: a
// stereo stream delivers left and right as two values and is asked for even counts.
class AudioStream {
public:
	virtual ~AudioStream() {}

	// Writes up to numSamples values; fewer than asked means the data ran out for now.
	virtual int readBuffer(int16 *buffer, int numSamples) = 0;
	// True when the values are interleaved left, right.
	virtual bool isStereo() const = 0;
	// No more samples can be read at present.
	virtual bool isDrained() const = 0;
	// The stream has ended for good and its channel may be deleted.
	virtual bool isFinished() const { return isDrained(); }
	// Sample rate in Hz.
	virtual int getRate() const = 0;

	// Opens "<filename>.ogg", then "<filename>.mp3" through the file search path and
	// returns a new stream for the first that decodes; null when none does.
	// filename is a base name without extension, at most 1017 characters.
	static AudioStream *openStreamFile(const char *filename);
};

// A new stream over a PCM buffer in memory (owned by the caller). flags picks the
// format from kRawStereo, kRaw16Bits, kRawUnsigned and kRawLittleEndian; with
// kRawAutoFree the stream owns data, which must come from malloc/realloc. A loopLen
// of 0 plays once; otherwise the whole buffer plays once and then the loop region
// [loopOffset, loopOffset + loopLen) repeats without end. Lengths are in bytes;
// parts of a frame at the end of the buffer or of the loop are not played.
AudioStream *makeRawMemoryStream(int rate, byte flags, const byte *data, uint32 len, uint32 loopOffset, uint32 loopLen);

#endif
