// Broken Sword 1: the cut-scene player, which skips every sequence.
#ifndef SWORD1_ANIMATION_H
#define SWORD1_ANIMATION_H

#include "common/types.h"

class OSystem;

namespace Audio {
class Mixer;
}

namespace Sword1 {

class Screen;

class MoviePlayer {
public:
	MoviePlayer(Screen *screen, Audio::Mixer *mixer, OSystem *system);
	~MoviePlayer();
	// Returns at once: nothing is drawn, played or read.
	void play(uint32 sequenceId);

private:
	Screen *_screen;
	Audio::Mixer *_mixer;
	OSystem *_system;
};

} // End of namespace Sword1

#endif
