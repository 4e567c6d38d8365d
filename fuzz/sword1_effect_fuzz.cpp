// Fuzz target: Broken Sword 1 effect samples: the input stands in for the sample of effect 311,
// queued, started in its room and mixed to its end.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "sound/mixer.h"
#include "support/sword1/sword1_data.h"
#include "sword1/logic.h"
#include "sword1/message.h"
#include "sword1/resman.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

#include <cstring>

#include "../bench/bench_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 65536)
		return 0;
	Bench::BenchSystem &system = Bench::benchSystem();
	Sword1::messageBoxHook = [](const char *) {};
	Sword1Data::ResourceSet set;
	set.add(0x0B00000A, Sword1Data::Bytes(data, data + size));
	set.write(FuzzSupport::scratchDir());
	FuzzSupport::guarded([&] {
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		Sword1::ResMan resMan("swordres.rif");
		Audio::Mixer mixer;
		Sword1::Sound sound("", &mixer, &resMan);
		Sword1::Logic::_scriptVars[Sword1::SHOWN_SCREEN] = 59;
		sound.queueFx(311);
		byte buffer[4096];
		for (int frame = 0; frame < 6; frame++) {
			sound.processFxQueue();
			system.mix(buffer, sizeof(buffer));
		}
		sound.leaveScreen();
	});
	return 0;
}
