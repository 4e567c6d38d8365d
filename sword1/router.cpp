// Broken Sword 1: routes for walking characters; here the direction between two points.
#include "sword1/router.h"

namespace Sword1 {

int Router::DirectionTo(int32 x1, int32 y1, int32 x2, int32 y2) {
	const int32 dx = x2 - x1, dy = y2 - y1;
	const int32 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
	if (adx > 9 * ady)
		return dx > 0 ? 2 : 6;
	// A point straight above or below is never diagonal, the same point counts as up.
	if (dx != 0 && 8 * adx >= 18 * ady) {
		if (dx > 0)
			return dy < 0 ? 1 : 3;
		return dy > 0 ? 5 : 7;
	}
	return dy > 0 ? 4 : 0;
}

} // End of namespace Sword1
