// SCUMM test data: a small version 5 game in the files of the DOS release of Indiana Jones
// and the Fate of Atlantis, and what its screens show where.
#ifndef TEST_SUPPORT_SCUMM_V5_GAME_H
#define TEST_SUPPORT_SCUMM_V5_GAME_H

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"

#include <cstdint>
#include <string>

namespace ScummTestData {

// The game: Indy stands in a hall with a key on the floor and a locked door. The verb panel
// below the room has a sentence line, four verbs and two inventory places that the
// inventory script fills with the icons of what Indy holds. Picking the key up, using it on
// the door and walking through leads to a second hall with an idol; picking that up ends
// the game. Music plays from the start, other music in the second hall, and the door sounds
// as it opens. Everything is run by the game's own scripts in version 5 byte code.
namespace V5Game {

// The release's file names and scrambling key.
extern const char *const kTarget;  // "atlantis"
const uint8_t kKey = 0x69;

// The game's files: "atlantis.000" (index) and "atlantis.001" (rooms), both scrambled.
Files files();

// Rooms: the two halls, and the room that holds the inventory icons (never entered). The
// inner hall is wider than the screen: the camera follows Indy through it.
enum { kHall = 1, kInnerHall = 2, kIconRoom = 10 };
const int kRoomHeight = 144;
int roomWidth(int room);

// Objects.
enum { kKeyObject = 60, kDoorObject = 61, kIdolObject = 62, kArchObject = 63 };
// The game's own class for a locked door.
const int kLockedClass = 5;

// Verbs and where their text starts on the screen (the main screen covers lines 0 to 143,
// the verb panel the lines below).
enum { kWalkTo = 1, kPickUp = 2, kUse = 3, kOpen = 4, kSentenceLine = 100, kFirstInventoryVerb = 200 };
struct Place {
	int x, y;
};
Place verbPlace(int verb);            // left and top of a verb's text or icon
const char *verbName(int verb);       // "Walk to" ...
const char *objectName(int object);   // "key" ...
const int kIconWidth = 32, kIconHeight = 24;

// Screen colours (palette indices).
const uint8_t kVerbColour = 240, kVerbHighlight = 241, kSentenceColour = 242, kTalkColour = 243;
const uint8_t kEgoStandColour = 40, kEgoWalkColours[2] = {41, 42}, kEgoTalkColour = 43;
const uint8_t kKeyIconColour = 50, kIdolIconColour = 51;
// The palette: three bytes a colour.
std::string palette();

// Where things are in a room (pixels).
struct Area {
	int x, y, width, height;
	bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
Area objectArea(int object);
// A pillar of the hall stands in front of the left part of its floor: Indy walks behind it.
extern const Area kPillar;
Place walkPlace(int object);   // where Indy walks to use it
const Place kEgoStart = {220, 130};
const int kEgoWidth = 12, kEgoHeight = 24; // feet at the bottom centre
// Where Indy walks to when he comes in through the arch of the inner hall.
const Place kInnerHallWalk = {160, 124};

// The pictures: the rooms' backgrounds and the objects' images of state 1 (the door open,
// the floor where the key and the idol lay).
Picture roomPicture(int room);
Picture objectPicture(int object);

// Texts the game prints or speaks.
extern const char *const kKeyTaken;     // Indy, picking up the key
extern const char *const kLocked;       // Indy, opening the locked door
extern const char *const kDoorOpens;    // Indy, using the key on the door
extern const char *const kCannot;       // Indy, for a verb an object has no code for
extern const char *const kArrived;      // Indy, in the inner hall
extern const char *const kIdolTaken;    // Indy, picking up the idol
extern const char *const kTheEnd;       // the last screen

// The game's font: a glyph's ink pixels and width; a text's ink and width on one line.
int glyphInk(unsigned char c);
int glyphWidth(unsigned char c);
int textInk(const std::string &text);
int textWidth(const std::string &text);
const int kFontHeight = 8;

// Sounds: the door's sampled sound (Sound Blaster), the two songs (iMUSE, with AdLib,
// Roland and General MIDI renditions).
enum { kDoorSound = 1, kHallMusic = 2, kInnerHallMusic = 3 };
const int kDoorSoundRate = 11111; // the Creative Voice rate its time constant gives
const int kDoorSoundLength = 2000;
// The note each song holds, on its first channel.
const int kHallNote = 60, kInnerHallNote = 67;

} // namespace V5Game

} // End of namespace ScummTestData

#endif
