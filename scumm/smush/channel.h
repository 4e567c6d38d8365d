// The sound channels of a SMUSH video: each reassembles one track from the pieces spread
// over the frames (SAUD tracks from PSAD chunks, iMUS tracks from IACT chunks) and hands
// out plain samples once per frame.
#ifndef SCUMM_SMUSH_CHANNEL_H
#define SCUMM_SMUSH_CHANNEL_H

#include "common/types.h"

namespace Scumm {

class Chunk;

class SmushChannel {
public:
	explicit SmushChannel(int32 track) : _track(track) {}
	virtual ~SmushChannel() {}

	// Reads size bytes of the chunk into the track. Returns true.
	virtual bool appendData(Chunk &b, int32 size) = 0;
	// The first piece of a track.
	virtual bool setParameters(int32 frames, int32 a, int32 b, int32 c, int32 index) = 0;
	// A later piece of the track, with the same parameters.
	virtual bool checkParameters(int32 index, int32 frames, int32 a, int32 b, int32 c) = 0;
	// The track is over and every sample was handed out.
	virtual bool hasEnded() = 0;
	// Sample frames ready to hand out.
	virtual int32 pendingSampleCount() = 0;
	// Hands out count frames (all that are pending) as 16-bit or 8-bit data.
	virtual void getSoundData(int16 *out, int32 count) = 0;
	virtual void getSoundData(int8 *out, int32 count) = 0;
	virtual int32 sampleRate() = 0;
	// volume 0..255, pan -128..127.
	virtual bool getOutputFormat(int32 &rate, bool &stereo, bool &is16bit, int32 &volume, int32 &pan) = 0;
	int32 trackId() const { return _track; }

protected:
	int32 _track;
};

// The bytes of a track received and not yet parsed, or its samples ready to hand out.
class TrackBytes {
public:
	TrackBytes() : _data(nullptr), _size(0) {}
	~TrackBytes() { clear(); }
	byte *data() const { return _data; }
	int32 size() const { return _size; }
	bool empty() const { return _size == 0; }
	void clear();
	void append(const byte *data, int32 n);
	// Reads n bytes of the chunk onto the end.
	void appendFrom(Chunk &b, int32 n);
	void dropFront(int32 n);

private:
	TrackBytes(const TrackBytes &);
	TrackBytes &operator=(const TrackBytes &);
	byte *_data;
	int32 _size;
};

class SaudChannel : public SmushChannel {
public:
	SaudChannel(int32 track, int32 rate);

	bool appendData(Chunk &b, int32 size) override;
	// frames, flags, volume, pan; a first piece with an index other than 0 (a video
	// joined mid-track) makes every later byte a sample.
	bool setParameters(int32 frames, int32 flags, int32 volume, int32 pan, int32 index) override;
	bool checkParameters(int32 index, int32 frames, int32 flags, int32 volume, int32 pan) override;
	bool hasEnded() override;
	int32 pendingSampleCount() override { return _sbuffer.size(); }
	// Each 8-bit sample as a stereo pair of big-endian 16-bit samples.
	void getSoundData(int16 *out, int32 count) override;
	void getSoundData(int8 *out, int32 count) override;
	int32 sampleRate() override { return _frequency; }
	bool getOutputFormat(int32 &rate, bool &stereo, bool &is16bit, int32 &volume, int32 &pan) override;

private:
	void processBuffer();
	// Parses sub-chunks from the front of the track bytes; the bytes used.
	int32 handleSubTags();

	int32 _nbframes;
	int32 _dataSize; // -1 no header yet, -2 header seen; else SDAT bytes not handed out
	int32 _frequency;
	bool _inData;
	bool _markReached;
	int32 _flags;
	int32 _volume;
	int32 _pan;
	int32 _index;
	TrackBytes _tbuffer;
	TrackBytes _sbuffer;
	bool _keepSize; // pass-through
};

class ImuseChannel : public SmushChannel {
public:
	// The rate comes from the track's FRMT, not from here.
	ImuseChannel(int32 track, int32 rate);
	~ImuseChannel() override;

	bool appendData(Chunk &b, int32 size) override;
	// Only trackFlags counts: it gives the volume.
	bool setParameters(int32 frames, int32 size, int32 trackFlags, int32 value, int32 index) override;
	bool checkParameters(int32, int32, int32, int32, int32) override { return true; }
	bool hasEnded() override;
	int32 pendingSampleCount() override;
	void getSoundData(int16 *out, int32 count) override;
	void getSoundData(int8 *out, int32 count) override;
	int32 sampleRate() override { return _rate; }
	bool getOutputFormat(int32 &rate, bool &stereo, bool &is16bit, int32 &volume, int32 &pan) override;

private:
	void processBuffer();
	int32 handleSubTags();
	void handleMap(const byte *data, uint32 size);
	// Raw DATA bytes that form whole sample frames (three bytes hold two 12-bit samples).
	int32 frameBytes() const;
	// Moves n raw DATA bytes from the front of the track bytes to the samples.
	void takeSamples(int32 n);

	TrackBytes _tbuffer;
	TrackBytes _sbuffer;
	int32 _srbufferSize; // raw DATA bytes the samples stand for
	int32 _dataSize;     // -1 no header yet, -2 header seen; else DATA bytes not handed out
	bool _inData;
	bool _dataSeen;
	int32 _volume;
	int32 _pan;
	int32 _bitsize;
	int32 _rate;
	int32 _channels;
};

} // End of namespace Scumm

#endif
