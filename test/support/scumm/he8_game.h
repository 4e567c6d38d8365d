// SCUMM test data: a small HE 9.0 game in the files of the Windows release of Freddi Fish 3,
// and what its screen shows where.
#ifndef TEST_SUPPORT_SCUMM_HE8_GAME_H
#define TEST_SUPPORT_SCUMM_HE8_GAME_H

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"
#include "support/scumm/v5_game.h"

#include <cstdint>
#include <string>

namespace ScummTestData {

// The game: Freddi stands in a hall with a key on the floor and a locked door. There are no
// verbs: a click on the floor walks, a click on a thing walks there and acts on it, and a
// click on a held thing's icon in the screen's top right corner takes it in hand, so that
// the next thing clicked is used with it. The key opens the door; through it lies a second
// hall with an idol, whose taking ends the game. Each hall has its music, the door sounds as
// it opens. Everything is run by the game's scripts in HE 9.0 byte code; the icons are Wiz
// images the scripts draw, the actor an AKOS costume of Wiz pictures.
namespace He8Game {

extern const char *const kTarget; // "freddi3"
const uint8_t kKey = 0x69;

// "freddi3.he0" (index) and "freddi3.he1" (rooms), both scrambled with kKey, and the
// music file "freddi3.he4".
Files files();

enum { kHall = 1, kInnerHall = 2 };
// The release draws at 640 x 480.
const int kRoomWidth = 640, kRoomHeight = 480;

// Numbers below the 62 actors' would share their class words.
enum { kKeyObject = 100, kDoorObject = 101, kIdolObject = 102, kArchObject = 103 };
const int kLockedClass = 5;
const int kUntouchableClass = 32;

using V5Game::Area;
using V5Game::Place;
Area objectArea(int object);
Place walkPlace(int object);
const Place kEgoStart = {220, 170};
const Place kInnerHallWalk = {160, 170};
const int kEgoWidth = 12, kEgoHeight = 24;

// The icons of held things: Wiz images, the key's in the first place, the idol's in the second.
enum { kKeyIcon = 1, kIdolIcon = 2 };
const int kIconWidth = 24, kIconHeight = 16;
Area iconArea(int place);

// Colours.
const uint8_t kTalkColour = 243;
const uint8_t kEgoStandColour = 40, kEgoWalkColours[2] = {41, 42}, kEgoTalkColour = 43;
const uint8_t kKeyIconColour = 50, kIdolIconColour = 51, kIconFrameColour = 7;
using V5Game::palette; // three bytes a colour

Picture roomPicture(int room);
Picture objectPicture(int object); // state 1: the door open, the floor where things lay

// Freddi says what Indy says.
using V5Game::kCannot;
using V5Game::kDoorOpens;
using V5Game::kIdolTaken;
using V5Game::kKeyTaken;
using V5Game::kLocked;
using V5Game::kTheEnd;

// The font: a text's ink pixels on one line.
int textInk(const std::string &text);
const int kFontHeight = 8;

// Sounds: the door's sampled sound in the rooms' file (not 1, the talk's: text is hidden
// while sound 1 plays); the songs in the music file.
enum { kDoorSound = 2, kHallMusic = 100, kInnerHallMusic = 101 };
const int kDoorSoundRate = 11025, kDoorSoundLength = 4000;
const int kMusicRate = 11025, kMusicLength = 400000;

} // namespace He8Game

} // End of namespace ScummTestData

#endif
