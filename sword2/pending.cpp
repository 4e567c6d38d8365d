// Broken Sword 2: stand-ins for the parts of the engine that are not built yet: there is
// no debugger console, no control panel and no save game.
#include "common/system.h"
#include "sword2/animation.h"
#include "sword2/console.h"
#include "sword2/controls.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/mouse.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstring>

namespace Sword2 {

// ---- debugger ----

Debugger::Debugger(Sword2Engine *vm)
    : _waitingFor(0), _speechTextId(0), _playerGraphicType(0), _playerAnimRes(0), _playerAnimFrame(0), _playerAnimFrames(0),
      _rectX1(0), _rectY1(0), _rectX2(0), _rectY2(0), _rectState(0), _rectMarking(false), _snrTest(false), _vm(vm) {}

Debugger::~Debugger() {}

void Debugger::onFrame() {}

void Debugger::attach(const char *) {}

bool Debugger::isAttached() const {
	return false;
}

int Debugger::consolePrintf(const char *, ...) {
	return 0;
}

void Debugger::makeDebugText() {}

void Debugger::drawDebugOverlay() {}

// ---- control panel and save games ----

int32 StartDialog::runModal() {
	return 1;
}

int32 RestoreDialog::runModal() {
	return 0;
}

int32 OptionsDialog::runModal() {
	return 0;
}

int32 QuitDialog::runModal() {
	return 0;
}

int32 SaveDialog::runModal() {
	return 0;
}

int32 RestartDialog::runModal() {
	return 0;
}

uint32 Sword2Engine::saveBufferSize() {
	return 0;
}

uint32 Sword2Engine::saveGame(uint16, const char *) {
	return 1;
}

uint32 Sword2Engine::restoreGame(uint16) {
	return 1;
}

uint32 Sword2Engine::getSaveDescription(uint16, char *description) {
	description[0] = 0;
	return 1;
}

bool Sword2Engine::saveExists(uint16) {
	return false;
}

bool Sword2Engine::anySaveExists() {
	return false;
}

} // End of namespace Sword2
