// Stand-ins for the engine's later parts (scripts, scenes, characters, items, timers,
// talk, sequences, movies, music and save games): each does the least that keeps the
// start-up and the main loop running, and runs no script.
#include "kyra/kyra.h"

#include "common/debug.h"

#include "kyra/debugger.h"
#include "kyra/seqplayer.h"
#include "kyra/sound.h"
#include "kyra/sprites.h"
#include "kyra/wsamovie.h"
#include "sound/mididrv.h"

#include <cstring>

namespace Kyra {

const ScriptFunction KyraEngine::_opcodeTable[] = {nullptr};
const uint32 KyraEngine::_opcodeTableSize = 0;



SeqPlayer::SeqPlayer(KyraEngine *vm, OSystem *system) : _vm(vm), _system(system) {}
SeqPlayer::~SeqPlayer() {}

MusicPlayer::MusicPlayer(MidiDriver *driver, KyraEngine *vm)
    : _driver(driver), _vm(vm), _nativeMT32(false), _volume(0), _musicPlaying(false) {}
void MusicPlayer::playMusic(const char *filename) { (void)filename; }
void MusicPlayer::loadSoundEffectFile(const char *filename) { (void)filename; }
void MusicPlayer::playTrack(uint8 track, bool loop) {
	(void)track;
	(void)loop;
}
void MusicPlayer::playSoundEffect(uint8 track) { (void)track; }

MusicPlayer::~MusicPlayer() {
	delete _driver;
}

void MusicPlayer::setVolume(int volume) {
	_volume = CLIP(volume, 0, 255);
}

Debugger::Debugger(KyraEngine *vm) : _vm(vm) {}
Debugger::~Debugger() {}
void Debugger::onConsoleOpen() {}
void Debugger::onConsoleClose() {}

// Puts the character at the target at once; the walk comes with the walking code.
void KyraEngine::moveCharacterToPos(int character, int facing, int xpos, int ypos) {
	if (character < 0 || character >= kNumCharacters)
		return;
	Character &ch = _characterList[character];
	ch.facing = (uint8)facing;
	ch.x1 = ch.x2 = (int16)xpos;
	ch.y1 = ch.y2 = (int16)ypos;
}
void KyraEngine::setupSceneItems() {}
void KyraEngine::clearNoDropRects() {}
void KyraEngine::updateMousePointer(bool forceUpdate) { (void)forceUpdate; }
void KyraEngine::updateTextFade() {}
void KyraEngine::processInput(int xpos, int ypos) {
	(void)xpos;
	(void)ypos;
}
void KyraEngine::saveGame(const char *fileName, const char *saveName) {
	(void)fileName;
	(void)saveName;
}
void KyraEngine::loadGame(const char *fileName) { (void)fileName; }
void KyraEngine::seq_intro() {}
void KyraEngine::seq_demo() {}
void KyraEngine::wsa_close(WSAMovieV1 *wsa) { delete wsa; }

} // End of namespace Kyra
