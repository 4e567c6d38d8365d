// Broken Sword 2: stand-ins for the parts of the engine that are not built yet: there is
// no mouse, no route, no sound, no debugger console, no cut-scene, no credits and no save game.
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

// ---- credits ----

void Screen::rollCredits() {}

// ---- mouse and menus ----

Mouse::Mouse(Sword2Engine *vm)
    : _vm(vm), _pos(0, 0), _curMouse(0), _chooserOpen(false), _mode(kMouseNormal), _pointerOff(false), _idleCycles(0),
      _touching(0), _objectLabels(false) {}

Mouse::~Mouse() {}

void Mouse::registerMouse(byte *, BuildUnit *) {}

void Mouse::registerPointerText(int32) {}

void Mouse::runMouseCycle() {}

void Mouse::setPointer(uint32) {}

void Mouse::setLuggage(uint32) {}

void Mouse::setObjectHeld(uint32) {}

void Mouse::hidePointer() {}

void Mouse::noHuman() {}

void Mouse::addHuman() {}

void Mouse::refreshInventory() {}

void Mouse::startConversation() {}

void Mouse::endConversation() {}

void Mouse::addSubject(int32, int32) {}

int32 Mouse::runChooser() {
	return -1;
}

void Mouse::checkPlayerActivity(uint32) {}

void Mouse::pauseMouse() {}

void Mouse::unpauseMouse() {}

void Mouse::removePointerText() {}

int32 Mouse::hideMenu(uint8) {
	return 0;
}

void Mouse::closeMenusAtOnce() {}

void Mouse::addMenuObject(byte *) {}

void Mouse::buildSystemMenu() {}

void Mouse::animateMenus() {}

int32 Mouse::advancePointerFrame() {
	return 1;
}

// ---- router ----

Router::Router(Sword2Engine *vm) : _vm(vm) {}

Router::~Router() {}

void Router::addWalkGrid(int32) {}

void Router::removeWalkGrid(int32) {}

void Router::resetWalkGrids() {}

void Router::freeAllRouteSlots() {}

int32 Router::doWalk(byte *, byte *, byte *, byte *, int16, int16, uint8) {
	return kResultContinue;
}

int32 Router::walkToAnim(byte *, byte *, byte *, byte *, uint32) {
	return kResultContinue;
}

int32 Router::walkToTalkToMega(byte *, byte *, byte *, byte *, uint32, uint32) {
	return kResultContinue;
}

int32 Router::doFace(byte *, byte *, byte *, byte *, uint8) {
	return kResultContinue;
}

int32 Router::faceXY(byte *, byte *, byte *, byte *, int16, int16) {
	return kResultContinue;
}

int32 Router::faceMega(byte *, byte *, byte *, byte *, uint32) {
	return kResultContinue;
}

void Router::standAt(byte *, byte *, int32, int32, int32) {}

void Router::standAfterAnim(byte *, byte *, uint32) {}

void Router::standAtAnim(byte *, byte *, uint32) {}

void Router::setStandbyCoords(int16, int16, uint8) {}

int32 Router::doAnimate(byte *, byte *, int32, bool) {
	return kResultContinue;
}

int32 Router::megaTableAnimate(byte *, byte *, byte *, byte *, bool) {
	return kResultContinue;
}

// ---- sound ----

Sound::Sound(Sword2Engine *vm)
    : _loopingMusicId(0), _vm(vm), _reverseStereo(false), _speechMuted(false), _sfxMuted(false), _musicMuted(false) {}

Sound::~Sound() {}

void Sound::queueFx(int32, int32, int32, int32, int32) {}

void Sound::updateFxQueue() {}

int32 Sound::stopFx(int32) {
	return kSoundErrFxNotOpen;
}

void Sound::stopAllFx() {}

int32 Sound::setFxVolumeAndPan(int32, int, int) {
	return kSoundErrFxNotOpen;
}

void Sound::pauseFx() {}

void Sound::resumeFx() {}

void Sound::pauseAll() {}

void Sound::resumeAll() {}

int32 Sound::streamCompMusic(uint32, bool) {
	return kSoundErrMusicNotFound;
}

void Sound::stopMusic(bool) {
	_loopingMusicId = 0;
}

int32 Sound::getMusicTimeLeft() {
	return 0;
}

int32 Sound::stopSpeech() {
	return kSoundErrSpeechNotPlaying;
}

void Sound::resumeSpeech() {}

// ---- conversations and cut-scenes ----

int32 Logic::fnWeWait(int32 *) {
	return kResultContinue;
}

int32 Logic::fnTheyDoWeWait(int32 *) {
	return kResultContinue;
}

int32 Logic::fnTheyDo(int32 *) {
	return kResultContinue;
}

int32 Logic::fnISpeak(int32 *) {
	return kResultContinue;
}

// A talker waits for commands that no one can give yet.
int32 Logic::fnSpeechProcess(int32 *) {
	return kResultRepeat;
}

int32 Logic::fnTimedWait(int32 *) {
	return kResultContinue;
}

void Logic::prepareSequenceText(MovieTextObject *sequenceText[]) {
	sequenceText[0] = nullptr;
}

void Logic::releaseSequenceText(MovieTextObject **) {
	_sequenceTextLines = 0;
}

MoviePlayer::MoviePlayer(Sword2Engine *vm) : _vm(vm) {}

MoviePlayer::~MoviePlayer() {}

int32 MoviePlayer::play(const char *, MovieTextObject **, int32, int32) {
	return 0;
}

// ---- debugger ----

Debugger::Debugger(Sword2Engine *vm)
    : _waitingFor(0), _speechTextId(0), _playerGraphicType(0), _playerAnimRes(0), _playerAnimFrame(0), _playerAnimFrames(0),
      _rectX1(0), _rectY1(0), _rectX2(0), _rectY2(0), _vm(vm) {}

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
