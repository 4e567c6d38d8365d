// Broken Sword 2: the sound manager: the effect queue, speech, the two music slots and the
// mute, pause and reverse-stereo flags.
#ifndef SWORD2_SOUND_H
#define SWORD2_SOUND_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// Result codes of the sound operations.
enum {
	kSoundOk = 0,
	kSoundErrMusicNotFound = 4,
	kSoundErrSpeechPlaying = 0x80004,
	kSoundErrSpeechNotPlaying = 0x80005,
	kSoundErrBadWav = 0x80006,
	kSoundErrFxPlaying = 0x80009,
	kSoundErrFxNotOpen = 0x8000B,
	kSoundErrNoSample = 0x8000D
};

class Sound {
public:
	explicit Sound(Sword2Engine *vm);
	~Sound();

	void queueFx(int32 res, int32 type, int32 delay, int32 volume, int32 pan);
	void updateFxQueue();
	int32 stopFx(int32 index);
	void stopAllFx();
	int32 setFxVolumeAndPan(int32 index, int volume, int pan);
	void pauseFx();
	void resumeFx();
	void pauseAll();
	void resumeAll();

	void setReverseStereo(bool on) { _reverseStereo = on; }
	bool isReverseStereo() const { return _reverseStereo; }
	void setSfxMuted(bool mute) { _sfxMuted = mute; }
	bool isSfxMute() const { return _sfxMuted; }
	void setSpeechMuted(bool mute) { _speechMuted = mute; }
	bool isSpeechMute() const { return _speechMuted; }
	void setMusicMuted(bool mute) { _musicMuted = mute; }
	bool isMusicMute() const { return _musicMuted; }

	int32 streamCompMusic(uint32 musicId, bool loop);
	void stopMusic(bool immediately);
	int32 getMusicTimeLeft();
	int32 stopSpeech();
	// A whole speech sample decoded into a new buffer (the caller frees it); its bytes.
	int32 loadSpeechSample(uint32 speechId, int16 **buffer);
	void resumeSpeech();

	uint32 _loopingMusicId;

private:
	Sword2Engine *_vm;
	bool _reverseStereo;
	bool _speechMuted;
	bool _sfxMuted;
	bool _musicMuted;
};

} // End of namespace Sword2

#endif
