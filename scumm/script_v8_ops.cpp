// Version 8: the sub-operation opcodes of the cursor, resources, the room, actors and verbs.
#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

namespace Scumm {

// Each handler reads a sub-operation byte from the script and takes its arguments from the stack,
// last pushed first. Cursor, actor and verb codes that need no handling of their own go through a
// table to version 6's cursorOp, actorOp and verbOp; resource and room codes are decoded here. A
// code with no meaning ends in error(). Actor and verb operations work on a target kept between
// calls, so a script must select it (0x7A for actors, 0x96 for verbs) before the operations that
// use it.
void ScummEngine_v8::o8_cursorCommand() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 0xDE:
		// No upper check here.
		_cursorState++;
		verbMouseOver(0);
		break;
	case 0xE4: {
		const int index = pop();
		const int obj = pop();
		setCursorFromImg(obj, getObjectRoom(obj), index);
		break;
	}
	case 0xE7:
		debugChannel(1, "Set userface charset to %d", pop());
		break;
	case 0xE9: {
		const int y = pop();
		const int x = pop();
		_system->warpMouse(x, y);
		break;
	}
	default: {
		// The rest are version 6's sub-operations under other codes, from 0xDC on; 0 none.
		static const byte kV6Codes[13] = {144, 145, 0, 149, 146, 147, 150, 151, 0, 154, 214, 0, 157};
		// The lower bound comes first so the index cannot be negative: 0xDF gives index 3 and code
		// 149, while 0xE9 and above lie past the table.
		const int v6 = sub >= 0xDC && sub < 0xDC + (int)sizeof(kV6Codes) ? kV6Codes[sub - 0xDC] : 0;
		if (!v6 || !cursorOp(v6))
			error("o8_cursorCommand: default case 0x%x", sub);
		break;
	}
	}

	// Scripts read these states through variables, so both are refreshed after whichever case ran.
	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

void ScummEngine_v8::o8_resourceRoutines() {
	const int sub = fetchScriptByte();
	// Popped before the code is examined, so even 0x3C, which does nothing, uses up its argument.
	const int r = pop();
	// Costume, room, script, sound in the order of each group's codes.
	static const int kTypes[4] = {rtCostume, rtRoom, rtScript, rtSound};

	if (sub == 0x3C)
		return;
	if (sub == 0x3E) {
		loadFlObject(r, getObjectRoom(r));
		return;
	}
	if (sub == 0x3D || (sub >= 0x3F && sub <= 0x41)) {
		// 0x3E, the object code, sits between costume and room, so 0x3F to 0x41 map to entries 1
		// to 3.
		ensureResourceLoaded(sub == 0x3D ? rtCostume : kTypes[sub - 0x3F + 1], r);
		return;
	}
	if (sub >= 0x42 && sub <= 0x4D) {
		// Three groups of four codes: the remainder picks the type, the quotient the action. For
		// 0x47 the offset is 5, so entry 1, a room, is unlocked.
		const int type = kTypes[(sub - 0x42) % 4];
		switch ((sub - 0x42) / 4) {
		case 0:
			res.lock(type, r);
			break;
		case 1:
			res.unlock(type, r);
			break;
		default:
			if (res.isResourceLoaded(type, r))
				res.setResourceCounter(type, r, 0x7F);
			break;
		}
		return;
	}
	error("o8_resourceRoutines: default case 0x%x", sub);
}

void ScummEngine_v8::o8_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 0x52: {
		const int index = pop();
		const int b = pop();
		const int g = pop();
		const int r = pop();
		setPalColor(index, r, g, b);
		break;
	}
	case 0x55: {
		const int end = pop();
		const int start = pop();
		const int scale = pop();
		darkenPalette(scale, scale, scale, start, end);
		break;
	}
	case 0x57: {
		const int effect = pop();
		// A nonzero value only stores effects, enter in the low byte and exit in the next: 0x0A05
		// gives enter 5, exit 10. Zero leaves both alone and fades in now.
		if (effect) {
			_roomEnterEffect = (byte)(effect & 0xFF);
			_roomExitEffect = (byte)((effect >> 8) & 0xFF);
		} else {
			fadeIn(_screenEffect);
		}
		break;
	}
	case 0x58: {
		const int end = pop();
		const int start = pop();
		const int b = pop();
		const int g = pop();
		const int r = pop();
		darkenPalette(r, g, b, start, end);
		break;
	}
	case 0x59: {
		const int time = pop();
		const int end = pop();
		const int start = pop();
		const int resId = pop();
		palManipulateInit(resId, start, end, time);
		break;
	}
	case 0x5A:
	case 0x5B:
		error("o8_roomOps: unimplemented case %d", sub);
	case 0x5C:
		setCurrentPalette(pop());
		break;
	case 0x5D:
	case 0x5E:
		// Only a request is recorded here, 1 for 0x5D and 2 for 0x5E, always for temporary slot 1.
		_pendingSaveLoad = sub == 0x5D ? 1 : 2;
		_pendingSlot = 1;
		_pendingIsTemporary = true;
		break;
	case 0x5F: {
		const int end = pop();
		const int start = pop();
		const int light = pop();
		const int sat = pop();
		const int hue = pop();
		desaturatePalette(hue, sat, light, start, end);
		break;
	}
	default:
		error("o8_roomOps: default case 0x%x", sub);
	}
}

void ScummEngine_v8::o8_actorOps() {
	const int sub = fetchScriptByte();
	// Handled before the lookup below, so a script can still select a new actor when the current
	// one is not valid.
	if (sub == 0x7A) {
		_curActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_curActor, "o8_actorOps");
	if (!a)
		return;

	switch (sub) {
	case 0x6F: {
		// A palette of 32 entries here.
		const int colour = pop();
		const int slot = pop();
		checkRange(31, 0, slot, "Illegal palette slot %d");
		a->setPalette(slot, colour);
		a->_needRedraw = true;
		return;
	}
	case 0x75: {
		const int v = pop();
		a->_forceClip = (byte)(v == 255 ? 100 : v);
		return;
	}
	case 0x87:
		a->_talkVolume = (byte)pop();
		return;
	case 0x88:
		a->_talkFrequency = pop();
		return;
	case 0x89:
		a->_talkPan = (byte)pop();
		return;
	default:
		break;
	}
	// The rest are version 6's sub-operations under other codes, from 0x64 on; 0 none.
	static const byte kV6Codes[0x23] = {
		76, 77, 0, 85, 89, 80, 79, 81, 97, 83, 84, 0, 87, 88, 91, 92,     // 0x64-0x73
		93, 0, 95, 96, 98, 99, 0, 198, 215, 216, 217, 227, 229, 230, 231, // 0x74-0x82
		228, 235, 233, 234                                                // 0x83-0x86
	};
	// 0x67 gives index 3 and code 85; 0x66 holds 0 and is an error.
	const int v6 = sub >= 0x64 && sub < 0x64 + (int)sizeof(kV6Codes) ? kV6Codes[sub - 0x64] : 0;
	if (!v6 || !actorOp(a, v6))
		error("o8_actorOps: default case 0x%x", sub);
}

void ScummEngine_v8::o8_verbOps() {
	const int sub = fetchScriptByte();
	if (sub == 0x96) {
		_curVerb = pop();
		_curVerbSlot = getVerbSlot(_curVerb, 0);
		checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
		return;
	}
	// The slot comes from an earlier call, so it is checked again before it indexes _verbs.
	checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
	if (sub == 0xA6) {
		_verbs[_curVerbSlot].charset_nr = (uint8)pop();
		return;
	}
	if (sub == 0xA7) {
		debug(0, "SO_VERB_LINE_SPACING %d: not yet implemented", pop());
		return;
	}
	// The rest are version 6's sub-operations under other codes, from 0x97 on; 0 none.
	static const byte kV6Codes[15] = {132, 131, 125, 128, 129, 130, 126, 127, 0, 133, 134, 135, 139, 137, 136};
	// 0x97 becomes 132 and 0xA5, the last entry, 136.
	const int v6 = sub >= 0x97 && sub < 0x97 + (int)sizeof(kV6Codes) ? kV6Codes[sub - 0x97] : 0;
	if (!v6 || !verbOp(v6))
		error("o8_verbops: default case 0x%x", sub);
}

} // End of namespace Scumm
