// SCUMM test data: the small game of v5_game.h as a Humongous 7.0 game, in the files of the
// Windows release of Putt-Putt & Fatty Bear's Activity Pack.
#ifndef TEST_SUPPORT_SCUMM_HE7_GAME_H
#define TEST_SUPPORT_SCUMM_HE7_GAME_H

#include "support/scumm/v5_game.h"

namespace ScummTestData {

// The same rooms, objects, pictures and texts as the version 5 game, at the same places, but
// played as the children's games are: no verbs. A click on a thing does what it offers (the
// key and the idol are taken, the door opened); a click on an inventory icon holds that thing
// and the next click uses it there. The scripts draw the inventory strip below the room with
// icons of their own. The door's sound is a sampled sound in the room file; the two songs are
// tracks of the music file.
namespace HE7Game {

using namespace V5Game;

extern const char *const kTarget; // "activity"

// "activity.he0" (index) and "activity.he1" (rooms), both scrambled with kKey, and
// "activity.he4" (music), which is not.
Files files();

// The icon objects of the icon room: the icon of object n is object n + kIconOffset.
const int kIconOffset = 10;
enum { kKeyIcon = kKeyObject + kIconOffset, kIdolIcon = kIdolObject + kIconOffset };

// Sounds: the door's samples in the room file (sound 1 is the speech of the HE games, whose
// text stays hidden while it plays); the songs' tracks in the music file, each numbered above
// the room file's sounds.
enum { kDoorSound = 2, kHallSong = 4001, kInnerHallSong = 4002 };
const int kSampleRate = 11025;
const int kDoorSoundLength = 3000;
const int kSongLength = 7000; // well under a second: the fuzz seeds hold the whole file
// Each track's samples: a square wave of its own period.
int songPeriod(int song);

// Variables of the HE 7.0 table that the scripts set.
enum { kVarSoundChannel = 10, kVarMusicChannel = 14 };

} // namespace HE7Game

} // End of namespace ScummTestData

#endif
