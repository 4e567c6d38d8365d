// Fuzz target: subtitle rendering into a random charset image file, by the PC renderer or
// the Amiga's planar one, with any size and text.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

#include <cstdlib>
#include <cstring>
#include <string>

// data[0]: bit 0 the Amiga, bit 1 image 2 (else 1), bits 2-7 the colour; data[1]: the
// width in 4-pixel steps; data[2]: the height; data[3]: the text's length; the text, then
// the image file follow.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4 || size < 4u + data[3])
		return 0;
	SimonFuzz::detector();
	static bool written = false;
	if (!written) {
		SimonData::writeFiles(FuzzSupport::scratchDir(), SimonData::miniGame(SimonData::kSimon1DosFloppy));
		written = true;
	}
	const bool amiga = data[0] & 1;
	SimonFuzz::Engine vm = SimonFuzz::engine(amiga ? SimonFuzz::kRowAmiga : SimonFuzz::kRowFloppy, 0);
	const std::string text((const char *)data + 4, data[3]);
	const size_t fileSize = size - 4 - data[3];
	byte *file = (byte *)malloc(fileSize ? fileSize : 1);
	memcpy(file, data + 4 + data[3], fileSize);
	Simon::VgaZoneEntry &zone = vm->_vgaBufferPointers[2];
	zone.imageFile = file;
	zone.imageSize = (uint32)fileSize;
	const uint sprite = data[0] & 2 ? 2 : 1;
	const uint colour = (data[0] >> 2) * 4;
	FuzzSupport::guarded([&] {
		if (amiga)
			vm->renderStringPlanar(sprite, colour, data[1] * 4u, data[2], text.c_str());
		else
			vm->render_string(sprite, colour, data[1] * 4u, data[2], text.c_str());
	});
	zone.imageFile = nullptr;
	zone.imageSize = 0;
	free(file);
	return 0;
}
