// What the General MIDI and MT-32 music share: the MIDI driver with its timer, and the
// layout of the MIDI music files.
#ifndef SKY_MIDIMUSIC_H
#define SKY_MIDIMUSIC_H

#include "sky/musicbase.h"

class MidiDriver;

namespace Sky {

class MidiMusic : public MusicBase {
public:
	// Stops the timer, closes and deletes the driver.
	~MidiMusic() override;

protected:
	// Takes the driver over and opens it; a driver that fails to open is fatal. The channels
	// get programMap and velocityMap (either may be null).
	MidiMusic(MidiDriver *midiDrv, Disk *disk, const byte *programMap, const byte *velocityMap);

	void locateMusicData() override;
	void createChannels(uint32 listPos) override;
	// No poll runs after this; a subclass calls it before its last messages to the device.
	void stopTimer();

	uint32 _sysExData;
	MidiDriver *_midiDrv;

private:
	static void passTimerFunc(void *param);
	void timerCall();

	uint32 _timerTotal;
	const byte *_programMap;
	const byte *_velocityMap;
};

} // End of namespace Sky

#endif
