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
	int mode = kModeNone;
	int inactiveMode = kModeNone;
	bool enabled = true;
	int fadeMode = kNoFade;
	int saveReminder = 0;
	int savedMode = -1;
	std::string statusText;
	bool consoleAttached = false;
	std::vector<int> fxTableIds;
	bool fxTableLoaded = false;
};

PendingState g_pending;

} // End of anonymous namespace

void reset() {
	g_pending = PendingState();
}

int interfaceMode(SagaEngine *) {
	return g_pending.mode;
}

void interfaceSetMode(SagaEngine *, int mode) {
	g_pending.saveReminder = mode == kModeMain ? 1 : 0;
	g_pending.mode = mode;
}

bool interfaceEnabled(SagaEngine *) {
	return g_pending.enabled;
}

void interfaceEnable(SagaEngine *) {
	if (!g_pending.enabled) {
		g_pending.enabled = true;
		g_pending.mode = g_pending.inactiveMode;
	}
}

void interfaceDisable(SagaEngine *) {
	if (g_pending.enabled) {
		g_pending.enabled = false;
		g_pending.inactiveMode = g_pending.mode;
		g_pending.mode = kModeNone;
	}
}

int interfaceFadeMode(SagaEngine *) {
	return g_pending.fadeMode;
}

void interfaceSetFadeMode(SagaEngine *, int fadeMode) {
	g_pending.fadeMode = fadeMode;
}

int interfaceSaveReminder(SagaEngine *) {
	return g_pending.saveReminder;
}

void interfaceSetStatusText(SagaEngine *, const char *text, int) {
	g_pending.statusText = text ? text : "";
}

const char *interfaceStatusText(SagaEngine *) {
	return g_pending.statusText.c_str();
}

void interfaceRedraw(SagaEngine *) {}
void interfaceSetSaveReminder(SagaEngine *, int state) {
	g_pending.saveReminder = state;
}
void interfaceRememberMode(SagaEngine *) {
	g_pending.savedMode = g_pending.mode;
}
void interfaceRestoreMode(SagaEngine *) {
	if (g_pending.savedMode != -1)
		g_pending.mode = g_pending.savedMode;
	g_pending.savedMode = -1;
}
void interfacePointerEvent(SagaEngine *, const Common::Point &, int) {}
bool interfaceTextInputActive(SagaEngine *) {
	return false;
}
void interfaceKeyPress(SagaEngine *, uint16) {}
void interfaceKeyRepeatStop(SagaEngine *) {}
void interfaceBossKey(SagaEngine *) {}
void interfaceConverseReset(SagaEngine *) {}
bool interfaceConverseAddText(SagaEngine *, const char *, int, byte, int) {
	return true;
}
void interfaceInventoryAdd(SagaEngine *, uint16) {}
void interfaceInventoryClear(SagaEngine *) {}
void interfaceSetLeftPortrait(SagaEngine *, int) {}
void interfaceSetRightPortraitList(SagaEngine *, uint32) {}
void interfaceMapPanelDrawCrossHair(SagaEngine *) {}
void interfaceDrawOptionPanels(SagaEngine *, int) {}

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

void scriptResetVerb(SagaEngine *, int) {}
void scriptRefreshPointer(SagaEngine *) {}
int scriptPendingVerb(SagaEngine *) {
	return 0;
}
void scriptClearPendingVerb(SagaEngine *) {}
void scriptRunPendingVerb(SagaEngine *) {}


void setDefaultPortraits(SagaEngine *, uint32) {}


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
