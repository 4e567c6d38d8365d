// The HE 9.0 and 10.0 opcodes of plain stack arithmetic, script starts, object and actor
// queries, and the two kernel-function families (engine switches, actor condition bits,
// trigonometry and the door to the game logic modules).
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/logic_he.h"
#include "scumm/object.h"
#include "scumm/script.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"

#include <cmath>

namespace Scumm {

namespace script_v90he {

// Degrees to a sine or cosine in fixed point 100000, truncated toward zero; the product with
// pi comes before the division so that 30 degrees gives 49999, as the games expect.
int32 fixedTrig(int32 degrees, bool cosine) {
	const double radians = degrees * 3.141592653589793 / 180.0;
	return (int32)((cosine ? cos(radians) : sin(radians)) * 100000.0);
}

// The script-start flags byte: which values make a script freeze-resistant and which make it
// recursive, by table.
struct StartFlags {
	int freeze1, freeze2, recursive1, recursive2;
};
const StartFlags kHE90Flags = {199, 200, 195, 200};
const StartFlags kHE100Flags = {128, 129, 129, 130};

} // End of namespace script_v90he

void ScummEngine_v90he::resetHE90State() {
	_floodFillState = FloodFillState();
	_curMaxSpriteId = _curSpriteId = _curSpriteGroupId = _numSpritesToProcess = 0;
	_heObject = 0;
	_heObjectNum = -1;
	_hePaletteNum = 0;
	// The kernel switches: a restart in the middle of a scene draws objects and actors again.
	_skipObjectDrawing = 0;
	_skipProcessActors = false;
	if (_wiz)
		_wiz->_clipOverrideEnabled = false;
}

void ScummEngine_v90he::startScriptWithFlags(bool stopCurrent, bool withCycle, bool he100) {
	const script_v90he::StartFlags &f = he100 ? script_v90he::kHE100Flags : script_v90he::kHE90Flags;
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int cycle = withCycle ? pop() : 0;
	const int script = pop();
	const int flags = fetchScriptByte();
	if (stopCurrent)
		stopObjectCode();
	runScript(script, flags == f.freeze1 || flags == f.freeze2, flags == f.recursive1 || flags == f.recursive2, args,
	          cycle);
}

// ---- stack and integers ----

void ScummEngine_v90he::o90_dup_n() {
	int args[16];
	push((int)fetchScriptWord());
	const int num = getStackList(args, ARRAYSIZE(args));
	for (int i = 0; i < num; i++)
		push(args[i]);
	for (int i = 0; i < num; i++)
		push(args[i]);
}

void ScummEngine_v90he::o90_min() {
	const int a = pop();
	const int b = pop();
	push(MIN(a, b));
}

void ScummEngine_v90he::o90_max() {
	const int a = pop();
	const int b = pop();
	push(MAX(a, b));
}

void ScummEngine_v90he::o90_shl() {
	const int count = pop() & 0xFF;
	const int32 b = pop();
	push(count >= 32 ? 0 : (int32)((uint32)b << count));
}

void ScummEngine_v90he::o90_shr() {
	const int count = pop() & 0xFF;
	const int32 b = pop();
	if (count >= 32)
		push(b < 0 ? -1 : 0);
	else
		push(b >> count);
}

void ScummEngine_v90he::o90_xor() {
	const int a = pop();
	const int b = pop();
	push(a ^ b);
}

void ScummEngine_v90he::o90_mod() {
	const int a = pop();
	if (a == 0)
		error("modulus by zero");
	const int b = pop();
	// Every remainder by -1 is 0; the division itself would trap on the most negative value.
	push(a == -1 ? 0 : b % a);
}

void ScummEngine_v90he::o90_cond() {
	const int a = pop();
	const int b = pop();
	const int c = pop();
	push(c ? b : a);
}

// ---- script starts ----

void ScummEngine_v90he::o90_startScriptUnk() {
	startScriptWithFlags(false, true, false);
}

void ScummEngine_v90he::o90_jumpToScriptUnk() {
	startScriptWithFlags(true, true, false);
}

void ScummEngine_v100he::o100_startScript() {
	startScriptWithFlags(false, false, true);
}

void ScummEngine_v100he::o100_jumpToScript() {
	startScriptWithFlags(true, false, true);
}

void ScummEngine_v100he::o100_startScriptUnk() {
	startScriptWithFlags(false, true, true);
}

void ScummEngine_v100he::o100_jumpToScriptUnk() {
	startScriptWithFlags(true, true, true);
}

// ---- objects and actors ----

void ScummEngine_v90he::o90_getActorData() {
	const int property = pop();
	const int index = pop();
	Actor *a = derefActor(pop(), "o90_getActorData");
	switch (property) {
	case 1:
		push(a->isUserConditionSet(index));
		break;
	case 2:
		if (index < 0 || index > 15)
			error("Limb %d out of range", index);
		push(a->_cost.frame[index]);
		break;
	case 3:
		push(a->_animSpeed);
		break;
	case 4:
		push(a->_shadowMode);
		break;
	case 5:
		push(a->_layer);
		break;
	case 6:
		push(a->_hePaletteNum);
		break;
	default:
		error("o90_getActorData: Unknown actor property %d", property);
	}
}

void ScummEngine_v90he::o90_getActorAnimProgress() {
	Actor *a = derefActor(pop(), "o90_getActorAnimProgress");
	push(a->_animProgress);
}

void ScummEngine_v90he::o90_getObjectData() {
	const int sub = fetchScriptByte();
	// The slot may come from a save or from before a room change: only a slot of the current
	// table is read.
	const ObjectData *od = nullptr;
	if (_objs && _heObjectNum > 0 && _heObjectNum < _numLocalObjects)
		od = &_objs[_heObjectNum];
	switch (sub) {
	case 32:
		push(od ? od->width : 0);
		break;
	case 33:
		push(od ? od->height : 0);
		break;
	case 36:
		push(getObjectImageCount(_heObject));
		break;
	case 38:
		push(od ? od->x : 0);
		break;
	case 39:
		push(od ? od->y : 0);
		break;
	case 52:
		push(getState(_heObject));
		break;
	case 57:
		_heObject = pop();
		_heObjectNum = getObjectIndex(_heObject);
		break;
	case 139:
		pop();
		push(0);
		break;
	default:
		error("o90_getObjectData: Unknown case %d", sub - 32);
	}
	debug(1, "o90_getObjectData (%d)", sub - 32);
}

void ScummEngine_v90he::o90_findAllObjectsWithClassOf() {
	int args[16];
	const int num = getStackList(args, ARRAYSIZE(args));
	const int room = pop();
	if (room != _currentRoom)
		error("o90_findAllObjectsWithClassOf: current room is not %d", room);

	writeVar(0, 0);
	defineArray(0, kArrayTypeDword, 0, 0, 0, _numLocalObjects);
	int count = 0;
	for (int i = 1; i < _numLocalObjects; i++) {
		const int object = _objs[i].number;
		// A free slot holds no object of the room.
		if (!object)
			continue;
		bool match = true;
		for (int c = 0; c < num; c++) {
			const bool has = getClass(object, args[c]) != 0;
			if (has != ((args[c] & 0x80) != 0))
				match = false;
		}
		if (match)
			writeArray(0, 0, ++count, object);
	}
	writeArray(0, 0, 0, count);
	push(readVar(0));
}

// ---- kernel functions ----

void ScummEngine_v90he::o90_kernelGetFunctions() {
	int args[29];
	const int num = getStackList(args, ARRAYSIZE(args));
	switch (args[0]) {
	case 1001:
		push(script_v90he::fixedTrig(args[1], false));
		break;
	case 1002:
		push(script_v90he::fixedTrig(args[1], true));
		break;
	case 1969: {
		Actor *a = derefActor(args[1], "o90_kernelGetFunctions: 1969");
		push(a->_heCondMask & 0x7FFF0000);
		break;
	}
	case 2001:
		push(logicDispatch(num, args, "o90_kernelGetFunctions"));
		break;
	default:
		error("o90_kernelGetFunctions: default case %d", args[0]);
	}
}

void ScummEngine_v90he::o90_kernelSetFunctions() {
	int args[29];
	const int num = getStackList(args, ARRAYSIZE(args));
	debug(1, "o90_kernelSetFunctions: case %d (param count %d)", args[0], num);
	switch (args[0]) {
	case 20:
		queueAuxBlock(derefActor(args[1], "o90_kernelSetFunctions: 20"));
		break;
	case 21:
		_skipObjectDrawing = 1;
		break;
	case 22:
		_skipObjectDrawing = 0;
		break;
	case 23:
		clearCharsetMask();
		_fullRedraw = true;
		break;
	case 24:
		_skipProcessActors = true;
		redrawAllActors();
		break;
	case 25:
		_skipProcessActors = false;
		redrawAllActors();
		break;
	case 27:
	case 1492:
		break;
	case 42:
		// Set field by field: a script's rectangle may be inverted, which only clips all away.
		_wiz->_clipOverride.left = (int16)args[1];
		_wiz->_clipOverride.top = (int16)args[2];
		_wiz->_clipOverride.right = (int16)args[3];
		_wiz->_clipOverride.bottom = (int16)args[4];
		_wiz->_clipOverrideEnabled = true;
		break;
	case 43:
		_wiz->_clipOverrideEnabled = false;
		break;
	case 714:
		debug(0, "o90_kernelSetFunctions: case 714: type %d resId %d unk1 %d", args[1], args[2], args[3]);
		break;
	case 1969: {
		Actor *a = derefActor(args[1], "o90_kernelSetFunctions: 1969");
		a->_heCondMask = (int32)(((uint32)a->_heCondMask & ~0x7FFF0000u) | ((uint32)args[2] & 0x7FFF0000u));
		break;
	}
	case 2001:
		logicDispatch(num, args, "o90_kernelSetFunctions");
		break;
	default:
		error("o90_kernelSetFunctions: default case %d (param count %d)", args[0], num);
	}
}

int32 ScummEngine_v90he::logicDispatch(int num, const int *args, const char *op) {
	// Only the games after HE 9.7 have a module; an older game's call is a fault of its script.
	if (!_logicHE) {
		warning("%s: no game logic module for function 2001 (operation %d)", op, args[1]);
		return 0;
	}
	return _logicHE->dispatch(args[1], MAX(num - 2, 0), (const int32 *)args + 2);
}

} // End of namespace Scumm
