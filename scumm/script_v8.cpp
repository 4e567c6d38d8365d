// Version 8: the opcode table of the 32-bit stack machine, its code words and variable
// encoding, the text sub-operations, and the smaller operations of its own.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/debugger.h"
#include "scumm/object.h"
#include "scumm/scumm_v7.h"
#include "scumm/smush/smush_player.h"
#include "scumm/util.h"

#include <climits>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// Runs the version 8 bytecode: an opcode byte picks a row of the table, and the row's handler
// takes its inline operands from the script and its arguments from the stack. A row's position is
// the opcode itself, so rows must keep their order, and codes without an operation hold
// o6_invalid. Many rows reuse version 6 handlers; the o8 handlers below cover operations whose
// codes or operands differ. Inline words are 32 bits wide, and the top bits of a variable number
// choose between global, bit and local storage. Handlers must consume exactly the operands the
// script supplies, since the next opcode is read wherever the script pointer stops.
const ScummEngine_v8::OpcodeEntryV8 kOpcodesV8[256] = {
	/* 00 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 01 */ {&ScummEngine_v6::o6_pushWord, "o6_pushWord"},
	/* 02 */ {&ScummEngine_v6::o6_pushWordVar, "o6_pushWordVar"},
	/* 03 */ {&ScummEngine_v6::o6_wordArrayRead, "o6_wordArrayRead"},
	/* 04 */ {&ScummEngine_v6::o6_wordArrayIndexedRead, "o6_wordArrayIndexedRead"},
	/* 05 */ {&ScummEngine_v6::o6_dup, "o6_dup"},
	/* 06 */ {&ScummEngine_v6::o6_pop, "o6_pop"},
	/* 07 */ {&ScummEngine_v6::o6_not, "o6_not"},
	/* 08 */ {&ScummEngine_v6::o6_eq, "o6_eq"},
	/* 09 */ {&ScummEngine_v6::o6_neq, "o6_neq"},
	/* 0A */ {&ScummEngine_v6::o6_gt, "o6_gt"},
	/* 0B */ {&ScummEngine_v6::o6_lt, "o6_lt"},
	/* 0C */ {&ScummEngine_v6::o6_le, "o6_le"},
	/* 0D */ {&ScummEngine_v6::o6_ge, "o6_ge"},
	/* 0E */ {&ScummEngine_v6::o6_add, "o6_add"},
	/* 0F */ {&ScummEngine_v6::o6_sub, "o6_sub"},
	/* 10 */ {&ScummEngine_v6::o6_mul, "o6_mul"},
	/* 11 */ {&ScummEngine_v6::o6_div, "o6_div"},
	/* 12 */ {&ScummEngine_v6::o6_land, "o6_land"},
	/* 13 */ {&ScummEngine_v6::o6_lor, "o6_lor"},
	/* 14 */ {&ScummEngine_v6::o6_band, "o6_band"},
	/* 15 */ {&ScummEngine_v6::o6_bor, "o6_bor"},
	/* 16 */ {&ScummEngine_v8::o8_mod, "o8_mod"},
	/* 17 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 18 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 19 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 1A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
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
	/* 42 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 43 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 44 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 45 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 46 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 47 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 48 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 49 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4E */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 4F */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 50 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 51 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 52 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 53 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 54 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 55 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 56 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 57 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 58 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 59 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5C */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5D */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5E */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 5F */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 60 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 61 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 62 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 63 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 64 */ {&ScummEngine_v6::o6_if, "o6_if"},
	/* 65 */ {&ScummEngine_v6::o6_ifNot, "o6_ifNot"},
	/* 66 */ {&ScummEngine_v6::o6_jump, "o6_jump"},
	/* 67 */ {&ScummEngine_v6::o6_breakHere, "o6_breakHere"},
	/* 68 */ {&ScummEngine_v6::o6_delayFrames, "o6_delayFrames"},
	/* 69 */ {&ScummEngine_v8::o8_wait, "o8_wait"},
	/* 6A */ {&ScummEngine_v6::o6_delay, "o6_delay"},
	/* 6B */ {&ScummEngine_v6::o6_delaySeconds, "o6_delaySeconds"},
	/* 6C */ {&ScummEngine_v6::o6_delayMinutes, "o6_delayMinutes"},
	/* 6D */ {&ScummEngine_v6::o6_writeWordVar, "o6_writeWordVar"},
	/* 6E */ {&ScummEngine_v6::o6_wordVarInc, "o6_wordVarInc"},
	/* 6F */ {&ScummEngine_v6::o6_wordVarDec, "o6_wordVarDec"},
	/* 70 */ {&ScummEngine_v8::o8_dimArray, "o8_dimArray"},
	/* 71 */ {&ScummEngine_v6::o6_wordArrayWrite, "o6_wordArrayWrite"},
	/* 72 */ {&ScummEngine_v6::o6_wordArrayInc, "o6_wordArrayInc"},
	/* 73 */ {&ScummEngine_v6::o6_wordArrayDec, "o6_wordArrayDec"},
	/* 74 */ {&ScummEngine_v8::o8_dim2dimArray, "o8_dim2dimArray"},
	/* 75 */ {&ScummEngine_v6::o6_wordArrayIndexedWrite, "o6_wordArrayIndexedWrite"},
	/* 76 */ {&ScummEngine_v8::o8_arrayOps, "o8_arrayOps"},
	/* 77 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 78 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 79 */ {&ScummEngine_v6::o6_startScript, "o6_startScript"},
	/* 7A */ {&ScummEngine_v6::o6_startScriptQuick, "o6_startScriptQuick"},
	/* 7B */ {&ScummEngine_v6::o6_stopObjectCode, "o6_stopObjectCode"},
	/* 7C */ {&ScummEngine_v6::o6_stopScript, "o6_stopScript"},
	/* 7D */ {&ScummEngine_v6::o6_jumpToScript, "o6_jumpToScript"},
	/* 7E */ {&ScummEngine_v6::o6_dummy, "o6_dummy"},
	/* 7F */ {&ScummEngine_v6::o6_startObject, "o6_startObject"},
	/* 80 */ {&ScummEngine_v6::o6_stopObjectScript, "o6_stopObjectScript"},
	/* 81 */ {&ScummEngine_v6::o6_cutscene, "o6_cutscene"},
	/* 82 */ {&ScummEngine_v6::o6_endCutscene, "o6_endCutscene"},
	/* 83 */ {&ScummEngine_v6::o6_freezeUnfreeze, "o6_freezeUnfreeze"},
	/* 84 */ {&ScummEngine_v6::o6_beginOverride, "o6_beginOverride"},
	/* 85 */ {&ScummEngine_v6::o6_endOverride, "o6_endOverride"},
	/* 86 */ {&ScummEngine_v6::o6_stopSentence, "o6_stopSentence"},
	/* 87 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 88 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 89 */ {&ScummEngine_v6::o6_setClass, "o6_setClass"},
	/* 8A */ {&ScummEngine_v6::o6_setState, "o6_setState"},
	/* 8B */ {&ScummEngine_v6::o6_setOwner, "o6_setOwner"},
	/* 8C */ {&ScummEngine_v6::o6_panCameraTo, "o6_panCameraTo"},
	/* 8D */ {&ScummEngine_v6::o6_actorFollowCamera, "o6_actorFollowCamera"},
	/* 8E */ {&ScummEngine_v6::o6_setCameraAt, "o6_setCameraAt"},
	/* 8F */ {&ScummEngine_v6::o6_printActor, "o6_printActor"},
	/* 90 */ {&ScummEngine_v6::o6_printEgo, "o6_printEgo"},
	/* 91 */ {&ScummEngine_v6::o6_talkActor, "o6_talkActor"},
	/* 92 */ {&ScummEngine_v6::o6_talkEgo, "o6_talkEgo"},
	/* 93 */ {&ScummEngine_v6::o6_printLine, "o6_printLine"},
	/* 94 */ {&ScummEngine_v6::o6_printText, "o6_printText"},
	/* 95 */ {&ScummEngine_v6::o6_printDebug, "o6_printDebug"},
	/* 96 */ {&ScummEngine_v6::o6_printSystem, "o6_printSystem"},
	/* 97 */ {&ScummEngine_v8::o8_blastText, "o8_blastText"},
	/* 98 */ {&ScummEngine_v8::o8_drawObject, "o8_drawObject"},
	/* 99 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 9A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 9B */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 9C */ {&ScummEngine_v8::o8_cursorCommand, "o8_cursorCommand"},
	/* 9D */ {&ScummEngine_v6::o6_loadRoom, "o6_loadRoom"},
	/* 9E */ {&ScummEngine_v6::o6_loadRoomWithEgo, "o6_loadRoomWithEgo"},
	/* 9F */ {&ScummEngine_v6::o6_walkActorToObj, "o6_walkActorToObj"},
	/* A0 */ {&ScummEngine_v6::o6_walkActorTo, "o6_walkActorTo"},
	/* A1 */ {&ScummEngine_v6::o6_putActorAtXY, "o6_putActorAtXY"},
	/* A2 */ {&ScummEngine_v6::o6_putActorAtObject, "o6_putActorAtObject"},
	/* A3 */ {&ScummEngine_v6::o6_faceActor, "o6_faceActor"},
	/* A4 */ {&ScummEngine_v6::o6_animateActor, "o6_animateActor"},
	/* A5 */ {&ScummEngine_v6::o6_doSentence, "o6_doSentence"},
	/* A6 */ {&ScummEngine_v6::o6_pickupObject, "o6_pickupObject"},
	/* A7 */ {&ScummEngine_v6::o6_setBoxFlags, "o6_setBoxFlags"},
	/* A8 */ {&ScummEngine_v6::o6_createBoxMatrix, "o6_createBoxMatrix"},
	/* A9 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* AA */ {&ScummEngine_v8::o8_resourceRoutines, "o8_resourceRoutines"},
	/* AB */ {&ScummEngine_v8::o8_roomOps, "o8_roomOps"},
	/* AC */ {&ScummEngine_v8::o8_actorOps, "o8_actorOps"},
	/* AD */ {&ScummEngine_v8::o8_cameraOps, "o8_cameraOps"},
	/* AE */ {&ScummEngine_v8::o8_verbOps, "o8_verbOps"},
	/* AF */ {&ScummEngine_v6::o6_startSound, "o6_startSound"},
	/* B0 */ {&ScummEngine_v6::o6_startMusic, "o6_startMusic"},
	/* B1 */ {&ScummEngine_v6::o6_stopSound, "o6_stopSound"},
	/* B2 */ {&ScummEngine_v6::o6_soundKludge, "o6_soundKludge"},
	/* B3 */ {&ScummEngine_v8::o8_systemOps, "o8_systemOps"},
	/* B4 */ {&ScummEngine_v6::o6_saveRestoreVerbs, "o6_saveRestoreVerbs"},
	/* B5 */ {&ScummEngine_v6::o6_setObjectName, "o6_setObjectName"},
	/* B6 */ {&ScummEngine_v6::o6_getDateTime, "o6_getDateTime"},
	/* B7 */ {&ScummEngine_v6::o6_drawBox, "o6_drawBox"},
	/* B8 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* B9 */ {&ScummEngine_v8::o8_startVideo, "o8_startVideo"},
	/* BA */ {&ScummEngine_v8::o8_kernelSetFunctions, "o8_kernelSetFunctions"},
	/* BB */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* BC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* BD */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* BE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* BF */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C0 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C1 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C2 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C3 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C4 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C5 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C6 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C7 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* C8 */ {&ScummEngine_v6::o6_startScriptQuick2, "o6_startScriptQuick2"},
	/* C9 */ {&ScummEngine_v6::o6_startObjectQuick, "o6_startObjectQuick"},
	/* CA */ {&ScummEngine_v6::o6_pickOneOf, "o6_pickOneOf"},
	/* CB */ {&ScummEngine_v6::o6_pickOneOfDefault, "o6_pickOneOfDefault"},
	/* CC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* CD */ {&ScummEngine_v6::o6_isAnyOf, "o6_isAnyOf"},
	/* CE */ {&ScummEngine_v6::o6_getRandomNumber, "o6_getRandomNumber"},
	/* CF */ {&ScummEngine_v6::o6_getRandomNumberRange, "o6_getRandomNumberRange"},
	/* D0 */ {&ScummEngine_v6::o6_ifClassOfIs, "o6_ifClassOfIs"},
	/* D1 */ {&ScummEngine_v6::o6_getState, "o6_getState"},
	/* D2 */ {&ScummEngine_v6::o6_getOwner, "o6_getOwner"},
	/* D3 */ {&ScummEngine_v6::o6_isScriptRunning, "o6_isScriptRunning"},
	/* D4 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* D5 */ {&ScummEngine_v6::o6_isSoundRunning, "o6_isSoundRunning"},
	/* D6 */ {&ScummEngine_v6::o6_abs, "o6_abs"},
	/* D7 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* D8 */ {&ScummEngine_v8::o8_kernelGetFunctions, "o8_kernelGetFunctions"},
	/* D9 */ {&ScummEngine_v6::o6_isActorInBox, "o6_isActorInBox"},
	/* DA */ {&ScummEngine_v6::o6_getVerbEntrypoint, "o6_getVerbEntrypoint"},
	/* DB */ {&ScummEngine_v6::o6_getActorFromXY, "o6_getActorFromXY"},
	/* DC */ {&ScummEngine_v6::o6_findObject, "o6_findObject"},
	/* DD */ {&ScummEngine_v6::o6_getVerbFromXY, "o6_getVerbFromXY"},
	/* DE */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* DF */ {&ScummEngine_v6::o6_findInventory, "o6_findInventory"},
	/* E0 */ {&ScummEngine_v6::o6_getInventoryCount, "o6_getInventoryCount"},
	/* E1 */ {&ScummEngine_v6::o6_getAnimateVariable, "o6_getAnimateVariable"},
	/* E2 */ {&ScummEngine_v6::o6_getActorRoom, "o6_getActorRoom"},
	/* E3 */ {&ScummEngine_v6::o6_getActorWalkBox, "o6_getActorWalkBox"},
	/* E4 */ {&ScummEngine_v6::o6_getActorMoving, "o6_getActorMoving"},
	/* E5 */ {&ScummEngine_v6::o6_getActorCostume, "o6_getActorCostume"},
	/* E6 */ {&ScummEngine_v6::o6_getActorScaleX, "o6_getActorScaleX"},
	/* E7 */ {&ScummEngine_v6::o6_getActorLayer, "o6_getActorLayer"},
	/* E8 */ {&ScummEngine_v6::o6_getActorElevation, "o6_getActorElevation"},
	/* E9 */ {&ScummEngine_v6::o6_getActorWidth, "o6_getActorWidth"},
	/* EA */ {&ScummEngine_v6::o6_getObjectNewDir, "o6_getObjectNewDir"},
	/* EB */ {&ScummEngine_v6::o6_getObjectX, "o6_getObjectX"},
	/* EC */ {&ScummEngine_v6::o6_getObjectY, "o6_getObjectY"},
	/* ED */ {&ScummEngine_v8::o8_getActorChore, "o8_getActorChore"},
	/* EE */ {&ScummEngine_v6::o6_distObjectObject, "o6_distObjectObject"},
	/* EF */ {&ScummEngine_v6::o6_distPtPt, "o6_distPtPt"},
	/* F0 */ {&ScummEngine_v8::o8_getObjectImageX, "o8_getObjectImageX"},
	/* F1 */ {&ScummEngine_v8::o8_getObjectImageY, "o8_getObjectImageY"},
	/* F2 */ {&ScummEngine_v8::o8_getObjectImageWidth, "o8_getObjectImageWidth"},
	/* F3 */ {&ScummEngine_v8::o8_getObjectImageHeight, "o8_getObjectImageHeight"},
	/* F4 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F5 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* F6 */ {&ScummEngine_v8::o8_getStringWidth, "o8_getStringWidth"},
	/* F7 */ {&ScummEngine_v8::o8_getActorZPlane, "o8_getActorZPlane"},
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

// The table is local to this file, so this pointer is what makes it reachable through the engine
// object. Dispatch and the name lookup below index kOpcodesV8 directly, so changing the pointer
// alone does not change which handler runs.
void ScummEngine_v8::setupOpcodes() {
	_opcodesV8 = kOpcodesV8;
}

// The index is a byte and the table has 256 rows, so no bounds check is needed. Shortening the
// table would break that.
void ScummEngine_v8::executeOpcode(byte i) {
	(this->*(kOpcodesV8[i].proc))();
}

// Takes the name from the same row that executeOpcode dispatches through, so name and handler
// agree as long as each row is edited as a pair.
const char *ScummEngine_v8::getOpcodeDesc(byte i) {
	return kOpcodesV8[i].desc;
}

// ---- code words and variables ----

uint ScummEngine_v8::fetchScriptWord() {
	// Two checked 16-bit fetches: each finds the code again should it have moved.
	const uint low = ScummEngine::fetchScriptWord();
	// The low half comes first in the code, so the two fetches must stay separate statements in
	// this order. Halves 0x0005 and 0x8000 give 0x80000005, which readVar takes as bit variable 5.
	const uint high = ScummEngine::fetchScriptWord();
	return low | (high << 16);
}

// Same four bytes, reinterpreted as signed: 0xFFFFFFF6 becomes -10. o8_wait needs this for its
// backward jumps.
int ScummEngine_v8::fetchScriptWordSigned() {
	return (int)fetchScriptWord();
}

// The top four bits select the storage: all clear is a global, bit 31 a bit variable, bit 30 a
// local. The tests run in that order, so a number with both bits 31 and 30 set is a bit variable.
// With only bit 29 or 28 set, the number fits no kind and ends in the error.
int ScummEngine_v8::readVar(uint var) {
	if ((_debugChannelMask & DEBUG_VARS) || gDebugLevel > 8)
		debugChannel(DEBUG_VARS, "readvar(%d)", var);

	if (!(var & 0xF0000000)) {
		checkRange(_numVariables - 1, 0, (int)MIN<uint>(var, INT_MAX), "Variable %d out of range(r)");
		return ScummEngine::readVar(var);
	}
	if (var & 0x80000000) {
		// Clearing bit 31 also keeps the cast to int below from going negative.
		var &= 0x7FFFFFFF;
		checkRange(_numBitVariables - 1, 0, (int)var, "Bit variable %d out of range(r)");
		// Eight variables share a byte. Number 19 is byte 2 (19 >> 3) and bit 3 (19 & 7), so the
		// mask is 8. The result is normalised to 0 or 1 rather than the mask value.
		return (_bitVars[var >> 3] & (1 << (var & 7))) ? 1 : 0;
	}
	if (var & 0x40000000) {
		// Drops the whole top nibble, not just bit 30, so 0x40000003 and 0x50000003 both name
		// local 3.
		var &= 0x0FFFFFFF;
		// A script slot has 26 locals, numbered 0 to 25.
		checkRange(25, 0, (int)var, "Local variable %d out of range(r)");
		// 0xFF stands for no running script and is not a row of vm.localvar, so it has to be
		// caught before the indexing below.
		if (_runningScriptSlot == 0xFF)
			error("Local variable %d read with no script running", (int)var);
		return vm.localvar[_runningScriptSlot][var];
	}
	error("Illegal varbits (r)");
}

// Decodes the number exactly as readVar does; the two must change together, or a value would be
// written to one place and read back from another.
void ScummEngine_v8::writeVar(uint var, int value) {
	if ((_debugChannelMask & DEBUG_VARS) || gDebugLevel > 8)
		debugChannel(DEBUG_VARS, "writeVar(%d, %d)", var, value);

	if (!(var & 0xF0000000)) {
		checkRange(_numVariables - 1, 0, (int)MIN<uint>(var, INT_MAX), "Variable %d out of range(w)");
		// An index of 0xFF marks a variable that is not in use, so a write to global 255 must not
		// be taken for the text speed. With a configured speed of 7, a script writing 3 stores 7;
		// with a configured speed of 12, nothing is written at all.
		if (var == VAR_CHARINC && VAR_CHARINC != 0xFF && Common::ConfigManager::instance().hasKey("talkspeed")) {
			// The player's text speed wins over the scripts'; one outside 0..9 keeps the old value.
			const int speed = Common::ConfigManager::instance().getInt("talkspeed");
			if (speed < 0 || speed > 9)
				return;
			value = speed;
		}
		ScummEngine::writeVar(var, value);
		return;
	}
	if (var & 0x80000000) {
		var &= 0x7FFFFFFF;
		checkRange(_numBitVariables - 1, 0, (int)var, "Bit variable %d out of range(w)");
		// Any nonzero value sets the bit, so writing 6 reads back as 1. The other seven variables
		// in the byte are left as they were.
		if (value)
			_bitVars[var >> 3] |= (byte)(1 << (var & 7));
		else
			_bitVars[var >> 3] &= (byte)~(1 << (var & 7));
		return;
	}
	if (var & 0x40000000) {
		var &= 0x0FFFFFFF;
		checkRange(25, 0, (int)var, "Local variable %d out of range(w)");
		if (_runningScriptSlot == 0xFF)
			error("Local variable %d written with no script running", (int)var);
		// Locals belong to the slot that is running now, so the same number written by another
		// script lands in another row.
		vm.localvar[_runningScriptSlot][var] = value;
		return;
	}
	error("Illegal varbits (w)");
}

// ---- text ----

void ScummEngine_v8::decodeParseString(int m, int n) {
	// A reference, because the sub-operations change the slot's settings in place and those
	// changes must last: each call handles just one sub-operation, and the text printed by a later
	// call uses what earlier ones set.
	StringTab &st = _string[m];
	const int b = fetchScriptByte();
	switch (b) {
	case 0xCD:
		st.charset = (byte)pop();
		return;
	case 0xD1:
		// Only slot 5 is handled here. For other slots the code falls out of the switch and is
		// translated below: 0xD1 - 0xC8 is index 9, which gives version 6 code 75.
		if (m == 5) {
			// Text slot 5 queues a blast text.
			const int len = resourceStringLength(nullptr);
			// The string is copied out of the script before it is used, so the text stays valid
			// even if the code moves in memory.
			std::vector<byte> text;
			text.reserve(len + 1);
			// Runs to len inclusive to take the terminating zero as well. That ends the copy
			// properly and leaves the script pointer on the next opcode.
			for (int i = 0; i <= len; i++)
				text.push_back(fetchScriptByte());
			enqueueText(text.data(), st.xpos, st.ypos, st.color, st.charset, st.center);
			return;
		}
		break;
	// Accepted without any effect: nothing is popped and the slot is unchanged. It needs its own
	// case because it lies one past the end of the translation table and would otherwise be an
	// error.
	case 0xD2:
		return;
	default:
		break;
	}
	// The rest are version 6's sub-operations under other codes, from 0xC8 on; 0 none.
	static const byte kV6Codes[10] = {0xFE, 0xFF, 65, 66, 69, 0, 71, 72, 74, 75};
	// For 0xCB the index is 3 and the result 66. Codes outside 0xC8 to 0xD1 give 0, and so does
	// 0xCD, which the switch has already handled. A 0 skips textOp and goes straight to the error.
	const int v6 = b >= 0xC8 && b < 0xC8 + (int)sizeof(kV6Codes) ? kV6Codes[b - 0xC8] : 0;
	if (!v6 || !textOp(m, n, v6))
		error("decodeParseString: default case 0x%x", b);
}

void ScummEngine_v8::o8_blastText() {
	// Slot 5 is what makes decodeParseString queue the text instead of printing it. The slot's
	// position, colour and charset must have been set by earlier calls of this same opcode.
	decodeParseString(5, 0);
}

void ScummEngine_v8::o8_getStringWidth() {
	// The slot comes from the stack but the string is inline in the code, so both must be consumed
	// before the width can be worked out.
	const int slot = pop();
	const int len = resourceStringLength(nullptr);
	std::vector<byte> text;
	text.reserve(len + 1);
	for (int i = 0; i <= len; i++)
		text.push_back(fetchScriptByte());
	if (slot < 0 || slot >= (int)ARRAYSIZE(_string))
		error("o8_getStringWidth: text slot %d does not exist", slot);

	// The width is measured on the translated text, since that may be longer or shorter than the
	// string in the script. Both calls get the buffer's size as their limit.
	byte translated[512];
	translateText(text.data(), translated, sizeof(translated));

	// Glyph widths depend on the current charset, so the slot's own is selected for the measuring
	// only. The old one must be put back, or this query would change the font of text drawn
	// afterwards.
	const int oldCharset = _charset->getCurID();
	_charset->setCurID(_string[slot].charset);
	const int width = _charset->getStringWidth(0, translated, sizeof(translated));
	_charset->setCurID(oldCharset);
	push(width);
}

// ---- arithmetic and waits ----

void ScummEngine_v8::o8_mod() {
	// The divisor is on top of the stack. After pushing 17 and then 5, a is 5, b is 17 and the
	// result is 2. The sign follows the dividend, so -7 and 3 give -1.
	const int a = pop();
	const int b = pop();
	if (a == 0)
		error("division by zero");
	// INT_MIN % -1 would trap; its remainder is 0.
	push(a == -1 ? 0 : b % a);
}

// Waits by repetition: while the condition holds, the script pointer goes back and the script
// gives up its turn, so the test runs again when the script next gets one. Once the condition is
// false, execution goes on behind the operands.
void ScummEngine_v8::o8_wait() {
	const int sub = fetchScriptByte();
	// Two bytes back is the opcode plus its sub-operation, enough for the waits that take nothing
	// from the stack.
	int offset = -2;
	bool wait = false;

	switch (sub) {
	case 30: {
		// The actor number is popped, so repeating only the opcode would find it gone. The script
		// therefore supplies its own offset, which has to reach back to the code that pushes the
		// number. It is fetched even when there is no wait, to move past it.
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o8_wait:SO_WAIT_FOR_ACTOR");
		// An actor outside the current room does not hold the script up, even if it is still
		// moving.
		wait = a->isInCurrentRoom() && a->_moving;
		break;
	}
	case 31:
		wait = VAR(VAR_HAVE_MSG) != 0;
		break;
	case 32:
		// Both axes must have reached the target; a camera that has arrived in x but not in y
		// still counts as moving.
		wait = camera._cur.x != camera._target.x || camera._cur.y != camera._target.y;
		break;
	case 33:
		if (_sentenceNum) {
			// Looks at the last queued sentence. If it is not frozen, the wait goes on whatever
			// the sentence script does; if it is frozen, only a running sentence script keeps the
			// wait going.
			const SentenceTab &st = _sentence[_sentenceNum - 1];
			wait = !st.freezeCount || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		} else {
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		}
		break;
	case 34: {
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o8_wait:SO_WAIT_FOR_ANIMATION");
		wait = a->isInCurrentRoom() && a->_needRedraw;
		break;
	}
	case 35: {
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o8_wait:SO_WAIT_FOR_TURN");
		// Tests just the turning bit of _moving, so an actor that walks without that bit set does
		// not delay the script, unlike in case 30.
		wait = a->isInCurrentRoom() && (a->_moving & MF_TURN);
		break;
	}
	default:
		error("o8_wait: default case 0x%x", sub);
	}

	if (wait) {
		// The offset counts from behind all operands, since everything has been fetched by now.
		// The pointer must be moved before o6_breakHere, which suspends the script at its current
		// position.
		_scriptPointer += offset;
		o6_breakHere();
	}
}

// ---- arrays ----

void ScummEngine_v8::o8_dimArray() {
	const int sub = fetchScriptByte();
	// The array is named by a full 32-bit variable number, fetched before the switch because every
	// sub-operation has it.
	const int array = fetchScriptWord();
	switch (sub) {
	case 10:
	case 11:
		// The one popped value is the size; the 0 is the unused second dimension. Case 12 frees
		// the array and pops nothing, so the pop must stay inside this branch.
		defineArray(array, sub == 10 ? kArrayTypeInt : kArrayTypeString, 0, pop());
		break;
	case 12:
		nukeArray(array);
		break;
	default:
		error("o8_dimArray: default case 0x%x", sub);
	}
}

void ScummEngine_v8::o8_dim2dimArray() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	switch (sub) {
	case 10:
	case 11: {
		// The last value pushed is popped first and becomes the final argument of defineArray, the
		// place o8_dimArray uses for its single size. Swapping the two pops would swap rows and
		// columns.
		const int a = pop();
		const int b = pop();
		defineArray(array, sub == 10 ? kArrayTypeInt : kArrayTypeString, b, a);
		break;
	}
	case 12:
		nukeArray(array);
		break;
	default:
		error("o8_dim2dimArray: default case 0x%x", sub);
	}
}

void ScummEngine_v8::o8_arrayOps() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();

	if (sub == 21) {
		// The start index lies above the list on the stack, so it has to be popped before
		// getStackList.
		const int b = pop();
		int list[128];
		const int count = getStackList(list, 128);
		// A variable holding 0 has no array yet, so one is made just large enough. For start index
		// 2 and three values the size is 5 and elements 4, 3 and 2 are written. An existing array
		// is kept with its size and its other elements.
		if (readVar(array) == 0)
			defineArray(array, kArrayTypeInt, 0, b + count);
		for (int k = count - 1; k >= 0; k--)
			writeArray(array, 0, b + k, list[k]);
		return;
	}
	// 20 and 22: version 6's string and row assignments.
	if ((sub != 20 && sub != 22) || !arrayOp(sub == 20 ? 205 : 212, array))
		error("o8_arrayOps: default case 0x%x (array %d)", sub, array);
}

// ---- objects and actors ----

void ScummEngine_v8::o8_drawObject() {
	// The script pushes object, x, y and state, so they come off in reverse. Each pop has its own
	// statement because C++ does not fix the order in which function arguments are evaluated.
	const int state = pop();
	const int y = pop();
	const int x = pop();
	const int obj = pop();
	setObjectState(obj, state, x, y);
}

namespace {

// The object's record in the room, or a message naming the opcode.
const ObjectData &roomObject(ScummEngine_v8 &e, int obj, const char *opcode) {
	const int i = e.getObjectIndex(obj);
	// error does not return, so the index below is valid and callers need no check of their own.
	if (i < 0)
		error("%s: object %d is not in the room", opcode, obj);
	// The reference points into the room's object list, so use it at once, as the four callers do,
	// and do not keep it across a room change.
	return e._objs[i];
}

} // End of anonymous namespace

void ScummEngine_v8::o8_getObjectImageX() {
	// The position is pushed as stored, not divided by 8 as the HE 7.2 handler of the same purpose
	// does. An object that is not in the room is an error here, where that handler pushes 0.
	push(roomObject(*this, pop(), "o8_getObjectImageX").x);
}

void ScummEngine_v8::o8_getObjectImageY() {
	push(roomObject(*this, pop(), "o8_getObjectImageY").y);
}

void ScummEngine_v8::o8_getObjectImageWidth() {
	push(roomObject(*this, pop(), "o8_getObjectImageWidth").width);
}

void ScummEngine_v8::o8_getObjectImageHeight() {
	push(roomObject(*this, pop(), "o8_getObjectImageHeight").height);
}

void ScummEngine_v8::o8_getActorChore() {
	push(derefActor(pop(), "o8_getActorChore")->_frame);
}

void ScummEngine_v8::o8_getActorZPlane() {
	const Actor *a = derefActor(pop(), "o8_getActorZPlane");
	int z = a->_forceClip;
	// 100 means that no plane is forced, so the plane comes from the walk box the actor stands in.
	// Any other value is pushed unchanged, without the limit below.
	if (z == 100) {
		z = getMaskFromBox(a->_walkbox) & 0xFF;
		// The box may name more planes than the room has. Box value 5 in a room with _numZBuffer 4
		// gives 3, the last plane.
		if (z > gdi._numZBuffer - 1)
			z = gdi._numZBuffer - 1;
	}
	push(z);
}

// ---- video, camera, system ----

void ScummEngine_v8::o8_startVideo() {
	// The whole name is consumed before it is checked, so a refused video still leaves the script
	// at its next opcode and the game goes on without it.
	const int len = resourceStringLength(nullptr);
	std::vector<byte> name;
	name.reserve(len + 1);
	for (int i = 0; i <= len; i++)
		name.push_back(fetchScriptByte());
	const char *file = (const char *)name.data();
	// The name comes from script data, so it is checked before the player gets to open anything.
	if (!isGameFolderFileName(file)) {
		warning("Video '%s' is not a file of the game folder: not played", file);
		return;
	}
	SmushPlayer *sp = new SmushPlayer(this, 12);
	// file points into the name vector, which therefore has to live until play returns. The player
	// is deleted straight afterwards and keeps no state for a later video.
	sp->play(file);
	delete sp;
}

void ScummEngine_v8::o8_cameraOps() {
	const int sub = fetchScriptByte();
	// Both known codes are accepted and do nothing: the camera is not touched and nothing is
	// popped. Other codes stop with an error.
	if (sub != 0x32 && sub != 0x33)
		error("o8_cameraOps: default case 0x%x", sub);
}

void ScummEngine_v8::o8_systemOps() {
	const int sub = fetchScriptByte();
	// The same requests have other numbers in HE 7.2, where 158 restarts and 160 or 244 shut down,
	// so the two switches cannot share their cases.
	switch (sub) {
	case 0x28:
		restart();
		break;
	case 0x29:
		shutDown();
		break;
	default:
		error("o8_systemOps: invalid case 0x%x", sub);
	}
}

} // End of namespace Scumm
