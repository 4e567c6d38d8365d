// SCUMM test data: a small version 8 game in the files of The Curse of Monkey Island, and what
// its screens show where.
#ifndef TEST_SUPPORT_SCUMM_V8_GAME_H
#define TEST_SUPPORT_SCUMM_V8_GAME_H

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"
#include "support/scumm/v5_game.h"

#include <cstdint>
#include <string>

namespace ScummTestData {

// The game: Guybrush stands on a deck with a key on the planks and a locked hatch. Under the
// deck a panel holds a sentence line, four verbs and two inventory places that the inventory
// script fills with the icons of what he holds. Picking the key up, using it on the hatch and
// walking through leads down into the hold (on the second disk) with a treasure; picking that
// up ends the game. Each room has its own music state, and the hatch sounds as it opens.
// Everything is run by the game's own scripts in version 8 byte code.
namespace V8Game {

extern const char *const kTarget; // "comi"

// "comi.la0" (index), "comi.la1" and "comi.la2" (the rooms of each disk), "font0.nut" (the
// game's font), "musdisk1.bun" and "musdisk2.bun" (the music of each disk).
Files files();

// The rooms: the deck and the icon room on disk 1, the hold on disk 2.
enum { kDeck = 1, kHold = 2, kIconRoom = 3 };
const int kScreenWidth = 640, kScreenHeight = 480;
const int kRoomWidth = 640, kRoomHeight = 480;
const int kPanelTop = 400; // the room's picture is a plain panel below this line
int diskOf(int room);

// Objects (past the actor numbers).
enum { kKeyObject = 120, kHatchObject = 121, kTreasureObject = 122, kLadderObject = 123 };
const int kLockedClass = 5;
const int kRoomOwner = 0xFF;

enum { kWalkTo = 1, kPickUp = 2, kUse = 3, kOpen = 4, kSentenceLine = 100, kFirstInventoryVerb = 200 };
using V5Game::Area;
using V5Game::Place;
Place verbPlace(int verb);
using V5Game::verbName;
const char *objectName(int object);
const int kIconWidth = 32, kIconHeight = 24;

const uint8_t kVerbColour = 240, kVerbHighlight = 241, kSentenceColour = 242, kTalkColour = 243;
const uint8_t kEgoStandColour = 40, kEgoWalkColours[2] = {41, 42}, kEgoTalkColour = 43;
const uint8_t kKeyIconColour = 50, kTreasureIconColour = 51;
using V5Game::palette; // three bytes a colour

Area objectArea(int object);
Place walkPlace(int object);
// The deck's mast stands in front of the left part of its planks: Guybrush walks behind it.
extern const Area kMast;
const Place kEgoStart = {400, 370};
const int kEgoWidth = 20, kEgoHeight = 40; // feet at the bottom centre
const Place kHoldWalk = {320, 360};       // where he walks to, down the ladder

// The rooms' backgrounds, and the objects' images of state 1 (the hatch open, the planks and
// the floor where the key and the treasure lay).
Picture roomPicture(int room);
Picture objectPicture(int object);

extern const char *const kKeyTaken;
extern const char *const kLocked;
extern const char *const kHatchOpens;
extern const char *const kCannot;
extern const char *const kArrived;
extern const char *const kTreasureTaken;
extern const char *const kTheEnd;

// The font: each glyph's ink, a text's ink and width on one line.
int glyphInk(unsigned char c);
int glyphWidth(unsigned char c);
int textInk(const std::string &text);
int textWidth(const std::string &text);
const int kFontHeight = 12;

// Sounds: the hatch (a sound resource of disk 1); the music states of the rooms, whose songs
// lie in the music bundles of their disks.
enum { kHatchSound = 1 };
const int kDeckState = 1104, kHoldState = 1105;
extern const char *const kDeckSong;  // "1104-C~1.IMX"
extern const char *const kHoldSong;  // "1105-T~1.IMX"
const int kSongRate = 22050;
// The sample value each sound holds, in its square wave of 16-bit samples.
const int kHatchLevel = 9000, kDeckLevel = 5000, kHoldLevel = 7000;

// Engine variables of version 8.
enum {
	kVarMouseX = 3,
	kVarMouseY = 4,
	kVarVirtMouseX = 5,
	kVarVirtMouseY = 6,
	kVarTalkActor = 14,
	kVarHaveMsg = 15,
	kVarCurrentDisk = 42,
	kVarVerbScript = 55,
	kVarSentenceScript = 56,
	kVarInventoryScript = 57,
	kVarCutsceneExitKey = 62,
	kVarPauseKey = 64,
	kVarTalkStopKey = 67,
	kVarTimerNext = 112,
	kVarEgo = 126
};
// The game's own globals.
enum {
	kVarVerb = 200,
	kVarHeld = 201,
	kVarUnder = 202,
	kVarRefresh = 203,
	kVarLineVerb = 204,
	kVarLineObject = 205,
	kVarLineObject2 = 206
};
enum { kBootScript = 1, kInputScript = 2, kSentenceScript = 3, kInventoryScript = 4, kLineScript = 5 };
// Local scripts count from the global script count of version 8.
enum { kArrivalScript = 2000, kEndScript = 2001 };

} // namespace V8Game

} // End of namespace ScummTestData

#endif
