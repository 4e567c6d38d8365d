// Walk boxes: corners, flags, scale slots and the geometry helpers.
#ifndef SCUMM_BOXES_H
#define SCUMM_BOXES_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

enum BoxFlags {
	kBoxXFlip = 0x08,
	kBoxYFlip = 0x10,
	kBoxPlayerOnly = 0x20,
	kBoxLocked = 0x40,
	kBoxInvisible = 0x80
};

// The four corners of a box.
struct BoxCoords {
	Common::Point ul, ur, ll, lr;
};

// A y (and x) position to an actor scale.
struct ScaleSlot {
	int32 x1, y1, scale1;
	int32 x2, y2, scale2;
};

// (p2 - p1) x (p3 - p1) is not negative.
bool compareSlope(const Common::Point &p1, const Common::Point &p2, const Common::Point &p3);
// The point of the segment nearest to (x, y).
Common::Point closestPtOnLine(const Common::Point &start, const Common::Point &end, int x, int y);
// dx * dx + dy * dy, or 0xFFFFFF when either difference passes 4095.
uint squaredDistance(int x1, int y1, int x2, int y2);

} // End of namespace Scumm

#endif
