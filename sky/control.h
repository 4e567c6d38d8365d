// The control panel: the options screen over the game (restore, save, quit, restart, effects,
// music or text and speech, game speed, music volume), the 999-slot save and restore lists,
// and the save games they read and write.
#ifndef SKY_CONTROL_H
#define SKY_CONTROL_H

#include "common/str.h"
#include "common/types.h"

#include <functional>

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
struct Compact;

// One element of a panel: a sprite with frames at a place, its hover text and click routine.
class ConResource {
public:
	ConResource(const byte *spriteData, uint32 spriteSize, uint32 numSprites, uint32 curSprite, uint16 x, uint16 y,
	            uint32 text, uint8 onClick, OSystem *system, byte *screen);
	virtual ~ConResource() {}

	void setSprite(const byte *spriteData, uint32 spriteSize);
	void setText(uint32 text) { _text = text; }
	void setXY(uint16 x, uint16 y) {
		_x = x;
		_y = y;
	}
	// Edges included.
	bool isMouseOver(uint32 mouseX, uint32 mouseY) const;
	// The current frame into the panel buffer (with mask only its non-zero pixels) and onto
	// the platform screen.
	virtual void drawToScreen(bool doMask);
	uint16 spriteWidth() const;
	uint16 spriteHeight() const;

	const byte *_spriteData;
	uint32 _spriteSize;
	uint32 _numSprites, _curSprite;
	uint16 _x, _y;
	uint32 _text;
	uint8 _onClick;
	OSystem *_system;
	byte *_screen;

protected:
	// The frame's pixels, or null when the data does not hold it.
	const byte *framePixels() const;
	uint32 _spriteGeneration; // changes with every new sprite
};

// An element that keeps the panel background under its text, for text that moves.
class TextResource : public ConResource {
public:
	enum { kSaveWidth = 184, kSaveHeight = 36 };
	TextResource(const byte *spriteData, uint32 spriteSize, uint32 numSprites, uint32 curSprite, uint16 x, uint16 y,
	             uint32 text, uint8 onClick, OSystem *system, byte *screen);
	~TextResource() override;
	void drawToScreen(bool doMask) override;
	// Puts the saved background back into the panel buffer only, and forgets it.
	void flushForRedraw();

private:
	uint16 _oldX, _oldY; // _oldX 320: nothing saved
	uint16 _savedW, _savedH;
	uint32 _drawnGeneration;
	byte *_oldScreen;
};

// The panel's status line at (64, 163).
class ControlStatus {
public:
	ControlStatus(Text *text, OSystem *system, byte *screen);
	~ControlStatus();
	void setToText(const char *newText);
	void setToText(uint16 textNum);
	void drawToScreen();

private:
	TextResource *_statusText;
	byte *_textData;
	Text *_skyText;
	OSystem *_system;
	byte *_screenBuf;
};

class Control {
public:
	// Results of the panel's operations.
	enum {
		kNoResult = 0,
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
		kSaveHeaderSize = 3624, // everything before the compacts
		kMaxSaveGames = 999,
		kMaxTextLen = 80,       // one slot name with its prefix and terminator
		kNamePrefixLen = 5,
		kMaxNameWidth = 173,
		kPanelWidth = 320,
		kPanelHeight = 200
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
	// 106 or 107; the whole block is checked first and the game state is replaced only when
	// it is good. blockSize: bytes readable at block.
	uint16 parseSaveData(const byte *block, uint32 blockSize);
	// Whether a save block can be restored: its revision, version, sizes and the compacts,
	// palette and font it names; the reason in problem when it cannot. Changes nothing.
	bool checkSaveData(const byte *block, uint32 blockSize, Common::String &problem);
	bool checkSavedState(const byte *block, uint32 revision, uint32 compactStart, Common::String &problem);
	// The selected slot. 102 or 108.
	uint16 writeSlot();
	// The autosave, or the selected slot. 106 or 107.
	uint16 readSaveFile(bool autoSave);
	bool hasAutosaveFile();
	void setSelectedSlot(uint16 slot) { _selectedGame = slot; }
	uint16 selectedSlot() const { return _selectedGame; }
	// The names of the 999 slots: kMaxSaveGames entries of kMaxTextLen bytes, each with its
	// "%3d: " prefix.
	void loadNames(char *names);
	void saveNames(const char *names);

	// The font and cursor a restore brought (the panel restores them on leaving).
	uint32 savedFont() const { return _savedCharSet; }
	uint16 savedCursor() const { return _savedMouse; }

	// Messages for the player go through a message box; a test can take them instead.
	std::function<void(const char *message)> messageHook;
	const Common::String &lastMessage() const { return _lastMessage; }

	// The panel's state, for the tests.
	uint16 saveListTop() const { return _saveListTop; }
	const byte *panelBuffer() const { return _screenBuf; }

private:
	Control(const Control &);
	Control &operator=(const Control &);

	struct Sprite {
		byte *data;
		uint32 size;
	};

	void autosaveName(char *name, size_t size) const;
	void clearWholeScreen();
	void displayMessage(const char *format, ...);

	// Panel set-up and drawing.
	void loadSprite(Sprite &s, uint16 fileNr);
	void initPanel();
	void removePanel();
	void drawMainPanel();
	void drawCross(uint16 x, uint16 y);
	void showHoverText(ConResource *pButton);
	void drawTextCross(uint32 flags);
	void setPanelPalette();
	void leavePanel();
	ConResource *createResource(const Sprite &s, uint32 numSprites, uint32 curSprite, int16 x, int16 y, uint32 text,
	                            uint8 onClick);

	// The panel's own event loop.
	void pumpEvents(uint32 ms);
	bool takeClick();
	uint16 handleClick(ConResource *pButton);
	void flashButton(ConResource *pButton);
	bool askYesNo(const char *question);
	uint16 doSpeedSlide();
	void doMusicSlide();
	void toggleFx(ConResource *pButton);
	uint16 toggleText();
	void toggleMusic(ConResource *pButton);
	uint16 shiftDown(uint8 speed);
	uint16 shiftUp(uint8 speed);

	// The save and restore list.
	uint16 runSlotList(bool allowSave);
	void setUpGameSprites(const char *names, Sprite *nameSprites, uint16 firstNum, uint16 selectedGame);
	void showSprites(Sprite *nameSprites, bool allowSave);
	void handleKeyPress(uint8 key, char *textBuf);
	uint32 nameWidth(const char *name);

	// Save games.
	uint16 restoreGameFromFile(bool autoSave);
	// Walks a revision-5 compact record; writes it into the compact when apply is set.
	// False (with a message) when the compact cannot take it.
	bool importOldCompact(Common::String &problem, Compact *destCpt, const byte *&srcPos, const byte *end,
	                      uint16 numElems, uint16 type, const char *name, bool apply);
	bool validCompactId(uint32 id);
	// An id whose list and index the compact database has (its slot may be empty).
	bool inRangeId(uint16 id) const;
	// A script number (low 16 bits) whose module the disk holds.
	bool scriptExists(uint32 script) const;
	// The words of a saved compact that the running game will use as ids, scripts, levels
	// and directions; false with the reason in problem when one names nothing.
	bool checkSavedCompact(uint16 id, uint16 type, const byte *words, uint16 elems, Common::String &problem);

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
	int _mouseX, _mouseY;
	bool _mouseClicked;  // the left button is held
	bool _clickLatched;  // a press came since the last look, even if already released
	// Every key of the last pump, in order; function keys (values above 255) are left out.
	enum { kMaxPumpedKeys = 32 };
	uint8 _keys[kMaxPumpedKeys];
	uint32 _keyCount;
	bool keyPumped(uint8 key) const;

	Sprite _sprites[11]; // files 60500-60509 and the built-in cross
	byte *_screenBuf;
	ConResource *_curButton;
	uint32 _curButtonText;
	uint16 _saveListTop;
	uint32 _savedCharSet;
	uint16 _savedMouse;
	uint32 _enteredTextWidth;
	byte *_textSprite;
	TextResource *_text;
	bool _panelOpen;

	ConResource *_controlPanel, *_exitButton, *_slide, *_slide2, *_slode;
	ConResource *_restorePanButton, *_savePanButton, *_dosPanButton, *_restartPanButton, *_fxPanButton,
	    *_musicPanButton;
	ConResource *_bodge, *_yesNo;
	ConResource *_savePanel, *_saveButton, *_downFastButton, *_downSlowButton, *_upFastButton, *_upSlowButton,
	    *_quitButton, *_restoreButton, *_autoSaveButton;
	ConResource *_controlPanLookList[9];
	ConResource *_savePanLookList[6];
	ConResource *_restorePanLookList[7];
	ControlStatus *_statusBar;

	Common::String _lastMessage;
};

} // End of namespace Sky

#endif
