// The music front end: the song file and the MIDI driver the player plays through.
#include "queen/music.h"

#include "sound/mididrv.h"

namespace Queen {

Music::Music(MidiDriver *driver, QueenEngine *vm)
    : _driver(driver), _nativeMT32(false), _vToggle(false), _volume(192), _vm(vm) {
}

Music::~Music() {
	delete _driver;
}

void Music::playSong(uint16 songNum) {
	// The MIDI song player comes with the music code.
	(void)songNum;
}

void Music::stopSong() {
}

void Music::toggleVChange() {
	setVolume(_vToggle ? _volume * 2 : _volume / 2);
	_vToggle = !_vToggle;
}

void Music::setVolume(int vol) {
	if (vol < 0)
		vol = 0;
	else if (vol > 255)
		vol = 255;
	_volume = vol;
}

} // End of namespace Queen
