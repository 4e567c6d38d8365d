// A plain pixel buffer of 8- or 16-bit pixels and the primitives that draw into it.
#ifndef GRAPHICS_SURFACE_H
#define GRAPHICS_SURFACE_H

#include "common/rect.h"
#include "common/types.h"

namespace Graphics {

// Called by drawLine for every point of a line; data is the caller's pointer.
typedef void (*PlotProc)(int x, int y, int color, void *data);

// Walks the line from (x0, y0) to (x1, y1) along its major axis and calls plotProc once
// for each of its points, both ends included (a single point for equal ends).
void drawLine(int x0, int y0, int x1, int y1, int color, PlotProc plotProc, void *data);

// Pixel (x, y) lies at pixels + y * pitch + x * bytesPerPixel. No constructor: holders
// zero the fields (null pixels is an empty surface) and call free() when done. A
// surface may also describe memory owned elsewhere; then nobody calls free().
struct Surface {
	void *pixels;
	uint16 w;
	uint16 h;
	uint16 pitch;        // bytes from one row to the next
	uint8 bytesPerPixel; // 1 (palette index) or 2 (16-bit overlay colour)

	// Frees first, then allocates width x height zeroed pixels; pitch = width x bpp.
	void create(uint16 width, uint16 height, uint8 bpp);
	// Releases the pixels and sets every field to 0.
	void free();

	// Lines with both end points included, rectangles with bottom and right exclusive;
	// all clipped to the surface. Colours keep their low 8 or 16 bits. A depth other than
	// 1 or 2 is a fatal error once something is left to draw.
	void hLine(int x, int y, int x2, uint32 color);
	void vLine(int x, int y, int y2, uint32 color);
	void fillRect(Common::Rect r, uint32 color);
	// Top row, bottom row (bottom - 1), left column, right column (right - 1).
	void frameRect(const Common::Rect &r, uint32 color);
	// Any straight line, clipped point by point.
	void drawLine(int x0, int y0, int x1, int y1, uint32 color);
};

} // End of namespace Graphics

#endif
