// The control panel's game-state side: restarting from the start-of-game image, restoring a
// game at start-up, the autosave, and the save block they all read and write.
//
// The panel itself (its buttons, sliders and slot lists) comes with the control panel code;
// its entry points are here so the engine and the mcodes can call them, and do nothing yet.
// Messages the panel would show in a message box are printed as warnings until then.
#ifndef SKY_CONTROL_H
#define SKY_CONTROL_H

#include "common/types.h"

class OSystem;

namespace Common {
class SaveFileManager;
}

namespace Sky {

class Disk;
class Logic;
class Mouse;
class MusicBase;
class Screen;
class SkyCompact;
class Sound;
class Text;

class Control {
public:
	// Results of the panel's operations.
	enum {
		kCancelPressed = 100,
		kGameSaved = 102,
		kShiftDown = 103,
		kToggledFx = 104,
		kGameRestored = 106,
		kRestoreFailed = 107,
		kSaveFailed = 108,
		kSpeedChanged = 109,
		kQuitPanel = 110
	};
	enum {
		kSaveRevision = 6,
		kMaxSaveBlock = 131072,
		kSaveHeaderSize = 3624 // everything before the compacts
	};

	Control(Common::SaveFileManager *saveFileMan, Screen *screen, Disk *disk, Mouse *mouse, Text *text,
	        MusicBase *music, Logic *logic, Sound *sound, SkyCompact *compact, OSystem *system);
	~Control();

	// The panel (F5) and the restore list (mcode fn_restore_game); not in demo versions.
	void openControlPanel();
	void openRestoreList();
	// Restore at start-up: slot 0 the autosave, n > 0 saved game n - 1. 106 or 107.
	uint16 restoreFromStart(uint16 slot);
	// Starts the game from its start-of-game image (not in versions below 268).
	void restartFromBeginning();
	// The demo's end.
	void showGameOver();

	// Saving and restoring are possible now (no chooser open, a screen that allows it).
	bool mayOpenSlots();
	void writeAutosave();
	// Fills a save block of at most kMaxSaveBlock bytes; 0 when it would not fit.
	uint32 buildSaveBlock(byte *dest);
	// 106 or 107; the game state is replaced on 106. blockSize: bytes readable at block.
	uint16 parseSaveData(const byte *block, uint32 blockSize);
	// The autosave, or the selected slot. 106 or 107.
	uint16 readSaveFile(bool autoSave);
	bool hasAutosaveFile();
	void setSelectedSlot(uint16 slot) { _selectedGame = slot; }

	// The font and cursor a restore brought (the panel restores them on leaving).
	uint32 savedFont() const { return _savedCharSet; }
	uint16 savedCursor() const { return _savedMouse; }

private:
	Control(const Control &);
	Control &operator=(const Control &);

	void autosaveName(char *name, size_t size) const;
	void clearWholeScreen();

	uint16 _selectedGame;
	Common::SaveFileManager *_saveFileMan;
	SkyCompact *_skyCompact;
	Screen *_skyScreen;
	Disk *_skyDisk;
	Mouse *_skyMouse;
	Text *_skyText;
	MusicBase *_skyMusic;
	Logic *_skyLogic;
	Sound *_skySound;
	OSystem *_system;
	uint32 _savedCharSet;
	uint16 _savedMouse;
};

} // End of namespace Sky

#endif
