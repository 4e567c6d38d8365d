// The two scripted scene animations (rooms 74 and 69).
#include "queen/sceneanim.h"

#include "queen/graphics.h"
#include "queen/queen.h"

namespace Queen {

SceneAnimation::SceneAnimation(QueenEngine *vm)
    : _state(0), _index(0), _obj1(nullptr), _obj2(nullptr), _objfx(nullptr), _screenShaken(false),
      _lastSoundIndex(0), _vm(vm) {
}

void SceneAnimation::prepareAnimation() {
	_obj1 = _vm->graphics()->bob(5);
	_obj1->clear();
	_obj1->active = true;
	_obj2 = _vm->graphics()->bob(6);
	_obj2->clear();
	_obj2->active = true;
	_objfx = _vm->graphics()->bob(7);
	_objfx->clear();
	_objfx->active = true;
	_index = 0;
	_lastSoundIndex = 0;
}

void SceneAnimation::updateLoopingScene() {
	if (_state == 0)
		return;
	// The scene tables come with the special moves that start the scenes.
}

void SceneAnimation::updateShakingScene() {
	if (_state == 0)
		return;
}

} // End of namespace Queen
