// Broken Sword 2: stand-ins for the parts of the engine that are not built yet: there is
// no sound, no debugger console, no control panel, no cut-scene, no credits and no save game.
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

int32 Sound::loadSpeechSample(uint32, int16 **buffer) {
	*buffer = nullptr;
	return 0;
}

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

MoviePlayer::MoviePlayer(Sword2Engine *vm) : _vm(vm) {}

MoviePlayer::~MoviePlayer() {}

int32 MoviePlayer::play(const char *, MovieTextObject **, int32, int32) {
	return 0;
}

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
