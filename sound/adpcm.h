// 4-bit ADPCM streams: OKI (Dialogic) and Microsoft IMA ADPCM.
#ifndef SOUND_ADPCM_H
#define SOUND_ADPCM_H

#include "common/types.h"
#include "sound/audiostream.h"

namespace Common {
class SeekableReadStream;
}

// The 89 step sizes of IMA ADPCM, 7 to 32767.
extern const int16 kImaStepSize[89];

enum ADPCMType {
	kOkiAdpcm = 0,
	kMsImaAdpcm = 1
};

// Decodes ADPCM bytes from a seekable stream (not owned) as samples are pulled.
//
// OKI data is one continuous run of codes, high nibble first, and plays as mono.
// IMA data comes in blocks of blockAlign bytes: one 4-byte header per channel (the
// predictor and the step index) and then codes, low nibble first; in two-channel
// blocks the codes alternate in runs of 4 bytes per channel and the values come out
// interleaved left, right. Each block yields 2 values per code byte (the header's
// predictor is the starting point, not a value of its own).
class ADPCMInputStream : public AudioStream {
public:
	// size: bytes of ADPCM data from the stream's current position (a size past the
	// stream's end stops at its end). channels and blockAlign are used by IMA data
	// (1 or 2 channels; blockAlign 0 is fatal for IMA); rate is what getRate reports.
	ADPCMInputStream(Common::SeekableReadStream *stream, uint32 size, ADPCMType type, int channels = 2, uint32 blockAlign = 0, int rate = 22050);
	~ADPCMInputStream();

	int readBuffer(int16 *buffer, int numSamples);
	// True for two-channel IMA data only.
	bool isStereo() const;
	bool isDrained() const;
	int getRate() const { return _rate; }

private:
	enum { kMaxPending = 16 };

	int readBufferOKI(int16 *buffer, int numSamples);
	int readBufferMSIMA1(int16 *buffer, int numSamples);
	int readBufferMSIMA2(int16 *buffer, int numSamples);

	int16 decodeOKI(byte code);
	int16 decodeMSIMA(byte code, int channel);
	// Reads the next block's headers; false at the end of the data.
	bool startBlock();
	// Reads n bytes, never past _endPos; false (and the stream ends) when they are missing.
	bool readBytes(byte *dst, uint32 n);
	// Hands out values decoded by an earlier call that did not fit its buffer.
	int takePending(int16 *buffer, int count, int numSamples);

	Common::SeekableReadStream *_stream;
	uint32 _endPos;
	int _channels;
	ADPCMType _type;
	uint32 _blockAlign;
	int _rate;

	// Decoder state, per channel for IMA data.
	int _last[2];
	int _stepIndex[2];

	uint32 _blockLeft;   // code bytes left in the current IMA block
	bool _ended;         // the data ran out or was cut short
	int16 _pending[kMaxPending];
	int _pendingPos;
	int _pendingCount;
};

#endif
