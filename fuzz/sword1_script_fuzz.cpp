// Fuzz target: Broken Sword 1 scripts: the input is a module's code words, run for an object
// of a built game's room, each of its first scripts once.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "sword1_fuzz.h"
#include "common/system.h"
#include "support/sword1/sword1_data.h"
#include "sound/mixer.h"
#include "sword1/logic.h"
#include "sword1/memman.h"
#include "sword1/menu.h"
#include "sword1/message.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/screen.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"

#include "../bench/bench_system.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	sword1FuzzGame();
	if (size < 8 || size > 4096)
		return 0;
	Sword1::MemMan mem;
	Sword1::ResourceHandle module;
	mem.clearHandle(&module);
	mem.alloc(&module, (uint32)size + 20, Sword1::kMemLocked);
	memset(module.data, 0, 20);
	memcpy(module.data, "Script", 6);
	module.data[6] = 13;
	const uint32 bytes = (uint32)size;
	memcpy(module.data + 16, &bytes, 4);
	memcpy(module.data + 20, data, size);

	OSystem *system = &Bench::benchSystem();
	// A loop that never stops would run the game's four million operators, some seconds
	// each time, and teach the fuzzer nothing after its first rounds.
	Sword1::Logic::_operatorLimit = 10000;
	FuzzSupport::guarded([&] {
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		Sword1::ResMan resMan("swordres.rif");
		Sword1::ObjectMan objMan(&resMan);
		Sword1::Mouse mouse(system, &resMan, &objMan);
		Sword1::Screen screen(system, &resMan, &objMan);
		Audio::Mixer mixer;
		Sword1::Music music(&mixer);
		Sword1::Sound sound("", &mixer, &resMan);
		Sword1::Menu menu(&screen, &mouse);
		Sword1::Logic logic(&objMan, &resMan, &screen, &mouse, &sound, &music, &menu, system, nullptr);
		logic.initialize();
		objMan.initialize();
		objMan.megaEntering(1);
		// The first script that stops the program ends the input (one guard: they do not nest).
		for (int script = 0; script < 3; script++)
			logic.interpretScript(objMan.fetchObject(0x10001), 0x10001, module.data, 0x10000 | script, script);
	});
	mem.release(&module);
	return 0;
}
