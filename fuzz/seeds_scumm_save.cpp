// Seeds of the SCUMM save-file fuzz target, from the test data builder's save files.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/saves.h"

namespace {

using namespace ScummTestData;

// The reader byte, then the file or the patch (see scumm_save_fuzz.cpp).
FuzzSeeds::Seeds saveSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	seeds.push_back({"header", u8(0) + saveHeader(40, "h")});
	seeds.push_back({"thumbnail", u8(1) + saveHeader(52, "t") + thumbnailBlock(8, 6, 0xF81F)});
	seeds.push_back({"info", u8(2) + saveHeader(57, "i") + thumbnailBlock(2, 2) + infoBlock(5, 6, 7, 8)});
	// Patches of the builder's saves: whole, cut in the state, a byte changed in the state.
	for (int version : {8, 20, 25, 26, 45, 53, 56, 62}) {
		const std::string v = u8(version - 7);
		seeds.push_back({"whole" + std::to_string(version), u8(3) + v + le16(0xFFFF) + u8(0)});
		seeds.push_back({"cut" + std::to_string(version), u8(3) + v + le16(5000)});
		seeds.push_back({"byte" + std::to_string(version), u8(3) + v + le16(5200) + u8(0xFF)});
	}
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_save, saveSeeds);
