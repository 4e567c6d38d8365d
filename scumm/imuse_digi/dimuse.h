// iMUSE Digital: the digital music and speech player of versions 7 and 8.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_H
#define SCUMM_IMUSE_DIGI_DIMUSE_H

#include "common/types.h"
#include "scumm/music.h"

class AudioStream;

namespace Scumm {

class ScummEngine;
class Serializer;

class IMuseDigital : public MusicEngine {
public:
	IMuseDigital(ScummEngine *scumm, int fps);
	~IMuseDigital() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	// Takes the ANAM table of num names of 9 bytes each (malloc'ed) and owns it.
	void setAudioNames(int32 num, char *names);
	// A sound effect from a sound resource.
	void startSfx(int sound, int priority);
	void setVolume(int sound, int volume);
	void setPan(int sound, int pan);
	void setPriority(int sound, int priority);
	void flushTracks();
	// Clears the music state (after stopAllSounds, before a load).
	void resetState();
	// Its tracks and music state in a save.
	void saveOrLoad(Serializer *s);
	// Starts the voice bundle entry of that name as sound soundId (10000: speech).
	void startVoiceBundle(const char *name, int soundId);
	void refreshScripts();
	// One script sound command of the digital-iMUSE games.
	void parseScriptCmds(int a, int b, int c, int d, int e, int f, int g, int h);
	// Plays speech from the stream as sound soundId (10000); takes the stream.
	void startVoiceStream(int soundId, AudioStream *stream);
	void pause(bool paused);
	// The lip-sync values of the speech playing, and of sync block syncId of the music.
	int32 getCurVoiceLipSyncWidth();
	int32 getCurVoiceLipSyncHeight();
	int32 getCurMusicLipSyncWidth(int syncId);
	int32 getCurMusicLipSyncHeight(int syncId);
	// Where the music playing is, in milliseconds.
	int32 getCurMusicPosInMs();

	ScummEngine *_vm;
	char *_audioNames;
	int32 _numAudioNames;
};

} // End of namespace Scumm

#endif
