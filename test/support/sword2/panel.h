// Broken Sword 2 test data: the control panel's images, font, palette and texts, a location
// for a game to stand in, and save files written from the save format on their own.
#ifndef TEST_SUPPORT_SWORD2_PANEL_H
#define TEST_SUPPORT_SWORD2_PANEL_H

#include "support/sword2/builder.h"

#include <cstdint>
#include <string>

namespace Sword2Data {

// The colour of state s of panel image res: every state of every image has its own.
uint8_t panelColour(uint32_t res, int state);
// Every glyph of the panel font is this wide and high (wider glyphs for 'W').
enum { kPanelGlyphWidth = 10, kPanelGlyphHeight = 12 };

// Adds the dialogs' images, the panel font 2005 (224 glyphs), palette 261 and the panel
// text 2283 with lines 0 to 21 ("Panel N", the CD prompts kept at 0 to 7).
void addControlPanel(Game &g);

// A location screen resource of w x h pixels of colour 1 with a palette.
Bytes plainLocation(uint16_t w = 640, uint16_t h = 400);

// The small game standing in location 300 with the panel: the screen manager starts it
// with the pointer on, the player (8) adds 1 to 1051 every cycle and hands over its records
// for saving (script 7) and takes them back (script 8); music 5 and 6 are two seconds each.
enum {
	kSavableLocation = 300,
	kSavableStateVar = 1050,
	kSavableCycleVar = 1051,
	kSavablePlayerLogic = 0,
	kSavablePlayerGraph = 8,
	kSavablePlayerMega = 20
};
Game savableGame();

// One save file: the header fields and the globals resource (its 44-byte header included).
struct SaveSpec {
	std::string description;
	uint32_t screen = 0, runList = 0, music = 0;
	int32_t feetX = 0, feetY = 0;
	Bytes playerHub = Bytes(44, 0);
	Bytes logic = Bytes(8, 0), graphic = Bytes(12, 0), mega = Bytes(56, 0);
	Bytes globals;
	bool badChecksum = false;
	int32_t varLength = -1; // -1: the globals' length
};
Bytes saveFile(const SaveSpec &s);

} // End of namespace Sword2Data

#endif
