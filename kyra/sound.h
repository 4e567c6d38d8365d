// Kyrandia music and MIDI sound effects: the music player between the parsers and the driver.
#ifndef KYRA_SOUND_H
#define KYRA_SOUND_H

#include "common/types.h"

class MidiDriver;

namespace Kyra {

class KyraEngine;

class MusicPlayer {
public:
	// Takes the driver (owned from now on).
	MusicPlayer(MidiDriver *driver, KyraEngine *vm);
	~MusicPlayer();

	void hasNativeMT32(bool nativeMT32) { _nativeMT32 = nativeMT32; }
	bool nativeMT32() const { return _nativeMT32; }
	// 0-255.
	void setVolume(int volume);
	int getVolume() const { return _volume; }

	// XMIDI music and effect files, by name through the resource manager.
	void playMusic(const char *filename);
	void loadSoundEffectFile(const char *filename);
	void playTrack(uint8 track, bool loop);
	void playSoundEffect(uint8 track);
	void setMusicPlaying(bool playing) { _musicPlaying = playing; }
	bool isMusicPlaying() const { return _musicPlaying; }

private:
	MusicPlayer(const MusicPlayer &);
	MusicPlayer &operator=(const MusicPlayer &);

	MidiDriver *_driver;
	KyraEngine *_vm;
	bool _nativeMT32;
	int _volume;
	bool _musicPlaying;
};

} // End of namespace Kyra

#endif
