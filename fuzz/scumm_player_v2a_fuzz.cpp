// Fuzz target: random data under the CRC of each known Amiga version 2 sound, so that every
// sound class reads data it does not expect, rendered for a bounded time.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm/player_v2a.h"
#include "scumm/resource.h"
#include "scumm_old_fuzz_engine.h"
#include "sound/mixer.h"
#include "support/scumm/chip_sounds.h"

#include <cstring>
#include <memory>
#include <vector>

// data[0]: which known sound; data[1..2]: the resource size (at least the data's); the rest is
// written from offset 0, and the builder then sets the size, the CRC length and the CRC.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3)
		return 0;
	Scumm::ScummEngine *vm = ScummFuzz::soundEngine("maniac", Common::kPlatformAmiga, 4);
	const std::vector<uint32_t> &crcs = ScummTestData::v2aKnownCrcs();
	const uint32_t crc = crcs[data[0] % crcs.size()];
	size_t resSize = (size_t)((data[1] << 8) | data[2]);
	if (resSize < size - 3 + 14)
		resSize = size - 3 + 14;
	const std::string body = ScummTestData::v2aSound(crc, resSize, {{0, std::string((const char *)data + 3, size - 3)}});
	ScummFuzz::putSound(vm, 1, (const uint8_t *)body.data(), body.size());
	std::unique_ptr<Scumm::Player_V2A> player(new Scumm::Player_V2A(vm));
	player->startSound(1);
	std::vector<int16> buf(1024);
	// A second and a half at the engine's rate, the sound started again half way.
	for (int i = 0; i < 64; i++) {
		Audio::Mixer::mixCallback(vm->_mixer, (byte *)buf.data(), (int)buf.size() * 2);
		if (i == 32)
			player->startSound(1);
	}
	return 0;
}
