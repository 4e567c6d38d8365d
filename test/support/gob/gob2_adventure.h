// A small Gobliins 2 adventure in the floppy edition's layout: one intro.stk holding the
// title TOT with its EXT sample, two goblin rooms (salle1, salle2) with their EXT
// pictures and map objects, the font, intro.inf and the pick-up sound; no CD track list.
// The title's music is a tune on the PC speaker; the game saves itself from its scripts.
#ifndef TEST_SUPPORT_GOB_GOB2_ADVENTURE_H
#define TEST_SUPPORT_GOB_GOB2_ADVENTURE_H

#include "support/gob/gob_builder.h"
#include "support/gob/gob_rooms.h"

#include <map>
#include <string>
#include <vector>

namespace GobTest {

// Where the second game puts things, for the test that plays it.
struct Gob2Layout : RoomLayout {
	// The title, and below it the two choices: a click above kChoiceY starts a new
	// game, one below it continues the saved game (offered only when the save exists).
	static constexpr int kTitleX = 120, kTitleY = 50, kNewX = 128, kNewY = 100, kContinueX = 128, kContinueY = 150;
	static constexpr int kChoiceY = 130;
	static const char *title() { return "GOBLIINS 2"; }
	static const char *newGame() { return "NEW GAME"; }
	static const char *continueGame() { return "CONTINUE"; }
	// Room one: the key "s" saves, "SAVED" shows.
	static constexpr int kSaveKey = 's';
	static constexpr int kSavedX = 8, kSavedY = 8;
	static const char *saved() { return "SAVED"; }
	// The save: six cells from this variable in this file of the game folder.
	static constexpr int kSaveVar = 300, kSaveCells = 6;
	static constexpr int32_t kSaveMagic = 0x32424F47; // "GOB2"
	static const char *saveFile() { return "gob2.sav"; }
	// The finale when the second goblin reaches the chest: a MULT over the room's clean
	// picture, a goblin acting at kFinaleX, kFinaleY (12 frames), then walking at kWalkX,
	// with a fanfare at frame kFanfareFrame, till frame kFinaleFrames.
	static constexpr int kFinaleX = 200, kFinaleY = 100, kWalkX = 240, kWalkFrame = 12, kFanfareFrame = 4;
	static constexpr int kFinaleFrames = 20;
	static constexpr int kFanfareSamples = 1800, kFanfareRate = 8000;
	// The end text, shown after the finale.
	static constexpr int kEndX = 120, kEndY = 40;
	static const char *endText() { return "THE END"; }
	// Colours: the title's background and the rooms' walls and floors.
	static constexpr int kTitleBack = 1, kRoom1Floor = 6, kRoom1Wall = 8, kRoom2Floor = 10, kRoom2Wall = 2;
	// The title's sample (from its EXT file) and the tune's notes in Hz, each kNoteMs.
	static constexpr int kTitleSamples = 3600, kTitleRate = 8000;
	static std::vector<int> tune() { return {262, 330, 392, 523}; }
	static constexpr int kNoteMs = 150;
	// The pick-up sound's length in samples; the door sound's samples and rate.
	static constexpr int kPickSamples = 2800;
	static constexpr int kDoorSamples = 2200, kDoorRate = 11025;
};

// The game's files by name, intro.stk with its members under "intro.stk/" + member.
std::map<std::string, Bytes> gob2AdventureFiles();
// Writes intro.stk into folder; false when it cannot be written.
bool writeGob2Adventure(const std::string &folder);

} // End of namespace GobTest

#endif
