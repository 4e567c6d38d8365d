// Simon engine: the hit-area table, and the pointer's hide count.
#include "simon/simon.h"

namespace Simon {

HitArea *SimonEngine::findHitArea(uint id) {
	for (HitArea &h : _hitAreas)
		if (h.id == id && h.flags)
			return &h;
	return nullptr;
}

void SimonEngine::enableHitArea(uint id) {
	HitArea *h = findHitArea(id);
	if (h)
		h->flags &= ~0x40;
}

void SimonEngine::mouseOff() {
	_mouseHideCount++;
}

void SimonEngine::mouseOn() {
	_lockWord |= 1;
	if (_mouseHideCount > 0)
		_mouseHideCount--;
	_lockWord &= ~1;
}

} // End of namespace Simon
