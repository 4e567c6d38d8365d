// Fuzz target: a CPS picture decoded onto a page with its palette.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/kyra.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::vector<uint8_t> page(320 * 200 + 1024), palette(768);
	FuzzSupport::guarded([&] { Kyra::KyraEngine::decodeCPS(data, (uint32)size, page.data(), palette.data()); });
	return 0;
}
