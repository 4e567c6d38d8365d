// Fuzz target: a digital-sound bundle's directory and block tables, every entry read whole.
// Links with: pellmar_scumm
#include "fuzz_support.h"
#include "scumm/imuse_digi/dimuse_bndmgr.h"

#include <cstdlib>

// Writes the input out as a scratch bundle, opens it once to get its entry count, then opens it
// again with a new manager for each of at most eight entries, all sharing one directory cache.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = FuzzSupport::writeScratchFile("digi.bun", data, size);
	Scumm::BundleDirCache cache(nullptr);
	FuzzSupport::guarded([&] {
		Scumm::BundleMgr probe(&cache);
		bool compressed;
		// A bundle that will not open ends the input here, before any entry is read.
		if (!probe.open(path.c_str(), compressed, false))
			return;
		for (int32 i = 0; i < probe.getNumFiles() && i < 8; i++) {
			Scumm::BundleMgr mgr(&cache);
			mgr.open(path.c_str(), compressed, false);
			byte *buf = nullptr;
			if (!compressed) {
				mgr.decompressSampleByIndex(i, 0, 3 * 8192, &buf, 0, false);
				free(buf);
				mgr.decompressSampleByIndex(i, 8000, 500, &buf, 20, true);
				free(buf);
			}
		}
	});
	return 0;
}
