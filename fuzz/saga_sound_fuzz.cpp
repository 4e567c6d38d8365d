// Fuzz target: a sound resource of any type decoded by a description built from the
// input, first for its header only, then whole.
// Links with: pellmar_saga
#include "saga/game.h"
#include "saga/sndres.h"

#include <cstdlib>

// Input: type (0..4), flags (bit 0 16-bit, bit 1 stereo, bit 2 signed, bit 3 big-endian),
// the rate's high and low byte, then the sample.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	Saga::GameSoundInfo info;
	info.resourceType = data[0] % 5;
	info.sampleBits = (data[1] & 1) ? 16 : 8;
	info.stereo = (data[1] & 2) != 0;
	info.isSigned = (data[1] & 4) != 0;
	info.isBigEndian = (data[1] & 8) != 0;
	info.frequency = (data[2] << 8) | data[3];
	for (int onlyHeader = 1; onlyHeader >= 0; onlyHeader--) {
		Saga::SoundBuffer buffer;
		if (Saga::SndRes::decode(data + 4, size - 4, info, onlyHeader != 0, buffer) && buffer.buffer) {
			// Every byte the size promises is there.
			volatile byte sum = 0;
			for (uint32 i = 0; i < buffer.size; i++)
				sum += buffer.buffer[i];
			(void)sum;
		}
		free(buffer.buffer);
	}
	return 0;
}
