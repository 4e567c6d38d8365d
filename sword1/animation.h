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
	[[maybe_unused]] Screen *_screen;
	[[maybe_unused]] Audio::Mixer *_mixer;
	[[maybe_unused]] OSystem *_system;
};

} // End of namespace Sword1

#endif
