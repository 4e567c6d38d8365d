// The sound front end: sound queues, speech, CD tracks.
#ifndef SCUMM_SOUND_H
#define SCUMM_SOUND_H

#include "common/types.h"

namespace Scumm {

class ScummEngine;
class Serializer;

class Sound {
public:
	explicit Sound(ScummEngine *parent);
	~Sound();

	void setupSound();
	void updateCD();
	void processSound();
	void pauseSounds(bool pause);
	void stopAllSounds();
	void stopCD();
	bool pollCD() const;
	int isSoundRunning(int sound) const;
	bool isSoundInUse(int sound) const;
	// A version 5 script's sound command list of num values.
	void soundKludge(int *list, int num);
	void addSoundToQueue(int sound);
	// CD track: loops times, from startFrame for duration frames of 1/75 s.
	void playCDTrack(int track, int numLoops, int startFrame, int duration);
	void stopSound(int sound);
	// A talk-sound request: mode 1 the first pending one, others the second.
	void talkSound(uint32 offset, uint32 length, int mode, int channel);
	// Stops the speech that plays.
	void stopTalkSound();
	// Starts the speech of an HE game from offset.
	void startHETalkSound(uint32 offset);
	// Its members in a save, from format 35.
	void saveLoadWithSerializer(Serializer *s);
	// The CD track's sound that plays, 0 none.
	int _currentCDSound = 0;

	ScummEngine *_vm;
	byte _sfxMode; // bit 0x2 while speech plays
	bool _soundsPaused;
};

} // End of namespace Scumm

#endif
