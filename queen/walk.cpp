// Joe and the persons walking through the room's areas.
#include "queen/walk.h"

#include "queen/graphics.h"
#include "queen/queen.h"

namespace Queen {

Walk::Walk(QueenEngine *vm) : _joeInterrupted(false), _joeMoveBlock(false), _vm(vm) {
}

int16 Walk::moveJoe(int direction, int16 endx, int16 endy, bool inCutaway) {
	// Path finding and the walking frames come with the walk code; Joe stays put.
	(void)direction;
	(void)endx;
	(void)endy;
	(void)inCutaway;
	_joeInterrupted = false;
	_joeMoveBlock = false;
	return 0;
}

int16 Walk::movePerson(const Person *pp, int16 endx, int16 endy, uint16 curImage, int direction) {
	(void)pp;
	(void)endx;
	(void)endy;
	(void)curImage;
	(void)direction;
	return 0;
}

void Walk::stopJoe() {
	_vm->graphics()->bob(0)->moving = false;
	_joeInterrupted = true;
}

} // End of namespace Queen
