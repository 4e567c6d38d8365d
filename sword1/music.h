// Broken Sword 1: the tunes, two voices cross-fading.
#ifndef SWORD1_MUSIC_H
#define SWORD1_MUSIC_H

#include "common/types.h"

namespace Audio {
class Mixer;
}

namespace Sword1 {

class Music {
public:
	explicit Music(Audio::Mixer *mixer);
	~Music();

	// Starts a tune (loop non-zero repeats it), fading out what plays; an empty tune
	// fades everything out.
	void startMusic(int32 tune, int32 loop);
	void fadeDown();
	void setVolume(uint8 left, uint8 right);
	void giveVolume(uint8 *left, uint8 *right);

private:
	Audio::Mixer *_mixer;
	uint8 _volumeL, _volumeR;
};

} // End of namespace Sword1

#endif
