// Fuzz target: the Beneath a Steel Sky dinner table "sky.dnr", loading every file it names
// from a data file "sky.dsk" made of the same bytes.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/disk.h"
#include "sky/sky.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("sky.dnr", data, size);
	FuzzSupport::writeScratchFile("sky.dsk", data, size);
	FuzzSupport::guarded([&] {
		Sky::Disk disk("");
		for (uint32 i = 0; i < disk.entryCount() && i < 64; i++)
			free(disk.loadFile(disk.entryFileNr(i)));
		Sky::SkyEngine::freeAllItems();
	});
	return 0;
}
