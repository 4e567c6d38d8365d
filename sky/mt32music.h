// Music on a Roland MT-32 (or its emulation): the game's timbres and patches are sent first,
// then the pieces play through the MIDI driver's timer.
#ifndef SKY_MT32MUSIC_H
#define SKY_MT32MUSIC_H

#include "sky/midimusic.h"

namespace Sky {

class MT32Music : public MidiMusic {
public:
	// Takes the driver over and opens it; a driver that fails to open is fatal.
	MT32Music(MidiDriver *midiDrv, Disk *disk);

private:
	enum { kMaxSysExLength = 512 };

	void initDevice() override;
	void sendTimbres(uint32 &pos);
	void sendPatches(uint32 pos);
};

} // End of namespace Sky

#endif
