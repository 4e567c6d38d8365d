// Fuzz target: random NES sound data, two sounds started one after the other on the NES player
// and rendered for a bounded time.
// Links with: pellmar_scumm
#include "scumm/player_nes.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"

#include <cstring>
#include <memory>

namespace {

Scumm::ScummEngine *engine() {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeOldEngine("maniac", Common::kPlatformNES);
		Scumm::g_currentScummEngine = vm;
		vm->allocResTypeData(Scumm::rtSound, 0, 4, "sound", 0);
	}
	return vm;
}

void put(Scumm::ScummEngine *vm, int nr, const uint8_t *data, size_t size) {
	vm->res.nukeResource(Scumm::rtSound, nr);
	byte *p = vm->res.createResource(Scumm::rtSound, nr, (uint32)size);
	if (size)
		memcpy(p, data, size);
}

} // End of anonymous namespace

// data[0]: the length of sound 1; sound 2 is the rest. Sound 2 starts half way through.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	Scumm::ScummEngine *vm = engine();
	size_t first = data[0];
	if (first > size - 1)
		first = size - 1;
	put(vm, 1, data + 1, first);
	put(vm, 2, data + 1 + first, size - 1 - first);
	std::unique_ptr<Scumm::Player_NES> player(new Scumm::Player_NES(vm));
	player->setMusicVolume(255);
	player->startSound(1);
	int16 buf[1024];
	// A second at the engine's rate.
	for (int i = 0; i < 22; i++) {
		player->readBuffer(buf, 1024);
		if (i == 8)
			player->startSound(2);
	}
	return 0;
}
