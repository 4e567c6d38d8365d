// Fuzz target: a room's POLD block made of the input (its size field included) loaded into
// the polygon slots of an HE engine, then hit-tested and erased.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm/wiz_he.h"
#include "scumm_fuzz_engine.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine_v70he *vm = nullptr;
	if (!vm) {
		vm = static_cast<Scumm::ScummEngine_v70he *>(ScummFuzz::makeEngine("freddi"));
		vm->allocResTypeData(Scumm::rtRoom, 0, 3, "rooms", 0);
	}
	if (size < 4 || size > 1 << 16)
		return 0;
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		byte *room = vm->res.createResource(Scumm::rtRoom, 1, (uint32)size + 4);
		memcpy(room, "POLD", 4);
		memcpy(room + 4, data, size);
		vm->_wiz->polygonLoad(room + 8);
		for (int y = 0; y < 64; y += 7)
			for (int x = 0; x < 64; x += 5)
				vm->_wiz->polygonHit(0, x, y);
	});
	vm->_wiz->polygonErase(INT32_MIN, INT32_MAX);
	return 0;
}
