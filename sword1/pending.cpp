// Broken Sword 1: the least of the parts that are not built yet (sound, music, control panel), so
// that the game runs without them.
#include "sword1/control.h"
#include "sword1/logic.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

namespace Sword1 {

// ---- sound: silent ----

Sound::Sound(const char *name, Audio::Mixer *mixer, ResMan *resMan)
    : effectVolLeft(192), effectVolRight(192), speechVolLeft(192), speechVolRight(192), _mixer(mixer), _resMan(resMan) {
	(void)name;
}

Sound::~Sound() {
}

int Sound::queueFx(uint32 fxNo) {
	(void)fxNo;
	return 0;
}

void Sound::processFxQueue() {
}

void Sound::stopFx(int32 fxNo) {
	(void)fxNo;
}

void Sound::leaveScreen() {
}

void Sound::enterScreen(uint32 screen) {
	(void)screen;
}

bool Sound::startSpeech(uint16 section, uint16 line) {
	(void)section;
	(void)line;
	return false;
}

bool Sound::isSpeechFinished() {
	return true;
}

bool Sound::isVoiceLoud() {
	return false;
}

void Sound::haltSpeech() {
}

void Sound::closeSpeechFile() {
}

// ---- music: silent ----

Music::Music(Audio::Mixer *mixer) : _mixer(mixer), _volumeL(192), _volumeR(192) {
}

Music::~Music() {
}

void Music::startMusic(int32 tune, int32 loop) {
	(void)tune;
	(void)loop;
}

void Music::fadeDown() {
}

void Music::setVolume(uint8 left, uint8 right) {
	_volumeL = left;
	_volumeR = right;
}

void Music::giveVolume(uint8 *left, uint8 *right) {
	*left = _volumeL;
	*right = _volumeR;
}

// ---- control panel: closes at once, no saved games ----

Control::Control(Common::SaveFileManager *saveFileMan, ResMan *resMan, ObjectMan *objMan, OSystem *system, Mouse *mouse,
                 Sound *sound, Music *music)
    : _saveFileMan(saveFileMan), _resMan(resMan), _objMan(objMan), _system(system), _mouse(mouse), _sound(sound),
      _music(music) {
}

Control::~Control() {
}

uint8 Control::showPanel() {
	SwordEngine::_systemVars.panelMode = kPanelNormal;
	return 0;
}

void Control::requestCd() {
}

bool Control::haveSavedGames() {
	return false;
}

void Control::applyRestore() {
}

} // End of namespace Sword1
