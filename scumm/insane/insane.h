// Full Throttle's action sequences.
#ifndef SCUMM_INSANE_INSANE_H
#define SCUMM_INSANE_INSANE_H

namespace Scumm {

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

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
