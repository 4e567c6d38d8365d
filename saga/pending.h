// Calls into the Saga components that are not built yet: each does the least the game
// needs of it (no script thread runs, nobody speaks, no sound plays, nothing is drawn),
// and goes away once its component exists.
#ifndef SAGA_PENDING_H
#define SAGA_PENDING_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;
struct ActorData;
struct Location;
struct SpriteList;
struct StringList;

namespace Pending {

// Forgets what the stand-ins keep; a new engine starts clean.
void reset();

// Interface.
int interfaceMode(SagaEngine *vm);
void interfaceSetMode(SagaEngine *vm, int mode);
bool interfaceEnabled(SagaEngine *vm);
void interfaceEnable(SagaEngine *vm);
void interfaceDisable(SagaEngine *vm);
int interfaceFadeMode(SagaEngine *vm);
void interfaceSetFadeMode(SagaEngine *vm, int fadeMode);
int interfaceSaveReminder(SagaEngine *vm);
void interfaceSetStatusText(SagaEngine *vm, const char *text, int color = -1);
const char *interfaceStatusText(SagaEngine *vm);
void interfaceRedraw(SagaEngine *vm);
void interfaceSetSaveReminder(SagaEngine *vm, int state);
void interfaceRememberMode(SagaEngine *vm);
void interfaceRestoreMode(SagaEngine *vm);
void interfacePointerEvent(SagaEngine *vm, const Common::Point &point, int updateFlags);
bool interfaceTextInputActive(SagaEngine *vm);
void interfaceKeyPress(SagaEngine *vm, uint16 ascii);
void interfaceKeyRepeatStop(SagaEngine *vm);
void interfaceBossKey(SagaEngine *vm);
void interfaceConverseReset(SagaEngine *vm);
// False when the reply could not be added.
bool interfaceConverseAddText(SagaEngine *vm, const char *text, int replyId, byte replyFlags, int replyBit);
void interfaceInventoryAdd(SagaEngine *vm, uint16 objectId);
void interfaceInventoryClear(SagaEngine *vm);
void interfaceSetLeftPortrait(SagaEngine *vm, int sprite);
void interfaceSetRightPortraitList(SagaEngine *vm, uint32 resourceId);
void interfaceMapPanelDrawCrossHair(SagaEngine *vm);
void interfaceDrawOptionPanels(SagaEngine *vm, int mode);

// Console.
void consoleAttach(SagaEngine *vm);
bool consoleIsAttached(SagaEngine *vm);
void consoleOnFrame(SagaEngine *vm);
void consolePrint(SagaEngine *vm, const char *text);
void consolePrintMnemonic(SagaEngine *vm, const char *mnemonic);

// Script.
void scriptResetVerb(SagaEngine *vm, int verb);
// The pointer's object looked at again after a thread finished.
void scriptRefreshPointer(SagaEngine *vm);
// The verb that waits for the end of the protagonist's walk (0 none).
int scriptPendingVerb(SagaEngine *vm);
void scriptClearPendingVerb(SagaEngine *vm);
void scriptRunPendingVerb(SagaEngine *vm);

// Sprites for the interface.
void setDefaultPortraits(SagaEngine *vm, uint32 resourceId);

// Animations, palette cycling, hit zones, the isometric map, the puzzle, the intros.
Common::Point isoMapViewPoint(SagaEngine *vm);
bool isoMapScreenToLocation(SagaEngine *vm, const Common::Point &point, Location &location);
bool isoMapNextRouteStep(SagaEngine *vm, ActorData *actor);
void isoMapFindRoute(SagaEngine *vm, ActorData *actor, const Location &from, const Location &to);
void isoMapPlaceAtFreeSpot(SagaEngine *vm, ActorData *actor, const Location &near, int distance, int direction);
void isoMapFollowCenterActor(SagaEngine *vm);
void isoMapDrawSprite(SagaEngine *vm, SpriteList &list, int frame, const Location &location,
                      const Common::Point &screen, int scale);
int isoMapGetTile(SagaEngine *vm, int u, int v, int z);
bool isoMapFindEmptyTileEdge(SagaEngine *vm, int16 &u, int16 &v, int &direction);
void actorStepDragon(SagaEngine *vm, ActorData *actor);
// A screen point (less the protagonist's height) as tile coordinates.
Common::Point isoMapTileCoordsOfScreenPoint(SagaEngine *vm, const Common::Point &point);
void isoMapLoad(SagaEngine *vm, int kind, const byte *data, size_t size);
void isoMapDraw(SagaEngine *vm);
void isoMapFreeMem(SagaEngine *vm);
bool puzzleActive(SagaEngine *vm);
bool puzzleSolved(SagaEngine *vm);
void puzzleMovePiece(SagaEngine *vm, const Common::Point &point);
void puzzleExecute(SagaEngine *vm);

// Sound and music.
void musicPlay(SagaEngine *vm, int resourceId, int flags);
void musicStop(SagaEngine *vm);
bool musicIsAdlib(SagaEngine *vm);
// Milliseconds of a voice resource; -1 when there is none.
int voiceLength(SagaEngine *vm, int resourceId);
void musicSetVolume(SagaEngine *vm, int volume, int time);
void setSongTable(SagaEngine *vm, const byte *data, size_t size);
int songTableCount(SagaEngine *vm);
int songTableEntry(SagaEngine *vm, int index);
// The effect table's row n; false outside it.
bool sfxTableEntry(SagaEngine *vm, int n, int &resource, int &volume);
void playVoice(SagaEngine *vm, int resourceId);
void playSound(SagaEngine *vm, int resourceId, int volume, bool loop);
void stopSound(SagaEngine *vm);
void stopVoice(SagaEngine *vm);
void stopSpeechAndSounds(SagaEngine *vm);
int fxTableIdsCount(SagaEngine *vm);
int fxTableId(SagaEngine *vm, int chapter);
void setSfxTable(SagaEngine *vm, const byte *data, size_t size);
void setVoiceBank(SagaEngine *vm, int bank);

// Save games.
void loadSaveSlot(SagaEngine *vm, int slot);

} // End of namespace Pending

} // End of namespace Saga

#endif
