// The Saga script machine: modules and their static data, cooperative script threads,
// the scheduler, the byte-code interpreter and the script functions.
#ifndef SAGA_SCRIPT_H
#define SAGA_SCRIPT_H

#include "common/list.h"
#include "common/rect.h"
#include "common/types.h"
#include "saga/saga.h"

#include <cstddef>

namespace Saga {

// Declares a cooperative script machine in which one Script object holds the modules, the shared
// memory and a list of ScriptThread objects. A thread is created at an entry of a module, runs for
// a limited number of instructions and keeps its own stack and instruction offset, so it can stop
// and go on later. Script functions are reached by number through a table of member pointers; they
// pop their arguments from the calling thread and put a result in its _returnValue. A function
// suspends its thread by setting a wait type and a flag, and the wake functions or the passing of
// time release it.
struct ResourceContext;
struct TextListEntry;

// Values for the mode argument of varAddress and of the word and flag accessors. The mode picks
// the memory that an offset is counted in, so the same offset names different variables under
// different modes.
enum AddressTypes {
	kAddressCommon = 0,
	kAddressStatic = 1,
	kAddressModule = 2,
	kAddressStack = 3,
	kAddressThread = 4
};

// Indexes into ScriptThread::_threadVars, not stored values. kThreadVarMax sizes that array, so a
// new slot goes in front of it. sfKillActorThreads finds its victims by the kThreadVarActor slot.
enum ThreadVarTypes {
	kThreadVarObject = 0,
	kThreadVarWithObject = 1,
	kThreadVarAction = 2,
	kThreadVarActor = 3,
	kThreadVarMax = 4
};

// Bits that are combined in ScriptThread::_flags, so they are set with |= and cleared with &= ~
// instead of being assigned.
enum ThreadFlags {
	kTFlagNone = 0,
	kTFlagWaiting = 1,
	kTFlagFinished = 2,
	kTFlagAborted = 4,
	// A mask for testing, 1 | 2 | 4 = 7: a thread with any one of the three bits is not to be run.
	// A waiting thread that is aborted goes from 1 to 4 and so stays within the mask.
	kTFlagAsleep = kTFlagWaiting | kTFlagFinished | kTFlagAborted
};

// The reason for a wait. A thread holds one of these at a time in _waitType, and the value counts
// only while kTFlagWaiting is set. Unlike the flags above they are plain numbers and can't be
// combined.
enum ThreadWaitTypes {
	kWaitTypeNone = 0,
	kWaitTypeDelay = 1,
	kWaitTypeSpeech = 2,
	kWaitTypeDialogEnd = 3,
	kWaitTypeDialogBegin = 4,
	kWaitTypeWalk = 5,
	kWaitTypeRequest = 6,
	kWaitTypePause = 7,
	kWaitTypePlacard = 8,
	kWaitTypeStatusTextInput = 9,
	kWaitTypeWaitFrames = 10
};

enum {
	kScriptCommonBufferSize = 1024,
	// Counted in int16 entries and not in bytes: pushedSize subtracts an index into _stackBuf from
	// it.
	kScriptThreadStackLength = 256,
	kScriptTimeslice = 8,
	kScriptModuleHeaderSize = 10,
	kScriptMaxEntryPoints = 5000,
	kSpeechStringMax = 16,
	// The row counts of the two function tables. A static_assert beside the tables ties them to
	// these numbers, so a row and its count have to change together.
	kScriptFunctionsITE = 78,
	kScriptFunctionsIHNM = 105
};

// Both offsets have 16 bits, which is enough to reach any byte of a module, as moduleBaseSize is a
// uint16 too.
struct ScriptEntry {
	uint16 nameOffset;
	uint16 codeOffset;
};

// Has no destructor, so whoever holds one calls freeMem. A plain copy shares the voices pointer
// with its original, and only one of the two may free it.
struct VoiceLUT {
	uint16 voicesCount;
	uint16 *voices;
	VoiceLUT() : voicesCount(0), voices(nullptr) {}
	// Uses free, so voices must come from malloc or its relatives and not from new[]. Clearing the
	// pointer and the count makes a second call harmless, since free accepts null.
	void freeMem() {
		free(voices);
		voices = nullptr;
		voicesCount = 0;
	}
};

// The struct owns raw buffers and releases them in its destructor. Pass it by reference, as the
// loaders do: a member-wise copy would hold the same pointers, and both objects would then release
// them.
struct ModuleData {
	// Starts with null pointers and zero counts, so the destructor's freeMem has defined values to
	// work on even for a module that was not loaded.
	ModuleData()
	    : loaded(false), scriptResourceId(0), stringsResourceId(0), voicesResourceId(0), moduleBase(nullptr),
	      moduleBaseSize(0), staticSize(0), staticOffset(0), entryPointsTableOffset(0), entryPointsCount(0),
	      entryPoints(nullptr) {}
	~ModuleData() { freeMem(); }

	bool loaded;
	int scriptResourceId;
	int stringsResourceId;
	int voicesResourceId;
	byte *moduleBase; // the code resource, owned
	uint16 moduleBaseSize;
	uint16 staticSize;
	uint staticOffset;
	uint16 entryPointsTableOffset;
	uint16 entryPointsCount;
	ScriptEntry *entryPoints; // owned
	StringList strings;
	VoiceLUT voiceLUT;

	void freeMem();
};

// The state that must survive between two runs of a thread. Apart from the stack, the pointers are
// borrowed from the module and from Script, so the module has to stay in memory as long as the
// thread does.
class ScriptThread {
public:
	int16 *_stackBuf; // owned
	// The stack grows downwards: the index falls with a push and rises with a pop. It stands at
	// 254 when pushedSize reports nothing pushed.
	uint16 _stackTopIndex;
	uint16 _frameIndex;
	uint16 _threadVars[kThreadVarMax];
	byte *_moduleBase;
	uint16 _moduleBaseSize;
	byte *_commonBase;
	byte *_staticBase;
	uint16 _staticSize; // bytes of the static area
	VoiceLUT *_voiceLUT;
	StringList *_strings;
	// A combination of ThreadFlags bits.
	int _flags;
	int _waitType;
	uint _sleepTime; // ms
	// The object a walk wait is tied to, not owned. It is untyped, so it serves as an identity to
	// compare and not as something to read through.
	void *_threadObj;
	// Script functions write their result here and don't push it themselves. A function that sets
	// nothing leaves the value of an earlier call in place.
	int16 _returnValue;
	uint16 _instructionOffset;
	int _frameWait;
	int _module; // for messages
	int _id;     // for messages

	ScriptThread();
	~ScriptThread();

	// The top value without popping it.
	int16 stackTop() const;
	// With a top index of 254 this gives 256 - 254 - 2 = 0, and after three pushes, at 251, it
	// gives 3. The result is unsigned, so an index above 254 would wrap to a huge number.
	uint pushedSize() const { return kScriptThreadStackLength - _stackTopIndex - 2; }
	void push(int16 value);
	// The script functions pop their first argument first. Keep pops whose order matters in
	// separate statements, because C++ doesn't fix the order in which the arguments of one call
	// are evaluated.
	int16 pop();
	// The variable's bytes, checked against its address space; size 2 for a word.
	byte *varAddress(int mode, int32 byteOffset, int size);
	uint16 readWord(int mode, int16 offset);
	void writeWord(int mode, int16 offset, uint16 value);
	bool readFlag(int mode, int16 bitNumber);
	void writeFlag(int mode, int16 bitNumber, bool value);

	// Only marks the thread. Control returns to the calling script function, which may go on
	// working, as walkRelative does; the thread stops once the interpreter looks at the flags. The
	// other flag bits are kept.
	void wait(int waitType) {
		_waitType = waitType;
		_flags |= kTFlagWaiting;
	}
	// The pointer must be the one later given to wakeObjectThreads. sfSetActorState, for instance,
	// passes the same ActorData pointer that the walking functions stored here.
	void waitWalk(void *threadObj) {
		wait(kWaitTypeWalk);
		_threadObj = threadObj;
	}
	// The time is in milliseconds and is stored unsigned, so a negative value would become a very
	// long sleep. sfWait turns negative times into 0 before it calls this.
	void waitDelay(int sleepTime) {
		wait(kWaitTypeDelay);
		_sleepTime = sleepTime;
	}
	// Counts frames and not milliseconds, which is why it has its own wait type and its own field
	// beside _sleepTime.
	void waitFrames(int frames) {
		wait(kWaitTypeWaitFrames);
		_frameWait = frames;
	}

private:
	// Private to bar copying: the stack buffer is owned, and two threads must not share one.
	ScriptThread(const ScriptThread &);
	ScriptThread &operator=(const ScriptThread &);
};

typedef Common::List<ScriptThread *> ScriptThreadList;

class Script;
class ScriptReader;
// One signature for the whole table. nArgs lets the fillers pop the right number without knowing
// the function they stand for, while most real functions ignore it and pop a fixed number.
typedef void (Script::*ScriptFunctionType)(ScriptThread *thread, int nArgs, bool &disContinue);

// The name is more than decoration: several rows may point to sfStub, and then only the name tells
// them apart in the log.
struct ScriptFunctionDescription {
	ScriptFunctionType scriptFunction;
	const char *scriptFunctionName;
};

class Script {
public:
	explicit Script(SagaEngine *vm);
	~Script();

	// Modules.
	void loadModule(int scriptModuleNumber);
	// Threads keep raw pointers to a module's code, strings and voices, so no thread of a module
	// may run on after this call.
	void unloadModules();
	void loadModuleBase(ModuleData &module, const byte *resourcePointer, size_t resourceLength);
	void loadVoiceLUT(VoiceLUT &voiceLUT, const byte *resourcePointer, size_t resourceLength);
	// The readers of the module table, a code resource and a voice table by byte order.
	static ModuleData *readModuleLUT(const byte *data, size_t size, bool bigEndian, int &count);
	// Static like its neighbours, so it can't ask an engine for the byte order; the caller passes
	// it together with the size of the data.
	static void readModuleBase(ModuleData &module, const byte *data, size_t size, bool bigEndian);
	static void readVoiceLUT(VoiceLUT &voiceLUT, const byte *data, size_t size, bool bigEndian);
	int modulesCount() const { return _modulesCount; }
	// The index isn't checked here. It has to lie between 0 and modulesCount() - 1.
	const ModuleData &module(int i) const { return _modules[i]; }
	byte *commonBuffer() { return _commonBuffer; }
	uint staticSize() const { return _staticSize; }
	const StringList &mainStrings() const { return _mainStrings; }
	VoiceLUT &globalVoiceLUT() { return _globalVoiceLUT; }

	// Threads.
	ScriptThread *createThread(uint16 scriptModuleNumber, uint16 scriptEntryPointNumber);
	// A thread at an entry of a module held elsewhere (its code must outlive the thread).
	ScriptThread *createThread(ModuleData &module, int moduleNumber, uint16 scriptEntryPointNumber);
	// False when the thread ended the caller's step (see the scheduler).
	bool runThread(ScriptThread *thread, int instructionLimit);
	void stepThreads(uint msec);
	// The elapsed ms after which stepThreads next acts (0: at its next call); large when
	// every thread waits on something else than time.
	int msecUntilDue() const;
	void drainThreads();
	void abortThreads();
	void wakeThreads(int waitType);
	// Narrower than wakeThreads: the object has to match as well as the wait type, so that the end
	// of one actor's walk doesn't release threads waiting for another actor.
	void wakeObjectThreads(int waitType, void *threadObj);
	void wakeThreadsLater(int waitType, uint sleepTime);
	// Speech skipping: flag, then ten steps.
	void skipSpeech();
	const ScriptThreadList &threads() const { return _threadList; }

	// While this is set, sfWait takes its argument but returns without putting the thread to
	// sleep, so scripted pauses drop out.
	bool _skipSpeeches;
	bool _abortEnabled;

	// The player's verbs and the objects they act on.
	void updateVerbStatus(int color);
	void resetVerb(int verb);
	void setLeftVerb(int verb);
	void setRightVerb(int verb);
	void refreshPointer();
	void trackPointer(const Common::Point &point);
	void pickPointerObject(bool leftButton);
	void sceneClick(const Common::Point &point, bool leftButton);
	void runPendingVerb();
	// The conversation panel's chosen reply, handed to the conversing thread.
	void deliverReply(int replyId, int replyFlags, int bitOffset);
	// The placard on screen, an entry of the scene's text list (not owned).
	TextListEntry *_shownPlacard;

	// The action waiting for the protagonist's walk is dropped.
	void clearPendingVerb() {
		// Only the verb and the first pointed object are reset. _actionObject, _pointedObject[1]
		// and _pointedFlags keep their old values, so they say nothing about whether an action is
		// pending.
		_actionVerb = kVerbNone;
		_pointedObject[0] = 0;
	}

	int _panelVerb;
	int _leftVerb;
	int _rightVerb;
	int _restVerb;
	int _actionVerb;
	uint16 _actionObject[2];
	// Two slots, matched by index with _pointedFlags: the flags at 1 belong to the object at 1.
	uint16 _pointedObject[2];
	int16 _pointedFlags[2];
	uint16 _hoverObject;
	bool _firstChosen;
	bool _needsSecond;

	// A plain pointer to a thread of the list, so it must be given up before that thread is
	// deleted.
	ScriptThread *_conversingThread;

	// The function table of the game.
	const ScriptFunctionDescription *functions() const { return _scriptFunctionsList; }
	// The two games have tables of different length, so a function number from byte-code is to be
	// checked against this count and not against a constant.
	int functionsCount() const { return _scriptFunctionsCount; }
	static const ScriptFunctionDescription *iteFunctions();
	static const ScriptFunctionDescription *ihnmFunctions();

	// The opcode's mnemonic, null for an invalid opcode.
	static const char *mnemonic(int opcode);

private:
	Script(const Script &);
	Script &operator=(const Script &);

	// The iterator comes by reference because removing a thread ends the validity of the caller's
	// position in the list.
	void reapThread(ScriptThreadList::iterator &it);
	// stop and threadGone are separate results. After a stop the thread still exists and can be
	// resumed; once it is gone the caller must not touch the pointer again.
	void runScriptFunction(ScriptThread *thread, int argCount, int functionNumber, bool keepResult, bool &stop,
	                       bool &threadGone);
	// Pops the arguments while it writes them, so the caller has nothing left to take from the
	// stack.
	void logStubCall(const char *name, ScriptThread *thread, int nArgs);
	void executeSpeak(ScriptThread *thread, ScriptReader &reader, bool &stop);

	// The fillers and the functions of time, chance, sound, music, flags and points.
	void sfNull(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfStub(ScriptThread *thread, int nArgs, bool &disContinue);
	void SF_cycleColors(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfWait(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfRand(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfWaitFramesEsc(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfDemoIsInteractive(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlayMusic(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfFadeMusic(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlaySound(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlayLoopedSound(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlayVoice(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfVstopFX(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfVstopLoopedFX(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetGlobalFlag(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfClearGlobalFlag(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfTestGlobalFlag(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetPoints(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetPoints(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetChapterPoints(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPuzzleWon(ScriptThread *thread, int nArgs, bool &disContinue);
	// The shared body of sfPlaySound and sfPlayLoopedSound. It has no nArgs because it pops
	// exactly one value.
	void playSoundEffect(ScriptThread *thread, bool loop);
	// Objects, scenes, doors, zones and animations.
	void sfTakeObject(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfIsCarried(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetObjImage(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetObjName(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetObjImage(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfDropObject(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptDoAction(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptGotoScene(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfVsetTrack(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSceneEq(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptSceneID(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptOpenDoor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptCloseDoor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetDoorState(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfEnableZone(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfStartBgdAnim(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfStartBgdAnimSpeed(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfStopBgdAnim(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfFinishBgdAnim(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetBgdAnimSpeed(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfResumeBgdAnim(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfChainBgdAnim(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetDeltaFrame(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfEraseDelta(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptStartCutAway(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfReturnFromCutAway(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfEndCutAway(ScriptThread *thread, int nArgs, bool &disContinue);
	void setDoor(int door, int isoState, int plainState);
	// Speech, text, placards and the interface.
	void sfPutString(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfStatusBar(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfDebugShowData(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptText(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSimulSpeech(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSimulSpeech2(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetSpeechBox(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfCheckUserInterrupt(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfEnableEscape(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfDisableAbortSpeeches(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfMainMode(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfLockUser(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPreDialog(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetPortrait(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetProtagPortrait(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetPortraitBgColor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfShowMap(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfShowControls(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetNumber(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlacard(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlacardOff(ScriptThread *thread, int nArgs, bool &disContinue);
	void simulSpeech(ScriptThread *thread, bool withFlags);
	// Actors.
	void sfScriptWalkTo(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptWalkToAsync(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptWalk(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptWalkRelative(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptSpecialWalk(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptMoveTo(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptMoveRelative(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetActorFacing(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfFaceTowards(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetFollower(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetActorState(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfCycleFrames(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetFrame(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPlaceActor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfThrowActor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfScriptClimb(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfWaitWalk(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfChangeActorScene(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetActorZ(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSwapActors(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfDoCenterActor(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetActorX(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfGetActorY(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfKillActorThreads(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfSetProtagState(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfPickClimbOutPos(ScriptThread *thread, int nArgs, bool &disContinue);
	void sfTossRif(ScriptThread *thread, int nArgs, bool &disContinue);
	void walkTo(ScriptThread *thread, bool wait);
	void walkRelative(ScriptThread *thread, bool relative);

	SagaEngine *_vm;
	ResourceContext *_scriptContext;
	ResourceContext *_dataContext;

	ModuleData *_modules;
	int _modulesCount;
	byte *_commonBuffer;
	uint _staticSize;
	StringList _mainStrings;
	VoiceLUT _globalVoiceLUT;

	ScriptThreadList _threadList;
	// Counts the threads removed, so that a step knows when a nested one reaped them.
	uint32 _reapCount;
	int _nextThreadId;

	// Points to a static table that lives until the program ends, so it is not owned and must not
	// be freed.
	const ScriptFunctionDescription *_scriptFunctionsList;
	int _scriptFunctionsCount;
	// The palettes the placards fade from.
	byte _placardPalette[256 * 3];
	byte _placardOffPalette[256 * 3];
	// Set by the functions that change the scene: the calling thread is gone.
	bool _sceneChangedByCall;
	// The name of the function being called, for the stubs' lines.
	const char *_calledFunctionName;
};

} // End of namespace Saga

#endif
