// One music channel played as MIDI messages on a General MIDI or MT-32 device.
#ifndef SKY_GMCHANNEL_H
#define SKY_GMCHANNEL_H

#include "sky/channelbase.h"

class MidiDriver;

namespace Sky {

class GmChannel : public ChannelBase {
public:
	// programMap (MT-32 to General MIDI programs) and velocityMap may be null.
	GmChannel(const MusicData &data, uint16 startOfData, MidiDriver *driver, const byte *programMap,
	          const byte *velocityMap);
	void noteOff() override;
	void applyVolume(uint16 volume) override;

private:
	void runEvent(byte event, uint8 &tempo) override;
	void send(uint32 message);
	void sendVolume();

	const byte *_programMap;
	const byte *_velocityMap;
	MidiDriver *_midiDrv;
	uint16 _musicVolume;
	uint8 _midiChannel;
	uint8 _lastNote;
	uint8 _channelVolume; // 255 until the byte code sets it
};

} // End of namespace Sky

#endif
