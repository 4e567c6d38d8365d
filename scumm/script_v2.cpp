// Versions 1 and 2: the opcode table, operands and variables, and the opcodes of arithmetic,
// object state, actors, scripts, resources, rooms and print text.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm/util.h"

#include <cstring>

namespace Scumm {

namespace {

typedef ScummEngine_v2 V2Engine;
typedef ScummEngine_v5 V2Base;

// Each entry pairs the method pointer with the method's name as text, which getOpcodeDesc returns
// for messages.
#define O2(name) {&V2Engine::name, #name}
#define O5(name) {&V2Base::name, #name}

// The table is indexed by the whole opcode byte, and the O5 entries reuse the version 5 methods.
// The upper bits often tell whether an operand is a variable or a direct value, so a method
// appears several times, as o2_putActor does at 0x01 and 0x81. That is no general rule: 0x18
// jumps, but 0x98 restarts. Entries are called untested, so none may be left empty.
const ScummEngine_v2::OpcodeEntryV2 kOpcodesV2[256] = {
	/* 00 */ O5(o5_stopObjectCode), O2(o2_putActor), O5(o5_startMusic), O5(o5_getActorRoom),
	/* 04 */ O2(o2_isGreaterEqual), O2(o2_drawObject), O2(o2_getActorElevation), O2(o2_setState08),
	/* 08 */ O5(o5_isNotEqual), O5(o5_faceActor), O2(o2_assignVarWordIndirect), O2(o2_setObjPreposition),
	/* 0C */ O2(o2_resourceRoutines), O5(o5_walkActorToActor), O2(o2_putActorAtObject), O2(o2_ifNotState08),
	/* 10 */ O5(o5_getObjectOwner), O2(o2_animateActor), O2(o2_panCameraTo), O2(o2_actorOps),
	/* 14 */ O5(o5_print), O2(o2_actorFromPos), O5(o5_getRandomNr), O2(o2_clearState02),
	/* 18 */ O5(o5_jumpRelative), O2(o2_doSentence), O5(o5_move), O2(o2_setBitVar),
	/* 1C */ O5(o5_startSound), O2(o2_ifClassOfIs), O2(o2_walkActorTo), O2(o2_ifState02),
	/* 20 */ O5(o5_stopMusic), O2(o2_putActor), O5(o5_saveLoadGame), O2(o2_getActorY),
	/* 24 */ O2(o2_loadRoomWithEgo), O2(o2_drawObject), O5(o5_setVarRange), O2(o2_setState04),
	/* 28 */ O5(o5_equalZero), O2(o2_setOwnerOf), O2(o2_addIndirect), O5(o5_delayVariable),
	/* 2C */ O2(o2_assignVarByte), O5(o5_putActorInRoom), O2(o2_delay), O2(o2_ifNotState04),
	/* 30 */ O2(o2_setBoxFlags), O2(o2_getBitVar), O2(o2_setCameraAt), O2(o2_roomOps),
	/* 34 */ O5(o5_getDist), O2(o2_findObject), O2(o2_walkActorToObject), O2(o2_setState01),
	/* 38 */ O2(o2_isLessEqual), O2(o2_doSentence), O2(o2_subtract), O2(o2_waitForActor),
	/* 3C */ O5(o5_stopSound), O2(o2_setActorElevation), O2(o2_walkActorTo), O2(o2_ifNotState01),
	/* 40 */ O2(o2_cutscene), O2(o2_putActor), O2(o2_startScript), O2(o2_getActorX),
	/* 44 */ O2(o2_isLess), O2(o2_drawObject), O5(o5_increment), O2(o2_clearState08),
	/* 48 */ O5(o5_isEqual), O5(o5_faceActor), O2(o2_chainScript), O2(o2_setObjPreposition),
	/* 4C */ O2(o2_waitForSentence), O5(o5_walkActorToActor), O2(o2_putActorAtObject), O2(o2_ifState08),
	/* 50 */ O2(o2_pickupObject), O2(o2_animateActor), O5(o5_actorFollowCamera), O2(o2_actorOps),
	/* 54 */ O5(o5_setObjectName), O2(o2_actorFromPos), O5(o5_getActorMoving), O2(o2_setState02),
	/* 58 */ O2(o2_beginOverride), O2(o2_doSentence), O2(o2_add), O2(o2_setBitVar),
	/* 5C */ O2(o2_dummy), O2(o2_ifClassOfIs), O2(o2_walkActorTo), O2(o2_ifNotState02),
	/* 60 */ O2(o2_cursorCommand), O2(o2_putActor), O2(o2_stopScript), O5(o5_getActorFacing),
	/* 64 */ O2(o2_loadRoomWithEgo), O2(o2_drawObject), O5(o5_getClosestObjActor), O2(o2_clearState04),
	/* 68 */ O5(o5_isScriptRunning), O2(o2_setOwnerOf), O2(o2_subIndirect), O2(o2_dummy),
	/* 6C */ O2(o2_getObjPreposition), O5(o5_putActorInRoom), O2(o2_dummy), O2(o2_ifState04),
	/* 70 */ O2(o2_lights), O5(o5_getActorCostume), O5(o5_loadRoom), O2(o2_roomOps),
	/* 74 */ O5(o5_getDist), O2(o2_findObject), O2(o2_walkActorToObject), O2(o2_clearState01),
	/* 78 */ O2(o2_isGreater), O2(o2_doSentence), O2(o2_verbOps), O2(o2_getActorWalkBox),
	/* 7C */ O5(o5_isSoundRunning), O2(o2_setActorElevation), O2(o2_walkActorTo), O2(o2_ifState01),
	/* 80 */ O5(o5_breakHere), O2(o2_putActor), O5(o5_startMusic), O5(o5_getActorRoom),
	/* 84 */ O2(o2_isGreaterEqual), O2(o2_drawObject), O2(o2_getActorElevation), O2(o2_setState08),
	/* 88 */ O5(o5_isNotEqual), O5(o5_faceActor), O2(o2_assignVarWordIndirect), O2(o2_setObjPreposition),
	/* 8C */ O2(o2_resourceRoutines), O5(o5_walkActorToActor), O2(o2_putActorAtObject), O2(o2_ifNotState08),
	/* 90 */ O5(o5_getObjectOwner), O2(o2_animateActor), O2(o2_panCameraTo), O2(o2_actorOps),
	/* 94 */ O5(o5_print), O2(o2_actorFromPos), O5(o5_getRandomNr), O2(o2_clearState02),
	/* 98 */ O2(o2_restart), O2(o2_doSentence), O5(o5_move), O2(o2_setBitVar),
	/* 9C */ O5(o5_startSound), O2(o2_ifClassOfIs), O2(o2_walkActorTo), O2(o2_ifState02),
	/* A0 */ O5(o5_stopObjectCode), O2(o2_putActor), O5(o5_saveLoadGame), O2(o2_getActorY),
	/* A4 */ O2(o2_loadRoomWithEgo), O2(o2_drawObject), O5(o5_setVarRange), O2(o2_setState04),
	/* A8 */ O5(o5_notEqualZero), O2(o2_setOwnerOf), O2(o2_addIndirect), O2(o2_switchCostumeSet),
	/* AC */ O2(o2_drawSentence), O5(o5_putActorInRoom), O2(o2_waitForMessage), O2(o2_ifNotState04),
	/* B0 */ O2(o2_setBoxFlags), O2(o2_getBitVar), O2(o2_setCameraAt), O2(o2_roomOps),
	/* B4 */ O5(o5_getDist), O2(o2_findObject), O2(o2_walkActorToObject), O2(o2_setState01),
	/* B8 */ O2(o2_isLessEqual), O2(o2_doSentence), O2(o2_subtract), O2(o2_waitForActor),
	/* BC */ O5(o5_stopSound), O2(o2_setActorElevation), O2(o2_walkActorTo), O2(o2_ifNotState01),
	/* C0 */ O2(o2_endCutscene), O2(o2_putActor), O2(o2_startScript), O2(o2_getActorX),
	/* C4 */ O2(o2_isLess), O2(o2_drawObject), O5(o5_decrement), O2(o2_clearState08),
	/* C8 */ O5(o5_isEqual), O5(o5_faceActor), O2(o2_chainScript), O2(o2_setObjPreposition),
	/* CC */ O5(o5_pseudoRoom), O5(o5_walkActorToActor), O2(o2_putActorAtObject), O2(o2_ifState08),
	/* D0 */ O2(o2_pickupObject), O2(o2_animateActor), O5(o5_actorFollowCamera), O2(o2_actorOps),
	/* D4 */ O5(o5_setObjectName), O2(o2_actorFromPos), O5(o5_getActorMoving), O2(o2_setState02),
	/* D8 */ O5(o5_printEgo), O2(o2_doSentence), O2(o2_add), O2(o2_setBitVar),
	/* DC */ O2(o2_dummy), O2(o2_ifClassOfIs), O2(o2_walkActorTo), O2(o2_ifNotState02),
	/* E0 */ O2(o2_cursorCommand), O2(o2_putActor), O2(o2_stopScript), O5(o5_getActorFacing),
	/* E4 */ O2(o2_loadRoomWithEgo), O2(o2_drawObject), O5(o5_getClosestObjActor), O2(o2_clearState04),
	/* E8 */ O5(o5_isScriptRunning), O2(o2_setOwnerOf), O2(o2_subIndirect), O2(o2_dummy),
	/* EC */ O2(o2_getObjPreposition), O5(o5_putActorInRoom), O2(o2_dummy), O2(o2_ifState04),
	/* F0 */ O2(o2_lights), O5(o5_getActorCostume), O5(o5_loadRoom), O2(o2_roomOps),
	/* F4 */ O5(o5_getDist), O2(o2_findObject), O2(o2_walkActorToObject), O2(o2_clearState01),
	/* F8 */ O2(o2_isGreater), O2(o2_doSentence), O2(o2_verbOps), O2(o2_getActorWalkBox),
	/* FC */ O5(o5_isSoundRunning), O2(o2_setActorElevation), O2(o2_walkActorTo), O2(o2_ifState01),
};

#undef O2
#undef O5

// The indirect variables: each names the variable that is read in its place.
bool isIndirectVar(uint var) {
	// Variables 14, 15 and 16. readVar follows them, but writeVar does not, so a script can set
	// the pointer itself.
	return var >= 14 && var <= 16;
}

// The number of the running script, -1 none: for messages.
int v2RunningScript(const ScummEngine &e) {
	// Slot 0xFF means that no script runs. The number also selects the special cases for single
	// games in writeVar, o2_walkActorTo, o2_stopScript and o2_resourceRoutines, and -1 matches
	// none of them.
	return e._runningScriptSlot < NUM_SCRIPT_SLOT ? e.vm.slot[e._runningScriptSlot].number : -1;
}

} // End of anonymous namespace

// Nothing needs filling in at start, because the opcode table is constant.
void ScummEngine_v2::setupOpcodes() {
}

void ScummEngine_v2::executeOpcode(byte i) {
	(this->*(kOpcodesV2[i].proc))();
}

const char *ScummEngine_v2::getOpcodeDesc(byte i) {
	return kOpcodesV2[i].desc;
}

// ---- operands and variables ----

int ScummEngine_v2::getVar() {
	return readVar(fetchScriptByte());
}

// The result variable comes first in the code, so this must run before the other operands are
// fetched. The number waits in _resultVarNumber for setResult.
void ScummEngine_v2::getResultPos() {
	_resultVarNumber = fetchScriptByte();
}

// Valid numbers run from 0 to _numVariables - 1. The caller gets a reference to the slot itself,
// so a change made through it, as in o2_setBitVar, bypasses the special cases of writeVar.
int32 &ScummEngine_v2::checkedGlobal(int var, bool write) {
	if (var < 0 || var >= _numVariables || !_globalVars)
		checkRange(_numVariables - 1, 0, var, write ? "Variable %d out of range(w)" : "Variable %d out of range(r)");
	return _globalVars[var];
}

// The code byte names a variable whose value is the number of the target. If the byte is 30 and
// variable 30 holds 120, the result goes to variable 120.
void ScummEngine_v2::fetchIndirectResultVar() {
	_resultVarNumber = checkedGlobal(fetchScriptByte(), false);
}

int ScummEngine_v2::readVar(uint var) {
	// One step only: if variable 14 holds 15, the plain content of variable 15 is returned, not
	// what 15 points to.
	if (isIndirectVar(var))
		var = (uint)checkedGlobal((int)var, false);
	const int value = checkedGlobal((int)var, false);
	debugChannel(DEBUG_VARS, "readvar(%d) = %d", (int)var, value);
	return value;
}

void ScummEngine_v2::writeVar(uint var, int value) {
	int32 &slot = checkedGlobal((int)var, true);
	debugChannel(DEBUG_VARS, "writeVar(%d) = %d", (int)var, value);
	// The cut-scene exit key is Escape whatever key the script names.
	if (VAR_CUTSCENEEXIT_KEY != 0xFF && var == VAR_CUTSCENEEXIT_KEY && (value == 4 || value == 13 || value == 64))
		value = 27;
	slot = value;

	// A script of this game sets the variable but forgets the script that acts on it.
	if (_gameId == GID_MANIAC && var == 175 && v2RunningScript(*this) == 89)
		runScript(164, false, false, nullptr);
}

// The argument tells whether the tested condition holds: if true, the script runs on into the next
// opcode; if false, it jumps.
void ScummEngine_v2::jumpUnless(bool skip) {
	// The offset is read in both cases, otherwise the script would go on inside it. It is signed
	// and counts from the byte after the word: 0xFFFA goes back 6 bytes.
	const int offset = (int16)ScummEngine::fetchScriptWord();
	if (!skip)
		_scriptPointer += offset;
}

byte ScummEngine_v2::objectCodeByte(int object, int offset, const char *where) {
	const byte *obcd = getOBCDFromObject(object);
	if (!obcd)
		error("%s: object %d has no code block", where, object);
	const byte *limit = searchLimit(obcd);
	// When the end of the searchable data is known, the byte must lie before it. With 12 bytes
	// left, offset 11 is accepted and 12 is refused. With no known limit this check is skipped.
	if (limit && (limit < obcd || limit - obcd <= offset))
		error("%s: the code block of object %d ends before its byte %d", where, object, offset);
	return obcd[offset];
}

void ScummEngine_v2::mapEngineVariables() {
	ScummEngine::mapEngineVariables();
	// Both names now stand for one variable number. The base mapping runs first, so the number
	// copied here is the one it leaves behind.
	VAR_VERB_ALLOWED = VAR_ENTRYPOINT_EXISTS;
}

// On false the three outputs are not set, so callers must test the result. o2_walkActorToObject
// then does nothing, o2_putActorAtObject uses a fixed place, and o2_loadRoomWithEgo stops with an
// error.
bool ScummEngine_v2::objectPlace(int object, int &x, int &y, int &dir) {
	// An object of the inventory has no place in the room.
	if (whereIsObject(object) == -1 || getObjectIndex(object) < 0)
		return false;
	getObjectXYPos(object, x, y, dir);
	return true;
}

// The argument is ignored: the inventory is redrawn directly, not by a script.
void ScummEngine_v2::runInventoryScript(int) {
	redrawV2Inventory();
}

// ---- variables and arithmetic ----

void ScummEngine_v2::o2_assignVarByte() {
	getResultPos();
	setResult(fetchScriptByte());
}

void ScummEngine_v2::o2_assignVarWordIndirect() {
	fetchIndirectResultVar();
	setResult(getVarOrDirectWord(PARAM_1));
}

void ScummEngine_v2::o2_add() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	// The sum is formed unsigned so that overflow wraps, where signed overflow would be undefined:
	// 0x7FFFFFFF plus 1 becomes the lowest negative number.
	setResult((int32)((uint32)readVar(_resultVarNumber) + (uint32)a));
}

void ScummEngine_v2::o2_subtract() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	setResult((int32)((uint32)readVar(_resultVarNumber) - (uint32)a));
}

// As o2_add, but the code byte names the variable that holds the target's number. The operand
// follows it in the code and is fetched second.
void ScummEngine_v2::o2_addIndirect() {
	fetchIndirectResultVar();
	const int a = getVarOrDirectWord(PARAM_1);
	setResult((int32)((uint32)readVar(_resultVarNumber) + (uint32)a));
}

void ScummEngine_v2::o2_subIndirect() {
	fetchIndirectResultVar();
	const int a = getVarOrDirectWord(PARAM_1);
	setResult((int32)((uint32)readVar(_resultVarNumber) - (uint32)a));
}

void ScummEngine_v2::o2_setBitVar() {
	// Bits are numbered across the variables, 16 to each. The base word is taken as unsigned, so a
	// base above 0x7FFF does not become negative. Bit 35 is bit 3 of variable 2: 35 >> 4 is 2 and
	// 35 & 15 is 3.
	const int n = (int)(uint16)fetchScriptWord() + getVarOrDirectByte(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	int32 &v = checkedGlobal(n >> 4, true);
	if (b)
		v |= 1 << (n & 15);
	else
		v &= ~(1 << (n & 15));
}

void ScummEngine_v2::o2_getBitVar() {
	// The result variable precedes the bit number in the code. The numbering is that of
	// o2_setBitVar, and the result is 0 or 1.
	getResultPos();
	const int n = (int)(uint16)fetchScriptWord() + getVarOrDirectByte(PARAM_1);
	setResult((checkedGlobal(n >> 4, false) >> (n & 15)) & 1);
}

// The operand is on the left of the comparison and the variable on the right: variable 5 with
// operand 7 holds, as 7 > 5, and the script runs on. Both are cut to 16 unsigned bits, so -1
// counts as 65535.
void ScummEngine_v2::o2_isGreater() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(PARAM_1);
	jumpUnless(b > a);
}

// Same operand order as o2_isGreater, but equal values also let the script run on.
void ScummEngine_v2::o2_isGreaterEqual() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(PARAM_1);
	jumpUnless(b >= a);
}

// Holds when the operand is below the variable: variable 5 with operand 3 runs on, while operand 5
// jumps.
void ScummEngine_v2::o2_isLess() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(PARAM_1);
	jumpUnless(b < a);
}

// Holds when the operand is at most the variable, compared as unsigned 16-bit values.
void ScummEngine_v2::o2_isLessEqual() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(PARAM_1);
	jumpUnless(b <= a);
}

// ---- object state ----

void ScummEngine_v2::testStateOf(int obj, int mask, bool set) {
	// The masked state is turned into true or false and compared with the wanted answer. State
	// 0x0A with mask 0x08 runs on when set is true and jumps when it is false.
	jumpUnless(((getState(obj) & mask) != 0) == set);
}

void ScummEngine_v2::changeStateOf(int obj, int mask, bool set) {
	// Other state bits are kept: clearing 0x08 in 0x0A leaves 0x02.
	putState(obj, set ? getState(obj) | mask : getState(obj) & ~mask);
	// Bit 0x08 is the picture: its area is drawn again.
	if (mask == 0x08) {
		markObjectRectAsDirty(obj);
		// Draws queued before the change are dropped along with it.
		clearDrawObjectQueue();
	}
}

void ScummEngine_v2::testObjectStateBits(int mask) {
	testStateOf(getVarOrDirectWord(PARAM_1), mask, true);
}

void ScummEngine_v2::testObjectStateBitsClear(int mask) {
	testStateOf(getVarOrDirectWord(PARAM_1), mask, false);
}

void ScummEngine_v2::setObjectStateBits(int mask) {
	changeStateOf(getVarOrDirectWord(PARAM_1), mask, true);
}

void ScummEngine_v2::clearObjectStateBits(int mask) {
	changeStateOf(getVarOrDirectWord(PARAM_1), mask, false);
}

// These opcodes carry an object operand but no bit number, so each method fixes one bit for the
// shared helpers above.
void ScummEngine_v2::o2_ifState08() { testObjectStateBits(0x08); }
void ScummEngine_v2::o2_ifNotState08() { testObjectStateBitsClear(0x08); }
void ScummEngine_v2::o2_ifState04() { testObjectStateBits(0x04); }
void ScummEngine_v2::o2_ifNotState04() { testObjectStateBitsClear(0x04); }
void ScummEngine_v2::o2_ifState02() { testObjectStateBits(0x02); }
void ScummEngine_v2::o2_ifNotState02() { testObjectStateBitsClear(0x02); }
void ScummEngine_v2::o2_ifState01() { testObjectStateBits(0x01); }
void ScummEngine_v2::o2_ifNotState01() { testObjectStateBitsClear(0x01); }
void ScummEngine_v2::o2_setState08() { setObjectStateBits(0x08); }
void ScummEngine_v2::o2_clearState08() { clearObjectStateBits(0x08); }
void ScummEngine_v2::o2_setState04() { setObjectStateBits(0x04); }
void ScummEngine_v2::o2_clearState04() { clearObjectStateBits(0x04); }
void ScummEngine_v2::o2_setState02() { setObjectStateBits(0x02); }
void ScummEngine_v2::o2_clearState02() { clearObjectStateBits(0x02); }
void ScummEngine_v2::o2_setState01() { setObjectStateBits(0x01); }
void ScummEngine_v2::o2_clearState01() { clearObjectStateBits(0x01); }

void ScummEngine_v2::o2_ifClassOfIs() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int classes = getVarOrDirectByte(PARAM_2);
	// An object without a code block fails the test. The jump still goes through jumpUnless, which
	// has to read the offset word.
	if (!getOBCDFromObject(obj)) {
		jumpUnless(false);
		return;
	}
	const byte cls = objectCodeByte(obj, 6, "o2_ifClassOfIs");
	// All the requested bits must be present: class byte 0x06 passes for 0x02 and fails for 0x0A.
	jumpUnless((cls & classes) == classes);
}

void ScummEngine_v2::o2_setObjPreposition() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int prep = fetchScriptByte();
	// Both operands have been read by now, so leaving early does not put the code pointer out of
	// step.
	if (_gamePlatform == Common::kPlatformNES || whereIsObject(obj) == -1)
		return;
	const byte old = objectCodeByte(obj, 12, "o2_setObjPreposition");
	// The preposition fills the top three bits of byte 12 and the lower five stay as they were:
	// 0x25 with preposition 3 becomes 0x65. A number above 7 loses its upper bits in the cast.
	getOBCDFromObject(obj)[12] = (byte)((old & 0x1F) | (prep << 5));
}

void ScummEngine_v2::o2_getObjPreposition() {
	getResultPos();
	const int obj = getVarOrDirectWord(PARAM_1);
	if (whereIsObject(obj) == -1) {
		// Stored prepositions read back as 0 to 7, so 0xFF is distinct from them all.
		setResult(0xFF);
		return;
	}
	setResult(objectCodeByte(obj, 12, "o2_getObjPreposition") >> 5);
}

void ScummEngine_v2::o2_drawObject() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int x = getVarOrDirectByte(PARAM_2);
	const int y = getVarOrDirectByte(PARAM_3);

	const int slot = getObjectIndex(obj);
	if (slot == -1)
		return;
	ObjectData &od = _objs[slot];
	// An x of 0xFF means the object stays where it is, and y is then ignored as well.
	if (x != 0xFF) {
		// The walk point moves by the same distance as the picture, so the difference is taken
		// before x is overwritten. With x 40 and walk point 48, operand 10 gives x 80 and walk
		// point 88.
		od.walkX += (int16)(x * 8 - od.x);
		od.x = (int16)(x * 8);
		od.walkY += (int16)(y * 8 - od.y);
		od.y = (int16)(y * 8);
	}
	queueObjectForDrawing(slot);

	// One picture per place: the others drawn over the same rectangle are taken off.
	for (int i = _numLocalObjects - 1; i >= 0; i--) {
		const ObjectData &other = _objs[i];
		if (other.number && other.x == od.x && other.y == od.y && other.width == od.width &&
		    other.height == od.height)
			putState(other.number, getState(other.number) & ~0x08);
	}
	// The loop above also matches the object itself and clears its bit, so the bit must be set
	// after the loop.
	putState(obj, getState(obj) | 0x08);
}

void ScummEngine_v2::o2_setOwnerOf() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int owner = getVarOrDirectByte(PARAM_2);
	setOwnerOf(obj, owner);
}

void ScummEngine_v2::o2_findObject() {
	getResultPos();
	// Positions in these scripts count in 8 pixels across and 2 pixels down.
	const int x = getVarOrDirectByte(PARAM_1) * 8;
	const int y = getVarOrDirectByte(PARAM_2) * 2;
	int obj = findObject(x, y);
	// On NES a miss in the room may still be a hit on one of the four inventory boxes. Boxes count
	// from 0 and inventory places from 1: box 2 with offset 4 asks for place 7.
	if (obj == 0 && _gamePlatform == Common::kPlatformNES && (_userState & 0x40) && _mouseOverBoxV2 >= 0 &&
	    _mouseOverBoxV2 < 4)
		obj = findInventory(VAR(VAR_EGO), _mouseOverBoxV2 + _inventoryOffset + 1);
	setResult(obj);
}

// ---- actors ----

void ScummEngine_v2::o2_putActor() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int x = getVarOrDirectByte(PARAM_2);
	const int y = getVarOrDirectByte(PARAM_3);
	Actor *a = derefActor(act, "o2_putActor");
	// Operands 20 and 60 put the actor at pixel 160, 120, in the room it is already in.
	a->putActor(x * 8, y * 2, a->_room);
}

void ScummEngine_v2::o2_walkActorTo() {
	int act = getVarOrDirectByte(PARAM_1);
	const int x = getVarOrDirectByte(PARAM_2);
	const int y = getVarOrDirectByte(PARAM_3);
	// A script of this release names the ego by a number of its own.
	if (_gameId == GID_ZAK && _version == 1 && act == 249 && v2RunningScript(*this) == 115)
		act = VAR(VAR_EGO);
	Actor *a = derefActor(act, "o2_walkActorTo");
	// A direction of -1 asks for no particular facing at the end of the walk, unlike the walk to
	// an object, which passes the object's own.
	a->startWalk(x * 8, y * 2, -1);
}

void ScummEngine_v2::o2_walkActorToObject() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int obj = getVarOrDirectWord(PARAM_2);
	Actor *a = derefActor(act, "o2_walkActorToObject");
	int x, y, dir;
	if (objectPlace(obj, x, y, dir))
		a->startWalk(x, y, dir);
}

void ScummEngine_v2::o2_putActorAtObject() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int obj = getVarOrDirectWord(PARAM_2);
	Actor *a = derefActor(act, "o2_putActorAtObject");
	int x, y, dir;
	if (!objectPlace(obj, x, y, dir)) {
		// An object without a place in the room puts the actor at this fixed position instead of
		// stopping the script.
		x = 240;
		y = 120;
	}
	a->putActor(x, y, a->_room);
}

void ScummEngine_v2::o2_getActorElevation() {
	getResultPos();
	const Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o2_getActorElevation");
	setResult(a->_elevation / 2);
}

void ScummEngine_v2::o2_setActorElevation() {
	const int act = getVarOrDirectByte(PARAM_1);
	// The operand is a signed byte in units of 2 pixels: 0xFE is -2 and gives an elevation of -4.
	// o2_getActorElevation halves the value again.
	const int e = (int8)getVarOrDirectByte(PARAM_2);
	Actor *a = derefActor(act, "o2_setActorElevation");
	if (a->_elevation != 2 * e) {
		a->_elevation = 2 * e;
		a->_needRedraw = true;
	}
}

void ScummEngine_v2::o2_animateActor() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int anim = getVarOrDirectByte(PARAM_2);
	derefActor(act, "o2_animateActor")->animateActor(anim);
}

void ScummEngine_v2::o2_getActorX() {
	getResultPos();
	// Pixels are turned back into the script's units, with the fraction dropped: 167 gives 20.
	setResult(getObjX(getVarOrDirectWord(PARAM_1)) / 8);
}

void ScummEngine_v2::o2_getActorY() {
	getResultPos();
	setResult(getObjY(getVarOrDirectWord(PARAM_1)) / 2);
}

void ScummEngine_v2::o2_actorFromPos() {
	getResultPos();
	const int x = getVarOrDirectByte(PARAM_1) * 8;
	const int y = getVarOrDirectByte(PARAM_2) * 2;
	setResult(getActorFromPos(x, y));
}

void ScummEngine_v2::o2_getActorWalkBox() {
	getResultPos();
	const Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o2_getActorWalkbox");
	setResult(a->_walkbox);
}

void ScummEngine_v2::o2_actorOps() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int arg = getVarOrDirectByte(PARAM_2);
	// The sub-operation replaces _opcode, so the operands must be fetched before it: their
	// variable bits are looked up in the opcode.
	_opcode = fetchScriptByte();

	// For actor 0 the talk colour is the default colour of the text slot. This must be settled
	// before the lookup, which is for real actors.
	if (act == 0 && _opcode == 5) {
		_string[0].color = (byte)arg;
		return;
	}
	Actor *a = derefActor(act, "actorOps");
	switch (_opcode) {
	case 1:
		a->_sound[0] = (uint16)arg;
		break;
	case 2: {
		// Version 1 code has no index byte and the actor's number serves instead; fetching one
		// there would swallow the start of the next opcode.
		const int idx = _version == 1 ? act : fetchScriptByte();
		a->_palette[idx & 0xFF] = (byte)arg;
		a->_needRedraw = true;
		break;
	}
	case 3:
		loadPtrToResource(rtActorName, a->_number, nullptr);
		break;
	case 4:
		a->setActorCostume(arg);
		break;
	case 5:
		// In the demo of this version 2 game, talk colour 1 is replaced by 15; other colours pass
		// unchanged.
		a->_talkColor = (byte)((_gameId == GID_MANIAC && _version == 2 && _demoModeOn && arg == 1) ? 15 : arg);
		break;
	default:
		error("o2_actorOps: opcode %d not yet supported", _opcode);
	}
}

void ScummEngine_v2::o2_waitForActor() {
	const Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o2_waitForActor");
	if (a->_moving) {
		// The opcode and its one operand byte are stepped over backwards, so the whole test runs
		// again on the script's next turn.
		_scriptPointer -= 2;
		o5_breakHere();
	}
}

void ScummEngine_v2::o2_loadRoomWithEgo() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int room = getVarOrDirectByte(PARAM_2);

	Actor *a = derefActor(VAR(VAR_EGO), "o2_loadRoomWithEgo");
	a->putActor(0, 0, room);
	_egoPositioned = false;

	// The walk target belongs to this opcode and is read before the scene changes.
	const int x = fetchScriptByte();
	const int y = fetchScriptByte();

	startScene(a->_room, a, obj);

	int x2, y2, dir;
	// The object is looked up after startScene, because the object table must be that of the new
	// room by then.
	if (!objectPlace(obj, x2, y2, dir))
		error("o2_loadRoomWithEgo: Object %d is not in room %d", obj, _currentRoom);
	a->putActor(x2, y2, _currentRoom);
	// The object's direction is the one for walking up to it, so an actor coming out of it faces
	// the other way.
	a->setDirection(dir + 180);

	// Current and target position are set together, so the camera starts at the actor and does not
	// pan there from the old room's position.
	camera._cur.x = camera._target.x = a->_pos.x;
	setCameraAt(a->_pos.x, a->_pos.y);
	setCameraFollows(a);
	_fullRedraw = true;

	clearSentenceVars();

	// Bit 7 in either byte means no walk, and the actor stays at the object.
	if (!(x & 0x80) && !(y & 0x80))
		a->startWalk(x * 8, y * 2, -1);
	runScript(5, false, false, nullptr);
}

// ---- scripts and timing ----

void ScummEngine_v2::o2_startScript() {
	runScript(getVarOrDirectByte(PARAM_1), false, false, nullptr);
}

void ScummEngine_v2::o2_stopScript() {
	int script = getVarOrDirectByte(PARAM_1);

	// A room of this game stops a script while another still needs it.
	if (_gameId == GID_ZAK && _roomResource == 7 && v2RunningScript(*this) == 10001 && script == 24 &&
	    isScriptRunning(15))
		return;

	// Script 0 stands for the running script itself.
	if (script == 0 && _runningScriptSlot != 0xFF)
		script = vm.slot[_runningScriptSlot].number;

	// A script that stops itself ends through stopObjectCode; others are stopped by number. The
	// running script in slot 0 also takes the second way.
	if (_runningScriptSlot != 0 && _runningScriptSlot != 0xFF && vm.slot[_runningScriptSlot].number == script)
		stopObjectCode();
	else
		stopScript(script);
}

void ScummEngine_v2::o2_chainScript() {
	const int script = getVarOrDirectByte(PARAM_1);
	const int cur = _runningScriptSlot;
	if (cur == 0xFF)
		error("o2_chainScript: no script is running");
	// The slot is released and no script counts as running before the next one starts, so control
	// does not come back to the old script. The script number must be read first, while its code
	// is still current.
	vm.slot[cur].number = 0;
	vm.slot[cur].status = kScriptDead;
	_runningScriptSlot = 0xFF;
	runScript(script, false, false, nullptr);
}

void ScummEngine_v2::o2_delay() {
	// Three bytes, lowest first, fetched in separate statements so that their order is fixed.
	int delay = fetchScriptByte();
	delay |= fetchScriptByte() << 8;
	delay |= fetchScriptByte() << 16;
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	// The code stores the delay as its complement: bytes C3 FF FF make 0xFFFFC3, and 0xFFFFFF
	// minus that is a delay of 60.
	s.delay = 0xFFFFFF - delay;
	s.status = kScriptPaused;
	o5_breakHere();
}

void ScummEngine_v2::o2_waitForMessage() {
	if (VAR(VAR_HAVE_MSG)) {
		// The opcode has no operands, so one byte back is enough to repeat it.
		_scriptPointer--;
		o5_breakHere();
	}
}

void ScummEngine_v2::o2_restart() {
	restart();
}

void ScummEngine_v2::o2_dummy() {
	// Opcode 0xEE passes silently, while the others that lead here leave a warning. None of them
	// reads operands.
	if (_opcode != 0xEE)
		warning("o2_dummy invoked (opcode %d)", _opcode);
}

// ---- resources, rooms, lights, camera ----

void ScummEngine_v2::o2_resourceRoutines() {
	const int resid = getVarOrDirectByte(PARAM_1);
	const int op = fetchScriptByte();

	int type;
	// The high half of the byte is the type and the low half the action: 0x21 loads a costume,
	// 0x33 locks a room, 0x62 unlocks a sound. Types not listed are ignored.
	switch (op >> 4) {
	case 2:
		type = rtCostume;
		break;
	case 3:
		type = rtRoom;
		break;
	case 5:
		type = rtScript;
		break;
	case 6:
		type = rtSound;
		break;
	default:
		return;
	}
	if ((op & 15) == 0)
		return;
	// This game's script asks for a sound that its release lacks.
	if (_gameId == GID_MANIAC && _version == 2 && v2RunningScript(*this) == 9 && type == rtSound && resid == 1)
		return;
	// Checked ahead of all three actions, so an unknown number gives a warning and the script
	// carries on.
	if (resid < 0 || resid >= res.num[type]) {
		warning("o2_resourceRoutines %d: %s %d is not in the game", op, nameOfResType(type), resid);
		return;
	}

	// Action 1 is odd as well, so loading must be tested before the odd-means-lock rule.
	if ((op & 15) == 1)
		ensureResourceLoaded(type, resid);
	else if (op & 1)
		res.lock(type, resid);
	else
		res.unlock(type, resid);
}

void ScummEngine_v2::o2_roomOps() {
	int a = getVarOrDirectByte(PARAM_1);
	int b = getVarOrDirectByte(PARAM_2);
	// Replaces _opcode, so both operands have to be read above this line.
	_opcode = fetchScriptByte();

	switch (_opcode & 0x1F) {
	case 1: {
		const int half = _screenWidth / 2;
		a *= 8;
		b *= 8;
		// Limits are kept half a screen from the room's edges, after conversion from 8-pixel
		// units. With a screen of 320 and a room of 480, operands 0 and 60 become 160 and 320.
		a = MIN(MAX(a, half), _roomWidth - half);
		b = MIN(MAX(b, half), _roomWidth - half);
		VAR(VAR_CAMERA_MIN_X) = a;
		VAR(VAR_CAMERA_MAX_X) = b;
		break;
	}
	case 2:
		// Version 1 sets a fixed first colour and two chosen ones together. Version 2 remaps a
		// single one, with b as the index and a as the new colour.
		if (_version == 1) {
			_roomColorMap[0] = 255;
			_roomColorMap[1] = (byte)a;
			_roomColorMap[2] = (byte)b;
		} else {
			if (b < 0 || b > 255) {
				warning("o2_roomOps: room colour %d is no colour", b);
				break;
			}
			_roomColorMap[b] = (byte)a;
		}
		_fullRedraw = true;
		break;
	default:
		break;
	}
}

void ScummEngine_v2::o2_lights() {
	int a = getVarOrDirectByte(PARAM_1);
	const int b = fetchScriptByte();
	const int c = fetchScriptByte();

	// The third byte selects the meaning: 0 sets the light mode, 1 the flashlight's size in
	// strips. Only the flashlight uses b, but it is always read to keep the code pointer in step.
	if (c == 0) {
		if (_gameId == GID_MANIAC && _version == 1 && _gamePlatform != Common::kPlatformNES)
			a = a == 2 ? 11 : a == 1 ? 4 : 0;
		VAR(VAR_CURRENT_LIGHTS) = a;
	} else if (c == 1) {
		_flashlight.stripsX = (uint16)a;
		_flashlight.stripsY = (uint16)b;
	}
	_fullRedraw = true;
}

void ScummEngine_v2::o2_setBoxFlags() {
	const int box = getVarOrDirectByte(PARAM_1);
	const int flags = fetchScriptByte();
	setBoxFlags(box, flags);
}

void ScummEngine_v2::o2_setCameraAt() {
	// The operand counts 8-pixel strips. The camera jumps there at once, whereas o2_panCameraTo
	// sets a goal to move towards.
	setCameraPositionDirect(getVarOrDirectByte(PARAM_1) * 8);
}

void ScummEngine_v2::o2_panCameraTo() {
	panCameraTo(getVarOrDirectByte(PARAM_1) * 8, 0);
}

void ScummEngine_v2::o2_switchCostumeSet() {
	if (_gamePlatform == Common::kPlatformNES)
		loadNESCostumeSet(fetchScriptByte());
	else if (_gamePlatform == Common::kPlatformC64)
		fetchScriptByte();
	else
		o2_dummy();
}

// ---- print text ----

void ScummEngine_v2::decodeParseString() {
	byte buffer[512];
	int len = 0;
	bool full = false;
	byte c;
	while ((c = fetchScriptByte()) != 0) {
		// One character, or a control code with its argument, stored whole or not at all.
		byte unit[5];
		int n = 0;
		// Bit 7 of a character stands for a space after it, so 0xC1 becomes the letter A and a
		// space.
		const bool space = (c & 0x80) != 0;
		c &= 0x7F;
		if (c < 8) {
			// Values below 8 are control codes and are rewritten as 0xFF plus the code. Codes 4 to
			// 7 have a one-byte argument in the script, widened to two bytes with a zero high
			// byte. With a space after it that makes five bytes, the size of unit.
			unit[n++] = 0xFF;
			unit[n++] = c;
			if (c >= 4) {
				unit[n++] = fetchScriptByte();
				unit[n++] = 0;
			}
		} else {
			unit[n++] = c;
		}
		if (space)
			unit[n++] = ' ';
		// A text longer than the buffer is cut; the code pointer passes all of it.
		if (full || len + n > (int)sizeof(buffer) - 1) {
			full = true;
			continue;
		}
		memcpy(buffer + len, unit, n);
		len += n;
	}
	buffer[len] = 0;

	StringTab &st = _string[0];
	// The layout of slot 0 is reset for every text, so nothing carries over from the last one. The
	// colour is kept, except in the cases below.
	st.xpos = 0;
	st.ypos = 0;
	st.right = _gamePlatform == Common::kPlatformNES ? 256 : 320;
	st.center = false;
	st.overhead = false;
	// Lines printed for 0xFF, not for an actor, get a fixed colour in this game on C64 or in demo
	// mode; elsewhere the colour set earlier stays.
	if (_gameId == GID_MANIAC && _actorToPrintStrFor == 0xFF) {
		if (_gamePlatform == Common::kPlatformC64)
			st.color = 14;
		else if (_demoModeOn)
			st.color = _version == 2 ? 15 : 1;
	}
	actorTalk(buffer);
}

} // End of namespace Scumm
