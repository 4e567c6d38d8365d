// Broken Sword 2: the cut-scene player, which runs a sequence as narration with its subtitles.
#ifndef SWORD2_ANIMATION_H
#define SWORD2_ANIMATION_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;
struct SpriteInfo;

// One subtitle of a cut-scene.
struct MovieTextObject {
	uint16 startFrame;
	uint16 endFrame;
	SpriteInfo *textSprite; // null for speech without text
	uint32 speechBufferSize;
	uint16 *speech; // 16-bit samples at 22050 Hz, or null
};

class MoviePlayer {
public:
	explicit MoviePlayer(Sword2Engine *vm);
	~MoviePlayer();

	// text: a null-terminated list of subtitles, or null. Always 0.
	int32 play(const char *filename, MovieTextObject *text[], int32 leadInRes, int32 leadOutRes);

private:
	Sword2Engine *_vm;
};

} // End of namespace Sword2

#endif
