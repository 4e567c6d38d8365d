// The music front end: the song file and the MIDI driver the player plays through.
#ifndef QUEEN_MUSIC_H
#define QUEEN_MUSIC_H

#include "queen/defs.h"

class MidiDriver;

namespace Queen {

class QueenEngine;

class Music {
public:
	// Takes over the driver.
	Music(MidiDriver *driver, QueenEngine *vm);
	~Music();

	void nativeMT32(bool native) { _nativeMT32 = native; }
	bool nativeMT32() const { return _nativeMT32; }
	void playSong(uint16 songNum);
	void stopSong();
	void toggleVChange();
	int volume() const { return _volume; }
	void setVolume(int vol);

private:
	Music(const Music &);
	Music &operator=(const Music &);

	MidiDriver *_driver;
	bool _nativeMT32;
	bool _vToggle;
	int _volume;
	QueenEngine *_vm;
};

} // End of namespace Queen

#endif
