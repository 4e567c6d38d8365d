// SCUMM test data: a version 6 game that goes on by itself once booted, for the tests that save
// it mid-play and load it back.
#ifndef TEST_SUPPORT_SCUMM_GAME_V6_H
#define TEST_SUPPORT_SCUMM_GAME_V6_H

#include "support/scumm/game.h"

namespace ScummTestData {

// What the game's scripts leave where, for the tests to look at.
struct PlayingGameV6 {
	static constexpr int kEgo = 1, kTalker = 2;
	static constexpr int kPicture = 40, kOverlay = 41, kPickup = 42; // objects of room 1
	static constexpr int kPictureVerb = 11;                           // object 40's looping code
	static constexpr int kTicker = 2;                                 // global script
	static constexpr int kRoomScript = 200;                           // room 1's local script
	static constexpr int kTickVar = 200;    // counted up by the ticker every frame
	static constexpr int kStateVar = 201;   // object 40's state, read by its own code every frame
	static constexpr int kOwnerVar = 202;   // object 42's owner, read by the ticker
	static constexpr int kRoomTickVar = 203; // counted up by the room script
};

// The game ("tentacle" files): room 1 of 320 x 144 with walk boxes in a U, objects 40 (two
// images), 41 (drawn while 40 is in state 1) and 42, an entry script that starts local script
// 200, which flips object 41's state every frame; room 2 empty. Costume 1, charset 1. Boot
// script 1 turns cursor and input on, makes verbs 20 ("Go") and 21 ("Look"), dresses actors 1
// and 2, enters room 1, walks the ego across the U, starts object 40's code and script 2,
// picks object 42 up and makes actor 2 talk. Script 2 and object 40's code loop for ever; script
// 2 walks the ego to the other end of the U whenever it stands, and starts actor 2's line again
// whenever it has ended.
Game playingGameV6();

} // End of namespace ScummTestData

#endif
