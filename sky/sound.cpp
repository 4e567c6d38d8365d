// Sound effects and speech: the requests the scripts, the logic and the engine make.
#include "sky/sound.h"

#include "common/debug.h"

namespace Sky {

Sound::Sound(Audio::Mixer *mixer, Disk *disk, uint8 volume)
    : _mixer(mixer), _skyDisk(disk), _fxVolume(volume), _section(0), _paused(false) {
	_savedSounds[0] = _savedSounds[1] = 0xFFFF;
}

Sound::~Sound() {
}

void Sound::loadSoundSection(uint8 section) {
	fnStopFx();
	_section = section;
}

void Sound::fnStartFx(uint32 sound, uint8 channel) {
	_savedSounds[channel & 1] = 0xFFFF;
	debug(5, "Sound::fnStartFx(%d, %d): no sound output yet", (int)sound, channel);
}

void Sound::fnStopFx() {
	_savedSounds[0] = _savedSounds[1] = 0xFFFF;
}

void Sound::runFxQueue() {
}

void Sound::requeueSavedSounds() {
}

bool Sound::playSpeech(uint16 textNum) {
	debug(5, "Sound::playSpeech(%d): no speech output yet", textNum);
	return false;
}

void Sound::stopSpeech() {
}

void Sound::fnPauseFx() {
	_paused = true;
}

void Sound::fnUnPauseFx() {
	_paused = false;
}

} // End of namespace Sky
