// The route finder: floods a copy of the walk grid from the walker to its target and turns
// the step counts into straight walk segments.
#ifndef SKY_AUTOROUTE_H
#define SKY_AUTOROUTE_H

#include "common/types.h"

namespace Sky {

class Grid;
class SkyCompact;
struct Compact;

class AutoRoute {
public:
	enum {
		kRouteFound = 0,
		kNoRoute = 1,
		kAlreadyThere = 2
	};
	enum {
		kRouteGridWidth = 42,
		kRouteGridHeight = 26,
		kRouteBufPairs = 16 // pairs the route compact takes, the zero pair included
	};

	AutoRoute(Grid *grid, SkyCompact *compact);
	~AutoRoute();

	// Writes the route of cpt to its target into the compact named by routeData.
	uint16 findRoute(Compact *cpt);

private:
	AutoRoute(const AutoRoute &);
	AutoRoute &operator=(const AutoRoute &);

	void initWalkGrid(uint8 screen, uint8 width);
	bool calcWalkGrid(uint8 startX, uint8 startY, uint8 destX, uint8 destY);
	// Fills the route buffer backwards from the target; the first pair of the route.
	uint16 *makeRouteData(uint8 startX, uint8 startY, uint8 destX, uint8 destY);
	uint16 *checkInitMove(uint16 *data, int16 initStaX);
	uint16 checkBlock(uint32 pos);
	void clipCoordX(uint16 x, uint8 &blkX, int16 &initX);
	void clipCoordY(uint16 y, uint8 &blkY, int16 &initY);

	Grid *_grid;
	SkyCompact *_skyCompact;
	uint16 *_routeGrid; // 26 x 42 cells
	uint16 *_routeBuf;  // room for 32 pairs: the route grows backwards from the end
};

} // End of namespace Sky

#endif
