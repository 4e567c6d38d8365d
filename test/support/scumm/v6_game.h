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

// What the code numbers differently in version 7, whose byte code is otherwise version 6's:
// the engine's variables, the game's globals (version 7's engine takes the low ones), the
// local scripts, the owner of what lies in a room, and the music states that start the songs.
struct Numbers {
	int version = 6;
	unsigned ego = kVarEgo, timerNext = kVarTimerNext, virtMouseX = kVarVirtMouseX, virtMouseY = kVarVirtMouseY;
	unsigned cutsceneExitKey = kVarCutsceneExitKey, verbScript = kVarVerbScript, sentenceScript = kVarSentenceScript;
	unsigned inventoryScript = kVarInventoryScript, pauseKey = kVarPauseKey, mainMenuKey = kVarMainMenuKey;
	unsigned talkStopKey = kVarTalkStopKey;
	unsigned verb = kVarVerb, held = kVarHeld, under = kVarUnder, refresh = kVarRefresh;
	unsigned lineVerb = kVarLineVerb, lineObject = kVarLineObject, lineObject2 = kVarLineObject2;
	int arrivalScript = kArrivalScript, endScript = kEndScript;
	int roomOwner = kRoomOwner; // version 7's index gives every object this owner: 0xFF
	int hallState = 0, innerHallState = 0; // version 7
};
// The game's code in the byte code of version 6, or of 7 with its numbers.
Scripts scripts(const Numbers &numbers);

} // namespace V6Game

} // End of namespace ScummTestData

#endif
