// The script function tables of both games, the fillers, and the functions of time,
// chance, sound, music, the IHNM flags and points, and the puzzle's result.
#include "saga/script.h"

#include "common/debug.h"
#include "saga/music.h"
#include "saga/puzzle.h"
#include "saga/scene.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <cstdio>
#include <cstring>

namespace Saga {

namespace {

// Two static tables turn a function number into a Script method and its name; the row's position
// is the number, so rows can't be moved without changing what scripts call. The second table
// starts as a copy of the first one's opening 64 rows and then has its own rows laid over it. The
// functions below pop their arguments in a fixed order, pass the work to the music, sound, scene
// or puzzle objects or to the engine's flags and points, and put any result in _returnValue. They
// pop before any early return, because arguments left behind would shift what the script reads
// next.
#define SF(name) { &Script::name, #name }
// The name is only turned into a string here, so Script needs no method called sf87, for example.
// The call goes to sfStub, and the string tells the log which function was wanted.
#define SF_STUB(name) { &Script::sfStub, #name }

} // End of anonymous namespace

const ScriptFunctionDescription *Script::iteFunctions() {
	// The list is read by position: sfPutString is 0, sfWait is 1 and sfPlayVoice, the last, is
	// 77. The table sits inside a member function because the methods it points to are private.
	static const ScriptFunctionDescription table[] = {
		SF(sfPutString), SF(sfWait), SF(sfTakeObject), SF(sfIsCarried),
		SF(sfStatusBar), SF(sfMainMode), SF(sfScriptWalkTo), SF(sfScriptDoAction),
		SF(sfSetActorFacing), SF(sfStartBgdAnim), SF(sfStopBgdAnim), SF(sfLockUser),
		SF(sfPreDialog), SF(sfKillActorThreads), SF(sfFaceTowards), SF(sfSetFollower),
		SF(sfScriptGotoScene), SF(sfSetObjImage), SF(sfSetObjName), SF(sfGetObjImage),
		SF(sfGetNumber), SF(sfScriptOpenDoor), SF(sfScriptCloseDoor),
		SF(sfSetBgdAnimSpeed), SF(SF_cycleColors), SF(sfDoCenterActor),
		SF(sfStartBgdAnimSpeed), SF(sfScriptWalkToAsync), SF(sfEnableZone),
		SF(sfSetActorState), SF(sfScriptMoveTo), SF(sfSceneEq), SF(sfDropObject),
		SF(sfFinishBgdAnim), SF(sfSwapActors), SF(sfSimulSpeech), SF(sfScriptWalk),
		SF(sfCycleFrames), SF(sfSetFrame), SF(sfSetPortrait), SF(sfSetProtagPortrait),
		SF(sfChainBgdAnim), SF(sfScriptSpecialWalk), SF(sfPlaceActor),
		SF(sfCheckUserInterrupt), SF(sfScriptWalkRelative), SF(sfScriptMoveRelative),
		SF(sfSimulSpeech2), SF(sfPlacard), SF(sfPlacardOff), SF(sfSetProtagState),
		SF(sfResumeBgdAnim), SF(sfThrowActor), SF(sfWaitWalk), SF(sfScriptSceneID),
		SF(sfChangeActorScene), SF(sfScriptClimb), SF(sfSetDoorState), SF(sfSetActorZ),
		SF(sfScriptText), SF(sfGetActorX), SF(sfGetActorY), SF(sfEraseDelta),
		SF(sfPlayMusic), SF(sfPickClimbOutPos), SF(sfTossRif), SF(sfShowControls),
		SF(sfShowMap), SF(sfPuzzleWon), SF(sfEnableEscape), SF(sfPlaySound), SF(sfPlayLoopedSound),
		SF(sfGetDeltaFrame),
		// Rows 73 and 74 have no function of their own in this game.
		SF(sfNull), SF(sfNull),
		SF(sfRand), SF(sfFadeMusic), SF(sfPlayVoice)
	};
	// Catches a row that was added or lost, but not two rows that changed places.
	static_assert(ARRAYSIZE(table) == kScriptFunctionsITE, "the ITE table has 78 rows");
	return table;
}

const ScriptFunctionDescription *Script::ihnmFunctions() {
	// Rows 1 to 10, 12 to 47 and 50 to 63 are ITE's; the others are IHNM's own.
	static const struct OwnRow {
		// Each row carries its own number, so the order in this list doesn't matter; the number
		// decides where the row lands.
		int number;
		ScriptFunctionDescription row;
	} own[] = {
		{ 0, SF(sfNull) }, { 11, SF(sfNull) }, { 48, SF_STUB(sfPsychicProfile) }, { 49, SF_STUB(sfPsychicProfileOff) },
		{ 64, SF(sfNull) }, { 65, SF(sfEnableEscape) }, { 66, SF(sfPlaySound) }, { 67, SF(sfPlayLoopedSound) },
		{ 68, SF(sfGetDeltaFrame) }, { 69, SF(sfNull) }, { 70, SF(sfNull) }, { 71, SF(sfRand) },
		{ 72, SF(sfFadeMusic) }, { 73, SF(sfNull) }, { 74, SF(sfSetChapterPoints) },
		{ 75, SF(sfSetPortraitBgColor) }, { 76, SF(sfScriptStartCutAway) },
		{ 77, SF(sfReturnFromCutAway) }, { 78, SF(sfEndCutAway) }, { 79, SF_STUB(sfGetMouseClicks) },
		{ 80, SF_STUB(sfResetMouseClicks) }, { 81, SF_STUB(sfWaitFrames) }, { 82, SF_STUB(sfScriptFade) },
		{ 83, SF_STUB(sfScriptStartVideo) }, { 84, SF_STUB(sfScriptReturnFromVideo) }, { 85, SF_STUB(sfScriptEndVideo) },
		{ 86, SF(sfSetActorZ) }, { 87, SF_STUB(sf87) }, { 88, SF_STUB(sf88) }, { 89, SF_STUB(sf89) },
		{ 90, SF(sfVstopFX) }, { 91, SF(sfVstopLoopedFX) }, { 92, SF(sfNull) }, { 93, SF(sfDemoIsInteractive) },
		{ 94, SF(sfVsetTrack) }, { 95, SF(sfGetPoints) }, { 96, SF(sfSetGlobalFlag) },
		{ 97, SF(sfClearGlobalFlag) }, { 98, SF(sfTestGlobalFlag) }, { 99, SF(sfSetPoints) },
		{ 100, SF(sfSetSpeechBox) }, { 101, SF(sfDebugShowData) }, { 102, SF(sfWaitFramesEsc) },
		{ 103, SF_STUB(sf103) }, { 104, SF(sfDisableAbortSpeeches) }
	};
	// 60 rows are shared: 10 from 1 to 10, 36 from 12 to 47 and 14 from 50 to 63. That leaves 105
	// - 60 = 45 to be given here.
	static_assert(ARRAYSIZE(own) == kScriptFunctionsIHNM - 60, "IHNM has 45 rows of its own");
	struct Table {
		ScriptFunctionDescription rows[kScriptFunctionsIHNM];
		// The copy has to come before the overlay. Rows 0, 11, 48 and 49 are first filled from the
		// ITE table and then replaced; in the other order the ITE rows would win.
		Table() {
			const ScriptFunctionDescription *ite = iteFunctions();
			for (int i = 0; i < 64; i++)
				rows[i] = ite[i];
			for (const OwnRow &r : own)
				rows[r.number] = r.row;
		}
	};
	// Built once, at the first call, and kept until the program ends, so callers may hold on to
	// the returned pointer.
	static const Table table;
	return table.rows;
}

#undef SF
#undef SF_STUB

// Does nothing but take the arguments, which keeps the stack level for the script. _returnValue is
// left as it was.
void Script::sfNull(ScriptThread *thread, int nArgs, bool &) {
	for (int i = 0; i < nArgs; i++)
		thread->pop();
}

// Appends the arguments to a fixed line one at a time. Popped values 3 and 7 for a function f give
// "STUB: f(3, 7)".
void Script::logStubCall(const char *name, ScriptThread *thread, int nArgs) {
	char line[256];
	snprintf(line, sizeof(line), "STUB: %s(", name);
	for (int i = 0; i < nArgs; i++) {
		const int16 value = thread->pop();
		// Measured anew on each round. snprintf ends the text within the buffer, so used is at
		// most 255 and the remaining size can't fall below 1.
		const size_t used = strlen(line);
		// A line past its buffer is cut; every argument is still taken.
		snprintf(line + used, sizeof(line) - used, i + 1 < nArgs ? "%d, " : "%d", value);
	}
	debug(0, "%s)", line);
}

// Many rows share this method, so the name can't be known here; _calledFunctionName has to be set
// before the call.
void Script::sfStub(ScriptThread *thread, int nArgs, bool &) {
	logStubCall(_calledFunctionName, thread, nArgs);
}

void Script::SF_cycleColors(ScriptThread *thread, int nArgs, bool &) {
	logStubCall("SF_cycleColors", thread, nArgs);
	error("Script::SF_cycleColors() colour cycling from scripts is not part of these games");
}

void Script::sfWait(ScriptThread *thread, int, bool &) {
	// Taken before the skip test, so the stack is right on both paths.
	const int16 ticks = thread->pop();
	if (_skipSpeeches)
		return;
	// A negative time is no time.
	thread->waitDelay(ticks > 0 ? ticks * 1000 / 72 : 0);
}

void Script::sfRand(ScriptThread *thread, int, bool &) {
	const int16 n = thread->pop();
	// The bound passed on is n - 1, so for n = 6 it is 5. Zero and negative values give 0 without
	// asking the generator, as n - 1 would then be negative.
	thread->_returnValue = n > 0 ? (int16)_vm->randomSource().getRandomNumber(n - 1) : 0;
}

// Despite its name it makes no thread wait; it hands the engine's counter to the script, cut to 16
// bits.
void Script::sfWaitFramesEsc(ScriptThread *thread, int, bool &) {
	thread->_returnValue = (int16)_vm->_framesEsc;
}

void Script::sfDemoIsInteractive(ScriptThread *thread, int, bool &) {
	thread->_returnValue = 0;
}

// The games differ in their arguments: ITE passes a song number only, the other game a song number
// and then a loop value.
void Script::sfPlayMusic(ScriptThread *thread, int, bool &) {
	if (_vm->isITE()) {
		const int16 n = thread->pop();
		// Numbers 0 to 25 become songs 9 to 34. Any other number, negative or too large, stops the
		// music.
		if (n >= 0 && n <= 25) {
			_vm->_music->setVolume(-1, 1);
			_vm->_music->play(n + 9, 0xFFFF);
		} else {
			_vm->_music->stop();
		}
		return;
	}
	const int16 n = thread->pop();
	const int16 loop = thread->pop();
	if (n < 0) {
		_vm->_music->stop();
		return;
	}
	const int count = _vm->_music->songTableCount();
	// Tested before the table is read. A number that is too large leaves the current song playing,
	// while a negative one has already stopped it above.
	if (n >= count) {
		warning("sfPlayMusic: Wrong song number (%d > %d)", n, count - 1);
		return;
	}
	// sfFadeMusic sends the volume to 0, so it is set again before the new song starts.
	_vm->_music->setVolume(-1, 1);
	_vm->_music->play(_vm->_music->songTableEntry(n), loop ? 1 : 0);
}

// Only starts the fade; the thread doesn't wait for it to end.
void Script::sfFadeMusic(ScriptThread *, int, bool &) {
	_vm->_music->setVolume(0, 1000);
}

void Script::playSoundEffect(ScriptThread *thread, bool loop) {
	const int16 n = thread->pop();
	int resource, volume;
	// The sign is tested first, so fxEntry isn't asked about a negative number. resource and
	// volume have no values until fxEntry succeeds, so they are used in this branch only.
	if (n >= 0 && _vm->_sndRes->fxEntry(n, resource, volume)) {
		// With the CD feature the table's resource numbers are shifted down by 14, so an entry of
		// 100 plays 86.
		if (_vm->getFeatures() & kFeatureCD)
			resource -= 14;
		_vm->_sndRes->playSound(resource, volume, loop);
	} else {
		_vm->_sound->stopSound();
	}
}

void Script::sfPlaySound(ScriptThread *thread, int, bool &) {
	playSoundEffect(thread, false);
}

void Script::sfPlayLoopedSound(ScriptThread *thread, int, bool &) {
	playSoundEffect(thread, true);
}

void Script::sfPlayVoice(ScriptThread *thread, int, bool &) {
	const int16 n = thread->pop();
	warning("sfPlayVoice(%d)", n);
	// Voices count from 1, which plays 3713. Zero and negative numbers stop the sound.
	if (n > 0)
		_vm->_sndRes->playVoice(n + 3712);
	else
		_vm->_sound->stopSound();
}

void Script::sfVstopFX(ScriptThread *, int, bool &) {
	_vm->_sound->stopSound();
}

// Makes the same call as sfVstopFX, so looped and single sounds are not told apart when stopping.
void Script::sfVstopLoopedFX(ScriptThread *, int, bool &) {
	_vm->_sound->stopSound();
}

void Script::sfSetGlobalFlag(ScriptThread *thread, int, bool &) {
	// The cast turns a negative number into a large one, -1 into 65535, so the single test below
	// rejects both ends. Shifting by 32 or more would be undefined.
	const uint16 flag = (uint16)thread->pop();
	if (flag < 32)
		_vm->_globalFlags |= 1u << flag;
}

void Script::sfClearGlobalFlag(ScriptThread *thread, int, bool &) {
	const uint16 flag = (uint16)thread->pop();
	if (flag < 32)
		_vm->_globalFlags &= ~(1u << flag);
}

void Script::sfTestGlobalFlag(ScriptThread *thread, int, bool &) {
	const uint16 flag = (uint16)thread->pop();
	// A flag outside 0 to 31 reads as clear.
	thread->_returnValue = flag < 32 && (_vm->_globalFlags & (1u << flag)) ? 1 : 0;
}

void Script::sfGetPoints(ScriptThread *thread, int, bool &) {
	const uint16 index = (uint16)thread->pop();
	thread->_returnValue = index < 8 ? _vm->_ethicsPoints[index] : 0;
}

// The index comes off the stack first, then the value. Both are taken even if the index is out of
// range and nothing is stored.
void Script::sfSetPoints(ScriptThread *thread, int, bool &) {
	const uint16 index = (uint16)thread->pop();
	const int16 value = thread->pop();
	if (index < 8)
		_vm->_ethicsPoints[index] = value;
}

void Script::sfSetChapterPoints(ScriptThread *thread, int, bool &) {
	const int16 ethics = thread->pop();
	const int16 barometer = thread->pop();
	const int chapter = _vm->_scene->currentChapterNumber();
	// Outside the eight chapters nothing is stored; a barometer of 0 keeps the old value.
	if (chapter >= 0 && chapter < 8)
		_vm->_ethicsPoints[chapter] = ethics;
	// The test also keeps the division from dividing by zero. The quotient is in 256ths and is cut
	// to a whole number: ethics 10 and barometer 40 give 2560 / 40 = 64. The chapter plays no part
	// here.
	if (barometer != 0)
		_vm->_spiritualBarometer = ethics * 256 / barometer;
}

void Script::sfPuzzleWon(ScriptThread *thread, int, bool &) {
	thread->_returnValue = _vm->_puzzle->isSolved() ? 1 : 0;
}

} // End of namespace Saga
