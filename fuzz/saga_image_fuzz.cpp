// Fuzz target: a Saga background picture decoded in either byte order, flipped or not.
// Links with: pellmar_saga
#include "fuzz_support.h"
#include "saga/image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const bool bigEndian = data[0] & 1, flip = data[0] & 2;
	FuzzSupport::guarded([&] {
		byte *out = nullptr;
		size_t length;
		int w, h;
		if (Saga::decodeImage(data + 1, size - 1, bigEndian, flip, out, length, w, h) == 0)
			free(out);
		Saga::imagePaletteOf(data + 1, size - 1);
	});
	return 0;
}
