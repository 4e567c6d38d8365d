// Versions 6 and 7: the opcodes of the cursor and user input, verbs, printed and spoken text,
// blast objects, sound and music, resources, and restart, pause and quit.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/sound.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

#include <vector>

namespace Scumm {

namespace {

// Runs script operations that take a sub-operation byte from the code stream and their operands
// from the script stack, last pushed first. The cursor, verb and text operations each sit in a
// method that returns false for an unknown number, so the calling opcode reports the error. Verb
// operations act on the slot that sub-operation 196 selects and keeps in _curVerb and _curVerbSlot
// between opcodes. Text operations edit one entry of _string: 0xFE loads its defaults, 75 prints
// with what is set by then, and 0xFF stores the settings as the new defaults.
enum { kVerbKindText = 0, kVerbKindImage = 1 };

} // End of anonymous namespace

// ---- shared with the older opcode sets ----

bool ScummEngine::saveRestoreVerbRange(int op, int first, int last, int saveId) {
	// Both ends of the range are included. Slot 0 stands for no verb, so ids without a matching
	// verb are passed over.
	switch (op) {
	case 1: // save: live verbs get the id
		for (int i = first; i <= last; i++) {
			const int slot = getVerbSlot(i, 0);
			if (slot && _verbs[slot].saveid == 0) {
				_verbs[slot].saveid = (uint16)saveId;
				drawVerb(slot, 0);
				verbMouseOver(0);
			}
		}
		return true;
	case 2: // restore: the saved verb replaces the live one
		for (int i = first; i <= last; i++) {
			int slot = getVerbSlot(i, saveId);
			if (slot) {
				const int live = getVerbSlot(i, 0);
				// The live verb has to go first, or two slots would hold the same verb id with
				// saveid 0.
				if (live)
					killVerb(live);
				// Looked up afresh after the kill instead of trusting the slot number found before
				// it.
				slot = getVerbSlot(i, saveId);
				_verbs[slot].saveid = 0;
				drawVerb(slot, 0);
				verbMouseOver(0);
			}
		}
		return true;
	case 3: // delete
		for (int i = first; i <= last; i++) {
			// The lookup uses saveId, so this deletes the verbs saved under that id, and with 0
			// the live ones.
			const int slot = getVerbSlot(i, saveId);
			if (slot)
				killVerb(slot);
		}
		return true;
	default:
		return false;
	}
}

// ---- the cursor ----

void ScummEngine_v6::o6_cursorCommand() {
	const int sub = fetchScriptByte();
	if (!cursorOp(sub))
		error("o6_cursorCommand: default case %x", sub);
	// Written after each accepted sub-operation, so that script variables follow the engine's own
	// state.
	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

// 144 to 147 set the cursor and input states outright, while 148 to 151 step them up or down.
bool ScummEngine_v6::cursorOp(int sub) {
	switch (sub) {
	case 144:
	case 145:
		_cursorState = sub == 144 ? 1 : 0;
		verbMouseOver(0);
		break;
	case 146:
	case 147:
		_userPut = sub == 146 ? 1 : 0;
		break;
	case 148:
		_cursorState++;
		if (_cursorState > 1)
			error("Cursor state greater than 1 in script");
		verbMouseOver(0);
		break;
	case 149:
		_cursorState--;
		verbMouseOver(0);
		break;
	case 150:
		_userPut++;
		break;
	case 151:
		_userPut--;
		break;
	case 153: {
		int obj, room;
		// From HE 70 the script gives just the object and the room is looked up; before that both
		// come from the stack.
		if (_heversion >= 70) {
			obj = pop();
			room = getObjectRoom(obj);
		} else {
			popObjectWithRoom(&obj, &room);
		}
		setCursorFromImg(obj, room, 1);
		break;
	}
	case 154: {
		const int y = pop();
		const int x = pop();
		setCursorHotspot(x, y);
		break;
	}
	case 156:
		initCharset(pop());
		break;
	case 157: {
		int list[16];
		getStackList(list, 16);
		// The 16 colours go to the active map and also to the stored map of string 1's default
		// charset. From charset 15 on, just the active map changes.
		const int charset = _string[1]._default.charset;
		for (int i = 0; i < 16; i++) {
			_charsetColorMap[i] = (byte)list[i];
			if (charset < 15)
				_charsetData[charset][i] = (byte)list[i];
		}
		break;
	}
	case 214:
		setCursorTransparency(pop());
		break;
	default:
		return false;
	}
	return true;
}

// ---- verbs ----

void ScummEngine_v6::o6_verbOps() {
	const int sub = fetchScriptByte();
	if (sub == 196) {
		_curVerb = pop();
		// This may give slot 0 when the verb does not exist yet; sub-operation 132 then finds a
		// slot for it.
		_curVerbSlot = getVerbSlot(_curVerb, 0);
		checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
		return;
	}
	if (!verbOp(sub))
		error("o6_verbops: default case %d", sub);
}

bool ScummEngine_v6::verbOp(int sub) {
	checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
	VerbSlot *vs = &_verbs[_curVerbSlot];
	const int slot = _curVerbSlot;

	switch (sub) {
	case 124: {
		const int object = pop();
		// With no verb selected the operand is still taken off the stack, but nothing is changed.
		if (slot) {
			setVerbObject(_roomResource, object, slot);
			vs->type = kVerbKindImage;
			if (_heversion >= 61)
				vs->imgindex = (uint16)object;
		}
		break;
	}
	case 125:
		loadPtrToResource(rtVerb, slot, nullptr);
		vs->type = kVerbKindText;
		vs->imgindex = 0;
		break;
	case 126:
		vs->color = (uint8)pop();
		break;
	case 127:
		vs->hicolor = (uint8)pop();
		break;
	case 128: {
		const int y = pop();
		const int x = pop();
		vs->curRect.left = (int16)x;
		vs->curRect.top = (int16)y;
		break;
	}
	case 129:
		vs->curmode = 1;
		break;
	case 130:
		vs->curmode = 0;
		break;
	case 131:
		// From HE 60 the verb to delete is named on the stack; otherwise it is the selected one.
		if (_heversion >= 60) {
			const int s = getVerbSlot(pop(), 0);
			killVerb(s);
		} else {
			killVerb(slot);
		}
		break;
	case 132: {
		int s = getVerbSlot(_curVerb, 0);
		if (s == 0) {
			// Slot 0 is never handed out, and verbid 0 marks a free slot. With slots 1 to 3 taken
			// and 4 free, the new verb gets 4, and _curVerbSlot follows so that later
			// sub-operations reach it.
			for (s = 1; s < _numVerbs; s++) {
				if (_verbs[s].verbid == 0)
					break;
			}
			if (s >= _numVerbs)
				error("Too many verbs");
			_curVerbSlot = s;
		}
		// An existing verb is reset in the same way as a new one. Its position and bkcolor are not
		// touched here.
		vs = &_verbs[s];
		vs->verbid = (uint16)_curVerb;
		vs->color = 2;
		vs->hicolor = 0;
		vs->dimcolor = 8;
		vs->type = kVerbKindText;
		vs->charset_nr = _string[0]._default.charset;
		vs->curmode = 0;
		vs->saveid = 0;
		vs->key = 0;
		vs->center = false;
		vs->imgindex = 0;
		break;
	}
	case 133:
		vs->dimcolor = (uint8)pop();
		break;
	case 134:
		vs->curmode = 2;
		break;
	case 135:
		vs->key = (uint8)pop();
		break;
	case 136:
		vs->center = true;
		break;
	case 137: {
		const int string = pop();
		// A string number of 0 or less, or past the table, gives an empty text and not an error.
		const byte *text = string > 0 && string < res.num[rtString] ? getStringAddress(string) : nullptr;
		if (text)
			loadPtrToResource(rtVerb, slot, text);
		else
			loadPtrToResource(rtVerb, slot, (const byte *)"");
		vs->type = kVerbKindText;
		vs->imgindex = 0;
		break;
	}
	case 139: {
		const int room = pop();
		const int object = pop();
		// A verb that already shows this object is left alone, which saves loading the image
		// again.
		if (slot && vs->imgindex != object) {
			setVerbObject(room, object, slot);
			vs->type = kVerbKindImage;
			vs->imgindex = (uint16)object;
		}
		break;
	}
	case 140:
		vs->bkcolor = (uint8)pop();
		break;
	case 255:
		drawVerb(slot, 0);
		verbMouseOver(0);
		break;
	default:
		return false;
	}
	return true;
}

void ScummEngine_v6::o6_saveRestoreVerbs() {
	const int c = pop();
	const int b = pop();
	const int a = pop();
	int sub = fetchScriptByte();
	// Version 8 numbers lie 0x27 lower: 102 becomes 141, which is passed on as operation 1.
	if (_version == 8)
		sub += 0x27;
	// 141, 142 and 143 become save, restore and delete; a is the first verb, b the last and c the
	// save id.
	if (sub < 141 || !saveRestoreVerbRange(sub - 140, a, b, c))
		error("o6_saveRestoreVerbs: default case");
}

void ScummEngine_v6::o6_getVerbFromXY() {
	const int y = pop();
	const int x = pop();
	const int slot = findVerbAtPos(x, y);
	push(slot > 0 && slot < _numVerbs ? _verbs[slot].verbid : 0);
}

void ScummEngine_v6::o6_getVerbEntrypoint() {
	const int entry = pop();
	const int obj = pop();
	push(getVerbEntrypoint(obj, entry));
}

// ---- text ----

namespace {

// The inline string at the code pointer, copied out before anything can move the code.
std::vector<byte> inlineString(ScummEngine &e) {
	const int len = e.resourceStringLength(nullptr);
	std::vector<byte> text;
	text.reserve(len + 1);
	// The loop runs up to and including len to take the terminator too: a text of 5 bytes moves
	// the code pointer by 6.
	for (int i = 0; i <= len; i++)
		text.push_back(e.fetchScriptByte());
	return text;
}

} // End of anonymous namespace

// m selects the entry of _string; a nonzero n means that 0xFE also finds an actor number on the
// stack.
void ScummEngine_v6::decodeParseString(int m, int n) {
	const int b = fetchScriptByte();
	if (!textOp(m, n, b))
		error("decodeParseString: default case 0x%x", b);
}

bool ScummEngine_v6::textOp(int m, int n, int b) {
	StringTab &st = _string[m];
	switch (b) {
	case 65:
		st.ypos = (int16)pop();
		st.xpos = (int16)pop();
		st.overhead = false;
		break;
	case 66:
		st.color = (byte)pop();
		break;
	case 67:
		st.right = (int16)pop();
		break;
	case 69:
		st.center = true;
		st.overhead = false;
		break;
	case 71:
		st.center = false;
		st.overhead = false;
		break;
	case 72:
		st.overhead = true;
		st.no_talk_anim = false;
		break;
	case 73:
		error("decodeParseString: case 73");
	case 74:
		st.no_talk_anim = true;
		break;
	case 75: {
		const std::vector<byte> text = inlineString(*this);
		printString(m, text.data());
		break;
	}
	case 0xFE:
		st.loadDefault();
		if (n)
			_actorToPrintStrFor = (byte)pop();
		break;
	case 0xFF:
		st.saveDefault();
		break;
	default:
		return false;
	}
	return true;
}

void ScummEngine_v6::o6_printLine() {
	_actorToPrintStrFor = 0xFF;
	decodeParseString(0, 0);
}

void ScummEngine_v6::o6_printText() {
	decodeParseString(1, 0);
}

void ScummEngine_v6::o6_printDebug() {
	decodeParseString(2, 0);
}

void ScummEngine_v6::o6_printSystem() {
	decodeParseString(3, 0);
}

void ScummEngine_v6::o6_printActor() {
	decodeParseString(0, 1);
}

void ScummEngine_v6::o6_printEgo() {
	// Pushed for sub-operation 0xFE, which pops the actor number because n is 1.
	push(VAR(VAR_EGO));
	decodeParseString(0, 1);
}

void ScummEngine_v6::o6_talkActor() {
	_actorToPrintStrFor = (byte)pop();
	_string[0].loadDefault();
	const std::vector<byte> text = inlineString(*this);
	actorTalk(text.data());
}

void ScummEngine_v6::o6_talkEgo() {
	push(VAR(VAR_EGO));
	o6_talkActor();
}

void ScummEngine_v6::o6_stopTalking() {
	stopTalk();
}

// ---- blast objects ----

void ScummEngine_v6::o6_drawBlastObject() {
	int list[16];
	// The list lies on top of the other operands, so it must come off first although its values
	// are not used.
	getStackList(list, 16);
	const int height = pop();
	const int width = pop();
	const int y = pop();
	const int x = pop();
	const int object = pop();
	// Only an object of the room has an image to show.
	if (getObjectIndex(object) == -1) {
		debug(1, "o6_drawBlastObject: object %d is not in the room", object);
		return;
	}
	enqueueObject(object, x, y, width, height, 255, 255, 1, 0);
}

void ScummEngine_v6::o6_setBlastObjectWindow() {
	// The four operands are dropped to keep the stack level.
	pop();
	pop();
	pop();
	pop();
}

// ---- sound and music ----

void ScummEngine_v6::o6_startSound() {
	int offset = 0;
	// Where scripts give an offset it lies above the sound number, so it has to be popped first.
	if (_heversion >= 61 && _gameId != GID_PUTTPUTT_DEMO)
		offset = pop();
	const int sound = pop();
	if (_gameFeatures & GF_DIGITAL_IMUSE) {
		if (_imuseDigitalPlayer)
			_imuseDigitalPlayer->startSfx(sound, 64);
	} else if (_soundFrontEnd) {
		_soundFrontEnd->addSoundToQueue(sound, offset, 0, 0);
	}
}

void ScummEngine_v6::o6_startMusic() {
	if (_gameFeatures & GF_DIGITAL_IMUSE)
		error("o6_startMusic() It shouldn't be called here for imuse digital");
	const int sound = pop();
	if (_soundFrontEnd)
		_soundFrontEnd->addSoundToQueue(sound);
}

void ScummEngine_v6::o6_stopSound() {
	const int sound = pop();
	if (_soundFrontEnd)
		_soundFrontEnd->stopSound(sound);
}

void ScummEngine_v6::o6_stopMusic() {
	if (_soundFrontEnd)
		_soundFrontEnd->stopAllSounds();
}

void ScummEngine_v6::o6_isSoundRunning() {
	const int sound = pop();
	// Sound 0 counts as not running, without asking the sound code.
	push(sound && _soundFrontEnd ? _soundFrontEnd->isSoundRunning(sound) : 0);
}

void ScummEngine_v6::o6_soundKludge() {
	int list[16];
	const int num = getStackList(list, 16);
	if (_soundFrontEnd)
		_soundFrontEnd->soundKludge(list, num);
}

// ---- resources and the system ----

void ScummEngine_v6::o6_resourceRoutines() {
	static const int kTypes[4] = {rtScript, rtSound, rtCostume, rtRoom};
	const int sub = fetchScriptByte();

	if (sub >= 100 && sub <= 115) {
		// The codes form four groups of four types. For 109 the difference is 9: 9 % 4 = 1 selects
		// sounds and 9 / 4 = 2 selects lock.
		const int type = kTypes[(sub - 100) % 4];
		int r = pop();
		const int group = (sub - 100) / 4; // load, expire, lock, unlock
		// Script numbers past the global ones are ignored: by all four groups from version 7, by
		// lock and unlock alone in version 6. The operand is already off the stack.
		if (type == rtScript && r >= _numGlobalScripts && (_version >= 7 || group >= 2))
			return;
		// Room numbers above 0x7F are translated through the map, so 0x85 reads entry 5. Load and
		// expire use the number as given.
		if (group >= 2 && type == rtRoom && r > 0x7F)
			r = _roomNumberMap[r & 0x7F];
		switch (group) {
		case 0:
			ensureResourceLoaded(type, r);
			break;
		case 1:
			if (res.isResourceLoaded(type, r))
				res.setResourceCounter(type, r, 0x7F);
			break;
		case 2:
			res.lock(type, r);
			break;
		default:
			res.unlock(type, r);
			break;
		}
		return;
	}

	switch (sub) {
	case 116:
		error("clear heap not working yet");
	case 117:
		loadCharset(pop());
		break;
	case 118:
		nukeCharset(pop());
		break;
	case 119: {
		int obj, room;
		popObjectWithRoom(&obj, &room);
		loadFlObject(obj, room);
		break;
	}
	default:
		error("o6_resourceRoutines: default case %d", sub);
	}
}

void ScummEngine_v6::o6_systemOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 158:
		restart();
		break;
	case 159:
		pauseGame();
		break;
	case 160:
		shutDown();
		break;
	default:
		error("o6_systemOps invalid case %d", sub);
	}
}

} // End of namespace Scumm
