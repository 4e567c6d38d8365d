// Fuzz target: the script readers: the module table, a module's code resource and a voice
// table, chosen by the first byte's low bits, in the byte order of bit 4.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool bigEndian = data[0] & 0x10;
	FuzzSupport::guarded([&] {
		switch (data[0] % 3) {
		case 0: {
			int count;
			delete[] Saga::Script::readModuleLUT(data + 1, size - 1, bigEndian, count);
			break;
		}
		case 1: {
			Saga::ModuleData module;
			Saga::Script::readModuleBase(module, data + 1, size - 1, bigEndian);
			break;
		}
		default: {
			Saga::VoiceLUT voices;
			Saga::Script::readVoiceLUT(voices, data + 1, size - 1, bigEndian);
			voices.freeMem();
			break;
		}
		}
	});
	return 0;
}
