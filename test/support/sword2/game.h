// Broken Sword 2 test data: a small game whose scripts count, pause, pass an event and syncs
// between objects, fill the kill list and change the session, in its full, demo and
// alternative releases.
//
// What the scripts do, cycle n counting from 1 (the numbers are global variables):
// - screen manager 949 (19 in the demo, 950 when booted) stores its number in 1000 and
//   starts run list 100 (950: run list 102); script 0 of each registers start point 1.
// - the player (8) pauses two cycles with fnPause, then adds 1 to 1004, over and over; its
//   script 0 adds 1 to 1003 every cycle.
// - object 200 adds 1 to 1001 (so 1001 = n) and its script 0 adds 1 to 1002.
// - object 201 sends object 202 an event (script 3) in cycle 50, posts sync 7 to 202 from
//   cycle 60 on, and in cycle 100 changes the session to run list 101.
// - object 202 takes the event, whose script stores 1001 into 1010, and stores the sync it
//   finds into 1011 every cycle.
// - object 203 puts itself on the kill list and adds 1 to 1020 every cycle.
// - object 204 (run lists 101 and 102) adds 1 to 1030 every cycle.
// Beside them: the normal pointer 17 (16 x 16, hot spot (1, 1), 8 frames of colours 184 on),
// the system bar's icons 344, 335, 366, 364 and 342 (grey 10 + i, coloured 20 + i), the
// inventory object 44 owning nothing, text 3258 and the speech font 341.
#ifndef TEST_SUPPORT_SWORD2_GAME_H
#define TEST_SUPPORT_SWORD2_GAME_H

#include "support/sword2/builder.h"

namespace Sword2Data {

enum Release { kFullRelease, kDemoRelease, kAltRelease };

enum {
	kGameGlobals = 1400,   // variables in resource 1
	kVarScreenManager = 1000,
	kVarCounter = 1001,
	kVarCounterService = 1002,
	kVarPlayerService = 1003,
	kVarPlayerPauses = 1004,
	kVarEventCycle = 1010,
	kVarSyncSeen = 1011,
	kVarKilledCounter = 1020,
	kVarSecondSession = 1030,
	kFirstRunList = 100,
	kSecondRunList = 101,
	kBootRunList = 102,
	kBootScreenManager = 950,
	kEventCycle = 50,
	kSyncFromCycle = 60,
	kSessionChangeCycle = 100,
	kSyncValue = 7,
	kPlayerLogicOffset = 0, // the player's logic record in its variable space
	kCdPromptRes = 2283
};

// The game as described above; the full release also has "players.clu" and the
// alternative one "r2ctlns.ocx" beside it.
Game smallGame(Release release = kFullRelease);

} // End of namespace Sword2Data

#endif
