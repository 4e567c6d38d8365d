// Broken Sword 2: the game logic: sessions over run lists, logic levels, the kill list,
// events and syncs, the script interpreter and the 118 script functions.
#ifndef SWORD2_LOGIC_H
#define SWORD2_LOGIC_H

#include "common/types.h"
#include "sword2/defs.h"
#include "sword2/protocol.h"

namespace Sword2 {

class Router;
class Sword2Engine;
struct MovieTextObject;

struct EventUnit {
	int32 id; // 0 = free
	int32 interaction;
};

struct SyncUnit {
	int32 id; // 0 = free
	int32 sync;
};

struct SequenceTextLine {
	uint32 textNumber; // text resource x 65536 + line
	uint16 startFrame;
	uint16 endFrame;
	byte *textMem;  // owned
	uint32 speechBufferSize;
	uint16 *speechMem; // owned
};

class Logic {
public:
	static const int kMaxKills = 50;
	static const int kMaxEvents = 10;
	static const int kMaxSyncs = 10;
	static const int kMaxSequenceTextLines = 15;
	static const int kStackSize = 10;
	static const int kFunctionCount = 118;
	static const uint32 kRunListAbandoned = 0xFFFFFFFF;
	// A single object may switch scripts this often in one cycle before the session is
	// taken to be stuck.
	static const int kMaxScriptSwitches = 1000;
	// Opcodes one script may run before it stops for the cycle; the game's scripts stay
	// far below, and a loop that never calls a script function would hang the game.
	static const uint32 kMaxOpcodesPerRun = 1000000;

	typedef int32 (Logic::*OpcodeProc)(int32 *);
	struct FunctionEntry {
		OpcodeProc proc;
		const char *name;
	};

	explicit Logic(Sword2Engine *vm);
	~Logic();

	// ---- sessions ----
	// 1 when the session was abandoned (the run list changed), 0 when the run list ended.
	int processSession();
	uint32 currentRunList() const { return _runList; }
	void changeSession(uint32 runList);
	void logicUp(uint32 script);
	void jumpToLevelOne(uint32 script);
	void replaceScript(uint32 script);
	void clearKillList() { _kills = 0; }
	uint32 killCount() const { return _kills; }
	const uint32 *killList() const { return _killList; }

	// ---- events and syncs ----
	void sendEvent(int32 id, int32 interaction);
	void sendPlayerEvent(int32 id, int32 target) { sendEvent(id, (int32)((uint32)target * 65536 + 2)); }
	void startEvent();
	int eventWaiting();
	void clearEventFor(int32 id);
	void clearEventsFor(int32 id);
	uint32 eventCount() const;
	const EventUnit *events() const { return _events; }
	void postSync(int32 id, int32 sync);
	int findSync() const;
	void clearSyncsFor(int32 id);
	const SyncUnit *syncs() const { return _syncs; }

	// ---- interpreter ----
	// Runs one script until it stops for the cycle: 0 paused (position saved), 1 ended,
	// 2 switch scripts, 3 CP_TERMINATE.
	int runScript2(byte *scriptData, byte *objectData, byte *offsetPtr);
	int runScript(byte *scriptData, byte *objectData, uint32 offset);
	void runResourceScript(uint32 res, uint32 offset);
	void runResourceScriptOn(uint32 scriptRes, uint32 objRes, uint32 offset);

	// ---- global variables ----
	int32 readVar(uint32 n) const;
	void writeVar(uint32 n, int32 value);
	uint32 varCount() const { return _scriptVarCount; }
	// Points the variables at resource 1, just opened at ptr.
	void setGlobals(byte *globalsRes, uint32 size);
	byte *globals() const { return _scriptVars; }

	// An encoded pointer argument of a script function: size bytes at the address it
	// names; fatal for a pointer that names no such record.
	byte *decodeRecord(int32 ptr, uint32 size, const char *what);
	// The same for an optional record: null for a 0 pointer.
	byte *decodeOptionalRecord(int32 ptr, uint32 size, const char *what);
	// A string argument, fatal unless its NUL lies inside the memory it is in.
	const char *decodeString(int32 ptr, const char *what);
	// Fatal unless a script function's resource argument names a resource.
	void checkResource(int32 res, const char *what);

	// The speaker's subtitle: its anchor (_textX, _textY), its text block; fnISpeak's params.
	void locateTalker(int32 *params);
	void formText(int32 *params);
	// False for the lines that are shown but never spoken.
	bool wantSpeechForLine(uint32 wavId);

	// Subtitles and voices of the next cut-scene.
	void prepareSequenceText(MovieTextObject *sequenceText[]);
	void releaseSequenceText(MovieTextObject *sequenceText[]);

	static const FunctionEntry kFunctionTable[kFunctionCount];

	Router *_router;

	// The player's records handed over by fnPassPlayerSaveData (logic, graphic, mega).
	byte _saveLogic[8];
	byte _saveGraphic[12];
	byte _saveMega[56];
	// The mega record copied by fnPassMega.
	byte _engineMega[56];

	// Conversation and sequence state.
	int32 _speechTime;
	int32 _speechAnimId;
	int32 _talkAnimMode;
	int32 _leftSkipDelay;
	int32 _rightSkipDelay;
	int16 _textX, _textY;
	int16 _lineNumber;
	uint32 _speechTextBlocNo;
	// The first call of a line waits a cycle; a sample plays for the current line.
	bool _speechStartDelay;
	bool _speechRunning;
	uint32 _leadIn;
	uint32 _leadOut;
	uint32 _sequenceTextLines;
	SequenceTextLine _sequenceTextList[kMaxSequenceTextLines];

	// The script functions, named by their table rows; the engine's other parts call
	// some of them directly.
	int32 fnTestFunction(int32 *params);
	int32 fnTestFlags(int32 *params);
	int32 fnRegisterStartPoint(int32 *params);
	int32 fnInitBackground(int32 *params);
	int32 fnSetSession(int32 *params);
	int32 fnBackSprite(int32 *params);
	int32 fnSortSprite(int32 *params);
	int32 fnForeSprite(int32 *params);
	int32 fnRegisterMouse(int32 *params);
	int32 fnAnim(int32 *params);
	int32 fnRandom(int32 *params);
	int32 fnPreLoad(int32 *params);
	int32 fnAddSubject(int32 *params);
	int32 fnInteract(int32 *params);
	int32 fnChoose(int32 *params);
	int32 fnWalk(int32 *params);
	int32 fnWalkToAnim(int32 *params);
	int32 fnTurn(int32 *params);
	int32 fnStandAt(int32 *params);
	int32 fnStand(int32 *params);
	int32 fnStandAfterAnim(int32 *params);
	int32 fnPause(int32 *params);
	int32 fnMegaTableAnim(int32 *params);
	int32 fnAddMenuObject(int32 *params);
	int32 fnStartConversation(int32 *params);
	int32 fnEndConversation(int32 *params);
	int32 fnSetFrame(int32 *params);
	int32 fnRandomPause(int32 *params);
	int32 fnRegisterFrame(int32 *params);
	int32 fnNoSprite(int32 *params);
	int32 fnSendSync(int32 *params);
	int32 fnUpdatePlayerStats(int32 *params);
	int32 fnPassGraph(int32 *params);
	int32 fnInitFloorMouse(int32 *params);
	int32 fnPassMega(int32 *params);
	int32 fnFaceXY(int32 *params);
	int32 fnEndSession(int32 *params);
	int32 fnNoHuman(int32 *params);
	int32 fnAddHuman(int32 *params);
	int32 fnWeWait(int32 *params);
	int32 fnTheyDoWeWait(int32 *params);
	int32 fnTheyDo(int32 *params);
	int32 fnWalkToTalkToMega(int32 *params);
	int32 fnFadeDown(int32 *params);
	int32 fnISpeak(int32 *params);
	int32 fnTotalRestart(int32 *params);
	int32 fnSetWalkGrid(int32 *params);
	int32 fnSpeechProcess(int32 *params);
	int32 fnSetScaling(int32 *params);
	int32 fnStartEvent(int32 *params);
	int32 fnCheckEventWaiting(int32 *params);
	int32 fnRequestSpeech(int32 *params);
	int32 fnGosub(int32 *params);
	int32 fnTimedWait(int32 *params);
	int32 fnPlayFx(int32 *params);
	int32 fnStopFx(int32 *params);
	int32 fnPlayMusic(int32 *params);
	int32 fnStopMusic(int32 *params);
	int32 fnSetValue(int32 *params);
	int32 fnNewScript(int32 *params);
	int32 fnGetSync(int32 *params);
	int32 fnWaitSync(int32 *params);
	int32 fnRegisterWalkGrid(int32 *params);
	int32 fnReverseMegaTableAnim(int32 *params);
	int32 fnReverseAnim(int32 *params);
	int32 fnAddToKillList(int32 *params);
	int32 fnSetStandbyCoords(int32 *params);
	int32 fnBackPar0Sprite(int32 *params);
	int32 fnBackPar1Sprite(int32 *params);
	int32 fnForePar0Sprite(int32 *params);
	int32 fnForePar1Sprite(int32 *params);
	int32 fnSetPlayerActionEvent(int32 *params);
	int32 fnSetScrollCoordinate(int32 *params);
	int32 fnStandAtAnim(int32 *params);
	int32 fnSetScrollLeftMouse(int32 *params);
	int32 fnSetScrollRightMouse(int32 *params);
	int32 fnColour(int32 *params);
	int32 fnFlash(int32 *params);
	int32 fnPreFetch(int32 *params);
	int32 fnGetPlayerSaveData(int32 *params);
	int32 fnPassPlayerSaveData(int32 *params);
	int32 fnSendEvent(int32 *params);
	int32 fnAddWalkGrid(int32 *params);
	int32 fnRemoveWalkGrid(int32 *params);
	int32 fnCheckForEvent(int32 *params);
	int32 fnPauseForEvent(int32 *params);
	int32 fnClearEvent(int32 *params);
	int32 fnFaceMega(int32 *params);
	int32 fnPlaySequence(int32 *params);
	int32 fnShadedSprite(int32 *params);
	int32 fnUnshadedSprite(int32 *params);
	int32 fnFadeUp(int32 *params);
	int32 fnDisplayMsg(int32 *params);
	int32 fnSetObjectHeld(int32 *params);
	int32 fnAddSequenceText(int32 *params);
	int32 fnResetGlobals(int32 *params);
	int32 fnSetPalette(int32 *params);
	int32 fnRegisterPointerText(int32 *params);
	int32 fnFetchWait(int32 *params);
	int32 fnRelease(int32 *params);
	int32 fnPrepareMusic(int32 *params);
	int32 fnSoundFetch(int32 *params);
	int32 fnSmackerLeadIn(int32 *params);
	int32 fnSmackerLeadOut(int32 *params);
	int32 fnStopAllFx(int32 *params);
	int32 fnCheckPlayerActivity(int32 *params);
	int32 fnResetPlayerActivityDelay(int32 *params);
	int32 fnCheckMusicPlaying(int32 *params);
	int32 fnPlayCredits(int32 *params);
	int32 fnSetScrollSpeedNormal(int32 *params);
	int32 fnSetScrollSpeedSlow(int32 *params);
	int32 fnRemoveChooser(int32 *params);
	int32 fnSetFxVolAndPan(int32 *params);
	int32 fnSetFxVol(int32 *params);
	int32 fnRestoreGame(int32 *params);
	int32 fnRefreshInventory(int32 *params);
	int32 fnChangeShadows(int32 *params);

private:
	// Runs the target's status script (fatal, naming the argument, unless it is an object)
	// and gives its result.
	int32 queryStatus(int32 target, const char *what);
	// Fills the command channel: target, command, ins1..ins5.
	void sendCommand(const int32 *params);
	int interpret(byte *scriptData, byte *objectData, byte *offsetPtr);
	// The hub of the object whose levels the script functions move; fatal when none.
	ObjectHub runningHub();
	void addToKillList(uint32 id);
	void processKillList();
	// Shared by the pause functions.
	int32 pauseFor(byte *obLogic, int32 cycles);
	int32 setSpriteType(int32 ptr, uint32 type);

	Sword2Engine *_vm;

	uint32 _killList[kMaxKills];
	uint32 _kills;
	uint32 _runList;
	uint32 _runListPos;
	byte *_curObjectHub;

	EventUnit _events[kMaxEvents];
	SyncUnit _syncs[kMaxSyncs];

	byte *_scriptVars;
	uint32 _scriptVarCount;
};

} // End of namespace Sword2

#endif
