// Fuzz target: the Broken Sword 2 index files and a cluster with its index: the input is
// cut into "resource.inf", "resource.tab", "cd.inf" and "players.clu" by the lengths in its
// first six bytes, then every resource that exists is opened and closed.
// Links with: pellmar_sword2
#include "common/endian.h"
#include "sword2/memory.h"
#include "sword2/resman.h"
#include "sword2_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	if (size < 6)
		return 0;
	size_t lengths[3];
	size_t at = 6;
	for (int i = 0; i < 3; i++) {
		lengths[i] = READ_LE_UINT16(data + 2 * i);
		if (lengths[i] > size - at)
			lengths[i] = size - at;
		at += lengths[i];
	}
	const char *names[] = {"resource.inf", "resource.tab", "cd.inf"};
	at = 6;
	for (int i = 0; i < 3; i++) {
		FuzzSupport::writeScratchFile(names[i], data + at, lengths[i]);
		at += lengths[i];
	}
	FuzzSupport::writeScratchFile("players.clu", data + at, size - at);

	Sword2::Sword2Engine *vm = holder.make();
	FuzzSupport::guarded([&] {
		vm->_memory = new Sword2::MemoryManager(vm);
		vm->_resman = new Sword2::ResourceManager(vm);
		for (uint32 res = 0, opened = 0; res < vm->_resman->totalResFiles() && opened < 64; res++) {
			if (!vm->_resman->resourceExists(res))
				continue;
			opened++;
			vm->_resman->fetchLen(res);
			vm->_resman->openResource(res);
			vm->_resman->closeResource(res);
		}
	});
	delete vm->_resman;
	vm->_resman = nullptr;
	delete vm->_memory;
	vm->_memory = nullptr;
	return 0;
}
