// SCUMM test data: the small game of v5_game.h in version 7 byte code, in the files of the
// DOS release of Full Throttle.
#ifndef TEST_SUPPORT_SCUMM_V7_GAME_H
#define TEST_SUPPORT_SCUMM_V7_GAME_H

#include "support/scumm/v6_game.h"

namespace ScummTestData {

// The same rooms, objects, verbs and texts as the version 5 game, at the same places. The
// rooms fill the screen, the verbs drawn over a plain band at their bottom; Indy is an AKOS
// costume; the songs are digital, started by the music states that name them; the door's
// sound is a Creative Voice File.
namespace V7Game {

using namespace V5Game;

extern const char *const kTarget; // "ft"

// "ft.la0" (index) and "ft.la1" (rooms), unscrambled.
Files files();

// The engine's variables of version 7, and the game's globals above them.
V6Game::Numbers numbers();

// The music states of the release that play the two songs, by the names the index gives the
// songs' sound numbers.
const int kHallState = 2, kInnerHallState = 4;
extern const char *const kHallSongName;      // "kinside"
extern const char *const kInnerHallSongName; // "melcut"
// The songs' square waves, at 22050 samples a second, 16 bits, looping.
const int kSongRate = 22050;

} // namespace V7Game

} // End of namespace ScummTestData

#endif
