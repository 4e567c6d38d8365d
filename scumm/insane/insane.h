// Full Throttle's action sequences.
#ifndef SCUMM_INSANE_INSANE_H
#define SCUMM_INSANE_INSANE_H

#include "common/types.h"

namespace Scumm {

class Chunk;
class ScummEngine;

class Insane {
public:
	explicit Insane(ScummEngine *scumm);
	~Insane();

	// The cut-scene exit key during an action sequence; may ask the video to end.
	void escapeKeyHandler();
	// The frame rate the scene's videos play at.
	void setSmushParams(int speed);
	// Runs scene mode to its end.
	void runScene(int mode);

	// The SMUSH player's hooks while an action sequence plays: the start and end of every
	// frame (dst the frame buffer, maxFrame the video's last frame number), each IACT and
	// each SKIP sub-chunk.
	void beforeFrame();
	void afterFrame(byte *dst, int32 codecParam, int32 curFrame, int32 maxFrame);
	void dispatchIACT(byte *dst, int32 codecParam, int32 setupsan1, int32 setupsan2, Chunk &b, int32 size,
	                  int32 flags);
	void handleSkipChunk(Chunk &b);

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
