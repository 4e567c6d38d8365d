// Kyrandia script functions: the table the scripts call into, their argument access, the
// functions that only warn, and the functions over flags, walks, scenes, characters, the
// player's status, items, time and input.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"
#include "kyra/script_functions.h"

#include <cstdio>
#include <cstring>

namespace Kyra {

// Binds the numbered script functions to engine methods and implements those that deal with game
// state. The interpreter looks a method up in _opcodeTable and passes the running script; the
// method checks its arguments with scriptCall, reads them with stackPos and returns a value that
// ends up in the script's retValue. Arguments are read in place and sp is not moved, so the script
// drops them itself. Bad numbers mostly lead to a warning and a result of 0, after which the
// script goes on. Much of the work is a change to shared engine tables, for characters, rooms and
// animation objects, followed by a redraw where needed.
#define KYRA_SCRIPT_TABLE_ENTRY(name) &KyraEngine::name,
// The four kinds use the same entry macro here, so a function's index is its position in the list
// whatever its kind.
const ScriptFunction KyraEngine::_opcodeTable[] = {
	KYRA_SCRIPT_FUNCTIONS(KYRA_SCRIPT_TABLE_ENTRY, KYRA_SCRIPT_TABLE_ENTRY, KYRA_SCRIPT_TABLE_ENTRY, KYRA_SCRIPT_TABLE_ENTRY)
};
#undef KYRA_SCRIPT_TABLE_ENTRY
const uint32 KyraEngine::_opcodeTableSize = ARRAYSIZE(KyraEngine::_opcodeTable);
// Catches an entry added to or lost from the list, which would shift the numbers that scripts call
// by.
static_assert(sizeof(KyraEngine::_opcodeTable) == 155 * sizeof(ScriptFunction), "155 script functions");

#define KYRA_SCRIPT_NAME_ENTRY(name) #name,
// Built from the same list, so an index names the function at that index of _opcodeTable.
const char *const KyraEngine::_opcodeNames[] = {
	KYRA_SCRIPT_FUNCTIONS(KYRA_SCRIPT_NAME_ENTRY, KYRA_SCRIPT_NAME_ENTRY, KYRA_SCRIPT_NAME_ENTRY, KYRA_SCRIPT_NAME_ENTRY)
};
#undef KYRA_SCRIPT_NAME_ENTRY
static_assert(sizeof(KyraEngine::_opcodeNames) == 155 * sizeof(const char *), "155 script function names");

// Gives an S function a body that warns and returns 0, so a script that calls it continues with a
// retValue of 0.
#define KYRA_SCRIPT_STUB(name)                   \
	int KyraEngine::name(ScriptState *script) {  \
		(void)script;                            \
		warning("STUB: " #name);                 \
		return 0;                                \
	}
// The G and D functions have handwritten bodies. X must expand to nothing as well, because
// cmd_dummy appears three times and would be defined three times.
#define KYRA_SCRIPT_NOTHING(name)
KYRA_SCRIPT_FUNCTIONS(KYRA_SCRIPT_NOTHING, KYRA_SCRIPT_NOTHING, KYRA_SCRIPT_STUB, KYRA_SCRIPT_NOTHING)
#undef KYRA_SCRIPT_STUB
#undef KYRA_SCRIPT_NOTHING

namespace {

// Must equal the size of ScriptState::stack, since the checks below rely on it.
const int kScriptStackEntries = 61;

} // End of anonymous namespace

// Checks that argc values lie between sp and the end of the stack. With sp at 58 three arguments
// fit, in slots 58 to 60, and four do not. On false the caller returns without acting. Functions
// without arguments call it for the trace alone and ignore the result.
bool KyraEngine::scriptCall(ScriptState *script, const char *name, int argc) {
	if ((int)script->sp + argc > kScriptStackEntries) {
		warning("%s: its %d arguments lie past the script's stack (sp %d); nothing done", name, argc, script->sp);
		return false;
	}
	// The test saves formatting the line when it would not be shown.
	if (gDebugLevel >= 3) {
		char line[256];
		int len = snprintf(line, sizeof(line), "%s(0x%X) (", name, (unsigned)(uintptr_t)script);
		// snprintf returns the length it wanted to write, so len can pass the buffer size; the
		// loop condition then stops before sizeof(line) - len wraps.
		for (int i = 0; i < argc && len > 0 && len < (int)sizeof(line); ++i)
			len += snprintf(line + len, sizeof(line) - len, i ? ", %d" : "%d", script->stack[script->sp + i]);
		debug(3, "%s)", line);
	}
	return true;
}

// n counts from the top of the stack, so argument 0 is the value pushed last and a script pushes
// its arguments in reverse order. A slot past the end reads as 0.
int16 KyraEngine::stackPos(ScriptState *script, int n) const {
	const int index = (int)script->sp + n;
	return index < kScriptStackEntries ? script->stack[index] : 0;
}

// The argument is a text number. TEXT starts with big-endian offsets, counted from the start of
// the chunk: text 3 has its offset in bytes 6 and 7, and 0x0020 there means that it begins at byte
// 32. The result points into the script's own buffer, so it is valid until unloadScript; null
// means that there is no such text.
const char *KyraEngine::stackPosString(ScriptState *script, int n) {
	const ScriptData *d = script->dataPtr;
	const int index = (uint16)stackPos(script, n);
	if (!d || !d->text) {
		warning("%s: text %d asked for, but the script has no texts", d ? d->filename : "script", index);
		return nullptr;
	}
	const uint32 entry = (uint32)index * 2;
	if (entry + 2 > d->textSize) {
		warning("%s: no text %d", d->filename, index);
		return nullptr;
	}
	const uint32 offset = (uint32)((d->text[entry] << 8) | d->text[entry + 1]);
	// The terminator has to lie inside the chunk too, or a reader of the string would run past the
	// buffer.
	if (offset >= d->textSize || !memchr(d->text + offset, 0, d->textSize - offset)) {
		warning("%s: text %d lies past the TEXT chunk", d->filename, index);
		return nullptr;
	}
	return (const char *)d->text + offset;
}

// Guards indexes into _roomTable; caller is used for the warning alone.
bool KyraEngine::sceneInRange(int scene, const char *caller) {
	if (scene >= 0 && scene < _roomTableSize)
		return true;
	warning("%s: no room %d", caller, scene);
	return false;
}

// ---- game flags ----

int KyraEngine::cmd_queryGameFlag(ScriptState *script) {
	if (!scriptCall(script, "cmd_queryGameFlag", 1))
		return 0;
	return queryGameFlag(stackPos(script, 0));
}

int KyraEngine::cmd_setGameFlag(ScriptState *script) {
	if (!scriptCall(script, "cmd_setGameFlag", 1))
		return 0;
	return setGameFlag(stackPos(script, 0));
}

int KyraEngine::cmd_resetGameFlag(ScriptState *script) {
	if (!scriptCall(script, "cmd_resetGameFlag", 1))
		return 0;
	return resetGameFlag(stackPos(script, 0));
}

// ---- walking and scenes ----

int KyraEngine::cmd_setSpecialExitList(ScriptState *script) {
	if (!scriptCall(script, "cmd_setSpecialExitList", 10))
		return 0;
	// The ten values are followed by -1 as the end mark. _exitList then points at this member
	// array, so the list outlives the call and changes with the next one.
	for (int i = 0; i < 10; ++i)
		_specialExitList[i] = stackPos(script, i);
	_specialExitList[10] = -1;
	_exitList = _specialExitList;
	return 0;
}

int KyraEngine::cmd_blockInWalkableRegion(ScriptState *script) {
	if (!scriptCall(script, "cmd_blockInWalkableRegion", 4))
		return 0;
	const int x1 = stackPos(script, 0), y1 = stackPos(script, 1), x2 = stackPos(script, 2), y2 = stackPos(script, 3);
	// The script gives two corners that both belong to the region, hence the + 1: x1 = 10 and x2 =
	// 19 make a width of 10.
	blockInRegion(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
	return 0;
}

int KyraEngine::cmd_blockOutWalkableRegion(ScriptState *script) {
	if (!scriptCall(script, "cmd_blockOutWalkableRegion", 4))
		return 0;
	const int x1 = stackPos(script, 0), y1 = stackPos(script, 1), x2 = stackPos(script, 2), y2 = stackPos(script, 3);
	blockOutRegion(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
	return 0;
}

int KyraEngine::cmd_walkPlayerToPoint(ScriptState *script) {
	if (!scriptCall(script, "cmd_walkPlayerToPoint", 4))
		return 0;
	// A nonzero third argument leaves the three timers alone; otherwise they are off during the
	// walk. They are enabled again before the script is reset, so this happens on both outcomes.
	const int keepTimers = stackPos(script, 2);
	if (!keepTimers) {
		disableTimer(19);
		disableTimer(14);
		disableTimer(18);
	}
	// The result is kept because the timers have to be handled before it is acted on. When it is
	// nonzero, initScript clears ip, and c1_execOpcode takes that as the end of the script.
	const int changed = handleSceneChange(stackPos(script, 0), stackPos(script, 1), stackPos(script, 3));
	if (!keepTimers) {
		enableTimer(19);
		enableTimer(14);
		enableTimer(18);
	}
	// A walk into another room ends the script that asked for it.
	if (changed)
		_scriptInterpreter->initScript(script, script->dataPtr);
	return 0;
}

int KyraEngine::cmd_phaseInSameScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_phaseInSameScene", 2))
		return 0;
	transcendScenes(stackPos(script, 0), stackPos(script, 1));
	return 0;
}

// Returns the new value of the flag, as cmd_resetScenePhasingFlag does with 0.
int KyraEngine::cmd_setScenePhasingFlag(ScriptState *script) {
	scriptCall(script, "cmd_setScenePhasingFlag", 0);
	_scenePhasingFlag = 1;
	return 1;
}

int KyraEngine::cmd_resetScenePhasingFlag(ScriptState *script) {
	scriptCall(script, "cmd_resetScenePhasingFlag", 0);
	_scenePhasingFlag = 0;
	return 0;
}

int KyraEngine::cmd_queryScenePhasingFlag(ScriptState *script) {
	scriptCall(script, "cmd_queryScenePhasingFlag", 0);
	return _scenePhasingFlag;
}

// Fills the scale of the 145 rows in three bands: scale1 above row len, a ramp from len to end,
// and scale2 from end down.
int KyraEngine::cmd_setScaleMode(ScriptState *script) {
	if (!scriptCall(script, "cmd_setScaleMode", 4))
		return 0;
	const int len = stackPos(script, 0), scale1 = stackPos(script, 1), end = stackPos(script, 2), scale2 = stackPos(script, 3);
	// 145 itself is allowed, since len and end are used as exclusive bounds.
	if (len < 0 || len > 145 || end < 0 || end > 145) {
		warning("cmd_setScaleMode: rows %d and %d lie outside the 145 rows", len, end);
		return 0;
	}
	for (int row = 0; row < len; ++row)
		_scaleTable[row] = (uint16)scale1;
	// With len 40, end 60 and scales 100 and 200, row 50 gets 100 + 100 * 10 / 20 = 150. If end is
	// not above len the loop does not run, so the divisor is at least 1.
	for (int row = len; row < end; ++row)
		_scaleTable[row] = (uint16)(scale1 + (scale2 - scale1) * (row - len) / (end - len));
	// When end is below len, this band overwrites the rows between them with scale2.
	for (int row = MAX(end, 0); row < 145; ++row)
		_scaleTable[row] = (uint16)scale2;
	_scaleMode = 1;
	return 1;
}

int KyraEngine::cmd_enterNewScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_enterNewScene", 5))
		return 0;
	enterNewScene(stackPos(script, 0), stackPos(script, 1), stackPos(script, 2), stackPos(script, 3), stackPos(script, 4));
	return 0;
}

int KyraEngine::cmd_setSpecialEnterXAndY(ScriptState *script) {
	if (!scriptCall(script, "cmd_setSpecialEnterXAndY", 2))
		return 0;
	_specialEnterX = stackPos(script, 0);
	_specialEnterY = stackPos(script, 1);
	// The pair -1, -1 also changes the player's frame; a single -1 is just stored.
	if (_specialEnterX == -1 && _specialEnterY == -1)
		_currentCharacter->currentAnimFrame = 88;
	return 0;
}

// Walks the character step by step and returns when the path is done, so the script waits
// meanwhile. The path comes from findWay, which starts at the character's position and writes into
// _movFacingTable.
int KyraEngine::cmd_walkCharacterToPoint(ScriptState *script) {
	if (!scriptCall(script, "cmd_walkCharacterToPoint", 3))
		return 0;
	const int character = stackPos(script, 0);
	if (!characterInRange(character, "cmd_walkCharacterToPoint"))
		return 0;
	Character *ch = &_characterList[character];
	// The flag is set for this one path search and cleared at once, so that later searches do not
	// see it.
	_walkOffScreen = 1;
	const int moves = findWay(ch->x1, ch->y1, stackPos(script, 1), stackPos(script, 2), _movFacingTable, kMoveTableSize);
	_walkOffScreen = 0;
	// Both results mean that there are no steps to take, and the character stays where it is.
	if (moves == 0 || moves == 32000)
		return 0;
	// An 8 ends the list. Other values outside 0-7 are skipped without a step or a wait, and a
	// quit breaks off the walk.
	for (const int32 *entry = _movFacingTable; *entry != 8 && !_quitFlag; ++entry) {
		if (*entry < 0 || *entry > 7)
			continue;
		ch->facing = (uint8)getOppositeFacingDirection(*entry);
		setCharacterPosition(character, nullptr);
		// The pace comes from timer character + 5, so character 1 uses timer 6.
		// cmd_setCharactersMovementDelay sets the same timer.
		waitWalkStep((uint32)(getTimerDelay((uint8)(character + 5)) * _tickLength));
	}
	return 0;
}

// ---- characters ----

int KyraEngine::cmd_getCharactersLocation(ScriptState *script) {
	// The || keeps the order: the character number is read after the stack check has passed. A
	// failure returns 0, which a script cannot tell from scene 0.
	if (!scriptCall(script, "cmd_getCharactersLocation", 1) || !characterInRange(stackPos(script, 0), "cmd_getCharactersLocation"))
		return 0;
	return _characterList[stackPos(script, 0)].sceneId;
}

int KyraEngine::cmd_getCharacterX(ScriptState *script) {
	if (!scriptCall(script, "cmd_getCharacterX", 1) || !characterInRange(stackPos(script, 0), "cmd_getCharacterX"))
		return 0;
	return _characterList[stackPos(script, 0)].x1;
}

int KyraEngine::cmd_getCharacterY(ScriptState *script) {
	if (!scriptCall(script, "cmd_getCharacterY", 1) || !characterInRange(stackPos(script, 0), "cmd_getCharacterY"))
		return 0;
	return _characterList[stackPos(script, 0)].y1;
}

int KyraEngine::cmd_getCharactersFacing(ScriptState *script) {
	if (!scriptCall(script, "cmd_getCharactersFacing", 1) || !characterInRange(stackPos(script, 0), "cmd_getCharactersFacing"))
		return 0;
	return _characterList[stackPos(script, 0)].facing;
}

int KyraEngine::cmd_changeCharactersFacing(ScriptState *script) {
	if (!scriptCall(script, "cmd_changeCharactersFacing", 3))
		return 0;
	const int character = stackPos(script, 0), facing = stackPos(script, 1), frame = stackPos(script, 2);
	if (!characterInRange(character, "cmd_changeCharactersFacing"))
		return 0;
	// The saved backgrounds are put back before the character changes, then saved again before the
	// objects are drawn. Saving without restoring first would take the old picture of the
	// character into the background.
	restoreAllObjectBackground();
	// A frame of -1 keeps the current one; the facing is stored in either case.
	if (frame != -1)
		_characterList[character].currentAnimFrame = (uint16)frame;
	_characterList[character].facing = (uint8)facing;
	// Characters 0-4 have an animation object with the same index, so the others need no refresh
	// here.
	if (character < 5)
		animRefreshNPC(character);
	preserveAllBackgrounds();
	prepDrawAllObjects();
	copyChangedObjectsForward(0);
	return 0;
}

// The frame comes before the facing, the reverse of cmd_changeCharactersFacing. Here -1 keeps the
// facing, while the frame is stored as given.
int KyraEngine::cmd_drawCharacterStanding(ScriptState *script) {
	if (!scriptCall(script, "cmd_drawCharacterStanding", 4))
		return 0;
	const int character = stackPos(script, 0), frame = stackPos(script, 1), facing = stackPos(script, 2);
	if (!characterInRange(character, "cmd_drawCharacterStanding"))
		return 0;
	Character *ch = &_characterList[character];
	ch->currentAnimFrame = (uint16)frame;
	if (facing != -1)
		ch->facing = (uint8)facing;
	if (character < 5)
		animRefreshNPC(character);
	// With a zero fourth argument the change is made without a redraw, so a script can set up
	// several characters and show them together.
	if (stackPos(script, 3))
		updateAllObjectShapes();
	return 0;
}

int KyraEngine::cmd_changeCharactersXAndY(ScriptState *script) {
	if (!scriptCall(script, "cmd_changeCharactersXAndY", 3))
		return 0;
	const int character = stackPos(script, 0);
	int16 x = stackPos(script, 1), y = stackPos(script, 2);
	if (!characterInRange(character, "cmd_changeCharactersXAndY"))
		return 0;
	// Positions are rounded down to multiples of 4 across and 2 down, so 101, 57 becomes 100, 56.
	// If either value is -1 both stay as given, because the rounding would turn -1 into -4 or -2.
	if (x != -1 && y != -1) {
		x &= ~3;
		y &= ~1;
	}
	restoreAllObjectBackground();
	Character *ch = &_characterList[character];
	ch->x1 = ch->x2 = x;
	ch->y1 = ch->y2 = y;
	preserveAllBackgrounds();
	return 0;
}

// Fills in the character's record and nothing else; animation objects and drawing are left to the
// caller, which must have checked the number. Positions are rounded here without an exception for
// -1.
void KyraEngine::placeCharacter(int character, int scene, int x, int y, int facing, int frame) {
	Character *ch = &_characterList[character];
	ch->sceneId = (uint16)scene;
	ch->x1 = ch->x2 = (int16)(x & ~3);
	ch->y1 = ch->y2 = (int16)(y & ~1);
	ch->facing = (uint8)facing;
	ch->currentAnimFrame = (uint16)frame;
}

int KyraEngine::cmd_placeCharacterInOtherScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_placeCharacterInOtherScene", 6))
		return 0;
	const int character = stackPos(script, 0);
	if (!characterInRange(character, "cmd_placeCharacterInOtherScene"))
		return 0;
	// The arguments are already in placeCharacter's order: scene, x, y, facing, frame.
	placeCharacter(character, stackPos(script, 1), stackPos(script, 2), stackPos(script, 3), stackPos(script, 4),
	               stackPos(script, 5));
	return 0;
}

int KyraEngine::cmd_popMobileNPCIntoScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_popMobileNPCIntoScene", 6))
		return 0;
	const int character = stackPos(script, 0);
	if (!characterInRange(character, "cmd_popMobileNPCIntoScene"))
		return 0;
	// This function takes scene, frame, facing, x, y, so the indexes are rearranged for
	// placeCharacter.
	placeCharacter(character, stackPos(script, 1), stackPos(script, 4), stackPos(script, 5), stackPos(script, 3),
	               stackPos(script, 2));
	if (character < 5)
		animAddNPC(character);
	updateAllObjectShapes();
	return 0;
}

// Moves a character to a scene without touching its position. For characters 0-4 the animation
// object is switched on or off when the move enters or leaves the player's scene; a move between
// two other scenes leaves it alone.
int KyraEngine::cmd_setCharactersLocation(ScriptState *script) {
	if (!scriptCall(script, "cmd_setCharactersLocation", 2))
		return 0;
	const int character = stackPos(script, 0);
	const uint16 scene = (uint16)stackPos(script, 1);
	if (!characterInRange(character, "cmd_setCharactersLocation"))
		return 0;
	Character *ch = &_characterList[character];
	// Copied before ch->sceneId is written, so the comparisons below still use the old scene if
	// the character is the player.
	const uint16 playerScene = _currentCharacter->sceneId;
	if (character < 5) {
		AnimObject *obj = &_animStates[character];
		if (ch->sceneId == playerScene && scene != playerScene)
			obj->active = 0;
		else if (ch->sceneId != playerScene && scene == playerScene)
			obj->active = 1;
	}
	ch->sceneId = scene;
	return 0;
}

int KyraEngine::cmd_setCharactersMovementDelay(ScriptState *script) {
	if (!scriptCall(script, "cmd_setCharactersMovementDelay", 2))
		return 0;
	const int character = stackPos(script, 0);
	if (!characterInRange(character, "cmd_setCharactersMovementDelay"))
		return 0;
	setTimerDelay((uint8)(character + 5), stackPos(script, 1));
	return 0;
}

int KyraEngine::cmd_setCharactersCurrentFrame(ScriptState *script) {
	if (!scriptCall(script, "cmd_setCharactersCurrentFrame", 2))
		return 0;
	const int character = stackPos(script, 0);
	if (!characterInRange(character, "cmd_setCharactersCurrentFrame"))
		return 0;
	// Changes the record without a refresh or redraw.
	_characterList[character].currentAnimFrame = (uint16)stackPos(script, 1);
	return 0;
}

int KyraEngine::cmd_popBrandonIntoScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_popBrandonIntoScene", 4))
		return 0;
	const int useScale = stackPos(script, 3);
	Character *player = _currentCharacter;
	// Rounded to the same grid of 4 and 2 as in placeCharacter.
	player->x1 = player->x2 = (int16)(stackPos(script, 0) & ~3);
	player->y1 = player->y2 = (int16)(stackPos(script, 1) & ~1);
	player->facing = (uint8)stackPos(script, 2);
	player->currentAnimFrame = 7;

	// These stay 0 if no default shapes are loaded, and the object is then placed exactly at the
	// player's position.
	int xOffset = 0, yOffset = 0, width8 = 0, height = 0;
	if (_defaultShapeTableSize > 0) {
		xOffset = _defaultShapeTable[0].xOffset;
		yOffset = _defaultShapeTable[0].yOffset;
		width8 = _defaultShapeTable[0].w * 8;
		height = _defaultShapeTable[0].h;
	}
	AnimObject *obj = &_animStates[0];
	if (useScale) {
		// The scale is looked up with the rounded y, so the position has to be set first.
		_drawScaleX = _drawScaleY = (int16)scaleAt(player->y1);
		const uint8 *shape = shapeByNumber(7);
		const int w = fetchAnimWidth(shape, _drawScaleX) >> 1;
		const int h = fetchAnimHeight(shape, _drawScaleY);
		// The offset shrinks with the shape: an xOffset of -16 with w 24 and width8 48 becomes -8.
		// The tests for 0 avoid a division by zero when there are no shape sizes.
		obj->x1 = (int16)(player->x1 + (width8 ? xOffset * w / width8 : 0));
		obj->y1 = (int16)(player->y1 + (height ? yOffset * h / height : 0));
	} else {
		obj->x1 = (int16)(player->x1 + xOffset);
		obj->y1 = (int16)(player->y1 + yOffset);
	}
	obj->x2 = obj->x1;
	obj->y2 = obj->y1;
	// Scaling is forced on for this drawing when the script asks for it, and the previous mode
	// returns afterwards.
	const int oldScaleMode = _scaleMode;
	if (useScale)
		_scaleMode = 1;
	animRefreshNPC(0);
	preserveAllBackgrounds();
	prepDrawAllObjects();
	copyChangedObjectsForward(0);
	_scaleMode = oldScaleMode;
	return 0;
}

// ---- the player's status and the game's objects ----

int KyraEngine::cmd_setBirthstoneGem(ScriptState *script) {
	if (!scriptCall(script, "cmd_setBirthstoneGem", 2))
		return 0;
	// As an unsigned value a negative index becomes 32768 or more, so the single comparison
	// rejects it too. The script gets 1 if the gem was stored and 0 if not.
	const uint16 index = (uint16)stackPos(script, 0);
	if (index < 4) {
		_birthstoneGemTable[index] = (uint16)stackPos(script, 1);
		return 1;
	}
	return 0;
}

int KyraEngine::cmd_setBrandonStatusBit(ScriptState *script) {
	if (!scriptCall(script, "cmd_setBrandonStatusBit", 1))
		return 0;
	// The argument is a mask, not a bit number, and bits already set stay set.
	_brandonStatusBit |= (uint16)stackPos(script, 0);
	return 0;
}

int KyraEngine::cmd_queryBrandonStatusBit(ScriptState *script) {
	if (!scriptCall(script, "cmd_queryBrandonStatusBit", 1))
		return 0;
	// One shared bit is enough: status 2 tested with mask 6 gives 1.
	return (_brandonStatusBit & (uint16)stackPos(script, 0)) ? 1 : 0;
}

int KyraEngine::cmd_forceBrandonToNormal(ScriptState *script) {
	scriptCall(script, "cmd_forceBrandonToNormal", 0);
	checkSpecialAnimFlags();
	return 0;
}

int KyraEngine::cmd_getItemInMarbleVase(ScriptState *script) {
	scriptCall(script, "cmd_getItemInMarbleVase", 0);
	// The cast gives a stored 0xFFFF back to the script as -1.
	return (int16)_marbleVaseItem;
}

int KyraEngine::cmd_setItemInMarbleVase(ScriptState *script) {
	if (!scriptCall(script, "cmd_setItemInMarbleVase", 1))
		return 0;
	_marbleVaseItem = (uint16)stackPos(script, 0);
	return 0;
}

int KyraEngine::cmd_setIdolGem(ScriptState *script) {
	if (!scriptCall(script, "cmd_setIdolGem", 2))
		return 0;
	const int index = stackPos(script, 0);
	if (index < 0 || index >= kNumIdolGems) {
		warning("cmd_setIdolGem: no idol gem %d", index);
		return 0;
	}
	// The low byte of the value is kept.
	_idolGemsTable[index] = (uint8)stackPos(script, 1);
	return 0;
}

int KyraEngine::cmd_setPaletteChangeFlag(ScriptState *script) {
	if (!scriptCall(script, "cmd_setPaletteChangeFlag", 1))
		return 0;
	_paletteChanged = stackPos(script, 0);
	return _paletteChanged;
}

// ---- items ----

int KyraEngine::cmd_dropItemInScene(ScriptState *script) {
	// Puts the item into a free slot of the player's scene and redraws, or sends it to another
	// scene if there is no slot.
	if (!scriptCall(script, "cmd_dropItemInScene", 3))
		return 0;
	const int item = stackPos(script, 0), x = stackPos(script, 1), y = stackPos(script, 2);
	if (!itemInRange(item, "cmd_dropItemInScene"))
		return 0;
	const uint16 scene = _currentCharacter->sceneId;
	const uint8 slot = findFreeItemInScene(scene);
	// 0xFF means that the room has no free slot.
	if (slot != 0xFF) {
		Room &room = _roomTable[scene];
		room.itemsTable[slot] = (uint8)item;
		room.itemsXPos[slot] = (uint16)x;
		room.itemsYPos[slot] = (uint8)y;
		// It is given the slot and the scene but not the item, so the room's tables are filled in
		// first.
		animAddGameItem(slot, scene);
		updateAllObjectShapes();
	} else {
		// The fallback passes 1 as the second argument, except for item 43, which gets 0.
		placeItemInGenericMapScene(item, item == 43 ? 0 : 1);
	}
	return 0;
}

int KyraEngine::cmd_createMouseItem(ScriptState *script) {
	if (!scriptCall(script, "cmd_createMouseItem", 1))
		return 0;
	createMouseItem(stackPos(script, 0));
	return 0;
}

int KyraEngine::cmd_mouseIsPointer(ScriptState *script) {
	scriptCall(script, "cmd_mouseIsPointer", 0);
	// An _itemInHand of -1 is an empty hand.
	return _itemInHand == -1 ? 1 : 0;
}

int KyraEngine::cmd_destroyMouseItem(ScriptState *script) {
	scriptCall(script, "cmd_destroyMouseItem", 0);
	destroyMouseItem();
	return 0;
}

int KyraEngine::cmd_placeItemInGenericMapScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_placeItemInGenericMapScene", 2))
		return 0;
	const int item = stackPos(script, 0);
	if (itemInRange(item, "cmd_placeItemInGenericMapScene"))
		placeItemInGenericMapScene(item, stackPos(script, 1));
	return 0;
}

int KyraEngine::cmd_placeItemInOffScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_placeItemInOffScene", 4))
		return 0;
	const int item = stackPos(script, 0), scene = stackPos(script, 3);
	if (!itemInRange(item, "cmd_placeItemInOffScene") || !sceneInRange(scene, "cmd_placeItemInOffScene"))
		return 0;
	// In a full room the item is not placed, without a warning; the result is 0 in both cases.
	// Nothing is added to the animation objects, unlike in cmd_dropItemInScene.
	const uint8 slot = findFreeItemInScene(scene);
	if (slot == 0xFF)
		return 0;
	Room &room = _roomTable[scene];
	room.itemsTable[slot] = (uint8)item;
	room.itemsXPos[slot] = (uint16)stackPos(script, 1);
	room.itemsYPos[slot] = (uint8)stackPos(script, 2);
	return 0;
}

int KyraEngine::cmd_wipeDownMouseItem(ScriptState *script) {
	if (!scriptCall(script, "cmd_wipeDownMouseItem", 3))
		return 0;
	// The pointer is hidden while the item is wiped and removed, and shown again once the hand is
	// empty. The first of the three arguments is not read.
	_screen->hideMouse();
	wipeDownMouseItem(stackPos(script, 1), stackPos(script, 2));
	destroyMouseItem();
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_totalItemsInScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_totalItemsInScene", 1))
		return 0;
	const int scene = stackPos(script, 0);
	return sceneInRange(scene, "cmd_totalItemsInScene") ? countItemsInScene((uint16)scene) : 0;
}

int KyraEngine::cmd_itemAppearsOnGround(ScriptState *script) {
	if (!scriptCall(script, "cmd_itemAppearsOnGround", 3))
		return 0;
	// The mask comes before the range check, so -1 is checked as 255.
	const int item = stackPos(script, 0) & 0xFF;
	if (!itemInRange(item, "cmd_itemAppearsOnGround"))
		return 0;
	processItemDrop(_currentCharacter->sceneId, (uint8)item, stackPos(script, 1), stackPos(script, 2), 2, 0);
	return 0;
}

int KyraEngine::cmd_setNoItemDropRegion(ScriptState *script) {
	if (!scriptCall(script, "cmd_setNoItemDropRegion", 4))
		return 0;
	addToNoDropRects(stackPos(script, 0), stackPos(script, 1), stackPos(script, 2), stackPos(script, 3));
	return 0;
}

// ---- time and input ----

int KyraEngine::cmd_getElapsedSeconds(ScriptState *script) {
	scriptCall(script, "cmd_getElapsedSeconds", 0);
	// c1_execOpcode keeps 16 bits of the result, so 32768 seconds reads as -32768 in the script.
	return (int)(_system->getMillis() / 1000);
}

int KyraEngine::cmd_pauseSeconds(ScriptState *script) {
	if (!scriptCall(script, "cmd_pauseSeconds", 1))
		return 0;
	const int seconds = stackPos(script, 0);
	// Zero and negative values do not wait; the test also keeps a negative number from becoming a
	// huge unsigned delay.
	if (seconds > 0)
		delay((uint32)seconds * 1000);
	return 0;
}

int KyraEngine::cmd_random(ScriptState *script) {
	if (!scriptCall(script, "cmd_random", 2))
		return 0;
	const int min = stackPos(script, 0), max = stackPos(script, 1);
	// Equal bounds take this path as well and give that value.
	if (min >= max) {
		warning("cmd_random: the lower bound %d is not below the upper %d", min, max);
		return min;
	}
	// The generator works on unsigned numbers, so the bounds are shifted up by 0x8000 and the
	// result back down. For -5 to 5 it draws from 32763 to 32773, both included.
	return (int)_rnd.getRandomNumberRng((uint)(min + 0x8000), (uint)(max + 0x8000)) - 0x8000;
}

int KyraEngine::cmd_getKey(ScriptState *script) {
	scriptCall(script, "cmd_getKey", 0);
	// The script waits here, but gets 0 rather than a key.
	waitForEvent();
	return 0;
}

int KyraEngine::cmd_setMousePos(ScriptState *script) {
	if (!scriptCall(script, "cmd_setMousePos", 2))
		return 0;
	_system->warpMouse(stackPos(script, 0), stackPos(script, 1));
	// The engine's own copy is set along with the pointer, so code that reads it sees the new
	// position at once.
	_mouseX = stackPos(script, 0);
	_mouseY = stackPos(script, 1);
	return 0;
}

int KyraEngine::cmd_getMouseState(ScriptState *script) {
	scriptCall(script, "cmd_getMouseState", 0);
	return _mouseState;
}

int KyraEngine::cmd_setEntranceMouseCursorTrack(ScriptState *script) {
	if (!scriptCall(script, "cmd_setEntranceMouseCursorTrack", 5))
		return 0;
	const int x = stackPos(script, 0), y = stackPos(script, 1);
	_entranceMouseCursorTrack[0] = (uint16)x;
	_entranceMouseCursorTrack[1] = (uint16)y;
	// The script gives a width and a height, while the track stores the last column and row: x 100
	// with width 20 ends at 119.
	_entranceMouseCursorTrack[2] = (uint16)(x + stackPos(script, 2) - 1);
	_entranceMouseCursorTrack[3] = (uint16)(y + stackPos(script, 3) - 1);
	_entranceMouseCursorTrack[4] = (uint16)stackPos(script, 4);
	return 0;
}

} // End of namespace Kyra
