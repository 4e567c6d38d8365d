// Sound effects and speech: the requests the scripts, the logic and the engine make.
//
// What exists today is the bookkeeping the rest of the engine relies on (the remembered
// effects a save game stores, pausing, the speech state); the effect table, the section
// sound files and the mixer channels come with the sound engine proper, so for now every
// effect and every speech line stays silent.
#ifndef SKY_SOUND_H
#define SKY_SOUND_H

#include "common/types.h"

namespace Audio {
class Mixer;
}

namespace Sky {

class Disk;

class Sound {
public:
	Sound(Audio::Mixer *mixer, Disk *disk, uint8 volume);
	~Sound();

	// The sound file of section n (0 the intro, game section + 1 in the game).
	void loadSoundSection(uint8 section);
	// A script's request for game sound 256-394 on channel 0 or 1.
	void fnStartFx(uint32 sound, uint8 channel);
	// Stops both effect channels and forgets the remembered effects.
	void fnStopFx();
	// Once a frame: plays the delayed effects that fall due.
	void runFxQueue();
	// After a restore: plays the remembered effects again at the next frame.
	void requeueSavedSounds();
	// True when the speech of the text started.
	bool playSpeech(uint16 textNum);
	void stopSpeech();
	bool isSpeechPlaying() const { return false; }
	void fnPauseFx();
	void fnUnPauseFx();

	// Per channel: sample number in the low byte and volume in the high byte of the last
	// effect to remember, 0xFFFF for none. Save games keep them.
	uint16 _savedSounds[2];

private:
	Sound(const Sound &);
	Sound &operator=(const Sound &);

	Audio::Mixer *_mixer;
	Disk *_skyDisk;
	uint8 _fxVolume;
	uint8 _section;
	bool _paused;
};

} // End of namespace Sky

#endif
