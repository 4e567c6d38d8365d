// Fuzz target: flood fills of a picture made of the input, from its seed, inside its clip
// box (which may reach past the picture), with its two colours.
// Links with: pellmar_scumm
#include "scumm/floodfill_he.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 10 || size > 1 << 16)
		return 0;
	// Bytes 0-1: the size; 2-3: the seed; 4-7: the clip box around the picture; 8: the
	// fill colour; then the pixels, repeated to fill the picture.
	const int w = 1 + data[0] % 96, h = 1 + data[1] % 96;
	const int sx = data[2] % (w + 2) - 1, sy = data[3] % (h + 2) - 1;
	Common::Rect clip;
	clip.left = (int16)(data[4] % (w + 8) - 4);
	clip.top = (int16)(data[5] % (h + 8) - 4);
	clip.right = (int16)(clip.left + data[6] % (w + 8));
	clip.bottom = (int16)(clip.top + data[7] % (h + 8));
	std::vector<byte> pixels(w * h);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = data[9 + i % (size - 9)] & 3;
	const int from = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? pixels[sy * w + sx] : data[8] & 3;
	Scumm::FloodFillState ffs(pixels.data(), w, h, w, clip, from, data[8] & 3);
	if (ffs.color1 != ffs.color2)
		Scumm::floodFillProcess(sx, sy, ffs);
	if (ffs.dirty() && (ffs.dirtyBox.left < 0 || ffs.dirtyBox.right >= w || ffs.dirtyBox.top < 0 ||
	                    ffs.dirtyBox.bottom >= h))
		abort();
	return 0;
}
