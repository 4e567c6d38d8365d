// Broken Sword 1: routes for walking characters: the search over the walk grid's nodes, the
// legs between them and the turns that join them.
#include "sword1/router.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sworddefs.h"

#include <cstring>

namespace Sword1 {

namespace {

// Walk-grid layout: bar and node counts, then the bars and the nodes.
const uint32 kGridBarCount = 28;
const uint32 kGridNodeCount = 32;
// Bars start right behind the two counts and the nodes follow the last bar: a grid with 10 bars
// has its nodes from byte 36 + 24 * 10 = 276.
const uint32 kGridBars = 36;
const uint32 kGridBarSize = 24;
const uint32 kGridNodeSize = 4;

// The cost of turning by d eighths.
const int32 kTurnCost[8] = {0, 1, 3, 5, 7, 5, 3, 1};

// The mask wraps the difference, so the way round does not matter: from 7 to 0 is 1 and costs 1,
// from 0 to 7 is 7 and costs 1 too, and a turn right about costs most, 7.
int32 turnCost(int32 from, int32 to) {
	return kTurnCost[(to - from) & 7];
}

// INT32_MIN has no positive counterpart, so it must not get here; loadWalkResources refuses it for
// the diagonal step.
int32 absValue(int32 v) {
	return v < 0 ? -v : v;
}

// Step counts of a distance, rounded; a step that does not move on this axis counts none.
int32 stepsOver(int32 distance, int32 step) {
	// The distance and the step must have the same sign for a sensible count: 50 over 20 gives 60
	// / 20 = 3, and -50 over -20 gives -60 / -20 = 3 as well.
	return step ? (distance + step / 2) / step : 0;
}

} // End of anonymous namespace

Router::Router(ObjectMan *objMan, ResMan *resMan)
    : _nBars(0), _nNodes(0), _objMan(objMan), _resMan(resMan), _startX(0), _startY(0), _startDir(0), _targetX(0),
      _targetY(0), _targetDir(0), _scaleA(0), _scaleB(0), _megaId(0), _routeLength(0), _smoothLength(0), _framesPerStep(0),
      _framesPerChar(0), _nWalkFrames(0), _nTurnFrames(0), _diagonalX(0), _diagonalY(0), _standFrames(0),
      _turnFramesLeft(0), _turnFramesRight(0), _otherFoot(false), _walkCount(0), _walkLength(0), _walkFull(false),
      _accX(0), _accY(0) {
	memset(_bars, 0, sizeof(_bars));
	memset(_node, 0, sizeof(_node));
	memset(_route, 0, sizeof(_route));
	memset(_smoothPath, 0, sizeof(_smoothPath));
	memset(_modularPath, 0, sizeof(_modularPath));
	memset(_dx, 0, sizeof(_dx));
	memset(_dy, 0, sizeof(_dy));
	memset(_modX, 0, sizeof(_modX));
	memset(_modY, 0, sizeof(_modY));
	memset(_walk, 0, sizeof(_walk));
	resetPlayerTarget();
}

void Router::setPlayerTarget(int32 x, int32 y, int32 dir, int32 stance) {
	_playerTargetX = x;
	_playerTargetY = y;
	_playerTargetDir = dir;
	_playerTargetStance = stance;
}

void Router::resetPlayerTarget() {
	_playerTargetX = _playerTargetY = _playerTargetDir = _playerTargetStance = 0;
}

// Loads grid and walk tables, searches the nodes, shapes each leg into straight and diagonal
// pieces, has the animators fill _walk, and at last copies _walk into the object's route. A
// failure at a later stage turns result 1 into 0, so the route is written only for a complete
// walk.
int Router::FindRoute(uint32 id, Object *mega, int32 x, int32 y, int32 dir) {
	if (dir < 0 || dir > kNoDirection)
		error("FindRoute: object %08X asked to end facing direction %d", id, (int)dir);
	_megaId = id;
	// The order matters: loading the grid also loads the mega's tables, and setUpFrameBases works
	// from the _framesPerChar they give.
	LoadWalkGrid(mega, x, y, dir);
	setUpFrameBases();

	// The grid and its nodes are 16-bit; a start or target beyond that comes from damaged
	// data, and its legs would overflow the bar tests.
	const auto fits = [](int32 v) { return v >= -32768 && v <= 32767; };
	int result = fits(_startX) && fits(_startY) && fits(_targetX) && fits(_targetY) ? SearchRoute() : 0;
	_walkCount = 0;
	_walkFull = false;
	if (result == 2) {
		// Directions 8 and 9 name no facing of their own, so a character already at its target
		// keeps the one it has.
		if (_targetDir > 7)
			_targetDir = _startDir;
		// A path that never leaves the start: the second point brings the turn to the wanted
		// direction, the third is the end marker.
		_modularPath[0] = {_startX, _startY, _startDir, 0};
		_modularPath[1] = {_startX, _startY, _targetDir, 0};
		_modularPath[2] = {_startX, _startY, kNoDirection, kEndOfPath};
		SlidyWalkAnimator();
	} else if (result == 1) {
		if (!BestTurns()) {
			result = 0;
		} else {
			bool solid = false;
			// The solid walk is tried only when the final facing is left open (8). When it cannot
			// be made, the slidy walk takes over from the same smooth path.
			if (_targetDir == 8 && SolidModules())
				solid = SolidWalkAnimator() != 0;
			if (!solid) {
				// The solid attempt may have left frames in _walk; the slidy walk has to start
				// from an empty one.
				_walkCount = 0;
				_walkFull = false;
				if (SlidyModules())
					SlidyWalkAnimator();
				else
					result = 0;
			}
		}
	}
	// A walk longer than the object's route is no route.
	if ((result == 1 || result == 2) && _walkFull)
		result = 0;
	// The three end entries are counted in _walkCount and copied below, but they are not part of
	// the walk's length.
	_walkLength = (result == 1 || result == 2) ? _walkCount - 3 : 0;
	if (result == 1 || result == 2) {
		Route route = _objMan->fetchRoute(mega, id);
		for (int32 i = 0; i < _walkCount; i++) {
			route.set(i, kWalkFrame, _walk[i].frame);
			if (_walk[i].frame == kWalkEnd)
				continue;
			route.set(i, kWalkX, _walk[i].x);
			route.set(i, kWalkY, _walk[i].y);
			route.set(i, kWalkStep, _walk[i].step);
			route.set(i, kWalkDir, _walk[i].dir);
		}
	}
	debug(5, "FindRoute(%08X to %d, %d facing %d): %d, %d walk entries", id, (int)x, (int)y, (int)dir, result,
	      (int)_walkLength);
	return result;
}

// The mega's place names its floor object, whose resource is the walk grid. Bars and nodes are
// copied into the router, so the grid can be closed again before the walk tables are loaded.
void Router::LoadWalkGrid(Object *mega, int32 x, int32 y, int32 dir) {
	Object *floor = _objMan->fetchObject((uint32)mega->get(kObjPlace));
	const uint32 gridId = (uint32)floor->get(kObjResource);
	const byte *grid = _resMan->resOpenAndFetch(gridId);
	const uint32 size = ResMan::resSize(grid);
	if (size < kGridBars) {
		_resMan->resClose(gridId);
		error("walk grid %08X: its %u bytes hold no bar and node counts", gridId, size);
	}
	const uint32 fileBars = READ_LE_UINT32(grid + kGridBarCount);
	const uint32 fileNodes = READ_LE_UINT32(grid + kGridNodeCount);
	_nBars = fileBars > kMaxGridBars ? 0 : (int32)fileBars;
	const uint32 nodes = fileNodes > kMaxGridNodes ? 0 : fileNodes;
	// Counted with the file's own number of bars, even when there are too many and _nBars is 0:
	// the nodes still lie behind all of them. The sum is 64-bit so that a huge count cannot wrap
	// round and pass the size check.
	const uint64 nodeStart = kGridBars + (uint64)kGridBarSize * fileBars;
	if (nodeStart + (uint64)kGridNodeSize * nodes > size) {
		_resMan->resClose(gridId);
		error("walk grid %08X: %u bars and %u nodes run past its %u bytes", gridId, fileBars, fileNodes, size);
	}
	for (int32 i = 0; i < _nBars; i++) {
		const byte *b = grid + kGridBars + kGridBarSize * i;
		WalkBar &bar = _bars[i];
		bar.x1 = (int16)READ_LE_UINT16(b);
		bar.y1 = (int16)READ_LE_UINT16(b + 2);
		bar.x2 = (int16)READ_LE_UINT16(b + 4);
		bar.y2 = (int16)READ_LE_UINT16(b + 6);
		bar.xmin = (int16)READ_LE_UINT16(b + 8);
		bar.ymin = (int16)READ_LE_UINT16(b + 10);
		bar.xmax = (int16)READ_LE_UINT16(b + 12);
		bar.ymax = (int16)READ_LE_UINT16(b + 14);
		bar.dx = (int16)READ_LE_UINT16(b + 16);
		bar.dy = (int16)READ_LE_UINT16(b + 18);
		bar.co = (int32)READ_LE_UINT32(b + 20);
	}
	// The index is made from the bars' boxes, so it must be rebuilt each time the bars change and
	// before any line is tested.
	indexBars();
	// _nNodes is the index of the target, not a count: node 0 is the start, the grid's nodes are 1
	// to _nNodes - 1. With 198 grid nodes the target is node 199.
	_nNodes = (int32)nodes + 1;
	for (uint32 k = 0; k < nodes; k++) {
		const byte *n = grid + nodeStart + kGridNodeSize * k;
		_node[k + 1] = {(int16)READ_LE_UINT16(n), (int16)READ_LE_UINT16(n + 2), 0, 0, kNoDistance};
	}
	_resMan->resClose(gridId);

	loadWalkResources(mega);

	_startX = mega->get(kObjXcoord);
	_startY = mega->get(kObjYcoord);
	_startDir = mega->get(kObjDir);
	if (_startDir < 0 || _startDir > 7)
		error("FindRoute: object %08X faces direction %d", _megaId, (int)_startDir);
	_targetX = x;
	_targetY = y;
	_targetDir = dir;
	_scaleA = mega->get(kObjScaleA);
	_scaleB = mega->get(kObjScaleB);
	// Level 1 and distance 0 make the start the one node that the first ExpandLevel works from.
	// The others have level 0 and kNoDistance until a leg reaches them.
	_node[0] = {(int16)_startX, (int16)_startY, 1, 0, 0};
	_node[_nNodes] = {(int16)_targetX, (int16)_targetY, 0, 0, kNoDistance};
}

// The resource holds two count bytes, the x moves, the y moves, then eight x and eight y step
// sizes, one for each direction, all 32-bit.
void Router::loadWalkResources(Object *mega) {
	const uint32 megaId = (uint32)mega->get(kObjMegaResource);
	const byte *data = _resMan->resOpenAndFetch(megaId);
	const uint32 size = ResMan::resSize(data);
	const uint32 walkFrames = size >= 2 ? data[0] : 0;
	const uint32 turnFrames = size >= 2 ? data[1] : 0;
	// Eight directions for each walk frame, turn frame and one more. The tables hold 136 moves, so
	// walk and turn frames together may be 16 at most: 8 * (16 + 1) = 136.
	const uint32 moves = 8 * (walkFrames + turnFrames + 1);
	const uint64 need = 2 + 8ull * moves + 64;
	// Fewer than two walk frames would make _framesPerStep 0.
	if (walkFrames < 2 || moves > kMaxFrameMoves || size < need) {
		_resMan->resClose(megaId);
		error("mega resource %08X: %u walk and %u turn frames in %u bytes do not make its walk tables", megaId,
		      walkFrames, turnFrames, size);
	}
	const byte *p = data + 2;
	for (uint32 i = 0; i < moves; i++, p += 4)
		_dx[i] = (int32)READ_LE_UINT32(p);
	for (uint32 i = 0; i < moves; i++, p += 4)
		_dy[i] = (int32)READ_LE_UINT32(p);
	for (int i = 0; i < 8; i++, p += 4)
		_modX[i] = (int32)READ_LE_UINT32(p);
	for (int i = 0; i < 8; i++, p += 4)
		_modY[i] = (int32)READ_LE_UINT32(p);
	_resMan->resClose(megaId);
	_nWalkFrames = (uint8)walkFrames;
	_nTurnFrames = (uint8)turnFrames;
	_framesPerStep = walkFrames / 2;
	_framesPerChar = walkFrames * 8;
	// Direction 3 is right and down. Its step gives the one slope used for the diagonals of every
	// leg, whichever way they go.
	_diagonalX = _modX[3];
	_diagonalY = _modY[3];
	// The legs are cut by the diagonal's slope, which needs both of its moves.
	if (_diagonalX == 0 || _diagonalY == 0 || _diagonalX == INT32_MIN || _diagonalY == INT32_MIN)
		error("mega resource %08X: its diagonal step (%d, %d) does not move on both axes", megaId, (int)_diagonalX,
		      (int)_diagonalY);
}

// Frame numbers where standing and turning frames begin. For a player with 12 walk frames
// _framesPerChar is 96, so standing starts at 96, left turns at 3 * 96 + 42 = 330 and right turns
// at 338. Other megas, but for 0x810000, turn with their standing frames.
void Router::setUpFrameBases() {
	_standFrames = _framesPerChar;
	if (_megaId == kPlayerId) {
		_turnFramesLeft = 3 * _framesPerChar + 42;
		_turnFramesRight = 3 * _framesPerChar + 50;
	} else if (_megaId == 0x810000) {
		_turnFramesLeft = _framesPerChar + 8;
		_turnFramesRight = _framesPerChar + 16;
	} else {
		_turnFramesLeft = _turnFramesRight = _standFrames;
	}
}

// Spreads from the start one level of legs at a time until a pass improves no node. Every change
// lowers some node's distance, so the loop ends. The target's distance then tells whether it was
// reached.
int Router::SearchRoute() {
	if (_startX == _targetX && _startY == _targetY)
		return 2;
	if (TargetOnBar(_targetX, _targetY))
		return 3;
	int32 level = 1;
	while (ExpandLevel(level))
		level++;
	if (_node[_nNodes].dist < kNoDistance)
		return TraceRoute() ? 1 : 0;
	return 0;
}

// Tries a leg from each node of this level to each node it could bring closer to the start, and
// returns whether any node improved. Improved nodes get the next level, so the next pass goes on
// from them; a node reached again by a cheaper way is expanded again.
bool Router::ExpandLevel(int32 level) {
	bool changed = false;
	// A node at least as far as the target's best distance so far cannot lead to a shorter route.
	for (int32 i = 0; i < _nNodes; i++) {
		const WalkNode &from = _node[i];
		if (from.level != level || from.dist >= _node[_nNodes].dist)
			continue;
		// The target is tried first, so that a direct leg to it at once narrows what the other
		// nodes have to beat.
		for (int32 k = _nNodes; k > 0; k--) {
			WalkNode &to = _node[k];
			// A leg costs at least 1, so a node no farther than this one cannot gain from it.
			if (to.dist <= from.dist)
				continue;
			const int32 dx = absValue(to.x - from.x), dy = absValue(to.y - from.y);
			int32 cost;
			// dx > 4.5 dy, without floating point (the handheld has no FPU).
			if (2 * dx > 9 * dy)
				cost = (18 * dy + 8 * dx) / 432 + 1;
			else
				cost = (36 * dy + 6 * dx) / 504 + 1;
			// For dx 100 and dy 10 the leg costs (180 + 800) / 432 + 1 = 3, for dx 100 and dy 50
			// it costs (1800 + 600) / 504 + 1 = 5. The 1 added to each leg favours routes with
			// fewer corners.
			const int32 dist = from.dist + cost;
			// The bar tests are the dear part, so they come after both distance checks. Any dist
			// that passes is below kNoDistance and fits 16 bits.
			if (dist < _node[_nNodes].dist && dist < to.dist && ShapeClear(false, from.x, from.y, to.x, to.y)) {
				to.level = (int16)(level + 1);
				to.dist = (int16)dist;
				to.prev = (int16)i;
				changed = true;
			}
		}
	}
	return changed;
}

// Whether the leg rises at least as steeply as the diagonal step, by cross products instead of a
// division, so a dx of 0 needs no special case. A leg exactly along the diagonal counts as steep.
bool Router::isSteep(int32 dx, int32 dy) const {
	return (int64)absValue(_diagonalY) * absValue(dx) <= (int64)absValue(dy) * absValue(_diagonalX);
}

// Follows prev from the target back to node 0, then stores the points in walking order with the
// two directions each leg may use.
bool Router::TraceRoute() {
	int16 chain[kMaxNodes + 1];
	int32 length = 0;
	int32 k = _nNodes;
	chain[length++] = (int16)k;
	while (k != 0) {
		k = _node[k].prev;
		// Stops a chain that runs in a circle or leaves the nodes before it overruns the array.
		if (length > kMaxNodes || k < 0 || k > _nNodes)
			return false;
		chain[length++] = (int16)k;
	}
	// The route holds 50 points: a longer one is no route.
	if (length > kMaxPathPoints)
		return false;
	for (int32 i = 0; i < length; i++) {
		const WalkNode &n = _node[chain[length - 1 - i]];
		_route[i] = {n.x, n.y, 0, 0};
	}
	// The number of legs; the target is _route[_routeLength].
	_routeLength = length - 1;
	for (int32 i = 0; i < _routeLength; i++) {
		const int32 dx = _route[i + 1].x - _route[i].x, dy = _route[i + 1].y - _route[i].y;
		const int32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
		// Right is sx 1 and down is sy 1: right-down gives 4 - 2 + 1 = 3, right-up 1, left-down 5,
		// left-up 7. The straight direction is 0 or 4 for a steep leg, 2 or 6 for a flat one.
		_route[i].dirD = 4 - 2 * sx + sx * sy;
		_route[i].dirS = isSteep(dx, dy) ? 2 * sy + 2 : 4 - 2 * sx;
	}
	RoutePoint &last = _route[_routeLength];
	// With the final facing left open, the end takes the last leg's directions, so ending along
	// either of them costs no turn.
	if (_targetDir == 8) {
		last.dirS = _route[_routeLength - 1].dirS;
		last.dirD = _route[_routeLength - 1].dirD;
	} else {
		last.dirS = last.dirD = _targetDir;
	}
	return true;
}

// Chooses for each leg the cheapest shape in turns that no bar blocks and adds its points to
// _smoothPath. Returns false when the path has no room for them.
bool Router::BestTurns() {
	_smoothPath[0] = {_startX, _startY, _startDir, 0};
	_smoothLength = 1;
	for (int32 i = 0; i < _routeLength; i++) {
		const RoutePoint &from = _route[i], &to = _route[i + 1];
		const int32 s = from.dirS, d = from.dirD;
		// The cheapest turn into the next leg, when this one ends on its straight (outS) or on its
		// diagonal direction (outD).
		const int32 outS = MIN(turnCost(s, to.dirS), turnCost(s, to.dirD));
		const int32 outD = MIN(turnCost(d, to.dirS), turnCost(d, to.dirD));
		// Shapes 0 to 3: straight-diagonal-straight, straight-diagonal, diagonal-straight,
		// diagonal-straight-diagonal. Those with three pieces pay 3 more for their extra corner.
		const int32 cost[4] = {turnCost(_startDir, s) + outS + 3, turnCost(_startDir, s) + outD,
		                       turnCost(_startDir, d) + outS, turnCost(_startDir, d) + outD + 3};
		// An insertion sort that swaps only on a greater cost, so of equal shapes the lower number
		// is tried first.
		int order[4] = {0, 1, 2, 3};
		for (int a = 1; a < 4; a++)
			for (int b = a; b > 0 && cost[order[b - 1]] > cost[order[b]]; b--) {
				const int t = order[b];
				order[b] = order[b - 1];
				order[b - 1] = t;
			}
		// Bit n stands for shape n. The search accepted this leg because some shape was clear, so
		// an empty mask means the two no longer agree.
		const int mask = ShapeClear(true, from.x, from.y, to.x, to.y);
		if (!mask)
			error("BestTurns failed");
		int shape = -1;
		for (int j = 0; j < 4 && shape < 0; j++)
			if (mask & (1 << order[j]))
				shape = order[j];
		if (!AddTurnPoints(shape, from, to))
			return false;
	}
	const RoutePoint &end = _route[_routeLength];
	// The marker is not counted in _smoothLength; AddTurnPoints keeps the place for it.
	_smoothPath[_smoothLength] = {end.x, end.y, kNoDirection, kEndOfPath};
	return true;
}

// Splits a leg into a piece along the diagonal slope and a level or upright rest. With a diagonal
// step of (40, 20) a leg of (80, 100) becomes (80, 40) and (0, 60), and one of (100, -20) becomes
// (40, -20) and (60, 0). The rest is found by subtraction, so the pieces add up exactly to the
// leg.
void Router::splitLeg(int32 dx, int32 dy, int32 *diagX, int32 *diagY, int32 *straightX, int32 *straightY) const {
	if (isSteep(dx, dy)) {
		*diagX = dx;
		*diagY = (int32)((int64)absValue(dx) * absValue(_diagonalY) / absValue(_diagonalX)) * (dy < 0 ? -1 : 1);
		*straightX = 0;
		*straightY = dy - *diagY;
	} else {
		*diagY = dy;
		*diagX = (int32)((int64)absValue(dy) * absValue(_diagonalX) / absValue(_diagonalY)) * (dx < 0 ? -1 : 1);
		*straightY = 0;
		*straightX = dx - *diagX;
	}
}

// Adds the end point of each piece of the chosen shape, with its direction and its number of
// steps. The pieces must be cut just as ShapeClear cuts them, or the walk would follow lines that
// were not tested.
bool Router::AddTurnPoints(int shape, const RoutePoint &from, const RoutePoint &to) {
	const int32 s = from.dirS, d = from.dirD;
	int32 dgx, dgy, stx, sty;
	splitLeg(to.x - from.x, to.y - from.y, &dgx, &dgy, &stx, &sty);
	const int32 diagSteps = stepsOver(dgx, _modX[d]);
	// An upright piece is measured down the screen, a level one across; the other axis has no
	// length.
	const int32 straightSteps = (s == 0 || s == 4) ? stepsOver(sty, _modY[s]) : stepsOver(stx, _modX[s]);
	// One place stays for the end marker.
	auto add = [this](int32 x, int32 y, int32 dir, int32 num) {
		if (_smoothLength >= kMaxPathPoints - 1)
			return false;
		_smoothPath[_smoothLength++] = {x, y, dir, num};
		return true;
	};
	const int32 x1 = from.x, y1 = from.y;
	switch (shape) {
	case 0:
		// The second half takes what the first leaves, so no step is lost: 5 steps become 2 and 3.
		return add(x1 + stx / 2, y1 + sty / 2, s, straightSteps / 2) &&
		       add(x1 + stx / 2 + dgx, y1 + sty / 2 + dgy, d, diagSteps) &&
		       add(to.x, to.y, s, straightSteps - straightSteps / 2);
	case 1:
		return add(x1 + stx, y1 + sty, s, straightSteps) && add(to.x, to.y, d, diagSteps);
	case 2:
		return add(x1 + dgx, y1 + dgy, d, diagSteps) && add(to.x, to.y, s, straightSteps);
	default:
		return add(x1 + dgx / 2, y1 + dgy / 2, d, diagSteps / 2) &&
		       add(x1 + dgx / 2 + stx, y1 + dgy / 2 + sty, s, straightSteps) &&
		       add(to.x, to.y, d, diagSteps - diagSteps / 2);
	}
}

void Router::indexBars() {
	_barIndex.build(_nBars, [this](int32 i, int axis, int32 &from, int32 &to) {
		from = axis ? _bars[i].ymin : _bars[i].xmin;
		to = axis ? _bars[i].ymax : _bars[i].xmax;
	});
}

template<class Blocks>
bool Router::anyBarMeets(int32 xmin, int32 ymin, int32 xmax, int32 ymax, Blocks blocks) {
	// Only the bars of the strips the box crosses, then each bar's own box; a box given upside
	// down meets nothing.
	uint64 candidates[Common::BoxIndex<kMaxBars>::kWords];
	_barIndex.candidates(xmin, ymin, xmax, ymax, candidates);
	for (int w = 0; w < Common::BoxIndex<kMaxBars>::kWords; w++) {
		uint64 bits = candidates[w];
		while (bits) {
			// The lowest set bit gives the bar: bit 5 of word 1 is bar 69. The next line clears
			// that bit, so each candidate is seen once.
			const WalkBar &bar = _bars[w * 64 + __builtin_ctzll(bits)];
			bits &= bits - 1;
			if (bar.xmin <= bar.xmax && bar.ymin <= bar.ymax && bar.xmin <= xmax && bar.xmax >= xmin &&
			    bar.ymin <= ymax && bar.ymax >= ymin && blocks(bar))
				return true;
		}
	}
	return false;
}

// Tests the four shapes of a leg and returns those that are clear, bit n for shape n. Without
// maskMode it stops at the first clear one, which is enough for the search; BestTurns needs them
// all to pick the cheapest.
int Router::ShapeClear(bool maskMode, int32 x1, int32 y1, int32 x2, int32 y2) {
	int32 dgx, dgy, stx, sty;
	splitLeg(x2 - x1, y2 - y1, &dgx, &dgy, &stx, &sty);
	int mask = 0;
	// Straight then diagonal.
	const bool straightFirst = LineClear(x1, y1, x1 + stx, y1 + sty);
	if (straightFirst && LineClear(x1 + stx, y1 + sty, x2, y2)) {
		mask |= 2;
		if (!maskMode)
			return mask;
	}
	// Diagonal then straight.
	const bool straightLast = LineClear(x1, y1, x1 + dgx, y1 + dgy) && LineClear(x1 + dgx, y1 + dgy, x2, y2);
	if (straightLast) {
		mask |= 4;
		if (!maskMode)
			return mask;
	}
	// Half the straight part, the diagonal, the rest of the straight part. The straight halves
	// lie on the straight parts tried above: where those were clear, so are they.
	const int32 hx = x1 + stx / 2, hy = y1 + sty / 2;
	if ((straightFirst || LineClear(x1, y1, hx, hy)) && LineClear(hx, hy, hx + dgx, hy + dgy) &&
	    (straightLast || LineClear(hx + dgx, hy + dgy, x2, y2))) {
		mask |= 1;
		if (!maskMode)
			return mask;
	}
	// Half the diagonal, the straight part, the rest of the diagonal.
	const int32 gx = x1 + dgx / 2, gy = y1 + dgy / 2;
	// Halving a slanted piece to whole pixels can leave its line: half of (3, 2) is (1, 1). So the
	// diagonal halves are tested themselves, not taken from the results above.
	if (LineClear(x1, y1, gx, gy) && LineClear(gx, gy, gx + stx, gy + sty) && LineClear(gx + stx, gy + sty, x2, y2))
		mask |= 8;
	return mask;
}

// Far beyond any room: walks built from damaged scales and steps reach such points, and
// the bar tests' products would overflow there.
static bool farOut(int32 v) {
	return v < -(1 << 20) || v > (1 << 20);
}

bool Router::LineClear(int32 x1, int32 y1, int32 x2, int32 y2) {
	// Points so far out count as blocked, so no leg goes there.
	if (farOut(x1) || farOut(y1) || farOut(x2) || farOut(y2))
		return false;
	if (x1 == x2 && y1 == y2)
		return true;
	// The ends must be put in order: a box given upside down meets nothing, and the line would
	// pass as clear.
	if (x1 == x2)
		return VerticalClear(x1, MIN(y1, y2), MAX(y1, y2));
	if (y1 == y2)
		return HorizontalClear(MIN(x1, x2), MAX(x1, x2), y1);
	return SlantClear(x1, y1, x2, y2);
}

// Finds where the bar crosses height y, as a distance from bar.x1. A bar from (10, 0) with dx 20
// and dy 40 crosses y 10 at 10 * 20 / 40 = 5, so at x 15. A bar with dy 0 has no single crossing
// and blocks once the boxes meet.
bool Router::HorizontalClear(int32 x1, int32 x2, int32 y) {
	return !anyBarMeets(x1, y, x2, y, [=](const WalkBar &bar) {
		if (bar.dy == 0)
			return true;
		return Common::quotientWithin((int64)(y - bar.y1) * bar.dx, bar.dy, (int64)x1 - 1 - bar.x1,
		                              (int64)x2 + 1 - bar.x1);
	});
}

// The same test with the axes exchanged: the bar's height at x, measured from bar.y1.
bool Router::VerticalClear(int32 x, int32 y1, int32 y2) {
	return !anyBarMeets(x, y1, x, y2, [=](const WalkBar &bar) {
		if (bar.dx == 0)
			return true;
		return Common::quotientWithin((int64)(x - bar.x1) * bar.dy, bar.dx, (int64)y1 - 1 - bar.y1,
		                              (int64)y2 + 1 - bar.y1);
	});
}

bool Router::SlantClear(int32 x1, int32 y1, int32 x2, int32 y2) {
	const int32 xmin = MIN(x1, x2), xmax = MAX(x1, x2), ymin = MIN(y1, y2), ymax = MAX(y1, y2);
	// In 64 bits: far coordinates from damaged walk data overflow 32.
	const int64 dx = (int64)x2 - x1, dy = (int64)y2 - y1;
	// The line's constant in y * dx - x * dy = co, the form bar.co must have too. Solving both
	// equations gives the crossing as two quotients over det. The line (0, 0) to (10, 10) has co
	// 0; a bar (0, 10) to (10, 0) has co 100 and det 200, so they cross at x 1000 / 200 = 5 and y
	// 5.
	const int64 co = (int64)y1 * dx - (int64)x1 * dy;
	return !anyBarMeets(xmin, ymin, xmax, ymax, [=](const WalkBar &bar) {
		// Parallel bars never block.
		const int64 det = (int64)bar.dx * dy - (int64)bar.dy * dx;
		if (det == 0)
			return false;
		// The crossing of the two lines, inside both boxes give or take a pixel.
		return Common::quotientWithin((int64)bar.co * dx - (int64)bar.dx * co, det, (int64)MAX(xmin, (int32)bar.xmin) - 1,
		                              (int64)MIN(xmax, (int32)bar.xmax) + 1) &&
		       Common::quotientWithin((int64)bar.co * dy - (int64)bar.dy * co, det, (int64)MAX(ymin, (int32)bar.ymin) - 1,
		                              (int64)MIN(ymax, (int32)bar.ymax) + 1);
	});
}

// Whether the point lies within a pixel of a bar, measured down the screen or across it;
// SearchRoute then gives up before any search.
bool Router::TargetOnBar(int32 x, int32 y) {
	if (farOut(x) || farOut(y))
		return true;
	return anyBarMeets(x - 1, y - 1, x + 1, y + 1, [=](const WalkBar &bar) {
		if (bar.dx != 0) {
			const int64 yOnBar = bar.y1 + (int64)(x - bar.x1) * bar.dy / bar.dx;
			if (yOnBar >= y - 1 && yOnBar <= y + 1)
				return true;
		}
		// Needed beside the first test for steep bars: on one from (100, 0) to (102, 100) the
		// point (102, 50) is 50 pixels off in height, but the bar is at x 101 there, one pixel
		// away.
		if (bar.dy != 0) {
			const int64 xOnBar = bar.x1 + (int64)(y - bar.y1) * bar.dx / bar.dy;
			if (xOnBar >= x - 1 && xOnBar <= x + 1)
				return true;
		}
		return false;
	});
}

// Directions run clockwise from 0, up. The limits are fixed ratios, not the mega's own diagonal:
// with dy 10, a dx of 100 is level (2), 50 is diagonal (3) and 20 is still down (4).
int Router::DirectionTo(int32 x1, int32 y1, int32 x2, int32 y2) {
	const int32 dx = x2 - x1, dy = y2 - y1;
	const int32 adx = absValue(dx), ady = absValue(dy);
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
