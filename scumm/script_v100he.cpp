// Humongous 10.0: the engine operations whose sub-operation bytes the HE 10.0 scripts
// renumbered (actors, resources, rooms, sound, cursor, system, waiting, files, lines,
// objects) and the text-slot operation of the print opcodes.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

namespace {

// Pairs of an HE 10.0 sub-operation and the version 6 one that does the same.
struct SubOpPair {
	byte he100, v6;
};

// Linear search in which the first match wins. The table values are bytes, 0 to 255, so -1 can't
// be mistaken for an entry, not even for the 0xFF paired with 92 in kTextSubOps.
int v6SubOp(const SubOpPair *pairs, int count, int sub) {
	for (int i = 0; i < count; i++)
		if (pairs[i].he100 == sub)
			return pairs[i].v6;
	return -1;
}

// The HE 10.0 number comes first: {4, 97} makes script byte 4 run actorOp with 97. A byte listed
// here is handled before the switch of o100_actorOps, so a case added there under the same number
// would not be reached.
const SubOpPair kActorSubOps[] = {
	{3, 82},   {4, 97},   {25, 76},  {27, 83},  {53, 217}, {65, 92},  {74, 77},
	{83, 198}, {87, 94},  {89, 93},  {131, 91}, {133, 84}, {134, 96}, {135, 95},
	{136, 216}, {137, 215}, {138, 79}, {139, 81}, {140, 80}, {141, 87}, {143, 99},
	{144, 89},
};

const SubOpPair kTextSubOps[] = {
	{6, 65}, {12, 69}, {18, 67}, {20, 66}, {46, 71}, {51, 74}, {56, 72}, {79, 75}, {92, 0xFF},
};

// The resource type of a type byte of the resource-size opcodes; -1 none.
int sizedResourceType(int sub) {
	// These type bytes serve the loaded test and the size query. Byte 62 means the room image
	// here, while o100_resourceRoutines takes the same byte as rtRoom.
	switch (sub) {
	case 25:
		return rtCostume;
	case 40:
		return rtImage;
	case 62:
		return rtRoomImage;
	case 66:
		return rtScript;
	case 72:
		return rtSound;
	default:
		return -1;
	}
}

} // End of anonymous namespace

// ---- actors ----

void ScummEngine_v100he::o100_actorOps() {
	const int sub = fetchScriptByte();
	// Choosing the actor has to come before the lookup below, since the actor chosen earlier may
	// not exist. The choice stays in _curActor, so later calls work on the same actor until 129
	// comes again.
	if (sub == 129) {
		_curActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_curActor, "o100_actorOps");
	if (!a)
		return;

	const int v6 = v6SubOp(kActorSubOps, ARRAYSIZE(kActorSubOps), sub);
	if (v6 != -1) {
		actorOp(a, v6);
		return;
	}
	switch (sub) {
	case 0:
		debug(0, "o100_actorOps: case 0 UNHANDLED");
		break;
	// Operands come off the stack in reverse, y before x. The actor keeps its room and changes
	// place within it.
	case 6: {
		const int y = pop();
		const int x = pop();
		a->putActor(x, y, a->_room);
		break;
	}
	case 8:
		a->_drawToBackBuf = false;
		a->_needRedraw = true;
		a->_needBgReset = true;
		break;
	case 9:
		a->drawActorToBackBuffer(a->_pos.x, a->_pos.y);
		break;
	case 14:
		a->_charset = (byte)pop();
		break;
	// Both take left, top, right, bottom in push order, hence the reversed pops. 18 sets the clip
	// of this one actor, 128 the engine's shared actor clip.
	case 18:
	case 128: {
		const int bottom = pop();
		const int right = pop();
		const int top = pop();
		const int left = pop();
		Common::Rect &r = sub == 18 ? a->_clipOverride : _heActorClip;
		r.left = (int16)left;
		r.top = (int16)top;
		r.right = (int16)right;
		r.bottom = (int16)bottom;
		break;
	}
	// Each list value packs a condition number in its low seven bits and the on/off state in bit
	// 7: 0x85 passes condition 5 with a non-zero state, 0x05 passes condition 5 with zero.
	case 22: {
		int list[32];
		const int n = getStackList(list, ARRAYSIZE(list));
		for (int i = 0; i < n; i++)
			a->setUserCondition(list[i] & 0x7F, list[i] & 0x80);
		debug(1, "o100_actorOps: case 21 (%d)", n);
		break;
	}
	case 32:
		// The operand is popped inside the message call, so dropping this line would leave a value
		// on the script stack.
		debug(1, "o100_actorOps: case 32 (%d)", pop());
		break;
	case 52: {
		byte name[256];
		copyScriptString(name, sizeof(name));
		loadPtrToResource(rtActorName, a->_number, name);
		break;
	}
	case 57: {
		const int colour = pop();
		const int slot = pop();
		// The slot is checked before the remap, so a number outside 0 to 255 does not get through
		// to the actor.
		checkRange(255, 0, slot, "o100_actorOps: Illegal palette slot %d");
		a->remapActorPaletteColor(slot, colour);
		a->_needRedraw = true;
		break;
	}
	case 59:
		// The script's number is stored negated: 3 becomes layer -3.
		a->_layer = -pop();
		a->_needRedraw = true;
		break;
	case 63:
		a->_hePaletteNum = pop();
		a->_needRedraw = true;
		break;
	case 70:
		a->_heXmapNum = pop();
		a->_needRedraw = true;
		break;
	case 78: {
		byte text[256];
		copyScriptString(text, sizeof(text));
		const int slot = pop();
		// The queue has 16 entries of 130 bytes: other slots are not written, long texts cut.
		if (slot < 0 || slot >= ARRAYSIZE(a->_heTalkQueue)) {
			warning("o100_actorOps: talk queue slot %d out of range", slot);
			break;
		}
		TalkQueueEntry &e = a->_heTalkQueue[slot];
		// One byte is kept back for the terminator. With entries of 130 bytes, a text of 200
		// characters is cut to 129 and the zero goes into the last byte.
		const size_t n = MIN(strlen((const char *)text), sizeof(e.sentence) - 1);
		memcpy(e.sentence, text, n);
		e.sentence[n] = 0;
		// Position and colour are copied now, so later changes to the actor's talk settings do not
		// alter the queued sentence.
		e.posX = a->_talkPosX;
		e.posY = a->_talkPosY;
		e.color = a->_talkColor;
		break;
	}
	// The list overwrites the first n sounds, and entries past its end keep their old values.
	case 130: {
		int list[32];
		const int n = getStackList(list, ARRAYSIZE(list));
		for (int i = 0; i < n; i++)
			a->_sound[i] = (uint16)list[i];
		break;
	}
	case 132:
		a->_initFrame = 1;
		a->_walkFrame = 2;
		a->_standFrame = 3;
		a->_talkStartFrame = 4;
		a->_talkStopFrame = 5;
		break;
	case 142: {
		const int condition = pop();
		// Kept through the next drawing, which would otherwise pick a talk condition itself.
		a->_heNoTalkAnimation = true;
		a->setTalkCondition(condition);
		debug(1, "o100_actorOps: case 24 (%d)", condition);
		break;
	}
	default:
		error("o100_actorOps: default case %d", sub);
	}
}

// ---- resources ----

void ScummEngine_v100he::o100_resourceRoutines() {
	// Work is done in two steps. The type bytes record a type and an id in _heResType and
	// _heResId; 47, 132, 133 and 137 then act on that pair, which persists between calls, so a
	// script must name the resource first.
	const int sub = fetchScriptByte();
	switch (sub) {
	case 14:
	case 25:
	case 34:
	case 40:
	case 62:
	case 66:
	case 72:
		_heResType = sub == 14   ? rtCharset
		             : sub == 25 ? rtCostume
		             : sub == 34 ? rtFlObject
		             : sub == 40 ? rtImage
		             : sub == 62 ? rtRoom
		             : sub == 66 ? rtScript
		                         : rtSound;
		// The case labels leave 72 as the one value that reaches the last arm of the chain above,
		// so a type added to the labels needs an arm of its own or it becomes a sound.
		_heResId = pop();
		break;
	case 47:
		// A floating object is loaded out of the room that holds it, so that room is looked up
		// first. Character sets have a loader of their own too.
		if (_heResType == rtFlObject)
			loadFlObject(_heResId, getObjectRoom(_heResId));
		else if (_heResType == rtCharset)
			loadCharset(_heResId);
		else
			ensureResourceLoaded(_heResType, _heResId);
		break;
	case 132:
	case 137: {
		// Numbers from _numGlobalScripts up are local scripts, which live inside a room and have
		// no resource of their own to lock.
		if (_heResType == rtScript && _heResId >= _numGlobalScripts)
			break;
		int type = _heResType, id = _heResId;
		// Locks go by resource index, not object number, so the object table translates it. An
		// object that is not in the table is passed over without a message.
		if (type == rtFlObject) {
			const int slot = getObjectIndex(_heResId);
			if (slot == -1)
				break;
			id = _objs[slot].flObjectIndex;
		}
		if (sub == 132)
			res.lock(type, id);
		else
			res.unlock(type, id);
		break;
	}
	case 133:
		if (_heResType == rtCharset) {
			nukeCharset(_heResId);
		} else {
			res.validateResource("o100_resourceRoutines", _heResType, _heResId);
			res.nukeResource(_heResType, _heResId);
		}
		break;
	// Accepted without effect; they take nothing off the stack.
	case 128:
	case 134:
	case 135:
	case 136:
		break;
	default:
		error("o100_resourceRoutines: default case %d", sub);
	}
}

void ScummEngine_v100he::o100_isResourceLoaded() {
	const int id = pop();
	const int sub = fetchScriptByte();
	// The type byte is checked, but the id is not: any id of a known type gets the answer 100.
	if (sizedResourceType(sub) == -1)
		error("o100_isResourceLoaded: default case %d", sub);
	debug(1, "o100_isResourceLoaded(%d, %d)", sub, id);
	push(100);
}

void ScummEngine_v100he::o100_getResourceSize() {
	const int id = pop();
	const int sub = fetchScriptByte();
	const int type = sizedResourceType(sub);
	if (type == -1)
		error("o100_getResourceSize: default type %d", sub);

	// Music of the music file lies past the sound resources.
	if (type == rtSound && id > _numSounds) {
		push(getSoundResourceSize(id));
		return;
	}
	// What cannot be loaded has no size: a missing or unknown resource is 0.
	if (id <= 0 || id >= res.num[type] || !res.address[type]) {
		warning("o100_getResourceSize: no resource %d of type %d", id, sub);
		push(0);
		return;
	}
	if (type == rtSound) {
		push(getSoundResourceSize(id));
		return;
	}
	const byte *ptr = getResourceAddress(type, id);
	// A block shorter than 8 bytes has no complete header, and the size field at bytes 4 to 7
	// could not be read.
	if (!ptr || ResourceManager::blockSize(ptr) < 8) {
		push(0);
		return;
	}
	// The size field is big-endian and counts its own 8-byte header, so a field of 1008 gives 1000
	// bytes of content.
	push((int)READ_BE_UINT32(ptr + 4) - 8);
}

// ---- rooms and palettes ----

void ScummEngine_v100he::o100_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 63:
		roomOpPaletteColor();
		break;
	case 129: {
		const int b = pop();
		const int a = pop();
		exchangeObjects(a, b);
		break;
	}
	// The top of the stack becomes the first argument here. In 129 above and 135 below it becomes
	// the second, so the pops are not interchangeable.
	case 130: {
		const int a = pop();
		const int b = pop();
		copyPalColor(a, b);
		break;
	}
	// The operand has no effect but must still leave the stack.
	case 131:
		pop();
		break;
	case 132:
		roomOpDarken(true);
		break;
	case 133:
		roomOpDarken(false);
		break;
	case 134:
		setCurrentPalette(pop());
		break;
	case 135: {
		const int a = pop();
		const int b = pop();
		setRoomPalette(b, a);
		break;
	}
	// This only records a request in the _pending fields; no saving or loading takes place in the
	// opcode itself.
	case 136: {
		const int slot = pop();
		const int mode = pop();
		_pendingSaveLoad = (byte)mode;
		_pendingSlot = (byte)slot;
		_pendingIsTemporary = true;
		break;
	}
	case 137: {
		// The file name is the game's; saves keep their own names.
		byte name[100];
		copyScriptString(name, sizeof(name));
		const int mode = pop();
		_pendingSaveLoad = (byte)mode;
		// With a name in place of a slot number, slot 1 is always used.
		_pendingSlot = 1;
		_pendingIsTemporary = true;
		break;
	}
	// The script's last value is dropped, and the screen height takes its place as the band's
	// second bound.
	case 138: {
		pop();
		const int a = pop();
		roomOpScreenBand(a, _screenHeight);
		break;
	}
	case 139: {
		int hi = pop();
		int lo = pop();
		const int half = _screenWidth / 2;
		// The camera position is the middle of the screen, so it stays half a screen from either
		// edge. With a screen of 640 and a room of 1000, limits 0 and 1000 become 320 and 680. In
		// a room narrower than the screen the MIN is applied last and wins: a width of 600 gives
		// 280 for both.
		lo = MIN(MAX(lo, half), _roomWidth - half);
		hi = MIN(MAX(hi, half), _roomWidth - half);
		VAR(VAR_CAMERA_MIN_X) = lo;
		VAR(VAR_CAMERA_MAX_X) = hi;
		break;
	}
	default:
		error("o100_roomOps: default case %d", sub);
	}
}

// ---- sound ----

void ScummEngine_v100he::o100_startSound() {
	// The sub-operations collect one sound in the _heSnd fields over several calls, and 92 hands
	// the collected values to the sound queue.
	const int sub = fetchScriptByte();
	switch (sub) {
	case 6:
		_heSndFlags |= 0x10;
		_heSndOffset = pop();
		break;
	case 47: {
		byte name[260];
		// The file name is taken from the script and logged, but the sound is not read from that
		// file.
		copyScriptString(name, sizeof(name));
		_heSndSoundId = pop();
		if (_heSndSoundId)
			debug(0, "Load sound %d from file %s\n", _heSndSoundId, name);
		break;
	}
	case 55:
		_heSndFlags |= 8;
		break;
	case 83: {
		const int value = pop();
		const int var = pop();
		_heSndSoundId = pop();
		debug(0, "o100_startSound: case 29 (snd %d, var %d, value %d)", _heSndSoundId, var, value);
		break;
	}
	case 92:
		debug(0, "o100_startSound (ID %d, Offset %d, Channel %d, Flags %d)", _heSndSoundId, _heSndOffset,
		      _heSndChannel, _heSndFlags);
		if (_soundFrontEnd)
			_soundFrontEnd->addSoundToQueue(_heSndSoundId, _heSndOffset, _heSndChannel, _heSndFlags);
		break;
	case 128:
		_heSndFlags |= 2;
		break;
	case 129:
		_heSndChannel = pop();
		break;
	case 130:
		pop();
		_heSndFlags |= 0x28;
		break;
	case 131:
	case 135:
		_heSndFlags |= 4;
		break;
	// These begin a new sound and reset offset, frequency and channel to defaults. An offset (6)
	// or channel (129) must therefore follow them, since one given earlier is overwritten.
	case 132:
	case 134:
		_heSndSoundId = pop();
		_heSndOffset = 0;
		_heSndFrequency = 11025;
		_heSndChannel = VAR(VAR_MUSIC_CHANNEL);
		break;
	case 133:
		pop();
		_heSndFlags |= 0x50;
		break;
	case 136:
		pop();
		_heSndFlags |= 0x14;
		break;
	default:
		error("o100_startSound invalid case %d", sub);
	}
}

void ScummEngine_v100he::o100_loadSBNG() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 0:
		_heSndResId = pop();
		break;
	case 53:
	case 92:
		break;
	case 128:
		pop();
		break;
	default:
		error("o100_loadSBNG: default case %d", sub);
	}
	debug(1, "o100_loadSBNG stub (%d)", sub);
}

// ---- cursor and system ----

void ScummEngine_v100he::o100_cursorCommand() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 14:
		initCharset(pop());
		break;
	case 15: {
		// The colours go into the live map and also into the stored map of the current character
		// set, so that they are still there when that set is chosen again. A list shorter than 16
		// leaves the remaining colours alone.
		int list[16];
		const int n = getStackList(list, ARRAYSIZE(list));
		const int charset = _charset ? _charset->getCurID() : -1;
		for (int i = 0; i < n; i++) {
			_charsetColorMap[i] = (byte)list[i];
			if (charset >= 0 && charset < ARRAYSIZE(_charsetData))
				_charsetData[charset][i] = (byte)list[i];
		}
		break;
	}
	// This form has one more operand on top, which is dropped before the cursor image number is
	// popped below.
	case 130:
		pop();
		// Fall through
	case 128:
	case 129:
		_wiz->loadWizCursor(pop());
		break;
	case 134:
	case 135:
		_cursorState = sub == 134 ? 1 : 0;
		break;
	case 136:
		// Raising the state counts up from its present value, which may be negative after several
		// uses of 137. A result above 1 is a script error.
		if (++_cursorState > 1)
			error("o100_cursorCommand: Cursor state greater than 1 in script");
		break;
	case 137:
		_cursorState--;
		break;
	case 139:
	case 140:
		_userPut = sub == 139 ? 1 : 0;
		break;
	case 141:
		_userPut++;
		break;
	case 142:
		_userPut--;
		break;
	default:
		error("o100_cursorCommand: default case %x", sub);
	}
	// The script variables mirror the two counters and are refreshed after every sub-operation,
	// even one that left both unchanged.
	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

void ScummEngine_v100he::o100_systemOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 61:
		restart();
		break;
	case 128:
		clearDrawObjectQueue();
		break;
	case 132:
	case 133:
		shutDown();
		break;
	case 134:
	case 135: {
		byte name[1024];
		copyScriptString(name, sizeof(name));
		debug(0, sub == 134 ? "Start game (%s)" : "Start executable (%s)", name);
		break;
	}
	case 136:
		gdi.copyVirtScreenBuffers(Common::Rect(0, 0, _screenWidth, _screenHeight));
		updatePalette();
		break;
	default:
		error("o100_systemOps invalid case %d", sub - 61);
	}
}

// ---- waiting ----

void ScummEngine_v100he::o100_wait() {
	const int sub = fetchScriptByte();
	// Two bytes back is the opcode itself: one for it and one for its sub-operation. The script
	// then meets the same wait again on its next turn.
	int offset = -2;
	bool wait;
	switch (sub) {
	case 128: {
		// Here the script supplies the jump, because the actor number has been popped and must be
		// pushed again before the wait is repeated.
		offset = fetchScriptWordSigned();
		wait = derefActor(pop(), "o100_wait:128")->_moving != 0;
		break;
	}
	case 129:
		// Compared in strips of 8 pixels: 163 and 167 both give 20, so the camera counts as
		// arrived.
		wait = camera._cur.x / 8 != camera._target.x / 8;
		break;
	case 130:
		wait = VAR(VAR_HAVE_MSG) != 0;
		break;
	case 131:
		// A pending sentence that is not frozen means waiting. With none pending, or the newest
		// one frozen, the running sentence script decides.
		if (_sentenceNum && !_sentence[_sentenceNum - 1].freezeCount)
			wait = true;
		else
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		break;
	default:
		error("o100_wait: default case 0x%x", sub);
	}
	if (wait) {
		_scriptPointer += offset;
		o6_breakHere();
	}
}

// ---- files ----

void ScummEngine_v100he::o100_readFile() {
	const int sub = fetchScriptByte();
	int slot, value = 0;
	switch (sub) {
	case 5: {
		// A byte of the code is passed over here; its value is not used.
		fetchScriptByte();
		const int32 size = pop();
		slot = pop();
		value = readFileIntoArray(slot, size);
		break;
	}
	case 42:
	case 43:
	case 45: {
		slot = pop();
		// When the slot yields no file, value keeps its 0, and the script gets that as its result.
		if (Common::File *f = heFileSlot(slot, "o100_readFile"))
			value = sub == 42 ? (int)f->readUint16LE() : sub == 43 ? (int)f->readUint32LE() : f->readByte();
		break;
	}
	default:
		error("o100_readFile: default case %d", sub);
	}
	push(value);
	debug(1, "o100_readFile: slot %d, subOp %d val %d", slot, sub, value);
}

void ScummEngine_v100he::o100_writeFile() {
	// The operands are popped before the sub-operation is known, since all forms share them. For
	// sub-operation 5 the value is an array number, not data.
	const int value = pop();
	const int slot = pop();
	const int sub = fetchScriptByte();
	switch (sub) {
	case 5:
		fetchScriptByte();
		writeArrayToFile(slot, value);
		break;
	case 42:
	case 43:
	case 45: {
		Common::File *f = heFileSlot(slot, "o100_writeFile");
		if (f && sub == 42)
			f->writeUint16LE((uint16)value);
		else if (f && sub == 43)
			f->writeUint32LE((uint32)value);
		else if (f)
			f->writeByte((byte)value);
		break;
	}
	default:
		error("o100_writeFile: default case %d", sub);
	}
	debug(1, "o100_writeFile: slot %d, subOp %d", slot, sub);
}

// ---- lines and objects ----

void ScummEngine_v100he::o100_drawLine() {
	// The end point lies above the start point on the stack, under step and id, so six pops in
	// this order undo the script's pushes.
	const int step = pop();
	const int id = pop();
	const int y = pop();
	const int x = pop();
	const int y1 = pop();
	const int x1 = pop();
	const int sub = fetchScriptByte();
	int kind;
	switch (sub) {
	case 1:
		kind = 2;
		break;
	case 20:
		kind = 1;
		break;
	case 40:
		kind = 3;
		break;
	default:
		error("o100_drawLine: default case %d", sub);
	}
	drawLine(x1, y1, x, y, step, kind, id);
}

void ScummEngine_v100he::o100_drawObject() {
	const int sub = fetchScriptByte();
	int state, x, y;
	switch (sub) {
	case 6:
		state = 1;
		y = pop();
		x = pop();
		break;
	case 7:
		state = pop();
		y = pop();
		x = pop();
		break;
	case 40:
		state = pop();
		if (state == 0)
			state = 1;
		// -100 marks a place that was not given, and the object then stays where it is.
		x = y = -100;
		break;
	default:
		error("o100_drawObject: default case %d", sub);
	}
	const int obj = pop();
	const int slot = getObjectIndex(obj);
	if (slot == -1)
		return;
	if (x != -100 && y != -100) {
		// Script positions count in units of 8 pixels: 5 becomes 40.
		_objs[slot].x = (int16)(x * 8);
		_objs[slot].y = (int16)(y * 8);
	}
	// A state of -1 moves the object without queueing it or changing its state.
	if (state != -1) {
		queueObjectForDrawing(slot);
		putState(obj, state);
	}
}

// ---- text ----

void ScummEngine_v100he::decodeParseString(int m, int n) {
	const int b = fetchScriptByte();
	const int v6 = v6SubOp(kTextSubOps, ARRAYSIZE(kTextSubOps), b);
	if (v6 != -1) {
		textOp(m, n, v6);
		return;
	}
	StringTab &st = _string[m];
	switch (b) {
	case 21: {
		// The top value is the length of a colour list. A length of 1 means a plain text colour.
		// Otherwise it is pushed back, because getStackList expects to pop the length itself.
		const int a = pop();
		if (a == 1) {
			st.color = (byte)pop();
			break;
		}
		push(a);
		int list[31];
		const int count = getStackList(list, ARRAYSIZE(list));
		const int charset = _charset ? _charset->getCurID() : -1;
		// The list may hold up to 31 values, but the colour map takes just the first 16.
		for (int i = 0; i < 16 && i < count; i++) {
			_charsetColorMap[i] = (byte)list[i];
			if (charset >= 0 && charset < ARRAYSIZE(_charsetData))
				_charsetData[charset][i] = (byte)list[i];
		}
		st.color = _charsetColorMap[0];
		break;
	}
	// Formatted text, a talkie's text, the defaults: as HE 7.2's 0xC2, 0xE1 and 0xFE.
	case 35:
		heTextOp(m, n, 0xC2);
		break;
	case 78:
		heTextOp(m, n, 0xE1);
		break;
	case 91:
		heTextOp(m, n, 0xFE);
		break;
	default:
		error("decodeParseString: default case %d", b);
	}
}

} // End of namespace Scumm
