// Versions 1 and 2: sentences and the sentence line, verbs, the interface state around
// cut-scenes and the cursor, overrides and picking objects up.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm/sound.h"
#include "scumm/verbs.h"

#include <cstring>

namespace Scumm {

namespace {

// The prepositions 1 to 4 of a language; English for the languages without their own.
const char *const *prepositionsOf(int language) {
	// Each word begins with a space because o2_drawSentence appends it straight after the first
	// name. Preposition n is entry n - 1, so the German 4 gives " zu".
	static const char *const kEnglish[4] = {" in", " with", " on", " to"};
	static const char *const kGerman[4] = {" mit", " mit", " mit", " zu"};
	static const char *const kFrench[4] = {" dans", " avec", " sur", " <"};
	static const char *const kItalian[4] = {" in", " con", " su", " a"};
	static const char *const kSpanish[4] = {" en", " con", " en", " a"};
	switch (language) {
	case Common::kLanguageGerman:
		return kGerman;
	case Common::kLanguageFrench:
		return kFrench;
	case Common::kLanguageItalian:
		return kItalian;
	case Common::kLanguageSpanish:
		return kSpanish;
	default:
		return kEnglish;
	}
}

// The sentence line while it is built: a fixed buffer that cuts what does not fit.
class SentenceText {
public:
	SentenceText() { _text[0] = 0; }
	void append(const byte *s, int maxLen = -1) {
		// Copying ends at the terminator, after maxLen bytes (a negative maxLen sets no limit) or
		// at 255 characters, which keeps the last byte of the buffer for the terminator written
		// below.
		for (int i = 0; s[i] && (maxLen < 0 || i < maxLen) && _len < kSize - 1; i++)
			_text[_len++] = s[i];
		_text[_len] = 0;
	}
	void append(const char *s) { append((const byte *)s); }
	const byte *text() const { return _text; }

private:
	enum { kSize = 256 };
	byte _text[kSize];
	int _len = 0;
};

// The keys of verb slots 1 to 15.
const char kVerbKeys[] = "qwertasdfgzxcvb";

} // End of anonymous namespace

// ---- the interface state ----

void ScummEngine_v2::applyUserState(byte state) {
	// Three bits of state choose what changes: 0x04 the interface bits 0xE0, 0x01 the scripts
	// (frozen with 0x08, thawed without it), 0x02 the cursor, switched by 0x10. So 15 clears the
	// interface bits, freezes and turns the cursor off, while 0xF7 sets them, thaws and turns it
	// on. The verb area is repainted whatever was chosen.
	const bool nes = _gamePlatform == Common::kPlatformNES;

	if (state & 0x04) {
		if (nes)
			_userState = (uint16)((_userState & ~0xE0) | (state & 0xE0));
		else
			_userState = state & 0xE0;
	}

	if (state & 0x01) {
		if (state & 0x08)
			freezeScripts(0);
		else
			unfreezeScripts();
	}

	if (state & 0x02) {
		// Only the NES keeps the cursor bit in _userState as well, so there each group must leave
		// the bits of the other alone.
		if (nes)
			_userState = (uint16)((_userState & ~0x10) | (state & 0x10));
		const int on = (state & 0x10) ? 1 : 0;
		_userPut = (int8)on;
		_cursorState = (int8)on;
	}

	const VirtScreen &vs = _virtScreens[kVerbVirtScreen];
	restoreBackground(Common::Rect(nes ? 16 : 0, (int16)vs.topLine, nes ? 256 : 320, (int16)(vs.topLine + 704)));
	redrawVerbs();
	runInventoryScript(1);
}

void ScummEngine_v2::clearSentenceVars() {
	// The C64 edition keeps no sentence in its variables.
	if (_gamePlatform == Common::kPlatformC64 && VAR_SENTENCE_VERB == 0xFF)
		return;
	// The verb falls back to the backup verb instead of 0, so the sentence line still has a verb
	// to show.
	VAR(VAR_SENTENCE_VERB) = VAR(VAR_BACKUP_VERB);
	VAR(VAR_SENTENCE_OBJECT1) = 0;
	VAR(VAR_SENTENCE_OBJECT2) = 0;
	VAR(VAR_SENTENCE_PREPOSITION) = 0;
}

void ScummEngine_v2::dropSentences() {
	_sentenceNum = 0;
	stopScript(2);
}

// ---- sentences ----

void ScummEngine_v2::o2_doSentence() {
	const int verb = getVarOrDirectByte(PARAM_1);
	if (verb == 0xFC) {
		dropSentences();
		return;
	}
	if (verb == 0xFB) {
		clearSentenceVars();
		return;
	}

	// Both operands must be read before the next byte replaces _opcode, whose bits tell whether
	// each one is a variable. The verbs 0xFC and 0xFB return earlier because no operands follow
	// them.
	const int objectA = getVarOrDirectWord(PARAM_2);
	const int objectB = getVarOrDirectWord(PARAM_3);
	_opcode = fetchScriptByte();

	switch (_opcode) {
	case 0:
		doSentence(verb, objectA, objectB);
		break;
	case 1: {
		// Run at once: the sentence never waits in the queue.
		if (verb == 254) {
			stopObjectScript(objectA);
			break;
		}
		bool freezeResistant = false, recursive = false;
		int entry = verb;
		if (verb == 253 || verb == 250) {
			entry = 253;
			freezeResistant = verb == 250;
			recursive = true;
		} else {
			VAR(VAR_ACTIVE_VERB) = verb;
			VAR(VAR_ACTIVE_OBJECT1) = objectA;
			VAR(VAR_ACTIVE_OBJECT2) = objectB;
		}
		// Looks for a slot that already holds this object with the same two flags, to hand it to
		// runObjectScript; -1 says there is none.
		int slot = -1;
		for (int i = 1; i < NUM_SCRIPT_SLOT; i++) {
			const ScriptSlot &s = vm.slot[i];
			if (s.number == objectA && s.freezeResistant == freezeResistant && s.recursive == recursive &&
			    (s.where == kWhereInventory || s.where == kWhereRoom || s.where == kWhereFlObject)) {
				slot = i;
				break;
			}
		}
		runObjectScript(objectA, entry, freezeResistant, recursive, nullptr, slot);
		break;
	}
	case 2:
		VAR(VAR_SENTENCE_VERB) = verb;
		VAR(VAR_SENTENCE_OBJECT1) = objectA;
		VAR(VAR_SENTENCE_OBJECT2) = objectB;
		o2_drawSentence();
		break;
	default:
		error("o2_doSentence: unknown subopcode %d", _opcode);
	}
}

void ScummEngine_v2::o2_drawSentence() {
	const bool nes = _gamePlatform == Common::kPlatformNES;
	const int slot = getVerbSlot(VAR(VAR_SENTENCE_VERB), 0);

	if (!((_userState & 0x20) || (nes && (_userState & 0xE0))))
		return;
	const byte *verbName = slot ? getResourceAddress(rtVerb, slot) : nullptr;
	if (!verbName)
		return;

	SentenceText sentence;
	sentence.append(verbName);

	const int object1 = VAR(VAR_SENTENCE_OBJECT1);
	if (object1 > 0) {
		if (const byte *name = getObjOrActorName(object1)) {
			sentence.append(" ");
			sentence.append(name);
		}
		if (_gameId == GID_MANIAC && _version == 1 && !nes && VAR(VAR_SENTENCE_PREPOSITION) == 0) {
			// The verb's own preposition wins; 0xFF defers to the object, which keeps it in the
			// top three bits of byte 12: 0x60 >> 5 is 3, " on" in English. A nonzero result stays
			// in the variable, so later draws of this sentence do not look it up again.
			int prep = _verbs[slot].prep;
			// An actor, or an object whose code block is not loaded, names no preposition.
			if (prep == 0xFF)
				prep = getOBCDFromObject(object1) ? objectCodeByte(object1, 12, "o2_drawSentence") >> 5 : 0;
			VAR(VAR_SENTENCE_PREPOSITION) = prep;
		}
	}

	const int prep = VAR(VAR_SENTENCE_PREPOSITION);
	if (prep > 0 && prep <= 4) {
		if (nes) {
			// The prepositions of the cartridge: 8-byte entries after a 2-byte header.
			const byte *words = getResourceAddress(rtCostume, 78);
			const uint32 size = words ? getResourceSize(rtCostume, 78) : 0;
			// Preposition 1 lies at offset 2 + 8 = 10. An entry that would start beyond the end of
			// the resource adds nothing.
			const uint32 at = 2 + 8 * prep;
			if (words && at < size)
				sentence.append(words + at, (int)MIN<uint32>(8, size - at));
		} else {
			sentence.append(prepositionsOf(_gameLanguage)[prep - 1]);
		}
	}

	const int object2 = VAR(VAR_SENTENCE_OBJECT2);
	if (object2 > 0) {
		if (const byte *name = getObjOrActorName(object2)) {
			sentence.append(" ");
			sentence.append(name);
		}
	}

	const VirtScreen &vs = _virtScreens[kVerbVirtScreen];
	StringTab &st = _string[2];
	st.charset = 1;
	st.ypos = (int16)vs.topLine;
	st.xpos = nes ? 16 : 0;
	st.color = nes ? 0 : (_version == 1 ? 16 : 13);

	// The line holds 40 characters (60 on the NES, in two rows of 30); '@' takes no room.
	const int maxChars = nes ? 60 : 40;
	byte *line = _sentenceLine;
	int len = 0, counted = 0;
	for (const byte *p = sentence.text(); *p && len < 256; p++) {
		if (*p != '@') {
			if (counted == maxChars)
				break;
			counted++;
		}
		line[len++] = *p;
		// After the 30th counted character the codes 0xFF 8 begin the second row. The '@' test
		// keeps a following '@', which leaves counted at 30, from inserting them again.
		if (nes && counted == 30 && *p != '@' && len < 256) {
			line[len++] = 0xFF;
			line[len++] = 8;
		}
	}
	line[len] = 0;

	// The old line is wiped first, or the tail of a longer sentence would show behind a shorter
	// one.
	restoreBackground(Common::Rect(nes ? 16 : 0, (int16)vs.topLine, nes ? 256 : 320, (int16)(vs.topLine + (nes ? 16 : 8))));
	drawString(2, line);
}

void ScummEngine_v2::o2_waitForSentence() {
	if (!_sentenceNum && !isScriptRunning(2))
		return;
	// Steps back onto this one-byte opcode before yielding, so that the script makes the same test
	// again when it resumes.
	_scriptPointer--;
	o5_breakHere();
}

// ---- verbs ----

void ScummEngine_v2::o2_verbOps() {
	const int verb = fetchScriptByte();
	int slot;

	switch (verb) {
	case 0:
		slot = getVarOrDirectByte(PARAM_1) + 1;
		assert(0 < slot && slot < _numVerbs);
		killVerb(slot);
		break;
	case 0xFF: {
		const int id = fetchScriptByte();
		const int mode = fetchScriptByte();
		slot = getVerbSlot(id, 0);
		if (slot)
			_verbs[slot].curmode = (uint8)mode;
		break;
	}
	default: {
		int x = fetchScriptByte() * 8;
		int y = fetchScriptByte() * 8;
		// Slots count from 1 because 0 means no verb, so an operand of 3 addresses slot 4.
		slot = getVarOrDirectByte(PARAM_1) + 1;
		assert(0 < slot && slot < _numVerbs);
		const int prep = fetchScriptByte();

		if (_gamePlatform == Common::kPlatformNES)
			x += 8;
		else if (_gameId == GID_MANIAC && _version == 1)
			y += 8; // below the sentence line

		VerbSlot &vs = _verbs[slot];
		vs.verbid = (uint16)verb;
		if (_gamePlatform == Common::kPlatformNES) {
			vs.color = 1;
			vs.hicolor = 1;
			vs.dimcolor = 1;
		} else if (_version == 1) {
			vs.color = (_gameId == GID_MANIAC && _demoModeOn) ? 16 : 5;
			vs.hicolor = 7;
			vs.dimcolor = 11;
		} else {
			vs.color = (_gameId == GID_MANIAC && _demoModeOn) ? 13 : 2;
			vs.hicolor = 14;
			vs.dimcolor = 8;
		}
		vs.type = 0;
		vs.charset_nr = _string[0]._default.charset;
		vs.curmode = 1;
		vs.saveid = 0;
		vs.key = slot <= 15 ? (uint8)kVerbKeys[slot - 1] : 0;
		vs.center = false;
		vs.imgindex = 0;
		vs.prep = (uint8)prep;
		vs.curRect.left = (int16)x;
		vs.curRect.top = (int16)y;

		loadPtrToResource(rtVerb, slot, nullptr);
		break;
	}
	}

	drawVerb(slot, 0);
	verbMouseOver(0);
}

// ---- cursor, cut-scenes, overrides ----

void ScummEngine_v2::o2_cursorCommand() {
	const int cmd = getVarOrDirectWord(PARAM_1);
	// The low byte is the new cursor state, where 0 leaves it alone; the high byte goes to
	// applyUserState. So 0x0F00 switches the interface off and keeps VAR_CURSORSTATE.
	if (cmd & 0xFF)
		VAR(VAR_CURSORSTATE) = cmd & 0xFF;
	applyUserState((byte)(cmd >> 8));
}

void ScummEngine_v2::o2_cutscene() {
	// All four values must be saved before the lines below overwrite them. _userPut travels as 16,
	// the 0x10 that applyUserState reads as the cursor switch on the way back.
	vm.cutSceneData[0] = (int16)(_userState | (_userPut ? 16 : 0));
	vm.cutSceneData[1] = (int16)VAR(VAR_CURSORSTATE);
	vm.cutSceneData[2] = (int16)_currentRoom;
	vm.cutSceneData[3] = (int16)camera._mode;

	VAR(VAR_CURSORSTATE) = 200;

	// The demo leaves its interface on through its cut-scenes.
	if (!(_gameId == GID_MANIAC && _demoModeOn))
		applyUserState(15);

	dropSentences();
	clearSentenceVars();
	vm.cutScenePtr[0] = 0;
}

void ScummEngine_v2::o2_endCutscene() {
	vm.cutSceneStackPointer = 0;
	VAR(VAR_OVERRIDE) = 0;
	vm.cutSceneScript[0] = 0;
	vm.cutScenePtr[0] = 0;

	VAR(VAR_CURSORSTATE) = vm.cutSceneData[1];
	// The added 7 makes applyUserState handle all three groups, so the saved interface bits and
	// cursor return and the scripts thaw.
	applyUserState((byte)(vm.cutSceneData[0] | 7));

	if (_gameId == GID_MANIAC && _gamePlatform != Common::kPlatformNES) {
		// A camera that followed an actor goes back to following the ego; otherwise the saved room
		// is restored if the cut-scene left it.
		if (vm.cutSceneData[3] == kCameraFollowActor)
			setCameraFollows(derefActor(VAR(VAR_EGO), "o2_endCutscene"));
		else if (vm.cutSceneData[2] != _currentRoom)
			startScene(vm.cutSceneData[2], nullptr, 0);
	} else {
		setCameraFollows(derefActor(VAR(VAR_EGO), "o2_endCutscene"));
	}
}

void ScummEngine_v2::o2_beginOverride() {
	// The saved offset is that of the jump itself, taken before the jump is fetched: a skip
	// resumes there, while the normal flow steps over its three bytes. The qualified call uses the
	// base class's word fetch even where a derived class overrides it.
	vm.cutScenePtr[0] = (uint32)(_scriptPointer - _scriptOrgPointer);
	vm.cutSceneScript[0] = _runningScriptSlot;
	// The jump that the override takes when the player skips.
	fetchScriptByte();
	ScummEngine::fetchScriptWord();
}

// ---- the inventory ----

void ScummEngine_v2::o2_pickupObject() {
	const int obj = getVarOrDirectWord(PARAM_1);
	if (obj < 1)
		error("pickupObject received invalid index %d (script %d)", obj,
		      _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1);

	if (getObjectIndex(obj) == -1 || whereIsObject(obj) == kWhereInventory)
		return;

	addObjectToInventory(obj, _roomResource);
	markObjectRectAsDirty(obj);
	// Owner and state are set before the inventory script runs, so that it already finds the
	// object with the ego.
	putOwner(obj, VAR(VAR_EGO));
	putState(obj, getState(obj) | 0x08 | 0x02);
	clearDrawObjectQueue();
	runInventoryScript(1);
	if (_gamePlatform == Common::kPlatformNES && _soundFrontEnd)
		_soundFrontEnd->addSoundToQueue(51);
}

} // End of namespace Scumm
