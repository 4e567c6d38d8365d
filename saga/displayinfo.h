// The screen geometry of each game: sizes, the status line, the panels and their buttons.
#ifndef SAGA_DISPLAYINFO_H
#define SAGA_DISPLAYINFO_H

#include "common/types.h"

namespace Saga {

enum UiButtonType {
	kButtonVerb = 1,
	kButtonArrow = 2,
	kButtonConverseText = 4,
	kButtonInventory = 8,
	kButtonOption = 16,
	kButtonSlider = 32,
	kButtonSaveList = 64,
	kButtonOptionText = 128,
	kButtonQuit = 256,
	kButtonQuitText = 512,
	kButtonLoad = 1024,
	kButtonLoadText = 2048,
	kButtonSave = 4096,
	kButtonSaveText = 8192,
	kButtonSaveEdit = 16384
};

// The interface's modes.
enum InterfaceMode {
	kModeNone = 0,
	kModeMain = 1,
	kModeOptions = 2,
	kModeSave = 3,
	kModeQuit = 4,
	kModeLoad = 6,
	kModeConverse = 7,
	kModePlacard = 9,
	kModeMap = 10,
	kModeSceneSubstitute = 11,
	kModeChapterSelection = 12,
	kModeCutaway = 13,
	kModeVideo = 14,
	kModeBossKey = 15
};

// The interface's fade state, set by the scene's fades.
enum FadeModes {
	kNoFade = 0,
	kFadeIn = 1,
	kFadeOut = 2
};

// A panel button; only state changes at run time.
struct UiButton {
	int32 kind;  // one UiButtonType bit
	int32 left;  // from the panel's origin; -1 on a text button: centred in the panel
	int32 top;
	int32 width; // 0 for text buttons
	int32 height;
	int32 code;  // verb, scroll direction, box or line, or text number
	int32 key;   // '-' where no key
	int32 state; // 0 idle, 1 highlighted or pressed
	int32 idleSprite;
	int32 pressedSprite;
	int32 hoverSprite;
};

struct DisplayLayout {
	int32 logicalWidth;
	int32 logicalHeight;
	int32 pathStartY;
	int32 sceneHeight;

	int32 statusXOffset;
	int32 statusYOffset;
	int32 statusWidth;
	int32 statusHeight;
	int32 statusTextY;
	int32 statusTextColor;
	int32 statusBGColor;

	int32 saveReminderXOffset;
	int32 saveReminderYOffset;
	int32 saveReminderWidth;
	int32 saveReminderHeight;
	int32 saveReminderFirstSpriteNumber;
	int32 saveReminderSecondSpriteNumber;

	int32 leftPortraitXOffset; // from the main panel's origin
	int32 leftPortraitYOffset;
	int32 rightPortraitXOffset; // < 0: no right portrait
	int32 rightPortraitYOffset;

	int32 inventoryUpButtonIndex; // in the main panel's table, -1 none
	int32 inventoryDownButtonIndex;
	int32 inventoryRows;
	int32 inventoryColumns;

	int32 mainPanelXOffset;
	int32 mainPanelYOffset;
	int32 mainPanelButtonsCount;
	UiButton *mainPanelButtons;

	int32 converseMaxTextWidth;
	int32 converseTextHeight;
	int32 converseTextLines;
	int32 converseUpButtonIndex;
	int32 converseDownButtonIndex;

	int32 conversePanelXOffset;
	int32 conversePanelYOffset;
	int32 conversePanelButtonsCount;
	UiButton *conversePanelButtons;

	int32 optionSaveFilePanelIndex;
	int32 optionSaveFileSliderIndex;
	int32 optionSaveFileVisible;

	int32 optionPanelXOffset;
	int32 optionPanelYOffset;
	int32 optionPanelButtonsCount;
	UiButton *optionPanelButtons;

	int32 quitPanelXOffset;
	int32 quitPanelYOffset;
	int32 quitPanelWidth;
	int32 quitPanelHeight;
	int32 quitPanelButtonsCount;
	UiButton *quitPanelButtons;

	int32 loadPanelXOffset;
	int32 loadPanelYOffset;
	int32 loadPanelWidth;
	int32 loadPanelHeight;
	int32 loadPanelButtonsCount;
	UiButton *loadPanelButtons;

	int32 saveEditIndex;

	int32 savePanelXOffset;
	int32 savePanelYOffset;
	int32 savePanelWidth;
	int32 savePanelHeight;
	int32 savePanelButtonsCount;
	UiButton *savePanelButtons;
};

extern const DisplayLayout iteDisplayLayout;
extern const DisplayLayout ihnmDisplayLayout;

} // End of namespace Saga

#endif
