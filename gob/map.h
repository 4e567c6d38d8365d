// The goblins' grid: pass map, item map, item positions and way points, the step
// directions and path checks over it, and the loader of the map-object files.
#ifndef GOB_MAP_H
#define GOB_MAP_H

#include "common/types.h"

namespace Gob {

enum {
	kMapWidth = 26,
	kMapHeight = 28,
	kMapWayPoints = 40,
	kMapItems = 20,
	// Step directions: PC keypad scan codes in the high byte.
	kDirUpLeft = 0x4700,
	kDirUp = 0x4800,
	kDirUpRight = 0x4900,
	kDirLeft = 0x4B00,
	kDirRight = 0x4D00,
	kDirDownLeft = 0x4F00,
	kDirDown = 0x5000,
	kDirDownRight = 0x5100
};

struct Map_Point {
	int16 x, y;
};

struct Map_ItemPos {
	int8 x, y, orient;
};

extern int8 map_passMap[kMapHeight][kMapWidth];
extern uint16 map_itemMap[kMapHeight][kMapWidth];
extern Map_Point map_wayPoints[kMapWayPoints];
extern Map_ItemPos map_itemPositions[kMapItems];
extern int16 map_gobX, map_gobY;
extern int16 map_stepX, map_stepY;
extern int16 map_nearestWayPoint, map_nearestDest;
extern byte map_fromAvo;
extern char map_baseName[128];

void map_reset();

inline bool map_onGrid(int x, int y) { return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight; }
// The pass value of a cell, 0 off the grid.
inline int8 map_pass(int x, int y) { return map_onGrid(x, y) ? map_passMap[y][x] : 0; }
// The item bytes of a cell, 0 off the grid.
inline uint16 map_items(int x, int y) { return map_onGrid(x, y) ? map_itemMap[y][x] : 0; }

void map_putItem(int16 x, int16 y, int16 itemId);
int16 map_getDirection(int16 x0, int16 y0, int16 x1, int16 y1);
int16 map_findNearestWayPoint(int16 x, int16 y);
void map_findNearestToGob();
void map_findNearestToDest();
int16 map_checkDirectPath(int16 x0, int16 y0, int16 x1, int16 y1);
bool map_checkLongPath(int16 x0, int16 y0, int16 x1, int16 y1, int16 i0, int16 i1);
int16 map_optimizePoints(int16 x, int16 y);
void map_loadMapObjects(const char *name);
void map_load();

} // End of namespace Gob

#endif
