// One channel of a music piece: the byte-code reader and the sequencing loop every output
// device shares.
#include "sky/channelbase.h"

#include "common/debug.h"

namespace Sky {

namespace {

// Events one advance may run; byte code that loops without a delay would otherwise hang
// the player.
const uint32 kMaxEventsPerAdvance = 10000;

} // End of anonymous namespace

ChannelBase::ChannelBase(const char *name, const MusicData &data, uint16 startOfData)
    : _name(name), _data(data), _position(startOfData), _nextEventTime(0), _loopStart(startOfData), _running(1),
      _overrun(false) {
	_nextEventTime = readDeltaTime();
}

byte ChannelBase::nextByte() {
	if (!_data.holds(_position)) {
		if (!_overrun)
			warning("%s: music data ends inside a channel at %d", _name, _position);
		_overrun = true;
		_running = 0;
		return 0;
	}
	return _data.u8(_position++);
}

int32 ChannelBase::readDeltaTime() {
	int32 time = 0;
	for (int i = 0; i < 4; i++) {
		const byte b = nextByte();
		time = (time << 7) | (b & 0x7F);
		if (!(b & 0x80))
			return time;
	}
	return -1;
}

uint8 ChannelBase::advance(uint16 ticks) {
	if (!_running)
		return 0;
	_nextEventTime -= ticks;
	if (_nextEventTime >= 0)
		return 0;
	uint8 tempo = 0;
	uint32 events = 0;
	while (_nextEventTime < 0 && _running) {
		if (++events > kMaxEventsPerAdvance) {
			warning("%s: channel at %d runs without end", _name, _position);
			noteOff();
			_running = 0;
			break;
		}
		runEvent(nextByte(), tempo);
		if (_overrun) {
			noteOff();
			break;
		}
		if (_running)
			_nextEventTime += readDeltaTime();
	}
	return tempo;
}

} // End of namespace Sky
