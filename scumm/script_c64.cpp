// The Commodore 64 edition of Maniac Mansion: its opcode table, one-byte operands, the
// active-object operand and its own handlers.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_v2.h"

namespace Scumm {

namespace {

// Runs the bytecode of the Commodore 64 scripts. An opcode byte indexes a constant table of member
// pointers, taken from this class or from its v2 and v5 bases, and the chosen handler pulls its
// operands from the code stream in the order they were stored. Operands are a byte wide here, so
// the fetch routines narrow what would elsewhere be a word, and some opcodes take the active
// object in place of an operand. Handlers share the script pointer and the current opcode, whose
// upper bits pick the operand form. A handler must consume exactly its own operands, or the next
// fetch takes an operand for an opcode.
typedef ScummEngine_c64 C64Engine;
typedef ScummEngine_v2 C64Base2;
typedef ScummEngine_v5 C64Base5;

// The three macros differ in the class that qualifies the member. A pointer to a base member
// converts implicitly to a pointer to a member of the derived class, so inherited and own handlers
// fit in one table. The stringized name becomes the description.
#define OC(name) {&C64Engine::name, #name}
#define O2(name) {&C64Base2::name, #name}
#define O5(name) {&C64Base5::name, #name}

// Entries are positional: the opcode is the index, so inserting or dropping one shifts all that
// follow. Bit 0x80 often selects the opposite action, as with 0x33 lockScript and 0xB3
// unlockScript, or 0x28 equalZero and 0xA8 notEqualZero. In other pairs, such as 0x44 and 0xC4 for
// isLess, the handler is the same and reads the difference from the opcode.
const ScummEngine_c64::OpcodeEntryC64 kOpcodesC64[256] = {
	/* 00 */ O5(o5_stopObjectCode), O2(o2_putActor), O5(o5_startMusic), OC(o_doSentence),
	/* 04 */ OC(o_isGreaterEqual), OC(o_stopCurrentScript), O5(o5_getDist), O5(o5_getActorRoom),
	/* 08 */ OC(o_isNotEqual), OC(o_stopCurrentScript), OC(o_stopCurrentScript), OC(o_setActorBitVar),
	/* 0C */ OC(o_loadSound), OC(o_printEgo_c64), OC(o_putActorAtObject), O2(o2_clearState02),
	/* 10 */ O5(o5_breakHere), OC(o_animateActor), O2(o2_panCameraTo), OC(o_lockActor),
	/* 14 */ OC(o_print_c64), O2(o2_actorFromPos), O5(o5_getRandomNr), OC(o_clearState08),
	/* 18 */ OC(o_jumpRelative), OC(o_stopCurrentScript), O5(o5_move), OC(o_getActorBitVar),
	/* 1C */ O5(o5_startSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifState04),
	/* 20 */ O5(o5_stopMusic), O2(o2_putActor), O5(o5_saveLoadGame), OC(o_stopCurrentScript),
	/* 24 */ OC(o_unknown2), O5(o5_loadRoom), OC(o_getClosestObjActor), O2(o2_getActorY),
	/* 28 */ OC(o_equalZero), O2(o2_setOwnerOf), O2(o2_delay), OC(o_setActorBitVar),
	/* 2C */ OC(o_stopCurrentScript), O5(o5_putActorInRoom), OC(o_print_c64), O2(o2_ifState08),
	/* 30 */ OC(o_loadActor), O2(o2_getBitVar), O2(o2_setCameraAt), OC(o_lockScript),
	/* 34 */ O5(o5_getDist), OC(o_stopCurrentScript), O2(o2_walkActorToObject), O2(o2_clearState04),
	/* 38 */ OC(o_isLessEqual), OC(o_stopCurrentScript), O2(o2_subtract), OC(o_stopCurrentScript),
	/* 3C */ O5(o5_stopSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifState02),
	/* 40 */ O2(o2_cutscene), O2(o2_putActor), O2(o2_startScript), OC(o_doSentence),
	/* 44 */ OC(o_isLess), OC(o_stopCurrentScript), O5(o5_increment), O2(o2_getActorX),
	/* 48 */ OC(o_isEqual), OC(o_stopCurrentScript), OC(o_loadRoom), OC(o_setActorBitVar),
	/* 4C */ OC(o_loadScript), OC(o_lockRoom), OC(o_putActorAtObject), O2(o2_clearState02),
	/* 50 */ OC(o_nop), OC(o_animateActor), O5(o5_actorFollowCamera), OC(o_lockSound),
	/* 54 */ O5(o5_setObjectName), O2(o2_actorFromPos), OC(o_getActorMoving), OC(o_clearState08),
	/* 58 */ OC(o_beginOverride), OC(o_stopCurrentScript), O2(o2_add), OC(o_getActorBitVar),
	/* 5C */ O5(o5_startSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifState04),
	/* 60 */ OC(o_cursorCommand), O2(o2_putActor), O2(o2_stopScript), OC(o_stopCurrentScript),
	/* 64 */ OC(o_unknown3), OC(o_stopCurrentScript), OC(o_getClosestObjActor), O5(o5_getActorFacing),
	/* 68 */ O5(o5_isScriptRunning), O2(o2_setOwnerOf), OC(o_stopCurrentScript), OC(o_setActorBitVar),
	/* 6C */ OC(o_stopCurrentScript), O5(o5_putActorInRoom), O2(o2_dummy), O2(o2_ifState08),
	/* 70 */ OC(o_lights), O2(o2_getBitVar), OC(o_nop), O5(o5_getObjectOwner),
	/* 74 */ O5(o5_getDist), OC(o_printEgo_c64), O2(o2_walkActorToObject), O2(o2_clearState04),
	/* 78 */ OC(o_isGreater), OC(o_stopCurrentScript), OC(o_stopCurrentScript), OC(o_stopCurrentScript),
	/* 7C */ O5(o5_isSoundRunning), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifNotState02),
	/* 80 */ OC(o_stopCurrentScript), O2(o2_putActor), OC(o_stopCurrentScript), OC(o_doSentence),
	/* 84 */ OC(o_isGreaterEqual), OC(o_stopCurrentScript), OC(o_badOpcode), O5(o5_getActorRoom),
	/* 88 */ OC(o_isNotEqual), OC(o_stopCurrentScript), OC(o_stopCurrentScript), OC(o_setActorBitVar),
	/* 8C */ OC(o_loadSound), OC(o_stopCurrentScript), OC(o_putActorAtObject), O2(o2_setState02),
	/* 90 */ O2(o2_pickupObject), OC(o_animateActor), O2(o2_panCameraTo), OC(o_unlockActor),
	/* 94 */ O5(o5_print), O2(o2_actorFromPos), OC(o_stopCurrentScript), OC(o_setState08),
	/* 98 */ O2(o2_restart), OC(o_stopCurrentScript), O5(o5_move), OC(o_getActorBitVar),
	/* 9C */ O5(o5_startSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifNotState04),
	/* A0 */ O5(o5_stopObjectCode), O2(o2_putActor), O5(o5_saveLoadGame), OC(o_stopCurrentScript),
	/* A4 */ OC(o_unknown2), O5(o5_loadRoom), OC(o_stopCurrentScript), O2(o2_getActorY),
	/* A8 */ OC(o_notEqualZero), O2(o2_setOwnerOf), OC(o_stopCurrentScript), OC(o_setActorBitVar),
	/* AC */ OC(o_stopCurrentScript), O5(o5_putActorInRoom), OC(o_print_c64), O2(o2_ifNotState08),
	/* B0 */ OC(o_loadActor), O2(o2_getBitVar), O2(o2_setCameraAt), OC(o_unlockScript),
	/* B4 */ O5(o5_getDist), OC(o_stopCurrentScript), O2(o2_walkActorToObject), O2(o2_setState04),
	/* B8 */ OC(o_isLessEqual), OC(o_stopCurrentScript), O2(o2_subtract), OC(o_stopCurrentScript),
	/* BC */ O5(o5_stopSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifNotState02),
	/* C0 */ O2(o2_endCutscene), O2(o2_putActor), O2(o2_startScript), OC(o_doSentence),
	/* C4 */ OC(o_isLess), OC(o_stopCurrentScript), O5(o5_decrement), O2(o2_getActorX),
	/* C8 */ OC(o_isEqual), OC(o_stopCurrentScript), OC(o_loadRoom), OC(o_setActorBitVar),
	/* CC */ OC(o_loadScript), OC(o_unlockRoom), OC(o_putActorAtObject), O2(o2_setState02),
	/* D0 */ OC(o_nop), OC(o_animateActor), O5(o5_actorFollowCamera), OC(o_unlockSound),
	/* D4 */ O5(o5_setObjectName), O2(o2_actorFromPos), OC(o_getActorMoving), OC(o_setState08),
	/* D8 */ OC(o_stopCurrentScript), OC(o_stopCurrentScript), O2(o2_add), OC(o_getActorBitVar),
	/* DC */ O5(o5_startSound), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifNotState04),
	/* E0 */ OC(o_cursorCommand), O2(o2_putActor), O2(o2_stopScript), OC(o_stopCurrentScript),
	/* E4 */ OC(o_unknown3), OC(o_loadRoomWithEgo), OC(o_stopCurrentScript), O5(o5_getActorFacing),
	/* E8 */ O5(o5_isScriptRunning), O2(o2_setOwnerOf), OC(o_stopCurrentScript), OC(o_setActorBitVar),
	/* C64Engine */ OC(o_stopCurrentScript), O5(o5_putActorInRoom), O2(o2_dummy), O2(o2_ifNotState08),
	/* F0 */ OC(o_lights), O2(o2_getBitVar), OC(o_nop), O5(o5_getObjectOwner),
	/* F4 */ O5(o5_getDist), OC(o_stopCurrentScript), O2(o2_walkActorToObject), O2(o2_setState04),
	/* F8 */ OC(o_isGreater), OC(o_stopCurrentScript), OC(o_stopCurrentScript), OC(o_stopCurrentScript),
	/* FC */ O5(o5_isSoundRunning), O2(o2_setBitVar), O2(o2_walkActorTo), O2(o2_ifState02),
};

#undef OC
#undef O2
#undef O5

} // End of anonymous namespace

// Nothing to fill in at run time: the table is constant and executeOpcode reads it directly.
void ScummEngine_c64::setupOpcodes() {
}

// A byte cannot index past the 256 entries, so no range check is needed.
void ScummEngine_c64::executeOpcode(byte i) {
	(this->*(kOpcodesC64[i].proc))();
}

const char *ScummEngine_c64::getOpcodeDesc(byte i) {
	return kOpcodesC64[i].desc;
}

// ---- operands ----

uint ScummEngine_c64::fetchScriptWord() {
	// Advances the script pointer by one byte, not two, and yields 0 to 255. Code that needs a
	// real two-byte value has to name the ScummEngine version explicitly, as o_beginOverride does.
	return fetchScriptByte();
}

int ScummEngine_c64::getVarOrDirectWord(byte mask) {
	// The direct form of the operand is one byte as well, so both widths share the byte version.
	return getVarOrDirectByte(mask);
}

// With bit 0x40 set in the opcode, the object is the active one and no byte is consumed. For
// example, 0x17 (clearState08) reads an object number from the code, while 0x57, the same handler,
// uses _activeObject. Call it once per instruction, since the first form moves the script pointer.
int ScummEngine_c64::fetchObjectOperand() {
	if (_opcode & 0x40)
		return _activeObject;
	return fetchScriptByte();
}

// ---- object state ----

void ScummEngine_c64::testObjectStateBits(int mask) {
	testStateOf(fetchObjectOperand(), mask, true);
}

void ScummEngine_c64::testObjectStateBitsClear(int mask) {
	testStateOf(fetchObjectOperand(), mask, false);
}

void ScummEngine_c64::setObjectStateBits(int mask) {
	changeStateOf(fetchObjectOperand(), mask, true);
}

void ScummEngine_c64::clearObjectStateBits(int mask) {
	changeStateOf(fetchObjectOperand(), mask, false);
}

void ScummEngine_c64::o_setState08() {
	setObjectStateBits(0x08);
}

void ScummEngine_c64::o_clearState08() {
	clearObjectStateBits(0x08);
}

// ---- comparisons and jumps ----

void ScummEngine_c64::o_isEqual() {
	// The variable number is stored before the value to compare with, so the two fetches must stay
	// in this order. The casts make the comparison signed 16-bit: a variable holding 0xFFFF counts
	// as -1.
	const int16 a = (int16)readVar(fetchScriptByte());
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b == a);
}

void ScummEngine_c64::o_isNotEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b != a);
}

// As in the other ordered comparisons, the operand stands on the left and the variable on the
// right. With the variable at 5 and the operand at 3 the test is 3 > 5, which fails, so the jump
// is taken.
void ScummEngine_c64::o_isGreater() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b > a);
}

void ScummEngine_c64::o_isGreaterEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b >= a);
}

void ScummEngine_c64::o_isLess() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b < a);
}

void ScummEngine_c64::o_isLessEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectByte(PARAM_1);
	jumpUnless(b <= a);
}

void ScummEngine_c64::o_equalZero() {
	jumpUnless(getVar() == 0);
}

void ScummEngine_c64::o_notEqualZero() {
	jumpUnless(getVar() != 0);
}

// A condition that never holds turns the conditional jump into an unconditional one, with the same
// operand format.
void ScummEngine_c64::o_jumpRelative() {
	jumpUnless(false);
}

// ---- scripts ----

void ScummEngine_c64::o_stopCurrentScript() {
	// Slot 0 is stopped by the script number it holds; code running in any other slot goes through
	// stopObjectCode.
	if (_runningScriptSlot != 0)
		stopObjectCode();
	else
		stopScript(vm.slot[0].number);
}

void ScummEngine_c64::o_beginOverride() {
	const int idx = vm.cutSceneStackPointer;
	assert(0 <= idx && idx < 5);
	// Kept as an offset from the start of the code, not as a pointer. It is taken before the
	// fetches below, so it marks the jump instruction itself: if that starts at offset 40, 40 is
	// recorded and normal execution goes on at 43, past the opcode and its two-byte target.
	vm.cutScenePtr[idx] = (uint32)(_scriptPointer - _scriptOrgPointer);
	vm.cutSceneScript[idx] = _runningScriptSlot;
	// The jump that the override takes when the player skips.
	fetchScriptByte();
	// The qualified call bypasses this class's one-byte version, because the jump target occupies
	// two bytes. With the override the script would resume in the middle of the target.
	ScummEngine::fetchScriptWord();
	VAR(VAR_OVERRIDE) = 0;
}

// ---- resources ----

namespace {

// Whether the script's resource number names one of the game's resources.
bool c64HasResource(ScummEngine &e, int type, int number, const char *handler) {
	// Valid numbers run from 0 to num - 1. Callers fetch the operand before asking, so a rejected
	// number leaves the script pointer at the next instruction and the script carries on after the
	// warning.
	if (number >= 0 && number < e.res.num[type])
		return true;
	warning("%s: %s %d is not in the game", handler, nameOfResType(type), number);
	return false;
}

} // End of anonymous namespace

void ScummEngine_c64::o_loadSound() {
	const int n = fetchScriptByte();
	if (c64HasResource(*this, rtSound, n, "o_loadSound"))
		ensureResourceLoaded(rtSound, n);
}

void ScummEngine_c64::o_loadScript() {
	const int n = getVarOrDirectByte(PARAM_1);
	if (c64HasResource(*this, rtScript, n, "o_loadScript"))
		ensureResourceLoaded(rtScript, n);
}

void ScummEngine_c64::o_loadRoom() {
	const int n = getVarOrDirectByte(PARAM_1);
	if (c64HasResource(*this, rtRoom, n, "o_loadRoom"))
		ensureResourceLoaded(rtRoom, n);
}

// Generates a whole handler. The number is fetched and logged first, then checked, so that
// res.lock and res.unlock are reached only with a number inside the table for that type. The
// handler's name is stringized for both messages.
#define SCUMM_C64_LOCK(handler, type, lockIt)           \
	void ScummEngine_c64::handler() {                   \
		const int n = fetchScriptByte();                \
		debug(0, #handler " (%d)", n);                  \
		if (!c64HasResource(*this, type, n, #handler))          \
			return;                                     \
		if (lockIt)                                     \
			res.lock(type, n);                          \
		else                                            \
			res.unlock(type, n);                        \
	}

SCUMM_C64_LOCK(o_lockSound, rtSound, true)
SCUMM_C64_LOCK(o_unlockSound, rtSound, false)
SCUMM_C64_LOCK(o_lockScript, rtScript, true)
SCUMM_C64_LOCK(o_unlockScript, rtScript, false)
SCUMM_C64_LOCK(o_lockRoom, rtRoom, true)
SCUMM_C64_LOCK(o_unlockRoom, rtRoom, false)

#undef SCUMM_C64_LOCK

void ScummEngine_c64::o_loadActor() {
	// The fetch inside the debug call is what moves the script pointer past the operand. Dropping
	// the line as mere logging would make the operand run as an opcode; the same holds for the two
	// handlers below.
	debug(0, "o_loadActor (%d)", getVarOrDirectByte(PARAM_1));
}

void ScummEngine_c64::o_lockActor() {
	debug(0, "o_lockActor (%d)", fetchScriptByte());
}

void ScummEngine_c64::o_unlockActor() {
	debug(0, "o_unlockActor (%d)", fetchScriptByte());
}

// ---- actors ----

void ScummEngine_c64::o_animateActor() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int anim = getVarOrDirectByte(PARAM_2);
	// This third byte is just logged, but it has to be read to reach the next instruction.
	const int unk = fetchScriptByte();
	debug(0, "o_animateActor: unk %d", unk);
	derefActor(act, "o_animateActor")->animateActor(anim);
}

void ScummEngine_c64::o_getActorMoving() {
	// The result variable is stored ahead of the other operands, so it must be fetched first.
	getResultPos();
	const Actor *a = derefActor(getVarOrDirectByte(PARAM_1), "o_getActorMoving");
	// The answer is 1 or 2, never 0, so a script has to compare with a value rather than test for
	// zero.
	setResult(a->_moving ? 1 : 2);
}

void ScummEngine_c64::o_putActorAtObject() {
	const int act = getVarOrDirectByte(PARAM_1);
	const int obj = fetchScriptByte();
	Actor *a = derefActor(act, "o_putActorAtObject");
	// Fallback position for an object that whereIsObject does not find. Otherwise both coordinates
	// are replaced by the object's own; dir is required by the call but not used.
	int x = 30, y = 60, dir;
	if (whereIsObject(obj) != -1)
		getObjectXYPos(obj, x, y, dir);
	// The actor stays in its present room; just the position changes.
	a->putActor(x, y, a->_room);
}

void ScummEngine_c64::o_getClosestObjActor() {
	getResultPos();
	const int act = getVarOrDirectByte(PARAM_1);
	// Bit 0x40 widens the search: opcode 0x26 covers numbers 1 to 7, opcode 0x66 covers 1 to 25.
	const int last = (_opcode & 0x40) ? 25 : 7;
	// Starting at 255 means that a candidate at distance 255 or more is never chosen, and that 255
	// is also the result when nothing qualifies.
	int closest = 255, best = 255;
	for (int i = last; i >= 1; i--) {
		const int d = getObjActToObjActDist(act, i);
		// The strict comparison with a downward count lets the higher number win a tie: if 7 and 2
		// are both at distance 3, the result is 7.
		if (d < closest) {
			closest = d;
			best = i;
		}
	}
	setResult(best);
}

void ScummEngine_c64::o_loadRoomWithEgo() {
	const int obj = fetchScriptByte();
	const int room = fetchScriptByte();

	Actor *a = derefActor(VAR(VAR_EGO), "o_loadRoomWithEgo");
	// Moves the actor to the new room first, since a->_room is what startScene is given below. The
	// 0, 0 position is a placeholder until the object's position has been looked up.
	a->putActor(0, 0, room);
	_egoPositioned = false;

	startScene(a->_room, a, obj);

	int x, y, dir;
	// Looked up after startScene, when the new room is the current one, and then used to place the
	// actor at the object.
	getObjectXYPos(obj, x, y, dir);
	a->putActor(x, y, _currentRoom);
	// Turns the actor opposite to the direction reported for the object: 90 becomes 270.
	a->setDirection(dir + 180);

	// Current and target positions are both set to the actor's x, so the camera starts there
	// instead of travelling from where it stood in the previous room.
	camera._cur.x = camera._target.x = a->_pos.x;
	setCameraAt(a->_pos.x, a->_pos.y);
	setCameraFollows(a);
	_fullRedraw = true;

	clearSentenceVars();

	if (x >= 0 && y >= 0)
		a->startWalk(x, y, -1);
}

// ---- text ----

void ScummEngine_c64::o_print_c64() {
	_actorToPrintStrFor = fetchScriptByte();
	decodeParseString();
}

void ScummEngine_c64::o_printEgo_c64() {
	_actorToPrintStrFor = (byte)VAR(VAR_EGO);
	decodeParseString();
}

// Expands packed text up to the zero byte and hands it to actorTalk. _actorToPrintStrFor must be
// set beforehand, as both print handlers do, because the colour choice depends on it.
void ScummEngine_c64::decodeParseString() {
	byte buffer[512];
	int len = 0;
	byte c;
	while ((c = fetchScriptByte()) != 0) {
		// Bit 7 marks a character followed by a space, and the low seven bits are the character.
		// Thus 0xC1 yields 'A' and then a blank, saving a byte per word.
		const bool space = (c & 0x80) != 0;
		c &= 0x7F;
		if (c == '/')
			c = 13;
		// A text longer than the buffer is cut; the code pointer passes all of it.
		if (len < (int)sizeof(buffer) - 1)
			buffer[len++] = c;
		// Needs its own length check, since the character just stored may have taken the last
		// place. Both checks hold back one byte, so len is at most 511 and the terminator below
		// fits.
		if (space && len < (int)sizeof(buffer) - 1)
			buffer[len++] = ' ';
	}
	buffer[len] = 0;

	StringTab &st = _string[0];
	st.xpos = 0;
	st.ypos = 0;
	st.right = 320;
	st.center = false;
	st.overhead = false;
	// For any other speaker the colour already in the string slot is kept.
	if (_actorToPrintStrFor == 0xFF)
		st.color = 14;
	actorTalk(buffer);
}

// ---- interface ----

void ScummEngine_c64::o_cursorCommand() {
	// The raw mode is stored and also translated to a state value for applyUserState. Modes other
	// than 0, 1 and 3 give state 0.
	_currentMode = fetchScriptByte();
	byte state;
	switch (_currentMode) {
	case 0:
		state = 0x0F;
		break;
	case 1:
		state = 0x1F;
		break;
	case 3:
		state = 0xF7;
		break;
	default:
		state = 0;
		break;
	}
	applyUserState(state);
	debug(0, "o_cursorCommand(%d)", _currentMode);
}

void ScummEngine_c64::o_lights() {
	const int a = getVarOrDirectByte(PARAM_1);
	// Operand 2 gives 11, 1 gives 4 and anything else 0. The full redraw makes the change show in
	// parts of the screen already drawn.
	VAR(VAR_CURRENT_LIGHTS) = a == 2 ? 11 : a == 1 ? 4 : 0;
	_fullRedraw = true;
}

// ---- stubs: what these do is not known; their operands are consumed ----

void ScummEngine_c64::o_setActorBitVar() {
	// Separate statements fix the order of the fetches. Written as arguments of one call, they
	// could be evaluated in any order and the values would be swapped.
	const int a = getVarOrDirectByte(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	const int c = getVarOrDirectByte(PARAM_3);
	warning("STUB: o_setActorBitVar(%d, %d, %d)", a, b, c);
}

void ScummEngine_c64::o_getActorBitVar() {
	getResultPos();
	const int a = getVarOrDirectByte(PARAM_1);
	const int b = getVarOrDirectByte(PARAM_2);
	// Gives the result variable a defined value, so that a script reading it does not see what an
	// earlier instruction left there.
	setResult(0);
	warning("STUB: o_getActorBitVar(%d, %d)", a, b);
}

void ScummEngine_c64::o_doSentence() {
	const int a = fetchScriptByte();
	const int b = fetchScriptByte();
	const int c = fetchScriptByte();
	warning("STUB: o_doSentence(%d, %d, %d)", a, b, c);
}

void ScummEngine_c64::o_unknown2() {
	warning("STUB: o_unknown2(%d)", fetchScriptByte());
}

void ScummEngine_c64::o_unknown3() {
	warning("STUB: o_unknown3(%d)", fetchScriptByte());
}

// Consumes no operands and does not stop the script, so execution goes on with the byte after the
// opcode.
void ScummEngine_c64::o_badOpcode() {
	warning("Bad opcode 0x86 encountered");
}

// Has no operands; the script simply continues with the next byte.
void ScummEngine_c64::o_nop() {
}

} // End of namespace Scumm
