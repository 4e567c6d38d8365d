/*
 * Assembles HE 7.2 scripts: he72Opcode() maps a handler name to its byte, and the HE72Script
 * methods write that byte and its inline operands to the base assembler. Values a handler takes
 * from the stack have to be pushed before its ins() call, while sub-operations, texts and jump
 * offsets follow the opcode in the byte stream. The push helpers choose the encoding themselves,
 * and lists and strings are built from them.
 */
#include "support/scumm/he72_script.h"

#include <cassert>
#include <map>

namespace ScummTestData {

unsigned he72Opcode(const std::string &name) {
	// The prefix is part of the key and has to match: o72_isAnyOf is 0x1B but o6_isAnyOf is 0xAD,
	// and setState is found only as o60_setState. The map is built on the first call and shared by
	// later ones.
	static const std::map<std::string, unsigned> rows = {
		{"o6_pushByte", 0x00},
		{"o6_pushWord", 0x01},
		{"o72_pushDWord", 0x02},
		{"o6_pushWordVar", 0x03},
		{"o72_getScriptString", 0x04},
		{"o6_wordArrayRead", 0x07},
		{"o6_wordArrayIndexedRead", 0x0B},
		{"o6_dup", 0x0C},
		{"o6_not", 0x0D},
		{"o6_eq", 0x0E},
		{"o6_neq", 0x0F},
		{"o6_gt", 0x10},
		{"o6_lt", 0x11},
		{"o6_le", 0x12},
		{"o6_ge", 0x13},
		{"o6_add", 0x14},
		{"o6_sub", 0x15},
		{"o6_mul", 0x16},
		{"o6_div", 0x17},
		{"o6_land", 0x18},
		{"o6_lor", 0x19},
		{"o6_pop", 0x1A},
		{"o72_isAnyOf", 0x1B},
		{"o6_writeWordVar", 0x43},
		{"o6_wordArrayWrite", 0x47},
		{"o6_wordArrayIndexedWrite", 0x4B},
		{"o6_wordVarInc", 0x4F},
		{"o72_resetCutscene", 0x50},
		{"o72_findObjectWithClassOf", 0x52},
		{"o6_wordArrayInc", 0x53},
		{"o72_getObjectImageX", 0x54},
		{"o72_getObjectImageY", 0x55},
		{"o72_captureWizImage", 0x56},
		{"o6_wordVarDec", 0x57},
		{"o72_getTimer", 0x58},
		{"o72_setTimer", 0x59},
		{"o72_getSoundPosition", 0x5A},
		{"o6_wordArrayDec", 0x5B},
		{"o6_if", 0x5C},
		{"o6_ifNot", 0x5D},
		{"o72_startScript", 0x5E},
		{"o6_startScriptQuick", 0x5F},
		{"o72_startObject", 0x60},
		{"o72_drawObject", 0x61},
		{"o72_printWizImage", 0x62},
		{"o72_getArrayDimSize", 0x63},
		{"o72_getNumFreeArrays", 0x64},
		{"o6_stopObjectCode", 0x65},
		{"o6_endCutscene", 0x67},
		{"o6_cutscene", 0x68},
		{"o6_stopMusic", 0x69},
		{"o6_freezeUnfreeze", 0x6A},
		{"o6_cursorCommand", 0x6B},
		{"o6_breakHere", 0x6C},
		{"o6_ifClassOfIs", 0x6D},
		{"o6_setClass", 0x6E},
		{"o6_getState", 0x6F},
		{"o60_setState", 0x70},
		{"o6_setOwner", 0x71},
		{"o6_getOwner", 0x72},
		{"o6_jump", 0x73},
		{"o70_startSound", 0x74},
		{"o6_stopSound", 0x75},
		{"o6_startMusic", 0x76},
		{"o6_stopObjectScript", 0x77},
		{"o6_panCameraTo", 0x78},
		{"o6_actorFollowCamera", 0x79},
		{"o6_setCameraAt", 0x7A},
		{"o6_loadRoom", 0x7B},
		{"o6_stopScript", 0x7C},
		{"o6_walkActorToObj", 0x7D},
		{"o6_walkActorTo", 0x7E},
		{"o6_putActorAtXY", 0x7F},
		{"o6_putActorAtObject", 0x80},
		{"o6_faceActor", 0x81},
		{"o6_animateActor", 0x82},
		{"o6_doSentence", 0x83},
		{"o70_pickupObject", 0x84},
		{"o6_loadRoomWithEgo", 0x85},
		{"o6_getRandomNumber", 0x87},
		{"o6_getRandomNumberRange", 0x88},
		{"o6_getActorMoving", 0x8A},
		{"o6_isScriptRunning", 0x8B},
		{"o70_getActorRoom", 0x8C},
		{"o6_getObjectX", 0x8D},
		{"o6_getObjectY", 0x8E},
		{"o6_getObjectOldDir", 0x8F},
		{"o6_getActorWalkBox", 0x90},
		{"o6_getActorCostume", 0x91},
		{"o6_findInventory", 0x92},
		{"o6_getInventoryCount", 0x93},
		{"o6_getVerbFromXY", 0x94},
		{"o6_beginOverride", 0x95},
		{"o6_endOverride", 0x96},
		{"o6_setObjectName", 0x97},
		{"o6_isSoundRunning", 0x98},
		{"o6_setBoxFlags", 0x99},
		{"o70_resourceRoutines", 0x9B},
		{"o72_roomOps", 0x9C},
		{"o72_actorOps", 0x9D},
		{"o72_verbOps", 0x9E},
		{"o6_getActorFromXY", 0x9F},
		{"o72_findObject", 0xA0},
		{"o6_pseudoRoom", 0xA1},
		{"o6_getActorElevation", 0xA2},
		{"o6_getVerbEntrypoint", 0xA3},
		{"o72_arrayOps", 0xA4},
		{"o6_saveRestoreVerbs", 0xA5},
		{"o6_drawBox", 0xA6},
		{"o6_getActorWidth", 0xA8},
		{"o60_wait", 0xA9},
		{"o6_getActorScaleX", 0xAA},
		{"o6_getActorAnimCounter1", 0xAB},
		{"o6_isAnyOf", 0xAD},
		{"o72_systemOps", 0xAE},
		{"o6_isActorInBox", 0xAF},
		{"o6_delay", 0xB0},
		{"o6_delaySeconds", 0xB1},
		{"o6_delayMinutes", 0xB2},
		{"o6_stopSentence", 0xB3},
		{"o6_printLine", 0xB4},
		{"o6_printText", 0xB5},
		{"o6_printDebug", 0xB6},
		{"o6_printSystem", 0xB7},
		{"o6_printActor", 0xB8},
		{"o6_printEgo", 0xB9},
		{"o72_talkActor", 0xBA},
		{"o72_talkEgo", 0xBB},
		{"o72_dimArray", 0xBC},
		{"o6_startObjectQuick", 0xBE},
		{"o6_startScriptQuick2", 0xBF},
		{"o72_dim2dimArray", 0xC0},
		{"o72_traceStatus", 0xC1},
		{"o6_abs", 0xC4},
		{"o6_distObjectObject", 0xC5},
		{"o6_distObjectPt", 0xC6},
		{"o6_distPtPt", 0xC7},
		{"o72_kernelGetFunctions", 0xC8},
		{"o70_kernelSetFunctions", 0xC9},
		{"o6_delayFrames", 0xCA},
		{"o6_pickOneOf", 0xCB},
		{"o6_pickOneOfDefault", 0xCC},
		{"o6_stampObject", 0xCD},
		{"o72_drawWizImage", 0xCE},
		{"o72_debugInput", 0xCF},
		{"o6_getDateTime", 0xD0},
		{"o6_stopTalking", 0xD1},
		{"o6_getAnimateVariable", 0xD2},
		{"o6_shuffle", 0xD4},
		{"o72_jumpToScript", 0xD5},
		{"o6_band", 0xD6},
		{"o6_bor", 0xD7},
		{"o6_isRoomScriptRunning", 0xD8},
		{"o60_closeFile", 0xD9},
		{"o72_openFile", 0xDA},
		{"o72_readFile", 0xDB},
		{"o72_writeFile", 0xDC},
		{"o72_findAllObjects", 0xDD},
		{"o72_deleteFile", 0xDE},
		{"o72_rename", 0xDF},
		{"o60_soundOps", 0xE0},
		{"o72_getPixel", 0xE1},
		{"o60_localizeArrayToScript", 0xE2},
		{"o72_pickVarRandom", 0xE3},
		{"o6_setBoxSet", 0xE4},
		{"o70_seekFilePos", 0xE9},
		{"o72_redimArray", 0xEA},
		{"o60_readFilePos", 0xEB},
		{"o70_copyString", 0xEC},
		{"o70_getStringWidth", 0xED},
		{"o70_getStringLen", 0xEE},
		{"o70_appendString", 0xEF},
		{"o70_concatString", 0xF0},
		{"o70_compareString", 0xF1},
		{"o70_isResourceLoaded", 0xF2},
		{"o72_readINI", 0xF3},
		{"o72_writeINI", 0xF4},
		{"o70_getStringLenForWidth", 0xF5},
		{"o70_getCharIndexInString", 0xF6},
		{"o72_getResourceSize", 0xF8},
		{"o72_setFilePath", 0xF9},
		{"o72_setWindowCaption", 0xFA},
		{"o70_polygonOps", 0xFB},
		{"o70_polygonHit", 0xFC},
	};
	// find() leaves the table unchanged for a name it lacks, where operator[] would add the name
	// with byte 0, which is o6_pushByte here.
	auto it = rows.find(name);
	assert(it != rows.end());
	return it->second;
}

HE72Script &HE72Script::ins(const std::string &handler) {
	op(he72Opcode(handler));
	return *this;
}

HE72Script &HE72Script::ins(const std::string &handler, unsigned sub) {
	// The sub-operation is a raw byte straight after the opcode, not a pushed value; arguments for
	// it go on the stack before this call.
	op(he72Opcode(handler));
	ScriptAssembler::byte(sub);
	return *this;
}

HE72Script &HE72Script::push(int value) {
	// The ranges are tried from the shortest form up. 255 is still a byte, which is unsigned; 256
	// and -1 need a word, the latter written as 0xFFFF.
	if (value >= 0 && value <= 255) {
		ins("o6_pushByte").byte((unsigned)value);
	} else if (value >= -32768 && value <= 32767) {
		ins("o6_pushWord").word((unsigned)value & 0xFFFF);
	} else {
		// 40000 would fit 16 bits but read back negative from a signed word, so anything above
		// 32767 or below -32768 takes the 32-bit form.
		pushDWord(value);
	}
	return *this;
}

HE72Script &HE72Script::pushDWord(int value) {
	// Called directly, this keeps the long form even for a small number such as 5, which push()
	// would shorten to a byte.
	ins("o72_pushDWord");
	// dword() has no chaining wrapper in this class, unlike byte() and word(), hence the separate
	// return.
	dword((uint32_t)value);
	return *this;
}

HE72Script &HE72Script::pushList(std::initializer_list<int> items) {
	// Each item picks its own width: {5, 300} gives 0x00 with 5, then 0x01 with 300.
	for (int v : items)
		push(v);
	// The count goes last so that it is on top of the stack, where the handler reads it before the
	// items. An empty list is a lone 0.
	return push((int)items.size());
}

HE72Script &HE72Script::pushString(const std::string &s) {
	// The characters lie inline after the opcode; only when the script runs do they reach the
	// string stack.
	ins("o72_getScriptString").text(s);
	// -1 is outside the byte range, so this marker is always a word push.
	return push(-1);
}

HE72Script &HE72Script::pushVar(unsigned var) {
	// The variable number is an inline word, not a stack value, and is passed on as given.
	return ins("o6_pushWordVar").word(var);
}

HE72Script &HE72Script::setVar(unsigned var) {
	// The value must already be on the stack: push(7).setVar(200) emits 0x00 with 7, then 0x43
	// with the word 200.
	return ins("o6_writeWordVar").word(var);
}

HE72Script &HE72Script::jump(const std::string &handler, const std::string &target) {
	// For o6_if and o6_ifNot the condition has to be pushed first; o6_jump takes none. The handler
	// must be one that reads an offset right after its opcode, because that is what jumpTo()
	// writes next.
	ins(handler);
	jumpTo(target);
	return *this;
}

} // End of namespace ScummTestData
