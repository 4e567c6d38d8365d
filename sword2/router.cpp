// Broken Sword 2: the router: the walk grids in force, the search for the cheapest route
// over their nodes, its smoothing into straight and diagonal moves, and the modules of whole
// steps that the walk animation is built from.
#include "sword2/router.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

const int16 kUnreached = 9999;
const int32 kWalkSlotBytes = Router::kWalkSlotEntries * (int32)sizeof(WalkData);

int32 sign(int32 v) {
	return v < 0 ? -1 : 1;
}

bool within(int64 v, int64 a, int64 b) {
	return v >= a && v <= b;
}

} // End of anonymous namespace

void ObjectWalkdata::read(const byte *addr) {
	const byte *p = addr;
	auto next = [&p]() {
		const int32 v = (int32)READ_LE_UINT32(p);
		p += 4;
		return v;
	};
	nWalkFrames = next();
	usingStandingTurnFrames = next();
	usingWalkingTurnFrames = next();
	usingSlowInFrames = next();
	usingSlowOutFrames = next();
	for (int i = 0; i < 8; i++)
		nSlowInFrames[i] = next();
	for (int i = 0; i < 8; i++)
		leadingLeg[i] = next();
	for (int i = 0; i < 8 * 13; i++)
		dx[i] = next();
	for (int i = 0; i < 8 * 13; i++)
		dy[i] = next();
}

Router::Router(Sword2Engine *vm)
    : _vm(vm) {
	_standbyX = _standbyY = 0;
	_standbyDir = 0;
	_routeSlots[0] = _routeSlots[1] = nullptr;
	memset(_bars, 0, sizeof(_bars));
	memset(_node, 0, sizeof(_node));
	memset(_linked, -1, sizeof(_linked));
	memset(_lastBlocker, -1, sizeof(_lastBlocker));
	memset(_nodeBlocker, -1, sizeof(_nodeBlocker));
	memset(_walkGridList, 0, sizeof(_walkGridList));
	_nBars = _nNodes = 0;
	_startX = _startY = _startDir = _targetX = _targetY = _targetDir = 0;
	_scaleA = _scaleB = 0;
	memset(_route, 0, sizeof(_route));
	memset(_smoothPath, 0, sizeof(_smoothPath));
	memset(_modularPath, 0, sizeof(_modularPath));
	_routeLength = _smoothIndex = 0;
	_pathOverflow = false;
	_framesPerStep = _framesPerChar = 0;
	memset(&_walkData, 0, sizeof(_walkData));
	memset(_stepDx, 0, sizeof(_stepDx));
	memset(_stepDy, 0, sizeof(_stepDy));
	_diagStepX = _diagStepY = 0;
	_firstStandFrame = _firstStandingTurnLeftFrame = _firstStandingTurnRightFrame = 0;
	_firstWalkingTurnLeftFrame = _firstWalkingTurnRightFrame = 0;
	memset(_firstSlowInFrame, 0, sizeof(_firstSlowInFrame));
	_firstSlowOutFrame = _numberOfSlowOutFrames = 0;
	_stepCount = _moduleX = _moduleY = _currentDir = _lastCount = 0;
	_walkOverflow = 0;
}

Router::~Router() {
	freeAllRouteSlots();
}

// ---- walk grids and route slots ----

void Router::addWalkGrid(int32 gridResource) {
	for (int i = 0; i < kMaxWalkGrids; i++)
		if (_walkGridList[i] == gridResource)
			return;
	for (int i = 0; i < kMaxWalkGrids; i++) {
		if (!_walkGridList[i]) {
			_walkGridList[i] = gridResource;
			return;
		}
	}
	error("_walkGridList[] full");
}

void Router::removeWalkGrid(int32 gridResource) {
	for (int i = 0; i < kMaxWalkGrids; i++) {
		if (_walkGridList[i] == gridResource) {
			_walkGridList[i] = 0;
			return;
		}
	}
}

void Router::resetWalkGrids() {
	memset(_walkGridList, 0, sizeof(_walkGridList));
}

int32 Router::routeSlotIndex() {
	// The player has slot 0, whatever other mega is being run slot 1.
	return _vm->_logic->readVar(kVarId) == kPlayerRes ? 0 : 1;
}

void Router::allocRouteSlot() {
	const int32 slot = routeSlotIndex();
	free(_routeSlots[slot]);
	_routeSlots[slot] = (WalkData *)calloc(kWalkSlotEntries, sizeof(WalkData));
	if (!_routeSlots[slot])
		error("Out of memory for a walk of %d bytes", (int)kWalkSlotBytes);
}

WalkData *Router::getRouteSlot() {
	return _routeSlots[routeSlotIndex()];
}

void Router::freeRouteSlot() {
	const int32 slot = routeSlotIndex();
	free(_routeSlots[slot]);
	_routeSlots[slot] = nullptr;
}

void Router::freeAllRouteSlots() {
	for (int i = 0; i < 2; i++) {
		free(_routeSlots[i]);
		_routeSlots[i] = nullptr;
	}
}

void Router::loadWalkGrid() {
	_nBars = 0;
	_nNodes = 1;
	for (int i = 0; i < kMaxWalkGrids; i++) {
		if (!_walkGridList[i])
			continue;
		const uint32 res = (uint32)_walkGridList[i];
		if (!_vm->_resman->resourceExists(res))
			error("Walk grid %u does not exist", res);
		byte *fPolygrid = _vm->_resman->openResource(res);
		const ResourceName name(fPolygrid);
		if (_vm->_resman->fetchType(fPolygrid) != WALK_GRID_FILE)
			error("Resource %u (%s) is no walk grid", res, name.text);
		const uint32 size = _vm->resourceSize(fPolygrid);
		byte *p = _vm->section(fPolygrid, kResourceHeaderSize, 8, "walk grid counts");
		const uint32 numBars = READ_LE_UINT32(p), numNodes = READ_LE_UINT32(p + 4);
		if (numBars >= (uint32)(kMaxBars - _nBars) || numNodes >= (uint32)(kMaxNodes - _nNodes))
			error("Walk grid %u (%s) brings the bars to %u and the nodes to %u; at most %d of each fit", res, name.text,
			      _nBars + numBars, _nNodes + numNodes, kMaxBars - 1);
		if (kResourceHeaderSize + 8 + 24ull * numBars + 4ull * numNodes > size)
			error("Walk grid %u (%s): %u bars and %u nodes lie past its end", res, name.text, numBars, numNodes);
		p += 8;
		for (uint32 j = 0; j < numBars; j++, p += 24) {
			GridBar &b = _bars[_nBars + j];
			b.x1 = (int16)READ_LE_UINT16(p);
			b.y1 = (int16)READ_LE_UINT16(p + 2);
			b.x2 = (int16)READ_LE_UINT16(p + 4);
			b.y2 = (int16)READ_LE_UINT16(p + 6);
			b.xmin = (int16)READ_LE_UINT16(p + 8);
			b.ymin = (int16)READ_LE_UINT16(p + 10);
			b.xmax = (int16)READ_LE_UINT16(p + 12);
			b.ymax = (int16)READ_LE_UINT16(p + 14);
			b.dx = (int16)READ_LE_UINT16(p + 16);
			b.dy = (int16)READ_LE_UINT16(p + 18);
			b.co = (int32)READ_LE_UINT32(p + 20);
		}
		for (uint32 j = 0; j < numNodes; j++, p += 4) {
			_node[_nNodes + j].x = (int16)READ_LE_UINT16(p);
			_node[_nNodes + j].y = (int16)READ_LE_UINT16(p + 2);
		}
		_vm->_resman->closeResource(res);
		_nBars += (int32)numBars;
		_nNodes += (int32)numNodes;
	}
	// The bars last met were those of the grids loaded before.
	memset(_lastBlocker, -1, sizeof(_lastBlocker));
	memset(_nodeBlocker, -1, sizeof(_nodeBlocker));
	_barIndex.build(_nBars, [this](int32 i, int axis, int32 &from, int32 &to) {
		from = axis ? _bars[i].ymin : _bars[i].xmin;
		to = axis ? _bars[i].ymax : _bars[i].xmax;
	});
}

void Router::setUpWalkGrid(byte *ob_mega, int32 x, int32 y, int32 dir) {
	loadWalkGrid();
	const MegaRecord mega(ob_mega);
	_startX = mega.getFeetX();
	_startY = mega.getFeetY();
	_startDir = mega.getCurDir();
	_targetX = x;
	_targetY = y;
	_targetDir = dir;
	_scaleA = mega.getScaleA();
	_scaleB = mega.getScaleB();

	_node[0].x = (int16)_startX;
	_node[0].y = (int16)_startY;
	_node[0].level = 1;
	_node[0].prev = 0;
	_node[0].dist = 0;
	for (int i = 1; i < _nNodes; i++) {
		_node[i].level = 0;
		_node[i].prev = 0;
		_node[i].dist = kUnreached;
	}
	_node[_nNodes].x = (int16)_targetX;
	_node[_nNodes].y = (int16)_targetY;
	_node[_nNodes].level = 0;
	_node[_nNodes].prev = 0;
	_node[_nNodes].dist = kUnreached;
}

// ---- the route ----

int32 Router::routeFinder(byte *ob_mega, byte *ob_walkdata, int32 x, int32 y, int32 dir) {
	WalkData *walkAnim = getRouteSlot();
	if (!walkAnim)
		error("routeFinder: no walk buffer for object %d", (int)_vm->_logic->readVar(kVarId));
	setUpWalkGrid(ob_mega, x, y, dir);
	// A walk record that cannot give whole steps gives no route.
	if (!readWalkData(ob_walkdata))
		return kNoRoute;

	const int32 routeFlag = findRoute();
	if (routeFlag == kRouteFound) {
		if (!smoothestPath())
			return kNoRoute;
		bool solid = false;
		if (_targetDir == kDirAny && buildSolidModules())
			solid = solidWalkAnimator(walkAnim) != 0;
		if (!solid && (!buildSlidyModules() || !slidyWalkAnimator(walkAnim)))
			return kNoRoute;
	} else if (routeFlag == kRouteThere) {
		if (_targetDir > 7)
			_targetDir = _startDir;
		_modularPath[0] = {_startX, _startY, _startDir, 0};
		_modularPath[1] = {_startX, _startY, _targetDir, 0};
		_modularPath[2] = {_startX, _startY, kDirEnd, 255};
		if (!slidyWalkAnimator(walkAnim))
			return kNoRoute;
	}
	return routeFlag;
}

int32 Router::findRoute() {
	if (_startX == _targetX && _startY == _targetY)
		return kRouteThere;
	if (targetOnBar(_targetX, _targetY))
		return kRouteOnBar;
	memset(_linked, -1, sizeof(_linked));
	// Every pass that changes something lowers a distance; the passes are bounded anyway.
	for (int32 level = 1; level < 2 * kMaxNodes && scanLevel(level); level++) {
	}
	if (_node[_nNodes].dist < kUnreached)
		return extractRoute() ? kRouteFound : kNoRoute;
	return kNoRoute;
}

bool Router::scanLevel(int32 level) {
	bool changed = false;
	GridNode &target = _node[_nNodes];
	for (int i = 0; i < _nNodes; i++) {
		// Every step costs at least 1, so a node as far as the target, or 1 short of it,
		// cannot better it or any node it reaches.
		const int32 di = _node[i].dist;
		if (di + 1 >= target.dist || _node[i].level != level)
			continue;
		const int32 x1 = _node[i].x, y1 = _node[i].y;
		for (int j = _nNodes; j > 0; j--) {
			GridNode &n = _node[j];
			if (n.dist <= di + 1)
				continue;
			const int32 ax = abs(n.x - x1), ay = abs(n.y - y1);
			int32 distance;
			// ax > 4.5 ay, without floating point (the handheld has no FPU).
			if (2 * ax > 9 * ay)
				distance = (8 * ax + 18 * ay) / (54 * 8) + 1;
			else
				distance = (6 * ax + 36 * ay) / (36 * 14) + 1;
			const int32 d = di + distance;
			if (d >= target.dist || d >= n.dist)
				continue;
			int8 &linked = _linked[i][j];
			if (linked < 0)
				linked = (int8)checkConnection(0, x1, y1, n.x, n.y, i, j);
			if (linked) {
				n.level = (int16)(level + 1);
				n.dist = (int16)d;
				n.prev = (int16)i;
				changed = true;
			}
		}
	}
	return changed;
}

int32 Router::targetOnBar(int32 x, int32 y) {
	for (int i = 0; i < _nBars; i++) {
		const GridBar &b = _bars[i];
		if (b.xmin > x + 1 || b.xmax < x - 1 || b.ymin > y + 1 || b.ymax < y - 1)
			continue;
		const int64 yc = b.dx ? b.y1 + ((int64)(x - b.x1) * b.dy) / b.dx : 0;
		bool onLine = within(yc, y - 1, y + 1);
		if (!onLine) {
			const int64 xc = b.dy ? b.x1 + ((int64)(y - b.y1) * b.dx) / b.dy : 0;
			onLine = within(xc, x - 1, x + 1);
		}
		if (onLine) {
			debug(5, "RouteFail due to target on a line %d %d", (int)x, (int)y);
			return kRouteOnBar;
		}
	}
	return 0;
}

// A leg of a way, with the terms of its line worked out once for every bar tested.
struct Router::Leg {
	enum Kind { kPoint,
		        kUpright,
		        kLevel,
		        kSlanted };
	Kind kind;
	int32 x1, y1;
	int32 xmin, ymin, xmax, ymax;
	// The products of real coordinates pass 32 bits.
	int64 ldx, ldy, t;

	// Which of the eight directions (or none, 4) the leg runs in; 8 less that, back.
	int heading() const { return ((ldx > 0) - (ldx < 0) + 1) * 3 + (ldy > 0) - (ldy < 0) + 1; }

	void set(int32 ax, int32 ay, int32 bx, int32 by) {
		x1 = ax;
		y1 = ay;
		xmin = MIN(ax, bx);
		xmax = MAX(ax, bx);
		ymin = MIN(ay, by);
		ymax = MAX(ay, by);
		ldx = (int64)bx - ax;
		ldy = (int64)by - ay;
		if (ldx && ldy) {
			kind = kSlanted;
			t = ay * ldx - ax * ldy;
		} else {
			kind = ldy ? kUpright : ldx ? kLevel
			                            : kPoint;
			t = 0;
		}
	}
};

namespace {

bool boxesMeet(const GridBar &b, const Router::Leg &l) {
	return !(l.xmax < b.xmin || l.xmin > b.xmax || l.ymax < b.ymin || l.ymin > b.ymax);
}

// Whether the lines of a bar whose box meets the leg's and of the leg cross inside both boxes
// give or take a pixel.
bool slantedLegMeets(const GridBar &b, const Router::Leg &l) {
	const int64 ldx = l.ldx, ldy = l.ldy, t = l.t;
	const int64 m = b.dx * ldy, o = ldx * b.dy;
	if (m == o)
		return false;
	// Across a steep bar the crossing's column nearly always matches, so there the height is
	// tested first.
	auto across = [&]() {
		return Common::quotientWithin((int64)b.co * ldx - t * b.dx, m - o, (int64)MAX(l.xmin, (int32)b.xmin) - 1,
		                              (int64)MIN(l.xmax, (int32)b.xmax) + 1);
	};
	auto down = [&]() {
		return Common::quotientWithin((int64)b.co * ldy - t * b.dy, m - o, (int64)MAX(l.ymin, (int32)b.ymin) - 1,
		                              (int64)MIN(l.ymax, (int32)b.ymax) + 1);
	};
	return abs(b.dx) < abs(b.dy) ? down() && across() : across() && down();
}

// The same, for a bar found near the leg but most likely not crossing it.
bool slantedLegCrosses(const GridBar &b, const Router::Leg &l) {
	const int64 ldx = l.ldx, ldy = l.ldy, t = l.t;
	// A crossing that passes lies within 2 pixels of the bar's box (it is truncated): when
	// the leg's line misses that box widened by 3, nothing below can pass. Most bars near
	// a long slanted leg go here for four multiplications.
	const int64 left = (int64)b.xmin - 3, right = (int64)b.xmax + 3, top = (int64)b.ymin - 3,
	            bottom = (int64)b.ymax + 3;
	const int64 low = ldx * (ldx > 0 ? top : bottom) - ldy * (ldy > 0 ? right : left) - t;
	const int64 high = ldx * (ldx > 0 ? bottom : top) - ldy * (ldy > 0 ? left : right) - t;
	if (low >= 0 || high <= 0)
		return false;
	return slantedLegMeets(b, l);
}

bool levelLegCrosses(const GridBar &b, const Router::Leg &l) {
	if (b.dy == 0)
		return true;
	return Common::quotientWithin((int64)(l.y1 - b.y1) * b.dx, b.dy, (int64)l.xmin - 1 - b.x1, (int64)l.xmax + 1 - b.x1);
}

bool uprightLegCrosses(const GridBar &b, const Router::Leg &l) {
	if (b.dx == 0)
		return true;
	return Common::quotientWithin((int64)(l.x1 - b.x1) * b.dy, b.dx, (int64)l.ymin - 1 - b.y1, (int64)l.ymax + 1 - b.y1);
}

bool legCrosses(const GridBar &b, const Router::Leg &l) {
	if (!boxesMeet(b, l))
		return false;
	switch (l.kind) {
	case Router::Leg::kPoint:
		return false;
	case Router::Leg::kUpright:
		return uprightLegCrosses(b, l);
	case Router::Leg::kLevel:
		return levelLegCrosses(b, l);
	default:
		return slantedLegMeets(b, l);
	}
}

} // End of anonymous namespace

int32 Router::checkSegment(int32 x1, int32 y1, int32 x2, int32 y2) {
	Leg l;
	l.set(x1, y1, x2, y2);
	return blockerOf(l) < 0;
}

bool Router::segmentClearByEveryBar(int32 x1, int32 y1, int32 x2, int32 y2) const {
	Leg l;
	l.set(x1, y1, x2, y2);
	for (int32 i = 0; i < _nBars; i++)
		if (legCrosses(_bars[i], l))
			return false;
	return true;
}

template <class Crosses>
int32 Router::firstBarCrossing(const Leg &l, int32 xmin, int32 ymin, int32 xmax, int32 ymax, uint64 *seen,
                               Crosses crosses) const {
	uint64 bits[kBarWords];
	_barIndex.candidates(xmin, ymin, xmax, ymax, bits);
	for (int w = 0; w < kBarWords; w++) {
		uint64 left = bits[w];
		if (seen) {
			left &= ~seen[w];
			seen[w] |= left;
		}
		while (left) {
			const int32 i = w * 64 + __builtin_ctzll(left);
			left &= left - 1;
			if (boxesMeet(_bars[i], l) && crosses(_bars[i], l))
				return i;
		}
	}
	return -1;
}

int32 Router::slantedBlocker(const Leg &l) const {
	auto crosses = [](const GridBar &b, const Leg &leg) { return slantedLegCrosses(b, leg); };
	const int64 len = MAX((int64)l.xmax - l.xmin, (int64)l.ymax - l.ymin);
	// Pieces of kLegPiece to twice that, a power of two of them; the steps below stay inside
	// 32 bits for legs of up to 2^17 pixels, which is more than walk grids' 16-bit coordinates give.
	const int32 m = len < 2 * kLegPiece || len >= (1 << 17) ? 0 : (31 - __builtin_clz((uint32)len)) - kLegPieceShift;
	if (m == 0)
		return firstBarCrossing(l, l.xmin, l.ymin, l.xmax, l.ymax, nullptr, crosses);
	// A long leg is searched a piece at a time from its start: most legs the search tries are
	// blocked, most often near where they start, and the search ends at the first bar found.
	// A bar that crosses the leg does so within 2 pixels of both boxes, so it meets the box of
	// the piece its crossing lies in widened by 2, or beyond an end of the leg (by at most 2
	// pixels along both axes) the end piece's widened by 4.
	const int32 dx = (int32)l.ldx, dy = (int32)l.ldy;
	const int32 pieces = 1 << m;
	uint64 seen[kBarWords] = {};
	// Where the line is at a fraction k / pieces of the leg, rounded down: the true place lies
	// less than a pixel on.
	int32 xA = l.x1, yA = l.y1;
	for (int32 k = 1; k <= pieces; k++) {
		const int32 xB = l.x1 + ((k * dx) >> m), yB = l.y1 + ((k * dy) >> m);
		const int32 margin = k == 1 || k == pieces ? 4 : 2;
		const int32 b = firstBarCrossing(l, MIN(xA, xB) - margin, MIN(yA, yB) - margin, MAX(xA, xB) + 1 + margin,
		                                 MAX(yA, yB) + 1 + margin, seen, crosses);
		if (b >= 0)
			return b;
		xA = xB;
		yA = yB;
	}
	return -1;
}

int32 Router::blockerOf(const Leg &l) const {
	switch (l.kind) {
	case Leg::kPoint:
		return -1;
	case Leg::kUpright:
		return firstBarCrossing(l, l.xmin, l.ymin, l.xmax, l.ymax, nullptr,
		                        [](const GridBar &b, const Leg &leg) { return uprightLegCrosses(b, leg); });
	case Leg::kLevel:
		return firstBarCrossing(l, l.xmin, l.ymin, l.xmax, l.ymax, nullptr,
		                        [](const GridBar &b, const Leg &leg) { return levelLegCrosses(b, leg); });
	default:
		return slantedBlocker(l);
	}
}

int32 Router::checkConnection(int32 status, int32 x1, int32 y1, int32 x2, int32 y2, int32 from, int32 to) {
	const int32 ldx = x2 - x1, ldy = y2 - y1;
	const int32 sx = sign(ldx), sy = sign(ldy);
	const int32 ax = abs(ldx), ay = abs(ldy);
	struct Way {
		int32 bit;
		int32 points[4][2];
		int32 count;
	};
	Way ways[4];
	if ((int64)ay * _diagStepX < (int64)ax * _diagStepY) {
		const int32 ddx = (int32)(((int64)ay * _diagStepX) / _diagStepY);
		const int32 sdx = sx * (ax - ddx);
		const int32 d = x1 + sx * ddx;
		ways[0] = {2, {{x1, y1}, {x1 + sdx, y1}, {x2, y2}}, 3};
		ways[1] = {4, {{x1, y1}, {d, y2}, {x2, y2}}, 3};
		ways[2] = {1, {{x1, y1}, {x1 + sdx / 2, y1}, {d + sdx / 2, y2}, {x2, y2}}, 4};
		ways[3] = {8,
		           {{x1, y1}, {x1 + sx * ddx / 2, y1 + sy * ay / 2}, {x1 + sdx + sx * ddx / 2, y1 + sy * ay / 2}, {x2, y2}},
		           4};
	} else {
		const int32 ddy = (int32)(((int64)ax * _diagStepY) / _diagStepX);
		const int32 sdy = sy * (ay - ddy);
		const int32 d = y1 + sy * ddy;
		ways[0] = {2, {{x1, y1}, {x1, y1 + sdy}, {x2, y2}}, 3};
		ways[1] = {4, {{x1, y1}, {x2, d}, {x2, y2}}, 3};
		ways[2] = {1, {{x1, y1}, {x1, y1 + sdy / 2}, {x2, d + sdy / 2}, {x2, y2}}, 4};
		ways[3] = {8,
		           {{x1, y1}, {x1 + sx * ax / 2, y1 + sy * ddy / 2}, {x1 + sx * ax / 2, y1 + sdy + sy * ddy / 2}, {x2, y2}},
		           4};
	}
	int32 mask = 0;
	for (int wi = 0; wi < 4; wi++) {
		const Way &w = ways[wi];
		const int32 n = w.count - 1;
		// A way is clear when no bar crosses any of its legs. Most pairs of nodes the search
		// tries are walled off, and a leg from a node is most often blocked by the bar that
		// blocked the last leg from that node in the same direction: that bar is tried first.
		// Legs between two bends try the bar that last blocked the same way.
		Leg legs[3];
		int16 *hints[3];
		bool clear = true;
		for (int i = 0; i < n && clear; i++) {
			const int32 *p = w.points[i], *q = w.points[i + 1];
			legs[i].set(p[0], p[1], q[0], q[1]);
			if (i == 0 && from >= 0)
				hints[i] = &_nodeBlocker[from][legs[i].heading()];
			else if (i == n - 1 && to >= 0)
				hints[i] = &_nodeBlocker[to][8 - legs[i].heading()];
			else
				hints[i] = &_lastBlocker[wi];
			const int16 h = *hints[i];
			clear = h < 0 || !legCrosses(_bars[h], legs[i]);
		}
		for (int i = 0; i < n && clear; i++) {
			const int32 b = blockerOf(legs[i]);
			if (b >= 0) {
				*hints[i] = (int16)b;
				clear = false;
			}
		}
		if (!clear)
			continue;
		if (status == 0)
			return w.count - 1;
		mask |= w.bit;
	}
	return mask;
}

bool Router::extractRoute() {
	int32 p = _nNodes, count = 0;
	RouteSection back[kRouteSize];
	// The chain of nodes ends at the start; a route of more than 50 points is no route.
	for (;;) {
		if (count >= kRouteSize)
			return false;
		back[kRouteSize - 1 - count].x = _node[p].x;
		back[kRouteSize - 1 - count].y = _node[p].y;
		count++;
		if (p == 0)
			break;
		p = _node[p].prev;
	}
	for (int i = 0; i < count; i++)
		_route[i] = back[kRouteSize - count + i];
	_routeLength = count - 1;

	for (int i = 0; i < _routeLength; i++) {
		const int32 ldx = _route[i + 1].x - _route[i].x, ldy = _route[i + 1].y - _route[i].y;
		const int32 dirX = ldx < 0 ? 6 : 2, dirY = ldy < 0 ? 0 : 4;
		if ((int64)abs(ldy) * _diagStepX < (int64)abs(ldx) * _diagStepY)
			_route[i].dirS = dirX;
		else
			_route[i].dirS = dirY;
		_route[i].dirD = sign(ldx) * sign(ldy) + 2 + (ldx < 0 ? 4 : 0);
	}
	if (_targetDir == kDirAny) {
		_route[_routeLength].dirS = _route[_routeLength - 1].dirS;
		_route[_routeLength].dirD = _route[_routeLength - 1].dirD;
	} else {
		_route[_routeLength].dirS = _targetDir;
		_route[_routeLength].dirD = _targetDir;
	}
	return true;
}

bool Router::smoothestPath() {
	static const int32 kTurnCost[8] = {0, 1, 3, 5, 7, 5, 3, 1};
	auto turn = [](int32 from, int32 to) { return kTurnCost[(from - to) & 7]; };

	_smoothPath[0] = {_startX, _startY, _startDir, 0};
	_smoothIndex = 1;
	_pathOverflow = false;
	const int32 lastDir = _startDir;
	int32 steps = 0;
	for (int p = 0; p < _routeLength; p++) {
		const int32 dirS = _route[p].dirS, dirD = _route[p].dirD;
		const int32 nS = _route[p + 1].dirS, nD = _route[p + 1].dirD;
		int32 option[4] = {0, 1, 2, 3};
		int32 cost[4];
		cost[0] = turn(dirS, lastDir) + MIN(turn(dirS, nS), turn(dirS, nD)) + 3;
		cost[1] = turn(dirS, lastDir) + MIN(turn(dirD, nD), turn(dirD, nS));
		cost[2] = turn(dirD, lastDir) + MIN(turn(dirS, nS), turn(dirS, nD));
		cost[3] = turn(dirD, lastDir) + MIN(turn(dirD, nD), turn(dirD, nS)) + 3;
		for (int pass = 0; pass < 3; pass++) {
			for (int i = 0; i < 3; i++) {
				if (cost[i] > cost[i + 1]) {
					int32 t = cost[i];
					cost[i] = cost[i + 1];
					cost[i + 1] = t;
					t = option[i];
					option[i] = option[i + 1];
					option[i + 1] = t;
				}
			}
		}
		const int32 options = checkConnection(1, _route[p].x, _route[p].y, _route[p + 1].x, _route[p + 1].y);
		// The search found the section clear, so some way must be: else the grid is odd.
		if (!options)
			return false;
		int i = 0;
		while (!(options & (1 << option[i])))
			i++;
		steps = addSmoothSection(option[i], p, dirS, dirD);
		if (!steps || _pathOverflow)
			return false;
	}
	if (steps >= kRouteSize)
		return false;
	_smoothPath[steps].dir = kDirEnd;
	_smoothPath[steps].num = 255;
	return true;
}

int32 Router::addSmoothSection(int32 option, int32 p, int32 dirS, int32 dirD) {
	if (p == 0)
		_smoothIndex = 1;
	const int32 x = _route[p].x, y = _route[p].y;
	const int32 x2 = _route[p + 1].x, y2 = _route[p + 1].y;
	const int32 ldx = x2 - x, ldy = y2 - y;
	const int32 sx = sign(ldx), sy = sign(ldy);
	const int32 ax = abs(ldx), ay = abs(ldy);
	int32 dxd, dyd, dxs, dys, nD, nS;
	if (dirS == 0 || dirS == 4) {
		dxd = sx * ax;
		dyd = sy * (int32)(((int64)ax * _diagStepY) / _diagStepX);
		dxs = 0;
		dys = sy * (ay - abs(dyd));
		nD = (dxd + _stepDx[dirD] / 2) / _stepDx[dirD];
		nS = (dys + _stepDy[dirS] / 2) / _stepDy[dirS];
	} else {
		dyd = sy * ay;
		dxd = sx * (int32)(((int64)ay * _diagStepX) / _diagStepY);
		dys = 0;
		dxs = sx * (ax - abs(dxd));
		nD = (dyd + _stepDy[dirD] / 2) / _stepDy[dirD];
		nS = (dxs + _stepDx[dirS] / 2) / _stepDx[dirS];
	}
	PathModule added[3];
	int32 n;
	switch (option) {
	case 0:
		added[0] = {x + dxs / 2, y + dys / 2, dirS, nS / 2};
		added[1] = {x + dxs / 2 + dxd, y + dys / 2 + dyd, dirD, nD};
		added[2] = {x + dxs + dxd, y + dys + dyd, dirS, nS - nS / 2};
		n = 3;
		break;
	case 1:
		added[0] = {x + dxs, y + dys, dirS, nS};
		added[1] = {x2, y2, dirD, nD};
		n = 2;
		break;
	case 2:
		added[0] = {x + dxd, y + dyd, dirD, nD};
		added[1] = {x2, y2, dirS, nS};
		n = 2;
		break;
	default:
		added[0] = {x + dxd / 2, y + dyd / 2, dirD, nD / 2};
		added[1] = {x + dxs + dxd / 2, y + dys + dyd / 2, dirS, nS};
		added[2] = {x2, y2, dirD, nD - nD / 2};
		n = 3;
		break;
	}
	// A route too long for the path is no route; one place stays for the end marker.
	if (_smoothIndex + n >= kRouteSize) {
		_pathOverflow = true;
		return _smoothIndex;
	}
	for (int i = 0; i < n; i++)
		_smoothPath[_smoothIndex++] = added[i];
	return _smoothIndex;
}

bool Router::buildSlidyModules() {
	int32 slidy = 1;
	int32 s = 1;
	_modularPath[0] = {_smoothPath[0].x, _smoothPath[0].y, _smoothPath[0].dir, 0};
	// The end marker is the entry of direction 9 (its count, 255, could also be a long
	// section's).
	for (; s < kRouteSize && _smoothPath[s].dir < 8; s++) {
		const int64 scale = (int64)_scaleA * _smoothPath[s].y + _scaleB;
		const int64 stepX = (scale * _stepDx[_smoothPath[s].dir & 7]) >> 19;
		const int64 stepY = (scale * _stepDy[_smoothPath[s].dir & 7]) >> 19;
		const PathModule &last = _modularPath[slidy - 1];
		if (llabs(_smoothPath[s].x - last.x) >= llabs(stepX) && llabs(_smoothPath[s].y - last.y) >= llabs(stepY)) {
			if (slidy >= kRouteSize - 2)
				return false;
			_modularPath[slidy++] = {_smoothPath[s].x, _smoothPath[s].y, _smoothPath[s].dir, 1};
		}
	}
	const PathModule &end = _smoothPath[s - 1];
	if (slidy > 1) {
		_modularPath[slidy - 1].x = end.x;
		_modularPath[slidy - 1].y = end.y;
	}
	// Even a route too short for a step ends with the turn to the target and the marker.
	const int32 endX = slidy > 1 ? end.x : _modularPath[0].x, endY = slidy > 1 ? end.y : _modularPath[0].y;
	_modularPath[slidy++] = {endX, endY, _targetDir, 0};
	_modularPath[slidy] = {endX, endY, kDirEnd, 255};
	return true;
}

bool Router::buildSolidModules() {
	int32 solid = 1;
	int32 s = 1;
	_modularPath[0] = {_smoothPath[0].x, _smoothPath[0].y, _smoothPath[0].dir, 0};
	// The end marker is the entry of direction 9 (its count, 255, could also be a long
	// section's).
	for (; s < kRouteSize && _smoothPath[s].dir < 8; s++) {
		const int64 scale = (int64)_scaleA * _smoothPath[s].y + _scaleB;
		const int64 stepX = (scale * _stepDx[_smoothPath[s].dir & 7]) >> 16;
		const int64 stepY = (scale * _stepDy[_smoothPath[s].dir & 7]) >> 16;
		const PathModule &last = _modularPath[solid - 1];
		if (llabs(_smoothPath[s].x - last.x) >= llabs(stepX) && llabs(_smoothPath[s].y - last.y) >= llabs(stepY)) {
			if (solid >= kRouteSize - 2)
				return false;
			_modularPath[solid++] = {_smoothPath[s].x, _smoothPath[s].y, _smoothPath[s].dir, 1};
		}
	}
	if (solid == 1)
		_modularPath[solid++] = {_modularPath[0].x, _modularPath[0].y, _smoothPath[1].dir, 0};
	_modularPath[solid - 1].x = _smoothPath[s - 1].x;
	_modularPath[solid - 1].y = _smoothPath[s - 1].y;
	_modularPath[solid] = {_smoothPath[s - 1].x, _smoothPath[s - 1].y, kDirEnd, 255};
	return true;
}

void Router::drawWalkGrid() {
	loadWalkGrid();
	Screen *screen = _vm->_screen;
	for (int i = 0; i < _nBars; i++)
		screen->drawLine(_bars[i].x1, _bars[i].y1, _bars[i].x2, _bars[i].y2, 254);
	for (int i = 1; i < _nNodes; i++) {
		const int x = _node[i].x, y = _node[i].y;
		screen->drawLine(x - 1, y - 1, x + 1, y + 1, 184);
		screen->drawLine(x + 1, y - 1, x - 1, y + 1, 184);
	}
}

} // End of namespace Sword2
