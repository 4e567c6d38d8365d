// Fuzz target: a shape drawn at positions, scales and pixel modes taken from the input,
// over a mask page, then the drawn block cut again with encodeShape and drawn back.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/screen.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 8)
		return 0;
	Kyra::Screen screen(nullptr, nullptr);
	screen.setAnimBlockPtr(3750);
	screen.setShapePages(5, 4);
	memset(screen.getPagePtr(5), data[0], 320 * 200);
	uint8 tables[256 * 3];
	for (int i = 0; i < 256 * 3; ++i)
		tables[i] = (uint8)(i * 7);
	const int x = (int8)data[1] * 3, y = (int8)data[2] * 2;
	const int flags = (data[3] | (data[4] << 8)) & ~0x4000;
	// The shape's bytes, with room so the header's size cannot pass them.
	// The shape's bytes; its stored size (which bounds its data) is kept within them.
	std::vector<uint8_t> shape(data + 5, data + size);
	shape.resize(shape.size() + 32, 0);
	const uint16 stored = (uint16)(shape[6] | (shape[7] << 8));
	if (stored > shape.size()) {
		shape[6] = (uint8)shape.size();
		shape[7] = (uint8)(shape.size() >> 8);
	}
	FuzzSupport::guarded([&] {
		// The extra arguments follow the flag bits, so each form passes its own.
		const int sd = data[5] % 11, sx = 1 + data[3] * 2, sy = 1 + data[4] * 2;
		switch (data[5] % 6) {
		case 0:
			screen.drawShape(2, shape.data(), x, y, sd, flags & 0x2233);
			break;
		case 1:
			screen.drawShape(2, shape.data(), x, y, sd, (flags & 0x2233) | 0x8504, tables, tables, 2, sx, sy);
			break;
		case 2:
			screen.drawShape(2, shape.data(), x, y, sd, (flags & 0x2633) | 0x0800, data[6] & 7);
			break;
		case 3:
			screen.drawShape(2, shape.data(), x, y, sd, (flags & 0x2633) | 0x9904, tables, tables, 1, tables, tables, 5, sx, sy);
			break;
		case 4:
			screen.drawShape(2, shape.data(), x, y, sd, (flags & 0x2233) | 0x4204, 64 + data[6], sx, sy);
			break;
		default:
			screen.drawShape(2, shape.data(), x, y, sd, (flags & 0x2233) | 0x1904 | 0x400, tables, 1, tables, tables, 3, -sx * 999, sy * 99999);
			break;
		}
		screen._currentPage = 2;
		uint8 *cut = screen.encodeShape(x, y, data[1], data[2] % 200, data[4] & 3);
		screen.drawShape(6, cut, 0, 0, 0, 0);
		free(cut);
	});
	return 0;
}
