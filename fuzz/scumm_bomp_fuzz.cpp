// Fuzz target: BOMP pictures of the input drawn clipped, mirrored, scaled, masked and
// shadowed onto a surface, and decoded whole into a buffer of exactly their size.
// Links with: pellmar_scumm
#include "scumm/bomp.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Scumm::ScummEngine *vm = nullptr;
	static byte shadows[2048];
	if (!vm) {
		vm = ScummFuzz::makeEngine("tentacle");
		vm->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", 0);
		vm->gdi._numStrips = 40;
		for (int i = 0; i < 2048; i++)
			shadows[i] = (byte)i;
		vm->_shadowPalette = shadows;
		vm->_shadowPaletteSize = 2048;
	}
	if (size < 8 || size > 1 << 18)
		return 0;
	// x, y, width, height, x and y scales, mirror and mask, shadow mode; then the rows.
	const int x = (int8)data[0] * 2, y = (int8)data[1];
	const int w = 1 + data[2] * 3, h = 1 + data[3];
	const byte flags = data[6];
	static const int kShadows[3] = {0, 1, 3};
	FuzzSupport::guarded([&] {
		Scumm::g_currentScummEngine = vm;
		byte *rows = vm->res.createResource(Scumm::rtTemp, 1, (uint32)(size - 8));
		memcpy(rows, data + 8, size - 8);
		std::vector<byte> surface(320 * 200, 0), mask(40 * 200, 0x55);
		Scumm::BompDrawData bd;
		memset(&bd, 0, sizeof(bd));
		bd.dst.pixels = surface.data();
		bd.dst.w = 320;
		bd.dst.h = 200;
		bd.dst.pitch = 320;
		bd.dst.bytesPerPixel = 1;
		bd.x = x;
		bd.y = y;
		bd.srcwidth = w;
		bd.srcheight = h;
		bd.dataptr = rows;
		bd.scale_x = data[4];
		bd.scale_y = data[5];
		bd.maskPtr = (flags & 2) ? mask.data() : nullptr;
		bd.shadowMode = kShadows[data[7] % 3];
		byte palette[256];
		for (int i = 0; i < 256; i++)
			palette[i] = (byte)(255 - i);
		vm->_bompActorPalettePtr = (flags & 4) ? palette : nullptr;
		vm->drawBomp(bd, (flags & 1) != 0);
		vm->_bompActorPalettePtr = nullptr;
		std::vector<byte> whole((size_t)w * h);
		Scumm::decompressBomp(whole.data(), rows, w, h, rows + size - 8);
		vm->res.nukeResource(Scumm::rtTemp, 1);
	});
	return 0;
}
