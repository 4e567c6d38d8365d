// The least that the Saga components not built yet do for the rest of the engine.
#include "saga/pending.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/displayinfo.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Saga {

namespace Pending {

namespace {

struct PendingState {
	bool consoleAttached = false;
};

PendingState g_pending;

} // End of anonymous namespace

void reset() {
	g_pending = PendingState();
}

void puzzleLeave(SagaEngine *) {}
void puzzleReply(SagaEngine *, int) {}
Common::Point isoMapMarker(SagaEngine *) {
	return Common::Point(-1, -1);
}
void isoMapSetMarker(SagaEngine *, const Common::Point &) {}

void consoleAttach(SagaEngine *) {
	g_pending.consoleAttached = true;
}

bool consoleIsAttached(SagaEngine *) {
	return g_pending.consoleAttached;
}

void consoleOnFrame(SagaEngine *) {
	g_pending.consoleAttached = false;
}

void consolePrint(SagaEngine *, const char *) {}
void consolePrintMnemonic(SagaEngine *, const char *) {}

Common::Point isoMapViewPoint(SagaEngine *) {
	return Common::Point(0, 0);
}
Common::Point isoMapTileCoordsOfScreenPoint(SagaEngine *, const Common::Point &point) {
	return point;
}
bool isoMapScreenToLocation(SagaEngine *, const Common::Point &, Location &) {
	return false;
}
bool isoMapNextRouteStep(SagaEngine *, ActorData *) {
	return false;
}
void isoMapFindRoute(SagaEngine *, ActorData *, const Location &, const Location &) {}
void isoMapPlaceAtFreeSpot(SagaEngine *, ActorData *actor, const Location &near, int, int) {
	actor->_location = near;
}
void isoMapFollowCenterActor(SagaEngine *) {}
void isoMapDrawSprite(SagaEngine *, SpriteList &, int, const Location &, const Common::Point &, int) {}
int isoMapGetTile(SagaEngine *, int, int, int) {
	return 0;
}
void isoMapSetTileDoorState(SagaEngine *, int, int) {}
bool isoMapFindEmptyTileEdge(SagaEngine *, int16 &, int16 &, int &) {
	return false;
}
void actorStepDragon(SagaEngine *, ActorData *) {}
void isoMapLoad(SagaEngine *, int, const byte *, size_t) {}
void isoMapDraw(SagaEngine *) {}
void isoMapFreeMem(SagaEngine *) {}
bool puzzleActive(SagaEngine *) {
	return false;
}
bool puzzleSolved(SagaEngine *) {
	return false;
}
void puzzleMovePiece(SagaEngine *, const Common::Point &) {}
void puzzleHandleClick(SagaEngine *, const Common::Point &) {}
void puzzleExecute(SagaEngine *) {}

void musicPlay(SagaEngine *, int, int) {}
void musicSetVolume(SagaEngine *, int, int) {}
void musicStop(SagaEngine *) {}
bool musicIsAdlib(SagaEngine *vm) {
	return vm->_adlib;
}
void setSongTable(SagaEngine *, const byte *, size_t) {}
int songTableCount(SagaEngine *) {
	return 0;
}
int songTableEntry(SagaEngine *, int) {
	return 0;
}


} // End of namespace Pending

} // End of namespace Saga
