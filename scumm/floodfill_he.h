// Flood fill of an area of one colour, on the HE screen or inside a raw Wiz image.
#ifndef SCUMM_FLOODFILL_HE_H
#define SCUMM_FLOODFILL_HE_H

#include "common/rect.h"
#include "common/types.h"

#include <vector>

namespace Scumm {

class ScummEngine;

// A screen fill of the opcodes.
struct FloodFillParameters {
	Common::Rect box; // clip box, right and bottom included
	int32 x, y;       // the seed
	int32 flags;      // low byte: the colour; 0x8000: into the back buffer, then shown
};

// One pending segment: row y was filled over x1..x2 (inclusive); row y + dy is still to be
// examined.
struct FloodFillLine {
	int32 y, x1, x2, dy;
};

struct FloodFillState {
	// The segment stack; starts with 2 x dst_h entries and grows on ragged regions.
	std::vector<FloodFillLine> fillLineTable;
	Common::Rect dirtyBox; // inclusive; left 12345 and right -12345 while empty
	Common::Rect clipBox;  // inclusive
	byte *dst;
	int32 dst_w, dst_h, dst_pitch;
	int32 color1; // the colour replaced
	int32 color2; // the fill colour
	int32 fillLineTableSize;

	// An empty fill of a dst_w x dst_h buffer, rows dst_pitch apart.
	FloodFillState(byte *buffer, int32 w, int32 h, int32 pitch, const Common::Rect &clip, int32 from, int32 to);
	bool dirty() const { return dirtyBox.right >= dirtyBox.left && dirtyBox.bottom >= dirtyBox.top; }
};

// Fills the area of color1 around (x, y) with color2, limited to the clip box and the
// buffer, growing the dirty box by each span painted.
void floodFillProcess(int x, int y, FloodFillState &ffs);
// Paints the inclusive span (one row) and adds it to the dirty box.
void floodFillProcessRect(FloodFillState &ffs, const Common::Rect &r);
// Pushes a segment, growing the stack when it is full.
void floodFillAddLine(FloodFillState &ffs, int y, int x1, int x2, int dy);

// The screen fill of the HE opcodes; sets script variable 119 to 1.
void floodFill(const FloodFillParameters &ffp, ScummEngine *vm);

} // End of namespace Scumm

#endif
