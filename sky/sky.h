// Beneath a Steel Sky: the engine object, its shared state and item table, its plugin entry.
#ifndef SKY_SKY_H
#define SKY_SKY_H

#include "base/engine.h"
#include "common/types.h"
#include "sky/skydefs.h"

class GameDetector;

namespace Sky {

class Control;
class Debugger;
class Disk;
class Logic;
class Mouse;
class MusicBase;
class Screen;
class SkyCompact;
class Sound;
class Text;

class SkyEngine : public Engine {
public:
	SkyEngine(GameDetector *detector, OSystem *system);
	// Removes the timer procedure, then frees every part and every item-table slot.
	~SkyEngine() override;

	int init(GameDetector &detector) override;
	int run() override;
	void formatErrorMessage(const char *in, char *out) override;

	// Reads pending events for amount ms (at least once; negative counts as 0), sleeping at
	// most 10 ms at a time: keys, pointer moves, buttons and quit.
	void waitAndPoll(int32 amount);

	// Item table: 300 loaded data blocks indexed by the low 11 bits of a file number.
	// Null (and size 0) for an empty slot or a number past the table.
	static void *fetchItem(uint32 num);
	static uint32 fetchItemSize(uint32 num);
	// Frees what the slot holds and stores the block (malloc'd, now owned by the table).
	// False, freeing the block, for a number past the table.
	static bool setItem(uint32 num, void *data, uint32 size);
	static void freeItem(uint32 num);
	// Every block the table owns.
	static void freeAllItems();
	// A block the table does not own (and never frees), until the slot is set again.
	static bool setSharedItem(uint32 num, void *data, uint32 size);

	// pellmar-zoth's compiled-in compacts (older-build/sky-store.cpp): all slots cleared and
	// slots 119 to 125 given the section lists; and the object of an id through them.
	static void resetItemSlots();
	static void *fetchCompactRecord(uint16 id);

	// Fatal error "Unknown game version %d" for a version that is neither.
	static bool isDemoVersion();
	static bool isCdVersion();
	// Whether a version number is one of the CD releases (365, 368, 372).
	static bool isCdVersionNumber(uint32 version);

	static SkyState _systemVars;

	// The parts, for the tests and the tools.
	Disk *disk() const { return _skyDisk; }
	Logic *logic() const { return _skyLogic; }
	Screen *screen() const { return _skyScreen; }
	SkyCompact *compact() const { return _skyCompact; }
	Mouse *mouse() const { return _skyMouse; }
	Control *control() const { return _skyControl; }
	MusicBase *music() const { return _skyMusic; }
	Sound *sound() const { return _skySound; }
	Text *text() const { return _skyText; }
	Debugger *debugger() const { return _skyDebugger; }
	uint32 fastMode() const { return _fastMode; }

	// One pass of the main loop's body (frame wait included); run() repeats it until
	// quitGame is set. startGame() is what run() does before its loop.
	void startGame();
	void runFrame();
	// What run() does after its loop.
	void endGame();

private:
	void processKey();
	void initItemList();
	void selectLanguage();
	void loadFixedItems();
	void loadFixedItem(uint16 nr);
	static void onTimer(void *refCon);

	uint16 _lastKey; // the whole key value: function keys lie above 255
	uint8 _lastKeyFlags;
	bool _altIntro;
	int32 _mouseX, _mouseY;

	Sound *_skySound;
	Disk *_skyDisk;
	Text *_skyText;
	Logic *_skyLogic;
	Mouse *_skyMouse;
	Screen *_skyScreen;
	Control *_skyControl;
	SkyCompact *_skyCompact;
	MusicBase *_skyMusic;
	Debugger *_skyDebugger;

	uint32 _fastMode;
	uint32 _lastAutosaveTime;
	uint32 _frameClock;
	bool _timerInstalled;

	static void *_itemTable[kItemTableSize];
	static uint32 _itemSize[kItemTableSize];
	static bool _itemShared[kItemTableSize];
};

} // End of namespace Sky

// Registers the engine with the plugin manager.
void Engine_SKY_registerPlugin();

#endif
