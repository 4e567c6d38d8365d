// The display layouts of Inherit the Earth and I Have No Mouth and I Must Scream.
#include "saga/displayinfo.h"

namespace Saga {

namespace {

// Main panels: verbs, the inventory arrows and boxes.
UiButton iteMainPanelButtons[] = {
	{ kButtonVerb, 52, 4, 57, 10, 3, 'w', 0, 0, 1, 0 },
	{ kButtonVerb, 52, 15, 57, 10, 2, 'l', 0, 2, 3, 0 },
	{ kButtonVerb, 52, 26, 57, 10, 1, 'p', 0, 4, 5, 0 },
	{ kButtonVerb, 52, 37, 57, 10, 4, 't', 0, 0, 1, 0 },
	{ kButtonVerb, 110, 4, 56, 10, 5, 'o', 0, 6, 7, 0 },
	{ kButtonVerb, 110, 15, 56, 10, 6, 'c', 0, 8, 9, 0 },
	{ kButtonVerb, 110, 26, 56, 10, 8, 'u', 0, 10, 11, 0 },
	{ kButtonVerb, 110, 37, 56, 10, 7, 'g', 0, 12, 13, 0 },
	{ kButtonArrow, 306, 6, 8, 5, -1, 'U', 0, 0, 4, 2 },
	{ kButtonArrow, 306, 41, 8, 5, 1, 'D', 0, 1, 5, 3 },
	{ kButtonInventory, 181, 6, 27, 18, 0, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 213, 6, 27, 18, 1, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 245, 6, 27, 18, 2, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 277, 6, 27, 18, 3, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 181, 27, 27, 18, 4, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 213, 27, 27, 18, 5, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 245, 27, 27, 18, 6, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 277, 27, 27, 18, 7, '-', 0, 0, 0, 0 }
};

UiButton ihnmMainPanelButtons[] = {
	{ kButtonVerb, 106, 12, 114, 30, 3, 'w', 0, 0, 1, 0 },
	{ kButtonVerb, 106, 44, 114, 30, 2, 'l', 0, 2, 3, 0 },
	{ kButtonVerb, 106, 76, 114, 30, 15, 'k', 0, 4, 5, 0 },
	{ kButtonVerb, 106, 108, 114, 30, 8, 'u', 0, 6, 7, 0 },
	{ kButtonVerb, 223, 12, 114, 30, 4, 't', 0, 8, 9, 0 },
	{ kButtonVerb, 223, 44, 114, 30, 16, 's', 0, 10, 11, 0 },
	{ kButtonVerb, 223, 76, 114, 30, 7, 'g', 0, 12, 13, 0 },
	{ kButtonVerb, 223, 108, 114, 30, 17, 'p', 0, 14, 15, 0 },
	{ kButtonArrow, 606, 22, 20, 25, -1, '[', 0, 0, 0, 0 },
	{ kButtonArrow, 606, 108, 20, 25, 1, ']', 0, 0, 0, 0 },
	{ kButtonInventory, 357, 18, 54, 54, 0, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 421, 18, 54, 54, 1, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 485, 18, 54, 54, 2, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 549, 18, 54, 54, 3, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 357, 80, 54, 54, 4, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 421, 80, 54, 54, 5, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 485, 80, 54, 54, 6, '-', 0, 0, 0, 0 },
	{ kButtonInventory, 549, 80, 54, 54, 7, '-', 0, 0, 0, 0 }
};

// Conversation panels: four reply lines and the scroll arrows.
UiButton iteConversePanelButtons[] = {
	{ kButtonConverseText, 52, 6, 196, 10, 0, '1', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 16, 196, 10, 1, '2', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 26, 196, 10, 2, '3', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 36, 196, 10, 3, '4', 0, 0, 0, 0 },
	{ kButtonArrow, 257, 6, 9, 6, -1, 'u', 0, 0, 4, 2 },
	{ kButtonArrow, 257, 41, 9, 6, 1, 'd', 0, 1, 5, 3 }
};

UiButton ihnmConversePanelButtons[] = {
	{ kButtonConverseText, 117, 18, 196, 10, 0, '1', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 28, 196, 10, 1, '2', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 38, 196, 10, 2, '3', 0, 0, 0, 0 },
	{ kButtonConverseText, 52, 48, 196, 10, 3, '4', 0, 0, 0, 0 },
	{ kButtonArrow, 606, 22, 20, 25, -1, '[', 0, 0, 0, 0 },
	{ kButtonArrow, 606, 108, 20, 25, 1, ']', 0, 0, 0, 0 }
};

// The option panel and the boxes drawn over it.
UiButton iteOptionPanelButtons[] = {
	{ kButtonSlider, 284, 19, 13, 75, 0, '-', 0, 0, 0, 0 },
	{ kButtonOption, 113, 18, 45, 17, 21, 'r', 0, 0, 0, 0 },
	{ kButtonOption, 113, 37, 45, 17, 22, 'm', 0, 0, 0, 0 },
	{ kButtonOption, 113, 56, 45, 17, 23, 'n', 0, 0, 0, 0 },
	{ kButtonOption, 13, 79, 135, 17, 12, 'q', 0, 0, 0, 0 },
	{ kButtonOption, 13, 98, 135, 17, 17, 'c', 0, 0, 0, 0 },
	{ kButtonOption, 164, 98, 57, 17, 18, 'l', 0, 0, 0, 0 },
	{ kButtonOption, 241, 98, 57, 17, 19, 's', 0, 0, 0, 0 },
	{ kButtonSaveList, 166, 20, 112, 74, 0, '-', 0, 0, 0, 0 },
	{ kButtonOptionText, 106, 4, 0, 0, 20, '-', 0, 0, 0, 0 },
	{ kButtonOptionText, 11, 22, 0, 0, 21, '-', 0, 0, 0, 0 },
	{ kButtonOptionText, 28, 22, 0, 0, 50, '-', 0, 0, 0, 0 },
	{ kButtonOptionText, 73, 41, 0, 0, 22, '-', 0, 0, 0, 0 },
	{ kButtonOptionText, 69, 60, 0, 0, 23, '-', 0, 0, 0, 0 }
};

UiButton iteQuitPanelButtons[] = {
	{ kButtonQuit, 11, 17, 60, 16, 25, 'q', 0, 0, 0, 0 },
	{ kButtonQuit, 121, 17, 60, 16, 24, 'c', 0, 0, 0, 0 },
	{ kButtonQuitText, -1, 5, 0, 0, 39, '-', 0, 0, 0, 0 }
};

UiButton iteLoadPanelButtons[] = {
	{ kButtonLoad, 101, 19, 60, 16, 26, 'o', 0, 0, 0, 0 },
	{ kButtonLoadText, -1, 5, 0, 0, 40, '-', 0, 0, 0, 0 }
};

UiButton iteSavePanelButtons[] = {
	{ kButtonSave, 11, 37, 60, 16, 19, 's', 0, 0, 0, 0 },
	{ kButtonSave, 101, 37, 60, 16, 24, 'c', 0, 0, 0, 0 },
	{ kButtonSaveEdit, 26, 17, 119, 17, 0, '-', 0, 0, 0, 0 },
	{ kButtonSaveText, -1, 5, 0, 0, 41, '-', 0, 0, 0, 0 }
};

// IHNM's panels hold one empty row each.
UiButton ihnmOptionPanelButtons[] = { { kButtonArrow, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0 } };
UiButton ihnmQuitPanelButtons[] = { { kButtonArrow, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0 } };
UiButton ihnmLoadPanelButtons[] = { { kButtonArrow, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0 } };
UiButton ihnmSavePanelButtons[] = { { kButtonArrow, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0 } };

} // End of anonymous namespace

const DisplayLayout iteDisplayLayout = {
	320, 200, // logical width, height
	35, 137,  // path start y, scene height

	0, 137, 320, 11, // status line
	2, 186, 15,      // status text y, text colour, background colour

	308, 137, 12, 12, // save reminder
	6, 7,             // its sprites

	5, 4,   // left portrait
	274, 4, // right portrait

	8, 9, // inventory up, down buttons
	2, 4, // inventory rows, columns

	0, 148, // main panel
	18, iteMainPanelButtons,

	196, 10, 4, // conversation text width, height, lines
	4, 5,       // conversation up, down buttons
	0, 148,     // conversation panel
	6, iteConversePanelButtons,

	8, 0, 8, // option save-file panel, slider, visible lines
	8, 8,    // option panel
	14, iteOptionPanelButtons,

	64, 54, 192, 38, // quit panel
	3, iteQuitPanelButtons,

	74, 53, 172, 40, // load panel
	2, iteLoadPanelButtons,

	2, // save edit button

	74, 44, 172, 58, // save panel
	4, iteSavePanelButtons
};

const DisplayLayout ihnmDisplayLayout = {
	640, 480,
	0, 304,

	0, 304, 616, 24,
	8, 253, 250,

	616, 303, 24, 24,
	0, 1,

	11, 12,
	-1, -1,

	-1, -1,
	2, 4,

	0, 328,
	18, ihnmMainPanelButtons,

	-1, -1, 196,
	10, 10,
	0, 328,
	6, ihnmConversePanelButtons,

	-1, -1, 0,
	0, 0,
	1, ihnmOptionPanelButtons,

	0, 0, 0, 0,
	1, ihnmQuitPanelButtons,

	0, 0, 0, 0,
	1, ihnmLoadPanelButtons,

	-1,

	0, 0, 0, 0,
	1, ihnmSavePanelButtons
};

} // End of namespace Saga
