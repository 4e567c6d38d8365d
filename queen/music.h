// The music: the song file, its queue of songs built from the tune tables, and the MIDI
// player that stands between the parser and the real driver.
#ifndef QUEEN_MUSIC_H
#define QUEEN_MUSIC_H

#include "common/mutex.h"
#include "common/util.h"
#include "queen/defs.h"
#include "sound/mididrv.h"

class MidiParser;

namespace Queen {

class QueenEngine;

// A row of the song tables, indexed by song number (row 0 unused). Only tuneList[0]
// (a tune-table row + 1) and override are read.
struct SongData {
	int16 tuneList[5];
	int16 volume;
	int16 tempo;
	int16 reverb;
	int16 override;
	int16 ignore;
};

// A row of the tune tables: songs as song number + 1 (a list ends at 0; 1001 + n names
// tune list n, 2000 the song played before), the effects, the play mode and a delay.
struct TuneData {
	int16 tuneNum[9];
	int16 sfx[2];
	int16 mode; // 0 random order, 1 loop the list, 2 once
	int16 delay;
};

// The built-in tables; the counts include row 0 of the song tables.
extern const SongData kSongFull[];
extern const int kSongFullCount;
extern const SongData kSongDemo[];
extern const int kSongDemoCount;
extern const TuneData kTuneFull[];
extern const int kTuneFullCount;
extern const TuneData kTuneDemo[];
extern const int kTuneDemoCount;
// The songs (as song number + 1) of tune list 2, played in random order.
extern const int16 kRandomTuneList[];
extern const int kRandomTuneListCount;

// A MIDI driver for the parser: queues songs, scales volumes, maps instruments and lends
// the real driver's channels to the song's. The parser runs on the real driver's timer;
// a mutex keeps the main thread's queue and song changes apart from it.
class MusicPlayer : public MidiDriver {
public:
	// Takes over the driver (closed and deleted with the player); data stays the
	// caller's and must outlive the player.
	MusicPlayer(MidiDriver *driver, byte *data, uint32 size);
	~MusicPlayer() override;

	void setVolume(int volume);
	int getVolume() const { return _masterVolume; }
	void hasNativeMT32(bool native) { _nativeMT32 = native; }
	void setPassThrough(bool passThrough) { _passThrough = passThrough; }

	void playMusic();
	void stopMusic();
	void queueTuneList(int16 tuneList);
	bool queueSong(uint16 songNum);
	void queueClear();

	// ---- MidiDriver ----
	int open() override;
	void close() override;
	void send(uint32 b) override;
	void metaEvent(byte type, byte *data, uint16 length) override;
	void setTimerCallback(void *timerParam, void (*timerProc)(void *)) override {
		(void)timerParam;
		(void)timerProc;
	}
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// ---- state, for the journal, the debugger and tests ----
	bool isPlaying() const { return _isPlaying; }
	uint16 currentSong() const { return _currentSong; }
	uint16 lastSong() const { return _lastSong; }
	uint8 queuePos() const { return _queuePos; }
	uint16 queueEntry(int i) const { return (i >= 0 && i < MUSIC_QUEUE_SIZE) ? _songQueue[i] : 0; }
	int queueSize() const;
	bool looping() const { return _looping; }
	bool randomLoop() const { return _randomLoop; }
	uint16 numSongs() const { return _numSongs; }
	uint8 channelVolume(int ch) const { return _channelVolume[ch & 15]; }

	enum {
		MUSIC_QUEUE_SIZE = 14,
		DEFAULT_VOLUME = 192
	};

private:
	MusicPlayer(const MusicPlayer &);
	MusicPlayer &operator=(const MusicPlayer &);

	static void onTimer(void *refCon);
	// Picks a random place among the filled ones (0 for an empty queue).
	uint8 randomQueuePos();
	// The song's bytes in the file; false for a song the file does not hold whole.
	bool songBounds(uint16 songNum, uint32 &offset, uint32 &length) const;
	// Expands a compressed song into _buf; false when it is too short to hold one.
	bool uncompressSong(const byte *src, uint32 length);
	void stopMusicLocked();

	MidiDriver *_driver;
	MidiParser *_parser;
	MidiChannel *_channels[16];
	uint8 _channelVolume[16];
	bool _nativeMT32;
	bool _passThrough;

	Common::RandomSource _rnd;
	Common::Mutex _mutex;

	bool _isPlaying;
	bool _looping;
	bool _randomLoop;
	uint8 _masterVolume;
	uint8 _queuePos;
	int16 _currentSong;
	int16 _lastSong;
	int16 _songQueue[MUSIC_QUEUE_SIZE];

	const TuneData *_tune;
	int _tuneCount;
	byte *_musicData;
	uint32 _musicDataSize;
	uint16 _numSongs;
	byte *_buf;
	uint32 _bufSize;
};

// The music front end: owns the song file and the player.
class Music {
public:
	// Takes over the driver.
	Music(MidiDriver *driver, QueenEngine *vm);
	~Music();

	void nativeMT32(bool native) { _player->hasNativeMT32(native); }
	// Plays that song alone.
	void playSong(uint16 songNum);
	void queueTuneList(int16 tuneList) { _player->queueTuneList(tuneList); }
	void playMusic() { _player->playMusic(); }
	void stopSong() { _player->stopMusic(); }
	// Halves the master volume, or doubles it back.
	void toggleVChange();
	int volume() const { return _player->getVolume(); }
	void setVolume(int vol) { _player->setVolume(vol); }
	MusicPlayer *player() const { return _player; }

private:
	Music(const Music &);
	Music &operator=(const Music &);

	bool _vToggle;
	byte *_musicData;
	uint32 _musicDataSize;
	MusicPlayer *_player;
};

} // End of namespace Queen

#endif
