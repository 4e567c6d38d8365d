// Sample-rate converters: pull from a stream, convert to the output rate, mix in.
#ifndef SOUND_RATE_H
#define SOUND_RATE_H

#include "common/types.h"

class AudioStream;

namespace Audio {

typedef int16 st_sample_t;  // one signed 16-bit sample
typedef uint32 st_size_t;   // a count of output frames
typedef uint16 st_volume_t; // volume 0..256, 256 full scale

// Adds a stream's samples, converted to the output rate and scaled by a left and a
// right volume, with clipping into an interleaved stereo 16-bit buffer. The output
// buffer is never cleared: converters add to what is there.
class RateConverter {
public:
	virtual ~RateConverter() {}

	// Adds up to frames stereo frames (2 values each, left first) into buffer; returns 0.
	virtual int flow(AudioStream &input, st_sample_t *buffer, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) = 0;
	// Does nothing and returns 0.
	virtual int drain(st_sample_t *buffer, st_size_t frames, st_volume_t vol);
	// As flow, but adds into a full-width sum without clipping: each value gains exactly
	// what flow would add to a cleared buffer. Volumes must be 0..256 (so a scaled sample
	// fits 16 bits). A mixer of many sources sums them this way and limits the total once.
	virtual int flowWide(AudioStream &input, int32 *sum, st_size_t frames, st_volume_t volLeft, st_volume_t volRight) = 0;
};

// A new converter (owned by the caller): a copy converter for equal rates, else a
// linear-interpolating one. reverseStereo swaps left and right; ignored for mono.
// Rates must stay below 65536 Hz.
RateConverter *makeRateConverter(uint inRate, uint outRate, bool stereo, bool reverseStereo = false);

} // End of namespace Audio

#endif
