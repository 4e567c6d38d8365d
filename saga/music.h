// The games' music: CD-track replacements, ITE's digital tracks streamed from its music
// file, XMIDI and Standard MIDI songs through a player on the chosen driver; fades.
#ifndef SAGA_MUSIC_H
#define SAGA_MUSIC_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/audiostream.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstddef>
#include <vector>

class MidiParser;

namespace Common {
class File;
}

namespace Saga {

class SagaEngine;
struct GameSoundInfo;
struct ResourceContext;

// A MIDI driver in front of the real one: master volume, channels lent on first use,
// MT-32 programs mapped to General MIDI, the end of a song looped or stopped. One mutex
// guards it against the driver's timer.
class MusicPlayer : public MidiDriver {
public:
	explicit MusicPlayer(MidiDriver *driver);
	~MusicPlayer() override;

	void setVolume(int volume);
	int getVolume() const { return _masterVolume; }
	void setNativeMT32(bool native) { _nativeMT32 = native; }
	void setGM(bool isGM) { _isGM = isGM; }
	void setPassThrough(bool passThrough) { _passThrough = passThrough; }
	void setLoop(bool loop) { _looping = loop; }
	// The parser plays from now on (not owned); null for none.
	void setParser(MidiParser *parser);
	void playMusic();
	void stopMusic();
	bool isPlaying() const { return _isPlaying; }
	Common::Mutex &mutex() { return _mutex; }

	int open() override;
	void close() override;
	void send(uint32 b) override;
	void metaEvent(byte type, byte *data, uint16 length) override;
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

private:
	static void onTimer(void *refCon);
	void stopMusicLocked();

	MidiDriver *_driver; // owned
	MidiParser *_parser;
	MidiChannel *_channels[16];
	byte _channelVolume[16];
	bool _nativeMT32, _isGM, _passThrough, _isPlaying, _looping;
	byte _masterVolume;
	Common::Mutex _mutex;
};

// A digital track of ITE's music file, read in pieces on the audio thread.
class RAWInputStream : public AudioStream {
public:
	RAWInputStream(SagaEngine *vm, ResourceContext *context, uint32 resourceId, bool looping);
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override;
	bool isDrained() const override { return _bufferPos >= _bufferEnd && _finished; }
	int getRate() const override;

private:
	void refill();
	uint32 readRange(byte *out, uint32 want);

	Common::File *_file;
	bool _bigEndian;
	uint32 _filePos, _start, _end;
	bool _finished, _looping;
	int16 _buffer[4096];
	int _bufferPos, _bufferEnd;
	const GameSoundInfo *_info;
};

class Music {
public:
	Music(SagaEngine *vm, Audio::Mixer *mixer, MidiDriver *driver, int enabled);
	~Music();

	// flags: 0 once, 1 loop, 0xFFFF the game's default.
	void play(uint32 resourceId, int flags = 0xFFFF);
	bool isPlaying();
	void pause() {}
	void resume() {}
	void stop() {}
	// volume -1: full; time 1: at once, else a fade of time ms in ten steps.
	void setVolume(int volume, int time = 1);
	int volume() const { return _currentVolume; }
	// The fade's step, on the timer thread.
	void fadeStep();

	// IHNM's songs of the chapter: 32-bit little-endian resource numbers.
	void setSongTable(const byte *data, size_t size);
	int songTableCount() const { return (int)_songTable.size(); }
	int songTableEntry(int i) const { return _songTable[i]; }
	MusicPlayer *player() { return _player; }
	int currentTrack() const { return _currentTrack; }

private:
	static void fadeTimer(void *refCon);
	void applyVolume(int volume);

	SagaEngine *_vm;
	Audio::Mixer *_mixer;
	MusicPlayer *_player;
	Audio::SoundHandle _musicHandle;
	int _currentTrack;
	int _enabled;
	bool _adlib;
	int _targetVolume, _currentVolume, _fadePercent;
	ResourceContext *_musicContext;
	MidiParser *_xmidiParser;
	MidiParser *_smfParser;
	std::vector<byte> _songData;
	std::vector<int> _songTable;
};

} // End of namespace Saga

#endif
