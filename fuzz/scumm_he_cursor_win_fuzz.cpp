// Fuzz target: a Windows executable made of the input, a numbered cursor taken from it
// through the HE cursor cache.
// Links with: pellmar_scumm
#include "scumm/resource_v7he.h"
#include "scumm_fuzz_engine.h"

namespace {

Scumm::ScummEngine_v70he *cursorEngine() {
	static Scumm::ScummEngine *vm = ScummFuzz::makeEngine("puttzoo");
	return static_cast<Scumm::ScummEngine_v70he *>(vm);
}

} // End of anonymous namespace

// data[0]: the cursor number; the rest is the executable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 20)
		return 0;
	Scumm::ScummEngine_v70he *vm = cursorEngine();
	FuzzSupport::writeScratchFile("puttzoo.he3", data + 1, size - 1);
	Scumm::Win32ResExtractor extractor(vm);
	FuzzSupport::guarded([&] {
		extractor.setCursor(data[0]);
		extractor.setCursor(data[0]);
	});
	return 0;
}
