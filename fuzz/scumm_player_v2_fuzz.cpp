// Fuzz target: random sound data started on the PC-speaker and PCjr players (channel scripts
// and version 1 chunk streams) and rendered for a bounded time.
// Links with: pellmar_scumm
#include "scumm/player_v2.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"

#include <cstring>
#include <memory>

namespace {

Scumm::ScummEngine *engine() {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeOldEngine("maniac", Common::kPlatformPC);
		Scumm::g_currentScummEngine = vm;
		vm->allocResTypeData(Scumm::rtSound, 0, 4, "sound", 0);
	}
	return vm;
}

} // End of anonymous namespace

// data[0]: bit 0 PCjr, bit 1 the version 1 player, bit 2 the old bundle's header; the rest is
// sound 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2)
		return 0;
	Scumm::ScummEngine *vm = engine();
	const bool pcjr = data[0] & 1;
	vm->_gameFeatures = (data[0] & 4) ? Scumm::GF_OLD_BUNDLE : 0;
	vm->res.nukeResource(Scumm::rtSound, 1);
	byte *p = vm->res.createResource(Scumm::rtSound, 1, (uint32)(size - 1));
	memcpy(p, data + 1, size - 1);
	std::unique_ptr<Scumm::Player_V2> player(
	    (data[0] & 2) ? new Scumm::Player_V1(vm, pcjr) : new Scumm::Player_V2(vm, pcjr));
	player->startSound(1);
	int16 buf[1024];
	// Two seconds at the engine's rate, the data gone from the manager half way.
	for (int i = 0; i < 88; i++) {
		player->readBuffer(buf, 1024);
		if (i == 44)
			vm->res.nukeResource(Scumm::rtSound, 1);
	}
	return 0;
}
