// Fuzz target: the table file KYRA.DAT loaded for the floppy, CD and demo editions.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/kyra.h"
#include "kyra/staticres.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("KYRA.DAT", data, size);
	for (uint32 features : {0x11u, 0x22u, 0x18u, 0x10001u}) {
		Kyra::StaticResources tables;
		FuzzSupport::guarded([&] { tables.loadTables("KYRA.DAT", 0, features, 0); });
	}
	return 0;
}
