// Fuzz target: the Beneath a Steel Sky compact file "sky.cpt" and its reset data.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/compact.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("sky.cpt", data, size);
	FuzzSupport::guarded([&] {
		Sky::SkyCompact compact(288);
		uint32 resetSize = 0;
		free(compact.buildResetImage(372, &resetSize));
	});
	return 0;
}
