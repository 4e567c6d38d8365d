// Versions 6 and 7: the opcode table of the stack machine, the value and variable opcodes,
// arithmetic, jumps, script control, delays and waits, sentences, lists and random numbers.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/util.h"

#include <climits>
#include <ctime>

namespace Scumm {

namespace {

// Executes the bytecode of a stack machine: the opcode byte picks one of 256 table entries, and
// the member function found there takes inline operands from the script and the other operands
// from the value stack. Handlers pop in the reverse of the order in which scripts push, and push
// their result, if there is one, back. Those that suspend the script put _scriptPointer where it
// should resume and call o6_breakHere last, because that saves the position and sets
// _runningScriptSlot to 0xFF. An entry's position is its opcode, so entries can't be moved, and
// unassigned opcodes hold o6_invalid rather than a null pointer.
const ScummEngine_v6::OpcodeEntryV6 kOpcodesV6[256] = {
	/* 00 */ {&ScummEngine_v6::o6_pushByte, "o6_pushByte"},
	/* 01 */ {&ScummEngine_v6::o6_pushWord, "o6_pushWord"},
	/* 02 */ {&ScummEngine_v6::o6_pushByteVar, "o6_pushByteVar"},
	/* 03 */ {&ScummEngine_v6::o6_pushWordVar, "o6_pushWordVar"},
	/* 04 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 05 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 06 */ {&ScummEngine_v6::o6_byteArrayRead, "o6_byteArrayRead"},
	/* 07 */ {&ScummEngine_v6::o6_wordArrayRead, "o6_wordArrayRead"},
	/* 08 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 09 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 0A */ {&ScummEngine_v6::o6_byteArrayIndexedRead, "o6_byteArrayIndexedRead"},
	/* 0B */ {&ScummEngine_v6::o6_wordArrayIndexedRead, "o6_wordArrayIndexedRead"},
	/* 0C */ {&ScummEngine_v6::o6_dup, "o6_dup"},
	/* 0D */ {&ScummEngine_v6::o6_not, "o6_not"},
	/* 0E */ {&ScummEngine_v6::o6_eq, "o6_eq"},
	/* 0F */ {&ScummEngine_v6::o6_neq, "o6_neq"},
	/* 10 */ {&ScummEngine_v6::o6_gt, "o6_gt"},
	/* 11 */ {&ScummEngine_v6::o6_lt, "o6_lt"},
	/* 12 */ {&ScummEngine_v6::o6_le, "o6_le"},
	/* 13 */ {&ScummEngine_v6::o6_ge, "o6_ge"},
	/* 14 */ {&ScummEngine_v6::o6_add, "o6_add"},
	/* 15 */ {&ScummEngine_v6::o6_sub, "o6_sub"},
	/* 16 */ {&ScummEngine_v6::o6_mul, "o6_mul"},
	/* 17 */ {&ScummEngine_v6::o6_div, "o6_div"},
	/* 18 */ {&ScummEngine_v6::o6_land, "o6_land"},
	/* 19 */ {&ScummEngine_v6::o6_lor, "o6_lor"},
	/* 1A */ {&ScummEngine_v6::o6_pop, "o6_pop"},
	/* 1B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 1C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 1D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 1E */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 1F */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 20 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 21 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 22 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 23 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 24 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 25 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 26 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 27 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 28 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 29 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2E */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 2F */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 30 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 31 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 32 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 33 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 34 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 35 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 36 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 37 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 38 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 39 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3E */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 3F */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 40 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 41 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 42 */ {&ScummEngine_v6::o6_writeByteVar, "o6_writeByteVar"},
	/* 43 */ {&ScummEngine_v6::o6_writeWordVar, "o6_writeWordVar"},
	/* 44 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 45 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 46 */ {&ScummEngine_v6::o6_byteArrayWrite, "o6_byteArrayWrite"},
	/* 47 */ {&ScummEngine_v6::o6_wordArrayWrite, "o6_wordArrayWrite"},
	/* 48 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 49 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4A */ {&ScummEngine_v6::o6_byteArrayIndexedWrite, "o6_byteArrayIndexedWrite"},
	/* 4B */ {&ScummEngine_v6::o6_wordArrayIndexedWrite, "o6_wordArrayIndexedWrite"},
	/* 4C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4E */ {&ScummEngine_v6::o6_byteVarInc, "o6_byteVarInc"},
	/* 4F */ {&ScummEngine_v6::o6_wordVarInc, "o6_wordVarInc"},
	/* 50 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 51 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 52 */ {&ScummEngine_v6::o6_byteArrayInc, "o6_byteArrayInc"},
	/* 53 */ {&ScummEngine_v6::o6_wordArrayInc, "o6_wordArrayInc"},
	/* 54 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 55 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 56 */ {&ScummEngine_v6::o6_byteVarDec, "o6_byteVarDec"},
	/* 57 */ {&ScummEngine_v6::o6_wordVarDec, "o6_wordVarDec"},
	/* 58 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 59 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5A */ {&ScummEngine_v6::o6_byteArrayDec, "o6_byteArrayDec"},
	/* 5B */ {&ScummEngine_v6::o6_wordArrayDec, "o6_wordArrayDec"},
	/* 5C */ {&ScummEngine_v6::o6_if, "o6_if"},
	/* 5D */ {&ScummEngine_v6::o6_ifNot, "o6_ifNot"},
	/* 5E */ {&ScummEngine_v6::o6_startScript, "o6_startScript"},
	/* 5F */ {&ScummEngine_v6::o6_startScriptQuick, "o6_startScriptQuick"},
	/* 60 */ {&ScummEngine_v6::o6_startObject, "o6_startObject"},
	/* 61 */ {&ScummEngine_v6::o6_drawObject, "o6_drawObject"},
	/* 62 */ {&ScummEngine_v6::o6_drawObjectAt, "o6_drawObjectAt"},
	/* 63 */ {&ScummEngine_v6::o6_drawBlastObject, "o6_drawBlastObject"},
	/* 64 */ {&ScummEngine_v6::o6_setBlastObjectWindow, "o6_setBlastObjectWindow"},
	/* 65 */ {&ScummEngine_v6::o6_stopObjectCode, "o6_stopObjectCode"},
	/* 66 */ {&ScummEngine_v6::o6_stopObjectCode, "o6_stopObjectCode"},
	/* 67 */ {&ScummEngine_v6::o6_endCutscene, "o6_endCutscene"},
	/* 68 */ {&ScummEngine_v6::o6_cutscene, "o6_cutscene"},
	/* 69 */ {&ScummEngine_v6::o6_stopMusic, "o6_stopMusic"},
	/* 6A */ {&ScummEngine_v6::o6_freezeUnfreeze, "o6_freezeUnfreeze"},
	/* 6B */ {&ScummEngine_v6::o6_cursorCommand, "o6_cursorCommand"},
	/* 6C */ {&ScummEngine_v6::o6_breakHere, "o6_breakHere"},
	/* 6D */ {&ScummEngine_v6::o6_ifClassOfIs, "o6_ifClassOfIs"},
	/* 6E */ {&ScummEngine_v6::o6_setClass, "o6_setClass"},
	/* 6F */ {&ScummEngine_v6::o6_getState, "o6_getState"},
	/* 70 */ {&ScummEngine_v6::o6_setState, "o6_setState"},
	/* 71 */ {&ScummEngine_v6::o6_setOwner, "o6_setOwner"},
	/* 72 */ {&ScummEngine_v6::o6_getOwner, "o6_getOwner"},
	/* 73 */ {&ScummEngine_v6::o6_jump, "o6_jump"},
	/* 74 */ {&ScummEngine_v6::o6_startSound, "o6_startSound"},
	/* 75 */ {&ScummEngine_v6::o6_stopSound, "o6_stopSound"},
	/* 76 */ {&ScummEngine_v6::o6_startMusic, "o6_startMusic"},
	/* 77 */ {&ScummEngine_v6::o6_stopObjectScript, "o6_stopObjectScript"},
	/* 78 */ {&ScummEngine_v6::o6_panCameraTo, "o6_panCameraTo"},
	/* 79 */ {&ScummEngine_v6::o6_actorFollowCamera, "o6_actorFollowCamera"},
	/* 7A */ {&ScummEngine_v6::o6_setCameraAt, "o6_setCameraAt"},
	/* 7B */ {&ScummEngine_v6::o6_loadRoom, "o6_loadRoom"},
	/* 7C */ {&ScummEngine_v6::o6_stopScript, "o6_stopScript"},
	/* 7D */ {&ScummEngine_v6::o6_walkActorToObj, "o6_walkActorToObj"},
	/* 7E */ {&ScummEngine_v6::o6_walkActorTo, "o6_walkActorTo"},
	/* 7F */ {&ScummEngine_v6::o6_putActorAtXY, "o6_putActorAtXY"},
	/* 80 */ {&ScummEngine_v6::o6_putActorAtObject, "o6_putActorAtObject"},
	/* 81 */ {&ScummEngine_v6::o6_faceActor, "o6_faceActor"},
	/* 82 */ {&ScummEngine_v6::o6_animateActor, "o6_animateActor"},
	/* 83 */ {&ScummEngine_v6::o6_doSentence, "o6_doSentence"},
	/* 84 */ {&ScummEngine_v6::o6_pickupObject, "o6_pickupObject"},
	/* 85 */ {&ScummEngine_v6::o6_loadRoomWithEgo, "o6_loadRoomWithEgo"},
	/* 86 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 87 */ {&ScummEngine_v6::o6_getRandomNumber, "o6_getRandomNumber"},
	/* 88 */ {&ScummEngine_v6::o6_getRandomNumberRange, "o6_getRandomNumberRange"},
	/* 89 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 8A */ {&ScummEngine_v6::o6_getActorMoving, "o6_getActorMoving"},
	/* 8B */ {&ScummEngine_v6::o6_isScriptRunning, "o6_isScriptRunning"},
	/* 8C */ {&ScummEngine_v6::o6_getActorRoom, "o6_getActorRoom"},
	/* 8D */ {&ScummEngine_v6::o6_getObjectX, "o6_getObjectX"},
	/* 8E */ {&ScummEngine_v6::o6_getObjectY, "o6_getObjectY"},
	/* 8F */ {&ScummEngine_v6::o6_getObjectOldDir, "o6_getObjectOldDir"},
	/* 90 */ {&ScummEngine_v6::o6_getActorWalkBox, "o6_getActorWalkBox"},
	/* 91 */ {&ScummEngine_v6::o6_getActorCostume, "o6_getActorCostume"},
	/* 92 */ {&ScummEngine_v6::o6_findInventory, "o6_findInventory"},
	/* 93 */ {&ScummEngine_v6::o6_getInventoryCount, "o6_getInventoryCount"},
	/* 94 */ {&ScummEngine_v6::o6_getVerbFromXY, "o6_getVerbFromXY"},
	/* 95 */ {&ScummEngine_v6::o6_beginOverride, "o6_beginOverride"},
	/* 96 */ {&ScummEngine_v6::o6_endOverride, "o6_endOverride"},
	/* 97 */ {&ScummEngine_v6::o6_setObjectName, "o6_setObjectName"},
	/* 98 */ {&ScummEngine_v6::o6_isSoundRunning, "o6_isSoundRunning"},
	/* 99 */ {&ScummEngine_v6::o6_setBoxFlags, "o6_setBoxFlags"},
	/* 9A */ {&ScummEngine_v6::o6_createBoxMatrix, "o6_createBoxMatrix"},
	/* 9B */ {&ScummEngine_v6::o6_resourceRoutines, "o6_resourceRoutines"},
	/* 9C */ {&ScummEngine_v6::o6_roomOps, "o6_roomOps"},
	/* 9D */ {&ScummEngine_v6::o6_actorOps, "o6_actorOps"},
	/* 9E */ {&ScummEngine_v6::o6_verbOps, "o6_verbOps"},
	/* 9F */ {&ScummEngine_v6::o6_getActorFromXY, "o6_getActorFromXY"},
	/* A0 */ {&ScummEngine_v6::o6_findObject, "o6_findObject"},
	/* A1 */ {&ScummEngine_v6::o6_pseudoRoom, "o6_pseudoRoom"},
	/* A2 */ {&ScummEngine_v6::o6_getActorElevation, "o6_getActorElevation"},
	/* A3 */ {&ScummEngine_v6::o6_getVerbEntrypoint, "o6_getVerbEntrypoint"},
	/* A4 */ {&ScummEngine_v6::o6_arrayOps, "o6_arrayOps"},
	/* A5 */ {&ScummEngine_v6::o6_saveRestoreVerbs, "o6_saveRestoreVerbs"},
	/* A6 */ {&ScummEngine_v6::o6_drawBox, "o6_drawBox"},
	/* A7 */ {&ScummEngine_v6::o6_pop, "o6_pop"},
	/* A8 */ {&ScummEngine_v6::o6_getActorWidth, "o6_getActorWidth"},
	/* A9 */ {&ScummEngine_v6::o6_wait, "o6_wait"},
	/* AA */ {&ScummEngine_v6::o6_getActorScaleX, "o6_getActorScaleX"},
	/* AB */ {&ScummEngine_v6::o6_getActorAnimCounter1, "o6_getActorAnimCounter1"},
	/* AC */ {&ScummEngine_v6::o6_soundKludge, "o6_soundKludge"},
	/* AD */ {&ScummEngine_v6::o6_isAnyOf, "o6_isAnyOf"},
	/* AE */ {&ScummEngine_v6::o6_systemOps, "o6_systemOps"},
	/* AF */ {&ScummEngine_v6::o6_isActorInBox, "o6_isActorInBox"},
	/* B0 */ {&ScummEngine_v6::o6_delay, "o6_delay"},
	/* B1 */ {&ScummEngine_v6::o6_delaySeconds, "o6_delaySeconds"},
	/* B2 */ {&ScummEngine_v6::o6_delayMinutes, "o6_delayMinutes"},
	/* B3 */ {&ScummEngine_v6::o6_stopSentence, "o6_stopSentence"},
	/* B4 */ {&ScummEngine_v6::o6_printLine, "o6_printLine"},
	/* B5 */ {&ScummEngine_v6::o6_printText, "o6_printText"},
	/* B6 */ {&ScummEngine_v6::o6_printDebug, "o6_printDebug"},
	/* B7 */ {&ScummEngine_v6::o6_printSystem, "o6_printSystem"},
	/* B8 */ {&ScummEngine_v6::o6_printActor, "o6_printActor"},
	/* B9 */ {&ScummEngine_v6::o6_printEgo, "o6_printEgo"},
	/* BA */ {&ScummEngine_v6::o6_talkActor, "o6_talkActor"},
	/* BB */ {&ScummEngine_v6::o6_talkEgo, "o6_talkEgo"},
	/* BC */ {&ScummEngine_v6::o6_dimArray, "o6_dimArray"},
	/* BD */ {&ScummEngine_v6::o6_dummy, "o6_dummy"},
	/* BE */ {&ScummEngine_v6::o6_startObjectQuick, "o6_startObjectQuick"},
	/* BF */ {&ScummEngine_v6::o6_startScriptQuick2, "o6_startScriptQuick2"},
	/* C0 */ {&ScummEngine_v6::o6_dim2dimArray, "o6_dim2dimArray"},
	/* C1 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C2 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C3 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C4 */ {&ScummEngine_v6::o6_abs, "o6_abs"},
	/* C5 */ {&ScummEngine_v6::o6_distObjectObject, "o6_distObjectObject"},
	/* C6 */ {&ScummEngine_v6::o6_distObjectPt, "o6_distObjectPt"},
	/* C7 */ {&ScummEngine_v6::o6_distPtPt, "o6_distPtPt"},
	/* C8 */ {&ScummEngine_v6::o6_kernelGetFunctions, "o6_kernelGetFunctions"},
	/* C9 */ {&ScummEngine_v6::o6_kernelSetFunctions, "o6_kernelSetFunctions"},
	/* CA */ {&ScummEngine_v6::o6_delayFrames, "o6_delayFrames"},
	/* CB */ {&ScummEngine_v6::o6_pickOneOf, "o6_pickOneOf"},
	/* CC */ {&ScummEngine_v6::o6_pickOneOfDefault, "o6_pickOneOfDefault"},
	/* CD */ {&ScummEngine_v6::o6_stampObject, "o6_stampObject"},
	/* CE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* CF */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* D0 */ {&ScummEngine_v6::o6_getDateTime, "o6_getDateTime"},
	/* D1 */ {&ScummEngine_v6::o6_stopTalking, "o6_stopTalking"},
	/* D2 */ {&ScummEngine_v6::o6_getAnimateVariable, "o6_getAnimateVariable"},
	/* D3 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* D4 */ {&ScummEngine_v6::o6_shuffle, "o6_shuffle"},
	/* D5 */ {&ScummEngine_v6::o6_jumpToScript, "o6_jumpToScript"},
	/* D6 */ {&ScummEngine_v6::o6_band, "o6_band"},
	/* D7 */ {&ScummEngine_v6::o6_bor, "o6_bor"},
	/* D8 */ {&ScummEngine_v6::o6_isRoomScriptRunning, "o6_isRoomScriptRunning"},
	/* D9 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DA */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DB */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DD */ {&ScummEngine_v6::o6_findAllObjects, "o6_findAllObjects"},
	/* DE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DF */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E0 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E1 */ {&ScummEngine_v6::o6_getPixel, "o6_getPixel"},
	/* E2 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E3 */ {&ScummEngine_v6::o6_pickVarRandom, "o6_pickVarRandom"},
	/* E4 */ {&ScummEngine_v6::o6_setBoxSet, "o6_setBoxSet"},
	/* E5 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E6 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E7 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E8 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E9 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* EA */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* EB */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* EC */ {&ScummEngine_v6::o6_getActorLayer, "o6_getActorLayer"},
	/* ED */ {&ScummEngine_v6::o6_getObjectNewDir, "o6_getObjectNewDir"},
	/* EE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* EF */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F0 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F1 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F2 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F3 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F4 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F5 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F6 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F7 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F8 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F9 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FA */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FB */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FD */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* FF */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
};

} // End of anonymous namespace

void ScummEngine_v6::setupOpcodes() {
	_opcodesV6 = kOpcodesV6;
}

// A byte can't exceed 255 and the table has 256 entries, so the index needs no range check. The
// lookup goes straight to kOpcodesV6, not through the _opcodesV6 pointer that setupOpcodes stores.
void ScummEngine_v6::executeOpcode(byte i) {
	(this->*(kOpcodesV6[i].proc))();
}

const char *ScummEngine_v6::getOpcodeDesc(byte i) {
	return kOpcodesV6[i].desc;
}

// ---- the value stack ----

int ScummEngine_v6::getStackList(int *list, int capacity) {
	// The whole buffer is cleared first, so entries beyond the popped count read as 0. Callers
	// that pass args on to a script rely on this, as they don't pass the count along.
	for (int i = 0; i < capacity; i++)
		list[i] = 0;
	// The count lies on top of its items. Comparing as unsigned turns a negative count into a huge
	// one, so a single test rejects both too many items and a count below zero.
	const int num = pop();
	if ((uint)num > (uint)capacity)
		error("Too many items %d in stack list, max %d", num, capacity);
	// Filling from the end restores the order in which the script pushed the items: pushes of 7,
	// 8, 9 and the count 3 give list[0] = 7, list[1] = 8, list[2] = 9 and a return value of 3.
	for (int i = num - 1; i >= 0; i--)
		list[i] = pop();
	return num;
}

// From version 7 on, scripts push only the object and its room is looked up. Earlier versions push
// the object and then the room, so the room comes off first. Popping two values in version 7 would
// take one that belongs to another instruction.
void ScummEngine_v6::popObjectWithRoom(int *obj, int *room) {
	if (_version >= 7) {
		*obj = pop();
		*room = getObjectRoom(*obj);
	} else {
		*room = pop();
		*obj = pop();
	}
}

void ScummEngine_v6::o6_pushByte() {
	push(fetchScriptByte());
}

// The immediate is read as signed, so the bytes of 0xFFFF push -1. The variable opcodes below use
// the unsigned fetch instead, since their word is a variable number and not a value.
void ScummEngine_v6::o6_pushWord() {
	push(fetchScriptWordSigned());
}

void ScummEngine_v6::o6_pushByteVar() {
	push(readVar(fetchScriptByte()));
}

void ScummEngine_v6::o6_pushWordVar() {
	push(readVar(fetchScriptWord()));
}

void ScummEngine_v6::o6_dup() {
	const int a = pop();
	push(a);
	push(a);
}

void ScummEngine_v6::o6_pop() {
	pop();
}

// The variable number comes from the script and the value from the stack, so the order in which
// the two arguments are evaluated makes no difference.
void ScummEngine_v6::o6_writeByteVar() {
	writeVar(fetchScriptByte(), pop());
}

void ScummEngine_v6::o6_writeWordVar() {
	writeVar(fetchScriptWord(), pop());
}

void ScummEngine_v6::o6_byteVarInc() {
	// The number is kept in a local because it is needed twice; a second fetch would consume the
	// next byte of the script. The same holds for the other three increment and decrement opcodes.
	const uint var = fetchScriptByte();
	writeVar(var, wrapAdd(readVar(var), 1));
}

void ScummEngine_v6::o6_wordVarInc() {
	const uint var = fetchScriptWord();
	writeVar(var, wrapAdd(readVar(var), 1));
}

void ScummEngine_v6::o6_byteVarDec() {
	const uint var = fetchScriptByte();
	writeVar(var, wrapSub(readVar(var), 1));
}

void ScummEngine_v6::o6_wordVarDec() {
	const uint var = fetchScriptWord();
	writeVar(var, wrapSub(readVar(var), 1));
}

// ---- arithmetic and logic: a is the top, the result is b op a ----

void ScummEngine_v6::o6_add() {
	// The top is popped in a statement of its own because two pop() calls inside one expression
	// could run in either order. That would do no harm to a sum, but it would to the subtraction,
	// division and ordering opcodes that follow the same pattern.
	const int a = pop();
	push(wrapAdd(pop(), a));
}

void ScummEngine_v6::o6_sub() {
	// Pushing 10 and then 3 makes a = 3 and gives 10 - 3 = 7.
	const int a = pop();
	push(wrapSub(pop(), a));
}

void ScummEngine_v6::o6_mul() {
	const int a = pop();
	push(wrapMul(pop(), a));
}

void ScummEngine_v6::o6_div() {
	const int a = pop();
	const int b = pop();
	if (a == 0)
		error("division by zero");
	// INT_MIN / -1 would trap; it wraps to INT_MIN as the rest of the arithmetic does.
	push(wrapDiv(b, a));
}

void ScummEngine_v6::o6_eq() {
	const int a = pop();
	push(pop() == a);
}

void ScummEngine_v6::o6_neq() {
	const int a = pop();
	push(pop() != a);
}

void ScummEngine_v6::o6_gt() {
	// Pushing 5 and then 3 tests 5 > 3 and pushes 1. Comparisons leave 1 or 0, which is what o6_if
	// and o6_ifNot then test.
	const int a = pop();
	push(pop() > a);
}

void ScummEngine_v6::o6_lt() {
	const int a = pop();
	push(pop() < a);
}

void ScummEngine_v6::o6_le() {
	const int a = pop();
	push(pop() <= a);
}

void ScummEngine_v6::o6_ge() {
	const int a = pop();
	push(pop() >= a);
}

void ScummEngine_v6::o6_land() {
	const int a = pop();
	// Both operands are popped before the test. With a pop() inside the && expression,
	// short-circuiting could skip it and leave an operand behind on the stack; o6_lor does the
	// same for ||.
	const int b = pop();
	push(b && a);
}

void ScummEngine_v6::o6_lor() {
	const int a = pop();
	const int b = pop();
	push(b || a);
}

void ScummEngine_v6::o6_band() {
	const int a = pop();
	// Bitwise & evaluates both sides in every case, so the second pop() can stay inside the
	// expression here and in o6_bor.
	push(pop() & a);
}

void ScummEngine_v6::o6_bor() {
	const int a = pop();
	push(pop() | a);
}

// This is the logical not, not a bitwise one: 0 becomes 1 and any other value, negative ones
// included, becomes 0.
void ScummEngine_v6::o6_not() {
	push(pop() == 0);
}

void ScummEngine_v6::o6_abs() {
	const int a = pop();
	// INT_MIN has no positive counterpart in an int. The wrapping subtraction returns it
	// unchanged, where a plain negation would be undefined behaviour.
	push(a < 0 ? wrapSub(0, a) : a);
}

// ---- jumps ----

void ScummEngine_v6::o6_jump() {
	// From the byte after the offset; the next fetch checks where it lands.
	const int offset = fetchScriptWordSigned();
	// The offset is added only after its own two bytes have been fetched. An offset of 0 therefore
	// goes on with the next instruction, and -3 leads back to the opcode byte of this jump.
	_scriptPointer += offset;
}

// The offset word follows the opcode whether or not the jump is taken. The other branch must fetch
// and drop it, or its two bytes would be run as opcodes.
void ScummEngine_v6::o6_if() {
	if (pop())
		o6_jump();
	else
		fetchScriptWord();
}

void ScummEngine_v6::o6_ifNot() {
	if (!pop())
		o6_jump();
	else
		fetchScriptWord();
}

// ---- starting and stopping scripts ----

void ScummEngine_v6::o6_startScript() {
	int args[NUM_SCRIPT_ARGS];
	// From the top down the stack holds the argument count, the arguments, the script number and
	// the flags, so they have to be popped in exactly this order.
	getStackList(args, NUM_SCRIPT_ARGS);
	const int script = pop();
	const int flags = pop();

	// This room's script waits on script 48 in the same frame that starts it.
	if (_gameId == GID_SAMNMAX && _roomResource == 59 && _runningScriptSlot != 0xFF &&
	    vm.slot[_runningScriptSlot].number == 201 && script == 48) {
		// The calling script is suspended first, and script 48 is still started below, since there
		// is no return here. All operands have been popped by now, so the saved position is that
		// of the next instruction and the caller doesn't repeat the start when it resumes. The
		// 0xFF test comes before the slot lookup because 0xFF stands for no running script and is
		// not an index.
		o6_breakHere();
	}

	// The German release starts a script here that is missing; the line it would speak is
	// spoken instead.
	if (_gameId == GID_COMI && _gameLanguage == Common::kLanguageGerman && script == 204 && _currentRoom == 15 &&
	    _runningScriptSlot != 0xFF && vm.slot[_runningScriptSlot].number == 421) {
		// The line is attributed to actor 1. Returning here is possible without unbalancing the
		// stack, because the arguments, script number and flags were all popped above, and it
		// keeps runScript from being called for script 204.
		_actorToPrintStrFor = 1;
		_string[0].loadDefault();
		actorTalk((const byte *)"/VDSO325/Whoa! Look at the time. Gotta scoot.");
		return;
	}

	// Bit 0 of the flags sets the first boolean and bit 1 the second, so flags of 2 pass false and
	// true. Higher bits are ignored.
	runScript(script, (flags & 1) != 0, (flags & 2) != 0, args);
}

void ScummEngine_v6::o6_startScriptQuick() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	// The short forms have no flags on the stack. This one acts as o6_startScript would with flags
	// of 0, and o6_startScriptQuick2 as it would with flags of 2, without the special cases for
	// single scripts.
	runScript(pop(), false, false, args);
}

void ScummEngine_v6::o6_startScriptQuick2() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	runScript(pop(), false, true, args);
}

void ScummEngine_v6::o6_jumpToScript() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int script = pop();
	const int flags = pop();
	// The operands are taken off the stack into locals before the current script is ended, and the
	// new one is started only after that. The order makes this a handover rather than a nested
	// call.
	stopObjectCode();
	runScript(script, (flags & 1) != 0, (flags & 2) != 0, args);
}

void ScummEngine_v6::o6_startObject() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	// Compared with o6_startScript there is one more operand: below the arguments come the entry,
	// the object and, deepest, the flags. The quick form below leaves out the flags and passes
	// false and true.
	const int entry = pop();
	const int object = pop();
	const int flags = pop();
	runObjectScript(object, entry, (flags & 1) != 0, (flags & 2) != 0, args);
}

void ScummEngine_v6::o6_startObjectQuick() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	const int entry = pop();
	const int object = pop();
	runObjectScript(object, entry, false, true, args);
}

void ScummEngine_v6::o6_stopObjectCode() {
	stopObjectCode();
}

void ScummEngine_v6::o6_stopScript() {
	const int script = pop();
	// Script number 0 means the script that is executing this opcode, which is ended by
	// stopObjectCode instead of being looked up by number.
	if (script == 0)
		stopObjectCode();
	else
		stopScript(script);
}

void ScummEngine_v6::o6_stopObjectScript() {
	stopObjectScript(pop());
}

void ScummEngine_v6::o6_isScriptRunning() {
	push(isScriptRunning(pop()) ? 1 : 0);
}

void ScummEngine_v6::o6_isRoomScriptRunning() {
	push(isRoomScriptRunning(pop()) ? 1 : 0);
}

// The position is saved while the slot is still the current one, and only then is the slot set to
// 0xFF. Whoever wants the script to resume elsewhere has to change _scriptPointer before calling
// this, and code after the call can no longer index vm.slot with _runningScriptSlot.
void ScummEngine_v6::o6_breakHere() {
	saveScriptPosition();
	_runningScriptSlot = 0xFF;
}

void ScummEngine_v6::o6_freezeUnfreeze() {
	// A non-zero operand is handed on unchanged and not reduced to 1, so different values can
	// reach freezeScripts; only 0 selects unfreezing.
	const int f = pop();
	if (f)
		freezeScripts(f);
	else
		unfreezeScripts();
}

void ScummEngine_v6::o6_cutscene() {
	int args[NUM_SCRIPT_ARGS];
	getStackList(args, NUM_SCRIPT_ARGS);
	beginCutscene(args);
}

void ScummEngine_v6::o6_endCutscene() {
	endCutscene();
}

void ScummEngine_v6::o6_beginOverride() {
	beginOverride();
}

void ScummEngine_v6::o6_endOverride() {
	endOverride();
}

void ScummEngine_v6::o6_dummy() {
	// The opcode has an effect only when _heversion is 60 or higher, where it ends the running
	// script. Otherwise it does nothing and leaves the stack alone.
	if (_heversion >= 60)
		stopObjectCode();
}

void ScummEngine_v6::o6_invalid() {
	// The reported position is an offset in hex from _scriptOrgPointer. The opcode byte has
	// already been fetched, so the offset points just behind it.
	error("Invalid opcode '%x' at %x", _opcode, (uint)(_scriptPointer - _scriptOrgPointer));
}

// ---- delays and waits ----

void ScummEngine_v6::o6_delay() {
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	// Only the low 16 bits count, so -1 becomes a delay of 65535. The slot has to be filled in
	// before o6_breakHere, which clears _runningScriptSlot.
	s.delay = pop() & 0xFFFF;
	s.status = kScriptPaused;
	o6_breakHere();
}

void ScummEngine_v6::o6_delaySeconds() {
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	// Delays are counted in sixtieths of a second, so 2 seconds become 120. The operand isn't
	// masked here; an oversized product wraps.
	s.delay = wrapMul(pop(), 60);
	s.status = kScriptPaused;
	o6_breakHere();
}

void ScummEngine_v6::o6_delayMinutes() {
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	// One minute is 60 * 60 = 3600 units. The mask limits the operand to 65535, and 65535 * 3600 =
	// 235926000 still fits in an int, so a plain multiplication can't overflow.
	s.delay = (pop() & 0xFFFF) * 3600;
	s.status = kScriptPaused;
	o6_breakHere();
}

void ScummEngine_v6::o6_delayFrames() {
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	// The operand is popped only when no count is pending. While one is, this is a repeat of the
	// same instruction: the operand is already gone, and a pop would take somebody else's value.
	if (s.delayFrameCount)
		s.delayFrameCount--;
	else
		s.delayFrameCount = (uint16)pop();
	if (s.delayFrameCount) {
		// Stepping back over the one opcode byte makes the script run this instruction again when
		// it resumes. An operand of 3 breaks with the count at 3, 2 and 1, and on the fourth run
		// the count reaches 0 and the script goes on. An operand of 0 doesn't break at all.
		_scriptPointer--;
		o6_breakHere();
	}
}

// Tests a condition once and, if it still has to wait, rewinds the script and suspends it, so the
// test is repeated each time the script is resumed. The slot is not marked as paused and gets no
// delay.
void ScummEngine_v6::o6_wait() {
	const int sub = fetchScriptByte();
	// The default rewinds over the sub-opcode byte and the opcode byte, which is enough for the
	// conditions that take nothing from the stack.
	int offset = -2;
	bool wait = false;

	switch (sub) {
	case 168: {
		// The actor number is popped, so a repeat has to start at the code that pushes it. The
		// script supplies that distance itself, counted from behind the offset word: with a
		// two-byte o6_pushByte directly in front, it is -6, for the two bytes of the push, the
		// opcode, the sub-opcode and the word. The word is fetched even if there is no wait, so
		// that the script goes on behind it.
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o6_wait:168");
		// An actor outside the current room doesn't hold the script up, even if it is marked as
		// moving.
		wait = a->isInCurrentRoom() && a->_moving;
		break;
	}
	case 169:
		wait = VAR(VAR_HAVE_MSG) != 0;
		break;
	// From version 7 on, the camera must match its target exactly on both axes. Earlier versions
	// compare only x, in strips of 8 pixels: 160 and 167 both give 20 and count as arrived, while
	// 167 and 168 give 20 and 21 and keep the script waiting.
	case 170:
		if (_version >= 7)
			wait = camera._cur.x != camera._target.x || camera._cur.y != camera._target.y;
		else
			wait = camera._cur.x / 8 != camera._target.x / 8;
		break;
	case 171:
		// Only the newest queued sentence is looked at. If it isn't frozen, the script waits for
		// it; if it is frozen, it doesn't count and only a sentence script in use causes a wait.
		// With an empty queue, the script alone decides, and the index _sentenceNum - 1 must not
		// be used.
		if (_sentenceNum) {
			const SentenceTab &st = _sentence[_sentenceNum - 1];
			wait = !st.freezeCount || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		} else {
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		}
		break;
	case 226: {
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o6_wait:226");
		wait = a->isInCurrentRoom() && a->_needRedraw;
		break;
	}
	case 232: {
		offset = fetchScriptWordSigned();
		int actnum = pop();
		// Some scripts pass an angle here; they mean the current actor.
		if (actnum % 45 == 0)
			actnum = _curActor;
		// Multiples of 45, among them 0, have been replaced by _curActor at this point: 90 means
		// the current actor, while 7 stays actor 7.
		const Actor *a = derefActor(actnum, "o6_wait:232b");
		// Only the MF_TURN bit matters here, so an actor that walks without turning doesn't cause
		// a wait, unlike in case 168, which waits for any movement.
		wait = a->isInCurrentRoom() && (a->_moving & MF_TURN);
		break;
	}
	default:
		error("o6_wait: default case 0x%x", sub);
	}

	if (wait) {
		// The rewind has to come before o6_breakHere, since that is what saves the position. The
		// other way round, the script would resume behind the instruction and the wait would last
		// for one break only.
		_scriptPointer += offset;
		o6_breakHere();
	}
}

// ---- sentences ----

void ScummEngine_v6::o6_doSentence() {
	const int objectB = pop();
	// Up to version 7, scripts push one more value between the two objects. It isn't used, but it
	// has to come off, or it would be taken for objectA and the verb would be wrong too.
	if (_version <= 7)
		pop();
	const int objectA = pop();
	const int verb = pop();
	doSentence(verb, objectA, objectB);
}

void ScummEngine_v6::o6_stopSentence() {
	// The queue is emptied before the script that handles sentences is stopped, so no queued
	// sentence remains to be started afterwards.
	_sentenceNum = 0;
	stopScript(VAR(VAR_SENTENCE_SCRIPT));
	clearClickedStatus();
}

// ---- lists ----

void ScummEngine_v6::o6_isAnyOf() {
	int list[100];
	// The list lies above the value to look for, so it is popped first. An empty list skips the
	// loop and gives 0.
	int num = getStackList(list, 100);
	const int16 v = (int16)pop();
	// The search runs from the last item to the first and stops at the first match. Since only 1
	// or 0 is pushed, duplicates in the list don't change the result.
	while (--num >= 0) {
		if (list[num] == v) {
			push(1);
			return;
		}
	}
	push(0);
}

void ScummEngine_v6::o6_pickOneOf() {
	int list[100];
	const int num = getStackList(list, 100);
	const int i = pop();
	// The index counts from 0. An empty list makes num 0, so every index is an error then, as
	// there is nothing to pick.
	if (i < 0 || i >= num)
		error("o6_pickOneOf: %d out of range (0, %d)", i, num - 1);
	push(list[i]);
}

void ScummEngine_v6::o6_pickOneOfDefault() {
	// The default is pushed after the list and has to be popped before it; otherwise it would be
	// read as the item count.
	const int def = pop();
	int list[100];
	const int num = getStackList(list, 100);
	const int i = pop();
	// An index outside the list, or any index with an empty list, gives the default instead of an
	// error. For the items 4, 5, 6, index 2 gives 6 and index 3 gives the default.
	push(i >= 0 && i < num ? list[i] : def);
}

// ---- random numbers, distances, the clock ----

namespace {

// A number in min..max of the engine's source; reversed bounds are swapped, and the full
// 32-bit span, whose modulus would be 0, is narrowed by one.
int randomInRange(Common::RandomSource &rnd, int min, int max) {
	if (max < min)
		SWAP(min, max);
	// The span is computed as unsigned because max - min may not fit in an int: from -2000000000
	// to 2000000000 it is 4000000000. For the bounds 3 and 7 the span is 4, a draw of 0 to 4, and
	// so a result of 3 to 7 with both ends included.
	uint32 span = (uint32)max - (uint32)min;
	// The span takes this value only for INT_MIN to INT_MAX. Narrowed by one, it never yields
	// INT_MAX.
	if (span == 0xFFFFFFFF)
		span--;
	return (int)((uint32)min + rnd.getRandomNumber(span));
}

} // End of anonymous namespace

void ScummEngine_v6::o6_getRandomNumber() {
	// Both 0 and the operand can come up. A negative operand works as well, because the helper
	// swaps the bounds: -5 gives a number from -5 to 0.
	const int r = randomInRange(_randomSource, 0, pop());
	// A VAR_RANDOM_NR of 0xFF marks the variable as absent, so nothing may be stored through it.
	// The number is pushed in either case.
	if (VAR_RANDOM_NR != 0xFF)
		VAR(VAR_RANDOM_NR) = r;
	push(r);
}

void ScummEngine_v6::o6_getRandomNumberRange() {
	const int max = pop();
	const int min = pop();
	const int r = randomInRange(_randomSource, min, max);
	if (VAR_RANDOM_NR != 0xFF)
		VAR(VAR_RANDOM_NR) = r;
	push(r);
}

void ScummEngine_v6::o6_distObjectObject() {
	const int b = pop();
	const int a = pop();
	// In these three opcodes, true is followed by an object number and a 0 as filler, and false by
	// an x and y pair. The two ends can be mixed freely, as o6_distObjectPt does.
	push(getDistanceBetween(true, a, 0, true, b, 0));
}

void ScummEngine_v6::o6_distObjectPt() {
	const int y = pop();
	const int x = pop();
	const int a = pop();
	push(getDistanceBetween(true, a, 0, false, x, y));
}

void ScummEngine_v6::o6_distPtPt() {
	// Coordinates are pushed as x1, y1, x2, y2, so they come off backwards, with y ahead of x.
	const int y2 = pop();
	const int x2 = pop();
	const int y1 = pop();
	const int x1 = pop();
	push(getDistanceBetween(false, x1, y1, false, x2, y2));
}

void ScummEngine_v6::o6_getDateTime() {
	const time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);
	// The results go into variables and nothing is pushed. The fields keep the conventions of
	// struct tm: the year counts from 1900, so 2000 is stored as 100, and months run from 0 to 11,
	// while days start at 1.
	VAR(VAR_TIMEDATE_YEAR) = t.tm_year;
	VAR(VAR_TIMEDATE_MONTH) = t.tm_mon;
	VAR(VAR_TIMEDATE_DAY) = t.tm_mday;
	VAR(VAR_TIMEDATE_HOUR) = t.tm_hour;
	VAR(VAR_TIMEDATE_MINUTE) = t.tm_min;
	// Only version 8 gets the seconds; for other versions VAR_TIMEDATE_SECOND is left untouched.
	if (_version == 8)
		VAR(VAR_TIMEDATE_SECOND) = t.tm_sec;
}

} // End of namespace Scumm
