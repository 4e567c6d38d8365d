// SCUMM test data: an assembler for the 32-bit stack-machine scripts of version 8.
#include "support/scumm/script_v8.h"

#include <cassert>

namespace ScummTestData {

namespace {

// The table of version 8 by byte value.
const char *const kV8Names[256] = {
	"o6_invalid",
	"o6_pushWord",
	"o6_pushWordVar",
	"o6_wordArrayRead",
	"o6_wordArrayIndexedRead",
	"o6_dup",
	"o6_pop",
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
	"o6_band",
	"o6_bor",
	"o8_mod",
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
	"o6_if",
	"o6_ifNot",
	"o6_jump",
	"o6_breakHere",
	"o6_delayFrames",
	"o8_wait",
	"o6_delay",
	"o6_delaySeconds",
	"o6_delayMinutes",
	"o6_writeWordVar",
	"o6_wordVarInc",
	"o6_wordVarDec",
	"o8_dimArray",
	"o6_wordArrayWrite",
	"o6_wordArrayInc",
	"o6_wordArrayDec",
	"o8_dim2dimArray",
	"o6_wordArrayIndexedWrite",
	"o8_arrayOps",
	"o6_invalid",
	"o6_invalid",
	"o6_startScript",
	"o6_startScriptQuick",
	"o6_stopObjectCode",
	"o6_stopScript",
	"o6_jumpToScript",
	"o6_dummy",
	"o6_startObject",
	"o6_stopObjectScript",
	"o6_cutscene",
	"o6_endCutscene",
	"o6_freezeUnfreeze",
	"o6_beginOverride",
	"o6_endOverride",
	"o6_stopSentence",
	"o6_invalid",
	"o6_invalid",
	"o6_setClass",
	"o6_setState",
	"o6_setOwner",
	"o6_panCameraTo",
	"o6_actorFollowCamera",
	"o6_setCameraAt",
	"o6_printActor",
	"o6_printEgo",
	"o6_talkActor",
	"o6_talkEgo",
	"o6_printLine",
	"o6_printText",
	"o6_printDebug",
	"o6_printSystem",
	"o8_blastText",
	"o8_drawObject",
	"o6_invalid",
	"o6_invalid",
	"o6_invalid",
	"o8_cursorCommand",
	"o6_loadRoom",
	"o6_loadRoomWithEgo",
	"o6_walkActorToObj",
	"o6_walkActorTo",
	"o6_putActorAtXY",
	"o6_putActorAtObject",
	"o6_faceActor",
	"o6_animateActor",
	"o6_doSentence",
	"o6_pickupObject",
	"o6_setBoxFlags",
	"o6_createBoxMatrix",
	"o6_invalid",
	"o8_resourceRoutines",
	"o8_roomOps",
	"o8_actorOps",
	"o8_cameraOps",
	"o8_verbOps",
	"o6_startSound",
	"o6_startMusic",
	"o6_stopSound",
	"o6_soundKludge",
	"o8_systemOps",
	"o6_saveRestoreVerbs",
	"o6_setObjectName",
	"o6_getDateTime",
	"o6_drawBox",
	"o6_invalid",
	"o8_startVideo",
	"o8_kernelSetFunctions",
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
	"o6_startScriptQuick2",
	"o6_startObjectQuick",
	"o6_pickOneOf",
	"o6_pickOneOfDefault",
	"o6_invalid",
	"o6_isAnyOf",
	"o6_getRandomNumber",
	"o6_getRandomNumberRange",
	"o6_ifClassOfIs",
	"o6_getState",
	"o6_getOwner",
	"o6_isScriptRunning",
	"o6_invalid",
	"o6_isSoundRunning",
	"o6_abs",
	"o6_invalid",
	"o8_kernelGetFunctions",
	"o6_isActorInBox",
	"o6_getVerbEntrypoint",
	"o6_getActorFromXY",
	"o6_findObject",
	"o6_getVerbFromXY",
	"o6_invalid",
	"o6_findInventory",
	"o6_getInventoryCount",
	"o6_getAnimateVariable",
	"o6_getActorRoom",
	"o6_getActorWalkBox",
	"o6_getActorMoving",
	"o6_getActorCostume",
	"o6_getActorScaleX",
	"o6_getActorLayer",
	"o6_getActorElevation",
	"o6_getActorWidth",
	"o6_getObjectNewDir",
	"o6_getObjectX",
	"o6_getObjectY",
	"o8_getActorChore",
	"o6_distObjectObject",
	"o6_distPtPt",
	"o8_getObjectImageX",
	"o8_getObjectImageY",
	"o8_getObjectImageWidth",
	"o8_getObjectImageHeight",
	"o6_invalid",
	"o6_invalid",
	"o8_getStringWidth",
	"o8_getActorZPlane",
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

// Searches the table from byte 0 upwards, and the index of the match is the opcode: o6_pushWord
// gives 1, o6_pushWordVar gives 2. The spelling must match the table exactly, with the o6_ or o8_
// prefix.
unsigned v8Opcode(const std::string &name) {
	// Many bytes share this filler name, so a search for it would return 0, the first of them, and
	// say nothing about which byte was meant.
	assert(name != "o6_invalid");
	for (unsigned i = 0; i < 256; i++) {
		if (name == kV8Names[i])
			return i;
	}
	// A string literal is a non-null pointer, so negating it gives false and the assertion fires
	// with the text in its message. With NDEBUG defined, an unknown name returns 0, the first
	// o6_invalid byte.
	assert(!"unknown version 8 handler");
	return 0;
}

// Writes the opcode alone; operands follow through chained calls, which is why the object itself
// is returned.
V8Script &V8Script::ins(const std::string &handler) {
	op(v8Opcode(handler));
	return *this;
}

// The sub-opcode goes straight after the opcode as one byte, not as a 32-bit code word.
V8Script &V8Script::ins(const std::string &handler, unsigned sub) {
	op(v8Opcode(handler));
	return byte(sub);
}

// The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF.
V8Script &V8Script::push(int32_t value) {
	return ins("o6_pushWord").dword((uint32_t)value);
}

// The number is written as given, so the marking bits must already be in it: v8Local(3) passes
// 0x40000003, v8Bit(3) passes 0x80000003.
V8Script &V8Script::pushVar(uint32_t var) {
	return ins("o6_pushWordVar").dword(var);
}

// Pushes the items in order, then their count, so that the count lies on top of the stack and
// tells the reader how many values to take below it. {5, 7} becomes three pushes: 5, 7, 2. An
// empty list is a single push of 0.
V8Script &V8Script::pushList(std::initializer_list<int32_t> items) {
	for (int32_t v : items)
		push(v);
	return push((int32_t)items.size());
}

// Emits the store alone; the script has to push the value before it.
V8Script &V8Script::setVar(uint32_t var) {
	return ins("o6_writeWordVar").dword(var);
}

// Serves o6_jump, o6_if and o6_ifNot alike, since each takes one offset after its opcode. The
// conditional two need their condition pushed first. The label is resolved by the base class
// through jumpTo32.
V8Script &V8Script::jump(const std::string &handler, const std::string &label) {
	ins(handler);
	return jumpTo(label);
}

// Uses V8Script as a plain writer of 32-bit words, with no opcodes. Two records give 2 * 12 + 4 =
// 28 bytes; no records give just the 4 bytes of the end mark.
std::string arrayRecordsV8(const std::vector<std::array<int32_t, 3>> &records) {
	V8Script s;
	for (const auto &r : records)
		s.dword((uint32_t)r[0]).dword((uint32_t)r[1]).dword((uint32_t)r[2]);
	// The end mark stands where the next record's variable would be, so a record whose first value
	// is 0 would read as the end of the list.
	s.dword(0);
	return s.code();
}

} // End of namespace ScummTestData
