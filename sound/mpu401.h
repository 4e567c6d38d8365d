// Base of the drivers that pass MIDI bytes to an outside synthesizer: channels, allocation and the timer.
#ifndef SOUND_MPU401_H
#define SOUND_MPU401_H

#include "sound/mididrv.h"

// One channel of an MPU-401 style driver; its messages go through the owner's send().
class MidiChannel_MPU401 : public MidiChannel {
public:
	MidiChannel_MPU401() : _owner(nullptr), _allocated(false), _channel(0) {}

	void init(MidiDriver *owner, byte channel);
	// False when already allocated; else marks the channel allocated.
	bool allocate();

	MidiDriver *device() override { return _owner; }
	byte getNumber() override { return _channel; }
	void release() override { _allocated = false; }

	void send(uint32 b) override;

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;

	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;

	void sendCustomInstrument(uint32 type, const byte *instr) override;

private:
	MidiDriver *_owner;
	bool _allocated;
	byte _channel;
};

class MidiDriver_MPU401 : public MidiDriver {
public:
	MidiDriver_MPU401();
	// Does not close the driver.
	~MidiDriver_MPU401() override {}

	// Removes the timer and sends all-notes-off on the 16 channels.
	void close() override;
	// kPropChannelMask sets the allocation mask and returns 1; other properties return 0.
	uint32 property(int prop, uint32 param) override;
	// A second procedure while one is installed is ignored; null uninstalls. The
	// procedure runs on the timer thread every 10 ms.
	void setTimerCallback(void *timerParam, void (*timerProc)(void *)) override;
	uint32 getBaseTempo() override { return 10000; }
	// Channels 0..15 in order, never 9 (percussion) and none whose mask bit is clear.
	MidiChannel *allocateChannel() override;
	// Channel 9, whatever its state.
	MidiChannel *getPercussionChannel() override { return &_midiChannels[9]; }

private:
	MidiChannel_MPU401 _midiChannels[16];
	void (*_timerProc)(void *);
	uint16 _channelMask;
};

#endif
