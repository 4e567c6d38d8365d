// The MT-32 music driver: the MT-32 emulator played as a mixer channel at 32000 Hz.
#ifndef SOUND_SOFTSYNTH_MT32_H
#define SOUND_SOFTSYNTH_MT32_H

#include "common/mutex.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"
#include "sound/mpu401.h"

#include <cstdarg>

namespace MT32Emu {
class File;
class Synthesizer;
}

// A channel of the MT-32 driver; the emulator has no effect or chorus send.
class MidiChannel_MT32 : public MidiChannel_MPU401 {
public:
	void effectLevel(byte) override {}
	void chorusLevel(byte) override {}
};

class MidiDriver_MT32 : public MidiDriver_Emulated {
public:
	explicit MidiDriver_MT32(Audio::Mixer *mixer);
	~MidiDriver_MT32() override;

	bool isStereo() const override { return true; }
	int getRate() const override { return _outputRate; }

	// 4 when already open; 3 when the emulator fails to open (the driver stays marked
	// open); 0 when it plays. Draws its progress on the game screen meanwhile.
	int open() override;
	void close() override;
	void send(uint32 b) override;
	// Writes the bender range into the channel's patch temporary area by SysEx.
	void setPitchBendRange(byte channel, uint range) override;
	// With or without the framing bytes.
	void sendSysEx(const byte *msg, uint16 length) override;
	// kPropChannelMask sets the allocation mask and returns 1; else 0.
	uint32 property(int prop, uint32 param) override;
	// Channels 0-15 in order, never 9, none whose mask bit is clear.
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return &_midiChannels[9]; }

	// The emulator while the driver is open, else none.
	MT32Emu::Synthesizer *synthesizer() { return _synth; }

protected:
	void generateSamples(int16 *buffer, int length) override;

private:
	static int onReport(void *userData, int type, const void *data);
	static void onDebug(void *userData, const char *fmt, va_list list);
	static MT32Emu::File *onOpenFile(void *userData, const char *filename, int mode);

	void drawMessage(int offset, const char *text);
	void drawProgress(float fraction);
	// True when a quit event was among the pending events.
	bool drainEvents();

	Audio::SoundHandle _handle;
	MidiChannel_MT32 _midiChannels[16];
	uint16 _channelMask;
	MT32Emu::Synthesizer *_synth;
	int _outputRate;
	bool _initialising;
};

#endif
