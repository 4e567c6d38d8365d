// Simon engine: the engine object with the state every part of the engine shares, and
// its plugin entry.
#ifndef SIMON_SIMON_H
#define SIMON_SIMON_H

#include "base/engine.h"
#include "base/plugins.h"
#include "common/array.h"
#include "common/debug.h"
#include "common/str.h"
#include "common/system.h"
#include "common/util.h"
#include "simon/intern.h"
#include "simon/midi.h"

#include <cstdio>
#include <vector>

class GameDetector;

namespace Common {
class ByteReader;
class File;
class SeekableReadStream;
}

// Registers the Simon engine's plugin with the plugin registry.
void Engine_SIMON_registerPlugin();

namespace Simon {

class Debugger;
class Sound;

// The plugin's game list (14 rows: the three games and the old target ids).
GameList Engine_SIMON_gameList();
// The program's own detection tables.
const DetectionTables &gameTables();
// The first row of tables after start whose files match, or -1. mode 1 probes the files
// of the listing, mode 0 the names of the checksum rows through the file search path.
int detectGame(const FSList *fslist, int mode, int start, const DetectionTables &tables = gameTables());
// The games found in a folder listing.
DetectedGameList detectGames(const FSList &fslist, const DetectionTables &tables = gameTables());
// The plugin's create function: upgrades an old target id, then makes the engine.
Engine *Engine_SIMON_create(GameDetector *detector, OSystem *system);

// Unpacks a packed Amiga file of packedSize bytes into output, which holds the unpacked
// size found in its last four bytes. False for a malformed stream.
bool unpackPkdFile(const byte *packed, byte *output, uint32 packedSize);
// The unpacked size a packed file announces; 0 for a file too short to be one.
uint32 pkdUnpackedSize(const byte *packed, uint32 packedSize);

class SimonEngine : public Engine {
public:
	SimonEngine(GameDetector *detector, OSystem *system);
	~SimonEngine() override;

	// 0 on success, -1 when no game was found.
	int init(GameDetector &detector) override;
	// Loads the game and runs its main loop until the platform quits; then 0.
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	// Uses this row instead of probing the files at init (tests and tools).
	void setGame(const GameDescription *game) { _gameDescription = game; }
	// Probes the search path and keeps the matching row; false when none matches.
	bool selectGame();

	int getGameType() const { return _gameDescription->gameType; }
	int getGameId() const { return _gameDescription->gameId; }
	uint32 getFeatures() const { return _gameDescription->features; }
	Common::Platform getPlatform() const { return _gameDescription->platform; }
	const GameDescription *gameDescription() const { return _gameDescription; }
	const GameFileNames *fileNames() const { return _fileNames; }

	// Pumps the events and runs the VGA clock for amount milliseconds; 0 polls once.
	void delay(uint amount);
	// Hands the platform's pending events to handleEvent; false once the game quits.
	bool pollInput(uint32 now);
	// The animation tick's period in milliseconds.
	uint32 tickPeriod() const;
	// As delay(amount) called again and again by a loop that only a tick or input can
	// end: returns when the call that ran the next tick or saw input would have returned.
	// amount at most a slice (20 ms, times the slow-down).
	void delayUntilTick(uint amount);
	// Asks the platform to quit; the loops unwind when its quit returns.
	void shutdown();
	// Set once the player or the platform asked to quit.
	bool quitRequested() const { return _quitRequested; }

	// The three screen buffers, zero-filled (run makes them).
	void allocScreenBuffers();
	void setSfxVolume(int volume);

	Sound *sound() const { return _sound; }
	MidiPlayer &midi() { return _midi; }

	// ---- game data files ----

	// Opens the archive and its offsets, loads the icons and runs the start-up subroutine.
	void openGameArchive();
	void resfile_read(void *dst, uint32 offset, uint32 size);
	// Offset and size of archive entry n, checked against the table and the file.
	void archiveEntry(uint n, uint32 &offset, uint32 &size, const char *what) const;
	// The bytes of text file or tables file name, loose or from the archive.
	void loadTextSource(const char *name, std::vector<byte> &dst);
	void openTables(const char *name, std::vector<byte> &dst);
	void read_vga_from_datfile_1(uint id);
	// The block of VGA memory holding VGA file id of the given type, and its size; null
	// for a missing type 3 file.
	byte *read_vga_from_datfile_2(uint id, uint type, uint32 *size = nullptr);
	void loadMusic(uint music);
	void playSting(uint a);

	// ---- items, variables, heaps and time events ----

	void makeItemHeap();
	void makeTablesHeap();
	byte *allocateItem(uint size);
	byte *allocateTable(uint size);
	void alignTablesHeap();
	uint32 tablesOffset(const void *p) const { return (uint32)((const byte *)p - _tablesHeap); }

	uint setupItemArray(uint32 arraySize, uint32 version, uint32 itemCount, uint32 stringCount);
	void setupPlayerItem();
	void setItemUserFlag(Item *item, int index, int value);
	Child *allocChildRecord(Item *item, uint type, uint size);
	Child *childRecordOfType(Item *item, uint type);
	Child *nextChild(const Child *child);
	bool isRoom(Item *item);
	bool isObject(Item *item);
	static uint propertySlotIndex(const ObjectChild *child, uint32 bit);
	void setItemState(Item *item, int value) { item->state = (int16)value; }
	Item *getPlayerItem();
	Item *derefItem(uint item);
	uint itemPtrToID(Item *item);

	void setItemParent(Item *item, Item *parent);
	void refreshChildIcons(Item *item);
	void unlinkItem(Item *item);
	void linkItem(Item *item, Item *parent);

	uint readVariable(uint variable);
	void writeVariable(uint variable, uint16 contents);

	byte getByte();
	int getWord();
	uint readStringOperand();
	uint fetchByteOrVar();
	uint fetchWordOrVar();
	uint readVariableOperand();
	void writeVariableOperand(uint value);
	Item *readItemOperand();
	Item *readItemOperandLoose();
	uint readItemOperandId();

	void allocStringTable(uint count);
	// Points the first count entries at the strings of text[0, size); entries past the
	// text's strings get an empty string.
	void buildStringTable(const byte *text, uint32 size, uint count);
	void buildLocalStringTable(const byte *text, uint32 size, uint count);
	const byte *stringById(uint id);
	const byte *localStringById(uint id);
	void loadTextIntoMem(uint stringId);

	Subroutine *createSubroutine(uint id);
	SubroutineLine *createSubroutineLine(Subroutine *sub, uint where);
	void readSubroutineGroup(Common::ByteReader &in);
	void readSubroutine(Common::ByteReader &in, Subroutine *sub);
	void readSubroutineLine(Common::ByteReader &in, SubroutineLine *line, Subroutine *sub);
	Subroutine *getSubroutineByID(uint id);
	void loadTablesIntoMem(uint subroutineId);
	Subroutine *subroutineAt(uint32 offset) const;
	SubroutineLine *lineAt(Subroutine *sub, uint offset) const;
	// The compiled code of a line.
	byte *lineCode(Subroutine *sub, SubroutineLine *line) const;

	void addTimeEvent(uint timeout, uint subroutineId);
	void delTimeEvent(TimeEvent *te);
	void clearTimeEvents();
	bool processTimeEvents();
	void fireTimeEvent(TimeEvent *te);
	// Whole seconds of the platform clock: event times count in them.
	uint32 currentSeconds();

	// ---- script data ----

	void loadGameScriptFile(const char *name);
	void readScriptText(Common::ByteReader &in);
	void readItemRecord(Common::ByteReader &in, Item *item);
	void readItemChildren(Common::ByteReader &in, Item *item, uint type);
	uint readItemRef(Common::ByteReader &in);
	// Compiles the operands of the opcode at out[-1] into out; returns the end.
	byte *compileOperands(Common::ByteReader &in, byte *out, const byte *outEnd);
	// The argument format of an opcode for the running game, null for none.
	const char *opcodeFormat(uint opcode) const;
	uint readGameUint16(const byte *p) const;
	void toGameUint16(byte *p, uint value) const;
	// Reads a whole list file ("TBLLIST", "STRIPPED.TXT").
	bool loadListFile(const char *name, std::vector<byte> &dst);
	// The tables file holding a subroutine number, or null.
	const char *findTablesFile(uint subroutineId) const;
	// The text file holding a string number, with its first and end numbers, or null.
	const char *findTextFile(uint stringId, uint &first, uint &end) const;

	// ---- game-script interpreter ----

	int startSubroutine(Subroutine *sub);
	int startSubroutineEx(Subroutine *sub);
	int runScript();
	bool checkLineCondition(SubroutineLine *line, Subroutine *sub);
	bool itemIsSiblingOf(uint a);
	bool itemIsParentOf(uint a, uint b);
	bool vc_maybe_skip_proc_1(uint a, int16 b);
	void loadSprite(uint windowNum, uint zone, uint id, int x, int y, uint palette);
	void killSprite(uint id);
	void killSprite(uint zone, uint id);
	void wakeVgaIdent(uint ident);
	// Sets the condition of the instruction being run (condition opcodes).
	void setScriptCondition(bool value) { _scriptCondition = value; }
	// Flag n (0-255) of one of the three flag arrays.
	bool getBitFlag(const uint16 *flags, uint n) const;
	void setBitFlag(uint16 *flags, uint n, bool value);
	// The game-script opcode handlers of the running game; null where none.
	typedef void (SimonEngine::*OpcodeProc)();
	void setupOpcodes();
	void executeOpcode(uint opcode);
#define SIMON_SCRIPT_OPCODE(n, name, dumpName, ffName, games, vars, kind) void o_##name();
#include "simon/script_opcodes.h"
#undef SIMON_SCRIPT_OPCODE

	// ---- screen buffers ----

	byte *backBuffer();
	byte *frontBuffer();
	void restoreBackBufRect(int endY, int endX, int startY, int startX);
	void clearTopRows(int n);
	void clearScreenBufRows(int n);
	void copyScreenToBack(int x, int y, int w, int h);
	void copyBackToScreen(int x, int y, int w, int h);
	// Rows written on the screen buffer, or on the background (which both the screen buffer
	// and the frame shown are then no longer known to equal there); clipped to the screen.
	void screenRowsWritten(int top, int bottom);
	void backRowsWritten(int top, int bottom);
	void drawRowsWritten(const byte *buffer, int top, int bottom);
	// Makes the screen buffer hold the frame it stands for (see _frameAsShown); called
	// before its pixels are read or written anywhere but in updateScreen.
	void composeShown();
	void copyScreenToFront(int n);
	void updateScreen();
	void applyPaletteChange();
	void slowFadeIn();
	static void darkenPalette(byte *palette, int n);

	// ---- VGA animation ----

	typedef void (SimonEngine::*VgaOpcodeProc)();
	void initVgaOpcodeTable();
	void allocVgaMemory();
	byte *allocVgaBuffer(uint32 size);
	void loadZone(uint zone);
	// Loads the zone until its script file is there (a load can drop its own first file).
	void loadZoneUntilPresent(uint zone);
	void loadZoneLocked(uint zone);
	void dropZone(uint zone);
	// The zone's three files become the current ones.
	void setZonePointers(uint zone);
	// The protected lookup of CALL and NEW_SPRITE.
	void findZoneProtected(uint zone);
	// A sequence or a sprite script of the current script file; fatal when missing.
	const byte *findSequence(uint id);
	const byte *findSpriteScript(uint id);
	void setVgaScript(const byte *pos, const byte *start, const byte *end);
	// Points the interpreter at a script of a zone's script file (or, for a zone that was
	// dropped meanwhile, of the VGA memory).
	void setVgaScriptInZone(const byte *pos, uint zone);
	void runVgaScript();
	uint vcFetchWord();
	uint vcFetchByte();
	int vcFetchVarOrWord();
	uint vcReadVar(uint var);
	void vcStoreVar(uint var, int16 value);
	void vcSkipNext();
	uint vgaOperandLength(uint opcode) const;
	bool getGameFlag(uint n) const { return getBitFlag(_gameFlags, n); }
	void setGameFlag(uint n, bool value) { setBitFlag(_gameFlags, n, value); }
	void queueVgaDelay(uint delay, const byte *script, uint spriteId, uint zone);
	void removeVgaDelay(int index);
	void runDueVgaDelays();
	void resumeSpriteScript(const byte *script, uint zone, uint spriteId);
	VgaSpriteSlot *findCurrentSprite();
	bool isSpriteRunning(uint id, uint zone);
	void killVgaSprite(uint zone, uint id);
	void removeSprite(VgaSpriteSlot *sprite);
	void scrollTick();
	void vgaTimerCallback();
	void vgaFrameTick();
	void drawAllSprites();
	bool composedFrameStands(uint8 regionRequest) const;
	void noteComposedFrame(uint8 regionRequest);
	void reuseComposedFrame();
	// Draws one sprite of the list as the redraw does.
	void drawSpriteSlot(VgaSpriteSlot &sprite);
	void o_set_video_mode_ex(uint mode, uint vga_res);
	void startVideoMode(uint mode, uint vga_res);
	void waitForVgaIdent(uint ident);
	void abortSpeech();
	void pointerOn();
	void pointerOffLocked();
	void resetVgaLocked();
	void loadBeard();
	void unloadBeard();
	int scaleByLine(int line, int value) const;
	void setSpritePriority(uint priority);
	void vgaReset();

	// ---- image drawing (vc10_draw is VGA opcode 10) ----

	void drawImageSimon(ImageDrawState &state, byte *front, byte *back);
	void drawImageFeeble(ImageDrawState &state, byte *front, byte *back);
	// Mirrored copies in the scratch block; null when the image does not fit it.
	const byte *decodeMirrored(const byte *source, const byte *end, int width, int height, int image);
	const byte *mirrorImage(const byte *source, const byte *end, int width, int height, int image);
	// Decodes strip number strip of the scrolling picture into 8 columns at dest.
	void decodeScrollStrip(byte *dest, int strip, int rows);
	void loadSpritePalette(uint slot, uint number);
	void fastFadeOut();
	void startFastFadeIn();
	void startSlowFadeIn();
	void fadePaletteOut();
	void scrollBackground();
	const VgaWindow &vgaWindow(uint n) const;

	// ---- the VGA opcodes ----
#define SIMON_VGA_OPCODE(n, name, s1, s2, ff) void vc##n##_##name();
#include "simon/vga_opcodes.h"
#undef SIMON_VGA_OPCODE

	// ---- text windows, subtitles and speech ----

	// The first free window record, filled; null (with a warning) when all 16 are open.
	TextWindowRecord *openWindow(uint x, uint y, uint width, uint height, uint flags, uint fillColour, uint textColour);
	void openWindowSlot(uint slot, uint x, uint y, uint width, uint height, uint flags, uint fillColour, uint textColour);
	void closeWindowSlot(uint slot);
	void changeWindow(uint slot);
	void closeWindow(TextWindowRecord *window);
	void clearWindow(TextWindowRecord *window);
	void restoreWindowBackground(TextWindowRecord *window);
	// Removes the icon array of the window in slot, clearing the window.
	void dropItemIcons(uint slot);
	// Prints one character at the window's cursor; prev is the letter a backspace removes.
	void putWindowChar(TextWindowRecord *window, uint ch, uint prev = 0);
	// Draws glyph ch of the language's window font at pixel x, y in the text colour.
	void video_putchar_drawchar(TextWindowRecord *window, int x, int y, uint ch);
	void putCharToTextWindow(uint ch);
	// Formatted output into the current text window, with word wrap.
	void printFormatted(const char *format, ...) PELLMAR_PRINTF(2, 3);
	void collectMessageChar(uint ch);
	void flushPendingText();
	void setWindowTextColour(TextWindowRecord *window, uint colour);
	TextLocation &getTextLocation(uint number);
	// The slot (0-7) of a window; fatal when it is in none.
	uint get_fcs_ptr_3_index(TextWindowRecord *window);
	// The slot of a window, or -1.
	int windowSlotOf(const TextWindowRecord *window) const;
	void printText(uint spriteId, uint colour, const char *text, int x, int y, int width);
	void render_string(uint spriteId, uint colour, uint width, uint height, const char *text);
	// The Amiga's subtitle renderer: glyphs from the charset's 41-byte records.
	void renderStringPlanar(uint spriteId, uint colour, uint width, uint height, const char *text);
	void playSpeech(uint speechId, uint spriteId);
	// The end-of-speech number: without subtitles, the speaker's closing animation.
	void endSpeech(int talkVariable, uint sprite);
	void setPointerImage();
	// Pixel width of a Hebrew window-font letter.
	static uint hebrewLetterWidth(uint ch);

	// ---- hit areas, verbs, icons and key commands ----

	HitArea *findHitArea(uint id);
	HitArea *findEmptyHitArea();
	void addNewHitArea(uint id, uint x, uint y, uint width, uint height, uint flags, uint verb, Item *item);
	void delete_hitarea(uint id);
	void delete_hitarea_by_index(uint index);
	void enableHitArea(uint id);
	void disableHitArea(uint id);
	void moveHitArea(uint id, uint x, uint y);
	bool isHitAreaEnabled(uint id);
	// mode: 0 a plain move, otherwise a click (3 looks without clicking).
	void trackPointerHitArea(int x, int y, int mode);
	void displayName(HitArea *area);
	void showVerbName();
	void clearNameLine();
	void printNameText(int x, const char *text);
	void focusVerb(uint id);
	void resetVerbs();
	void setVerb(HitArea *area);
	void unhighlightArea(HitArea *area);
	void video_toggle_colors(HitArea *area, uint hi, uint lo, uint mid, uint step);
	void scrollIconsUp(TextWindowRecord *window);
	void scrollIconsDown(TextWindowRecord *window);
	void readIconFile();
	void drawIcon(TextWindowRecord *window, uint icon, uint x, uint y);
	// The hit area of an icon, or -1 (with a warning) when no entry is free.
	int addIconHitArea(TextWindowRecord *window, uint x, uint y, Item *item);
	void handleKeyCommand();
	void pauseGame();

	// ---- player input, sentences and icon arrays ----

	void waitForSentence();
	void executeSentence();
	void idleStep();
	void runPendingSubroutines();
	void handleMouseMoved();
	void waitForHitArea();
	void waitForObject();
	void skipSpeech();
	void mouseOff();
	void mouseOn();
	void layoutItemIcons(uint window, Item *item, int line, uint classMask);
	void addScrollArrows(TextWindowRecord *window, IconArray *icons);
	bool itemHasIcon(Item *item);
	uint iconNumberOfItem(Item *item);
	void showHitAreas();
	void printStringWithSpeech();
	// The sentence's view of an item: the dummies stand for the player and its room.
	Item *sentenceItem(Item *item);
	// Scrolls the icons when area is an arrow; false for any other area.
	bool scrollArrowClicked(HitArea *area);
	// Makes the area's item the one chosen and shows its name.
	void chooseClickedItem(HitArea *area, Item *&chosen);
	// Runs a subroutine by number when it exists; false when it does not.
	bool runSubroutine(uint id);

	// ---- save games ----

	// The file of a slot, in a buffer the next call overwrites.
	const char *saveFileName(uint slot);
	bool saveGame(uint slot, const char *name);
	// False, with nothing changed, for a file that cannot be opened or read, or that
	// does not fit the running game.
	bool loadGame(uint slot);
	void quickSaveOrLoad();
	void saveLoadPanel(bool loadMode);
	uint firstFreeSaveSlot();
	int printSaveSlotLines(uint firstSlot, bool loadMode, char names[6][19]);
	void showFileError(TextWindowRecord *window, bool saving);
	void eraseLastNameChar(TextWindowRecord *window, uint backspace, uint ch);
	// The panel's wait: a line 0-5, 205 to leave, or a key (as 1000 + key) while editing.
	int waitForPanelAction(TextWindowRecord *window, bool loadMode, char names[6][19]);
	void redrawSaveSlotList(TextWindowRecord *window, bool loadMode, char names[6][19]);
	// Seconds of the wall clock for the event times saves hold.
	uint32 wallClockSeconds();

	// ---- debugger and dumps ----

	bool isDebuggerAttached() const;
	Debugger *debugger() const { return _debugger; }
	void createDebugger();
	void deleteDebugger();
	void attachDebugger(const char *entry);
	void debuggerOnFrame();
	// Prints one compiled game-script instruction; the next one, or null.
	const byte *dumpOpcode(const byte *code, const byte *end = nullptr);
	void printSubroutineLine(SubroutineLine *line, Subroutine *sub);
	void dumpSubroutine(Subroutine *sub);
	void printAllSubroutines();
	// Prints the animation instructions from code, never past end.
	void dumpVgaCode(const byte *code, const byte *end, bool oneOnly);
	void dumpVgaInstruction();
	void printSpriteScript(const byte *script, uint zone, uint id);
	void printZoneScripts(const byte *scriptFile, uint32 size);
	void dumpAndDrawSprites();
	void dumpImage(uint zone, uint image, const byte *data, const byte *end, int width, int height, uint paletteBase);
	void writeImageBmp(const char *path, const byte *data, const byte *end, int width, int height, const byte *palette, uint base);
	static void writeBmpFile(const char *path, int width, int height, const byte *pixels, const byte *palette);
	void dumpZoneImages(const byte *imageFile, uint32 imageSize, const byte *scriptFile, uint32 scriptSize, uint zone);

	// ---- the shared state ----

	const GameDescription *_gameDescription;
	const GameFileNames *_fileNames;
	GameDetector *_detector;

	uint32 *_gameOffsets;
	uint32 _gameOffsetsCount;

	int _vgaDelayBase;
	int _tablesEntryBase;
	int _textEntryBase;
	int _vgaOpcodeCount;
	int _vgaBufferSize;
	int _tablesMemSize;
	int _musicEntryBase;
	int _effectsEntryBase;

	uint8 _keyPressed;
	Common::File *_gameFile;

	// Script data.
	byte *_stringTextBlock;           // the game-script file's texts, owned
	const byte **_stringTable;        // owned; entries point into the text block
	uint _stringCount;
	uint _stringTableFill;
	uint _stringTableCapacity;
	Item **_itemArray;                // owned
	uint _itemArraySize;
	uint _preloadedItemCount;
	byte *_itemHeapBase;              // owned
	uint _itemHeapUsed;
	uint _itemHeapSize;
	byte *_iconFileData;              // owned
	uint32 _iconFileSize;
	std::vector<byte> _tblList;     // "TBLLIST"
	std::vector<byte> _strippedTxt; // "STRIPPED.TXT"
	bool _hasTblList;
	bool _hasStrippedTxt;
	byte *_scriptPos;
	const byte *_scriptEnd;           // end of the compiled line being run
	uint32 _localStringTable;         // tables-heap offset of the local string offsets
	uint _localStringFirstId;
	uint _localStringLastId;
	byte *_tablesHeap;                // owned
	uint _tablesHeapUsed;
	uint _tablesHeapSize;
	uint _tablesOriginUsed;
	Subroutine *_subroutineListOrigin;
	uint _textOriginUsed;
	Subroutine *_subroutineList;
	uint _currentTable;
	Subroutine *_appendSub;      // the subroutine whose lines are being read, and its last
	SubroutineLine *_appendLine; // line: appending does not walk the chain again

	uint32 _lastAnimTick;
	uint32 _pointerMovedAt; // the clock at the last pointer move seen by a wait
	uint32 _eventsSeen;     // events handed to handleEvent since a wait counted them
	uint8 _scriptCutShort;
	uint8 _suppressIconRefresh;
	uint8 _textFlushBusy;
	uint8 _fadeInPause;
	uint8 _inTimerCallback;
	int _slowDown;
	uint8 _fastMode;
	uint8 _frontBufferDrawing;
	int16 _debugMode;
	int16 _language;
	uint8 _pause;
	uint8 _dumpScripts;
	uint8 _traceOpcodes;
	uint8 _dumpVgaScripts;
	uint8 _traceVga;
	uint8 _dumpSprites;
	uint8 _dumpImages;
	uint8 _speech;
	uint8 _subtitles;
	uint8 _fade;

	int16 _sentenceVerb, _sentenceNoun1, _sentenceNoun2, _sentenceAdj1, _sentenceAdj2;
	Item *_subjectItem, *_objectItem, *_playerItem;
	uint8 _leftButtonDown;
	uint8 _showPreposition;
	int _mouseHideCount;

	uint32 _lastTime;
	TimeEvent *_timeEventList;
	TimeEvent *_runningTimeEvent;
	uint32 _baseTime;

	int _mouseX, _mouseY, _mouseXOld, _mouseYOld;
	Item *_dummyItem1, *_dummyItem2, *_dummyItem3;
	uint16 _lockWord;
	int _screenWidth, _screenHeight;
	uint8 _skipSpeech;
	uint8 _exitCutscene;
	int _soundFileId;
	int16 _lastMusicPlayed;
	int16 _nextMusicToPlay;
	uint16 _vgaDelayFactor;
	int16 _variableArray[256];

	// stringById's two buffers, used in turn.
	byte _stringBuffers[2][180];
	int _freeStringSlot;

	MidiPlayer _midi;
	MidiDriver *_midiDriverObject; // the real output driver, owned
	int _midiDriver;
	int _frameCount;
	Sound *_sound;
	uint8 _effectsPaused, _ambientPaused, _musicPaused;
	Debugger *_debugger;
	FILE *_dumpFile;

	uint8 _quickRequestKind; // 0 none, 1 save, 2 load
	uint8 _quickRequestSlot; // 1 to 10
	char _quickRequestName[32];

	int _eventMouseX, _eventMouseY;
	byte *_frontBuf, *_backBuf, *_screenBuf;
	// The frame last handed to the platform, while the platform's screen still shows it
	// (_shownValid): a frame equal to it is not handed over again.
	byte *_shownBuf;
	bool _shownValid;
	// Rows of _screenBuf and of _shownBuf that may differ from _backBuf; outside them each
	// equals it. So the two frames can differ only in the rows of either, and a frame starts
	// again from the background by copying its own rows alone.
	struct Rows {
		int top, bottom; // [top, bottom); none when top >= bottom

		bool none() const { return top >= bottom; }
		void add(int t, int b) {
			if (t >= b)
				return;
			if (none()) {
				top = t;
				bottom = b;
				return;
			}
			if (t < top)
				top = t;
			if (b > bottom)
				bottom = b;
		}
	};
	Rows _screenRows, _shownRows;
	// Counts the writes to the screen buffer and the background, and the blocks taken in
	// the VGA memory (where the images lie).
	uint32 _bufferWrites, _vgaLoads;
	// The screen buffer stands for the frame shown (the tick found its frame would be drawn
	// again as it was): it holds only the background until composeShown() draws it.
	bool _frameAsShown;
	// Set while the tick shows its frame; any other update leaves no composed frame standing.
	bool _tickShowing;
	// Cleared by a draw that reads a variable, leaves state beside its pixels or draws on
	// anything but the screen buffer: a frame of such draws is drawn again each tick.
	bool _drawReusable;
	// What the tick's last frame was drawn from. While all of it is the same, nothing was
	// written since and the platform shows that frame, the tick would draw it again pixel
	// for pixel: it shows the frame it has instead.
	struct ComposedFrame {
		bool valid;
		uint32 writes, vgaLoads;
		int count;
		VgaSpriteSlot sprites[kSpriteCount];
		const byte *images[kSpriteCount];
		uint32 imageSizes[kSpriteCount];
		VgaWindow windows[kWindowTableCount];
		int scrollColumn;
		uint currentTable;
		uint8 frontBufferDrawing, regionRequest;
		int16 variables[3];
		bool shadowOnly, drawOnBack;
	};
	ComposedFrame _composed;
	Common::RandomSource _rnd;

	// VGA memory.
	VgaZoneEntry _vgaBufferPointers[kVgaZoneCount];
	byte *_vgaBufferBase; // owned
	byte *_vgaBufStart, *_vgaBufEnd, *_vgaBufFree;

	bool _quitRequested;

	// Game-script interpreter.
	int _scriptDepth;
	bool _scriptCondition;
	const OpcodeProc *_opcodeTable; // 256 entries
	Item *_vcItemArray[20];
	Item *_itemSlots[20];
	uint16 _gameFlags[16], _gameFlags2[16], _gameFlags3[16];
	uint16 _nameStringIds[20], _descStringIds[20], _descSpeechIds[20];
	uint16 _marks;
	int16 _chanceBias;

	// Screen buffers and palettes.
	int _lastBufferPitch;
	byte _displayPalette[256 * 4];
	byte _currentPalette[256 * 4];
	byte _scratchBuf[kScratchSize];
	const byte *_lastMirroredImage;
	uint16 _fadeInCount;
	uint8 _paletteState;
	uint8 _fadedOut;
	int _fadeColorCount;
	VgaWindow _vgaWindowTable[kWindowTableCount];

	// VGA animation.
	const VgaOpcodeProc *_vgaOpcodeTable;
	const byte *_zoneScripts, *_zoneImages, *_zoneSounds;
	uint32 _zoneScriptsSize, _zoneImagesSize, _zoneSoundsSize;
	uint16 _vgaActiveZone, _vgaSpriteId, _vgaSpriteZone, _protectedZone;
	byte *_vgaMark1, *_vgaMark2;
	uint8 _videoVar4, _overlapFound;
	const byte *_vgaScriptPos, *_vgaScriptStart, *_vgaScriptEnd;
	byte _vgaEndCode[2];
	uint16 _vgaWindowNum;
	int _spriteListChanges;
	uint8 _screenDirty;
	int _vgaTickCount;
	uint16 _vgaFrameCount, _vgaWaitTicks, _vgaSkipTicks, _vgaWaitIdent;
	int _nextDueDelay;
	uint8 _syncFlag, _thirdPassToggle, _regionCopyRequest;
	int _scrollColumn, _scrollColumnMax, _scrollLines, _scrollStepsLeft, _scrollDirection;
	const byte *_scrollImage;
	uint32 _scrollImageSize;
	uint8 _waitForFadeIn, _restoreWindowSwap, _videoModeLines, _beardLoaded;
	int16 _scaleBaseY;
	float _scaleFactor;
	VgaSpriteSlot _spriteList[kSpriteCount];
	VgaSpriteSlot _spriteEnd; // stands for the end entry of a full list
	VgaDelay _delayList[kDelayCount];
	VgaWait _waitList[kWaitCount];
	const byte *_pathTable[kPathTableCount];
	const byte *_pathTableEnd[kPathTableCount]; // end of the script file each entry lies in
	byte _pathQueueA[400], _pathQueueB[400];
	uint8 _pathQueueAWrite, _pathQueueARead, _pathQueueBWrite, _pathQueueBRead;
	uint32 _vgaInstructionCount; // since the last wait: a script that never waits is refused
	int _vgaCallDepth;
	int _mouseCursor;

	// Hit areas and verbs.
	HitArea _hitAreas[kHitAreaCount];
	int _hitAreaRecheck;
	HitArea *_lastHitArea, *_namedHitArea, *_currentVerbBox, *_lastVerbShown;
	HitArea *_clickResultArea; // null none yet, &_noHitArea a click outside every area
	HitArea _noHitArea;
	int16 _defaultVerbHitArea;
	int _verbHitArea;
	Item *_chosenSubjectItem, *_chosenObjectItem;
	uint8 _scrollArmed;
	int16 _scrollUpHitArea, _scrollDownHitArea;
	int _pointerImageShown; // the shape last handed to the platform, -1 none

	// Text windows.
	TextWindowRecord _windowList[kTextWindowCount];
	TextWindowRecord *_windowArray[kWindowSlotCount];
	uint _curWindow;
	TextWindowRecord *_textWindow;
	uint8 _iconArrayFrozen[kWindowSlotCount], _iconArrayPending[kWindowSlotCount];
	int _lineCharCount, _lineCharMax;
	uint _wordLength;
	byte _wordBuffer[80];
	bool _messageWindowSet;
	TextLocation _textLocations[4];
	uint8 _waitVga200, _speechWaitDone;

	// The save panel.
	uint8 _panelLoadMode, _panelHasMore, _panelEditing;
	uint _panelFirstSlot, _panelLastFirstSlot;
	char _saveFileNameBuffer[16];
	uint32 _wallClockBase; // wall-clock seconds at platform second 0
	Common::String _dumpFolder; // where the image dumps go, "dumps" unless set

private:
	void freeGameData();
	void setPerGameConstants();
	void chooseFileNames();
	void addSearchFolder(const char *lower, const char *upper);
	void handleEvent(const OSystem::Event &event);
	static bool configBool(const char *key, bool byDefault);
};

} // End of namespace Simon

#endif
