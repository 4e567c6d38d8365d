// The base of the cut-scene players: movie size, sound track and YUV-to-overlay colour
// conversion.
#ifndef GRAPHICS_ANIMATION_H
#define GRAPHICS_ANIMATION_H

#include "common/system.h"
#include "common/types.h"
#include "sound/mixer.h"

class AudioStream;

namespace Graphics {

// A player derives from it, gives _overlay a frame buffer of _movieWidth x _movieHeight
// overlay pixels and calls init(). There is no video decoder in this program: init()
// and decodeFrame() answer false, and the players then take their fallback path.
class BaseAnimationState {
public:
	// width x height: the player's frame buffer in pixels.
	BaseAnimationState(Audio::Mixer *snd, OSystem *sys, int width, int height);
	// Frees the colour tables.
	virtual ~BaseAnimationState();

	// Shows one decoded frame; planes are Y (width x height bytes), then Cb and Cr
	// ((width / 2) x (height / 2) bytes each). Players pass it on to plotYUV.
	virtual void drawYUV(int width, int height, byte *const *planes) = 0;
	// The movie's compressed sound track "<name>.ogg" or "<name>.mp3"; null when none.
	virtual AudioStream *createAudioStream(const char *name);

	// Opens the movie name; false: no movie can be played.
	bool init(const char *name);
	// Decodes and shows the next frame; false: no frame.
	bool decodeFrame();

	// (Re)builds the colour tables for the current 16-bit pixel format; nothing when they
	// already match it. Players call it again when the screen changes.
	void buildLookup();
	// Converts one frame into _overlay, centred. Parts of a frame larger than the movie
	// are dropped; with an odd width or height the last column or row, which has no
	// colour samples, is left as it was.
	void plotYUV(int width, int height, byte *const *planes);

protected:
	int _movieWidth;
	int _movieHeight;
	Audio::Mixer *_snd;
	OSystem *_sys;
	Audio::SoundHandle _bgSound; // the sound track; -1: none
	OverlayColor *_overlay;      // the player's frame buffer; null: none yet

	int _lutCalcNum;   // pixel format (565 or 555) the tables were built for; 0: none
	int16 *_colorTab;  // 4 x 256: Cr to red, Cr to green, Cb to green, Cb to blue
	uint16 *_rgbToPix; // 3 x 768: red, green, blue; entry 256 + v is channel value v
};

} // End of namespace Graphics

#endif
