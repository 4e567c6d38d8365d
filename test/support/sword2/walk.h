// Broken Sword 2 test data: walk grids of bars and nodes, the walk data record of a mega and
// its megaset animation, written from the formats on their own.
#ifndef TEST_SUPPORT_SWORD2_WALK_H
#define TEST_SUPPORT_SWORD2_WALK_H

#include "support/sword2/builder.h"
#include "support/sword2/graphics.h"

#include <utility>
#include <vector>

namespace Sword2Data {

struct Bar {
	int16_t x1, y1, x2, y2;
};

// A walk grid: the counts, the bars with their boxes, steps and line constants, the nodes.
Bytes walkGridPayload(const std::vector<Bar> &bars, const std::vector<std::pair<int16_t, int16_t>> &nodes);

// The distance of one frame of walking in each direction, up (0) clockwise to up-left (7).
extern const int8_t kFrameDx[8];
extern const int8_t kFrameDy[8];

struct WalkRecord {
	int32_t framesPerCycle = 8; // two steps
	int32_t standingTurns = 0;
	int32_t walkingTurns = 0;
	int32_t slowIn = 0;
	int32_t slowOutFrames = 0; // per leg and direction
	int32_t slowInFrames[8] = {};
	int32_t leadingLeg[8] = {};
	// Per frame of each direction's cycle; kFrameDx/kFrameDy when not given.
	std::vector<int32_t> dx, dy;
};
// The 916 bytes of the record.
Bytes walkDataRecord(const WalkRecord &w);

// A megaset animation for the record: every frame feet-relative, frame f of colour 1 + f % 200.
Bytes megasetPayload(const WalkRecord &w);

} // End of namespace Sword2Data

#endif
