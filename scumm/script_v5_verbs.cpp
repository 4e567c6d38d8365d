// Versions 3 to 5: the opcodes of verbs, saved verb groups, the cursor and user input, the
// charset colours and the sentence queue.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

namespace Scumm {

namespace {

// Runs the script opcodes that build verbs, save and restore groups of them, control cursor and
// input, and queue sentences. o5_verbOps looks up a verb's slot, applies a list of parts up to
// 0xFF and draws the verb once at the end; slot 0 means that the verb has no slot yet.
// o5_cursorCommand changes _cursorState and _userPut, which later versions also show to the
// scripts as variables. o5_doSentence only adds to the _sentence queue or empties it. Each handler
// replaces _opcode before reading a further group, because the PARAM masks are tested against it.
enum { kTextVerbType = 0, kImageVerbType = 1 };

// Where a verb's position moves in the releases whose scripts place it off their screen.
void adjustVerbPosition(const ScummEngine &e, int verb, int &x, int &y) {
	// The shift depends on the verb's number, not its slot, and is applied to the caller's x and y
	// through the references.
	if (e._gameId == GID_INDY3 && e._gamePlatform == Common::kPlatformMacintosh) {
		switch (verb) {
		case 1: case 2: case 9:
			x += 16;
			break;
		case 4: case 5: case 8:
			x += 60;
			break;
		case 10: case 11: case 12:
			x += 36;
			break;
		case 13: case 32: case 33: case 34:
			x += 90;
			break;
		case 107:
			x -= 54;
			y += 16;
			break;
		case 108:
			x -= 54;
			y += 8;
			break;
		default:
			break;
		}
	} else if (e._gameId == GID_LOOM_CD) {
		static const int kUp[] = {7, 7, 6, 4, 3, 1, 0, 5}; // verbs 90 to 97
		// Verb 92 uses entry 2, so a y of 100 becomes 94.
		if (verb >= 90 && verb <= 97)
			y -= kUp[verb - 90];
	}
}

} // End of anonymous namespace

void ScummEngine_v5::o5_verbOps() {
	const int verb = getVarOrDirectByte(PARAM_1);
	int slot = getVerbSlot(verb, 0);
	checkRange(_numVerbs - 1, 0, slot, "Illegal new verb slot %d");
	VerbSlot *vs = &_verbs[slot];
	vs->verbid = (uint16)verb;

	while ((_opcode = fetchScriptByte()) != 0xFF) {
		switch (_opcode & 0x1F) {
		case 1: {
			const int object = getVarOrDirectWord(PARAM_1);
			// Slot 0 takes no image, but its operand has been read, so the next part is still
			// found.
			if (slot) {
				setVerbObject(_roomResource, object, slot);
				vs->type = kImageVerbType;
			}
			break;
		}
		case 2:
			loadPtrToResource(rtVerb, slot, nullptr);
			// Slot 0 keeps no text, so what was just loaded is dropped again.
			if (slot == 0)
				res.nukeResource(rtVerb, slot);
			vs->type = kTextVerbType;
			vs->imgindex = 0;
			break;
		case 3:
			vs->color = (uint8)getVarOrDirectByte(PARAM_1);
			break;
		case 4:
			vs->hicolor = (uint8)getVarOrDirectByte(PARAM_1);
			break;
		case 5: {
			int x = getVarOrDirectWord(PARAM_1);
			int y = getVarOrDirectWord(PARAM_2);
			adjustVerbPosition(*this, verb, x, y);
			vs->curRect.left = (int16)x;
			vs->curRect.top = (int16)y;
			break;
		}
		case 6:
			vs->curmode = 1;
			break;
		case 7:
			vs->curmode = 0;
			break;
		case 8:
			killVerb(slot);
			break;
		case 9:
			// A verb that already has a slot is reset in place. Otherwise it gets the first slot
			// from 1 up whose verbid is 0; if none is free, the engine stops with an error.
			slot = getVerbSlot(verb, 0);
			if (slot == 0) {
				for (slot = 1; slot < _numVerbs; slot++) {
					if (_verbs[slot].verbid == 0)
						break;
				}
				if (slot >= _numVerbs)
					error("Too many verbs");
			}
			// The pointer must follow the new slot, since the remaining parts write through it and
			// the final draw uses slot.
			vs = &_verbs[slot];
			vs->verbid = (uint16)verb;
			// The colours and flags set here start afresh, while bkcolor and curRect keep what the
			// slot held before.
			vs->color = 2;
			vs->hicolor = _version == 3 ? 14 : 0;
			vs->dimcolor = 8;
			vs->type = kTextVerbType;
			vs->charset_nr = _string[0]._default.charset;
			vs->curmode = 0;
			vs->saveid = 0;
			vs->key = 0;
			vs->center = false;
			vs->imgindex = 0;
			break;
		case 16:
			vs->dimcolor = (uint8)getVarOrDirectByte(PARAM_1);
			break;
		case 17:
			vs->curmode = 2;
			break;
		case 18:
			vs->key = (uint8)getVarOrDirectByte(PARAM_1);
			break;
		case 19:
			vs->center = true;
			break;
		case 20: {
			const int string = getVarOrDirectWord(PARAM_1);
			// A string number outside the table is treated like a missing string: the verb loses
			// its text instead of keeping the old one.
			const byte *ptr = (string >= 0 && string < res.num[rtString]) ? getResourceAddress(rtString, string) : nullptr;
			if (!ptr)
				res.nukeResource(rtVerb, slot);
			else
				loadPtrToResource(rtVerb, slot, ptr);
			if (slot == 0)
				res.nukeResource(rtVerb, slot);
			vs->type = kTextVerbType;
			vs->imgindex = 0;
			break;
		}
		case 22: {
			const int object = getVarOrDirectWord(PARAM_1);
			const int room = getVarOrDirectByte(PARAM_2);
			// The image is fetched only when the object differs from the one shown. The text parts
			// set imgindex to 0, so the same image is loaded again after a text.
			if (slot && vs->imgindex != object) {
				setVerbObject(room, object, slot);
				vs->type = kImageVerbType;
				vs->imgindex = (uint16)object;
			}
			break;
		}
		case 23:
			vs->bkcolor = (uint8)getVarOrDirectByte(PARAM_1);
			break;
		default:
			error("o5_verbOps: unknown subopcode %d", _opcode & 0x1F);
		}
	}

	// Drawn after the whole list, so the verb appears with all its new settings at once.
	drawVerb(slot, 0);
	verbMouseOver(0);
}

void ScummEngine_v5::o5_saveRestoreVerbs() {
	_opcode = fetchScriptByte();
	int a = getVarOrDirectByte(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	const int c = getVarOrDirectByte(PARAM_3);

	// False means that the sub-opcode is not known. The whole byte is passed on, mask bits
	// included.
	if (!saveRestoreVerbRange(_opcode, a, b, c))
		error("o5_saveRestoreVerbs: unknown subopcode %d", _opcode);
}

void ScummEngine_v5::o5_cursorCommand() {
	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
	case 1:
		_cursorState = 1;
		verbMouseOver(0);
		break;
	case 2:
		_cursorState = 0;
		verbMouseOver(0);
		break;
	case 3:
		_userPut = 1;
		break;
	case 4:
		_userPut = 0;
		break;
	case 5:
		// Parts 1 and 2 set the state outright, while 5 and 6 count, so changes can nest: from 1,
		// two steps down give -1, and one step up then gives 0. Parts 7 and 8 do the same for user
		// input.
		_cursorState++;
		verbMouseOver(0);
		break;
	case 6:
		_cursorState--;
		verbMouseOver(0);
		break;
	case 7:
		_userPut++;
		break;
	case 8:
		_userPut--;
		break;
	case 10: {
		const int cursor = getVarOrDirectByte(PARAM_1);
		const int chr = getVarOrDirectByte(PARAM_2);
		redefineBuiltinCursorFromChar(cursor, chr);
		break;
	}
	case 11: {
		const int cursor = getVarOrDirectByte(PARAM_1);
		const int x = getVarOrDirectByte(PARAM_2);
		const int y = getVarOrDirectByte(PARAM_3);
		redefineBuiltinCursorHotspot(cursor, x, y);
		break;
	}
	case 12: {
		const int cursor = getVarOrDirectByte(PARAM_1);
		if (cursor >= 0 && cursor <= 3)
			_currentCursor = cursor;
		else
			error("SO_CURSOR_SET: unsupported cursor id %d", cursor);
		break;
	}
	case 13:
		initCharset(getVarOrDirectByte(PARAM_1));
		break;
	case 14:
		if (_version == 3) {
			// Version 3 has two byte operands here, which are read only to get past them.
			getVarOrDirectByte(PARAM_1);
			getVarOrDirectByte(PARAM_2);
		} else {
			int table[kWordListSize];
			fetchWordList(table);
			// The colours go to the current map and also to the row of text slot 1's default
			// charset, unless that charset is 15 or higher.
			const int charset = _string[1]._default.charset;
			for (int i = 0; i < 16; i++) {
				_charsetColorMap[i] = (byte)table[i];
				if (charset < 15)
					_charsetData[charset][i] = (byte)table[i];
			}
		}
		break;
	default:
		break;
	}

	// Done after any sub-opcode, so the variables match the two counters even when only one has
	// changed.
	if (_version >= 4) {
		VAR(VAR_CURSORSTATE) = _cursorState;
		VAR(VAR_USERPUT) = _userPut;
	}
}

void ScummEngine_v5::o5_doSentence() {
	const int verb = getVarOrDirectByte(PARAM_1);
	// 0xFE is a command and not a verb: it has no object operands, so it must be tested before
	// they are read.
	if (verb == 0xFE) {
		_sentenceNum = 0;
		stopScript(VAR(VAR_SENTENCE_SCRIPT));
		clearClickedStatus();
		return;
	}
	const int a = getVarOrDirectWord(PARAM_2);
	const int b = getVarOrDirectWord(PARAM_3);
	// The operands are already read, so a full queue costs only this sentence and the script goes
	// on.
	if (_sentenceNum >= NUM_SENTENCE) {
		warning("o5_doSentence: the sentence queue is full, sentence %d (%d, %d) dropped", verb, a, b);
		return;
	}
	SentenceTab &st = _sentence[_sentenceNum++];
	st.verb = (byte)verb;
	// True if there is a second object. The mask matches the 16 bits stored in objectB, so the
	// flag and the stored number agree.
	st.preposition = (b & 0xFFFF) != 0;
	st.objectA = (uint16)a;
	st.objectB = (uint16)b;
	st.freezeCount = 0;
}

} // End of namespace Scumm
