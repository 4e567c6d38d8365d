// Fuzz target: a Macintosh program's resource fork (bare or MacBinary) made of the input, a
// colour cursor read from it through the HE cursor cache on a back end with a cursor palette.
// Links with: pellmar_scumm
#include "scumm/resource_v7he.h"
#include "scumm_fuzz_engine.h"

namespace {

class PaletteSystem : public ScummFuzz::SilentSystem {
public:
	bool hasFeature(Feature f) override { return f == kFeatureCursorPalette; }
};

Scumm::ScummEngine_v70he *cursorEngine() {
	static Scumm::ScummEngine_v70he *vm = [] {
		GameDetector &detector = ScummFuzz::fuzzDetector();
		detector._targetName = "puttzoo";
		Scumm::ScummGameEntry game = *Scumm::findGameEntry("puttzoo");
		game.platform = Common::kPlatformMacintosh;
		const byte md5[16] = {0};
		static PaletteSystem system;
		return new Scumm::ScummEngine_v72he(&detector, &system, game, md5, 0);
	}();
	return vm;
}

} // End of anonymous namespace

// data[0]: the cursor number; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 18)
		return 0;
	Scumm::ScummEngine_v70he *vm = cursorEngine();
	FuzzSupport::writeScratchFile("puttzoo.he3", data + 1, size - 1);
	Scumm::MacResExtractor extractor(vm);
	FuzzSupport::guarded([&] {
		extractor.setCursor(data[0]);
		extractor.setCursor(data[0]);
	});
	return 0;
}
