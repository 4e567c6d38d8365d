// Broken Sword 2: walking, turning and standing megas, and animations played frame by frame,
// one game cycle at a time behind the script functions.
#include "sword2/router.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include <cstdlib>

namespace Sword2 {

// Walks, turns and animates objects one step per call, using the looping flag in the object's
// logic record to tell a first call from a continuing one. The walking and turning functions end
// in doWalk, which plans a route on the first call and then plays one route entry per call;
// doAnimate plays animation frames in the same way. Both return kResultRepeat while steps remain.
// Standing functions place an object at once, without a loop. Animations whose header gives feet
// position (0, 0) take the shared standby position instead, so that must be set beforehand.
int32 Router::doWalk(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, int16 target_x, int16 target_y,
                     uint8 target_dir) {
	LogicRecord logic(ob_logic);
	GraphicRecord graph(ob_graph);
	MegaRecord mega(ob_mega);
	Logic *l = _vm->_logic;

	// Target arguments are read in this branch alone; once looping is set, the route in the slot
	// decides everything. Direction 8 passes the check here, while the turning functions accept 0
	// to 7.
	if (logic.getLooping() == 0) {
		if (target_dir > 8)
			error("Object %d walks to direction %d", (int)l->readVar(kVarId), target_dir);
		// Already there, facing the right way.
		if ((int16)mega.getFeetX() == target_x && (int16)mega.getFeetY() == target_y && mega.getCurDir() == target_dir) {
			l->writeVar(kVarResult, 0);
			return kResultContinue;
		}
		mega.setWalkPc(0);
		// The slot must exist before routeFinder runs, and the failure path frees it again.
		// Looping is still 0 at that point, so a failed walk leaves no state that a later call
		// would take for a walk in progress.
		allocRouteSlot();
		const int32 route = routeFinder(ob_mega, ob_walkdata, target_x, target_y, target_dir);
		if (route != kRouteFound && route != kRouteThere) {
			freeRouteSlot();
			l->writeVar(kVarResult, 1);
			return kResultContinue;
		}
		// From here the call falls through and shows the first route entry in the same cycle.
		mega.setIsWalking(1);
		logic.setLooping(1);
		graph.setAnimResource((uint32)mega.getMegasetRes());
	} else if (l->readVar(kVarAbandonWalk) && _vm->_screen->getFadeStatus() == kFadeBlack) {
		// An exit was double-clicked and the screen has gone black.
		freeRouteSlot();
		// The feet stay where the last played entry put them, and the script gets result 0 just as
		// for a completed walk.
		logic.setLooping(0);
		mega.setIsWalking(0);
		l->writeVar(kVarExitClickId, 0);
		l->writeVar(kVarResult, 0);
		return kResultContinue;
	}

	WalkData *walkAnim = getRouteSlot();
	int32 walkPc = mega.getWalkPc();
	// The walk ends with its end entries; a position past them ends it too.
	if (!walkAnim || walkPc < 0 || walkPc >= kWalkSlotEntries - 1)
		walkPc = -1;
	// Entry walkPc + 1 is read below, so the last usable position is kWalkSlotEntries - 2. A
	// missing slot or a position outside that range has become -1 and goes straight to the
	// clean-up.
	if (walkPc >= 0) {
		// A waiting event may shorten the route only where the current entry has step 0 and the
		// next has step 1. This runs before the entry is fetched, so any change to the route is
		// picked up at once.
		if (l->eventWaiting() && walkAnim[walkPc].step == 0 && walkAnim[walkPc + 1].step == 1)
			cutWalkShort(ob_mega, ob_walkdata);
		const WalkData &e = walkAnim[walkPc];
		graph.setAnimPc(e.frame);
		mega.setCurDir(e.dir);
		mega.setFeetX(e.x);
		mega.setFeetY(e.y);
		// Frame 512 marks the end and is not drawn. If entry 10 holds 512, the call at position 9
		// shows entry 9 and then finishes the walk in the same cycle.
		if (walkAnim[walkPc + 1].frame != 512) {
			mega.setWalkPc(walkPc + 1);
			return kResultRepeat;
		}
	}

	freeRouteSlot();
	logic.setLooping(0);
	mega.setIsWalking(0);
	// The walk state is cleared before the event starts. Result 1 tells the script that the walk
	// gave way, even if its final entry has just been shown.
	if (l->eventWaiting()) {
		l->startEvent();
		l->writeVar(kVarResult, 1);
		return kResultTerminate;
	}
	l->writeVar(kVarResult, 0);
	return kResultContinue;
}

int32 Router::walkToAnim(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 animRes) {
	int16 x = 0, y = 0;
	uint8 dir = 0;
	// Later calls skip the lookup and pass zeros, which doWalk ignores while looping.
	if (LogicRecord(ob_logic).getLooping() == 0) {
		if (!_vm->_resman->resourceExists(animRes))
			error("walkToAnim: animation %u does not exist", animRes);
		byte *anim_file = _vm->_resman->openResource(animRes);
		AnimationHeader anim_head;
		anim_head.read(_vm->fetchAnimHeader(anim_file));
		x = (int16)anim_head.feetStartX;
		y = (int16)anim_head.feetStartY;
		dir = anim_head.feetStartDir;
		_vm->_resman->closeResource(animRes);
		// Position (0, 0) means that the header gives no start position, so the direction is taken
		// from the standby values along with the coordinates.
		if (x == 0 && y == 0) {
			x = _standbyX;
			y = _standbyY;
			dir = _standbyDir;
		}
		if (dir > 7)
			error("walkToAnim: animation %u starts facing %d", animRes, dir);
	}
	return doWalk(ob_logic, ob_graph, ob_mega, ob_walkdata, x, y, dir);
}

int32 Router::walkToTalkToMega(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 megaId,
                               uint32 separation) {
	int16 x = 0, y = 0;
	uint8 dir = 0;
	if (LogicRecord(ob_logic).getLooping() == 0) {
		Logic *l = _vm->_logic;
		if (!_vm->_resman->resourceExists(megaId) || _vm->_resman->fetchType(megaId) != GAME_OBJECT)
			error("walkToTalkToMega: %u is no object", megaId);
		// The target's script 3 hands over its mega record.
		l->runResourceScript(megaId, 3);
		const MegaRecord mega(ob_mega), target(l->_engineMega);
		// The separation shrinks or grows with the walker's scale at its present feet height,
		// where 256 means unchanged. With scaleA 128, scaleB 0 and feetY 400 the scale is 200, so
		// a separation of 64 becomes 64 * 200 >> 8 = 50. The 64-bit products keep the
		// multiplications from overflowing.
		const int32 scale = (int32)(((int64)mega.getScaleA() * mega.getFeetY() + mega.getScaleB()) / 256);
		const int32 mega_separation = (int32)(((int64)separation * scale) >> 8);
		debug(4, "Target is at (%d, %d), separation %d", (int)target.getFeetX(), (int)target.getFeetY(), (int)mega_separation);
		// The walker stays on its own side of the target. With the target at x 300 and a distance
		// of 50, a walker at 400 goes to 350 and faces 5 (down-left), and one at 100 goes to 250
		// and faces 3 (down-right). Equal x counts as the left side.
		if (target.getFeetX() < mega.getFeetX()) {
			x = (int16)(target.getFeetX() + mega_separation);
			dir = 5;
		} else {
			x = (int16)(target.getFeetX() - mega_separation);
			dir = 3;
		}
		y = (int16)target.getFeetY();
	}
	return doWalk(ob_logic, ob_graph, ob_mega, ob_walkdata, x, y, dir);
}

// A turn is a walk to the object's own feet position with a new direction, so doWalk's early exit
// also covers an object that already faces the right way.
int32 Router::doFace(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint8 target_dir) {
	int16 x = 0, y = 0;
	if (LogicRecord(ob_logic).getLooping() == 0) {
		if (target_dir > 7)
			error("Object %d turns to direction %d", (int)_vm->_logic->readVar(kVarId), target_dir);
		const MegaRecord mega(ob_mega);
		x = (int16)mega.getFeetX();
		y = (int16)mega.getFeetY();
	}
	return doWalk(ob_logic, ob_graph, ob_mega, ob_walkdata, x, y, target_dir);
}

int32 Router::faceXY(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, int16 target_x, int16 target_y) {
	uint8 dir = 0;
	if (LogicRecord(ob_logic).getLooping() == 0) {
		const MegaRecord mega(ob_mega);
		dir = (uint8)classifyTarget(mega.getFeetX(), mega.getFeetY(), target_x, target_y);
	}
	return doFace(ob_logic, ob_graph, ob_mega, ob_walkdata, dir);
}

int32 Router::faceMega(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 megaId) {
	uint8 dir = 0;
	if (LogicRecord(ob_logic).getLooping() == 0) {
		Logic *l = _vm->_logic;
		if (!_vm->_resman->resourceExists(megaId) || _vm->_resman->fetchType(megaId) != GAME_OBJECT)
			error("faceMega: %u is no object", megaId);
		// The script must run before the target record is built, because it is what sets
		// _engineMega.
		l->runResourceScript(megaId, 3);
		const MegaRecord mega(ob_mega), target(l->_engineMega);
		dir = (uint8)classifyTarget(mega.getFeetX(), mega.getFeetY(), target.getFeetX(), target.getFeetY());
	}
	return doFace(ob_logic, ob_graph, ob_mega, ob_walkdata, dir);
}

void Router::standAt(byte *ob_graph, byte *ob_mega, int32 x, int32 y, int32 dir) {
	if (dir < 0 || dir > 7)
		error("Object %d stands facing direction %d", (int)_vm->_logic->readVar(kVarId), (int)dir);
	GraphicRecord graph(ob_graph);
	MegaRecord mega(ob_mega);
	mega.setFeetX(x);
	mega.setFeetY(y);
	mega.setCurDir(dir);
	graph.setAnimResource((uint32)mega.getMegasetRes());
	// The standing frames of the megaset start at 96, one per direction, so direction 3 shows
	// frame 99.
	graph.setAnimPc(dir + 96);
}

void Router::standAfterAnim(byte *ob_graph, byte *ob_mega, uint32 animRes) {
	if (!_vm->_resman->resourceExists(animRes))
		error("standAfterAnim: animation %u does not exist", animRes);
	byte *anim_file = _vm->_resman->openResource(animRes);
	AnimationHeader anim_head;
	anim_head.read(_vm->fetchAnimHeader(anim_file));
	// These values are copied out before the resource is closed. The direction is not checked
	// here, since standAt rejects anything outside 0 to 7.
	int32 x = anim_head.feetEndX, y = anim_head.feetEndY, dir = anim_head.feetEndDir;
	_vm->_resman->closeResource(animRes);
	if (x == 0 && y == 0) {
		x = _standbyX;
		y = _standbyY;
		dir = _standbyDir;
	}
	standAt(ob_graph, ob_mega, x, y, dir);
}

void Router::standAtAnim(byte *ob_graph, byte *ob_mega, uint32 animRes) {
	if (!_vm->_resman->resourceExists(animRes))
		error("standAtAnim: animation %u does not exist", animRes);
	byte *anim_file = _vm->_resman->openResource(animRes);
	AnimationHeader anim_head;
	anim_head.read(_vm->fetchAnimHeader(anim_file));
	int32 x = anim_head.feetStartX, y = anim_head.feetStartY, dir = anim_head.feetStartDir;
	_vm->_resman->closeResource(animRes);
	if (x == 0 && y == 0) {
		x = _standbyX;
		y = _standbyY;
		dir = _standbyDir;
	}
	standAt(ob_graph, ob_mega, x, y, dir);
}

// There is one standby position per router, not one per object, and a later call replaces it for
// all users.
void Router::setStandbyCoords(int16 x, int16 y, uint8 dir) {
	if (dir > 7)
		error("Standby direction %d", dir);
	_standbyX = x;
	_standbyY = y;
	_standbyDir = dir;
}

// Directions run clockwise from 0 (up) with y growing downwards. For dx 100, dy 40 gives 400 > 360
// and so direction 2, while dy 45 gives 400 < 405 and so the diagonal 3. Identical points fall
// through to 7.
int Router::classifyTarget(int32 startX, int32 startY, int32 destX, int32 destY) {
	const int32 dx = destX - startX, dy = destY - startY;
	// Within about 24 degrees of an axis the axis' direction, else a diagonal.
	if (4 * abs(dx) > 9 * abs(dy))
		return dx > 0 ? 2 : 6;
	if (4 * abs(dy) > 9 * abs(dx))
		return dy > 0 ? 4 : 0;
	if (dx > 0)
		return dy > 0 ? 3 : 1;
	return dy > 0 ? 5 : 7;
}

int32 Router::doAnimate(byte *ob_logic, byte *ob_graph, int32 animRes, bool reverse) {
	LogicRecord logic(ob_logic);
	GraphicRecord graph(ob_graph);
	Logic *l = _vm->_logic;
	byte *anim_file;
	AnimationHeader anim_head;

	if (logic.getLooping()) {
		// A sync ends the animation before the frame is advanced, so the current frame stays in
		// the record. The result is kResultContinue here, not the kResultStop of an animation that
		// has played out.
		if (l->findSync() != -1) {
			debug(5, "**sync stopped %d**", (int)l->readVar(kVarId));
			logic.setLooping(0);
			return kResultContinue;
		}
		// The animation comes from the graphic record, as animRes may be 0 on continuing calls.
		const uint32 res = graph.getAnimResource();
		if (!_vm->_resman->resourceExists(res))
			error("doAnimate: animation %u does not exist", res);
		anim_file = _vm->_resman->openResource(res);
		anim_head.read(_vm->fetchAnimHeader(anim_file));
		graph.setAnimPc(graph.getAnimPc() + (reverse ? -1 : 1));
	} else {
		// In this test mode a missing or wrong resource hides the sprite and stops, where normal
		// play would raise an error. A good one makes the sprite visible again after an earlier
		// failure.
		if (l->readVar(kVarSystemTestingAnims)) {
			if (animRes <= 0 || !_vm->_resman->resourceExists((uint32)animRes) ||
			    _vm->_resman->fetchType((uint32)animRes) != ANIMATION_FILE) {
				setSpriteStatus(ob_graph, kNoSprite);
				return kResultStop;
			}
			setSpriteStatus(ob_graph, kSortSprite);
		}
		if (animRes <= 0 || !_vm->_resman->resourceExists((uint32)animRes))
			error("Object %d animates with resource %d, which does not exist", (int)l->readVar(kVarId), (int)animRes);
		anim_file = _vm->_resman->openResource((uint32)animRes);
		if (_vm->_resman->fetchType(anim_file) != ANIMATION_FILE)
			error("Object %d animates with resource %d (%s), which is no animation", (int)l->readVar(kVarId), (int)animRes,
			      ResourceName(anim_file).text);
		anim_head.read(_vm->fetchAnimHeader(anim_file));
		logic.setLooping(1);
		graph.setAnimResource((uint32)animRes);
		graph.setAnimPc(reverse ? anim_head.noAnimFrames - 1 : 0);
	}

	// The last frame, or a frame outside the animation (none at all for an empty one),
	// ends it.
	const int32 pc = graph.getAnimPc();
	// Three frames played forward show 0, 1 and 2, and the third call returns kResultStop. A
	// single-frame animation stops on its first call.
	if (reverse ? pc <= 0 : pc + 1 >= anim_head.noAnimFrames)
		logic.setLooping(0);
	if (pc < 0 || pc >= anim_head.noAnimFrames)
		graph.setAnimPc(anim_head.noAnimFrames ? (pc < 0 ? 0 : anim_head.noAnimFrames - 1) : 0);
	// Both branches have opened the resource named in the graphic record, so this one close
	// balances either. The early returns above come before any open.
	_vm->_resman->closeResource(graph.getAnimResource());
	return logic.getLooping() ? kResultRepeat : kResultStop;
}

int32 Router::megaTableAnimate(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *animTable, bool reverse) {
	int32 animRes = 0;
	if (LogicRecord(ob_logic).getLooping() == 0) {
		const int32 dir = MegaRecord(ob_mega).getCurDir();
		if (dir < 0 || dir > 7)
			error("Object %d faces direction %d, which its animation table lacks", (int)_vm->_logic->readVar(kVarId), (int)dir);
		// The table holds eight little-endian 32-bit resource numbers indexed by direction;
		// direction 5 reads the four bytes at offset 20.
		animRes = (int32)READ_LE_UINT32(animTable + 4 * dir);
	}
	return doAnimate(ob_logic, ob_graph, animRes, reverse);
}

// Replaces the low 16 bits and keeps the shading in the high 16. The type is not masked, so it
// must fit in the low half.
void Router::setSpriteStatus(byte *ob_graph, uint32 type) {
	GraphicRecord graph(ob_graph);
	graph.setType((graph.getType() & 0xFFFF0000) | type);
}

// The counterpart for the high 16 bits. Low bits in the argument are dropped: a record type of
// 0x00010004 given 0x00020001 becomes 0x00020004.
void Router::setSpriteShading(byte *ob_graph, uint32 type) {
	GraphicRecord graph(ob_graph);
	graph.setType((graph.getType() & 0x0000FFFF) | (type & 0xFFFF0000));
}

} // End of namespace Sword2
