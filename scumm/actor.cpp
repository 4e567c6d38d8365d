// Actors: the record, placing, showing and hiding, the walk engine over the walk boxes and
// the engine operations that walk all actors each frame.
#include "scumm/actor.h"

#include "common/util.h"
#include "scumm/boxes.h"
#include "scumm/debugger.h"
#include "scumm/scumm.h"
#include "scumm/script.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace Scumm {

// A script variable of the actors' engine, through the engine's guarded access.
#define ENGINE_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

namespace {

// The script of the slot running now, 0 none: for the actor lookups' debug lines.
int runningScriptNumber(const ScummEngine &e) {
	return e._runningScriptSlot < NUM_SCRIPT_SLOT ? e.vm.slot[e._runningScriptSlot].number : 0;
}

} // namespace

ScummEngine *Actor::_vm = nullptr;

// Must run before the first Actor is constructed, as the constructor asserts _vm. The invalid box
// number depends on the game's data: with small block headers box 0 is a real box, so 255 marks
// none; otherwise boxes count from 1 and 0 is free for it.
void Actor::initActorClass(ScummEngine *scumm) {
	_vm = scumm;
	kInvalidBox = (scumm->_gameFeatures & GF_SMALL_BLOCK_HEADER) ? 255 : 0;
}

Actor::Actor() {
	assert(_vm != 0);
	_pos = Common::Point(0, 0);
	_clipOverride = Common::Rect();
	_auxBlock.reset();
	_walkdata = ActorWalkData();
	// Set before initActor, which uses the number as an index into the class table.
	_number = 0;
	initActor(-1);
}

Actor::~Actor() {
}

// Mode -1 clears the whole record and then goes on as mode 1, which also takes the actor out of
// its room and position. Mode 2 keeps room, position and costume but resets the facing. Any other
// mode only restores the defaults further down.
void Actor::initActor(int mode) {
	const int version = _vm->_version;
	if (mode == -1) {
		_top = _bottom = 0;
		_heOffsX = _heOffsY = 0;
		_needRedraw = _needBgReset = false;
		_costumeNeedsInit = false;
		_visible = false;
		_flip = false;
		_frame = 0;
		_walkbox = 0;
		_animProgress = 0;
		_heSkipLimbs = false;
		_drawToBackBuf = false;
		memset(_animVariable, 0, sizeof(_animVariable));
		memset(_palette, 0, sizeof(_palette));
		memset(_sound, 0, sizeof(_sound));
		_cost.reset();
		_walkdata = ActorWalkData();
		// 32000 in point3.x means that no second waypoint is stored; walkActorOld tests for it.
		_walkdata.point3.x = 32000;
		_walkScript = 0;
		memset(_heTalkQueue, 0, sizeof(_heTalkQueue));
		mode = 1;
	}
	if (mode == 1) {
		_costume = 0;
		_room = 0;
		_pos = Common::Point(0, 0);
		_facing = 180;
		_heCondMask = 1;
		_heNoTalkAnimation = false;
		if (version >= 7)
			_visible = false;
		_heSkipLimbs = false;
	} else if (mode == 2) {
		_facing = 180;
		_heCondMask = 1;
		_heSkipLimbs = false;
	}

	_elevation = 0;
	_width = 24;
	_talkColor = 15;
	_talkPosX = 0;
	_talkPosY = -80;
	_boxscale = 255;
	_scalex = _scaley = 255;
	_charset = 0;
	// Has to follow the mode blocks, which may have just changed _facing; otherwise a stale target
	// could start a turn.
	_targetFacing = _facing;
	_layer = 0;
	// Clears _moving before the speed is set below, since setActorWalkSpeed would otherwise
	// recompute a leg from old walk data.
	stopActorMoving();
	_shadowMode = 0;
	if (_vm->_heversion >= 61)
		_flip = false;
	setActorWalkSpeed(8, 2);
	_animSpeed = 0;
	if (version >= 6)
		_animProgress = 0;
	_ignoreBoxes = false;
	_forceClip = version >= 7 ? 100 : 0;
	_ignoreTurns = false;
	_talkFrequency = 256;
	_talkPan = 64;
	_talkVolume = 127;
	if (version <= 2) {
		_initFrame = 2;
		_walkFrame = 0;
		_standFrame = 1;
		_talkStartFrame = 5;
		_talkStopFrame = 4;
	} else {
		_initFrame = 1;
		_walkFrame = 2;
		_standFrame = 3;
		_talkStartFrame = 4;
		_talkStopFrame = 5;
	}
	_talkScript = 0;
	if (_vm->_heversion >= 72)
		_clipOverride = static_cast<ScummEngine_v72he *>(_vm)->_actorClipOverride;
	_auxBlock.reset();
	_heXmapNum = 0;
	_hePaletteNum = 0;
	_heTalking = false;

	// From version 7 on, the actor's classes are copied from entry 0 of the table; earlier
	// versions start with none.
	if (_vm->_objectClasses && _number < _vm->_numGlobalObjects)
		_vm->_objectClasses[_number] = version >= 7 ? _vm->_objectClasses[0] : 0;
}

bool Actor::isInCurrentRoom() const {
	return _room == _vm->_currentRoom;
}

int Actor::getActorXYPos(int &x, int &y) const {
	if (!isInCurrentRoom())
		return -1;
	x = _pos.x;
	y = _pos.y;
	return 0;
}

bool Actor::isInClass(int cls) {
	return _vm->getClass(_number, cls) != 0;
}

// Up to version 2 the players are a range of actor numbers held in two script variables, both ends
// included; later it is a class bit.
bool Actor::isPlayer() {
	if (_vm->_version <= 2) {
		const int lo = _vm->globalVar(42), hi = _vm->globalVar(43);
		return _number >= lo && _number <= hi;
	}
	return isInClass(31);
}

// Keeps the two fields that mirror class bits in step, so the walk and drawing state need not
// query the class table.
void Actor::classChanged(int cls, bool value) {
	if (cls == 21)
		_forceClip = value;
	if (cls == 22)
		_ignoreBoxes = value;
}

// ---- placing, showing, hiding ----

void Actor::putActor(int dstX, int dstY, int newRoom) {
	// Tested before _room changes: a visible speaker who is sent out of the current room must stop
	// talking.
	if (_visible && _vm->_currentRoom != newRoom && _vm->getTalkingActor() == _number)
		_vm->stopTalk();

	if (_vm->_gameId == GID_SAMNMAX && newRoom == 16 && _number == 5 && dstX == 235 && dstY == 236)
		dstX++;

	_pos.x = (int16)dstX;
	_pos.y = (int16)dstY;
	_room = (byte)newRoom;
	_needRedraw = true;

	if (ENGINE_VAR(VAR_EGO) == _number)
		_vm->_egoPositioned = true;

	if (_visible) {
		if (isInCurrentRoom()) {
			if (_moving) {
				stopActorMoving();
				startAnimActor(_standFrame);
			}
			adjustActorPos();
		} else {
			// Queued before hideActor, which resets _auxBlock.
			if (_vm->_heversion >= 71)
				static_cast<ScummEngine_v71he *>(_vm)->queueAuxBlock(this);
			hideActor();
		}
	} else if (isInCurrentRoom()) {
		showActor();
	}
}

// Snaps the actor to a permitted position, takes over the box found there and ends any walk.
// destbox is set as well, because startWalk tries that box first for the next target.
void Actor::adjustActorPos() {
	int x = _pos.x, y = _pos.y, box;
	clampToWalkBox(x, y, box);
	_pos.x = (int16)x;
	_pos.y = (int16)y;
	_walkdata.destbox = (byte)box;
	setBox(box);
	_walkdata.dest.x = -1;
	stopActorMoving();
	_cost.soundCounter = 0;
	// Both tests are needed because the invalid number may be 0 or 255. Up to version 4 the number
	// equal to the box count is accepted too.
	if (box != kInvalidBox && box < _vm->getNumBoxes() + (_vm->_version <= 4 ? 1 : 0)) {
		if (_vm->getBoxFlags(box) & 7)
			turnToDirection(_facing);
	}
}

// Moves x and y to the nearest point an actor may stand on and returns its box. Three passes widen
// the search: within 30, within 80, then without limit. Distances are compared with the square of
// the limit, so a best distance of 2500 fails the first pass (900) and is accepted in the second
// (6400). If no box qualifies, x and y stay as they were and box is kInvalidBox.
void Actor::clampToWalkBox(int &x, int &y, int &box) {
	if (_ignoreBoxes) {
		box = kInvalidBox;
		return;
	}
	static const int kThresholds[3] = {30, 80, 0};
	const int numBoxes = _vm->getNumBoxes();
	const int firstValid = (_vm->_gameFeatures & GF_SMALL_BLOCK_HEADER) ? 0 : 1;
	const int version = _vm->_version;
	const bool player = isPlayer();

	for (int pass = 0; pass < 3; pass++) {
		const int threshold = kThresholds[pass];
		// The starting value is also a limit: a box at this distance or beyond is not chosen, even
		// in the last pass.
		uint bestDist = version <= 2 ? 0xFFFFu * 16 : version <= 6 ? 0xFFFFu : 0x7FFFFFFFu;
		int bestBox = kInvalidBox;
		int16 bestX = (int16)x, bestY = (int16)y;
		// Versions up to 4 also answer for box number count (the last box again): the scan
		// starts below it, so that routes only meet boxes the route table knows.
		const int last = numBoxes - 1;
		if (last < firstValid) {
			box = kInvalidBox;
			return;
		}
		// Boxes are tried from the highest number down, so where boxes overlap the higher one
		// wins.
		for (int b = last; b >= firstValid; b--) {
			const int flags = _vm->getBoxFlags(b);
			// An invisible box is skipped, except that one also marked player-only remains open to
			// actors who are not players.
			if ((flags & kBoxInvisible) && !((flags & kBoxPlayerOnly) && !player))
				continue;
			if (threshold && _vm->inBoxQuickReject(b, x, y, threshold))
				continue;
			if (_vm->checkXYInBoxBounds(b, x, y)) {
				box = b;
				return;
			}
			int16 cx, cy;
			const uint dist = _vm->getClosestPtOnBox(b, x, y, cx, cy);
			if (dist < bestDist) {
				bestDist = dist;
				bestX = cx;
				bestY = cy;
				bestBox = b;
				if (dist == 0)
					break;
			}
		}
		if (bestDist == 0 || threshold == 0 || (uint)(threshold * threshold) >= bestDist) {
			if (bestBox != kInvalidBox) {
				x = bestX;
				y = bestY;
			}
			box = bestBox;
			return;
		}
	}
	box = kInvalidBox;
}

void Actor::setBox(int box) {
	_walkbox = (byte)box;
	setupActorScale();
}

// Derives the scale from the current box and position, so setBox calls it on each box change. With
// boxes ignored, the last scale is kept.
void Actor::setupActorScale() {
	if (_vm->_gameFeatures & GF_NO_BOX_SCALING) {
		_scalex = _scaley = 255;
		return;
	}
	if (_ignoreBoxes)
		return;
	if (_vm->_gameId == GID_SAMNMAX && (_vm->getBoxFlags(_walkbox) & kBoxPlayerOnly))
		return;
	_boxscale = (uint16)_vm->getBoxScale(_walkbox);
	int scale = _vm->getBoxScaleAt(_walkbox, _pos.x, _pos.y);
	// A damaged scale slot can ask for more than full size.
	scale = CLIP(scale, 0, 255);
	_scalex = _scaley = (byte)scale;
}

// Makes an actor of the current room visible. The position is fitted to the boxes first, and the
// costume is loaded before an animation is started on it. Does nothing if already visible or if
// there is no current room.
void Actor::showActor() {
	if (_vm->_currentRoom == 0 || _visible)
		return;
	adjustActorPos();
	_vm->ensureResourceLoaded(rtCostume, _costume);
	if (_costumeNeedsInit) {
		startAnimActor(_initFrame);
		if (_vm->_version <= 2) {
			startAnimActor(_standFrame);
			startAnimActor(_talkStopFrame);
		}
		_costumeNeedsInit = false;
	}
	if (_vm->_version <= 2 && !_moving)
		startAnimActor(_standFrame);
	stopActorMoving();
	_visible = true;
	_needRedraw = true;
}

void Actor::hideActor() {
	if (!_visible)
		return;
	// A walking actor is put into its stand frame first, so that it does not come back in the
	// middle of a stride.
	if (_moving) {
		stopActorMoving();
		startAnimActor(_standFrame);
	}
	_visible = false;
	_cost.soundCounter = 0;
	_needRedraw = false;
	_needBgReset = true;
	_auxBlock.reset();
}

void Actor::faceToObject(int obj) {
	if (!isInCurrentRoom())
		return;
	int x, y;
	if (_vm->getObjectOrActorXY(obj, x, y) == -1)
		return;
	turnToDirection(_pos.x < x ? 90 : 270);
}

// ---- walking ----

void Actor::stopActorMoving() {
	if (_walkScript)
		_vm->stopScript(_walkScript);
	_moving = 0;
}

// During a walk the current leg is recomputed from the present position, which also takes one
// step. The early return keeps a repeated call with the same speed from doing that.
void Actor::setActorWalkSpeed(uint newSpeedX, uint newSpeedY) {
	if (newSpeedX == _speedx && (int)newSpeedY == _speedy)
		return;
	_speedx = newSpeedX;
	_speedy = (int32)newSpeedY;
	if (_moving)
		calcMovementFactor(_walkdata.next);
}

// Only requests a turn; the facing itself changes in later walk calls. A direction of -1 means
// leave it alone.
void Actor::turnToDirection(int newdir) {
	if (newdir == -1 || _ignoreTurns)
		return;
	_moving &= ~MF_TURN;
	if (newdir != _facing) {
		// Up to version 3 a turn replaces a walk under way; later versions keep the walk's flags
		// and add the turn.
		if (_vm->_version <= 3)
			_moving = MF_TURN;
		else
			_moving |= MF_TURN;
		_targetFacing = (uint16)newdir;
	}
}

// Records the destination and flags a new leg; the movement itself is done by walkActor or
// walkActorOld, which plan the route box by box. An actor outside the current room is placed at
// the target straight away.
void Actor::startWalk(int destX, int destY, int dir) {
	int box = kInvalidBox;
	if (_vm->_version >= 4)
		clampToWalkBox(destX, destY, box);

	if (!isInCurrentRoom()) {
		_pos.x = (int16)destX;
		_pos.y = (int16)destY;
		if (dir != -1 && !(_vm->_version == 6 && _ignoreTurns))
			setDirection(dir);
		return;
	}

	if (_ignoreBoxes) {
		box = kInvalidBox;
		_walkbox = kInvalidBox;
	} else {
		// Reusing the previous destination box when it still contains the point avoids a search
		// and keeps the same box where several overlap.
		if (_vm->checkXYInBoxBounds(_walkdata.destbox, destX, destY))
			box = _walkdata.destbox;
		else
			clampToWalkBox(destX, destY, box);
		// A repeated order for the same walk must not restart it, or the actor would begin its leg
		// anew each time.
		if (_moving && _walkdata.destdir == dir && _walkdata.dest.x == destX && _walkdata.dest.y == destY)
			return;
	}

	if (_pos.x == destX && _pos.y == destY) {
		turnToDirection(dir);
		return;
	}

	_walkdata.dest.x = (int16)destX;
	_walkdata.dest.y = (int16)destY;
	_walkdata.destbox = (byte)box;
	_walkdata.destdir = (int16)dir;
	_walkdata.curbox = _walkbox;
	_walkdata.point3.x = 32000;
	// MF_IN_LEG survives so that a change of course does not restart the walk animation; other
	// flags, such as a pending turn or last leg, are dropped.
	_moving = (_moving & MF_IN_LEG) | MF_NEW_LEG;
}

// Sets up a straight leg to next in 16.16 fixed point and takes its first step. Returns 0 if the
// actor is already there. The vertical speed is tried first, and if x then exceeds its limit, x is
// capped and y recomputed. With speeds 8 and 2 and a leg of (100, 10), x would be 20 a step, so it
// becomes 8 and y 0.8.
int Actor::calcMovementFactor(const Common::Point &next) {
	if (next.x == _pos.x && next.y == _pos.y)
		return 0;
	const int64 diffX = next.x - _pos.x, diffY = next.y - _pos.y;
	int64 deltaYFactor = (int64)_speedy << 16;
	if (diffY < 0)
		deltaYFactor = -deltaYFactor;
	int64 deltaXFactor = deltaYFactor * diffX;
	if (diffY != 0)
		deltaXFactor /= diffY;
	else
		deltaYFactor = 0;

	if ((uint64)ABS(deltaXFactor >> 16) > _speedx) {
		deltaXFactor = (int64)_speedx << 16;
		if (diffX < 0)
			deltaXFactor = -deltaXFactor;
		deltaYFactor = deltaXFactor * diffY;
		if (diffX != 0)
			deltaYFactor /= diffX;
		else
			deltaXFactor = 0;
	}

	// cur is the start of the leg, not the running position; actorWalkStep measures the distance
	// covered from it.
	_walkdata.cur = _pos;
	_walkdata.next = next;
	_walkdata.deltaXFactor = (int32)deltaXFactor;
	_walkdata.deltaYFactor = (int32)deltaYFactor;
	_walkdata.xfrac = 0;
	_walkdata.yfrac = 0;

	if (_vm->_gameId == GID_DIG || _vm->_gameId == GID_COMI) {
		// With these arguments up is 0, right 90 and down 180 degrees, as screen y grows
		// downwards.
		const double angle = atan2((double)deltaXFactor, (double)-deltaYFactor) * 180.0 / M_PI;
		_targetFacing = (uint16)normalizeAngle((int)angle);
	} else if (ABS(deltaXFactor) > 2 * ABS(deltaYFactor)) {
		_targetFacing = deltaXFactor > 0 ? 90 : 270;
	} else {
		_targetFacing = deltaYFactor > 0 ? 180 : 0;
	}
	return actorWalkStep();
}

// Takes one step of the leg and returns 1, or returns 0 once both axes have covered their
// distance. The test precedes the move, so the step that lands on the end still returns 1 and the
// next call reports the end.
int Actor::actorWalkStep() {
	_needRedraw = true;
	const int nextFacing = updateActorDirection(true);
	if (!(_moving & MF_IN_LEG) || _facing != nextFacing) {
		if (_walkFrame != _frame || _facing != nextFacing)
			startWalkAnim(1, nextFacing);
		_moving |= MF_IN_LEG;
	}

	// The actor takes over the new box, and its scale, as soon as its position lies inside it.
	if (_walkbox != _walkdata.curbox && _vm->checkXYInBoxBounds(_walkdata.curbox, _pos.x, _pos.y))
		setBox(_walkdata.curbox);

	const int distX = ABS(_walkdata.next.x - _walkdata.cur.x);
	const int distY = ABS(_walkdata.next.y - _walkdata.cur.y);
	if (ABS(_pos.x - _walkdata.cur.x) >= distX && ABS(_pos.y - _walkdata.cur.y) >= distY) {
		_moving &= ~MF_IN_LEG;
		return 0;
	}

	// The factor is divided by 256 and multiplied by the scale, so smaller actors walk slower.
	// From x 0 with a factor of 8 pixels and scale 255 the result is 522240: 7 whole pixels, with
	// 63488 kept in xfrac so slow walks lose nothing to rounding.
	int64 x16 = (int64)_pos.x * 65536 + _walkdata.xfrac + ((int64)(_walkdata.deltaXFactor >> 8)) * _scalex;
	_walkdata.xfrac = (uint16)(x16 & 0xFFFF);
	int x = (int)(x16 >> 16);
	int64 y16 = (int64)_pos.y * 65536 + _walkdata.yfrac + ((int64)(_walkdata.deltaYFactor >> 8)) * _scaley;
	_walkdata.yfrac = (uint16)(y16 & 0xFFFF);
	int y = (int)(y16 >> 16);

	// A step past the end is cut back to it, which the end test above relies on for landing
	// exactly.
	if (ABS(x - _walkdata.cur.x) > distX)
		x = _walkdata.next.x;
	if (ABS(y - _walkdata.cur.y) > distY)
		y = _walkdata.next.y;
	_pos.x = (int16)x;
	_pos.y = (int16)y;
	return 1;
}

// Starts walking (1), changes direction only (2) or ends the walk (3). An actor with a walk script
// passes the command and angle to it instead, and nothing else is done here. Angle -1 keeps the
// present facing.
void Actor::startWalkAnim(int cmd, int angle) {
	if (angle == -1)
		angle = _facing;

	if (_walkScript) {
		int args[25] = {};
		args[0] = _number;
		args[1] = cmd;
		args[2] = angle;
		_vm->runScript(_walkScript, true, false, args);
		return;
	}
	switch (cmd) {
	case 1:
		setDirection(angle);
		startAnimActor(_walkFrame);
		break;
	case 2:
		setDirection(angle);
		break;
	case 3:
		turnToDirection(angle);
		startAnimActor(_standFrame);
		break;
	}
}

// Bends a wanted direction to what the box and the flip classes allow. Bit 1024, above the
// degrees, marks a result that may be reached by stages; directions fixed by the box come back
// without it and are taken at once.
int Actor::remapDirection(int dir, bool isWalking) {
	if (_ignoreBoxes && _vm->_gameId != GID_LOOM_CD && _vm->_gameId != GID_LOOM)
		return normalizeAngle(dir) | 1024;

	const int box = _walkbox;
	if (box >= 0 && box < (int)(sizeof(_vm->_extraBoxFlags) / sizeof(_vm->_extraBoxFlags[0])) &&
	    _vm->_extraBoxFlags[box]) {
		const uint16 value = _vm->_extraBoxFlags[box];
		const int e = value & 0x3FFF;
		// With bit 15 set the box's angle is forced; otherwise the nearer of the two ways along it
		// is taken. For an angle of 90, a direction of 45 becomes 90 and 200 becomes 270.
		if ((value & 0x8000) || (e - 90 < dir && dir < e + 90))
			dir = e;
		else
			dir = e + 180;
	}

	bool flipX = _walkdata.deltaXFactor > 0;
	bool flipY = _walkdata.deltaYFactor > 0;
	const int flags = box == kInvalidBox ? 0 : _vm->getBoxFlags(box);
	if ((flags & kBoxXFlip) || isInClass(30)) {
		dir = 360 - dir;
		flipX = !flipX;
	}
	if ((flags & kBoxYFlip) || isInClass(29)) {
		dir = 180 - dir;
		flipY = !flipY;
	}

	const bool v78 = _vm->_version >= 7;
	switch (flags & 7) {
	case 1:
		if (v78)
			return dir < 180 ? 90 : 270;
		if (isWalking)
			return flipX ? 90 : 270;
		return dir == 90 ? 90 : 270;
	case 2:
		if (v78)
			return dir >= 91 && dir <= 269 ? 180 : 0;
		if (isWalking)
			return flipY ? 180 : 0;
		return dir == 0 ? 0 : 180;
	case 3:
		return 270;
	case 4:
		return 90;
	case 5:
		return 0;
	case 6:
		return 180;
	}
	return normalizeAngle(dir) | 1024;
}

// Returns the facing for this frame without setting it. Before version 7 an unforced turn advances
// one quadrant per call.
int Actor::updateActorDirection(bool isWalking) {
	if (_vm->_version == 6 && _ignoreTurns)
		return _facing;

	const int from = angleToQuadrant(false, _facing);
	const int dir = remapDirection(_targetFacing, isWalking);
	if (_vm->_version >= 7 || !(dir & 1024))
		return dir & 1023;

	int to = angleToQuadrant(false, dir & 1023);
	int diff = to - from;
	// More than two quadrants one way is shorter the other way: from 0 to 3 the difference is 3,
	// so the step goes to -1, which the modulo below turns into 3.
	if (ABS(diff) > 2)
		diff = -diff;
	if (diff > 0)
		to = from + 1;
	else if (diff < 0)
		to = from - 1;
	else
		to = from;
	return quadrantToAngle(false, (to + 4) % 4);
}

// Advances one frame: continue the current leg, or finish the walk, or turn, or plan the next leg
// through the boxes. MF_NEW_LEG skips straight to planning.
void Actor::walkActor() {
	// A frozen actor may still turn, but its walk stays as it is until the flag goes.
	if (_vm->_version >= 7 && (_moving & MF_FROZEN)) {
		if (_moving & MF_TURN) {
			const int dir = updateActorDirection(false);
			if (_facing != dir)
				setDirection(dir);
			else
				_moving &= ~MF_TURN;
		}
		return;
	}
	if (!_moving)
		return;

	if (!(_moving & MF_NEW_LEG)) {
		if ((_moving & MF_IN_LEG) && actorWalkStep())
			return;
		if (_moving & MF_LAST_LEG) {
			// Cleared before startWalkAnim, whose closing turn sets MF_TURN again and so must come
			// afterwards.
			_moving = 0;
			setBox(_walkdata.destbox);
			startWalkAnim(3, _walkdata.destdir);
			return;
		}
		if (_moving & MF_TURN) {
			const int dir = updateActorDirection(false);
			if (_facing != dir)
				setDirection(dir);
			else
				_moving = 0;
			return;
		}
		setBox(_walkdata.curbox);
		_moving &= MF_IN_LEG;
	}

	_moving &= ~MF_NEW_LEG;
	// A route table that sends the actor round in circles would never end the frame: at
	// most one replan per box.
	const int maxReplans = _vm->getNumBoxes() + 2;
	for (int replans = 0;; replans++) {
		if (_walkbox == kInvalidBox) {
			setBox(_walkdata.destbox);
			_walkdata.curbox = _walkdata.destbox;
			break;
		}
		if (_walkbox == _walkdata.destbox)
			break;
		const int next = _vm->getPathToDestBox(_walkbox, _walkdata.destbox);
		// No route: the present box becomes the destination box and the walk finishes as if on its
		// last leg.
		if (next < 0) {
			_walkdata.destbox = _walkbox;
			_moving |= MF_LAST_LEG;
			return;
		}
		_walkdata.curbox = (byte)next;
		Common::Point p;
		// A true result means the final target can be approached directly, so the last leg starts
		// below. Otherwise p is the crossing point, and if the actor already stands on it the loop
		// moves on to the next box.
		if (findPathTowards(_walkbox, (byte)next, _walkdata.destbox, p))
			break;
		if (calcMovementFactor(p))
			return;
		setBox(_walkdata.curbox);
		if (replans >= maxReplans) {
			warning("Actor %d: the walk boxes lead round in circles", _number);
			_walkdata.destbox = _walkbox;
			_moving |= MF_LAST_LEG;
			return;
		}
	}
	_moving |= MF_LAST_LEG;
	calcMovementFactor(_walkdata.dest);
}

// The walk for versions up to 3. It follows the same order as walkActor, but stops at locked boxes
// and can hold a second waypoint in point3 for the frame after the first is reached.
void Actor::walkActorOld() {
	if (!_moving)
		return;

	if (!(_moving & MF_NEW_LEG)) {
		if ((_moving & MF_IN_LEG) && actorWalkStep())
			return;
		if (_moving & MF_LAST_LEG) {
			_moving = 0;
			startWalkAnim(3, _walkdata.destdir);
			return;
		}
		if (_moving & MF_TURN) {
			const int dir = updateActorDirection(false);
			if (_facing != dir)
				setDirection(dir);
			else
				_moving = 0;
			return;
		}
		if (_walkdata.point3.x != 32000) {
			if (calcMovementFactor(_walkdata.point3)) {
				_walkdata.point3.x = 32000;
				return;
			}
			_walkdata.point3.x = 32000;
		}
		setBox(_walkdata.curbox);
		_moving &= MF_IN_LEG;
	}

	_moving &= ~MF_NEW_LEG;
	const int maxReplans = _vm->getNumBoxes() + 2;
	for (int replans = 0;; replans++) {
		if (_walkbox == kInvalidBox) {
			setBox(_walkdata.destbox);
			_walkdata.curbox = _walkdata.destbox;
			break;
		}
		if (_walkbox == _walkdata.destbox)
			break;
		int next = _vm->getPathToDestBox(_walkbox, _walkdata.destbox);
		// A quirk of one room's route table.
		if (_vm->_gameId == GID_INDY3 && _vm->_roomResource == 46 && _number == 9 && _walkbox == 1 &&
		    _walkdata.destbox == 0)
			next = 1;
		if (next < 0) {
			_moving |= MF_LAST_LEG;
			return;
		}
		const int nextFlags = _vm->getBoxFlags(next);
		// Player-only locked boxes stop players but not others, as with the invisible boxes in
		// clampToWalkBox.
		if ((nextFlags & kBoxLocked) && !((nextFlags & kBoxPlayerOnly) && !isPlayer())) {
			_moving |= MF_LAST_LEG;
			return;
		}
		_walkdata.curbox = (byte)next;

		if (_vm->_version <= 2) {
			int16 nx, ny, cx, cy;
			// The crossing is found in two steps: the point of the next box nearest the actor,
			// then the point of the present box nearest to that.
			_vm->getClosestPtOnBox(next, _pos.x, _pos.y, nx, ny);
			_vm->getClosestPtOnBox(_walkbox, nx, ny, cx, cy);
			const Common::Point p3(cx, cy);
			if (calcMovementFactor(p3))
				return;
		} else {
			Common::Point p2, p3;
			findPathTowardsOld(_walkbox, (byte)next, _walkdata.destbox, p2, p3);
			if (p2.x == 32000 && p3.x == 32000)
				break;
			if (p2.x != 32000 && calcMovementFactor(p2)) {
				// The actor heads for p2 now, and p3 is kept until that leg is over.
				_walkdata.point3 = p3;
				return;
			}
			if (calcMovementFactor(p3))
				return;
		}
		setBox(_walkdata.destbox);
		if (replans >= maxReplans) {
			warning("Actor %d: the walk boxes lead round in circles", _number);
			_moving |= MF_LAST_LEG;
			return;
		}
	}
	_moving |= MF_LAST_LEG;
	calcMovementFactor(_walkdata.dest);
}

// ---- the engine's actor table ----

Actor *ScummEngine::derefActor(int id, const char *errmsg) const {
	if (id == 0)
		debugChannel(DEBUG_ACTORS, "derefActor(0, \"%s\") in script %d, opcode 0x%x", errmsg ? errmsg : "",
		             runningScriptNumber(*this), _opcode);
	// The number stored in the entry must match as well, so a table entry that was not set up is
	// refused like an id out of range.
	if (id < 0 || id >= _numActors || !_actors || _actors[id]._number != id) {
		if (errmsg)
			error("Invalid actor %d in %s", id, errmsg);
		error("Invalid actor %d", id);
	}
	return &_actors[id];
}

// Same test as derefActor, but a bad id gives nullptr and a debug line, so callers must check the
// result.
Actor *ScummEngine::derefActorSafe(int id, const char *errmsg) const {
	if (id == 0)
		debugChannel(DEBUG_ACTORS, "derefActorSafe(0, \"%s\") in script %d, opcode 0x%x", errmsg ? errmsg : "",
		             runningScriptNumber(*this), _opcode);
	if (id < 0 || id >= _numActors || !_actors || _actors[id]._number != id) {
		debugChannel(DEBUG_ACTORS, "Invalid actor %d in %s (script %d, opcode 0x%x)", id, errmsg ? errmsg : "",
		             runningScriptNumber(*this), _opcode);
		return nullptr;
	}
	return &_actors[id];
}

void ScummEngine::putActors() {
	for (int i = 1; i < _numActors; i++)
		if (_actors[i].isInCurrentRoom())
			_actors[i].putActor();
}

void ScummEngine::showActors() {
	for (int i = 1; i < _numActors; i++)
		if (_actors[i].isInCurrentRoom())
			_actors[i].showActor();
}

// Only actors in the current room move; entry 0 of the table is passed over.
void ScummEngine::walkActors() {
	for (int i = 1; i < _numActors; i++) {
		if (!_actors[i].isInCurrentRoom())
			continue;
		if (_version <= 3)
			_actors[i].walkActorOld();
		else
			_actors[i].walkActor();
	}
}

void ScummEngine::resetV1ActorTalkColor() {
	static const byte kC64[25] = {1, 7, 2, 14, 8, 15, 3, 7, 7, 15, 1, 13, 1, 4, 5, 5, 4, 3, 1, 5, 1, 1, 1, 1, 7};
	static const byte kOther[25] = {1, 7, 2, 14, 8, 1, 3, 7, 7, 12, 1, 13, 1, 4, 5, 5, 4, 3, 1, 5, 1, 1, 1, 7, 7};
	if (_gameId != GID_MANIAC || _version != 1)
		return;
	const byte *table = _gamePlatform == Common::kPlatformC64 ? kC64 : kOther;
	// Bounded by the table size as well as the number of actors, so further actors keep their
	// colour.
	for (int i = 1; i < _numActors && i < 25; i++)
		_actors[i]._talkColor = table[i];
}

#undef ENGINE_VAR

} // End of namespace Scumm
