// Broken Sword 1: the control panel (main, save, restore and volume panels, confirmation, the CD
// request) and the save games it writes and reads.
#ifndef SWORD1_CONTROL_H
#define SWORD1_CONTROL_H

#include "common/types.h"

class OSystem;

namespace Common {
class SaveFileManager;
}

namespace Sword1 {

class Mouse;
class Music;
class ObjectMan;
class ResMan;
class Sound;

enum {
	kControlRestore = 1,
	kControlRestart = 2
};

// One button of a panel, drawn from frame 0 or 1 of its resource into the panel buffer.
class ControlButton {
public:
	// x = y = 0 centres the button on the screen.
	ControlButton(uint16 x, uint16 y, uint32 resId, uint8 id, uint8 flag, ResMan *resMan, uint8 *dstBuf,
	              OSystem *system);
	~ControlButton();
	void draw();
	bool wasClicked(uint16 mouseX, uint16 mouseY) const;
	void setSelected(uint8 selected);
	uint16 x() const { return _x; }
	uint16 y() const { return _y; }

	uint8 _id;
	uint8 _flag; // 1 answers Enter, 2 answers Esc

private:
	uint8 _frameIdx;
	uint16 _x, _y, _width, _height;
	uint32 _resId;
	ResMan *_resMan;
	uint8 *_dstBuf;
	OSystem *_system;
};

class Control {
public:
	enum {
		kMaxSaveFiles = 64,
		kSaveNameLength = 32, // 31 characters and the zero
		kMaxButtons = 16,
		kNoButton = 255,
		kSaveGameSize = 5356
	};
	// Panel states.
	enum {
		kStateClose = 1,
		kStateMain = 2,
		kStateSave = 3,
		kStateRestore = 4,
		kStateVolume = 8
	};
	static const char kPanelTexts[7][20][43];

	Control(Common::SaveFileManager *saveFileMan, ResMan *resMan, ObjectMan *objMan, OSystem *system, Mouse *mouse,
	        Sound *sound, Music *music);
	~Control();

	// Runs the panel: 0 back to the game, bit 0 restore the chosen game, bit 1 restart.
	uint8 showPanel();
	void requestCd();
	bool haveSavedGames();
	void applyRestore();

	// The slot list (savegame.cpp).
	void readSlotNames();
	void writeSlotNames();
	void drawSlotNames();
	void selectSlot(uint8 buttonId, bool saving);
	void scrollSlots(uint8 buttonId, bool saving);
	void editSlotName(uint8 key);
	bool saveSelectedSlot();
	bool loadSelectedSlot();
	bool writeSaveFile(uint8 slot);
	bool readSaveFile(uint8 slot);

	// For the tests.
	uint8 saveFiles() const { return _saveFiles; }
	uint8 selectedSlot() const { return _selectedSavegame; }
	uint8 scrollPos() const { return _saveScrollPos; }
	const char *slotName(int slot) const { return (const char *)_saveNames[slot]; }
	bool restorePending() const { return _restoreBuf != nullptr; }

private:
	void showMessage(const char *format, ...);
	uint8 pollClicks(uint8 state);
	uint8 buttonAction(uint8 id, uint8 state);
	bool askConfirm(uint8 text);
	void dragVolumeKnob();
	void adjustVolume(uint8 knob, uint8 direction);
	void drawVolumeLights(uint8 knob);
	void pollPanelInput(uint32 ms);
	void setupMainPanel();
	void setupSaveRestorePanel(bool saving);
	void setupVolumePanel();
	void createButtons(const uint16 (*table)[5], int count);
	void destroyButtons();
	void drawBackground(uint32 resId, bool atTop);
	void drawText(const char *text, uint16 x, uint16 y, uint8 mode);
	uint16 textWidth(const uint8 *font, const char *text) const;
	// Frame frame of a panel resource: its pixels, width and height; the frame lies inside it.
	const uint8 *panelFrame(const uint8 *resource, uint32 frame, uint16 *width, uint16 *height) const;
	void blitFrame(const uint8 *resource, uint32 frame, int x, int y, bool transparent);
	void loadPanelPalette();
	void lockFonts();
	void unlockFonts();
	void showScreen();
	const char *text(int n) const { return kPanelTexts[_language][n]; }
	bool isNameChar(uint8 key) const;

	uint8 *_restoreBuf;
	uint8 _saveFiles;
	uint8 _saveScrollPos;
	uint8 _selectedSavegame;
	uint8 _saveNames[kMaxSaveFiles][kSaveNameLength];
	uint8 _oldName[kSaveNameLength];
	uint8 _cursorTick;
	bool _cursorVisible;
	uint8 _numButtons;
	uint8 _buttonPressed;
	ControlButton *_buttons[kMaxButtons];
	uint8 _language;
	Common::SaveFileManager *_saveFileMan;
	ObjectMan *_objMan;
	ResMan *_resMan;
	OSystem *_system;
	Mouse *_mouse;
	Music *_music;
	Sound *_sound;
	uint32 _fontId, _redFontId;
	uint8 *_font, *_redFont;
	uint8 *_screenBuf;
	uint8 _keyPressed;
	uint8 _keyRepeat;
	uint32 _keyRepeatTime;
	uint16 _mouseX, _mouseY;
	uint16 _mouseState;
	bool _mouseDown;
	uint8 _panelResult;
	uint8 _panelState; // the panel being shown, for the buttons' actions
};

} // End of namespace Sword1

#endif
