// Fuzz target: the sound starter on a sound resource made of the input, as each game and
// platform whose starter reads it differently.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm/sound.h"
#include "scumm_sound_fuzz_engine.h"
#include "sound/mixer.h"

#include <cstring>

namespace {

Scumm::ScummEngine *soundEngine() {
	static Scumm::ScummEngine *vm = ScummFuzz::makeSoundEngine(40, "sound");
	return vm;
}

struct Variant {
	uint8 gameId;
	int32 platform;
	uint8 version;
};

const Variant kVariants[8] = {
	{Scumm::GID_MONKEY2, Common::kPlatformPC, 5},
	{Scumm::GID_MONKEY_SEGA, Common::kPlatformPC, 5},
	{Scumm::GID_INDY3, Common::kPlatformMacintosh, 3},
	{Scumm::GID_LOOM, Common::kPlatformFMTowns, 3},
	{Scumm::GID_MONKEY_VGA, Common::kPlatformAmiga, 4},
	{Scumm::GID_MONKEY_EGA, Common::kPlatformPC, 4},
	{Scumm::GID_ZAK_TOWNS, Common::kPlatformFMTowns, 3},
	{Scumm::GID_MONKEY2, Common::kPlatformFMTowns, 5},
};

} // End of anonymous namespace

// data[0]: bits 0-2 the game, bit 3 sound 39 instead of 2, bits 4-7 the HE offset (x 16).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 18)
		return 0;
	Scumm::ScummEngine *vm = soundEngine();
	const Variant &v = kVariants[data[0] & 7];
	vm->_gameId = v.gameId;
	vm->_gamePlatform = v.platform;
	vm->_version = v.version;
	const int id = (data[0] & 8) ? 39 : 2;
	vm->res.nukeResource(Scumm::rtSound, id);
	byte *p = vm->res.createResource(Scumm::rtSound, id, (uint32)(size - 1));
	memcpy(p, data + 1, size - 1);
	FuzzSupport::guarded([&] { vm->_soundFrontEnd->playSound(id, (data[0] >> 4) * 16, data[0] & 7); });
	vm->_soundFrontEnd->stopAllSounds();
	vm->_soundFrontEnd->_cdSoundId = 0;
	vm->res.nukeResource(Scumm::rtSound, id);
	return 0;
}
