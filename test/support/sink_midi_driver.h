// A MIDI driver that takes every event and only counts them: for fuzz targets and benchmarks
// that drive a music player without a synthesizer. Its timer runs when tick() is called.
#ifndef TEST_SUPPORT_SINK_MIDI_DRIVER_H
#define TEST_SUPPORT_SINK_MIDI_DRIVER_H

#include "sound/mididrv.h"

#include <memory>
#include <vector>

namespace TestSupport {

// The first free one of the first `allocatable` melodic channels (9 is never given out).
template<class Channel>
MidiChannel *allocateMelodic(std::vector<std::unique_ptr<Channel>> &channels, int allocatable) {
	int given = 0;
	for (auto &c : channels) {
		if (c->getNumber() == 9)
			continue;
		if (given++ >= allocatable)
			break;
		if (!c->_allocated) {
			c->_allocated = true;
			return c.get();
		}
	}
	return nullptr;
}

class SinkMidiChannel : public MidiChannel {
public:
	SinkMidiChannel(MidiDriver *owner, byte number) : _owner(owner), _number(number) {}
	MidiDriver *device() override { return _owner; }
	byte getNumber() override { return _number; }
	void release() override { _allocated = false; }
	void send(uint32) override { ++_events; }
	void noteOff(byte) override { ++_events; }
	void noteOn(byte, byte) override { ++_events; }
	void programChange(byte) override { ++_events; }
	void pitchBend(int16) override { ++_events; }
	void controlChange(byte, byte) override { ++_events; }
	void pitchBendFactor(byte) override { ++_events; }
	// Reads the whole 30-byte AdLib block, as the AdLib driver does.
	void sendCustomInstrument(uint32, const byte *instr) override {
		for (int i = 0; i < 30; i++)
			_events += instr[i] & 1;
	}

	bool _allocated = false;
	uint64_t _events = 0;

private:
	MidiDriver *_owner;
	byte _number;
};

class SinkMidiDriver : public MidiDriver {
public:
	// channels: how many melodic channels can be allocated; channel 9 is the percussion one.
	explicit SinkMidiDriver(int channels = 15, uint32 baseTempo = 10000) : _allocatable(channels), _baseTempo(baseTempo) {
		for (int i = 0; i < 16; i++)
			_channels.emplace_back(new SinkMidiChannel(this, (byte)i));
	}
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override { ++_events; }
	void sendSysEx(const byte *msg, uint16 length) override {
		for (uint16 i = 0; i < length; i++)
			_events += msg[i] & 1;
	}
	// Reads the 48 bytes of an FM Towns instrument.
	void sendCustomInstrument(byte, uint32, const byte *instr) override {
		for (int i = 0; i < 48; i++)
			_events += instr[i] & 1;
	}
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		_param = param;
		_proc = proc;
	}
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override { return allocateMelodic(_channels, _allocatable); }
	MidiChannel *getPercussionChannel() override { return _channels[9].get(); }
	void tick() {
		if (_proc)
			_proc(_param);
	}

	// The events sent to the driver and to its channels.
	uint64_t allEvents() const {
		uint64_t n = _events;
		for (const auto &c : _channels)
			n += c->_events;
		return n;
	}

	uint64_t _events = 0;

private:
	std::vector<std::unique_ptr<SinkMidiChannel>> _channels;
	int _allocatable;
	uint32 _baseTempo;
	void *_param = nullptr;
	void (*_proc)(void *) = nullptr;
};

} // End of namespace TestSupport

#endif
