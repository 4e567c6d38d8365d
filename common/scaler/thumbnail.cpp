// Save-game thumbnails made from the platform's game screen.
#include "common/scaler/thumbnail.h"

#include "common/scaler/intern.h"
#include "common/scaler/scaler.h"
#include "common/system.h"
#include "graphics/surface.h"

#include <cassert>
#include <cstring>

namespace {

// Turns the game screen into a small 16-bit preview by averaging square pixel blocks.
// createThumbnailFromScreen gets a 5-6-5 copy from grabScreen565, pads or cuts certain widths with
// copyBlock, then reduces 320 columns by 2 or 640 by 4. The raw-buffer entry points fix the
// channel layout by template argument, and createThumbnail chooses between them by gPixelFormat.
// The caller's surface is created only after the screen's width has proved usable.
const int kThumbnailWidth = 160;

template <int Format>
void reduceBy2(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	assert(width % 2 == 0);
	assert(height % 2 == 0);
	reduceBy2Blocks<Format>(src, srcPitch, dst, dstPitch, width / 2, height / 2);
}

// Averages the four 2x2 quadrants of each block, then averages those four results.
template <int Format>
void reduceBy4(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	assert(width % 4 == 0);
	assert(height % 4 == 0);
	for (int y = 0; y < height; y += 4) {
		const uint8 *r[4] = {src, src + srcPitch, src + srcPitch * 2, src + srcPitch * 3};
		for (int x = 0; x < width; x += 4) {
			uint32 avg[4];
			for (int i = 0; i < 4; ++i) {
				// i / 2 picks the upper or lower row pair and i % 2 the left or right column pair;
				// cx is in bytes. At x = 4 and i = 3 the rows are 2 and 3 and cx = (4 + 2) * 2 =
				// 12, so pixels 6 and 7 are read.
				const uint8 *top = r[(i / 2) * 2];
				const uint8 *bottom = r[(i / 2) * 2 + 1];
				int cx = (x + (i % 2) * 2) * 2;
				avg[i] = interpolate4<Format>(load16(top + cx), load16(top + cx + 2), load16(bottom + cx), load16(bottom + cx + 2));
			}
			store16(dst + (x / 4) * 2, (uint16)interpolate4<Format>(avg[0], avg[1], avg[2], avg[3]));
		}
		src += srcPitch * 4;
		dst += dstPitch;
	}
}

// Copies rows of pixels between two 16-bit surfaces, clipped to both.
void copyBlock(const Graphics::Surface &from, int fromX, int fromY, Graphics::Surface &to, int toX, int toY, int w, int h) {
	for (int y = 0; y < h; ++y) {
		int sy = fromY + y, dy = toY + y;
		if (sy < 0 || sy >= from.h || dy < 0 || dy >= to.h)
			continue;
		int sx = fromX, dx = toX, n = w;
		// Columns cut from one side move the start of the other by the same amount, so pixels stay
		// paired: sx = -3, dx = 5, n = 10 becomes sx = 0, dx = 8, n = 7.
		if (sx < 0) {
			dx -= sx;
			n += sx;
			sx = 0;
		}
		if (dx < 0) {
			sx -= dx;
			n += dx;
			dx = 0;
		}
		if (sx + n > from.w)
			n = from.w - sx;
		if (dx + n > to.w)
			n = to.w - dx;
		// n goes negative when the spans do not meet, and memcpy would take that as a huge size.
		if (n <= 0)
			continue;
		memcpy((uint8 *)to.pixels + dy * to.pitch + dx * 2, (const uint8 *)from.pixels + sy * from.pitch + sx * 2, n * 2);
	}
}

} // End of anonymous namespace

void createThumbnail_2_565(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	reduceBy2<565>(src, srcPitch, dst, dstPitch, width, height);
}

void createThumbnail_2_555(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	reduceBy2<555>(src, srcPitch, dst, dstPitch, width, height);
}

void createThumbnail_4_565(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	reduceBy4<565>(src, srcPitch, dst, dstPitch, width, height);
}

void createThumbnail_4_555(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	reduceBy4<555>(src, srcPitch, dst, dstPitch, width, height);
}

bool createThumbnail(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	bool is565 = gPixelFormat == 565;
	if (width == 320) {
		(is565 ? createThumbnail_2_565 : createThumbnail_2_555)(src, srcPitch, dst, dstPitch, width, height);
		return true;
	}
	if (width == 640) {
		(is565 ? createThumbnail_4_565 : createThumbnail_4_555)(src, srcPitch, dst, dstPitch, width, height);
		return true;
	}
	return false;
}

bool grabScreen565(Graphics::Surface *surf) {
	assert(surf);
	OSystem *system = OSystem::instance();
	Graphics::Surface screen{};
	if (!system->grabRawScreen(&screen))
		return false;
	assert(screen.bytesPerPixel == 1 && screen.pixels != 0);

	byte palette[256 * 4];
	system->grabPalette(palette, 0, 256);

	// Converting the palette once leaves one lookup per pixel. Entries are four bytes apart; 255,
	// 128, 8 becomes 31 << 11 | 32 << 5 | 1 = 0xFC01.
	uint16 colors[256];
	for (int i = 0; i < 256; ++i) {
		const byte *c = palette + i * 4;
		colors[i] = (uint16)(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
	}

	surf->create(screen.w, screen.h, 2);
	for (int y = 0; y < screen.h; ++y) {
		const byte *in = (const byte *)screen.pixels + y * screen.pitch;
		uint8 *out = (uint8 *)surf->pixels + y * surf->pitch;
		for (int x = 0; x < screen.w; ++x)
			store16(out + x * 2, colors[in[x]]);
	}
	screen.free();
	return true;
}

bool createThumbnailFromScreen(Graphics::Surface *surf) {
	assert(surf);
	Graphics::Surface screen{};
	if (!grabScreen565(&screen))
		return false;
	int width = screen.w;
	int height = screen.h;

	if (width < 320) {
		// Centred on black in a 320-wide picture.
		Graphics::Surface wide{};
		wide.create(320, height, 2);
		// A 256-wide screen lands at column 32.
		copyBlock(screen, 0, 0, wide, (320 - width) / 2, 0, width, height);
		screen.free();
		screen = wide;
		width = 320;
	} else if (width == 720) {
		// 240 rows of 640 pixels from row 28, column 41, placed at rows 80 to 319 of 640x400.
		Graphics::Surface cut{};
		cut.create(640, 400, 2);
		copyBlock(screen, 41, 28, cut, 0, 80, 640, 240);
		screen.free();
		screen = cut;
		width = 640;
		height = 400;
	}

	int factor = width == 320 ? 2 : width == 640 ? 4
	                                             : 0;
	if (!factor) {
		screen.free();
		return false;
	}

	// Heights 240 and 480 give 120 rows, 200 and 400 give 100.
	const int thumbHeight = (height % 240 == 0) ? 120 : 100;
	// Only whole blocks, and never more rows than the thumbnail has.
	int rows = height / factor;
	// Without the cap a 320x256 screen would write 128 rows into a 100-row surface.
	if (rows > thumbHeight)
		rows = thumbHeight;

	surf->create(kThumbnailWidth, thumbHeight, 2);
	if (rows > 0) {
		// The 565 forms are called directly because grabScreen565 packs 5-6-5 whatever
		// gPixelFormat says. Passing rows times the factor meets their assertion on height: 201
		// lines at factor 2 go in as 200.
		if (factor == 2)
			createThumbnail_2_565((const uint8 *)screen.pixels, screen.pitch, (uint8 *)surf->pixels, surf->pitch, width, rows * 2);
		else
			createThumbnail_4_565((const uint8 *)screen.pixels, screen.pitch, (uint8 *)surf->pixels, surf->pitch, width, rows * 4);
	}
	screen.free();
	return true;
}
