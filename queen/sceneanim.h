// The two scripted scene animations (rooms 74 and 69).
#ifndef QUEEN_SCENEANIM_H
#define QUEEN_SCENEANIM_H

#include "queen/defs.h"

namespace Queen {

class QueenEngine;
struct BobSlot;

class SceneAnimation {
public:
	explicit SceneAnimation(QueenEngine *vm);

	// Binds bobs 5, 6 and 7, clears them and makes them active; starts at row 0.
	void prepareAnimation();
	void updateLoopingScene();
	void updateShakingScene();

	// 0 stopped, 1 playing, 2 stop requested.
	int16 state() const { return _state; }
	void state(int16 s) { _state = s; }

private:
	int16 _state;
	uint16 _index;
	BobSlot *_obj1;
	BobSlot *_obj2;
	BobSlot *_objfx;
	[[maybe_unused]] bool _screenShaken;
	uint16 _lastSoundIndex;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
