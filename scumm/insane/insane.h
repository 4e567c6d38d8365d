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

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
