// Broken Sword 2 test data: walk grids of bars and nodes, the walk data record of a mega and
// its megaset animation.
#include "support/sword2/walk.h"

#include <algorithm>

namespace Sword2Data {

// Writes walk grids and a mega's walk data as packed numbers, and a megaset animation to match.
// The two tables here hold the plain step for each direction, used where a WalkRecord gives no
// distance. Pass the same WalkRecord to walkDataRecord and megasetPayload, because the number of
// frames follows from its fields.
const int8_t kFrameDx[8] = {0, 3, 4, 3, 0, -3, -4, -3};
const int8_t kFrameDy[8] = {-2, -2, 0, 2, 2, 2, 0, -2};

Bytes walkGridPayload(const std::vector<Bar> &bars, const std::vector<std::pair<int16_t, int16_t>> &nodes) {
	Bytes b;
	put32(b, (uint32_t)bars.size());
	put32(b, (uint32_t)nodes.size());
	for (const Bar &bar : bars) {
		const int32_t dx = bar.x2 - bar.x1, dy = bar.y2 - bar.y1;
		put16(b, (uint16_t)bar.x1);
		put16(b, (uint16_t)bar.y1);
		put16(b, (uint16_t)bar.x2);
		put16(b, (uint16_t)bar.y2);
		put16(b, (uint16_t)std::min(bar.x1, bar.x2));
		put16(b, (uint16_t)std::min(bar.y1, bar.y2));
		put16(b, (uint16_t)std::max(bar.x1, bar.x2));
		put16(b, (uint16_t)std::max(bar.y1, bar.y2));
		put16(b, (uint16_t)dx);
		put16(b, (uint16_t)dy);
		// y * dx - x * dy is the same all along the line: from (10, 20) to (30, 50) it is 20 * 20
		// - 10 * 30 = 100, and at the far end 50 * 20 - 30 * 30 = 100.
		put32(b, (uint32_t)(bar.y1 * dx - bar.x1 * dy));
	}
	for (const auto &n : nodes) {
		put16(b, (uint16_t)n.first);
		put16(b, (uint16_t)n.second);
	}
	return b;
}

Bytes walkDataRecord(const WalkRecord &w) {
	Bytes b;
	put32(b, (uint32_t)w.framesPerCycle);
	put32(b, (uint32_t)w.standingTurns);
	put32(b, (uint32_t)w.walkingTurns);
	put32(b, (uint32_t)w.slowIn);
	put32(b, (uint32_t)w.slowOutFrames);
	for (int i = 0; i < 8; i++)
		put32(b, (uint32_t)w.slowInFrames[i]);
	for (int i = 0; i < 8; i++)
		put32(b, (uint32_t)w.leadingLeg[i]);
	for (int axis = 0; axis < 2; axis++) {
		const std::vector<int32_t> &given = axis ? w.dy : w.dx;
		const int8_t *plain = axis ? kFrameDy : kFrameDx;
		// The table has a fixed 104 entries but is packed by framesPerCycle: with 8, entries 64 to
		// 103 are 0 unless given.
		for (int i = 0; i < 8 * 13; i++) {
			const int dir = w.framesPerCycle > 0 ? i / w.framesPerCycle : 0;
			const int32_t v = i < (int)given.size() ? given[i] : (dir < 8 ? plain[dir] : 0);
			put32(b, (uint32_t)v);
		}
	}
	return b;
}

Bytes megasetPayload(const WalkRecord &w) {
	// The default record needs 8 * 8 + 8 = 72 frames; a slowOutFrames of 3 would add 48.
	int frames = 8 * w.framesPerCycle + 8;
	if (w.standingTurns)
		frames += 16;
	if (w.walkingTurns)
		frames += 2 * 8 * w.framesPerCycle;
	if (w.slowIn)
		for (int d = 0; d < 8; d++)
			frames += w.slowInFrames[d];
	if (w.slowOutFrames)
		frames += 8 * 2 * w.slowOutFrames;
	Animation a;
	for (int f = 0; f < frames; f++) {
		Frame fr;
		fr.type = 1;
		fr.x = -5;
		fr.y = -30;
		fr.picture = Picture(10, 30, (uint8_t)(1 + f % 200));
		a.frames.push_back(fr);
	}
	return animationBytes(a);
}

} // End of namespace Sword2Data
