// Fuzz target: a Broken Sword 1 parallax image drawn into a large room at several scroll
// positions.
// Links with: pellmar_sword1
#include "fuzz_support.h"
#include "sword1/screen.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	uint16 sizeX, sizeY;
	if (!Sword1::Screen::parallaxValid(data, (uint32)size, &sizeX, &sizeY))
		return 0;
	const uint16 roomW = 1120, roomH = 480;
	std::vector<byte> room((size_t)roomW * roomH);
	for (int32 left : {0, 7, 240, 480}) {
		for (int32 top : {0, 80}) {
			const uint32 px = (uint32)((double)left * (sizeX - 640) / (roomW - 640));
			const uint32 py = (uint32)((double)top * (sizeY - 400) / (roomH - 400));
			Sword1::Screen::drawParallax(data, (uint32)size, room.data(), roomW, roomH, left, top, 648, 408, px, py);
		}
	}
	return 0;
}
