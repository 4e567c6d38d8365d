// MIDI output: the driver and channel interfaces, driver selection and the emulated-synthesizer base.
#ifndef SOUND_MIDIDRV_H
#define SOUND_MIDIDRV_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/audiostream.h"

namespace Common {
class String;
}

namespace Audio {
class Mixer;
}

// Music driver ids; engines store and compare them. 2, 3, 5-9, 14 and 15 are unassigned.
enum MidiDriverType {
	kMidiDriverAuto = 0,
	kMidiDriverNull = 1,
	kMidiDriverSeq = 4,
	kMidiDriverAdlib = 10,
	kMidiDriverPCSpeaker = 11,
	kMidiDriverPCjr = 12,
	kMidiDriverTowns = 13,
	kMidiDriverMT32 = 16
};

// What a game can play, passed to MidiDriver::detectMusicDriver.
enum {
	kMidiFlagPCSpeaker = 0x01,   // PC-speaker and PCjr music
	kMidiFlagAdlib = 0x02,
	kMidiFlagTowns = 0x04,
	kMidiFlagNative = 0x08,      // a real or emulated MIDI synthesizer (sequencer device, MT-32)
	kMidiFlagPreferAdlib = 0x10  // "auto" starts from AdLib instead of FM Towns
};

// One row of the driver table; the table ends with a row whose name is null.
struct MidiDriverDescription {
	const char *name;
	const char *description;
	int id;
};

class MidiChannel;

// A MIDI output. Short messages travel as one word: status in bits 0-7, first data
// byte in bits 8-15, second in bits 16-23.
class MidiDriver {
public:
	enum {
		kMidiErrorNone = 0,
		kMidiErrorCannotConnect = 1,
		kMidiErrorStreamingUnavailable = 2,
		kMidiErrorDeviceUnavailable = 3,
		kMidiErrorAlreadyOpen = 4
	};

	// Driver properties.
	enum {
		kPropOldAdlib = 2,      // AdLib driver: the small-header instrument mode
		kPropChannelMask = 3    // MPU-401 style drivers: bit c lets channel c be allocated
	};

	virtual ~MidiDriver() {}

	// 0 or one of the error codes above.
	virtual int open() = 0;
	virtual void close() = 0;
	virtual void send(uint32 b) = 0;
	// 0 unless the driver knows the property.
	virtual uint32 property(int prop, uint32 param);
	// Selects RPN 0 on the channel, sets range semitones, deselects with the null RPN.
	virtual void setPitchBendRange(byte channel, uint range);
	// A SysEx body without the framing bytes 0xF0 and 0xF7.
	virtual void sendSysEx(const byte *msg, uint16 length);
	virtual void sendCustomInstrument(byte channel, uint32 type, const byte *instr);
	// A meta event seen by a parser (0x2F: end of track).
	virtual void metaEvent(byte type, byte *data, uint16 length);
	// The driver calls timerProc(timerParam) every getBaseTempo() microseconds; null stops it.
	virtual void setTimerCallback(void *timerParam, void (*timerProc)(void *)) = 0;
	// Microseconds between two calls of the timer procedure.
	virtual uint32 getBaseTempo() = 0;
	// A free channel, null when none is left.
	virtual MidiChannel *allocateChannel() = 0;
	// MIDI channel 10, null when the driver has none.
	virtual MidiChannel *getPercussionChannel() = 0;

	// The table of selectable drivers, ended by a row with a null name.
	static const MidiDriverDescription *getAvailableMidiDrivers();
	// Id of the row whose name equals name ignoring case; -1 for none or the empty name.
	static int parseMusicDriver(const Common::String &name);
	// The driver to use for the music_driver setting and the game's kMidiFlag... bits.
	static int detectMusicDriver(int flags);
	// A new, unopened driver owned by the caller; null for the AdLib, PC-speaker and
	// PCjr ids (the engine builds those players itself). Other unknown ids are fatal.
	static MidiDriver *createDriver(int id);
	static const char *getErrorName(int errorCode);

	// The mixer the emulated drivers made by createDriver play through: the running
	// engine's. The engine base sets it while an engine exists; null otherwise.
	static void setEngineMixer(Audio::Mixer *mixer);
	static Audio::Mixer *getEngineMixer();

	// Program maps between the MT-32 and General MIDI sound sets. Values of 128 or
	// above mean that the program has no equivalent.
	static const byte mt32ToGeneralMidi[128];
	static const byte generalMidiToMt32[128];
};

// The same MT-32 to General MIDI program map under the names the engines use.
extern const byte (&mt32ToGmProgramMap)[128];
extern const byte (&mt32ToGm)[128];

// One MIDI channel of a driver.
class MidiChannel {
public:
	virtual ~MidiChannel() {}

	virtual MidiDriver *device() = 0;
	// 0..15 (the AdLib driver's extra parts count on from there).
	virtual byte getNumber() = 0;
	// Gives the channel back to its driver.
	virtual void release() = 0;

	// A packed message whose channel nibble the channel fills in.
	virtual void send(uint32 b) = 0;

	virtual void noteOff(byte note) = 0;
	virtual void noteOn(byte note, byte velocity) = 0;
	virtual void programChange(byte program) = 0;
	// -8192..8191, 0 = centre.
	virtual void pitchBend(int16 bend) = 0;

	virtual void controlChange(byte control, byte value) = 0;
	virtual void modulationWheel(byte value) { controlChange(1, value); }
	virtual void volume(byte value) { controlChange(7, value); }
	virtual void panPosition(byte value) { controlChange(10, value); }
	// Pitch-bend range in semitones.
	virtual void pitchBendFactor(byte value) = 0;
	virtual void detune(byte value) { controlChange(17, value); }
	virtual void priority(byte) {}
	virtual void sustain(bool value) { controlChange(64, value ? 1 : 0); }
	virtual void effectLevel(byte value) { controlChange(91, value); }
	virtual void chorusLevel(byte value) { controlChange(93, value); }
	virtual void allNotesOff() { controlChange(123, 0); }

	virtual void sendCustomInstrument(uint32 type, const byte *instr) = 0;
};

// Base of the software synthesizers: an AudioStream whose reading also runs the MIDI
// timer, so that ticks fall on exact sample counts. The engine holds the driver
// through its MidiDriver part, the mixer pulls it through its AudioStream part.
class MidiDriver_Emulated : public AudioStream, public MidiDriver {
public:
	explicit MidiDriver_Emulated(Audio::Mixer *mixer);

	// Renders up to each timer tick, calling the client's procedure and then onTimer()
	// at every tick. Returns numSamples.
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isDrained() const override { return false; }
	int getRate() const override;

	// The common part of opening: 4 when already open, else marks open and sets the
	// tick length. Subclasses set themselves up afterwards and register the stream.
	int open() override;
	// Once it returns, a call of the old procedure may still be finishing on the audio
	// thread; closing the driver waits for it.
	void setTimerCallback(void *timerParam, void (*timerProc)(void *)) override;
	uint32 getBaseTempo() override;

	// Guards the synthesiser's state, which the audio thread renders while the engine's
	// thread sends it events. The client's timer procedure runs outside it, so a client
	// may hold a lock of its own there and around its own sends.
	const Common::Mutex &synthMutex() const { return _synthMutex; }

protected:
	// Renders length frames (stereo frames when isStereo()).
	virtual void generateSamples(int16 *buffer, int length) = 0;
	// Per-tick work of the driver itself, after the client's procedure.
	virtual void onTimer() {}

	bool _isOpen;
	Audio::Mixer *_mixer;
	void (*_timerProc)(void *);
	void *_timerParam;
	int32 _nextTick;         // 16.16 output frames until the next tick
	int32 _samplesPerTick;   // 16.16 output frames per tick
	int32 _baseFreq;         // ticks per second
	Common::Mutex _synthMutex;
};

// Driver factories; each returns a new, unopened driver owned by the caller.
MidiDriver *createNullMidiDriver();
MidiDriver *createSeqMidiDriver();
MidiDriver *createAdlibMidiDriver(Audio::Mixer *mixer);
MidiDriver *createYM2612MidiDriver(Audio::Mixer *mixer);
MidiDriver *createMT32MidiDriver(Audio::Mixer *mixer);

#endif
