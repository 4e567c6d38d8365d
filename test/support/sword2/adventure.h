// Broken Sword 2 test data: a small adventure in the layout of the PC release, from the start
// in a cellar to the end credits, written from the formats on their own.
//
// The cellar (screen kCellar, run list kCellarList): George (8) stands at kStartFeet; a key
// lies on the floor and a door stands in the right wall, both with labels; a bar crosses the
// walk grid. A click on the key walks George to it, takes it with a clink into the inventory,
// and he says so. The key used on the door walks him there, opens it with a creak and takes
// the key back; a click on the open door walks him through into the yard (screen kYard, run
// list kYardList, its own music), where a short wait later the credits roll to their music
// and the game is over. Music kCellarMusic plays in the cellar. The full control panel is
// there, so the game saves and restores through the system bar and the start dialog.
#ifndef TEST_SUPPORT_SWORD2_ADVENTURE_H
#define TEST_SUPPORT_SWORD2_ADVENTURE_H

#include "support/sword2/builder.h"
#include "support/sword2/walk.h"

#include <string>

namespace Sword2Data {

enum {
	kCellar = 2000,
	kYard = 2100,
	kCellarGrid = 2200,
	kYardGrid = 2201,
	kGeorgeMegaset = 2300,
	kGeorgeTalk = 2310, // four frames by the feet, of colours kTalkColour on
	kKeySprite = 2400,
	kDoorSprite = 2410,
	kKeyIcon = 2500,
	kKeyLuggage = 2600,
	kHandPointer = 2610,
	kClinkFx = 2700,
	kCreakFx = 2701,
	kLabels = 2800,
	kCellarList = 110,
	kYardList = 111,
	kCellarFloor = 900,
	kYardFloor = 901,
	kKeyObject = 910,
	kDoorObject = 920,
	kFinale = 930,
	kCellarMusic = 5,
	kYardMusic = 6,
	kMenuMusic = 221,
	kCreditsMusic = 309,
	// Globals of the adventure's own.
	kVarKeyTaken = 1200,
	kVarDoorOpen = 1201,
	kVarFinaleShown = 1202,
	// Where things are, in world coordinates (the game area's rows).
	kStartFeetX = 100,
	kStartFeetY = 300,
	kKeyX = 240,
	kKeyY = 320,
	kKeyW = 24,
	kKeyH = 8,
	kKeyStandX = 230,
	kKeyStandY = 300,
	kDoorX = 580,
	kDoorY = 160,
	kDoorW = 40,
	kDoorH = 150,
	kDoorStandX = 560,
	kDoorStandY = 300,
	kYardFeetX = 60,
	kYardFeetY = 320,
	kFinaleWait = 12,
	// George's line on taking the key, spoken (its sample is entry kKeyLine of the speech
	// cluster) under a subtitle in his pen.
	kKeyLine = 3,
	kSpeechPen = 187,
	// Colours: the rooms' two colours, the key's, the door's two frames'.
	kCellarWall = 0x49,
	kCellarFloorColour = 0x24,
	kYardSky = 0x17,
	kYardGround = 0x88,
	kKeyColour = 0xfc,
	kTalkColour = 0xd0,
	kDoorClosedColour = 0x60,
	kDoorOpenColour = 0x03
};

// The lines of text kLabels: 1 the key's label, 2 the door's, 3 George's line.
std::string adventureLabel(int line);
// The lines of "credits.clu".
std::string adventureCredits();
// George's walk data.
WalkRecord adventureWalk();

// layered: the cellar also has a hole in its wall over a background parallax, a pillar as a
// sorted layer in the middle of the floor and a foreground parallax of dots.
Game adventureGame(bool layered = false);

} // End of namespace Sword2Data

#endif
