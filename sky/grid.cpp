// Walk grids: per screen a bitmap of 8x8-pixel cells that walking objects may not enter.
#include "sky/grid.h"

#include "common/debug.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// Screen number to grid number; -1 and 70 mean the screen has no grid.
const int8 kGridConvertTable[Grid::kNumScreens] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
	20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, -1, 35, 36, 37, 38,
	39, 40, 41, -1, 42, 43, 44, 45, 46, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
	-1, -1, -1, -1, -1, 47, 70, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
	-1, 61, 62, -1, -1, -1, -1, -1, -1, 70, 63, 64, 65, 66, 67, 68, 69,
};

} // End of anonymous namespace

// Keeps the 70 cell bitmaps in memory, where a set bit blocks a cell. Positions reach them through
// getGridValues, which picks the grid from the compact's screen and yields a first bit and a count
// for objectToWalk and removeObjectFromWalk. reloadGrids has to run before cells can be plotted,
// since the slots start out null and a null grid is skipped.
Grid::Grid(Disk *disk, SkyCompact *compact) : _skyDisk(disk), _skyCompact(compact) {
	memset(_grids, 0, sizeof(_grids));
}

Grid::~Grid() {
	for (int i = 0; i < kNumGrids; i++)
		free(_grids[i]);
}

int Grid::gridForScreen(uint32 screen) {
	if (screen >= kNumScreens)
		return -1;
	const int g = kGridConvertTable[screen];
	// The table's 70 lies outside the grid numbers and comes out as -1 too.
	return (g >= 0 && g < kNumGrids) ? g : -1;
}

void Grid::reloadGrids() {
	for (int i = 0; i < kNumGrids; i++) {
		free(_grids[i]);
		// The fresh file data drops whatever was plotted or cleared before, and pointers handed
		// out by giveGrid go stale.
		_grids[i] = _skyDisk->loadFile((uint16)(kFileFirstGrid + i));
		// Every grid is read as 120 bytes; a short file counts as free cells.
		if (_grids[i] && _skyDisk->lastLoadSize() < kGridSize) {
			warning("Grid %d is only %d bytes long", i, (int)_skyDisk->lastLoadSize());
			byte *full = (byte *)calloc(kGridSize, 1);
			memcpy(full, _grids[i], _skyDisk->lastLoadSize());
			free(_grids[i]);
			_grids[i] = full;
		}
	}
	// The call below frees two cells, columns 16 and 17 of row 280 / 8 - 17 = 18.
	if (!SkyEngine::isDemoVersion() && Logic::_scriptVariables[kVarReichDoorFlag]) {
		// The door the reich guard opens stays open across the reload.
		clearCells(256, 280, 1, _skyCompact->fetchCpt(kCptReichDoor));
	}
}

byte *Grid::giveGrid(uint32 screen) {
	if (gridForScreen(screen) < 0)
		error("(_gridConvertTable[pScreen] >= 0) && (_gridConvertTable[pScreen] < 70)");
	return _grids[gridForScreen(screen)];
}

bool Grid::getGridValues(uint32 x, uint32 y, uint32 width, Compact *cpt, uint8 *resGrid, uint32 *resBitNum,
                         uint32 *resWidth) {
	if (y < kTopLeftY || y >= kTopLeftY + kGameScreenHeight)
		return false;
	// width counts the cells beyond the first.
	uint32 bits = width + 1;
	uint32 column;
	if (x >= kTopLeftX) {
		column = x / 8 - 16;
	} else {
		if (x / 8 + bits <= 15)
			return false;
		// Cells left of the grid are cut off: x = 120 with width 2 covers cells 15 to 17, and 2 +
		// 15 - 15 = 2 of them remain from column 0. The test above keeps this unsigned sum from
		// wrapping.
		bits = width + x / 8 - 15;
		column = 0;
	}
	if (column > kGridColumns - 1)
		return false;
	if (!cpt)
		error("Grid: no compact for the cells at (%d, %d)", (int)x, (int)y);
	const int grid = gridForScreen(cpt->screen);
	if (grid < 0)
		error("(_gridConvertTable[cpt->screen] >= 0) && (_gridConvertTable[cpt->screen] < 70)");
	*resGrid = (uint8)grid;
	*resBitNum = ((y / 8 - 17) * kGridColumns + column) ^ 31;
	// Without this clip the run would carry on at the left end of the next row.
	if (column + bits > kGridColumns)
		bits = kGridColumns - column;
	*resWidth = bits;
	return true;
}

bool Grid::getGridValues(Compact *cpt, uint8 *resGrid, uint32 *resBitNum, uint32 *resWidth) {
	const MegaSet *set = _skyCompact->activeMegaSet(cpt);
	return getGridValues(cpt->xCoord, cpt->yCoord, set->gridWidth, cpt, resGrid, resBitNum, resWidth);
}

void Grid::objectToWalk(uint8 gridIdx, uint32 bitNum, uint32 width) {
	byte *grid = _grids[gridIdx];
	if (!grid)
		return;
	for (uint32 i = 0; i < width && bitNum < kGridColumns * kGridRows; i++) {
		grid[bitNum >> 3] |= (byte)(1 << (bitNum & 7));
		// Cells run from the top bit of a 32-bit group down: cells 0, 31 and 32 are bits 31, 0 and
		// 63. The next cell is therefore one bit lower, or 63 higher from a group's lowest bit.
		bitNum = (bitNum & 31) ? bitNum - 1 : bitNum + 63;
	}
}

void Grid::removeObjectFromWalk(uint8 gridIdx, uint32 bitNum, uint32 width) {
	byte *grid = _grids[gridIdx];
	if (!grid)
		return;
	for (uint32 i = 0; i < width && bitNum < kGridColumns * kGridRows; i++) {
		grid[bitNum >> 3] &= (byte)~(1 << (bitNum & 7));
		bitNum = (bitNum & 31) ? bitNum - 1 : bitNum + 63;
	}
}

void Grid::plotObject(Compact *cpt) {
	uint8 grid;
	uint32 bit, width;
	if (getGridValues(cpt, &grid, &bit, &width))
		objectToWalk(grid, bit, width);
}

void Grid::unplotObject(Compact *cpt) {
	uint8 grid;
	uint32 bit, width;
	if (getGridValues(cpt, &grid, &bit, &width))
		removeObjectFromWalk(grid, bit, width);
}

void Grid::plotCells(uint32 x, uint32 y, uint32 width, Compact *cpt) {
	uint8 grid;
	uint32 bit, cells;
	// getGridValues covers width + 1 cells, hence width - 1 here; 0 is ruled out first because the
	// subtraction would wrap.
	if (width && getGridValues(x, y, width - 1, cpt, &grid, &bit, &cells))
		objectToWalk(grid, bit, cells);
}

void Grid::clearCells(uint32 x, uint32 y, uint32 width, Compact *cpt) {
	uint8 grid;
	uint32 bit, cells;
	if (getGridValues(x, y, width, cpt, &grid, &bit, &cells))
		removeObjectFromWalk(grid, bit, cells);
}

} // End of namespace Sky
