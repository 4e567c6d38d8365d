// Fuzz target: a random instrument bank and a random sound (song or effect) on the Amiga
// version 3 player, rendered for a bounded time.
// Links with: pellmar_scumm
#include "scumm/player_v3a.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"
#include "sound/mixer.h"

#include <cstring>
#include <memory>
#include <vector>

// data[0]: bit 0 Indiana Jones (else Loom); data[1..2]: the instrument bank's length; the bank;
// the rest is sound 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3)
		return 0;
	Scumm::ScummEngine *vm = ScummFuzz::soundEngine("maniac", Common::kPlatformAmiga, 100);
	const bool indy = data[0] & 1;
	vm->_gameId = indy ? Scumm::GID_INDY3 : Scumm::GID_LOOM;
	size_t bank = (size_t)((data[1] << 8) | data[2]);
	if (bank > size - 3)
		bank = size - 3;
	ScummFuzz::putSound(vm, 79, nullptr, 0);
	ScummFuzz::putSound(vm, 83, nullptr, 0);
	ScummFuzz::putSound(vm, indy ? 83 : 79, data + 3, bank);
	ScummFuzz::putSound(vm, 1, data + 3 + bank, size - 3 - bank);
	if (!vm->getResourceAddress(Scumm::rtSound, 1))
		return 0;
	std::unique_ptr<Scumm::Player_V3A> player(new Scumm::Player_V3A(vm));
	player->startSound(1);
	std::vector<int16> buf(1024);
	for (int i = 0; i < 64; i++) {
		Audio::Mixer::mixCallback(vm->_mixer, (byte *)buf.data(), (int)buf.size() * 2);
		if (i == 32)
			player->startSound(1);
	}
	return 0;
}
