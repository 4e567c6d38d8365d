// SCUMM test data: a small version 2 game in the files of the enhanced DOS release of Maniac
// Mansion, and what its screens show where.
#ifndef TEST_SUPPORT_SCUMM_V2_GAME_H
#define TEST_SUPPORT_SCUMM_V2_GAME_H

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"
#include "support/scumm/v5_game.h"

#include <cstdint>
#include <string>

namespace ScummTestData {

// The game: Dave stands in a hall with a key on the floor and a locked door. Below the room
// the engine draws the sentence line, the four verbs the boot script makes and the
// inventory's name boxes. Picking the key up, using it with the door and walking through
// leads to a second hall with an idol; picking that up shows the end, after which the game
// starts again. The hall has its music, the inner hall other music, and the door sounds as
// it opens. Everything is run by the game's scripts in version 2 byte code.
namespace V2Game {

extern const char *const kTarget; // "maniac"

// "00.LFL" (the index) and one "NN.LFL" per room, each scrambled with 0xFF.
Files files();

enum { kHall = 1, kInnerHall = 2 };
const int kRoomWidth = 320, kRoomHeight = 128;
// The screen: the text lines above the room, the room, the verb band below it.
const int kRoomTop = 16, kBandTop = 144;

// The objects and verbs of the version 5 game, with its numbers and names.
enum {
	kKeyObject = V5Game::kKeyObject,
	kDoorObject = V5Game::kDoorObject,
	kIdolObject = V5Game::kIdolObject,
	kArchObject = V5Game::kArchObject
};
using V5Game::objectName;
enum { kWalkTo = V5Game::kWalkTo, kPickUp = V5Game::kPickUp, kUse = V5Game::kUse, kOpen = V5Game::kOpen };
using V5Game::verbName;

// Where a verb's text starts on the screen.
using V5Game::Place;
Place verbPlace(int verb);

// Where things are in a room (pixels).
using V5Game::Area;
Area objectArea(int object);
Place walkPlace(int object);
const Place kEgoStart = {200, 110};
const Place kInnerHallWalk = {160, 110}; // where Dave walks coming in through the arch
const int kEgoWidth = 16, kEgoHeight = 32; // feet at the bottom centre

// Colours (of the 16 the game has). The rooms' pictures use only kRoomColours.
extern const uint8_t kRoomColours[5];
const uint8_t kEgoStandColour = 10, kEgoWalkColours[2] = {11, 12}, kEgoTalkColour = 9;
const uint8_t kTalkColour = 15;
// The engine's own colours of the verb band in version 2.
const uint8_t kVerbColour = 2, kVerbHighlight = 14, kSentenceColour = 13, kInventoryColour = 13;

// The pictures: the rooms' backgrounds (the key on the floor, the door closed, the idol on
// its stand) and the objects' images, drawn once their state has bit 0x08 (the floor
// without the key or the idol, the door open).
Picture roomPicture(int room);
Picture objectPicture(int object);

extern const char *const kKeyTaken;
extern const char *const kLocked;
extern const char *const kDoorOpens;
extern const char *const kCannot;
extern const char *const kArrived;
extern const char *const kIdolTaken;
extern const char *const kTheEnd;

// The built-in font draws every character 8 pixels wide and 8 high.
const int kCharWidth = 8, kFontHeight = 8;

// Sounds: the door (an effect of a higher priority), the two rooms' music. Each holds a
// note on its first channel, on the speaker and on the PCjr.
enum { kDoorSound = 1, kHallMusic = 2, kInnerHallMusic = 3 };

// Engine variables of version 2 the scripts use, and the game's own.
enum {
	kVarEgo = 0,
	kVarActiveVerb = 8,
	kVarActiveObject1 = 9,
	kVarActiveObject2 = 10,
	kVarLights = 12,
	kVarVerbAllowed = 18,
	kVarSentenceVerb = 26,
	kVarSentenceObject1 = 27,
	kVarSentenceObject2 = 28,
	kVarSentencePreposition = 29,
	kVarVirtMouseX = 30,
	kVarVirtMouseY = 31,
	kVarClickArea = 32,
	kVarClickVerb = 33,
	kVarClickObject = 35,
	kVarBackupVerb = 38,
	kVarHeld = 101,    // the object a Use waits to use with something, or 0
	kVarUnder = 102,   // the object under the pointer the sentence line names
	kVarTemp = 104,
	kVarTemp2 = 105
};

// Global scripts: the engine gives 1, 2, 4 and 5 their roles.
enum { kBootScript = 1, kSentenceScript = 2, kLineScript = 3, kInputScript = 4, kRoomScript = 5, kEndScript = 6,
       kArrivalScript = 7 };

} // namespace V2Game

} // End of namespace ScummTestData

#endif
