// Version 8: the sub-operation opcodes of the cursor, resources, the room, actors and verbs.
#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/resource.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

namespace Scumm {

void ScummEngine_v8::o8_cursorCommand() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 0xDC:
	case 0xDD:
		_cursorState = sub == 0xDC ? 1 : 0;
		verbMouseOver(0);
		break;
	case 0xDE:
		_cursorState++;
		verbMouseOver(0);
		break;
	case 0xDF:
		_cursorState--;
		verbMouseOver(0);
		break;
	case 0xE0:
	case 0xE1:
		_userPut = sub == 0xE0 ? 1 : 0;
		break;
	case 0xE2:
		_userPut++;
		break;
	case 0xE3:
		_userPut--;
		break;
	case 0xE4: {
		const int index = pop();
		const int obj = pop();
		setCursorFromImg(obj, getObjectRoom(obj), index);
		break;
	}
	case 0xE5: {
		const int y = pop();
		const int x = pop();
		setCursorHotspot(x, y);
		break;
	}
	case 0xE6:
		setCursorTransparency(pop());
		break;
	case 0xE7:
		debugChannel(1, "Set userface charset to %d", pop());
		break;
	case 0xE8: {
		int list[16];
		getStackList(list, 16);
		const int charset = _string[1]._default.charset;
		for (int i = 0; i < 16; i++) {
			_charsetColorMap[i] = (byte)list[i];
			if (charset < 15)
				_charsetData[charset][i] = (byte)list[i];
		}
		break;
	}
	case 0xE9: {
		const int y = pop();
		const int x = pop();
		_system->warpMouse(x, y);
		break;
	}
	default:
		error("o8_cursorCommand: default case 0x%x", sub);
	}

	VAR(VAR_CURSORSTATE) = _cursorState;
	VAR(VAR_USERPUT) = _userPut;
}

void ScummEngine_v8::o8_resourceRoutines() {
	const int sub = fetchScriptByte();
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
		ensureResourceLoaded(sub == 0x3D ? rtCostume : kTypes[sub - 0x3F + 1], r);
		return;
	}
	if (sub >= 0x42 && sub <= 0x4D) {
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
	if (sub == 0x7A) {
		_curActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_curActor, "o8_actorOps");
	if (!a)
		return;

	switch (sub) {
	case 0x64:
		a->setActorCostume(pop());
		break;
	case 0x65: {
		const int y = pop();
		const int x = pop();
		a->setActorWalkSpeed(x, y);
		break;
	}
	case 0x67:
		a->_walkFrame = 1;
		a->_initFrame = 2;
		a->_standFrame = 3;
		a->_talkStartFrame = 4;
		a->_talkStopFrame = 5;
		break;
	case 0x68:
		a->_walkFrame = (byte)pop();
		break;
	case 0x69:
		a->_talkStopFrame = (byte)pop();
		a->_talkStartFrame = (byte)pop();
		break;
	case 0x6A:
		a->_initFrame = (byte)pop();
		break;
	case 0x6B:
		a->_standFrame = (byte)pop();
		break;
	case 0x6C:
		a->_animSpeed = (byte)pop();
		a->_animProgress = 0;
		break;
	case 0x6D:
		a->initActor(0);
		break;
	case 0x6E: {
		const int e = pop();
		if (a->_elevation != e) {
			a->_elevation = e;
			a->_needRedraw = true;
		}
		break;
	}
	case 0x6F: {
		const int colour = pop();
		const int slot = pop();
		checkRange(31, 0, slot, "Illegal palette slot %d");
		a->setPalette(slot, colour);
		a->_needRedraw = true;
		break;
	}
	case 0x70:
		a->_talkColor = (byte)pop();
		break;
	case 0x71:
		loadPtrToResource(rtActorName, a->_number, nullptr);
		break;
	case 0x72:
		a->_width = (uint32)pop();
		break;
	case 0x73: {
		const int s = pop();
		if (s != -1) {
			a->_scalex = (byte)s;
			a->_scaley = (byte)s;
		}
		a->_needRedraw = true;
		break;
	}
	case 0x74:
		a->_forceClip = 0;
		break;
	case 0x75: {
		const int v = pop();
		a->_forceClip = (byte)(v == 255 ? 100 : v);
		break;
	}
	case 0x76:
	case 0x77:
		a->_ignoreBoxes = sub == 0x76;
		a->_forceClip = 100;
		if (a->isInCurrentRoom())
			a->putActor();
		break;
	case 0x78:
		a->_shadowMode = (byte)pop();
		break;
	case 0x79: {
		const int y = pop();
		const int x = pop();
		a->_talkPosX = (int16)x;
		a->_talkPosY = (int16)y;
		break;
	}
	case 0x7B: {
		const int value = pop();
		a->setAnimVar((byte)pop(), value);
		break;
	}
	case 0x7C:
	case 0x7D:
		a->_ignoreTurns = sub == 0x7C;
		break;
	case 0x7E:
		a->initActor(2);
		break;
	case 0x7F:
		a->_layer = pop();
		break;
	case 0x80:
		a->stopActorMoving();
		a->startAnimActor(a->_standFrame);
		break;
	case 0x81:
		a->_moving &= ~MF_TURN;
		a->setDirection(pop());
		break;
	case 0x82:
		a->turnToDirection(pop());
		break;
	case 0x83:
		a->_walkScript = (uint16)pop();
		break;
	case 0x84:
		a->_talkScript = (uint16)pop();
		break;
	case 0x85:
		a->_moving |= MF_FROZEN;
		break;
	case 0x86:
		a->_moving &= ~MF_FROZEN;
		break;
	case 0x87:
		a->_talkVolume = (byte)pop();
		break;
	case 0x88:
		a->_talkFrequency = pop();
		break;
	case 0x89:
		a->_talkPan = (byte)pop();
		break;
	default:
		error("o8_actorOps: default case 0x%x", sub);
	}
}

void ScummEngine_v8::o8_verbOps() {
	const int sub = fetchScriptByte();
	if (sub == 0x96) {
		_curVerb = pop();
		_curVerbSlot = getVerbSlot(_curVerb, 0);
		checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
		return;
	}
	checkRange(_numVerbs - 1, 0, _curVerbSlot, "Illegal new verb slot %d");
	VerbSlot *vs = &_verbs[_curVerbSlot];

	switch (sub) {
	case 0x97: {
		if (_curVerbSlot == 0) {
			int s;
			for (s = 1; s < _numVerbs; s++) {
				if (_verbs[s].verbid == 0)
					break;
			}
			if (s >= _numVerbs)
				error("Too many verbs");
			_curVerbSlot = s;
			vs = &_verbs[s];
		}
		vs->verbid = (uint16)_curVerb;
		vs->color = 2;
		vs->hicolor = 0;
		vs->dimcolor = 8;
		vs->type = 0;
		vs->charset_nr = _string[0]._default.charset;
		vs->curmode = 0;
		vs->saveid = 0;
		vs->key = 0;
		vs->center = false;
		vs->imgindex = 0;
		break;
	}
	case 0x98:
		killVerb(_curVerbSlot);
		break;
	case 0x99:
		loadPtrToResource(rtVerb, _curVerbSlot, nullptr);
		vs->type = 0;
		vs->imgindex = 0;
		break;
	case 0x9A: {
		const int y = pop();
		const int x = pop();
		vs->curRect.left = (int16)x;
		vs->curRect.top = (int16)y;
		break;
	}
	case 0x9B:
		vs->curmode = 1;
		break;
	case 0x9C:
		vs->curmode = 0;
		break;
	case 0x9D:
		vs->color = (uint8)pop();
		break;
	case 0x9E:
		vs->hicolor = (uint8)pop();
		break;
	case 0xA0:
		vs->dimcolor = (uint8)pop();
		break;
	case 0xA1:
		vs->curmode = 2;
		break;
	case 0xA2:
		vs->key = (uint8)pop();
		break;
	case 0xA3: {
		const int room = pop();
		const int object = pop();
		if (_curVerbSlot && vs->imgindex != object) {
			setVerbObject(room, object, _curVerbSlot);
			vs->type = 1;
			vs->imgindex = (uint16)object;
		}
		break;
	}
	case 0xA4: {
		const int string = pop();
		const byte *text = string > 0 && string < res.num[rtString] ? getStringAddress(string) : nullptr;
		loadPtrToResource(rtVerb, _curVerbSlot, text ? text : (const byte *)"");
		vs->type = 0;
		vs->imgindex = 0;
		break;
	}
	case 0xA5:
		vs->center = true;
		break;
	case 0xA6:
		vs->charset_nr = (uint8)pop();
		break;
	case 0xA7:
		debug(0, "SO_VERB_LINE_SPACING %d: not yet implemented", pop());
		break;
	default:
		error("o8_verbops: default case 0x%x", sub);
	}
}

} // End of namespace Scumm
