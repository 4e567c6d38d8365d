// The Legend of Kyrandia: the engine object, its game state and its plugin entry.
#ifndef KYRA_KYRA_H
#define KYRA_KYRA_H

#include "base/engine.h"
#include "base/plugins.h"
#include "common/types.h"
#include "common/util.h"
#include "kyra/script.h"
#include "kyra/script_functions.h"
#include "kyra/sprites.h"
#include "kyra/staticres.h"
#include "sound/mixer.h"

#include <vector>

class AudioStream;
class GameDetector;

namespace Kyra {

class Debugger;
class MusicPlayer;
class Resource;
class Screen;
class SeqPlayer;
class Sprites;
struct Sprite;
struct WSAMovieV1;

// Game feature bits.
enum {
	kKyraFloppy = 0x01,
	kKyraCD = 0x02,
	kKyraDemo = 0x08,
	kKyraEnglish = 0x10,
	kKyraFrench = 0x20,
	kKyraGerman = 0x40,
	kKyraSpanish = 0x80,
	kKyraLanguageUnknown = 0x10000
};

// A row of the edition table; the table ends with a row whose gameid is null.
struct KyraGameDescription {
	const char *gameid;
	const char *description; // the window caption
	uint8 game;              // the game number KYRA.DAT must carry
	uint32 features;
	const char *md5;         // of the check file's first megabyte, lower-case hex
	const char *checkFile;
};

// The released editions.
extern const KyraGameDescription kyraGames[];

// The folder's games by the first check file of the listing (Unknown-MD5 line and the
// generic row for a digest not in the table).
DetectedGameList detectKyraGames(const FSList &fslist, const KyraGameDescription *table = kyraGames);

struct Character {
	uint16 sceneId; // 0xFFFF none
	uint8 height;
	uint8 facing; // 0 north, clockwise
	uint16 currentAnimFrame;
	uint32 unk6; // 1 after setCharacterDefaultFrame; saved with the game
	uint8 inventoryItems[10];
	int16 x1, y1; // foot point
	int16 x2, y2; // previous position
	uint16 field_20; // NPC schedule index
	uint16 field_23; // the schedule's next room
};

class KyraEngine;
// A timer's function, called with its timer number.
typedef void (KyraEngine::*TimerFunc)(int timerNum);

// One of the 34 polled game timers.
struct Timer {
	uint8 active;    // 1: may run
	int32 countdown; // period in ticks, negative: never runs
	uint32 nextRun;  // platform milliseconds of the next run
	TimerFunc func;  // none for timers 0-4 and the storage timers
};

struct AnimObject {
	uint8 index;
	int32 active;
	int32 refreshFlag;
	int32 bkgdChangeFlag;
	int32 disable;
	uint32 flags;
	int16 drawY;
	uint8 *shape;
	int16 animFrameNumber;
	uint8 *background;
	uint16 rectSize;
	int16 x1, y1;
	int16 x2, y2;
	uint16 width;
	uint16 height;
	uint16 width2;
	uint16 height2;
	AnimObject *nextAnimObject;
};

class KyraEngine : public Engine, public StaticResources {
	friend class Debugger;

public:
	enum {
		kNumCharacters = 11,
		kNumAnimObjects = 31,
		kNumShapes = 377,
		kNumFlags = 424,
		kNumWsaObjects = 10,
		kMoveTableSize = 150
	};

	// table: the editions the constructor recognises (the released ones by default).
	KyraEngine(GameDetector *detector, OSystem *system, const KyraGameDescription *table = kyraGames);
	~KyraEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	uint32 features() const { return _features; }
	uint8 game() const { return _game; }

	// The fonts of the edition ("6.FNT" on floppy, "8FAT.FNT"); a missing one is fatal.
	void loadFonts();
	void startup();
	void mainLoop();
	// Frees the tables and the movies and leaves through the platform; where the
	// platform's quit returns (tests), every wait and loop ends after it.
	void quitGame();

	// Waits while handling input and keeping the animations alive.
	void delay(uint32 millis);
	// One step of a wait: input, the scene's animations and objects, then a sleep of amount
	// when that is below a step, else to the first 10 ms step at or after due at which
	// something is due, and at most cap.
	void delayStep(uint32 amount, uint32 due, uint32 cap);
	// Whole 10 ms steps from now to the first at or after due, from one to five so that
	// input is read every 50 ms; one only for 50 ms after input (a held joystick moves the
	// pointer a step at a read 25 ms or more after the last, so it keeps its pace).
	uint32 inputSleep(uint32 now, uint32 due) const;
	// inputSleep to due or to the next step of a scene animation, or one step while a call
	// of updateAllObjectShapes would still draw or the debugger's console is up.
	uint32 sceneSleep(uint32 due);
	// Reads the pending events as delay does; true when there were any.
	bool pollGameEvents();
	// Waits ticks of 1/60 s; Space, Return and Escape set _abortIntroFlag.
	void waitTicks(int ticks);
	// Waits for a key or a left click.
	void waitForEvent();

	// Flags 0-423; others are ignored and read 0, with a warning.
	int setGameFlag(int flag);
	int resetGameFlag(int flag);
	int queryGameFlag(int flag);

	void loadPalette(const char *filename, uint8 *palData);
	// Loads a CPS picture into page dstPage and, when palData is given, its palette.
	void copyBitmap(const char *filename, int tempPage, int dstPage, uint8 *palData);
	// Decodes a CPS file into a 64,000-byte page and its palette (at most 768 bytes) into
	// palData (may be null); fatal "Unhandled bitmap compression %d" for an unknown kind.
	static void decodeCPS(const uint8 *data, uint32 size, uint8 *page, uint8 *palData);

	// KYRA.DAT, read for this edition.
	void res_loadResources(int type);
	void res_unloadResources(int type);

	// The script functions' placeholder: does nothing, returns 0.
	int cmd_dummy(ScriptState *script);

	// ---- script functions (script_functions.h lists them by slot) ----
#define KYRA_DECLARE_SCRIPT_FUNCTION(name) int name(ScriptState *script);
#define KYRA_NO_SCRIPT_DECLARATION(name)
	KYRA_SCRIPT_FUNCTIONS(KYRA_DECLARE_SCRIPT_FUNCTION, KYRA_DECLARE_SCRIPT_FUNCTION, KYRA_DECLARE_SCRIPT_FUNCTION,
	                      KYRA_NO_SCRIPT_DECLARATION)
#undef KYRA_DECLARE_SCRIPT_FUNCTION
#undef KYRA_NO_SCRIPT_DECLARATION
	// Prints the call's debug line; false (with a warning) when its argc arguments lie
	// past the script's stack.
	bool scriptCall(ScriptState *script, const char *name, int argc);
	// Argument n (the stack entry at sp + n), 0 past the stack.
	int16 stackPos(ScriptState *script, int n) const;
	// Text argument n, null (with a warning) for a text the script does not hold.
	const char *stackPosString(ScriptState *script, int n);
	bool sceneInRange(int scene, const char *caller);
	void placeCharacter(int character, int scene, int x, int y, int facing, int frame);
	// Scene animation slot, scene shape and movie slot of a script, null (with a
	// warning) for a number past the tables or an empty slot.
	Sprite *sceneAnim(int anim, const char *caller);
	const uint8 *sceneShape(int shape, const char *caller);
	WSAMovieV1 *scriptMovie(int index, const char *caller);
	// Waits while CD speech plays (not in fast mode, at most a minute).
	void waitForVoice();

	// ---- WSA movies ----
	// A new movie; a file that cannot be read ends the program, a damaged one too,
	// naming the file. With offscreenDecode the frames are built in the movie's own buffer.
	WSAMovieV1 *wsa_open(const char *filename, int offscreenDecode, uint8 *palBuf);
	static WSAMovieV1 *wsa_openData(const char *filename, const uint8 *data, uint32 size, int offscreenDecode,
	                                uint8 *palBuf, bool cdLayout);
	void wsa_close(WSAMovieV1 *wsa);
	uint16 wsa_getNumFrames(WSAMovieV1 *wsa);
	// Shows frame frameNum (0 to numFrames) at (x, y); other frames do nothing.
	void wsa_play(WSAMovieV1 *wsa, int frameNum, int x, int y, int pageNum);
	void wsa_processFrame(WSAMovieV1 *wsa, int frameNum, int x, int y, int pageNum);
	void wsa_xorDelta(WSAMovieV1 *wsa, uint32 deltaSize, int x, int y, int pageNum);

	// ---- later parts, reached through the loop and start-up ----
	void loadMouseShapes();
	void setCharacterDefaultFrame(int character);
	void setCharactersPositions(int character);
	void initCharacterHeights();
	void resetPlayerStatus();
	void loadCharacterShapes();
	void loadSpecialEffectShapes();
	void loadItems();
	void loadMainScreen();
	void setupTimers();
	// Timer numbers are taken as bytes; 34 and above are refused with a warning.
	void setTimerCountdown(uint8 timer, int32 countdown);
	void setTimerDelay(uint8 timer, int32 countdown);
	int16 getTimerDelay(uint8 timer);
	void enableTimer(uint8 timer);
	void disableTimer(uint8 timer);
	void setTextFadeTimerCountdown(int16 seconds);
	void timerUpdateHeadAnims(int timerNum);
	void timerSetFlags(int timerNum);
	void timerFadeText(int timerNum);
	void timerCheckAnimFlag1(int timerNum);
	void timerRedrawAmulet(int timerNum);
	void checkSpecialAnimFlags();
	void drawAmulet();
	// ---- anim objects ----
	void restoreAllObjectBackground();
	void preserveAnyChangedBackgrounds();
	void preserveAllBackgrounds();
	void preserveOrRestoreBackground(AnimObject *obj, bool restore);
	void flagAllObjectsForBkgdChange();
	void flagAllObjectsForRefresh();
	void prepDrawAllObjects();
	void copyChangedObjectsForward(int refreshFlag);
	void animRefreshNPC(int character);
	void animAddNPC(int character);
	void animAddGameItem(int slot, uint16 sceneId);
	// Sets up and queues a room slot's item object, touching no background.
	AnimObject *queueGameItem(int slot, uint16 sceneId);
	void animRemoveGameItem(int slot);
	int16 fetchAnimWidth(const uint8 *shape, int16 mult);
	int16 fetchAnimHeight(const uint8 *shape, int16 mult);
	void backUpRect0(int xpos, int ypos);
	void restoreRect0(int xpos, int ypos);
	void backUpRect1(int xpos, int ypos);
	void restoreRect1(int xpos, int ypos);
	void copyBackgroundBlock(int ref, int page, int flag);
	void copyBackgroundBlock2(int ref);
	// The draw queue, sorted by drawY; each returns the new head.
	AnimObject *objectRemoveQueue(AnimObject *queue, AnimObject *rem);
	AnimObject *objectAddHead(AnimObject *queue, AnimObject *head);
	AnimObject *objectQueue(AnimObject *queue, AnimObject *add);
	// The default shape table's offsets of a character frame; false (zeros) without a row.
	bool frameOffsets(int frame, int &xOffset, int &yOffset) const;
	// _scaleTable[y] with y cut to its rows.
	uint16 scaleAt(int y) const { return _scaleTable[CLIP(y, 0, 144)]; }
	void setupAnimObjects();
	void setupNPCSchedules();
	void snd_playTheme(int file, int track);
	void snd_playTrack(int track);
	void snd_setSoundEffectFile(int file);
	void snd_playSoundEffect(int track);
	void snd_startTrack();
	void snd_haltTrack();
	// Speech "%03d.VOC", ids 0-9998.
	void snd_playVoiceFile(int id);
	bool snd_voiceIsPlaying();
	// ---- rooms ----
	void enterNewScene(int sceneId, int facing, int walkOut, int walkIn, int restoring);
	void transcendScenes(int roomIndex, int roomName);
	void loadSceneMSC();
	// Mask bit 7 (no walking, no dropping) cleared or set; cut to the page.
	void blockInRegion(int x, int y, int width, int height);
	void blockOutRegion(int x, int y, int width, int height);
	void startSceneScript(int restoring);
	void initSceneData(int facing, int walkIn, int restoring);
	void initSceneObjectList(int restoring);
	void showSceneAndRunEnterScript(int restoring);
	// The room's base name, null for a room or name past the tables.
	const char *roomBaseName(int room) const;
	void updateGameTimers();
	// One pass of the anim objects: their backgrounds put back, the changed ones saved, all
	// drawn on page 2, the refreshed ones copied to the screen. The main loop's waits make
	// one every 10 ms; a pass that would find everything as a pass that changed nothing left
	// it is left out.
	void updateAllObjectShapes();

	// ---- character steps and walking ----
	// Characters 0-10; others are refused with a warning naming the caller.
	static bool characterInRange(int character, const char *caller);
	// A straight walk in facing 0, 2, 4 or 6 until the point is reached.
	void moveCharacterToPos(int character, int facing, int xpos, int ypos);
	void setCharacterPositionWithUpdate(int character);
	// One step in the character's facing; facingTable: the player's move table entry.
	int setCharacterPosition(int character, int32 *facingTable);
	void setCharacterPositionHelper(int character, int32 *facingTable);
	int getOppositeFacingDirection(int dir);
	// Moves, 0 or 32000 (no way, or more than moveTableSize moves); the table ends with 8.
	int findWay(int x, int y, int toX, int toY, int32 *moveTable, int moveTableSize);
	int findSubPath(int x, int y, int toX, int toY, int32 *moveTable, int direction, int maxMoves);
	int getFacingFromPointToPoint(int x, int y, int toX, int toY);
	void changePosTowardsFacing(int &x, int &y, int facing);
	bool lineIsPassable(int x, int y);
	// Folds the table in place; the moves left.
	int getMoveTableSize(int32 *moveTable);
	int handleSceneChange(int xpos, int ypos, int frameReset);
	int processSceneChange(int32 *moveTable, int frameReset);
	int changeScene(int facing);
	// The wait between two steps: animations, pointer, timers, objects, text fade.
	void waitWalkStep(uint32 millis);

	// ---- room items ----
	enum { kNumItems = 145, kNumNoDropRects = 11 };
	// The room record; a room past the table ends the program with the assertion text.
	Room &roomOf(int scene, const char *assertion);
	static bool itemInRange(int item, const char *caller);
	// Item n's shape, null for an item without one.
	uint8 *itemShape(int item) const;
	// The item's name, null (with a warning) past the table file's list.
	const char *itemName(int item);
	// The sentence of the item's name and entry index of a phrase list.
	void itemSentence(int item, char **list, int listSize, int index, const char *assertion);
	uint8 findFreeItemInScene(int scene);
	int countItemsInScene(uint16 sceneId);
	uint8 findItemAtPos(int x, int y);
	void addItemToRoom(uint16 sceneId, uint8 item, int slot, int x, int y);
	void placeItemInGenericMapScene(int item, int index);
	void setupSceneItems();
	int getDrawLayer(int x, int y);
	int getDrawLayer2(int x, int y, int height);
	int checkNoDropRects(int x, int y);
	int isDropable(int x, int y);
	void addToNoDropRects(int x, int y, int w, int h);
	void clearNoDropRects();
	int processItemDrop(uint16 sceneId, uint8 item, int x, int y, int unk1, int unk2);
	void dropItem(int unk1, int item, int x, int y, int unk2);
	void itemDropDown(int x, int y, int destX, int destY, uint8 slot, int item);
	void exchangeItemWithMouseItem(uint16 sceneId, int slot);
	void setMouseItem(int item);
	void createMouseItem(int item);
	void destroyMouseItem();
	void wipeDownMouseItem(int xpos, int ypos);

	// ---- clicks and the pointer ----
	void processInput(int xpos, int ypos);
	void processClick(int xpos, int ypos);
	int processInputHelper(int xpos, int ypos);
	int clickEventHandler(int xpos, int ypos);
	void clickEventHandler2();
	void runNpcScript(int charNum);
	int checkForNPCScriptRun(int xpos, int ypos);
	bool hasClickedOnExit(int xpos, int ypos);
	void updateMousePointer(bool forceUpdate);

	// ---- talk text and the sentence line ----
	enum { TALK_SUBSTRING_NUM = 3, TALK_SUBSTRING_LEN = 80 };
	void setTalkCoords(uint16 y);
	int getCenterStringX(const char *str, int x1, int x2);
	int getCharLength(const char *str, int len);
	int dropCRIntoString(char *str, int offs);
	char *preprocessString(const char *str);
	int buildMessageSubstrings(const char *str);
	int getWidestLineWidth(int linesCount);
	void calcWidestLineBounds(int &x1, int &x2, int w, int cx);
	void printTextWithColors(const char *str, int x, int y, uint8 color, uint8 shadow, uint8 background);
	void printTalkTextMessage(const char *text, int x, int y, uint8 color, int srcPage, int dstPage);
	void restoreTalkTextMessageBkgd(int srcPage, int dstPage);
	void printCharacterText(const char *text, int8 charNum);
	int8 getChatPartnerNum();
	int initCharacterChat(int8 charNum);
	void endCharacterChat(int8 charNum, int16 convoInitialized);
	void backupChatPartnerAnimFrame(int8 charNum);
	void restoreChatPartnerAnimFrame(int8 charNum);
	void characterSays(const char *chatStr, int8 charNum, int8 chatDuration);
	void waitForChatToFinish(int16 chatDuration, const char *chatStr, uint8 charNum);
	void drawSentenceCommand(const char *sentence, int color);
	void updateSentenceCommand(const char *str1, const char *str2, int color);
	void updateTextFade();
	// ---- save games ----
	// Writes the game; a file that cannot be made or completed leaves the slot's old file.
	void saveGame(const char *fileName, const char *saveName);
	// Reads a save whole and replaces the game with it only when every part of it fits
	// (rooms, items, counts); otherwise warns and the game goes on as it was.
	void loadGame(const char *fileName);
	struct SavedGame;
	bool parseSavedGame(const uint8 *data, uint32 size, SavedGame &save, const char *fileName);
	// ---- intro and demo ----
	void seq_intro();
	void seq_introLogos();
	void seq_introStory();
	void seq_introMalcolmTree();
	void seq_introKallakWriting();
	void seq_introKallakMalcolm();
	void seq_demo();
	bool seq_skipSequence() const;
	// A table-file sequence, skippable; false (with a warning) for an absent one.
	bool seq_play(const uint8 *data, uint32 size);
	// The title picture: TOP.CPS (page 6) composed onto dstPage.
	void seq_composeTitle(int dstPage);
	// A picture with its palette faded in and out again.
	void seq_showPicture(const char *name);
	// Handles the pending events the way waitTicks does (fast mode, skips, quit).
	void pollIntroEvents();
	// When updateGameTimers next runs a timer's function (~0: none is on). The others only
	// set their next run.
	uint32 nextFunctionTimerRun() const;
	// The calls of updateGameTimers a wait that made one every 10 ms slept through, at the
	// steps after from and before to, where no timer's function was due.
	void replayGameTimers(uint32 from, uint32 to);
	// updateGameTimers at the platform's time (live) or, without the functions, at at.
	void runGameTimers(bool live, uint32 at);
	// When a wait last read an event.
	uint32 _inputAt = 0;

	// ---- parts, for the tests and the tools ----
	Resource *resource() const { return _res; }
	OSystem *system() const { return _system; }
	Screen *screen() const { return _screen; }
	Sprites *sprites() const { return _sprites; }
	SeqPlayer *seq() const { return _seq; }
	MusicPlayer *midi() const { return _midi; }
	ScriptHelper *scriptInterpreter() const { return _scriptInterpreter; }
	Debugger *debugger() const { return _debugger; }
	bool quitFlag() const { return _quitFlag; }
	bool fastMode() const { return _fastMode; }
	bool abortIntroFlag() const { return _abortIntroFlag; }
	int32 mouseX() const { return _mouseX; }
	int32 mouseY() const { return _mouseY; }

	Common::RandomSource _rnd;

	Resource *_res;
	Screen *_screen;
	Sprites *_sprites;
	SeqPlayer *_seq;
	MusicPlayer *_midi;
	ScriptHelper *_scriptInterpreter;
	Debugger *_debugger;

	uint32 _features;
	uint8 _game;
	bool _quitFlag;
	bool _fastMode;
	bool _abortIntroFlag;
	int32 _paletteChanged;
	uint16 _frameLength;
	uint16 _tickLength;
	// When the main loop's current frame began.
	uint32 _frameStart = 0;

	Character *_characterList;
	Character *_currentCharacter;
	AnimObject *_animStates;
	AnimObject *_characterObjects;
	AnimObject *_itemObjects;
	AnimObject *_drawQueue;

	ScriptData *_npcScriptData;
	ScriptState *_scriptMain;
	ScriptState *_npcScript;
	ScriptData *_scriptClickData;
	ScriptState *_scriptClick;

	uint8 _flagsTable[53];
	uint8 *_shapes[kNumShapes];
	uint8 *_copyBackgroundBlock[2]; // the two column buffers
	int32 *_movFacingTable;
	WSAMovieV1 *_wsaObjects[kNumWsaObjects];

	int32 _curMusicTheme, _newMusicTheme;
	Audio::SoundHandle _speechHandle;
	AudioStream *_speechStream;

	int32 _mouseX, _mouseY;
	uint8 _walkInterrupted, _walkInterruptible, _handleInput;

	// Starting values given by init to the state of later parts.
	int16 _itemInHand;
	int _mouseState;
	uint16 _currentRoom;
	uint16 _marbleVaseItem;
	int16 _specialEnterX, _specialEnterY;
	int8 _talkingCharNum;
	int8 _talkingSceneAnim;
	int8 _chatCharNum;
	uint16 _chatPartnerFrame;
	char _talkBuffer[300];
	char _talkSubstrings[TALK_SUBSTRING_NUM][TALK_SUBSTRING_LEN];
	uint8 _sentenceColor[3];
	int8 _sentenceColorIndex;
	uint8 _fadeText;
	uint8 _textSpeed;
	struct {
		uint16 y, x, w;
	} _talkCoords;
	uint16 _talkMessageY;
	uint16 _talkMessageH;
	bool _talkMessagePrinted;
	uint32 _timerNextRun;
	int _walkBlockFlags;
	int _walkOffScreen;
	int16 _specialExitList[11]; // ten words and a -1
	uint8 _straightUpSteps[kNumCharacters];
	uint8 _straightDownSteps[kNumCharacters];
	uint8 _clickPending; // a click stopped a walk: processInput handles it next
	int _itemPlacementSlot;
	int _itemPlacementHeight;
	struct NoDropRect {
		int32 x1, y1, x2, y2; // inclusive; x1 -1 ends the list
	};
	NoDropRect _noDropRects[kNumNoDropRects];
	struct Item {
		uint8 unk1;
		uint8 height; // pixels, for hit tests and drop spots
		uint8 unk2;
		uint8 unk3;
	};
	Item _itemTable[145];
	int _scenePhasingFlag;
	uint16 _statusDrawFrame;

	static const char *const _xmidiFiles[];
	static const int _xmidiFilesCount;
	// Shape number n lives in entry n + 4; null outside the list.
	uint8 *shapeByNumber(int n) const { return n >= -4 && n + 4 < kNumShapes ? _shapes[n + 4] : nullptr; }

	uint16 _sceneExitNorth, _sceneExitEast, _sceneExitSouth, _sceneExitWest;
	SceneExits _sceneExits;
	int32 _sceneShuffleMode, _sceneShuffleTicks;
	int16 *_exitList;
	uint16 _entranceMouseCursorTrack[5]; // x1, y1, x2, y2, direction
	uint16 _walkLimits;    // the room's walk-limit word
	uint8 _northBoundary;  // smallest walkable y
	uint8 _southBoundary;  // largest walkable y
	uint8 _updateScreen;
	int16 _drawScaleX, _drawScaleY;
	uint8 _playerColorTable[256];
	// What a pass of the anim objects reads and writes: values holds the queue, each
	// object's fields, the drawing settings and the rectangles it touches, bytes the page 2,
	// mask and backdrop pixels of those rectangles, the saved backgrounds, the shapes and the
	// player's colour table.
	struct ObjectPass {
		std::vector<int64> values;
		std::vector<uint8> bytes; // the first used hold them; the buffer only grows
		size_t used = 0;
		// The pages' write counts when their rows in bytes were last seen to be the pages' own:
		// while they stay so, the rows need not be compared again.
		uint64 pageWrites = 0;
	};
	// False when the pass would draw with what it does not hold (dissolves, talking faces,
	// tables given by scripts).
	bool captureObjectPassValues(std::vector<int64> &values);
	// Calls visit(bytes, count, rows, onAPage) on each block of bytes the values name, in turn:
	// rows runs of count bytes, one a page row (rows is 1 off the pages).
	template <class Visit> void visitObjectPassBytes(const std::vector<int64> &values, Visit visit);
	uint64 objectPassPageWrites() const;
	void captureObjectPassBytes(ObjectPass &pass);
	bool objectPassBytesMatch(ObjectPass &pass);
	ObjectPass _objectPass;         // as the last pass left it, when _objectPassKnown
	std::vector<int64> _objectPassValues; // the values a pass starts from
	bool _objectPassKnown = false;
	bool _objectPassSteady = false; // that pass found it so too
	int _scaleMode;
	uint16 _scaleTable[145];

	enum { kNumTimers = 34 };
	Timer _timers[kNumTimers];
	uint16 _brandonStatusBit;
	int8 _talkHeadFrame;
	int _talkHeadCounter;

	// The script-function table given to every script (155 entries) and its names.
	static const ScriptFunction _opcodeTable[];
	static const uint32 _opcodeTableSize;
	static const char *const _opcodeNames[];

	enum { kNumIdolGems = 16 };
	uint16 _birthstoneGemTable[4];
	uint8 _idolGemsTable[kNumIdolGems];
	uint8 *_hidPage, *_screenPage; // the pages under Brynn's note

private:
	KyraEngine(const KyraEngine &);
	KyraEngine &operator=(const KyraEngine &);

	void checkEditions(const KyraGameDescription *table);
	static bool flagInRange(int flag, const char *caller);
	void handleDebuggerFrame();

	bool _quitDone;
	bool _initialized;
};

} // End of namespace Kyra

// Registers the engine with the plugin manager.
void Engine_KYRA_registerPlugin();

#endif
