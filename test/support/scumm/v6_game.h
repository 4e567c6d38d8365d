// SCUMM test data: the small game of v5_game.h in version 6 byte code, in the files of the DOS
// CD release of Day of the Tentacle.
#ifndef TEST_SUPPORT_SCUMM_V6_GAME_H
#define TEST_SUPPORT_SCUMM_V6_GAME_H

#include "support/scumm/v5_game.h"

namespace ScummTestData {

// The same rooms, objects, verbs, texts and sounds as the version 5 game, at the same places;
// only the scripts and the files differ.
namespace V6Game {

using namespace V5Game;

extern const char *const kTarget; // "tentacle"

// "tentacle.000" (index) and "tentacle.001" (rooms), both scrambled with kKey.
Files files();

} // namespace V6Game

} // End of namespace ScummTestData

#endif
