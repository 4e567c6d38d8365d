// Broken Sword 2: the script functions that scripts call through CP_CALL_MCODE, and their
// table. Most decode their record arguments and hand over to the part that does the work.
#include "common/debug.h"
#include "common/endian.h"
#include "sword2/animation.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2/mouse.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstring>

namespace Sword2 {

// The member pointer and the name string are both made from the one argument, so an entry cannot
// carry the wrong name.
#define FN(name) {&Logic::name, #name}

// Order matters here: an entry is reached by its position, so a new function belongs at the end
// and a retired one has to keep its slot. fnPrepareMusic fills two slots, and dropping either
// would move each later entry down by one. The initialiser may not hold more than kFunctionCount
// entries, and with fewer the tail would be left with null pointers.
const Logic::FunctionEntry Logic::kFunctionTable[kFunctionCount] = {
	FN(fnTestFunction),           FN(fnTestFlags),              FN(fnRegisterStartPoint),  FN(fnInitBackground),
	FN(fnSetSession),             FN(fnBackSprite),             FN(fnSortSprite),          FN(fnForeSprite),
	FN(fnRegisterMouse),          FN(fnAnim),                   FN(fnRandom),              FN(fnPreLoad),
	FN(fnAddSubject),             FN(fnInteract),               FN(fnChoose),              FN(fnWalk),
	FN(fnWalkToAnim),             FN(fnTurn),                   FN(fnStandAt),             FN(fnStand),
	FN(fnStandAfterAnim),         FN(fnPause),                  FN(fnMegaTableAnim),       FN(fnAddMenuObject),
	FN(fnStartConversation),      FN(fnEndConversation),        FN(fnSetFrame),            FN(fnRandomPause),
	FN(fnRegisterFrame),          FN(fnNoSprite),               FN(fnSendSync),            FN(fnUpdatePlayerStats),
	FN(fnPassGraph),              FN(fnInitFloorMouse),         FN(fnPassMega),            FN(fnFaceXY),
	FN(fnEndSession),             FN(fnNoHuman),                FN(fnAddHuman),            FN(fnWeWait),
	FN(fnTheyDoWeWait),           FN(fnTheyDo),                 FN(fnWalkToTalkToMega),    FN(fnFadeDown),
	FN(fnISpeak),                 FN(fnTotalRestart),           FN(fnSetWalkGrid),         FN(fnSpeechProcess),
	FN(fnSetScaling),             FN(fnStartEvent),             FN(fnCheckEventWaiting),   FN(fnRequestSpeech),
	FN(fnGosub),                  FN(fnTimedWait),              FN(fnPlayFx),              FN(fnStopFx),
	FN(fnPlayMusic),              FN(fnStopMusic),              FN(fnSetValue),            FN(fnNewScript),
	FN(fnGetSync),                FN(fnWaitSync),               FN(fnRegisterWalkGrid),    FN(fnReverseMegaTableAnim),
	FN(fnReverseAnim),            FN(fnAddToKillList),          FN(fnSetStandbyCoords),    FN(fnBackPar0Sprite),
	FN(fnBackPar1Sprite),         FN(fnForePar0Sprite),         FN(fnForePar1Sprite),      FN(fnSetPlayerActionEvent),
	FN(fnSetScrollCoordinate),    FN(fnStandAtAnim),            FN(fnSetScrollLeftMouse),  FN(fnSetScrollRightMouse),
	FN(fnColour),                 FN(fnFlash),                  FN(fnPreFetch),            FN(fnGetPlayerSaveData),
	FN(fnPassPlayerSaveData),     FN(fnSendEvent),              FN(fnAddWalkGrid),         FN(fnRemoveWalkGrid),
	FN(fnCheckForEvent),          FN(fnPauseForEvent),          FN(fnClearEvent),          FN(fnFaceMega),
	FN(fnPlaySequence),           FN(fnShadedSprite),           FN(fnUnshadedSprite),      FN(fnFadeUp),
	FN(fnDisplayMsg),             FN(fnSetObjectHeld),          FN(fnAddSequenceText),     FN(fnResetGlobals),
	FN(fnSetPalette),             FN(fnRegisterPointerText),    FN(fnFetchWait),           FN(fnRelease),
	FN(fnPrepareMusic),           FN(fnSoundFetch),             FN(fnPrepareMusic),        FN(fnSmackerLeadIn),
	FN(fnSmackerLeadOut),         FN(fnStopAllFx),              FN(fnCheckPlayerActivity), FN(fnResetPlayerActivityDelay),
	FN(fnCheckMusicPlaying),      FN(fnPlayCredits),            FN(fnSetScrollSpeedNormal), FN(fnSetScrollSpeedSlow),
	FN(fnRemoveChooser),          FN(fnSetFxVolAndPan),         FN(fnSetFxVol),            FN(fnRestoreGame),
	FN(fnRefreshInventory),       FN(fnChangeShadows),
};

#undef FN

// The record arguments, by their sizes.
#define OB_LOGIC(i) decodeRecord(params[i], LogicRecord::kSize, "logic")
// Like its neighbours, this macro reads the name params from the function it is used in, and it
// decodes afresh at each use. A function that needs the record twice keeps the pointer in a local
// instead.
#define OB_GRAPH(i) decodeRecord(params[i], GraphicRecord::kSize, "graphic")
#define OB_MEGA(i) decodeRecord(params[i], MegaRecord::kSize, "mega")
#define OB_MOUSE(i) decodeRecord(params[i], MouseRecord::kSize, "mouse")
// The walk data has no record class here, only a size, and goes to the router as raw bytes.
#define OB_WALKDATA(i) decodeRecord(params[i], kObjectWalkdataSize, "walk data")

int32 Logic::fnTestFunction(int32 *) {
	return kResultContinue;
}

int32 Logic::fnTestFlags(int32 *) {
	return kResultContinue;
}

int32 Logic::fnRegisterStartPoint(int32 *params) {
	_vm->registerStartPoint(params[0], decodeString(params[1], "start point name"));
	return kResultContinue;
}

// The location number is checked before the screen gets it, so a bad number from a script is met
// here under the label "location".
int32 Logic::fnInitBackground(int32 *params) {
	checkResource(params[0], "location");
	_vm->_screen->initBackground(params[0], params[1]);
	return kResultContinue;
}

int32 Logic::fnSetSession(int32 *params) {
	changeSession((uint32)params[0]);
	return kResultContinue;
}

// Common body of the eight functions that set a sprite's type. It takes the script's raw argument,
// not a pointer, so the decoding is done in this one place.
int32 Logic::setSpriteType(int32 ptr, uint32 type) {
	_router->setSpriteStatus(decodeRecord(ptr, GraphicRecord::kSize, "graphic"), type);
	return kResultContinue;
}

int32 Logic::fnBackSprite(int32 *params) {
	return setSpriteType(params[0], kBackSprite);
}

int32 Logic::fnSortSprite(int32 *params) {
	return setSpriteType(params[0], kSortSprite);
}

int32 Logic::fnForeSprite(int32 *params) {
	return setSpriteType(params[0], kForeSprite);
}

int32 Logic::fnNoSprite(int32 *params) {
	return setSpriteType(params[0], kNoSprite);
}

int32 Logic::fnBackPar0Sprite(int32 *params) {
	return setSpriteType(params[0], kBgp0Sprite);
}

int32 Logic::fnBackPar1Sprite(int32 *params) {
	return setSpriteType(params[0], kBgp1Sprite);
}

int32 Logic::fnForePar0Sprite(int32 *params) {
	return setSpriteType(params[0], kFgp0Sprite);
}

int32 Logic::fnForePar1Sprite(int32 *params) {
	return setSpriteType(params[0], kFgp1Sprite);
}

// Shading is set through a call of its own, apart from the sprite type, so a script can combine it
// with the types set through setSpriteType.
int32 Logic::fnShadedSprite(int32 *params) {
	_router->setSpriteShading(OB_GRAPH(0), kShadedSprite);
	return kResultContinue;
}

int32 Logic::fnUnshadedSprite(int32 *params) {
	_router->setSpriteShading(OB_GRAPH(0), 0);
	return kResultContinue;
}

int32 Logic::fnRegisterMouse(int32 *params) {
	_vm->_mouse->registerMouse(OB_MOUSE(0), nullptr);
	return kResultContinue;
}

// The router's result is handed straight back, so doAnimate decides whether the script goes on or
// is called again. fnReverseAnim differs only in the last flag.
int32 Logic::fnAnim(int32 *params) {
	return _router->doAnimate(OB_LOGIC(0), OB_GRAPH(1), params[2], false);
}

int32 Logic::fnReverseAnim(int32 *params) {
	return _router->doAnimate(OB_LOGIC(0), OB_GRAPH(1), params[2], true);
}

// The fourth argument is a table and not a single animation number; it is decoded as 8 * 4 = 32
// bytes. fnReverseMegaTableAnim must keep to the same size.
int32 Logic::fnMegaTableAnim(int32 *params) {
	return _router->megaTableAnimate(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), decodeRecord(params[3], 8 * 4, "animation table"),
	                                 false);
}

int32 Logic::fnReverseMegaTableAnim(int32 *params) {
	return _router->megaTableAnimate(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), decodeRecord(params[3], 8 * 4, "animation table"),
	                                 true);
}

// Leaves a number between the two bounds in kVarResult. With 10 and 3 the bounds are swapped to 3
// and 10, the range is 7, and the number drawn is added to 3. Equal bounds give a range of 0 and
// so that very value. fnRandomPause uses this function too, and relies on the result being in
// kVarResult.
int32 Logic::fnRandom(int32 *params) {
	int32 lo = params[0], hi = params[1];
	// A range given the wrong way round is taken as meant.
	if (hi < lo) {
		const int32 t = lo;
		lo = hi;
		hi = t;
	}
	// Subtracted as unsigned because the distance may not fit a signed 32-bit number: from -2^31
	// to 2^31 - 1 it is 0xFFFFFFFF.
	uint32 range = (uint32)hi - (uint32)lo;
	// The full range holds 2^32 values, a count that does not fit in 32 bits. It is cut by one, at
	// the price that 2^31 - 1 cannot come up when the lower bound is -2^31.
	if (range == 0xFFFFFFFF)
		range--;
	// The sum is also made in unsigned arithmetic, where going past 2^31 is well defined, and is
	// turned back to signed only at the end.
	writeVar(kVarResult, (int32)((uint32)lo + _vm->_random.getRandomNumber(range)));
	return kResultContinue;
}

// Opening the resource brings it in, and closing it at once gives up the hold, so the script has
// nothing to release later.
int32 Logic::fnPreLoad(int32 *params) {
	checkResource(params[0], "resource");
	_vm->_resman->openResource((uint32)params[0]);
	_vm->_resman->closeResource((uint32)params[0]);
	return kResultContinue;
}

int32 Logic::fnAddSubject(int32 *params) {
	_vm->_mouse->addSubject(params[0], params[1]);
	return kResultContinue;
}

// Starts script 2 of the given object one logic level up. The object number goes in the upper 16
// bits and the script number in the lower: object 20 gives 20 * 65536 + 2 = 1310722. The pending
// player action is cleared first, and kResultGosub must follow logicUp, as in fnGosub.
int32 Logic::fnInteract(int32 *params) {
	writeVar(kVarPlayerAction, 0);
	logicUp((uint32)params[0] * 65536 + 2);
	return kResultGosub;
}

// Polls the chooser: -1 means that nothing has been picked yet, and the script repeats this call
// until something has. The pick then travels back inside the result through continueWith, not in
// kVarResult.
int32 Logic::fnChoose(int32 *) {
	const int32 ref = _vm->_mouse->runChooser();
	if (ref == -1)
		return kResultRepeat;
	return continueWith(ref);
}

// Script arguments are 32 bits wide, but the router takes 16-bit coordinates and an 8-bit
// direction, so higher bits are dropped: 65541 would arrive as 5.
int32 Logic::fnWalk(int32 *params) {
	return _router->doWalk(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (int16)params[4], (int16)params[5],
	                       (uint8)params[6]);
}

int32 Logic::fnWalkToAnim(int32 *params) {
	return _router->walkToAnim(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (uint32)params[4]);
}

int32 Logic::fnTurn(int32 *params) {
	return _router->doFace(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (uint8)params[4]);
}

int32 Logic::fnStandAt(int32 *params) {
	_router->standAt(OB_GRAPH(0), OB_MEGA(1), params[2], params[3], params[4]);
	return kResultContinue;
}

// Turns the mega on the spot: the feet position is read from its own record and passed back with
// the new direction, where fnStandAt takes the position from the script.
int32 Logic::fnStand(int32 *params) {
	byte *ob_mega = OB_MEGA(1);
	const MegaRecord mega(ob_mega);
	_router->standAt(OB_GRAPH(0), ob_mega, mega.getFeetX(), mega.getFeetY(), params[2]);
	return kResultContinue;
}

int32 Logic::fnStandAfterAnim(int32 *params) {
	_router->standAfterAnim(OB_GRAPH(0), OB_MEGA(1), (uint32)params[2]);
	return kResultContinue;
}

int32 Logic::fnStandAtAnim(int32 *params) {
	_router->standAtAnim(OB_GRAPH(0), OB_MEGA(1), (uint32)params[2]);
	return kResultContinue;
}

int32 Logic::fnFaceXY(int32 *params) {
	return _router->faceXY(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (int16)params[4], (int16)params[5]);
}

int32 Logic::fnFaceMega(int32 *params) {
	return _router->faceMega(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (uint32)params[4]);
}

int32 Logic::fnWalkToTalkToMega(int32 *params) {
	return _router->walkToTalkToMega(OB_LOGIC(0), OB_GRAPH(1), OB_MEGA(2), OB_WALKDATA(3), (uint32)params[4],
	                                 (uint32)params[5]);
}

int32 Logic::fnSetStandbyCoords(int32 *params) {
	_router->setStandbyCoords((int16)params[0], (int16)params[1], (uint8)params[2]);
	return kResultContinue;
}

// Shared by the three pause functions and called once a cycle until it stops asking to be
// repeated. The looping flag in the logic record tells the first call from the later ones, so
// cycles is read only when the flag is 0. A count of 3 gives kResultRepeat three times and
// kResultContinue on the fourth call; a count of 0 continues at once.
int32 Logic::pauseFor(byte *ob_logic, int32 cycles) {
	LogicRecord logic(ob_logic);
	if (logic.getLooping() == 0) {
		logic.setLooping(1);
		logic.setPause(cycles);
	}
	if (logic.getPause()) {
		// Counted round in 32 bits: a damaged count of -2^31 goes on to 2^31 - 1.
		logic.setPause((int32)((uint32)logic.getPause() - 1));
		return kResultRepeat;
	}
	// The flag has to be back at 0 when the pause ends, or the next pause of this object would
	// skip its setup and end at once on the used-up count.
	logic.setLooping(0);
	return kResultContinue;
}

int32 Logic::fnPause(int32 *params) {
	return pauseFor(OB_LOGIC(0), params[1]);
}

// The script gives the logic record, then the lower and upper bounds of the pause.
int32 Logic::fnRandomPause(int32 *params) {
	byte *ob_logic = OB_LOGIC(0);
	// The length is drawn only on the first call, by the same test that pauseFor uses to store it.
	// A draw in every cycle would overwrite kVarResult again and again to no effect, since
	// pauseFor ignores the value once it is under way.
	if (LogicRecord(ob_logic).getLooping() == 0)
		fnRandom(params + 1);
	return pauseFor(ob_logic, readVar(kVarResult));
}

// A waiting event comes before the pause, even on the very first call: the pause is then given up
// and the running script ends in favour of the event.
int32 Logic::fnPauseForEvent(int32 *params) {
	byte *ob_logic = OB_LOGIC(0);
	if (eventWaiting()) {
		// Whatever is left of the count can stay, because a cleared looping flag makes the next
		// pause store a new one.
		LogicRecord(ob_logic).setLooping(0);
		startEvent();
		return kResultTerminate;
	}
	return pauseFor(ob_logic, params[1]);
}

int32 Logic::fnAddMenuObject(int32 *params) {
	_vm->_mouse->addMenuObject(decodeRecord(params[0], 8, "menu item"));
	return kResultContinue;
}

int32 Logic::fnStartConversation(int32 *) {
	_vm->_mouse->startConversation();
	return kResultContinue;
}

int32 Logic::fnEndConversation(int32 *) {
	_vm->_mouse->endConversation();
	return kResultContinue;
}

// Puts an object on the first or last frame of an animation without playing it. A nonzero third
// argument picks the last frame: with 12 frames that is number 11, otherwise number 0.
int32 Logic::fnSetFrame(int32 *params) {
	const int32 res = params[1];
	if (res == 0)
		error("fnSetFrame: object %d names no animation", (int)readVar(kVarId));
	checkResource(res, "animation");
	byte *graph = OB_GRAPH(0);
	byte *anim_file = _vm->_resman->openResource((uint32)res);
	if (_vm->_resman->fetchType(anim_file) != ANIMATION_FILE)
		error("fnSetFrame: resource %d (%s) is no animation", (int)res, ResourceName(anim_file).text);
	AnimationHeader anim_head;
	anim_head.read(_vm->fetchAnimHeader(anim_file));
	// An animation without frames has no last frame, and noAnimFrames - 1 would fall below zero.
	if (anim_head.noAnimFrames == 0)
		error("fnSetFrame: animation %d (%s) has no frames", (int)res, ResourceName(anim_file).text);
	GraphicRecord obGraph(graph);
	obGraph.setAnimResource((uint32)res);
	obGraph.setAnimPc(params[2] ? anim_head.noAnimFrames - 1 : 0);
	// Closed last, since the header is read from the opened file and the error messages take the
	// resource's name from it.
	_vm->_resman->closeResource((uint32)res);
	return kResultContinue;
}

// The mouse and mega records may be left out by the script, but the graphic record is required.
int32 Logic::fnRegisterFrame(int32 *params) {
	_vm->_screen->registerFrame(decodeOptionalRecord(params[0], MouseRecord::kSize, "mouse"), OB_GRAPH(1),
	                            decodeOptionalRecord(params[2], MegaRecord::kSize, "mega"));
	return kResultContinue;
}

int32 Logic::fnSendSync(int32 *params) {
	postSync(params[0], params[1]);
	return kResultContinue;
}

// Publishes the player's position twice: for the screen code as 16-bit values, and for scripts in
// variables at full width. Both are copies, so they go stale when the player moves until this is
// called again.
int32 Logic::fnUpdatePlayerStats(int32 *params) {
	const MegaRecord mega(OB_MEGA(0));
	LocationState *screenInfo = _vm->_screen->getScreenInfo();
	screenInfo->playerFeetX = (int16)mega.getFeetX();
	screenInfo->playerFeetY = (int16)mega.getFeetY();
	writeVar(kVarPlayerFeetX, mega.getFeetX());
	writeVar(kVarPlayerFeetY, mega.getFeetY());
	writeVar(kVarPlayerDir, mega.getCurDir());
	writeVar(kVarPlayerScrollX, screenInfo->scrollOffsetX);
	debug(5, "fnUpdatePlayerStats: %d %d", (int)mega.getFeetX(), (int)mega.getFeetY());
	return kResultContinue;
}

int32 Logic::fnPassGraph(int32 *) {
	warning("fnPassGraph() is a no-op now");
	return kResultContinue;
}

// Makes the whole location one mouse area. The far corner is inclusive, hence the - 1: a location
// 1000 wide ends at 999.
int32 Logic::fnInitFloorMouse(int32 *params) {
	MouseRecord mouse(OB_MOUSE(0));
	const LocationState *screenInfo = _vm->_screen->getScreenInfo();
	mouse.write(0, 0, screenInfo->screenWide - 1, screenInfo->screenDeep - 1, 9, kNormalPointer);
	return kResultContinue;
}

// The engine keeps its own copy of the record, so later changes by the script are not seen there
// until this is called again.
int32 Logic::fnPassMega(int32 *params) {
	memcpy(_engineMega, OB_MEGA(0), MegaRecord::kSize);
	return kResultContinue;
}

// Changes the session as fnSetSession does, but returns kResultStop, so the calling script does
// not simply run on in the old one.
int32 Logic::fnEndSession(int32 *params) {
	changeSession((uint32)params[0]);
	return kResultStop;
}

int32 Logic::fnNoHuman(int32 *) {
	_vm->_mouse->noHuman();
	return kResultContinue;
}

int32 Logic::fnAddHuman(int32 *) {
	_vm->_mouse->addHuman();
	return kResultContinue;
}

// Takes effect only when the screen is fully up; with a fade under way or a black screen the
// request is dropped.
int32 Logic::fnFadeDown(int32 *) {
	if (_vm->_screen->getFadeStatus() == kFadeNone)
		_vm->_screen->fadeDown(0.75f);
	return kResultContinue;
}

// The wait has to come first: while a fade down is still running the status is not yet kFadeBlack,
// and the fade up would be skipped. If the screen is not black after the wait, nothing happens.
int32 Logic::fnFadeUp(int32 *) {
	_vm->_screen->waitForFade();
	if (_vm->_screen->getFadeStatus() == kFadeBlack)
		_vm->_screen->fadeUp(0.75f);
	return kResultContinue;
}

// Sends the running object back to logic level 0 with that level's script set to 1. Both are set
// before kResultTerminate ends the current script.
int32 Logic::fnTotalRestart(int32 *) {
	ObjectHub hub = runningHub();
	hub.setLogicLevel(0);
	hub.setScriptPc(0, 1);
	return kResultTerminate;
}

int32 Logic::fnSetWalkGrid(int32 *) {
	warning("fnSetWalkGrid() is no longer a valid opcode");
	return kResultContinue;
}

int32 Logic::fnRegisterWalkGrid(int32 *) {
	warning("fnRegisterWalkGrid() is no longer a valid opcode");
	return kResultContinue;
}

int32 Logic::fnSetScaling(int32 *params) {
	MegaRecord mega(OB_MEGA(0));
	mega.setScaleA(params[1]);
	mega.setScaleB(params[2]);
	return kResultContinue;
}

int32 Logic::fnStartEvent(int32 *) {
	startEvent();
	return kResultTerminate;
}

// Only reports; the event stays waiting until fnStartEvent, fnCheckForEvent or fnPauseForEvent
// takes it up, or fnClearEvent drops it.
int32 Logic::fnCheckEventWaiting(int32 *) {
	writeVar(kVarResult, eventWaiting());
	return kResultContinue;
}

// Ends the script only if an event was there to start, so it can be called on each pass through a
// loop.
int32 Logic::fnCheckForEvent(int32 *) {
	if (!eventWaiting())
		return kResultContinue;
	startEvent();
	return kResultTerminate;
}

int32 Logic::fnClearEvent(int32 *) {
	clearEventFor(readVar(kVarId));
	return kResultContinue;
}

int32 Logic::fnSendEvent(int32 *params) {
	sendEvent(params[0], params[1]);
	return kResultContinue;
}

// The same object is both the receiver and the owner of the script to be run, number 6 in the
// lower 16 bits: object 20 is sent 20 * 65536 + 6 = 1310726.
int32 Logic::fnRequestSpeech(int32 *params) {
	sendEvent(params[0], (int32)((uint32)params[0] * 65536 + 6));
	return kResultContinue;
}

int32 Logic::fnSetPlayerActionEvent(int32 *params) {
	sendPlayerEvent(kPlayerRes, params[0]);
	return kResultContinue;
}

// Takes a complete script id, with the object already in the upper half, where fnInteract builds
// one from an object number.
int32 Logic::fnGosub(int32 *params) {
	logicUp((uint32)params[0]);
	return kResultGosub;
}

// Unlike fnGosub this puts the new script in place of the running one, hence kResultTerminate:
// there is nothing to come back to.
int32 Logic::fnNewScript(int32 *params) {
	writeVar(kVarPlayerAction, 0);
	replaceScript((uint32)params[0]);
	return kResultTerminate;
}

int32 Logic::fnPlayFx(int32 *params) {
	_vm->_sound->queueFx(params[0], params[1], params[2], params[3], params[4]);
	return kResultContinue;
}

// A slot that is not playing is no error for the script; it is only logged.
int32 Logic::fnStopFx(int32 *params) {
	if (_vm->_sound->stopFx(params[0]))
		debug(5, "SFX ERROR: Trying to stop an inactive sound slot");
	return kResultContinue;
}

int32 Logic::fnStopAllFx(int32 *) {
	_vm->_sound->stopAllFx();
	return kResultContinue;
}

int32 Logic::fnSetFxVolAndPan(int32 *params) {
	debug(5, "fnSetFxVolAndPan(%d, %d, %d)", (int)params[0], (int)params[1], (int)params[2]);
	_vm->_sound->setFxVolumeAndPan(params[0], params[1], params[2]);
	return kResultContinue;
}

// Shares its call with fnSetFxVolAndPan. The script gives no pan here, so a fixed 255 is passed in
// that place.
int32 Logic::fnSetFxVol(int32 *params) {
	_vm->_sound->setFxVolumeAndPan(params[0], params[1], 255);
	return kResultContinue;
}

// Only an exact 1 sets the flag; 2 or -1 count as false. A failure is logged and the script goes
// on without music.
int32 Logic::fnPlayMusic(int32 *params) {
	const int32 rv = _vm->_sound->streamCompMusic((uint32)params[0], params[1] == 1);
	if (rv)
		debug(5, "ERROR: streamCompMusic(%s, %d, %d) returned error 0x%.8x", "music", (int)params[0], (int)params[1],
		      (uint32)rv);
	return kResultContinue;
}

int32 Logic::fnStopMusic(int32 *) {
	_vm->_sound->stopMusic(false);
	return kResultContinue;
}

// The result is the time left rather than a plain 0 or 1, so scripts should test it for nonzero
// and not compare it with 1.
int32 Logic::fnCheckMusicPlaying(int32 *) {
	writeVar(kVarResult, _vm->_sound->getMusicTimeLeft());
	return kResultContinue;
}

int32 Logic::fnSetValue(int32 *params) {
	MegaRecord mega(OB_MEGA(0));
	mega.setMegasetRes(params[1]);
	return kResultContinue;
}

// Does not wait: with no sync for this object the result is 0, which a script cannot tell from a
// sync whose value is 0.
int32 Logic::fnGetSync(int32 *) {
	const int slot = findSync();
	writeVar(kVarResult, slot == -1 ? 0 : _syncs[slot].sync);
	return kResultContinue;
}

// Holds the script by repeating until a sync has come. kVarResult is written only then, so it
// keeps its old value during the wait.
int32 Logic::fnWaitSync(int32 *) {
	debug(6, "fnWaitSync: %d waits", (int)readVar(kVarId));
	const int slot = findSync();
	if (slot == -1)
		return kResultRepeat;
	debug(5, "fnWaitSync: %d got sync %d", (int)readVar(kVarId), (int)_syncs[slot].sync);
	writeVar(kVarResult, _syncs[slot].sync);
	return kResultContinue;
}

int32 Logic::fnAddToKillList(int32 *) {
	addToKillList((uint32)readVar(kVarId));
	return kResultContinue;
}

// The player is left off the kill list, so a grid added by him brings no request to free him.
int32 Logic::fnAddWalkGrid(int32 *params) {
	// The walk grid is freed with the object that put it in force.
	if (readVar(kVarId) != kPlayerRes)
		addToKillList((uint32)readVar(kVarId));
	checkResource(params[0], "walk grid");
	_router->addWalkGrid(params[0]);
	// Opened and closed again just to have the grid loaded by the time a route is needed, as in
	// fnPreLoad.
	_vm->_resman->openResource((uint32)params[0]);
	_vm->_resman->closeResource((uint32)params[0]);
	return kResultContinue;
}

int32 Logic::fnRemoveWalkGrid(int32 *params) {
	_router->removeWalkGrid(params[0]);
	return kResultContinue;
}

// These are fields apart from playerFeetX and playerFeetY, so fnUpdatePlayerStats does not
// overwrite what is set here.
int32 Logic::fnSetScrollCoordinate(int32 *params) {
	LocationState *screenInfo = _vm->_screen->getScreenInfo();
	screenInfo->feetX = (int16)params[0];
	screenInfo->feetY = (int16)params[1];
	return kResultContinue;
}

// The area runs from the location's left edge to 20 pixels inside the visible part: with a scroll
// offset of 100, from 0 to 120. At offset 0 there is nowhere to scroll, and the pointer is 0. The
// area follows the offset at the time of the call, so it must be set again after scrolling.
int32 Logic::fnSetScrollLeftMouse(int32 *params) {
	MouseRecord mouse(OB_MOUSE(0));
	const LocationState *screenInfo = _vm->_screen->getScreenInfo();
	mouse.write(0, 0, screenInfo->scrollOffsetX + 20, screenInfo->screenDeep - 1, 0,
	            screenInfo->scrollOffsetX ? 1440 : 0);
	return kResultContinue;
}

// Mirror of the left area: it starts 20 pixels inside the right edge of the visible part and
// reaches the end of the location. The pointer drops to 0 once the offset has reached its maximum.
int32 Logic::fnSetScrollRightMouse(int32 *params) {
	MouseRecord mouse(OB_MOUSE(0));
	const LocationState *screenInfo = _vm->_screen->getScreenInfo();
	mouse.write(screenInfo->scrollOffsetX + kScreenWide - 20, 0, screenInfo->screenWide - 1, screenInfo->screenDeep - 1, 0,
	            screenInfo->scrollOffsetX < screenInfo->maxScrollOffsetX ? 1441 : 0);
	return kResultContinue;
}

// Has no effect, but kFunctionTable takes its address, so it must stay for as long as its slot
// does.
int32 Logic::fnColour(int32 *) {
	return kResultContinue;
}

int32 Logic::fnFlash(int32 *) {
	return kResultContinue;
}

int32 Logic::fnPreFetch(int32 *) {
	return kResultContinue;
}

// Copies the saved records back over the player's live ones, the reverse of fnPassPlayerSaveData.
// Sizes come from the save buffers, so these must match the record sizes in both functions.
int32 Logic::fnGetPlayerSaveData(int32 *params) {
	byte *ob_logic = OB_LOGIC(0);
	byte *ob_graph = OB_GRAPH(1);
	byte *ob_mega = OB_MEGA(2);
	memcpy(ob_logic, _saveLogic, sizeof(_saveLogic));
	memcpy(ob_graph, _saveGraphic, sizeof(_saveGraphic));
	memcpy(ob_mega, _saveMega, sizeof(_saveMega));

	// Laid over the live record only after the copying, so that it shows the restored state and
	// its changes go to the player and not to the save buffer.
	MegaRecord mega(ob_mega);
	if (mega.getIsWalking()) {
		// A player saved in mid-walk stands where he was.
		mega.setIsWalking(0);
		_router->standAt(ob_graph, ob_mega, mega.getFeetX(), mega.getFeetY(), mega.getCurDir());
		// A walk leaves the looping flag set. If it stayed, the next action would take itself for
		// one already begun, as pauseFor does.
		LogicRecord(ob_logic).setLooping(0);
	}
	return kResultContinue;
}

int32 Logic::fnPassPlayerSaveData(int32 *params) {
	memcpy(_saveLogic, OB_LOGIC(0), sizeof(_saveLogic));
	memcpy(_saveGraphic, OB_GRAPH(1), sizeof(_saveGraphic));
	memcpy(_saveMega, OB_MEGA(2), sizeof(_saveMega));
	return kResultContinue;
}

// Plays a film with the subtitles and lead-ins gathered by earlier calls, then leaves a cleared,
// black screen. A failed film is only logged, so the clean-up below runs in either case.
int32 Logic::fnPlaySequence(int32 *params) {
	const char *filename = decodeString(params[0], "sequence name");
	debug(5, "fnPlaySequence(\"%s\");", filename);
	debug(5, "PLAYING SEQUENCE \"%s\"", filename);

	// Filled only if there are lines, and used only under the same condition. It has one place
	// more than fnAddSequenceText lets in.
	MovieTextObject *sequenceSubtitles[kMaxSequenceTextLines + 1];
	// Read once, so that preparing and releasing the text hang on the same value even if the
	// member changes in between.
	const uint32 lines = _sequenceTextLines;
	if (lines)
		prepareSequenceText(sequenceSubtitles);

	_vm->_sound->stopMusic(false);
	_vm->_sound->pauseFx();

	MoviePlayer player(_vm);
	// In the demo the text is prepared and released as usual but not shown.
	const bool withText = lines && readVar(kVarDemo) == 0;
	const int32 rv = player.play(filename, withText ? sequenceSubtitles : nullptr, (int32)_leadIn, (int32)_leadOut);
	if (rv)
		debug(5, "MoviePlayer.play(\"%s\") returned 0x%.8x", filename, (uint32)rv);

	_vm->_sound->resumeFx();
	// Lead-ins and lead-outs hold for one film only; without this the next film would inherit
	// them.
	_leadIn = 0;
	_leadOut = 0;
	if (lines)
		releaseSequenceText(sequenceSubtitles);

	byte black[256 * 4];
	memset(black, 0, sizeof(black));
	_vm->_screen->clearGameArea();
	_vm->_screen->setPalette(0, 256, black, 1);
	debug(5, "fnPlaySequence FINISHED");
	return kResultContinue;
}

int32 Logic::fnDisplayMsg(int32 *params) {
	const uint32 text_res = (uint32)params[0] / 65536, local_text = (uint32)params[0] & 0xFFFF;
	checkResource((int32)text_res, "text resource");
	byte *text = _vm->_resman->openResource(text_res);
	byte *line = _vm->fetchTextLine(text, local_text);
	// The first two bytes of a line are not part of its text. The pointer leads into the opened
	// resource, so closing waits until after this call.
	_vm->_screen->displayMsg(line + 2, 3);
	_vm->_resman->closeResource(text_res);
	return kResultContinue;
}

int32 Logic::fnSetObjectHeld(int32 *params) {
	_vm->_mouse->setObjectHeld((uint32)params[0]);
	return kResultContinue;
}

int32 Logic::fnAddSequenceText(int32 *params) {
	// Lines pile up until a sequence is played. The message names the sixteenth, so it has to
	// change together with kMaxSequenceTextLines.
	if (_sequenceTextLines >= kMaxSequenceTextLines)
		error("fnAddSequenceText: object %d adds a sixteenth subtitle", (int)readVar(kVarId));
	SequenceTextLine &line = _sequenceTextList[_sequenceTextLines++];
	line.textNumber = (uint32)params[0];
	line.startFrame = (uint16)params[1];
	line.endFrame = (uint16)params[2];
	return kResultContinue;
}

// Zeroes all script variables, kVarId among them, so nothing afterwards may count on knowing the
// running object from there.
int32 Logic::fnResetGlobals(int32 *) {
	debug(5, "globals size: %d", (int)(_scriptVarCount * 4));
	memset(_scriptVars, 0, _scriptVarCount * 4);
	_vm->_resman->discardObjects(false);
	_vm->_screen->getScreenInfo()->scrollFlag = 2;
	return kResultStop;
}

int32 Logic::fnSetPalette(int32 *params) {
	_vm->_screen->setFullPalette(params[0]);
	return kResultContinue;
}

int32 Logic::fnRegisterPointerText(int32 *params) {
	_vm->_mouse->registerPointerText(params[0]);
	return kResultContinue;
}

int32 Logic::fnFetchWait(int32 *) {
	return kResultContinue;
}

int32 Logic::fnRelease(int32 *) {
	return kResultContinue;
}

int32 Logic::fnPrepareMusic(int32 *) {
	return kResultContinue;
}

int32 Logic::fnSoundFetch(int32 *) {
	return kResultContinue;
}

// The value waits in _leadIn for the next fnPlaySequence, which uses and clears it, so this must
// be called before each film that needs one.
int32 Logic::fnSmackerLeadIn(int32 *params) {
	_leadIn = (uint32)params[0];
	return kResultContinue;
}

int32 Logic::fnSmackerLeadOut(int32 *params) {
	_leadOut = (uint32)params[0];
	return kResultContinue;
}

int32 Logic::fnCheckPlayerActivity(int32 *params) {
	_vm->_mouse->checkPlayerActivity((uint32)params[0]);
	return kResultContinue;
}

int32 Logic::fnResetPlayerActivityDelay(int32 *) {
	_vm->_mouse->resetPlayerActivityDelay();
	return kResultContinue;
}

// The demo asks to quit instead of showing credits, and stops the script there.
int32 Logic::fnPlayCredits(int32 *) {
	if (readVar(kVarDemo)) {
		_vm->requestQuit();
		return kResultStop;
	}
	_vm->playCredits();
	return kResultContinue;
}

int32 Logic::fnSetScrollSpeedNormal(int32 *) {
	_vm->_screen->setScrollFraction(16);
	return kResultContinue;
}

// A greater fraction means slower scrolling: 32 here against 16 for normal speed.
int32 Logic::fnSetScrollSpeedSlow(int32 *) {
	_vm->_screen->setScrollFraction(32);
	return kResultContinue;
}

int32 Logic::fnRemoveChooser(int32 *) {
	_vm->_mouse->hideMenu(kMenuBottom);
	return kResultContinue;
}

int32 Logic::fnRestoreGame(int32 *) {
	return kResultContinue;
}

int32 Logic::fnRefreshInventory(int32 *) {
	_vm->_mouse->refreshInventory();
	return kResultContinue;
}

// The flag lets the mask be closed only once, so repeated calls do no harm. It is cleared only
// after a successful close, since a failure ends in error.
int32 Logic::fnChangeShadows(int32 *) {
	LocationState *screenInfo = _vm->_screen->getScreenInfo();
	if (screenInfo->maskFlag) {
		const int32 rv = _vm->_screen->closeLightMask();
		if (rv)
			error("Driver Error %.8x", (uint32)rv);
		screenInfo->maskFlag = false;
	}
	return kResultContinue;
}

#undef OB_LOGIC
#undef OB_GRAPH
#undef OB_MEGA
#undef OB_MOUSE
#undef OB_WALKDATA

} // End of namespace Sword2
