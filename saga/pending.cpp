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
	std::vector<int> fxTableIds;
	bool fxTableLoaded = false;
};

PendingState g_pending;

} // End of anonymous namespace

void reset() {
	g_pending = PendingState();
}

void pauseVoiceAndSound(SagaEngine *, bool) {}
void puzzleLeave(SagaEngine *) {}
void puzzleReply(SagaEngine *, int) {}
void optionPanelEnter(SagaEngine *, int) {}
void optionPanelUpdate(SagaEngine *, int, const Common::Point &) {}
void optionPanelClick(SagaEngine *, int, const Common::Point &) {}
void optionSaveListScroll(SagaEngine *, int) {}
bool saveNameEditActive(SagaEngine *) {
	return false;
}
bool optionPanelKeyPress(SagaEngine *, int, uint16) {
	return false;
}
void interfaceDrawOptionPanels(SagaEngine *, int) {}
Common::Point isoMapMarker(SagaEngine *) {
	return Common::Point(-1, -1);
}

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
int voiceLength(SagaEngine *, int) {
	return -1;
}
void setSongTable(SagaEngine *, const byte *, size_t) {}
int songTableCount(SagaEngine *) {
	return 0;
}
int songTableEntry(SagaEngine *, int) {
	return 0;
}
bool sfxTableEntry(SagaEngine *, int, int &, int &) {
	return false;
}
void playVoice(SagaEngine *, int) {}
void playSound(SagaEngine *, int, int, bool) {}
void stopSound(SagaEngine *) {}
void stopVoice(SagaEngine *) {}
void stopSpeechAndSounds(SagaEngine *) {}

namespace {

// IHNM's effect tables per chapter: sound resource 265, little-endian 16-bit ids.
void loadFxTableIds(SagaEngine *vm) {
	if (g_pending.fxTableLoaded)
		return;
	g_pending.fxTableLoaded = true;
	ResourceContext *context = vm->_resource->findContext(kFileSound);
	if (!context)
		error("Resource::loadGlobalResources() resource context not found");
	byte *data;
	size_t size;
	vm->_resource->loadResource(context, 265, data, size);
	if (size == 0) {
		free(data);
		error("Sndres::SndRes can't read SfxIDs table");
	}
	for (size_t i = 0; i + 2 <= size; i += 2)
		g_pending.fxTableIds.push_back((int16)(data[i] | (data[i + 1] << 8)));
	free(data);
}

} // End of anonymous namespace

int fxTableIdsCount(SagaEngine *vm) {
	loadFxTableIds(vm);
	return (int)g_pending.fxTableIds.size();
}

int fxTableId(SagaEngine *vm, int chapter) {
	loadFxTableIds(vm);
	return g_pending.fxTableIds[chapter];
}

void setSfxTable(SagaEngine *, const byte *, size_t) {}
void setVoiceBank(SagaEngine *, int) {}

void loadSaveSlot(SagaEngine *, int slot) {
	warning("Saga: save games are not built yet, slot %d not loaded", slot);
}

} // End of namespace Pending

} // End of namespace Saga
