// Fuzz target: a scene's object map in the byte order of bit 0, hit-tested over a grid.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/objectmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::guarded([&] {
		Saga::ObjectMap map(nullptr);
		map.load(data + 1, size - 1, data[0] & 1);
		for (int y = -8; y < 240; y += 16)
			for (int x = -8; x < 340; x += 16)
				map.zoneAt(Common::Point(x, y));
	});
	return 0;
}
