// Versions 3 to 5: the opcodes of object states and drawing, classes, owners, the inventory,
// custom names and verb code.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/scumm_v5.h"

namespace Scumm {

// Runs the script opcodes that change or query objects: state, place, classes, owner, inventory
// and verb code. Handlers read their operands in code order, with the PARAM masks tested against
// _opcode, and then pass them to engine helpers such as putState and putOwner. Where an
// instruction has further groups of operands, _opcode is replaced by the next byte first, or the
// wrong mask bits would be tested. The queries call getResultPos before reading operands, because
// the result's destination comes first in the code. Some opcodes turn into another one in older
// releases and hand over to its handler.
void ScummEngine_v5::o5_drawObject() {
	int state = 1, xpos = 255, ypos = 255;
	const int obj = getVarOrDirectWord(PARAM_1);

	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		xpos = getVarOrDirectWord(PARAM_2);
		ypos = getVarOrDirectWord(PARAM_3);
	} else {
		_opcode = fetchScriptByte();
		switch (_opcode & 0x1F) {
		// Part 1 gives a position and part 2 a state; 0x1F gives neither, so the object keeps its
		// place and gets state 1.
		case 1:
			xpos = getVarOrDirectWord(PARAM_1);
			ypos = getVarOrDirectWord(PARAM_2);
			break;
		case 2:
			state = getVarOrDirectWord(PARAM_1);
			break;
		case 0x1F:
			break;
		default:
			error("o5_drawObject: unknown subopcode %d", _opcode & 0x1F);
		}
	}

	const int idx = getObjectIndex(obj);
	// The operands are already read, so an object that is not loaded is skipped, its state
	// unchanged, and the script goes on.
	if (idx == -1)
		return;

	ObjectData &od = _objs[idx];
	// An xpos of 255 means no position was given. Otherwise the operands count steps of 8 pixels,
	// and the walk point moves by the same distance as the object, so it must change before od.x
	// does. With x 80, walkX 90 and xpos 12, walkX becomes 90 + (96 - 80) = 106 and x becomes 96.
	if (xpos != 255) {
		od.walkX += (int16)((xpos * 8) - od.x);
		od.x = (int16)(xpos * 8);
		od.walkY += (int16)((ypos * 8) - od.y);
		od.y = (int16)(ypos * 8);
	}
	queueObjectForDrawing(idx);

	// Objects that share the rectangle are the same place's other images.
	for (int i = _numLocalObjects - 1; i > 0; i--) {
		// The comparison comes after the move, so the new rectangle decides which other images go
		// to state 0.
		const ObjectData &other = _objs[i];
		if (i != idx && other.number && other.x == od.x && other.y == od.y &&
		    other.width == od.width && other.height == od.height)
			putState(other.number, 0);
	}
	putState(obj, state);
}

void ScummEngine_v5::o5_setState() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int state = getVarOrDirectByte(PARAM_2);
	putState(obj, state);
	markObjectRectAsDirty(obj);
	if (_bgNeedsRedraw)
		clearDrawObjectQueue();
}

void ScummEngine_v5::o5_getObjectState() {
	// No result position may be read in this form, or it would swallow part of the condition's
	// operands.
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		o5_ifState();
		return;
	}
	getResultPos();
	setResult(getState(getVarOrDirectWord(PARAM_1)));
}

void ScummEngine_v5::o5_ifState() {
	const int a = getVarOrDirectWord(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	jumpRelative(getState(a) == b);
}

void ScummEngine_v5::o5_ifNotState() {
	const int a = getVarOrDirectWord(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	jumpRelative(getState(a) != b);
}

void ScummEngine_v5::o5_setClass() {
	const int obj = getVarOrDirectWord(PARAM_1);
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		const int cls = getVarOrDirectWord(PARAM_1);
		// Class 0 wipes all classes of the object at once. With small block headers a number up to
		// _numActors also names an actor, whose box and clip settings are reset too.
		if (cls == 0) {
			if (obj >= 0 && obj < _numGlobalObjects)
				_objectClasses[obj] = 0;
			if ((_gameFeatures & GF_SMALL_BLOCK_HEADER) && obj <= _numActors) {
				Actor *a = derefActor(obj, "o5_setClass");
				a->_ignoreBoxes = false;
				a->_forceClip = 0;
			}
		} else {
			// Bit 0x80 chooses between setting and clearing: 0x85 passes true, 5 passes false.
			putClass(obj, cls, (cls & 0x80) != 0);
		}
	}
}

void ScummEngine_v5::o5_ifClassOfIs() {
	const int obj = getVarOrDirectWord(PARAM_1);
	bool cond = true;
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		const int cls = getVarOrDirectWord(PARAM_1);
		// Class 0 is one that no object has.
		const bool has = (cls & 0x7F) != 0 && getClass(obj, cls);
		const bool wanted = (cls & 0x80) != 0;
		// A mismatch does not end the loop, because the rest of the list must be read before the
		// jump. An empty list leaves the condition true.
		if (has != wanted)
			cond = false;
	}
	jumpRelative(cond);
}

void ScummEngine_v5::o5_getObjectOwner() {
	getResultPos();
	setResult(getOwner(getVarOrDirectWord(PARAM_1)));
}

void ScummEngine_v5::o5_setOwnerOf() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int owner = getVarOrDirectByte(PARAM_2);
	setOwnerOf(obj, owner);
}

void ScummEngine_v5::o5_pickupObject() {
	if (_version <= 4) {
		o5_drawObject();
		return;
	}
	const int obj = getVarOrDirectWord(PARAM_1);
	int room = getVarOrDirectByte(PARAM_2);
	// Room 0 stands for the room in _roomResource.
	if (room == 0)
		room = _roomResource;
	addObjectToInventory(obj, room);
	putOwner(obj, VAR(VAR_EGO));
	putClass(obj, 32 | 0x80, true);
	putState(obj, 1);
	markObjectRectAsDirty(obj);
	clearDrawObjectQueue();
	// Runs last, so the inventory script finds the new owner, class and state in place.
	runInventoryScript(1);
}

void ScummEngine_v5::o5_pickupObjectOld() {
	const int obj = getVarOrDirectWord(PARAM_1);
	if (obj < 1)
		error("pickupObjectOld received invalid index %d (script %d)", obj,
		      _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1);
	if (getObjectIndex(obj) == -1)
		return;
	// An object already carried is left alone, so it is not added to the inventory twice.
	if (whereIsObject(obj) == WIO_INVENTORY)
		return;
	addObjectToInventory(obj, _roomResource);
	markObjectRectAsDirty(obj);
	putOwner(obj, VAR(VAR_EGO));
	putClass(obj, 32 | 0x80, true);
	putState(obj, 1);
	clearDrawObjectQueue();
	runInventoryScript(1);
}

void ScummEngine_v5::o5_findInventory() {
	getResultPos();
	const int owner = getVarOrDirectByte(PARAM_1);
	const int index = getVarOrDirectByte(PARAM_2);
	setResult(findInventory(owner, index));
}

void ScummEngine_v5::o5_getInventoryCount() {
	getResultPos();
	setResult(getInventoryCount(getVarOrDirectByte(PARAM_1)));
}

void ScummEngine_v5::o5_findObject() {
	getResultPos();
	const int x = getVarOrDirectByte(PARAM_1);
	const int y = getVarOrDirectByte(PARAM_2);
	setResult(findObject(x, y));
}

void ScummEngine_v5::o5_setObjectName() {
	setObjectName(getVarOrDirectWord(PARAM_1));
}

void ScummEngine_v5::o5_getVerbEntrypoint() {
	getResultPos();
	const int obj = getVarOrDirectWord(PARAM_1);
	const int verb = getVarOrDirectWord(PARAM_2);
	setResult(getVerbEntrypoint(obj, verb));
}

} // End of namespace Scumm
