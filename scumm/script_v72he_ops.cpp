// Humongous 7.2: the handlers of the HE 7.2 table beyond arrays, strings and files: 32-bit
// pushes, script starts with flag bytes, timers, polygon-aware object search, Wiz image
// opcodes, and the HE forms of the room, actor, verb, print, talk and system operations.
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/util.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

namespace {

// A verb of text (not an image).
enum { kHE72TextVerb = 0 };

// Flag bytes of the script-starting opcodes.
bool freezeResistantFlag(int flags) { return flags == 199 || flags == 200; }
bool recursiveFlag(int flags) { return flags == 195 || flags == 200; }

// A rectangle as a script gives it; it may be empty or inverted, which the users test.
Common::Rect scriptRect(int left, int top, int right, int bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

// The range check of the timer opcodes, whose message names the timer twice.
void checkTimer(int timer, const char *format) {
	if (timer >= 1 && timer <= 3)
		return;
	char text[96];
	snprintf(text, sizeof(text), format, timer, timer);
	checkRange(3, 1, timer, text);
}

} // End of anonymous namespace

// ---- values and control flow ----

void ScummEngine_v72he::o72_pushDWord() {
	// Byte by byte: each fetch finds the code again should it have moved, and stays in it.
	uint32 v = 0;
	for (int i = 0; i < 4; i++)
		v |= (uint32)fetchScriptByte() << (8 * i);
	push((int32)v);
}

void ScummEngine_v72he::o72_isAnyOf() {
	int list[128];
	int num = getStackList(list, ARRAYSIZE(list));
	const int v = pop();
	while (--num >= 0) {
		if (list[num] == v) {
			push(1);
			return;
		}
	}
	push(0);
}

void ScummEngine_v72he::o72_resetCutscene() {
	const int idx = vm.cutSceneStackPointer;
	vm.cutSceneStackPointer = 0;
	if (idx >= 0 && idx < kMaxCutsceneNum) {
		vm.cutScenePtr[idx] = 0;
		vm.cutSceneScript[idx] = 0;
		_cutSceneOverrideNumber[idx] = 0;
	}
	VAR(VAR_OVERRIDE) = 0;
}

void ScummEngine_v72he::o72_startScript() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int script = pop();
	const int flags = fetchScriptByte();
	runScript(script, freezeResistantFlag(flags), recursiveFlag(flags), args);
}

void ScummEngine_v72he::o72_startObject() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int entry = pop();
	const int object = pop();
	const int flags = fetchScriptByte();
	runObjectScript(object, entry, freezeResistantFlag(flags), recursiveFlag(flags), args, -1, 0);
}

void ScummEngine_v72he::o72_jumpToScript() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int script = pop();
	const int flags = fetchScriptByte();
	stopObjectCode();
	runScript(script, freezeResistantFlag(flags), recursiveFlag(flags), args);
}

void ScummEngine_v72he::o72_traceStatus() {
	byte text[80];
	copyScriptString(text, sizeof(text));
	pop();
}

void ScummEngine_v72he::o72_debugInput() {
	// No input is asked for: the prompt itself comes back as the answer.
	byte text[255];
	copyScriptString(text, sizeof(text));
	const int len = (int)strlen((const char *)text);
	writeVar(0, 0);
	byte *data = defineArray(0, kArrayTypeString, 0, 0, 0, len + 1);
	memcpy(data, text, len + 1);
	push(readVar(0));
	debug(1, "o72_debugInput: String %s", text);
}

// ---- timers ----

void ScummEngine_v72he::o72_getTimer() {
	const int timer = pop();
	const int sub = fetchScriptByte();
	if (sub != 10 && sub != 50) {
		push(0);
		return;
	}
	checkTimer(timer, "o72_getTimer: Timer %d out of range(%d)");
	push((int)(_system->getMillis() - _heTimers[timer - 1]));
}

void ScummEngine_v72he::o72_setTimer() {
	const int timer = pop();
	const int sub = fetchScriptByte();
	if (sub != 61 && sub != 158)
		error("TIMER command %d?", sub);
	checkTimer(timer, "o72_setTimer: Timer %d out of range(%d)");
	_heTimers[timer - 1] = _system->getMillis();
}

// ---- sound ----

void ScummEngine_v72he::o72_getSoundPosition() {
	const int sound = pop();
	debug(1, "o72_getSoundPosition (%d)", sound);
	push(_soundFrontEnd ? (int)(10 * _soundFrontEnd->getSoundElapsedTime(sound)) : 0);
}

// ---- objects ----

int ScummEngine_v72he::findObject(int x, int y, int count, const int *classes) {
	const bool polygonsOnly = VAR_POLYGONS_ONLY != 0xFF && VAR(VAR_POLYGONS_ONLY) != 0;
	for (int i = 1; i < _numLocalObjects; i++) {
		const ObjectData &od = _objs[i];
		if (!od.number || getClass(od.number, 32))
			continue;

		bool found = false;
		if (_wiz->polygonDefined(od.number)) {
			if (_wiz->polygonHit(od.number, x, y))
				found = true;
			else if (polygonsOnly)
				continue;
		}
		if (!found)
			found = od.x <= x && x < od.x + od.width && od.y <= y && y < od.y + od.height;
		if (!found)
			continue;
		if (count == 0)
			return od.number;
		// Only the first class of the list decides.
		const int c = classes[0];
		if ((c & 0x80) ? getClass(od.number, c & 0x7F) : !getClass(od.number, c))
			return od.number;
	}
	return 0;
}

void ScummEngine_v72he::o72_findObject() {
	const int y = pop();
	const int x = pop();
	push(findObject(x, y, 0, nullptr));
}

void ScummEngine_v72he::o72_findObjectWithClassOf() {
	int classes[16];
	const int count = getStackList(classes, ARRAYSIZE(classes));
	const int y = pop();
	const int x = pop();
	push(findObject(x, y, count, classes));
}

void ScummEngine_v72he::o72_getObjectImageX() {
	const int idx = getObjectIndex(pop());
	push(idx == -1 ? 0 : _objs[idx].x / 8);
}

void ScummEngine_v72he::o72_getObjectImageY() {
	const int idx = getObjectIndex(pop());
	push(idx == -1 ? 0 : _objs[idx].y / 8);
}

void ScummEngine_v72he::o72_drawObject() {
	const int sub = fetchScriptByte();
	int state, x, y;
	switch (sub) {
	case 62:
		state = pop();
		y = pop();
		x = pop();
		break;
	case 63:
		state = pop();
		if (state == 0)
			state = 1;
		x = y = -100;
		break;
	case 65:
		state = 1;
		y = pop();
		x = pop();
		break;
	default:
		error("o72_drawObject: default case %d", sub);
	}
	const int obj = pop();
	const int idx = getObjectIndex(obj);
	if (idx == -1)
		return;
	if (x != -100 && y != -100) {
		_objs[idx].x = (int16)((uint32)x * 8);
		_objs[idx].y = (int16)((uint32)y * 8);
	}
	if (state != -1) {
		queueObjectForDrawing(idx);
		putState(obj, state);
	}
}

void ScummEngine_v72he::o72_findAllObjects() {
	const int room = pop();
	if (room != _currentRoom)
		error("o72_findAllObjects: current room is not %d", room);
	writeVar(0, 0);
	defineArray(0, kArrayTypeDword, 0, 0, 0, _numLocalObjects);
	writeArray(0, 0, 0, _numLocalObjects);
	for (int i = 1; i < _numLocalObjects; i++)
		writeArray(0, 0, i, _objs[i].number);
	push(readVar(0));
}

// ---- Wiz images ----

void ScummEngine_v72he::o72_captureWizImage() {
	// The script gives the last row and column; the rectangle ends past them.
	const int bottom = (int)((uint32)pop() + 1);
	const int right = (int)((uint32)pop() + 1);
	const int top = pop();
	const int left = pop();
	const int image = pop();
	_wiz->captureWizImage(image, scriptRect(left, top, right, bottom), false, 1);
}

void ScummEngine_v72he::o72_printWizImage() {
	WizImage wi = {};
	wi.resNum = pop();
	wi.flags = kWIFPrintImage;
	_wiz->displayWizImage(wi);
}

void ScummEngine_v72he::o72_drawWizImage() {
	WizImage wi = {};
	// A script has nothing to hold a memory copy with: it would only be lost.
	wi.flags = pop() & ~kWIFDrawToMemory;
	wi.y1 = pop();
	wi.x1 = pop();
	wi.resNum = pop();
	_wiz->displayWizImage(wi);
}

// ---- rooms, actors, verbs ----

void ScummEngine_v72he::o72_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 172:
	case 175:
	case 179:
	case 180:
	case 181:
	case 182:
	case 213:
	case 220:
	case 234:
	case 236:
		// The HE 6.0 operation reads the sub-operation again.
		_scriptPointer--;
		o60_roomOps();
		break;
	case 174: {
		pop();
		const int top = pop();
		roomOpScreenBand(top, _screenHeight);
		break;
	}
	case 221: {
		// The file name is the game's; saves keep their own names.
		byte name[100];
		copyScriptString(name, sizeof(name));
		const int flag = pop();
		_pendingSaveLoad = (byte)flag;
		_pendingSlot = 1;
		_pendingIsTemporary = true;
		break;
	}
	default:
		error("o72_roomOps: default case %d", sub);
	}
}

void ScummEngine_v72he::o72_actorOps() {
	const int sub = fetchScriptByte();
	if (sub == 197) {
		_curActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_curActor, "o72_actorOps");
	if (!a)
		return;

	switch (sub) {
	case 21: {
		int list[32];
		const int num = getStackList(list, ARRAYSIZE(list));
		for (int i = 0; i < num; i++)
			a->setUserCondition(list[i] & 0x7F, (list[i] & 0x80) ? 1 : 0);
		debug(1, "o72_actorOps: case 21 (%d)", num);
		break;
	}
	case 24: {
		const int c = pop();
		// Kept through the next drawing, which would otherwise pick a talk condition itself.
		a->_heNoTalkAnimation = true;
		a->setTalkCondition(c);
		debug(1, "o72_actorOps: case 24 (%d)", c);
		break;
	}
	case 43:
		// Negated without overflow, whatever the script gives.
		a->_layer = (int32)(0u - (uint32)pop());
		a->_needRedraw = true;
		break;
	case 64: {
		const int bottom = pop();
		const int right = pop();
		const int top = pop();
		const int left = pop();
		_heActorClip = scriptRect(left, top, right, bottom);
		break;
	}
	case 65: {
		const int y = pop();
		const int x = pop();
		a->putActor(x, y, a->_room);
		break;
	}
	case 67: {
		const int bottom = pop();
		const int right = pop();
		const int top = pop();
		const int left = pop();
		a->_clipOverride = scriptRect(left, top, right, bottom);
		break;
	}
	case 68:
		debug(1, "o72_actorOps: case 68 (%d)", pop());
		break;
	case 78: {
		int list[32];
		const int num = getStackList(list, ARRAYSIZE(list));
		for (int i = 0; i < num; i++)
			a->_sound[i] = (uint16)list[i];
		break;
	}
	case 88: {
		byte name[256];
		copyScriptString(name, sizeof(name));
		loadPtrToResource(rtActorName, a->_number, name);
		break;
	}
	case 98:
		a->_heXmapNum = pop();
		a->_needRedraw = true;
		break;
	case 175:
		a->_hePaletteNum = pop();
		a->_needRedraw = true;
		break;
	case 225: {
		byte text[256];
		copyScriptString(text, sizeof(text));
		const int slot = pop();
		// The text as it stands: no escapes are expanded here.
		if (!a->setTalkQueueEntry(slot, text))
			warning("o72_actorOps: talk queue slot %d out of range", slot);
		break;
	}
	case 86:
	case 95:
	case 96:
	case 156:
	case 218:
	case 219:
		// The HE 6.0 operation reads the sub-operation again.
		_scriptPointer--;
		o60_actorOps();
		break;
	default:
		if (sub == 30 || (sub >= 227 && sub <= 235) || !actorOp(a, sub))
			error("o72_actorOps: default case %d", sub);
	}
}

void ScummEngine_v72he::o72_verbOps() {
	const int sub = fetchScriptByte();
	if (sub == 196) {
		// The version 6 operation reads the sub-operation again.
		_scriptPointer--;
		o6_verbOps();
		return;
	}
	if (sub == 125) {
		checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
		byte name[200];
		copyScriptString(name, sizeof(name));
		loadPtrToResource(rtVerb, _curVerbSlot, name);
		_verbs[_curVerbSlot].type = kHE72TextVerb;
		_verbs[_curVerbSlot].imgindex = 0;
		return;
	}
	if (!verbOp(sub))
		error("o72_verbops: default case %d", sub);
}

void ScummEngine_v72he::o72_getPixel() {
	const int y = pop();
	const int x = pop();
	const int sub = fetchScriptByte();
	VirtScreen *vs = findVirtScreen(y);
	if (!vs || x < 0 || x > _screenWidth - 1 || x >= (int)vs->w) {
		push(-1);
		return;
	}
	switch (sub) {
	case 9:
	case 218:
		// A screen without a background buffer shows its background in front.
		push(vs->backPixels ? *vs->getBackPixels(x, y - vs->topLine) : *vs->getPixels(x, y - vs->topLine));
		break;
	case 8:
	case 219:
		push(*vs->getPixels(x, y - vs->topLine));
		break;
	default:
		error("o72_getPixel: default case %d", sub);
	}
}

// ---- text and talk ----

void ScummEngine_v72he::o72_talkActor() {
	const int a = pop();
	_string[0].loadDefault();
	if (a == 225) {
		_string[0].color = 225;
	} else {
		_actorToPrintStrFor = (byte)a;
		if (_actorToPrintStrFor != 0xFF)
			_string[0].color = derefActor(_actorToPrintStrFor, "o72_talkActor")->_talkColor;
	}
	// Copied out first: speaking may load resources that move the code.
	byte text[1024];
	int len = 0;
	for (byte c; (c = fetchScriptByte()) != 0;)
		if (len < (int)sizeof(text) - 1)
			text[len++] = c;
	text[len] = 0;
	actorTalk(text);
}

void ScummEngine_v72he::o72_talkEgo() {
	push(VAR(VAR_EGO));
	o72_talkActor();
}

void ScummEngine_v72he::decodeParseString(int m, int n) {
	const int b = fetchScriptByte();
	if (b == 73)
		error("decodeParseString: case 73");
	if (heTextOp(m, n, b))
		return;
	// The HE 6.0 operation reads the sub-operation again.
	_scriptPointer--;
	ScummEngine_v60he::decodeParseString(m, n);
}

bool ScummEngine_v72he::heTextOp(int m, int n, int op) {
	switch (op) {
	case 0xC2: {
		byte text[1024];
		formatScriptString(text, sizeof(text), true);
		printString(m, text);
		return true;
	}
	case 0xE1: {
		const int talkie = pop();
		byte text[1024];
		if (!heTalkieText(talkie, text, sizeof(text)))
			warning("decodeParseString: talkie %d has no text", talkie);
		else
			printString(m, text);
		return true;
	}
	case 0xFE:
		_string[m].loadDefault();
		if (n) {
			_actorToPrintStrFor = (byte)pop();
			if (_actorToPrintStrFor != 0xFF)
				_string[0].color = derefActor(_actorToPrintStrFor, "decodeParseString")->_talkColor;
		}
		return true;
	default:
		return false;
	}
}

bool ScummEngine_v72he::heTalkieText(int talkie, byte *dst, int capacity) {
	if (talkie <= 0 || talkie >= res.num[rtTalkie] || !res.address[rtTalkie])
		return false;
	if (!res.address[rtTalkie][talkie] && (!res.roomno[rtTalkie] || !res.roomno[rtTalkie][talkie]))
		return false;
	const byte *ptr = getResourceAddress(rtTalkie, talkie);
	if (!ptr)
		return false;
	// The block's own size must fit what was loaded before its sub-blocks are searched.
	const uint32 loaded = ResourceManager::blockSize(ptr);
	if (loaded < 8 || READ_BE_UINT32(ptr + 4) < 8 || READ_BE_UINT32(ptr + 4) > loaded)
		return false;
	const byte *text = findWrappedBlock(makeTag('T', 'E', 'X', 'T'), ptr, 0, false);
	if (!text)
		return false;
	// The sub-block search keeps each block inside its parent.
	const uint32 size = READ_BE_UINT32(text - 4) - 8;
	const uint32 n = MIN<uint32>(size, (uint32)capacity - 1);
	memcpy(dst, text, n);
	dst[n] = 0;
	return true;
}

// ---- system and kernel ----

void ScummEngine_v72he::o72_systemOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 22:
		clearDrawObjectQueue();
		break;
	case 26:
		gdi.copyVirtScreenBuffers(scriptRect(0, 0, _screenWidth, _screenHeight));
		updatePalette();
		break;
	case 158:
		restart();
		break;
	case 160:
	case 244:
		shutDown();
		break;
	case 251:
	case 252: {
		byte name[1024];
		copyScriptString(name, sizeof(name));
		debug(0, sub == 251 ? "Start executable (%s)" : "Start game (%s)", name);
		break;
	}
	default:
		error("o72_systemOps invalid case %d", sub);
	}
}

void ScummEngine_v72he::o72_kernelGetFunctions() {
	int args[29];
	getStackList(args, ARRAYSIZE(args));
	switch (args[0]) {
	case 1: {
		const int size = packVirtScreenRect(nullptr, args[1], args[2], args[3], args[4]);
		writeVar(0, 0);
		byte *data = defineArray(0, kArrayTypeByte, 0, 0, 0, size);
		packVirtScreenRect(data, args[1], args[2], args[3], args[4]);
		push(readVar(0));
		break;
	}
	default:
		error("o72_kernelGetFunctions: default case %d", args[0]);
	}
}

void ScummEngine_v72he::o72_setWindowCaption() {
	byte caption[1024];
	copyScriptString(caption, sizeof(caption));
	const int b = fetchScriptByte();
	debug(1, "o72_setWindowCaption: (%d) %s", b, caption);
}

void ScummEngine_v72he::o72_getResourceSize() {
	const int id = pop();
	const int sub = _heversion == 72 ? 13 : fetchScriptByte();
	int type;
	switch (sub) {
	case 13:
		// Past the sound count a number names a track of the music file.
		push(id < 0 || (id <= _numSounds && id >= res.num[rtSound]) ? 0 : getSoundResourceSize(id));
		return;
	case 14:
		type = rtRoomImage;
		break;
	case 15:
		type = rtImage;
		break;
	case 16:
		type = rtCostume;
		break;
	case 17:
		type = rtScript;
		break;
	default:
		error("o80_getResourceSize: default type %d", sub);
	}
	push(heResourceBlockSize(type, id));
}

int ScummEngine_v72he::heResourceBlockSize(int type, int id) {
	// A resource the game does not have is 0 bytes long.
	if (id <= 0 || id >= res.num[type] || !res.address[type])
		return 0;
	if (!res.address[type][id] && (!res.roomno[type] || !res.roomno[type][id] ||
	                               (res.roomoffs[type] && res.roomoffs[type][id] == 0xFFFFFFFF)))
		return 0;
	const byte *ptr = getResourceAddress(type, id);
	if (!ptr || ResourceManager::blockSize(ptr) < 8)
		return 0;
	const uint32 size = READ_BE_UINT32(ptr + 4);
	return size < 8 ? 0 : (int)(size - 8);
}

} // End of namespace Scumm
