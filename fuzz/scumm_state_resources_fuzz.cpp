// Fuzz target: the resources of a saved state read from the input, in the typed list of
// format 26 on or the per-index scheme before it; damage must fail the load, never read past
// the input or make a resource outside its type.
// Links with: pellmar_scumm
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/serializer.h"
#include "scumm_fuzz_engine.h"
#include "support/memory_saves.h"

#include <string>

namespace {

Scumm::ScummEngine *engine() {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeEngine("monkey2");
		vm->_numInventory = 8;
		vm->_newNameCount = 4;
		vm->_inventory = new uint16[8]();
		vm->_newNames = new uint16[4]();
		vm->allocResTypeData(Scumm::rtInventory, 0, 8, "inventory", Scumm::kDynamicResTypeMode);
		vm->allocResTypeData(Scumm::rtObjectName, 0, 4, "new name", Scumm::kDynamicResTypeMode);
		vm->allocResTypeData(Scumm::rtVerb, 0, 6, "verb", Scumm::kDynamicResTypeMode);
		vm->allocResTypeData(Scumm::rtString, 0, 6, "array", Scumm::kDynamicResTypeMode);
		vm->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", Scumm::kDynamicResTypeMode);
	}
	return vm;
}

} // End of anonymous namespace

// data[0]: the format version (8 to 62); the rest is the resources' part of the state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 16)
		return 0;
	Scumm::ScummEngine *vm = engine();
	FuzzSupport::guarded([&] {
		TestSupport::MemorySaves::In in(std::string((const char *)data + 1, size - 1));
		Scumm::Serializer s(&in, nullptr, 8 + data[0] % 55);
		vm->saveOrLoadResources(&s);
	});
	for (int type = Scumm::rtFirst; type <= Scumm::rtLast; type++)
		for (int idx = 0; idx < vm->res.num[type]; idx++)
			if (vm->res.address[type] && vm->res.address[type][idx])
				vm->res.nukeResource(type, idx);
	return 0;
}
