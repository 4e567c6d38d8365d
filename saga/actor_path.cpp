// Path finding in plain scenes: the cell grid, a straight line or a flood fill, and the
// passes that reduce the traced path to a few corners.
#include "saga/actor.h"

#include "common/debug.h"
#include "saga/scene.h"

#include <cstdint>
#include <cstring>

namespace Saga {

namespace {

const Common::Point kPathDirections[8] = { Common::Point(0, -1), Common::Point(1, 0),  Common::Point(0, 1),
	                                       Common::Point(-1, 0), Common::Point(1, -1), Common::Point(1, 1),
	                                       Common::Point(-1, 1), Common::Point(-1, -1) };

struct Expansion {
	int8 direction;
	int8 x, y;
};

const Expansion kExpansions[8][3] = {
	{ { 0, 0, -1 }, { 7, -1, -1 }, { 4, 1, -1 } }, { { 1, 1, 0 }, { 4, 1, -1 }, { 5, 1, 1 } },
	{ { 2, 0, 1 }, { 5, 1, 1 }, { 6, -1, 1 } },    { { 3, -1, 0 }, { 6, -1, 1 }, { 7, -1, -1 } },
	{ { 0, 0, -1 }, { 1, 1, 0 }, { 4, 1, -1 } },   { { 1, 1, 0 }, { 2, 0, 1 }, { 5, 1, 1 } },
	{ { 2, 0, 1 }, { 3, -1, 0 }, { 6, -1, 1 } },   { { 3, -1, 0 }, { 0, 0, -1 }, { 7, -1, -1 } }
};

int16 quickDistance(const Common::Point &p1, const Common::Point &p2) {
	const int h = ABS(p1.x - p2.x) / 2;
	const int v = ABS(p1.y - p2.y);
	return (int16)(h < v ? v + h / 2 : h + v / 2);
}

int sign(int v) {
	return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Walks the line from p1 towards p2 one point at a time (p1 itself excluded).
template<class F>
void walkLine(const Common::Point &point1, const Common::Point &point2, F visit) {
	Common::Point p = point1;
	const int dx = ABS(point2.x - point1.x), dy = ABS(point2.y - point1.y);
	const int sx = sign(point2.x - point1.x), sy = sign(point2.y - point1.y);
	const bool xMajor = dx >= dy;
	const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
	int e = 2 * minor - major;
	for (int i = 0; i < major; i++) {
		while (e >= 0) {
			if (xMajor)
				p.y = (int16)(p.y + sy);
			else
				p.x = (int16)(p.x + sx);
			e -= 2 * major;
		}
		if (xMajor)
			p.x = (int16)(p.x + sx);
		else
			p.y = (int16)(p.y + sy);
		e += 2 * minor;
		if (!visit(p))
			return;
	}
}

} // End of anonymous namespace

int rasterLine(Common::Point *out, int capacity, const Common::Point &point1, const Common::Point &point2) {
	int n = 0;
	walkLine(point1, point2, [&](const Common::Point &p) {
		if (n >= capacity)
			return false;
		out[n++] = p;
		return true;
	});
	return n;
}

void Actor::setPathCell(const Common::Point &p, int8 value) {
	if (p.x < 0 || p.x >= _xCellCount || p.y < 0 || p.y >= _yCellCount)
		error("Actor::setPathCell wrong point");
	_pathCells[p.x + p.y * _pathPitch] = (byte)value;
}

int8 Actor::getPathCell(const Common::Point &p) {
	if (p.x < 0 || p.x >= _xCellCount || p.y < 0 || p.y >= _yCellCount)
		error("Actor::getPathCell wrong point");
	return (int8)_pathCells[p.x + p.y * _pathPitch];
}

void Actor::addBarrier(const Common::Rect &rect) {
	if (_barrierCount < kMaxPathBarriers)
		_barrierList[_barrierCount++] = rect;
}

bool Actor::isLineClear(const Common::Point &point1, const Common::Point &point2) {
	const auto inside = [this](const Common::Point &p) {
		return p.x >= 0 && p.x < _xCellCount && p.y >= 0 && p.y < _yCellCount;
	};
	if (inside(point1) && inside(point2)) {
		// The line keeps within its ends' box, so within the grid: the same walk with a
		// cell pointer and no bounds tests.
		const int dx = ABS(point2.x - point1.x), dy = ABS(point2.y - point1.y);
		const int sx = sign(point2.x - point1.x), sy = sign(point2.y - point1.y) * _pathPitch;
		const bool xMajor = dx >= dy;
		const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
		const int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
		const byte *cell = _pathCells + point1.y * _pathPitch + point1.x;
		// The walk ends on point2's cell, and passes no cell twice: the cell is the count.
		const byte *const end = _pathCells + point2.y * _pathPitch + point2.x;
		// e stays below 2 * minor <= 2 * major after each step, so one minor step at most.
		// A branch on it costs less than a mask here: the mask's sums would lengthen the
		// chain from one step to the next, and the branch follows the slope's pattern.
		int e = 2 * minor - major;
		const int kept = 2 * minor, taken = 2 * minor - 2 * major;
		const int straight = majorStep, slanted = majorStep + minorStep;
		while (cell != end) {
			const bool move = e >= 0;
			cell += move ? slanted : straight;
			e += move ? taken : kept;
			if (*cell == (byte)kPathCellBarrier)
				return false;
		}
		return true;
	}
	bool clear = true;
	walkLine(point1, point2, [&](const Common::Point &p) {
		// Inside the grid by the first tests: the cell is read directly.
		if (p.x < 0 || p.x >= _xCellCount || p.y < 0 || p.y >= _yCellCount ||
		    _pathCells[p.x + p.y * _pathPitch] == (byte)kPathCellBarrier) {
			clear = false;
			return false;
		}
		return true;
	});
	return clear;
}

void Actor::fillGridFromMask(const byte *mask, int maskWidth, int maskHeight, const bool *doorsOpen) {
	// Cells inside the mask by their door's state, the rest barred; row by row.
	// The cell of each mask byte (its type in the high four bits).
	byte cellOf[256];
	for (int type = 0; type < 16; type++)
		memset(cellOf + type * 16, doorsOpen[type] ? kPathCellEmpty : kPathCellBarrier, 16);
	const int maskColumns = MIN(maskWidth, _xCellCount);
	for (int y = 0; y < _yCellCount; y++) {
		byte *row = _pathCells + (size_t)y * _pathPitch;
		int x = 0;
		if (y < maskHeight) {
			const byte *m = mask + (size_t)y * maskWidth;
			// Eight bytes of one type (most of a mask) make eight like cells at once.
			for (; x + 8 <= maskColumns; x += 8) {
				uint64 eight;
				memcpy(&eight, m + x, 8);
				if (((eight ^ (eight >> 8)) & 0x00F0F0F0F0F0F0F0ULL) == 0)
					memset(row + x, cellOf[m[x]], 8);
				else
					for (int k = 0; k < 8; k++)
						row[x + k] = cellOf[m[x + k]];
			}
			for (; x < maskColumns; x++)
				row[x] = cellOf[m[x]];
		}
		memset(row + x, kPathCellBarrier, _xCellCount - x);
	}
}

void Actor::findPath(ActorData *actor, const Common::Point &fromPoint, const Common::Point &toPoint) {
	actor->_walkStepsCount = 0;
	if (fromPoint == toPoint) {
		actor->addWalkStepPoint(toPoint);
		return;
	}
	int maskWidth, maskHeight;
	byte *mask;
	size_t maskLength;
	if (!_vm->_scene->getBGMaskInfoIfLoaded(maskWidth, maskHeight, mask, maskLength))
		error("Scene::validBGMaskPoint _bgMask not loaded");
	bool doorsOpen[16];
	for (int type = 0; type < 16; type++)
		doorsOpen[type] = _vm->_scene->getDoorState(type) == 0;
	// The mask is compared whole: its bytes may change where it lies.
	if (maskWidth != _gridMaskWidth || maskHeight != _gridMaskHeight || maskLength != _gridMask.size() ||
	    memcmp(mask, _gridMask.data(), maskLength)) {
		_maskGridCount = _nextMaskGrid = 0;
		_gridMask.assign(mask, mask + maskLength);
		_gridMaskWidth = maskWidth;
		_gridMaskHeight = maskHeight;
	}
	int made = 0;
	while (made < _maskGridCount && memcmp(doorsOpen, _maskGrids[made].doorsOpen, sizeof(doorsOpen)))
		made++;
	if (made < _maskGridCount) {
		memcpy(_pathGrid.data(), _maskGrids[made].cells.data(), _pathGrid.size());
	} else {
		fillGridFromMask(mask, maskWidth, maskHeight, doorsOpen);
		MaskGrid &g = _maskGrids[_nextMaskGrid];
		_nextMaskGrid = (_nextMaskGrid + 1) % 2;
		_maskGridCount = MIN(_maskGridCount + 1, 2);
		memcpy(g.doorsOpen, doorsOpen, sizeof(doorsOpen));
		g.cells = _pathGrid;
	}
	Common::Point p;
	for (int i = 0; i < _barrierCount; i++) {
		Common::Rect r = _barrierList[i];
		r.left = MAX(r.left, _pathRect.left);
		r.top = MAX(r.top, _pathRect.top);
		r.right = MIN(r.right, _pathRect.right);
		r.bottom = MIN(r.bottom, _pathRect.bottom);
		for (p.y = r.top; p.y < r.bottom; p.y++)
			for (p.x = r.left; p.x < r.right; p.x++)
				setPathCell(p, (int8)kPathCellBarrier);
	}
	if (isLineClear(fromPoint, toPoint)) {
		actor->addWalkStepPoint(fromPoint);
		actor->addWalkStepPoint(toPoint);
		return;
	}
	Common::Point bestPoint;
	const int reached = fillPathArray(fromPoint, toPoint, bestPoint);
	if (bestPoint == fromPoint) {
		actor->addWalkStepPoint(bestPoint);
		return;
	}
	if (reached == 0)
		error("fillPathArray returns zero");
	setActorPath(actor, fromPoint, bestPoint);
}

int Actor::fillPathArray(const Common::Point &fromPoint, const Common::Point &toPoint, Common::Point &bestPoint) {
	const int width = _xCellCount, height = _yCellCount;
	if (fromPoint.x < 0 || fromPoint.x >= width || fromPoint.y < 0 || fromPoint.y >= height)
		return fillPathArrayFromOutside(fromPoint, toPoint, bestPoint);
	// The grid's border of barriers spares each step a bounds test. A queue entry is the
	// cell's index in the bordered grid (never negative) times 8 plus the direction it was
	// entered by.
	const uint32 pitch = (uint32)_pathPitch;
	byte *const grid = _pathGrid.data();
	const size_t capacity = (size_t)width * height + 5;
	if (_fillQueue.size() < capacity)
		_fillQueue.resize(capacity);
	uint32 *const queue = _fillQueue.data();
	// What a step adds to the entry it leaves: a cell's offset times 8 plus the step's
	// direction less the entry's (wrapping round for a step back, as the sum does); and the
	// step's direction, for its cell.
	uint32 steps[8][3];
	byte directions[8][3];
	for (int d = 0; d < 8; d++)
		for (int k = 0; k < 3; k++) {
			directions[d][k] = (byte)kExpansions[d][k].direction;
			steps[d][k] = (uint32)((kExpansions[d][k].y * (int32)pitch + kExpansions[d][k].x) * 8 +
			                       kExpansions[d][k].direction - d);
		}
	const uint32 start = (uint32)(fromPoint.y + 1) * pitch + (uint32)(fromPoint.x + 1);
	uint32 *out = queue;
	for (uint32 d = 0; d < 4; d++)
		*out++ = start * 8 + d;
	grid[start] = 0;
	// A goal off the grid or on a barrier is never reached: the test then reads a byte that
	// stays empty.
	byte never = (byte)kPathCellEmpty;
	const bool goalInside = toPoint.x >= 0 && toPoint.x < width && toPoint.y >= 0 && toPoint.y < height;
	const byte *goal = &never;
	if (goalInside && _pathCells[toPoint.y * _pathPitch + toPoint.x] == (byte)kPathCellEmpty)
		goal = _pathCells + toPoint.y * _pathPitch + toPoint.x;
	// The goal is looked at after every batch of entries; the entries after it that the
	// batch goes on with take cells off the route, which they leave as it is.
	enum { kBatch = 32 };
	bool reached = false;
	for (const uint32 *in = queue; in < out && !reached;) {
		const uint32 *const batchEnd = out - in > kBatch ? in + kBatch : out;
		for (; in < batchEnd; in++) {
			const uint32 entry = *in;
			const uint32 d = entry & 7;
			const uint32 *step = steps[d];
			const byte *direction = directions[d];
			// The three cells differ, so all are read before any is written: the reads do
			// not wait for the writes. A cell taken keeps its value, so each store is
			// unconditional; so is each queue entry, kept only when its cell was empty.
			const uint32 n0 = entry + step[0], n1 = entry + step[1], n2 = entry + step[2];
			byte *c0 = grid + (n0 >> 3), *c1 = grid + (n1 >> 3), *c2 = grid + (n2 >> 3);
			const uint32 v0 = *c0, v1 = *c1, v2 = *c2;
			*c0 = (byte)(v0 == (byte)kPathCellEmpty ? direction[0] : v0);
			*out = n0;
			out += v0 == (byte)kPathCellEmpty;
			*c1 = (byte)(v1 == (byte)kPathCellEmpty ? direction[1] : v1);
			*out = n1;
			out += v1 == (byte)kPathCellEmpty;
			*c2 = (byte)(v2 == (byte)kPathCellEmpty ? direction[2] : v2);
			*out = n2;
			out += v2 == (byte)kPathCellEmpty;
		}
		reached = *goal != (byte)kPathCellEmpty;
	}
	const size_t tail = (size_t)(out - queue);
	const int pointCounter = (int)(tail - 4);
	if (reached) {
		bestPoint = toPoint;
		return pointCounter;
	}
	// The best is the first cell in the order of the fill with the lowest rating, when it
	// is lower than the start's.
	int16 bestRating = quickDistance(fromPoint, toPoint);
	bestPoint = fromPoint;
	// Row = at / pitch by a multiply: exact while at times the reciprocal's error stays
	// below 2^32, which the grid's size keeps.
	const uint64 reciprocal = ((1ULL << 32) + pitch - 1) / pitch;
	const bool exact = (uint64)pitch * pitch * (height + 2) < (1ULL << 32);
	for (size_t i = 4; i < tail; i++) {
		const uint32 at = queue[i] >> 3;
		const uint32 row = exact ? (uint32)((at * reciprocal) >> 32) : at / (uint32)pitch;
		const Common::Point p((int16)(at - row * pitch - 1), (int16)(row - 1));
		const int16 rating = quickDistance(p, toPoint);
		if (rating < bestRating) {
			bestRating = rating;
			bestPoint = p;
		}
	}
	return pointCounter;
}

int Actor::fillPathArrayFromOutside(const Common::Point &fromPoint, const Common::Point &toPoint,
                                    Common::Point &bestPoint) {
	// Every cell is queued once at most, after the four entries of the start; one more
	// slot takes the write of a step that queues nothing.
	const size_t capacity = (size_t)_xCellCount * _yCellCount + 5;
	if (_pathDirectionList.size() < capacity)
		_pathDirectionList.resize(capacity);
	PathDirectionData *queue = _pathDirectionList.data();
	size_t tail = 0;
	int pointCounter = 0;
	int16 bestRating = quickDistance(fromPoint, toPoint);
	bestPoint = fromPoint;
	for (int8 d = 0; d < 4; d++)
		queue[tail++] = { d, fromPoint.x, fromPoint.y };
	if (fromPoint.x >= 0 && fromPoint.x < _xCellCount && fromPoint.y >= 0 && fromPoint.y < _yCellCount)
		setPathCell(fromPoint, 0);
	byte *cells = _pathCells;
	const int width = _xCellCount, height = _yCellCount;
	for (size_t i = 0; i < tail; i++) {
		const PathDirectionData entry = queue[i];
		for (const Expansion &step : kExpansions[entry.direction]) {
			const int x = entry.x + step.x, y = entry.y + step.y;
			if (x < 0 || x >= width || y < 0 || y >= height)
				continue;
			// Which cells the fill reaches cannot be guessed: no branch on it.
			byte &cell = cells[(size_t)y * _pathPitch + x];
			const bool empty = cell == (byte)kPathCellEmpty;
			cell = empty ? (byte)step.direction : cell;
			queue[tail] = { step.direction, (int16)x, (int16)y };
			tail += empty;
			pointCounter += empty;
			const Common::Point next((int16)x, (int16)y);
			if (next == toPoint && empty) {
				bestPoint = toPoint;
				return pointCounter;
			}
			const int16 rating = quickDistance(next, toPoint);
			if (rating < bestRating && empty) {
				bestRating = rating;
				bestPoint = next;
			}
		}
	}
	return pointCounter;
}

void Actor::setActorPath(ActorData *actor, const Common::Point &fromPoint, const Common::Point &toPoint) {
	// Back from the goal by the directions the fill left, into a buffer that lasts: the
	// point in registers and a cell index beside it, so that each step waits only on its
	// cell's read. The fill's tree passes no cell twice: one point a cell at most, and the
	// start, which may lie off the grid.
	const size_t capacity = (size_t)_xCellCount * _yCellCount + 1;
	if (_traceBuffer.size() < capacity)
		_traceBuffer.resize(capacity);
	Common::Point *const trace = _traceBuffer.data();
	Common::Point *out = trace;
	*out++ = toPoint;
	int offsets[8];
	for (int d = 0; d < 8; d++)
		offsets[d] = kPathDirections[d].y * _pathPitch + kPathDirections[d].x;
	const byte *const cells = _pathCells;
	const int width = _xCellCount, height = _yCellCount;
	int x = toPoint.x, y = toPoint.y;
	ptrdiff_t at = (ptrdiff_t)y * _pathPitch + x;
	while (x != fromPoint.x || y != fromPoint.y) {
		if (x < 0 || x >= width || y < 0 || y >= height)
			error("Actor::getPathCell wrong point");
		const int direction = cells[at];
		if (direction > 7)
			error("Actor::setActorPath error direction 0x%X", direction);
		if (out == trace + capacity)
			error("Actor::setActorPath route longer than the grid");
		x -= kPathDirections[direction].x;
		y -= kPathDirections[direction].y;
		at -= offsets[direction];
		*out++ = Common::Point((int16)x, (int16)y);
	}
	_pathList.assign(trace, out);
	_pathListIndex = (int)_pathList.size() - 1;
	traceToNodes();
	pruneNodes();
	nodesToPath();
	straightenPath();
	for (const PathNode &node : _pathNodeList)
		actor->addWalkStepPoint(node.point);
}

void Actor::traceToNodes() {
	_pathNodeList.clear();
	// From the start (the path's last point) to the goal (its first).
	int i = _pathListIndex;
	_pathNodeList.push_back({ _pathList[i], 0 });
	Common::Point direction(0, 0);
	bool newRun = true;
	while (i > 0) {
		const Common::Point p1 = _pathList[i];
		const Common::Point p2 = _pathList[i - 1];
		if (newRun) {
			direction = Common::Point((int16)sign(p2.x - p1.x), (int16)sign(p2.y - p1.y));
			newRun = false;
		}
		if (p1.x + direction.x != p2.x || p1.y + direction.y != p2.y) {
			_pathNodeList.push_back({ p1, 0 });
			newRun = true;
			continue;
		}
		i--;
	}
	_pathNodeList.push_back({ _pathList[0], 0 });
}

void Actor::pruneNodes() {
	int last = (int)_pathNodeList.size() - 1;
	auto removed = [&](int k) { return _pathNodeList[k].point.x == -1; };
	auto remove = [&](int k) { _pathNodeList[k].point.x = -1; };
	if (isLineClear(_pathNodeList[0].point, _pathNodeList[last].point)) {
		_pathNodeList[1] = _pathNodeList[last];
		_pathNodeList.resize(2);
		last = 1;
	}
	if (last < 4)
		return;
	for (int i = last - 1; i > 1; i--) {
		if (!removed(i) && isLineClear(_pathNodeList[0].point, _pathNodeList[i].point))
			for (int j = 1; j < i; j++)
				remove(j);
	}
	for (int i = 1; i < last - 1; i++) {
		if (!removed(i) && isLineClear(_pathNodeList[last].point, _pathNodeList[i].point))
			for (int j = i + 1; j < last; j++)
				remove(j);
	}
	compactNodes();
	last = (int)_pathNodeList.size() - 1;
	for (int i = 1; i < last - 1; i++) {
		if (removed(i))
			continue;
		for (int j = i + 2; j < last; j++) {
			if (!removed(j) && isLineClear(_pathNodeList[i].point, _pathNodeList[j].point))
				for (int k = i + 1; k < j; k++)
					remove(k);
		}
	}
	compactNodes();
}

void Actor::compactNodes() {
	// Kept nodes move down over the removed ones; the order stays.
	std::vector<PathNode> kept;
	for (size_t i = 0; i < _pathNodeList.size(); i++)
		if (i == 0 || _pathNodeList[i].point.x != -1)
			kept.push_back(_pathNodeList[i]);
	_pathNodeList.swap(kept);
}

void Actor::nodesToPath() {
	const size_t capacity = _pathList.size();
	std::vector<Common::Point> points(capacity, Common::Point(-1, -1));
	int index = 0;
	points[0] = _pathNodeList[0].point;
	_pathNodeList[0].link = 0;
	for (size_t i = 0; i + 1 < _pathNodeList.size(); i++) {
		const int n = rasterLine(&points[index + 1], (int)capacity - index - 1, _pathNodeList[i].point,
		                         _pathNodeList[i + 1].point);
		index += n;
		_pathNodeList[i + 1].link = index;
	}
	_pathList.swap(points);
	_pathListIndex = index;
}

void Actor::straightenPath() {
	if (_pathNodeList.size() < 3)
		return;
	const int lastNode = (int)_pathNodeList.size() - 1;
	_newPathNodeList.clear();
	_newPathNodeList.push_back(_pathNodeList[0]);
	for (int i = 1; i < lastNode; i++) {
		_newPathNodeList.push_back(_pathNodeList[i]);
		const int link = _pathNodeList[i].link;
		for (int n = 5; n >= 1; n--) {
			const int start = link - n, end = link + n;
			if (start < 0 || end > _pathListIndex)
				continue;
			if (_pathList[start].x == -1 || _pathList[end].x == -1)
				continue;
			if (!isLineClear(_pathList[start], _pathList[end]))
				continue;
			for (size_t k = 1; k < _newPathNodeList.size(); k++) {
				if (_newPathNodeList[k].link >= start) {
					_newPathNodeList[k] = { _pathList[start], start };
					_newPathNodeList.resize(k + 2);
					break;
				}
			}
			_newPathNodeList.back() = { _pathList[end], end };
			for (int k = start + 1; k < end; k++)
				_pathList[k].x = -1;
			break;
		}
	}
	_newPathNodeList.push_back(_pathNodeList[lastNode]);
	_pathNodeList.clear();
	for (size_t i = 0; i < _newPathNodeList.size(); i++)
		if (i + 1 == _newPathNodeList.size() || _newPathNodeList[i].point != _newPathNodeList[i + 1].point)
			_pathNodeList.push_back(_newPathNodeList[i]);
}

} // End of namespace Saga
