// Walk grids: per screen a bitmap of 8x8-pixel cells that walking objects may not enter.
#ifndef SKY_GRID_H
#define SKY_GRID_H

#include "common/types.h"

namespace Sky {

class Disk;
class SkyCompact;
struct Compact;

class Grid {
public:
	enum {
		kNumGrids = 70,
		kGridSize = 120, // 24 rows of 40 cells, one bit each
		kGridColumns = 40,
		kGridRows = 24,
		kNumScreens = 97
	};

	Grid(Disk *disk, SkyCompact *compact);
	~Grid();

	// Loads the 70 grid files again; afterwards the reich door cell is freed when its flag
	// is set (not in demo versions).
	void reloadGrids();
	// The grid of a screen; a screen without one is fatal.
	byte *giveGrid(uint32 screen);
	// Grid number, first bit and bit count of the cells an object at (x, y) with the given
	// width covers on its screen's grid; false when it lies outside the grid.
	bool getGridValues(uint32 x, uint32 y, uint32 width, Compact *cpt, uint8 *resGrid, uint32 *resBitNum, uint32 *resWidth);
	void plotObject(Compact *cpt);
	void unplotObject(Compact *cpt);
	// width cells blocked / width + 1 cells freed, from (x, y).
	void plotCells(uint32 x, uint32 y, uint32 width, Compact *cpt);
	void clearCells(uint32 x, uint32 y, uint32 width, Compact *cpt);

	// The grid number of a screen, -1 when it has none (screens past the table included).
	static int gridForScreen(uint32 screen);

private:
	Grid(const Grid &);
	Grid &operator=(const Grid &);

	void objectToWalk(uint8 gridIdx, uint32 bitNum, uint32 width);
	void removeObjectFromWalk(uint8 gridIdx, uint32 bitNum, uint32 width);
	bool getGridValues(Compact *cpt, uint8 *resGrid, uint32 *resBitNum, uint32 *resWidth);

	byte *_grids[kNumGrids];
	Disk *_skyDisk;
	SkyCompact *_skyCompact;
};

} // End of namespace Sky

#endif
