// A small Gobliiins adventure in the CD edition's file layout: intro.stk holding the title
// TOT, two goblin rooms (avt001, avt002) with their EXT files, map-object files, font,
// intro.inf and the pick-up sound, and gob.lic naming the CD music ranges.
#ifndef TEST_SUPPORT_GOB_GOB_ADVENTURE_H
#define TEST_SUPPORT_GOB_GOB_ADVENTURE_H

#include "support/gob/gob_builder.h"
#include "support/gob/gob_rooms.h"

#include <map>
#include <string>

namespace GobTest {

// Where the adventure puts things, for the test that plays it.
struct AdventureLayout : RoomLayout {
	// Title and end texts, printed at these places in the adventure's font.
	static constexpr int kTitleX = 100, kTitleY = 60, kEndX = 120, kEndY = 40;
	static const char *title() { return "GOBLIIINS"; }
	static const char *endText() { return "THE END"; }
	// Colours of the room pictures (floor and wall).
	static constexpr int kRoom1Floor = 6, kRoom1Wall = 8, kRoom2Floor = 10;
	// The music ranges of gob.lic, in CD frames.
	static constexpr int kTitleFirst = 1000, kRoom1First = 3000, kRoom2First = 6000;
	// The pick-up sound's length in samples.
	static constexpr int kPickSamples = 3000;
	// The door sound: its samples and rate.
	static constexpr int kDoorSamples = 2000, kDoorRate = 11025;
};

// The adventure's files by name, the loose ones (intro.stk, gob.lic) with the members of
// intro.stk under "intro.stk/" + member.
std::map<std::string, Bytes> adventureFiles();
// Writes intro.stk and gob.lic into folder; false when a file cannot be written.
bool writeAdventure(const std::string &folder);
// The font the adventure prints with (jeulet1.let): 8 x 8 glyphs of distinct rows.
Bytes adventureFont();

} // End of namespace GobTest

#endif
