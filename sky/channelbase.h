// One channel of a music piece: a byte-code program that the sequencer advances by music ticks.
#ifndef SKY_CHANNELBASE_H
#define SKY_CHANNELBASE_H

#include "common/types.h"

namespace Sky {

// Where a channel reads its byte code: the section's music file, bounds-checked. A read
// past the end gives 0 and marks the reader failed, so the channel can stop there.
class MusicData {
public:
	MusicData(byte *data, uint32 size)
	    : _data(data), _size(size) {}
	uint32 size() const { return _size; }
	bool holds(uint32 pos, uint32 count = 1) const { return pos <= _size && count <= _size - pos; }
	byte u8(uint32 pos) const { return pos < _size ? _data[pos] : 0; }
	uint16 u16le(uint32 pos) const { return holds(pos, 2) ? (uint16)(_data[pos] | (_data[pos + 1] << 8)) : 0; }
	void write8(uint32 pos, byte value) {
		if (pos < _size)
			_data[pos] = value;
	}

private:
	byte *_data;
	uint32 _size;
};

class ChannelBase {
public:
	virtual ~ChannelBase() {}
	virtual void noteOff() = 0;
	// Runs the events that fall due within ticks; the last new tempo factor met, or 0.
	uint8 advance(uint16 ticks);
	// Music volume 0-127.
	virtual void applyVolume(uint16 volume) = 0;
	bool isRunning() const { return _running != 0; }

protected:
	// name goes into the warnings about broken byte code.
	ChannelBase(const char *name, const MusicData &data, uint16 startOfData);
	// Next byte of the byte code; past the end of the file it stops the channel.
	byte nextByte();
	int32 readDeltaTime();
	virtual void runEvent(byte event, uint8 &tempo) = 0;

	const char *_name;
	MusicData _data;
	uint16 _position;
	int32 _nextEventTime;
	uint16 _loopStart;
	uint8 _running;
	bool _overrun;
};

} // End of namespace Sky

#endif
