// Fuzz target: the unpacker of the Simon Amiga editions' packed files.
// Links with: pellmar_simon
#include "simon/simon.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const uint32 unpacked = Simon::pkdUnpackedSize(data, (uint32)size);
	// The engine refuses a size past its VGA memory before unpacking.
	if (unpacked > (1u << 20))
		return 0;
	std::vector<byte> out(unpacked ? unpacked : 1);
	Simon::unpackPkdFile(data, out.data(), (uint32)size);
	return 0;
}
