// Fuzz target: an ITE palette-cycling resource in the byte order of bit 0.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/palanim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	FuzzSupport::guarded([&] {
		Saga::PalAnim palanim(nullptr);
		palanim.loadEntries(data + 1, size - 1, data[0] & 1);
	});
	return 0;
}
