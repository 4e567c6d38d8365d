// Audio streams whose samples arrive while they play: a producer appends PCM bytes, the
// mixer pulls them from a ring buffer on the audio thread.
#ifndef SCUMM_MUSIC_STREAM_H
#define SCUMM_MUSIC_STREAM_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/audiostream.h"

namespace Scumm {

class AppendableAudioStream : public AudioStream {
public:
	// len must be a whole number of frames; dropped whole when it does not fit.
	virtual void append(const byte *data, uint32 len) = 0;
	// No more appends: the stream ends once it has drained.
	virtual void finish() = 0;
};

template<bool stereo, bool is16Bit, bool isUnsigned, bool isLE>
class AppendableMemoryStream : public AppendableAudioStream {
public:
	AppendableMemoryStream(int rate, uint bufferSize);
	~AppendableMemoryStream() override;

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return stereo; }
	bool isDrained() const override { return _readPos == _writePos; }
	bool isFinished() const override { return _finalized && _readPos == _writePos; }
	int getRate() const override { return _sampleRate; }

	void append(const byte *data, uint32 len) override;
	void finish() override { _finalized = true; }

private:
	AppendableMemoryStream(const AppendableMemoryStream &);
	AppendableMemoryStream &operator=(const AppendableMemoryStream &);

	Common::Mutex _streamMutex;
	byte *_ringStart;
	byte *_ringEnd;
	byte *_readPos;
	byte *_writePos;
	bool _finalized;
	int _sampleRate;
};

// The stream the mixer's raw flags select (8 stereo, 2 16-bit, 1 unsigned, 4 little-endian)
// with a ring buffer of len bytes; owned by the caller.
AppendableAudioStream *makeAppendableAudioStream(int rate, byte flags, uint32 len);

} // End of namespace Scumm

#endif
