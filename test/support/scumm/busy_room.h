// A built game of version 6 or 7 whose one room is busy: a dozen actors that walk from place
// to place all the time, one of them talking, verbs, objects and the music playing.
#ifndef TEST_SUPPORT_SCUMM_BUSY_ROOM_H
#define TEST_SUPPORT_SCUMM_BUSY_ROOM_H

#include "support/scumm/game.h"

namespace ScummTestData {
namespace BusyRoom {

// Each version's numbers: the ego's and the talk's variables, the room's height, the verbs'
// row, the actors that walk (all a version 6 game has, and thirteen).
struct Flavour {
	int version;
	const char *gameid;
	unsigned egoVar, haveMsgVar;
	int roomHeight, verbY;
	int actors;
};
extern const Flavour kFlavours[2];

// Where actor a stands when the room starts.
int startX(int a);
int startY(int a);

// The game's files. figures: the actors are figures of 40 x 80 as costumes draw them; else
// 24 x 48 of a colour changing at every pixel. The music lasts musicSeconds. changingLines:
// the talker says a short line and a long one that wraps by turns, not one line again.
Files files(const Flavour &f, bool figures, int musicSeconds, bool changingLines = false);

} // End of namespace BusyRoom
} // End of namespace ScummTestData

#endif
