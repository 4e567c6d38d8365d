// Broken Sword 1: the cut-scene player, which skips every sequence.
#include "sword1/animation.h"

namespace Sword1 {

MoviePlayer::MoviePlayer(Screen *screen, Audio::Mixer *mixer, OSystem *system) : _screen(screen), _mixer(mixer), _system(system) {
}

MoviePlayer::~MoviePlayer() {
}

// Sequences are not shown: the game goes on at once, with the palette, the screen and the
// sound as they were, and no movie file is looked for.
void MoviePlayer::play(uint32 sequenceId) {
	(void)sequenceId;
}

} // End of namespace Sword1
