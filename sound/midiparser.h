// MIDI parsers: the timed playback base shared by every song format, and the SMF and XMIDI parsers.
#ifndef SOUND_MIDIPARSER_H
#define SOUND_MIDIPARSER_H

#include "common/types.h"

class MidiDriver;
class MidiParser_SMF;
class MidiParser_XMIDI;

// Where playback stands in the active track.
struct PlaybackPosition {
	byte *playPos;           // next byte to decode; null = not playing
	const byte *playEnd;     // end of the active track's data; null = not known
	uint32 playTime;         // microseconds of song time reached
	uint32 playTick;         // ticks reached
	uint32 prevEventTime;    // microseconds of the last event sent
	uint32 prevEventTick;    // tick of the last event sent
	byte runningStatus;

	void clear() {
		playPos = nullptr;
		playEnd = nullptr;
		playTime = playTick = prevEventTime = prevEventTick = 0;
		runningStatus = 0;
	}
};

// One decoded event.
struct EventInfo {
	byte *start;       // where the event begins
	uint32 delta;      // ticks since the previous event
	byte event;        // status; 0xF0 SysEx, 0xFF meta
	byte param1;       // first data byte; the type of a meta event
	byte param2;
	byte *data;        // SysEx or meta payload
	uint32 length;     // payload length; a note-on's own duration in ticks (0 = until its note-off)

	byte channel() const { return event & 0x0F; }
	byte command() const { return event >> 4; }
};

// A note-off the parser owes the driver.
struct HangingNote {
	byte channel;
	byte note;
	uint32 timeLeft;   // microseconds; 0 = slot free
};

// A byte of a song in a message: itself when it is printable, else '?', so that no byte of a
// damaged file reaches the terminal as it is.
inline char shownByte(byte c) {
	return c >= 0x20 && c < 0x7F ? (char)c : '?';
}

// Plays one loaded song to a driver on timer ticks: tempo, note tracking, hanging
// notes, looping, track selection and jumps. Subclasses decode a format. Not locked:
// owners that drive it from two threads hold their own mutex around both.
class MidiParser {
public:
	enum {
		kMaxTracks = 120,
		kMaxHangingNotes = 32
	};

	// Parser properties.
	enum {
		kPropMalformedPitchBends = 1,   // SMF only
		kPropAutoLoop = 2,
		kPropSmartJump = 3,
		kPropCenterPitchWheelOnUnload = 4
	};

	MidiParser();

	// Forgets the play position.
	virtual void resetTracking();
	// Note-offs for every sounding and hanging note, then controller 123 on all channels.
	virtual void allNotesOff();

protected:
	// Decodes the event at the play position into info and advances the position.
	virtual void parseNextEvent(EventInfo &info) = 0;

public:
	// Silences every note.
	virtual ~MidiParser();

	// Unloads, then takes the song. The data stay the caller's and must outlive playback.
	virtual bool loadMusic(byte *data, uint32 size) = 0;
	virtual void unloadMusic();
	virtual void property(int prop, int value);
	virtual uint32 getTick() { return _position.playTick; }

	// The driver the events go to (not owned; null sends nothing).
	void setMidiDriver(MidiDriver *driver) { _driver = driver; }
	// Microseconds between two onTimer calls; as a rule the driver's getBaseTempo().
	void setTimerRate(uint32 rate) { _timerRate = rate; }
	// Microseconds per quarter note.
	void setTempo(uint32 tempo);
	// One timer period: sends every event that has come due.
	void onTimer();

	// False for a bad index; the active track is left alone.
	bool setTrack(int track);
	// Restarts the active track at tick; with fireEvents the skipped events are sent.
	// False (position unchanged) when the tick lies past the end of the track.
	bool jumpToTick(uint32 tick, bool fireEvents = false);

	// New parsers owned by the caller.
	static MidiParser_SMF *createSmfParser();
	static MidiParser_XMIDI *createXmidiParser();

protected:
	// A variable-length number of at most 4 bytes, most significant group first.
	static uint32 readVLQ(byte *&data);
	// The same, never reading at or past end; false when the number runs into it.
	static bool readVLQ(byte *&data, const byte *end, uint32 &value);
	// The data of the event info.event names, read from pos: a channel message's one or two
	// bytes (as 7 bits), a system message's bytes, the length and place of a system-exclusive
	// or meta event. False when the data runs past end.
	static bool readEventData(EventInfo &info, byte *&pos, const byte *end);

	void activeNote(byte channel, byte note, bool active);
	void hangingNote(byte channel, byte note, uint32 timeLeft, bool recycle = true);
	void hangAllActiveNotes();
	void sendNoteOff(byte channel, byte note);
	// Points the position at the start of the given track.
	void startTrack(int track);
	// Turns info into an end-of-track event at the end of the track's data.
	void endOfTrack(EventInfo &info);

	uint16 _activeNotes[128];        // bit c: the note sounds on channel c
	HangingNote _hangingNotes[kMaxHangingNotes];
	byte _hangingNoteCount;

	MidiDriver *_driver;
	uint32 _timerRate;
	uint32 _ppqn;
	uint32 _tempo;
	uint32 _usecPerTick;
	bool _autoLoop;
	bool _smartJump;
	bool _centerPitchWheelOnUnload;

	byte *_tracks[kMaxTracks];
	const byte *_trackEnds[kMaxTracks];   // end of each track's data; null = not known
	byte _numTracks;
	byte _activeTrack;                    // 255 = none

	PlaybackPosition _position;
	EventInfo _nextEvent;
	bool _abortParse;

private:
	MidiParser(const MidiParser &);
	MidiParser &operator=(const MidiParser &);
};

// Standard MIDI Files of types 0, 1 and 2, also wrapped in RIFF, and GMF resources.
// A type-1 file is merged into one track of its own.
class MidiParser_SMF : public MidiParser {
public:
	MidiParser_SMF();
	~MidiParser_SMF() override;

	bool loadMusic(byte *data, uint32 size) override;
	// kPropMalformedPitchBends (set before loadMusic) drops explicit pitch-bend events.
	void property(int prop, int value) override;

protected:
	void parseNextEvent(EventInfo &info) override;

private:
	// Merges tracks 0..count-1 into _buffer of capacity bytes; returns the bytes written.
	uint32 mergeTracks(int count, uint32 capacity);

	byte *_buffer;   // the merged track, or a GMF track with its end appended; owned
	bool _malformedPitchBends;
};

// XMIDI songs in their IFF container: notes carry their durations, delays are sums
// of bytes, one file may hold several songs (tracks). Tempo events are rewritten in
// the song data, so the data must be writable.
class MidiParser_XMIDI : public MidiParser {
public:
	bool loadMusic(byte *data, uint32 size) override;

protected:
	void parseNextEvent(EventInfo &info) override;
};

#endif
