// Simon engine: the MIDI player for music and stings, and the demo's music parser.
#ifndef SIMON_MIDI_H
#define SIMON_MIDI_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/mididrv.h"
#include "sound/midiparser.h"

namespace Common {
class SeekableReadStream;
}

namespace Simon {

// One of the player's two song sets: music, or the sound effects (stings).
struct SongSet {
	MidiParser *parser;          // owned, may be null
	byte *data;                  // owned, may be null: the bytes the parser reads
	byte songCount;              // songs held separately (multiple-song loading), else 0
	byte *songs[16];             // owned
	int32 songSizes[16];
	MidiChannel *channel[16];    // output channel used by each MIDI channel, may be null
	byte volume[16];             // last controller-7 value of each MIDI channel

	SongSet() { clearAll(); }
	void clearAll();
};

// Plays the music and the stings: the parsers send to it, and it forwards to the real
// driver with a master volume, the optional MT-32 to General MIDI program map and
// output channels of its own for each set.
class MidiPlayer : public MidiDriver {
public:
	MidiPlayer();
	~MidiPlayer() override;

	// MidiDriver. open() gives 255 without an output driver.
	int open() override;
	void close() override;
	void send(uint32 b) override;
	void metaEvent(byte type, byte *data, uint16 length) override;
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override { return _driver ? _driver->getBaseTempo() : 0; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// The real driver (not owned); set only while none is set.
	void setOutputDriver(MidiDriver *driver);
	void setMt32ToGmMapping(bool map);
	void setLoopSong(bool loop);

	// 0 to 255 (clamped).
	void setMasterVolume(int volume);
	int getMasterVolume() const { return _masterVolume; }
	void pauseMusic(bool paused);
	bool isPaused() const { return _paused; }

	void startSong(int song);
	void queueSong(int song, bool loop);
	void stopMusic();
	// 255 when none.
	int getCurrentSong() const { return _currentTrack; }
	int getQueuedSong() const { return _queuedTrack; }
	bool getLoopSong() const { return _loopTrack; }

	// Each reads from the stream's position, into the sound-effects set when sfx is true.
	void loadSmfSong(Common::SeekableReadStream *in, int song, bool sfx = false);
	void playMultipleSMF(Common::SeekableReadStream *in, bool sfx = false);
	void loadXmidiSong(Common::SeekableReadStream *in, bool sfx = false);
	void loadS1dSong(Common::SeekableReadStream *in, bool sfx = false);

	// The driver's timer procedure: one tick of the music and of the stings.
	static void onTimer(void *data);

	// For the tests: the sets' state.
	const SongSet &music() const { return _music; }
	const SongSet &sfx() const { return _sfx; }

	// Allows the Simon 1 DOS stings; the engine toggles it for "sfx_mute".
	bool _sfxEnabled;

private:
	void clearSongSet(SongSet &set);
	void resetVolumeTable();
	// The load's target, cleared; music loads mark the song as none.
	SongSet &beginLoad(bool sfx);
	MidiParser *makeSmfParser();
	byte scaledVolume(byte volume) const { return (byte)(volume * _masterVolume / 255); }
	void applyVolumes(bool silent);

	Common::Mutex _mutex;
	MidiDriver *_driver;
	bool _mapMT32toGM;
	SongSet _music;
	SongSet _sfx;
	SongSet *_current; // the set whose parser runs now, null between ticks
	byte _masterVolume;
	bool _paused;
	byte _currentTrack;
	bool _loopTrack;
	byte _queuedTrack;
	bool _loopQueuedTrack;
};

// The Simon 1 demo's own music format: one track after a 4-byte header whose first
// byte is 0xFC, at a fixed tempo.
class MidiParser_S1D : public MidiParser {
public:
	MidiParser_S1D() : _trackStart(nullptr), _noDelta(false) {}
	~MidiParser_S1D() override;

	bool loadMusic(byte *data, uint32 size) override;
	void resetTracking() override;

protected:
	void parseNextEvent(EventInfo &info) override;

private:
	byte *_trackStart;
	bool _noDelta;
};

} // End of namespace Simon

#endif
