// The FM Towns music driver: a four-operator FM synthesizer in the manner of the YM2612.
#ifndef SOUND_SOFTSYNTH_YM2612_H
#define SOUND_SOFTSYNTH_YM2612_H

#include "sound/mididrv.h"

// Lookup tables of one driver, built with floating point when it is made.
struct YM2612Tables {
	int32 sine[2048];          // sin(2 pi i / 2048) x 65535
	int32 power[1025];         // 2^((i - 512) / 512) x 65536
	int32 noteFrequency[120];  // Hz x 256 of MIDI notes 0-119
	int32 keyScale[8192];
	int32 attackCurve[1024];

	YM2612Tables();
};

class Voice_YM2612;

// One FM operator. Levels are attenuations: 2^18 halves the amplitude (6 dB);
// 0x3F8000 and above is silent.
class Operator_YM2612 {
public:
	enum State { kStateReady = 0, kStateAttacking, kStateDecaying, kStateSustaining, kStateReleasing };
	enum { kSilentLevel = 0x3F8000 };

	Operator_YM2612(Voice_YM2612 *owner);

	// One operator's slot (0-3) of an instrument record.
	void setInstrument(const byte *instrument, int slot);
	void feedbackLevel(int level) { _feedbackLevel = level; }
	void velocity(int velocity);
	void keyOn();
	void keyOff();
	// Recomputes the phase step and the envelope rates for a frequency of Hz x 2^18.
	void frequency(int freq);
	// Adds n samples into out, phase-modulated by in (in may equal out).
	void render(const int32 *in, int32 *out, int n);

	State state() const { return _state; }
	int32 level() const { return _currentLevel; }

private:
	Voice_YM2612 *_owner;
	State _state;
	int32 _currentLevel;   // relative to _totalLevel
	int32 _phaseStep;
	uint32 _phase;         // 18 bits: one waveform cycle
	int32 _lastOutput;
	int32 _feedbackLevel;
	int32 _detune;         // stored only
	int32 _multiple;
	int32 _totalLevel;
	int32 _keyScale;
	int32 _velocity;
	int32 _instrumentTotalLevel;
	int32 _instrumentAttackRate;
	int32 _instrumentDecayRate;
	int32 _instrumentSustainLevel;
	int32 _instrumentSustainRate;
	int32 _instrumentReleaseRate;
	int32 _tickCount;
	int32 _attackStep;
	int32 _decayStep;
	int32 _sustainTarget;
	int32 _sustainStep;
	int32 _releaseStep;
};

// Four operators playing one note.
class Voice_YM2612 {
public:
	Voice_YM2612(const YM2612Tables *tables, uint16 rate);
	~Voice_YM2612();

	Voice_YM2612 *next;

	void setInstrument(const byte *instrument);
	void noteOn(int note, int velocity);
	// True (and the operators released) when note is this voice's note.
	bool noteOff(int note);
	void pitchBend(int bend);
	void volume(int value);
	// Adds n samples into out.
	void render(int32 *out, int n);

	const YM2612Tables *tables() const { return _tables; }
	uint16 rate() const { return _rate; }
	int note() const { return _note; }
	int velocity() const { return _velocity; }
	const Operator_YM2612 &op(int i) const { return *_opr[i]; }

private:
	void applyVelocity();
	void recalculateFrequency();

	const YM2612Tables *_tables;
	uint16 _rate;
	Operator_YM2612 *_opr[4];
	int _velocity;
	int _control7;   // the channel volume controller
	int _note;
	int _bend;
	int _frequency;  // Hz x 2^18
	int _algorithm;
	int32 *_buffer;  // two scratch arrays of _bufferLength samples
	int _bufferLength;
};

class MidiChannel_YM2612 : public MidiChannel {
public:
	MidiChannel_YM2612(const YM2612Tables *tables, uint16 rate);
	~MidiChannel_YM2612() override;

	MidiDriver *device() override { return nullptr; }
	byte getNumber() override { return 0; }
	void release() override {}
	void send(uint32) override {}

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte) override {}
	void pitchBend(int16 value) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte) override {}
	// Type 'EUP ' adds one voice set from the 33-byte instrument record.
	void sendCustomInstrument(uint32 type, const byte *instr) override;

	// Adds n samples of every voice into out.
	void render(int32 *out, int n);

	const Voice_YM2612 *voices() const { return _voices; }
	const Voice_YM2612 *nextVoice() const { return _nextVoice; }

private:
	void deleteVoices();

	const YM2612Tables *_tables;
	uint16 _rate;
	Voice_YM2612 *_voices;      // newest first
	Voice_YM2612 *_nextVoice;   // takes the next note; null = the first voice
};

class MidiDriver_YM2612 : public MidiDriver_Emulated {
public:
	enum { kInstrumentSize = 33 };

	explicit MidiDriver_YM2612(Audio::Mixer *mixer);
	// Closes the driver when still open, then deletes the channels.
	~MidiDriver_YM2612() override;

	int open() override;
	void close() override;
	void send(uint32 b) override;
	uint32 property(int, uint32) override { return 0; }
	void setPitchBendRange(byte, uint) override {}
	// 0x7C, channel 0-15, then an instrument record: loads it into the channel.
	void sendSysEx(const byte *msg, uint16 length) override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	bool isStereo() const override { return true; }

	const MidiChannel_YM2612 *channel(int i) const { return _channel[i]; }

protected:
	void generateSamples(int16 *buffer, int frames) override;

private:
	void sendToChannel(byte channel, uint32 b);

	YM2612Tables _tables;
	MidiChannel_YM2612 *_channel[16];
	int _outputGain;     // 256 = unity
	int32 *_mixBuffer;
	int _mixBufferLength;
};

#endif
