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

// The puzzle's side of a conversation.
void puzzleReply(SagaEngine *vm, int replyId);
void puzzleLeave(SagaEngine *vm);
// Where the overview map's marker is, on the map picture.
Common::Point isoMapMarker(SagaEngine *vm);
void isoMapSetMarker(SagaEngine *vm, const Common::Point &marker);

// Console.
void consoleAttach(SagaEngine *vm);
bool consoleIsAttached(SagaEngine *vm);
void consoleOnFrame(SagaEngine *vm);
void consolePrint(SagaEngine *vm, const char *text);
void consolePrintMnemonic(SagaEngine *vm, const char *mnemonic);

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
void isoMapSetTileDoorState(SagaEngine *vm, int door, int state);
bool isoMapFindEmptyTileEdge(SagaEngine *vm, int16 &u, int16 &v, int &direction);
void actorStepDragon(SagaEngine *vm, ActorData *actor);
// A screen point (less the protagonist's height) as tile coordinates.
Common::Point isoMapTileCoordsOfScreenPoint(SagaEngine *vm, const Common::Point &point);
void isoMapLoad(SagaEngine *vm, int kind, const byte *data, size_t size);
void isoMapDraw(SagaEngine *vm);
void isoMapFreeMem(SagaEngine *vm);
bool puzzleActive(SagaEngine *vm);
bool puzzleSolved(SagaEngine *vm);
void puzzleHandleClick(SagaEngine *vm, const Common::Point &point);
void puzzleMovePiece(SagaEngine *vm, const Common::Point &point);
void puzzleExecute(SagaEngine *vm);

// Sound and music.
void musicPlay(SagaEngine *vm, int resourceId, int flags);
void musicStop(SagaEngine *vm);
bool musicIsAdlib(SagaEngine *vm);
void musicSetVolume(SagaEngine *vm, int volume, int time);
void setSongTable(SagaEngine *vm, const byte *data, size_t size);
int songTableCount(SagaEngine *vm);
int songTableEntry(SagaEngine *vm, int index);


} // End of namespace Pending

} // End of namespace Saga

#endif
