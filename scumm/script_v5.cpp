// Versions 3 to 5: the opcode table, operand decoding, and the opcodes of flow, arithmetic,
// expressions and script control.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/scumm_v5.h"
#include "scumm/sound.h"
#include "scumm/util.h"

#include <climits>

namespace Scumm {

namespace {

// The position in the table is the opcode, so the order of the entries must not change. Many
// handlers stand at several positions that differ in their high bits, which the handler itself
// reads from _opcode: 0x1A and 0x9A are both o5_move, and o5_startScript has eight entries for its
// operand kind and its two flags. The high bits are not free everywhere, though: 0x18 is
// o5_jumpRelative but 0x98 is o5_systemOps. All 256 byte values are present, so a lookup by byte
// needs no range check.
const ScummEngine_v5::OpcodeEntryV5 kOpcodesV5[256] = {
	/* 00 */ {&ScummEngine_v5::o5_stopObjectCode, "o5_stopObjectCode"},
	/* 01 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* 02 */ {&ScummEngine_v5::o5_startMusic, "o5_startMusic"},
	/* 03 */ {&ScummEngine_v5::o5_getActorRoom, "o5_getActorRoom"},
	/* 04 */ {&ScummEngine_v5::o5_isGreaterEqual, "o5_isGreaterEqual"},
	/* 05 */ {&ScummEngine_v5::o5_drawObject, "o5_drawObject"},
	/* 06 */ {&ScummEngine_v5::o5_getActorElevation, "o5_getActorElevation"},
	/* 07 */ {&ScummEngine_v5::o5_setState, "o5_setState"},
	/* 08 */ {&ScummEngine_v5::o5_isNotEqual, "o5_isNotEqual"},
	/* 09 */ {&ScummEngine_v5::o5_faceActor, "o5_faceActor"},
	/* 0A */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* 0B */ {&ScummEngine_v5::o5_getVerbEntrypoint, "o5_getVerbEntrypoint"},
	/* 0C */ {&ScummEngine_v5::o5_resourceRoutines, "o5_resourceRoutines"},
	/* 0D */ {&ScummEngine_v5::o5_walkActorToActor, "o5_walkActorToActor"},
	/* 0E */ {&ScummEngine_v5::o5_putActorAtObject, "o5_putActorAtObject"},
	/* 0F */ {&ScummEngine_v5::o5_getObjectState, "o5_getObjectState"},
	/* 10 */ {&ScummEngine_v5::o5_getObjectOwner, "o5_getObjectOwner"},
	/* 11 */ {&ScummEngine_v5::o5_animateActor, "o5_animateActor"},
	/* 12 */ {&ScummEngine_v5::o5_panCameraTo, "o5_panCameraTo"},
	/* 13 */ {&ScummEngine_v5::o5_actorOps, "o5_actorOps"},
	/* 14 */ {&ScummEngine_v5::o5_print, "o5_print"},
	/* 15 */ {&ScummEngine_v5::o5_actorFromPos, "o5_actorFromPos"},
	/* 16 */ {&ScummEngine_v5::o5_getRandomNr, "o5_getRandomNr"},
	/* 17 */ {&ScummEngine_v5::o5_and, "o5_and"},
	/* 18 */ {&ScummEngine_v5::o5_jumpRelative, "o5_jumpRelative"},
	/* 19 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* 1A */ {&ScummEngine_v5::o5_move, "o5_move"},
	/* 1B */ {&ScummEngine_v5::o5_multiply, "o5_multiply"},
	/* 1C */ {&ScummEngine_v5::o5_startSound, "o5_startSound"},
	/* 1D */ {&ScummEngine_v5::o5_ifClassOfIs, "o5_ifClassOfIs"},
	/* 1E */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* 1F */ {&ScummEngine_v5::o5_isActorInBox, "o5_isActorInBox"},
	/* 20 */ {&ScummEngine_v5::o5_stopMusic, "o5_stopMusic"},
	/* 21 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* 22 */ {&ScummEngine_v5::o5_getAnimCounter, "o5_getAnimCounter"},
	/* 23 */ {&ScummEngine_v5::o5_getActorY, "o5_getActorY"},
	/* 24 */ {&ScummEngine_v5::o5_loadRoomWithEgo, "o5_loadRoomWithEgo"},
	/* 25 */ {&ScummEngine_v5::o5_pickupObject, "o5_pickupObject"},
	/* 26 */ {&ScummEngine_v5::o5_setVarRange, "o5_setVarRange"},
	/* 27 */ {&ScummEngine_v5::o5_stringOps, "o5_stringOps"},
	/* 28 */ {&ScummEngine_v5::o5_equalZero, "o5_equalZero"},
	/* 29 */ {&ScummEngine_v5::o5_setOwnerOf, "o5_setOwnerOf"},
	/* 2A */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* 2B */ {&ScummEngine_v5::o5_delayVariable, "o5_delayVariable"},
	/* 2C */ {&ScummEngine_v5::o5_cursorCommand, "o5_cursorCommand"},
	/* 2D */ {&ScummEngine_v5::o5_putActorInRoom, "o5_putActorInRoom"},
	/* 2E */ {&ScummEngine_v5::o5_delay, "o5_delay"},
	/* 2F */ {&ScummEngine_v5::o5_ifNotState, "o5_ifNotState"},
	/* 30 */ {&ScummEngine_v5::o5_matrixOps, "o5_matrixOps"},
	/* 31 */ {&ScummEngine_v5::o5_getInventoryCount, "o5_getInventoryCount"},
	/* 32 */ {&ScummEngine_v5::o5_setCameraAt, "o5_setCameraAt"},
	/* 33 */ {&ScummEngine_v5::o5_roomOps, "o5_roomOps"},
	/* 34 */ {&ScummEngine_v5::o5_getDist, "o5_getDist"},
	/* 35 */ {&ScummEngine_v5::o5_findObject, "o5_findObject"},
	/* 36 */ {&ScummEngine_v5::o5_walkActorToObject, "o5_walkActorToObject"},
	/* 37 */ {&ScummEngine_v5::o5_startObject, "o5_startObject"},
	/* 38 */ {&ScummEngine_v5::o5_lessOrEqual, "o5_lessOrEqual"},
	/* 39 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* 3A */ {&ScummEngine_v5::o5_subtract, "o5_subtract"},
	/* 3B */ {&ScummEngine_v5::o5_getActorScale, "o5_getActorScale"},
	/* 3C */ {&ScummEngine_v5::o5_stopSound, "o5_stopSound"},
	/* 3D */ {&ScummEngine_v5::o5_findInventory, "o5_findInventory"},
	/* 3E */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* 3F */ {&ScummEngine_v5::o5_drawBox, "o5_drawBox"},
	/* 40 */ {&ScummEngine_v5::o5_cutscene, "o5_cutscene"},
	/* 41 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* 42 */ {&ScummEngine_v5::o5_chainScript, "o5_chainScript"},
	/* 43 */ {&ScummEngine_v5::o5_getActorX, "o5_getActorX"},
	/* 44 */ {&ScummEngine_v5::o5_isLess, "o5_isLess"},
	/* 45 */ {&ScummEngine_v5::o5_drawObject, "o5_drawObject"},
	/* 46 */ {&ScummEngine_v5::o5_increment, "o5_increment"},
	/* 47 */ {&ScummEngine_v5::o5_setState, "o5_setState"},
	/* 48 */ {&ScummEngine_v5::o5_isEqual, "o5_isEqual"},
	/* 49 */ {&ScummEngine_v5::o5_faceActor, "o5_faceActor"},
	/* 4A */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* 4B */ {&ScummEngine_v5::o5_getVerbEntrypoint, "o5_getVerbEntrypoint"},
	/* 4C */ {&ScummEngine_v5::o5_soundKludge, "o5_soundKludge"},
	/* 4D */ {&ScummEngine_v5::o5_walkActorToActor, "o5_walkActorToActor"},
	/* 4E */ {&ScummEngine_v5::o5_putActorAtObject, "o5_putActorAtObject"},
	/* 4F */ {&ScummEngine_v5::o5_ifState, "o5_ifState"},
	/* 50 */ {&ScummEngine_v5::o5_pickupObjectOld, "o5_pickupObjectOld"},
	/* 51 */ {&ScummEngine_v5::o5_animateActor, "o5_animateActor"},
	/* 52 */ {&ScummEngine_v5::o5_actorFollowCamera, "o5_actorFollowCamera"},
	/* 53 */ {&ScummEngine_v5::o5_actorOps, "o5_actorOps"},
	/* 54 */ {&ScummEngine_v5::o5_setObjectName, "o5_setObjectName"},
	/* 55 */ {&ScummEngine_v5::o5_actorFromPos, "o5_actorFromPos"},
	/* 56 */ {&ScummEngine_v5::o5_getActorMoving, "o5_getActorMoving"},
	/* 57 */ {&ScummEngine_v5::o5_or, "o5_or"},
	/* 58 */ {&ScummEngine_v5::o5_beginOverride, "o5_beginOverride"},
	/* 59 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* 5A */ {&ScummEngine_v5::o5_add, "o5_add"},
	/* 5B */ {&ScummEngine_v5::o5_divide, "o5_divide"},
	/* 5C */ {&ScummEngine_v5::o5_oldRoomEffect, "o5_oldRoomEffect"},
	/* 5D */ {&ScummEngine_v5::o5_setClass, "o5_setClass"},
	/* 5E */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* 5F */ {&ScummEngine_v5::o5_isActorInBox, "o5_isActorInBox"},
	/* 60 */ {&ScummEngine_v5::o5_freezeScripts, "o5_freezeScripts"},
	/* 61 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* 62 */ {&ScummEngine_v5::o5_stopScript, "o5_stopScript"},
	/* 63 */ {&ScummEngine_v5::o5_getActorFacing, "o5_getActorFacing"},
	/* 64 */ {&ScummEngine_v5::o5_loadRoomWithEgo, "o5_loadRoomWithEgo"},
	/* 65 */ {&ScummEngine_v5::o5_pickupObject, "o5_pickupObject"},
	/* 66 */ {&ScummEngine_v5::o5_getClosestObjActor, "o5_getClosestObjActor"},
	/* 67 */ {&ScummEngine_v5::o5_getStringWidth, "o5_getStringWidth"},
	/* 68 */ {&ScummEngine_v5::o5_isScriptRunning, "o5_isScriptRunning"},
	/* 69 */ {&ScummEngine_v5::o5_setOwnerOf, "o5_setOwnerOf"},
	/* 6A */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* 6B */ {&ScummEngine_v5::o5_debug, "o5_debug"},
	/* 6C */ {&ScummEngine_v5::o5_getActorWidth, "o5_getActorWidth"},
	/* 6D */ {&ScummEngine_v5::o5_putActorInRoom, "o5_putActorInRoom"},
	/* 6E */ {&ScummEngine_v5::o5_stopObjectScript, "o5_stopObjectScript"},
	/* 6F */ {&ScummEngine_v5::o5_ifNotState, "o5_ifNotState"},
	/* 70 */ {&ScummEngine_v5::o5_lights, "o5_lights"},
	/* 71 */ {&ScummEngine_v5::o5_getActorCostume, "o5_getActorCostume"},
	/* 72 */ {&ScummEngine_v5::o5_loadRoom, "o5_loadRoom"},
	/* 73 */ {&ScummEngine_v5::o5_roomOps, "o5_roomOps"},
	/* 74 */ {&ScummEngine_v5::o5_getDist, "o5_getDist"},
	/* 75 */ {&ScummEngine_v5::o5_findObject, "o5_findObject"},
	/* 76 */ {&ScummEngine_v5::o5_walkActorToObject, "o5_walkActorToObject"},
	/* 77 */ {&ScummEngine_v5::o5_startObject, "o5_startObject"},
	/* 78 */ {&ScummEngine_v5::o5_isGreater, "o5_isGreater"},
	/* 79 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* 7A */ {&ScummEngine_v5::o5_verbOps, "o5_verbOps"},
	/* 7B */ {&ScummEngine_v5::o5_getActorWalkBox, "o5_getActorWalkBox"},
	/* 7C */ {&ScummEngine_v5::o5_isSoundRunning, "o5_isSoundRunning"},
	/* 7D */ {&ScummEngine_v5::o5_findInventory, "o5_findInventory"},
	/* 7E */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* 7F */ {&ScummEngine_v5::o5_drawBox, "o5_drawBox"},
	/* 80 */ {&ScummEngine_v5::o5_breakHere, "o5_breakHere"},
	/* 81 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* 82 */ {&ScummEngine_v5::o5_startMusic, "o5_startMusic"},
	/* 83 */ {&ScummEngine_v5::o5_getActorRoom, "o5_getActorRoom"},
	/* 84 */ {&ScummEngine_v5::o5_isGreaterEqual, "o5_isGreaterEqual"},
	/* 85 */ {&ScummEngine_v5::o5_drawObject, "o5_drawObject"},
	/* 86 */ {&ScummEngine_v5::o5_getActorElevation, "o5_getActorElevation"},
	/* 87 */ {&ScummEngine_v5::o5_setState, "o5_setState"},
	/* 88 */ {&ScummEngine_v5::o5_isNotEqual, "o5_isNotEqual"},
	/* 89 */ {&ScummEngine_v5::o5_faceActor, "o5_faceActor"},
	/* 8A */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* 8B */ {&ScummEngine_v5::o5_getVerbEntrypoint, "o5_getVerbEntrypoint"},
	/* 8C */ {&ScummEngine_v5::o5_resourceRoutines, "o5_resourceRoutines"},
	/* 8D */ {&ScummEngine_v5::o5_walkActorToActor, "o5_walkActorToActor"},
	/* 8E */ {&ScummEngine_v5::o5_putActorAtObject, "o5_putActorAtObject"},
	/* 8F */ {&ScummEngine_v5::o5_getObjectState, "o5_getObjectState"},
	/* 90 */ {&ScummEngine_v5::o5_getObjectOwner, "o5_getObjectOwner"},
	/* 91 */ {&ScummEngine_v5::o5_animateActor, "o5_animateActor"},
	/* 92 */ {&ScummEngine_v5::o5_panCameraTo, "o5_panCameraTo"},
	/* 93 */ {&ScummEngine_v5::o5_actorOps, "o5_actorOps"},
	/* 94 */ {&ScummEngine_v5::o5_print, "o5_print"},
	/* 95 */ {&ScummEngine_v5::o5_actorFromPos, "o5_actorFromPos"},
	/* 96 */ {&ScummEngine_v5::o5_getRandomNr, "o5_getRandomNr"},
	/* 97 */ {&ScummEngine_v5::o5_and, "o5_and"},
	/* 98 */ {&ScummEngine_v5::o5_systemOps, "o5_systemOps"},
	/* 99 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* 9A */ {&ScummEngine_v5::o5_move, "o5_move"},
	/* 9B */ {&ScummEngine_v5::o5_multiply, "o5_multiply"},
	/* 9C */ {&ScummEngine_v5::o5_startSound, "o5_startSound"},
	/* 9D */ {&ScummEngine_v5::o5_ifClassOfIs, "o5_ifClassOfIs"},
	/* 9E */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* 9F */ {&ScummEngine_v5::o5_isActorInBox, "o5_isActorInBox"},
	/* A0 */ {&ScummEngine_v5::o5_stopObjectCode, "o5_stopObjectCode"},
	/* A1 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* A2 */ {&ScummEngine_v5::o5_getAnimCounter, "o5_getAnimCounter"},
	/* A3 */ {&ScummEngine_v5::o5_getActorY, "o5_getActorY"},
	/* A4 */ {&ScummEngine_v5::o5_loadRoomWithEgo, "o5_loadRoomWithEgo"},
	/* A5 */ {&ScummEngine_v5::o5_pickupObject, "o5_pickupObject"},
	/* A6 */ {&ScummEngine_v5::o5_setVarRange, "o5_setVarRange"},
	/* A7 */ {&ScummEngine_v5::o5_saveLoadVars, "o5_saveLoadVars"},
	/* A8 */ {&ScummEngine_v5::o5_notEqualZero, "o5_notEqualZero"},
	/* A9 */ {&ScummEngine_v5::o5_setOwnerOf, "o5_setOwnerOf"},
	/* AA */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* AB */ {&ScummEngine_v5::o5_saveRestoreVerbs, "o5_saveRestoreVerbs"},
	/* AC */ {&ScummEngine_v5::o5_expression, "o5_expression"},
	/* AD */ {&ScummEngine_v5::o5_putActorInRoom, "o5_putActorInRoom"},
	/* AE */ {&ScummEngine_v5::o5_wait, "o5_wait"},
	/* AF */ {&ScummEngine_v5::o5_ifNotState, "o5_ifNotState"},
	/* B0 */ {&ScummEngine_v5::o5_matrixOps, "o5_matrixOps"},
	/* B1 */ {&ScummEngine_v5::o5_getInventoryCount, "o5_getInventoryCount"},
	/* B2 */ {&ScummEngine_v5::o5_setCameraAt, "o5_setCameraAt"},
	/* B3 */ {&ScummEngine_v5::o5_roomOps, "o5_roomOps"},
	/* B4 */ {&ScummEngine_v5::o5_getDist, "o5_getDist"},
	/* B5 */ {&ScummEngine_v5::o5_findObject, "o5_findObject"},
	/* B6 */ {&ScummEngine_v5::o5_walkActorToObject, "o5_walkActorToObject"},
	/* B7 */ {&ScummEngine_v5::o5_startObject, "o5_startObject"},
	/* B8 */ {&ScummEngine_v5::o5_lessOrEqual, "o5_lessOrEqual"},
	/* B9 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* BA */ {&ScummEngine_v5::o5_subtract, "o5_subtract"},
	/* BB */ {&ScummEngine_v5::o5_getActorScale, "o5_getActorScale"},
	/* BC */ {&ScummEngine_v5::o5_stopSound, "o5_stopSound"},
	/* BD */ {&ScummEngine_v5::o5_findInventory, "o5_findInventory"},
	/* BE */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* BF */ {&ScummEngine_v5::o5_drawBox, "o5_drawBox"},
	/* C0 */ {&ScummEngine_v5::o5_endCutscene, "o5_endCutscene"},
	/* C1 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* C2 */ {&ScummEngine_v5::o5_chainScript, "o5_chainScript"},
	/* C3 */ {&ScummEngine_v5::o5_getActorX, "o5_getActorX"},
	/* C4 */ {&ScummEngine_v5::o5_isLess, "o5_isLess"},
	/* C5 */ {&ScummEngine_v5::o5_drawObject, "o5_drawObject"},
	/* C6 */ {&ScummEngine_v5::o5_decrement, "o5_decrement"},
	/* C7 */ {&ScummEngine_v5::o5_setState, "o5_setState"},
	/* C8 */ {&ScummEngine_v5::o5_isEqual, "o5_isEqual"},
	/* C9 */ {&ScummEngine_v5::o5_faceActor, "o5_faceActor"},
	/* CA */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* CB */ {&ScummEngine_v5::o5_getVerbEntrypoint, "o5_getVerbEntrypoint"},
	/* CC */ {&ScummEngine_v5::o5_pseudoRoom, "o5_pseudoRoom"},
	/* CD */ {&ScummEngine_v5::o5_walkActorToActor, "o5_walkActorToActor"},
	/* CE */ {&ScummEngine_v5::o5_putActorAtObject, "o5_putActorAtObject"},
	/* CF */ {&ScummEngine_v5::o5_ifState, "o5_ifState"},
	/* D0 */ {&ScummEngine_v5::o5_pickupObjectOld, "o5_pickupObjectOld"},
	/* D1 */ {&ScummEngine_v5::o5_animateActor, "o5_animateActor"},
	/* D2 */ {&ScummEngine_v5::o5_actorFollowCamera, "o5_actorFollowCamera"},
	/* D3 */ {&ScummEngine_v5::o5_actorOps, "o5_actorOps"},
	/* D4 */ {&ScummEngine_v5::o5_setObjectName, "o5_setObjectName"},
	/* D5 */ {&ScummEngine_v5::o5_actorFromPos, "o5_actorFromPos"},
	/* D6 */ {&ScummEngine_v5::o5_getActorMoving, "o5_getActorMoving"},
	/* D7 */ {&ScummEngine_v5::o5_or, "o5_or"},
	/* D8 */ {&ScummEngine_v5::o5_printEgo, "o5_printEgo"},
	/* D9 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* DA */ {&ScummEngine_v5::o5_add, "o5_add"},
	/* DB */ {&ScummEngine_v5::o5_divide, "o5_divide"},
	/* DC */ {&ScummEngine_v5::o5_oldRoomEffect, "o5_oldRoomEffect"},
	/* DD */ {&ScummEngine_v5::o5_setClass, "o5_setClass"},
	/* DE */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* DF */ {&ScummEngine_v5::o5_isActorInBox, "o5_isActorInBox"},
	/* E0 */ {&ScummEngine_v5::o5_freezeScripts, "o5_freezeScripts"},
	/* E1 */ {&ScummEngine_v5::o5_putActor, "o5_putActor"},
	/* E2 */ {&ScummEngine_v5::o5_stopScript, "o5_stopScript"},
	/* E3 */ {&ScummEngine_v5::o5_getActorFacing, "o5_getActorFacing"},
	/* E4 */ {&ScummEngine_v5::o5_loadRoomWithEgo, "o5_loadRoomWithEgo"},
	/* E5 */ {&ScummEngine_v5::o5_pickupObject, "o5_pickupObject"},
	/* E6 */ {&ScummEngine_v5::o5_getClosestObjActor, "o5_getClosestObjActor"},
	/* E7 */ {&ScummEngine_v5::o5_getStringWidth, "o5_getStringWidth"},
	/* E8 */ {&ScummEngine_v5::o5_isScriptRunning, "o5_isScriptRunning"},
	/* E9 */ {&ScummEngine_v5::o5_setOwnerOf, "o5_setOwnerOf"},
	/* EA */ {&ScummEngine_v5::o5_startScript, "o5_startScript"},
	/* EB */ {&ScummEngine_v5::o5_debug, "o5_debug"},
	/* EC */ {&ScummEngine_v5::o5_getActorWidth, "o5_getActorWidth"},
	/* ED */ {&ScummEngine_v5::o5_putActorInRoom, "o5_putActorInRoom"},
	/* EE */ {&ScummEngine_v5::o5_stopObjectScript, "o5_stopObjectScript"},
	/* EF */ {&ScummEngine_v5::o5_ifNotState, "o5_ifNotState"},
	/* F0 */ {&ScummEngine_v5::o5_lights, "o5_lights"},
	/* F1 */ {&ScummEngine_v5::o5_getActorCostume, "o5_getActorCostume"},
	/* F2 */ {&ScummEngine_v5::o5_loadRoom, "o5_loadRoom"},
	/* F3 */ {&ScummEngine_v5::o5_roomOps, "o5_roomOps"},
	/* F4 */ {&ScummEngine_v5::o5_getDist, "o5_getDist"},
	/* F5 */ {&ScummEngine_v5::o5_findObject, "o5_findObject"},
	/* F6 */ {&ScummEngine_v5::o5_walkActorToObject, "o5_walkActorToObject"},
	/* F7 */ {&ScummEngine_v5::o5_startObject, "o5_startObject"},
	/* F8 */ {&ScummEngine_v5::o5_isGreater, "o5_isGreater"},
	/* F9 */ {&ScummEngine_v5::o5_doSentence, "o5_doSentence"},
	/* FA */ {&ScummEngine_v5::o5_verbOps, "o5_verbOps"},
	/* FB */ {&ScummEngine_v5::o5_getActorWalkBox, "o5_getActorWalkBox"},
	/* FC */ {&ScummEngine_v5::o5_isSoundRunning, "o5_isSoundRunning"},
	/* FD */ {&ScummEngine_v5::o5_findInventory, "o5_findInventory"},
	/* FE */ {&ScummEngine_v5::o5_walkActorTo, "o5_walkActorTo"},
	/* FF */ {&ScummEngine_v5::o5_drawBox, "o5_drawBox"},
};

} // End of anonymous namespace

void ScummEngine_v5::setupOpcodes() {
	_opcodesV5 = kOpcodesV5;
}

// The argument only picks the handler. Handlers take their operand and flag bits from _opcode, so
// the caller must have set _opcode to the same value first, as o5_expression does.
void ScummEngine_v5::executeOpcode(byte i) {
	(this->*(kOpcodesV5[i].proc))();
}

const char *ScummEngine_v5::getOpcodeDesc(byte i) {
	return kOpcodesV5[i].desc;
}

// ---- operands ----

int ScummEngine_v5::getVar() {
	// The script holds the number of the variable, and the value is looked up when the operand is
	// read. An opcode that is run again, such as o5_wait, therefore sees the current value.
	return readVar(fetchScriptWord());
}

int ScummEngine_v5::getVarOrDirectByte(byte mask) {
	// The mask names the bit of _opcode that belongs to this operand, so an operand must be read
	// while _opcode still holds its own opcode or sub-opcode. A direct byte and a variable number
	// can differ in size, and reading the wrong kind would put every later fetch of the script out
	// of step.
	if (_opcode & mask)
		return getVar();
	return fetchScriptByte();
}

int ScummEngine_v5::getVarOrDirectWord(byte mask) {
	if (_opcode & mask)
		return getVar();
	return fetchScriptWordSigned();
}

int ScummEngine_v5::fetchWordList(int *args) {
	// Unused places read as 0, so callers can pass the array on without looking at the count. The
	// array must have room for kWordListSize values.
	for (int i = 0; i < kWordListSize; i++)
		args[i] = 0;
	int num = 0;
	// Each value follows a byte of its own, which goes into _opcode so that PARAM_1 can mark the
	// value as a variable; 0xFF ends the list. An element without that bit and with the word 5,
	// followed by 0xFF, gives args[0] = 5 and a count of 1. On return _opcode is 0xFF, so callers
	// must take what they need from it beforehand.
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		const int value = getVarOrDirectWord(PARAM_1);
		// Surplus values are dropped but still read, which leaves the script pointer behind the
		// 0xFF just as for a short list.
		if (num < kWordListSize)
			args[num++] = value;
		else
			warning("Script %d: a word list longer than %d values, %d dropped",
			        _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1, kWordListSize, value);
	}
	return num;
}

void ScummEngine_v5::jumpRelative(bool cond) {
	// A true condition steps over the offset and runs on into the code behind it; a false one
	// takes the jump. The body of a script's "if" thus stands directly after the comparison, and
	// the jump leads past it.
	if (cond)
		fetchScriptWord();
	else
		o5_jumpRelative();
}

// ---- jumps and comparisons ----

void ScummEngine_v5::o5_jumpRelative() {
	// The offset counts from the byte after it; the new place is checked by the next fetch.
	const int offset = fetchScriptWordSigned();
	// An offset of 0 goes on with the next opcode, and a negative one loops back: -3 returns to
	// the opcode of an unconditional jump, one byte of opcode and two of offset.
	_scriptPointer += offset;
}

void ScummEngine_v5::o5_isEqual() {
	int16 a;
	// Versions 1 and 2 number their variables in one byte. The number is kept because the special
	// cases below depend on which variable is tested.
	const uint var = _version <= 2 ? fetchScriptByte() : fetchScriptWord();
	a = (int16)readVar(var);
	// Both sides are cut to signed 16 bits, so a variable holding 65535 equals a direct -1.
	int16 b = (int16)getVarOrDirectWord(PARAM_1);

	// Setting b to a makes the test for sound card 5 succeed whatever the variable holds. The demo
	// case replaces the limit 180 by 100, but only while script 173 runs.
	if (_gameId == GID_MONKEY2 && VAR_SOUNDCARD != 0xFF && var == VAR_SOUNDCARD && b == 5)
		b = a;
	else if (_gameId == GID_MANIAC && _version == 2 && _demoModeOn && b == 180 && isScriptRunning(173))
		b = 100;

	jumpRelative(b == a);
}

void ScummEngine_v5::o5_isNotEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(PARAM_1);
	jumpRelative(b != a);
}

void ScummEngine_v5::o5_isGreater() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(PARAM_1);
	// The script's value stands on the left: with 3 in the variable and 5 in the script, 5 > 3
	// holds and the script runs on. The other three ordered comparisons keep the same sides, so
	// swapping them would reverse the scripts' conditions.
	jumpRelative(b > a);
}

void ScummEngine_v5::o5_isGreaterEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(PARAM_1);
	jumpRelative(b >= a);
}

void ScummEngine_v5::o5_isLess() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(PARAM_1);
	jumpRelative(b < a);
}

void ScummEngine_v5::o5_lessOrEqual() {
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(PARAM_1);

	// A broken comparison of this release's scripts: the jump it needs always happens.
	if (_gameId == GID_INDY3 && _gamePlatform == Common::kPlatformFMTowns && _runningScriptSlot != 0xFF &&
	    (vm.slot[_runningScriptSlot].number == 200 || vm.slot[_runningScriptSlot].number == 203) &&
	    _currentRoom == 70 && b == -256) {
		// Both operands are already read, so the script pointer stands at the offset that
		// o5_jumpRelative expects. The return keeps the ordinary comparison from fetching a second
		// offset.
		o5_jumpRelative();
		return;
	}
	jumpRelative(b <= a);
}

void ScummEngine_v5::o5_equalZero() {
	const int a = getVar();
	// Here and in o5_notEqualZero the full int is tested, without the cut to 16 bits made by the
	// comparisons above: 0x10000 does not count as zero.
	jumpRelative(a == 0);
}

void ScummEngine_v5::o5_notEqualZero() {
	const int a = getVar();
	jumpRelative(a != 0);
}

// ---- arithmetic ----

void ScummEngine_v5::o5_move() {
	// The destination stands before the value in the script, so getResultPos must run first. It
	// leaves the variable's number in _resultVarNumber, where setResult and the arithmetic opcodes
	// below find it.
	getResultPos();
	setResult(getVarOrDirectWord(PARAM_1));
}

void ScummEngine_v5::o5_add() {
	getResultPos();
	// Not constant, because the corrections below may replace the operand before it is added. For
	// the listed variables a step of 8 becomes the font height plus 1, so 17 for a height of 16;
	// other steps stay as they are.
	int a = getVarOrDirectWord(PARAM_1);

	// Line spacing of the text lines, which a two-byte font makes taller.
	if (_cjkMode && a == 8 &&
	    ((_gameId == GID_MONKEY2 && _resultVarNumber == 176) ||
	     (_gameId == GID_MONKEY_VGA && _resultVarNumber == 228) ||
	     (_gameId == GID_MONKEY_CD && _resultVarNumber == 229)))
		a = _doubleByteHeight + 1;

	// Loom CD: positions of the glass pieces in the distaff's close-up.
	if (_gameId == GID_LOOM_CD && _runningScriptSlot != 0xFF && vm.slot[_runningScriptSlot].number == 210 &&
	    _currentRoom == 20 && _resultVarNumber == 0x4000) {
		static const int kFrom[] = {130, 138, 324, 342, 384, 564};
		static const int kTo[] = {170, 145, 186, 227, 42, 180};
		// The first match ends the search, so a value is replaced once at most: 384 becomes 42. A
		// value that is not in kFrom is added unchanged.
		for (int i = 0; i < 6; i++) {
			if (a == kFrom[i]) {
				a = kTo[i];
				break;
			}
		}
	}

	setResult(wrapAdd(readVar(_resultVarNumber), a));
}

void ScummEngine_v5::o5_subtract() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	// The variable is the left side: 10 in it and an operand of 3 leave 7. The division below has
	// its sides in the same order.
	setResult(wrapSub(readVar(_resultVarNumber), a));
}

void ScummEngine_v5::o5_multiply() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	setResult(wrapMul(readVar(_resultVarNumber), a));
}

void ScummEngine_v5::o5_divide() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	// Tested before the division because dividing an integer by zero is undefined in C++.
	if (a == 0)
		error("Divide by zero");
	setResult(wrapDiv(readVar(_resultVarNumber), a));
}

void ScummEngine_v5::o5_and() {
	getResultPos();
	// A direct operand is sign-extended: 0xFF00 arrives as -256, whose upper bits are all set, so
	// an AND with it clears only the low eight bits of the variable. An OR with it sets every bit
	// from 8 upward.
	const int a = getVarOrDirectWord(PARAM_1);
	setResult(readVar(_resultVarNumber) & a);
}

void ScummEngine_v5::o5_or() {
	getResultPos();
	const int a = getVarOrDirectWord(PARAM_1);
	setResult(readVar(_resultVarNumber) | a);
}

void ScummEngine_v5::o5_increment() {
	// Neither this opcode nor o5_decrement takes an operand after its variable, and bit 0x80 tells
	// the two apart: 0x46 counts up, 0xC6 counts down.
	getResultPos();
	setResult(wrapAdd(readVar(_resultVarNumber), 1));
}

void ScummEngine_v5::o5_decrement() {
	getResultPos();
	setResult(wrapSub(readVar(_resultVarNumber), 1));
}

void ScummEngine_v5::o5_getRandomNr() {
	getResultPos();
	const int max = getVarOrDirectByte(PARAM_1);
	setResult((int)_randomSource.getRandomNumber((uint)max));
}

void ScummEngine_v5::o5_setVarRange() {
	getResultPos();
	// One bit of the opcode sets the width of all values: 0x26 reads bytes, 0xA6 signed words. A
	// count of 3 that starts at variable 10 fills 10, 11 and 12, because setResult writes wherever
	// _resultVarNumber points and the loop raises it after each value.
	int count = fetchScriptByte();
	// A count of 0 writes nothing (the byte loop would otherwise run 256 times).
	while (count-- > 0) {
		int value;
		if (_opcode & 0x80)
			value = fetchScriptWordSigned();
		else
			value = fetchScriptByte();
		setResult(value);
		_resultVarNumber++;
	}

	if (_gameId == GID_INDY3 && _gamePlatform == Common::kPlatformMacintosh) {
		// In this edition each run of the opcode ends by overwriting globals 68 to 81, whichever
		// variables the script named: 70 gets 168 and 76 gets 176.
		static const int kValues[] = {0, 0, 168, 0, 168, 0, 168, 0, 176, 176, 184, 184, 192, 192};
		for (int i = 0; i < 14; i++)
			globalVar(68 + i) = kValues[i];
	}
}

void ScummEngine_v5::o5_expression() {
	// The expression comes in postfix order: values are pushed, and an operator replaces the top
	// two by its result, so 7, 2, subtract leaves 5. The stack starts empty, whatever an earlier
	// expression left on it.
	_scummStackPos = 0;
	getResultPos();
	// Step 6 runs a complete opcode, which may set _resultVarNumber for itself. The copy is put
	// back before the final result is written, or it would land in the wrong variable.
	const int dst = _resultVarNumber;

	while ((_opcode = fetchScriptByte()) != 0xFF) {
		int i, j;
		// The low five bits name the step. The higher ones stay available as operand marks, which
		// is how step 1 can push either a variable or a direct word.
		switch (_opcode & 0x1F) {
		case 1:
			push(getVarOrDirectWord(PARAM_1));
			break;
		case 2:
			// The right operand was pushed last and comes off first. The order matters for the
			// subtraction and the division below.
			i = pop();
			j = pop();
			push(wrapAdd(j, i));
			break;
		case 3:
			i = pop();
			j = pop();
			push(wrapSub(j, i));
			break;
		case 4:
			i = pop();
			j = pop();
			push(wrapMul(j, i));
			break;
		case 5:
			i = pop();
			if (i == 0)
				error("Divide by zero");
			j = pop();
			push(wrapDiv(j, i));
			break;
		case 6:
			// The nested opcode reads its operand bits from _opcode, so the byte is stored there
			// before the call. Its result is picked up from global variable 0, so the script must
			// name that variable as the destination; otherwise an older value would be pushed.
			_opcode = fetchScriptByte();
			executeOpcode(_opcode);
			// The nested opcode may have stopped the script.
			if (_runningScriptSlot == 0xFF)
				error("o5_expression: the nested opcode 0x%02X ended the script", _opcode);
			push(globalVar(0));
			break;
		default:
			break;
		}
	}

	_resultVarNumber = dst;
	setResult(pop());
}

void ScummEngine_v5::o5_debug() {
	const int a = getVarOrDirectWord(PARAM_1);
	debug(1, "o5_debug(%d)", a);
}

// ---- starting and ending scripts ----

void ScummEngine_v5::o5_startScript() {
	// fetchWordList overwrites _opcode, so the byte is saved for its two flags: 0x20 starts the
	// script freeze resistant and 0x40 recursive. 0x2A thus sets the first and 0x6A both.
	const int op = _opcode;
	const int script = getVarOrDirectByte(PARAM_1);
	int data[NUM_SCRIPT_ARGS] = {};
	// The arguments are read even for a script that is then skipped, so that the caller goes on at
	// its next opcode.
	fetchWordList(data);

	// A script of this release that breaks the game when it runs.
	if (_gameId == GID_ZAK_TOWNS && script == 171)
		return;

	runScript(script, (op & 0x20) != 0, (op & 0x40) != 0, data);
}

void ScummEngine_v5::o5_chainScript() {
	const int script = getVarOrDirectByte(PARAM_1);
	int data[NUM_SCRIPT_ARGS] = {};
	fetchWordList(data);

	const int cur = _runningScriptSlot;
	if (cur == 0xFF)
		error("o5_chainScript: no script is running");

	// Hands local variable 5 of the old script to its successor, replacing whatever the list gave
	// as argument 5.
	if (_gameId == GID_INDY3 && vm.slot[cur].number == 32 && script == 33)
		data[5] = vm.localvar[cur][5];

	// The calling script ends before the next one starts, so the two are never active together.
	// Only number and status change here, which leaves the two flags readable in the old slot for
	// the call below. The arguments had to be fetched earlier, while the caller's code was still
	// the current one.
	vm.slot[cur].number = 0;
	vm.slot[cur].status = kScriptDead;
	_runningScriptSlot = 0xFF;

	runScript(script, vm.slot[cur].freezeResistant, vm.slot[cur].recursive, data);
}

void ScummEngine_v5::o5_startObject() {
	const int obj = getVarOrDirectWord(PARAM_1);
	// The bit of PARAM_2 must be tested before fetchWordList replaces _opcode. The object's script
	// starts neither freeze resistant nor recursive, as this opcode has no flags for that.
	const int script = getVarOrDirectByte(PARAM_2);
	int data[NUM_SCRIPT_ARGS] = {};
	fetchWordList(data);
	runObjectScript(obj, script, false, false, data);
}

void ScummEngine_v5::o5_stopScript() {
	const int script = getVarOrDirectByte(PARAM_1);
	// Script number 0 stands for the running script itself, which then ends in the same way as by
	// o5_stopObjectCode.
	if (!script)
		stopObjectCode();
	else
		stopScript(script);
}

void ScummEngine_v5::o5_stopObjectScript() {
	stopObjectScript(getVarOrDirectWord(PARAM_1));
}

void ScummEngine_v5::o5_stopObjectCode() {
	stopObjectCode();
}

void ScummEngine_v5::o5_isScriptRunning() {
	getResultPos();
	setResult(isScriptRunning(getVarOrDirectByte(PARAM_1)) ? 1 : 0);
}

// ---- yielding, delays, freezing ----

void ScummEngine_v5::o5_breakHere() {
	// The position is saved while the slot still counts as running. Setting 0xFF afterwards leaves
	// no current script, so callers must finish their work on the slot before they yield through
	// here.
	saveScriptPosition();
	_runningScriptSlot = 0xFF;
}

void ScummEngine_v5::o5_delay() {
	// Three bytes, the lowest first: 0x2C, 0x01, 0x00 give 300. Separate statements keep the
	// fetches in order, which C++ would not guarantee within a single expression.
	int delay = fetchScriptByte();
	delay |= fetchScriptByte() << 8;
	delay |= fetchScriptByte() << 16;
	// Delay and status are set first because o5_breakHere clears _runningScriptSlot, after which
	// the slot could no longer be reached through it.
	vm.slot[_runningScriptSlot].delay = delay;
	vm.slot[_runningScriptSlot].status = kScriptPaused;
	o5_breakHere();
}

void ScummEngine_v5::o5_delayVariable() {
	// The variable is read once, so changing it later does not alter a delay that has already
	// begun.
	vm.slot[_runningScriptSlot].delay = getVar();
	vm.slot[_runningScriptSlot].status = kScriptPaused;
	o5_breakHere();
}

void ScummEngine_v5::o5_freezeScripts() {
	const int scr = getVarOrDirectByte(PARAM_1);
	if (scr != 0)
		freezeScripts(scr);
	else
		unfreezeScripts();
}

// ---- cut-scenes and overrides ----

void ScummEngine_v5::o5_cutscene() {
	int args[NUM_SCRIPT_ARGS] = {};
	fetchWordList(args);
	beginCutscene(args);
}

void ScummEngine_v5::o5_endCutscene() {
	endCutscene();
}

void ScummEngine_v5::o5_beginOverride() {
	if (fetchScriptByte() != 0)
		beginOverride();
	else
		endOverride();
}

// ---- waiting ----

void ScummEngine_v5::o5_wait() {
	// The opcode byte has already been fetched, so this is its address. While the wait lasts, the
	// pointer goes back here and the whole opcode, operands included, is read again on the next
	// run. The cases below must therefore only test things and change nothing.
	const byte *oldaddr = _scriptPointer - 1;

	int sub;
	if (_gameId == GID_INDY3 && _gamePlatform != Common::kPlatformMacintosh) {
		// These editions have no sub-opcode byte and wait for the message only. Fetching one would
		// swallow the first byte of the next opcode.
		sub = 2;
	} else {
		// Kept in _opcode so that the high bits of the sub-opcode, not those of the wait opcode,
		// decide how the actor operand is read.
		_opcode = fetchScriptByte();
		sub = _opcode & 0x1F;
	}

	bool wait = false;
	switch (sub) {
	case 1: {
		const Actor *a = derefActorSafe(getVarOrDirectByte(PARAM_1), "o5_wait");
		// An actor that is not found, is in another room or stands still ends the wait at once, so
		// the script does not hang on somebody who has left the room.
		wait = a && a->_room == _currentRoom && a->_moving;
		break;
	}
	case 2:
		wait = VAR(VAR_HAVE_MSG) != 0;
		break;
	case 3:
		// Compared in columns of 8 pixels: 161 and 167 both give 20, so a camera within the
		// target's column counts as arrived.
		wait = camera._cur.x / 8 != camera._target.x / 8;
		break;
	case 4:
		if (_sentenceNum) {
			// The last queued sentence decides: the wait ends when it is frozen and the sentence
			// script is not in use. With an empty queue the script alone counts.
			const SentenceTab &st = _sentence[_sentenceNum - 1];
			wait = !st.freezeCount || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		} else {
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		}
		break;
	default:
		error("o5_wait: unknown subopcode %d", sub);
	}

	if (wait) {
		_scriptPointer = oldaddr;
		o5_breakHere();
	}
}

void ScummEngine_v5::o5_soundKludge() {
	if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
		// Versions 3 and 4: the wait for the pending sentence.
		const byte *oldaddr = _scriptPointer - 1;
		// The same test as sub-opcode 4 of o5_wait. This form has no operands, so stepping back
		// one byte is enough to repeat it.
		bool wait;
		if (_sentenceNum) {
			const SentenceTab &st = _sentence[_sentenceNum - 1];
			wait = !st.freezeCount || isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		} else {
			wait = isScriptInUse(VAR(VAR_SENTENCE_SCRIPT));
		}
		if (wait) {
			_scriptPointer = oldaddr;
			o5_breakHere();
		}
		return;
	}
	int items[kWordListSize];
	// The list is read even when there is no sound front end, so the script pointer passes it
	// either way.
	const int num = fetchWordList(items);
	if (_soundFrontEnd)
		_soundFrontEnd->soundKludge(items, num);
}

} // End of namespace Scumm
