// Fuzz target: packed data unpacked into a block of the size it announces.
// Links with: pellmar_gob
#include "gob/dataio.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const int32 unpacked = Gob::unpackedSize(data, (uint32)size);
	if (unpacked < 0)
		return 0;
	byte *out = (byte *)malloc(unpacked ? unpacked : 1);
	Gob::unpackData(data, (uint32)size, out, (uint32)unpacked);
	free(out);
	return 0;
}
