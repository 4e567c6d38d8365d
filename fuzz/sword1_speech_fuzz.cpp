// Fuzz target: Broken Sword 1 speech clusters: the index read when a screen starts, every line it
// names started, and the raw and the demo's packed lines unpacked with their loudness. The first
// byte picks the form (odd: the demo's "cows.mad"), the rest is the cluster.
// Links with: pellmar_sword1
#include "fuzz_support.h"
#include "sound/mixer.h"
#include "sword1/resman.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

#include <cstdio>
#include <cstring>

#include "../bench/bench_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 65536)
		return 0;
	Bench::benchSystem();
	const bool demo = data[0] & 1;
	std::remove((FuzzSupport::scratchDir() + "/speech1.clu").c_str());
	std::remove((FuzzSupport::scratchDir() + "/cows.mad").c_str());
	FuzzSupport::writeScratchFile(demo ? "cows.mad" : "speech1.clu", data + 1, size - 1);
	FuzzSupport::guarded([&] {
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		Sword1::SwordEngine::_systemVars.currentCd = 1;
		Audio::Mixer mixer;
		Sword1::Sound sound("", &mixer, nullptr);
		sound.enterScreen(1);
		for (uint16 section = 0; section < 4; section++)
			for (uint16 line = 0; line < 4; line++) {
				sound.startSpeech(section, line);
				for (int i = 0; i < 4; i++)
					sound.isVoiceLoud();
				sound.haltSpeech();
			}
	});
	return 0;
}
