// Fuzz target: a SMUSH codec-1 frame object of the input decoded at a position and size
// the first bytes choose, inside a screen-sized buffer.
// Links with: pellmar_scumm
#include "scumm/smush/codec1.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4 || size > 1 << 16)
		return 0;
	const int width = 1 + data[0] % 64, height = 1 + data[1] % 64, left = data[2] % 32, top = data[3] % 32;
	std::vector<byte> screen(96 * 96, 0);
	Scumm::smushDecodeCodec1(screen.data(), data + 4, left, top, width, height, 96, (uint32)(size - 4));
	return 0;
}
