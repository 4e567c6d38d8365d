// Music on a General MIDI device, driven by the MIDI driver's timer.
#ifndef SKY_GMMUSIC_H
#define SKY_GMMUSIC_H

#include "sky/midimusic.h"

namespace Sky {

class GmMusic : public MidiMusic {
public:
	// Takes the driver over and opens it; a driver that fails to open is fatal.
	GmMusic(MidiDriver *midiDrv, Disk *disk);
	// Silences every MIDI channel, closes and deletes the driver.
	~GmMusic() override;

	// The velocity map of the General MIDI channels (128 entries).
	static const byte kVelocityTable[128];

private:
	void initDevice() override;
};

} // End of namespace Sky

#endif
