// The range test and the conversions between the engine's forms of a facing direction.
#include "scumm/util.h"

#include <cassert>
#include <cstdio>

namespace Scumm {

namespace {

// Sorts angles in degrees into sectors and translates between the old direction codes, sector
// numbers and degrees. The tables are searched in order, so an angle on a shared edge belongs to
// the earlier sector: 72 of eight gives 1. Angles in no entry give sector 0, as those around 0 do.
struct Sector {
	int from, to;
};

const Sector kEightSectors[] = {{22, 72}, {72, 107}, {107, 157}, {157, 202}, {202, 252}, {252, 287}, {287, 337}};
const Sector kFourSectors[] = {{71, 109}, {109, 251}, {251, 289}};

} // End of anonymous namespace

void checkRange(int max, int min, int value, const char *text) {
	if (value >= min && value <= max)
		return;
	char buf[256];
	snprintf(buf, sizeof(buf), text, value);
	error("Value %d is out of bounds (%d,%d) (%s)", value, min, max, buf);
}

int oldDirToNewDir(int dir) {
	assert(0 <= dir && dir <= 3);
	static const int kNewDirs[] = {270, 90, 180, 0};
	return kNewDirs[dir];
}

int angleToOldDirection(int angle) {
	if (angle >= 71 && angle <= 109)
		return 1;
	if (angle >= 110 && angle <= 251)
		return 2;
	if (angle >= 252 && angle <= 289)
		return 0;
	return 3;
}

int angleToQuadrant(bool eightSectors, int angle) {
	const Sector *table = eightSectors ? kEightSectors : kFourSectors;
	int count = eightSectors ? 7 : 3;
	for (int i = 0; i < count; i++)
		if (angle >= table[i].from && angle <= table[i].to)
			return i + 1;
	return 0;
}

int quadrantToAngle(bool eightSectors, int sector) {
	return sector * (eightSectors ? 45 : 90);
}

int normalizeAngle(int angle) {
	// The sum may still be negative, hence the second step: -400 gives -40, then 320, sector 7 and
	// 315.
	int a = (angle + 360) % 360;
	if (a < 0)
		a += 360;
	return angleToQuadrant(true, a) * 45;
}

} // End of namespace Scumm
