// Fuzz target: random NES sound data, two sounds started one after the other on the NES player
// and rendered for a bounded time.
// Links with: pellmar_scumm
#include "scumm/player_nes.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"

#include <cstring>
#include <memory>

// data[0]: the length of sound 1; sound 2 is the rest. Sound 2 starts half way through.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	Scumm::ScummEngine *vm = ScummFuzz::soundEngine("maniac", Common::kPlatformNES, 4);
	size_t first = data[0];
	if (first > size - 1)
		first = size - 1;
	ScummFuzz::putSound(vm, 1, data + 1, first);
	ScummFuzz::putSound(vm, 2, data + 1 + first, size - 1 - first);
	std::unique_ptr<Scumm::Player_NES> player(new Scumm::Player_NES(vm));
	player->setMusicVolume(255);
	// A sound that is not there is the engine's fault, not the data's: start only what exists.
	const bool has1 = vm->getResourceAddress(Scumm::rtSound, 1) != nullptr;
	const bool has2 = vm->getResourceAddress(Scumm::rtSound, 2) != nullptr;
	if (has1)
		player->startSound(1);
	int16 buf[1024];
	// A quarter of a second at the engine's rate (about 17 frames of the sounds' data), the
	// second sound joining after 5: each second costs the emulated sound chip's 1.79 million
	// cycles, whatever the input.
	for (int i = 0; i < 6; i++) {
		player->readBuffer(buf, 1024);
		if (i == 2 && has2)
			player->startSound(2);
	}
	return 0;
}
