// SCUMM test data: an assembler for the stack-machine scripts of versions 6 and 7.
#include "support/scumm/script_v6.h"

#include <cassert>

namespace ScummTestData {

namespace {

// The table of versions 6 and 7 by byte value.
const char *const kV6Names[256] = {
	"o6_pushByte",
	"o6_pushWord",
	"o6_pushByteVar",
	"o6_pushWordVar",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayRead",
	"o6_wordArrayRead",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayIndexedRead",
	"o6_wordArrayIndexedRead",
	"o6_dup",
	"o6_not",
	"o6_eq",
	"o6_neq",
	"o6_gt",
	"o6_lt",
	"o6_le",
	"o6_ge",
	"o6_add",
	"o6_sub",
	"o6_mul",
	"o6_div",
	"o6_land",
	"o6_lor",
	"o6_pop",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_writeByteVar",
	"o6_writeWordVar",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayWrite",
	"o6_wordArrayWrite",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayIndexedWrite",
	"o6_wordArrayIndexedWrite",
	"o6_invalid",
	"o6_invalid",
	"o6_byteVarInc",
	"o6_wordVarInc",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayInc",
	"o6_wordArrayInc",
	"o6_invalid",
	"o6_invalid",
	"o6_byteVarDec",
	"o6_wordVarDec",
	"o6_invalid",
	"o6_invalid",
	"o6_byteArrayDec",
	"o6_wordArrayDec",
	"o6_if",
	"o6_ifNot",
	"o6_startScript",
	"o6_startScriptQuick",
	"o6_startObject",
	"o6_drawObject",
	"o6_drawObjectAt",
	"o6_drawBlastObject",
	"o6_setBlastObjectWindow",
	"o6_stopObjectCode",
	"o6_stopObjectCode",
	"o6_endCutscene",
	"o6_cutscene",
	"o6_stopMusic",
	"o6_freezeUnfreeze",
	"o6_cursorCommand",
	"o6_breakHere",
	"o6_ifClassOfIs",
	"o6_setClass",
	"o6_getState",
	"o6_setState",
	"o6_setOwner",
	"o6_getOwner",
	"o6_jump",
	"o6_startSound",
	"o6_stopSound",
	"o6_startMusic",
	"o6_stopObjectScript",
	"o6_panCameraTo",
	"o6_actorFollowCamera",
	"o6_setCameraAt",
	"o6_loadRoom",
	"o6_stopScript",
	"o6_walkActorToObj",
	"o6_walkActorTo",
	"o6_putActorAtXY",
	"o6_putActorAtObject",
	"o6_faceActor",
	"o6_animateActor",
	"o6_doSentence",
	"o6_pickupObject",
	"o6_loadRoomWithEgo",
	"o6_invalid",
	"o6_getRandomNumber",
	"o6_getRandomNumberRange",
	"o6_invalid",
	"o6_getActorMoving",
	"o6_isScriptRunning",
	"o6_getActorRoom",
	"o6_getObjectX",
	"o6_getObjectY",
	"o6_getObjectOldDir",
	"o6_getActorWalkBox",
	"o6_getActorCostume",
	"o6_findInventory",
	"o6_getInventoryCount",
	"o6_getVerbFromXY",
	"o6_beginOverride",
	"o6_endOverride",
	"o6_setObjectName",
	"o6_isSoundRunning",
	"o6_setBoxFlags",
	"o6_createBoxMatrix",
	"o6_resourceRoutines",
	"o6_roomOps",
	"o6_actorOps",
	"o6_verbOps",
	"o6_getActorFromXY",
	"o6_findObject",
	"o6_pseudoRoom",
	"o6_getActorElevation",
	"o6_getVerbEntrypoint",
	"o6_arrayOps",
	"o6_saveRestoreVerbs",
	"o6_drawBox",
	"o6_pop",
	"o6_getActorWidth",
	"o6_wait",
	"o6_getActorScaleX",
	"o6_getActorAnimCounter1",
	"o6_soundKludge",
	"o6_isAnyOf",
	"o6_systemOps",
	"o6_isActorInBox",
	"o6_delay",
	"o6_delaySeconds",
	"o6_delayMinutes",
	"o6_stopSentence",
	"o6_printLine",
	"o6_printText",
	"o6_printDebug",
	"o6_printSystem",
	"o6_printActor",
	"o6_printEgo",
	"o6_talkActor",
	"o6_talkEgo",
	"o6_dimArray",
	"o6_dummy",
	"o6_startObjectQuick",
	"o6_startScriptQuick2",
	"o6_dim2dimArray",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_abs",
	"o6_distObjectObject",
	"o6_distObjectPt",
	"o6_distPtPt",
	"o6_kernelGetFunctions",
	"o6_kernelSetFunctions",
	"o6_delayFrames",
	"o6_pickOneOf",
	"o6_pickOneOfDefault",
	"o6_stampObject",
	"o6_invalid",
	"o6_invalid",
	"o6_getDateTime",
	"o6_stopTalking",
	"o6_getAnimateVariable",
	"o6_invalid",
	"o6_shuffle",
	"o6_jumpToScript",
	"o6_band",
	"o6_bor",
	"o6_isRoomScriptRunning",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_findAllObjects",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_getPixel",
	"o6_invalid",
	"o6_pickVarRandom",
	"o6_setBoxSet",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_getActorLayer",
	"o6_getObjectNewDir",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
};

} // End of anonymous namespace

// The search runs upwards and the first match wins, which matters for names that fill more than
// one row: o6_pop gives 0x1A, not its later row.
unsigned v6Opcode(const std::string &name) {
	// o6_invalid fills many rows, so without this check the name would quietly resolve to the
	// first of them, 4.
	assert(name != "o6_invalid");
	for (unsigned i = 0; i < 256; i++) {
		if (name == kV6Names[i])
			return i;
	}
	// A string literal is never null, so its negation is false and the assertion fails with the
	// text in its message. The return below is reached only where assertions are compiled out.
	assert(!"unknown version 6 handler");
	return 0;
}

V6Script &V6Script::ins(const std::string &handler) {
	op(v6Opcode(handler));
	return *this;
}

// The sub-operation byte directly follows the opcode; its stack arguments must have been pushed
// before this call. Returning through byte() keeps the chain on V6Script.
V6Script &V6Script::ins(const std::string &handler, unsigned sub) {
	op(v6Opcode(handler));
	return byte(sub);
}

// The short form has no room for a sign or a value above 255, so 200 takes the byte opcode while
// -1 and 256 take the word one.
V6Script &V6Script::push(int value) {
	if (value >= 0 && value <= 255)
		return ins("o6_pushByte").byte((unsigned)value);
	return pushWord(value);
}

// The mask keeps the low 16 bits, so -1 is stored as 0xFFFF and 70000 as 0x1170. Calling this
// directly forces the word form even for a small value.
V6Script &V6Script::pushWord(int value) {
	return ins("o6_pushWord").word((unsigned)value & 0xFFFF);
}

// The number is written as given, so locals and bit variables must already carry their marker
// bits, as v6Local(2) = 0x4002 does.
V6Script &V6Script::pushVar(unsigned var) {
	return ins("o6_pushWordVar").word(var);
}

// The explicit vector picks the other overload and avoids recursion.
V6Script &V6Script::pushList(std::initializer_list<int> items) {
	return pushList(std::vector<int>(items));
}

// The count is pushed last so that it is on top of the stack, where an opcode can take it first
// and learn how many items lie below. {7, 300} becomes a byte push of 7, a word push of 300 and a
// byte push of 2; an empty list is a single push of 0.
V6Script &V6Script::pushList(const std::vector<int> &items) {
	for (int v : items)
		push(v);
	return push((int)items.size());
}

// The value has to be on the stack already, as in push(5).setVar(10).
V6Script &V6Script::setVar(unsigned var) {
	return ins("o6_writeWordVar").word(var);
}

// The opcode must come before jumpTo, because the jump offset is its inline operand. For o6_if and
// o6_ifNot the condition is pushed before this call. The handler name is not checked to be a jump.
V6Script &V6Script::jump(const std::string &handler, const std::string &label) {
	ins(handler);
	jumpTo(label);
	return *this;
}

// The script assembler serves here only as a writer of 16-bit words; no opcode is emitted. One
// record gives 8 bytes plus the 2-byte end mark, and an empty list gives the end mark alone.
std::string arrayRecordsV6(const std::vector<std::array<int, 4>> &records) {
	V6Script s;
	for (const auto &r : records)
		s.word(r[0]).word(r[1]).word(r[2]).word(r[3]);
	// A first word of 0 ends the list, so no real record may use variable number 0.
	s.word(0);
	return s.code();
}

} // End of namespace ScummTestData
