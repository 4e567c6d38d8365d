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


void KyraEngine::saveGame(const char *fileName, const char *saveName) {
	(void)fileName;
	(void)saveName;
}
void KyraEngine::loadGame(const char *fileName) { (void)fileName; }
void KyraEngine::seq_intro() {}
void KyraEngine::seq_demo() {}

} // End of namespace Kyra
