// Fuzz target: Broken Sword 1 routes: a walk grid and a mega walk resource, and routes over them
// to targets picked from the input. Input: the grid's length (16 bits), the grid, the mega resource.
// Links with: pellmar_sword1 pellmar_testdata_sword1
#include "fuzz_support.h"
#include "support/sword1/sword1_data.h"
#include "sword1/message.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/router.h"
#include "sword1/sworddefs.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	using namespace Sword1Data;
	if (size < 2 || size > 16384)
		return 0;
	Sword1::messageBoxHook = [](const char *) {};
	const size_t gridSize = std::min(size - 2, (size_t)(data[0] | data[1] << 8));
	const Bytes grid(data + 2, data + 2 + gridSize), mega(data + 2 + gridSize, data + size);
	ResourceSet set;
	set.add(id(5, 1, 0), grid);
	set.add(id(4, 4, 0), mega);
	ObjectRecord floor, walker;
	floor.w[kResource] = (int32_t)id(5, 1, 0);
	walker.mega = true;
	walker.w[kPlace] = 0x10000;
	walker.w[kMegaResource] = (int32_t)id(4, 4, 0);
	walker.w[kScaleB] = 65536;
	set.add(id(2, 3, 0), objectList({floor, walker}));
	set.write(FuzzSupport::scratchDir());

	// Targets and directions from the input's bytes, the same for the same input.
	FuzzSupport::InputRandom random(data, size);
	auto next = [&random] { return random.next(); };
	FuzzSupport::guarded([&] {
		Sword1::ResMan resMan("swordres.rif");
		Sword1::ObjectMan objMan(&resMan);
		objMan.megaEntering(1);
		Sword1::Router router(&objMan, &resMan);
		Sword1::Object *o = objMan.fetchObject(0x10001);
		for (int k = 0; k < 4; k++) {
			o->set(Sword1::kObjXcoord, 100 + (int32)(next() % 900));
			o->set(Sword1::kObjYcoord, 100 + (int32)(next() % 500));
			o->set(Sword1::kObjDir, (int32)(next() % 8));
			router.FindRoute(0x10001, o, 100 + (int32)(next() % 900), 100 + (int32)(next() % 500), (int32)(next() % 10));
		}
	});
	return 0;
}
