// Fuzz target: the packed sprite decoders drawing onto a surface at an offset, with a
// size and position taken from the first bytes.
// Links with: pellmar_gob
#include "gob/video.h"
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	FuzzSupport::resetGob();
	Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
	Gob::SurfaceDesc *dest = Gob::vid_initSurfDesc(0x13, 64, 48, 0);
	const int16 width = (int16)(data[0] + 1), height = (int16)(data[1] + 1);
	const int16 x = (int16)((int8)data[2]), y = (int16)((int8)data[3]);
	Gob::vid_drawPackedSprite(data + 4, (uint32)(size - 4), width, height, x, y, data[0] & 1, dest);
	Gob::vid_pFakeDriver->drawPackedSprite(data + 4, (uint32)(size - 4), width, height, x, y, data[1] & 1, dest);
	Gob::vid_freeSurfDesc(dest);
	Gob::gob_resetState();
	return 0;
}
