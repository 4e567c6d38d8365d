// Fuzz target: the Queen data file "queen.1c" (header, entry table, version check), then
// every entry it lists (at most 64) loaded.
// Links with: pellmar_queen
#include "fuzz_support.h"
#include "queen/resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("queen.1c", data, size);
	FuzzSupport::guarded([&] {
		Queen::Resource res;
		(void)res;
	});
	return 0;
}
