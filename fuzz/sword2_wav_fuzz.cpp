// Fuzz target: a Broken Sword 2 effect: the input as the WAV data of an effect resource,
// played through playFX, once and looped, and mixed for a while.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "bench/bench_system.h"
#include "support/sword2/game.h"
#include "sword2/sound.h"
#include "sword2_fuzz.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static bool written = false;
	if (!written) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		written = true;
	}
	Sword2::Sword2Engine *vm = holder.kept();
	if (!vm)
		return 0;
	// The effect's data lives in its resource; here in a buffer of its own size.
	byte *wav = (byte *)malloc(size ? size : 1);
	memcpy(wav, data, size);
	Audio::SoundHandle once = -1, looped = -1;
	vm->_sound->playFX(&once, wav, (uint32)size, 255, 0, false, Audio::Mixer::kSoundTypeEffects);
	vm->_sound->playFX(&looped, wav, (uint32)size, 128, -64, true, Audio::Mixer::kSoundTypeEffects);
	byte out[4096];
	for (int i = 0; i < 8; i++)
		Bench::benchSystem().mix(out, sizeof(out));
	vm->_mixer->stopHandle(once);
	vm->_mixer->stopHandle(looped);
	free(wav);
	return 0;
}
