// Broken Sword 1: the logic engine, the script interpreter and the mcode functions.
#ifndef SWORD1_LOGIC_H
#define SWORD1_LOGIC_H

#include "common/types.h"
#include "common/util.h"
#include "sword1/sworddefs.h"

class OSystem;

namespace Audio {
class Mixer;
}

namespace Sword1 {

class EventManager;
class Menu;
class Mouse;
class Music;
class ObjectMan;
class ResMan;
class Router;
class Screen;
class Sound;
class Text;

// The mcode functions in table order: each name once, for the table and the trace.
#define SWORD1_MCODES(X)                                                                                     \
	X(fnBackground) X(fnForeground) X(fnSort) X(fnNoSprite) X(fnMegaSet) X(fnAnim) X(fnSetFrame)            \
	X(fnFullAnim) X(fnFullSetFrame) X(fnFadeDown) X(fnFadeUp) X(fnCheckFade) X(fnSetSpritePalette)          \
	X(fnSetWholePalette) X(fnSetFadeTargetPalette) X(fnSetPaletteToFade) X(fnSetPaletteToCut)               \
	X(fnPlaySequence) X(fnIdle) X(fnPause) X(fnPauseSeconds) X(fnQuit) X(fnKillId) X(fnSuicide)             \
	X(fnNewScript) X(fnSubScript) X(fnRestartScript) X(fnSetBookmark) X(fnGotoBookmark) X(fnSendSync)      \
	X(fnWaitSync) X(cfnClickInteract) X(cfnSetScript) X(cfnPresetScript) X(fnInteract) X(fnIssueEvent)    \
	X(fnCheckForEvent) X(fnWipeHands) X(fnISpeak) X(fnTheyDo) X(fnTheyDoWeWait) X(fnWeWait)                \
	X(fnChangeSpeechText) X(fnTalkError) X(fnStartTalk) X(fnCheckForTextLine) X(fnAddTalkWaitStatusBit)    \
	X(fnRemoveTalkWaitStatusBit) X(fnNoHuman) X(fnAddHuman) X(fnBlankMouse) X(fnNormalMouse)              \
	X(fnLockMouse) X(fnUnlockMouse) X(fnSetMousePointer) X(fnSetMouseLuggage) X(fnMouseOn) X(fnMouseOff)   \
	X(fnChooser) X(fnEndChooser) X(fnStartMenu) X(fnEndMenu) X(cfnReleaseMenu) X(fnAddSubject)             \
	X(fnAddObject) X(fnRemoveObject) X(fnEnterSection) X(fnLeaveSection) X(fnChangeFloor) X(fnWalk)        \
	X(fnTurn) X(fnStand) X(fnStandAt) X(fnFace) X(fnFaceXy) X(fnIsFacing) X(fnGetTo) X(fnGetToError)       \
	X(fnGetPos) X(fnGetGamepadXy) X(fnPlayFx) X(fnStopFx) X(fnPlayMusic) X(fnStopMusic) X(fnInnerSpace)    \
	X(fnRandom) X(fnSetScreen) X(fnPreload) X(fnCheckCD) X(fnRestartGame) X(fnQuitGame) X(fnDeathScreen)   \
	X(fnSetParallax) X(fnTdebug) X(fnRedFlash) X(fnBlueFlash) X(fnYellow) X(fnGreen) X(fnPurple) X(fnBlack)

class Logic {
public:
	static const int kMcodeCount = 100;
	// An mcode function: the running object, its id and six arguments; 1 goes on, 0 stops.
	typedef int (Logic::*McodeFunc)(Object *cpt, int32 id, int32 a, int32 b, int32 c, int32 d, int32 e, int32 f);
	static const McodeFunc kMcodeTable[kMcodeCount];
	static const char *const kMcodeNames[kMcodeCount];

	Logic(ObjectMan *objMan, ResMan *resMan, Screen *screen, Mouse *mouse, Sound *sound, Music *music, Menu *menu,
	      OSystem *system, Audio::Mixer *mixer);
	~Logic();

	// Script variables to their start values, new event and text managers.
	void initialize();
	// Sets the player up in a screen that is entered.
	void newScreen(uint32 screen);
	// One logic cycle over every live object.
	void engine();
	// The screen's scroll target follows the player.
	void updateScrollTarget();
	void runMouseScript(Object *cpt, int32 scriptId);
	// Starts the game at a start position ("boot_param"); 0 is a new game, 1 a restart.
	void startInSection(uint32 position);

	// Runs one object's script from a module until it ends (0) or an mcode stops it (the
	// position to resume at).
	int interpretScript(Object *compact, int id, byte *scriptModule, int scriptBase, int scriptNum);

	static int32 _scriptVars[kNumScriptVars];
	// One run of a script executes at most this many operators: more is a script that loops
	// without ever stopping, which only damaged data does. A caller may set it lower.
	static const uint32 kMaxOperatorsPerRun = 4000000;
	static uint32 _operatorLimit;

	EventManager *eventMan() const { return _eventMan; }
	Text *textMan() const { return _textMan; }
	Router *router() const { return _router; }

#define SWORD1_DECLARE_MCODE(name) int name(Object *cpt, int32 id, int32 a, int32 b, int32 c, int32 d, int32 e, int32 f);
	SWORD1_MCODES(SWORD1_DECLARE_MCODE)
#undef SWORD1_DECLARE_MCODE

private:
	void processLogic(Object *compact, uint32 id);
	int scriptManager(Object *compact, uint32 id);
	int logicWalk(Object *compact, uint32 id);
	int speechDriver(Object *compact);
	int fullAnimDriver(Object *compact);
	int animDriver(Object *compact);
	void fnCallfn(int32 function, int32 a, int32 b, int32 c);
	void runStartScript(const uint8 *data, uint32 size);
	static int32 clampToRange(uint16 min, uint16 value, uint16 max);
	// The x, y, animation table and sprite of a table entry of an animation resource.
	void animEntry(uint32 table, int32 entry, int32 *x, int32 *y, int32 *frame);
	// Whether frame 0 of the sprite has a non-zero x and y offset.
	void frameOffsets(uint32 sprite, int16 *x, int16 *y);
	// The mega table's pair for the direction: animation table and sprite.
	void megaTableEntry(uint32 table, int32 dir, uint32 *anim, uint32 *sprite);
	// The object's script level one higher, running script there; a sixth level ends the
	// program.
	void raiseTreeLevel(Object *compact, int32 id, int32 script);
	void setScriptVar(int32 var, int32 value, int32 id, int32 scriptId, int32 pos);

	ObjectMan *_objMan;
	OSystem *_system;
	Audio::Mixer *_mixer;
	ResMan *_resMan;
	Screen *_screen;
	Sound *_sound;
	Mouse *_mouse;
	Router *_router;
	Text *_textMan;
	EventManager *_eventMan;
	Menu *_menu;
	Music *_music;
	int32 _newScript;
	uint8 _speechRunning, _speechFinished, _textRunning, _speechClickDelay;
	Common::RandomSource _rnd;
};

} // End of namespace Sword1

#endif
