// Music on a General MIDI device, driven by the MIDI driver's timer.
#include "sky/gmmusic.h"

#include "common/debug.h"
#include "sound/mididrv.h"

namespace Sky {

#define SKY_VELOCITY_ROW(n)                                                                             \
	64 + ((n) + 0) / 2, 64 + ((n) + 1) / 2, 64 + ((n) + 2) / 2, 64 + ((n) + 3) / 2, 64 + ((n) + 4) / 2, \
	    64 + ((n) + 5) / 2, 64 + ((n) + 6) / 2, 64 + ((n) + 7) / 2
const byte GmMusic::kVelocityTable[128] = {
    0, 64 + 1 / 2, 64 + 2 / 2, 64 + 3 / 2, 64 + 4 / 2, 64 + 5 / 2, 64 + 6 / 2, 64 + 7 / 2,
    SKY_VELOCITY_ROW(8), SKY_VELOCITY_ROW(16), SKY_VELOCITY_ROW(24), SKY_VELOCITY_ROW(32),
    SKY_VELOCITY_ROW(40), SKY_VELOCITY_ROW(48), SKY_VELOCITY_ROW(56), SKY_VELOCITY_ROW(64),
    SKY_VELOCITY_ROW(72), SKY_VELOCITY_ROW(80), SKY_VELOCITY_ROW(88), SKY_VELOCITY_ROW(96),
    SKY_VELOCITY_ROW(104), SKY_VELOCITY_ROW(112), SKY_VELOCITY_ROW(120)};
#undef SKY_VELOCITY_ROW

GmMusic::GmMusic(MidiDriver *midiDrv, Disk *disk)
    : MidiMusic(midiDrv, disk, mt32ToGmProgramMap, kVelocityTable) {
}

GmMusic::~GmMusic() {
	stopTimer();
	dropChannels();
	for (uint32 channel = 0; channel < 16; channel++) {
		_midiDrv->send(0xB0 | channel | (120 << 8));
		_midiDrv->send(0xB0 | channel | (123 << 8));
	}
}

void GmMusic::initDevice() {
	// The General MIDI reset; the driver adds the F0 and F7 framing bytes itself.
	static const byte kGmReset[] = {0x7E, 0x7F, 0x09, 0x01};
	_midiDrv->sendSysEx(kGmReset, sizeof(kGmReset));
}

} // End of namespace Sky
