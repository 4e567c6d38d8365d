// Versions 6 and 7: the opcodes of objects, the inventory, actors, rooms, walk boxes,
// palettes and the camera.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"

#include <cstring>

namespace Scumm {

// ---- object state, class and owner ----

void ScummEngine_v6::o6_getState() {
	push(getState(pop()));
}

void ScummEngine_v6::o6_setState() {
	const int state = pop();
	const int obj = pop();
	putState(obj, state);
	markObjectRectAsDirty(obj);
	// The queue is emptied only if the background is already marked for redrawing; otherwise the
	// queued objects stay.
	if (_bgNeedsRedraw)
		clearDrawObjectQueue();
}

void ScummEngine_v6::o6_getOwner() {
	push(getOwner(pop()));
}

void ScummEngine_v6::o6_setOwner() {
	const int owner = pop();
	const int obj = pop();
	setOwnerOf(obj, owner);
}

void ScummEngine_v6::o6_ifClassOfIs() {
	int list[16];
	int num = getStackList(list, 16);
	const int obj = pop();

	// With an empty list HE 8.0 gives the object's whole class mask. In the other versions an
	// empty list yields 1, since no condition can fail.
	if (_heversion >= 80 && num == 0) {
		checkRange(_numGlobalObjects - 1, 0, obj, "Object %d out of range in ifClassOfIs");
		push(_objectClasses[obj]);
		return;
	}
	int cond = 1;
	while (--num >= 0) {
		const int cls = list[num];
		const bool b = getClass(obj, cls) != 0;
		// Bit 0x80 asks for the class to be set, its absence for the class to be clear: 0x85 fails
		// if the object lacks the class, 0x05 fails if it has it. One failed entry makes the
		// result 0.
		if (((cls & 0x80) && !b) || (!(cls & 0x80) && b))
			cond = 0;
	}
	push(cond);
}

void ScummEngine_v6::o6_setClass() {
	int list[16];
	int num = getStackList(list, 16);
	const int obj = pop();
	// The list is worked from its last entry to its first. A 0 therefore wipes what later entries
	// have just set, while entries before it are applied to the cleared mask.
	while (--num >= 0) {
		const int cls = list[num];
		if (cls == 0) {
			checkRange(_numGlobalObjects - 1, 0, obj, "Object %d out of range in setClass");
			_objectClasses[obj] = 0;
		} else {
			putClass(obj, cls, (cls & 0x80) != 0);
		}
	}
}

void ScummEngine_v6::o6_drawObject() {
	const int state = pop();
	const int obj = pop();
	// State 0 is drawn as state 1. The two -1 values stand where o6_drawObjectAt passes a
	// position.
	setObjectState(obj, state ? state : 1, -1, -1);
}

void ScummEngine_v6::o6_drawObjectAt() {
	const int y = pop();
	const int x = pop();
	const int obj = pop();
	setObjectState(obj, 1, x, y);
}

void ScummEngine_v6::o6_setObjectName() {
	setObjectName(pop());
}

void ScummEngine_v6::o6_getObjectX() {
	push(getObjX(pop()));
}

void ScummEngine_v6::o6_getObjectY() {
	push(getObjY(pop()));
}

void ScummEngine_v6::o6_getObjectOldDir() {
	push(getObjectOldDirection(pop()));
}

void ScummEngine_v6::o6_getObjectNewDir() {
	push(getObjNewDir(pop()));
}

void ScummEngine_v6::o6_findObject() {
	const int y = pop();
	const int x = pop();
	push(findObject(x, y));
}

void ScummEngine_v6::o6_findInventory() {
	const int idx = pop();
	const int owner = pop();
	push(findInventory(owner, idx));
}

void ScummEngine_v6::o6_getInventoryCount() {
	push(getInventoryCount(pop()));
}

void ScummEngine_v6::o6_pickupObject() {
	int obj, room;
	popObjectWithRoom(&obj, &room);
	// Room 0 means the object lies in the room now loaded.
	if (room == 0)
		room = _roomResource;

	// An object already carried gets its owner and the inventory script again, but is not added a
	// second time.
	for (int i = 0; i < _numInventory; i++) {
		if (_inventory[i] == obj) {
			putOwner(obj, VAR(VAR_EGO));
			runInventoryScript(obj);
			return;
		}
	}

	// The inventory script runs last, so it sees the new owner, class and state.
	addObjectToInventory(obj, room);
	putOwner(obj, VAR(VAR_EGO));
	putClass(obj, 32 | 0x80, true);
	putState(obj, 1);
	markObjectRectAsDirty(obj);
	clearDrawObjectQueue();
	runInventoryScript(obj);
}

void ScummEngine_v6::o6_stampObject() {
	int state = pop();
	const int y = pop();
	const int x = pop();
	const int object = pop();

	// From version 7 on, numbers below 30 mean actors here, and state serves as their scale, with
	// 0 standing for the full 255.
	if (_version >= 7 && object < 30) {
		if (state == 0)
			state = 255;
		Actor *a = derefActor(object, "o6_stampObject");
		a->_scalex = (byte)state;
		a->_scaley = (byte)state;
		a->putActor(x, y, _currentRoom);
		// The costume is drawn twice, first into the back buffer and then in the normal way. The
		// flag must be down again before the second call.
		a->_drawToBackBuf = true;
		a->drawActorCostume();
		a->_drawToBackBuf = false;
		a->drawActorCostume();
		return;
	}

	if (state == 0)
		state = 1;
	const int objnum = getObjectIndex(object);
	if (objnum == -1)
		return;
	// x = -1 keeps the object where it is. Other positions are given in units of 8 pixels: 5
	// becomes 40.
	if (x != -1) {
		_objs[objnum].x = (int16)(x * 8);
		_objs[objnum].y = (int16)(y * 8);
	}
	putState(object, state);
	drawObject(objnum, 0);
}

void ScummEngine_v6::o6_findAllObjects() {
	const int room = pop();
	if (room != _currentRoom)
		error("o6_findAllObjects: current room is not %d", room);
	// defineArray releases whatever array its variable names. Clearing variable 0 first spares the
	// array of an earlier call, whose id was pushed for a script and may still be in use.
	writeVar(0, 0);
	defineArray(0, kArrayTypeInt, 0, _numLocalObjects + 1);
	// Element 0 holds the room's object count; the numbers follow from element 1, matching the
	// indices of _objs.
	writeArray(0, 0, 0, _numLocalObjects);
	for (int i = 1; i < _numLocalObjects; i++)
		writeArray(0, 0, i, _objs[i].number);
	push(readVar(0));
}

// ---- actors ----

void ScummEngine_v6::o6_walkActorTo() {
	const int y = pop();
	const int x = pop();
	Actor *a = derefActor(pop(), "o6_walkActorTo");
	a->startWalk(x, y, -1);
}

void ScummEngine_v6::o6_walkActorToObj() {
	int dist = pop();
	const int obj = pop();
	Actor *a = derefActor(pop(), "o6_walkActorToObj");

	const int where = whereIsObject(obj);
	const bool roomObject = (where == WIO_ROOM || where == WIO_FLOBJECT) && getObjectIndex(obj) != -1;
	Actor *b = obj < _numActors ? derefActorSafe(obj, "o6_walkActorToObj(2)") : nullptr;
	// A number of the actor range names the room's object when no such actor is here: a game
	// made for 13 actors numbers its objects from there, and version 7 has 30.
	if (obj >= _numActors || ((!b || !b->isInCurrentRoom()) && roomObject)) {
		if (!roomObject)
			return;
		// An object without an image has no walk-to point: the actor stays.
		int x = a->_pos.x, y = a->_pos.y, dir = -1;
		getObjectXYPos(obj, x, y, dir);
		a->startWalk(x, y, dir);
		return;
	}

	if (!b) {
		if (_gameId == GID_SAMNMAX)
			debug(0, "o6_walkActorToObj: invalid actor %d", obj);
		return;
	}
	// Walking to another actor needs both of them in the current room; otherwise the request is
	// dropped.
	if (!a->isInCurrentRoom() || !b->isInCurrentRoom())
		return;
	if (dist == 0) {
		// A distance of 0 asks for one and a half times the target's scaled width: width 24 at
		// scale 255 gives 24 + 12 = 36.
		dist = b->_scalex * (int)b->_width / 255;
		dist += dist / 2;
	}
	int x = b->_pos.x;
	const int y = b->_pos.y;
	// The goal lies on the side the walker comes from, so he stops short of the target instead of
	// crossing it. At equal x he goes to the left side.
	if (x < a->_pos.x)
		x += dist;
	else
		x -= dist;
	a->startWalk(x, y, -1);
}

void ScummEngine_v6::o6_putActorAtXY() {
	int room = pop();
	const int y = pop();
	const int x = pop();
	Actor *a = derefActor(pop(), "o6_putActorAtXY");
	// Both values mean "stay in your room": only the position changes and talk is not interrupted.
	if (room == 0xFF || room == 0x7FFFFFFF) {
		room = a->_room;
	} else {
		// A visible actor who is sent out of the current room while talking is silenced before the
		// move.
		if (a->_visible && _currentRoom != room && getTalkingActor() == a->_number)
			stopTalk();
		// Room 0 is not stored here but still passed on to putActor.
		if (room != 0)
			a->_room = (byte)room;
	}
	a->putActor(x, y, room & 0xFF);
}

void ScummEngine_v6::o6_putActorAtObject() {
	int obj, room;
	popObjectWithRoom(&obj, &room);
	Actor *a = derefActor(pop(), "o6_putActorAtObject");
	// This position is used when the object is not found in the room.
	int x = 160, y = 120, dir;
	// Only an object of the room has a position to put the actor at.
	if (whereIsObject(obj) != -1 && getObjectIndex(obj) != -1)
		getObjectXYPos(obj, x, y, dir);
	if (room == 0xFF)
		room = a->_room;
	a->putActor(x, y, room);
}

void ScummEngine_v6::o6_faceActor() {
	const int obj = pop();
	Actor *a = derefActor(pop(), "o6_faceActor");
	a->faceToObject(obj);
}

void ScummEngine_v6::o6_animateActor() {
	const int anim = pop();
	int act = pop();
	const int script = _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : 0;

	// A script of this room names a costume for an actor.
	if (_gameId == GID_TENTACLE && _roomResource == 57 && script == 19 && act == 593)
		act = 6;
	// The talk of actor 4 would go on over this animation.
	if (_gameId == GID_SAMNMAX && _roomResource == 35 && script == 202 && act == 4 && anim == 14 &&
	    getTalkingActor() == 4)
		stopTalk();

	Actor *a = derefActor(act, "o6_animateActor");
	a->animateActor(anim);
}

void ScummEngine_v6::o6_getActorFromXY() {
	const int y = pop();
	const int x = pop();
	push(getActorFromPos(x, y));
}

void ScummEngine_v6::o6_getActorMoving() {
	push(derefActor(pop(), "o6_getActorMoving")->_moving);
}

void ScummEngine_v6::o6_getActorRoom() {
	const int act = pop();
	// Actor numbers 0 and 255 answer room 0 without a lookup, so scripts may ask about them
	// freely.
	if (act == 0 || act == 255) {
		push(0);
		return;
	}
	push(derefActor(act, "o6_getActorRoom")->_room);
}

void ScummEngine_v6::o6_getActorWalkBox() {
	const Actor *a = derefActor(pop(), "o6_getActorWalkBox");
	// An actor who ignores the boxes reports box 0, whatever _walkbox still holds.
	push(a->_ignoreBoxes ? 0 : a->_walkbox);
}

void ScummEngine_v6::o6_getActorCostume() {
	push(derefActor(pop(), "o6_getActorCostume")->_costume);
}

void ScummEngine_v6::o6_getActorElevation() {
	push(derefActor(pop(), "o6_getActorElevation")->_elevation);
}

void ScummEngine_v6::o6_getActorWidth() {
	push((int)derefActor(pop(), "o6_getActorWidth")->_width);
}

void ScummEngine_v6::o6_getActorScaleX() {
	push(derefActor(pop(), "o6_getActorScale")->_scalex);
}

void ScummEngine_v6::o6_getActorAnimCounter1() {
	push(derefActor(pop(), "o6_getActorAnimCounter")->_cost.animCounter);
}

void ScummEngine_v6::o6_getActorLayer() {
	push(derefActor(pop(), "getActorLayer")->_layer);
}

void ScummEngine_v6::o6_getAnimateVariable() {
	const int var = pop();
	const Actor *a = derefActor(pop(), "o6_getAnimateVariable");
	push(a->getAnimVar((byte)var));
}

void ScummEngine_v6::o6_isActorInBox() {
	const int box = pop();
	const Actor *a = derefActor(pop(), "o6_isActorInBox");
	push(checkXYInBoxBounds(box, a->_pos.x, a->_pos.y) ? 1 : 0);
}

void ScummEngine_v6::o6_actorOps() {
	const int sub = fetchScriptByte();
	// This sub-operation picks the actor that the following ones act on. The choice stays in
	// _curActor across opcodes until another 197 replaces it.
	if (sub == 197) {
		_curActor = (byte)pop();
		return;
	}

	Actor *a = derefActorSafe(_curActor, "o6_actorOps");
	if (!a)
		return;
	if (!actorOp(a, sub))
		error("o6_actorOps: default case %d", sub);
}

// Applies one sub-operation to the chosen actor, popping its operands. False means the number is
// unknown and nothing was popped.
bool ScummEngine_v6::actorOp(Actor *a, int sub) {
	switch (sub) {
	case 76:
		a->setActorCostume(pop());
		break;
	case 77: {
		const int y = pop();
		const int x = pop();
		a->setActorWalkSpeed(x, y);
		break;
	}
	case 78: {
		int list[8];
		const int num = getStackList(list, 8);
		// Only as many sounds as the list holds are replaced; the entries behind them keep their
		// values.
		for (int i = 0; i < num; i++)
			a->_sound[i] = (uint16)list[i];
		break;
	}
	case 79:
		a->_initFrame = (byte)pop();
		break;
	case 80:
		// The stop frame lies on top, so scripts push the start frame first.
		a->_talkStopFrame = (byte)pop();
		a->_talkStartFrame = (byte)pop();
		break;
	case 81:
		a->_standFrame = (byte)pop();
		break;
	case 82:
		// Three operands are dropped unused. They must still leave the stack, or the following
		// opcodes would pop the wrong values.
		pop();
		pop();
		pop();
		break;
	case 83:
		a->initActor(0);
		break;
	case 84: {
		const int e = pop();
		// A redraw is asked for only when the elevation really changes.
		if (a->_elevation != e) {
			a->_elevation = e;
			a->_needRedraw = true;
		}
		break;
	}
	case 85:
		a->_walkFrame = 1;
		a->_initFrame = 2;
		a->_standFrame = 3;
		a->_talkStartFrame = 4;
		a->_talkStopFrame = 5;
		break;
	case 86: {
		const int colour = pop();
		const int slot = pop();
		checkRange(255, 0, slot, "Illegal palette slot %d");
		a->setPalette(slot, colour);
		a->_needRedraw = true;
		break;
	}
	case 87:
		a->_talkColor = (byte)pop();
		break;
	case 88:
		loadPtrToResource(rtActorName, a->_number, nullptr);
		break;
	case 89:
		a->_walkFrame = (byte)pop();
		break;
	case 91:
		a->_width = (uint32)pop();
		break;
	case 92: {
		const int s = pop();
		// -1 keeps both scales and just forces a redraw.
		if (s != -1) {
			a->_scalex = (byte)s;
			a->_scaley = (byte)s;
		}
		a->_needRedraw = true;
		break;
	}
	case 93:
		a->_forceClip = 0;
		break;
	case 94:
	case 225:
		a->_forceClip = (byte)pop();
		break;
	case 95:
	case 96:
		a->_ignoreBoxes = sub == 95;
		// Switching box use on or off also resets the clipping, and an actor in the current room
		// is placed again so that the new rule takes hold at once.
		a->_forceClip = _version >= 7 ? 100 : 0;
		if (a->isInCurrentRoom())
			a->putActor();
		break;
	case 97:
		a->_animSpeed = (byte)pop();
		// Progress counted at the old speed is thrown away.
		a->_animProgress = 0;
		break;
	case 98:
		a->_shadowMode = (byte)pop();
		break;
	case 99: {
		const int y = pop();
		const int x = pop();
		a->_talkPosX = (int16)x;
		a->_talkPosY = (int16)y;
		break;
	}
	case 198: {
		// The value lies on top of the stack, the variable's number below it.
		const int value = pop();
		a->setAnimVar((byte)pop(), value);
		break;
	}
	case 215:
		a->_ignoreTurns = true;
		break;
	case 216:
		a->_ignoreTurns = false;
		break;
	case 217:
		a->initActor(2);
		break;
	case 227:
		a->_layer = pop();
		break;
	case 228:
		a->_walkScript = (uint16)pop();
		break;
	case 229:
		a->stopActorMoving();
		a->startAnimActor(a->_standFrame);
		break;
	case 230:
		// A turn in progress is cancelled so that it cannot run on after the direction is set
		// directly. Sub-operation 231 uses turnToDirection instead.
		a->_moving &= ~MF_TURN;
		a->setDirection(pop());
		break;
	case 231:
		a->turnToDirection(pop());
		break;
	case 233:
		a->_moving |= MF_FROZEN;
		break;
	case 234:
		a->_moving &= ~MF_FROZEN;
		break;
	case 235:
		a->_talkScript = (uint16)pop();
		break;
	default:
		return false;
	}
	return true;
}

// ---- rooms, boxes, palettes ----

void ScummEngine_v6::o6_loadRoom() {
	const int room = pop();
	startScene(room, nullptr, 0);
	if (_heversion >= 61)
		setCameraAt(camera._cur.x, 0);
	_fullRedraw = true;
}

// Moves the ego into a room and enters it through an object, then optionally lets him walk on. The
// stack holds y on top, then x, then the object with its room.
void ScummEngine_v6::o6_loadRoomWithEgo() {
	const int y = pop();
	const int x = pop();
	int obj, room;
	popObjectWithRoom(&obj, &room);

	Actor *a = derefActor(VAR(VAR_EGO), "o6_loadRoomWithEgo");
	// The ego changes rooms before the scene starts, because startScene takes the room from him.
	a->putActor(0, 0, room);
	_egoPositioned = false;

	// The variable names the object only while startScene runs, for scripts started by it;
	// afterwards it is 0 again.
	VAR(VAR_WALKTO_OBJ) = obj;
	startScene(a->_room, a, obj);
	VAR(VAR_WALKTO_OBJ) = 0;

	if (_version == 6) {
		// In version 6 the camera is put straight on the ego, current and target position alike,
		// before it begins to follow him.
		camera._cur.x = camera._target.x = a->_pos.x;
		setCameraFollows(a);
	}
	_fullRedraw = true;
	// x = -1 or 0x7FFFFFFF means no walk after the entry.
	if (x != -1 && x != 0x7FFFFFFF)
		a->startWalk(x, y, -1);
}

void ScummEngine_v6::o6_pseudoRoom() {
	int list[100];
	int num = getStackList(list, 100);
	const int value = pop();
	while (--num >= 0) {
		const int a = list[num];
		// Only numbers with bit 7 set can be mapped, and the low 7 bits are the index: 0x85 fills
		// entry 5. Smaller numbers are ignored.
		if (a > 0x7F)
			_roomNumberMap[a & 0x7F] = (byte)value;
	}
}

void ScummEngine_v6::o6_createBoxMatrix() {
	createBoxMatrix();
	if (_gameId == GID_DIG || _gameId == GID_COMI)
		putActors();
}

void ScummEngine_v6::o6_setBoxFlags() {
	int list[65];
	const int value = pop();
	int num = getStackList(list, 65);
	while (--num >= 0)
		setBoxFlags(list[num], value);
}

void ScummEngine_v6::o6_setBoxSet() {
	// The script's number is one higher than the block's: 2 selects the first BOXD and the first
	// BOXM.
	const int n = pop() - 1;
	const byte *room = getResourceAddress(rtRoom, _roomResource);
	if (!room)
		error("ScummEngine_v6::o6_setBoxSet: Can't find dboxes for set %d", n);

	// The n-th block of each tag, counting from 1; n = 0 finds none.
	const byte *boxd = nullptr, *boxm = nullptr;
	if (n >= 1) {
		ResourceIterator d(room, false);
		for (int i = 0; i < n && (boxd = d.findNext(makeTag('B', 'O', 'X', 'D'))) != nullptr; i++) {
		}
		ResourceIterator m(room, false);
		for (int i = 0; i < n && (boxm = m.findNext(makeTag('B', 'O', 'X', 'M'))) != nullptr; i++) {
		}
	}
	if (!boxd)
		error("ScummEngine_v6::o6_setBoxSet: Can't find dboxes for set %d", n);
	if (!boxm)
		error("ScummEngine_v6::o6_setBoxSet: Can't find mboxes for set %d", n);

	// Offsets survive a move of the room's block where pointers would not.
	const uint32 boxdOffset = (uint32)(boxd - room), boxmOffset = (uint32)(boxm - room);
	// findNext yields the block's header, and the data starts 8 bytes behind it. A negative size
	// is treated as 0 in the copies below.
	const int boxdSize = getResourceDataSize(boxd + 8);
	const int boxmSize = getResourceDataSize(boxm + 8);
	// Each copy is made before the room is looked up again: a new block may move it.
	byte *dst = res.createResource(rtMatrix, 2, (uint32)MAX(boxdSize, 0));
	memcpy(dst, getResourceAddress(rtRoom, _roomResource) + boxdOffset + 8, (size_t)MAX(boxdSize, 0));
	dst = res.createResource(rtMatrix, 1, (uint32)MAX(boxmSize, 0));
	memcpy(dst, getResourceAddress(rtRoom, _roomResource) + boxmOffset + 8, (size_t)MAX(boxmSize, 0));

	if (_version == 7)
		putActors();
}

void ScummEngine_v6::o6_drawBox() {
	const int colour = pop();
	const int y2 = pop();
	const int x2 = pop();
	const int y = pop();
	const int x = pop();
	drawBox(x, y, x2, y2, colour);
}

void ScummEngine_v6::o6_getPixel() {
	int x, y;
	// HE 6.1 has the coordinates on the stack in the opposite order.
	if (_heversion == 61) {
		x = pop();
		y = pop();
	} else {
		y = pop();
		x = pop();
	}
	VirtScreen *vs = findVirtScreen(y);
	// A point outside the screens gives -1, which cannot be mistaken for a colour byte.
	if (!vs || x < 0 || x >= _screenWidth) {
		push(-1);
		return;
	}
	// y counts from the top of the whole display, so the start line of the strip it falls in is
	// subtracted.
	push(vs->getPixels(x, y - vs->topLine)[0]);
}

void ScummEngine_v6::o6_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 172: {
		int b = pop();
		int a = pop();
		// The camera's x is the middle of the view, hence the half screen kept free at each end: a
		// 320 pixel screen in a 640 pixel room allows 160 to 480.
		const int half = _screenWidth / 2;
		a = MAX(a, half);
		b = MAX(b, half);
		a = MIN(a, _roomWidth - half);
		b = MIN(b, _roomWidth - half);
		VAR(VAR_CAMERA_MIN_X) = a;
		VAR(VAR_CAMERA_MAX_X) = b;
		break;
	}
	case 174: {
		const int b = pop();
		const int a = pop();
		roomOpScreenBand(a, b);
		break;
	}
	case 175:
		roomOpPaletteColor();
		break;
	case 176:
		setShake(1);
		break;
	case 177:
		setShake(0);
		break;
	case 179:
		roomOpDarken(true);
		break;
	case 180: {
		const int slot = pop();
		const int flag = pop();
		// Only a request is noted here; nothing is saved or loaded within this opcode.
		_pendingSaveLoad = (byte)flag;
		_pendingSlot = (byte)slot;
		_pendingIsTemporary = true;
		if (_gameId == GID_TENTACLE)
			_saveSoundFlag = slot != 0;
		break;
	}
	case 181:
		roomOpScreenEffects();
		break;
	case 182:
		roomOpDarken(false);
		break;
	case 183: {
		const int end = pop();
		const int start = pop();
		const int b = pop();
		const int g = pop();
		const int r = pop();
		buildShadowPalette(r, g, b, 0, 256, start, end);
		break;
	}
	case 184:
		error("save string not implemented");
	case 185:
		error("load string not implemented");
	case 186:
		roomOpPalManipulate();
		break;
	case 187: {
		const int speed = pop();
		const int cycle = pop();
		checkRange(16, 1, cycle, "o6_roomOps: 187: color cycle out of range (%d)");
		// Speed 10 gives 16384 / 760 = 21. Speed 0 gives delay 0 and has to be treated apart, as
		// it would divide by zero.
		_colorCycles[cycle - 1].delay = (uint16)(speed != 0 ? 0x4000 / (speed * 76) : 0);
		break;
	}
	case 213: {
		// The palette number is popped in both cases, even where script 64 leaves it unused, to
		// keep the stack level.
		const int palette = pop();
		if (_gameId == GID_SAMNMAX && _runningScriptSlot != 0xFF && vm.slot[_runningScriptSlot].number == 64)
			setDirtyColors(0, 255);
		else
			setCurrentPalette(palette);
		break;
	}
	default:
		error("o6_roomOps: default case %d", sub);
	}
}

void ScummEngine_v6::roomOpPaletteColor() {
	const int index = pop();
	const int b = pop();
	const int g = pop();
	const int r = pop();
	setPalColor(index, r, g, b);
}

void ScummEngine_v6::roomOpDarken(bool oneScale) {
	const int end = pop();
	const int start = pop();
	// Sub-operation 179 supplies one scale for red, green and blue; 182 supplies three, with blue
	// uppermost.
	if (oneScale) {
		const int scale = pop();
		darkenPalette(scale, scale, scale, start, end);
		return;
	}
	const int b = pop();
	const int g = pop();
	const int r = pop();
	darkenPalette(r, g, b, start, end);
}

void ScummEngine_v6::roomOpScreenEffects() {
	const int effect = pop();
	// A nonzero value only stores the effects, the low byte for entering and the next for leaving:
	// 0x8105 gives 0x05 and 0x81. Zero fades in at once.
	if (effect) {
		_roomEnterEffect = (byte)(effect & 0xFF);
		_roomExitEffect = (byte)((effect >> 8) & 0xFF);
	} else {
		fadeIn(_screenEffect);
	}
}

void ScummEngine_v6::roomOpPalManipulate() {
	// The operands are popped in reverse, the palette resource having been pushed first.
	const int time = pop();
	const int end = pop();
	const int start = pop();
	const int resId = pop();
	palManipulateInit(resId, start, end, time);
}

// ---- the camera ----

void ScummEngine_v6::o6_panCameraTo() {
	// Version 7 scripts push both coordinates, version 6 scripts only x, so the number of pops has
	// to follow the version.
	if (_version >= 7) {
		const int y = pop();
		const int x = pop();
		panCameraTo(x, y);
	} else {
		panCameraTo(pop(), 0);
	}
}

void ScummEngine_v6::o6_actorFollowCamera() {
	if (_version >= 7)
		setCameraFollows(derefActor(pop(), "actorFollowCamera"));
	else
		actorFollowCamera(pop());
}

void ScummEngine_v6::o6_setCameraAt() {
	if (_version >= 7) {
		// The camera lets go of its actor before it is placed, and the script variable is cleared
		// along with the field so that both agree.
		camera._followedActor = 0;
		VAR(VAR_CAMERA_FOLLOWED_ACTOR) = 0;
		const int y = pop();
		const int x = pop();
		setCameraAt(x, y);
	} else {
		setCameraPositionDirect(pop());
	}
}

} // End of namespace Scumm
