// Broken Sword 2: the cut-scene player, which runs a sequence as narration with its subtitles.
#ifndef SWORD2_ANIMATION_H
#define SWORD2_ANIMATION_H

#include "common/types.h"
#include "sound/mixer.h"

class OSystem;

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

	bool isSeamless() const { return _seamless; }
	Audio::SoundHandle leadOutHandle() const { return _leadOutHandle; }

	// The message in the top bar while a sequence runs as narration, by language.
	static const char *narrationMessage(int language);

private:
	void openTextObject(MovieTextObject *t);
	void drawTextObject(MovieTextObject *t);
	void closeTextObject();
	void playDummy(MovieTextObject *text[], byte *leadOut, uint32 leadOutLen);
	void clearTopBar(bool show);

	Sword2Engine *_vm;
	Audio::Mixer *_mixer;
	OSystem *_system;
	byte *_textSurface;
	Audio::SoundHandle _leadOutHandle;
	bool _seamless;
};

} // End of namespace Sword2

#endif
