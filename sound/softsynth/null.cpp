// The silent MIDI driver: accepts everything, sends nothing; its timer still runs the music.
#include "sound/mpu401.h"

namespace {

class MidiDriver_NULL : public MidiDriver_MPU401 {
public:
	int open() override { return kMidiErrorNone; }
	void send(uint32) override {}
};

} // End of anonymous namespace

MidiDriver *createNullMidiDriver() {
	return new MidiDriver_NULL();
}
