// Simon engine: the engine object with the state every part of the engine shares, and
// its plugin entry.
#ifndef SIMON_SIMON_H
#define SIMON_SIMON_H

#include "base/engine.h"
#include "base/plugins.h"
#include "common/array.h"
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
	// Asks the platform to quit; the loops unwind when its quit returns.
	void shutdown();
	// Set once the player or the platform asked to quit.
	bool quitRequested() const { return _quitRequested; }

	bool isDebuggerAttached() const;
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

	// ---- later parts ----

	int startSubroutine(Subroutine *sub);
	int startSubroutineEx(Subroutine *sub);
	void readIconFile();
	void vc34_mouseOff();
	void flushPendingText();
	void vgaTimerCallback();
	void allocVgaMemory();
	byte *allocVgaBuffer(uint32 size);
	void waitForSentence();
	void executeSentence();
	void quickSaveOrLoad();
	void layoutItemIcons(uint window, Item *item, int line, int classMask);
	void mouseOff();
	void mouseOn();
	void debuggerOnFrame();
	void attachDebugger(const char *entry);
	void createDebugger();
	void deleteDebugger();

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
	Common::RandomSource _rnd;

	// VGA memory.
	VgaZoneEntry _vgaBufferPointers[kVgaZoneCount];
	byte *_vgaBufferBase; // owned
	byte *_vgaBufStart, *_vgaBufEnd, *_vgaBufFree;

	bool _quitRequested;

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
