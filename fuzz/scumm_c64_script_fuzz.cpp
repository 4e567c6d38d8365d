// Fuzz target: the C64 Maniac Mansion script interpreter running the input as a script, a
// few frames.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_v2_fuzz_engine.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	ScummFuzz::fuzzDetector();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine_v2> vm(
		    ScummFuzz::makeV2ScriptEngine("maniac", Common::kPlatformC64, 1));
		ScummFuzz::runV2Script(vm.get(), std::string((const char *)data, size), 6);
	});
	return 0;
}
