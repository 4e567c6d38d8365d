// The AdLib music driver: General MIDI on the emulated OPL2 chip, with voice stealing and effects.
#ifndef SOUND_SOFTSYNTH_ADLIB_H
#define SOUND_SOFTSYNTH_ADLIB_H

#include "sound/mididrv.h"

struct FmOplChip;
class MidiDriver_ADLIB;

// One instrument as stored in the tables and in custom 'ADL ' instruments (30 bytes).
struct AdlibInstrument {
	byte modCharacteristic;      // register 0x20: AM, vibrato, sustain, key scaling, multiple
	byte modScalingOutputLevel;  // bits 6-7 key-scale level, bits 0-5 loudness (63 loudest)
	byte modAttackDecay;         // bit-inverted register 0x60
	byte modSustainRelease;      // bit-inverted register 0x80
	byte modWaveformSelect;      // bits 0-1 waveform, bits 2-7 velocity sensitivity
	byte carCharacteristic;
	byte carScalingOutputLevel;
	byte carAttackDecay;
	byte carSustainRelease;
	byte carWaveformSelect;
	byte feedback;               // register 0xC0: feedback bits 1-3, connection bit 0
	byte flagsA;                 // effect A: bit 7 present, 6 follows the wheel, 5 loops, 4 retriggers, 0-3 target
	byte extraA[8];
	byte flagsB;
	byte extraB[8];
	byte duration;               // 0: until note-off
};

// One envelope-driven parameter effect of a voice.
struct AdlibEffect {
	byte stage;          // 0 inactive, 1-4 running
	int16 current;
	int16 length;        // remaining total length; 0 = unlimited
	uint16 maximum;
	int16 startValue;
	byte loop;
	byte stageTimes[4];
	byte stageLevels[4];
	byte timeScale;      // 31 = full
	byte depthScale;     // 31 = full
	byte lastDepthScale;
	uint16 stepTotal;
	uint16 stepsLeft;
	int16 stepWhole;
	int8 stepSign;
	uint16 stepFraction;
	uint16 fractionCounter;
};

struct AdlibEffectTarget {
	int16 value;         // the effect's scaled output
	byte param;
	byte depthFromWheel;
	byte retrigger;
	AdlibEffect *other;  // the voice's other effect
};

class AdlibPart;

// One of the chip's nine melodic channels.
struct AdlibVoice {
	AdlibPart *part;     // null = free
	AdlibVoice *next;    // the part's voices, newest first
	AdlibVoice *prev;
	byte waitingForPedal;
	byte note;
	byte channel;        // 0-8, fixed
	byte twoOperators;
	byte loudness1;      // modulator, 0-63
	byte loudness2;      // carrier, 0-63
	int16 duration;
	AdlibEffect effectA;
	AdlibEffectTarget targetA;
	AdlibEffect effectB;
	AdlibEffectTarget targetB;
};

class AdlibPart : public MidiChannel {
public:
	AdlibPart();
	void init(MidiDriver_ADLIB *owner, byte channel);
	bool allocate();

	MidiDriver *device() override;
	byte getNumber() override { return _channel; }
	void release() override { _allocated = false; }

	// Handled by this part directly, whatever its number.
	void send(uint32 b) override;

	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;

	void controlChange(byte control, byte value) override;
	void modulationWheel(byte value) override;
	void volume(byte value) override;
	void panPosition(byte) override {}
	void pitchBendFactor(byte value) override;
	void detune(byte value) override;
	void priority(byte value) override;
	void sustain(bool value) override;
	void effectLevel(byte) override {}
	void chorusLevel(byte) override {}
	void allNotesOff() override;

	// Type 'ADL ': the 30-byte record becomes the part's instrument.
	void sendCustomInstrument(uint32 type, const byte *instr) override;

	AdlibVoice *_voice;
	int16 _pitchBend;
	byte _pitchBendFactor;
	int8 _transpose;
	byte _volume;
	int8 _detune;
	byte _modWheel;
	byte _pedal;
	byte _program;
	byte _priority;
	AdlibInstrument _instrument;
	MidiDriver_ADLIB *_owner;
	bool _allocated;
	byte _channel;

protected:
	void retune();
};

// MIDI channel 10: every key plays its own percussion instrument.
class AdlibPercussionChannel : public AdlibPart {
public:
	void init(MidiDriver_ADLIB *owner);

	void noteOff(byte) override {}
	void noteOn(byte note, byte velocity) override;
	void programChange(byte) override {}
	void pitchBend(int16) override {}
	void controlChange(byte, byte) override {}
	void modulationWheel(byte) override {}
	void pitchBendFactor(byte) override {}
	void detune(byte) override {}
	void priority(byte) override {}
	void sustain(bool) override {}
	void sendCustomInstrument(uint32, const byte *) override {}
};

class MidiDriver_ADLIB : public MidiDriver_Emulated {
	friend class AdlibPart;
	friend class AdlibPercussionChannel;

public:
	enum { kNumParts = 32, kNumVoices = 9 };

	explicit MidiDriver_ADLIB(Audio::Mixer *mixer);
	// Closes the driver when still open.
	~MidiDriver_ADLIB() override;

	int open() override;
	// Silences every voice, removes the stream and releases the chip.
	void close() override;
	// Channel 9 goes to the percussion channel, 0-8 and 10-15 to the part of that index.
	void send(uint32 b) override;
	// kPropOldAdlib selects the small-header instrument mode and returns 1.
	uint32 property(int prop, uint32 param) override;
	void setPitchBendRange(byte channel, uint range) override;
	void sendCustomInstrument(byte channel, uint32 type, const byte *instr) override;
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return &_percussion; }

	bool isStereo() const override { return false; }

	// For tests: the chip (null while closed) and the voices.
	FmOplChip *chip() const { return _opl; }
	const AdlibVoice &voice(int i) const { return _voices[i]; }
	int registerValue(int reg) const { return _regCache ? _regCache[reg & 0xFF] : -1; }

	// The 30-byte record of a General MIDI program, and of a percussion key (null when
	// the key has no instrument).
	static void gmInstrument(int program, AdlibInstrument &out);
	static bool percussionInstrument(int key, AdlibInstrument &out);

protected:
	void generateSamples(int16 *buffer, int length) override;
	void onTimer() override;

private:
	void sendToPart(AdlibPart *part, uint32 b);
	AdlibPart *partForChannel(byte channel);

	// Register access through the cache.
	void adlib_write_reg(byte reg, byte value);
	void adlib_key_off(int channel);
	void adlib_key_onoff(int channel);
	void adlib_set_param(int channel, byte param, int value);
	int adlib_read_param(int channel, byte param);
	void adlib_setup_channel(int channel, const AdlibInstrument &instr, byte loudness1, byte loudness2);
	// note may lie outside 0-127 after transposing; code is in 1/128 semitones.
	void adlib_note_on(int channel, int note, int mod);
	void adlib_note_on_ex(int channel, int note, int mod);
	void adlib_play_note(int channel, int code);

	// Voices.
	AdlibVoice *allocate_voice(byte priority);
	void linkVoice(AdlibPart *part, AdlibVoice *voice);
	void voiceOff(AdlibVoice *voice);
	void part_key_on(AdlibPart *part, const AdlibInstrument &instr, byte note, byte velocity);
	void partKeyOff(AdlibPart *part, byte note);
	void voiceKeyOn(AdlibVoice *voice, const AdlibInstrument &instr, byte note, byte velocity);
	byte partScaledLoudness(const AdlibPart *part, int loudness) const;

	// Effects.
	void startEffect(AdlibVoice *voice, AdlibEffect &effect, AdlibEffectTarget &target, byte flags, const byte *params);
	void setupStage(AdlibEffect &effect);
	int effectTick(AdlibEffect &effect, AdlibEffectTarget &target);
	void applyEffect(AdlibVoice *voice, AdlibEffectTarget &target, AdlibEffect &effect, int result);
	int random_scale(int x);
	byte randomByte();

	bool _smallHeaderMode;
	FmOplChip *_opl;
	byte *_regCache;
	int _effectCounter;
	int16 _pitchOffset[kNumVoices];   // from params 28 and 29, per chip channel
	int _voiceIndex;
	int _effectStep;
	int _effectPeriod;
	int _curNote[kNumVoices];         // last pitch code per chip channel
	AdlibVoice _voices[kNumVoices];
	AdlibPart _parts[kNumParts];
	AdlibPercussionChannel _percussion;
	byte _randomByte;
};

#endif
