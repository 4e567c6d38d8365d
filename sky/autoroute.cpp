// The route finder: floods a copy of the walk grid from the walker to its target and turns
// the step counts into straight walk segments.
#include "sky/autoroute.h"

#include "common/debug.h"
#include "sky/compact.h"
#include "sky/grid.h"
#include "sky/skydefs.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// Plans a walk in cells of 8 pixels. findRoute has the blocked cells marked in _routeGrid,
// calcWalkGrid writes step counts outward from the start into the same grid, and makeRouteData
// follows the counts back from the target, so the three must run in that order. Pairs of distance
// and direction pile up backwards in _routeBuf and reach the route compact only if they fit. In
// the grid 0 is open, 0xFFFF is blocked and anything else is a count.
const int32 kCells = AutoRoute::kRouteGridWidth * AutoRoute::kRouteGridHeight;
const uint16 kBlocked = 0xFFFF;
// Neighbour offsets, and the direction of a step from that neighbour into the cell.
const int32 kNeighbour[4] = {-1, 1, -AutoRoute::kRouteGridWidth, AutoRoute::kRouteGridWidth};
// Coming from the left neighbour is a move right, so 3 is right, 2 left, 1 down and 0 up, in the
// order of kNeighbour.
const uint16 kStepDirection[4] = {3, 2, 1, 0};
// A route has at most one segment per step: room for all of them.
const uint32 kRouteBufCapacity = kCells + 2;

} // End of anonymous namespace

AutoRoute::AutoRoute(Grid *grid, SkyCompact *compact) : _grid(grid), _skyCompact(compact) {
	_routeGrid = (uint16 *)calloc(kCells, sizeof(uint16));
	_routeBuf = (uint16 *)calloc(kRouteBufCapacity * 2, sizeof(uint16));
}

AutoRoute::~AutoRoute() {
	free(_routeGrid);
	free(_routeBuf);
}

// Gives the lowest step count among the four neighbours, or 0xFFFF when none has been reached yet.
uint16 AutoRoute::checkBlock(uint32 pos) {
	uint16 best = 0xFFFF;
	for (int n = 0; n < 4; n++) {
		const int32 p = (int32)pos + kNeighbour[n];
		if (p < 0 || p >= kCells)
			continue;
		const uint16 v = _routeGrid[p];
		if (v && v != kBlocked && v < best)
			best = v;
	}
	return best;
}

// Off-screen positions go to the nearest edge column, with the signed overshoot in pixels in
// initX: 5 pixels left of the screen gives column 0 and -5.
void AutoRoute::clipCoordX(uint16 x, uint8 &blkX, int16 &initX) {
	if (x < kTopLeftX) {
		blkX = 0;
		initX = (int16)(x - kTopLeftX);
	} else if (x >= kTopLeftX + kGameScreenWidth) {
		blkX = Grid::kGridColumns - 1;
		initX = (int16)(x - (kTopLeftX + kGameScreenWidth - 1));
	} else {
		blkX = (uint8)((x - kTopLeftX) >> 3);
		initX = 0;
	}
}

void AutoRoute::clipCoordY(uint16 y, uint8 &blkY, int16 &initY) {
	if (y < kTopLeftY) {
		blkY = 0;
		initY = (int16)(y - kTopLeftY);
	} else if (y >= kTopLeftY + kGameScreenHeight) {
		blkY = Grid::kGridRows - 1;
		initY = (int16)(y - (kTopLeftY + kGameScreenHeight));
	} else {
		blkY = (uint8)((y - kTopLeftY) >> 3);
		initY = 0;
	}
}

void AutoRoute::initWalkGrid(uint8 screen, uint8 width) {
	memset(_routeGrid, 0, kCells * sizeof(uint16));
	const byte *walkGrid = _grid->giveGrid(screen);
	if (!walkGrid)
		return;
	// From the last cell backwards: each blocked cell also blocks the width cells to its
	// left, since a walker's position is its left edge.
	int32 bitPos = Grid::kGridColumns * Grid::kGridRows - 1;
	for (int row = Grid::kGridRows - 1; row >= 0; row--) {
		// The run restarts on each row, so blocking does not spill into the row above. With width
		// 2, a blocked column 10 also closes 9 and 8.
		uint32 blockRun = 0;
		for (int col = Grid::kGridColumns - 1; col >= 0; col--, bitPos--) {
			// Cell f is bit (f ^ 31) of the grid, counted from byte 0 bit 0.
			const uint32 bit = (uint32)bitPos ^ 31;
			// Cell 0 is bit 31, the top bit of byte 3; cell 39 is bit 56, the lowest bit of byte
			// 7.
			const bool set = walkGrid[bit >> 3] & (1 << (bit & 7));
			uint16 &cell = _routeGrid[(row + 1) * kRouteGridWidth + col + 1];
			if (set) {
				cell = kBlocked;
				blockRun = width;
			} else if (blockRun) {
				cell = kBlocked;
				blockRun--;
			}
		}
	}
}

// Sweeps a window of the grid repeatedly until the target has a count or a pass fills nothing. The
// target must be 0 on entry, since any other value there reads as reached.
bool AutoRoute::calcWalkGrid(uint8 startX, uint8 startY, uint8 destX, uint8 destY) {
	int32 directionX, directionY;
	uint8 roiX, roiY;
	if (startY > destY) {
		directionY = -kRouteGridWidth;
		roiY = startY;
	} else {
		directionY = kRouteGridWidth;
		roiY = (uint8)(kRouteGridHeight - 1 - startY);
	}
	if (startX > destX) {
		directionX = -1;
		roiX = (uint8)(startX + 2);
	} else {
		directionX = 1;
		roiX = (uint8)(kRouteGridWidth - 1 - startX);
	}

	const int32 start = startY * kRouteGridWidth + startX + kRouteGridWidth + 1;
	const int32 target = destY * kRouteGridWidth + destX + kRouteGridWidth + 1;
	// Counts start at 1 because 0 means open. This also overwrites a blocked start cell, so a
	// walker standing on one can still leave it.
	_routeGrid[start] = 1;
	int32 origin = start;
	if (roiY <= 22)
		origin -= directionY;
	if (roiX <= 39)
		origin -= directionX;

	bool changed;
	do {
		changed = false;
		int32 rowPos = origin;
		for (uint8 y = 0; y < roiY; y++, rowPos += directionY) {
			int32 pos = rowPos;
			for (uint8 x = 0; x < roiX; x++, pos += directionX) {
				if (pos < 0 || pos >= kCells || _routeGrid[pos])
					continue;
				const uint16 v = checkBlock((uint32)pos);
				if (v < kBlocked) {
					// A filled cell is never rewritten, so each count keeps a neighbour that is
					// exactly one lower. makeRouteData depends on that chain.
					_routeGrid[pos] = (uint16)(v + 1);
					changed = true;
				}
			}
		}
		if (_routeGrid[target])
			return true;
		// Moving the origin back while adding a row keeps the far edge in place and widens the
		// window behind the walker, for routes that first lead away from the target.
		if (roiY <= 21) {
			origin -= directionY;
			roiY++;
		}
		if (roiX <= 37) {
			origin -= directionX;
			roiX++;
		}
	} while (changed);
	return false;
}

uint16 *AutoRoute::makeRouteData(uint8 startX, uint8 startY, uint8 destX, uint8 destY) {
	(void)startX;
	(void)startY;
	memset(_routeBuf, 0, kRouteBufCapacity * 2 * sizeof(uint16));
	// The last pair stays zero and ends the route.
	uint16 *data = _routeBuf + (kRouteBufCapacity - 1) * 2;
	int32 cell = destY * kRouteGridWidth + destX + kRouteGridWidth + 1;
	uint16 pos = (uint16)(_routeGrid[cell] - 1);
	while (pos) {
		if (data == _routeBuf)
			error("makeRouteData:: can't find way through walkGrid (pos %d)", pos);
		data -= 2;
		int n = 0;
		for (; n < 4; n++) {
			const int32 p = cell + kNeighbour[n];
			if (p >= 0 && p < kCells && _routeGrid[p] == pos)
				break;
		}
		if (n == 4)
			error("makeRouteData:: can't find way through walkGrid (pos %d)", pos);
		data[1] = kStepDirection[n];
		// Extends the segment while the next cell in the same line continues the countdown. A
		// target count of 4 reached straight from the left gives one pair, 24 pixels in direction
		// 3.
		do {
			data[0] += 8;
			pos--;
			cell += kNeighbour[n];
			const int32 next = cell + kNeighbour[n];
			if (!pos || next < 0 || next >= kCells || _routeGrid[next] != pos)
				break;
		} while (true);
	}
	return data;
}

// Puts a first segment before the route that brings an off-screen walker to the edge column,
// rounded up to whole cells: -5 becomes 8 pixels right, 9 becomes 16 pixels left.
uint16 *AutoRoute::checkInitMove(uint16 *data, int16 initStaX) {
	if (initStaX < 0) {
		data -= 2;
		data[0] = (uint16)((7 - initStaX) & ~7);
		data[1] = 3;
	} else if (initStaX > 0) {
		data -= 2;
		data[0] = (uint16)((initStaX + 7) & ~7);
		data[1] = 2;
	}
	return data;
}

uint16 AutoRoute::findRoute(Compact *cpt) {
	initWalkGrid((uint8)cpt->screen, (uint8)_skyCompact->activeMegaSet(cpt)->gridWidth);

	uint8 startX, startY, destX, destY;
	int16 initStaX, initStaY, initDestX, initDestY;
	clipCoordX(cpt->xCoord, startX, initStaX);
	clipCoordY(cpt->yCoord, startY, initStaY);
	clipCoordX(cpt->routeTargetX, destX, initDestX);
	clipCoordY(cpt->routeTargetY, destY, initDestY);

	uint16 *routeDest = (uint16 *)_skyCompact->fetchCpt(cpt->routeData);
	if (!routeDest)
		error("AutoRoute: the route compact %d does not exist", cpt->routeData);
	const uint32 room = _skyCompact->wordsFrom(routeDest);
	const uint32 routeWords = 2 * kRouteBufPairs < room ? 2 * kRouteBufPairs : room;
	// Cleared before any return, so a failed search leaves an empty route and not the previous
	// one.
	memset(routeDest, 0, routeWords * sizeof(uint16));

	// Cells are compared, not pixels, so a target inside the walker's own cell needs no route.
	if (startX == destX && startY == destY)
		return kAlreadyThere;

	const int32 target = destY * kRouteGridWidth + destX + kRouteGridWidth + 1;
	if (_routeGrid[target]) {
		// Foster may walk to the blocked cell at the far left of screen 12.
		if (_skyCompact->idMatches(cpt, kCptFoster) && cpt->screen == 12 && destX == 2 && destY == 14)
			_routeGrid[target] = 0;
		else
			return kNoRoute;
	}

	if (!calcWalkGrid(startX, startY, destX, destY))
		return kNoRoute;

	uint16 *route = makeRouteData(startX, startY, destX, destY);
	route = checkInitMove(route, initStaX);

	const uint32 words = (uint32)(_routeBuf + kRouteBufCapacity * 2 - route);
	// The count includes the zero pair, so 32 words hold at most 15 segments.
	if (words > routeWords) {
		warning("AutoRoute: a route of %d segments does not fit the route compact", (int)(words / 2 - 1));
		return kNoRoute;
	}
	memcpy(routeDest, route, words * sizeof(uint16));
	return kRouteFound;
}

} // End of namespace Sky
