// The interface of the music players.
#ifndef SCUMM_MUSIC_H
#define SCUMM_MUSIC_H

#include "common/types.h"

namespace Scumm {

class MusicEngine {
public:
	virtual ~MusicEngine() {}

	// 0 to 256.
	virtual void setMusicVolume(int vol) = 0;
	virtual void startSound(int sound) = 0;
	virtual void stopSound(int sound) = 0;
	virtual void stopAllSounds() = 0;
	// Non-zero while the sound plays.
	virtual int getSoundStatus(int sound) const = 0;
	// Music beats for the scripts' music timer.
	virtual int getMusicTimer() const { return 0; }
	// Stops the player before it is deleted.
	virtual void terminate() {}
};

} // End of namespace Scumm

#endif
