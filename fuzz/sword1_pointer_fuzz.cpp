// Fuzz target: Broken Sword 1 pointer and luggage images (the input is both) built into the
// cursor and animated.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "support/sword1/sword1_data.h"
#include "sword1/logic.h"
#include "sword1/message.h"
#include "sword1/mouse.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sworddefs.h"

#include "../bench/bench_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16)
		return 0;
	Sword1::messageBoxHook = [](const char *) {};
	using namespace Sword1Data;
	const Bytes image(data, data + size);
	ResourceSet set;
	set.add(id(4, 1, 0), image);
	for (uint32_t p = 1; p < 17; p++)
		set.add(id(4, 1, p), pointerResource(1, 2, 2, 0, 0, 9));
	set.add(id(4, 2, 0), image);
	set.write(FuzzSupport::scratchDir());
	// Made before the guard: the platform puts its own quit in place when it is made.
	OSystem *system = &Bench::benchSystem();
	FuzzSupport::guarded([&] {
		Sword1::ResMan resMan("swordres.rif");
		Sword1::ObjectMan objMan(&resMan);
		Sword1::Mouse mouse(system, &resMan, &objMan);
		mouse.initialize();
		Sword1::Logic::_scriptVars[Sword1::MOUSE_MODE] = 1;
		mouse.setPointer(Sword1::Mouse::kNormalPointer);
		mouse.setLuggage(0x04020000);
		for (int i = 0; i < 3; i++)
			mouse.animate();
	});
	return 0;
}
