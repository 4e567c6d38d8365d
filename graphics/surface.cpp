// Pixel surfaces: allocation, the clipped line and rectangle primitives, the line walker.
#include "graphics/surface.h"

#include "common/debug.h"
#include "common/util.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Graphics {

// Manages a pixel buffer and draws clipped shapes into it at one or two bytes per pixel. Straight
// spans and filled rectangles are cut to the surface first and then written directly, while sloped
// lines go through a general walker that hands each point to a callback, which does its own bounds
// test. Creating a surface releases the old buffer first, so the fields must already be zeroed or
// describe an owned buffer, and pointers into the old pixels become stale.
void Surface::create(uint16 width, uint16 height, uint8 bpp) {
	free();
	w = width;
	h = height;
	bytesPerPixel = bpp;
	pitch = (uint16)(width * bpp);
	const size_t bytes = (size_t)width * height * bpp;
	// calloc may return null for zero bytes, which the assert would take for a failed allocation,
	// so an empty surface still gets one byte.
	pixels = calloc(bytes ? bytes : 1, 1);
	assert(pixels);
}

void Surface::free() {
	::free(pixels);
	pixels = nullptr;
	w = h = pitch = 0;
	bytesPerPixel = 0;
}

void Surface::hLine(int x, int y, int x2, uint32 color) {
	if (y < 0 || y >= h)
		return;
	if (x2 < x) {
		int t = x;
		x = x2;
		x2 = t;
	}
	if (x < 0)
		x = 0;
	// On a surface of width 0 this gives x2 = -1, and a span wholly to the right ends up with x2
	// below x; the next test rejects both.
	if (x2 >= w)
		x2 = w - 1;
	if (x2 < x)
		return;
	if (bytesPerPixel == 1) {
		memset((byte *)pixels + y * pitch + x, (byte)color, x2 - x + 1);
	} else if (bytesPerPixel == 2) {
		uint16 *p = (uint16 *)((byte *)pixels + y * pitch) + x;
		for (int i = x; i <= x2; ++i)
			*p++ = (uint16)color;
	} else {
		error("Surface::hLine: bytesPerPixel must be 1 or 2");
	}
}

void Surface::vLine(int x, int y, int y2, uint32 color) {
	if (x < 0 || x >= w)
		return;
	if (y2 < y) {
		int t = y;
		y = y2;
		y2 = t;
	}
	if (y < 0)
		y = 0;
	if (y2 >= h)
		y2 = h - 1;
	if (y2 < y)
		return;
	if (bytesPerPixel == 1) {
		for (int i = y; i <= y2; ++i)
			((byte *)pixels)[i * pitch + x] = (byte)color;
	} else if (bytesPerPixel == 2) {
		for (int i = y; i <= y2; ++i)
			*((uint16 *)((byte *)pixels + i * pitch) + x) = (uint16)color;
	} else {
		error("Surface::vLine: bytesPerPixel must be 1 or 2");
	}
}

void Surface::fillRect(Common::Rect r, uint32 color) {
	r.clip(Common::Rect(0, 0, (int16)w, (int16)h));
	// Nothing left to fill tests nothing, as for the lines.
	if (!r.isValidRect() || r.isEmpty())
		return;
	const int width = r.width();
	if (bytesPerPixel == 1) {
		for (int y = r.top; y < r.bottom; ++y)
			memset((byte *)pixels + y * pitch + r.left, (byte)color, width);
	} else if (bytesPerPixel == 2) {
		for (int y = r.top; y < r.bottom; ++y) {
			uint16 *p = (uint16 *)((byte *)pixels + y * pitch) + r.left;
			for (int i = 0; i < width; ++i)
				p[i] = (uint16)color;
		}
	} else {
		error("Surface::fillRect: bytesPerPixel must be 1 or 2");
	}
}

void Surface::frameRect(const Common::Rect &r, uint32 color) {
	hLine(r.left, r.top, r.right - 1, color);
	hLine(r.left, r.bottom - 1, r.right - 1, color);
	vLine(r.left, r.top, r.bottom - 1, color);
	vLine(r.right - 1, r.top, r.bottom - 1, color);
}

void drawLine(int x0, int y0, int x1, int y1, int color, PlotProc plotProc, void *data) {
	plotProc(x0, y0, color, data);

	// Swapping the axes of a steep line puts the longer distance in x, so one loop serves all
	// slopes without gaps; the points are swapped back when plotted.
	const bool steep = ABS(y1 - y0) > ABS(x1 - x0);
	if (steep) {
		SWAP(x0, y0);
		SWAP(x1, y1);
	}
	const int dMajor = ABS(x1 - x0);
	const int dMinor = ABS(y1 - y0);
	const int majorStep = x0 < x1 ? 1 : -1;
	const int minorStep = y0 < y1 ? 1 : -1;
	int error = 0;
	int major = x0, minor = y0;
	while (major != x1) {
		major += majorStep;
		error += dMinor;
		// error counts the minor distance in units of 1 / dMajor pixel, and the minor coordinate
		// moves once it passes half a pixel. From (0, 0) to (4, 2), error runs 2, 4 (reset to 0),
		// 2, 4, giving (1, 0), (2, 1), (3, 1), (4, 2).
		if (2 * error > dMajor) {
			minor += minorStep;
			error -= dMajor;
		}
		if (steep)
			plotProc(minor, major, color, data);
		else
			plotProc(major, minor, color, data);
	}
}

namespace {

// The walker does not clip, so each point is tested here; a line may start or end outside the
// surface and still show its inner part.
void plotPoint1(int x, int y, int color, void *data) {
	Surface *s = (Surface *)data;
	if (x >= 0 && x < s->w && y >= 0 && y < s->h)
		((byte *)s->pixels)[y * s->pitch + x] = (byte)color;
}

void plotPoint2(int x, int y, int color, void *data) {
	Surface *s = (Surface *)data;
	if (x >= 0 && x < s->w && y >= 0 && y < s->h)
		*((uint16 *)((byte *)s->pixels + y * s->pitch) + x) = (uint16)color;
}

} // End of anonymous namespace

void Surface::drawLine(int x0, int y0, int x1, int y1, uint32 color) {
	if (bytesPerPixel == 1)
		Graphics::drawLine(x0, y0, x1, y1, (int)color, plotPoint1, this);
	else if (bytesPerPixel == 2)
		Graphics::drawLine(x0, y0, x1, y1, (int)color, plotPoint2, this);
	else
		error("Surface::drawLine: bytesPerPixel must be 1 or 2");
}

} // End of namespace Graphics
