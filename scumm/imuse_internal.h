// The iMUSE sequencer's own classes: instruments, parts, players and the sequencer.
#ifndef SCUMM_IMUSE_INTERNAL_H
#define SCUMM_IMUSE_INTERNAL_H

#include "common/types.h"
#include "scumm/serializer.h"
#include "sound/mididrv.h"

#include <vector>

class MidiParser;
class OSystem;

namespace Scumm {

class IMuseInternal;
class ScummEngine;
class Instrument;
class Player;

// The value brought into -limit..limit by whole octaves.
inline int transposeIntoRange(int value, int limit) {
	while (value < -limit)
		value += 12;
	while (value > limit)
		value -= 12;
	return value;
}

// ---- instruments ----

class InstrumentInternal {
public:
	virtual ~InstrumentInternal() {}
	virtual void send(MidiChannel *mc) = 0;
	virtual void copyTo(Instrument *dest) = 0;
	virtual bool isValid() = 0;
	virtual byte getEquivalentGMProgram() { return 255; }
};

class Instrument {
public:
	enum { itNone = 0, itProgram = 1, itAdlib = 2, itRoland = 3 };
	enum { kAdlibSize = 36, kRolandSize = 268 };

	Instrument() : _type(itNone), _instrument(nullptr) {}
	~Instrument() { clear(); }

	// Whether the output is a native MT-32; one setting for the whole program.
	static void nativeMT32(bool native);
	static bool isNativeMT32();

	void clear();
	void setProgram(byte program, bool mt32);
	// A 36-byte block; the AdLib driver reads its first 30 bytes.
	void setAdlib(const byte *data);
	// A Roland timbre message from its manufacturer byte; only the available bytes are
	// read, the rest of the 268-byte record is 0.
	// loaded: the instrument comes from a saved game (its own message when it cannot play).
	void setRoland(const byte *data, uint32 available, bool loaded = false);
	void copyTo(Instrument *dest) const;
	bool isValid() const { return _instrument ? _instrument->isValid() : false; }
	void send(MidiChannel *mc) const {
		if (_instrument)
			_instrument->send(mc);
	}
	byte type() const { return _type; }
	// The kind and its record; loading rebuilds the instrument by kind.
	void saveOrLoad(Serializer *s);
	InstrumentInternal *internal() const { return _instrument; }

private:
	Instrument(const Instrument &);
	Instrument &operator=(const Instrument &);

	byte _type;
	InstrumentInternal *_instrument;
};

class Instrument_Program : public InstrumentInternal {
public:
	Instrument_Program(byte program, bool mt32);
	void send(MidiChannel *mc) override;
	void copyTo(Instrument *dest) override { dest->setProgram(_program, _mt32); }
	bool isValid() override;
	byte _program;
	bool _mt32;
};

class Instrument_Adlib : public InstrumentInternal {
public:
	explicit Instrument_Adlib(const byte *data);
	void send(MidiChannel *mc) override;
	void copyTo(Instrument *dest) override { dest->setAdlib(_data); }
	bool isValid() override { return true; }
	byte _data[Instrument::kAdlibSize];
};

class Instrument_Roland : public InstrumentInternal {
public:
	Instrument_Roland(const byte *data, uint32 available, bool loaded);
	void send(MidiChannel *mc) override;
	void copyTo(Instrument *dest) override { dest->setRoland(_data, sizeof(_data)); }
	bool isValid() override;
	byte _data[Instrument::kRolandSize];
	char _name[11];
};

// ---- parts ----

class Part : public Serializable {
public:
	Part();
	~Part() override {}

	void init(IMuseInternal *se, int slot);
	void attach(Player *player);
	void release();
	void releaseChannel();

	void noteOn(byte note, byte velocity);
	void noteOff(byte note);
	void allNotesOff();
	void volume(byte v);
	void setPan(int p);
	void setPriority(int p);
	void setDetune(int d);
	void setTranspose(int t);
	void pitchBend(int16 bend);
	void pitchBendFactor(byte range);
	void modulationWheel(byte v);
	void sustain(bool on);
	void effectLevel(byte v);
	void chorusLevel(byte v);
	void setOn(bool on);
	void programChange(byte program);
	void setBankProgram(int bankProgram);
	void setAdlibInstrument(const byte *data);
	void setRolandInstrument(const byte *data, uint32 available);
	void loadGlobalInstrument(byte slot);
	bool mayTransmit();
	void sendState();
	void sendPitchBend();
	void restoreAfterLoad();
	// Links by 1-based part and player numbers; loading checks them.
	void saveLoadWithSerializer(Serializer *s) override;

	IMuseInternal *_se;
	int _slot;
	Part *_next, *_prev;
	MidiChannel *_mc;
	Player *_player;
	int16 _pitchBend;
	byte _pitchBendFactor;
	int8 _transpose, _transposeEff;
	byte _vol, _volEff;
	int8 _detune, _detuneEff;
	int8 _pan, _panEff;
	bool _on;
	byte _modWheel;
	bool _pedal;
	int8 _pri;
	byte _priEff;
	byte _chan;
	byte _effectLevel;
	byte _chorus;
	bool _percussion;
	byte _bank;
	Instrument _instrument;
	bool _unassignedInstrument;


private:
	Part(const Part &);
	Part &operator=(const Part &);
};

// ---- players ----

class Player : public MidiDriver {
public:
	enum { kHookJump = 0, kHookPrevJump = 1, kHookTranspose = 2, kHookPartOnOff = 3,
	       kHookPartVolume = 19, kHookPartProgram = 35, kHookPartTranspose = 51, kNumHooks = 68 };

	struct ParameterFader {
		int param; // 0 free, 1 volume, 3 transpose, 4 speed
		int start, end;
		uint32 totalTime, currentTime; // microseconds
	};

	Player();
	~Player() override;

	bool startSound(int sound, MidiDriver *midi, bool passThrough);
	void clear();
	void onTimer();
	Part *getPart(byte chan);
	Part *getActivePart(byte chan);

	void setPriority(int pri);
	int setVolume(byte vol);
	void setPan(int pan);
	int setTranspose(byte relative, int b);
	void setDetune(int detune);
	void setSpeed(byte speed);
	bool jump(uint track, uint beat, uint tick);
	int scan(uint totrack, uint tobeat, uint totick);
	bool setLoop(uint count, uint tobeat, uint totick, uint frombeat, uint fromtick);
	void clearLoop() { _loopCounter = 0; }
	int setHook(byte cls, byte value, byte chan);
	int addParameterFader(int param, int target, int time);
	int getParam(int param, byte chan);
	int getBeat() const;
	int getMusicTimer() const;
	bool isFadingOut() const;
	void restoreAfterLoad();
	// Saving takes the music tick from the parser; loading drops the parser.
	void saveLoadWithSerializer(Serializer *s);

	// As a driver, for the parser.
	int open() override { return 0; }
	void close() override {}
	void send(uint32 b) override;
	void sendSysEx(const byte *msg, uint16 length) override;
	void metaEvent(byte type, byte *data, uint16 length) override;
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	MidiDriver *_midi;
	MidiParser *_parser;
	bool _passThrough;
	Part *_parts;
	bool _active;
	bool _scanning;
	int _id;
	byte _priority;
	byte _volume;
	int8 _pan;
	int8 _transpose;
	int8 _detune;
	byte _volEff;
	int _track;
	uint _loopToBeat, _loopFromBeat, _loopCounter, _loopToTick, _loopFromTick;
	byte _speed;
	uint32 _musicTick;
	byte _hook[kNumHooks];
	ParameterFader _faders[4];
	bool _isMT32, _isMIDI;
	IMuseInternal *_se;
	int _volChan;

	// Ticks per quarter note of the loaded song, for the music timer.
	uint32 _ppqn;
	// Where the music data lies, for the SysEx messages that point into it.
	const byte *_dataStart, *_dataEnd;
	// Set while the parser sends its events from its tick or from a scan; a parser cleared
	// then is silenced and cut off at once but deleted only once it has returned.
	bool _inParser, _inScan;
	std::vector<MidiParser *> _deadParsers;

	// The notes that sound while a scan runs: bit c of entry n for note n on channel c.
	static uint16 _activeNotes[128];

private:
	bool startSeq(bool reset);
	void parseSysEx(const byte *msg, uint16 len);
	void transitionParameters();
	void hookJump(byte h, uint track, uint beat, uint tick);
	bool hookPasses(byte index, byte h);
	void releaseParts();
	void turnOffPedals();
	void playActiveNotes();
	void deleteDeadParsers();

	Player(const Player &);
	Player &operator=(const Player &);
};

// ---- the sequencer ----

class IMuseInternal {
public:
	enum { kNumPlayers = 8, kNumParts = 32, kNumGlobal = 32, kQueueSize = 64,
	       kNumTriggers = 16, kNumDeferred = 4 };

	struct Trigger {
		int sound;
		byte id; // 0 free
		uint16 expire;
		int command[8];
	};
	struct Deferred {
		uint32 timeLeft; // microseconds, 0 free
		int a, b, c, d, e, f;
	};

	IMuseInternal();
	~IMuseInternal();

	// Opens the drivers; fatal when one fails to open. Not under the iMUSE lock: an emulated
	// driver joins the mixer under the mixer's lock, which the audio thread holds when it
	// calls into iMUSE.
	static void openDrivers(MidiDriver *native, MidiDriver *adlib);
	// With the drivers open: resets everything, then hands each driver its timer procedure
	// and parameter.
	void initialize(OSystem *syst, MidiDriver *native, MidiDriver *adlib, void (*timerProc)(void *),
	                void *nativeParam, void *adlibParam);

	// The music data of a sound and its end; null when there is none.
	const byte *findStartOfSound(int sound, const byte **end = nullptr) const;
	// The sound's resource and its end, bounded by the resource manager when it holds it.
	const byte *soundResource(int sound, const byte **end) const;
	bool isMT32(int sound) const;
	bool isMIDI(int sound) const;
	MidiDriver *driverForSound(int sound) const;

	bool startSound(int sound);
	int stopSound(int sound);
	int stopAllSounds();
	int getSoundStatus(int sound, bool ignoreFadeouts) const;
	int getMusicTimer() const;
	bool isSoundActive(int sound) const;
	void setMusicVolume(int vol);
	int setMasterVolume(int vol);
	int setChannelVolume(uint chan, uint vol);
	int getChannelVolume(uint chan) const;
	int setVolumeChannelLimit(uint index, uint value);
	int setVolumeChannel(int sound, uint volchan);
	void updateVolumes();

	int queueMarkerWait(int sound, int marker);
	int queueCommand(int a, int b, int c, int d, int e, int f, int g);
	void clearQueue();
	int queueInfo(int what) const;
	void handleMarker(uint id, byte data);

	int setTrigger(int sound, int id, int a, int b, int c, int d, int e, int f, int g, int h);
	int clearTrigger(int sound, int id);
	int fireAllTriggers(int sound);
	int countTriggers(int sound, int id) const;

	void deferCommand(int time, int a, int b, int c, int d, int e, int f);

	void onTimer(MidiDriver *midi);
	void pause(bool paused);
	int doCommand(int numArgs, int a[]);
	int doCommand(int a, int b, int c, int d, int e, int f, int g, int h);
	uint32 property(int prop, uint32 value);

	Part *allocatePart(byte pri, MidiDriver *midi);
	void reassignChannels(MidiDriver *midi);
	void copyGlobalInstrument(byte slot, Instrument *dest);
	void setGlobalAdlibInstrument(byte slot, const byte *data);

	Player *findActivePlayer(int id);
	const Player *findActivePlayer(int id) const;
	Player *allocatePlayer(byte priority);

	// The MT-32 and the GM/GS set-ups of the native driver.
	void initMT32(MidiDriver *midi);
	void initGM(MidiDriver *midi);

	// The whole sequencer state; a damaged one fails the serializer and leaves no sound
	// playing. vm (may be null) loads the sound resources again.
	void saveOrLoad(Serializer *s, ScummEngine *vm);

	bool _nativeMT32, _enableGS, _mt32OnGS;
	// The volume last sent to a percussion channel, for all parts: the sequencer's own, so
	// that the drivers of a game started later get the volume too.
	byte _percussionVolume;
	MidiDriver *_adlibDriver, *_nativeDriver;
	byte **_base;
	int _numSounds;        // entries of _base, -1 = not known
	const uint32 *_sizes;  // sizes of the sounds, null: the resource manager's blocks
	bool _paused, _initialized;
	int _tempoFactor;
	int _playerLimit;
	bool _recyclePlayers, _directPassThrough;
	int _queueEnd, _queuePos, _queueSound;
	bool _queueAdding;
	byte _queueMarker;
	bool _queueCleared;
	byte _masterVolume, _musicVolume;
	uint16 _triggerCount;
	Trigger _triggers[kNumTriggers];
	uint16 _triggerStamp;
	uint16 _channelVolume[8], _channelVolumeEff[8], _volChanTable[8];
	Player _players[kNumPlayers];
	Part _parts[kNumParts];
	Instrument _global[kNumGlobal];
	uint16 _cmdQueue[kQueueSize][8];
	Deferred _deferred[kNumDeferred];
	bool _samAndMax;
	OSystem *_system;

private:
	IMuseInternal(const IMuseInternal &);
	IMuseInternal &operator=(const IMuseInternal &);
	int doGlobalCommand(int cmd, int a[], int numArgs);
	int doPlayerCommand(int cmd, int a[]);
	void sysExDelay(int ms);
};

} // End of namespace Scumm

#endif
