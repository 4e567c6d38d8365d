// Joe and the persons walking through the room's areas.
#include "queen/walk.h"

#include "common/debug.h"
#include "common/util.h"
#include "queen/bankman.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include <cassert>
#include <cstring>
#include <strings.h>

namespace Queen {

// Finds a way through the room's areas and walks Joe (bob 0) or a person's bob along it. moveJoe
// and movePerson both empty the lists, look up the areas of start and end, and let calc turn the
// chain of areas into straight steps in _walkData. A prepare pass then gives the steps their
// frames and facing, and an animate pass plays them one after the other, updating the screen until
// the bob stands still. The lists count from 1 and serve Joe and persons alike, so a walk started
// inside another one overwrites its steps.
const MovePersonData Walk::_moveData[] = {
	{ "COMPY", -1, -6, 1, 6, 0, 0, 0, 0, 12, 12, 1, 14 },
	{ "DEINO", -1, -8, 1, 8, 0, 0, 0, 0, 11, 11, 1, 10 },
	{ "FAYE", -1, -6, 1, 6, 13, 18, 7, 12, 19, 22, 2, 5 },
	{ "GUARDS", -1, -6, 1, 6, 0, 0, 0, 0, 7, 7, 2, 5 },
	{ "PRINCESS1", -1, -6, 1, 6, 13, 18, 7, 12, 19, 21, 2, 5 },
	{ "PRINCESS2", -1, -6, 1, 6, 13, 18, 7, 12, 19, 21, 2, 5 },
	{ "AMGUARD", -1, -6, 1, 6, 13, 18, 7, 12, 19, 21, 2, 5 },
	{ "SPARKY", -1, -6, 1, 6, 13, 18, 7, 12, 21, 20, 2, 5 },
	{ "LOLA_SHOWER", -1, -6, 55, 60, 0, 0, 0, 0, 7, 7, 2, 5 },
	{ "LOLA", -24, -29, 24, 29, 0, 0, 0, 0, 30, 30, 2, 5 },
	{ "BOB", -15, -20, 15, 20, 21, 26, 0, 0, 27, 29, 2, 5 },
	{ "CHEF", -1, -4, 1, 4, 0, 0, 0, 0, 1, 5, 2, 4 },
	{ "HENRY", -1, -6, 1, 6, 0, 0, 0, 0, 7, 7, 2, 6 },
	{ "ANDERSON", -1, -6, 1, 6, 0, 0, 0, 0, 7, 7, 2, 5 },
	{ "JASPAR", -4, -9, 4, 9, 16, 21, 10, 15, 1, 3, 1, 10 },
	{ "PYGMY", -7, -12, 7, 12, 0, 0, 0, 0, 27, 27, 2, 5 },
	{ "FRANK", 7, 12, 1, 6, 0, 0, 0, 0, 13, 13, 2, 4 },
	{ "WEDGEWOOD", -20, -25, 20, 25, 0, 0, 0, 0, 1, 1, 1, 5 },
	{ "TMPD", -1, -6, 1, 6, 13, 18, 7, 12, 19, 21, 2, 5 },
	{ "IAN", -1, -6, 1, 6, 0, 0, 0, 0, 7, 7, 2, 6 },
	{ "*", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
};

// The room's areas stay null until resetWalkData fetches them, so that call has to come before any
// of the path finding.
Walk::Walk(QueenEngine *vm)
    : _roomArea(nullptr), _roomAreaCount(0), _walkDataCount(0), _areaStrikeCount(0), _areaListCount(0),
      _joeInterrupted(false), _joeMoveBlock(false), _inSpecialArea(false), _vm(vm) {
	memset(_walkData, 0, sizeof(_walkData));
	memset(_areaStrike, 0, sizeof(_areaStrike));
	memset(_areaList, 0, sizeof(_areaList));
}

// The assert checks against the largest possible array, not against _roomAreaCount, so a number
// above the room's count still passes. Number 0 is accepted as well.
const Area *Walk::area(uint16 num) const {
	// Area numbers come from the grid and the walk lists, both within the room's array.
	assert(num < MAX_AREAS_NUMBER);
	return &_roomArea[num];
}

// The closing "*" row ends the search and is also the answer for an unknown or null name, so
// callers get a usable row and never null.
const MovePersonData *Walk::findMovePersonData(const char *name) {
	const MovePersonData *mpd = _moveData;
	while (strcmp(mpd->name, "*") != 0) {
		if (name && !strcasecmp(mpd->name, name))
			return mpd;
		++mpd;
	}
	return mpd;
}

void Walk::resetWalkData() {
	const uint16 room = _vm->logic()->currentRoom();
	// Takes the address of entry 0, so that area numbers, which start at 1, index the array
	// directly.
	_roomArea = _vm->grid()->area(room, 0);
	_roomAreaCount = _vm->grid()->areaMax(room);
	_walkDataCount = 0;
	memset(_walkData, 0, sizeof(_walkData));
	_areaStrikeCount = 0;
	memset(_areaStrike, 0, sizeof(_areaStrike));
	_areaListCount = 0;
	memset(_areaList, 0, sizeof(_areaList));
}

// Measures squared distances to the nearer box edges. For a box of x 10..50 and y 20..40 the point
// (60, 45) gives dx 10 and dy 5, so 125. On a tie the lower area number stays, and a room without
// areas yields 1.
uint16 Walk::findAreaPosition(int16 *x, int16 *y, bool recalibrate) {
	uint16 res = 1;
	uint32 minDist = ~0u;
	for (uint16 i = 1; i <= _roomAreaCount; ++i) {
		const Box &b = area(i)->box;
		const int32 dx1 = ABS(b.x1 - *x), dx2 = ABS(b.x2 - *x);
		const int32 dy1 = ABS(b.y1 - *y), dy2 = ABS(b.y2 - *y);
		const uint32 dx = (uint32)MIN(dx1, dx2);
		const uint32 dy = (uint32)MIN(dy1, dy2);
		uint32 dist;
		// Within the box's x range only the vertical distance counts, and within its y range only
		// the horizontal one; a point outside both is measured to the nearest corner.
		if (*x >= b.x1 && *x <= b.x2)
			dist = dy * dy;
		else if (*y >= b.y1 && *y <= b.y2)
			dist = dx * dx;
		else
			dist = dx * dx + dy * dy;
		if (dist < minDist) {
			minDist = dist;
			res = i;
		}
	}
	// Without areas the result 1 names no entry of this room, so the point is left alone.
	if (recalibrate && _roomAreaCount > 0) {
		const Box &b = area(res)->box;
		*x = CLIP<int16>(*x, b.x1, b.x2);
		*y = CLIP<int16>(*y, b.y1, b.y2);
	}
	return res;
}

bool Walk::isAreaStruck(uint16 a) const {
	for (uint16 i = 1; i <= _areaStrikeCount; ++i) {
		if (_areaStrike[i] == a)
			return true;
	}
	return false;
}

// Bits run downwards from the area count: with 5 areas a mask of 10 (binary 01010) names areas 2
// and 4, and 2 is tried first. The sign of mapNeighbours marks a special area for animateJoe, so
// it is dropped before the bits are read.
uint16 Walk::findFreeArea(uint16 a) const {
	const uint16 mask = (uint16)ABS(area(a)->mapNeighbours);
	for (uint16 i = 1; i <= _roomAreaCount; ++i) {
		// area 1 is the highest bit of the mask
		if ((mask & (1 << (_roomAreaCount - i))) && !isAreaStruck(i))
			return i;
	}
	return 0;
}

// A depth-first search: it goes on to the first untried neighbour and steps back at a dead end.
// With links 1-2, 1-3 and 3-4, the way from 1 to 4 grows as 1, 1 2, 1, 1 3, 1 3 4. It takes the
// first chain found, which need not be the shortest.
bool Walk::calcPath(uint16 oldArea, uint16 newArea) {
	debug(9, "Walk::calcPath(%d, %d)", oldArea, newArea);
	_areaListCount = _areaStrikeCount = 1;
	_areaList[1] = _areaStrike[1] = oldArea;
	uint16 a = oldArea;
	while (_areaListCount > 0 && a != newArea) {
		const uint16 next = findFreeArea(a);
		if (next == 0) {
			// a dead end: back to the area before it
			_areaList[_areaListCount] = 0;
			// The area left here stays in the strike list. Without that the search would enter the
			// same dead end again and not finish.
			--_areaListCount;
			a = _areaListCount > 0 ? _areaList[_areaListCount] : 0;
		} else {
			++_areaListCount;
			// Entry 0 is unused, so a chain holds at most 15 areas.
			assert(_areaListCount < MAX_WALK_DATA);
			_areaList[_areaListCount] = next;
			++_areaStrikeCount;
			assert(_areaStrikeCount < MAX_WALK_DATA);
			_areaStrike[_areaStrikeCount] = next;
			a = next;
		}
	}
	// When the search has failed, the start itself was taken back and its entry zeroed; otherwise
	// entry 1 still holds oldArea.
	return _areaList[1] != 0;
}

// Picks one coordinate for passing between two boxes: last if it lies in the overlap, else the
// middle. For 10..50 and 40..90 the overlap is 40..50, so 45 stays 45 and 20 becomes 45. The
// second half of the test covers boxes that do not overlap, where lo exceeds hi.
int16 Walk::crossing(int16 a1, int16 a2, int16 b1, int16 b2, int16 last) {
	const int16 lo = MAX(a1, b1);
	const int16 hi = MIN(a2, b2);
	if ((last >= lo && last <= hi) || (last >= hi && last <= lo))
		return last;
	return (int16)((lo + hi) / 2);
}

void Walk::incWalkData(int16 px, int16 py, int16 x, int16 y, uint16 areaNum) {
	const int16 dx = (int16)(x - px);
	const int16 dy = (int16)(y - py);
	debug(9, "Walk::incWalkData(%d, %d, %d)", dx, dy, areaNum);
	// A step without length is dropped, so _walkDataCount can stay 0 for a walk that ends where it
	// began; the callers then skip the animation.
	if (dx == 0 && dy == 0)
		return;
	++_walkDataCount;
	assert(_walkDataCount < MAX_WALK_DATA);
	WalkData *pwd = &_walkData[_walkDataCount];
	pwd->dx = dx;
	pwd->dy = dy;
	pwd->area = area(areaNum);
	pwd->areaNum = areaNum;
}

// Area number 0 means the point lies in no area. The target is then pulled into the nearest box,
// while the start only gets an area number, because the bob really stands there. x and y are
// copies, so the caller's target does not change.
bool Walk::calc(uint16 oldArea, uint16 newArea, int16 oldx, int16 oldy, int16 x, int16 y) {
	if (newArea == 0)
		newArea = findAreaPosition(&x, &y, true);
	if (oldArea == 0)
		oldArea = findAreaPosition(&oldx, &oldy, false);

	if (oldArea == newArea) {
		incWalkData(oldx, oldy, x, y, newArea);
		return true;
	}
	if (!calcPath(oldArea, newArea))
		return false;

	// Each crossing starts from the one before, which keeps the line straight where the boxes
	// allow it. A step belongs to the area it leaves, and the final one after the loop to the
	// target's area.
	int16 px = oldx, py = oldy;
	for (uint16 i = 1; i < _areaListCount; ++i) {
		const uint16 a1 = _areaList[i];
		const uint16 a2 = _areaList[i + 1];
		const Box &b1 = area(a1)->box;
		const Box &b2 = area(a2)->box;
		const int16 cx = crossing(b1.x1, b1.x2, b2.x1, b2.x2, px);
		const int16 cy = crossing(b1.y1, b1.y2, b2.y1, b2.y2, py);
		incWalkData(px, py, cx, cy, a1);
		px = cx;
		py = cy;
	}
	incWalkData(px, py, x, y, newArea);
	return true;
}

namespace {

// |dy| weighted by the area's perspective: a step with |dx| below it counts as vertical.
int16 verticalWeight(const WalkData *pwd) {
	// With a scale difference of 40, a box 100 high and |dy| 50, the inner term is 40 * 50 / 100 /
	// 2 = 10 and the weight 500. The divisions drop fractions, so |dy| 2 weighs 0 and cannot count
	// as vertical.
	const int16 s = pwd->area->scaleDiff();
	int16 k = (int16)ABS(pwd->dy);
	const int16 h = (int16)(pwd->area->box.y2 - pwd->area->box.y1);
	// a flat area has no perspective to weigh with
	if (s > 0 && h != 0)
		k = (int16)(ABS(pwd->dy) * ((s * ABS(pwd->dy) / h) / 2));
	return k;
}

} // End of anonymous namespace

// Sideways steps share frames 11 to 18 for both directions; animateJoe mirrors them for the left.
// Needs the steps that calc or incWalkData has stored.
void Walk::animateJoePrepare() {
	for (uint16 i = 1; i <= _walkDataCount; ++i) {
		WalkData *pwd = &_walkData[i];
		pwd->anim.firstFrame = 11;
		pwd->anim.lastFrame = 18;
		pwd->anim.facing = (pwd->dx < 0) ? DIR_LEFT : DIR_RIGHT;

		const int16 s = pwd->area->scaleDiff();
		// A level step has weight 0 and so stays sideways, as does a step whose |dx| equals the
		// weight.
		if (ABS(pwd->dx) < verticalWeight(pwd)) {
			const bool up = pwd->dy < 0;
			// a shrinking area turns the view round
			const bool back = (s < 0) ? !up : up;
			if (back) {
				pwd->anim.firstFrame = 25;
				pwd->anim.lastFrame = 30;
				pwd->anim.facing = DIR_BACK;
			} else {
				pwd->anim.firstFrame = 19;
				pwd->anim.lastFrame = 24;
				pwd->anim.facing = DIR_FRONT;
			}
		}
	}
}

void Walk::animatePersonPrepare(const MovePersonData *mpd, int direction) {
	// True when the left frames are the right ones mirrored, as in the LOLA row with -24 and 24.
	// FRANK, with 7 and 1, has left frames of its own.
	const bool sameLeftRight = ABS(mpd->walkLeft1) == ABS(mpd->walkRight1);
	auto setLeft = [mpd](WalkAnim &a) {
		a.firstFrame = mpd->walkLeft1;
		a.lastFrame = mpd->walkLeft2;
	};
	auto setRight = [mpd](WalkAnim &a) {
		a.firstFrame = mpd->walkRight1;
		a.lastFrame = mpd->walkRight2;
	};
	for (uint16 i = 1; i <= _walkDataCount; ++i) {
		WalkData *pwd = &_walkData[i];
		WalkAnim &a = pwd->anim;
		if (pwd->dx < 0) {
			setLeft(a);
			a.facing = DIR_LEFT;
		} else if (pwd->dx > 0) {
			setRight(a);
			a.facing = DIR_RIGHT;
		} else if (sameLeftRight) {
			setRight(a);
			a.facing = DIR_RIGHT;
		} else if (direction == -3) {
			setLeft(a);
			a.facing = DIR_LEFT;
		} else {
			setRight(a);
			a.facing = DIR_RIGHT;
		}

		// A vertical step replaces the sideways facing. Its frames change only if the person has
		// such frames: BOB has back frames 21 to 26 but no front ones, so he walks down on 15 to
		// 20 while facing front.
		if (ABS(pwd->dx) < verticalWeight(pwd)) {
			if (pwd->dy < 0) {
				if (mpd->walkBack1 >= 1) {
					a.firstFrame = mpd->walkBack1;
					a.lastFrame = mpd->walkBack2;
				} else if (pwd->dx < 0) {
					setLeft(a);
				} else {
					setRight(a);
				}
				a.facing = DIR_BACK;
			} else {
				if (mpd->walkFront1 >= 1) {
					a.firstFrame = mpd->walkFront1;
					a.lastFrame = mpd->walkFront2;
				} else if (!sameLeftRight) {
					if (direction == -3)
						setLeft(a);
					else
						setRight(a);
				} else if (pwd->dx < 0) {
					setLeft(a);
				} else {
					setRight(a);
				}
				a.facing = DIR_FRONT;
			}
		}
	}
}

// Needs at least one prepared step, since the first one sets Joe's facing and scale before he
// moves.
void Walk::animateJoe() {
	Logic *logic = _vm->logic();
	BobSlot *pbs = _vm->graphics()->bob(0);

	const WalkData *first = &_walkData[1];
	logic->joeFacing(first->anim.facing);
	logic->joeScale(first->area->calcScale(pbs->y));
	logic->joeFace();

	uint16 lastFacing = 0;
	// the special area's cut-scene may walk Joe again and reuse the steps
	uint16 finalFacing = first->anim.facing;
	for (uint16 i = 1; i <= _walkDataCount && !_joeInterrupted; ++i) {
		const WalkData *pwd = &_walkData[i];
		finalFacing = pwd->anim.facing;

		// A walk inside the special area's own cut-scene walks on: it would
		// start the cut-scene again and again.
		if (pwd->area->mapNeighbours < 0 && !_inSpecialArea) {
			_inSpecialArea = true;
			logic->handleSpecialArea((Direction)pwd->anim.facing, pwd->areaNum, i);
			_inSpecialArea = false;
			// Set after the handler returns, because a moveJoe inside it clears the flag at its
			// start.
			_joeMoveBlock = true;
			break;
		}
		// The frames restart only when the facing changes, so steps in the same direction run on
		// in one cycle.
		if (lastFacing != pwd->anim.facing)
			pbs->animNormal((uint16)pwd->anim.firstFrame, (uint16)pwd->anim.lastFrame, 1, false, false);
		lastFacing = pwd->anim.facing;

		// Speed follows perspective: 6 at scale 100, 3 at scale 50.
		const uint16 moveSpeed = (uint16)(_vm->grid()->findScale((uint16)pbs->x, (uint16)pbs->y) * 6 / 100);
		pbs->move((int16)(pbs->x + pwd->dx), (int16)(pbs->y + pwd->dy), (int16)moveSpeed);
		pbs->xflip = (pwd->dx < 0);
		while (pbs->moving) {
			const uint16 scale = pwd->area->calcScale(pbs->y);
			pbs->scale = scale;
			logic->joeScale(scale);
			pbs->scaleWalkSpeed(6);
			_vm->update(true);
			// stopJoe also sets _joeInterrupted, which ends the outer loop, so Joe stays where he
			// was stopped and the remaining steps are not walked.
			if (_vm->input()->cutawayQuit() || logic->joeWalk() == JWM_EXECUTE || _vm->quitRequested()) {
				stopJoe();
				break;
			}
		}
	}
	logic->joeFacing(finalFacing);
}

// Clears both flags first, since animateJoe and stopJoe report through them how the walk ended.
int16 Walk::moveJoe(int direction, int16 endx, int16 endy, bool inCutaway) {
	Logic *logic = _vm->logic();
	_joeInterrupted = false;
	_joeMoveBlock = false;
	int16 can = 0;
	resetWalkData();

	BobSlot *pbs = _vm->graphics()->bob(0);
	const int16 oldx = pbs->x;
	const int16 oldy = pbs->y;

	// Set before the walk starts, so that a JWM_EXECUTE seen by animateJoe was set during this
	// walk.
	logic->joeWalk(JWM_MOVE);

	const uint16 oldPos = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)oldx, (uint16)oldy);
	const uint16 newPos = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)endx, (uint16)endy);

	debug(9, "Walk::moveJoe(%d, %d, %d, %d, %d) - old = %d, new = %d", direction, oldx, oldy, endx, endy, oldPos,
	      newPos);

	bool found = true;
	// A cut-scene may send Joe to a point in no area, for instance off the floor. He then goes
	// there in one straight step, where calc would have pulled the target into the nearest box.
	if (newPos == 0 && inCutaway)
		incWalkData(oldx, oldy, endx, endy, oldPos < MAX_AREAS_NUMBER ? oldPos : 0);
	else
		found = calc(oldPos, newPos, oldx, oldy, endx, endy);

	if (found) {
		if (_walkDataCount > 0) {
			animateJoePrepare();
			animateJoe();
			if (_joeInterrupted)
				can = -1;
		}
	} else {
		// he cannot get there
		logic->joeSpeak(4);
		can = -1;
	}

	pbs->animating = false;
	// A special area overrides the other results, and the requested direction is not applied, so
	// the facing animateJoe set last remains.
	if (_joeMoveBlock) {
		can = -2;
		_joeMoveBlock = false;
	} else if (direction > 0) {
		logic->joeFacing((uint16)direction);
	}
	logic->joePrevFacing(logic->joeFacing());
	logic->joeFace();
	return can;
}

// Copies the step's frames into the slots from image on: FAYE going right with image 30 gets
// frames 1 to 6 in slots 30 to 35. Her left frames -1 to -6 lead to the same bank frames, and
// xflip mirrors them.
void Walk::animatePerson(const MovePersonData *mpd, uint16 image, uint16 bobNum, uint16 bankNum, int direction) {
	BobSlot *pbs = _vm->graphics()->bob(bobNum);
	const bool sameLeftRight = ABS(mpd->walkLeft1) == ABS(mpd->walkRight1);
	if (mpd->walkLeft1 == mpd->walkRight1 && direction == -3)
		pbs->xflip = true;

	for (uint16 i = 1; i <= _walkDataCount; ++i) {
		const WalkData *pwd = &_walkData[i];

		// persons the table does not know have no walking frames: they glide
		const uint16 first = (uint16)ABS(pwd->anim.firstFrame);
		const uint16 last = (uint16)ABS(pwd->anim.lastFrame);
		if (first != 0 && last >= first && image + (last - first) < MAX_FRAMES_NUMBER) {
			uint16 dst = image;
			for (uint16 f = first; f <= last; ++f)
				_vm->bankMan()->unpack(f, dst++, bankNum);
			pbs->animNormal(image, (uint16)(image + last - first), mpd->animSpeed, false,
			                sameLeftRight ? pbs->xflip : false);
		}

		const uint16 moveSpeed =
		    (uint16)(_vm->grid()->findScale((uint16)pbs->x, (uint16)pbs->y) * mpd->moveSpeed / 100);
		pbs->move((int16)(pbs->x + pwd->dx), (int16)(pbs->y + pwd->dy), (int16)moveSpeed);
		// FRANK's own left frames already look left, so his bob is not mirrored here.
		if (mpd->walkLeft1 < 0 || sameLeftRight)
			pbs->xflip = (pwd->dx < 0);

		while (pbs->moving) {
			_vm->update(false);
			pbs->scale = pwd->area->calcScale(pbs->y);
			pbs->scaleWalkSpeed(mpd->moveSpeed);
			// Jumps to the end of the step instead of stopping. Later steps are offsets from the
			// bob's position, so they would go astray from a point halfway.
			if (_vm->input()->cutawayQuit() || _vm->quitRequested()) {
				pbs->x = pbs->endx;
				pbs->y = pbs->endy;
				pbs->moving = false;
			}
		}
	}
}

// The target (0, 0) stands for no target and leaves the person untouched. When no way is found the
// result is -1, yet the person is still placed at the target.
int16 Walk::movePerson(const Person *pp, int16 endx, int16 endy, uint16 curImage, int direction) {
	if (endx == 0 && endy == 0) {
		warning("Walk::movePerson() - endx == 0 && endy == 0");
		return 0;
	}

	int16 can = 0;
	resetWalkData();

	const uint16 bobNum = (uint16)pp->actor->bobNum;
	const uint16 bankNum = pp->actor->bankNum;
	BobSlot *pbs = _vm->graphics()->bob(bobNum);
	const int16 oldx = pbs->x;
	const int16 oldy = pbs->y;

	const uint16 oldPos = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)oldx, (uint16)oldy);
	const uint16 newPos = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)endx, (uint16)endy);

	debug(9, "Walk::movePerson(%d, %d, %d, %d, %d) - old = %d, new = %d", direction, oldx, oldy, endx, endy, oldPos,
	      newPos);

	const MovePersonData *mpd = findMovePersonData(pp->name);

	if (calc(oldPos, newPos, oldx, oldy, endx, endy)) {
		if (_walkDataCount > 0) {
			animatePersonPrepare(mpd, direction);
			animatePerson(mpd, curImage, bobNum, bankNum, direction);
		}
	} else {
		can = -1;
	}

	// the person ends at the target, standing, whatever happened on the way
	const WalkData *last = _walkDataCount > 0 ? &_walkData[_walkDataCount] : nullptr;
	// Without a step the scale comes from the target's area, or from entry 0 when the target is in
	// none.
	const Area *endArea = last ? last->area : area(newPos < MAX_AREAS_NUMBER ? newPos : 0);
	pbs->x = pbs->endx = endx;
	pbs->y = pbs->endy = endy;
	pbs->moving = false;
	pbs->animating = false;
	pbs->scale = endArea->calcScale(endy);

	const bool facingBack = last && last->anim.facing == DIR_BACK;
	const uint16 standing = facingBack ? mpd->backStandingFrame : mpd->frontStandingFrame;
	const uint16 slot = (uint16)(bobNum + FRAMES_JOE);
	// A standing frame of 0, as in the "*" row, keeps the picture the bob already has.
	if (standing != 0) {
		_vm->bankMan()->unpack(standing, slot, bankNum);
		pbs->frameNum = slot;
	}

	const bool wentLeft = last && last->dx < 0;
	const uint16 obj = _vm->logic()->objectForPerson(bobNum);
	if (obj != 0)
		_vm->logic()->objectData(obj)->image = wentLeft ? -3 : -4;
	pbs->xflip = wentLeft;
	return can;
}

// Only ends the movement and notes the interruption; moveJoe turns off the frame animation once
// animateJoe has returned.
void Walk::stopJoe() {
	BobSlot *pbs = _vm->graphics()->bob(0);
	pbs->moving = false;
	_joeInterrupted = true;
}

} // End of namespace Queen
