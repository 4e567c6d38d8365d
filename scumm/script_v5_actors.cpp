// Versions 3 to 5: the opcodes that set up, place, walk, animate and query actors.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"

#include <cstdio>

namespace Scumm {

namespace {

// Versions 3 and 4 number the actor sub-opcodes differently: old 1 to 20 to the new ones.
const byte kOldActorOps[20] = {1, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20};

// Returns the number of the script now running, or -1 when the slot index is 0xFF, which marks no
// running script. The result is only compared with fixed script numbers such as 98 or 206, so -1
// matches none of them and slot[255] is not read.
int runningNumber(const ScummEngine &e) {
	return e._runningScriptSlot != 0xFF ? e.vm.slot[e._runningScriptSlot].number : -1;
}

} // End of anonymous namespace

void ScummEngine_v5::o5_actorOps() {
	// The actor number has to be read before the loop, because the loop overwrites _opcode and the
	// PARAM_ masks are tested against whatever _opcode holds.
	const int act = getVarOrDirectByte(PARAM_1);
	Actor *a = derefActor(act, "o5_actorOps");

	// One actor number is followed by a run of sub-opcodes, each with its own arguments, ended by
	// 0xFF. The full byte is compared before any masking. A case must consume exactly its
	// arguments, or the next argument byte would be taken for a sub-opcode.
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
			const int old = _opcode & 0x1F;
			// Keeps the index old - 1 within the 20 entries of the table; 0 and 21 to 31 stop with
			// an error.
			if (old < 1 || old > 20)
				error("o5_actorOps: default case %d", old);
			// The top three bits say whether each argument is a variable or a direct value, so
			// they survive the renumbering. For example 0x84 is old 4, entry 3 of the table holds
			// 2, and the result is 0x82.
			_opcode = (byte)((_opcode & 0xE0) | kOldActorOps[old - 1]);
		}
		int i, j;
		switch (_opcode & 0x1F) {
		case 0:
			// The argument has no effect here but is still read, to move the script pointer past
			// it.
			getVarOrDirectByte(PARAM_1);
			break;
		case 1:
			a->setActorCostume(getVarOrDirectByte(PARAM_1));
			break;
		case 2:
			// Read in separate statements because C++ doesn't fix the order in which call
			// arguments are evaluated, and the script stores the first value first.
			i = getVarOrDirectByte(PARAM_1);
			j = getVarOrDirectByte(PARAM_2);
			a->setActorWalkSpeed(i, j);
			break;
		case 3:
			a->_sound[0] = (uint16)getVarOrDirectByte(PARAM_1);
			break;
		case 4:
			a->_walkFrame = (byte)getVarOrDirectByte(PARAM_1);
			break;
		case 5:
			a->_talkStartFrame = (byte)getVarOrDirectByte(PARAM_1);
			a->_talkStopFrame = (byte)getVarOrDirectByte(PARAM_2);
			break;
		case 6:
			a->_standFrame = (byte)getVarOrDirectByte(PARAM_1);
			break;
		case 7:
			getVarOrDirectByte(PARAM_1);
			getVarOrDirectByte(PARAM_2);
			getVarOrDirectByte(PARAM_3);
			break;
		case 8:
			a->initActor(0);
			break;
		case 9:
			i = getVarOrDirectWord(PARAM_1);
			// A redraw is requested only if the height really changes, so scripts may set the same
			// value repeatedly at no cost.
			if (a->_elevation != i) {
				a->_elevation = (int16)i;
				a->_needRedraw = true;
			}
			break;
		case 10:
			// Resets the five animation frames to the standard numbers 1 to 5, undoing what
			// sub-opcodes 4, 5, 6 and 14 have set.
			a->_initFrame = 1;
			a->_walkFrame = 2;
			a->_standFrame = 3;
			a->_talkStartFrame = 4;
			a->_talkStopFrame = 5;
			break;
		case 11:
			i = getVarOrDirectByte(PARAM_1);
			j = getVarOrDirectByte(PARAM_2);
			// Both arguments are read before the check; only slots 0 to 31 get through to
			// setPalette.
			checkRange(31, 0, i, "Illegal palette slot %d");
			a->setPalette(i, j);
			a->_needRedraw = true;
			break;
		case 12:
			i = getVarOrDirectByte(PARAM_1);
			// Actor 0 stands for the default text colour in _string[0], not for a talk colour of
			// its own.
			if (act == 0)
				_string[0].color = (byte)i;
			else
				a->_talkColor = (byte)i;
			break;
		case 13:
			loadPtrToResource(rtActorName, a->_number, nullptr);
			break;
		case 14:
			a->_initFrame = (byte)getVarOrDirectByte(PARAM_1);
			break;
		case 15:
			error("o5_actorOps:unk not implemented");
		case 16:
			a->_width = (uint16)getVarOrDirectByte(PARAM_1);
			break;
		case 17:
			i = getVarOrDirectByte(PARAM_1);
			// Version 4 stores a single scale used for both axes; reading a second byte there
			// would swallow the next sub-opcode.
			j = _version == 4 ? i : getVarOrDirectByte(PARAM_2);
			a->_boxscale = (uint16)i;
			// A variable can deliver -1, which leaves that axis at its present scale.
			if (i != -1)
				a->_scalex = (byte)i;
			if (j != -1)
				a->_scaley = (byte)j;
			a->_needRedraw = true;
			break;
		case 18:
			a->_forceClip = 0;
			break;
		case 19:
			a->_forceClip = (byte)getVarOrDirectByte(PARAM_1);
			break;
		case 20:
		case 21:
			// 20 makes the actor ignore boxes and 21 makes it obey them again; both clear the
			// forced clip. The flag is set before putActor, so that an actor in the current room
			// is placed again on the same spot under the new setting.
			a->_ignoreBoxes = (_opcode & 0x1F) == 20;
			a->_forceClip = 0;
			if (a->isInCurrentRoom())
				a->putActor(a->_pos.x, a->_pos.y, a->_room);
			break;
		case 22:
			a->_animSpeed = (byte)getVarOrDirectByte(PARAM_1);
			// Progress restarts at zero so that counting under the new speed doesn't begin with a
			// remainder from the old one.
			a->_animProgress = 0;
			break;
		case 23:
			a->_shadowMode = (byte)getVarOrDirectByte(PARAM_1);
			break;
		default:
			error("o5_actorOps: default case %d", _opcode & 0x1F);
		}
	}
}

// ---- placing and moving ----

void ScummEngine_v5::o5_putActor() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_putActor");
	const int x = getVarOrDirectWord(PARAM_2);
	const int y = getVarOrDirectWord(PARAM_3);
	a->putActor(x, y, a->_room);
}

void ScummEngine_v5::o5_putActorAtObject() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_putActorAtObject");
	const int obj = getVarOrDirectWord(PARAM_2);
	// These coordinates stay in use when the object can't be found, so the actor is placed either
	// way.
	int x = 240, y = 120, dir;
	if (whereIsObject(obj) != -1)
		getObjectXYPos(obj, x, y, dir);
	a->putActor(x, y, a->_room);
}

void ScummEngine_v5::o5_putActorInRoom() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_putActorInRoom");
	const int room = getVarOrDirectByte(PARAM_2);
	// Speech is cut off only when a visible actor who is talking goes to a room other than the
	// current one. This must precede the change of _room.
	if (a->_visible && _currentRoom != room && getTalkingActor() == a->_number)
		stopTalk();
	a->_room = (byte)room;
	// Only room 0 also resets the position; for other rooms the old coordinates stay until a
	// script places the actor.
	if (!room)
		a->putActor(0, 0, 0);
}

void ScummEngine_v5::o5_walkActorTo() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_walkActorTo");
	const int x = getVarOrDirectWord(PARAM_2);
	const int y = getVarOrDirectWord(PARAM_3);
	a->startWalk(x, y, -1);
}

void ScummEngine_v5::o5_walkActorToObject() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_walkActorToObject");
	const int obj = getVarOrDirectWord(PARAM_2);
	// An unknown object leaves the actor as it is, unlike o5_putActorAtObject, which falls back to
	// a fixed point.
	if (whereIsObject(obj) != -1) {
		int x, y, dir;
		getObjectXYPos(obj, x, y, dir);
		a->startWalk(x, y, dir);
	}
}

void ScummEngine_v5::o5_walkActorToActor() {
	const int nr = getVarOrDirectByte(PARAM_1);
	const int nr2 = getVarOrDirectByte(PARAM_2);
	// All three arguments are consumed before any early return, so a skipped walk still leaves the
	// script pointer at the next opcode. The tests below compare this raw byte, before it is
	// turned into a distance.
	int dist = fetchScriptByte();

	// The data make these walks impossible; the originals skipped them too.
	if (_gameId == GID_ATLANTIS && nr == 106) {
		printf("Bypassing Indy4 bug\n");
		return;
	}
	if (_gameId == GID_LOOM_CD && nr == 1 && nr2 == 0 && dist == 255 && runningNumber(*this) == 98)
		return;
	if (_gameId == GID_ATLANTIS && nr == 1 && nr2 == 106 && dist == 255 && runningNumber(*this) == 210)
		return;

	Actor *a = derefActor(nr, "o5_walkActorToActor");
	// Both actors must be in the current room; otherwise no walk starts.
	if (!a->isInCurrentRoom())
		return;
	Actor *a2 = derefActor(nr2, "o5_walkActorToActor(2)");
	if (!a2->isInCurrentRoom())
		return;

	// 0xFF asks for a distance worked out from the sizes: the walker's scaled width plus half the
	// target's. With both scales 255 and both widths 24 that is 24 + 12 = 36. Other values are
	// used as given, or times 8 up to version 2.
	if (_version <= 2)
		dist *= 8;
	else if (dist == 0xFF)
		dist = a->_scalex * a->_width / 0xFF + a2->_scalex * a2->_width / 510;

	int x = a2->_pos.x;
	int y = a2->_pos.y;
	// Stops on the side the walker comes from: with a distance of 36, a walker at 100 and a target
	// at 200 give 164. At equal x the walker goes to the left.
	if (x < a->_pos.x)
		x += dist;
	else
		x -= dist;

	// The shifted point was computed without regard to walk boxes, so up to version 3 it is
	// adjusted first. The box number is not needed afterwards.
	if (_version <= 3) {
		int box;
		a->clampToWalkBox(x, y, box);
	}
	a->startWalk(x, y, -1);
}

void ScummEngine_v5::o5_faceActor() {
	Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_faceActor");
	a->faceToObject(getVarOrDirectWord(PARAM_2));
}

void ScummEngine_v5::o5_animateActor() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int anim = getVarOrDirectByte(PARAM_2);
	// A script that would show two actors in a frame they have none of.
	if (_gameId == GID_ATLANTIS && runningNumber(*this) == 206 && _currentRoom == 17 && (act == 31 || act == 86))
		return;
	derefActor(act, "o5_animateActor")->animateActor(anim);
}

void ScummEngine_v5::o5_actorFollowCamera() {
	actorFollowCamera(getVarOrDirectByte(PARAM_1));
}

// ---- queries ----

void ScummEngine_v5::o5_getActorCostume() {
	// The queries call getResultPos first because the script names the result variable ahead of
	// the arguments; reading in another order would mix them up.
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorCostume")->_costume);
}

void ScummEngine_v5::o5_getActorElevation() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorElevation")->_elevation);
}

void ScummEngine_v5::o5_getActorFacing() {
	getResultPos();
	setResult(angleToOldDirection(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorFacing")->_facing));
}

void ScummEngine_v5::o5_getActorMoving() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorMoving")->_moving);
}

void ScummEngine_v5::o5_getActorRoom() {
	getResultPos();
	const int act = getVarOrDirectByte(PARAM_1);
	// A script of this room asks for an actor past the table.
	if (_gameId == GID_ATLANTIS && _roomResource == 94 && runningNumber(*this) == 206 && act > _numActors) {
		setResult(0);
		return;
	}
	setResult(derefActor(act, "o5_getActorRoom")->_room);
}

void ScummEngine_v5::o5_getActorScale() {
	if (_gameId == GID_INDY3) {
		// This release waits here until the actor stops.
		const byte *oldaddr = _scriptPointer - 1;
		Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorScale (wait)");
		if (a->_moving) {
			// Rewinds to the opcode byte, which was already fetched, so the same instruction runs
			// again when the script resumes. No result variable is read or written on this path.
			_scriptPointer = oldaddr;
			o5_breakHere();
		}
		return;
	}
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorScale")->_scalex);
}

void ScummEngine_v5::o5_getActorWalkBox() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorWalkBox")->_walkbox);
}

void ScummEngine_v5::o5_getActorWidth() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getActorWidth")->_width);
}

void ScummEngine_v5::o5_getActorX() {
	getResultPos();
	int a;
	// The width must match the script data: a direct value takes one byte here and two in the
	// other branch.
	if (_gameId == GID_INDY3 && _gamePlatform != Common::kPlatformMacintosh)
		a = getVarOrDirectByte(PARAM_1);
	else
		a = getVarOrDirectWord(PARAM_1);
	setResult(getObjX(a));
}

void ScummEngine_v5::o5_getActorY() {
	getResultPos();
	if (_gameId == GID_INDY3 && _gamePlatform != Common::kPlatformMacintosh) {
		const int a = getVarOrDirectByte(PARAM_1);
		// Room 36's scripts compare with the line above the actor's feet.
		setResult(_roomResource == 36 ? getObjY(a) - 1 : getObjY(a));
		return;
	}
	setResult(getObjY(getVarOrDirectWord(PARAM_1)));
}

void ScummEngine_v5::o5_getAnimCounter() {
	// In version 3 this opcode belongs to the save and load handler. Control passes on before
	// anything is read, so that handler finds its arguments untouched.
	if (_version == 3) {
		o5_saveLoadGame();
		return;
	}
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(PARAM_1), "o5_getAnimCounter")->_cost.animCounter);
}

void ScummEngine_v5::o5_actorFromPos() {
	getResultPos();
	const int x = getVarOrDirectWord(PARAM_1);
	const int y = getVarOrDirectWord(PARAM_2);
	setResult(getActorFromPos(x, y));
}

void ScummEngine_v5::o5_getDist() {
	getResultPos();
	const int o1 = getVarOrDirectWord(PARAM_1);
	const int o2 = getVarOrDirectWord(PARAM_2);
	int r = getObjActToObjActDist(o1, o2);

	// Distances the scripts of these releases test too finely.
	if (_gameId == GID_MONKEY2 && runningNumber(*this) == 40 && r < 60)
		r = 60;
	// Applies to this order of the two numbers only, and changes exactly 2 into 3.
	if ((_gameId == GID_MONKEY_EGA || _gameId == GID_PASS) && o1 == 1 && o2 == 307 && runningNumber(*this) == 205 &&
	    r == 2)
		r = 3;
	setResult(r);
}

void ScummEngine_v5::o5_getClosestObjActor() {
	getResultPos();
	const int obj = getVarOrDirectWord(PARAM_1);
	int dist = 0xFF;
	int closest = 0xFF;
	// Counts down with a strict comparison, so of equally distant actors the highest number wins.
	// If the range is empty or nobody is nearer than 255, the result is 255.
	for (int act = VAR(VAR_ACTOR_RANGE_MAX); act >= VAR(VAR_ACTOR_RANGE_MIN); act--) {
		const int d = getObjActToObjActDist(obj, act);
		if (d < dist) {
			dist = d;
			closest = act;
		}
	}
	setResult(closest);
}

void ScummEngine_v5::o5_isActorInBox() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int box = getVarOrDirectByte(PARAM_2);
	const Actor *a = derefActor(act, "o5_isActorInBox");
	// Stores no result; the outcome of the box test decides the script's jump.
	jumpRelative(checkXYInBoxBounds(box, a->_pos.x, a->_pos.y));
}

} // End of namespace Scumm
