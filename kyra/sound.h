// Kyrandia music and MIDI sound effects: the music player between the parsers and the driver.
#ifndef KYRA_SOUND_H
#define KYRA_SOUND_H

#include "common/mutex.h"
#include "common/types.h"
#include "sound/mididrv.h"

class MidiParser;

namespace Kyra {

class KyraEngine;

// A MIDI driver of its own between two XMIDI parsers (music and effects) and the real
// driver: master volume, MT-32 programs mapped for General MIDI devices, real channels
// handed out on first use, the end of songs and effects, a two-second fade-out. The
// timer procedure runs on the driver's thread; one mutex keeps it and the main thread's
// operations apart.
class MusicPlayer : public MidiDriver {
public:
	// Takes the driver (owned from now on) and opens it; fatal "couldn't open midi driver".
	MusicPlayer(MidiDriver *driver, KyraEngine *vm);
	~MusicPlayer() override;

	void hasNativeMT32(bool nativeMT32) { _mt32Native = nativeMT32; }
	bool nativeMT32() const { return _mt32Native; }
	// 0-255, clamped.
	void setVolume(int volume);
	int getVolume() const { return _masterVolume; }

	// XMIDI music and effect files, by name through the resource manager, or taken over
	// (malloc'd data).
	void playMusic(const char *filename);
	void playMusic(uint8 *data, uint32 size);
	void loadSoundEffectFile(const char *filename);
	void loadSoundEffectFile(uint8 *data, uint32 size);
	void stopMusic();
	void stopSoundEffect();
	void playTrack(uint8 track, bool loop);
	void playSoundEffect(uint8 track);
	void beginFadeOut();
	void setMusicPlaying(bool playing);
	bool isMusicPlaying() const { return _musicPlaying; }
	bool isEffectPlaying() const { return _effectPlaying; }
	bool isFadingOut() const { return _fadingOut; }

	// MidiDriver.
	int open() override;
	void close() override;
	void send(uint32 b) override;
	void metaEvent(byte type, byte *data, uint16 length) override;
	void setTimerCallback(void *timerParam, void (*timerProc)(void *)) override;
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// The driver's timer procedure: the fade, then the music and effect parsers.
	static void onTimer(void *data);

private:
	MusicPlayer(const MusicPlayer &);
	MusicPlayer &operator=(const MusicPlayer &);

	uint32 now() const;
	void setVolumeLocked(int volume);
	byte scaled(int volume) const { return (byte)(volume * _masterVolume / 255); }

	MidiChannel *_channels[32]; // 0-15 the MIDI channels, 16-31 locked ones
	int32 _channelMap[16];
	uint8 _channelVolumes[16];
	MidiDriver *_driver;
	bool _mt32Native;
	uint8 _masterVolume;
	bool _musicPlaying;
	bool _effectPlaying;
	uint32 _fadeStart;
	bool _fadingOut;
	bool _musicLoops;
	bool _timerForMusic;
	MidiParser *_musicParser;
	uint8 *_musicData;
	MidiParser *_effectParser;
	uint8 *_effectData;
	KyraEngine *_vm;
	Common::Mutex _mutex;
};

} // End of namespace Kyra

#endif
