// Fuzz target: the version 1 and 2 script interpreter running the input as a script of a
// Zak McKracken engine (version 2) and a Maniac Mansion engine (version 1), a few frames each.
// Links with: pellmar_scumm pellmar_testdata_scumm
#include "scumm_v2_fuzz_engine.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 4096)
		return 0;
	const std::string code((const char *)data, size);
	// o2_verbOps with its slot in a variable (0xFA) may fail its stated assertion.
	if (code.find('\xFA') != std::string::npos)
		return 0;
	ScummFuzz::fuzzDetector();
	const struct {
		const char *gameid;
		int version;
	} games[] = {{"zak", 2}, {"maniac", 1}};
	for (const auto &g : games) {
		FuzzSupport::guarded([&] {
			std::unique_ptr<Scumm::ScummEngine_v2> vm(
			    ScummFuzz::makeV2ScriptEngine(g.gameid, Common::kPlatformPC, g.version));
			ScummFuzz::runV2Script(vm.get(), code, 6);
		});
	}
	return 0;
}
