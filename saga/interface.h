// The player's side of a Saga game: the status line, the main panel with its verbs, the
// inventory and the portraits, and the modes that put other panels in its place.
#ifndef SAGA_INTERFACE_H
#define SAGA_INTERFACE_H

#include "common/rect.h"
#include "common/stream.h"
#include "common/types.h"
#include "saga/displayinfo.h"
#include "saga/saga.h"
#include "saga/sprite.h"

#include <atomic>
#include <cstddef>

namespace Saga {

// Key codes the panels and the keyboard handling read.
enum InterfaceKeyCodes {
	kKeyBackspace = 8,
	kKeyEnter = 13,
	kKeyCtrlO = 15,
	kKeyEscape = 27,
	kKeyDelete = 127,
	kKeyRight = 275,
	kKeyLeft = 276
};

class SagaEngine;
struct ResourceContext;

enum {
	kInventorySize = 24,
	kVerbButtonsMax = 18,
	kStatusLineMax = 128
};

// Button kinds a hit test takes.
enum {
	kHitVerbs = kButtonVerb,
	kHitAll = 0xFFFFF,
	kHitOptions = 0x70
};

enum {
	kConverseLinesMax = 64,
	kConverseTextMax = 128
};

// One shown line of a conversation reply.
struct ConverseLine {
	char *text;      // owned
	int replyIndex;  // the reply's number in adding order, -1 after a reset
	int lineInReply; // 0 on a reply's first line
	int replyId;     // handed back when chosen
	int replyFlags;  // bit 0: set the reply bit
	int replyBit;
};

struct InterfacePanel {
	int x = 0, y = 0;
	byte *image = nullptr; // the decoded picture, owned
	size_t imageLength = 0;
	int imageWidth = 0, imageHeight = 0;
	UiButton *currentButton = nullptr;
	int buttonsCount = 0;
	UiButton *buttons = nullptr;
	SpriteList sprites;

	InterfacePanel() {}
	~InterfacePanel() { freeMem(); }
	void freeMem();
	// The first button of a kind in mask holding the point, in table order.
	UiButton *hitTest(const Common::Point &point, int mask) const;
	Common::Rect buttonRect(const UiButton &button) const;
	UiButton *button(int index) const { return index >= 0 && index < buttonsCount ? &buttons[index] : nullptr; }
	void zeroAllButtonState();

private:
	InterfacePanel(const InterfacePanel &);
	InterfacePanel &operator=(const InterfacePanel &);
};

class Interface {
public:
	explicit Interface(SagaEngine *vm);
	~Interface();

	// Modes.
	int getMode() const { return _mode; }
	void setMode(int mode);
	void rememberMode();
	void restoreMode();
	bool isActive() const { return _enabled; }
	void enable();
	void disable();
	int getFadeMode() const { return _fadeState; }
	void setFadeMode(int fadeMode);
	int getSaveReminderState() const { return _saveReminder; }
	void setSaveReminderState(int state);

	void redraw();
	// Pointer moves, clicks and wheel turns (SagaInputUpdate bits).
	void pointerEvent(const Common::Point &mousePoint, int updateFlags);

	// The status line.
	void drawStatusLine();
	void setStatusText(const char *text, int color = -1);
	const char *statusText() const { return _statusLine; }
	int statusTextColor() const { return _statusLineColor; }

	// Verb buttons.
	void drawVerbButton(UiButton *button);
	void setVerbButtonState(int verb, int state);
	UiButton *verbButton(int verb) const;

	// The inventory.
	void drawInventoryStrip();
	void inventoryAdd(uint16 objectId);
	void inventoryRemove(uint16 objectId);
	void inventoryClear();
	int inventoryIndexOf(uint16 objectId) const;
	void inventoryRecalc(int pos);
	void inventoryScroll(int delta);
	void inventorySelectBox(int key);
	uint16 inventoryItem(int index) const { return index >= 0 && index < _inventoryUsed ? _inventoryItems[index] : 0; }
	int inventoryCount() const { return _inventoryUsed; }
	int inventoryFirst() const { return _inventoryFirst; }
	int inventoryLastFirst() const { return _inventoryLastFirst; }
	int inventorySelected() const { return _inventorySelected; }
	bool inventoryShown() const { return _inventoryShown; }
	void saveInventoryState(Common::WriteStream &out) const;
	// False, with nothing changed, when the block is cut short.
	bool loadInventoryState(Common::ReadStream &in);
	// The object under the pointer in the inventory strip, 0 for none.
	uint16 inventoryObjectAt(const Common::Point &point) const;

	// The conversation panel.
	void converseReset();
	// True when the reply does not fit (a word past the width, or no line left); the
	// lines added before stay.
	bool converseAddText(const char *text, int replyId, byte replyFlags, int replyBit);
	void converseShowFromTop();
	void converseDisplayTextLines();
	void converseHighlight(int row);
	void converseScroll(int delta);
	void converseChoose(int key);
	void conversePanelHover(const Common::Point &point);
	void conversePanelClick(const Common::Point &point);
	int converseLineCount() const { return _converseLineCount; }
	int converseReplyCount() const { return _converseReplyCount; }
	int converseFirstLine() const { return _converseFirstLine; }
	int converseLastFirstLine() const { return _converseLastFirstLine; }
	int converseHighlighted() const { return _converseHighlight; }
	const ConverseLine &converseLine(int i) const { return _converseLines[i]; }
	// The reply layout: ITE's from its layout; IHNM's, whose layout has no usable
	// numbers, from its panel's reply buttons.
	int converseTextWidth() const;
	int converseTextHeight() const;
	int converseVisibleLines() const;

	// Keys: whether the key was used. A synthetic key comes from the key repeat.
	bool keyPress(uint16 key, bool synthetic = false);
	// The status-line input or the save panel's name editor takes every key.
	bool textInputActive() const;
	// The status-line input of a script's question, which holds the scripts and the actors.
	bool statusInputOpen() const { return _statusInputOpen; }
	void statusInputKey(uint16 key);
	void keyRepeatStart(uint16 key);
	// On the timer thread: marks a repeat due.
	void keyRepeatTick();
	void keyRepeatStop();
	// On the main loop: presses the key of each repeat due.
	void keyRepeatStep();
	int keyRepeatPhase() const { return _keyRepeatPhase; }
	// A key held down repeats from the timer's ticks.
	bool keyRepeating() const { return _keyRepeatPhase != 0 || _keyRepeatDue > 0; }

	// The map, the scene substitute and the boss screen.
	void mapPanelShow();
	void mapPanelHide();
	void drawMapCrosshair();
	void leaveSceneSubstitute();
	void bossKey();
	void bossKeyRestore();

	// The option, save, quit and load panels.
	void enterOptionPanel(int mode);
	void drawOptionPanels();
	void optionPanelHover(const Common::Point &point);
	void optionPanelClick(const Common::Point &point);
	void saveListScroll(int delta);
	bool optionPanelKey(uint16 key);
	bool editKey(uint16 key);
	bool nameEditActive() const { return _mode == kModeSave && _editFocus; }
	int saveListTop() const { return _saveListTop; }
	int saveListSelected() const { return _saveListSelected; }
	void setSaveListSelected(int line) { _saveListSelected = line; }
	const char *editText() const { return _editText; }
	int editCursor() const { return _editCursor; }
	const Common::Rect &sliderThumb() const { return _sliderThumb; }
	const InterfacePanel &optionPanel() const { return _optionPanel; }
	const InterfacePanel &savePanel() const { return _savePanel; }

	// Portraits.
	void setLeftPortrait(int sprite);
	void setRightPortrait(int sprite) { _rightPortraitSprite = sprite; }
	int leftPortrait() const { return _leftPortraitSprite; }
	int rightPortrait() const { return _rightPortraitSprite; }
	void setRightPortraitList(uint32 resourceId);
	// IHNM: the chapter's protagonist portraits.
	void setDefaultPortraits(uint32 resourceId);
	void setPortraitBgColor(int red, int green, int blue);
	const byte *portraitColor() const { return _portraitColor; }

	bool _abortSpeechesDisabled;

	// The status-line input of sfGetNumber.
	bool _statusInputOpen;
	int _statusInputResult; // 0 none or running, 1 confirmed, 2 cancelled
	char _statusInputText[256];
	int _statusInputLength;
	void openStatusInput();

	const InterfacePanel &mainPanel() const { return _mainPanel; }
	const InterfacePanel &conversePanel() const { return _conversePanel; }

private:
	Interface(const Interface &);
	Interface &operator=(const Interface &);

	void loadPanelPicture(InterfacePanel &panel, uint32 resourceId);
	void setupPanel(InterfacePanel &panel, int x, int y, int count, UiButton *buttons);
	void drawPanelPicture(const InterfacePanel &panel);
	void drawPortraits();
	void drawArrowButton(const InterfacePanel &panel, UiButton *button);
	void drawVerbCaption(UiButton *button, int color, int shadowColor);
	void handleMainUpdate(const Common::Point &mousePoint, int updateFlags);
	void mainPanelHover(const Common::Point &mousePoint);
	void mainPanelClick(const Common::Point &mousePoint);
	void chapterClick();
	// The option family.
	int saveListTotal() const;
	int saveListVisible() const;
	void recalcSaveSlider();
	void drawPanelCaption(const InterfacePanel &panel, const UiButton &button);
	void drawTextButton(const InterfacePanel &panel, const UiButton &button);
	void drawBevelBox(const Common::Rect &rect, int kind, bool pressed);
	void drawEditBox(const InterfacePanel &panel, const UiButton &button);
	void drawBoxPanel(const InterfacePanel &panel);
	InterfacePanel *modePanel();
	UiButton *panelButtonAt(InterfacePanel &panel, const Common::Point &point);
	void performButton(UiButton *button);
	void optionsButtonPressed(UiButton *button);
	void saveButtonPressed(UiButton *button);
	void escapeAction();
	void skipRequest();
	void fadeSteps(const byte *palette, bool fromBlack);

	SagaEngine *_vm;
	ResourceContext *_interfaceContext;

	InterfacePanel _mainPanel;
	InterfacePanel _conversePanel;
	InterfacePanel _optionPanel;
	InterfacePanel _quitPanel;
	InterfacePanel _loadPanel;
	InterfacePanel _savePanel;

	int _mode;
	int _savedMode;
	int _inactiveMode;
	bool _enabled;
	int _fadeState;
	bool _inventoryShown;
	int _saveReminder;
	char _statusLine[kStatusLineMax];
	int _statusLineColor;
	int _leftPortraitSprite;
	int _rightPortraitSprite;
	byte _portraitColor[3];
	SpriteList _defaultPortraits;
	SpriteList _rightPortraitList;
	Common::Point _previousPointer;
	byte _savedPalette[256 * 3];

	uint16 *_inventoryItems;
	int _inventoryUsed;
	int _inventoryFirst;
	int _inventoryLastFirst;
	int _inventorySelected;
	int _inventorySelectedBox;

	int _saveListTop;
	int _saveListSelected;
	int _sliderGrabOffset;
	Common::Rect _sliderTrackAbove, _sliderThumb, _sliderTrackBelow;
	char _editText[kSaveNameSize];
	int _editLength;
	int _editCursor; // 1-based; _editLength + 1 after the last character
	int _editMaxWidth;
	bool _editFocus;

	ConverseLine _converseLines[kConverseLinesMax];
	int _converseLineCount;
	int _converseReplyCount;
	int _converseFirstLine;
	int _converseLastFirstLine;
	int _converseHighlight;

	int _keyRepeatPhase; // 0 off, 1 waiting for the first repeat, 2 repeating
	uint16 _keyRepeatKey;
	std::atomic<int> _keyRepeatDue;
	bool _mapCrosshairOn;
	int _bossSavedMode;

	UiButton *_verbButtons[kVerbButtonsMax];
	UiButton *_inventoryUpButton;
	UiButton *_inventoryDownButton;
	UiButton *_converseUpButton;
	UiButton *_converseDownButton;
	UiButton *_optionSaveFileSlider;
	UiButton *_optionSaveFilePanel;
	UiButton *_saveEdit;
};

} // End of namespace Saga

#endif
