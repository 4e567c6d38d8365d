// Humongous 6.0: the opcode table of HE version 61 games and its own handlers (state, room,
// actor, wait, kernel and sound operations), and the packed screen rectangles that save and
// restore a part of the room background in a script array.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/he_screen_pack.h"
#include "scumm/music.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/util.h"

namespace Scumm {

namespace {

// Maps the 256 opcode bytes to handlers and runs them; codes without an operation lead to
// o6_invalid, the rest to version 6 methods or to the methods below. Handlers take sub-operations
// from the code stream and operands from the script stack, and must consume operands even where
// the values are ignored. Room, actor and text operations pass numbers they do not treat
// themselves to the version 6 code. Actor operations share _curActor, which sub-operation 197 sets
// first. Kernel function 1 comes as a pair: the get form packs a screen rectangle into a new
// array, and the set form draws such an array back.
const ScummEngine_v60he::OpcodeEntryV60he kOpcodesV60he[256] = {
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
	/* 63 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 64 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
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
	/* 70 */ {&ScummEngine_v60he::o60_setState, "o60_setState"},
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
	/* 9A */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* 9B */ {&ScummEngine_v6::o6_resourceRoutines, "o6_resourceRoutines"},
	/* 9C */ {&ScummEngine_v60he::o60_roomOps, "o60_roomOps"},
	/* 9D */ {&ScummEngine_v60he::o60_actorOps, "o60_actorOps"},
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
	/* A9 */ {&ScummEngine_v60he::o60_wait, "o60_wait"},
	/* AA */ {&ScummEngine_v6::o6_getActorScaleX, "o6_getActorScaleX"},
	/* AB */ {&ScummEngine_v6::o6_getActorAnimCounter1, "o6_getActorAnimCounter1"},
	/* AC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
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
	/* BD */ {&ScummEngine_v6::o6_stopObjectCode, "o6_stopObjectCode"},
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
	/* C8 */ {&ScummEngine_v60he::o60_kernelGetFunctions, "o60_kernelGetFunctions"},
	/* C9 */ {&ScummEngine_v60he::o60_kernelSetFunctions, "o60_kernelSetFunctions"},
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
	/* D9 */ {&ScummEngine_v60he::o60_closeFile, "o60_closeFile"},
	/* DA */ {&ScummEngine_v60he::o60_openFile, "o60_openFile"},
	/* DB */ {&ScummEngine_v60he::o60_readFile, "o60_readFile"},
	/* DC */ {&ScummEngine_v60he::o60_writeFile, "o60_writeFile"},
	/* DD */ {&ScummEngine_v6::o6_findAllObjects, "o6_findAllObjects"},
	/* DE */ {&ScummEngine_v60he::o60_deleteFile, "o60_deleteFile"},
	/* DF */ {&ScummEngine_v60he::o60_rename, "o60_rename"},
	/* E0 */ {&ScummEngine_v60he::o60_soundOps, "o60_soundOps"},
	/* E1 */ {&ScummEngine_v6::o6_getPixel, "o6_getPixel"},
	/* E2 */ {&ScummEngine_v60he::o60_localizeArrayToScript, "o60_localizeArrayToScript"},
	/* E3 */ {&ScummEngine_v6::o6_pickVarRandom, "o6_pickVarRandom"},
	/* E4 */ {&ScummEngine_v6::o6_setBoxSet, "o6_setBoxSet"},
	/* E5 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E6 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E7 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E8 */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* E9 */ {&ScummEngine_v60he::o60_seekFilePos, "o60_seekFilePos"},
	/* EA */ {&ScummEngine_v60he::o60_redimArray, "o60_redimArray"},
	/* EB */ {&ScummEngine_v60he::o60_readFilePos, "o60_readFilePos"},
	/* EC */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
	/* ED */ {&ScummEngine_v6::o6_invalid, "o6_invalid"},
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

void ScummEngine_v60he::setupOpcodes() {
	_opcodesV60he = kOpcodesV60he;
}

// A byte index cannot leave the 256 entries, so no range check is needed. The handler is called on
// this object, which lets the table mix version 6 methods with those of this class.
void ScummEngine_v60he::executeOpcode(byte i) {
	(this->*(kOpcodesV60he[i].proc))();
}

const char *ScummEngine_v60he::getOpcodeDesc(byte i) {
	return kOpcodesV60he[i].desc;
}

// ---- objects and rooms ----

void ScummEngine_v60he::o60_setState() {
	const int state = pop();
	const int obj = pop();
	// Bit 0x8000 is a flag and not part of the state: 0x8003 stores state 3 without marking the
	// object's area for redrawing.
	if (state & 0x8000) {
		putState(obj, state & 0x7FFF);
		// From HE 72 a drawing of the object that is already queued is dropped too, so the quiet
		// change does not show through the queue.
		if (_heversion >= 72) {
			const int slot = getObjectIndex(obj);
			if (slot != -1)
				removeObjectFromDrawQueue(slot);
		}
		return;
	}
	putState(obj, state);
	markObjectRectAsDirty(obj);
	// With a redraw of the background pending, the queued object drawings are discarded.
	if (_bgNeedsRedraw)
		clearDrawObjectQueue();
}

void ScummEngine_v60he::exchangeObjects(int object1, int object2) {
	// Index 0 means not found, which works because the search starts at entry 1. Should a number
	// occur twice, the later entry counts.
	int i1 = 0, i2 = 0;
	for (int i = 1; i < _numLocalObjects; i++) {
		if (_objs[i].number == object1)
			i1 = i;
		if (_objs[i].number == object2)
			i2 = i;
	}
	// The swap works in one direction: object1 must lie behind object2. With object1 at 7 and
	// object2 at 3 they change places; the same call again finds 3 and 7 and does nothing. A
	// missing object also ends it here.
	if (!i1 || !i2 || i1 <= i2)
		return;
	stopObjectScript(object1);
	stopObjectScript(object2);
	SWAP(_objs[i1], _objs[i2]);
}

void ScummEngine_v60he::o60_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 172:
	case 175:
	case 176:
	case 177:
	case 179:
	case 182:
	case 186:
		// The version 6 operation reads the sub-operation again.
		_scriptPointer--;
		o6_roomOps();
		break;
	case 174: {
		const int b = pop();
		const int a = pop();
		// Up to HE 70 the script's lower limit is used. Later versions still push one, so it is
		// popped, but the band then reaches to the screen height.
		roomOpScreenBand(a, _heversion <= 70 ? b : (int)_screenHeight);
		break;
	}
	case 180: {
		const int slot = pop();
		const int flag = pop();
		// The request is just noted in the pending fields; no saving or loading happens inside the
		// opcode. The slot lies on top of the stack, the flag below it.
		_pendingSaveLoad = (byte)flag;
		_pendingSlot = (byte)slot;
		_pendingIsTemporary = true;
		break;
	}
	case 181:
		// From HE 70 the operand is taken and ignored; for earlier versions the code pointer goes
		// back one byte so that o6_roomOps can read the sub-operation itself.
		if (_heversion >= 70) {
			pop();
		} else {
			_scriptPointer--;
			o6_roomOps();
		}
		break;
	case 183:
		// Five operands are dropped, so the next opcode finds the stack as the script expects it.
		for (int i = 0; i < 5; i++)
			pop();
		break;
	case 187: {
		const int speed = pop();
		const int cycle = pop();
		// Scripts count colour cycles from 1 to 16 while the array starts at 0, so the check must
		// come before the index is used.
		checkRange(16, 1, cycle, "o60_roomOps: 187: color cycle out of range (%d)");
		// Integer division gives shorter delays for higher speeds: speed 1 gives 16384 / 76 = 215,
		// speed 4 gives 16384 / 304 = 53. Speed 0 is caught first, as it would divide by zero, and
		// gives delay 0. From speed 216 on the quotient is 0 as well.
		_colorCycles[cycle - 1].delay = (uint16)(speed != 0 ? 0x4000 / (speed * 76) : 0);
		break;
	}
	case 213:
		setCurrentPalette(pop());
		break;
	case 220: {
		const int dst = pop();
		const int src = pop();
		copyPalColor(dst, src);
		break;
	}
	case 221: {
		// The file name is the game's; saves keep their own names.
		_scriptPointer += resourceStringLength(nullptr) + 1;
		// The name lies in the code stream and the flag on the stack. Without the step over the
		// text and its terminator, the next opcode would be read from the middle of the name; a
		// name of 12 bytes takes 13.
		const int flag = pop();
		_pendingSaveLoad = (byte)flag;
		// The script gives no slot here, so slot 1 is used, unlike in sub-operation 180.
		_pendingSlot = 1;
		_pendingIsTemporary = true;
		break;
	}
	case 234: {
		const int object2 = pop();
		const int object1 = pop();
		// The order matters, because exchangeObjects swaps only when its first object lies behind
		// the second.
		exchangeObjects(object1, object2);
		break;
	}
	case 236: {
		const int room = pop();
		const int palette = pop();
		setRoomPalette(palette, room);
		break;
	}
	default:
		error("o60_roomOps: default case %d", sub);
	}
}

// ---- actors ----

void ScummEngine_v60he::o60_actorOps() {
	const int sub = fetchScriptByte();
	if (sub == 197) {
		// Handled before the actor is looked up, so an unusable old number cannot keep a script
		// from selecting a new actor. The choice holds for the following actor opcodes until it is
		// changed.
		_curActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_curActor, "o60_actorOps");
	if (!a)
		return;

	switch (sub) {
	case 30: {
		// The rectangle of the actors set up from now on.
		const int bottom = pop();
		// The operands come off in reverse: scripts push left, top, right and bottom.
		const int right = pop();
		const int top = pop();
		const int left = pop();
		// The rectangle is kept in the engine and not in the selected actor, which is left
		// unchanged here.
		_heActorClip.left = (int16)left;
		_heActorClip.top = (int16)top;
		_heActorClip.right = (int16)right;
		_heActorClip.bottom = (int16)bottom;
		break;
	}
	case 86: {
		const int colour = pop();
		const int slot = pop();
		// The slot is checked against 0 to 255 before the actor's palette is touched; the colour
		// lies above it on the stack.
		checkRange(255, 0, slot, "Illegal palette slot %d");
		a->remapActorPaletteColor(slot, colour);
		a->_needRedraw = true;
		break;
	}
	case 95:
	case 96:
		// 95 makes the actor ignore the walk boxes and 96 makes it obey them again. Both clear the
		// forced clipping, and an actor in the current room is placed anew under the changed rule.
		a->_ignoreBoxes = sub == 95;
		a->_forceClip = 0;
		if (a->isInCurrentRoom())
			a->putActor();
		break;
	case 98:
		a->_shadowMode = (byte)pop();
		a->_needRedraw = true;
		break;
	case 156:
		a->_charset = (byte)pop();
		break;
	case 218:
		a->drawActorToBackBuffer(a->_pos.x, a->_pos.y);
		break;
	case 219:
		// Once the actor leaves the back buffer mode, it needs a fresh drawing and a reset of the
		// background behind it, so both flags are set.
		a->_drawToBackBuf = false;
		a->_needRedraw = true;
		a->_needBgReset = true;
		break;
	case 225: {
		byte text[256];
		copyScriptString(text, sizeof(text));
		const int slot = pop();
		// The queue has 16 entries of 130 bytes: other slots are not written, long texts cut.
		if (slot < 0 || slot >= ARRAYSIZE(a->_heTalkQueue)) {
			warning("o60_actorOps: talk queue slot %d out of range", slot);
			// By now the text and the slot have been consumed, so the script goes on correctly
			// after a bad slot.
			break;
		}
		// Larger than the raw text, since the conversion can make a message longer. The result
		// lives on the C++ stack until setTalkQueueEntry has been called.
		byte expanded[1024];
		convertMessageToString(text, expanded, sizeof(expanded));
		a->setTalkQueueEntry(slot, expanded);
		break;
	}
	default:
		// 227 to 235 are refused before actorOp is asked, so it never sees them; any other number
		// not treated above is left to it.
		if ((sub >= 227 && sub <= 235) || !actorOp(a, sub))
			error("o60_actorOps: default case %d", sub);
	}
}

// ---- waiting ----

void ScummEngine_v60he::o60_wait() {
	const int sub = fetchScriptByte();
	// Two bytes back is the opcode itself: with the opcode at 100 and the sub-operation at 101,
	// the pointer stands at 102 and returns to 100. The same wait is then tested again when the
	// script next runs.
	int offset = -2;
	bool wait = false;
	switch (sub) {
	case 168: {
		// The actor number is popped, so repeating just the opcode would find no operand. The
		// script therefore gives its own distance back, counted from the end of this word. The
		// word is read before the test, so the pointer is past it when there is nothing to wait
		// for.
		offset = fetchScriptWordSigned();
		const Actor *a = derefActor(pop(), "o60_wait:168");
		wait = a->_moving != 0;
		break;
	}
	case 169:
		wait = VAR(VAR_HAVE_MSG) != 0;
		break;
	case 170:
		// Positions are compared in steps of 8 pixels: 163 and 167 both give 20 and end the wait,
		// while 159 gives 19 and goes on waiting for either.
		wait = camera._cur.x / 8 != camera._target.x / 8;
		break;
	case 171:
		// The last queued sentence decides. If it is not frozen the script waits; if it is frozen,
		// or none is queued, the wait lasts just while the sentence script is in use.
		if (_sentenceNum) {
			const SentenceTab &st = _sentence[_sentenceNum - 1];
			wait = !st.freezeCount || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		} else {
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		}
		break;
	default:
		error("o60_wait: default case 0x%x", sub);
	}
	if (wait) {
		// The pointer has to be set back before o6_breakHere gives up the turn, or the script
		// would resume behind the wait.
		_scriptPointer += offset;
		o6_breakHere();
	}
}

// ---- kernel functions ----

void ScummEngine_v60he::o60_kernelSetFunctions() {
	int args[29];
	// The first list entry is the function number and the entries after it are its parameters. The
	// whole list leaves the stack here, whichever function follows.
	const int num = getStackList(args, ARRAYSIZE(args));
	switch (args[0]) {
	case 1:
		unpackVirtScreenRect(args[1], args[2], args[3], args[4], args[5]);
		break;
	// Accepted without effect; their parameters went with the list.
	case 3:
	case 4:
	case 5:
	case 6:
	case 8:
		break;
	default:
		error("o60_kernelSetFunctions: default case %d (param count %d)", args[0], num);
	}
}

void ScummEngine_v60he::o60_kernelGetFunctions() {
	int args[29];
	getStackList(args, ARRAYSIZE(args));
	switch (args[0]) {
	case 1: {
		// The first pass has no target and just measures, so the array can be created large enough
		// for the second. The corners are passed by value, so both passes clip the same rectangle.
		// One that lies wholly outside the screen gives size 0, and the second pass then writes
		// nothing.
		const int size = packVirtScreenRect(nullptr, args[1], args[2], args[3], args[4]);
		// Variable 0 is cleared, then defineArray works through it, and the value found there
		// afterwards is pushed as the result for the script.
		writeVar(0, 0);
		ArrayHeader *ah = defineArray(0, kArrayTypeByte, 0, size);
		packVirtScreenRect(ah->data(), args[1], args[2], args[3], args[4]);
		push(readVar(0));
		break;
	}
	default:
		error("o60_kernelGetFunctions: default case %d", args[0]);
	}
}

// ---- sound ----

void ScummEngine_v60he::o60_soundOps() {
	const int sub = fetchScriptByte();
	// Popped ahead of the switch, so 223 takes its operand too although it does nothing with it.
	const int value = pop();
	switch (sub) {
	case 222:
		if (_musicPlayer)
			_musicPlayer->setMusicVolume(value);
		break;
	case 223:
		break;
	case 224:
		if (_soundFrontEnd)
			_soundFrontEnd->setOverrideFreq(value);
		break;
	default:
		error("o60_soundOps: default case 0x%x", sub);
	}
}

// ---- text ----

void ScummEngine_v60he::decodeParseString(int m, int n) {
	const int b = fetchScriptByte();
	if (b == 0xF9) {
		const int a = pop();
		// The top value is either 1, with a single colour below it, or the length of a colour
		// list. 5, 1 on the stack sets colour 5 and leaves the charset maps alone.
		if (a == 1) {
			_string[m].color = (byte)pop();
			return;
		}
		// Put back because getStackList expects the length on top of the list: 9, 8, 7, 3 is read
		// as three colours.
		push(a);
		int list[31];
		const int count = getStackList(list, ARRAYSIZE(list));
		const int charset = _string[1]._default.charset;
		// At most 16 entries are used, the size of the map, and no more than the script gave. Map
		// entries beyond a short list keep their old colours.
		for (int i = 0; i < 16 && i < count; i++) {
			_charsetColorMap[i] = (byte)list[i];
			// The list always reaches the active map; the stored copy is written only when the
			// charset number lies inside _charsetData.
			if (charset >= 0 && charset < ARRAYSIZE(_charsetData))
				_charsetData[charset][i] = (byte)list[i];
		}
		// Text takes the first colour of the map. After an empty list that is the colour the map
		// already held.
		_string[m].color = _charsetColorMap[0];
		return;
	}
	// 73 is refused here, before the shared code gets it. Other numbers go to textOp, which works
	// on the same entry m.
	if (b == 73 || !textOp(m, n, b))
		error("decodeParseString: default case 0x%x", b);
}

// ---- packed screen rectangles ----

int ScummEngine_v60he::virtScreenSavePack(byte *dst, const byte *src, int len, int) {
	// The last parameter has no name because it is not used. With a null dst the return value is
	// still the packed size, which the measuring pass depends on.
	return heScreenPackRow(dst, src, len, true);
}

namespace {

// The rectangle inside the main virtual screen, in its own rows; false when nothing is left.
bool clipToMainScreen(const VirtScreen &vs, int &x1, int &y1, int &x2, int &y2) {
	// The rows are made relative to the virtual screen before they are limited: with topLine 16,
	// row 20 becomes 4. The corners are changed in place, even when the result is false.
	y1 -= vs.topLine;
	y2 -= vs.topLine;
	x1 = MAX(x1, 0);
	y1 = MAX(y1, 0);
	// Columns count from the scroll position, so the room to the right shrinks with it: with w 640
	// and scrollX 320, the last usable column is 319. Both corners belong to the rectangle.
	x2 = MIN(x2, (int)vs.w - 1 - (int)vs.scrollX);
	y2 = MIN(y2, (int)vs.h - 1);
	return vs.pixels && x1 <= x2 && y1 <= y2;
}

} // End of anonymous namespace

int ScummEngine_v60he::packVirtScreenRect(byte *dst, int x1, int y1, int x2, int y2) {
	const VirtScreen &vs = _virtScreens[kMainVirtScreen];
	// The corners are this method's own copies, so clipping does not affect the caller.
	if (!clipToMainScreen(vs, x1, y1, x2, y2))
		return 0;
	int size = 0;
	for (int y = y1; y <= y2; y++) {
		// The back buffer is preferred as the source where there is one; the visible pixels serve
		// otherwise.
		const byte *row = vs.backPixels ? vs.getBackPixels(x1, y) : vs.getPixels(x1, y);
		// Rows are packed one by one and simply joined. Neither width nor position is stored, so
		// unpacking needs a rectangle that clips to the same shape.
		const int n = virtScreenSavePack(dst, row, x2 - x1 + 1, 0);
		if (dst)
			dst += n;
		size += n;
	}
	return size;
}

void ScummEngine_v60he::unpackVirtScreenRect(int arrayId, int x1, int y1, int x2, int y2) {
	uint32 size = 0;
	// size is the limit for the reads below; without the array nothing is drawn.
	const byte *data = heArrayBytes(arrayId, &size);
	if (!data) {
		warning("unpackVirtScreenRect: array %d does not exist", arrayId);
		return;
	}
	VirtScreen &vs = _virtScreens[kMainVirtScreen];
	// Clipped by the same rules as when packing, so equal corners give equal row lengths as long
	// as the screen's layout and scroll position are unchanged.
	if (!clipToMainScreen(vs, x1, y1, x2, y2))
		return;

	// The packets run on across row ends; the unpacker never reads past the array.
	uint32 pos = 0;
	// The packet state lives outside both loops, which lets a packet continue in the next row. A
	// count of 0 makes the first pixel read a control byte.
	int count = 0;
	bool isRun = false;
	byte value = 0;
	for (int y = y1; y <= y2; y++) {
		for (int x = x1; x <= x2; x++) {
			if (count == 0) {
				if (pos >= size)
					goto done;
				const byte c = data[pos++];
				// The upper seven bits hold the length less one, and the lowest bit marks a run.
				// 0x07 gives 3 + 1 = 4 pixels of the one value that follows; 0x04 gives 2 + 1 = 3
				// pixels with a byte each. The longest packet covers 128 pixels.
				count = (c >> 1) + 1;
				isRun = c & 1;
				if (isRun) {
					// A run cut off before its value ends the unpacking. Pixels not reached keep
					// what they showed before.
					if (pos >= size)
						goto done;
					value = data[pos++];
				}
			}
			byte b;
			if (isRun) {
				b = value;
			} else {
				if (pos >= size)
					goto done;
				b = data[pos++];
			}
			count--;
			*vs.getPixels(x, y) = b;
			// The back buffer gets the same pixel, or a later restore from it would bring back the
			// old picture.
			if (vs.backPixels)
				*vs.getBackPixels(x, y) = b;
		}
	}
done:
	// Reached after a full unpack and after data that ended early, so pixels drawn up to then are
	// also shown. The whole clipped rectangle is marked, in the virtual screen's own rows, with
	// the bottom given as one past the last row.
	markRectAsDirty(kMainVirtScreen, x1, x2, y1, y2 + 1, 95);
}

} // End of namespace Scumm
